#pragma once
// Short questions to a server about one session or itself: the session's record, its user
// variables, the server's date and time, its statistics, and the stop of the server. Each is one
// request on the request socket, sent up to four times.

#include <QString>
#include <QtGlobal>

namespace qv::admin {

class ServerLink;
class clsServer;
struct ServerStatsReply;

// True when the server answered and knows the session (queriedSession then holds it).
bool Connections_QuerySingleSession(ServerLink& link, clsServer& server, const QString& id);
// True when the server answered (sessionUserVariables then holds the values).
bool Connections_GetSessionUserVariables(ServerLink& link, clsServer& server, const QString& id);
// The server's 14-character date and time; "00000000000000" without an answer.
QString Connections_GetServerDateTime(ServerLink& link, clsServer& server);
// The statistics request ("A8~06~") with the up time, build and serial into the reply store.
bool Connections_QueryStats(ServerLink& link, clsServer& server);
// The up time of a statistics reply in milliseconds; a field that is not a number counts as 0.
qint64 upTimeMilliseconds(const ServerStatsReply& reply);

} // namespace qv::admin
