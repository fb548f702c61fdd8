#include "admin/serverlink/transfer.h"

#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/serverlink/request.h"
#include "common/wire/crc32.h"
#include "common/wire/requests.h"
#include "platform/os/tcpend.h"
#include "platform/text/ansi.h"
#include "platform/ui/prompt.h"

#include <QIODevice>
#include <QTcpSocket>
#include <QTimer>

namespace qv::admin {

namespace {

const QByteArray kStatusTag = QByteArrayLiteral("A9~0B~");
const QString kCrLf = QStringLiteral("\r\n");
// A status text is short; one that never closes is not waited for beyond this.
constexpr qsizetype kStatusMax = 4096;
// File bytes kept to find a status text a failing server sent inside the announced length.
constexpr qsizetype kTailKept = 1024;

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// bytes could be the start of a tag "A9~" + two characters + "~" that has not fully arrived.
bool tagPrefix(const QByteArray& bytes)
{
    static const char pattern[] = "A9~??~";
    if (bytes.size() >= 6)
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (pattern[i] == '?' ? !isHex(bytes.at(i)) : bytes.at(i) != pattern[i])
            return false;
    return true;
}

// The number of bytes at the end of data that could begin a status tag cut by the network.
qsizetype statusTagSuffix(const QByteArray& data)
{
    for (qsizetype n = qMin<qsizetype>(kStatusTag.size() - 1, data.size()); n > 0; --n)
        if (kStatusTag.startsWith(data.right(n)))
            return n;
    return 0;
}

bool isErrorStatus(const QString& status)
{
    return status.startsWith(QLatin1String("OPEN ERROR: ")) || status.startsWith(QLatin1String("READ ERROR: "))
           || status.startsWith(QLatin1String("WRITE ERROR: ")) || status.startsWith(QLatin1String("CRC ERROR:"));
}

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

// The server's reason from an error status text ("READ ERROR: Disk failure~" -> "Disk failure").
QString errorReason(const QString& status)
{
    if (status.startsWith(QLatin1String("CRC ERROR:")))
        return statusValue(status, 10).trimmed();
    return statusValue(status, int(status.indexOf(QLatin1String(": "))) + 2);
}

// The reason of the last error status text found in bytes; empty when there is none.
QString lastErrorReasonIn(const QByteArray& bytes)
{
    QString reason;
    for (qsizetype at = bytes.indexOf(kStatusTag); at >= 0; at = bytes.indexOf(kStatusTag, at + 1)) {
        const qsizetype end = bytes.indexOf('~', at + kStatusTag.size());
        if (end < 0)
            break;
        const QString status = qv::text::fromAnsi(bytes.mid(at + kStatusTag.size(), end - at - kStatusTag.size() + 1));
        if (isErrorStatus(status))
            reason = errorReason(status);
    }
    return reason;
}

} // namespace

bool transferEndedByAnswer(DownloadResult result)
{
    return result == DownloadResult::Cancelled || result == DownloadResult::TooLarge
           || result == DownloadResult::ServerError;
}

QString transferStoppedText(DownloadResult result)
{
    if (result == DownloadResult::TooLarge)
        return QStringLiteral("The server sent more than %1 MiB. The transfer was stopped; the limit is the setting "
                              "MaxResponseMB in the [SYSTEM] section of QUORVANTISADMIN.INI.")
            .arg(maxResponseBytes >> 20);
    if (result == DownloadResult::Cancelled)
        return QStringLiteral("The transfer was cancelled.");
    return {};
}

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

std::unique_ptr<TransferWindow> ServerLink::openTransferWindow(const QString& caption)
{
    return m_windowOpener ? m_windowOpener(caption) : nullptr;
}

void ServerLink::closeTransferSocket()
{
    tmrAck->stop();
    if (sockConfigFile->state() != QAbstractSocket::UnconnectedState) {
        // Our own close: nothing of it is the server's doing.
        m_closingByUs = true;
        sockConfigFile->abort();
        m_closingByUs = false;
    }
    m_endWatch->release();
}

void ServerLink::resetTransferReceiver(const clsServer& server)
{
    transferComplete = false;
    transferFailed = false;
    transferFailReason.clear();
    m_rx.clear();
    m_dataRemaining = 0;
    m_announced = 0;
    m_lengthKnown = false;
    m_dataTail.clear();
    m_pending.clear();
    m_answerBytes = 0;
    m_confirmedBytes = -1;
    m_transferDone = false;
    m_connected = false;
    m_peerReset = false;
    m_stopped = DownloadResult::Done;
    m_serverError = false;
    unackedBytes = 0;
    m_transferBuild = server.serverBuild;
    lastPacketTime = linkClockMs();
    if (m_transferWindow)
        m_transferWindow->clearCancelTransfer();
}

void ServerLink::beginTransferConnection(const clsServer& server)
{
    closeTransferSocket();
    resetTransferReceiver(server);
    const QHostAddress address = resolveServerAddress(server.serverIP);
    if (address.isNull()) {
        transferFailed = true;
        transferFailReason = QStringLiteral("Host not found");
        return;
    }
    m_transferPeerIp = address.toString();
    m_transferPeerPort = quint16(transferPort);
    sockConfigFile->connectToHost(address, quint16(transferPort));
}

bool ServerLink::waitTransferEnd(qint64 timeoutMs)
{
    bool inTime = true;
    while (sockConfigFile->state() != QAbstractSocket::UnconnectedState && !transferFailed) {
        if (m_transferWindow && m_transferWindow->cancelTransfer()) {
            m_stopped = DownloadResult::Cancelled;
            failTransfer(transferStoppedText(m_stopped));
            break;
        }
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
    DownloadResult result = DownloadResult::NoReply;
    if (!udp_Bind(server)) {
        Servers_NotResponding(server);
        SetCommsBusy(false);
        return result;
    }
    const quint16 localPort = tcp_GetPort();
    const QString localIp = transferLocalIp();
    const QString text = wire::Req_FileTransfer(QLatin1Char('G'), name, server.serverBuild, localIp, localPort);
    WriteAuditLog(QStringLiteral("DownloadServerFile: Sending request to server from ") + localIp
                  + QLatin1Char(':') + QString::number(localPort));
    if (!sendAndWait(text, 4, timings.ordinaryWaitMs)) {
        WriteAuditLog(QStringLiteral("DownloadServerFile: Timed out waiting for server to respond to request"));
        Servers_NotResponding(server);
    } else if (transferPort <= 0) {
        WriteAuditLog(QStringLiteral("DownloadServerFile: Server has responded to request, but transfer port = 0."));
        result = DownloadResult::NoPort;
    } else {
        result = ReceiveFile(server, out);
    }
    SetCommsBusy(false);
    return result;
}

DownloadResult ServerLink::transferResult(bool inTime) const
{
    if (m_stopped != DownloadResult::Done)
        return m_stopped;
    if (!inTime)
        return DownloadResult::TimedOut;
    if (!transferFailed)
        return DownloadResult::Done;
    return m_serverError ? DownloadResult::ServerError : DownloadResult::Failed;
}

DownloadResult ServerLink::receive(const clsServer& server, QIODevice* out, qint64 maxBytes)
{
    m_output = out;
    m_fileCap = out ? maxBytes : 0;
    setProgress(0, 0);
    beginTransferConnection(server);
    const bool inTime = waitTransferEnd(transTimeoutMs());
    // A response that arrived whole before the channel went silent is kept: a list that times out
    // still shows what came.
    if (!transferFailed)
        applyPendingResponse();
    closeTransferSocket();
    m_output = nullptr;
    m_fileCap = 0;
    const DownloadResult result = transferResult(inTime);
    if (result == DownloadResult::TimedOut)
        transferFailed = true;
    return result;
}

DownloadResult ServerLink::ReceiveFile(const clsServer& server, QIODevice& out, qint64 maxBytes)
{
    return receive(server, &out, maxBytes);
}

DownloadResult ServerLink::ReceiveAnswer(const clsServer& server)
{
    return receive(server, nullptr);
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

bool ServerLink::WaitTransferEnd()
{
    lastPacketTime = linkClockMs();
    const bool inTime = waitTransferEnd(transTimeoutMs());
    m_pumpTimer->stop();
    return inTime;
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
    return sendComplete && !transferFailed && sockConfigFile->state() == QAbstractSocket::ConnectedState;
}

bool ServerLink::WaitUploadConfirmed(qint64 length)
{
    if (length <= 0)
        return !transferFailed;   // nothing to confirm
    lastPacketTime = linkClockMs();
    const qint64 timeoutMs = transTimeoutMs();
    while (!transferFailed && !transferComplete && m_confirmedBytes < length) {
        if (sockConfigFile->state() == QAbstractSocket::UnconnectedState)
            break;
        if (m_transferWindow && m_transferWindow->cancelTransfer()) {
            m_stopped = DownloadResult::Cancelled;
            failTransfer(transferStoppedText(m_stopped));
            break;
        }
        if (linkClockMs() - lastPacketTime > timeoutMs) {
            failTransfer(QStringLiteral("The server did not confirm the upload within %1 seconds.").arg(transTimeout));
            break;
        }
        pumpEvents();
    }
    m_pumpTimer->stop();
    const bool confirmed = !transferFailed && (transferComplete || m_confirmedBytes >= length);
    if (!confirmed && !transferFailed)
        failTransfer(QStringLiteral("The server closed the connection after confirming %1 of %2 bytes.")
                         .arg(qMax<qint64>(m_confirmedBytes, 0))
                         .arg(length));
    return confirmed;
}

bool ServerLink::ReceiveResponses(const clsServer& server, const QString& words,
                                  const QString& requesterName, bool dumpData)
{
    if (transferPort <= 0)
        return false;
    if (dumpData)
        auditLog_DumpData = true;
    const DownloadResult r = ReceiveAnswer(server);
    if (dumpData)
        auditLog_DumpData = false;
    switch (r) {
    case DownloadResult::Done:
        return true;
    case DownloadResult::TimedOut:
        qv::ui::MsgBox(words + QStringLiteral(" request has timed out: ") + kCrLf + kCrLf
                           + QStringLiteral("Last packet was received more than ") + transTimeout
                           + QStringLiteral(" seconds ago."),
                       qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, requesterName);
        return false;
    case DownloadResult::TooLarge:
    case DownloadResult::Cancelled:
    case DownloadResult::ServerError:
        // Stopped here, or the server's own answer: it is not silent.
        qv::ui::MsgBox(words + QStringLiteral(" request ended with error: ") + kCrLf + kCrLf + transferFailReason,
                       qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, requesterName);
        return false;
    default:
        if (!transferFailReason.trimmed().isEmpty())
            qv::ui::MsgBox(words + QStringLiteral(" request ended with error: ") + kCrLf + kCrLf + transferFailReason,
                           qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, requesterName);
        if (currentServer)
            Servers_NotResponding(*currentServer);
        return false;
    }
}

void ServerLink::failTransfer(const QString& reason)
{
    transferFailed = true;
    transferFailReason = reason;
    WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): ") + AuditLog_WireText(reason));
}

void ServerLink::feedTransferReads(const clsServer& server, QIODevice* out,
                                   const QList<QByteArray>& reads, bool closed)
{
    m_output = out;
    setProgress(0, 0);
    closeTransferSocket();
    resetTransferReceiver(server);
    for (const QByteArray& bytes : reads)
        transferBytesArrived(bytes);
    if (closed)
        sockConfigFile_Close();
    if (!transferFailed)
        applyPendingResponse();
    m_output = nullptr;
}

void ServerLink::sockConfigFile_DataArrival()
{
    transferBytesArrived(sockConfigFile->readAll());
}

void ServerLink::transferBytesArrived(const QByteArray& bytes)
{
    if (bytes.isEmpty() || m_transferDone || transferFailed)
        return;
    lastPacketTime = linkClockMs();
    WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): Reported  bytesTotal = %1, len(thisData) = %2")
                      .arg(bytes.size())
                      .arg(bytes.size()));
    if (auditLogEnabled && auditLog_DumpData)
        AuditLog_RawData(QStringLiteral("sockConfigFile.DataArrival(): Raw Data = '"), AuditLog_Datagram(bytes),
                         QStringLiteral("'"));
    if (!m_output) {
        // An answer is held in memory whole: a server that streams on is cut off.
        m_answerBytes += bytes.size();
        if (m_answerBytes > maxResponseBytes) {
            stopTooLarge();
            return;
        }
    }
    const bool packetStart = m_rx.isEmpty();
    m_rx += bytes;
    processTransferBuffer(false, packetStart);
}

