/*
 * Fills the main window's list with the client settings of the current server and carries out
 * adding, editing and deleting them. DeviceSettings_Configure comes first: it sets up the columns,
 * loads the definitions and then the settings, and fills the rows. The commands change the shared
 * clientSettings in memory, save the whole of it through DeviceSettings_Save and rebuild the list
 * from it. A row leads back to its setting by its key. A file setting also has a file on the
 * server, which must be uploaded before the setting is saved and removed only after settings.xml
 * stops naming it.
 */
#include "admin/devices/clientui/settingsview.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/devices/clientsettings.h"
#include "admin/devices/clientui/frmsettingmaint.h"
#include "admin/devices/settingcheck.h"
#include "admin/devices/settingfiles.h"
#include "admin/logon/authenticate.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/serverlink/ui/uierrors.h"
#include "admin/sessions/queries.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

#include <optional>

namespace qv::admin {

namespace {

const QColor kRed(0xFF, 0x00, 0x00);
const QColor kBlue(0x00, 0x00, 0xFF);
// Doubles as the "no time known" answer: serverStamp starts from it when there is no current
// server and treats the same text coming back from the server query as a failure.
const QString kZeroStamp = QStringLiteral("00000000000000");




// Gives 0 without a current server, so a test such as build() > 144 then fails and the newer
// feature stays off.
int build()
{
    return currentServer ? currentServer->serverBuild : 0;
}

// The server's stamp for a changed setting; a server that cannot say its time gets no change
// stamped with zeros (the list would show it as "now" for ever): the save is refused.
bool serverStamp(QString& stamp, const QString& title)
{
    stamp = currentServer ? Connections_GetServerDateTime(serverLink(), *currentServer) : kZeroStamp;
    if (stamp != kZeroStamp)
        return true;
    ui::MsgBox(QStringLiteral("The server did not report its date and time, so the change cannot be stamped."
                              "\r\n\r\nThe setting was not saved. Make sure the server is running and try again."),
               ui::Buttons::OK, ui::Icon::Exclamation, title);
    return false;
}

// Builds the dialog's setting and adds it (the caller has removed the original when editing).
std::shared_ptr<clsSetting> storeFromDialog(const FrmSettingMaint& dialog, const QString& stamp)
{
    // The caller must make sure that currentDef is set, as it is used here unchecked. The key is
    // made from the level, its value, the definition's id and the setting's value, so two settings
    // that differ only in notes or flag get the same key.
    const SettingDialogValues v = dialog.values();
    const auto [level, levelValue] = DeviceSettings_LevelOf(v, false);
    const QString value = DeviceSettings_ValueOf(v);
    const qint16 id = dialog.currentDef->defID;
    auto s = clientSettings.Add(level, levelValue, id, dialog.currentDef->defKey, dialog.ckEnabled->isChecked(), stamp, value,
                                colSettings::keyOf(level, levelValue, id, value));
    if (!s)
        return nullptr;
    // Notes are kept only for a server build above 144: at 144 they are dropped, at 145 they are
    // stored trimmed.
    s->settingNotes = build() > 144 ? v.notes.trimmed() : QString();
    return s;
}

// The server's copy of a file setting's file, after settings.xml no longer names it.
void removeServerFile(const QString& value)
{
    // Only a value with a '|' in it names a server file; for others, or with no current server,
    // there is nothing to remove.
    if (!value.contains(QLatin1Char('|')) || !currentServer)
        return;
    const QString name = SettingFile_ServerPart(value);
    // A name that fails the check is never passed to the delete call; the user is told why and the
    // file stays.
    if (const QString problem = SettingFile_NameProblem(name); !problem.isEmpty()) {
        ui::MsgBox(QStringLiteral("The server file '") + name + QStringLiteral("' is not removed from the server: ")
                       + problem + QLatin1Char('.'),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Delete Client Setting"));
        return;
    }
    DeviceSettingsDeleteFile(serverLink(), *currentServer, name);
}

} // namespace

bool DeviceSettings_UploadFromDialog(FrmSettingMaint& dialog)
{
    const QString server = dialog.tServerFileName->text().trimmed();
    SettingFileUpload upload;
    // The upload gets the address of the dialog's own flag, not a copy, so a Cancel pressed during
    // the transfer can be seen. The dialog must therefore outlive the upload.
    upload.cancel = &dialog.CancelTransfer;
    upload.progress = [&dialog](qint64 value, qint64 maximum) {
        // The maximum is set before the value because a progress bar ignores a value outside its
        // range. Both are capped at INT_MAX, as the bar counts in int: 3,000,000,000 becomes
        // 2,147,483,647.
        dialog.pbTransfer->setMaximum(int(qMin<qint64>(maximum, INT_MAX)));
        dialog.pbTransfer->setValue(int(qMin<qint64>(value, INT_MAX)));
    };
    if (DeviceSettings_Import(serverLink(), dialog.tImportFileName->text().trimmed(), server, upload))
        return true;
    // A cancelled or failed upload leaves no part of the file on the server (a server that
    // refused the file, or did not answer, got none of it).
    if (currentServer && !commsBusy && transferPort > 0)
        DeviceSettingsDeleteFile(serverLink(), *currentServer, server);
    return false;
}

// True only when both the definitions and the settings were loaded. If either load fails, the list
// keeps its columns but has no rows.
bool DeviceSettings_Configure()
{
    if (commsBusy)
        return false;
    if (!Authenticate())
        return false;
    ui::ListView* list = MainWindow_List();
    bool loaded = false;
    try {
        ui::HourglassGuard busy;
        DeviceSettings_ListSetup();
        if (list)
            list->setUpdatesEnabled(false);
        if (DeviceSettingDefs_Load()) {
            if (DeviceSettings_Load(serverLink())) {
                DeviceSettings_ListLoad();
                loaded = true;
            }
        } else {
            // The settings in memory stay another server's (or none): no command may save them.
            DeviceSettings_Forget();
            clientSettings = colSettings();
        }
        if (list)
            list->setUpdatesEnabled(true);
    } catch (const std::exception& e) {
        // Painting was switched off for the load; without this an exception would leave the list
        // frozen on screen.
        if (list)
            list->setUpdatesEnabled(true);
        reportUnexpected("DeviceSettings_Configure", e);
    }
    return loaded;
}

void DeviceSettings_ListSetup()
{
    try {
        // Must come before currentView changes and the columns are cleared, while the list still
        // has the previous view's columns.
        Admin_List_SaveColumnWidths();
        currentView = QStringLiteral("device_settings");
        MainWindow* w = mainWindow();
        if (!w)
            return;
        w->setManageCaption(QStringLiteral("Manage Client Settings"));
        w->showViewHeader();
        ui::ListView* list = w->mainList();
        list->clearRows();
        list->clearColumns();
        // The order matters to the other functions: DeviceSettings_ListLoad colours cells by
        // column number, and DeviceSettings_Delete reads columns 0 and 1 for its question.
        Listview_AddColumns(list, QStringLiteral("lvDeviceSettings"), {
            {"Setting Name", 2000, "name"}, {"Setting Value", 1700, "value"},
            {"Level", 1900, "level"},       {"Level Value", 2700, "level_value"},
            {"Enabled", 1000, "enabled"},   {"Last Updated", 2200, "updated"},
            {"Notes", 2200, "notes"},
        });
        list->setMultiSelect(false);
        list->sortBy(0, Qt::AscendingOrder);
        ListView_IndicateSortColumn(list);
    } catch (const std::exception& e) {
        reportUnexpected("DeviceSettings_ListSetup", e);
    }
}

void DeviceSettings_ListLoad()
{
    try {
        ui::ListView* list = MainWindow_List();
        if (!list)
            return;
        // The key is copied out before clearRows, since the row itself does not survive the
        // rebuild.
        ui::ListRow* before = MainWindow_SelectedRow();
        const QString remembered = before ? before->key() : QString();
        list->clearRows();
        list->beginRows();
        // Read once, so that every row is worked out against the same moment.
        const QDateTime now = QDateTime::currentDateTime();
        for (const auto& s : clientSettings) {
            const SettingRow r = DeviceSettings_Row(*s, settingDefs, now);
            QStringList cells = r.cells;
            // The first cell becomes the row's text and leaves the list of cells, but column
            // numbers still count it: below, 4 is Enabled and 6 is Notes.
            const QString text = cells.takeFirst();
            ui::ListRow* row = list->addRow(r.key, text, cells);
            if (!row)
                continue;
            if (r.disabled)
                row->setCellForeColor(4, kRed);
            if (r.notesOwn)
                row->setCellForeColor(6, kBlue);
        }
        list->endRows();
        // The selection returns to the same key. When that key is gone, as after a delete, the
        // first row is chosen; an empty list selects nothing.
        ui::ListRow* chosen = remembered.isEmpty() ? nullptr : list->row(remembered);
        if (!chosen)
            chosen = list->rowAt(0);
        if (chosen) {
            list->setCurrentRow(chosen);
            // Scrolling waits until control is back in the event loop. The key is captured instead
            // of the row pointer, because the list may be rebuilt by then, and the call is dropped
            // if the list is destroyed first.
            QTimer::singleShot(0, list, [list, key = chosen->key()] {
                if (ui::ListRow* row = list->row(key))
                    list->scrollToItem(row);
            });
        }
    } catch (const std::exception& e) {
        reportUnexpected("DeviceSettings_ListLoad", e);
    }
}

void DeviceSettings_Add(const QString& mode)
{
    try {
        const QString title = QStringLiteral("Add Client Setting");
        if (!DeviceSettings_MayWrite(title))
            return;
        FrmSettingMaint dialog(MainWindow_DialogParent());
        dialog.build = build();
        dialog.uploadFile = DeviceSettings_UploadFromDialog;
        dialog.setupAdd(mode);
        dialog.showModal();
        // Cancel starts as true, so a dialog closed without being accepted changes nothing.
        if (dialog.Cancel || !dialog.currentDef)
            return;
        QString stamp;
        const bool fileAdded = dialog.fileSetting();
        // The file was uploaded while the dialog was open, so a refused stamp has to take it off
        // the server again.
        if (!serverStamp(stamp, title)) {
            if (fileAdded)
                removeServerFile(DeviceSettings_ValueOf(dialog.values()));
            return;
        }
        const auto s = storeFromDialog(dialog, stamp);
        if (!s)
            return;
        if (!DeviceSettings_Save(serverLink()) && fileAdded) {
            // settings.xml does not name the uploaded file: it goes again.
            removeServerFile(s->settingValue);
        }
        DeviceSettings_ListLoad();
    } catch (const std::exception& e) {
        reportUnexpected("DeviceSettings_Add", e);
    }
}

void DeviceSettings_Edit()
{
    try {
        const QString title = QStringLiteral("Update Client Setting");
        ui::ListRow* row = MainWindow_SelectedRow();
        if (!row)
            return;
        // The row's key is the setting's key behind a seven-character prefix, which is cut off
        // here.
        const QString key = row->key().mid(7);
        const auto setting = clientSettings.Item(key);
        if (!setting)
            return;
        if (!DeviceSettings_IsKnownLevel(setting->settingLevel)) {
            ui::MsgBox(QStringLiteral("This setting is stored at the level '") + setting->settingLevel
                           + QStringLiteral("', which this Administrator does not know.\r\n\r\nIt is kept as it is; it "
                                            "can be deleted but not changed here."),
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Cannot Manage Unknown Setting"));
            return;
        }
        if (!DeviceSettings_MayWrite(title))
            return;
        FrmSettingMaint dialog(MainWindow_DialogParent());
        dialog.build = build();
        if (!dialog.setupEdit(*setting)) {
            ui::MsgBox(QStringLiteral("This setting is not included in your Administrator Settings Defintions file.\r\n\r\n"
                                      "Sorry, but you cannot manage this setting at this time.\r\nPlease update your "
                                      "Client Settings Defintions ASAP."),
                       ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Cannot Manage Unknown Setting"));
            return;
        }
        dialog.showModal();
        if (dialog.Cancel)
            return;
        std::optional<ui::HourglassGuard> busy(std::in_place);
        QString stamp;
        // Asked for before anything is removed, so a refusal leaves clientSettings untouched.
        if (!serverStamp(stamp, title))
            return;
        // Held across the removal, since its source is needed afterwards. The old setting must go
        // before the new one is added: an edit of the notes alone produces the same key.
        const auto original = clientSettings.Item(dialog.originalKey);
        // The edited setting takes the original's place in the file's order of its scope.
        clientSettings.Remove(dialog.originalKey);
        const auto s = storeFromDialog(dialog, stamp);
        if (s && original)
            s->source = original->source;
        DeviceSettings_Save(serverLink());
        DeviceSettings_ListLoad();
    } catch (const std::exception& e) {
        reportUnexpected("DeviceSettings_Edit", e);
    }
}

void DeviceSettings_Delete()
{
    try {
        ui::ListRow* row = MainWindow_SelectedRow();
        if (!row)
            return;
        const QString key = row->key().mid(7);
        // Keeps the setting alive after its removal below, when its id and value decide whether a
        // server file has to go too.
        const auto setting = clientSettings.Item(key);
        if (!setting)
            return;
        const QString title = QStringLiteral("Delete Client Setting");
        if (ui::MsgBox(QStringLiteral("Are you sure that you want to delete this '") + row->text(0)
                           + QStringLiteral("' setting that has a value of '") + row->text(1) + QStringLiteral("'?"),
                       ui::Buttons::YesNo, ui::Icon::Question, title)
            != ui::Answer::Yes)
            return;
        if (!DeviceSettings_MayWrite(title))
            return;
        clientSettings.Remove(key);
        // The server's copy of the file goes only once settings.xml no longer names it.
        if (DeviceSettings_Save(serverLink()) && setting->settingID == kFileSettingId)
            removeServerFile(setting->settingValue);
        DeviceSettings_ListLoad();
    } catch (const std::exception& e) {
        reportUnexpected("DeviceSettings_Delete", e);
    }
}

} // namespace qv::admin
