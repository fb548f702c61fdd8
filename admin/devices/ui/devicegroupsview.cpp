/*
 * Shows the current server's device groups in the main list and lets the user add, change, copy,
 * paste and delete them through one dialog. Devices_Configure fetches the configuration, loads the
 * groups and fills the list. Each action prepares the dialog for the server's build, copies a
 * group into it with Devices_FillDialog and, after OK, builds a new group with Devices_ReadDialog.
 * The result goes into the shared deviceGroups collection, which is saved and listed again, while
 * deviceGroupToSelect carries the selection across that reload. Before anything is stored or
 * removed, Devices_MayWrite must agree.
 */
#include "admin/devices/ui/devicegroupsview.h"

#include "admin/admins/serversettings.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/rights.h"
#include "admin/core/runerror.h"
#include "admin/core/servers.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/devices/keyboardfetch.h"
#include "admin/devices/ui/frmdevicemaint.h"
#include "admin/hostmodel/hostfile.h"
#include "admin/logon/authenticate.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/serverlink/ui/uierrors.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace qv::admin {

// The group a paste starts from. Shared ownership keeps it alive after its removal from
// deviceGroups or a reload, so it can still be pasted then.
std::shared_ptr<clsDevice> copiedDeviceGroup;
// Description of the group that Devices_ListLoad makes current, compared without regard to case.
// It has to be set before the list is filled; empty or unmatched, it leaves the first row current.
QString deviceGroupToSelect;

namespace {

const QColor kGrey(0xC0, 0xC0, 0xC0);




// Blanks at either end and letter case do not matter, so " DEFAULT Device Group " is protected
// from deletion and renaming as well.
bool isDefaultName(const QString& description)
{
    return description.trimmed().toLower() == QLatin1String("default device group");
}

// The server-IP box holds a real filter only when both conditions are met. Devices_ReadDialog must
// not read it otherwise, since it may then be hidden or show "(n/a)".
bool serverIPInUse(const DevicesFormat& f)
{
    return f.build > 208 && f.advanced;
}

// The dialog's load: placement aside, its choices and the server's current host groups and
// keyboard maps.
void prepare(FrmDeviceMaint& dialog)
{
    // Read first, because the choices below and the later fill and read steps all go by
    // dialog.format.
    dialog.format = Devices_CurrentFormat();
    Devices_KeyboardLoadAlternates(serverLink());
    QStringList names;
    HostGroups_LoadGroups(serverLink(), names);
    dialog.setHostGroups(names);
    // Servers up to build 208 are offered three octet choices fewer. The last entry is removed
    // each time, so the indexes of those that remain still stand for the same octet counts.
    if (dialog.format.build <= 208) {
        for (int i = 0; i < 3; ++i)
            dialog.lbSuffixOctets->removeItem(dialog.lbSuffixOctets->count() - 1);
    }
    if (dialog.format.build < 141) {
        dialog.ckAllowDual->setText(QStringLiteral("Allow Dual Sessions"));
        dialog.ckAllowDual->setToolTip(QStringLiteral("Select this option to allow devices to run dual sessions if available."));
    }
    // The same limit as in Devices_FillDialog, which leaves this box empty for builds up to 144.
    const bool maxShown = dialog.format.build > 144;
    dialog.tMaxConnections->setVisible(maxShown);
    dialog.lLabel17->setVisible(maxShown);
}

// The server-IP box of add, edit and paste.
void serverIPRule(FrmDeviceMaint& dialog, const QString& value)
{
    // There are three cases: without advanced format the box is hidden; with it, build 208 shows a
    // locked "(n/a)" and build 209 shows the filter. The "(n/a)" never reaches a group, because
    // serverIPInUse is false for those builds.
    if (!dialog.format.advanced) {
        dialog.lLabel18->hide();
        dialog.tServerIP->hide();
    } else if (dialog.format.build < 209) {
        dialog.tServerIP->setText(QStringLiteral("(n/a)"));
        FrmDeviceMaint::lockBox(dialog.tServerIP, kGrey);
    } else {
        dialog.tServerIP->setText(value);
    }
}

// Stores a group read back from the dialog at the end of the collection, saves and reloads.
void storeAndSave(const clsDevice& group)
{
    // An edited group must be removed under its old key before this call. Since the group is added
    // at the end, an edit also moves it there.
    deviceGroups.Add(group, colDevices::keyOf(group.Description));
    // Set before the reload so that the list comes back on the stored group, under its new name if
    // it was renamed.
    deviceGroupToSelect = group.Description;
    Devices_Save(serverLink());
    Devices_ListLoad();
}

// Add and paste ask this before the dialog opens. Update and delete ask only after OK, so that a
// group can still be looked at when saving is not allowed.
bool refusedByReadState(const char* title)
{
    return !Devices_MayWrite(QString::fromLatin1(title));
}

} // namespace

