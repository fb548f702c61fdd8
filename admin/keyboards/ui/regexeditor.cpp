/*
 * Lets the user edit, order, test, import and export a list of expression and replacement pairs.
 * The embedded list widget keeps the pairs in its visible rows: a command that changes them takes
 * a copy with rows(), alters it, writes it back with setRows() and emits changed(). Adding,
 * pasting and editing go through a modal pair editor that shows a live result and reports the
 * outcome in Cancel, while testing runs a copy of the list on sample text in a window of its own.
 * An installed driver takes the place of either window's modal loop.
 */
#include "admin/keyboards/ui/regexeditor.h"

#include "admin/core/ui/ansifields.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/keyboards/ui/dialogsupport.h"
#include "admin/keyboards/ui/keyboarddialogs.h"
#include "platform/ui/listview.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::admin {

namespace {

std::function<void(FrmRegExMaint&)> g_maintDriver;
std::function<void(FrmRegExTest&)> g_testDriver;

QPlainTextEdit* textBox(QWidget* parent, const char* tip, int heightTwips)
{
    auto* box = new QPlainTextEdit(parent);
    box->setToolTip(QString::fromLatin1(tip));
    box->setFixedHeight(ui::twipsToPixelsY(heightTwips, parent));
    // Tab moves to the next box instead of putting a tab character into the pattern.
    box->setTabChangesFocus(true);
    return box;
}

} // namespace

void setRegExMaintDriver(std::function<void(FrmRegExMaint&)> driver)
{
    g_maintDriver = std::move(driver);
}

void setRegExTestDriver(std::function<void(FrmRegExTest&)> driver)
{
    g_testDriver = std::move(driver);
}

// --- the pair editor ------------------------------------------------------------------------------

FrmRegExMaint::FrmRegExMaint(QWidget* parent) : CommandDialog(parent)
{
    setObjectName(QStringLiteral("frmRegExMaint"));
    setWindowTitle(QStringLiteral("Regular Expression Maintenance"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("Regular Expression Strings"), this);
    auto* grid = new QGridLayout(frame);
    txtExpression = textBox(frame, "Regular Expression that will be used for pattern matching against the barcode data.",
                            700);
    txtReplacement = textBox(
        frame, "Replacement string that will be used to replace the matched patterns in the barcode data.", 700);
    txtSample = textBox(frame, "Enter sample barcode data for testing your expression and replacement.", 700);
    txtResults = textBox(frame, "Results of Regular Expression processing against your sample data.", 700);
    txtResults->setReadOnly(true);
    // Red text on the window's background colour sets the output box apart from the three input
    // boxes.
    QPalette grey = txtResults->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    grey.setColor(QPalette::Text, Qt::red);
    txtResults->setPalette(grey);
    const char* labels[] = {"Expression:", "Replacement:", "Sample Barcode Data:", "Results:"};
    QPlainTextEdit* boxes[] = {txtExpression, txtReplacement, txtSample, txtResults};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(labels[i]), frame), i, 0, Qt::AlignTop);
        grid->addWidget(boxes[i], i, 1);
    }
    outer->addWidget(frame);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);
    // Only the expression and the replacement count as changes. The sample box just refreshes the
    // result, so trying out samples does not bring up the save question on Cancel.
    const auto edited = [this] {
        ChangesMade = true;
        refreshResult();
    };
    connect(txtExpression, &QPlainTextEdit::textChanged, this, edited);
    connect(txtReplacement, &QPlainTextEdit::textChanged, this, edited);
    connect(txtSample, &QPlainTextEdit::textChanged, this, &FrmRegExMaint::refreshResult);
    connect(cmdOK, &QPushButton::clicked, this, &FrmRegExMaint::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmRegExMaint::cmdCancel_Click);
    // The size is fixed once the layout is filled, because sizeHint depends on it. The width is at
    // least 6500 twips, about 433 pixels at 96 dpi; the 0 sets no minimum for the height.
    setFixedSize(sizeHint().expandedTo(QSize(ui::twipsToPixelsX(6500, this), 0)));
    // What is typed here goes to the server, which keeps text in Windows-1252.
    refuseNonAnsiIn(this);
}

