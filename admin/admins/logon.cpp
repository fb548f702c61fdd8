/*
 * Builds the log-on requests, carries them to a server and reads what comes back.
 * User-administration requests go through one shared exchange: a datagram is sent, its reply may
 * announce a port, and the answer is then gathered over TCP into the global adminResponseText.
 * Log-on without user administration uses only the datagram and leaves its result in
 * accessModeReply. The link state is global, so the requests that use the shared exchange hold
 * commsBusy around it, and each exchange resets the values it is about to wait for.
 */
#include "admin/admins/logon.h"

#include "admin/admins/legacypassword.h"
#include "admin/admins/useradminops.h"
#include "admin/admins/useredit.h"
#include "admin/admins/userinfo.h"
#include "admin/core/auditlog.h"
#include "admin/core/auditlog.h"
#include "admin/core/fieldscrambler.h"
#include "admin/core/filters.h"
#include "admin/core/globals.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "common/wire/packet.h"
#include "common/wire/requests.h"
#include "platform/ui/prompt.h"


namespace qv::admin {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kRule = QString(49, QLatin1Char('-'));

// Does nothing when there is no main window.
void hourglass(bool on)
{
    if (MainWindow* w = mainWindow())
        w->setHourglass(on);
}

// Characters from..to of text, both 1-based and inclusive; empty where out of range.
QString chars(const QString& text, qsizetype from, qsizetype to)
{
    if (from < 1)
        from = 1;
    if (to > text.size())
        to = text.size();
    if (to < from)
        return {};
    return text.mid(from - 1, to - from + 1);
}

// Out of range gives a null QChar, which is neither "~" nor a digit, so answers too short for a
// pattern simply fail to match it.
QChar charAt(const QString& text, qsizetype position1)
{
    return position1 >= 1 && position1 <= text.size() ? text.at(position1 - 1) : QChar();
}

// Accepts ASCII digits only, unlike QChar::isDigit, so subtracting '0' from a match gives 0 to 9.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

// The user ID is tested first, so with both boxes blank its message and focus win. Entries of
// spaces only count as blank.
QString LogOn_CheckEntries(bool adminAvailable, const QString& userId, const QString& password, bool* focusUserId)
{
    if (focusUserId)
        *focusUserId = false;
    if (adminAvailable && userId.trimmed().isEmpty()) {
        if (focusUserId)
            *focusUserId = true;
        return QStringLiteral("Invalid User ID, try again!");
    }
    if (password.trimmed().isEmpty())
        return QStringLiteral("Invalid Password, try again!");
    return {};
}

QString UserAdmin_LogOnRequest(const QString& userId, const QString& password)
{
    // The escaping must come before the scrambling, because it works on the readable text. The
    // numbers 1 and 2 are the field numbers of the user ID and the password, so the two are not
    // interchangeable.
    return wire::Req_LogOn(XOR_Encrypt(UserAdmin_EscapeField(userId.trimmed()), 1),
                           XOR_Encrypt(password.trimmed(), 2));
}

QString Legacy_ScramblePassword(const QString& password, int keyDigit)
{
    // Upper-casing comes before the cut because it can lengthen text ("ß" becomes "SS"); the
    // result is exactly ten characters either way. "abc" becomes "ABCZZZZZZZ".
    QString padded = password.toUpper().left(10);
    while (padded.size() < 10)
        padded += QLatin1Char('Z');
    return enCode(padded, keyDigit);
}

QString Legacy_LogOnRequest(const QString& password, int keyDigit)
{
    return wire::Req_LegacyPassword(Legacy_ScramblePassword(password, keyDigit));
}

int Legacy_KeyDigit(const QString& upSeconds)
{
    const QString t = upSeconds.trimmed();
    // Blank text or a last character that is no digit gives key 0.
    if (t.isEmpty() || !isAsciiDigit(t.back()))
        return 0;
    return t.back().unicode() - '0';
}

QString LogOn_RefusalText(const QString& answer)
{
    const qsizetype L = answer.size();
    QString message;
    QString attempts;
    // One-digit count: nine leading characters followed by "Bad~3~" make L = 15. Position 13 is
    // "~" and 14 is "3", so attempts is "3" and the message is positions 10 to 12, "Bad".
    if (charAt(answer, L - 2) == QLatin1Char('~') && isAsciiDigit(charAt(answer, L - 1))) {
        attempts = chars(answer, L - 1, L - 1);
        message = chars(answer, 10, L - 3);
    } else if (charAt(answer, L - 3) == QLatin1Char('~') && isAsciiDigit(charAt(answer, L - 2))
               && isAsciiDigit(charAt(answer, L - 1))) {
        // Two-digit count: with "Bad~12~" L is 16, the "~" is again at 13, and the digits are at
        // 14 and 15.
        attempts = chars(answer, L - 2, L - 1);
        message = chars(answer, 10, L - 4);
    } else {
        // Without a count, only the nine leading characters and the closing one are dropped.
        return chars(answer, 10, L - 1);
    }
    return message + kCrLf + kCrLf + QStringLiteral("You have ") + attempts
           + QStringLiteral(" attempts remaining before the user is disabled.");
}

bool UserAdmin_Exchange(ServerLink& link, clsServer& server, const QString& text, const AdminExchangeTexts& texts)
{
    // Cleared before sending, so that the port test after the reply cannot pick up the port of an
    // earlier exchange.
    transferPort = 0;
    if (!link.udp_Bind(server)) {
        Servers_NotResponding(server);
        return false;
    }
    if (!texts.requestWords.isEmpty()) {
        const QString sending = texts.name + QStringLiteral(": Sending ") + texts.requestWords + QStringLiteral(" request ");
        WriteAuditLog(sending + QStringLiteral("to Server at ") + link.requestRemoteAddress() + QLatin1Char(':')
                      + QString::number(link.requestRemotePort()));
        WriteAuditLog(sending + QStringLiteral("from Administrator at ") + link.transferLocalIp() + QLatin1Char(':')
                      + QString::number(link.requestLocalPort()));
    }
    // The log-on and password-change callers leave logData off; only the user information request
    // turns it on.
    if (texts.logData)
        WriteAuditLog(texts.name + QStringLiteral(": Sending Data: ") + AuditLog_Datagram(wire::WrapPacket(text)));
    if (!link.sendAndWait(text, 4, link.timings.ordinaryWaitMs)) {
        WriteAuditLog(texts.name + (requestFailed ? QStringLiteral(": Server request ended in error.")
                                                  : QStringLiteral(": Server request timed-out.")));
        Servers_NotResponding(server);
        return false;
    }
    WriteAuditLog(texts.name + QStringLiteral(": Server has responded to request."));
    // Emptied before the port test, so a reply that announces no port counts as success with an
    // empty answer, not with the text of the previous request. Callers must therefore cope with
    // empty text.
    adminResponseText.clear();
    if (transferPort <= 0)
        return true;
    WriteAuditLog(texts.name + QStringLiteral(": Connecting TCP to server at ") + server.serverIP + QLatin1Char(':')
                  + QString::number(transferPort));
    WriteAuditLog(texts.name + QStringLiteral(": Waiting for transaction completion..."));
    // The dump switch is global. It is cleared straight after the transfer, whatever the result,
    // so later transfers are not dumped.
    if (texts.dumpData)
        auditLog_DumpData = true;
    const DownloadResult r = link.ReceiveAnswer(server);
    auditLog_DumpData = false;
    if (transferEndedByAnswer(r)) {
        // Stopped here, or the server's own error status: it is not reported as silent.
        WriteAuditLog(texts.name + QStringLiteral(": Transaction completed with error: ") + transferFailReason);
        qv::ui::MsgBox(texts.errorText + kCrLf + kCrLf + transferFailReason, qv::ui::Buttons::OK,
                       qv::ui::Icon::Exclamation, texts.name);
        return false;
    }
    if (r == DownloadResult::Failed) {
        // A failure without a reason shows no error box here, but the server is still handed to
        // Servers_NotResponding.
        if (!transferFailReason.trimmed().isEmpty()) {
            WriteAuditLog(texts.name + QStringLiteral(": Transaction completed with error: ")
                          + AuditLog_WireText(transferFailReason));
            qv::ui::MsgBox(texts.errorText + kCrLf + kCrLf + transferFailReason, qv::ui::Buttons::OK,
                           qv::ui::Icon::Exclamation, texts.name);
        }
        Servers_NotResponding(server);
        return false;
    }
    // A transfer that stalls after the server has replied is reported with its own box and marked
    // in transferFailed; unlike the failure above, it does not go to Servers_NotResponding.
    if (r == DownloadResult::TimedOut) {
        WriteAuditLog(texts.name + QStringLiteral(": Transaction timed out."));
        qv::ui::MsgBox(texts.timeoutText + kCrLf + kCrLf + QStringLiteral("Last packet was received more than ")
                           + transTimeout + QStringLiteral(" seconds ago."),
                       qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, texts.name);
        transferFailed = true;
        return false;
    }
    return true;
}

// Returns the server's answer unjudged: a refusal comes back as text just like an acceptance, so
// the caller must compare it with kAuthenticated. An empty result covers a busy link, a silent
// server and a failed transfer alike.
QString UserAdmin_Authenticate(ServerLink& link, clsServer& server, const QString& userId, const QString& password)
{
    if (commsBusy)
        return {};
    SetCommsBusy(true);
    hourglass(true);
    transferPort = 0;
    WriteAuditLog(kRule);
    WriteAuditLog(QStringLiteral("UserAdmin_Authenticate: Authenticating user '") + userId
                  + QStringLiteral("' against server '") + server.serverName + QStringLiteral("' Build ")
                  + QString::number(server.serverBuild) + QLatin1Char('.'));
    AdminExchangeTexts texts;
    texts.name = QStringLiteral("UserAdmin_Authenticate");
    texts.errorText = QStringLiteral("User Authentication Ended with an Error: ");
    texts.timeoutText = QStringLiteral("User Authentication request has timed out: ");
    texts.requestWords = QStringLiteral("Authentication");
    const bool ok = UserAdmin_Exchange(link, server, UserAdmin_LogOnRequest(userId, password), texts);
    // Copied out of the global while commsBusy is still set, before another request can overwrite
    // it.
    const QString answer = ok ? adminResponseText : QString();
    if (ok)
        AuditLog_RawData(QStringLiteral("UserAdmin_Authenticate: Authentication result = "), AuditLog_WireText(answer));
    SetCommsBusy(false);
    hourglass(false);
    return answer;
}

bool UserAdmin_GetUserInfo(ServerLink& link, clsServer& server, const QString& userId, bool currentUser)
{
    if (commsBusy)
        return false;
    WriteAuditLog(kRule);
    WriteAuditLog(QStringLiteral("UserAdmin_GetUserInfo: Getting info for '") + userId
                  + QStringLiteral("' against server '") + server.serverName + QStringLiteral("' Build ")
                  + QString::number(server.serverBuild) + QLatin1Char('.'));
    WriteAuditLog(QStringLiteral("UserAdmin_GetUserInfo: Current User = ") + (currentUser ? QStringLiteral("True") : QStringLiteral("False")));
    SetCommsBusy(true);
    AdminExchangeTexts texts;
    texts.name = QStringLiteral("UserAdmin_GetUserInfo");
    texts.errorText = QStringLiteral("Get User Information Ended with an Error: ");
    texts.timeoutText = QStringLiteral("Get User Information request has timed out: ");
    texts.dumpData = true;
    texts.requestWords = QStringLiteral("Get User Info");
    texts.logData = true;
    bool result = false;
    if (UserAdmin_Exchange(link, server, UserAdmin_GetUserInfoRequest(userId), texts)) {
        const UserInfoAnswer answer = UserAdmin_DecodeUserInfo(adminResponseText);
        AuditLog_RawData(QStringLiteral("UserAdmin_GetUserInfo: User Information = '"),
                         AuditLog_WireText(answer.decoded), QStringLiteral("'"));
        // An error answer is shown and leaves result false. Otherwise currentUser decides whether
        // the data goes into server or into userEdit, and an empty answer for another user leaves
        // userEdit untouched.
        if (answer.isError)
            qv::ui::MsgBox(answer.errorMessage, qv::ui::Buttons::OK, qv::ui::Icon::Exclamation,
                           QStringLiteral("Get User Information"));
        else if (currentUser)
            result = UserAdmin_StoreCurrentUserInfo(server, answer);
        else if (!answer.fields.isEmpty() && !answer.decoded.isEmpty()) {
            UserAdmin_StoreEditUserInfo(userEdit, userId, answer.fields, server.serverBuild);
            result = true;
        }
    }
    SetCommsBusy(false);
    return result;
}

// Adds to filters without emptying it first, so a caller that wants only the new entries must
// clear it.
void UserAdmin_ParseConnectionFilters(const QString& response, colFilters& filters, QString* error)
{
    if (error)
        error->clear();
    if (response.startsWith(QLatin1String("~0~ERROR:"))) {
        // Drops the nine characters of the prefix and the closing "~": "~0~ERROR:Denied~" has 16
        // characters, and mid(9, 6) gives "Denied".
        if (error)
            *error = response.mid(9, response.size() - 10);
        return;
    }
    if (response == QLatin1String("~0~Success~"))
        return;
    const QStringList fields = response.split(QLatin1Char('~'));
    // The entries stand from the third field to the next-to-last.
    for (qsizetype i = 2; i + 1 < fields.size(); ++i) {
        // value() gives an empty string for a missing part, so an entry without filter or flags is
        // still added, with those parts empty.
        const QStringList parts = fields.at(i).split(QLatin1Char('|'));
        const QString type = parts.value(0);
        const QString filter = parts.value(1);
        filters.Add(type, filter, parts.value(2));
    }
}

bool UserAdmin_Connections_LoadProcess(ServerLink& link, clsServer& server, const QString& userId)
{
    return UserAdmin_Connections_LoadInto(link, server, userId, server.serverUserConnectionFilters);
}

// Reads the global serverStatsReply, so a statistics reply must have arrived for this same server
// beforehand.
void LogOn_ApplyStats(clsServer& server)
{
    const ServerStatsReply& r = serverStatsReply;
    server.serverUpDays = r.upDays;
    server.serverUpHours = r.upHours;
    server.serverUpMinutes = r.upMinutes;
    server.serverUpSeconds = r.upSeconds;
    server.serverConnections = qint16(leadingInteger(r.connections));
    server.serverBuild = qint16(leadingInteger(r.build));
    const QString serial = r.serial.trimmed();
    // A seven-character serial gets an "S" to make eight. Any other length is kept as received,
    // with its surrounding spaces.
    server.serverSN = serial.size() == 7 ? serial + QLatin1Char('S') : r.serial;
    server.serverAdminAvailable = r.adminAvailable;
    server.osPlatform = r.osPlatform;
    server.osVersion = r.osVersion;
    server.javaVersion = r.javaVersion;
}

// True means only that a reply came, not that the password was accepted; the caller must read
// accessModeReply. The key digit comes from the up time in the last statistics reply, so that
// reply must be from this server.
bool Legacy_Authenticate(ServerLink& link, clsServer& server, const QString& password)
{
    const QString text = Legacy_LogOnRequest(password, Legacy_KeyDigit(serverStatsReply.upSeconds));
    WriteAuditLog(kRule);
    WriteAuditLog(QStringLiteral("Authenticate: Authenticating against server '") + server.serverName
                  + QStringLiteral("' Build ") + QString::number(server.serverBuild) + QLatin1Char('.'));
    const bool bound = link.udp_Bind(server);
    WriteAuditLog(QStringLiteral("Authenticate: Sending request to server at ") + server.serverIP + QLatin1Char(':')
                  + server.serverPort);
    WriteAuditLog(QStringLiteral("Authenticate: Sending request from administrator at ") + link.transferLocalIp()
                  + QLatin1Char(':') + QString::number(link.requestLocalPort()));
    // Reset before sending, so that an access mode left by an earlier log-on is not taken for this
    // reply.
    accessModeReply = 0;
    // A failed bind is acted on only here, after the log lines, and then nothing is sent.
    if (!bound || !link.sendAndWait(text, 4, link.timings.ordinaryWaitMs)) {
        WriteAuditLog(QStringLiteral("Authenticate: Request ended in error"));
        Servers_NotResponding(server);
        return false;
    }
    WriteAuditLog(QStringLiteral("Authenticate: Server has responded to request with result ")
                  + QString::number(accessModeReply));
    return true;
}

} // namespace qv::admin
