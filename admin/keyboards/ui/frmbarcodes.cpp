/*
 * Shows an owner's barcode rules and scan settings and lets the user change them on a working
 * copy. Menu commands and double clicks lead through runCommand() to the BarcodeMaint_ methods,
 * each of which opens a FrmBarcodeMaint and, unless it was cancelled, applies the outcome to
 * theseBarcodes and reloads the list. The owner is written in popSave_Click() alone, so leaving
 * without saving discards the edits. Barcodes_Configure() ties it together: check the right, build
 * the dialog, show it, store its layout.
 */
#include "admin/keyboards/ui/frmbarcodes.h"

#include "admin/core/globals.h"
#include "admin/core/rights.h"
#include "admin/core/runerror.h"
#include "admin/core/servers.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/keyboards/ui/dialogsupport.h"
#include "admin/keyboards/ui/frmbarcodemaint.h"
#include "admin/keyboards/ui/keyboarddialogs.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::admin {

namespace {

// When set, showModal() calls this in place of the modal loop.
std::function<void(FrmBarcodes&)> g_driver;

// An editable list whose entries are descriptions but whose text is a mnemonic: picking entry i
// replaces the text with barMnemonics[i].mnemonic. The descriptions must therefore keep the order
// of that table.
QComboBox* mnemonicList(QWidget* parent, const char* tip)
{
    auto* list = new QComboBox(parent);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setToolTip(QString::fromLatin1(tip));
    list->addItems(barMnemonics_Descriptions());
    list->setCurrentIndex(-1);
    QObject::connect(list, &QComboBox::activated, list, [list](int index) {
        if (index >= 0 && index < barMnemonics.size())
            list->setEditText(barMnemonics.at(index).mnemonic);
    });
    return list;
}

} // namespace

void setBarcodesDriver(std::function<void(FrmBarcodes&)> driver)
{
    g_driver = std::move(driver);
}

