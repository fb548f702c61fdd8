/*
 * Builds the form for adding, editing or deleting one device group, checks its entries and reports
 * the outcome through Cancel. The constructor creates the widgets and connects their signals.
 * After that, setHostGroups must fill the host list before selectHostGroup can find an entry in
 * it, and showModal runs the form. Picks in the alarm and message lists are copied as codes into
 * string members, while the text boxes are read straight from the widgets when OK is pressed. The
 * sub-editors get the dialog itself and work on its members, so their texts are checked together
 * with those on the form. OK passes through the change test, the rights test and
 * DeviceMaint_Validate, and a refusal at the last two leaves the form open.
 */
#include "admin/devices/ui/frmdevicemaint.h"

#include "admin/core/rights.h"
#include "admin/core/ui/modal.h"
#include "admin/devices/ui/devicesubdialogs.h"
#include "admin/keyboards/ui/dialogsupport.h"
#include "admin/serverlink/ui/uierrors.h"
#include "platform/ui/prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::admin {

namespace {

// The caption shown in the host list. The value kept for it is "[DMONLY]", and setHostGroups,
// selectHostGroup and hostGroupValue translate between the two, so the caption can't be changed in
// one of them alone.
const QString kDmOnly = QStringLiteral("Device Management Only");

// The maximum length limits how many characters fit, not which ones: no validator is set, so
// letters can be typed into a number box and are left for DeviceMaint_Check to judge. The initial
// text is set before the constructor connects textChanged, so it doesn't count as a change.
QLineEdit* box(QWidget* parent, int maxLength, const char* tip, const QString& initial = {})
{
    auto* e = new QLineEdit(initial, parent);
    e->setMaxLength(maxLength);
    e->setToolTip(QString::fromUtf8(tip));
    return e;
}

// Boxes start checked. This happens before any signal is connected, so neither changed() nor the
// OIA coupling runs for it.
QCheckBox* check(QWidget* parent, const char* caption, const char* tip)
{
    auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
    c->setChecked(true);
    c->setToolTip(QString::fromUtf8(tip));
    return c;
}

QComboBox* choice(QWidget* parent, const char* tip)
{
    auto* c = new QComboBox(parent);
    c->setToolTip(QString::fromUtf8(tip));
    return c;
}

QPushButton* button(QWidget* parent, const char* caption, const char* tip)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setToolTip(QString::fromUtf8(tip));
    // In a dialog, push buttons are auto-default unless told otherwise, and one with the focus
    // would then take the Enter key. Switching this off leaves Enter to OKButton, which the
    // constructor makes the default.
    b->setAutoDefault(false);
    return b;
}

// The caption is what the user sees and the code travels as the item's data, which listSetup
// searches and the constructor's code() handlers copy into the members. Adding the first item to
// an empty list also selects it, which the constructor undoes.
void fill(QComboBox* list, const QList<ChoiceRow>& table)
{
    for (const ChoiceRow& r : table)
        list->addItem(QString::fromLatin1(r.caption), QString::fromLatin1(r.code));
}

// Keys typed into the prefix and device-type boxes come out in upper case.
void upperCaseTyping(QLineEdit* e)
{
    // textEdited fires for typing but not for setText, so the setText below doesn't call this
    // handler again, and okClick can still put a lower-case text into the prefix box. The cursor
    // is put back because setText moves it to the end, which would disturb typing in the middle of
    // a word.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int at = e->cursorPosition();
            e->setText(upper);
            e->setCursorPosition(at);
        }
    });
}

} // namespace

// Pairs of caption and stored code, shared by the alarm list and the message notification list.
// Captions can be reworded freely, but a changed code would no longer match values already stored,
// and listSetup would then select nothing for them.
const QList<ChoiceRow>& Devices_BeepTable()
{
    static const QList<ChoiceRow> t = {
        {"No Beep", "none"}, {"Short Beep", "short"}, {"Long Beep", "long"}, {"Double Beep", "double"}, {"Vibrate", "vibrate"}};
    return t;
}

