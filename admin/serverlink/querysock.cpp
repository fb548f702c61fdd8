/*
 * Asks servers for their statistics over UDP, with one timer and one socket per query index.
 * startQuery arms the timer, whose timeout runs Servers_QueryStats; that sends the request and
 * pumps events while sockQuery_DataArrival handles what comes in. The two sides meet in the
 * server's serverBuild, where 0 means no answer yet, and in the pair's socketTag, which holds the
 * server's key or "ERROR" to end the wait. Because events run during the wait, a pair can
 * disappear under its own query and has to be checked again afterwards.
 */
#include "admin/serverlink/querysock.h"

#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/serverlink/request.h"
#include "common/wire/packet.h"
#include "common/wire/requests.h"
#include "platform/text/ansi.h"
#include "platform/ui/prompt.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace qv::admin {

namespace {
// receiveDatagram cuts a longer datagram to this many bytes and discards the rest.
constexpr qint64 kQueryDatagramMax = 500;
}

QueryPair::QueryPair(ServerLink& link, int index)
    : QObject(&link), m_link(link), m_index(index), m_timer(new QTimer(this)),
      m_socket(new QUdpSocket(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { m_link.tmrQuery_Timer(m_index); });
    connect(m_socket, &QUdpSocket::readyRead, this, [this] {
        // Reads until the queue is empty, because readyRead is not emitted again while an earlier
        // datagram is still waiting.
        while (m_socket->hasPendingDatagrams()) {
            const QNetworkDatagram d = m_socket->receiveDatagram(kQueryDatagramMax);
            if (!d.isValid()) {
                socketTag = QStringLiteral("ERROR");
                return;
            }
            // A datagram that did not come from the queried server is counted and skipped, so it
            // cannot end the wait or change the server's data. Servers_QueryStats logs the count
            // when it finishes.
            if (!isFrom(d, expectedAddress, expectedPort)) {
                ++dropped;
                lastDroppedFrom = d.senderAddress().toString() + QLatin1Char(':') + QString::number(d.senderPort());
                continue;
            }
            m_link.sockQuery_DataArrival(m_index, d.data());
        }
    });
    connect(m_socket, &QUdpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { socketTag = QStringLiteral("ERROR"); });
}

QueryPair* ServerLink::queryPair(int index) const
{
    return m_queries.value(index, nullptr);
}

QueryPair* ServerLink::createQueryPair(int index)
{
    if (auto* existing = queryPair(index))
        return existing;
    auto* pair = new QueryPair(*this, index);
    m_queries.insert(index, pair);
    return pair;
}

void ServerLink::unloadQueryPair(int index)
{
    // Pair 0 is kept for reuse; tmrQuery_Timer just clears its timer tag.
    if (index == 0)
        return;
    // take removes the pair from the map first, so look-ups miss it at once. The object itself
    // goes through deleteLater because this can run inside the timeout signal of the pair's own
    // timer, which must outlive the handler.
    if (QueryPair* pair = m_queries.take(index)) {
        pair->timer()->stop();
        pair->socket()->close();
        pair->deleteLater();
    }
}

QList<int> ServerLink::queryIndexes() const
{
    return m_queries.keys();
}

void ServerLink::startQuery(int index, const QString& address)
{
    QueryPair* pair = createQueryPair(index);
    pair->timerTag = address;
    // Both tags start as the address: the timer finds the server by one, the receiver by the
    // other. Setting this one again also clears an "ERROR" left by an earlier query.
    pair->socketTag = address;
    // The short timer lets startQuery return at once; the query, which waits for its answer, then
    // starts from the event loop.
    pair->timer()->setInterval(1);
    pair->timer()->start();
}

