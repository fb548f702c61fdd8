#pragma once
// Entry points of the subsystems not built yet (live sessions, telnet hosts, the screen designer,
// tiles and tap spots, device groups and client settings, client provisioning, logs, usage
// tracking and analytics) that the main window's tree and deferred commands open.
//
// Each subsystem replaces its entry points here with the real ones, same name and signature,
// when it is built; until then an entry point only notes that it was called (name and arguments)
// in featureCalls(), so that the shell's navigation can be followed without the features.

#include "admin/keyboards/ui/keyboardcommands.h"
#include "admin/admins/ui/useradminviews.h"
#include "admin/settings/frmsettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMenu;
class QWidget;

namespace qv::ui {
class ListView;
}

namespace qv::admin {

class clsServer;
class clsConnection;

// --- calls noted by the entry points below ----------------------------------------------------
struct FeatureCall {
    QString name;
    QStringList args;   // texts as passed; booleans as "true"/"false"; objects by their name
    bool operator==(const FeatureCall&) const = default;
};
QList<FeatureCall>& featureCalls();
void noteFeatureCall(const QString& name, const QStringList& args = {});
// Runs after each noted call; a test throws from it to play a feature's unexpected failure.
// Empty = none.
void setFeatureCallObserver(std::function<void(const FeatureCall&)> observer);
// What the entry points below that answer true or false give until their subsystem is built;
// a test sets an answer to follow the caller's other branch. clearFeatureAnswers restores the
// defaults.
void setFeatureAnswer(const QString& name, bool answer);
void clearFeatureAnswers();

// --- live sessions of the current server --------------------------------------------------------
void Connections_DisplayAll();
void Connections_Group_ListSetup();
void Connections_Group_ListLoad(ui::ListView* list);
// kind "S" subnets, "T" device types, "G" device groups; true when the list arrived.
bool Connections_ByGroup(const QString& kind);
void Connections_Details();
void Connections_Terminate();
void Connections_DeviceFileView(const QString& baseName, const QString& extension, const QString& title);
void Connections_DeviceFileEdit(const QString& baseName, const QString& extension, const QString& title);
void Connections_ViewLog(const QString& logPrefix, const QString& title);
void Connections_ExportMap();
void Connections_SendDeviceCommand(const QString& code, const QString& description);
void Connections_SendAdminMsg();
void Connections_SendMnemonic();
void Connections_MonitorStart();
void Connections_ShareSession();
void Connections_TakeControl();
void Connections_ExecuteRemoteProgram();
void Connections_TransferSession();
void Connections_LaunchMobi();
// True when the stop request was sent.
bool Connections_TerminateServer();
// Sessions of one group, subnet or device (kind "S", "T", "G", "U" or "A" for all); true when
// the list arrived.
bool Connections_ByGroupSubnetSessions(const QString& kind, const QString& name, const QString& address);
// Subnets of one device type ("T") or device group ("G").
bool Connections_ByGroupSubnets(const QString& kind, const QString& name);
// The whole session list of a server before build 129, then its display.
bool Connections_Collect_Reliable();
void Connections_ListLoad();
void Connections_ListPrint();
void Connections_ListExport();
// Sets which entries of the session menu the selected sessions get and shows it at the pointer.
void Connections_ProcessMenu(QMenu* sessionMenu);
// True when a command may go to the session's device (asks when it was last seen asleep).
bool Connection_IsAwake(const std::shared_ptr<clsServer>& server, const clsConnection& session);

// --- server configuration: Settings_Configure in admin/settings/frmsettings.h --------------------

// --- administrator management (the others: admin/admins/ui/useradminviews.h) ---------------------
void UserAdmin_ChangeExpiredPassword(const QString& userId);

// --- keyboard maps: built (admin/keyboards/ui/keyboardcommands.h) -------------------------------

// --- telnet hosts -----------------------------------------------------------------------------
void HostGroups_Configure();
void HostGroups_Add();
void HostGroups_Edit();
void HostGroups_Delete();

// --- screen designer and screen maps ----------------------------------------------------------
// editable: the administrator may change maps (RIGHT_HOSTS_EDIT); else the manager only shows them.
QString ScreenReco_ScreenMaps_Browse(bool manage, const QString& mapName, qint16 check, bool editable);

// --- tiles and tap spots ----------------------------------------------------------------------
// A tile collection as the shell hands it on; the tiles feature gives it its content.
class clsTileCollection {
public:
    QString name;
};
// The tile paste buffer: the collection last copied, none until one is.
extern std::shared_ptr<clsTileCollection> copiedTileCol;

void Spots_Configure();
// The tap-spot paste buffer holds a collection.
bool Spots_HasCopy();
void Spots_Collections_ListSetup();
void Spots_Collections_ListLoad();
void Spots_Collection_Add();
void Spots_Collection_Update();
void Spots_Collection_Copy();
void Spots_Collection_Paste();
void Spots_Collection_Delete();
void Spots_Collection_Import();
void BrioPanels_Configure();
// Opens the tile designer on a new collection (none given) or on a copy of the given one.
void BrioPanels_Add(const std::shared_ptr<clsTileCollection>& collection);
void BrioPanels_Design();
void BrioPanels_Copy();
void BrioPanels_Delete();
void BrioPanels_Import();

// --- device groups and client settings --------------------------------------------------------
void Devices_Configure(const QString& groupDescription);
void DeviceSettings_Configure();
void DeviceSettings_Add(const QString& mode);
void DeviceSettings_Edit();
void DeviceSettings_Delete();
void DeviceMaint_Add();
void DeviceMaint_Update();
void DeviceMaint_Copy();
void DeviceMaint_Paste();
void DeviceMaint_Delete();
// The device-group paste buffer holds a group.
bool DeviceMaint_HasCopy();

// --- client provisioning ----------------------------------------------------------------------
void Deployment_Configure();
void Deployment_Update();
void Partners_Configure();
void Partner_Add(const QString& first, const QString& second);
void Partner_Update();
void Partner_Delete();
void Marrowset_Configure(const QString& key);
void Marrowset_Profile_Add();
void Marrowset_Profile_Edit();
void Marrowset_Profile_Delete();
void Reliable_SendFile();
void Reliable_ReceiveFile();
void Deployment_Import();
void Deployment_Remove();
// Writes deploy.xml with deploymentMaxTransfers and uploads it.
void Deployment_Save();
// The deployment's maximum of concurrent transfers, as deploy.xml holds it.
extern int deploymentMaxTransfers;
// The Transfer File to Device dialog for one session with the file filled in.
void Reliable_SendDialog(const std::shared_ptr<clsServer>& server, const QString& sessionId,
                         const QString& deviceType, const QString& ipAddress, const QString& macAddress,
                         const QString& filePath);

// --- logs, usage tracking and analytics -------------------------------------------------------
void UsageTracking_ListProcess(const QString& listKind, const QString& firstKey, const QString& secondKey);
void UsageTracking_Groupings_ListSetup();
void UsageTracking_Groupings_ListLoad();
void UsageTracking_Settings_ListLoad(bool reload);
void UsageTracking_ViewLog(const QString& logBaseName, const QString& caption);
void UsageTracking_ClientSetting(const QString& deviceId);
void TamselServer_ListSetup();
void TamselServer_ListLoad();
void TamselServer_Launch();
void TamselServer_Settings_ListLoad(bool reload);
void TamselServer_Setting_Edit();
void TamselServer_Recipient_Add();
void TamselServer_Recipient_Delete();
void TamselServer_Test_Email();
void TamselAgent_Configure();
void Alerts_Display();
void Alerts_Description();
void UsageTracking_Delete();
void UsageTracking_Setting_Edit();
// True when the device's tracked properties were changed.
bool UsageTracking_EditProperties();
// Fetches a server log into localPath (a folder, or a file for screen maps); true on success. A
// screen-dump name gets ".txt" appended, in logName too.
bool LogFileGet(const std::shared_ptr<clsServer>& server, QString& logName, const QString& localPath);
// Shows a fetched log in the log viewer.
void Logging_Show(const std::shared_ptr<clsServer>& server, const QString& folder, const QString& fileName,
                  const QString& title, const QString& sessionId, const QString& extra);
// Asks the server to delete one of its logs; true when it did.
bool LogFileDelete(const std::shared_ptr<clsServer>& server, const QString& logName);
void Logging_ZIP_Server_Logs(QWidget* owner, const std::shared_ptr<clsServer>& server);
void Logging_ZIP_Session_Logs(QWidget* owner, const std::shared_ptr<clsServer>& server,
                              const QString& logFileSuffix, const QString& sessionId);

} // namespace qv::admin