// Copies a group into the dialog; Devices_ReadDialog is the way back, so a field added to one has
// to be added to the other. The server-IP box is left to the caller, because its content depends
// on the action. A paste leaves the description empty, since the new group needs a name of its
// own. dialog.format must already be set.
void Devices_FillDialog(FrmDeviceMaint& d, const clsDevice& g, bool paste)
{
    d.tDescription->setText(paste ? QString() : g.Description);
    d.tLowRange->setText(g.lowRange);
    d.tHighRange->setText(g.highRange);
    d.tDeviceType->setText(g.deviceType);
    d.ckAllowConnections->setChecked(g.allowConnect);
    d.ckAllowDual->setChecked(g.allowDual);
    d.ckDisplayOIA->setChecked(g.displayOIA);
    d.ckDebugOIA->setChecked(g.debugOIA);
    d.ckAllowColor->setChecked(g.allowColor);
    d.ckUseDec->setChecked(g.deviceSuffixUseDecimal);
    d.ckVTAlarmHideID->setChecked(g.vtAlarmHideID);
    d.selectHostGroup(g.hostGroup, true);
    d.tPrefix->setText(g.devicePrefix);
    // The list counts from 0 and the group from 1, so 3 octets select entry 2. With 0 octets, or a
    // count this server's list does not offer, nothing is selected.
    const int entry = g.deviceSuffixOctets - 1;
    d.lbSuffixOctets->setCurrentIndex(entry < d.lbSuffixOctets->count() ? entry : -1);
    // Set once more after the octet entry is chosen, so that applyDecimalRule works on the group's
    // own value.
    d.ckUseDec->setChecked(g.deviceSuffixUseDecimal);
    d.applyDecimalRule();
    d.tBacklight->setText(QString::number(g.backlightTimer));
    d.tKeyTimeout->setText(QString::number(g.keyTimeout));
    d.tVTAlarmCol->setText(QString::number(g.vtAlarmCol));
    d.tVTAlarmRow->setText(QString::number(g.vtAlarmRow));
    d.tVTAlarmChar->setText(g.vtAlarmChar.trimmed());
    // From here on most values have no box in this window. They travel in members of the dialog,
    // and Devices_ReadDialog takes them from there.
    d.alarmHandler = g.alarmHandler;
    d.messageMethod = g.messageMethod;
    d.messageLocation = g.messageLocation;
    d.messageAudible = g.messageAudible;
    FrmDeviceMaint::listSetup(d.lbAlarm, g.alarmHandler);
    FrmDeviceMaint::listSetup(d.lbMessageMethod, g.messageMethod);
    FrmDeviceMaint::listSetup(d.lbMessageLocation, g.messageLocation);
    FrmDeviceMaint::listSetup(d.lbMessageAudible, g.messageAudible);
    d.scanUndefinedBarcodes = g.barcodesEnabled;
    d.fillShortScan = g.fillShortScan;
    d.lastFieldEnter = g.lastFieldEnter;
    d.barcodePrefix = g.barcodePrefix;
    d.barcodeSuffix = g.barcodeSuffix;
    d.callDescription1 = g.callDescription1;
    d.callFileName1 = g.callFileName1;
    d.callProgram1 = g.callProgram1;
    d.callDescription2 = g.callDescription2;
    d.callFileName2 = g.callFileName2;
    d.callProgram2 = g.callProgram2;
    d.callDescription3 = g.callDescription3;
    d.callFileName3 = g.callFileName3;
    d.callProgram3 = g.callProgram3;
    d.printEnabled = g.printEnabled;
    d.printDisplayScreen = g.printDisplayScreen;
    d.printThrottle = g.printThrottle;
    d.printStartId = g.printStartId;
    d.printStartCol = g.printStartCol;
    d.printStartRow = g.printStartRow;
    d.printContinueId = g.printContinueId;
    d.printEndId = g.printEndId;
    d.printCRLFId = g.printCRLFId;
    d.printCompletionAction = g.printCompletionAction;
    d.printContinueAction = g.printContinueAction;
    d.printCancelAction = g.printCancelAction;
    d.printDevice = g.printDevice;
    d.printBaudRate = g.printBaudRate;
    d.printDataBits = g.printDataBits;
    d.printParity = g.printParity;
    d.printStopBits = g.printStopBits;
    d.printFlowControl = g.printFlowControl;
    d.printTimeout = g.printTimeout;
    d.script5250 = g.script5250;
    d.script3270 = g.script3270;
    d.scriptVT = g.scriptVT;
    // Cloned so that changes made in the dialog do not reach the stored group when the user
    // cancels.
    d.barCodes = g.barCodes.Clone();
    d.altKeyboards = g.altKeyboards.Clone();
    // No limit is shown as an empty box, not as 0: at build 200 a value of 25 gives "25" and 0
    // gives "". An empty box reads back as 0.
    d.tMaxConnections->setText(g.maxConnections != 0 && d.format.build > 144 ? QString::number(g.maxConnections) : QString());
}

