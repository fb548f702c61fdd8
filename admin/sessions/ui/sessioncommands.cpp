// The fire-and-forget commands on the selected sessions: terminate and device commands, paced
// and cancellable when several sessions are selected.

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/transfer.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/sessions/queries.h"
#include "admin/sessions/sessionlist.h"
#include "admin/sessions/ui/frmadminmsg.h"
#include "admin/core/startup.h"
#include "platform/ini/profile.h"
#include "admin/sessions/ui/selection_p.h"
#include "admin/sessions/ui/sessionviews.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QWidget>

#include <memory>

namespace qv::admin {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Holds the waits between two sends; each command hands the matching value to walk when it starts.
CommandPacing g_pacing;

// One datagram on a fresh binding; true when it left.
bool sendCommand(const QString& text)
{
    ServerLink& link = serverLink();
    // The && chain fixes the order: without a current server nothing is bound, and without a
    // binding nothing is sent.
    return currentServer && link.udp_Bind(*currentServer) && link.sendOnce(text);
}

// Waits ms letting events run; false when the progress window's Cancel ended the wait.
bool paceWait(TransferWindow* window, int ms)
{
    ServerLink& link = serverLink();
    // The end is fixed once, so time spent in events counts towards the wait. With the clock at
    // 1000 and ms at 250, the loop ends at the first reading of 1250 or more.
    const qint64 until = linkClockMs() + ms;
    while (linkClockMs() < until) {
        if (window && window->cancelTransfer())
            return false;
        link.pumpEvents();
    }
    // Checked once more because Cancel may have been pressed during the last pumpEvents. This also
    // covers a wait of 0 ms, for which the loop body does not run.
    return !(window && window->cancelTransfer());
}

// The walk over several sessions with the progress window; gives false when cancelled.
struct WalkTexts {
    // The label is only the beginning of the progress text: walk adds the session ID and "..." to
    // it, so it must end with a blank.
    QString caption, label, cancelled, cancelledTitle;
};
// Calls send for each session in list order, waiting paceMs after each one. The result of a single
// send is not seen here; the return value only says whether the user let the walk finish, and an
// empty list counts as finished.
bool walk(const QList<std::shared_ptr<clsConnection>>& sessions, int total, const WalkTexts& t, int paceMs,
          const std::function<void(const clsConnection&)>& send)
{
    MainWindow* w = mainWindow();
    QWidget* window = w ? w->dialogParent() : nullptr;
    // paceWait lets events run, so the window is disabled to keep the user from starting another
    // command or changing the list in the middle of the walk.
    if (window)
        window->setEnabled(false);
    // The progress window may be null. The walk then runs to its end, since there is no Cancel to
    // ask for. When it exists, its cancel mark is cleared so that an earlier one cannot end this
    // walk at once.
    std::unique_ptr<TransferWindow> progress = serverLink().openTransferWindow(t.caption);
    if (progress)
        progress->clearCancelTransfer();
    bool completed = true;
    int n = 0;
    // The list holds shared pointers, so an entry stays valid even if events drop it from the
    // current connections during the walk.
    for (const auto& c : sessions) {
        ++n;
        if (progress) {
            progress->setLabel(t.label + c->sessionID + QStringLiteral("..."));
            progress->setProgress(n, total);
            // A cancel seen here stops before the current session gets its command.
            if (progress->cancelTransfer()) {
                ui::MsgBox(t.cancelled, ui::Buttons::OK, ui::Icon::Information, t.cancelledTitle);
                completed = false;
                break;
            }
        }
        send(*c);
        // By now the current session has had its command; a cancel only spares the ones after it.
        if (!paceWait(progress.get(), paceMs)) {
            ui::MsgBox(t.cancelled, ui::Buttons::OK, ui::Icon::Information, t.cancelledTitle);
            completed = false;
            break;
        }
    }
    // The progress window goes first, so that the main window is enabled and brought to the front
    // with nothing left above it.
    progress.reset();
    if (window) {
        window->setEnabled(true);
        window->activateWindow();
    }
    return completed;
}

} // namespace

// Replaces the whole set. A walk already running keeps its pace, because it received the value as
// an argument.
void setCommandPacing(const CommandPacing& pacing)
{
    g_pacing = pacing;
}

