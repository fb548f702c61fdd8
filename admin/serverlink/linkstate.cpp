/*
 * Holds the state that the link's requesters and receivers share, together with its reset, its
 * clock and the parser for numbers in replies. The variables are plain globals without locks,
 * which works because requesters and receivers run on one thread and take turns through the event
 * loop.
 */
#include "admin/serverlink/linkstate.h"

#include "admin/core/mainwindow.h"
#include "admin/core/sessionmodel.h"

#include <QElapsedTimer>

namespace qv::admin {

bool commsBusy = false;
bool replyArrived = false;
bool requestFailed = false;
bool sendComplete = false;
bool transferComplete = false;
bool packageCrcError = false;
bool transferFailed = false;
QString transferFailReason;
qint64 lastPacketTime = 0;
qint32 transferPort = 0;
quint32 serverFileCrc = 0;
quint32 transferFileCrc = 0;
bool endOfSessionList = false;
bool logZipRunning = false;

std::shared_ptr<clsConnection> queriedSession;
ServerStatsReply serverStatsReply;
qint32 accessModeReply = 0;
UserVariables sessionUserVariables;
AgentStatsReply agentStatsReply;
QString adminResponseText;
QString usageResponseText;
QStringList groupListData;

void SetCommsBusy(bool flag)
{
    // The flag changes before the window is told, so code reached from commsBusyChanged already
    // reads the new value.
    commsBusy = flag;
    if (MainWindow* w = mainWindow())
        w->commsBusyChanged(flag);
}

qint64 linkClockMs()
{
    // The clock starts at the first call, so a single reading means nothing by itself; compare two
    // readings.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

void resetLinkState()
{
    // Written directly and not through SetCommsBusy, so the main window is not told of this
    // change.
    commsBusy = false;
    replyArrived = false;
    requestFailed = false;
    sendComplete = false;
    transferComplete = false;
    transferFailed = false;
    transferFailReason.clear();
    lastPacketTime = 0;
    transferPort = 0;
    serverFileCrc = 0;
    transferFileCrc = 0;
    endOfSessionList = false;
    logZipRunning = false;
    packageCrcError = false;
    queriedSession.reset();
    serverStatsReply = {};
    accessModeReply = 0;
    sessionUserVariables = {};
    agentStatsReply = {};
    adminResponseText.clear();
    usageResponseText.clear();
    groupListData.clear();
}

qint64 leadingInteger(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    // isDigit also accepts digits of other scripts; the limit of 128 keeps the subtraction of '0'
    // valid. "  -42x" gives -42.
    for (; i < n && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        // Stops before the value can overflow: at most 2^58 * 10 + 9, about 2.9e18, still fits in
        // 63 bits. Further digits are dropped without an error.
        if (value > (Q_INT64_C(1) << 58))
            break;
        value = value * 10 + (text.at(i).unicode() - '0');
    }
    return negative ? -value : value;
}

} // namespace qv::admin