FrmRegExMaint::~FrmRegExMaint() = default;

// Locks the pair but not the sample, so an expression can still be tried out by a user who may not
// edit it.
void FrmRegExMaint::setLocked(bool locked)
{
    txtExpression->setReadOnly(locked);
    txtReplacement->setReadOnly(locked);
}

void FrmRegExMaint::refreshResult()
{
    txtResults->setPlainText(BarcodeRegEx_LiveResult(txtExpression->toPlainText(), txtReplacement->toPlainText(),
                                                     txtSample->toPlainText()));
}

// An invalid pair keeps the window open and puts the focus in the box at fault: the replacement
// for a ReplacementCharacters fault, the expression for the others.
void FrmRegExMaint::cmdOK_Click()
{
    RegExPairFault fault = RegExPairFault::None;
    if (!BarcodeRegEx_Validate(txtExpression->toPlainText(), txtReplacement->toPlainText(), &fault)) {
        (fault == RegExPairFault::ReplacementCharacters ? txtReplacement : txtExpression)->setFocus();
        return;
    }
    finish(false);
}

void FrmRegExMaint::cmdCancel_Click()
{
    if (ChangesMade) {
        // Yes takes the same path as OK, so the pair is validated and a faulty one keeps the
        // window open. No drops the changes, and any other answer returns to editing.
        switch (askSaveChanges()) {
        case qv::ui::Answer::Yes: cmdOK_Click(); return;
        case qv::ui::Answer::No: break;
        default: return;
        }
    }
    finish(true);
}

// Cancel is set before the window closes, so the caller finds the outcome as soon as showModal
// returns.
void FrmRegExMaint::finish(bool cancelled)
{
    Cancel = cancelled;
    closeByCode(!cancelled);
}

void FrmRegExMaint::showModal()
{
    // Starting from true means that only a validated OK counts as acceptance, also when a driver
    // returns without pressing a button.
    Cancel = true;
    if (g_maintDriver) {
        g_maintDriver(*this);
        return;
    }
    exec();
}

// --- the test window ------------------------------------------------------------------------------

FrmRegExTest::FrmRegExTest(const QList<RegExPair>& rows, QWidget* parent) : QDialog(parent), rows_(rows)
{
    setObjectName(QStringLiteral("frmRegExTest"));
    setWindowTitle(QStringLiteral("Regular Expression Test"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(QStringLiteral("Sample Barcode Data:"), this));
    txtSample = textBox(this, "Enter sample barcode data for testing your expression and replacement strings.", 700);
    outer->addWidget(txtSample);
    lvRegEx = new ui::ListView(this);
    lvRegEx->setObjectName(QStringLiteral("lvRegEx"));
    outer->addWidget(lvRegEx, 1);
    resize(ui::twipsToPixelsX(9000, this), ui::twipsToPixelsY(5000, this));
    const double listWidth = ui::pixelsToTwipsX(width(), this);
    QString listName;
    const char* captions[] = {"Expression", "Replacement", "Data", "Result"};
    // The fractions add up to 0.99, which leaves a little room at the right edge. For a window of
    // 9000 twips the widths passed on are 3600, 1800, 1800 and 1710.
    const double fractions[] = {0.4, 0.2, 0.2, 0.19};
    for (int i = 0; i < 4; ++i)
        lvRegEx->addColumn(QString::fromLatin1(captions[i]),
                           Listview_GetColumnWidth(lvRegEx, i + 1, listWidth * fractions[i], listName));
    // The index as text is the row's key; processSample uses it to find the row for each result.
    for (int i = 0; i < rows_.size(); ++i)
        lvRegEx->addRow(QString::number(i), rows_.at(i).expression, {rows_.at(i).replacement, QString(), QString()});
    connect(txtSample, &QPlainTextEdit::textChanged, this, &FrmRegExTest::processSample);
    placeWindow(this);
}

FrmRegExTest::~FrmRegExTest() = default;

// Result i belongs to pair i, so the order of rows_ must match the order in which the rows were
// added. The replacement is passed again because setSubItems takes all the columns after the first
// together.
void FrmRegExTest::processSample()
{
    const QList<RegExTestRow> out = processRegex(txtSample->toPlainText(), rows_);
    for (int i = 0; i < out.size(); ++i) {
        if (ui::ListRow* row = lvRegEx->row(QString::number(i)))
            row->setSubItems({rows_.at(i).replacement, out.at(i).data, out.at(i).result});
    }
}

void FrmRegExTest::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // The resize below can enter this handler again, and the flag ends that nested call at once. A
    // minimised window is left alone, as enlarging it would be pointless.
    if (resizing_ || isMinimized())
        return;
    resizing_ = true;
    const int least = ui::twipsToPixelsX(2000, this);
    // Width and height are raised separately: a window 1500 twips wide and 3000 high becomes 2000
    // by 3000.
    if (width() < least || height() < least)
        resize(std::max(width(), least), std::max(height(), least));
    resizing_ = false;
}

