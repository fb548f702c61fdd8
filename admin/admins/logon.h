#pragma once
// Log-on of an administrator to a server: the request texts, the exchanges that carry them, the
// reading of the server's answers, and what the log-on dialog is prepared with. The dialog itself
// (admin/admins/ui) and the road that runs the loop (admin/logon) use these.
//
// No request text that carries a credential is ever written to the audit log.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace qv::admin {

class clsServer;
class ServerLink;

// --- the log-on dialog's contract -----------------------------------------------------------------
struct LogOnPrompt {
    QString heading = QStringLiteral("Enter User ID for Quorvantis Server:");
    bool userIdVisible = true;        // hidden for servers without user administration
    bool userIdLocked = false;        // re-confirmation: the id is filled and cannot change
    bool rememberEnabled = true;
    int passwordMaxLength = 50;       // 10 for servers without user administration
    QString serverName, serverIP, serverSN, serverVersion;
    QString userId;                   // prefilled values
    QString password;
    bool rememberChecked = false;
    // The dialog presses OK itself once it opens (automatic log-on, first showing only).
    bool autoConfirm = false;
    // Servers with user administration refuse a blank user id.
    bool adminAvailable = true;
};
struct LogOnAnswer {
    bool cancelled = true;
    QString userId;
    QString password;
    bool remember = false;
};
using LogOnDialog = std::function<LogOnAnswer(const LogOnPrompt&)>;

// What the OK button refuses before the dialog closes: "" when the entries may go, else the message
// (shown with the title "Log On" and no icon). focusUserId tells which box gets the focus back.
QString LogOn_CheckEntries(bool adminAvailable, const QString& userId, const QString& password, bool* focusUserId = nullptr);

// --- requests ---------------------------------------------------------------------------------
// "A8~18~A~" + scrambled escaped trimmed user id (field 1) + "~" + scrambled trimmed password (field 2) + "~".
QString UserAdmin_LogOnRequest(const QString& userId, const QString& password);
// The legacy password: upper-cased, cut or padded with "Z" to ten characters, then enCode with key.
QString Legacy_ScramblePassword(const QString& password, int keyDigit);
// "A8~0E~" + Legacy_ScramblePassword(password, keyDigit) + "~".
QString Legacy_LogOnRequest(const QString& password, int keyDigit);
// The last digit of the server's up time in whole seconds ("07" -> 7).
int Legacy_KeyDigit(const QString& upSeconds);

// --- answers ----------------------------------------------------------------------------------
inline constexpr const char* kAuthenticated = "~A~AUTHENTICATED~";
// The message a "~E~" answer shows: the server's text, and when it counts the attempts left, a
// blank line and "You have n attempts remaining before the user is disabled.".
QString LogOn_RefusalText(const QString& answer);

// --- exchanges (all address server through link; each answers false/empty on silence) -----------
// The log-on request; the answer text gathered over the transfer socket, or "" when nothing usable
// came back. Refuses at once with "" while commsBusy is set.
QString UserAdmin_Authenticate(ServerLink& link, clsServer& server, const QString& userId, const QString& password);
// User information ("A8~19~G~"): for the logged-on administrator its type and rights into server;
// for another user (currentUser false) the editor's working values (userEdit).
bool UserAdmin_GetUserInfo(ServerLink& link, clsServer& server, const QString& userId, bool currentUser = true);
// The logged-on administrator's own connection filters ("A8~19~I~") into
// server.serverUserConnectionFilters (emptied first).
bool UserAdmin_Connections_LoadProcess(ServerLink& link, clsServer& server, const QString& userId);
// Fills filters from a "~0~" response of entries "type|filter|flags"; "~0~Success~" adds none.
// Gives the server's message of a "~0~ERROR:" response in error.
class colFilters;
void UserAdmin_ParseConnectionFilters(const QString& response, colFilters& filters, QString* error = nullptr);
// Copies the last statistics reply into server as the status query does.
void LogOn_ApplyStats(clsServer& server);
// The legacy log-on exchange: true when a reply came (its access mode is then in accessModeReply).
bool Legacy_Authenticate(ServerLink& link, clsServer& server, const QString& password);

// --- the answer's transfer, shared by the user-administration requests -----------------------------
struct AdminExchangeTexts {
    QString name;          // audit prefix and title of the failure messages ("UserAdmin_Authenticate")
    QString errorText;     // "User Authentication Ended with an Error: "
    QString timeoutText;   // "User Authentication request has timed out: "
    bool dumpData = false; // log each raw packet of the answer
    // When set, the exchange logs "Sending " + requestWords + " request to Server at " + address
    // and port, and the same "from Administrator at " + local address and port.
    QString requestWords;
    // Also log "Sending Data: " + the framed request, its password withheld.
    bool logData = false;
};
// Sends text (up to 4 times) and, when the reply announces a port, gathers the answer into
// adminResponseText. True when a reply came and the transfer did not fail. Neither tests nor sets
// commsBusy.
bool UserAdmin_Exchange(ServerLink& link, clsServer& server, const QString& text, const AdminExchangeTexts& texts);

} // namespace qv::admin
