/*
 * Builds the request texts for live sessions, runs the exchanges that send them, and shapes the
 * results for the list, the export and the confirmations. An exchange refuses while commsBusy is
 * set, then holds it through BusyExchange, empties the store it is to fill, binds, sends and
 * waits. Replies are not return values: they show up in shared state such as endOfSessionList,
 * transferPort, groupListData and link.currentConnections, so the resets have to come before the
 * sending. Request fields are closed by "~", and many are padded to a fixed width.
 */
#include "admin/sessions/sessionlist.h"

#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"

namespace qv::admin {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString port5(quint16 port)
{
    // Five digits hold the largest quint16, 65535, so the field width is constant: 80 goes out as
    // "00080".
    return QStringLiteral("%1").arg(port, 5, 10, QLatin1Char('0'));
}

void hourglass(bool on)
{
    // Without a main window the exchanges still run, only the pointer does not change.
    if (MainWindow* w = mainWindow())
        w->setHourglass(on);
}

// Holds commsBusy and the hourglass for one exchange and gives both back on every way out.
struct BusyExchange {
    // Callers test commsBusy before they build one. The destructor clears the flag whatever it was
    // before, so building one while the flag is set would release someone else's hold.
    BusyExchange()
    {
        SetCommsBusy(true);
        hourglass(true);
    }
    ~BusyExchange()
    {
        hourglass(false);
        SetCommsBusy(false);
    }
    // A copy would clear commsBusy a second time when it is destroyed, perhaps in the middle of
    // another exchange.
    BusyExchange(const BusyExchange&) = delete;
    BusyExchange& operator=(const BusyExchange&) = delete;
};

// Steps 4 to 9 of the list exchange: request with the transfer port, then the responses.
ListOutcome listExchange(ServerLink& link, clsServer& server, const std::function<QString(quint16)>& request)
{
    // Zeroed first, so that a port left by an earlier list is not taken for the one this reply
    // announces.
    transferPort = 0;
    if (!link.udp_Bind(server)) {
        Servers_NotResponding(server);
        return ListOutcome::NoReply;
    }
    // Fetched before sending because the request text itself carries the port.
    const quint16 port = link.tcp_GetPort();
    if (!link.sendAndWait(request(port), 4, link.timings.ordinaryWaitMs)) {
        Servers_NotResponding(server);
        return ListOutcome::NoReply;
    }
    // Nothing is received in this case, so the store that the caller cleared beforehand stands as
    // the empty list.
    if (transferPort <= 0)
        return ListOutcome::Done;
    switch (link.ReceiveAnswer(server)) {
    case DownloadResult::Done:
        return ListOutcome::Done;
    case DownloadResult::TimedOut:
        return ListOutcome::TimedOut;
    default:
        return ListOutcome::Failed;
    }
}

} // namespace

// --- wire texts ---------------------------------------------------------------------------------

QString sid5(const QString& id)
{
    // "42" becomes "0000042" and then "00042". An empty id gives "00000", and an id longer than
    // five characters keeps only its last five.
    return (QStringLiteral("00000") + id).right(5);
}

QString padField(const QString& text, int width)
{
    // The last argument makes leftJustified cut as well as pad: at width 5, "AB" gets three blanks
    // and "ABCDEFG" becomes "ABCDE".
    return text.leftJustified(width, QLatin1Char(' '), true);
}

QString sessionSubnet(const QString& subnet)
{
    // A blank subnet passes unchanged, so that padding makes it a field of spaces and not a lone
    // ".".
    if (subnet.trimmed().isEmpty() || subnet.endsWith(QLatin1Char('.')))
        return subnet;
    return subnet + QLatin1Char('.');
}

QString Req_SessionAfter(const QString& lastId)
{
    // lastId goes out as given, without padding; CollectReliable passes "00000" first and then the
    // ids it finds in the collection.
    return QStringLiteral("A8~08~") + lastId + QLatin1Char('~');
}