void FrmRegExTest::showModal()
{
    if (g_testDriver) {
        g_testDriver(*this);
        return;
    }
    exec();
}

// Call this after showModal returns and before the window is destroyed, because the column widths
// and the placement are read from the live widgets.
void FrmRegExTest::unload()
{
    QString name = QStringLiteral("lvRegEx");
    Listview_SaveColumnWidths(lvRegEx, name);
    saveWindow(this);
}

// --- the list editor a host dialog embeds -----------------------------------------------------------

struct RegExListEditor::Private {
    ui::ListView* list = nullptr;
    QMenu* menu = nullptr;
    QAction* add = nullptr;
    QAction* edit = nullptr;
    QAction* copy = nullptr;
    QAction* paste = nullptr;
    QAction* remove = nullptr;
    QAction* up = nullptr;
    QAction* down = nullptr;
    QAction* import = nullptr;
    QAction* exportRows = nullptr;
    QAction* test = nullptr;
    // Checked when the menu opens and when the pair editor closes, so a change takes effect
    // without rebuilding anything.
    bool editable = true;
};

RegExListEditor::RegExListEditor(QWidget* parent) : QWidget(parent), d(new Private)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->list = new ui::ListView(this);
    d->list->setObjectName(QStringLiteral("lvRegEx"));
    d->list->setToolTip(QStringLiteral("Right-click on row for options"));
    d->list->addColumn(QStringLiteral("Expression"), 2000);
    d->list->addColumn(QStringLiteral("Replacement"), 1900);
    d->list->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(d->list);

    d->menu = new QMenu(QStringLiteral("&Regular Expression"), this);
    d->add = d->menu->addAction(QStringLiteral("&Add"));
    d->edit = d->menu->addAction(QStringLiteral("&Edit"));
    d->menu->addSeparator();
    d->copy = d->menu->addAction(QStringLiteral("&Copy"));
    d->paste = d->menu->addAction(QStringLiteral("&Paste"));
    d->menu->addSeparator();
    d->remove = d->menu->addAction(QStringLiteral("&Delete"));
    d->menu->addSeparator();
    d->up = d->menu->addAction(QStringLiteral("Move &Up"));
    d->down = d->menu->addAction(QStringLiteral("&Move Down"));
    d->menu->addSeparator();
    d->import = d->menu->addAction(QStringLiteral("&Import"));
    d->exportRows = d->menu->addAction(QStringLiteral("E&xport"));
    d->menu->addSeparator();
    d->test = d->menu->addAction(QStringLiteral("&Test Expressions"));

    // Gives -1 when nothing is selected. runEditor takes a negative index as a request to add, so
    // the edit command has to test for it first.
    const auto selectedIndex = [this] {
        const auto sel = d->list->selectedRows();
        return sel.isEmpty() ? -1 : d->list->rowIndex(sel.first());
    };
    // The states are worked out at each opening, so they follow the selection, the row count and
    // the copied text. Edit stays available without the right to edit, since it then shows the
    // pair locked. With three rows, Move Up is off at index 0 and Move Down at index 2.
    connect(d->menu, &QMenu::aboutToShow, this, [this, selectedIndex] {
        const int index = selectedIndex();
        const int count = d->list->rowCount();
        d->add->setEnabled(d->editable);
        d->import->setEnabled(d->editable);
        d->exportRows->setEnabled(count > 0);
        d->test->setEnabled(count > 0);
        d->paste->setEnabled(d->editable && !copiedRegEx.trimmed().isEmpty());
        d->edit->setEnabled(index >= 0);
        d->copy->setEnabled(index >= 0);
        d->remove->setEnabled(d->editable && index >= 0);
        d->up->setEnabled(d->editable && index > 0);
        d->down->setEnabled(d->editable && index >= 0 && index < count - 1);
    });
    // Adds or edits a row through the pair editor; paste: the pasted pair text.
    const auto runEditor = [this](int index, const QString& pasted) {
        FrmRegExMaint editor(this);
        if (index < 0) {
            editor.setWindowTitle(QStringLiteral("Add Regular Expression"));
            if (!pasted.trimmed().isEmpty()) {
                // Splits at the first arrow: "ab=>c" gives the expression "ab" and the replacement
                // "c". Text without an arrow goes whole into the expression.
                const qsizetype arrow = pasted.indexOf(QLatin1String("=>"));
                editor.txtExpression->setPlainText(arrow < 0 ? pasted : pasted.left(arrow));
                editor.txtReplacement->setPlainText(arrow < 0 ? QString() : pasted.mid(arrow + 2));
                editor.setWindowTitle(QStringLiteral("Paste Regular Expression"));
            }
            // A new pair counts as changed from the start, so Cancel asks about saving even before
            // anything is typed.
            editor.ChangesMade = true;
        } else {
            ui::ListRow* row = d->list->rowAt(index);
            editor.setWindowTitle(QStringLiteral("Update Regular Expression"));
            editor.txtExpression->setPlainText(row->text(0));
            editor.txtReplacement->setPlainText(row->text(1));
            editor.setLocked(!d->editable);
            // Filling the boxes above fires textChanged and sets this flag, so it is cleared last.
            // Otherwise cancelling an untouched pair would bring up the save question.
            editor.ChangesMade = false;
        }
        editor.showModal();
        // A locked editor can still be closed with OK, so the right to edit is tested again before
        // anything is written.
        if (editor.Cancel || (index >= 0 && !d->editable))
            return;
        QList<RegExPair> all = rows();
        const RegExPair pair{editor.txtExpression->toPlainText().trimmed(), editor.txtReplacement->toPlainText().trimmed()};
        if (index < 0)
            all.append(pair);
        else
            all[index] = pair;
        setRows(all);
        // setRows builds new rows, so earlier row pointers must not be used and the row is looked
        // up again by index. After adding to a list of three, that is index 3.
        d->list->setCurrentRow(d->list->rowAt(index < 0 ? int(all.size()) - 1 : index));
        emit changed();
    };
    connect(d->add, &QAction::triggered, this, [runEditor] {
        if (BarcodeRegEx_CheckServer())
            runEditor(-1, QString());
    });
    connect(d->paste, &QAction::triggered, this, [runEditor] {
        if (!copiedRegEx.trimmed().isEmpty() && BarcodeRegEx_CheckServer())
            runEditor(-1, copiedRegEx);
    });
    connect(d->edit, &QAction::triggered, this, [runEditor, selectedIndex] {
        if (selectedIndex() >= 0)
            runEditor(selectedIndex(), QString());
    });
    // Works on the row that was clicked rather than on the selection. Without the right to edit,
    // runEditor locks the boxes.
    connect(d->list, &ui::ListView::rowDoubleClicked, this, [runEditor, this](ui::ListRow* row) {
        runEditor(d->list->rowIndex(row), QString());
    });
    connect(d->copy, &QAction::triggered, this, [this, selectedIndex] {
        const int index = selectedIndex();
        // The pair is kept as text in the shared copiedRegEx, the form that paste splits again at
        // the arrow.
        if (index >= 0)
            copiedRegEx = BarcodeRegEx_PairText(rows().at(index));
    });
    connect(d->remove, &QAction::triggered, this, [this, selectedIndex] {
        const int index = selectedIndex();
        if (index < 0)
            return;
        if (qv::ui::MsgBox(QStringLiteral("Are you sure that you want to delete the selected expression?"),
                           qv::ui::Buttons::YesNo, qv::ui::Icon::Question, QStringLiteral("Delete Expression"))
            != qv::ui::Answer::Yes)
            return;
        QList<RegExPair> all = rows();
        all.removeAt(index);
        setRows(all);
        emit changed();
    });
    const auto move = [this, selectedIndex](int by) {
        const int index = selectedIndex();
        QList<RegExPair> all = rows();
        // Without a selection, or when the row would pass either end of the list, nothing moves
        // and no signal is sent. This also keeps swapItemsAt within its range.
        if (index < 0 || index + by < 0 || index + by >= all.size())
            return;
        all.swapItemsAt(index, index + by);
        setRows(all);
        d->list->setCurrentRow(d->list->rowAt(index + by));
        emit changed();
    };
    connect(d->up, &QAction::triggered, this, [move] { move(-1); });
    connect(d->down, &QAction::triggered, this, [move] { move(1); });
    connect(d->import, &QAction::triggered, this, [this] {
        QList<RegExPair> imported;
        // When the import gives false, the list stays as it is and changed() is not sent.
        // Otherwise the new pairs go after the existing ones, with duplicates kept.
        if (!BarcodeRegEx_Import(imported))
            return;
        setRows(rows() + imported);
        emit changed();
    });
    connect(d->exportRows, &QAction::triggered, this, [this] { BarcodeRegEx_Export(rows()); });
    connect(d->test, &QAction::triggered, this, [this] {
        FrmRegExTest window(rows(), this);
        window.showModal();
        window.unload();
    });
    connect(d->list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // With Shift, Ctrl or Alt held down, a right-click opens no menu.
        if (QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            return;
        ListView_ProcessRightClick(d->list, pos);
        // The row under the pointer is made current before the menu opens, because the enabled
        // states and the commands work on the selection.
        if (ui::ListRow* row = static_cast<ui::ListRow*>(d->list->itemAt(pos)))
            d->list->setCurrentRow(row);
        d->menu->popup(d->list->viewport()->mapToGlobal(pos));
    });
}