void ServerLink::sockConfigFile_Close()
{
    if (m_closingByUs) {
        sendComplete = true;
        WriteAuditLog(QStringLiteral("sockConfigFile.Close(): Socket has been closed"));
        return;
    }
    // Bytes still buffered when the server closed are the end of the transfer: read them first.
    const QByteArray rest = sockConfigFile->readAll();
    const bool packetStart = m_rx.isEmpty();
    if (!rest.isEmpty() && !m_transferDone && !transferFailed) {
        lastPacketTime = linkClockMs();
        m_rx += rest;
    }
    if (!m_transferDone && !transferFailed) {
        m_peerReset = m_endWatch->peerReset();
        if (m_peerReset) {
            // A reset is never the end of a transfer, whatever had arrived.
            const QString crlf = kCrLf;
            qv::ui::MsgBox(QStringLiteral("Server is not responding at:") + crlf + QStringLiteral("IP: ")
                               + m_transferPeerIp + crlf + QStringLiteral("Port: ")
                               + QString::number(m_transferPeerPort),
                           qv::ui::Buttons::OK, qv::ui::Icon::Critical, QStringLiteral("Server Unavailable"));
            transferFailed = true;
            WriteAuditLog(QStringLiteral("sockConfigFile.Close(): The connection was reset by the server"));
        } else {
            processTransferBuffer(true, packetStart);
            applyPendingResponse();
        }
    }
    if (m_lengthKnown && m_dataRemaining > 0 && !m_transferDone && !transferFailed) {
        // The channel ended before the announced length: the file is incomplete. A server that
        // gave up says why in a status text among the last bytes.
        const QString reason = lastErrorReasonIn(m_dataTail);
        m_serverError = !reason.isEmpty();
        transferFailed = true;
        transferFailReason = !reason.isEmpty()
                                 ? reason
                                 : QStringLiteral("Connection closed with %1 bytes of the file outstanding.")
                                       .arg(m_dataRemaining);
        WriteAuditLog(QStringLiteral("sockConfigFile.Close(): ") + AuditLog_WireText(transferFailReason));
    }
    tmrAck->stop();
    sockConfigFile->close();
    m_endWatch->release();
    sendComplete = true;
    WriteAuditLog(QStringLiteral("sockConfigFile.Close(): Socket has been closed"));
}

