/*
 * Edits one analytics message host API of the recognition screen editor in a modal dialog and
 * writes the result back to the editor's list. The Add, Update and Paste commands build the
 * dialog, fill its boxes, set ChangesMade to its starting value and run showModal. After an
 * accepted dialog, fillElement copies the boxes into a clsRecoHostAPI, with the ids and items
 * packed into one text. Filling has to come before ChangesMade is set, because box signals reach
 * markChanged, which filling_ silences just for parts of the work. The item list is a view of
 * items, rebuilt after each change and matched by row key.
 */
#include "admin/analytics/ui/frmtamselmessagemaint.h"

#include "admin/core/globals.h"
#include "admin/core/startup.h"
#include "admin/core/ui/ansifields.h"
#include "admin/hosts/halcyramru.h"
#include "admin/hosts/ui/frmextramaint.h"
#include "admin/hostmodel/editstate.h"
#include "admin/hostmodel/elementlists.h"
#include "admin/recognition/ui/editorlinks.h"
#include "admin/serverlink/ui/uierrors.h"
#include "common/placement_widget.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace qv::admin {

namespace {

// Replaces the modal loop in showModal while it holds a function.
std::function<void(FrmTamselMessageMaint&)> g_driver;

const QString kItemFrame = QStringLiteral("Tamsel Message Item");

// Builds one of the three id boxes: editable, filled from its recently-used list, and with part
// named in the tool tip. NoInsert keeps typed text out of the drop-down list.
QComboBox* idBox(QWidget* parent, const char* name, const char* part, const QStringList& recent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setToolTip(QStringLiteral("Type or select the ") + QString::fromLatin1(part)
                    + QStringLiteral(" component of the Tamsel Message ID. (CTL-D to remove from list)"));
    box->addItems(recent);
    // Adding items to an empty combo box selects the first one, so the text is cleared to start
    // with an empty box.
    box->setEditText(QString());
    box->setMinimumWidth(ui::twipsToPixelsX(2700, box));
    // An entry is taken as typed: no list item of another letter case replaces it.
    box->completer()->setCaseSensitivity(Qt::CaseSensitive);
    return box;
}

// Fields without a box in this dialog, such as an item's name, fall to the default and leave the
// focus alone.
void focusField(FrmTamselMessageMaint& d, MessageField field)
{
    switch (field) {
    case MessageField::Instance: d.cmbHostAPIInstance->setFocus(); break;
    case MessageField::CursorRow: d.txtHostCursorRow->setFocus(); break;
    case MessageField::CursorCol: d.txtHostCursorCol->setFocus(); break;
    case MessageField::Customer: d.cmbMessageCustomer->setFocus(); break;
    case MessageField::System: d.cmbMessageSystem->setFocus(); break;
    case MessageField::Event: d.cmbMessageEvent->setFocus(); break;
    default: break;
    }
}

// The item editor's OK check: the first fault is told and its box takes the focus.
bool mTamselMessage_Item_Validate(FrmExtraMaintText& t, const QList<TamselMessageItem>& items, bool editing)
{
    // The check gets the current items and the editing flag, so that it can tell a new item from
    // one already in the list.
    const auto fault = TamselMessage_ItemCheck(t.txtExtraName->text(), t.txtExtraValue->toPlainText(), editing, items);
    if (!fault)
        return true;
    ui::MsgBox(fault->message, ui::Buttons::OK, ui::Icon::Exclamation, fault->title);
    if (fault->field == MessageField::ItemName)
        t.txtExtraName->setFocus();
    else
        t.txtExtraValue->setFocus();
    return false;
}

// The item editor: the text-parameter dialog with the item's frame caption and the item check.
bool editItem(FrmTamselMessageMaint& d, const QString& caption, TamselMessageItem& item, bool editing)
{
    FrmExtraMaintText t(&d);
    t.setWindowTitle(caption);
    t.frame->setTitle(kItemFrame);
    t.extraType = QStringLiteral("string");
    // The variable choices come from the screen being edited. An editor without host screens
    // passes an empty collection instead of a null pointer.
    t.loadVariables(ScreenRecoMaint_VariableChoices(d.screenEditor().theseVariables,
                                                    d.screenEditor().hostScreens ? *d.screenEditor().hostScreens
                                                                                 : colRecoScreens()));
    t.txtExtraName->setText(item.name);
    t.txtExtraValue->setPlainText(item.value);
    // The name is the row key in the item list, and mTamselMessage_Item_Edit takes back the value
    // alone, so an existing item's name is locked.
    if (editing)
        t.lockName();
    // Cleared after the boxes are filled, so the item dialog starts out unchanged.
    t.ChangesMade = false;
    // The lambda holds references to t and d, which is sound because both outlive the showModal
    // call below.
    t.itemValidator = [&t, &d, editing] { return mTamselMessage_Item_Validate(t, d.items, editing); };
    t.showModal();
    // A cancelled dialog leaves the caller's item untouched.
    if (t.Cancel)
        return false;
    // Outer blanks are dropped on the way back: "  ref " is stored as "ref".
    item.name = t.txtExtraName->text().trimmed();
    item.value = t.txtExtraValue->toPlainText().trimmed();
    return true;
}

// Shared end of the catch blocks here: the exception is reported under the given procedure name
// and goes no further, so it does not escape into Qt's event loop.
void report(const char* name, const std::exception& e)
{
    reportUnexpected(name, e);
}

} // namespace