const QList<ChoiceRow>& Devices_MessageMethodTable()
{
    static const QList<ChoiceRow> t = {{"Snap to Message", "wls"}, {"Pop-up Message", "popup"}, {"Take No Action", "none"}};
    return t;
}

const QList<ChoiceRow>& Devices_MessageLocationTable()
{
    static const QList<ChoiceRow> t = {{"Top of Screen", "top"}, {"Center of Screen", "center"}, {"Bottom of Screen", "bottom"}};
    return t;
}

// Works in a fixed order: create the widgets, fill the lists and clear their selection, lay
// everything out, and connect the signals last. Connecting earlier would let the initial values
// overwrite members and count as changes.
FrmDeviceMaint::FrmDeviceMaint(QWidget* parent) : GuardedDialog(parent)
{
    setObjectName(QStringLiteral("frmDeviceMaint"));
    setWindowTitle(QStringLiteral("Device Group Maintenance"));
    // CustomizeWindowHint drops the default title bar buttons, so just the title and the close
    // button named here remain.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    tDescription = box(this, 50, "Describe this device group.");
    tLowRange = box(this, 15, "Enter the IP address that defines the start of this group.");
    tHighRange = box(this, 15, "Enter the IP address that defines the end of this group.");
    tDeviceType = box(this, 10, "Enter a device type if you wish to restrict this group to a specific type. (Leave blank for all types)");
    tMaxConnections = box(this, 4, "Enter the maximum number of connections allowed in this device group. (0 = unlimited)",
                          QStringLiteral("9999"));
    tServerIP = box(this, 15, "Enter the Server IP if you wish to restrict this group to devices connecting to a specific  IP. "
                              "(Leave blank for all IPs.)");
    // These two captions are held in members, unlike those made by label() below, so code outside
    // the constructor can reach them together with their boxes.
    lLabel17 = new QLabel(QStringLiteral("Maximum Connections:"), this);
    lLabel18 = new QLabel(QStringLiteral("Quorvantis Server IP:"), this);
    lbHostGroup = choice(this, "This option determines what Hosts will be available to devices in this group.");
    tKeyTimeout = box(this, 4, "Enter the number of seconds of inactivity before the device sleeps. Requires 'Application "
                               "Lockdown' Client Setting. (0 to never sleep).");
    tBacklight = box(this, 3, "Enter the number of seconds of inactivity for the device backlight to remain lit. Requires "
                              "'Application Lockdown' Client Setting. (0 to always remain on).");
    ckAllowConnections = check(this, "Allow Connections", "Select this option to allow connections from devices belonging to this group.");
    ckAllowDual = check(this, "Allow Multi Sessions", "Select this option to allow devices to run multi sessions if available.");
    ckDisplayOIA = check(this, "Display 5250/3270 OIA",
                         "Select this option to display the 5250/3270 OIA Indicator Area at the bottom of the device display area.");
    ckDebugOIA = check(this, "Display Debug OIA",
                       "Select this option to display the Debug OIA Indicator Area at the bottom of the device display area.");
    ckAllowColor = check(this, "Allow Color",
                         "Select this option to allow color-capable devices to display color screens. Unselect for white text "
                         "on black background.");
    tPrefix = box(this, 10, "Enter a prefix for the 5250 device names.");
    lbSuffixOctets = choice(this, "Select the number of IP octets to use for the Device Name Suffix");
    lbSuffixOctets->addItems(Devices_SuffixOctetsEntries());
    ckUseDec = check(this, "Decimal Suffix",
                     "Select this option to use decimal values for device name suffix (Not available with Suffix Octets=3).");
    tVTAlarmCol = box(this, 3, "Enter the column where the VT Alarm ID will be located", QStringLiteral("3"));
    tVTAlarmRow = box(this, 2, "Enter the row where the VT Alarm ID will be located", QStringLiteral("1"));
    tVTAlarmChar = box(this, 1, "Enter the single character that identifies a VT Alarm event.", QStringLiteral("W"));
    ckVTAlarmHideID = check(this, "Hide ID", "Select this option to have the ID character hidden on the device).");
    lbAlarm = choice(this, "This option determines how Alarms and Bells will be sounded.");
    lbMessageMethod = choice(this, "Select the method for displaying messages appearing on the 24th line of the 5250 session.");
    lbMessageLocation = choice(this, "Select the location where messages should be displayed on the device screen.");
    lbMessageAudible = choice(this, "This option determines the type of audible message notification.");
    // The letter after each ampersand is the Alt shortcut. B, P, R, S, K, O and C are all
    // different here; a new button needs a letter of its own, or the shortcut becomes ambiguous.
    cBarcodes = button(this, "Manage &Barcodes", "Click to manage barcode settings for this group.");
    cPrograms = button(this, "Manage &Program Calls", "Click to manage program calls for this group.");
    cPrinting = button(this, "Manage P&rinting", "Click to manage printing settings for this group.");
    cScripts = button(this, "Manage &Startup Scripts", "Click to manage startup scripts for this group.");
    cKeyboards = button(this, "Manage Alt. &Keyboards", "Click to assign alternate keyboard maps for this group.");
    OKButton = button(this, "&OK", "Accept changes");
    OKButton->setDefault(true);
    CancelButton = button(this, "&Cancel", "Cancel changes");

    fill(lbAlarm, Devices_BeepTable());
    fill(lbMessageAudible, Devices_BeepTable());
    fill(lbMessageMethod, Devices_MessageMethodTable());
    fill(lbMessageLocation, Devices_MessageLocationTable());
    // Filling a list selected its first entry. Clearing that leaves a list blank until a stored
    // value is selected, so a code that matches no entry shows as blank instead of as "No Beep" or
    // another first entry.
    for (QComboBox* c : {lbAlarm, lbMessageAudible, lbMessageMethod, lbMessageLocation, lbSuffixOctets})
        c->setCurrentIndex(-1);

    // Layout, top to bottom as the group is described.
    auto* grid = new QGridLayout;
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    // The current grid row: ++r starts a new row and a plain r stays on it. The description is row
    // 0, the range group row 1, and the device type and maximum connections share row 2. The
    // increment therefore belongs to the first widget of each row, and moving that widget shifts
    // everything below it.
    int r = 0;
    grid->addWidget(label("Group Description:"), r, 0);
    grid->addWidget(tDescription, r, 1, 1, 3);
    auto* range = new QGroupBox(QStringLiteral("Group IP Address Range"), this);
    auto* rangeRow = new QHBoxLayout(range);
    rangeRow->addWidget(label("Low:"));
    rangeRow->addWidget(tLowRange);
    rangeRow->addWidget(label("High:"));
    rangeRow->addWidget(tHighRange);
    grid->addWidget(range, ++r, 0, 1, 4);
    grid->addWidget(label("Device Type:"), ++r, 0);
    grid->addWidget(tDeviceType, r, 1);
    grid->addWidget(lLabel17, r, 2);
    grid->addWidget(tMaxConnections, r, 3);
    grid->addWidget(lLabel18, ++r, 0);
    grid->addWidget(tServerIP, r, 1);
    grid->addWidget(label("Use Host Group:"), ++r, 0);
    grid->addWidget(lbHostGroup, r, 1, 1, 3);
    grid->addWidget(label("Keyboard/Suspend/Sleep Timeout:"), ++r, 0);
    grid->addWidget(tKeyTimeout, r, 1);
    grid->addWidget(label("Backlight Timeout:"), r, 2);
    grid->addWidget(tBacklight, r, 3);
    auto* checks = new QGridLayout;
    checks->addWidget(ckAllowConnections, 0, 0);
    checks->addWidget(ckAllowDual, 0, 1);
    checks->addWidget(ckAllowColor, 0, 2);
    checks->addWidget(ckDisplayOIA, 1, 0);
    checks->addWidget(ckDebugOIA, 1, 1);
    grid->addLayout(checks, ++r, 0, 1, 4);
    grid->addWidget(label("Device Name Prefix:"), ++r, 0);
    grid->addWidget(tPrefix, r, 1);
    grid->addWidget(label("Suffix Octets:"), r, 2);
    auto* octets = new QHBoxLayout;
    octets->addWidget(lbSuffixOctets);
    octets->addWidget(ckUseDec);
    grid->addLayout(octets, r, 3);
    grid->addWidget(label("VT Alarm ID Column:"), ++r, 0);
    auto* vt = new QHBoxLayout;
    vt->addWidget(tVTAlarmCol);
    vt->addWidget(label("Row:"));
    vt->addWidget(tVTAlarmRow);
    vt->addWidget(label("VT Alarm ID Char:"));
    vt->addWidget(tVTAlarmChar);
    vt->addWidget(ckVTAlarmHideID);
    grid->addLayout(vt, r, 1, 1, 3);
    auto* choices = new QGridLayout;
    choices->addWidget(label("Handle BELs & Alarms:"), 0, 0);
    choices->addWidget(lbAlarm, 0, 1);
    choices->addWidget(label("Handle 5250 Messages:"), 1, 0);
    choices->addWidget(lbMessageMethod, 1, 1);
    choices->addWidget(label("Popup Msg. Location:"), 2, 0);
    choices->addWidget(lbMessageLocation, 2, 1);
    choices->addWidget(label("Message Notification:"), 3, 0);
    choices->addWidget(lbMessageAudible, 3, 1);
    auto* manage = new QVBoxLayout;
    for (QPushButton* b : {cBarcodes, cPrograms, cPrinting, cScripts, cKeyboards})
        manage->addWidget(b);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(choices);
    bottom->addLayout(manage);
    grid->addLayout(bottom, ++r, 0, 1, 4);
    auto* okCancel = new QVBoxLayout;
    okCancel->addWidget(OKButton);
    okCancel->addWidget(CancelButton);
    okCancel->addStretch();
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(okCancel);
    // Ties the window to the size its layout asks for, so the user can't resize it and it shrinks
    // or grows when fields are hidden or shown.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Events.
    upperCaseTyping(tPrefix);
    upperCaseTyping(tDeviceType);
    // textChanged fires for setText as well as for typing, so loading a group's values into these
    // boxes also runs changed(). The checkboxes below use clicked, which setChecked doesn't emit,
    // so loading those does not.
    for (QLineEdit* e : {tDescription, tLowRange, tHighRange, tDeviceType, tMaxConnections, tServerIP, tKeyTimeout, tBacklight,
                         tPrefix, tVTAlarmCol, tVTAlarmRow, tVTAlarmChar})
        connect(e, &QLineEdit::textChanged, this, [this] { changed(); });
    for (QCheckBox* c : {ckAllowConnections, ckAllowDual, ckDisplayOIA, ckDebugOIA, ckAllowColor, ckUseDec, ckVTAlarmHideID})
        connect(c, &QCheckBox::clicked, this, [this] { changed(); });
    // activated reports a pick by the user, not setCurrentIndex, so setHostGroups and
    // selectHostGroup don't run changed().
    connect(lbHostGroup, &QComboBox::activated, this, [this] { changed(); });
    // Together with the next handler this keeps the debug OIA from being on while the ordinary OIA
    // is off. toggled also fires for setChecked, so the rule holds while values are loaded, and
    // the last call wins: debug on and then display off ends with both off, the other order with
    // both on. The handlers can't loop, because each acts on one direction only.
    connect(ckDebugOIA, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            ckDisplayOIA->setChecked(true);
    });
    connect(ckDisplayOIA, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            ckDebugOIA->setChecked(false);
    });
    // Binds a list to the member that holds its code. The member is captured by reference, so it
    // must be a field of this dialog and not a local. A cleared selection (index -1) is skipped,
    // which keeps the last code in the member. currentIndexChanged also fires when listSetup
    // selects an entry, so loading a value writes the member and runs changed() too.
    auto code = [this](QComboBox* list, QString& member) {
        connect(list, &QComboBox::currentIndexChanged, this, [this, list, &member](int i) {
            if (i < 0)
                return;
            member = list->itemData(i).toString();
            changed();
        });
    };
    code(lbAlarm, alarmHandler);
    code(lbMessageMethod, messageMethod);
    code(lbMessageLocation, messageLocation);
    code(lbMessageAudible, messageAudible);
    // The decimal rule runs first, so the checkbox already agrees with the new entry when the
    // change is reported. It also applies when the entry is selected from code.
    connect(lbSuffixOctets, &QComboBox::currentIndexChanged, this, [this] {
        applyDecimalRule();
        changed();
    });
    connect(cBarcodes, &QPushButton::clicked, this, [this] { Devices_BarcodeMaint(*this); });
    connect(cPrograms, &QPushButton::clicked, this, [this] { Devices_PgmCallMaint(*this); });
    connect(cPrinting, &QPushButton::clicked, this, [this] { Devices_PrintMaint(*this); });
    connect(cScripts, &QPushButton::clicked, this, [this] { Devices_ScriptMaint(*this); });
    connect(cKeyboards, &QPushButton::clicked, this, [this] { Devices_KeyboardMaint(*this); });
    connect(OKButton, &QPushButton::clicked, this, [this] { okClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { cancelClick(); });
}