void ServerLink::sockConfigFile_Error(int error)
{
    const auto e = QAbstractSocket::SocketError(error);
    // The close handler tells the server's close from a reset.
    if (e == QAbstractSocket::RemoteHostClosedError || m_transferDone)
        return;
    const QString description = sockConfigFile->errorString();
    WriteAuditLog(QStringLiteral("sockConfigFile.Error(): Socket Error Number : %1: ").arg(error) + description);
    if (transferFailed)
        return;
    transferFailed = true;
    if (m_connected) {
        // Reading the open channel failed.
        qv::ui::MsgBox(QStringLiteral("Error Occurred - ") + description, qv::ui::Buttons::OK, qv::ui::Icon::Critical,
                       QStringLiteral("Unexpected Response from Server"));
    } else {
        transferFailReason = description;
    }
}

// The channel carries file data, status texts and tagged responses without framing of their
// own. The announced length decides which bytes are file data, so data is kept byte-exact even
// when a status text comes in the same read; a status or response split over reads is put
// together before it is read; nothing past the announced length is ever written.
void ServerLink::processTransferBuffer(bool closed, bool packetStart)
{
    while (!m_rx.isEmpty() && !m_transferDone && !transferFailed) {
        if (m_dataRemaining > 0) {
            // A failing server's status text begins a packet of its own, where the file's next
            // bytes would have come.
            if (packetStart && m_rx.startsWith(kStatusTag)) {
                const qsizetype end = m_rx.indexOf('~', kStatusTag.size());
                if (end > 0 && isErrorStatus(qv::text::fromAnsi(m_rx.mid(kStatusTag.size(), end - kStatusTag.size())))) {
                    takeStatus(closed);
                    continue;
                }
            }
            // A device file comes in two phases, each announced: the server reports the length
            // it is taking from the device, then the length it sends. A second announcement
            // before any byte of the first is a status, wherever the network cut the reads.
            if (m_dataRemaining == m_announced && m_rx.startsWith(kStatusTag)) {
                static const QByteArray lengthStatus = QByteArrayLiteral("A9~0B~FILE LENGTH: ");
                if (m_rx.size() < lengthStatus.size() && lengthStatus.startsWith(m_rx) && !closed)
                    return;   // the rest of the status is on its way
                if (m_rx.startsWith(lengthStatus) && m_rx.indexOf('~', kStatusTag.size()) > 0) {
                    takeStatus(closed);
                    continue;
                }
            }
            const qint64 n = qMin<qint64>(m_dataRemaining, m_rx.size());
            const QByteArray data = m_rx.left(n);
            m_rx.remove(0, n);
            m_dataRemaining -= n;
            writeFileData(data);
            packetStart = false;
            continue;
        }
        packetStart = false;
        if (m_rx.startsWith(kStatusTag)) {
            if (!takeStatus(closed))
                return;
            continue;
        }
        if (!closed && tagPrefix(m_rx))
            return;   // the rest of a tag is on its way
        if (m_rx.size() >= 6 && isResponseTag(m_rx.left(6))) {
            startResponse();
            continue;
        }
        if (!m_pending.isEmpty()) {
            // The rest of a response the network cut in two.
            qsizetype next = m_rx.indexOf("A9~");
            if (next < 0)
                next = closed ? m_rx.size() : m_rx.size() - statusTagSuffix(m_rx);
            if (next <= 0)
                return;
            m_pending += m_rx.left(next);
            m_rx.remove(0, next);
            continue;
        }
        if (m_lengthKnown) {
            takeSurplus();
            return;
        }
        // File data without an announced length runs to the next status text.
        const qsizetype at = m_rx.indexOf(kStatusTag);
        qsizetype n = at >= 0 ? at : m_rx.size();
        if (at < 0 && !closed)
            n -= statusTagSuffix(m_rx);
        if (n <= 0)
            return;
        const QByteArray data = m_rx.left(n);
        m_rx.remove(0, n);
        WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): File Transfer Write Data = %1 bytes").arg(data.size()));
        writeFileData(data);
    }
}