QString Req_SessionAlive(const QString& id)
{
    // Blank-padded on the right, unlike the zero-filled sid5. QuerySessionID compares the reply
    // with the same padding, so the two have to change together.
    return QStringLiteral("A8~05~") + padField(id, 5) + QLatin1Char('~');
}

QString Req_Groups(const QString& kind, quint16 port)
{
    return QStringLiteral("A8~12~") + kind + QLatin1Char('~') + port5(port) + QLatin1Char('~');
}

QString Req_GroupSubnets(const QString& kind, const QString& name, quint16 port)
{
    return QStringLiteral("A8~13~") + kind + QLatin1Char('~') + padField(name, 50) + QLatin1Char('~') + port5(port)
           + QLatin1Char('~');
}

QString Req_Sessions(const QString& kind, const QString& name, const QString& subnet, quint16 port)
{
    // The dot is added before padding and counts toward the 15 characters: "10.1.1" becomes
    // "10.1.1." and eight blanks.
    return QStringLiteral("A8~14~") + kind + QLatin1Char('~') + padField(name, 50) + QLatin1Char('~')
           + padField(sessionSubnet(subnet), 15) + QLatin1Char('~') + port5(port) + QLatin1Char('~');
}

QString Req_Terminate(const QString& id)
{
    return QStringLiteral("A8~02~") + sid5(id) + QLatin1Char('~');
}

QString Req_DeviceCommand(const QString& code, const QString& id)
{
    return QStringLiteral("A8~03~") + padField(code, 2) + QLatin1Char('~') + sid5(id) + QLatin1Char('~');
}

QString Req_AdminMessage(const QString& id, const QString& text)
{
    // The text is the last field and has no closing "~". With sid5 in front of it, it starts after
    // the same 12 characters in each request.
    return QStringLiteral("A8~04~") + sid5(id) + QLatin1Char('~') + text.trimmed();
}

QString Req_Mnemonic(const QString& id, const QString& text)
{
    return QStringLiteral("A8~1B~") + sid5(id) + QLatin1Char('~') + text.trimmed();
}

QString Req_TransferSession(const QString& target, const QString& source)
{
    return QStringLiteral("A8~16~I~") + sid5(target) + QLatin1Char('~') + sid5(source) + QStringLiteral("~00000~00000~");
}

QString Req_SingleSession(const QString& id)
{
    return QStringLiteral("A8~0A~") + id + QLatin1Char('~');
}

QString Req_UserVariables(const QString& id)
{
    return QStringLiteral("A8~1A~") + id + QLatin1Char('~');
}

QString Req_StopServer(qint64 upMilliseconds, int build)
{
    // The number is zero-filled to 10 digits below build 146 and to 11 from there on: 93784000
    // goes out as "0093784000" to build 145 and as "00093784000" to build 146. The width is a
    // minimum, so a longer number is not cut.
    return QStringLiteral("A8~07~") + QStringLiteral("%1").arg(upMilliseconds, build < 146 ? 10 : 11, 10, QLatin1Char('0'))
           + QLatin1Char('~');
}

// --- the session query's tag -------------------------------------------------------------------

QString sessionQueryTag(const SessionQuery& q)
{
    // Fixed columns let sessionQueryFromTag split by position, whatever characters the name holds.
    // A change of width here has to be made there too, along with its size test.
    return padField(q.kind, 1) + padField(q.name, 50) + padField(q.subnet, 15);
}

SessionQuery sessionQueryFromTag(const QString& tag)
{
    // The size test guards the fixed positions read below: the kind at 0, the name at 1 to 50, the
    // subnet in the last 15. Trimming takes off the padding, and with it any blanks that stood at
    // the ends of the original name or subnet.
    if (tag.size() != 66)
        return {QStringLiteral("A"), {}, {}};
    return {tag.left(1), tag.mid(1, 50).trimmed(), tag.right(15).trimmed()};
}

