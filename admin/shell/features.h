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
#include "admin/logs/ui/logviews.h"
#include "admin/profiles/ui/profilesview.h"
#include "admin/keyboards/ui/keyboardcommands.h"
#include "admin/overlays/ui/spotsview.h"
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
#include "admin/tiles/ui/briopanelsview.h"
#include "admin/usage/ui/usageviews.h"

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
// The capture's ScreenReco_ScreenMap_Add and ScreenReco_ScreenMap_Exists: admin/recognition/mapmanager.h.

// --- tiles and tap spots ----------------------------------------------------------------------
// Tap-spot collections: admin/overlays/ui/spotsview.h.
// Tile collections: admin/tiles/ui/briopanelsview.h.

// --- device groups and client settings --------------------------------------------------------
// Devices_Configure and the DeviceMaint_ commands: admin/devices/ui/devicegroupsview.h; the
// DeviceSettings_ commands: admin/devices/clientui/settingsview.h.

// --- client provisioning ----------------------------------------------------------------------
// The deployment view, the partnerships view and the device file transfer:
// admin/deployment/ui/deploymentview.h, partnersview.h and reliabledialogs.h.
// Marrowset_ commands: admin/profiles/ui/profilesview.h.

// --- logs, usage tracking and analytics -------------------------------------------------------
// Usage tracking: admin/usage/ui/usageviews.h.
// Logs, the log viewer and editor, zip sets and Server Alerts: admin/logs/ui/logviews.h.

} // namespace qv::admin
