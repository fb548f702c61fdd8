// Device files, server logs, remote programs and screen maps of the selected session.

#include "admin/sessions/ui/sessionfiles.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/ui/ansifields.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/sessions/devicefiles.h"
#include "admin/sessions/queries.h"
#include "admin/sessions/sessionlist.h"
#include "admin/sessions/ui/frmadminmsg.h"
#include "admin/sessions/ui/selection_p.h"
#include "admin/sessions/ui/sessionviews.h"
#include "platform/ini/profile.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"

#include <QDir>

namespace qv::admin {

namespace {

// Carries out file and command actions on one session taken from the current selection. An action
// checks the session and then moves data through serverLink() or through a hook held by links(). A
// file that arrives is handed on by folder and file name to a viewer, editor or screen map hook.
// Hooks are tested before each call, so an unset one skips its step or ends the action, and
// setSessionFileLinks has to run before the actions can do their full work. The server in use is
// the shared currentServer, and queriedSession holds the latest answer about a session.
const QString kCrLf = QStringLiteral("\r\n");
// The analytics agent's log on the device (at most 8 characters on the wire).
const QString kAgentLog = QStringLiteral("tamselagent");

// The set is built on the first call, so setSessionFileLinks can run at any point of start-up. It
// is returned by reference because the setter assigns straight into it.
SessionFileLinks& links()
{
    static SessionFileLinks l;
    return l;
}

// The one selected session, or nothing (with "You must select a specific device." when the row's
// session is gone).
std::shared_ptr<clsConnection> selectedSession(const QString& title)
{
    // Reset before the selection is examined, so the flag is cleared even when no session comes
    // out of this call.
    logZipRunning = false;
    Selection sel;
    // No message here, unlike the next case, where the selection is valid but holds no session.
    // With several sessions selected, the first one is used.
    if (!currentSelection(sel))
        return {};
    if (sel.sessions.isEmpty()) {
        ui::MsgBox(QStringLiteral("You must select a specific device."), ui::Buttons::OK, ui::Icon::Exclamation, title);
        return {};
    }
    return sel.sessions.first();
}

// Runs one transfer into deviceFilesFolder() and turns its outcome into a message box. True is
// returned for Done alone, so callers can open the result without testing anything else.
bool fetch(const clsConnection& s, const QString& base, const QString& extension)
{
    const QString address = s.IPAddress.trimmed();
    QString error;
    std::unique_ptr<TransferWindow> window = serverLink().openTransferWindow(QStringLiteral("Receive File from Device"));
    // The window is optional. The transfer below runs the same way without it.
    if (window) {
        window->setLabel(QStringLiteral("Requesting file from Session ") + s.sessionID + QStringLiteral("..."));
        window->setProgress(0, 0);
        window->clearCancelTransfer();
    }
    const DeviceFileOutcome r = DeviceFileGet(serverLink(), *currentServer, s.sessionID, address, base, extension,
                                              deviceFilesFolder(), &error);
    // The transfer window goes away before an outcome is reported, so no message box appears while
    // it is still open.
    window.reset();
    const QString title = QStringLiteral("Receive File from Device");
    switch (r) {
    case DeviceFileOutcome::Done:
        return true;
    case DeviceFileOutcome::BadAddress:
        ui::MsgBox(QStringLiteral("The device address '") + address
                       + QStringLiteral("' is not an IPv4 address; no file is fetched for it."),
                   ui::Buttons::OK, ui::Icon::Exclamation, title);
        return false;
    case DeviceFileOutcome::NoSession:
        ui::MsgBox(QStringLiteral("Device session is no longer available"), ui::Buttons::OK, ui::Icon::Exclamation, title);
        return false;
    case DeviceFileOutcome::Cancelled:
        ui::MsgBox(QStringLiteral("Transfer cancelled"), ui::Buttons::OK, ui::Icon::Exclamation, title);
        return false;
    // The reason comes from the shared transferFailReason. The local error string is filled by
    // DeviceFileGet and shown for LocalError.
    case DeviceFileOutcome::Failed:
        ui::MsgBox(QStringLiteral("Transfer ended with error: ") + kCrLf + kCrLf + transferFailReason, ui::Buttons::OK,
                   ui::Icon::Exclamation, title);
        return false;
    case DeviceFileOutcome::LocalError:
        ui::MsgBox(QStringLiteral("The file could not be written: ") + error, ui::Buttons::OK, ui::Icon::Critical, title);
        return false;
    default:
        return false;   // a silent server was reported
    }
}

} // namespace

// Replaces the whole set. A hook left empty in the argument becomes unset, even if an earlier call
// had supplied it.
void setSessionFileLinks(SessionFileLinks l)
{
    links() = std::move(l);
}

QString deviceFilesFolder()
{
    return dataPath + QStringLiteral("/files");
}

QString logsFolder()
{
    return dataPath + QStringLiteral("/logs");
}

// With a base name, fetches that device file and shows it. With an empty one, asks the user for a
// path and receives that file over the reliable channel.
void Connections_DeviceFileView(const QString& baseName, const QString& extension, const QString& title)
{
    const auto s = selectedSession(title);
    if (!s || !Connection_IsAwake(currentServer, *s))
        return;
    // Set after the checks that can return. From here each path runs down to the reset at the end,
    // so a return added in between would leave the hourglass on.
    ui::setHourglass(true);
    const QString address = s->IPAddress.trimmed();
    // Both branches below write into this folder, so it has to exist before either starts.
    QDir().mkpath(deviceFilesFolder());
    if (!baseName.isEmpty()) {
        // Base name and extension must both match. The request names the file with at most 8
        // characters, so "tamselagent" is asked for as "tamselag.log".
        if (baseName == kAgentLog && extension == QLatin1String("log")) {
            // The agent writes its log out only when asked.
            if (serverLink().udp_Bind(*currentServer))
                serverLink().sendOnce(Req_RemoteProgram(
                    s->sessionID, false, false,
                    QStringLiteral("[broadcast],android.intent.category.DEFAULT,com.quorvantis.io.WORKFLOW,EXTENSION=TRANSFERFILE;FILENAME=")
                        + kAgentLog.left(8) + QStringLiteral(".log;RESPONDTOPACKAGE=com.quorvantis.AndroidClient;RESPONDTOACTION=com.quorvantis.client.android.TRANSFERFILE")));
            // Gives the agent time to write the log before fetch asks for it. With the clock at
            // 10000 the loop runs until 13000, and pumping events keeps the link and the windows
            // served meanwhile.
            const qint64 until = linkClockMs() + 3000;
            while (linkClockMs() < until)
                serverLink().pumpEvents();
        }
        // The viewer opens the name that deviceFileName builds from the base name, trimmed address
        // and extension, the same three values that fetch was given or derived. The server,
        // address and session id go along with it.
        if (fetch(*s, baseName, extension) && links().loggingShow)
            links().loggingShow(currentServer, deviceFilesFolder(), deviceFileName(baseName, address, extension),
                                title + QStringLiteral(" (") + address + QLatin1Char(')'), address, s->sessionID);
    } else {
        // The path of the last successful receive is offered as the default.
        const QString last = ini::getString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("remote_file"), QString(), 255);
        // Cancelling gives no value, which becomes an empty path. The test below then skips the
        // transfer.
        const auto typed = ui::prompter().input(QStringLiteral("Remote File:"), QStringLiteral("Display Remote File"), last);
        const QString path = typed.value_or(QString()).trimmed();
        const QString local = Connections_GetFilename(path) + QLatin1Char('.') + address + QStringLiteral(".tmp");
        // The address is part of the local file name, so it must be a dotted IPv4 address. The
        // receive comes last in the condition and so starts only when the other tests have passed.
        if (!path.isEmpty() && isDottedIPv4(address) && links().reliableReceive
            && links().reliableReceive(currentServer, s->sessionID, deviceFilesFolder() + QLatin1Char('/') + local, path)) {
            // Here the viewer gets no server, address or session id, unlike the branch for a known
            // base name. The address appears in the caption alone.
            if (links().loggingShow)
                links().loggingShow({}, deviceFilesFolder(), local, path + QStringLiteral(" (") + address + QLatin1Char(')'), {}, {});
            // Stored after a successful receive, so a mistyped path does not replace the
            // remembered one.
            ini::writeString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("remote_file"), path);
        }
    }
    ui::setHourglass(false);
}