void setTamselMessageDriver(std::function<void(FrmTamselMessageMaint&)> driver)
{
    g_driver = std::move(driver);
}

// Builds the three groups and the buttons, connects the signals, then restores the window and the
// last ids. The editor is held by reference and has to outlive the dialog.
FrmTamselMessageMaint::FrmTamselMessageMaint(ScreenEditState& editor, QWidget* parent)
    : HostEditDialog(parent), editor_(editor)
{
    setObjectName(QStringLiteral("frmTamselMessageMaint"));
    setWindowTitle(QStringLiteral("Add Quorvantis Tamsel Message Host API"));

    auto* options = new QGroupBox(QStringLiteral("Screen Recognition Options"), this);
    cmbHostAPIInstance = new QComboBox(options);
    cmbHostAPIInstance->setEditable(true);
    cmbHostAPIInstance->setInsertPolicy(QComboBox::NoInsert);
    cmbHostAPIInstance->setToolTip(QStringLiteral("Select or enter the instance of the screen to which this Host API will apply"));
    cmbHostAPIInstance->addItems(TamselMessage_InstanceChoices());
    // "*api2" stays as typed; a case-blind match would turn it into the list's "*API2".
    cmbHostAPIInstance->completer()->setCaseSensitivity(Qt::CaseSensitive);
    ckAPIOnlyFullScreen = new QCheckBox(QStringLiteral("Full-Screen Only"), options);
    ckAPIOnlyFullScreen->setToolTip(QStringLiteral("Check this box if this API should only apply to Full-Screen events"));
    lblTransition = new QLabel(QStringLiteral("Transition Screen:"), options);
    lbTransitionScreenID = new QComboBox(options);
    lbTransitionScreenID->setToolTip(QStringLiteral("Select the Transition Screen from which this Host API will apply"));
    txtHostCursorRow = new QLineEdit(options);
    txtHostCursorRow->setMaxLength(5);
    txtHostCursorRow->setToolTip(QStringLiteral("Enter the cursor row to be used for Screen Matching (0 = any)"));
    txtHostCursorCol = new QLineEdit(options);
    txtHostCursorCol->setMaxLength(7);
    txtHostCursorCol->setToolTip(QStringLiteral("Enter the cursor column to be used for Screen Matching (0 = any)"));
    auto* og = new QGridLayout(options);
    og->addWidget(new QLabel(QStringLiteral("Screen Instance:"), options), 0, 0);
    og->addWidget(cmbHostAPIInstance, 0, 1);
    og->addWidget(ckAPIOnlyFullScreen, 0, 2);
    og->addWidget(lblTransition, 1, 0);
    og->addWidget(lbTransitionScreenID, 1, 1, 1, 2);
    og->addWidget(new QLabel(QStringLiteral("Host Cursor Row:"), options), 2, 0);
    og->addWidget(txtHostCursorRow, 2, 1);
    og->addWidget(new QLabel(QStringLiteral("Host Cursor Col:"), options), 3, 0);
    og->addWidget(txtHostCursorCol, 3, 1);

    auto* id = new QGroupBox(QStringLiteral("Tamsel Message ID"), this);
    cmbMessageCustomer = idBox(id, "cmbMessageCustomer", "Customer", mruCompanies);
    cmbMessageSystem = idBox(id, "cmbMessageSystem", "System", mruSystems);
    cmbMessageEvent = idBox(id, "cmbMessageEvent", "Event", mruEvents);
    auto* ig = new QGridLayout(id);
    int r = 0;
    // r is raised in the second addWidget, so a label and its box share a row before the next pair
    // moves down.
    for (const auto& [label, box] : {std::pair{"Customer:", cmbMessageCustomer}, {"System:", cmbMessageSystem},
                                     {"Event:", cmbMessageEvent}}) {
        ig->addWidget(new QLabel(QString::fromLatin1(label), id), r, 0);
        ig->addWidget(box, r++, 1);
    }

    auto* itemsFrame = new QGroupBox(QStringLiteral("Tamsel Message Items"), this);
    lvMessageItems = new ui::ListView(itemsFrame);
    lvMessageItems->setObjectName(QStringLiteral("lvMessageItems"));
    lvMessageItems->setToolTip(QStringLiteral("Double-click to edit the message item"));
    // Unsorted, so the rows keep the order of items, which is also the order handed on for the
    // stored text.
    lvMessageItems->setSorted(false);
    mTamselMessage_Items_ListSetup();
    lvMessageItems->setFixedHeight(ui::twipsToPixelsY(1800, lvMessageItems));
    btnAdd = new QPushButton(QStringLiteral("+"), itemsFrame);
    btnAdd->setToolTip(QStringLiteral("Add a message item"));
    btnRemove = new QPushButton(QStringLiteral("-"), itemsFrame);
    btnRemove->setToolTip(QStringLiteral("Remove the selected message item"));
    auto* il = new QHBoxLayout(itemsFrame);
    il->addWidget(lvMessageItems, 1);
    auto* ib = new QVBoxLayout;
    ib->addWidget(btnAdd);
    ib->addWidget(btnRemove);
    ib->addStretch();
    il->addLayout(ib);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto* top = new QHBoxLayout;
    top->addWidget(options);
    top->addWidget(id, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(itemsFrame);
    layout->addLayout(buttons);

    // activated fires when the user picks an entry, not when code sets the text. Code that fills
    // the instance box must therefore set the screen options itself, as openOn does.
    connect(cmbHostAPIInstance, &QComboBox::activated, this, [this] { chooseInstance(); });
    connect(cmbHostAPIInstance, &QComboBox::editTextChanged, this, [this] { markChanged(); });
    connect(ckAPIOnlyFullScreen, &QCheckBox::clicked, this, [this] { markChanged(); });
    // Unlike clicked and textEdited, this signal also fires when code changes the index;
    // loadTransitions raises filling_ for that reason.
    connect(lbTransitionScreenID, &QComboBox::currentIndexChanged, this, [this] { markChanged(); });
    connect(txtHostCursorRow, &QLineEdit::textEdited, this, [this] { markChanged(); });
    connect(txtHostCursorCol, &QLineEdit::textEdited, this, [this] { markChanged(); });
    // The filter sits on the combo box and on its inner line edit, since a key press may be
    // delivered to either; eventFilter accepts both.
    for (QComboBox* box : {cmbMessageCustomer, cmbMessageSystem, cmbMessageEvent}) {
        connect(box, &QComboBox::editTextChanged, this, [this] { markChanged(); });
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }
    for (QLineEdit* box : {txtHostCursorRow, txtHostCursorCol})
        box->installEventFilter(this);
    connect(btnAdd, &QPushButton::clicked, this, [this] { mTamselMessage_Item_Add(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { removeItem(); });
    connect(lvMessageItems, &ui::ListView::rowDoubleClicked, this, [this] { mTamselMessage_Item_Edit(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });

    // Restoring the window is optional: a failure is reported and the dialog still opens. filling_
    // is lowered on both paths, or later edits would not count as changes.
    try {
        filling_ = true;
        const QString extra = common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
        // The extra text is what the destructor saved. "acme|billing" gives customer "acme" and
        // system "billing"; the second part runs to the end, so a further "|" would stay in the
        // system. Empty text leaves both boxes empty.
        if (!extra.trimmed().isEmpty()) {
            cmbMessageCustomer->setEditText(extra.section(QLatin1Char('|'), 0, 0).trimmed());
            cmbMessageSystem->setEditText(extra.section(QLatin1Char('|'), 1).trimmed());
        }
        filling_ = false;
    } catch (const std::exception& e) {
        filling_ = false;
        report(" Form_Load ", e);
    }
    // What is typed here goes to the server, which keeps text in Windows-1252.
    refuseNonAnsiIn(this);
}

// Saves the window together with the customer and system, whether the dialog was accepted or
// cancelled. The event is not kept. Exceptions are caught because one leaving a destructor would
// end the program.
FrmTamselMessageMaint::~FrmTamselMessageMaint()
{
    try {
        const QString extra = cmbMessageCustomer->currentText().trimmed() + QLatin1Char('|')
                              + cmbMessageSystem->currentText().trimmed();
        common::Form_SaveWindow(this, iniPath(), centerAllPanels, &extra);
    } catch (const std::exception& e) {
        report(" Form_Unload ", e);
    }
}

// The box signals end here. While filling_ is set, text put in by code does not count as a user's
// edit.
void FrmTamselMessageMaint::markChanged()
{
    if (!filling_)
        ChangesMade = true;
}

// Hiding also resets the options: unchecked, and index -1, whose text is empty. fillElement reads
// the hidden boxes too, so without the reset it would store choices the user can no longer see.
// Showing them again does not bring the old choices back.
void FrmTamselMessageMaint::setScreenOptionsShown(bool shown)
{
    ckAPIOnlyFullScreen->setEnabled(shown);
    if (!shown) {
        ckAPIOnlyFullScreen->setChecked(false);
        lbTransitionScreenID->setCurrentIndex(-1);
    }
    lbTransitionScreenID->setVisible(shown);
    lblTransition->setVisible(shown);
}

// Runs when an instance is picked: "*API2" hides the transition screen and disables the
// full-screen box, while an ordinary screen instance brings them back.
void FrmTamselMessageMaint::chooseInstance()
{
    markChanged();
    setScreenOptionsShown(!TamselMessage_IsApiInstance(cmbHostAPIInstance->currentText()));
}

// Refills the transition list and selects the entry for the given screen.
// ScreenRecoMaint_ScreenChoices returns the choices and sets index to the one to select.
void FrmTamselMessageMaint::loadTransitions(const QString& selected)
{
    int index = 0;
    const colRecoScreens none;
    const QStringList choices =
        ScreenRecoMaint_ScreenChoices(editor_.hostScreens ? *editor_.hostScreens : none, selected, index);
    // The earlier value is put back instead of false, so a call made during a larger fill does not
    // end that fill's silence.
    const bool wasFilling = filling_;
    filling_ = true;
    lbTransitionScreenID->clear();
    lbTransitionScreenID->addItems(choices);
    lbTransitionScreenID->setCurrentIndex(index);
    filling_ = wasFilling;
}

void FrmTamselMessageMaint::mTamselMessage_Items_ListSetup()
{
    // The columns take 1980 and 3900 of the 6000, which leaves 120 free.
    const double width = 6000;
    lvMessageItems->setColumnTag(lvMessageItems->addColumn(QStringLiteral("Name"), width * 0.33), QStringLiteral("name"));
    lvMessageItems->setColumnTag(lvMessageItems->addColumn(QStringLiteral("Value"), width * 0.65), QStringLiteral("value"));
}

// Rebuilds the rows from items. An item "ref" gets the key "KEY:ref"; edit and remove build the
// same key to find the item again, so the prefix must stay alike in the three places.
void FrmTamselMessageMaint::mTamselMessage_Items_ListLoad()
{
    try {
        lvMessageItems->clearRows();
        for (const TamselMessageItem& i : items)
            lvMessageItems->addRow(QStringLiteral("KEY:") + i.name, i.name, {i.value});
    } catch (const std::exception& e) {
        report("mTamselMessage_Items_ListLoad", e);
    }
}

// The new item goes to the end of the list, and only after its dialog was accepted; cancelling
// changes nothing.
void FrmTamselMessageMaint::mTamselMessage_Item_Add()
{
    try {
        TamselMessageItem item;
        if (!editItem(*this, QStringLiteral("Add Tamsel Message Item"), item, false))
            return;
        items.append(item);
        mTamselMessage_Items_ListLoad();
        ChangesMade = true;
    } catch (const std::exception& e) {
        report("mTamselMessage_Item_Add", e);
    }
}

// Edits the item behind the current row. With no row selected, nothing happens.
void FrmTamselMessageMaint::mTamselMessage_Item_Edit()
{
    try {
        ui::ListRow* row = lvMessageItems->currentRow();
        if (!row)
            return;
        for (TamselMessageItem& i : items) {
            if (QStringLiteral("KEY:") + i.name != row->key())
                continue;
            // A copy is edited, and just its value is copied back, so the key of the row stays
            // valid.
            TamselMessageItem edited = i;
            if (!editItem(*this, QStringLiteral("Update Tamsel Message Item"), edited, true))
                return;
            i.value = edited.value;
            // The row was fetched before this reload, so the method returns right after it and
            // does not compare row->key() again.
            mTamselMessage_Items_ListLoad();
            ChangesMade = true;
            return;
        }
    } catch (const std::exception& e) {
        report("mTamselMessage_Item_Edit", e);
    }
}

void FrmTamselMessageMaint::removeItem()
{
    ui::ListRow* row = lvMessageItems->currentRow();
    if (!row)
        return;
    // Removal shifts the later items down, so the loop stops at the first match.
    for (qsizetype n = 0; n < items.size(); ++n)
        if (QStringLiteral("KEY:") + items.at(n).name == row->key()) {
            items.removeAt(n);
            break;
        }
    mTamselMessage_Items_ListLoad();
    ChangesMade = true;
}

void FrmTamselMessageMaint::removeChosen(QComboBox* box)
{
    // MatchFixedString ignores letter case, so typed "ACME" finds the entry "acme". Text that is
    // not in the list removes nothing.
    const int i = box->findText(box->currentText(), Qt::MatchFixedString);
    if (i < 0)
        return;
    // The entry's own spelling is taken from the list, before removeItem drops it, and passed to
    // the recently-used list; the argument true asks for removal.
    const QString name = box->itemText(i);
    if (box == cmbMessageCustomer)
        mHalcyraApi_mruAddCompany(name, true);
    else if (box == cmbMessageSystem)
        mHalcyraApi_mruAddSystem(name, true);
    else
        mHalcyraApi_mruAddEvent(name, true);
    box->removeItem(i);
    // Removing the current entry can make a neighbour current and show its text, so the box is
    // emptied afterwards.
    box->setEditText(QString());
}

// Handles two things: the cursor boxes select their text on focus, and the id boxes restrict what
// can be typed. Returning true swallows a key; other events go on to the base class.
bool FrmTamselMessageMaint::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == txtHostCursorRow || watched == txtHostCursorCol)) {
        auto* box = static_cast<QLineEdit*>(watched);
        // Queued, because the mouse click that gives the focus then places the caret and would
        // drop a selection made now. With box as the context object, the call is discarded if the
        // box is gone by then.
        QMetaObject::invokeMethod(box, [box] { box->selectAll(); }, Qt::QueuedConnection);
    }
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        for (QComboBox* b : {cmbMessageCustomer, cmbMessageSystem, cmbMessageEvent}) {
            if (watched != b && watched != b->lineEdit())
                continue;
            // Tested before the letter filter, which would pass Ctrl+D on as a control key.
            if (k->key() == Qt::Key_D && (k->modifiers() & Qt::ControlModifier)) {
                removeChosen(b);
                return true;
            }
            // Backspace, arrows and shortcuts such as Ctrl+C carry no printable text and go on
            // unchanged. Digits and blanks are printable, so they reach the letter test below and
            // are swallowed.
            if (k->key() == Qt::Key_Backspace || k->text().isEmpty() || !k->text().at(0).isPrint())
                return HostEditDialog::eventFilter(watched, event);
            // Each key as its lower-case letter; only a-z, "-" and "_" get through.
            const QChar c = k->text().at(0).toLower();
            if (!((c >= u'a' && c <= u'z') || c == u'-' || c == u'_'))
                return true;
            // For "A" an "a" is inserted by hand, replacing any selected text, and the original
            // key is swallowed. A key that is already lower case goes on to the box as usual.
            if (c != k->text().at(0)) {
                b->lineEdit()->insert(QString(c));
                return true;
            }
        }
    }
    return HostEditDialog::eventFilter(watched, event);
}