// Takes the status text at the start of m_rx; false when its end has not arrived yet.
bool ServerLink::takeStatus(bool closed)
{
    const qsizetype end = m_rx.indexOf('~', kStatusTag.size());
    QString status;
    if (end < 0) {
        if (!closed && m_rx.size() < kStatusMax)
            return false;
        status = qv::text::fromAnsi(m_rx.mid(kStatusTag.size()));
        m_rx.clear();
    } else {
        status = qv::text::fromAnsi(m_rx.mid(kStatusTag.size(), end - kStatusTag.size() + 1));
        m_rx.remove(0, end + 1);
    }
    applyPendingResponse();
    handleStatus(status);
    return true;
}

void ServerLink::handleStatus(const QString& status)
{
    WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): File Transfer Status = '") + AuditLog_WireText(status)
                  + QLatin1Char('\''));
    if (status.startsWith(QLatin1String("DATA SENT: "))) {
        const qint64 n = leadingInteger(statusValue(status, 11));
        m_confirmedBytes = qMax(m_confirmedBytes, n);
        if (n >= 1)
            setProgress(n, m_progressMax);
    } else if (status.startsWith(QLatin1String("FILE LENGTH: "))) {
        if (m_transferWindow)
            m_transferWindow->setLabel(transferLabelAfterLength(m_transferWindow->caption(),
                                                                m_transferWindow->label(), logZipRunning));
        qint64 n = leadingInteger(statusValue(status, 13));
        if (m_fileCap > 0 && n > m_fileCap) {
            stopTooLarge();
            return;
        }
        if (!m_rx.isEmpty())
            WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): MERGED PACKETS DETECTED!!"));
        m_lengthKnown = n >= 1;
        if (n < 1) {
            if (m_transferWindow)
                m_transferWindow->setLabel(QStringLiteral("Server is acquiring file from device (unknown size)..."));
            m_announced = 0;
            m_dataRemaining = 0;
            n = 200000;
        } else {
            m_announced = n;
            m_dataRemaining = n;
        }
        setProgress(0, n);
    } else if (status.startsWith(QLatin1String("FILE CRC:"))) {
        transferFileCrc = wire::crcFromSignedDecimal(statusValue(status, 9));
    } else if (isErrorStatus(status)) {
        m_serverError = true;
        transferFailed = true;
        transferFailReason = errorReason(status);
    } else if (status.startsWith(QLatin1String("XFER COMPLETE:"))) {
        transferComplete = true;
        m_transferDone = true;
        m_rx.clear();
        tmrAck->stop();
        // Graceful: an acknowledgement still in the write buffer goes out before the close.
        sockConfigFile->disconnectFromHost();
    }
}

