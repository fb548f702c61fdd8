// Monitor, take control and share: the console client started on a live session; and the
// device-management console of a session's device.

#include "admin/admins/serversettings.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/ui/shellroutines.h"
#include "admin/logon/authenticate.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/lookup.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/sessions/monitor.h"
#include "admin/sessions/queries.h"
#include "admin/sessions/sessionlist.h"
#include "admin/sessions/ui/selection_p.h"
#include "admin/sessions/ui/sessionviews.h"
#include "platform/os/shell.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

namespace qv::admin {

namespace {

// Starts the console client to monitor, take control of or share live sessions, and opens the
// device-management page for a session's device. A console action queries the server, which leaves
// its answer in the shared queriedSession, then builds a ConsoleTarget and passes it through
// start() to Console_Start. That answer is replaced by the next query, so it must be read or
// copied before then. Take Control and Share use the same chain of checks in oneSessionAgreed,
// while monitoring has its own because it accepts several sessions.
const QString kCrLf = QStringLiteral("\r\n");

// The server's dotted address: resolved, else where the request socket sends.
QString resolvedServer()
{
    QString host;
    // The cleanup pairs with a successful startup. If startup fails, neither the lookup nor the
    // fallback runs and the result is empty.
    if (Winsock_Startup()) {
        host = Winsock_ResolveHost(currentServer->serverIP);
        Winsock_Cleanup();
        if (host.isEmpty())
            host = serverLink().requestRemoteAddress();
    }
    return host;
}

bool start(ConsoleMode mode, ConsoleTarget t, const QString& errorTitle)
{
    // The desktop console gets a resolved address in each mode. The Java console gets one for
    // Share, and otherwise the server address as configured: Java with Monitor makes this false,
    // so serverIP is passed unchanged.
    const bool resolved = !javaConsole || mode == ConsoleMode::Share;
    t.host = resolved ? resolvedServer() : currentServer->serverIP;
    t.port = currentServer->serverPort;
    return Console_Start(consoleArguments(mode, t), errorTitle);
}

// Screen size comes from the fresh answer, since the listed entry may be older. The id is that of
// the listed entry.
ConsoleTarget targetOf(const clsConnection& queried, const clsConnection& listed)
{
    ConsoleTarget t;
    t.height = queried.deviceHeight;
    t.width = queried.deviceWidth;
    t.sessionId = listed.sessionID;
    return t;
}

// Alive and freshly queried; the listed entry takes the fresh isActive when asked to.
bool commonChecks(clsConnection& listed, bool copyActive)
{
    ServerLink& link = serverLink();
    // A session that is not alive is not queried. When this function returns true, queriedSession
    // holds the answer for the listed session.
    if (!Connection_IsAlive(*currentServer, listed)
        || !Connections_QuerySingleSession(link, *currentServer, listed.sessionID))
        return false;
    // Take Control and Share ask for this copy, while monitoring leaves the listed value alone.
    if (copyActive)
        listed.isActive = queriedSession->isActive;
    return true;
}

bool confirm(const QString& what, const QString& id)
{
    return ui::MsgBox(QStringLiteral("You have requested to ") + what + QStringLiteral(" session ") + id + QStringLiteral(".")
                          + kCrLf + kCrLf + QStringLiteral("Do you wish to proceed?"),
                      ui::Buttons::YesNo, ui::Icon::Question)
           == ui::Answer::Yes;
}

// The argument is placed inside the sentence, so it must include any preposition: "Take Control
// of" gives "You may only Take Control of sessions that...".
void notActive(const QString& what)
{
    ui::MsgBox(QStringLiteral("The selected session has not yet started a telnet session.") + kCrLf + QStringLiteral("You may only ")
                   + what + QStringLiteral(" sessions that have established telnet sessions."),
               ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Telnet Session Not Active"));
}

} // namespace

// Returns true once the program has been started, which does not yet mean that the console has
// reached the server. Both failures are reported here, so callers show no box of their own.
bool Console_Start(const QStringList& clientArguments, const QString& errorTitle)
{
    ProgramLaunch l = consoleLaunch(clientArguments, javaConsole, programFolder());
    if (!javaConsole) {
        // A desktop without a terminal is told what to install, not "File not found".
        const QString terminal = terminalProgram();
        if (terminal.isEmpty()) {
            ui::MsgBox(noTerminalText(), ui::Buttons::OK, ui::Icon::Critical, errorTitle);
            return false;
        }
        l.program = terminal;
        // The terminal becomes the program to run, and its size arguments go ahead of those that
        // consoleLaunch prepared.
        l.arguments = terminalSizeArguments(terminal, clientArguments) + l.arguments;
    }
    if (os::startProgram(l.program, l.arguments))
        return true;
    ui::MsgBox(QStringLiteral("Error No. 53 Occurred - File not found: ") + l.program, ui::Buttons::OK, ui::Icon::Critical,
               errorTitle);
    return false;
}

void Connections_MonitorStart()
{
    Selection sel;
    currentSelection(sel);
    if (!mainWindow() || !currentServer || mainWindow()->mainList()->rowCount() == 0)
        return;
    const QList<std::shared_ptr<clsConnection>>& sessions = sel.sessions;
    const int count = sel.selectedRows;
    // Several rows get a single question for the whole batch. The detailed messages below are for
    // one row; in a batch, inactive sessions are passed over silently in the loop.
    if (count > 1) {
        if (ui::MsgBox(QStringLiteral("You have requested to monitor multiple (") + QString::number(count)
                           + QStringLiteral(") sessions.") + kCrLf + kCrLf + QStringLiteral("Do you wish to proceed?"),
                       ui::Buttons::YesNo, ui::Icon::Question)
            != ui::Answer::Yes)
            return;
    } else if (count == 1) {
        const int build = currentServer->serverBuild;
        // Build 138 is the first to be checked. serverSettings is read only after Settings_Load
        // succeeds. If unencrypted sessions are not allowed, monitoring stops here; otherwise the
        // user is warned and it goes on.
        if (build > 137 && Settings_Load() && serverSettings.sessionsEncryptLevel > 1) {
            if (!serverSettings.allowUnencrypted) {
                ui::MsgBox(QStringLiteral("Monitor Session is not available when the server is running Blowfish Encrypted Sessions exclusively."),
                           ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Monitor Session Not Available"));
                return;
            }
            ui::MsgBox(QStringLiteral("Monitor Session may not be available because the server is running optional Blowfish Encryption.")
                           + kCrLf + kCrLf + QStringLiteral("Monitor Session will not work if the selected session is encrypted."),
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Monitor Session May Not be Available"));
        }
        // Build 149 is refused with the Java console and build 150 is accepted. The desktop
        // console has no such limit.
        if (build < 150 && javaConsole && Settings_Load()) {
            ui::MsgBox(QStringLiteral("Monitor Session using Java Console is not available because the current server version is older than Version 14.0.0 Build 150.")
                           + kCrLf + kCrLf + QStringLiteral("Go to File->Options and deselect the 'Use Java Console...' option."),
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Monitor Session with Java Console Not Available"));
            return;
        }
        if (!sessions.isEmpty()) {
            clsConnection& s = *sessions.first();
            if (!commonChecks(s, false))
                return;
            // A session that is already monitored is not confirmed, because the loop below does
            // not open a console for it.
            if (queriedSession->isMonitored == QLatin1String("N")) {
                if (queriedSession->isActive == QLatin1String("N")) {
                    notActive(QStringLiteral("Monitor"));
                    return;
                }
                if (!confirm(QStringLiteral("monitor"), s.sessionID))
                    return;
            }
        }
    }
    ServerLink& link = serverLink();
    // Each session is queried again, even a single one checked above, because its state can change
    // while a message box waits. A failed query ends the batch and leaves the remaining sessions
    // untouched.
    for (const auto& listed : sessions) {
        if (!Connections_QuerySingleSession(link, *currentServer, listed->sessionID))
            return;
        // Holding the pointer keeps this session's answer even if queriedSession is later set to
        // another one.
        const std::shared_ptr<clsConnection> q = queriedSession;
        // Tested before the monitoring state, so an inactive session is skipped even if it is
        // marked as monitored.
        if (q->isActive == QLatin1String("N"))
            continue;
        if (q->isMonitored != QLatin1String("N")) {
            // A monitored session: the request ends its monitoring instead.
            listed->isMonitored = QStringLiteral("N");
            if (link.udp_Bind(*currentServer))
                link.sendOnce(QStringLiteral("A8~09~") + sid5(listed->sessionID) + QLatin1Char('~') + QString(15, u' ')
                              + QStringLiteral("~00000~"));
            continue;
        }
        // Picked anew for each session, because each console gets its own port. A negative result
        // means the range has no free port; the batch stops, but consoles already started are left
        // running.
        const int port = firstFreePort(monitorPortLow, monitorPortHigh, udpPortFree);
        if (port < 0) {
            ui::MsgBox(QStringLiteral("There are no open Monitor ports between ") + monitorPortLow.trimmed()
                           + QStringLiteral(" and ") + monitorPortHigh.trimmed() + QStringLiteral(".") + kCrLf
                           + QStringLiteral("You must provide a larger Monitor Port Range before you can monitor additional sessions."),
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Monitor Ports not available"));
            return;
        }
        ConsoleTarget t = targetOf(*q, *listed);
        t.monitorPort = port;
        // Console_Start has already shown the error. Returning here avoids the same box for each
        // remaining session.
        if (!start(ConsoleMode::Monitor, t, QStringLiteral("Start Monitor")))
            return;
        // Set after the start succeeds, so a failed start does not mark the session as monitored.
        listed->isMonitored = QStringLiteral("Y");
    }
}

// Take Control and Share: one selected session, alive, freshly queried, active and confirmed.
// Gives the listed entry (with the fresh answer in queriedSession), or nothing.
std::shared_ptr<clsConnection> oneSessionAgreed(const QString& title, const QString& onlyOne, const QString& activeWhat,
                                                const QString& confirmWhat)
{
    Selection sel;
    if (!currentSelection(sel))
        return {};
    // Counts rows rather than sessions, so two selected rows are refused even if one of them no
    // longer has a session.
    if (sel.selectedRows > 1) {
        ui::MsgBox(QStringLiteral("You can use the ") + onlyOne
                       + QStringLiteral(" option only while one session is selected in the list."),
                   ui::Buttons::OK, ui::Icon::Exclamation, title);
        return {};
    }
    // The query has to come before the activity test and the question, since both depend on a
    // current answer. An empty selection ends without a message.
    if (sel.sessions.isEmpty() || !commonChecks(*sel.sessions.first(), true))
        return {};
    if (queriedSession->isActive == QLatin1String("N")) {
        notActive(activeWhat);
        return {};
    }
    if (!confirm(confirmWhat, sel.sessions.first()->sessionID))
        return {};
    return sel.sessions.first();
}

void Connections_TakeControl()
{
    const auto listed = oneSessionAgreed(QStringLiteral("Take Control"), QStringLiteral("Take Control"),
                                         QStringLiteral("Take Control of"), QStringLiteral("take control of"));
    // queriedSession still holds the answer obtained in oneSessionAgreed. A query placed between
    // the two would give the console another answer's screen size.
    if (listed)
        start(ConsoleMode::TakeControl, targetOf(*queriedSession, *listed), QStringLiteral("Take Control"));
}

void Connections_ShareSession()
{
    MainWindow* w = mainWindow();
    if (!w)
        return;
    // The key state is taken and cleared before any message box opens. It is cleared even if the
    // share is then refused, so it cannot turn a later share into full screen.
    const bool fullScreen = w->ctlDown;
    w->ctlDown = false;
    const auto listed = oneSessionAgreed(QStringLiteral("Share Session"), QStringLiteral("Share Session"),
                                         QStringLiteral("Share"), QStringLiteral("share"));
    if (!listed)
        return;
    // For information only: the share goes on when the box is closed.
    if (fullScreen)
        ui::MsgBox(QStringLiteral("You are about to share this session using a full screen.") + kCrLf
                       + QStringLiteral("What you see in the shared session may not match exactly what the user sees on his device."),
                   ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Full-Screen Share Session"));
    start(fullScreen ? ConsoleMode::ShareFullScreen : ConsoleMode::Share, targetOf(*queriedSession, *listed),
          QStringLiteral("Share Session"));
}

void Connections_LaunchMobi()
{
    Selection sel;
    if (!currentSelection(sel) || sel.selectedRows != 1 || sel.sessions.isEmpty())
        return;
    const clsConnection& session = *sel.sessions.first();
    if (!Connection_IsAwake(currentServer, session))
        return;
    // An empty address means the MAC address could not be used, so the message shows it as it was
    // received, apart from outer blanks.
    const QString address = deviceManagementAddress(currentServer->mobiServer, session.macAddress);
    if (address.isEmpty()) {
        ui::MsgBox(QStringLiteral("The device's MAC address ") + session.macAddress.trimmed()
                       + QStringLiteral(" is not 12 hexadecimal digits; the device-management page cannot be opened."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Launch MobiControl"));
        return;
    }
    SendUserToPage(address, QStringLiteral("Launch MobiControl"));
}

} // namespace qv::admin