// Checks the boxes together with the editor's cursor position; on a fault the message is shown and
// false keeps the dialog open. An exception counts as a failed check as well.
bool FrmTamselMessageMaint::mTamselMessage_Validate()
{
    try {
        MessageBoxes b{cmbHostAPIInstance->currentText(), txtHostCursorRow->text(), txtHostCursorCol->text(),
                       cmbMessageCustomer->currentText(), cmbMessageSystem->currentText(), cmbMessageEvent->currentText()};
        const auto fault = TamselMessage_Check(b, editor_.cursorRow, editor_.cursorCol);
        const bool wasFilling = filling_;
        // The values in b go back into the boxes even when there is a fault, since the check can
        // rewrite them. filling_ keeps this from counting as an edit.
        filling_ = true;
        cmbHostAPIInstance->setEditText(b.instance);
        txtHostCursorRow->setText(b.cursorRow);
        txtHostCursorCol->setText(b.cursorCol);
        filling_ = wasFilling;
        if (!fault)
            return true;
        ui::MsgBox(fault->message, ui::Buttons::OK, ui::Icon::Exclamation, fault->title);
        // The conflict box leaves the focus where it is.
        if (fault->title != QLatin1String("Host Cursor Row/Column Conflict"))
            focusField(*this, fault->field);
        return false;
    } catch (const std::exception& e) {
        report("mTamselMessage_Validate", e);
        return false;
    }
}

