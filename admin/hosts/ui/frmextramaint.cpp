/*
 * Builds the dialogs that edit one API extra: free text, a selection, an event identifier, a group
 * and a nested list of user extras. They share ExtraEditor, whose showModal prepares and runs the
 * dialog and whose OK handler calls check() before it closes with finish(). The opener fills the
 * fields, resets ChangesMade, calls showModal and then reads Cancel and the fields. The group and
 * nested-list dialogs have OK handlers of their own that close without check(). The nested list
 * opens the text dialog for its entries and keeps the results in userExtras.
 */
#include "admin/hosts/ui/frmextramaint.h"

#include "admin/core/globals.h"
#include "admin/core/startup.h"
#include "admin/core/ui/ansifields.h"
#include "admin/hostmodel/halcyraapi.h"
#include "admin/hosts/halcyracheck.h"
#include "admin/hosts/halcyraextras.h"
#include "admin/hosts/halcyramru.h"
#include "admin/serverlink/ui/uierrors.h"
#include "common/placement_widget.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QValidator>
#include <QVBoxLayout>

namespace qv::admin {

namespace {

// While set, showModal hands the dialog to this function instead of running it with exec().
ExtraEditorDriver g_driver;

// The event boxes keep lower-case letters, "-" and "_" only, typed or pasted.
class EventIdValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Text is corrected rather than refused, so the answer is Acceptable for whatever is typed.
    State validate(QString& input, int& pos) const override
    {
        const QString kept = mHalcyraApi_EventIdText(input);
        // The cursor moves back by the number of dropped characters: "ab#c" with the cursor at 3
        // becomes "abc" with the cursor at 2. A paste can drop more characters than stand before
        // the cursor, so the result is then kept within the text.
        pos -= int(input.size() - kept.size());
        pos = std::max(0, std::min(pos, int(kept.size())));
        input = kept;
        return Acceptable;
    }
};

// Besides blocking input, the read-only state tells FrmExtraMaintText that the name is fixed: its
// check() and insertVariable read it. Without focus the box is also left out of the tab order.
void lockBox(QLineEdit* box)
{
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, box->palette().color(QPalette::Disabled, QPalette::WindowText));
    p.setColor(QPalette::Text, Qt::white);
    box->setPalette(p);
}

ui::ListView* pairList(QWidget* parent, const char* name, const char* tip)
{
    auto* list = new ui::ListView(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setToolTip(QString::fromLatin1(tip));
    // Pairs stay in the order they are added instead of being sorted by name.
    list->setSorted(false);
    list->addColumn(QStringLiteral("Name"), 5000 * 0.4);
    list->addColumn(QStringLiteral("Value"), 5000 * 0.6);
    return list;
}

void centre(QWidget* w)
{
    if (const QScreen* s = w->screen())
        w->move(s->availableGeometry().center() - w->rect().center());
}

} // namespace

// Affects each later showModal; an empty driver brings exec() back.
void setExtraEditorDriver(ExtraEditorDriver driver)
{
    g_driver = std::move(driver);
}

ExtraEditor::ExtraEditor(const QString& frameCaption, QWidget* parent) : HostEditDialog(parent)
{
    setWindowTitle(QStringLiteral("Parameter Details"));
    frame = new QGroupBox(frameCaption, this);
    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
}

void ExtraEditor::OKButton_Click()
{
    // With nothing changed there is nothing to check, so finish gets true. After changes a passed
    // check gives false, and a failed one leaves the dialog open with its input.
    if (!ChangesMade) {
        finish(true);
        return;
    }
    if (check())
        finish(false);
}

void ExtraEditor::CancelButton_Click()
{
    // The OK handler is handed over as the way to save, so changes kept from here pass the same
    // checks as with the OK button.
    cancelAsking(ChangesMade, [this] { OKButton_Click(); });
}

void ExtraEditor::showModal()
{
    reopen();
    centre(this);
    // The driver runs after reopen(), so it meets the dialog in the state a user would, and exec()
    // is then skipped.
    if (g_driver) {
        g_driver(*this);
        return;
    }
    exec();
}