QString sessionListCaption(const SessionQuery& q)
{
    const QString subnet = sessionSubnet(q.subnet);
    if (q.kind == QLatin1String("U"))
        return QStringLiteral("Connections for Unique ID ") + q.name;
    if (q.kind == QLatin1String("S"))
        return QStringLiteral("Connections for Subnet ") + subnet;
    if (q.kind == QLatin1String("T"))
        return QStringLiteral("Connections for Device Type ") + q.name + QStringLiteral(" for Subnet ") + subnet;
    if (q.kind == QLatin1String("G"))
        return QStringLiteral("Connections for Device Group '") + q.name + QStringLiteral("' for Subnet ") + subnet;
    // Kind "A" ends here, and so does any kind not tested above.
    return QStringLiteral("Total Connections");
}

// --- exchanges ---------------------------------------------------------------------------------

ListOutcome CollectReliable(ServerLink& link, clsServer& server)
{
    if (commsBusy)
        return ListOutcome::Busy;
    BusyExchange busy;
    // The walk starts from "00000"; each later request carries the id of the last session in the
    // collection. With sessions 00003 and 00007 the requests carry 00000, 00003 and 00007, until a
    // reply sets endOfSessionList.
    QString lastId = QStringLiteral("00000");
    endOfSessionList = false;
    link.currentConnections.Clear();
    // A server that keeps answering with sessions already listed would walk for ever: four such
    // replies in a row end the walk as failed.
    int idleReplies = 0;
    for (;;) {
        // A failure in mid-walk leaves the sessions gathered so far in currentConnections, so
        // NoReply does not mean that the collection is empty.
        if (!link.udp_Bind(server))
            return ListOutcome::NoReply;
        const int before = link.currentConnections.Count();
        if (!link.sendAndWait(Req_SessionAfter(lastId), 4, link.timings.ordinaryWaitMs))
            return ListOutcome::NoReply;
        // Tested before the count, because a closing reply that adds no session would otherwise be
        // taken for an idle one.
        if (endOfSessionList)
            return ListOutcome::Done;
        if (link.currentConnections.Count() == before) {
            if (++idleReplies >= 4)
                return ListOutcome::Stuck;
        } else {
            // One new session starts the count again, so scattered repeats do not end the walk.
            idleReplies = 0;
        }
        // The count serves as the index of the last entry. If no entry comes back, lastId stays as
        // it is and the same request goes out again.
        if (const auto last = link.currentConnections.Item(link.currentConnections.Count()))
            lastId = last->sessionID;
    }
}

QString QuerySessionID(ServerLink& link, clsServer& server, const QString& id)
{
    if (commsBusy)
        return {};
    BusyExchange busy;
    // Emptied so that the comparison below cannot succeed on the values of an earlier question.
    link.querySession.clear();
    link.queryResult.clear();
    // Silence gives "ABORT", which callers can tell from "NOSESSION", where the server did answer.
    if (!link.udp_Bind(server) || !link.sendAndWait(Req_SessionAlive(id), 4, link.timings.ordinaryWaitMs)) {
        Servers_NotResponding(server);
        return QStringLiteral("ABORT");
    }
    // Both must hold: the reply names the id that was asked, in its padded form, and the result is
    // "Y". An answer about another id therefore counts as "NOSESSION".
    if (link.querySession == padField(id, 5) && link.queryResult == QLatin1String("Y"))
        return QStringLiteral("GOODSESSION");
    return QStringLiteral("NOSESSION");
}

ListOutcome RequestGroups(ServerLink& link, clsServer& server, const QString& kind)
{
    if (commsBusy)
        return ListOutcome::Busy;
    BusyExchange busy;
    // Cleared only after the busy test, so a refused call leaves the previous list in place.
    groupListData.clear();
    // The port is known only inside listExchange, so the request is handed over as a function of
    // it. The lambda may capture by reference because it is used before this call returns.
    return listExchange(link, server, [&](quint16 port) { return Req_Groups(kind, port); });
}

