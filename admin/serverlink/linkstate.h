#pragma once
// State the server link's socket handlers and the requesters share. One user-interface thread:
// a requester clears a flag, sends, and lets events run while the receivers set the flags and the
// reply stores; then it reads them.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace qv::admin {

class clsConnection;
class clsServer;

// --- exchange flags -----------------------------------------------------------------------------
extern bool commsBusy;          // a request or transfer runs; set only through SetCommsBusy
extern bool replyArrived;       // a reply with a known code arrived (cleared before each send)
extern bool requestFailed;      // reading from the request socket failed (cleared before each send)
extern bool sendComplete;       // the transfer socket has sent everything handed to it, or closed
extern bool transferComplete;   // the server reported "XFER COMPLETE:"
extern bool transferFailed;     // a transfer or socket error happened
extern QString transferFailReason;
extern qint64 lastPacketTime;   // linkClockMs() of the last datagram or TCP packet received
extern qint32 transferPort;     // TCP port announced for the next bulk transfer; 0 = none
extern quint32 serverFileCrc;   // from the last reply to command 1E
extern quint32 transferFileCrc; // from the last "FILE CRC:" status of a transfer
extern bool endOfSessionList;   // the last reply to command 08 carried no session
// Set by the deferred dispatch while it zips a session's logs (keeps the transfer window's label).
extern bool logZipRunning;
// The server rejected the CRC-32 of an uploaded package or file.
extern bool packageCrcError;

// --- reply stores -------------------------------------------------------------------------------
struct ServerStatsReply {
    QString upDays, upHours, upMinutes, upSeconds;
    QString connections;   // text of 3 digits, or of 5 from longer replies
    QString build;         // text of 3 digits
    QString serial;        // 10 characters, or "{unsupported}"
    bool adminAvailable = false;
    QString osPlatform, osVersion, javaVersion;
};
struct UserVariables {
    int lowerBound = 0;    // 1 for the "session no longer exists" mark, else 0
    QStringList entries;
};
struct AgentStatsReply {
    QString flag;
    qint64 counters[4] = {0, 0, 0, 0};
    QString text;
};

extern std::shared_ptr<clsConnection> queriedSession;
extern ServerStatsReply serverStatsReply;
extern qint32 accessModeReply;
extern UserVariables sessionUserVariables;
extern AgentStatsReply agentStatsReply;
// Texts gathered over the transfer socket; requesters clear them before their request.
extern QString adminResponseText;
extern QString usageResponseText;
extern QStringList groupListData;

// Sets commsBusy and tells the main window (its tree and list take no clicks while busy).
void SetCommsBusy(bool flag);

// Monotonic milliseconds; every wait and time-out of the link measures with it.
qint64 linkClockMs();

// Back to the start-up state (tests use it between cases).
void resetLinkState();

// The leading whole number of a reply or settings field (blanks skipped, optional sign, digits);
// 0 when the text does not start with a number. Stored INI values go through leadingNumber
// (admin/core/startup.h), which also takes a decimal part.
qint64 leadingInteger(const QString& text);

} // namespace qv::admin