// ---- text --------------------------------------------------------------------------------------

FrmExtraMaintText::FrmExtraMaintText(QWidget* parent) : ExtraEditor(QStringLiteral("Text Parameter"), parent)
{
    setObjectName(QStringLiteral("frmExtraMaintText"));
    txtExtraName = new QLineEdit(frame);
    txtExtraName->setToolTip(QStringLiteral("The name of the API Extra."));
    txtExtraValue = new QPlainTextEdit(frame);
    txtExtraValue->setToolTip(QStringLiteral("Enter the value of the API Extra."));
    txtExtraValue->setTabChangesFocus(true);
    cmbVariable = new QComboBox(frame);
    cmbVariable->setToolTip(QStringLiteral("Select the variable to be inserted at the current cursor location"));
    auto* g = new QGridLayout(frame);
    g->addWidget(new QLabel(QStringLiteral("Name:"), frame), 0, 0);
    g->addWidget(txtExtraName, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Enter Text:"), frame), 1, 0, Qt::AlignTop);
    g->addWidget(txtExtraValue, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Insert Variable:"), frame), 2, 0);
    g->addWidget(cmbVariable, 2, 1);
    resize(ui::twipsToPixelsX(6000, this), ui::twipsToPixelsY(3600, this));
    // textEdited is not raised by setText, but the value box's textChanged is raised by
    // setPlainText too. Filling the value therefore counts as a change, which is why ChangesMade
    // has to be reset after the fields are filled and before showModal.
    connect(txtExtraName, &QLineEdit::textEdited, this, [this] { markChanged(); });
    connect(txtExtraValue, &QPlainTextEdit::textChanged, this, [this] { markChanged(); });
    connect(cmbVariable, &QComboBox::activated, this, &FrmExtraMaintText::insertVariable);
    // The filter notes which box had the focus last; opening the variable list takes the focus
    // away, and insertVariable still has to know where to insert.
    txtExtraName->installEventFilter(this);
    txtExtraValue->installEventFilter(this);
    // What is typed here goes to the server, which keeps text in Windows-1252.
    refuseNonAnsiIn(this);
}

void FrmExtraMaintText::lockName()
{
    lockBox(txtExtraName);
}

void FrmExtraMaintText::loadVariables(const QStringList& ids)
{
    cmbVariable->clear();
    // The blank first entry stands for no choice; insertVariable ignores it and goes back to it.
    cmbVariable->addItem(QString());
    cmbVariable->addItems(ids);
    cmbVariable->setCurrentIndex(0);
}

// Puts the chosen name between percent signs at the cursor of the box last focused, so "USER"
// becomes "%USER%". A locked name box is left alone, and if neither box has had the focus nothing
// is inserted.
void FrmExtraMaintText::insertVariable(int index)
{
    if (index <= 0)
        return;
    const QString text = QLatin1Char('%') + cmbVariable->itemText(index).trimmed() + QLatin1Char('%');
    if (focusTextbox == txtExtraValue)
        txtExtraValue->insertPlainText(text);
    else if (focusTextbox == txtExtraName && !txtExtraName->isReadOnly())
        txtExtraName->insert(text);
    // Back to the blank entry, ready for the next choice. activated comes only from the user, so
    // this does not call the method again.
    cmbVariable->setCurrentIndex(0);
}

bool FrmExtraMaintText::check()
{
    // A validator set by the opener replaces the standard check entirely, including the choice of
    // the box to focus.
    if (itemValidator)
        return itemValidator();
    // The last two arguments tell the check whether the name can be edited and which names the
    // surrounding list already holds; addEntry fills nested for this.
    const auto fault = mHalcyraApi_Extra_ValidateText(extraType, txtExtraName->text(), txtExtraValue->toPlainText(),
                                                      !txtExtraName->isReadOnly(), nested);
    if (!fault)
        return true;
    if (*fault == ExtraFocus::Name)
        txtExtraName->setFocus();
    else if (*fault == ExtraFocus::Value)
        txtExtraValue->setFocus();
    return false;
}

bool FrmExtraMaintText::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == txtExtraName || watched == txtExtraValue))
        focusTextbox = static_cast<QWidget*>(watched);
    // The focus event is only observed and passed on, so the box still handles it.
    return ExtraEditor::eventFilter(watched, event);
}