ListOutcome RequestGroupSubnets(ServerLink& link, clsServer& server, const QString& kind, const QString& name)
{
    if (commsBusy)
        return ListOutcome::Busy;
    BusyExchange busy;
    groupListData.clear();
    return listExchange(link, server, [&](quint16 port) { return Req_GroupSubnets(kind, name, port); });
}

ListOutcome RequestSessions(ServerLink& link, clsServer& server, const SessionQuery& q)
{
    if (commsBusy)
        return ListOutcome::Busy;
    BusyExchange busy;
    // CollectReliable fills this same collection, so either way of listing replaces the sessions
    // of the other.
    link.currentConnections.Clear();
    return listExchange(link, server, [&](quint16 port) { return Req_Sessions(q.kind, q.name, q.subnet, port); });
}

// --- the connection list ----------------------------------------------------------------------

QList<ConnectionColumn> connectionColumns(int build)
{
    // The order is shared with connectionRow: its text belongs to the first column and its nine
    // subItems to the columns after it. A column added or moved here has to be added or moved
    // there, and the build 139 switch of the status caption has its counterpart there too.
    return {
        {QStringLiteral("sessionID"), QStringLiteral("Session ID"), 1000, false},
        {QStringLiteral("deviceType"), QStringLiteral("Device Type"), 1000, false},
        {QStringLiteral("deviceName"), QStringLiteral("Device Name"), 2000, false},
        {QStringLiteral("macAddress"), QStringLiteral("MAC Address"), 2000, false},
        {QStringLiteral("ipAddress"), QStringLiteral("IP Address"), 2000, false},
        {QStringLiteral("sessionStarted"), QStringLiteral("Session Started"), 3000, true},
        {QStringLiteral("lastActivity"), QStringLiteral("Last Activity"), 3000, true},
        {QStringLiteral("device Status"), build < 139 ? QStringLiteral("Device Status") : QStringLiteral("Session Status"),
         2000, false},
        {QStringLiteral("client Version"), QStringLiteral("Client Version"), 2000, false},
        {QStringLiteral("user ID"), QStringLiteral("User ID"), 2000, false},
    };
}

ConnectionRowCells connectionRow(const clsConnection& c, int build)
{
    ConnectionRowCells r;
    r.key = c.sessionID + QStringLiteral("SESSION");
    r.text = c.sessionID;
    // A public address other than "n/a" that differs from IPAddress is shown in front of it,
    // joined by " - "; otherwise IPAddress stands alone.
    const bool translated = c.publicIPAddress != QLatin1String("n/a") && c.publicIPAddress != c.IPAddress;
    r.subItems = {c.deviceType,
                  c.deviceName,
                  c.macAddress,
                  translated ? c.publicIPAddress + QStringLiteral(" - ") + c.IPAddress : c.IPAddress,
                  c.sessionStarted,
                  c.lastActivity,
                  build < 139 ? c.clientStatus : c.sessionStatus,
                  c.clientVersion,
                  c.userID};
    // Below build 139 the colour stays at List. From 139 on the session status is tested first, so
    // a status that starts with "kVR" gives red even when the client is "Awake".
    if (build >= 139) {
        if (c.sessionStatus.startsWith(QLatin1String("kVR")))
            r.status = StatusColour::Red;
        else if (c.clientStatus.trimmed() == QLatin1String("Awake"))
            r.status = StatusColour::Black;
        else
            r.status = StatusColour::Blue;
    }
    return r;
}

// --- export ---------------------------------------------------------------------------------------

