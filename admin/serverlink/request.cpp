/*
 * Runs the request side of the link: binds a UDP socket for a server, sends a wrapped command and
 * resends it until an answer comes or the sends run out. Request is the full path: it takes
 * commsBusy, calls udp_Bind, hands the text to sendAndWait and reports a silent server. While
 * sendAndWait pumps events, sockConnections_DataArrival filters datagrams by sender and passes
 * them to ReceiveRequestDatagram, which raises replyArrived. Both send methods close the socket,
 * so an exchange needs its own udp_Bind first. The constructor also wires the transfer socket, and
 * two helpers find a local address and port for it.
 */
#include "admin/serverlink/request.h"

#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/serverlink/lookup.h"
#include "admin/serverlink/querysock.h"
#include "common/wire/packet.h"
#include "common/wire/requests.h"
#include "platform/os/tcpend.h"
#include "platform/ui/prompt.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

namespace qv::admin {

namespace {
// A longer datagram is cut to this size on reading and its remainder is lost.
constexpr qint64 kRequestDatagramMax = 1024;
constexpr const char* kCrLf = "\r\n";

void restorePointer()
{
    if (MainWindow* w = mainWindow())
        w->setHourglass(false);
}
} // namespace

bool isFrom(const QNetworkDatagram& d, const QHostAddress& address, quint16 port)
{
    // A null address matches no sender, so nothing is accepted while no server address is set.
    return !address.isNull() && quint16(d.senderPort()) == port
           && d.senderAddress().isEqual(address, QHostAddress::ConvertV4MappedToIPv4);
}

QHostAddress resolveServerAddress(const QString& address)
{
    const QString trimmed = address.trimmed();
    QHostAddress direct;
    // Dotted IPv4 text needs no lookup. Host names, and IPv6 text as well, go to the resolver
    // below.
    if (direct.setAddress(trimmed) && direct.protocol() == QAbstractSocket::IPv4Protocol)
        return direct;
    const QString resolved = Winsock_ResolveHost(trimmed);
    return resolved.isEmpty() ? QHostAddress() : QHostAddress(resolved);
}

void Servers_MarkNoResponse(clsServer& s)
{
    // Zero is also the value a status query waits to see replaced, so it stands for "no answer
    // yet".
    s.serverBuild = 0;
    s.serverSN = QStringLiteral("[No response]");
    s.serverUpDays = QStringLiteral("0");
    s.serverUpHours = QStringLiteral("0");
    s.serverUpMinutes = QStringLiteral("0");
    s.serverUpSeconds = QStringLiteral("0");
    s.serverConnections = 0;
    // The login state goes with the statistics: a server that fell silent keeps no passwords and
    // no access mode.
    s.serverAuthenticated = false;
    s.serverPassword.clear();
    s.serverConnListPassword.clear();
    s.serverSubnetListPassword.clear();
    s.serverAdminPassword.clear();
    s.serverAccessMode = 0;
    s.serverAdminAvailable = false;
    s.osPlatform.clear();
    s.osVersion.clear();
    s.javaVersion.clear();
    // Told last, so the window sees the entry already reset. Without a main window the reset still
    // holds.
    if (MainWindow* w = mainWindow())
        w->serverMarkedNoResponse(s);
}

void Servers_NotResponding(clsServer& s)
{
    const QString crlf = QString::fromLatin1(kCrLf);
    qv::ui::MsgBox(QStringLiteral("This server is not responding:") + crlf + crlf
                       + QStringLiteral("Name: ") + s.serverName + crlf + QStringLiteral("IP: ")
                       + s.serverIP + crlf + QStringLiteral("Port: ") + s.serverPort,
                   qv::ui::Buttons::OK, qv::ui::Icon::Critical,
                   QStringLiteral("Failure to communicate with Server"));
    Servers_MarkNoResponse(s);
}

ServerLink::ServerLink(QObject* parent)
    : QObject(parent), sockConnections(new QUdpSocket(this)), sockConfigFile(new QTcpSocket(this)),
      tmrAck(new QTimer(this)), m_pumpTimer(new QTimer(this)), m_endWatch(std::make_unique<qv::os::TcpEndWatch>())
{
    tmrAck->setSingleShot(true);
    connect(tmrAck, &QTimer::timeout, this, &ServerLink::tmrAck_Timer);
    // Wakes the event loop of a wait even when no socket event comes.
    m_pumpTimer->setInterval(timings.pollMs);

    connect(sockConnections, &QUdpSocket::readyRead, this, &ServerLink::sockConnections_DataArrival);
    connect(sockConnections, &QUdpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // Port-unreachable answers of a closed server port arrive here; the requester's time-out ends it.
        transferFailed = true;
        transferFailReason = sockConnections->errorString();
        WriteAuditLog(QStringLiteral("sockConnections_Error: Error Number %1:").arg(int(e))
                      + transferFailReason.trimmed());
    });