// ---- selection ---------------------------------------------------------------------------------

FrmExtraMaintMulti::FrmExtraMaintMulti(bool multi, QWidget* parent)
    : ExtraEditor(multi ? QStringLiteral(" Multi-Selection Parameter ") : QStringLiteral(" Single-Selection Parameter "),
                  parent),
      selectionMode(multi ? QStringLiteral("multi") : QStringLiteral("single"))
{
    setObjectName(QStringLiteral("frmExtraMaintMulti"));
    lblExtraName = new QLabel(frame);
    lvExtraValues = new ui::ListView(frame);
    lvExtraValues->setObjectName(QStringLiteral("lvExtraValues"));
    lvExtraValues->setCheckBoxes(true);
    lvExtraValues->setMultiSelect(false);
    lvExtraValues->setSorted(false);
    lvExtraValues->addColumn(multi ? QStringLiteral("Select All That Apply") : QStringLiteral("Select One"), 4450);
    auto* g = new QGridLayout(frame);
    g->addWidget(new QLabel(QStringLiteral("Name:"), frame), 0, 0);
    g->addWidget(lblExtraName, 0, 1);
    g->addWidget(lvExtraValues, 1, 0, 1, 2);
    resize(ui::twipsToPixelsX(5200, this), ui::twipsToPixelsY(4200, this));
    connect(lvExtraValues, &ui::ListView::rowChecked, this, [this](ui::ListRow* row, bool checked) {
        // Only a row being checked clears the others, so the unchecking done in this loop cannot
        // start another round. Rows with the same text as the checked one keep their state.
        if (checked && selectionMode == QLatin1String("single")) {
            for (ui::ListRow* other : lvExtraValues->rows()) {
                if (other != row && other->text(0) != row->text(0))
                    other->setChecked(false);
            }
        }
        markChanged();
    });
    connect(lvExtraValues, &ui::ListView::rowDoubleClicked, this, [this] { toggleSelected(); });
    // What is typed here goes to the server, which keeps text in Windows-1252.
    refuseNonAnsiIn(this);
}

void FrmExtraMaintMulti::toggleSelected()
{
    ui::ListRow* row = lvExtraValues->currentRow();
    if (!row)
        return;
    // Read before the loop below clears every row, this one included. Read afterwards it would
    // always come out as on, and a double-click could never uncheck a row in single mode.
    const bool on = !row->isChecked();
    if (selectionMode == QLatin1String("single")) {
        for (ui::ListRow* r : lvExtraValues->rows())
            r->setChecked(false);
    }
    row->setChecked(on);
    markChanged();
}

bool FrmExtraMaintMulti::check()
{
    // The validator sees only whether something is checked, not which rows. Any fault keeps the
    // dialog open, and no focus is moved.
    return !mHalcyraApi_Extra_ValidateSelection(extraType, selectionMode == QLatin1String("multi"),
                                                !lvExtraValues->checkedRows().isEmpty())
                .has_value();
}

// ---- event identifier -------------------------------------------------------------------------

