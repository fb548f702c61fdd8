/*
 * Fetches one server-side file into a local path, or sends a local file up. Both directions first
 * send a manifest request, which must leave a port in the shared transferPort before the link's
 * transfer socket can be used. A download writes straight to the local file and then compares
 * checksums if the server announced one. An upload makes two connections to the same port, one for
 * the data and one for the server's verdict. The shared transferFailed and transferFailReason
 * describe how a wait ended, so they must be read before the next connection resets them.
 */
#include "admin/serverlink/software.h"

#include "admin/core/auditlog.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/transfer.h"
#include "common/wire/binaryfile.h"
#include "common/wire/crc32.h"
#include "common/wire/requests.h"
#include "platform/ui/prompt.h"

#include <QFile>

#include <exception>
#include <memory>

namespace qv::admin {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

void warn(const QString& text, const char* title)
{
    ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Exclamation, QString::fromLatin1(title));
}

// Clears the busy state and the pointer on every way out.
class BusyScope {
public:
    BusyScope() { SetCommsBusy(true); }
    ~BusyScope() { SetCommsBusy(false); }
    // A copy would clear the busy state when destroyed, while the original was still running.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

// Computes the CRC-32 of the file at path. When the path cannot be set, it returns false and
// leaves crc as it was.
bool fileCrc(const QString& path, quint32& crc)
{
    wire::clsBinaryFile file;
    if (!file.setFile(path))
        return false;
    crc = wire::clsCRC32().GetFileCrc32(file);
    file.Dispose();
    return true;
}

// Sends the manifest request and waits for the transfer port; false (reported) without one.
bool requestPort(ServerLink& link, clsServer& server, const QString& sub, quint32 crc, const QString& serverName,
                 const char* title)
{
    // Zeroed first, so that a port left by an earlier transfer cannot pass the check after the
    // wait.
    transferPort = 0;
    if (!link.udp_Bind(server)) {
        Servers_NotResponding(server);
        return false;
    }
    const quint16 localPort = link.tcp_GetPort();
    const QString text = wire::Req_ProductManifest(sub, link.transferLocalIp(), localPort, crc, serverName);
    if (!link.sendAndWait(text, 4, link.timings.ordinaryWaitMs)) {
        Servers_NotResponding(server);
        return false;
    }
    // The server did answer here, so this gets its own message and not the one for a silent
    // server.
    if (transferPort < 1) {
        warn(QStringLiteral("Transfer Port is not available"), title);
        return false;
    }
    return true;
}

} // namespace

// Reads and sends in step: a 5000-byte file goes out as 2048, 2048 and 904 bytes. An empty file
// skips both the loop and the confirmation and counts as Sent.
ChunkUpload Upload_SendChunks(ServerLink& link, QIODevice& in, const std::function<bool()>& cancelled)
{
    const qint64 length = in.size();
    // An empty file still gets a non-zero maximum for its progress.
    link.setProgress(0, length > 0 ? length : 1000);
    while (in.pos() < length) {
        const QByteArray chunk = in.read(2048);
        // SendChunk stops waiting as soon as transferFailed is set, so a leftover flag would fail
        // this chunk.
        transferFailed = false;
        transferFailReason.clear();
        if (cancelled && cancelled())
            return ChunkUpload::Cancelled;
        if (!link.SendChunk(chunk))
            return ChunkUpload::SendFailed;
        link.setProgress(in.pos(), length);
        // Asked again because SendChunk pumps events while it waits, and Cancel may have been
        // pressed meanwhile.
        if (cancelled && cancelled())
            return ChunkUpload::Cancelled;
    }
    // A chunk that has been sent is not yet known to have arrived. WaitUploadConfirmed also
    // returns false on Cancel, so the link's end state is needed to tell that from a missing
    // confirmation.
    if (length > 0 && !link.WaitUploadConfirmed(length))
        return link.lastTransferEnd() == DownloadResult::Cancelled ? ChunkUpload::Cancelled : ChunkUpload::NotConfirmed;
    return ChunkUpload::Sent;
}

CrcVerdict Upload_WaitCrcVerdict(ServerLink& link, const clsServer& server)
{
    if (!link.ConnectTransfer(server))
        return CrcVerdict::NoConnection;
    transferFailed = false;
    transferFailReason.clear();
    const bool inTime = link.WaitTransferEnd();
    const DownloadResult end = link.lastTransferEnd();
    link.closeTransferSocket();
    // Tested before transferFailed, because a cancel sets that flag too.
    if (end == DownloadResult::Cancelled)
        return CrcVerdict::Cancelled;
    if (transferFailed && transferFailReason.trimmed().startsWith(QLatin1String("CRC")))
        return CrcVerdict::CrcError;
    if (transferFailed && end == DownloadResult::ServerError)
        return CrcVerdict::ServerError;
    // A time-out in WaitTransferEnd does not set transferFailed, so inTime has to be tested as
    // well.
    if (transferFailed || !inTime)
        return CrcVerdict::Failed;
    return CrcVerdict::Good;
}

QString ProductFile_NameProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("the name is empty");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("'.' and '..' name no file");
    // Both separators are refused on either side, since the name serves as a local file name and
    // as part of a backslash path.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QStringLiteral("a name may not hold '/' or '\\'");
    // The folder prefix takes 13 of the 999 characters, so a name of 986 passes and one of 987 is
    // refused.
    if (QString::fromLatin1(kDeployFilesFolder).size() + name.size() > kProductNameMax)
        return QStringLiteral("the name is longer than %1 characters").arg(kProductNameMax - 13);
    return QString();
}

