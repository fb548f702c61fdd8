/*
 * Lets the user add, update or paste one Host API entry of a screen through a modal dialog. The
 * entry points at the end reset the shared working state (chosen definition, active values,
 * inactive values), fill the dialog, run it, and store the result unless it was cancelled or has
 * no changes. In the dialog a category choice fills the action list, an action choice loads the
 * parameter lists, and ticking an optional parameter moves its values between active and inactive.
 * That state lives outside the dialog, so two such dialogs would overwrite each other, and the
 * result must be built before the next reset.
 */
#include "admin/hosts/ui/frmhalcyraapimaint.h"

#include "admin/core/globals.h"
#include "admin/core/startup.h"
#include "admin/core/ui/ansifields.h"
#include "admin/hostmodel/halcyraapi.h"
#include "admin/hosts/halcyracheck.h"
#include "admin/hostmodel/halcyradefs.h"
#include "admin/hosts/ui/frmextramaint.h"
#include "admin/hosts/ui/halcyraextras_ui.h"
#include "admin/hostmodel/editstate.h"
#include "admin/hostmodel/elementlists.h"
#include "admin/recognition/ui/recognitiondialogs.h"
#include "admin/serverlink/ui/uierrors.h"
#include "common/placement_widget.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::admin {

namespace {

// While this is empty, showModal runs the real modal loop; once set, it is called with the dialog
// in place of that loop.
HalcyraApiDriver g_driver;

// Runs first in add, update and paste, so parameters left from an earlier dialog cannot end up in
// the next element.
void resetWorkingState()
{
    thisHalcyraApi = nullptr;
    apiValues = colValues{};
    inactiveApiValues = colValues{};
}

// Looks at the first four characters without regard to case, so "*API3" and "*api10" both count.
// The text is not trimmed, so a leading blank makes the answer false.
bool isApiInstance(const QString& text)
{
    return text.left(4).compare(QLatin1String("*API"), Qt::CaseInsensitive) == 0;
}

ui::ListView* extrasList(QWidget* parent, const char* name, const char* tip, bool optional)
{
    auto* list = new ui::ListView(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setToolTip(QString::fromLatin1(tip));
    // Rows stay in the order loadExtras adds them: groups first, then single parameters, as the
    // definition lists them.
    list->setSorted(false);
    list->setCheckBoxes(optional);
    const double width = 6000;
    list->addColumn(optional ? QStringLiteral("Act | Name") : QStringLiteral("Name"), width * 0.4);
    list->addColumn(QStringLiteral("Value"), width * (optional ? 0.55 : 0.6));
    // A twip is 1/1440 inch, so 1500 twips come to about 100 pixels at 96 dpi.
    list->setFixedHeight(ui::twipsToPixelsY(1500, list));
    return list;
}

// The value a parameter list shows for a parameter: its labels for a selection.
QString shownValue(const clsExtra& extra, const ScreenEditState& editor)
{
    const QString value = mHalcyraApi_GetAPIValueByName(extra.extraName, true);
    // The first value definition decides the kind. Without one, or when it is no selection, the
    // stored value is shown as it is.
    const auto kind = extra.extraValues.Item(1);
    if (!kind || (kind->valueType != QLatin1String("single_selection") && kind->valueType != QLatin1String("multi_selection")))
        return value;
    // Variables are split by a trailing "$" in their ID: those without it come from the screen
    // being edited, those with it from all host screens, since they are shared between screens.
    // One used on three screens is listed once.
    QStringList local;
    for (const auto& v : editor.theseVariables) {
        if (!v->variableID.endsWith(QLatin1Char('$')))
            local << v->variableID;
    }
    QStringList shared;
    if (editor.hostScreens) {
        for (const auto& s : *editor.hostScreens) {
            for (const auto& v : s->variables) {
                if (v->variableID.endsWith(QLatin1Char('$')) && !shared.contains(v->variableID))
                    shared << v->variableID;
            }
        }
    }
    return mHalcyraApi_Extra_Multi_GetValues(kind->valueValues, value, kind->valueSeparator,
                                             kind->valueOption == QLatin1String("screen_variable"), local, shared);
}

// Moves the entry named name from one value list to the other, when it is there.
void moveValue(colValues& from, colValues& to, const QString& name)
{
    const auto entry = from.Item(name);
    if (!entry)
        return;
    // When the target already holds the name, its value stays and the moved one is dropped, so a
    // name never ends up twice in the target or in both lists.
    const QString value = entry->Value;
    from.Remove(name);
    if (!to.Item(name))
        to.Add(name, value, name);
}

} // namespace

// An empty driver brings the modal loop back.
void setHalcyraApiDriver(HalcyraApiDriver driver)
{
    g_driver = std::move(driver);
}

FrmHalcyraApiMaint::FrmHalcyraApiMaint(ScreenEditState& editor, QWidget* parent) : HostEditDialog(parent), editor_(editor)
{
    setObjectName(QStringLiteral("frmHalcyraApiMaint"));
    setWindowTitle(QStringLiteral("Add Halcyra Host API"));

    auto* options = new QGroupBox(QStringLiteral(" Screen Recognition Options "), this);
    cmbHostAPIInstance = new QComboBox(options);
    cmbHostAPIInstance->setEditable(true);
    cmbHostAPIInstance->setToolTip(QStringLiteral("Select or enter the instance of the screen to which this Host API will apply"));
    // Gives 30 entries: four keywords, then "1", ">1" up to "8", ">8", then "*API1" to "*API10".
    // The box is editable, so other text can be typed. "*ALL" must stay first, because
    // mHalcyraApi_Add selects it by index 0.
    QStringList instances = {QStringLiteral("*ALL"), QStringLiteral("*EXIT"), QStringLiteral("*ODD"), QStringLiteral("*EVEN")};
    for (int n = 1; n <= 8; ++n)
        instances << QString::number(n) << QStringLiteral(">") + QString::number(n);
    for (int n = 1; n <= 10; ++n)
        instances << QStringLiteral("*API") + QString::number(n);
    cmbHostAPIInstance->addItems(instances);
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

    auto* api = new QGroupBox(QStringLiteral(" Halcyra "), this);
    lbAPICategory = new QListWidget(api);
    lbAPICategory->setToolTip(QStringLiteral("Select the Halcyra API Category"));
    // Sorting means a category's row says nothing about its place in the definitions, so the code
    // finds categories by text and not by row number.
    lbAPICategory->setSortingEnabled(true);
    lbHalcyraAPI = new QListWidget(api);
    lbHalcyraAPI->setToolTip(QStringLiteral("Select the Halcyra API"));
    for (QListWidget* l : {lbAPICategory, lbHalcyraAPI})
        l->setFixedHeight(ui::twipsToPixelsY(1300, l));
    auto* ag = new QGridLayout(api);
    ag->addWidget(new QLabel(QStringLiteral("Category:"), api), 0, 0);
    ag->addWidget(new QLabel(QStringLiteral("Action:"), api), 0, 1);
    ag->addWidget(lbAPICategory, 1, 0);
    ag->addWidget(lbHalcyraAPI, 1, 1);

    fraRequired = new QGroupBox(QStringLiteral(" Required Parameters  "), this);
    lvRequiredExtras = extrasList(fraRequired, "lvRequiredExtras", "Double-click to edit the required extra", false);
    (new QVBoxLayout(fraRequired))->addWidget(lvRequiredExtras);
    fraOptional = new QGroupBox(QStringLiteral(" Optional Parameters "), this);
    lvOptionalExtras = extrasList(fraOptional, "lvOptionalExtras", "Double-click to edit the optional extra", true);
    (new QVBoxLayout(fraOptional))->addWidget(lvOptionalExtras);
    fraUser = new QGroupBox(QStringLiteral(" Extra Parameters "), this);
    lvUserExtras = extrasList(fraUser, "lvUserExtras", "Double-click to edit the user extra", false);
    btnAdd = new QPushButton(QStringLiteral("+"), fraUser);
    btnAdd->setToolTip(QStringLiteral("Add a user extra"));
    btnRemove = new QPushButton(QStringLiteral("-"), fraUser);
    btnRemove->setToolTip(QStringLiteral("Remove selected user extra"));
    auto* ul = new QHBoxLayout(fraUser);
    ul->addWidget(lvUserExtras, 1);
    auto* ub = new QVBoxLayout;
    ub->addWidget(btnAdd);
    ub->addWidget(btnRemove);
    ub->addStretch();
    ul->addLayout(ub);

    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto* top = new QHBoxLayout;
    top->addWidget(options);
    top->addWidget(api, 1);
    auto* layout = new QVBoxLayout(this);
    // The window grows and shrinks with the parameter frames the chosen API shows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(top);
    layout->addWidget(fraRequired);
    layout->addWidget(fraOptional);
    layout->addWidget(fraUser);
    layout->addLayout(buttons);
    // The parameter frames stay hidden until loadExtras knows which of them the chosen API needs.
    for (QGroupBox* f : {fraRequired, fraOptional, fraUser})
        f->setVisible(false);

    // The signals are connected after the instance list is filled, so building it marks no change.
    // activated fires when the user picks an entry, not when code sets the text, which is why
    // openOn hides the transition controls itself.
    connect(cmbHostAPIInstance, &QComboBox::activated, this, [this] { chooseInstance(); });
    connect(cmbHostAPIInstance, &QComboBox::editTextChanged, this, [this] { markChanged(); });
    connect(ckAPIOnlyFullScreen, &QCheckBox::clicked, this, [this] { markChanged(); });
    connect(lbTransitionScreenID, &QComboBox::currentIndexChanged, this, [this] { markChanged(); });
    // textEdited reports typing only, so setText on the cursor fields marks no change.
    // editTextChanged and currentIndexChanged also fire for changes made by code; there filling_
    // or a later reset of ChangesMade has to help.
    connect(txtHostCursorRow, &QLineEdit::textEdited, this, [this] { markChanged(); });
    connect(txtHostCursorCol, &QLineEdit::textEdited, this, [this] { markChanged(); });
    connect(lbAPICategory, &QListWidget::currentRowChanged, this, [this] { chooseCategory(); });
    connect(lbHalcyraAPI, &QListWidget::currentRowChanged, this, [this] { chooseApi(); });
    connect(lvOptionalExtras, &ui::ListView::rowChecked, this, &FrmHalcyraApiMaint::optionalChecked);
    connect(btnRemove, &QPushButton::clicked, this, &FrmHalcyraApiMaint::removeUserExtra);
    connect(btnAdd, &QPushButton::clicked, this, [this] { mHalcyraApi_Extra_AddUser(*this); });
    connect(lvRequiredExtras, &ui::ListView::rowDoubleClicked, this, [this] { mHalcyraApi_Extra_Edit(*this, lvRequiredExtras); });
    connect(lvOptionalExtras, &ui::ListView::rowDoubleClicked, this, [this] { mHalcyraApi_Extra_Edit(*this, lvOptionalExtras); });
    connect(lvUserExtras, &ui::ListView::rowDoubleClicked, this, [this] { mHalcyraApi_Extra_EditText(*this, lvUserExtras); });
    connect(OKButton, &QPushButton::clicked, this, &FrmHalcyraApiMaint::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &FrmHalcyraApiMaint::CancelButton_Click);

    try {
        // The extra text kept with the window placement is the category last used. It is read
        // before loadCategories runs, which then selects that category again.
        const QString extra = common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
        if (!extra.trimmed().isEmpty())
            lastAPIType = extra.trimmed();
    } catch (const std::exception& e) {
        reportUnexpected(" Form_Load ", e);
    }
    // What is typed here goes to the server, which keeps text in Windows-1252.
    refuseNonAnsiIn(this);
}

FrmHalcyraApiMaint::~FrmHalcyraApiMaint()
{
    // An exception that left a destructor would end the program, so a failed save is reported here
    // instead.
    try {
        const QString extra = lastAPIType.trimmed();
        common::Form_SaveWindow(this, iniPath(), centerAllPanels, &extra);
    } catch (const std::exception& e) {
        reportUnexpected(" Form_Unload ", e);
    }
}

// Changes the code makes while filling_ is set do not count as the user's.
void FrmHalcyraApiMaint::markChanged()
{
    if (!filling_)
        ChangesMade = true;
}

// Hiding also clears both settings, because fillElement reads the controls whether they are
// visible or not. With index -1 the transition text is empty. Showing them again does not bring
// the earlier choices back.
void FrmHalcyraApiMaint::setTransitionShown(bool shown)
{
    ckAPIOnlyFullScreen->setEnabled(shown);
    if (!shown) {
        ckAPIOnlyFullScreen->setChecked(false);
        lbTransitionScreenID->setCurrentIndex(-1);
    }
    lbTransitionScreenID->setVisible(shown);
    lblTransition->setVisible(shown);
}

// Refilling the box can raise currentIndexChanged, and filling_ is not set here, so this may mark
// a change. Callers therefore set ChangesMade themselves afterwards.
void FrmHalcyraApiMaint::loadTransitions(const QString& selected)
{
    int index = 0;
    // Stands in for the screen list when the editor has none, so the choices are still built.
    const colRecoScreens none;
    const QStringList choices =
        ScreenRecoMaint_ScreenChoices(editor_.hostScreens ? *editor_.hostScreens : none, selected, index);
    lbTransitionScreenID->clear();
    lbTransitionScreenID->addItems(choices);
    lbTransitionScreenID->setCurrentIndex(index);
}

void FrmHalcyraApiMaint::loadCategories()
{
    QStringList types;
    for (const auto& d : halcyraApiDefs) {
        // Types that differ only in case give one entry, in the spelling met first.
        if (!types.contains(d->apiType, Qt::CaseInsensitive))
            types << d->apiType;
    }
    lbAPICategory->clear();
    lbAPICategory->addItems(types);
    // Selecting the remembered category raises currentRowChanged, and chooseCategory then fills
    // the action list. When the category is not found, nothing is selected here.
    const auto found = lbAPICategory->findItems(lastAPIType, Qt::MatchFixedString);
    if (!found.isEmpty())
        lbAPICategory->setCurrentItem(found.first());
}

void FrmHalcyraApiMaint::chooseCategory()
{
    QListWidgetItem* item = lbAPICategory->currentItem();
    if (!item)
        return;
    const QString category = item->text().trimmed();
    // Choosing the category already shown keeps its actions and the parameters entered so far. The
    // count test lets the first load through, when the remembered category matches but the action
    // list is still empty.
    if (category == lastAPIType && lbHalcyraAPI->count() > 0)
        return;
    lastAPIType = category;
    // The flag keeps chooseApi from reacting while the action list is cleared and refilled. Its
    // old value is put back instead of false, so a fill inside another fill does not turn change
    // marking on too early.
    const bool wasFilling = filling_;
    filling_ = true;
    lbHalcyraAPI->clear();
    for (const auto& d : halcyraApiDefs) {
        if (d->apiType == category)
            lbHalcyraAPI->addItem(d->apiName);
    }
    filling_ = wasFilling;
    // In add mode a new category drops the chosen API and its values. In update and paste the
    // state was already set by mHalcyraApi_Open and must survive the selection openOn makes, so
    // editMode has to be set before the lists are loaded.
    if (editMode == QLatin1String("add"))
        resetWorkingState();
    for (QGroupBox* f : {fraRequired, fraOptional, fraUser})
        f->setVisible(false);
    markChanged();
}

void FrmHalcyraApiMaint::chooseApi()
{
    if (filling_ || !lbHalcyraAPI->currentItem())
        return;
    // Picking another action while adding starts with no values, since those entered belong to the
    // previous API. In update and paste the definition and values of the opened element stay.
    if (editMode == QLatin1String("add")) {
        thisHalcyraApi = mHalcyraApi_GetAPIDefinition(lbHalcyraAPI->currentItem()->text());
        apiValues = colValues{};
        inactiveApiValues = colValues{};
    }
    loadExtras();
    markChanged();
}

void FrmHalcyraApiMaint::chooseInstance()
{
    markChanged();
    setTransitionShown(!isApiInstance(cmbHostAPIInstance->currentText()));
}

// Rebuilds the three parameter lists from thisHalcyraApi and the value lists. Without an API the
// frames are hidden and the lists left empty.
void FrmHalcyraApiMaint::loadExtras()
{
    const auto api = thisHalcyraApi;
    fraRequired->setVisible(api && (api->apiRequiredExtras.Count() > 0 || api->apiRequiredExtraGroups.Count() > 0));
    fraOptional->setVisible(api && (api->apiOptionalExtras.Count() > 0 || api->apiOptionalExtraGroups.Count() > 0));
    fraUser->setVisible(api && api->apiAllowUserExtras);
    for (ui::ListView* l : {lvRequiredExtras, lvOptionalExtras, lvUserExtras})
        l->clearRows();
    if (!api)
        return;
    const bool wasFilling = filling_;
    filling_ = true;
    // A group takes one row, which shows the value of its key parameter; a group without one shows
    // a blank value. The key's name goes into the row's tag, by which optionalChecked later tells
    // groups from single parameters.
    const auto fill = [this](ui::ListView* list, const colExtraGroups& groups, const colExtras& extras, bool optional) {
        const QString indent = optional ? QStringLiteral("   ") : QString();
        for (const auto& g : groups) {
            const auto keyMember = mHalcyraApi_GetExtraGroupKeyExtra(*g);
            const QString value = keyMember ? shownValue(*keyMember, editor_) : QString();
            if (ui::ListRow* row = list->addRow(g->extraGroupDescription, indent + g->extraGroupDescription, {value})) {
                row->setTag(g->extraGroupKeyExtra);
                // A tick needs both a value to show and an entry in apiValues, so a parameter
                // whose value is switched off appears unticked.
                if (optional)
                    row->setChecked(!value.trimmed().isEmpty() && keyMember && apiValues.Item(keyMember->extraName));
            }
        }
        for (const auto& x : extras) {
            const QString value = shownValue(*x, editor_);
            if (ui::ListRow* row = list->addRow(x->extraName, indent + x->extraDescription, {value})) {
                if (optional)
                    row->setChecked(!value.trimmed().isEmpty() && apiValues.Item(x->extraName));
            }
        }
    };
    fill(lvRequiredExtras, api->apiRequiredExtraGroups, api->apiRequiredExtras, false);
    fill(lvOptionalExtras, api->apiOptionalExtraGroups, api->apiOptionalExtras, true);
    for (const auto& v : apiValues) {
        // The "KEY:" prefix is part of the row key that removeSelectedPair expects, so the two
        // must change together.
        if (mHalcyraApi_IsUserExtra(v->Name, false))
            lvUserExtras->addRow(QStringLiteral("KEY:") + v->Name, v->Name, {v->Value});
    }
    filling_ = wasFilling;
}

void FrmHalcyraApiMaint::optionalChecked(ui::ListRow* row, bool checked)
{
    if (!row || !thisHalcyraApi)
        return;
    lvOptionalExtras->setCurrentRow(row);
    // An optional parameter without a value cannot be switched on, so the tick is taken back and
    // neither value list changes.
    if (checked && row->text(1).trimmed().isEmpty()) {
        row->setChecked(false);
        return;
    }
    // Trimming removes the indent loadExtras puts before optional names, so the text can be
    // compared with the description.
    const QString text = row->text(0).trimmed();
    QStringList names;
    // A tagged row is a group, and its members switch together. If a group has three members and
    // two hold values, those two move and the third is passed over by moveValue.
    if (!row->tag().isEmpty()) {
        for (const auto& g : thisHalcyraApi->apiOptionalExtraGroups) {
            if (g->extraGroupDescription == text) {
                for (const auto& m : g->extraGroupExtras)
                    names << m->extraName;
                break;
            }
        }
    } else {
        for (const auto& x : thisHalcyraApi->apiOptionalExtras) {
            if (x->extraDescription == text) {
                names << x->extraName;
                break;
            }
        }
    }
    for (const QString& name : names) {
        if (checked)
            moveValue(inactiveApiValues, apiValues, name);
        else
            moveValue(apiValues, inactiveApiValues, name);
    }
    markChanged();
}

void FrmHalcyraApiMaint::removeUserExtra()
{
    if (removeSelectedPair(lvUserExtras, apiValues))
        markChanged();
}

// Outside add mode chooseApi does not fetch a new definition, so picking another action would show
// its name above the old API's parameters. Locking both lists prevents that.
void FrmHalcyraApiMaint::lockApi()
{
    for (QListWidget* l : {lbAPICategory, lbHalcyraAPI}) {
        l->setEnabled(false);
        l->setFocusPolicy(Qt::NoFocus);
    }
}

// Returns true when the entry may be stored. On a fault the focus goes to the field concerned and
// the dialog stays open; an exception is reported and counts as a failed check.
bool FrmHalcyraApiMaint::mHalcyraApi_Validate()
{
    try {
        HalcyraApiForm f{cmbHostAPIInstance->currentText(), txtHostCursorRow->text(), txtHostCursorCol->text(),
                         editor_.cursorRow, editor_.cursorCol};
        const auto fault = mHalcyraApi_Check(f);
        const bool wasFilling = filling_;
        filling_ = true;
        // The check works on the copy f, and its texts go back into the fields unless the instance
        // is at fault; then all three stay as typed. With a fault in the cursor row, for example,
        // the instance and both cursor texts are written back first. filling_ keeps this from
        // counting as a change.
        if (!fault || *fault != HalcyraField::Instance)
            cmbHostAPIInstance->setEditText(f.instance);
        if (!fault || (*fault != HalcyraField::Instance))
            txtHostCursorRow->setText(f.cursorRow), txtHostCursorCol->setText(f.cursorCol);
        filling_ = wasFilling;
        if (!fault)
            return true;
        switch (*fault) {
        case HalcyraField::Instance: cmbHostAPIInstance->setFocus(); break;
        case HalcyraField::CursorRow: txtHostCursorRow->setFocus(); break;
        case HalcyraField::CursorCol: txtHostCursorCol->setFocus(); break;
        case HalcyraField::Action: lbHalcyraAPI->setFocus(); break;
        // Still a failed check, but with no field to move the focus to.
        case HalcyraField::None: break;
        }
        return false;
    } catch (const std::exception& e) {
        reportUnexpected("mHalcyraApi_Validate", e);
        return false;
    }
}

// Without changes the dialog ends as cancelled and skips the check. With changes it closes only
// when the check passes.
void FrmHalcyraApiMaint::OKButton_Click()
{
    if (!ChangesMade) {
        finish(true);
        return;
    }
    if (mHalcyraApi_Validate())
        finish(false);
}

// The OK handler is passed as the save step, so changes saved from here go through the same check
// as a click on OK.
void FrmHalcyraApiMaint::CancelButton_Click()
{
    // Without changes the caller stores nothing anyway: it reads ChangesMade too.
    cancelAsking(ChangesMade, [this] { OKButton_Click(); }, false);
}

void FrmHalcyraApiMaint::showModal()
{
    reopen();
    // The driver takes the place of exec only; the callers read Cancel and ChangesMade afterwards
    // in the same way.
    if (g_driver) {
        g_driver(*this);
        return;
    }
    exec();
}

namespace {

// The element the dialog describes, into element (its index, number and key are the caller's).
void fillElement(const FrmHalcyraApiMaint& d, clsRecoHostAPI& element)
{
    element.screenInstance = d.cmbHostAPIInstance->currentText();
    element.onlyFullScreen = d.ckAPIOnlyFullScreen->isChecked();
    element.apiCursorRow = d.txtHostCursorRow->text().trimmed();
    element.apiCursorCol = d.txtHostCursorCol->text().trimmed();
    element.transitionScreenID = d.lbTransitionScreenID->currentText().trimmed();
    // These two calls take no argument from the dialog: they work from the shared state, so they
    // must run before the next resetWorkingState.
    element.apiData = mHalcyraApi_BuildAPIString();
    element.inactiveExtras = mHalcyraApi_InactiveExtrasSave();
}

void appendElement(ScreenEditState& editor, const FrmHalcyraApiMaint& d)
{
    clsRecoHostAPI element;
    // The count is taken before the element is added, so with three entries the new one gets index
    // 4. The key is also worked out before the add.
    element.screenIndex = qint16(editor.theseHostAPIs.Count() + 1);
    element.apiNumber = 12;
    fillElement(d, element);
    element.hostAPIKey = RecoElement_NextKey(editor.theseHostAPIs);
    editor.theseHostAPIs.Add(element, element.hostAPIKey);
    editor.ChangesMade = true;
    editor.listChanged();
}

// Update and paste: the dialog opened on a stored element. False when it could not be opened.
bool openOn(FrmHalcyraApiMaint& d, const clsRecoHostAPI& element, const QString& operation)
{
    d.cmbHostAPIInstance->setEditText(element.screenInstance);
    d.ckAPIOnlyFullScreen->setChecked(element.onlyFullScreen);
    d.txtHostCursorRow->setText(element.apiCursorRow.trimmed());
    d.txtHostCursorCol->setText(element.apiCursorCol.trimmed());
    d.loadTransitions(element.transitionScreenID);
    // Must follow loadTransitions, which sets an index of its own. For an "*API" instance the
    // stored transition and full-screen settings are dropped, as when the user picks such an
    // instance.
    if (isApiInstance(element.screenInstance)) {
        d.ckAPIOnlyFullScreen->setChecked(false);
        d.ckAPIOnlyFullScreen->setEnabled(false);
        d.lbTransitionScreenID->setCurrentIndex(-1);
        d.lbTransitionScreenID->setVisible(false);
        d.lblTransition->setVisible(false);
    }
    // Success means thisHalcyraApi is set, which the following steps rely on. On false the caller
    // leaves without showing the dialog.
    if (!mHalcyraApi_Open(element, operation))
        return false;
    const auto api = thisHalcyraApi;
    // With the remembered category cleared, loadCategories does not first select the one from the
    // last session; the category of the element's own API is selected below.
    d.lastAPIType = QString();
    d.loadCategories();
    const auto category = d.lbAPICategory->findItems(api->apiType, Qt::MatchFixedString);
    if (!category.isEmpty())
        d.lbAPICategory->setCurrentItem(category.first());
    const auto action = d.lbHalcyraAPI->findItems(api->apiName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Selecting the action already runs loadExtras through chooseApi. The direct call after it
    // covers an action that is not in the list.
    if (!action.isEmpty())
        d.lbHalcyraAPI->setCurrentItem(action.first());
    d.loadExtras();
    d.lockApi();
    return true;
}

} // namespace

// Each command looks up its parent window when it runs, not at installation, so the dialog belongs
// to the modal window open at that moment.
void HalcyraApi_InstallCommands()
{
    // Two arguments: the editor's own recorded entry points take one.
    halcyraApiCommands() = {[](ScreenEditState& s) { mHalcyraApi_Add(s, QApplication::activeModalWidget()); },
                            [](ScreenEditState& s) { mHalcyraApi_Update(s, QApplication::activeModalWidget()); },
                            [](ScreenEditState& s) { mHalcyraApi_Paste(s, QApplication::activeModalWidget()); }};
}

void mHalcyraApi_Add(ScreenEditState& editor, QWidget* parent)
{
    try {
        resetWorkingState();
        FrmHalcyraApiMaint d(editor, parent);
        d.editMode = QStringLiteral("add");
        d.cmbHostAPIInstance->setCurrentIndex(0);
        d.ckAPIOnlyFullScreen->setChecked(false);
        d.txtHostCursorRow->setText(QStringLiteral("0"));
        d.txtHostCursorCol->setText(QStringLiteral("0"));
        d.loadTransitions(QString());
        d.loadCategories();
        // Set after the filling, so that OK on an untouched dialog still runs the check and
        // appends the entry instead of ending as cancelled.
        d.ChangesMade = true;
        d.showModal();
        if (!d.Cancel && d.ChangesMade)
            appendElement(editor, d);
    } catch (const std::exception& e) {
        reportUnexpected("mHalcyraApi_Add", e);
    }
}

void mHalcyraApi_Update(ScreenEditState& editor, QWidget* parent)
{
    try {
        resetWorkingState();
        const auto element = editor.theseHostAPIs.Item(editor.selectedKey);
        if (!element) {
            ui::MsgBox(QStringLiteral("Could not access Host API."), ui::Buttons::OK, ui::Icon::Exclamation,
                       QStringLiteral("Selection Error"));
            return;
        }
        FrmHalcyraApiMaint d(editor, parent);
        d.editMode = QStringLiteral("update");
        d.setWindowTitle(QStringLiteral("Update Halcyra Host API"));
        if (!openOn(d, *element, QStringLiteral("mHalcyraApi_Update")))
            return;
        // Filling the fields in openOn marks changes, so the flag is cleared here, after it. OK
        // without an edit then leaves the stored element alone.
        d.ChangesMade = false;
        d.showModal();
        if (d.Cancel || !d.ChangesMade)
            return;
        // The stored element is changed in place, so it keeps its index, API number and key, and
        // with them its position in the list.
        fillElement(d, *element);
        editor.ChangesMade = true;
        editor.listChanged();
    } catch (const std::exception& e) {
        reportUnexpected("mHalcyraApi_Update", e);
    }
}

void mHalcyraApi_Paste(ScreenEditState& editor, QWidget* parent)
{
    try {
        resetWorkingState();
        if (!copiedHostAPI)
            return;
        // Works on a copy, so the copied entry itself is not touched by the dialog.
        const clsRecoHostAPI source = *copiedHostAPI;
        FrmHalcyraApiMaint d(editor, parent);
        d.editMode = QStringLiteral("paste");
        d.setWindowTitle(QStringLiteral("Paste Halcyra Host API"));
        if (!openOn(d, source, QStringLiteral("mHalcyraApi_Paste")))
            return;
        d.ChangesMade = true;
        d.showModal();
        // A paste adds a new element at the end with its own index and key. Just the fields
        // fillElement sets come from the dialog; nothing else of the source is carried over.
        if (!d.Cancel && d.ChangesMade)
            appendElement(editor, d);
    } catch (const std::exception& e) {
        reportUnexpected("mHalcyraApi_Paste", e);
    }
}

} // namespace qv::admin