FrmExtraMaintEventID::FrmExtraMaintEventID(QWidget* parent) : ExtraEditor(QStringLiteral("Event ID Parameter"), parent)
{
    setObjectName(QStringLiteral("frmExtraMaintEventID"));
    lblExtraName = new QLabel(frame);
    const auto box = [this](const char* tip, const QStringList& recent) {
        auto* b = new QComboBox(frame);
        b->setEditable(true);
        b->setInsertPolicy(QComboBox::NoInsert);
        b->setToolTip(QString::fromLatin1(tip));
        b->addItems(recent);
        // Adding items to an empty combo box selects the first one; this starts the box blank. It
        // comes before the connect below, so filling the list does not count as a change.
        b->setCurrentIndex(-1);
        b->lineEdit()->setValidator(new EventIdValidator(b));
        b->installEventFilter(this);
        // Keys typed into an editable combo box go to its line edit, so both need the filter for
        // CTL-D to work.
        b->lineEdit()->installEventFilter(this);
        connect(b, &QComboBox::editTextChanged, this, [this] { markChanged(); });
        return b;
    };
    cmbCompany = box("Type or select a Company. (CTL-D to remove from list)", mruCompanies);
    cmbSystem = box("Type or select a System. (CTL-D to remove from list)", mruSystems);
    cmbEvent = box("Type or select an Event. (CTL-D to remove from list)", mruEvents);
    auto* g = new QGridLayout(frame);
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("Name:"), frame), r, 0);
    g->addWidget(lblExtraName, r++, 1);
    for (const auto& [label, b] : {std::pair{"Company:", cmbCompany}, {"System:", cmbSystem}, {"Event:", cmbEvent}}) {
        g->addWidget(new QLabel(QString::fromLatin1(label), frame), r, 0);
        g->addWidget(b, r++, 1);
    }
    resize(ui::twipsToPixelsX(5000, this), sizeHint().height());
    try {
        const QString extra = common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
        if (!extra.trimmed().isEmpty()) {
            // The stored text is company, bar, system: "acme|core-web" gives "acme" and
            // "core-web". The validator lets no bar into the boxes, so the first one is the
            // separator. The event is not stored.
            cmbCompany->setEditText(extra.section(QLatin1Char('|'), 0, 0).trimmed());
            cmbSystem->setEditText(extra.section(QLatin1Char('|'), 1).trimmed());
        }
    } catch (const std::exception& e) {
        reportUnexpected(" Form_Load ", e);
    }
}

// Saves the placement and the two names however the dialog was closed. The boxes can still be read
// because Qt deletes child widgets only after this body has run. An exception leaving a destructor
// would end the program, so it is reported here.
FrmExtraMaintEventID::~FrmExtraMaintEventID()
{
    try {
        const QString extra = cmbCompany->currentText().trimmed() + QLatin1Char('|') + cmbSystem->currentText().trimmed();
        common::Form_SaveWindow(this, iniPath(), centerAllPanels, &extra);
    } catch (const std::exception& e) {
        reportUnexpected(" Form_Unload ", e);
    }
}

void FrmExtraMaintEventID::removeChosen(QComboBox* box)
{
    // The whole text must match an entry, but case is ignored. The entry's own spelling is then
    // used for the removal, not the typed one.
    const int i = box->findText(box->currentText(), Qt::MatchFixedString);
    if (i < 0)
        return;
    const QString name = box->itemText(i);
    if (box == cmbCompany)
        mHalcyraApi_mruAddCompany(name, true);
    else if (box == cmbSystem)
        mHalcyraApi_mruAddSystem(name, true);
    else
        mHalcyraApi_mruAddEvent(name, true);
    // The box holds its own copy of the recent names, so the entry has to be taken out here as
    // well.
    box->removeItem(i);
    box->setEditText(QString());
}

bool FrmExtraMaintEventID::check()
{
    const auto fault =
        mHalcyraApi_Extra_ValidateEventId(cmbCompany->currentText(), cmbSystem->currentText(), cmbEvent->currentText());
    if (!fault)
        return true;
    // The focus goes to the box at fault; any other fault leaves it where it is.
    if (*fault == ExtraFocus::Company)
        cmbCompany->setFocus();
    else if (*fault == ExtraFocus::System)
        cmbSystem->setFocus();
    else if (*fault == ExtraFocus::Event)
        cmbEvent->setFocus();
    return false;
}