FrmDeviceMaint::~FrmDeviceMaint() = default;

// Offers the given groups plus "Default" and the device-management entry, sorted without regard to
// case, so the two fixed entries fall among the names alphabetically. The list ends with nothing
// selected, so any earlier choice is lost and selectHostGroup has to be called again.
void FrmDeviceMaint::setHostGroups(const QStringList& names)
{
    QStringList entries{QStringLiteral("Default")};
    entries << names << kDmOnly;
    entries.sort(Qt::CaseInsensitive);
    lbHostGroup->clear();
    for (const QString& e : entries)
        lbHostGroup->addItem(e, e == kDmOnly ? QStringLiteral("[DMONLY]") : e);
    lbHostGroup->setCurrentIndex(-1);
}

// Selects the entry for a stored value by comparing captions exactly, including case; "[DMONLY]"
// is first turned into its caption. Without a match, the selection is cleared unless keepUnknown
// is set and the stored name isn't empty.
void FrmDeviceMaint::selectHostGroup(const QString& stored, bool keepUnknown)
{
    const QString wanted = stored == QLatin1String("[DMONLY]") ? kDmOnly : stored;
    for (int i = 0; i < lbHostGroup->count(); ++i) {
        if (lbHostGroup->itemText(i) == wanted) {
            lbHostGroup->setCurrentIndex(i);
            return;
        }
    }
    if (keepUnknown && !stored.isEmpty()) {
        // A group that hosts.xml no longer names (or that could not be fetched) is shown as
        // stored, so that saving the device group does not quietly move its devices.
        lbHostGroup->addItem(stored, stored);
        // Sorting moves the entry just added away from the end, so its index has to be looked up
        // afterwards and can't be taken from the count.
        lbHostGroup->model()->sort(0);
        lbHostGroup->setCurrentIndex(lbHostGroup->findData(stored));
        return;
    }
    lbHostGroup->setCurrentIndex(-1);
}

