/*
 * Runs the dialog in which one client setting is added or edited. setupAdd or setupEdit fills it;
 * picking a group fills two setting lists, and picking a setting leads through settingClick to
 * chooseDefinition, which sets currentDef and rebuilds the level, value and file panels to suit
 * that definition. currentDef and Mode are the state the other methods branch on, so the level and
 * value boxes are filled after the definition is chosen. OK passes a snapshot from values() to
 * DeviceSettings_Check, uploads the file first when a file setting is added, and reports the
 * outcome in Cancel.
 */
#include "admin/devices/clientui/frmsettingmaint.h"

#include "admin/core/filedialogs.h"
#include "admin/core/globals.h"
#include "admin/core/startup.h"
#include "admin/core/ui/ansifields.h"
#include "admin/core/ui/modal.h"
#include "admin/hosts/hostgroups.h"
#include "admin/hosts/ui/hostgroupsview.h"
#include "common/placement_widget.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::admin {

// Static, so the group chosen last carries over to the next dialog in the same run. The
// constructor loads it from the placement record, groupClick updates it and unload writes it back.
QString FrmSettingMaint::lastGroup;

namespace {

// An action placed among the groups: groupClick compares against this text and opens the search
// instead of filling the lists.
const QString kSearchEntry = QStringLiteral("** Search Settings **");
const QColor kGrey(0xC0, 0xC0, 0xC0);

// Typed letters come out in upper case (device type and MAC boxes).
void upperCaseTyping(QLineEdit* e)
{
    // textEdited is raised by user input and not by setText, so the replacement below does not
    // call this handler again. setText moves the cursor to the end, hence the saved position;
    // without it, typing in the middle of a word would jump.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int at = e->cursorPosition();
            e->setText(upper);
            e->setCursorPosition(at);
        }
    });
}

// Base is the palette role a line edit paints its background with; the text colour is left as it
// was.
void greyBox(QLineEdit* box)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, kGrey);
    box->setPalette(p);
}

// Key presses and focus changes of the editable setting lists go to the dialog.
class SettingListFilter : public QObject {
public:
    // The dialog becomes the parent and so deletes the filter. The list number, 0 or 1, is the
    // index into lbSetting.
    SettingListFilter(FrmSettingMaint* dialog, int list) : QObject(dialog), dialog_(dialog), list_(list) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key press counts as typing when it yields one character from 32 to 127; settingTyped's
        // result then decides whether the event is consumed. Control characters and keys without
        // text go on to the base class.
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            if (text.size() == 1 && text.at(0).unicode() >= 32 && text.at(0).unicode() <= 127)
                return dialog_->settingTyped(list_, text.at(0));
        } else if (event->type() == QEvent::FocusOut) {
            dialog_->settingFocusLost(list_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    FrmSettingMaint* dialog_;
    int list_;
};

} // namespace