bool FrmExtraMaintEventID::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // The modifier is tested as a bit, so CTL-D also works with Shift held.
        if (k->key() == Qt::Key_D && (k->modifiers() & Qt::ControlModifier)) {
            for (QComboBox* b : {cmbCompany, cmbSystem, cmbEvent}) {
                if (watched == b || watched == b->lineEdit()) {
                    removeChosen(b);
                    // The key is consumed even when the text matches no entry, so it never reaches
                    // the box as an editing key.
                    return true;
                }
            }
        }
    }
    return ExtraEditor::eventFilter(watched, event);
}

// ---- group -------------------------------------------------------------------------------------

FrmExtraMaintGroup::FrmExtraMaintGroup(QWidget* parent) : ExtraEditor(QStringLiteral("Group Parameters"), parent)
{
    setObjectName(QStringLiteral("frmExtraMaintGroup"));
    setWindowTitle(QStringLiteral("Edit Group Parameters"));
    lblExtraGroupName = new QLabel(frame);
    lvGroupExtras = pairList(frame, "lvGroupExtras", "Double-click to edit the group parameter");
    auto* g = new QGridLayout(frame);
    g->addWidget(new QLabel(QStringLiteral("Name:"), frame), 0, 0);
    g->addWidget(lblExtraGroupName, 0, 1);
    g->addWidget(lvGroupExtras, 1, 0, 1, 2);
    // No Cancel: the members' own editors store as they go; Clear empties them all.
    CancelButton->setText(QStringLiteral("&Clear"));
    ClearButton = CancelButton;
    // The base connected this button to CancelButton_Click, which would otherwise run along with
    // the clearing. It must come before the connect below, or it would remove that one too.
    disconnect(CancelButton, nullptr, this, nullptr);
    connect(ClearButton, &QPushButton::clicked, this, &FrmExtraMaintGroup::ClearButton_Click);
    resize(ui::twipsToPixelsX(5600, this), ui::twipsToPixelsY(3600, this));
}

// Required members matter only once some member has a value: a group left wholly empty is
// accepted. With "x" in one member and a required one empty, the message names the empty one and
// the dialog stays open.
void FrmExtraMaintGroup::OKButton_Click()
{
    bool anyValue = false;
    for (ui::ListRow* r : lvGroupExtras->rows())
        anyValue = anyValue || !r->text(1).trimmed().isEmpty();
    if (anyValue && thisExtraGroup) {
        for (const auto& m : thisExtraGroup->extraGroupExtras) {
            // Rows are found by the member's name as key. A required member without a row is
            // reported as well, but there is then no row to select.
            ui::ListRow* row = lvGroupExtras->row(m->extraName);
            if (!m->extraRequired || (row && !row->text(1).isEmpty()))
                continue;
            ui::MsgBox(QStringLiteral("The '") + m->extraDescription + QStringLiteral("' parameter is required."),
                       ui::Buttons::OKCancel, ui::Icon::Critical, QStringLiteral("Required Parameter"));
            if (row) {
                lvGroupExtras->setCurrentRow(row);
                lvGroupExtras->scrollToItem(row);
            }
            return;
        }
    }
    finish(false);
}

void FrmExtraMaintGroup::ClearButton_Click()
{
    // The callback must empty the members and their rows first: the OK handler then finds no
    // value, skips the required check and closes. Rows that still hold text go through that check
    // as usual.
    if (cleared)
        cleared();
    OKButton_Click();
}

// ---- nested list -------------------------------------------------------------------------------

