/*
 * Fetches one log from the server into a local file, or asks the server to delete one. Both
 * requests follow the same path: bind the link, send the request with the local address and port,
 * and go on only if the answer has set transferPort. A fetch then receives into a temporary file
 * and renames it over the target only when the data is acceptable. The busy flag, hourglass and
 * status bar are shared with the rest of the program, so fetchLog restores them on its way out.
 */
#include "admin/logs/logfetch.h"

#include "admin/core/auditlog.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/logs/lognames.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "common/wire/requests.h"
#include "platform/ui/prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace qv::admin {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kReceiveTitle = QStringLiteral("Receive File from Server");

void hourglass(bool on)
{
    if (MainWindow* w = mainWindow())
        w->setHourglass(on);
}

// Everything the fetch changed on the way in is put back on every way out.
struct FetchScope {
    bool statusBar = false;
    // Runs on every return after the scope is declared. The returns before it clear the hourglass
    // by hand, since a scope there would also drop the busy flag of the transfer that is already
    // running.
    ~FetchScope()
    {
        if (MainWindow* w = mainWindow())
            w->showTransferProgress(false);
        SetCommsBusy(false);
        hourglass(false);
    }
};

// std::rename replaces an existing target on POSIX systems, where QFile::rename would refuse. Both
// paths share a folder, so no copy between file systems is needed.
bool replaceWith(const QString& tmp, const QString& target)
{
    return std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) == 0;
}

} // namespace

