#pragma once
// Live sessions of a server without any window: the wire texts of the session requests, the
// exchanges that fill currentConnections (the record walk of older servers, the group and
// subnet lists over the transfer channel, the single-session questions), the cells of a
// connection-list row, the list's export text and the confirmation texts of multi-session commands.

#include "admin/core/sessionmodel.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qv::admin {

class ServerLink;
class clsServer;

// --- wire texts ---------------------------------------------------------------------------------
// A session id as the commands send it: right-aligned and zero-filled to five characters.
QString sid5(const QString& id);
// text cut or blank-padded to width.
QString padField(const QString& text, int width);
// A subnet as the session list sends it: "." appended unless blank or already there.
QString sessionSubnet(const QString& subnet);

QString Req_SessionAfter(const QString& lastId);                        // 08
QString Req_SessionAlive(const QString& id);                            // 05
QString Req_Groups(const QString& kind, quint16 port);                  // 12
QString Req_GroupSubnets(const QString& kind, const QString& name, quint16 port);   // 13
QString Req_Sessions(const QString& kind, const QString& name, const QString& subnet, quint16 port); // 14
QString Req_Terminate(const QString& id);                               // 02
QString Req_DeviceCommand(const QString& code, const QString& id);      // 03
QString Req_AdminMessage(const QString& id, const QString& text);       // 04
QString Req_Mnemonic(const QString& id, const QString& text);           // 1B
QString Req_TransferSession(const QString& target, const QString& source); // 16
QString Req_SingleSession(const QString& id);                           // 0A
QString Req_UserVariables(const QString& id);                           // 1A
QString Req_StopServer(qint64 upMilliseconds, int build);               // 07

// --- the last session query, kept in the main list's tag so that a refresh repeats it -----------
struct SessionQuery {
    QString kind;     // A, S, T, G, U
    QString name;
    QString subnet;
    bool operator==(const SessionQuery&) const = default;
};
// Kind + name padded to 50 + subnet padded to 15: 66 characters.
QString sessionQueryTag(const SessionQuery& q);
// The query of a 66-character tag; the all-sessions query for any other tag.
SessionQuery sessionQueryFromTag(const QString& tag);
// "Total Connections", "Connections for Subnet 10.1.1." ...
QString sessionListCaption(const SessionQuery& q);

// --- exchanges (one user-interface thread; every wait lets events run) ---------------------------
enum class ListOutcome {
    Done,       // the whole list arrived (an announced port of 0 is an empty list)
    Busy,       // commsBusy was set: nothing sent
    NoReply,    // the server did not answer (reported by Servers_NotResponding)
    Failed,     // the transfer failed; transferFailReason says why
    TimedOut,   // the transfer socket stayed silent past the transfer time-out
    Stuck,      // the record walk got four replies in a row that added no session
};

// Fills link.currentConnections with every session by the one-record request 08 (servers below
// build 129). Clears the collection first and holds commsBusy for the walk; a silent server is
// left to the caller to report.
ListOutcome CollectReliable(ServerLink& link, clsServer& server);
// "GOODSESSION", "NOSESSION", "ABORT", or empty while commsBusy is set.
QString QuerySessionID(ServerLink& link, clsServer& server, const QString& id);
// The group (12), subnet (13) and session (14) lists: request, reply, then the responses over the
// transfer channel into groupListData or link.currentConnections (cleared first). Holds commsBusy.
ListOutcome RequestGroups(ServerLink& link, clsServer& server, const QString& kind);
ListOutcome RequestGroupSubnets(ServerLink& link, clsServer& server, const QString& kind, const QString& name);
ListOutcome RequestSessions(ServerLink& link, clsServer& server, const SessionQuery& q);

// --- the connection list ----------------------------------------------------------------------
struct ConnectionColumn {
    QString key;
    QString caption;
    double widthTwips;
    bool date;        // sorted as dates
};
QList<ConnectionColumn> connectionColumns(int build);

enum class StatusColour { List, Red, Black, Blue };
struct ConnectionRowCells {
    QString key;             // sessionID + "SESSION"
    QString text;            // sessionID
    QStringList subItems;    // columns 2..10
    StatusColour status = StatusColour::List;
};
ConnectionRowCells connectionRow(const clsConnection& c, int build);

// --- export -------------------------------------------------------------------------------------
// What the main list shows, by column index and in display order of rows.
struct ListSnapshot {
    QStringList headers;                // captions, the sort column's with its "*" mark
    QList<bool> rightAligned;
    int sortColumn = -1;                // 0-based
    QList<QStringList> rows;            // text, then one cell per further column
};
// CSV, lines closed by CR LF: headers quoted (sort mark dropped), cells quoted unless right-aligned;
// quotes inside a value doubled, and an unquoted value that holds a comma, quote or line break
// quoted after all.
QByteArray exportCsv(const ListSnapshot& list);

// --- multi-session commands --------------------------------------------------------------------
// "15" or "1.5": n / 10 as the confirmations print it.
QString tenPerSecond(int n);
QString terminateManyText(int n);
QString commandManyText(const QString& description, int n);
QString messageManyText(int n);

} // namespace qv::admin