bool ServerLink::Servers_QueryStats(QueryPair& pair, clsServer& server)
{
    QUdpSocket* sock = pair.socket();
    // A socket still bound from an earlier query must be closed before it can be bound again.
    if (sock->state() != QAbstractSocket::UnconnectedState)
        sock->close();
    const QHostAddress address = resolveServerAddress(server.serverIP);
    const quint16 port = quint16(leadingInteger(server.serverPort));
    // The receiver filters by these two fields, so they have to be set before the first datagram
    // leaves.
    pair.expectedAddress = address;
    pair.expectedPort = port;
    pair.dropped = 0;
    // Cleared so that a build known from an earlier query does not pass for an answer to this one.
    server.serverBuild = 0;
    pair.sends = 0;
    if (address.isNull()) {
        // A name that does not resolve gets no datagram: nothing would leave.
        WriteAuditLog(QStringLiteral("Servers_QueryStats(%1): the address '").arg(pair.index())
                      + AuditLog_WireText(server.serverIP) + QStringLiteral("' does not resolve"));
        return false;
    }
    if (!sock->bind(QHostAddress::AnyIPv4, 0))
        WriteAuditLog(QStringLiteral("udp_Bind Error Occurred - '") + sock->errorString() + QLatin1Char('\''));
    const QByteArray packet = wire::WrapPacket(wire::Req_ServerStats());
    WriteAuditLog(QStringLiteral("Servers_QueryStats(%1) Sending: ").arg(pair.index()) + AuditLog_Datagram(packet));
    AuditLog_RawDataBegin();
    // Becomes null when the pair is deleted while pumpEvents runs; each use of the pair after that
    // point depends on it.
    QPointer<QueryPair> guard(&pair);
    // Sends up to four times, each time waiting up to queryWaitMs. With a wait of 500 ms a silent
    // server takes about 2 seconds, while an answer or an "ERROR" tag ends the loop without
    // another send.
    while (guard) {
        sock->writeDatagram(packet, address, port);   // a failed send just waits out its time
        ++pair.sends;
        const qint64 sent = linkClockMs();
        while (guard && server.serverBuild == 0 && pair.socketTag != QLatin1String("ERROR")
               && linkClockMs() - sent <= timings.queryWaitMs)
            pumpEvents();
        if (!guard || server.serverBuild != 0 || pair.socketTag == QLatin1String("ERROR")
            || pair.sends >= 4)
            break;
    }
    if (guard) {
        sock->close();
        if (pair.dropped > 0)
            WriteAuditLog(QStringLiteral("Servers_QueryStats(%1): Dropped %2 datagram(s) not sent by the server at %3:%4 "
                                         "(the last from %5)")
                              .arg(pair.index())
                              .arg(pair.dropped)
                              .arg(address.toString())
                              .arg(port)
                              .arg(pair.lastDroppedFrom));
    }
    return server.serverBuild != 0;
}

void ServerLink::tmrQuery_Timer(int index)
{
    QueryPair* pair = queryPair(index);
    if (!pair)
        return;
    pair->timer()->stop();
    const QString key = pair->timerTag.trimmed();
    if (serverList) {
        // This shared pointer keeps the server alive during the query, even if the list drops it
        // while events run.
        if (std::shared_ptr<clsServer> server = serverList->Item(key)) {
            if (!Servers_QueryStats(*pair, *server))
                server->serverSN = QStringLiteral("[No response]");
            if (MainWindow* w = mainWindow())
                w->serverStatusUpdated(*server);
        }
    }
    if (index == 0) {
        // Looked up afresh, since the pointer from above may be stale after the events that ran
        // during the query.
        if (QueryPair* first = queryPair(0))
            first->timerTag.clear();
    } else {
        unloadQueryPair(index);
    }
}

void ServerLink::sockQuery_DataArrival(int index, const QByteArray& bytes)
{
    QueryPair* pair = queryPair(index);
    if (!pair)
        return;
    const QString all = qv::text::fromAnsi(bytes);
    const QString shown = AuditLog_Datagram(bytes);
    AuditLog_RawData(QStringLiteral("sockQuery_DataArrival(%1, %2) = ").arg(index).arg(bytes.size()), shown);
    const wire::Unwrapped u = wire::UnwrapPacket(bytes);
    if (!u.hasSignature) {
        AuditLog_RawData(QStringLiteral("sockQuery_DataArrival() Unexpected Data: "), shown);
        return;
    }
    WriteAuditLog(QStringLiteral("sockQuery_DataArrival() sig byte = &HEE"));
    WriteAuditLog(QStringLiteral("sockQuery_DataArrival() Ubound(byteData) = %1").arg(bytes.size() - 1));
    WriteAuditLog(QStringLiteral("sockQuery_DataArrival() Len(thisData) = %1").arg(all.size()));
    const QString& text = u.text;
    AuditLog_RawData(QStringLiteral("sockQuery_DataArrival() Data less header = "), AuditLog_WireText(text));
    // Other replies are ignored without touching the tag, so the query goes on waiting for the
    // right one.
    if (!text.startsWith(QLatin1String("A9")) || replyField(text, 4, 2) != QLatin1String("06"))
        return;
    // The server is looked up on arrival, so one removed from the list during the wait gives
    // nullptr; the "ERROR" tag then ends the query early.
    std::shared_ptr<clsServer> server = serverList ? serverList->Item(pair->socketTag) : nullptr;
    if (!server) {
        pair->socketTag = QStringLiteral("ERROR");
        return;
    }
    ApplyStatsToServer(text, *server);
}

} // namespace qv::admin