// Packs the id boxes and the items into the text that is stored as apiData; openOn takes it apart
// again with TamselMessage_ReadText.
QString FrmTamselMessageMaint::mTamselMessage_BuildJSONString() const
{
    TamselMessage m;
    m.customer = cmbMessageCustomer->currentText();
    m.system = cmbMessageSystem->currentText();
    m.event = cmbMessageEvent->currentText();
    m.items = items;
    return TamselMessage_BuildText(m);
}

void FrmTamselMessageMaint::OKButton_Click()
{
    // An unchanged dialog closes without a check, so a stored element can be opened and confirmed
    // as it is.
    if (ChangesMade && !mTamselMessage_Validate())
        return;
    finish(false);
}

void FrmTamselMessageMaint::CancelButton_Click()
{
    // OKButton_Click is handed over as the way to keep the edits, so they pass the same check as
    // with the OK button.
    cancelAsking(ChangesMade, [this] { OKButton_Click(); }, false);
}

// Callers read Cancel and ChangesMade on return, so a driver has to settle both, for example by
// calling OKButton_Click or CancelButton_Click.
void FrmTamselMessageMaint::showModal()
{
    reopen();
    if (g_driver) {
        g_driver(*this);
        return;
    }
    exec();
}

namespace {

// Copies the boxes into the element. Index, API number and key are left alone, so an updated
// element keeps its identity and a new one gets them from appendElement.
void fillElement(const FrmTamselMessageMaint& d, clsRecoHostAPI& element)
{
    element.screenInstance = d.cmbHostAPIInstance->currentText();
    element.onlyFullScreen = d.ckAPIOnlyFullScreen->isChecked();
    element.apiCursorRow = d.txtHostCursorRow->text().trimmed();
    element.apiCursorCol = d.txtHostCursorCol->text().trimmed();
    element.transitionScreenID = d.lbTransitionScreenID->currentText().trimmed();
    element.apiData = d.mTamselMessage_BuildJSONString();
    element.inactiveExtras = QString();
}

void appendElement(ScreenEditState& editor, const FrmTamselMessageMaint& d)
{
    clsRecoHostAPI element;
    // Positions count from 1: with three host APIs in the list, the new one gets 4.
    element.screenIndex = qint16(editor.theseHostAPIs.Count() + 1);
    element.apiNumber = kTamselMessageApi;
    fillElement(d, element);
    // The key is worked out from the list as it stands before the element joins it.
    element.hostAPIKey = RecoElement_NextKey(editor.theseHostAPIs);
    editor.theseHostAPIs.Add(element, element.hostAPIKey);
    // The flag is set before listChanged, so whatever that call refreshes already sees the editor
    // as changed.
    editor.ChangesMade = true;
    editor.listChanged();
}

// Puts the three ids on the recently-used lists, from which idBox fills the boxes of the next
// dialog.
void recordIds(const FrmTamselMessageMaint& d)
{
    mHalcyraApi_mruAddCompany(d.cmbMessageCustomer->currentText().trimmed());
    mHalcyraApi_mruAddSystem(d.cmbMessageSystem->currentText().trimmed());
    mHalcyraApi_mruAddEvent(d.cmbMessageEvent->currentText().trimmed());
}

// Update and paste: the dialog opened on a stored host API.
void openOn(FrmTamselMessageMaint& d, const clsRecoHostAPI& element)
{
    // These calls fire the change signals with filling_ down, so ChangesMade may end up true; the
    // callers set it after openOn.
    d.cmbHostAPIInstance->setEditText(element.screenInstance);
    d.ckAPIOnlyFullScreen->setChecked(element.onlyFullScreen);
    d.txtHostCursorRow->setText(element.apiCursorRow.trimmed());
    d.txtHostCursorCol->setText(element.apiCursorCol.trimmed());
    d.loadTransitions(element.transitionScreenID);
    // Setting the text by code does not run chooseInstance, so a stored "*API" instance gets its
    // screen options disabled and hidden here.
    if (TamselMessage_IsApiInstance(element.screenInstance)) {
        d.ckAPIOnlyFullScreen->setChecked(false);
        d.ckAPIOnlyFullScreen->setEnabled(false);
        d.lbTransitionScreenID->setVisible(false);
        d.lblTransition->setVisible(false);
    }
    const TamselMessage m = TamselMessage_ReadText(element.apiData);
    d.cmbMessageCustomer->setEditText(m.customer);
    d.cmbMessageSystem->setEditText(m.system);
    d.cmbMessageEvent->setEditText(m.event);
    d.items = m.items;
    d.mTamselMessage_Items_ListLoad();
}

} // namespace