RegExListEditor::~RegExListEditor()
{
    // The list and the menu are Qt children of this widget and are destroyed with it, so only the
    // struct needs deleting.
    delete d;
}

// Replaces all rows, numbering their keys from 0 again, and does not emit changed(). A host can
// therefore load its pairs without being told of a change; the commands here emit the signal
// themselves.
void RegExListEditor::setRows(const QList<RegExPair>& rows)
{
    d->list->clearRows();
    for (int i = 0; i < rows.size(); ++i)
        d->list->addRow(QString::number(i), rows.at(i).expression, {rows.at(i).replacement});
}

// The result is a copy taken from the cell texts, so altering it reaches the list only through
// setRows().
QList<RegExPair> RegExListEditor::rows() const
{
    QList<RegExPair> out;
    for (ui::ListRow* row : d->list->rows())
        out.append({row->text(0), row->text(1)});
    return out;
}

QString RegExListEditor::text() const
{
    return BarcodeRegEx_Join(rows());
}

void RegExListEditor::setEditable(bool editable)
{
    d->editable = editable;
    // The list stays enabled even when editing is off, so that rows can still be selected, viewed
    // and copied.
    d->list->setEnabled(true);
}

bool RegExListEditor::editable() const
{
    return d->editable;
}

QMenu* RegExListEditor::menu() const
{
    return d->menu;
}

} // namespace qv::admin
