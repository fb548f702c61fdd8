/*
 * Moves one file between this computer and a device session, with the server in between. A send
 * runs in phases: request, upload to the server, CRC verdict on newer builds, then a wait while
 * the server passes the file to the device. A receive makes the same kind of request, downloads
 * into a temporary file, checks it and renames it over the target. The phases share the link's
 * global transfer state (port, completion flags, fail reason, CRC, time of the last packet), which
 * has to be reset before the step that fills it. Both directions return a ReliableEnd, and most
 * failures pass through one function that shows the message and logs the end.
 */
#include "admin/deployment/reliable.h"

#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/software.h"
#include "admin/serverlink/transfer.h"
#include "common/wire/binaryfile.h"
#include "common/wire/crc32.h"
#include "common/wire/requests.h"
#include "platform/ui/prompt.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>

#include <cstdio>

namespace qv::admin {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kEndedWithError = QStringLiteral("Transfer ended with error: ");

// Clears the busy state on every way out.
class BusyScope {
public:
    BusyScope() { SetCommsBusy(true); }
    ~BusyScope() { SetCommsBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

// The floor of one second keeps a zero or negative setting from ending a transfer at once: 30
// gives 30000 ms, 0 gives 1000.
qint64 silenceLimitMs()
{
    return qMax<qint64>(leadingInteger(transTimeout), 1) * 1000;
}

// Uses the same floor as silenceLimitMs, so the seconds shown are the seconds waited.
QString silenceText()
{
    return QStringLiteral("No word from the server for %1 seconds.").arg(qMax<qint64>(leadingInteger(transTimeout), 1));
}

// Ends whose text is empty are logged without a box. The end is handed back so that callers can
// report and return in one statement. The log holds the enum's number, so reordering ReliableEnd
// would change what log lines mean.
ReliableEnd report(ReliableEnd end, const QString& reason, bool send)
{
    const QString text = ReliableEndText(end, reason, send);
    if (!text.isEmpty())
        ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Exclamation, ReliableTitle(send));
    WriteAuditLog((send ? QStringLiteral("Reliable_Send: ended ") : QStringLiteral("Reliable_Receive: ended "))
                  + QString::number(int(end)));
    return end;
}

// The request of both directions: true with transferPort announced; otherwise end says why
// (already reported).
bool requestTransfer(ServerLink& link, clsServer& server, const QString& sessionId, const QString& op, quint32 crc,
                     const QString& remoteName, bool send, ReliableEnd& end)
{
    // Cleared first, so a port from an earlier transfer is not mistaken for an answer to this
    // request.
    transferPort = 0;
    if (!link.udp_Bind(server)) {
        Servers_NotResponding(server);
        // Servers_NotResponding takes the place of report here, and ReliableEndText has no text
        // for NoReply.
        end = ReliableEnd::NoReply;
        return false;
    }
    const quint16 localPort = link.tcp_GetPort();
    const QString text = wire::Req_ReliableTransfer(sessionId, op, link.transferLocalIp(), localPort, crc, remoteName,
                                                    server.serverBuild);
    if (!link.sendAndWait(text, 4, link.timings.ordinaryWaitMs)) {
        Servers_NotResponding(server);
        end = ReliableEnd::NoReply;
        return false;
    }
    // The server did answer but announced no port, which is taken to mean that the device session
    // is gone.
    if (transferPort < 1) {
        end = report(ReliableEnd::NoSession, {}, send);
        return false;
    }
    return true;
}

// The device phase of a send: the server moves the file to the device and reports on the
// connection; the first Cancel seen sends "CANCEL" once.
ReliableEnd devicePhase(ServerLink& link, clsServer& server, TransferWindow* window, qint64 length)
{
    if (!link.ConnectTransfer(server)) {
        const QString reason = transferFailReason.trimmed().isEmpty() ? QStringLiteral("No connection was made.")
                                                                      : transferFailReason;
        return report(ReliableEnd::Reconnect, reason, true);
    }
    if (window)
        window->setLabel(QStringLiteral("Sending file to device..."));
    // An empty file gets 1000 as its progress maximum in place of 0.
    link.setProgress(0, length > 0 ? length : 1000);
    // Values left from the upload would end the loop below before it began. The loop does not set
    // them itself; they change while pumpEvents runs. The silence clock is also started afresh
    // here, so time spent on earlier phases does not count.
    transferComplete = false;
    transferFailed = false;
    transferFailReason.clear();
    QTcpSocket* socket = link.transferSocket();
    bool cancelSent = false;
    lastPacketTime = linkClockMs();
    bool silent = false;
    while (socket->state() != QAbstractSocket::UnconnectedState && !transferFailed && !transferComplete) {
        // Sending "CANCEL" does not leave the loop: the server still has to report an end, close
        // the connection or fall silent. The flag keeps the text from being sent again on each
        // turn.
        if (!cancelSent && window && window->cancelTransfer()) {
            socket->write("CANCEL", 6);
            socket->flush();
            cancelSent = true;
            WriteAuditLog(QStringLiteral("Reliable_Send: CANCEL sent to server"));
        }
        // A server that goes silent (also after "CANCEL") is not waited for without end.
        if (linkClockMs() - lastPacketTime > silenceLimitMs()) {
            silent = true;
            break;
        }
        link.pumpEvents();
    }
    // The order of these tests decides what is reported. A file that completed despite a cancel
    // counts as complete, and a failure with a reason outranks the cancel. A cancel outranks
    // silence, so a server that says nothing after "CANCEL" gives DeviceCancelled and not
    // TimedOut. What remains is a connection closed early.
    const bool complete = transferComplete && !transferFailed;
    link.closeTransferSocket();
    if (complete)
        return ReliableEnd::Complete;
    if (transferFailed && !transferFailReason.trimmed().isEmpty())
        return report(ReliableEnd::DeviceFailed, transferFailReason, true);
    if (cancelSent)
        return report(ReliableEnd::DeviceCancelled, {}, true);
    if (silent)
        return report(ReliableEnd::TimedOut, silenceText(), true);
    return report(ReliableEnd::Closed, {}, true);
}

} // namespace

QString ReliableTitle(bool send)
{
    return send ? QStringLiteral("Send File to Device") : QStringLiteral("Receive File from Device");
}

// An empty result means that no box is shown. The ends that depend on reason also stay quiet when
// it is blank, so a caller that wants a message must supply one.
QString ReliableEndText(ReliableEnd end, const QString& reason, bool send)
{
    switch (end) {
    case ReliableEnd::Complete:
    case ReliableEnd::Busy:
    case ReliableEnd::NoReply:
    case ReliableEnd::NotConnected:
    case ReliableEnd::DeviceCancelled:
        return {};
    case ReliableEnd::Cancelled:
        // A send cancelled before the device phase ends quietly.
        return send ? QString() : QStringLiteral("Transfer cancelled");
    case ReliableEnd::NoSession:
        return QStringLiteral("Device session is no longer available");
    case ReliableEnd::UploadFailed:
        return QStringLiteral("Failed to send file to server.");
    case ReliableEnd::CrcUnavailable:
        return QStringLiteral("Failure to retrieve CRC32 status from server.");
    case ReliableEnd::CrcError:
        return QStringLiteral("Transfer ended with a CRC32 Error.") + kCrLf + kCrLf
               + QStringLiteral("Probable corruption of file during transfer to server.");
    case ReliableEnd::Reconnect:
        return kEndedWithError + kCrLf + kCrLf + QStringLiteral("Could not reconnect to server after transfer") + kCrLf
               + QStringLiteral("Reason: ") + reason;
    case ReliableEnd::Closed:
        return kEndedWithError + kCrLf + kCrLf
               + QStringLiteral("The server closed the connection before the transfer completed.");
    case ReliableEnd::BadCrc:
        return kEndedWithError + kCrLf + kCrLf
               + QStringLiteral("The file received does not match the CRC-32 the server announced.");
    case ReliableEnd::DeviceFailed:
    case ReliableEnd::LocalFile:
    case ReliableEnd::Short:
    case ReliableEnd::TimedOut:
        return reason.trimmed().isEmpty() ? QString() : kEndedWithError + kCrLf + kCrLf + reason;
    }
    return {};
}

// The faults come in a different order for the two directions: the local name first when sending,
// the remote name first when receiving. The last value of a fault is true when it concerns the
// local name.
std::optional<ReliableNameFault> Reliable_CheckNames(bool send, const QString& localName, const QString& remoteName)
{
    const QString local = localName.trimmed();
    const ReliableNameFault noLocal{QStringLiteral("Please enter a local file name"),
                                    QStringLiteral("Local File Name Required"), true};
    const ReliableNameFault noRemote{QStringLiteral("Please enter a remote file name"),
                                     QStringLiteral("Remote File Name Required"), false};
    if (send) {
        if (local.isEmpty())
            return noLocal;
        // Fails for a missing file and also for a folder of that name.
        if (!QFileInfo(local).isFile())
            return ReliableNameFault{QStringLiteral("Local File not Found"), QStringLiteral("File Not Found"), true};
        if (remoteName.trimmed().isEmpty())
            return noRemote;
        return std::nullopt;
    }
    if (remoteName.trimmed().isEmpty())
        return noRemote;
    if (local.isEmpty())
        return noLocal;
    // Only the folder has to exist, as the file itself is still to be received. "/data/in/a.txt"
    // is checked as "/data/in/", while a bare "a.txt" has no folder part and passes.
    const qsizetype slash = local.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash >= 0 ? local.left(slash + 1) : QString();
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        return ReliableNameFault{QStringLiteral("Please enter a valid path to this local file name"),
                                 QStringLiteral("Invalid Path to Local File Name"), true};
    return std::nullopt;
}

ReliableEnd Reliable_SendFileTo(ServerLink& link, clsServer& server, const QString& sessionId,
                                const QString& localPath, const QString& remoteName)
{
    if (commsBusy)
        return ReliableEnd::Busy;
    BusyScope busy;
    const QString remote = remoteName.trimmed();
    quint32 crc = 0;
    // The CRC goes into the request, so the whole file is read before the server is contacted.
    // Builds up to 132 are sent 0 and skip the verdict further down.
    if (server.serverBuild > 132 && !localPath.trimmed().isEmpty()) {
        wire::clsBinaryFile file;
        if (!file.setFile(localPath))
            return report(ReliableEnd::LocalFile, QStringLiteral("The file '%1' cannot be read.").arg(localPath), true);
        crc = wire::clsCRC32().GetFileCrc32(file);
        file.Dispose();
    }
    ReliableEnd end = ReliableEnd::Complete;
    if (!requestTransfer(link, server, sessionId, QStringLiteral("DP"), crc, remote, true, end))
        return end;
    if (!link.ConnectTransfer(server)) {
        Servers_NotResponding(server);
        return ReliableEnd::NotConnected;
    }
    QFile in(localPath);
    if (!in.open(QIODevice::ReadOnly)) {
        link.closeTransferSocket();
        return report(ReliableEnd::LocalFile, in.errorString(), true);
    }
    // There may be no window, hence the tests before each use. It is owned here until the function
    // returns, because devicePhase works with a plain pointer to it.
    std::unique_ptr<TransferWindow> window = link.openTransferWindow(QStringLiteral("File Transfer to Device"));
    if (window) {
        window->setLabel(QStringLiteral("Sending file to server..."));
        window->clearCancelTransfer();
    }
    // Taken while the file is open; the device phase needs it for its progress range after the
    // file has been closed.
    const qint64 length = in.size();
    const ChunkUpload sent = Upload_SendChunks(link, in, [&window] { return window && window->cancelTransfer(); });
    in.close();
    // The upload's connection is finished with here; devicePhase makes one of its own.
    link.closeTransferSocket();
    if (sent == ChunkUpload::Cancelled)
        return report(ReliableEnd::Cancelled, {}, true);
    if (sent != ChunkUpload::Sent)
        return report(ReliableEnd::UploadFailed, {}, true);

    if (server.serverBuild > 132) {
        if (window)
            window->setLabel(QStringLiteral("Verifying file CRC..."));
        switch (Upload_WaitCrcVerdict(link, server)) {
        case CrcVerdict::Good: break;
        case CrcVerdict::Cancelled: return report(ReliableEnd::Cancelled, {}, true);
        case CrcVerdict::CrcError: return report(ReliableEnd::CrcError, {}, true);
        // These three say nothing about the file itself, so they are reported as a missing verdict
        // and not as a CRC error.
        case CrcVerdict::NoConnection:
        case CrcVerdict::ServerError:
        case CrcVerdict::Failed: return report(ReliableEnd::CrcUnavailable, {}, true);
        }
    }
    return devicePhase(link, server, window.get(), length);
}

ReliableEnd Reliable_ReceiveFileFrom(ServerLink& link, clsServer& server, const QString& sessionId,
                                     const QString& localPath, const QString& remoteName)
{
    if (commsBusy)
        return ReliableEnd::Busy;
    BusyScope busy;
    const QString remote = remoteName.trimmed();
    ReliableEnd end = ReliableEnd::Complete;
    // The CRC sent is 0 because there is no local file to vouch for; on a receive the check runs
    // the other way, against transferFileCrc.
    if (!requestTransfer(link, server, sessionId, QStringLiteral("DG"), 0, remote, false, end))
        return end;
    std::unique_ptr<TransferWindow> window = link.openTransferWindow(ReliableTitle(false));
    if (window) {
        window->setLabel(QStringLiteral("Requesting file from Session ") + sessionId + QStringLiteral("..."));
        window->clearCancelTransfer();
    }
    link.setProgress(0, 0);
    // Placed beside the target so that the final rename stays within one folder and need not cross
    // file systems.
    const QString temporary = localPath + QStringLiteral(".tmp");
    QFile tmp(temporary);
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return report(ReliableEnd::LocalFile, tmp.errorString(), false);
    // Both are read after ReceiveFile, so values from an earlier transfer must not survive. A CRC
    // still at 0 afterwards means that there is none to compare.
    transferComplete = false;
    transferFileCrc = 0;
    const DownloadResult r = link.ReceiveFile(server, tmp);
    tmp.close();
    // The progress window is closed before any message box can appear.
    window.reset();
    switch (r) {
    case DownloadResult::Done:
        // Done alone is not enough: without transferComplete the file may be cut short, so it is
        // treated as a connection closed early.
        end = transferComplete ? ReliableEnd::Complete : ReliableEnd::Closed;
        break;
    case DownloadResult::Cancelled: end = ReliableEnd::Cancelled; break;
    case DownloadResult::TimedOut: end = ReliableEnd::TimedOut; break;
    case DownloadResult::LocalWriteError: end = ReliableEnd::LocalFile; break;
    default: end = ReliableEnd::DeviceFailed; break;
    }
    // If the temporary file cannot be read back, crc stays 0, differs from the announced value and
    // ends as BadCrc.
    if (end == ReliableEnd::Complete && transferFileCrc != 0) {
        wire::clsBinaryFile file;
        quint32 crc = 0;
        if (file.setFile(temporary)) {
            crc = wire::clsCRC32().GetFileCrc32(file);
            file.Dispose();
        }
        if (crc != transferFileCrc)
            end = ReliableEnd::BadCrc;
    }
    if (end != ReliableEnd::Complete) {
        // The partial file is deleted on failure, and the existing local copy has not been touched
        // up to this point.
        QFile::remove(temporary);
        return report(end, end == ReliableEnd::TimedOut ? silenceText() : transferFailReason, false);
    }
    // The old copy is replaced in one step, and only by a whole file.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(localPath).constData()) != 0) {
        // A failed rename leaves the old copy in place, so only the temporary file has to go.
        QFile::remove(temporary);
        return report(ReliableEnd::LocalFile,
                      QStringLiteral("The received file could not replace '") + localPath + QStringLiteral("'."), false);
    }
    return ReliableEnd::Complete;
}

} // namespace qv::admin
