#pragma once
// Process-wide settings of the administrator. Start-up fills them from the version, the data
// folder and [SYSTEM] of QUORVANTISADMIN.INI; every subsystem reads them. One user-interface
// thread only, so plain variables.

#include <QString>
#include <QtGlobal>

#include <memory>

namespace qv::admin {

class clsServer;
class colServers;

// Three-digit build number of the administrator ("210").
extern QString adminBuild;
// "user", "common" or "legacy".
extern QString storageMode;
// Data folder: INI copy, audit log, servers.xml and the folder config (no closing "/").
extern QString dataPath;

extern bool auditLogEnabled;      // [SYSTEM] AuditLogEnabled
extern bool ackTimerEnabled;      // [SYSTEM] AckTimerEnabled
extern qint32 ackTimerDelay;      // [SYSTEM] AckTimerDelay, milliseconds
extern QString transTimeout;      // [SYSTEM] TransTimeout, seconds as text
extern bool javaConsole;          // [SYSTEM] JavaConsole
extern QString monitorPortLow;    // [SYSTEM] MonitorPortLow, port as text
extern QString monitorPortHigh;   // [SYSTEM] MonitorPortHigh, port as text
extern qint16 restrictedMode;     // [SYSTEM] RestrictedMode: access mode 1, 2 or 3
extern QString autoUser;          // [SYSTEM] AutoUser
extern QString autoPassword;      // [SYSTEM] AutoPassword, already unprotected; never log it
extern bool centerAllPanels;      // [SYSTEM] CenterAllPanels
// [SYSTEM] MaxResponseMB: the largest answer (lists, texts) gathered from a server in memory, in
// bytes; a server that sends more is cut off.
extern qint64 maxResponseBytes;
inline constexpr qint64 kDefaultMaxResponseMB = 64;

// Desktop size in twips, measured once at start-up; window placement keeps windows inside it.
extern qint32 screenHeightTwips;
extern qint32 screenWidthTwips;

// The managed servers (owns its entries) and the entry every request addresses. currentServer
// is one of serverList's entries or a fresh empty one (empty address) when none is chosen.
extern std::unique_ptr<colServers> serverList;
extern std::shared_ptr<clsServer> currentServer;

// Seconds since midnight when the splash window was shown.
extern double splashStart;

// Puts every global back to its value before start-up (tests use it between cases).
void resetGlobals();

} // namespace qv::admin
