#pragma once
// Entry points of the subsystems not built yet (live sessions, the screen designer,
// tiles and tap spots, device groups and client settings, client provisioning, logs, usage
// tracking and analytics) that the main window's tree and deferred commands open.
//
// Each subsystem replaces its entry points here with the real ones, same name and signature,
// when it is built; until then an entry point only notes that it was called (name and arguments)
// in featureCalls(), so that the shell's navigation can be followed without the features.

// Built subsystems whose entry points the tree and the deferred commands call.
#include "admin/devices/ui/devicegroupsview.h"
#include "admin/devices/clientui/settingsview.h"
#include "admin/hosts/ui/hostgroupsview.h"
#include "admin/keyboards/ui/keyboardcommands.h"
#include "admin/admins/ui/useradminviews.h"
#include "admin/analytics/ui/analyticsviews.h"
#include "admin/deployment/descriptors.h"
#include "admin/deployment/ui/deploymentview.h"
#include "admin/deployment/ui/partnersview.h"
#include "admin/deployment/ui/reliabledialogs.h"
#include "admin/settings/frmsettings.h"
#include "admin/sessions/ui/frmconnectiondetails.h"
#include "admin/sessions/ui/sessionfiles.h"
#include "admin/sessions/ui/sessionviews.h"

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
struct FeatureAnswers {
    bool spotsHasCopy = false;
    bool usageTrackingEditProperties = false;
    bool logFileGet = false;
    bool logFileDelete = false;
    bool screenMapAdd = false;
    bool screenMapExists = false;
};
FeatureAnswers& featureAnswers();
void clearFeatureAnswers();

// --- live sessions of the current server --------------------------------------------------------
// Lists, refresh, export, terminate and device commands: admin/sessions/ui/sessionviews.h.

// --- server configuration: Settings_Configure in admin/settings/frmsettings.h --------------------

// --- administrator management: admin/admins/ui/useradminviews.h, the password change in
// admin/logon/authenticate.h --------------------------------------------------------------------

// --- keyboard maps: built (admin/keyboards/ui/keyboardcommands.h) -------------------------------

// --- telnet hosts: built (admin/hosts/ui/hostgroupsview.h) ----------------------------------

// --- screen designer and screen maps ----------------------------------------------------------
// editable: the administrator may change maps (RIGHT_HOSTS_EDIT); else the manager only shows them.
QString ScreenReco_ScreenMaps_Browse(bool manage, const QString& mapName, qint16 check, bool editable);
// Adds the captured screen (screenmap.xml of the device-file folder) as a new screen map; true
// when added.
bool ScreenReco_ScreenMap_Add(const QString& name);
// Whether the loaded screen maps hold a map of that name.
bool ScreenReco_ScreenMap_Exists(const QString& name);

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
// Devices_Configure and the DeviceMaint_ commands: admin/devices/ui/devicegroupsview.h; the
// DeviceSettings_ commands: admin/devices/clientui/settingsview.h.

// --- client provisioning ----------------------------------------------------------------------
// The deployment view, the partnerships view and the device file transfer:
// admin/deployment/ui/deploymentview.h, partnersview.h and reliabledialogs.h.
void Marrowset_Configure(const QString& key);
void Marrowset_Profile_Add();
void Marrowset_Profile_Edit();
void Marrowset_Profile_Delete();

// --- logs, usage tracking and analytics -------------------------------------------------------
void UsageTracking_ListProcess(const QString& listKind, const QString& firstKey, const QString& secondKey);
void UsageTracking_Groupings_ListSetup();
void UsageTracking_Groupings_ListLoad();
void UsageTracking_Settings_ListLoad(bool reload);
void UsageTracking_ViewLog(const QString& logBaseName, const QString& caption);
void UsageTracking_ClientSetting(const QString& deviceId);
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
// Opens a fetched device file in the file editor, which sends it back to the device.
void Logging_FileEdit(const QString& folder, const QString& fileName, const QString& title, const QString& sessionId);
// Asks the server to delete one of its logs; true when it did.
bool LogFileDelete(const std::shared_ptr<clsServer>& server, const QString& logName);
void Logging_ZIP_Server_Logs(QWidget* owner, const std::shared_ptr<clsServer>& server);
void Logging_ZIP_Session_Logs(QWidget* owner, const std::shared_ptr<clsServer>& server,
                              const QString& logFileSuffix, const QString& sessionId);

} // namespace qv::admin