    connect(sockConfigFile, &QTcpSocket::readyRead, this, &ServerLink::sockConfigFile_DataArrival);
    connect(sockConfigFile, &QTcpSocket::connected, this, [this] {
        m_connected = true;
        // The socket has no native descriptor before it connects, so the watch cannot be set up in
        // advance.
        m_endWatch->watch(sockConfigFile->socketDescriptor());
        WriteAuditLog(QStringLiteral("sockConfigFile.Connect(): Connection has been made"));
    });
    connect(sockConfigFile, &QTcpSocket::bytesWritten, this, [this](qint64 n) {
        WriteAuditLog(QStringLiteral("sockConfigFile.SendProgress(): %1 bytes sent").arg(n));
        // One chunk may leave in several parts. If 4096 bytes go as 3000 and 1096, the first
        // signal finds 1096 still queued, and the second one sets sendComplete.
        if (sockConfigFile->bytesToWrite() == 0) {
            sendComplete = true;
            WriteAuditLog(QStringLiteral("sockConfigFile.SendComplete(): Data has been sent"));
        }
    });
    connect(sockConfigFile, &QTcpSocket::disconnected, this, &ServerLink::sockConfigFile_Close);
    connect(sockConfigFile, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) { sockConfigFile_Error(int(e)); });

    createQueryPair(0);
}

// Defined here because the header just declares TcpEndWatch, and the unique_ptr needs the full
// type to delete it.
ServerLink::~ServerLink() = default;