// The reverse of selectHostGroup: gives the value to store for the selected entry, "[DMONLY]" for
// the device-management caption, and an empty string when nothing is selected.
QString FrmDeviceMaint::hostGroupValue() const
{
    if (lbHostGroup->currentIndex() < 0)
        return QString();
    const QString text = lbHostGroup->currentText();
    if (text.trimmed() == kDmOnly)
        return QStringLiteral("[DMONLY]");
    // An entry kept from the group holds its stored name unchanged; the others are trimmed.
    const QString data = lbHostGroup->currentData().toString();
    return data == text ? data : text.trimmed();
}

// Selects the entry whose code equals the given one, case included. For example, "popup" in the
// message method list selects index 1, and the list's handler then writes "popup" into
// messageMethod. An unknown code changes nothing: the selection stays as it was and the member
// keeps its value.
void FrmDeviceMaint::listSetup(QComboBox* list, const QString& code)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemData(i).toString() == code) {
            list->setCurrentIndex(i);
            return;
        }
    }
}

// Decimal suffixes are ruled out for entries 2, 3 and 6. These are positions in
// Devices_SuffixOctetsEntries, not octet counts, so reordering that list means changing them here.
// Going from entry 0 with the box checked to entry 2 and back enables the box again but leaves it
// unchecked. With any other entry, or none, the box is enabled, so code that disables it for
// another reason must do so after the entry is selected.
void FrmDeviceMaint::applyDecimalRule()
{
    const int i = lbSuffixOctets->currentIndex();
    if (i == 2 || i == 3 || i == 6) {
        ckUseDec->setChecked(false);
        ckUseDec->setEnabled(false);
    } else {
        ckUseDec->setEnabled(true);
    }
}