// Fetches the file as the view does and passes it to the editor hook. An empty base name ends the
// action, because there is no prompt for a path here.
void Connections_DeviceFileEdit(const QString& baseName, const QString& extension, const QString& title)
{
    const auto s = selectedSession(title);
    if (!s || !Connection_IsAwake(currentServer, *s) || baseName.isEmpty())
        return;
    const QString address = s->IPAddress.trimmed();
    // The session id goes with the file because the editor hook needs to know which session to
    // send it back to.
    if (fetch(*s, baseName, extension) && links().loggingFileEdit)
        links().loggingFileEdit(deviceFilesFolder(), deviceFileName(baseName, address, extension),
                                title + QStringLiteral(" (") + address + QLatin1Char(')'), s->sessionID);
}

// Works on a log held by the server, so there is no check that the device is awake, unlike the
// device file actions.
void Connections_ViewLog(const QString& logPrefix, const QString& title)
{
    const auto s = selectedSession(title);
    if (!s)
        return;
    const int build = currentServer->serverBuild;
    // Not const, because logFileGet takes the name by reference and may change it. The viewer
    // below must use the name as the hook left it.
    QString name = sessionLogName(logPrefix, *s, build);
    // An empty result means no usable name could be made, so nothing is requested from the server.
    if (name.isEmpty()) {
        ui::MsgBox(QStringLiteral("The session's log cannot be named: its address or log suffix is not a plain name."),
                   ui::Buttons::OK, ui::Icon::Exclamation, title);
        return;
    }
    if (!links().logFileGet || !links().logFileGet(currentServer, name, QString()))
        return;
    const QString address = s->IPAddress.trimmed();
    if (links().loggingShow) {
        // From build 139 on, the caption and the viewer's address argument carry the session's log
        // suffix. Build 138 and older use the device address in both places.
        if (build >= 139)
            links().loggingShow(currentServer, logsFolder(), name, title + QStringLiteral(" (") + s->logFileSuffix + QLatin1Char(')'),
                                s->logFileSuffix.trimmed(), s->sessionID.trimmed());
        else
            links().loggingShow(currentServer, logsFolder(), name, title + QStringLiteral(" (") + address + QLatin1Char(')'),
                                address, s->sessionID.trimmed());
    }
}