LogFetch fetchLog(ServerLink& link, clsServer& server, QString& name, const QString& localTarget)
{
    LogFetch out;
    const bool quiet = logZipRunning;
    hourglass(true);
    if (commsBusy) {
        hourglass(false);
        return out;
    }
    // The name becomes part of a local path below, so it is checked before anything is built from
    // it.
    if (!isPlainLogName(name)) {
        hourglass(false);
        if (!quiet)
            ui::MsgBox(QStringLiteral("The log name '") + name + QStringLiteral("' is not a plain file name; nothing is fetched."),
                       ui::Buttons::OK, ui::Icon::Exclamation, kReceiveTitle);
        return out;
    }
    SetCommsBusy(true);
    FetchScope scope;
    QDir().mkpath(logsFolderPath());
    // Cleared before the request, so that the test after the answer cannot pass on a port left by
    // an earlier transfer.
    transferPort = 0;
    const bool alerts = name == kAlertsLog;
    if (alerts && !quiet) {
        if (MainWindow* w = mainWindow()) {
            w->setTransferProgress(0, 0);
            w->setStatusText(4, QString());
            w->showTransferProgress(true);
        }
    }

    if (!link.udp_Bind(server))
        return out;
    // The port is part of the request text, so it has to be obtained before the request is built.
    const quint16 port = link.tcp_GetPort();
    const QString request = wire::Req_FileTransfer(QLatin1Char('G'), name, server.serverBuild, link.transferLocalIp(), port);
    if (!link.sendAndWait(request, 4, link.timings.ordinaryWaitMs)) {
        Servers_NotResponding(server);
        return out;
    }
    if (transferPort < 1)
        return out;

    // The alerts log reports in the status bar instead, and quiet mode shows neither.
    std::unique_ptr<TransferWindow> window;
    if (!quiet && !alerts) {
        window = link.openTransferWindow(QStringLiteral("Transfer Log from Server"));
        if (window) {
            window->setLabel(QStringLiteral("Requesting file from server..."));
            window->setProgress(0, 0);
        }
    }

    // Every fetch goes through a ".tmp" file beside its target, so that an earlier copy survives
    // whatever happens to this transfer.
    QString target;
    if (isScreenMapName(name)) {
        target = localTarget;
    } else {
        // The suffix is added only after the request has gone out, so the server is asked for the
        // bare name while the caller gets the local one back through the reference.
        if (isScreenDumpName(name))
            name += QStringLiteral(".txt");
        target = logsFolderPath() + QLatin1Char('/') + name;
    }
    out.localPath = target;
    QFile tmp(target + QStringLiteral(".tmp"));
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (!quiet)
            ui::MsgBox(QStringLiteral("Transfer ended with error: ") + kCrLf + kCrLf + tmp.errorString(), ui::Buttons::OK,
                       ui::Icon::Exclamation, kReceiveTitle);
        return out;
    }
    const DownloadResult r = link.ReceiveFile(server, tmp);
    // Closing writes out buffered data, which the size tests and the rename below depend on. The
    // window goes next, so it does not stay open behind a message box.
    tmp.close();
    window.reset();

    bool success = r == DownloadResult::Done;
    if (r == DownloadResult::Cancelled) {
        if (!quiet)
            ui::MsgBox(QStringLiteral("Transfer cancelled"), ui::Buttons::OK, ui::Icon::Exclamation, kReceiveTitle);
    } else if (!success && !quiet) {
        const QString reason = transferFailReason.trimmed();
        // In quiet mode this whole branch is skipped, so a partly received alerts log is dropped
        // there like any other failed transfer.
        if (alerts && tmp.size() > 0) {
            // What came of the alerts log is shown, marked as incomplete.
            success = true;
            out.incomplete = true;
        } else if (reason == QLatin1String("File does not exist.")) {
            // Counted as success so that the empty temporary file leads to the "does not exist"
            // message below instead of a transfer error.
            success = true;
        } else if (r == DownloadResult::ServerError || r == DownloadResult::LocalWriteError) {
            // The server (or this disk) gave its reason: the server did answer.
            ui::MsgBox(QStringLiteral("Transfer ended with error: ") + kCrLf + kCrLf + transferFailReason, ui::Buttons::OK,
                       ui::Icon::Exclamation, kReceiveTitle);
        } else {
            if (!reason.isEmpty())
                ui::MsgBox(QStringLiteral("Transfer ended with error: ") + kCrLf + kCrLf + transferFailReason,
                           ui::Buttons::OK, ui::Icon::Exclamation, kReceiveTitle);
            Servers_NotResponding(server);
        }
    }
    // Only the temporary file is removed here; an earlier copy at the target stays.
    if (!success || tmp.size() == 0) {
        QFile::remove(tmp.fileName());
        if (success && !quiet)
            ui::MsgBox(QStringLiteral("The file '") + name + QStringLiteral("' does not exist."), ui::Buttons::OK,
                       ui::Icon::Information, QStringLiteral("File Not Found"));
        out.incomplete = false;
        return out;
    }
    // From here the data is complete, or a partial alerts log marked incomplete. If the rename
    // fails the new data is discarded and the old copy stays.
    if (!replaceWith(tmp.fileName(), target)) {
        QFile::remove(tmp.fileName());
        if (!quiet)
            ui::MsgBox(QStringLiteral("The received file could not replace '") + target + QStringLiteral("'."),
                       ui::Buttons::OK, ui::Icon::Exclamation, kReceiveTitle);
        out.incomplete = false;
        return out;
    }
    out.received = true;
    return out;
}

bool deleteLog(ServerLink& link, clsServer& server, const QString& name)
{
    if (!isPlainLogName(name))
        return false;
    QDir().mkpath(logsFolderPath());
    transferPort = 0;
    if (!link.udp_Bind(server))
        return false;
    const QString request =
        wire::Req_FileTransfer(QLatin1Char('D'), name, server.serverBuild, link.transferLocalIp(), link.tcp_GetPort());
    if (!link.sendAndWait(request, 4, link.timings.ordinaryWaitMs)) {
        Servers_NotResponding(server);
        return false;
    }
    // An answer without a port means no deletion was accepted, so the local copy is kept.
    if (transferPort < 1)
        return false;
    QFile::remove(logsFolderPath() + QLatin1Char('/') + name);
    return true;
}

} // namespace qv::admin