// Makes a box read-only rather than disabled, so its text stays legible, and keeps Tab and clicks
// from focusing it. The read-only state carries meaning: DeviceMaint_Validate takes it as a locked
// range for tLowRange and as an unused server IP for tServerIP.
void FrmDeviceMaint::lockBox(QLineEdit* box, const QColor& background)
{
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, background);
    box->setPalette(p);
}

// The host list's enabled state doubles as the mark of an editable dialog. Disabling that list for
// any other reason would make this answer false as well.
bool FrmDeviceMaint::editable() const
{
    return lbHostGroup->isEnabled();
}

// Checks the form in two stages: DeviceMaint_Check judges the entries against the other groups,
// then the texts are tested for whether they can be stored. True means okClick may close the
// dialog; on false it stays open, with the focus on the offending field where one is known.
bool FrmDeviceMaint::DeviceMaint_Validate()
{
    try {
        DeviceDialogValues v;
        v.mode = Mode;
        v.originalDescription = OriginalDescription;
        v.description = tDescription->text();
        v.lowRange = tLowRange->text();
        v.highRange = tHighRange->text();
        v.rangeLocked = tLowRange->isReadOnly();
        v.deviceType = tDeviceType->text();
        v.serverIP = tServerIP->text();
        // The server IP counts only for a format build of 209 or later with the advanced option,
        // and only while its box is neither hidden nor locked.
        v.serverIPInUse = format.build > 208 && format.advanced && !tServerIP->isHidden() && !tServerIP->isReadOnly();
        v.maxConnections = tMaxConnections->isHidden() ? QString() : tMaxConnections->text();
        v.backlight = tBacklight->text();
        v.keyTimeout = tKeyTimeout->text();
        v.prefix = tPrefix->text();
        v.suffixEntry = lbSuffixOctets->currentIndex();
        v.useDecimal = ckUseDec->isChecked();
        v.allowDual = ckAllowDual->isChecked();
        v.vtAlarmCol = tVTAlarmCol->text();
        v.vtAlarmRow = tVTAlarmRow->text();
        v.vtAlarmChar = tVTAlarmChar->text();
        DeviceField focus = DeviceField::None;
        const bool ok = DeviceMaint_Check(v, deviceGroups, format, focus);
        // Copies values the check may have altered back into the boxes, even when it failed, so
        // the user sees the text that was judged. Boxes that already match are left alone, because
        // setText would move the cursor and clear the undo history.
        auto rewrite = [](QLineEdit* e, const QString& t) {
            if (e->text() != t)
                e->setText(t);
        };
        rewrite(tLowRange, v.lowRange);
        rewrite(tHighRange, v.highRange);
        rewrite(tServerIP, v.serverIP);
        rewrite(tBacklight, v.backlight);
        rewrite(tKeyTimeout, v.keyTimeout);
        rewrite(tVTAlarmCol, v.vtAlarmCol);
        rewrite(tVTAlarmRow, v.vtAlarmRow);
        rewrite(tVTAlarmChar, v.vtAlarmChar);
        if (!ok) {
            QWidget* target = nullptr;
            switch (focus) {
            case DeviceField::Description: target = tDescription; break;
            case DeviceField::LowRange: target = tLowRange; break;
            case DeviceField::HighRange: target = tHighRange; break;
            case DeviceField::ServerIP: target = tServerIP; break;
            case DeviceField::MaxConnections: target = tMaxConnections; break;
            case DeviceField::Backlight: target = tBacklight; break;
            case DeviceField::KeyTimeout: target = tKeyTimeout; break;
            case DeviceField::Prefix: target = tPrefix; break;
            case DeviceField::SuffixOctets: target = lbSuffixOctets; break;
            case DeviceField::VTAlarmCol: target = tVTAlarmCol; break;
            case DeviceField::VTAlarmRow: target = tVTAlarmRow; break;
            case DeviceField::VTAlarmChar: target = tVTAlarmChar; break;
            default: break;
            }
            // A field without a case above leaves the focus where it was.
            if (target)
                target->setFocus();
            return false;
        }
        if (Mode == QLatin1String("Delete"))
            return true;
        // One text that cannot stand in the file would make every later save of the file fail.
        const QList<std::pair<QString, QString>> texts = {
            {QStringLiteral("Group Description"), tDescription->text()},
            {QStringLiteral("Device Type"), tDeviceType->text()},
            {QStringLiteral("Device Name Prefix"), tPrefix->text()},
            {QStringLiteral("VT Alarm ID Char"), tVTAlarmChar->text()},
            {QStringLiteral("Scan Prefix"), barcodePrefix},
            {QStringLiteral("Scan Suffix"), barcodeSuffix},
            {QStringLiteral("Program Call 1 User Message"), callDescription1},
            {QStringLiteral("Program Call 1 Screen Dump File"), callFileName1},
            {QStringLiteral("Program Call 1 Command/Program"), callProgram1},
            {QStringLiteral("Program Call 2 User Message"), callDescription2},
            {QStringLiteral("Program Call 2 Screen Dump File"), callFileName2},
            {QStringLiteral("Program Call 2 Command/Program"), callProgram2},
            {QStringLiteral("Program Call 3 User Message"), callDescription3},
            {QStringLiteral("Program Call 3 Screen Dump File"), callFileName3},
            {QStringLiteral("Program Call 3 Command/Program"), callProgram3},
            {QStringLiteral("Printer Data Start ID"), printStartId},
            {QStringLiteral("Printer Data Continue ID"), printContinueId},
            {QStringLiteral("Printer Data End ID"), printEndId},
            {QStringLiteral("Printer CRLF ID"), printCRLFId},
            {QStringLiteral("Printing Completion Action"), printCompletionAction},
            {QStringLiteral("Printing Continue Action"), printContinueAction},
            {QStringLiteral("Printing Cancel Action"), printCancelAction},
            {QStringLiteral("5250 Startup Script"), script5250},
            {QStringLiteral("3270 Startup Script"), script3270},
            {QStringLiteral("VT Startup Script"), scriptVT},
        };
        // The barcode rules are edited in a sub-editor, so their number varies and six texts per
        // rule are added here. The rule's barType goes into each name to tell the fields of
        // different rules apart.
        QList<std::pair<QString, QString>> all = texts;
        for (const auto& rule : barCodes) {
            const QString name = QStringLiteral("barcode rule %1 ").arg(rule->barType);
            all.append({name + QStringLiteral("Prefix"), rule->prefix});
            all.append({name + QStringLiteral("Suffix"), rule->suffix});
            all.append({name + QStringLiteral("Substitute From"), rule->subFrom});
            all.append({name + QStringLiteral("Substitute To"), rule->subTo});
            all.append({name + QStringLiteral("Regular Expressions"), rule->regEx});
            all.append({name + QStringLiteral("Notes"), rule->notes});
        }
        if (Devices_RefuseUnstorableText(all)) {
            // Looks the first problem up again to learn which field it is in. The names compared
            // below must stay identical to those in the list above, or the focus won't move. Texts
            // owned by the sub-editors have no box on this form to focus.
            const TextProblem p = Devices_FirstUnstorableText(all);
            if (p.field == QLatin1String("Group Description"))
                tDescription->setFocus();
            else if (p.field == QLatin1String("Device Type"))
                tDeviceType->setFocus();
            else if (p.field == QLatin1String("Device Name Prefix"))
                tPrefix->setFocus();
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        // Called from a button's signal, so an exception must not escape into Qt's event handling.
        // It is reported and counted as a failed check, which keeps the dialog open with its
        // entries.
        reportUnexpected("DeviceMaint_Validate", e);
        return false;
    }
}

// Each test can end the click before the dialog is accepted. Delete goes on without changes, since
// there the click itself is the request; an Add with nothing entered closes like Cancel.
void FrmDeviceMaint::okClick()
{
    // A dialog shown read-only stores nothing.
    if (!ChangesMade && Mode != QLatin1String("Delete")) {
        Cancel = true;
        hideWindow(false);
        return;
    }
    // Any mode other than "Add" or "Delete" needs the edit right.
    const int right = Mode == QLatin1String("Add")      ? RIGHT_DEVGROUPS_ADD
                      : Mode == QLatin1String("Delete") ? RIGHT_DEVGROUPS_DELETE
                                                        : RIGHT_DEVGROUPS_EDIT;
    if (!UserAdmin_IsAllowed(right)) {
        ui::MsgBox(QStringLiteral("You are not authorized to save changes."), ui::Buttons::OK, ui::Icon::Exclamation,
                   QStringLiteral("Not Authorized"));
        return;
    }
    if (!DeviceMaint_Validate())
        return;
    // Typing in the prefix box is forced to upper case, so this keyword can't be typed in its
    // lower-case form and is converted here. It must be the whole text: "X[DEVICEID]" stays as it
    // is. setText doesn't trigger the upper-casing again.
    if (tPrefix->text() == QLatin1String("[DEVICEID]"))
        tPrefix->setText(QStringLiteral("[deviceid]"));
    // The caller reads Cancel once the dialog has closed, so it is set before the window is
    // hidden.
    Cancel = false;
    hideWindow(true);
}

void FrmDeviceMaint::cancelClick()
{
    if (ChangesMade) {
        switch (askChangesPending()) {
        case PendingChoice::Save:
            // okClick sets Cancel and hides the window itself, or leaves the dialog open when the
            // rights or the checks refuse, so nothing may follow it here. Discard is the one
            // answer that goes on to the closing steps below.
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

void FrmDeviceMaint::showModal()
{
    // At its saved placement, stored again when it closes.
    placeWindow(this);
    // The qualified name is needed: a plain showModal would find this member function, not the
    // namespace's function that runs the dialog. The call returns once the dialog has closed, so
    // the placement saved next is the final one, whether the user accepted or cancelled.
    admin::showModal(*this);
    saveWindow(this);
}

} // namespace qv::admin