// The parent is looked up when a command runs, not at installation, so the dialog opens above the
// modal window active at that moment, normally the screen editor.
void TamselMessage_InstallCommands()
{
    tamselMessageCommands() = {[](ScreenEditState& s) { mTamselMessage_Add(s, QApplication::activeModalWidget()); },
                               [](ScreenEditState& s) { mTamselMessage_Update(s, QApplication::activeModalWidget()); },
                               [](ScreenEditState& s) { mTamselMessage_Paste(s, QApplication::activeModalWidget()); }};
}

// Opens an empty message. The cursor boxes start at 0, which matches any position; customer and
// system keep the values restored by the constructor, and the event starts empty.
void mTamselMessage_Add(ScreenEditState& editor, QWidget* parent)
{
    try {
        FrmTamselMessageMaint d(editor, parent);
        d.items.clear();
        d.cmbHostAPIInstance->setCurrentIndex(0);
        d.ckAPIOnlyFullScreen->setChecked(false);
        d.txtHostCursorRow->setText(QStringLiteral("0"));
        d.txtHostCursorCol->setText(QStringLiteral("0"));
        d.loadTransitions(QString());
        d.cmbMessageEvent->setEditText(QString());
        d.mTamselMessage_Items_ListLoad();
        // The defaults above are not the user's edits. Accepting them untouched adds nothing,
        // because the append below asks for ChangesMade.
        d.ChangesMade = false;
        d.showModal();
        if (!d.Cancel && d.ChangesMade)
            appendElement(editor, d);
    } catch (const std::exception& e) {
        report("mTamselMessage_Add", e);
    }
}

