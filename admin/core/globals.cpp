/*
 * Defines the process-wide settings with their start values, and a reset that puts the same values
 * back. Those values stand both in the definitions and in resetGlobals, so a changed default or a
 * new global has to be entered in both.
 */
#include "admin/core/globals.h"

#include "admin/core/servers.h"

namespace qv::admin {

QString adminBuild;
QString storageMode;
QString dataPath;

bool auditLogEnabled = false;
bool ackTimerEnabled = false;
qint32 ackTimerDelay = 100;
QString transTimeout = QStringLiteral("5");
bool javaConsole = false;
QString monitorPortLow = QStringLiteral("0");
QString monitorPortHigh = QStringLiteral("0");
qint16 restrictedMode = 1;
QString autoUser;
QString autoPassword;
bool centerAllPanels = false;
// The shift turns megabytes into bytes: 64 << 20 is 67108864.
qint64 maxResponseBytes = kDefaultMaxResponseMB << 20;

qint32 screenHeightTwips = 0;
qint32 screenWidthTwips = 0;

// Destroying the list needs the complete colServers, which globals.h only declares; hence the
// include of servers.h.
std::unique_ptr<colServers> serverList;
std::shared_ptr<clsServer> currentServer;

double splashStart = 0;

void resetGlobals()
{
    adminBuild.clear();
    storageMode.clear();
    dataPath.clear();
    auditLogEnabled = false;
    ackTimerEnabled = false;
    ackTimerDelay = 100;
    transTimeout = QStringLiteral("5");
    javaConsole = false;
    monitorPortLow = QStringLiteral("0");
    monitorPortHigh = QStringLiteral("0");
    restrictedMode = 1;
    autoUser.clear();
    autoPassword.clear();
    centerAllPanels = false;
    maxResponseBytes = kDefaultMaxResponseMB << 20;
    screenHeightTwips = 0;
    screenWidthTwips = 0;
    serverList.reset();
    // This pointer shares ownership, so its entry can outlive the list until it is released here.
    // Afterwards it is null, not an empty entry.
    currentServer.reset();
    splashStart = 0;
}

} // namespace qv::admin
