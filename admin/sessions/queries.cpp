/*
 * Asks a server one question at a time and turns the outcome into a plain result. The requests go
 * through exchange, which binds the socket, sends and waits; the reply's values are then read from
 * shared places such as queriedSession and link.serverDateTime. Those two are emptied before
 * sending, so an old reply cannot pass for a new one.
 */
#include "admin/sessions/queries.h"

#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/sessions/sessionlist.h"
#include "common/wire/requests.h"

namespace qv::admin {

namespace {

// One request with commsBusy held for its exchange (also by the session queries, which never
// clear a commsBusy someone else set), the pointer as asked, silence reported.
bool exchange(ServerLink& link, clsServer& server, const QString& text, bool pointer)
{
    // To the caller this refusal looks like silence: false again, but without the report to
    // Servers_NotResponding.
    if (commsBusy)
        return false;
    SetCommsBusy(true);
    const auto hourglass = [pointer](bool on) {
        if (MainWindow* w = pointer ? mainWindow() : nullptr)
            w->setHourglass(on);
    };
    hourglass(true);
    const bool answered = link.udp_Bind(server) && link.sendAndWait(text, 4, link.timings.ordinaryWaitMs);
    if (!answered)
        Servers_NotResponding(server);
    hourglass(false);
    SetCommsBusy(false);
    return answered;
}

} // namespace

bool Connections_QuerySingleSession(ServerLink& link, clsServer& server, const QString& id)
{
    queriedSession.reset();
    if (!exchange(link, server, Req_SingleSession(id), true))
        return false;
    return queriedSession && !queriedSession->sessionID.trimmed().isEmpty();
}

bool Connections_GetSessionUserVariables(ServerLink& link, clsServer& server, const QString& id)
{
    return exchange(link, server, Req_UserVariables(id), true);
}

QString Connections_GetServerDateTime(ServerLink& link, clsServer& server)
{
    link.serverDateTime.clear();
    // A reply of any length other than 14 is replaced by the zeros too, so the result always has
    // 14 characters.
    if (!exchange(link, server, QStringLiteral("A8~15~"), false) || link.serverDateTime.size() != 14)
        return QStringLiteral("00000000000000");
    return link.serverDateTime;
}

bool Connections_QueryStats(ServerLink& link, clsServer& server)
{
    return exchange(link, server, wire::Req_ServerStats(), true);
}

qint64 upTimeMilliseconds(const ServerStatsReply& r)
{
    // 1 day, 2 hours, 3 minutes and 4 seconds give 4000 + 180000 + 7200000 + 86400000 = 93784000.
    return leadingInteger(r.upSeconds) * 1000 + leadingInteger(r.upMinutes) * 60000
           + leadingInteger(r.upHours) * 3600000 + leadingInteger(r.upDays) * 86400000;
}

} // namespace qv::admin
