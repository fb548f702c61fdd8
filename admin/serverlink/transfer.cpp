#include "admin/serverlink/transfer.h"

#include "admin/serverlink/request.h"
#include "admin/serverlink/servers.h"
#include "admin/shell/auditlog.h"
#include "admin/shell/globals.h"
#include "common/wire/crc32.h"
#include "common/wire/requests.h"
#include "platform/text/ansi.h"
#include "platform/ui/prompt.h"

#include <QIODevice>
#include <QTcpSocket>
#include <QTimer>

namespace qv::admin {

namespace {

const QByteArray kStatusTag = QByteArrayLiteral("A9~0B~");
const QString kCrLf = QStringLiteral("\r\n");

bool isResponseTag(const QByteArray& head)
{
    static const QByteArray tags[] = {"A9~18~", "A9~19~", "A9~1C~", "A9~12~", "A9~13~", "A9~14~"};
    for (const QByteArray& t : tags)
        if (head == t)
            return true;
    return false;
}

// "FILE CRC:-123~" -> "-123": the text after prefix up to the first "~".
QString statusValue(const QString& status, int prefixLength)
{
    QString v = status.mid(prefixLength);
    const qsizetype tilde = v.indexOf(QLatin1Char('~'));
    if (tilde >= 0)
        v.truncate(tilde);
    return v;
}

} // namespace

QString transferLabelAfterLength(const QString& caption, const QString& currentLabel, bool zipRunning)
{
    if (caption == QLatin1String("Export Configuration") || caption == QLatin1String("Import Configuration"))
        return currentLabel;
    if (caption == QLatin1String("Export Manifest"))
        return QStringLiteral("Transferring export file from server....");
    if (caption == QLatin1String("Transfer Log from Server"))
        return QStringLiteral("Transferring log from server...");
    // A device file fetched through the server comes as two transfers: device to server, then
    // server to administrator.
    if (currentLabel == QLatin1String("Server is acquiring file from device..."))
        return QStringLiteral("Administrator is acquiring file from server...");
    if (!zipRunning)
        return QStringLiteral("Server is acquiring file from device...");
    return currentLabel;
}

void ServerLink::setProgress(qint64 value, qint64 maximum)
{
    m_progressValue = value;
    m_progressMax = maximum;
    if (m_transferWindow)
        m_transferWindow->setProgress(value, maximum);
    emit transferProgress(value, maximum);
}

qint64 ServerLink::transTimeoutMs() const
{
    return leadingInteger(transTimeout) * 1000;
}

void ServerLink::closeTransferSocket()
{
    tmrAck->stop();
    if (sockConfigFile->state() != QAbstractSocket::UnconnectedState)
        sockConfigFile->abort();
}

void ServerLink::beginTransferConnection(const clsServer& server)
{
    closeTransferSocket();
    transferComplete = false;
    transferFailed = false;
    transferFailReason.clear();
    m_rx.clear();
    m_dataRemaining = 0;
    m_unknownLength = false;
    m_transferDone = false;
    unackedBytes = 0;
    m_transferBuild = server.serverBuild;
    lastPacketTime = linkClockMs();
    const QHostAddress address = resolveServerAddress(server.serverIP);
    if (address.isNull()) {
        transferFailed = true;
        transferFailReason = QStringLiteral("Host not found");
        return;
    }
    sockConfigFile->connectToHost(address, quint16(transferPort));
}

bool ServerLink::waitTransferEnd(qint64 timeoutMs)
{
    bool inTime = true;
    while (sockConfigFile->state() != QAbstractSocket::UnconnectedState && !transferFailed) {
        if (timeoutMs > 0 && linkClockMs() - lastPacketTime > timeoutMs) {
            inTime = false;
            break;
        }
        pumpEvents();
    }
    m_pumpTimer->stop();
    return inTime;
}

DownloadResult ServerLink::DownloadServerFile(clsServer& server, const QString& name, QIODevice& out)
{
    if (commsBusy)
        return DownloadResult::Busy;
    SetCommsBusy(true);
    transferPort = 0;
    udp_Bind(server);
    const quint16 localPort = tcp_GetPort();
    const QString localIp = transferLocalIp();
    const QString text = wire::Req_FileTransfer(QLatin1Char('G'), name, server.serverBuild, localIp, localPort);
    WriteAuditLog(QStringLiteral("DownloadServerFile: Sending request to server from ") + localIp
                  + QLatin1Char(':') + QString::number(localPort));
    DownloadResult result;
    if (!sendAndWait(text, 4, timings.ordinaryWaitMs)) {
        WriteAuditLog(QStringLiteral("DownloadServerFile: Timed out waiting for server to respond to request"));
        Servers_NotResponding(server);
        result = DownloadResult::NoReply;
    } else if (transferPort <= 0) {
        WriteAuditLog(QStringLiteral("DownloadServerFile: Server has responded to request, but transfer port = 0."));
        result = DownloadResult::NoPort;
    } else {
        result = ReceiveFile(server, out);
    }
    SetCommsBusy(false);
    return result;
}

DownloadResult ServerLink::ReceiveFile(const clsServer& server, QIODevice& out)
{
    m_output = &out;
    setProgress(0, 0);
    WriteAuditLog(QStringLiteral("Connecting TCP to server at ") + server.serverIP + QLatin1Char(':')
                  + QString::number(transferPort));
    beginTransferConnection(server);
    const bool inTime = waitTransferEnd(transTimeoutMs());
    closeTransferSocket();
    m_output = nullptr;
    if (transferFailed)
        return DownloadResult::Failed;
    if (!inTime) {
        transferFailed = true;
        return DownloadResult::TimedOut;
    }
    return DownloadResult::Done;
}

bool ServerLink::ConnectTransfer(const clsServer& server)
{
    m_output = nullptr;
    beginTransferConnection(server);
    const qint64 start = linkClockMs();
    while (sockConfigFile->state() != QAbstractSocket::ConnectedState && !transferFailed
           && linkClockMs() - start <= timings.connectWaitMs)
        pumpEvents();
    m_pumpTimer->stop();
    return sockConfigFile->state() == QAbstractSocket::ConnectedState;
}

bool ServerLink::SendChunk(const QByteArray& chunk)
{
    sendComplete = false;
    if (sockConfigFile->write(chunk) != chunk.size()) {
        transferFailed = true;
        return false;
    }
    while (!sendComplete && !transferFailed)
        pumpEvents();
    m_pumpTimer->stop();
    return sendComplete && !transferFailed;
}

bool ServerLink::ReceiveResponses(const clsServer& server, const QString& words,
                                  const QString& requesterName, bool dumpData)
{
    if (transferPort <= 0)
        return false;
    if (dumpData)
        auditLog_DumpData = true;
    m_output = nullptr;
    beginTransferConnection(server);
    waitTransferEnd(transTimeoutMs());
    if (transferFailed) {
        if (!transferFailReason.trimmed().isEmpty())
            qv::ui::MsgBox(words + QStringLiteral(" request ended with error: ") + kCrLf + kCrLf + transferFailReason,
                           qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, requesterName);
        if (currentServer)
            Servers_NotResponding(*currentServer);
        closeTransferSocket();
    } else if (sockConfigFile->state() != QAbstractSocket::UnconnectedState) {
        qv::ui::MsgBox(words + QStringLiteral(" request has timed out: ") + kCrLf + kCrLf
                           + QStringLiteral("Last packet was received more than ") + transTimeout
                           + QStringLiteral(" seconds ago."),
                       qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, requesterName);
        transferFailed = true;
        closeTransferSocket();
    }
    if (dumpData)
        auditLog_DumpData = false;
    return !transferFailed;
}

void ServerLink::sockConfigFile_DataArrival()
{
    const QByteArray bytes = sockConfigFile->readAll();
    if (bytes.isEmpty())
        return;
    lastPacketTime = linkClockMs();
    WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): Reported  bytesTotal = %1, len(thisData) = %2")
                      .arg(bytes.size())
                      .arg(bytes.size()));
    if (auditLogEnabled && auditLog_DumpData)
        WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): Raw Data = '") + AuditLog_Datagram(bytes)
                      + QLatin1Char('\''));
    m_rx += bytes;
    processTransferBuffer(false);
}