void Connections_ExecuteRemoteProgram()
{
    Selection sel;
    // Exactly one row is required, and any other selection ends the action without a message.
    if (!currentSelection(sel) || sel.selectedRows != 1 || sel.sessions.isEmpty())
        return;
    const auto s = sel.sessions.first();
    if (!Connection_IsAwake(currentServer, *s))
        return;
    QString last = ini::getString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("remote_program"), QString(), 400);
    // Undoes the replacement made when the text was stored: say &quot;hi&quot; in the profile
    // becomes say "hi" in the dialog.
    last.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    AdminMsgPrompt prompt{AdminMsgMode::RemoteProgram, last};
    // The dialog comes back after every send until it is cancelled.
    for (;;) {
        const AdminMsgAnswer a = AdminMsg_Show(prompt);
        if (a.cancel)
            return;
        // The bind has to succeed before anything is sent. If it fails, sendOnce is not called and
        // the failure box below appears.
        const bool sent = serverLink().udp_Bind(*currentServer)
                          && serverLink().sendOnce(Req_RemoteProgram(s->sessionID, a.reboot, a.restart, a.text));
        if (sent)
            ui::MsgBox(QStringLiteral("Command has been sent to the device."), ui::Buttons::OK, ui::Icon::None,
                       QStringLiteral("Execute Remote Program"));
        else
            ui::MsgBox(QStringLiteral("The command could not be sent to the server."), ui::Buttons::OK,
                       ui::Icon::Exclamation, QStringLiteral("Execute Remote Program"));
        // The text is remembered even if the send failed, so it need not be typed again. An empty
        // text leaves the stored one as it was.
        if (!a.text.isEmpty()) {
            QString stored = a.text;
            stored.replace(QStringLiteral("\""), QStringLiteral("&quot;"));
            ini::writeString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("remote_program"), stored);
        }
        // The next round opens with the text and both choices of this one, so a command can be
        // repeated or slightly changed.
        prompt = {AdminMsgMode::RemoteProgram, a.text, a.reboot, a.restart};
    }
}