// Bytes after the announced length that are no status text: the file on the server and what it
// announced disagree. Nothing of them is written.
void ServerLink::takeSurplus()
{
    const QString reason = lastErrorReasonIn(m_rx);
    m_serverError = !reason.isEmpty();
    failTransfer(!reason.isEmpty() ? reason
                                   : QStringLiteral("The server sent more data than the %1 bytes it announced.")
                                         .arg(m_announced));
    m_rx.clear();
}

// A tagged response begins: it runs to the next status text or to the end of what arrived (the
// server sends the next response only after this one's acknowledgement, so a piece that follows
// without a tag belongs to it).
void ServerLink::startResponse()
{
    applyPendingResponse();
    const qsizetype status = m_rx.indexOf(kStatusTag, 6);
    const qsizetype n = status > 0 ? status : m_rx.size();
    m_pending = m_rx.left(n);
    m_rx.remove(0, n);
    // Every response is answered at once; file data keeps its own count.
    sendAck();
}

void ServerLink::applyPendingResponse()
{
    if (m_pending.isEmpty())
        return;
    const QString text = qv::text::fromAnsi(m_pending);
    m_pending.clear();
    const QString tag = text.left(6);
    if (tag == QLatin1String("A9~18~") || tag == QLatin1String("A9~19~")) {
        WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): Admin. Response Data is detected."));
        QString piece = text.size() > 6 ? text.mid(5) : QString();
        if (!adminResponseText.isEmpty() && piece.startsWith(QLatin1Char('~')))
            piece.remove(0, 1);
        AuditLog_RawData(QStringLiteral("sockConfigFile.DataArrival(): Admin. Response Data = '"),
                         AuditLog_WireText(piece), QStringLiteral("'"));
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
}

void ServerLink::stopTooLarge()
{
    m_stopped = DownloadResult::TooLarge;
    failTransfer(transferStoppedText(m_stopped));
    m_rx.clear();
    m_pending.clear();
    closeTransferSocket();
}

void ServerLink::writeFileData(const QByteArray& data)
{
    if (m_fileCap > 0) {
        // A file of unknown length runs on until a status text: it is capped as it comes.
        m_answerBytes += data.size();
        if (m_answerBytes > m_fileCap) {
            stopTooLarge();
            return;
        }
    }
    setProgress(m_progressValue + data.size(), m_progressMax);
    // Only the count: file data may hold credentials.
    WriteAuditLog(QStringLiteral("sockConfigFile.DataArrival(): Writing Data = %1 bytes").arg(data.size()));
    if (m_output) {
        if (m_output->write(data) != data.size()) {
            m_stopped = DownloadResult::LocalWriteError;
            failTransfer(m_output->errorString());
            return;
        }
        m_dataTail += data;
        if (m_dataTail.size() > kTailKept)
            m_dataTail.remove(0, m_dataTail.size() - kTailKept);
    }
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