namespace {

QByteArray csvValue(const QString& value, bool quoted)
{
    // In an unquoted value a comma would split the cell and a line break would split the row, so
    // these force the quotes even on right-aligned cells.
    const bool needs = quoted || value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"'))
                       || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'));
    if (!needs)
        return value.toUtf8();
    QString v = value;
    // Inner quotes are doubled before the outer pair is added, so that the outer pair stays
    // single: 5" pipe becomes "5"" pipe".
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + v.toUtf8() + '"';
}

} // namespace

QByteArray exportCsv(const ListSnapshot& list)
{
    QByteArray out;
    for (qsizetype i = 0; i < list.headers.size(); ++i) {
        QString h = list.headers.at(i);
        // Only the sorted column loses its "*"; another caption that ends in one keeps it. With
        // sortColumn at -1 nothing is cut.
        if (i == list.sortColumn && h.endsWith(QLatin1Char('*')))
            h.chop(1);
        if (i > 0)
            out += ',';
        out += csvValue(h, true);
    }
    out += "\r\n";
    for (const QStringList& row : list.rows) {
        // The headers decide the number of cells. QList's value() gives an empty text past the end
        // of a short row, and cells beyond the last header are left out.
        for (qsizetype i = 0; i < list.headers.size(); ++i) {
            if (i > 0)
                out += ',';
            // The first column is quoted whatever its alignment, and a column that rightAligned
            // does not reach counts as not right-aligned.
            const bool right = i > 0 && i < list.rightAligned.size() && list.rightAligned.at(i);
            out += csvValue(row.value(i), !right);
        }
        out += "\r\n";
    }
    return out;
}

// --- multi-session commands -------------------------------------------------------------------

QString tenPerSecond(int n)
{
    // Whole part and tenth are split with integers, so no rounding comes in: 20 gives "2", 37
    // gives "3.7" and 7 gives "0.7".
    return n % 10 == 0 ? QString::number(n / 10) : QString::number(n / 10) + QLatin1Char('.') + QString::number(n % 10);
}

QString terminateManyText(int n)
{
    // At one request per second the number of sessions is also the estimate in seconds, so n is
    // printed twice without conversion.
    return QStringLiteral("You have requested to teminate ") + QString::number(n) + QStringLiteral(" sessions.") + kCrLf
           + kCrLf + QStringLiteral("THE ADMINISTRATOR WILL PROCESS") + kCrLf + QStringLiteral("ONLY ONE REQUEST PER SECOND.")
           + kCrLf + QStringLiteral("Estimated time: ") + QString::number(n) + QStringLiteral(" seconds.") + kCrLf + kCrLf
           + QStringLiteral("Do you wish to proceed?");
}

QString commandManyText(const QString& description, int n)
{
    // description stands between "You have requested to " and " for ", so it has to begin with a
    // verb and bring no blanks of its own at the ends. For 25 sessions the estimate reads "2.5
    // second(s)".
    return QStringLiteral("You have requested to ") + description + QStringLiteral(" for ") + QString::number(n)
           + QStringLiteral(" sessions.") + kCrLf + kCrLf + QStringLiteral("THE ADMINISTRATOR WILL PROCESS") + kCrLf
           + QStringLiteral("ONLY TEN COMMANDS PER SECOND.") + kCrLf + QStringLiteral("Estimated time: ") + tenPerSecond(n)
           + QStringLiteral(" second(s).") + kCrLf + kCrLf + QStringLiteral("Do you wish to proceed?");
}

QString messageManyText(int n)
{
    return QStringLiteral("You have requested to send this Administrator Message to ") + QString::number(n)
           + QStringLiteral(" sessions.") + kCrLf + kCrLf + QStringLiteral("THE ADMINISTRATOR WILL PROCESS") + kCrLf
           + QStringLiteral("ONLY TEN MESSAGES PER SECOND.") + kCrLf + QStringLiteral("Estimated time: ") + tenPerSecond(n)
           + QStringLiteral(" second(s).") + kCrLf + kCrLf + QStringLiteral("Do you wish to proceed?");
}

} // namespace qv::admin