// theseBarcodes starts as a clone of the owner's rules, and the commands work on that clone. The
// settings are filled in before their change signals are connected.
FrmBarcodes::FrmBarcodes(BarcodeOwner& owner, bool editable, QWidget* parent)
    : CommandDialog(parent), barcodeForm(owner), theseBarcodes(owner.barCodes.Clone())
{
    setObjectName(QStringLiteral("frmBarcodes"));
    setWindowTitle(Barcodes_Caption(owner));
    auto* outer = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    outer->setMenuBar(bar);
    mnuFile = bar->addMenu(QStringLiteral("&File"));
    popSave = mnuFile->addAction(QStringLiteral("&Save Changes"));
    popSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    popSep = mnuFile->addSeparator();
    popExit = mnuFile->addAction(QStringLiteral("E&xit"));
    popEditor = bar->addMenu(QStringLiteral("&Barcode"));
    popAdd = popEditor->addAction(QStringLiteral("&Add"));
    popEdit = popEditor->addAction(QStringLiteral("&Edit"));
    popDelete = popEditor->addAction(QStringLiteral("&Delete"));
    popCopy = popEditor->addAction(QStringLiteral("&Copy"));

    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    ckEnableUndefined = new QCheckBox(QStringLiteral("Enable Undefined Barcode Types"), this);
    ckEnableUndefined->setToolTip(
        QStringLiteral("Select this option to allow scanning of barcode types that are not in the list"));
    ckFillShortScan = new QCheckBox(QStringLiteral("Append FieldExit to Short Scan (5250)"), this);
    ckFillShortScan->setToolTip(
        QStringLiteral("Select this option to cause a Field Exit to be appended to a short scan (5250)"));
    // In a check box text "&&" shows as one "&", while a single one would mark a shortcut letter.
    // Tool tips have no such marking, so the one below needs no doubling.
    ckLastFieldEnter = new QCheckBox(QStringLiteral("Append Enter on Last Field (5250 && 3270)"), this);
    ckLastFieldEnter->setToolTip(
        QStringLiteral("Select this option to cause an Enter to be appended in the last field (5250 & 3270)"));
    cmbPrefix = mnemonicList(this, "Select or type the value to be used as the barcode prefix.");
    cmbSuffix = mnemonicList(this, "Select or type the value to be used as the barcode suffix.");
    grid->addWidget(ckEnableUndefined, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Scan Prefix:"), this), 0, 1);
    grid->addWidget(cmbPrefix, 0, 2);
    grid->addWidget(ckFillShortScan, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Scan Suffix:"), this), 1, 1);
    grid->addWidget(cmbSuffix, 1, 2);
    grid->addWidget(ckLastFieldEnter, 2, 0);
    lvBarcodes = new ui::ListView(this);
    lvBarcodes->setObjectName(QStringLiteral("lvBarcodes"));
    lvBarcodes->setToolTip(QStringLiteral("Right-click on row for options"));
    lvBarcodes->setContextMenuPolicy(Qt::CustomContextMenu);
    outer->addWidget(lvBarcodes, 1);

    // A menu command does not run inside the menu's own signal: it is noted in pendingVerb_ and
    // run from the event loop 10 ms later. popSave_Click() refuses to work while this timer is
    // active.
    tmrPopup = new QTimer(this);
    tmrPopup->setSingleShot(true);
    tmrPopup->setInterval(10);
    connect(tmrPopup, &QTimer::timeout, this, [this] {
        tmrPopup->stop();
        runCommand(pendingVerb_);
    });
    // Makes the slot for one verb. A second choice before the timer fires replaces the verb and
    // restarts the wait, so the last one runs.
    const auto later = [this](const char* verb) {
        return [this, verb] {
            pendingVerb_ = QString::fromLatin1(verb);
            tmrPopup->start();
        };
    };
    connect(popAdd, &QAction::triggered, this, later("Add"));
    connect(popEdit, &QAction::triggered, this, later("Edit"));
    connect(popDelete, &QAction::triggered, this, later("Delete"));
    connect(popCopy, &QAction::triggered, this, later("Copy"));
    connect(popEditor, &QMenu::aboutToShow, this, &FrmBarcodes::popEditor_Show);
    connect(popSave, &QAction::triggered, this, &FrmBarcodes::popSave_Click);
    connect(popExit, &QAction::triggered, this, &FrmBarcodes::popExit_Click);
    // Works without the right to edit too; BarcodeMaint_Update() then opens the rule read-only.
    connect(lvBarcodes, &ui::ListView::rowDoubleClicked, this, [this] { runCommand(QStringLiteral("Edit")); });
    connect(lvBarcodes, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!popEditor->menuAction()->isVisible()
            || (QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            return;
        auto* row = static_cast<ui::ListRow*>(lvBarcodes->itemAt(pos));
        // A right click on an unselected row selects it first, so that the command acts on the row
        // under the pointer. Over empty space the selection stays as it was.
        if (row && !row->isSelected())
            lvBarcodes->setCurrentRow(row);
        popEditor->popup(lvBarcodes->viewport()->mapToGlobal(pos));
    });

    // The caller's values; only edits made while the dialog is shown count as changes.
    cmbPrefix->setEditText(owner.barcodePrefix);
    cmbSuffix->setEditText(owner.barcodeSuffix);
    ckEnableUndefined->setChecked(owner.scanUndefinedBarcodes);
    ckFillShortScan->setChecked(owner.fillShortScan);
    ckLastFieldEnter->setChecked(owner.lastFieldEnter);
    for (QWidget* w : std::initializer_list<QWidget*>{ckEnableUndefined, ckFillShortScan, ckLastFieldEnter, cmbPrefix,
                                                      cmbSuffix})
        w->setEnabled(editable);
    popSave->setVisible(editable);
    popSep->setVisible(editable);
    // The visibility of this menu doubles as the dialog's edit flag: the context menu handler and
    // BarcodeMaint_Update() ask for it later.
    popEditor->menuAction()->setVisible(editable);
    const auto mark = [this] {
        if (isVisible())
            ChangesMade = true;
    };
    // clicked comes from the user's click and not from setChecked(), whereas the edit text signal
    // below also fires for text set by code; for that one the isVisible() test in mark does the
    // sorting.
    for (QCheckBox* box : {ckEnableUndefined, ckFillShortScan, ckLastFieldEnter})
        connect(box, &QCheckBox::clicked, this, mark);
    for (QComboBox* list : {cmbPrefix, cmbSuffix})
        connect(list, &QComboBox::editTextChanged, this, mark);

    Load_BarTypes();
    // Columns have to exist before rows are loaded, and the default size comes before
    // placeWindow() so that a stored placement can replace it.
    Barcodes_ListSetup();
    Barcodes_ListLoad();
    resize(ui::twipsToPixelsX(11000, this), ui::twipsToPixelsY(5000, this));
    placeWindow(this);
}

FrmBarcodes::~FrmBarcodes() = default;

// Without a current server the build is 0, which falls among the old builds (138 and below) that
// know no regular expressions.
int FrmBarcodes::serverBuild() const
{
    return currentServer ? currentServer->serverBuild : 0;
}

void FrmBarcodes::Barcodes_ListSetup()
{
    lvBarcodes->clearColumns();
    QString name;
    const QStringList captions = Barcodes_ColumnCaptions();
    const QList<double> widths = Barcodes_ColumnWidths();
    // Widths are read by the index of the captions, so there must be at least as many of them. The
    // width lookup numbers columns from 1, hence i + 1, while the alignment test counts from 0:
    // the second to seventh columns are right-aligned.
    for (int i = 0; i < captions.size(); ++i)
        lvBarcodes->addColumn(captions.at(i), Listview_GetColumnWidth(lvBarcodes, i + 1, widths.at(i), name),
                              i >= 1 && i <= 6 ? Qt::AlignRight : Qt::AlignLeft);
}

// Rebuilds the rows from theseBarcodes and keeps the selection by key, since the row objects do
// not survive clearRows(). If the key is gone or nothing was selected, the first row is taken; an
// empty list ends with no selection.
void FrmBarcodes::Barcodes_ListLoad()
{
    const auto selected = lvBarcodes->selectedRows();
    const QString remembered = selected.isEmpty() ? QString() : selected.first()->key();
    lvBarcodes->clearRows();
    for (const BarcodeListRow& row : Barcodes_ListRows(theseBarcodes))
        lvBarcodes->addRow(row.key, row.text, row.subItems);
    ui::ListRow* again = remembered.isEmpty() ? nullptr : lvBarcodes->row(remembered);
    if (!again && lvBarcodes->rowCount() > 0)
        again = lvBarcodes->rowAt(0);
    if (again)
        lvBarcodes->setCurrentRow(again);
}

// Runs each time the menu opens, from the menu bar or by right click, so the states follow the
// current selection. Add is the one command that needs no row.
void FrmBarcodes::popEditor_Show()
{
    const bool any = lvBarcodes->selectedCount() > 0;
    popAdd->setEnabled(true);
    popEdit->setEnabled(any);
    popDelete->setEnabled(any);
    popCopy->setEnabled(any);
}

void FrmBarcodes::runCommand(const QString& verb)
{
    if (verb == QLatin1String("Add"))
        BarcodeMaint_Add();
    else if (verb == QLatin1String("Edit"))
        BarcodeMaint_Update();
    else if (verb == QLatin1String("Delete"))
        BarcodeMaint_Delete();
    else if (verb == QLatin1String("Copy"))
        BarcodeMaint_Copy();
}

namespace {

// The selected row's rule, or the "Selection Error" box.
std::shared_ptr<clsBarcode> selectedRule(ui::ListView* list, const colBarcodes& rules, const char* missing)
{
    const auto sel = list->selectedRows();
    // With several rows selected the first one counts. No selection and a key without a rule end
    // the same way: the box is shown and the caller gets null, on which it must stop.
    auto rule = sel.isEmpty() ? nullptr : rules.Item(sel.first()->key());
    if (!rule)
        qv::ui::MsgBox(QString::fromLatin1(missing), qv::ui::Buttons::OK, qv::ui::Icon::Exclamation,
                       QStringLiteral("Selection Error"));
    return rule;
}

} // namespace

// The common path of Add and Copy. Both load the editor in Add mode with the type open, so a copy
// becomes a rule of its own with a new key and leaves its source as it was.
void FrmBarcodes::addThroughEditor(const QString& caption, const BarcodeMaintFields& fields, bool copied)
{
    FrmBarcodeMaint editor(theseBarcodes, serverBuild(), this);
    editor.setWindowTitle(caption);
    // A new rule holds nothing of the user's until something is typed, so Cancel asks only then; a
    // copy holds the copied rule from the start.
    editor.load(BarcodeMaintMode::Add, fields, true, true, copied);
    editor.showModal();
    if (!editor.Cancel) {
        const BarcodeMaintFields f = editor.fields();
        clsBarcode rule;
        rule.barType = BarcodeMaint_NewKey(f, serverBuild());
        BarcodeMaint_Read(f, false, serverBuild(), rule);
        // The rule is filed under the key made from its barType, and the same key finds its row
        // after the reload. If the collection does not take the rule, neither the list nor
        // ChangesMade is touched.
        if (theseBarcodes.Add(rule, Barcodes_CollectionKey(rule.barType))) {
            ChangesMade = true;
            Barcodes_ListLoad();
            // The reload has just restored the earlier selection, so the new row is selected
            // explicitly.
            lvBarcodes->setCurrentRow(lvBarcodes->row(Barcodes_CollectionKey(rule.barType)));
        }
    }
    editor.unload();
}

void FrmBarcodes::BarcodeMaint_Add()
{
    try {
        addThroughEditor(QStringLiteral("Add New Barcode"), BarcodeMaint_NewFields(serverBuild()), false);
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("BarcodeMaint_Add"));
    }
}

void FrmBarcodes::BarcodeMaint_Copy()
{
    try {
        const auto source = selectedRule(lvBarcodes, theseBarcodes, "Could not access source Barcode group.");
        if (source)
            addThroughEditor(QStringLiteral("Copy Barcode"),
                             BarcodeMaint_FieldsOf(*source, BarcodeMaintMode::Update, true, serverBuild()), true);
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("BarcodeMaint_Copy"));
    }
}