bool Software_Product_Download(ServerLink& link, clsServer& server, const QString& localPath, const QString& serverName)
{
    const char* title = "Export Manifest";
    try {
        BusyScope busy;
        // Zero means that no CRC was announced. Starting a connection does not reset this value,
        // so an earlier file's CRC would otherwise be compared with this file.
        transferFileCrc = 0;
        if (!requestPort(link, server, QStringLiteral("MG"), 0, serverName, title))
            return false;
        // Opened only once a port is known, because opening truncates: a failed request leaves an
        // existing local file untouched.
        QFile out(localPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            warn(QStringLiteral("Transfer ended with error: ") + kCrLf + kCrLf + out.errorString(), title);
            return false;
        }
        // Waits as every download does: until the server closes or says it is complete, a
        // failure, Cancel, or no data for the transfer time-out.
        const DownloadResult result = link.ReceiveFile(server, out);
        // Closed before the CRC check, which reads the file again by its path and needs the
        // buffered bytes written out.
        out.close();
        bool ok = result == DownloadResult::Done;
        if (result == DownloadResult::Cancelled) {
            warn(QStringLiteral("Transfer cancelled"), title);
        } else if (!ok) {
            // A time-out leaves no text in transferFailReason, so the reason is built here.
            const QString reason = result == DownloadResult::TimedOut
                                       ? QStringLiteral("No data arrived for %1 seconds.").arg(transTimeout)
                                       : transferFailReason;
            warn(QStringLiteral("Transfer ended with error: ") + kCrLf + kCrLf + reason, title);
        } else if (transferFileCrc != 0) {
            quint32 crc = 0;
            // A file that cannot be read back is treated like a mismatch and removed below.
            if (!fileCrc(localPath, crc) || crc != transferFileCrc) {
                warn(QStringLiteral("Export file CRC mismatch. Export file is not valid."), title);
                ok = false;
            }
        }
        if (!ok)
            QFile::remove(localPath);   // a cut or corrupt copy is worse than none
        return ok;
    } catch (const std::exception& e) {
        SetCommsBusy(false);
        ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("Software_Product_Download"));
        return false;
    }
}

bool Software_Product_Upload(ServerLink& link, clsServer& server, const QString& localPath, const QString& serverName,
                             const QString& caption)
{
    const char* title = "Upload Manifest Product";
    try {
        BusyScope busy;
        quint32 crc = 0;
        // Builds up to 132 are sent a CRC of 0, and the file is not read for it; from 133 on, an
        // unreadable file stops the upload before any request goes out.
        if (server.serverBuild > 132 && !fileCrc(localPath, crc)) {
            warn(QStringLiteral("Transfer ended with error: ") + kCrLf + kCrLf
                     + QStringLiteral("The file '%1' cannot be read.").arg(localPath),
                 title);
            return false;
        }
        if (!requestPort(link, server, QStringLiteral("MP"), crc, serverName, title))
            return false;
        if (!link.ConnectTransfer(server)) {
            Servers_NotResponding(server);
            return false;
        }
        QFile in(localPath);
        if (!in.open(QIODevice::ReadOnly)) {
            // The transfer connection is already open, so this early exit has to close it.
            link.closeTransferSocket();
            warn(QStringLiteral("Transfer ended with error: ") + kCrLf + kCrLf + in.errorString(), title);
            return false;
        }
        // May be null when no window opener is set; the upload then runs without labels or a
        // cancel check here.
        std::unique_ptr<TransferWindow> window = link.openTransferWindow(caption);
        if (window) {
            window->setLabel(caption == QLatin1String("Import Configuration") ? QStringLiteral("Uploading Configuration File...")
                                                                              : QStringLiteral("Sending file to server..."));
            window->clearCancelTransfer();
        }
        const ChunkUpload sent = Upload_SendChunks(link, in, [&window] { return window && window->cancelTransfer(); });
        in.close();
        if (sent == ChunkUpload::SendFailed)
            Servers_NotResponding(server);
        if (sent == ChunkUpload::NotConfirmed) {
            // A reason given by the server is shown as it came. The server is reported as not
            // responding only if neither an answer nor a stop on this side ended the transfer.
            const DownloadResult end = link.lastTransferEnd();
            if (end == DownloadResult::ServerError)
                warn(QStringLiteral("Transfer ended with error: ") + kCrLf + kCrLf + transferFailReason, title);
            else if (!transferEndedByAnswer(end))
                Servers_NotResponding(server);
        }
        // Closed whatever the outcome; after a complete send, the CRC check connects anew to the
        // same transferPort.
        link.closeTransferSocket();
        if (sent != ChunkUpload::Sent)
            return false;

        if (window)
            window->setLabel(QStringLiteral("Verifying file CRC..."));
        // Cleared so that the result of an earlier upload does not carry over into this one.
        packageCrcError = false;
        switch (Upload_WaitCrcVerdict(link, server)) {
        case CrcVerdict::Good: break;
        case CrcVerdict::CrcError:
            packageCrcError = true;
            warn(QStringLiteral("Transfer ended with a CRC32 Error.") + kCrLf + kCrLf
                     + QStringLiteral("Probable corruption of package during transfer to server."),
                 title);
            return false;
        case CrcVerdict::ServerError:
            warn(QStringLiteral("Transfer ended with error: ") + kCrLf + kCrLf + transferFailReason, title);
            return false;
        // The user's own choice, so no message is shown.
        case CrcVerdict::Cancelled: return false;
        case CrcVerdict::NoConnection:
        case CrcVerdict::Failed: Servers_NotResponding(server); return false;
        }
        return true;
    } catch (const std::exception& e) {
        SetCommsBusy(false);
        ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("Software_Product_Upload"));
        return false;
    }
}

} // namespace qv::admin