void ServerLink::sockConfigFile_Close()
{
    // Bytes still buffered when the server closed are the end of the transfer: read them first.
    const QByteArray rest = sockConfigFile->readAll();
    if (!rest.isEmpty()) {
        lastPacketTime = linkClockMs();
        m_rx += rest;
    }
    processTransferBuffer(true);
    if (m_dataRemaining > 0 && !m_transferDone && !transferFailed) {
        // The channel ended before the announced length: the file is incomplete.
        transferFailed = true;
        transferFailReason = QStringLiteral("Connection closed with %1 bytes of the file outstanding.")
                                 .arg(m_dataRemaining);
        WriteAuditLog(QStringLiteral("sockConfigFile.Close(): ") + AuditLog_WireText(transferFailReason));
    }
    tmrAck->stop();
    sockConfigFile->close();
    sendComplete = true;
    WriteAuditLog(QStringLiteral("sockConfigFile.Close(): Socket has been closed"));
}

// The channel carries file data and status texts without framing of their own. The announced
// length decides which bytes are data, so data is kept byte-exact even when a status text comes
// in the same read, and a status split over two reads is put together before it is read.
void ServerLink::processTransferBuffer(bool closed)
{
    while (!m_rx.isEmpty() && !m_transferDone) {
        if (m_dataRemaining > 0) {
            const qint64 n = qMin<qint64>(m_dataRemaining, m_rx.size());
            const QByteArray data = m_rx.left(n);
            m_rx.remove(0, n);
            m_dataRemaining -= n;
            writeFileData(data);
            continue;
        }
        if (m_rx.startsWith(kStatusTag)) {
            const qsizetype end = m_rx.indexOf('~', kStatusTag.size());
            QString status;
            if (end < 0) {
                if (!closed)
                    return;
                status = qv::text::fromAnsi(m_rx.mid(kStatusTag.size()));
                m_rx.clear();
            } else {
                status = qv::text::fromAnsi(m_rx.mid(kStatusTag.size(), end - kStatusTag.size() + 1));
                m_rx.remove(0, end + 1);
            }
            handleStatus(status);
            continue;
        }
        const bool tagPrefix = m_rx.size() < kStatusTag.size()
                               && (QByteArrayLiteral("A9~").startsWith(m_rx) || m_rx.startsWith("A9~"));
        if (tagPrefix && !closed && !m_unknownLength)
            return;
        if (m_rx.size() >= 6 && isResponseTag(m_rx.left(6))) {
            const QByteArray packet = m_rx;
            m_rx.clear();
            handleTaggedResponse(packet);
            continue;
        }
        const QByteArray data = m_rx;
        m_rx.clear();
        WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): File Transfer Write Data = %1 bytes").arg(data.size()));
        writeFileData(data);
    }
}