// Returns true also when the device does not look awake but the user chose to go on, so callers
// must not take it as proof. A missing server or a session that is not alive gives false without
// this question. The status is compared exactly after trimming: " Awake " passes, "awake" leads to
// the question.
bool Connection_IsAwake(const std::shared_ptr<clsServer>& server, const clsConnection& c)
{
    if (!server || !Connection_IsAlive(*server, c))
        return false;
    if (c.clientStatus.trimmed() == QLatin1String("Awake"))
        return true;
    return ui::MsgBox(QStringLiteral("The last time that we checked, the device at IP ") + c.IPAddress.trimmed()
                          + QStringLiteral(" does not appear to be awake.") + kCrLf + kCrLf
                          + QStringLiteral("Do you wish to proceed?"),
                      ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("The Device is not awake"))
           == ui::Answer::Yes;
}

// Handles one selected row and several rows differently. One row is confirmed by ID, sent without
// a progress window and taken out of the list directly; several rows go through walk, and the list
// is then refreshed.
void Connections_Terminate()
{
    MainWindow* w = mainWindow();
    if (!w || !currentServer)
        return;
    ui::ListView* list = w->mainList();
    // The flag is read and cleared at once, so every exit below leaves it cleared and the next
    // call does not ask for an ID by mistake.
    const bool ctl = w->ctlDown;
    w->ctlDown = false;
    if (list->rowCount() == 0)
        return;
    Selection sel;
    if (!currentSelection(sel))
        return;
    // Counts rows, not sessions: one row whose session is gone still comes here, with an empty
    // list of sessions and so an empty ID.
    if (sel.selectedRows == 1) {
        QString id = sel.sessions.isEmpty() ? QString() : sel.sessions.first()->sessionID;
        if (ctl) {
            // The dialog starts with the ID of the selected row, which the user may overwrite.
            // Cancelling it, or an entry that is not five characters long, ends the command
            // silently.
            const auto typed = ui::prompter().input(QStringLiteral("Enter Session ID to be terminated:"),
                                                    QStringLiteral("Terminate Session"), id);
            if (!typed || typed->size() != 5)
                return;
            // A typed id must be one this administrator may terminate: its listed entry, else
            // the server's own record of it.
            std::shared_ptr<clsConnection> target = serverLink().currentConnections.Item(*typed);
            if (!target) {
                if (Connections_QuerySingleSession(serverLink(), *currentServer, *typed))
                    target = queriedSession;
            }
            // An unknown ID and a missing right give the same message, so nothing is sent in
            // either case.
            if (!target || !UserAdmin_IsAllowedConnection(*target, RIGHT_CONN_TERMINATE)) {
                ui::MsgBox(QStringLiteral("You are not allowed to terminate session ") + *typed + QLatin1Char('.'),
                           ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Terminate Session"));
                return;
            }
            id = *typed;
        }
        if (ui::MsgBox(QStringLiteral("You have requested to terminate session ") + id + QStringLiteral(".") + kCrLf
                           + kCrLf + QStringLiteral("Do you wish to proceed?"),
                       ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Terminate Session"))
            != ui::Answer::Yes)
            return;
        if (id.isEmpty())
            return;
        // Painting is switched off while the list changes. No return may be added between here and
        // the matching call at the end, or the list would stay frozen.
        list->setUpdatesEnabled(false);
        sendCommand(Req_Terminate(id));
        const QList<ui::ListRow*> rows = list->rows();
        // Only the row with this ID is removed, and the loop stops there. A typed ID that is not
        // in the list leaves the rows alone.
        for (auto it = rows.crbegin(); it != rows.crend(); ++it)
            if ((*it)->text(0) == id) {
                list->removeRow(*it);
                break;
            }
    } else {
        if (ui::MsgBox(terminateManyText(sel.selectedRows), ui::Buttons::YesNo, ui::Icon::Question,
                       QStringLiteral("Terminate Sessions"))
            != ui::Answer::Yes)
            return;
        list->setUpdatesEnabled(false);
        // The result of walk is not needed: after a cancel the list is refreshed as well, because
        // the sessions reached before it have already had their request.
        walk(sel.sessions, sel.selectedRows,
             {QStringLiteral("Terminating Multiple Sessions"), QStringLiteral("Terminating Session ID "),
              QStringLiteral("The Terminate Multiple Sessions processing has been cancelled."),
              QStringLiteral("Terminate Multiple Sessions")},
             g_pacing.terminateMs, [](const clsConnection& c) { sendCommand(Req_Terminate(c.sessionID)); });
        list->setUpdatesEnabled(true);
        Connections_Refresh();
    }
    list->setUpdatesEnabled(true);
    // Read last, after the row was removed or the list refreshed, so that the count matches what
    // is shown.
    w->setConnectionsCount(QStringLiteral(" ") + QString::number(list->rowCount()));
}

// A single session is checked for being awake, and a failed send is reported. With several
// sessions there is one question for all of them, no check per device, and the walk goes on past a
// failed send.
void Connections_SendDeviceCommand(const QString& code, const QString& description)
{
    Selection sel;
    if (!currentSelection(sel))
        return;
    if (sel.selectedRows == 1) {
        if (sel.sessions.isEmpty())
            return;
        // The reference stays valid through the message boxes because sel holds a shared pointer
        // to the entry.
        const clsConnection& c = *sel.sessions.first();
        if (!Connection_IsAwake(currentServer, c))
            return;
        if (ui::MsgBox(QStringLiteral("You have requested to ") + description + QStringLiteral(" for session ")
                           + c.sessionID + QStringLiteral(".") + kCrLf + kCrLf + QStringLiteral("Do you wish to proceed?"),
                       ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Quorvantis Administrator"))
            != ui::Answer::Yes)
            return;
        if (!sendCommand(Req_DeviceCommand(code, c.sessionID)))
            ui::MsgBox(QStringLiteral("The command could not be sent to the server."), ui::Buttons::OK,
                       ui::Icon::Exclamation, QStringLiteral("Quorvantis Administrator"));
        return;
    }
    if (ui::MsgBox(commandManyText(description, sel.selectedRows), ui::Buttons::YesNo, ui::Icon::Question,
                   QStringLiteral("Send Multiple Commands"))
        != ui::Answer::Yes)
        return;
    // The lambda captures by reference, which is sound because walk calls it only before
    // returning.
    walk(sel.sessions, sel.selectedRows,
         {QStringLiteral("Commanding Multiple Sessions"), QStringLiteral("Sending Command to Session ID "),
          QStringLiteral("The Command Multiple Sessions processing has been cancelled."),
          QStringLiteral("Command Multiple Sessions")},
         g_pacing.commandMs, [&](const clsConnection& c) { sendCommand(Req_DeviceCommand(code, c.sessionID)); });
}

void Connections_SendAdminMsg()
{
    Selection sel;
    if (!currentSelection(sel))
        return;
    // Asked before the text dialog, so the user does not write a message for a device that is then
    // given up.
    if (sel.selectedRows == 1 && !sel.sessions.isEmpty() && !Connection_IsAwake(currentServer, *sel.sessions.first()))
        return;
    const AdminMsgAnswer a = AdminMsg_Show({AdminMsgMode::Message, {}});
    if (a.cancel)
        return;
    if (sel.selectedRows > 1
        && ui::MsgBox(messageManyText(sel.selectedRows), ui::Buttons::YesNo, ui::Icon::Question,
                      QStringLiteral("Send Multiple Messages"))
               != ui::Answer::Yes)
        return;
    // Sends up to three separate commands per session. The message goes first, so that it is on
    // its way before the device is told to do anything else. With both boxes ticked, code 03 is
    // sent and then 02.
    const auto send = [&](const clsConnection& c) {
        sendCommand(Req_AdminMessage(c.sessionID, a.text));
        if (a.reboot)
            sendCommand(Req_DeviceCommand(QStringLiteral("03"), c.sessionID));
        if (a.restart)
            sendCommand(Req_DeviceCommand(QStringLiteral("02"), c.sessionID));
    };
    // One row needs neither pacing nor a progress window, so the same lambda is called directly.
    if (sel.selectedRows == 1) {
        for (const auto& c : sel.sessions)
            send(*c);
        return;
    }
    walk(sel.sessions, sel.selectedRows,
         {QStringLiteral("Messaging Multiple Sessions"), QStringLiteral("Sending Message to Session ID "),
          QStringLiteral("The Message Multiple Sessions processing has been cancelled."),
          QStringLiteral("Message Multiple Sessions")},
         g_pacing.commandMs, send);
}

void Connections_SendMnemonic()
{
    Selection sel;
    if (!currentSelection(sel))
        return;
    // This test applies to a single selection only; with several rows each session gets the
    // command whatever its isActive says.
    if (sel.selectedRows == 1 && !sel.sessions.isEmpty() && sel.sessions.first()->isActive == QLatin1String("N")) {
        ui::MsgBox(QStringLiteral("The selected session has not yet started a telnet session.") + kCrLf
                       + QStringLiteral("You may only send mnemonic commands to sessions that have established telnet sessions."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Telnet Session Not Active"));
        return;
    }
    // The last command is offered again as the starting text. Quotes are stored as &quot; and
    // turned back here, so this replacement and the one before writeString must stay each other's
    // reverse.
    QString last = ini::getString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("mnemonic_command"), QString(), 255);
    last.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    const AdminMsgAnswer a = AdminMsg_Show({AdminMsgMode::Mnemonic, last});
    if (a.cancel)
        return;
    bool allSent = true;
    // sendCommand stands on the left of && on purpose: the other way round, the first failure
    // would short-circuit the rest and later sessions would get nothing.
    for (const auto& c : sel.sessions)
        allSent = sendCommand(Req_Mnemonic(c->sessionID, a.text)) && allSent;
    if (allSent)
        ui::MsgBox(QStringLiteral("Mnemonic command has been sent to the selected sessions."), ui::Buttons::OK,
                   ui::Icon::None, QStringLiteral("Send Mnemonic Command"));
    else
        ui::MsgBox(QStringLiteral("The mnemonic command could not be sent to every selected session."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Send Mnemonic Command"));
    // An empty command is not stored, so the previous one remains as the next suggestion. The text
    // is kept even if some sends failed, which saves typing it again.
    if (!a.text.isEmpty()) {
        QString stored = a.text;
        stored.replace(QStringLiteral("\""), QStringLiteral("&quot;"));
        ini::writeString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("mnemonic_command"), stored);
    }
}

// Turns the server's result letter into a message. N, S and K each name a reason for failure, a
// blank result is treated like N, and every other value gives the success text.
QString transferResultText(const QString& result, const QString& id, const QString& target)
{
    const QString head = QStringLiteral("Control of session ") + id + QStringLiteral(" has NOT been transferred to session ")
                         + target + QStringLiteral(".") + kCrLf + kCrLf;
    // A blank result is no success: the server did not say the transfer happened.
    if (result == QLatin1String("N") || result.trimmed().isEmpty())
        return head + QStringLiteral("One of the sessions was not available.");
    if (result == QLatin1String("S"))
        return head + QStringLiteral("The Client Version on the Target Device does not support Session Transfer.");
    if (result == QLatin1String("K"))
        return head + QStringLiteral("There was no keyboard map available for session ") + target + QStringLiteral(".");
    return QStringLiteral("Control of session ") + id + QStringLiteral(" has been transferred to session ") + target
           + QStringLiteral(".");
}

// Runs its checks from cheap to costly: list and selection, the source at the server, the typed
// ID, the target at the server, the right to it, and the confirmation. Only then is the transfer
// sent, and each failed check ends the command.
void Connections_TransferSession()
{
    MainWindow* w = mainWindow();
    if (!w || !currentServer || commsBusy)
        return;
    const QString title = QStringLiteral("Transfer Session");
    const auto say = [&](const QString& text, const QString& t = QString()) {
        ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Exclamation, t.isEmpty() ? title : t);
    };
    ui::ListView* list = w->mainList();
    if (list->rowCount() < 2) {
        say(QStringLiteral("Transfer Session is not available unless two or more sessions are connected to the server."));
        return;
    }
    Selection sel;
    // The return value is not needed: without a usable selection sel stays empty, and the test for
    // sessions below ends the command.
    currentSelection(sel);
    if (sel.selectedRows > 1) {
        say(QStringLiteral("You can use the Transfer Session option only while one session is selected in the list."));
        return;
    }
    if (sel.sessions.isEmpty())
        return;
    const std::shared_ptr<clsConnection> source = sel.sessions.first();
    ServerLink& link = serverLink();
    if (!Connection_IsAlive(*currentServer, *source)
        || !Connections_QuerySingleSession(link, *currentServer, source->sessionID))
        return;
    // queriedSession is shared and the query for the target overwrites it, so what concerns the
    // source has to be read from it now.
    source->isActive = queriedSession->isActive;
    const QString id = source->sessionID;
    if (queriedSession->isActive == QLatin1String("N")) {
        say(QStringLiteral("The selected session has not yet started a telnet session.") + kCrLf
                + QStringLiteral("You may only transfer sessions that have established telnet sessions."),
            QStringLiteral("Telnet Session Not Active"));
        return;
    }
    const auto typed = ui::prompter().input(
        QStringLiteral("Enter the Session ID of the target device that will take control of session ") + id + QStringLiteral("."),
        QStringLiteral("Transfer Session ") + id + QStringLiteral(" to Another Device"), QString());
    // Upper case makes "ab12c" equal to the ID "AB12C", which the comparison with the source
    // relies on. A cancelled dialog becomes an empty string and is handled like an empty entry.
    const QString target = typed.value_or(QString()).toUpper();
    if (target.isEmpty()) {
        say(QStringLiteral("Transfer session was cancelled."));
        return;
    }
    if (target.size() != 5) {
        say(QStringLiteral("An invalid Session ID was entered."));
        return;
    }
    if (target == id) {
        say(QStringLiteral("You cannot transfer a Session to itself."));
        return;
    }
    // Besides proving that the target exists, this call loads its record into queriedSession,
    // which the rights check reads next.
    if (!Connections_QuerySingleSession(link, *currentServer, target)) {
        say(QStringLiteral("The entered session ") + target + QStringLiteral(" was not found."), QStringLiteral("Session Not Found"));
        return;
    }
    // The target's session is ended by the transfer: it must be one this administrator may transfer.
    if (!UserAdmin_IsAllowedConnection(*queriedSession, RIGHT_CONN_TRANSFER)) {
        say(QStringLiteral("You are not allowed to transfer control to session ") + target + QStringLiteral("."));
        return;
    }
    const QString confirm =
        QStringLiteral("You have selected to transfer control of session ") + id + kCrLf
        + QStringLiteral("to the target device that is running session ") + target + QStringLiteral(".") + kCrLf + kCrLf
        + QStringLiteral("This will cause session ") + target
        + QStringLiteral(" on the target device to be terminated immediately.") + kCrLf + kCrLf
        + QStringLiteral("Before continuing, please make sure of the following:") + kCrLf + QStringLiteral("1) Session ")
        + target + QStringLiteral(" on the target device is safe to be terminated.") + kCrLf
        + QStringLiteral("2) The target device is powered up and is connected to the network.") + kCrLf
        + QStringLiteral("3) The target device supports the Transfer Session feature.") + kCrLf + kCrLf
        + QStringLiteral("Click OK to transfer the session now or click Cancel to abort.");
    if (ui::MsgBox(confirm, ui::Buttons::OKCancel, ui::Icon::Exclamation, title) != ui::Answer::OK) {
        say(QStringLiteral("Transfer session was cancelled."));
        return;
    }
    // The busy mark covers the whole exchange. The outcome is kept in a variable so that the mark
    // is cleared on success and failure alike before anything returns.
    SetCommsBusy(true);
    // Preset to the failure value, so a reply that leaves queryResult untouched is reported as not
    // available and an older result cannot pass for this one.
    link.queryResult = QStringLiteral("N");
    // The request takes the target first and the source second, the reverse of transferResultText;
    // swapping them would reverse the transfer.
    const bool answered = link.udp_Bind(*currentServer) && link.sendAndWait(Req_TransferSession(target, id), 1,
                                                                            link.timings.ordinaryWaitMs);
    SetCommsBusy(false);
    // A failed binding and a missing answer end up here alike, and no transfer result is shown for
    // either.
    if (!answered) {
        Servers_NotResponding(*currentServer);
        return;
    }
    if (currentServer->serverAuthenticated)
        say(transferResultText(link.queryResult, id, target));
}

} // namespace qv::admin