// Builds a new group from the boxes and the dialog's members without touching the stored one.
// original is the group being edited, or null for an added or pasted one; it supplies what the
// dialog cannot show.
clsDevice Devices_ReadDialog(const FrmDeviceMaint& d, const clsDevice* original)
{
    clsDevice g;
    g.edited = true;
    g.Description = d.tDescription->text();
    g.lowRange = d.tLowRange->text();
    g.highRange = d.tHighRange->text();
    g.deviceType = d.tDeviceType->text();
    // Without server-IP filters in use, an edited group keeps the filter it was read with.
    g.serverIP = serverIPInUse(d.format) ? d.tServerIP->text().trimmed() : (original ? original->serverIP : QString());
    g.allowConnect = d.ckAllowConnections->isChecked();
    g.allowDual = d.ckAllowDual->isChecked();
    g.displayOIA = d.ckDisplayOIA->isChecked();
    g.debugOIA = d.ckDebugOIA->isChecked();
    g.allowColor = d.ckAllowColor->isChecked();
    g.deviceSuffixUseDecimal = d.ckUseDec->isChecked();
    g.vtAlarmHideID = d.ckVTAlarmHideID->isChecked();
    g.hostGroup = d.hostGroupValue();
    g.devicePrefix = d.tPrefix->text();
    // The reverse of the fill: entry 2 gives 3 octets, and no selection, index -1, gives 0.
    g.deviceSuffixOctets = qint16(d.lbSuffixOctets->currentIndex() + 1);
    g.backlightTimer = qint16(Devices_NumericValue(d.tBacklight->text()));
    g.keyTimeout = qint16(Devices_NumericValue(d.tKeyTimeout->text()));
    g.vtAlarmCol = qint16(Devices_NumericValue(d.tVTAlarmCol->text()));
    g.vtAlarmRow = qint16(Devices_NumericValue(d.tVTAlarmRow->text()));
    // A group has a single alarm character, so any further text in the box is dropped.
    g.vtAlarmChar = d.tVTAlarmChar->text().left(1);
    // Taken from the dialog's members and not from the list boxes.
    g.alarmHandler = d.alarmHandler;
    g.messageMethod = d.messageMethod;
    g.messageLocation = d.messageLocation;
    g.messageAudible = d.messageAudible;
    g.barcodesEnabled = d.scanUndefinedBarcodes;
    g.fillShortScan = d.fillShortScan;
    g.lastFieldEnter = d.lastFieldEnter;
    g.barcodePrefix = d.barcodePrefix;
    g.barcodeSuffix = d.barcodeSuffix;
    g.callDescription1 = d.callDescription1;
    g.callFileName1 = d.callFileName1;
    g.callProgram1 = d.callProgram1;
    g.callDescription2 = d.callDescription2;
    g.callFileName2 = d.callFileName2;
    g.callProgram2 = d.callProgram2;
    g.callDescription3 = d.callDescription3;
    g.callFileName3 = d.callFileName3;
    g.callProgram3 = d.callProgram3;
    g.printEnabled = d.printEnabled;
    g.printDisplayScreen = d.printDisplayScreen;
    g.printThrottle = d.printThrottle;
    g.printStartId = d.printStartId;
    g.printStartCol = d.printStartCol;
    g.printStartRow = d.printStartRow;
    g.printContinueId = d.printContinueId;
    g.printEndId = d.printEndId;
    g.printCRLFId = d.printCRLFId;
    g.printCompletionAction = d.printCompletionAction;
    g.printContinueAction = d.printContinueAction;
    g.printCancelAction = d.printCancelAction;
    g.printDevice = d.printDevice;
    g.printBaudRate = d.printBaudRate;
    g.printDataBits = d.printDataBits;
    g.printParity = d.printParity;
    g.printStopBits = d.printStopBits;
    g.printFlowControl = d.printFlowControl;
    g.printTimeout = d.printTimeout;
    g.script5250 = d.script5250;
    g.script3270 = d.script3270;
    g.scriptVT = d.scriptVT;
    g.barCodes = d.barCodes.Clone();
    g.altKeyboards = d.altKeyboards.Clone();
    // An empty box or a text that is no number gives 0, since toInt returns 0 when it fails.
    g.maxConnections = qint16(d.tMaxConnections->text().trimmed().toInt());
    // An edit keeps the source of the group it replaces; an added or pasted group keeps the value
    // a new clsDevice starts with.
    if (original)
        g.source = original->source;
    return g;
}