// Edits the host API behind the editor's selected key. If that key finds nothing, the user is told
// and no dialog opens.
void mTamselMessage_Update(ScreenEditState& editor, QWidget* parent)
{
    try {
        const auto element = editor.theseHostAPIs.Item(editor.selectedKey);
        if (!element) {
            ui::MsgBox(QStringLiteral("Could not access Host API."), ui::Buttons::OK, ui::Icon::Exclamation,
                       QStringLiteral("Selection Error"));
            return;
        }
        FrmTamselMessageMaint d(editor, parent);
        d.setWindowTitle(QStringLiteral("Update Tamsel Message Host API"));
        openOn(d, *element);
        d.ChangesMade = false;
        d.showModal();
        if (d.Cancel || !d.ChangesMade)
            return;
        recordIds(d);
        // Written into the element that Item returned, so its key and position stay as they were.
        fillElement(d, *element);
        editor.ChangesMade = true;
        editor.listChanged();
    } catch (const std::exception& e) {
        report("mTamselMessage_Update", e);
    }
}

// Opens the dialog on the copied host API and appends the result as a new element with its own
// key. With nothing copied, it does nothing.
void mTamselMessage_Paste(ScreenEditState& editor, QWidget* parent)
{
    try {
        if (!copiedHostAPI)
            return;
        // Works on its own copy, so a change to copiedHostAPI while the dialog is open cannot
        // alter what is pasted.
        const clsRecoHostAPI source = *copiedHostAPI;
        FrmTamselMessageMaint d(editor, parent);
        d.setWindowTitle(QStringLiteral("Paste Tamsel Message Host API"));
        openOn(d, source);
        // OK always checks what is pasted, and Cancel asks.
        d.ChangesMade = true;
        d.showModal();
        if (d.Cancel)
            return;
        recordIds(d);
        appendElement(editor, d);
    } catch (const std::exception& e) {
        report("mTamselMessage_Paste", e);
    }
}

} // namespace qv::admin