// Builds the widgets, then the layout, then the connections, and reads the placement record last
// because that sets ckSorted. The panels hold no setting yet; setupAdd or setupEdit has to follow.
FrmSettingMaint::FrmSettingMaint(QWidget* parent) : GuardedDialog(parent)
{
    setObjectName(QStringLiteral("frmSettingMaint"));
    setWindowTitle(QStringLiteral("Device Setting Maintenance"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    frSetting = new QGroupBox(QStringLiteral("Setting Information"), this);
    lblGroup = new QLabel(QStringLiteral("Group:"), frSetting);
    lbGroup = new QComboBox(frSetting);
    lbGroup->setToolTip(QStringLiteral("Select a Settings Group"));
    lblSettingCaption = new QLabel(QStringLiteral("Setting:"), frSetting);
    // List 0 holds the basic settings of a group and list 1 holds the basic and the advanced ones.
    // One of them is visible at a time while adding, and settingList tells which.
    for (int i = 0; i < 2; ++i) {
        lbSetting[i] = new QComboBox(frSetting);
        lbSetting[i]->setEditable(true);
        lbSetting[i]->setInsertPolicy(QComboBox::NoInsert);
        // Qt's own completion is switched off because settingTyped does the prefix matching and
        // selects the completed tail itself.
        lbSetting[i]->setCompleter(nullptr);
        lbSetting[i]->setToolTip(QStringLiteral("Select a Client Setting"));
        lbSetting[i]->setMinimumContentsLength(40);
        lbSetting[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        lbSetting[i]->lineEdit()->installEventFilter(new SettingListFilter(this, i));
    }
    lbSetting[1]->hide();
    lblSetting = new QLabel(frSetting);
    QFont bold = lblSetting->font();
    bold.setBold(true);
    lblSetting->setFont(bold);
    lblSetting->hide();
    lblDescription = new QLabel(frSetting);
    lblDescription->setFrameShape(QFrame::Box);
    lblDescription->setWordWrap(true);
    lblDescription->setMinimumHeight(48);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Despite its name this box does not sort: checked shows list 1, unchecked shows list 0.
    ckSorted = new QCheckBox(QStringLiteral("Show Advanced"), frSetting);
    ckEnabled = new QCheckBox(QStringLiteral("Enabled"), frSetting);
    ckEnabled->setToolTip(QStringLiteral("Check this box to enable this setting and make it available for processing."));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    // An autoDefault button takes over as the default when it gets the focus. With that off, Enter
    // does not turn into Cancel when the user tabs there.
    cmdCancel->setAutoDefault(false);

    frLevel = new QGroupBox(QStringLiteral("Level Information"), this);
    lbLevel = new QComboBox(frLevel);
    lbLevel->setToolTip(QStringLiteral("Select a Setting Level"));
    lblLevelValue = new QLabel(QStringLiteral("Level Value:"), frLevel);
    cmbDeviceType = new QComboBox(frLevel);
    cmbDeviceType->setEditable(true);
    cmbDeviceType->setInsertPolicy(QComboBox::NoInsert);
    cmbDeviceType->setToolTip(QStringLiteral("Type a new Device Type or select an existing Device Type"));
    upperCaseTyping(cmbDeviceType->lineEdit());
    tMACAddress = new QLineEdit(frLevel);
    tMACAddress->setMaxLength(17);
    upperCaseTyping(tMACAddress);
    lblLowRange = new QLabel(QStringLiteral("Low IP:"), frLevel);
    tLowRange = new QLineEdit(frLevel);
    tLowRange->setMaxLength(15);
    tLowRange->setToolTip(QStringLiteral("Enter the IP address that defines the start of this group."));
    lblHighRange = new QLabel(QStringLiteral("High IP:"), frLevel);
    tHighRange = new QLineEdit(frLevel);
    tHighRange->setMaxLength(15);
    tHighRange->setToolTip(QStringLiteral("Enter the IP address that defines the end of this group."));

    frValue = new QGroupBox(QStringLiteral("Setting Value"), this);
    tValue = new QLineEdit(frValue);
    tValue->setMaxLength(255);
    tValue->setToolTip(QStringLiteral("Enter the text to be used as the value for this property. Enter [null] for a blank value."));
    cmbValue = new QComboBox(frValue);
    cmbValue->setToolTip(QStringLiteral("Select a Setting Value"));
    cmbValue->hide();

    frNotes = new QGroupBox(QStringLiteral("Notes"), this);
    txtNotes = new QPlainTextEdit(frNotes);
    txtNotes->setToolTip(QStringLiteral("Enter a description to help you to remember the purpose of this client setting."));
    txtNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNotes->setFixedHeight(60);

    frTransfer = new QGroupBox(QStringLiteral("File Transfer Details"), this);
    tImportFileName = new QLineEdit(frTransfer);
    tImportFileName->setToolTip(QStringLiteral("Enter or browse for the local file to send or receive"));
    cBrowse = new QPushButton(QStringLiteral("..."), frTransfer);
    cBrowse->setToolTip(QStringLiteral("Browse for the local file"));
    cBrowse->setAutoDefault(false);
    tServerFileName = new QLineEdit(frTransfer);
    tDeviceFileName = new QLineEdit(frTransfer);
    tDeviceFileName->setToolTip(QStringLiteral("Enter the file name to send to or receive from the device"));
    pbTransfer = new QProgressBar(this);
    pbTransfer->setTextVisible(false);
    frTransfer->hide();
    pbTransfer->hide();

    // --- layout ---
    auto* s = new QGridLayout(frSetting);
    s->addWidget(lblGroup, 0, 0);
    s->addWidget(lbGroup, 0, 1);
    s->addWidget(ckSorted, 0, 2);
    s->addWidget(lblSettingCaption, 1, 0);
    auto* lists = new QHBoxLayout;
    lists->addWidget(lbSetting[0]);
    lists->addWidget(lbSetting[1]);
    lists->addWidget(lblSetting);
    s->addLayout(lists, 1, 1, 1, 2);
    s->addWidget(lblDescription, 2, 0, 1, 3);
    s->addWidget(ckEnabled, 3, 0, 1, 3);

    auto* l = new QGridLayout(frLevel);
    l->addWidget(new QLabel(QStringLiteral("Setting Level:"), frLevel), 0, 0);
    l->addWidget(lbLevel, 0, 1);
    l->addWidget(lblLevelValue, 1, 0);
    auto* levelValue = new QHBoxLayout;
    levelValue->addWidget(cmbDeviceType);
    levelValue->addWidget(tMACAddress);
    l->addLayout(levelValue, 1, 1);
    auto* range = new QHBoxLayout;
    range->addWidget(lblLowRange);
    range->addWidget(tLowRange);
    range->addWidget(lblHighRange);
    range->addWidget(tHighRange);
    l->addLayout(range, 2, 0, 1, 2);

    auto* v = new QHBoxLayout(frValue);
    v->addWidget(new QLabel(QStringLiteral("Value:"), frValue));
    v->addWidget(tValue, 1);
    v->addWidget(cmbValue, 1);

    auto* t = new QGridLayout(frTransfer);
    t->addWidget(new QLabel(QStringLiteral("Import File Name:"), frTransfer), 0, 0);
    t->addWidget(tImportFileName, 0, 1);
    t->addWidget(cBrowse, 0, 2);
    t->addWidget(new QLabel(QStringLiteral("Server File Name:"), frTransfer), 1, 0);
    t->addWidget(tServerFileName, 1, 1, 1, 2);
    t->addWidget(new QLabel(QStringLiteral("Device File Name:"), frTransfer), 2, 0);
    t->addWidget(tDeviceFileName, 2, 1, 1, 2);

    auto* n = new QVBoxLayout(frNotes);
    n->addWidget(txtNotes);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(frSetting, 1);
    top->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(frLevel);
    outer->addWidget(frValue);
    outer->addWidget(frTransfer);
    outer->addWidget(frNotes);
    outer->addWidget(pbTransfer);
    // The window follows the layout's size hint and cannot be resized by hand, so it grows and
    // shrinks as the panels are shown and hidden.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // --- events ---
    connect(lbGroup, &QComboBox::activated, this, [this] { groupClick(); });
    // activated is raised by the user's choice and not by setCurrentIndex. Code that selects an
    // entry itself must therefore call groupClick, settingClick or levelClick afterwards, as the
    // setup methods and the search do.
    for (int i = 0; i < 2; ++i)
        connect(lbSetting[i], &QComboBox::activated, this, [this, i] { settingClick(i); });
    connect(ckSorted, &QCheckBox::clicked, this, [this] { sortedClick(); });
    connect(lbLevel, &QComboBox::activated, this, [this] { levelClick(); });
    // textChanged, unlike textEdited, also fires when code fills the box, so the tool tip follows
    // the value in both cases.
    connect(tValue, &QLineEdit::textChanged, this, [this] { valueChanged(); });
    connect(cmbValue, &QComboBox::activated, this, [this](int i) {
        if (currentDef && i >= 0)
            setValueTooltips(DeviceSettingDefs_GetDescriptionValue(*currentDef, cmbValue->itemText(i)));
        changed();
    });
    // This signal and editTextChanged of cmbDeviceType also fire while setup fills the boxes. That
    // is why both setup methods clear ChangesMade as their last step.
    connect(txtNotes, &QPlainTextEdit::textChanged, this, [this] { changed(); });
    for (QLineEdit* e : {tMACAddress, tLowRange, tHighRange, tServerFileName, tDeviceFileName, tImportFileName})
        connect(e, &QLineEdit::textEdited, this, [this] { changed(); });
    connect(cmbDeviceType, &QComboBox::editTextChanged, this, [this] { changed(); });
    connect(ckEnabled, &QCheckBox::clicked, this, [this] { changed(); });
    connect(cBrowse, &QPushButton::clicked, this, [this] { browseClick(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { okClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cancelClick(); });
    refuseNonAnsiIn(this);

    // Placement: the extra text holds lastGroup and "|Y" when "Show Advanced" was checked.
    try {
        const QString extra = common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
        // "Display|Y" gives the group "Display" and a checked box; a text without a bar is taken
        // whole as the group. An empty text keeps the group from an earlier dialog. setChecked
        // raises no clicked signal, so sortedClick does not run here and setupAdd reads the box
        // instead.
        if (extra.contains(QLatin1Char('|'))) {
            lastGroup = extra.left(extra.indexOf(QLatin1Char('|')));
            ckSorted->setChecked(extra.endsWith(QLatin1Char('Y')));
        } else if (!extra.isEmpty()) {
            lastGroup = extra;
        }
    } catch (const std::exception&) {
        // A placement that cannot be read leaves the window where the layout puts it.
    }
}

// Runs before QObject deletes the child widgets, so unload can still read ckSorted.
FrmSettingMaint::~FrmSettingMaint()
{
    unload();
}

// Saves the window placement and the two remembered choices, once per dialog. It also sets Cancel
// to true, so the outcome of the dialog has to be read before this runs.
void FrmSettingMaint::unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    Cancel = true;
    // An exception leaving the destructor would end the program, so a failure to save is dropped
    // and just the remembered placement is lost.
    try {
        const QString extra = lastGroup + (ckSorted->isChecked() ? QStringLiteral("|Y") : QStringLiteral("|N"));
        common::Form_SaveWindow(this, iniPath(), centerAllPanels, &extra);
    } catch (const std::exception&) {
    }
}

QComboBox* FrmSettingMaint::settingList() const
{
    // isVisibleTo asks whether the list would show if its group box did. isVisible would be false
    // for both lists until the dialog is on screen, and setup may choose a list before that.
    return lbSetting[1]->isVisibleTo(frSetting) ? lbSetting[1] : lbSetting[0];
}

bool FrmSettingMaint::fileSetting() const
{
    return currentDef && currentDef->defID == kFileSettingId;
}

// Shows either the value panel or the file panel, not both, because a file setting keeps its two
// file names where others keep a value.
void FrmSettingMaint::layoutFor(bool file, bool editing)
{
    frValue->setVisible(!file);
    frTransfer->setVisible(file);
    // The progress bar shows only while a file is added.
    pbTransfer->setVisible(file && !editing);
}

// Prepares an empty dialog. mode is empty for a plain add, "SEARCHSETTINGS" to open the search
// once the dialog is up, and otherwise the MAC address the new setting is bound to.
void FrmSettingMaint::setupAdd(const QString& mode)
{
    setWindowTitle(QStringLiteral("Add Client Setting"));
    lbGroup->clear();
    QStringList groups;
    for (const auto& def : settingDefs) {
        // The groups are not stored anywhere; they are gathered from the definition names. A
        // definition whose name yields no group adds nothing to the list.
        const QString g = SettingDef_Group(def->defName);
        if (g.isEmpty())
            continue;
        bool known = false;
        for (const QString& have : groups)
            known = known || have.compare(g, Qt::CaseInsensitive) == 0;
        if (!known)
            groups.append(g);
    }
    lbGroup->addItem(kSearchEntry);
    lbGroup->addItems(groups);
    lbGroup->model()->sort(0);
    // A combo box selects its first entry by itself when it was empty, so the selection is removed
    // to make the user choose.
    lbGroup->setCurrentIndex(-1);
    lbSetting[0]->clear();
    lbSetting[1]->clear();
    lbSetting[0]->setVisible(!ckSorted->isChecked());
    lbSetting[1]->setVisible(ckSorted->isChecked());
    // Reopens the group used last if the present definitions still have it; otherwise no group is
    // selected. groupClick is called by hand because setCurrentIndex does not raise activated.
    const int at = lbGroup->findText(lastGroup, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!lastGroup.isEmpty() && at >= 0) {
        lbGroup->setCurrentIndex(at);
        groupClick();
    }
    // These panels depend on the definition, so they stay hidden until chooseDefinition shows the
    // ones that apply.
    frLevel->hide();
    frValue->hide();
    frTransfer->hide();
    pbTransfer->hide();
    ckEnabled->hide();
    frNotes->hide();
    txtNotes->clear();
    // Build 145 is the first with notes. Below it the box holds a placeholder, chooseDefinition
    // disables it and values() reports notesUsed as false.
    if (build < 145)
        txtNotes->setPlainText(QStringLiteral("{n/a}"));
    ckEnabled->setChecked(true);
    Mode = QStringLiteral("Add");
    originalKey.clear();
    if (mode == QLatin1String("SEARCHSETTINGS")) {
        Mode = mode;
    } else if (!mode.isEmpty()) {
        setWindowTitle(QStringLiteral("Add Client Setting for MAC Address"));
        tMACAddress->setText(mode);
        // The disabled box is also a flag: chooseDefinition reads it to preselect the MAC level
        // and lock the level list.
        tMACAddress->setEnabled(false);
    }
    // Cleared last, since filling the boxes above has raised change signals; otherwise Cancel
    // could ask about changes the user did not make.
    ChangesMade = false;
}

// Fills the dialog from an existing setting, returning false when no definition was chosen for its
// id; the level, value and notes are then left unfilled. Mode has to be "Edit" before
// settingClick, because chooseDefinition passes it on to the panel layout.
bool FrmSettingMaint::setupEdit(const clsSetting& setting)
{
    setWindowTitle(QStringLiteral("Update Client Setting"));
    Mode = QStringLiteral("Edit");
    // The key is built from the level, level value and id, which the user may change here, so the
    // original one is kept to tell which setting is being edited.
    originalKey = colSettings::keyOf(setting);
    lbSetting[0]->clear();
    // The full names are used because no group is shown. The id travels as item data, so the entry
    // is still found by id after sorting.
    for (const auto& def : settingDefs)
        lbSetting[0]->addItem(def->defName, int(def->defID));
    lbSetting[0]->model()->sort(0);
    lbSetting[0]->setCurrentIndex(lbSetting[0]->findData(int(setting.settingID)));
    if (lbSetting[0]->currentIndex() >= 0)
        settingClick(0);
    // The setting itself cannot be changed while editing, so a bold label takes the place of the
    // lists. List 0 keeps its selection while hidden, and values() relies on that for
    // settingChosen.
    lblSetting->setText(lbSetting[0]->currentText());
    lblSetting->show();
    lbGroup->hide();
    lblGroup->hide();
    lbSetting[0]->hide();
    lbSetting[1]->hide();
    ckSorted->hide();
    if (!currentDef)
        return false;

    // The level and its value.
    const QString level = setting.settingLevel == QLatin1String("device")    ? QString::fromLatin1(kLevelDevice)
                          : setting.settingLevel == QLatin1String("iprange") ? QString::fromLatin1(kLevelIpRange)
                          : setting.settingLevel == QLatin1String("mac")     ? QString::fromLatin1(kLevelMac)
                                                                             : QString::fromLatin1(kLevelGlobal);
    const int levelAt = lbLevel->findText(level);
    if (levelAt >= 0) {
        lbLevel->setCurrentIndex(levelAt);
        levelClick();
    }
    // Filled after levelClick, which clears cmbDeviceType and would wipe a value set earlier.
    const QString lv = setting.settingLevelValue;
    if (setting.settingLevel == QLatin1String("device")) {
        cmbDeviceType->setEditText(lv);
    } else if (setting.settingLevel == QLatin1String("iprange")) {
        // "LOW-HIGH~TYPE" splits into the range "LOW-HIGH" and the device filter "TYPE", then into
        // the two addresses. Without a tilde the filter is empty; without a dash both boxes get
        // the single address.
        const qsizetype tilde = lv.indexOf(QLatin1Char('~'));
        const QString range = tilde < 0 ? lv : lv.left(tilde);
        cmbDeviceType->setEditText(tilde < 0 ? QString() : lv.mid(tilde + 1));
        const qsizetype dash = range.indexOf(QLatin1Char('-'));
        tLowRange->setText(dash < 0 ? range : range.left(dash));
        tHighRange->setText(dash < 0 ? range : range.mid(dash + 1));
    } else if (setting.settingLevel == QLatin1String("mac")) {
        tMACAddress->setText(lv);
    }

    if (fileSetting()) {
        lblSetting->setToolTip(currentDef->defName + QStringLiteral(" (") + setting.settingName + QLatin1Char(')'));
        // When a file setting is edited, the local file and the server file name are locked and no
        // upload follows; the name on the device can still be changed.
        layoutFor(true, true);
        tImportFileName->setEnabled(false);
        greyBox(tImportFileName);
        cBrowse->setEnabled(false);
        tServerFileName->setReadOnly(true);
        tServerFileName->setFocusPolicy(Qt::NoFocus);
        greyBox(tServerFileName);
        // "a.cfg|b.cfg" gives server file "a.cfg" and device file "b.cfg". Without a bar the whole
        // value is the server file and the device file is empty.
        const qsizetype bar = setting.settingValue.indexOf(QLatin1Char('|'));
        tServerFileName->setText(bar < 0 ? setting.settingValue : setting.settingValue.left(bar));
        tDeviceFileName->setText(bar < 0 ? QString() : setting.settingValue.mid(bar + 1));
    } else {
        lblSetting->setToolTip(currentDef->defName + QStringLiteral(" (") + setting.settingName + QLatin1Char('=')
                               + setting.settingValue + QLatin1Char(')'));
        layoutFor(false, true);
        // The list shows descriptions while the setting stores the raw value, so the value is
        // translated before the lookup. No match gives index -1, which leaves nothing selected.
        if (currentDef->defValueType == QLatin1String("selection"))
            cmbValue->setCurrentIndex(
                cmbValue->findText(DeviceSettingDefs_GetValueDescription(*currentDef, setting.settingValue), Qt::MatchExactly));
        else
            tValue->setText(setting.settingValue);
    }
    ckEnabled->setChecked(setting.settingEnabled);
    txtNotes->setPlainText(build > 144 ? setting.settingNotes.trimmed() : QStringLiteral("{n/a}"));
    // As in setupAdd, this has to follow the last fill.
    ChangesMade = false;
    return true;
}

void FrmSettingMaint::groupClick()
{
    const QString group = lbGroup->currentText();
    // Returns before lastGroup is touched, so the search entry is not remembered as a group.
    if (group == kSearchEntry) {
        DeviceSettings_Search();
        return;
    }
    lastGroup = group.trimmed();
    lbSetting[0]->clear();
    lbSetting[1]->clear();
    // A basic setting goes into both lists and an advanced one into list 1 alone, so list 1
    // contains everything list 0 does. sortedClick and the search depend on this.
    for (const auto& def : settingDefs) {
        if (SettingDef_Group(def->defName) != lastGroup)
            continue;
        const QString name = SettingDef_ShortName(def->defName);
        lbSetting[1]->addItem(name, int(def->defID));
        if (def->defBasic == 1)
            lbSetting[0]->addItem(name, int(def->defID));
    }
    lbSetting[0]->model()->sort(0);
    lbSetting[1]->model()->sort(0);
    // Nothing is selected in the new group. currentDef still holds the previous definition at this
    // point; values() shows the difference by reporting settingChosen as false.
    lbSetting[0]->setCurrentIndex(-1);
    lbSetting[1]->setCurrentIndex(-1);
    // This is a position in the old list contents and would point at an unrelated setting after
    // the refill.
    lastTypeAhead_ = -1;
    changed();
}

// Turns the selected entry into its definition through the id stored with it; the short names
// shown are not used for the lookup. No selection leaves the dialog as it is.
void FrmSettingMaint::settingClick(int list)
{
    QComboBox* box = lbSetting[list];
    if (box->currentIndex() < 0)
        return;
    const auto def = settingDefs.Item(colSettingDefs::keyOf(qint16(box->currentData().toInt())));
    if (!def) {
        changed();
        return;
    }
    chooseDefinition(def);
}

// Makes def the current definition and rebuilds what depends on it. currentDef is set first
// because levelClick reads the device types from it.
void FrmSettingMaint::chooseDefinition(const std::shared_ptr<clsSettingDef>& def)
{
    currentDef = def;
    QComboBox* box = settingList();
    box->setToolTip(box->currentText() + QStringLiteral(" (") + def->defKey + QLatin1Char(')'));
    lblDescription->setText(def->defDescription);
    lblDescription->setToolTip(def->defDescription);

    lbLevel->clear();
    // The scope from Item(1) decides which levels are offered: "global" gives four, "device" gives
    // three without the global one, and other words or a missing scope give an empty list.
    const auto first = def->defScopes.Item(1);
    const QString word = first ? first->valueDescription : QString();
    if (word == QLatin1String("global"))
        lbLevel->addItem(QString::fromLatin1(kLevelGlobal));
    if (word == QLatin1String("global") || word == QLatin1String("device"))
        lbLevel->addItems({QString::fromLatin1(kLevelDevice), QString::fromLatin1(kLevelIpRange), QString::fromLatin1(kLevelMac)});
    frLevel->show();
    if (lbLevel->count() > 0) {
        lbLevel->setCurrentIndex(0);
        // A disabled MAC box means the dialog was opened for one address. The MAC level is added
        // last, so the last index selects it, and the list is locked to keep it.
        if (!tMACAddress->isEnabled()) {
            lbLevel->setCurrentIndex(lbLevel->count() - 1);
            lbLevel->setEnabled(false);
        }
    }
    // Called even with an empty level list: the level text is then empty and the level value boxes
    // are hidden.
    levelClick();

    const bool file = def->defID == kFileSettingId;
    layoutFor(file, Mode == QLatin1String("Edit"));
    if (!file) {
        const QString type = def->defValueType;
        if (type == QLatin1String("selection")) {
            tValue->hide();
            cmbValue->clear();
            for (const auto& v : def->defValues)
                cmbValue->addItem(v->valueDescription);
            // No value is preselected, so a choice not yet made shows up as valueChoice -1 instead
            // of passing for the first entry.
            cmbValue->setCurrentIndex(-1);
            cmbValue->show();
        } else {
            cmbValue->hide();
            tValue->show();
            // A string definition with a length of 20 limits the box to 20 characters; other
            // types, or a length of 0, get 32767. Qt cuts text already in the box when the limit
            // is lowered.
            tValue->setMaxLength(type == QLatin1String("string") && def->defValueLength > 0 ? def->defValueLength : 32767);
        }
    }
    ckEnabled->show();
    frNotes->show();
    txtNotes->setEnabled(build >= 145);
    changed();
}

void FrmSettingMaint::sortedClick()
{
    if (ckSorted->isChecked()) {
        // The two lists have different positions for the same setting, so the selection is carried
        // over by name.
        lbSetting[1]->setCurrentIndex(lbSetting[1]->findText(lbSetting[0]->currentText(), Qt::MatchExactly));
        if (currentDef)
            lblDescription->setText(currentDef->defDescription);
        lbSetting[1]->show();
        lbSetting[0]->hide();
    } else {
        const int at = lbSetting[0]->findText(lbSetting[1]->currentText(), Qt::MatchExactly);
        lbSetting[0]->setCurrentIndex(at);
        // The chosen setting is an advanced one and missing from the basic list. The definition is
        // dropped with it, so the dialog does not keep working on a setting that no longer shows.
        if (at < 0) {
            lbSetting[0]->setEditText(QString());
            lblDescription->clear();
            currentDef.reset();
        }
        lbSetting[0]->show();
        lbSetting[1]->hide();
    }
}

// Shows the boxes that belong to the selected level and refills the suggestions. cmbDeviceType
// serves two levels: the device type for a device, and for an address range an optional device
// filter, offered from build 145 on.
void FrmSettingMaint::levelClick()
{
    const QString level = lbLevel->currentText();
    const bool device = level == QLatin1String(kLevelDevice);
    const bool range = level == QLatin1String(kLevelIpRange);
    const bool mac = level == QLatin1String(kLevelMac);
    lblLevelValue->setVisible(device || range || mac);
    cmbDeviceType->setVisible(device || (range && build > 144));
    if (range)
        lblLevelValue->setVisible(build > 144);
    tMACAddress->setVisible(mac);
    // The casts give the braced list one element type, which mixed label and line edit pointers
    // would not.
    for (QWidget* w : {static_cast<QWidget*>(lblLowRange), static_cast<QWidget*>(tLowRange),
                       static_cast<QWidget*>(lblHighRange), static_cast<QWidget*>(tHighRange)})
        w->setVisible(range);
    if (device) {
        lblLevelValue->setText(QStringLiteral("Device Type:"));
        cmbDeviceType->clear();
        if (currentDef) {
            for (const auto& s : currentDef->defScopes) {
                if (s->valueDescription == QLatin1String("device") && !s->valueData.trimmed().isEmpty())
                    cmbDeviceType->addItem(s->valueData);
            }
        }
        // Counted before the types in use are added, to tell the two sources apart. If the
        // definition names A and B and existing settings use B and C, the list reads A, B,
        // separator, C. With no types from the definition there is no separator and nothing is
        // preselected.
        const int fromDefinition = cmbDeviceType->count();
        bool separated = false;
        for (const QString& used : DeviceSettings_CollectLevelValues(QStringLiteral("device"))) {
            if (cmbDeviceType->findText(used, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
                continue;
            if (fromDefinition > 0 && !separated) {
                cmbDeviceType->addItem(QString::fromLatin1(kDeviceTypeSeparator));
                separated = true;
            }
            cmbDeviceType->addItem(used);
        }
        cmbDeviceType->setCurrentIndex(fromDefinition > 0 ? 0 : -1);
        if (fromDefinition == 0)
            cmbDeviceType->setEditText(QString());
    } else if (range) {
        lblLevelValue->setText(QStringLiteral("Device Filter:"));
        cmbDeviceType->clear();
        // Offers the filters already used in range settings: from "LOW-HIGH~TYPE" it takes "TYPE",
        // once per spelling. Ranges without a tilde add nothing.
        for (const QString& used : DeviceSettings_CollectLevelValues(QStringLiteral("iprange"))) {
            const qsizetype tilde = used.indexOf(QLatin1Char('~'));
            if (tilde >= 0 && cmbDeviceType->findText(used.mid(tilde + 1), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
                cmbDeviceType->addItem(used.mid(tilde + 1));
        }
        cmbDeviceType->setCurrentIndex(-1);
        cmbDeviceType->setEditText(QString());
    } else if (mac) {
        lblLevelValue->setText(QStringLiteral("MAC:"));
    }
    changed();
}

void FrmSettingMaint::setValueTooltips(const QString& value)
{
    if (!currentDef)
        return;
    // While editing, the label stands in for the hidden lists, so the tool tip goes there.
    // Otherwise both lists get it, and switching between them keeps it.
    if (Mode == QLatin1String("Edit")) {
        lblSetting->setToolTip(currentDef->defName + QStringLiteral(" (") + currentDef->defKey + QLatin1Char('=') + value
                               + QLatin1Char(')'));
        return;
    }
    for (QComboBox* box : lbSetting)
        box->setToolTip(box->currentText() + QStringLiteral(" (") + currentDef->defKey + QLatin1Char('=') + value
                        + QLatin1Char(')'));
}

void FrmSettingMaint::valueChanged()
{
    setValueTooltips(tValue->text());
    changed();
}

void FrmSettingMaint::browseClick()
{
    QString pattern = QStringLiteral("*.*");
    const QString path = BrowseOpenFile(QString(), pattern);
    tImportFileName->setText(path);
    // The file's own name replaces whatever was in the server and device boxes; the user can
    // change both afterwards. An empty path clears the import box but leaves those two names
    // alone.
    if (!path.trimmed().isEmpty()) {
        const QString name = QFileInfo(path).fileName();
        tServerFileName->setText(name);
        tDeviceFileName->setText(name);
    }
    changed();
}

// Type-ahead that keeps the box on existing names. The selected tail was filled in by an earlier
// match, so it is left out of the prefix: with "Display" shown and "splay" selected, typing "s"
// searches for "Dis". If nothing starts with the prefix, the character is dropped.
bool FrmSettingMaint::settingTyped(int list, QChar ch)
{
    QComboBox* box = lbSetting[list];
    QLineEdit* edit = box->lineEdit();
    const QString text = edit->text();
    const QString prefix = (edit->hasSelectedText() ? text.left(edit->selectionStart()) : text) + ch;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).startsWith(prefix, Qt::CaseInsensitive)) {
            box->setCurrentIndex(i);
            lastTypeAhead_ = i;
            settingClick(list);
            // Done after setCurrentIndex and settingClick, since changing the entry resets the
            // text and its selection. For the prefix "Dis" and "Display", the selection starts at
            // 3 and covers 4 characters.
            edit->setSelection(int(prefix.size()), int(box->itemText(i).size() - prefix.size()));
            break;
        }
    }
    return true;   // the key itself never reaches the box
}

void FrmSettingMaint::settingFocusLost(int list)
{
    QComboBox* box = lbSetting[list];
    // Returns to the last type-ahead match when the box has lost its entry. The bound is checked
    // because the remembered position may exceed the number of entries in this list.
    if (box->currentIndex() < 0 && lastTypeAhead_ >= 0 && lastTypeAhead_ < box->count())
        box->setCurrentIndex(lastTypeAhead_);
}

// Copies the raw contents of the boxes, including hidden ones, so the check has to go by the
// definition and level to know which apply. def is a plain pointer that currentDef keeps alive, so
// the snapshot must not outlive a change of definition.
SettingDialogValues FrmSettingMaint::values() const
{
    SettingDialogValues v;
    v.adding = Mode != QLatin1String("Edit");
    v.originalKey = originalKey;
    v.settingChosen = lbSetting[0]->currentIndex() >= 0 || lbSetting[1]->currentIndex() >= 0;
    v.def = currentDef.get();
    v.level = lbLevel->count() > 0 ? lbLevel->currentText() : QString();
    v.deviceType = cmbDeviceType->currentText();
    v.lowRange = tLowRange->text();
    v.highRange = tHighRange->text();
    v.mac = tMACAddress->text();
    v.value = tValue->text();
    v.valueChoice = cmbValue->currentIndex();
    v.valueCaption = cmbValue->currentText();
    v.importFile = tImportFileName->text();
    v.serverFile = tServerFileName->text();
    v.deviceFile = tDeviceFileName->text();
    v.notes = txtNotes->toPlainText();
    v.notesUsed = build > 144;
    v.build = build;
    return v;
}

void FrmSettingMaint::focusField(SettingField field)
{
    // Stays null for None, in which case the focus is not moved.
    QWidget* target = nullptr;
    switch (field) {
    case SettingField::SettingList: target = settingList(); break;
    case SettingField::DeviceType: target = cmbDeviceType; break;
    case SettingField::LowRange: target = tLowRange; break;
    case SettingField::HighRange: target = tHighRange; break;
    case SettingField::Mac: target = tMACAddress; break;
    case SettingField::Value: target = tValue; break;
    case SettingField::ValueChoice: target = cmbValue; break;
    case SettingField::ImportFile: target = tImportFileName; break;
    case SettingField::ServerFile: target = tServerFileName; break;
    case SettingField::DeviceFile: target = tDeviceFileName; break;
    case SettingField::Notes: target = txtNotes; break;
    case SettingField::None: break;
    }
    if (target)
        target->setFocus();
}

bool FrmSettingMaint::DeviceSettings_Validate()
{
    SettingDialogValues v = values();
    SettingField focus = SettingField::None;
    // The check gets v by reference and may rewrite its fields. They are copied back whether or
    // not it succeeded, and where the text differs, because setText would otherwise move the
    // cursor for nothing.
    const bool ok = DeviceSettings_Check(v, clientSettings, focus);
    // The boxes keep what the check made of them.
    if (tLowRange->text() != v.lowRange)
        tLowRange->setText(v.lowRange);
    if (tHighRange->text() != v.highRange)
        tHighRange->setText(v.highRange);
    if (tMACAddress->text() != v.mac)
        tMACAddress->setText(v.mac);
    // The value is copied back for "range" definitions alone, and not when it came back empty, so
    // what the user typed stays there to be corrected.
    if (currentDef && currentDef->defValueType == QLatin1String("range") && tValue->text() != v.value
        && !v.value.isEmpty())
        tValue->setText(v.value);
    if (!ok)
        focusField(focus);
    return ok;
}

void FrmSettingMaint::okClick()
{
    if (!DeviceSettings_Validate())
        return;
    // A new file setting is uploaded before the dialog closes. The disabled OK button marks the
    // transfer as running, which cancelClick tests. Cancel clicks get through during it only if
    // uploadFile lets events be processed.
    if (fileSetting() && Mode != QLatin1String("Edit")) {
        ui::HourglassGuard busy;
        cmdOK->setEnabled(false);
        CancelTransfer = false;
        // A missing callback counts as a failed upload. The dialog closes either way, and Cancel
        // carries the result.
        Cancel = !(uploadFile && uploadFile(*this));
        cmdOK->setEnabled(true);
        hideWindow(!Cancel);
        return;
    }
    Cancel = false;
    hideWindow(true);
}

// During an upload the button asks the transfer to stop and leaves the closing to okClick.
// Otherwise pending changes are asked about first; choosing Save goes through okClick, so the
// dialog stays open if the values do not pass the check.
void FrmSettingMaint::cancelClick()
{
    if (!cmdOK->isEnabled()) {
        CancelTransfer = true;   // the upload stops after the chunk in progress
        return;
    }
    if (ChangesMade) {
        switch (askChangesPending()) {
        case PendingChoice::Save:
            okClick();
            return;
        case PendingChoice::Stay:
            return;
        case PendingChoice::Discard:
            break;
        }
    }
    Cancel = true;
    hideWindow(false);
}

void FrmSettingMaint::DeviceSettings_Search()
{
    QList<SettingDef> defs;
    for (const auto& def : settingDefs)
        defs.append({def->defID, def->defName, def->defDescription});
    Hosts_SearchSettingsDialog(QStringLiteral("SearchClientSettings"), defs, [this](const SettingHit& hit) {
        // The list with advanced settings is switched on first, because a hit may be missing from
        // the basic one. setChecked raises no clicked signal, hence the direct call.
        ckSorted->setChecked(true);
        sortedClick();
        const int group = lbGroup->findText(hit.group, Qt::MatchExactly);
        if (group >= 0) {
            lbGroup->setCurrentIndex(group);
            groupClick();
        }
        // Looked up after groupClick, which has just refilled this list with the settings of the
        // hit's group. Without a match no setting is chosen.
        const int entry = lbSetting[1]->findText(hit.setting, Qt::MatchExactly);
        if (entry >= 0) {
            lbSetting[1]->setCurrentIndex(entry);
            settingClick(1);
        }
    });
}

void FrmSettingMaint::showEvent(QShowEvent* e)
{
    GuardedDialog::showEvent(e);
    if (!centred_) {
        // Placed by its record, then centred on the screen, once its layout has sized it.
        centred_ = true;
        if (const QScreen* screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
        }
    }
    // Deferred to the event loop, so the search opens after this show event has been handled and
    // not inside it. Having this as context drops the call if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] { activated(); });
}

void FrmSettingMaint::activated()
{
    if (Mode != QLatin1String("SEARCHSETTINGS"))
        return;
    // Changed before the search opens, so that it starts once and a later show event does not open
    // it again. From here on the dialog behaves as a plain add.
    Mode = QStringLiteral("Add");
    DeviceSettings_Search();
}

void FrmSettingMaint::showModal()
{
    // The qualifier is needed: inside the class the plain name would find this method and not the
    // free function.
    admin::showModal(*this);
}

} // namespace qv::admin