void FrmBarcodes::BarcodeMaint_Update()
{
    try {
        const auto rule = selectedRule(lvBarcodes, theseBarcodes, "Could not access barcode item.");
        if (!rule)
            return;
        // With the menu hidden the editor opens with its fields locked, and the test after
        // showModal() keeps anything from being written back.
        const bool editable = popEditor->menuAction()->isVisible();
        FrmBarcodeMaint editor(theseBarcodes, serverBuild(), this);
        editor.setWindowTitle(QStringLiteral("Update Barcode"));
        editor.load(BarcodeMaintMode::Update, BarcodeMaint_FieldsOf(*rule, BarcodeMaintMode::Update, false, serverBuild()),
                    false, editable, false);
        editor.showModal();
        if (!editor.Cancel && editable) {
            // The values go straight into the rule object obtained from the collection, so nothing
            // is removed or added. The type cannot change here because the editor was loaded with
            // typeOpen false.
            BarcodeMaint_Read(editor.fields(), true, serverBuild(), *rule);
            ChangesMade = true;
            Barcodes_ListLoad();
        }
        editor.unload();
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("BarcodeMaint_Update"));
    }
}

void FrmBarcodes::BarcodeMaint_Delete()
{
    try {
        const auto rule = selectedRule(lvBarcodes, theseBarcodes, "Could not access Barcode group.");
        if (!rule)
            return;
        // selectedRule() has found a rule, so a selected row exists and first() is valid. The key
        // is copied now because the removal happens after the modal window.
        const QString key = lvBarcodes->selectedRows().first()->key();
        FrmBarcodeMaint editor(theseBarcodes, serverBuild(), this);
        editor.setWindowTitle(QStringLiteral("Delete Barcode"));
        editor.load(BarcodeMaintMode::Delete, BarcodeMaint_FieldsOf(*rule, BarcodeMaintMode::Delete, false, serverBuild()),
                    false, false, false);
        editor.showModal();
        if (!editor.Cancel) {
            theseBarcodes.Remove(key);
            ChangesMade = true;
            // Drops the selection of the deleted rule, so the reload finds no key to look for and
            // selects the first remaining row.
            lvBarcodes->clearSelectedRows();
            Barcodes_ListLoad();
        }
        editor.unload();
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("BarcodeMaint_Delete"));
    }
}

