// Stopping the current server: a fresh log-on, two confirmations, the up time from a statistics
// reply, then the stop request, after which the server counts as not responding.

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/logon/authenticate.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/sessions/queries.h"
#include "admin/sessions/sessionlist.h"
#include "admin/sessions/ui/sessionviews.h"
#include "platform/ui/prompt.h"

namespace qv::admin {

// A false result means that no stop request was sent: there was no server, the log-on failed, a
// question was declined or the statistics query failed.
bool Connections_TerminateServer()
{
    if (!currentServer || !Authenticate(true))
        return false;
    // This own shared pointer keeps the same server object alive through the message boxes, which
    // run events, so both questions and the request concern one server even if currentServer
    // changes meanwhile.
    const std::shared_ptr<clsServer> server = currentServer;
    const QString crlf = QStringLiteral("\r\n");
    const QString title = QStringLiteral("Terminate '") + server->serverName + QStringLiteral("' Server");
    if (ui::MsgBox(QStringLiteral("You have requested to terminate the '") + server->serverName + QStringLiteral("' server.")
                       + crlf + QStringLiteral("This will result in all devices being disconnected.") + crlf + crlf
                       + QStringLiteral("Do you wish to proceed?"),
                   ui::Buttons::YesNo, ui::Icon::Question, title)
        != ui::Answer::Yes)
        return false;
    if (ui::MsgBox(QStringLiteral("Are you absolutely sure that you want to terminate the '") + server->serverName
                       + QStringLiteral("' server?"),
                   ui::Buttons::YesNo, ui::Icon::Exclamation, title)
        != ui::Answer::Yes)
        return false;
    ServerLink& link = serverLink();
    // Must come before the request is built, because the up time is read from the serverStatsReply
    // that this query fills. Without a reply nothing is stopped.
    if (!Connections_QueryStats(link, *server))
        return false;
    const QString stop = Req_StopServer(upTimeMilliseconds(serverStatsReply), server->serverBuild);
    if (link.udp_Bind(*server))
        link.sendOnce(stop);
    Servers_MarkNoResponse(*server);
    return true;
}

} // namespace qv::admin