// Gets a screen map dump of one active session from the server, then asks for a name until the map
// is added or the user gives up.
void Connections_ExportMap()
{
    logZipRunning = false;
    Selection sel;
    if (!currentSelection(sel))
        return;
    if (sel.selectedRows > 1) {
        ui::MsgBox(QStringLiteral("You can use the Export Map option only while one session is selected in the list."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Export Map"));
        return;
    }
    if (sel.sessions.isEmpty()) {
        ui::MsgBox(QStringLiteral("You must select a specific device."), ui::Buttons::OK, ui::Icon::Exclamation,
                   QStringLiteral("Export Screen Map"));
        return;
    }
    const auto s = sel.sessions.first();
    // The query runs only for a session that is alive, and its success is what makes
    // queriedSession usable below.
    if (!Connection_IsAlive(*currentServer, *s) || !Connections_QuerySingleSession(serverLink(), *currentServer, s->sessionID))
        return;
    // Updates the listed entry too, so it does not keep an older state than the one this decision
    // rests on.
    s->isActive = queriedSession->isActive;
    if (queriedSession->isActive == QLatin1String("N")) {
        ui::MsgBox(QStringLiteral("The selected session has not yet started a telnet session.") + kCrLf
                       + QStringLiteral("You may only export screen maps for a sessions that have established telnet sessions."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Telnet Session Not Active"));
        return;
    }
    const QString id = s->sessionID.trimmed();
    // The dump's name becomes a local name on the way: only a plain id is used.
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('\\')) || id.contains(QLatin1String(".."))) {
        ui::MsgBox(QStringLiteral("The session id '") + id + QStringLiteral("' cannot name a file."), ui::Buttons::OK,
                   ui::Icon::Exclamation, QStringLiteral("Export Screen Map"));
        return;
    }
    QDir().mkpath(deviceFilesFolder());
    // The id completes the dump name: session 00012 gives "QuorvantisScreenMap.00012". The
    // variable is not const because the hook takes it by reference. The local target is the same
    // screenmap.xml for each export.
    QString name = QStringLiteral("QuorvantisScreenMap.") + id;
    if (!links().logFileGet || !links().logFileGet(currentServer, name, deviceFilesFolder() + QStringLiteral("/screenmap.xml"))) {
        ui::MsgBox(QStringLiteral("The Screen Map could not be exported."), ui::Buttons::OK, ui::Icon::Information,
                   QStringLiteral("Export Screen Map Failed"));
        return;
    }
    if (links().screenMapsLoad)
        links().screenMapsLoad();
    // Left on an empty or cancelled name, or once the map is added. A refused name leads back to
    // an empty prompt, and the dump is not fetched again.
    for (;;) {
        const QString mapName =
            ui::prompter().input(QStringLiteral("Enter name for new Screen Map:"), QStringLiteral("Export Screen Map"), QString())
                .value_or(QString())
                .trimmed();
        if (mapName.isEmpty())
            return;
        if (!ansiInputOk(QStringLiteral("Screen Map name"), mapName))
            continue;
        if (links().screenMapExists && links().screenMapExists(mapName)) {
            ui::MsgBox(QStringLiteral("The name '") + mapName + QStringLiteral("', already exists in the Screen Maps collection."),
                       ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Duplicate Screen Map Name"));
            continue;
        }
        // An unset hook counts as a failed add, so the user sees the error and is asked again.
        if (!links().screenMapAdd || !links().screenMapAdd(mapName)) {
            ui::MsgBox(QStringLiteral("Could not add the screen map '") + mapName + QStringLiteral("'."), ui::Buttons::OK,
                       ui::Icon::Critical, QStringLiteral("Screen Map Error"));
            continue;
        }
        // The conditions run left to right: hosts.xml is fetched after a Yes, and the browser
        // opens only if that fetch succeeds. Otherwise the action ends with the map already added.
        if (ui::MsgBox(QStringLiteral("The Screen Map '") + mapName + QStringLiteral("' has been added to the Screen Maps collection.")
                           + kCrLf + kCrLf + QStringLiteral("Do you want to manage the Screen Maps now?"),
                       ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Screen Map Added"))
                == ui::Answer::Yes
            && links().configFileGet && links().configFileGet(QStringLiteral("hosts.xml")) && links().screenMapsBrowse)
            links().screenMapsBrowse(mapName);
        return;
    }
}

} // namespace qv::admin