FrmExtraMaintUserExtras::FrmExtraMaintUserExtras(QWidget* parent) : ExtraEditor(QStringLiteral("User Parameters"), parent)
{
    setObjectName(QStringLiteral("frmExtraMaintUserExtras"));
    setWindowTitle(QStringLiteral("Edit User Parameters"));
    lblUserExtrasName = new QLabel(frame);
    lvUserExtras = pairList(frame, "lvUserExtras", "Double-click to edit the user extra");
    btnAdd = new QPushButton(QStringLiteral("+"), frame);
    btnAdd->setToolTip(QStringLiteral("Add a user extra"));
    btnRemove = new QPushButton(QStringLiteral("-"), frame);
    btnRemove->setToolTip(QStringLiteral("Remove selected user extra"));
    auto* g = new QGridLayout(frame);
    g->addWidget(new QLabel(QStringLiteral("Name:"), frame), 0, 0);
    g->addWidget(lblUserExtrasName, 0, 1);
    g->addWidget(lvUserExtras, 1, 0, 2, 2);
    g->addWidget(btnAdd, 1, 2);
    g->addWidget(btnRemove, 2, 2, Qt::AlignTop);
    resize(ui::twipsToPixelsX(5800, this), ui::twipsToPixelsY(3600, this));
    connect(btnAdd, &QPushButton::clicked, this, &FrmExtraMaintUserExtras::addEntry);
    connect(btnRemove, &QPushButton::clicked, this, &FrmExtraMaintUserExtras::removeEntry);
    connect(lvUserExtras, &ui::ListView::rowDoubleClicked, this, [this] { editEntry(); });
}

// Rebuilds the list from userExtras, which is the real data. The "KEY:" prefix must match the one
// removeSelectedPair uses to find a row.
void FrmExtraMaintUserExtras::loadRows()
{
    lvUserExtras->clearRows();
    for (const auto& v : userExtras)
        lvUserExtras->addRow(QStringLiteral("KEY:") + v->Name, v->Name, {v->Value});
}

void FrmExtraMaintUserExtras::addEntry()
{
    FrmExtraMaintText t(this);
    t.extraType = QStringLiteral("lvExtraUserExtrasAdd");
    // The text dialog gets copies of the present pairs, so its check can compare a new name with
    // them.
    for (const auto& v : userExtras)
        t.nested.Add(v->Name, v->Value, v->Name);
    t.ChangesMade = false;
    t.showModal();
    if (t.Cancel)
        return;
    // The trimmed name serves as both name and key, which is how editEntry and removeSelectedPair
    // find the entry later.
    const QString name = t.txtExtraName->text().trimmed();
    userExtras.Add(name, t.txtExtraValue->toPlainText(), name);
    loadRows();
    markChanged();
}

void FrmExtraMaintUserExtras::editEntry()
{
    ui::ListRow* row = lvUserExtras->currentRow();
    // A row can be current without being selected, so both are tested; editing starts only on a
    // row the user sees marked.
    if (!row || !row->isSelected())
        return;
    FrmExtraMaintText t(this);
    t.extraType = QStringLiteral("lvExtraUserExtrasEdit");
    t.txtExtraName->setText(row->text(0));
    // The name is the key of the entry, so it stays fixed while the value is edited. This also
    // makes the lookup after the dialog find the same entry.
    t.lockName();
    t.txtExtraValue->setPlainText(row->text(1));
    t.loadVariables(variables);
    // Has to follow the filling above, because setPlainText already marks the dialog as changed.
    t.ChangesMade = false;
    t.showModal();
    if (t.Cancel)
        return;
    if (const auto entry = userExtras.Item(t.txtExtraName->text().trimmed()))
        entry->Value = t.txtExtraValue->toPlainText();
    loadRows();
    markChanged();
}

bool removeSelectedPair(ui::ListView* list, colValues& values)
{
    ui::ListRow* row = list->currentRow();
    if (!row || !row->isSelected())
        return false;
    // A copy of the name is taken because the row is gone after removeRow. The value and its row
    // are removed together, so list and collection stay in step.
    const QString name = row->text(0);
    values.Remove(name);
    list->removeRow(QStringLiteral("KEY:") + name);
    return true;
}

void FrmExtraMaintUserExtras::removeEntry()
{
    if (removeSelectedPair(lvUserExtras, userExtras))
        markChanged();
}

void FrmExtraMaintUserExtras::OKButton_Click()
{
    // Unlike the base, OK passes false even without changes and runs no check here: each entry was
    // checked in the text dialog before it reached userExtras.
    finish(false);
}

} // namespace qv::admin