void FrmBarcodes::popSave_Click()
{
    // A command waiting in tmrPopup would otherwise run after the save, on a dialog that is
    // already closing.
    if (!isEnabled() || tmrPopup->isActive())
        return;
    qv::ui::HourglassGuard busy;
    // The owner receives a clone of its own, separate from the working collection. The copy back
    // happens even when nothing was changed.
    barcodeForm.barCodes = theseBarcodes.Clone();
    barcodeForm.scanUndefinedBarcodes = ckEnableUndefined->isChecked();
    barcodeForm.fillShortScan = ckFillShortScan->isChecked();
    barcodeForm.lastFieldEnter = ckLastFieldEnter->isChecked();
    barcodeForm.barcodePrefix = cmbPrefix->currentText();
    barcodeForm.barcodeSuffix = cmbSuffix->currentText();
    // The owner's flag is raised but never cleared here, so changes it already had from elsewhere
    // stay marked.
    if (ChangesMade)
        barcodeForm.ChangesMade = true;
    finish();
}

// Yes saves and closes through popSave_Click(), No closes and leaves the owner as it was, and any
// other answer returns to the dialog. Without changes it closes at once.
void FrmBarcodes::popExit_Click()
{
    if (ChangesMade) {
        switch (askSaveChanges()) {
        case qv::ui::Answer::Yes: popSave_Click(); return;
        case qv::ui::Answer::No: break;
        default: return;
        }
    }
    finish();
}

void FrmBarcodes::finish()
{
    // Saving and discarding both close as accepted; the difference lies in what was written to the
    // owner, and Barcodes_Configure() does not look at a dialog result.
    closeByCode(true);
}

void FrmBarcodes::showModal()
{
    if (g_driver) {
        g_driver(*this);
        return;
    }
    exec();
}

// To be called after showModal() while the list still exists. The column widths and the window
// placement are stored whether the user saved or not.
void FrmBarcodes::unload()
{
    QString name = QStringLiteral("lvBarcodes");
    Listview_SaveColumnWidths(lvBarcodes, name);
    saveWindow(this);
}

void Barcodes_Configure(BarcodeOwner& owner, QWidget* parent)
{
    try {
        bool editable = false;
        {
            // The inner scope ends the hourglass before the dialog appears; it covers just the
            // check of the right. A refusal does not stop the dialog, it opens for viewing.
            qv::ui::HourglassGuard busy;
            editable = UserAdmin_IsAllowed(Barcodes_EditRight(owner));
        }
        FrmBarcodes dialog(owner, editable, parent);
        dialog.showModal();
        dialog.unload();
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("Barcodes_Configure"));
    }
}

} // namespace qv::admin
