/*
 * Uploads a setting's file to the current server, or has a server remove one. Both requests go
 * through askForPort, which announces the operation and waits for the answer; the shared
 * transferPort then tells whether the server agreed. An upload goes on to connect the transfer
 * socket, send the file in chunks and wait for the server's confirmation, with the link marked
 * busy throughout.
 */
#include "admin/devices/settingfiles.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/core/startup.h"
#include "common/wire/requests.h"
#include "platform/ui/prompt.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace qv::admin {

namespace {

void reportUnexpected(const char* title, const std::exception& e)
{
    ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical,
               QString::fromLatin1(title));
}

// The removal and the upload ask the same way: the name, the local address and a local port.
bool askForPort(ServerLink& link, clsServer& server, QChar op, const QString& serverFile)
{
    // Zeroed before the request, so that a port left by an earlier transfer cannot pass for this
    // answer.
    transferPort = 0;
    if (!link.udp_Bind(server)) {
        Servers_NotResponding(server);
        return false;
    }
    const quint16 localPort = link.tcp_GetPort();
    const QString text = wire::Req_FileTransfer(op, serverFile, server.serverBuild, link.transferLocalIp(), localPort);
    if (!link.sendAndWait(text, 4, link.timings.ordinaryWaitMs)) {
        Servers_NotResponding(server);
        return false;
    }
    // True means only that the server answered. A refusal leaves transferPort at 0, which is why
    // both callers test it as well.
    return true;
}

} // namespace

bool DeviceSettings_Import(ServerLink& link, const QString& localPath, const QString& serverFile,
                           const SettingFileUpload& upload)
{
    const QString path = localPath.trimmed();
    if (path.isEmpty() || !QFileInfo(path).isFile() || commsBusy || !currentServer)
        return false;
    clsServer& server = *currentServer;
    // Reads through the pointer on each call, so a cancel set while the upload runs is noticed at
    // the next test.
    const auto cancelled = [&upload] { return upload.cancel && *upload.cancel; };
    bool result = false;
    SetCommsBusy(true);
    try {
        if (askForPort(link, server, QLatin1Char('S'), serverFile) && transferPort > 0) {
            if (!link.ConnectTransfer(server)) {
                Servers_NotResponding(server);
                link.closeTransferSocket();
                // This return skips the common end of the function, so the busy state has to be
                // cleared here too; otherwise later uploads would be refused.
                SetCommsBusy(false);
                return false;
            }
            QFile in(path);
            // A file that cannot be opened skips both the loop and the confirmation, and the
            // upload ends as false.
            bool failed = !in.open(QIODevice::ReadOnly);
            const qint64 length = in.size();
            if (upload.progress)
                upload.progress(0, length > 0 ? length : 1000);
            // A file of 5000 bytes goes out as 2048, 2048 and 904 bytes, with progress reported at
            // 2048, 4096 and 5000. The length is the one taken before the first chunk.
            while (!failed && in.pos() < length && !cancelled()) {
                const QByteArray chunk = in.read(kSettingFileChunk);
                // Failure state from an earlier chunk or transfer is cleared before each send.
                transferFailed = false;
                transferFailReason.clear();
                if (!link.SendChunk(chunk)) {
                    Servers_NotResponding(server);
                    failed = true;
                    break;
                }
                if (upload.progress)
                    upload.progress(in.pos(), length);
            }
            in.close();
            // The server's confirmation of every byte: a connection cut after the last chunk left
            // is a failed upload too.
            if (!failed && !cancelled() && !link.WaitUploadConfirmed(length)) {
                Servers_NotResponding(server);
                failed = true;
            }
            link.closeTransferSocket();
            // A cancelled upload gives false without a message, even when the cancel comes during
            // the wait for the confirmation.
            result = !failed && !cancelled();
        }
    } catch (const std::exception& e) {
        reportUnexpected("DeviceSettings_Import", e);
        result = false;
    }
    SetCommsBusy(false);
    return result;
}

bool DeviceSettingsDeleteFile(ServerLink& link, clsServer& server, const QString& serverFile)
{
    try {
        // No transfer connection follows: the port only says that the file was removed.
        return askForPort(link, server, QLatin1Char('R'), serverFile) && transferPort > 0;
    } catch (const std::exception& e) {
        reportUnexpected("DeviceSettingsDeleteFile", e);
        return false;
    }
}

} // namespace qv::admin