void ServerLink::pumpEvents()
{
    // Started on the first pass of a wait and left running between passes; sendAndWait stops it at
    // its end. The interval is read again here, so a changed pollMs takes effect with the next
    // wait.
    if (!m_pumpTimer->isActive()) {
        m_pumpTimer->setInterval(timings.pollMs);
        m_pumpTimer->start();
    }
    // This call sleeps until an event comes. Without the running timer a silent server could hold
    // it past the caller's time limit. Other handlers of the program run in here too, which is why
    // Request guards itself with commsBusy.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

bool ServerLink::udp_Bind(const clsServer& server, bool report)
{
    // Drops the previous binding first, so answers still on their way to the old local port do not
    // reach the new exchange.
    closeRequestSocket();
    m_remoteAddress = resolveServerAddress(server.serverIP);
    m_remotePort = quint16(leadingInteger(server.serverPort));
    if (!sockConnections->bind(QHostAddress::AnyIPv4, 0)) {
        qv::ui::MsgBox(QStringLiteral("Error No. %1 Occurred - ").arg(int(sockConnections->error()))
                           + sockConnections->errorString(),
                       qv::ui::Buttons::OK, qv::ui::Icon::Critical, QStringLiteral("udp_Bind"));
        restorePointer();
        return false;
    }
    // The null address stays in m_remoteAddress, and sendAndWait and sendOnce test it before they
    // send.
    if (m_remoteAddress.isNull()) {
        // Nothing could be sent: said at once rather than after every send has waited out.
        WriteAuditLog(QStringLiteral("udp_Bind: the address '") + AuditLog_WireText(server.serverIP)
                      + QStringLiteral("' does not resolve"));
        if (report) {
            qv::ui::MsgBox(QStringLiteral("Error No. 11001 Occurred - Host not found"), qv::ui::Buttons::OK,
                           qv::ui::Icon::Critical, QStringLiteral("udp_Bind"));
            restorePointer();
        }
        closeRequestSocket();
        return false;
    }
    return true;
}

void ServerLink::closeRequestSocket()
{
    if (sockConnections->state() != QAbstractSocket::UnconnectedState)
        sockConnections->close();
}

quint16 ServerLink::tcp_GetPort()
{
    // Asking for a port cuts off a transfer connection that is still open.
    if (sockConfigFile->state() != QAbstractSocket::UnconnectedState)
        sockConfigFile->abort();
    QTcpSocket probe;
    // Port 0 lets the system choose a free port. The probe then gives it up, since the transfer
    // socket could not take it otherwise.
    if (!probe.bind(QHostAddress::AnyIPv4, 0)) {
        qv::ui::MsgBox(QStringLiteral("Error No. %1 Occurred - ").arg(int(probe.error())) + probe.errorString(),
                       qv::ui::Buttons::OK, qv::ui::Icon::Critical, QStringLiteral("tcp_GetPort"));
        return 0;
    }
    const quint16 port = probe.localPort();
    probe.abort();
    return port;
}

QString ServerLink::transferLocalIp() const
{
    QUdpSocket route;
    if (m_remoteAddress.isNull())
        return QStringLiteral("127.0.0.1");
    // Connecting a UDP socket sends no datagram; it makes the system pick the route, and with it
    // the local address read below. Port 9 merely stands in when no remote port is set.
    route.connectToHost(m_remoteAddress, m_remotePort ? m_remotePort : 9);
    const QHostAddress local = route.localAddress();
    return local.isNull() ? QStringLiteral("127.0.0.1") : local.toString();
}

quint16 ServerLink::requestLocalPort() const
{
    return sockConnections->localPort();
}

void ServerLink::sockConnections_DataArrival()
{
    // Empties the queue in one go, because readyRead does not come again while a datagram is left
    // unread.
    while (sockConnections->hasPendingDatagrams()) {
        const QNetworkDatagram d = sockConnections->receiveDatagram(kRequestDatagramMax);
        if (!d.isValid()) {
            // A reset (ICMP port unreachable) is routine for a stopped server; others are shown.
            if (sockConnections->error() != QAbstractSocket::ConnectionRefusedError) {
                WriteAuditLog(QStringLiteral("sockConnections_DataArrival() Error Occurred - ")
                              + sockConnections->errorString());
                qv::ui::MsgBox(QStringLiteral("Error Occurred - ") + sockConnections->errorString(),
                               qv::ui::Buttons::OK, qv::ui::Icon::Critical,
                               QStringLiteral("Server Unavailable"));
            }
            // requestFailed makes sendAndWait give up at once, without using its remaining sends;
            // transferFailed alone would not end that wait.
            transferFailed = true;
            requestFailed = true;
            return;
        }
        // Replies come from the server the request went to; anything else is dropped.
        if (!isFrom(d, m_remoteAddress, m_remotePort)) {
            noteDroppedDatagram(d.senderAddress(), quint16(d.senderPort()));
            continue;
        }
        // The link is itself the ReplyTargets. The result is not needed: a datagram that is not
        // understood leaves replyArrived unset and the wait goes on.
        ReceiveRequestDatagram(d.data(), *this);
    }
}

void ServerLink::noteDroppedDatagram(const QHostAddress& from, quint16 port)
{
    ++m_droppedDatagrams;
    m_lastDroppedFrom = from.toString() + QLatin1Char(':') + QString::number(port);
}

void ServerLink::logDroppedDatagrams()
{
    // One line per exchange keeps a flood of stray datagrams from filling the log; the count
    // starts over afterwards.
    if (m_droppedDatagrams == 0)
        return;
    WriteAuditLog(QStringLiteral("sockConnections_DataArrival(): Dropped %1 datagram(s) not sent by the server at %2:%3 "
                                 "(the last from %4)")
                      .arg(m_droppedDatagrams)
                      .arg(m_remoteAddress.toString())
                      .arg(m_remotePort)
                      .arg(m_lastDroppedFrom));
    m_droppedDatagrams = 0;
    m_lastDroppedFrom.clear();
}

bool ServerLink::sendAndWait(const QString& text, int maxSends, int waitMs)
{
    const QByteArray packet = wire::WrapPacket(text);
    m_lastSends = 0;
    m_droppedDatagrams = 0;
    AuditLog_RawDataBegin();
    // Both flags are cleared on this path too, so a reply to an earlier request cannot pass for an
    // answer to this one.
    if (m_remoteAddress.isNull() || sockConnections->state() != QAbstractSocket::BoundState) {
        // No bound socket (the address did not resolve, already reported): nothing can leave.
        replyArrived = false;
        requestFailed = false;
        closeRequestSocket();
        return false;
    }
    for (int send = 0; send < maxSends; ++send) {
        if (!m_remoteAddress.isNull())
            sockConnections->writeDatagram(packet, m_remoteAddress, m_remotePort);
        ++m_lastSends;
        // Clearing after the write loses no answer, since arrivals are handled inside pumpEvents.
        // The socket stays open across resends, so a late answer to the first send also ends the
        // wait of the second.
        replyArrived = false;
        requestFailed = false;
        const qint64 sent = linkClockMs();
        // The time runs anew for each send: four sends of 2500 ms make a silent server take about
        // ten seconds.
        while (!replyArrived && !requestFailed && linkClockMs() - sent <= waitMs)
            pumpEvents();
        if (replyArrived || requestFailed)
            break;
    }
    m_pumpTimer->stop();
    closeRequestSocket();
    logDroppedDatagrams();
    // A failed read overrules a reply that arrived in the same pass.
    return replyArrived && !requestFailed;
}

bool ServerLink::sendOnce(const QString& text)
{
    m_lastSends = 0;
    bool ok = false;
    if (!m_remoteAddress.isNull()) {
        // True means the system accepted the datagram, not that the server received it.
        ok = sockConnections->writeDatagram(wire::WrapPacket(text), m_remoteAddress, m_remotePort) >= 0;
        ++m_lastSends;
    }
    closeRequestSocket();
    return ok;
}

bool ServerLink::Request(clsServer& server, const QString& text, int maxSends, int waitMs)
{
    // A refused call gives false without touching the server entry or showing a message.
    if (commsBusy)
        return false;
    SetCommsBusy(true);
    // The result can be ignored: after a failed bind sendAndWait sends nothing and gives false, so
    // the server is marked as not responding.
    udp_Bind(server);
    WriteAuditLog(QStringLiteral("Request: Sending ") + AuditLog_RequestText(text));
    // A negative wait selects the ordinary one; 0 is taken literally.
    const bool answered = sendAndWait(text, maxSends, waitMs < 0 ? timings.ordinaryWaitMs : waitMs);
    if (!answered)
        Servers_NotResponding(server);
    // Cleared after the silence report, so another Request started while that runs is refused.
    SetCommsBusy(false);
    restorePointer();
    return answered;
}

bool ServerLink::ConfigFileCRCRequest(clsServer& server, const QString& name)
{
    // Rebinds the shared request socket, so it must not run while another exchange is waiting.
    // Silence leaves serverFileCrc at its old value; read it after a true result.
    udp_Bind(server, false);
    return sendAndWait(wire::Req_FileCrc(name), 3, timings.crcWaitMs);
}

} // namespace qv::admin