// Opens the device-group view, and with a description also opens that group's update dialog. It
// does nothing while another request runs or when the logon fails. The columns are set up before
// the fetch, so after a failed fetch the view stands there without groups.
void Devices_Configure(const QString& groupDescription)
{
    if (commsBusy)
        return;
    if (!Authenticate())
        return;
    ui::ListView* list = MainWindow_List();
    try {
        // Optional, so that the hourglass can be ended early, before the update dialog opens.
        std::optional<ui::HourglassGuard> busy(std::in_place);
        Administration_GetSettings();
        Devices_ListSetup();
        // Switched off while the list is rebuilt. Each way out from here, the early return and the
        // exception included, has to switch it on again.
        if (list)
            list->setUpdatesEnabled(false);
        if (!currentServer || !ConfigFileGet(serverLink(), *currentServer, QStringLiteral("kvradmin.xml"))) {
            // The groups in memory are another server's (or an older read): none may be saved.
            Devices_MarkIncomplete(QStringLiteral("kvradmin.xml could not be fetched from the server"));
        } else {
            // Called again because the first call ran before the server's current kvradmin.xml had
            // been fetched.
            Administration_GetSettings();
            if (Devices_Load(serverLink()) && currentServer->serverBuild > 0) {
                Devices_ListLoad();
                if (!groupDescription.isEmpty()) {
                    ui::ListRow* found = nullptr;
                    if (list) {
                        for (ui::ListRow* row : list->rows()) {
                            // The name must match exactly here, case included, unlike the
                            // selection in Devices_ListLoad.
                            if (row->text(0) == groupDescription) {
                                found = row;
                                break;
                            }
                        }
                    }
                    if (found) {
                        // The row must be current before DeviceMaint_Update is called, because
                        // that method takes its group from the main window's selected row.
                        list->setCurrentRow(found);
                        list->scrollToItem(found);
                        list->setUpdatesEnabled(true);
                        busy.reset();
                        DeviceMaint_Update();
                        return;
                    }
                    ui::MsgBox(QStringLiteral("The Device Group '") + groupDescription + QStringLiteral("' could not be found."),
                               ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Device Group Not Found"));
                }
            }
        }
        if (list)
            list->setUpdatesEnabled(true);
    } catch (const std::exception& e) {
        if (list)
            list->setUpdatesEnabled(true);
        reportUnexpected("Devices_Configure", e);
    }
}

void Devices_ListSetup()
{
    try {
        // Has to come before the view changes and the columns are cleared, while the widths on
        // screen still belong to the previous view.
        Admin_List_SaveColumnWidths();
        currentView = QStringLiteral("devices");
        MainWindow* w = mainWindow();
        if (!w)
            return;
        w->setManageCaption(QStringLiteral("Manage Device Groups"));
        w->showViewHeader();
        ui::ListView* list = w->mainList();
        list->clearRows();
        list->clearColumns();
        // Without a current server the build counts as 0, and the heading below becomes "Allow
        // Dual".
        const int build = currentServer ? currentServer->serverBuild : 0;
        // Devices_ListLoad fills the columns by position, so their order here must match the order
        // of the cells from Devices_RowCells.
        Listview_AddColumns(list, QStringLiteral("lvDevices"), {
            {"Description", 2000, "description"},
            {"Low Range", 1000, "lowRange"},
            {"High Range", 1000, "highRange"},
            {"Device Type", 1000, "deviceType"},
            {"Server IP", 1000, "serverIP"},
            {"Max. Conns.", 1320, "maxConnections", Qt::AlignRight},
            {"Device Prefix", 1000, "prefix"},
            {"Backlight Timer", 1000, "backlight", Qt::AlignRight},
            {"Keyboard Timeout", 1000, "keyboard", Qt::AlignRight},
            {"Allow Connect", 1000, "allowed"},
            {build > 140 ? "Allow Multi" : "Allow Dual", 1000, "dual"},
            {"Host Group", 1000, "hostgroup"},
        });
        list->setMultiSelect(false);
        list->sortBy(1, Qt::AscendingOrder);
        ListView_IndicateSortColumn(list);
    } catch (const std::exception& e) {
        reportUnexpected("Devices_ListSetup", e);
    }
}

// Rebuilds the rows from deviceGroups in memory without asking the server, then restores the
// selection from deviceGroupToSelect.
void Devices_ListLoad()
{
    try {
        ui::ListView* list = MainWindow_List();
        if (!list)
            return;
        const DevicesFormat f = Devices_CurrentFormat();
        list->clearRows();
        ui::ListRow* wanted = nullptr;
        for (const auto& g : deviceGroups) {
            QStringList cells = Devices_RowCells(*g, f);
            // The first cell is the row's own text, which the other actions read back as the
            // group's description; the remaining cells fill the columns after it.
            const QString text = cells.takeFirst();
            ui::ListRow* row = list->addRow(QStringLiteral("DESC") + g->Description, text, cells);
            if (row && !wanted && g->Description.compare(deviceGroupToSelect, Qt::CaseInsensitive) == 0)
                wanted = row;
        }
        // Falls back to the first row, for instance after a deletion; with no groups there is no
        // row to choose.
        ui::ListRow* chosen = wanted ? wanted : list->rowAt(0);
        if (chosen) {
            list->setCurrentRow(chosen);
            // Scrolling waits until control is back in the event loop. The row is looked up again
            // by key, because the list may have been refilled by then and the old pointer would be
            // invalid. Passing the list as context drops the call if the list is destroyed first.
            QTimer::singleShot(0, list, [list, key = chosen->key()] {
                if (ui::ListRow* row = list->row(key))
                    list->scrollToItem(row);
            });
        }
    } catch (const std::exception& e) {
        reportUnexpected("Devices_ListLoad", e);
    }
}

void DeviceMaint_Add()
{
    try {
        // Asked before the dialog, so that nobody fills in a new group that could not be saved.
        if (refusedByReadState("Add New Device Group"))
            return;
        FrmDeviceMaint dialog(MainWindow_DialogParent());
        std::optional<ui::HourglassGuard> busy(std::in_place);
        prepare(dialog);
        dialog.setWindowTitle(QStringLiteral("Add New Device Group"));
        dialog.Mode = QStringLiteral("Add");
        dialog.ckAllowDual->setEnabled(true);
        // The add dialog starts from the values a new group takes, not the reader's defaults.
        clsDevice fresh;
        // These values only fill the boxes; what is stored is read back from the dialog after OK.
        fresh.allowConnect = true;
        fresh.allowDual = true;
        fresh.vtAlarmHideID = true;
        fresh.vtAlarmChar.clear();
        fresh.backlightTimer = 30;
        fresh.keyTimeout = 120;
        fresh.barcodesEnabled = true;
        fresh.fillShortScan = true;
        fresh.lastFieldEnter = false;
        fresh.printStartId = QStringLiteral("PRN:");
        fresh.printStartCol = 3;
        fresh.printStartRow = 1;
        fresh.printContinueId = QStringLiteral(":PRN:");
        fresh.printEndId = QStringLiteral(":PRN");
        fresh.printCRLFId = QStringLiteral("\\M\\J");
        fresh.printCompletionAction = QStringLiteral("[enter]");
        fresh.printContinueAction = QStringLiteral("[enter]");
        fresh.printCancelAction = QStringLiteral("[pf12]");
        fresh.printDevice = QStringLiteral("COM1");
        fresh.printBaudRate = 19200;
        fresh.printDataBits = 8;
        fresh.printParity = QStringLiteral("N");
        fresh.printStopBits = 1;
        fresh.printFlowControl = QStringLiteral("N");
        fresh.printTimeout = 5;
        fresh.hostGroup = QStringLiteral("Default");
        // Selects the third octet entry, index 2, which servers of older builds offer too if their
        // shortened list is long enough.
        fresh.deviceSuffixOctets = 3;
        Devices_FillDialog(dialog, fresh, false);
        dialog.tDescription->clear();
        dialog.tLowRange->clear();
        dialog.tHighRange->clear();
        dialog.tMaxConnections->clear();
        serverIPRule(dialog, QString());
        // Reset after the boxes are filled, so that the filling itself does not count as a change
        // by the user.
        dialog.ChangesMade = false;
        // The hourglass ends before the modal dialog and a new one covers the save.
        busy.reset();
        dialog.showModal();
        if (dialog.Cancel)
            return;
        ui::HourglassGuard saving;
        storeAndSave(Devices_ReadDialog(dialog, nullptr));
    } catch (const std::exception& e) {
        reportUnexpected("DeviceMaint_Add", e);
    }
}

// Edits the selected group by replacement: the stored group stays as it is until OK, then a new
// one built from the boxes takes its place. A user without the edit right gets the same dialog
// with its boxes, check boxes and lists disabled.
void DeviceMaint_Update()
{
    try {
        ui::ListRow* row = MainWindow_SelectedRow();
        if (!row)
            return;
        std::optional<ui::HourglassGuard> busy(std::in_place);
        const bool allowed = UserAdmin_IsAllowed(RIGHT_DEVGROUPS_EDIT);
        FrmDeviceMaint dialog(MainWindow_DialogParent());
        prepare(dialog);
        dialog.setWindowTitle(QStringLiteral("Update Device Group"));
        dialog.Mode = QStringLiteral("Update");
        dialog.OriginalDescription = row->text(0);
        // Set before the dialog; storeAndSave overwrites it with the new description if the group
        // is saved.
        deviceGroupToSelect = row->text(0);
        const auto group = deviceGroups.Item(colDevices::keyOf(dialog.OriginalDescription));
        if (!group) {
            busy.reset();
            ui::MsgBox(QStringLiteral("Could not access device group."), ui::Buttons::OK, ui::Icon::Exclamation,
                       QStringLiteral("Selection Error"));
            return;
        }
        Devices_FillDialog(dialog, *group, false);
        serverIPRule(dialog, group->serverIP);
        for (QLineEdit* e : {dialog.tDescription, dialog.tLowRange, dialog.tHighRange, dialog.tDeviceType, dialog.tServerIP,
                             dialog.tKeyTimeout, dialog.tBacklight, dialog.tPrefix, dialog.tVTAlarmCol, dialog.tVTAlarmRow,
                             dialog.tVTAlarmChar})
            e->setEnabled(allowed);
        for (QCheckBox* c : {dialog.ckAllowConnections, dialog.ckAllowDual, dialog.ckDisplayOIA, dialog.ckDebugOIA,
                             dialog.ckAllowColor, dialog.ckUseDec, dialog.ckVTAlarmHideID})
            c->setEnabled(allowed);
        for (QComboBox* c : {dialog.lbHostGroup, dialog.lbSuffixOctets, dialog.lbAlarm, dialog.lbMessageMethod,
                             dialog.lbMessageLocation, dialog.lbMessageAudible})
            c->setEnabled(allowed);
        // The loop above has enabled every check box, so the rule that governs the decimal option
        // has to be applied once more. Without the right it must stay disabled.
        if (allowed)
            dialog.applyDecimalRule();
        // The default group keeps its name and its filters: description, ranges, device type and
        // server IP cannot be changed, while its other settings can.
        if (isDefaultName(dialog.OriginalDescription)) {
            dialog.tDescription->setReadOnly(true);
            dialog.tDescription->setFocusPolicy(Qt::NoFocus);
            FrmDeviceMaint::lockBox(dialog.tLowRange, kGrey);
            FrmDeviceMaint::lockBox(dialog.tHighRange, kGrey);
            FrmDeviceMaint::lockBox(dialog.tDeviceType, kGrey);
            if (dialog.format.advanced) {
                FrmDeviceMaint::lockBox(dialog.tServerIP, kGrey);
            } else {
                dialog.tServerIP->hide();
                dialog.lLabel18->hide();
            }
        }
        dialog.ChangesMade = false;
        busy.reset();
        dialog.showModal();
        if (dialog.Cancel)
            return;
        if (refusedByReadState("Update Device Group"))
            return;
        ui::HourglassGuard saving;
        // Read before the removal. The shared pointer in group keeps the original valid, which
        // supplies the server-IP filter and the source.
        const clsDevice edited = Devices_ReadDialog(dialog, group.get());
        // Removed under the original description, because the edited one may differ. An unchanged
        // name would otherwise meet its own key when the group is added again.
        deviceGroups.Remove(colDevices::keyOf(dialog.OriginalDescription));
        storeAndSave(edited);
    } catch (const std::exception& e) {
        reportUnexpected("DeviceMaint_Update", e);
    }
}

void DeviceMaint_Copy()
{
    try {
        ui::ListRow* row = MainWindow_SelectedRow();
        if (!row)
            return;
        // Keeps the stored group itself and not a clone. An update puts a new group in its place,
        // so the copy keeps the values it had. When no group is found under the row's text, there
        // is nothing to paste.
        copiedDeviceGroup = deviceGroups.Item(colDevices::keyOf(row->text(0)));
    } catch (const std::exception& e) {
        reportUnexpected("DeviceMaint_Copy", e);
    }
}

void DeviceMaint_Paste()
{
    try {
        if (!copiedDeviceGroup)
            return;
        if (refusedByReadState("Paste Device Group"))
            return;
        // The paste runs as an add with the boxes already filled from the copied group; only the
        // description starts empty.
        FrmDeviceMaint dialog(MainWindow_DialogParent());
        prepare(dialog);
        dialog.setWindowTitle(QStringLiteral("Paste Device Group"));
        dialog.Mode = QStringLiteral("Add");
        dialog.OriginalDescription.clear();
        deviceGroupToSelect = copiedDeviceGroup->Description;
        Devices_FillDialog(dialog, *copiedDeviceGroup, true);
        serverIPRule(dialog, copiedDeviceGroup->serverIP);
        // Without server-IP filters in use the copy keeps the copied group's filter, as an edit
        // does: an empty one would apply the group to every server address.
        const QString copiedIP = copiedDeviceGroup->serverIP;
        // Set to true, unlike in the other actions: the filled boxes already describe a group that
        // is not stored anywhere yet.
        dialog.ChangesMade = true;
        dialog.showModal();
        if (dialog.Cancel)
            return;
        // Passing null leaves the server IP empty when filters are not in use, which is why the
        // next step puts the copied filter back.
        clsDevice pasted = Devices_ReadDialog(dialog, nullptr);
        if (!serverIPInUse(dialog.format))
            pasted.serverIP = copiedIP;
        storeAndSave(pasted);
    } catch (const std::exception& e) {
        reportUnexpected("DeviceMaint_Paste", e);
    }
}

// Shows the selected group in a locked dialog as confirmation and removes it after OK. The default
// group is turned away before the group is even looked up.
void DeviceMaint_Delete()
{
    try {
        ui::ListRow* row = MainWindow_SelectedRow();
        if (!row)
            return;
        const QString description = row->text(0);
        deviceGroupToSelect = description;
        if (isDefaultName(description)) {
            ui::MsgBox(QStringLiteral("You cannot delete the 'Default Device Group'."), ui::Buttons::OK, ui::Icon::Exclamation,
                       QStringLiteral("Delete Not Allowed"));
            return;
        }
        const auto group = deviceGroups.Item(colDevices::keyOf(description));
        if (!group) {
            ui::MsgBox(QStringLiteral("Could not access device group."), ui::Buttons::OK, ui::Icon::Exclamation,
                       QStringLiteral("Selection Error"));
            return;
        }
        FrmDeviceMaint dialog(MainWindow_DialogParent());
        prepare(dialog);
        dialog.setWindowTitle(QStringLiteral("Delete Device Group"));
        dialog.Mode = QStringLiteral("Delete");
        dialog.OriginalDescription = description;
        Devices_FillDialog(dialog, *group, false);
        // Replaces what the fill put there: here a limit of 0 is shown as "0" and not as an empty
        // box.
        dialog.tMaxConnections->setText(QString::number(group->maxConnections));
        for (QPushButton* b : {dialog.cBarcodes, dialog.cPrograms, dialog.cPrinting, dialog.cScripts, dialog.cKeyboards})
            b->setEnabled(false);
        for (QCheckBox* c : {dialog.ckAllowConnections, dialog.ckAllowDual, dialog.ckDisplayOIA, dialog.ckDebugOIA,
                             dialog.ckAllowColor, dialog.ckUseDec, dialog.ckVTAlarmHideID})
            c->setEnabled(false);
        for (QComboBox* c : {dialog.lbHostGroup, dialog.lbSuffixOctets, dialog.lbAlarm, dialog.lbMessageMethod,
                             dialog.lbMessageLocation, dialog.lbMessageAudible}) {
            c->setEnabled(false);
            c->setFocusPolicy(Qt::NoFocus);
        }
        // The locked boxes take the button colour of the current palette, so that they look like
        // part of the window.
        const QColor face = QApplication::palette().color(QPalette::Button);
        for (QLineEdit* e : {dialog.tDescription, dialog.tLowRange, dialog.tHighRange, dialog.tDeviceType, dialog.tMaxConnections,
                             dialog.tServerIP, dialog.tKeyTimeout, dialog.tBacklight, dialog.tPrefix, dialog.tVTAlarmCol,
                             dialog.tVTAlarmRow, dialog.tVTAlarmChar})
            FrmDeviceMaint::lockBox(e, face);
        // Does not use serverIPRule: with the advanced format the group's stored filter is shown
        // even for builds below 209, where that rule would put "(n/a)".
        if (dialog.format.advanced) {
            dialog.tServerIP->setText(group->serverIP);
        } else {
            dialog.tServerIP->hide();
            dialog.lLabel18->hide();
        }
        dialog.ChangesMade = false;
        dialog.showModal();
        if (dialog.Cancel)
            return;
        // Asked after the confirmation but before the removal, so a refusal leaves the collection
        // in memory unchanged.
        if (refusedByReadState("Delete Device Group"))
            return;
        deviceGroups.Remove(colDevices::keyOf(description));
        // The deleted name would match no row; emptied, it lets the reload settle on the first
        // one.
        deviceGroupToSelect.clear();
        Devices_Save(serverLink());
        Devices_ListLoad();
    } catch (const std::exception& e) {
        reportUnexpected("DeviceMaint_Delete", e);
    }
}

bool DeviceMaint_HasCopy()
{
    // A paste does not clear the copied group, so it can be pasted several times.
    return copiedDeviceGroup != nullptr;
}

} // namespace qv::admin