void ServerLink::handleStatus(const QString& status)
{
    WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): File Transfer Status = '") + AuditLog_WireText(status)
                  + QLatin1Char('\''));
    if (status.startsWith(QLatin1String("DATA SENT: "))) {
        const qint64 n = leadingInteger(statusValue(status, 11));
        if (n >= 1)
            setProgress(n, m_progressMax);
    } else if (status.startsWith(QLatin1String("FILE LENGTH: "))) {
        if (m_transferWindow)
            m_transferWindow->setLabel(transferLabelAfterLength(m_transferWindow->caption(),
                                                                m_transferWindow->label(), logZipRunning));
        qint64 n = leadingInteger(statusValue(status, 13));
        if (!m_rx.isEmpty())
            WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): MERGED PACKETS DETECTED!!"));
        if (n < 1) {
            if (m_transferWindow)
                m_transferWindow->setLabel(QStringLiteral("Server is acquiring file from device (unknown size)..."));
            m_unknownLength = true;
            m_dataRemaining = 0;
            n = 200000;
        } else {
            m_unknownLength = false;
            m_dataRemaining = n;
        }
        setProgress(0, n);
    } else if (status.startsWith(QLatin1String("FILE CRC:"))) {
        transferFileCrc = wire::crcFromSignedDecimal(statusValue(status, 9));
    } else if (status.startsWith(QLatin1String("OPEN ERROR: ")) || status.startsWith(QLatin1String("READ ERROR: "))
               || status.startsWith(QLatin1String("WRITE ERROR: "))) {
        transferFailed = true;
        transferFailReason = statusValue(status, int(status.indexOf(QLatin1String(": "))) + 2);
    } else if (status.startsWith(QLatin1String("CRC ERROR:"))) {
        transferFailed = true;
        transferFailReason = statusValue(status, 10).trimmed();
    } else if (status.startsWith(QLatin1String("XFER COMPLETE:"))) {
        transferComplete = true;
        m_transferDone = true;
        m_rx.clear();
        tmrAck->stop();
        // Graceful: an acknowledgement still in the write buffer goes out before the close.
        sockConfigFile->disconnectFromHost();
    }
}

void ServerLink::handleTaggedResponse(const QByteArray& packet)
{
    const QString text = qv::text::fromAnsi(packet);
    const QString tag = text.left(6);
    if (tag == QLatin1String("A9~18~") || tag == QLatin1String("A9~19~")) {
        WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): Admin. Response Data is detected."));
        QString piece = text.size() > 6 ? text.mid(5) : QString();
        if (!adminResponseText.isEmpty() && piece.startsWith(QLatin1Char('~')))
            piece.remove(0, 1);
        WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): Admin. Response Data = '") + AuditLog_WireText(piece)
                      + QLatin1Char('\''));
        adminResponseText += piece;
    } else if (tag == QLatin1String("A9~1C~")) {
        WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): Usage Tracking Response Data is detected."));
        if (text.size() > 9)
            usageResponseText += text.mid(8);
    } else if (tag == QLatin1String("A9~12~") || tag == QLatin1String("A9~13~")) {
        WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): Group or Subnets List Response Data is detected."));
        groupListData << text.mid(6).chopped(text.size() > 6 ? 1 : 0);
    } else if (tag == QLatin1String("A9~14~")) {
        WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): Session Details Response Data is detected."));
        AddSessionRecord(currentConnections, text);
    }
    // Every response is answered at once; file data keeps its own count.
    sendAck();
}

void ServerLink::writeFileData(const QByteArray& data)
{
    setProgress(m_progressValue + data.size(), m_progressMax);
    // Only the count: file data may hold credentials.
    WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): Writing Data = %1 bytes").arg(data.size()));
    if (m_output)
        m_output->write(data);
    unackedBytes += data.size();
    WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): dataLength_ConfigFile = %1").arg(unackedBytes));
    const qint64 threshold = m_transferBuild < 136 ? 449 : 1023;
    if (!ackTimerEnabled || unackedBytes > threshold) {
        tmrAck->stop();
        WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): Sending ACK"));
        sendAck();
        unackedBytes = 0;
    } else if (!tmrAck->isActive()) {
        WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): Enabling ACK Timer at %1 ms.").arg(ackTimerDelay));
        tmrAck->setInterval(ackTimerDelay);
        tmrAck->start();
    }
}

void ServerLink::sendAck()
{
    if (sockConfigFile->state() != QAbstractSocket::ConnectedState)
        return;
    sockConfigFile->write("\r", 1);
    sockConfigFile->flush();
}

void ServerLink::tmrAck_Timer()
{
    tmrAck->stop();
    WriteAuditLog(QStringLiteral("tmrAck_Timer(): Sending ACK"));
    sendAck();
    unackedBytes = 0;
}

} // namespace qv::admin
