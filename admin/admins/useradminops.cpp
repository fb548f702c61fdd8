/*
 * Runs the user administration requests against a server: each operation writes its audit lines,
 * sends one text, waits for the answer and reports the outcome in message boxes. Answers arrive in
 * the shared adminResponseText, so they must be read before the next exchange. The operations that
 * change something hold commsBusy through BusyGate and give up silently when it is already taken;
 * the loads and lists take no gate themselves. Loading a user's origins or filters records whether
 * the read was complete, and the saves ask for that record before they send anything.
 */
#include "admin/admins/useradminops.h"

#include "admin/admins/logon.h"
#include "admin/admins/useredit.h"
#include "admin/core/auditlog.h"
#include "admin/core/filters.h"
#include "admin/core/mainwindow.h"
#include "admin/core/readstate.h"
#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "platform/ui/prompt.h"

#include <functional>

namespace qv::admin {

namespace {

const QString kRule = QString(49, QLatin1Char('-'));

// The wording of one operation. Only entries with both audit and success may go through
// namedOperation, and only those with an unexpected text through simpleOperation. The others leave
// these null because their callers build the lines themselves or accept any answer that is not a
// refusal.
struct OpTexts {
    const char* name;
    const char* errorText;
    const char* timeoutText;
    const char* title;
    const char* unexpected;   // the critical message of an answer other than "~0~1~"
    const char* audit = nullptr;     // the audit line, "%1" the id or name as given
    const char* success = nullptr;   // the information message, "%1" the id or name as given
};

// QString::arg replaces each "%1" at once, so for the id OPER1 both the name and the temporary
// password in the message read 'OPER1'.
const OpTexts kCreateUser{"UserAdmin_User_CreateProcess", "Create User Request Ended with an Error: ",
                          "Create User Request has timed out: ", "Create User",
                          "The Create User request could not be completed due to an unexpected error.",
                          "UserAdmin_User_CreateProcess: Creating User ID '%1'.",
                          "The user '%1' has been created with a temporary password of '%1'.\r\n\r\nThe user "
                          "currently has no authority. Edit the user to grant authority."};
const OpTexts kDeleteUser{"UserAdmin_User_DeleteProcess", "Delete User Request Ended with an Error: ",
                          "Delete User Request has timed out: ", "Delete User",
                          "The Delete User request could not be completed due to an unexpected error.",
                          "UserAdmin_User_DeleteProcess: Deleting User ID '%1'.", "The user '%1' has been deleted."};
// No audit or success text: UserAdmin_UpdateUserInfo writes its own line and reports success only
// after the origins and filters have gone too.
const OpTexts kUpdateUser{"UserAdmin_UpdateUserInfo", "Update User Info Ended with an Error: ",
                          "Update User Info request has timed out: ", "Update User Info",
                          "The User Info could not be updated due to an unexpected error."};
const OpTexts kDeleteGroup{"UserAdmin_Group_DeleteProcess", "Delete Group Request Ended with an Error: ",
                           "Delete Group Request has timed out: ", "Delete Group",
                           "The Delete Group request could not be completed due to an unexpected error.",
                           "UserAdmin_Group_DeleteProcess: Deleting Group ID '%1'.", "The '%1' group has been deleted."};
const OpTexts kCreateGroup{"UserAdmin_Group_CreateProcess", "Create Group Request Ended with an Error: ",
                           "Create Group Request has timed out: ", "Create Group",
                           "The Create Group request could not be completed due to an unexpected error.",
                           "UserAdmin_Group_CreateProcess: Creating Group ID '%1'.", "The '%1' group has been created."};
const OpTexts kUpdateGroup{"UserAdmin_Group_UpdateProcess", "Update Group Ended with an Error: ",
                           "Update Group request has timed out: ", "Update Group",
                           "The Group could not be updated due to an unexpected error.",
                           "UserAdmin_Group_UpdateProcess: Updating Group ID '%1'.", "The '%1' group has been updated."};
const OpTexts kStatus{"UserAdmin_ChangeUserStatus", "Change User Status Ended with an Error: ",
                      "Change User Status request has timed out: ", "Change User Status",
                      "The User Status could not be changed due to an unexpected error."};
const OpTexts kOrigins{"UserAdmin_UpdateUserOriginIPs", "Update User Origin IPs request Ended with an Error: ",
                       "Update User Origin IPs request has timed out: ", "Update User Origin IPs", nullptr};
const OpTexts kFilters{"UserAdmin_UpdateUserConnectionFilters", "Update User Connection Filters Ended with an Error: ",
                       "Update User Connection Filters request has timed out: ",
                       "UserAdmin_UpdateUserConnectionFilters", nullptr};
const OpTexts kLoadOrigins{"UserAdmin_OriginIPs_LoadProcess", "Load Origin IPs request ended with error: ",
                           "Load Origin IPs request has timed out: ", "Load Origin IPs", nullptr};
const OpTexts kLoadFilters{"UserAdmin_Connections_LoadProcess", "Load Connection Info request ended with error: ",
                           "Load Connection Info request has timed out: ", "Load Connection Info", nullptr};
const OpTexts kListGroups{"UserAdmin_Groups_ListProcess", "List Groups request ended with error: ",
                          "List Groups request has timed out: ", "List Groups", nullptr};
const OpTexts kListUsers{"UserAdmin_Users_ListProcess", "List Users request ended with error: ",
                         "List Users request has timed out: ", "List Users", nullptr};

// The user's lists a save sends whole: read through request 19 like a server file, they are
// not written back unless read completely.
QString originsOf(const QString& userId)
{
    // Loading and saving must build exactly the same text for a user, because it is the key under
    // which the state of the read is recorded and later looked up. The same holds for filtersOf.
    return QStringLiteral("origin IP list of user '") + userId + QLatin1Char('\'');
}

QString filtersOf(const QString& userId)
{
    return QStringLiteral("connection filter list of user '") + userId + QLatin1Char('\'');
}

void hourglass(bool on)
{
    if (MainWindow* w = mainWindow())
        w->setHourglass(on);
}

QString q(const char* text)
{
    return QString::fromLatin1(text);
}

// Holds commsBusy from the gate to every way out.
class BusyGate {
public:
    // Takes the flag only if nobody has it. A gate that finds it taken is not held and will not
    // clear it at its end, so an inner operation cannot free the line for an outer one.
    BusyGate() : held_(!commsBusy)
    {
        if (held_)
            SetCommsBusy(true);
    }
    // Covers the early returns; after an explicit release() it does nothing.
    ~BusyGate() { release(); }
    bool held() const { return held_; }
    void release()
    {
        if (held_)
            SetCommsBusy(false);
        // Forgetting the hold makes a second release harmless. Without it the destructor would
        // clear a flag that another operation may have taken since.
        held_ = false;
    }

private:
    bool held_;
};

// The audit pair and the exchange; true when an answer may be read from adminResponseText.
bool exchange(ServerLink& link, clsServer& server, const OpTexts& op, const QString& auditLine, const QString& text,
              bool dumpData = false)
{
    // The rule and the line go out before the request, so the audit log shows the attempt even
    // when no answer comes.
    WriteAuditLog(kRule);
    WriteAuditLog(auditLine);
    transferPort = 0;
    AdminExchangeTexts texts;
    texts.name = q(op.name);
    texts.errorText = q(op.errorText);
    texts.timeoutText = q(op.timeoutText);
    // Set only for the user list; the other operations keep the default of false.
    texts.dumpData = dumpData;
    return UserAdmin_Exchange(link, server, text, texts);
}

// A refusal shows the server's message; true when the answer is not one.
bool notRefused(const QString& answer, const OpTexts& op)
{
    QString message;
    // Only a refusal gives false. An empty or unexpected answer passes as true, so an operation
    // that needs "~0~1~" has to check the form itself afterwards.
    if (UserAdmin_AnswerForm(answer, &message) != AdminAnswer::Refused)
        return true;
    ui::MsgBox(message, ui::Buttons::OK, ui::Icon::Exclamation, q(op.title));
    return false;
}

// C, D, H, N, U, S: the exchange under the gate and the hourglass, then the answer.
bool simpleOperation(ServerLink& link, clsServer& server, const OpTexts& op, const QString& auditLine,
                     const QString& text, const std::function<void()>& success)
{
    // When the line is busy nothing is sent or logged, and the caller gets a plain false without a
    // message.
    BusyGate gate;
    if (!gate.held())
        return false;
    hourglass(true);
    const bool answered = exchange(link, server, op, auditLine, text);
    // Put back before any message box of this method opens, and on the failed path as well.
    hourglass(false);
    if (!answered)
        return false;
    // A copy, because adminResponseText is shared and a message box comes up before the last use
    // of the answer is over.
    const QString answer = adminResponseText;
    if (!notRefused(answer, op))
        return false;
    // These operations have no list to return, so "~0~Success~" is as unexpected here as an
    // unknown text.
    if (UserAdmin_AnswerForm(answer) != AdminAnswer::Done) {
        ui::MsgBox(q(op.unexpected), ui::Buttons::OK, ui::Icon::Critical, q(op.title));
        return false;
    }
    // Runs while the gate is still held; it is freed on return. A success step that started
    // another gated operation would therefore be turned away.
    success();
    return true;
}

void inform(const QString& text, const QString& title)
{
    ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Information, title);
}

// C, D, N, H, U: audit line and success message name the id or group as the caller gave it.
bool namedOperation(ServerLink& link, clsServer& server, const OpTexts& op, const QString& name, const QString& text)
{
    // The name is shown and logged as given, while the request carries it trimmed: " OPS " is
    // logged with its blanks but sent as "OPS". The lambda may capture by reference because
    // simpleOperation calls it before it returns.
    return simpleOperation(link, server, op, q(op.audit).arg(name), text,
                           [&] { inform(q(op.success).arg(name), q(op.title)); });
}

} // namespace

bool UserAdmin_User_CreateProcess(ServerLink& link, clsServer& server, const QString& userId)
{
    return namedOperation(link, server, kCreateUser, userId, UserAdmin_IdRequest(QLatin1Char('C'), userId));
}

bool UserAdmin_User_DeleteProcess(ServerLink& link, clsServer& server, const QString& userId)
{
    return namedOperation(link, server, kDeleteUser, userId, UserAdmin_IdRequest(QLatin1Char('D'), userId));
}

bool UserAdmin_Group_CreateProcess(ServerLink& link, clsServer& server, const QString& name)
{
    return namedOperation(link, server, kCreateGroup, name, UserAdmin_IdRequest(QLatin1Char('N'), name));
}

bool UserAdmin_Group_DeleteProcess(ServerLink& link, clsServer& server, const QString& name)
{
    return namedOperation(link, server, kDeleteGroup, name, UserAdmin_IdRequest(QLatin1Char('H'), name));
}

bool UserAdmin_Group_UpdateProcess(ServerLink& link, clsServer& server, const QString& name, const QString& flags)
{
    // The rights go out exactly as passed in; only the name is trimmed, escaped and scrambled.
    return namedOperation(link, server, kUpdateGroup, name, UserAdmin_GroupUpdateRequest(name, flags));
}

bool UserAdmin_ChangeUserStatus(ServerLink& link, clsServer& server, const QString& userId, const QString& statusWord)
{
    // Goes to simpleOperation directly, since the success text and its title depend on the status
    // word. The audit line is joined piece by piece and holds both the id and the word.
    return simpleOperation(
        link, server, kStatus,
        QStringLiteral("UserAdmin_ChangeUserStatus: Changing status for user '") + userId + QStringLiteral("' to '")
            + statusWord + QStringLiteral("'."),
        UserAdmin_StatusRequest(userId, statusWord), [&] {
            // Any word other than "enable" and "disable" is reported as set to expired, so a new
            // status word needs its own branch here.
            const QString who = QStringLiteral("The user '") + userId;
            if (statusWord == QLatin1String("enable"))
                inform(who + QStringLiteral("' has been enabled."), QStringLiteral("Enable User"));
            else if (statusWord == QLatin1String("disable"))
                inform(who + QStringLiteral("' has been disabled."), QStringLiteral("Disable User"));
            else
                inform(who + QStringLiteral("' has been set to expired."), QStringLiteral("Set to Expire"));
        });
}

bool UserAdmin_UpdateUserOriginIPs(ServerLink& link, clsServer& server, const QString& userId, const QStringList& origins,
                                   bool changed)
{
    // An untouched list counts as saved. This comes before the read check, so a user whose origins
    // could not be loaded can still be saved as long as nobody changed them.
    if (!changed) {
        WriteAuditLog(QStringLiteral("UserAdmin_UpdateUserOriginIPs: Nothing to update."));
        return true;
    }
    // Asked before the gate is taken, so a refusal here leaves commsBusy alone and sends nothing.
    // The request replaces nothing piecemeal: it carries the full list in one field.
    if (!ServerFile_MayWrite(server.key(), originsOf(userId), q(kOrigins.title)))
        return false;
    BusyGate gate;
    if (!gate.held())
        return false;
    if (!exchange(link, server, kOrigins,
                  QStringLiteral("UserAdmin_UpdateUserOriginIPs: Updating Origin IPs for User ID '") + userId
                      + QStringLiteral("'."),
                  UserAdmin_OriginIPsRequest(userId, origins)))
        return false;
    // An answer that is not a refusal counts as success; there is no separate test for "~0~1~".
    return notRefused(adminResponseText, kOrigins);
}

bool UserAdmin_UpdateUserConnectionFilters(ServerLink& link, clsServer& server, const QString& userId,
                                           const colFilters& filters)
{
    // There is no changed flag for filters, so every save needs a complete earlier read of them,
    // even when the list is empty.
    if (!ServerFile_MayWrite(server.key(), filtersOf(userId), q(kFilters.title)))
        return false;
    BusyGate gate;
    if (!gate.held())
        return false;
    // Written once for the whole run. The loop calls UserAdmin_Exchange itself, because exchange()
    // would add a rule and a line for each filter.
    WriteAuditLog(kRule);
    WriteAuditLog(QStringLiteral("UserAdmin_UpdateUserConnectionFilters: Updating Connection Filters for User ID '")
                  + userId + QStringLiteral("'."));
    bool all = true;
    // One request per filter, all under the same gate. An empty list sends nothing and returns
    // true.
    for (const auto& f : filters) {
        transferPort = 0;
        AdminExchangeTexts texts;
        texts.name = q(kFilters.name);
        texts.errorText = q(kFilters.errorText);
        texts.timeoutText = q(kFilters.timeoutText);
        // No answer and a refusal are treated differently. With three filters, if the second gets
        // no answer, the third is still sent and the result is false; if the second is refused,
        // the user sees the message and the third is not sent. Filters sent before that are not
        // taken back.
        if (!UserAdmin_Exchange(link, server, UserAdmin_FilterRequest(userId, *f), texts)) {
            all = false;   // the next filter still goes
            continue;
        }
        if (!notRefused(adminResponseText, kFilters))
            return false;
    }
    return all;
}

bool UserAdmin_UpdateUserInfo(ServerLink& link, clsServer& server, UserEditState& s)
{
    // All of it or nothing: the user's lists go with the user.
    if ((s.originIPsChanged && !ServerFile_MayWrite(server.key(), originsOf(s.editUserName), q(kUpdateUser.title)))
        || !ServerFile_MayWrite(server.key(), filtersOf(s.editUserName), q(kUpdateUser.title)))
        return false;
    // Both lists have been checked by now, so a missing read stops the save before the user record
    // is touched. The origins matter only when they changed; the filters always do.
    BusyGate gate;
    if (!gate.held())
        return false;
    hourglass(true);
    const bool answered = exchange(
        link, server, kUpdateUser,
        QStringLiteral("UserAdmin_UpdateUserInfo: Updating User ID '") + s.editUserName + QStringLiteral("'."),
        UserAdmin_UpdateUserRequest(s.editUserName, s.editUserDescription, s.editUserGroup, s.editUserFlags,
                                    server.serverBuild));
    hourglass(false);
    if (!answered || !notRefused(adminResponseText, kUpdateUser))
        return false;
    // The origins and filters are sent only after the server confirmed the user record itself with
    // "~0~1~".
    if (UserAdmin_AnswerForm(adminResponseText) != AdminAnswer::Done) {
        ui::MsgBox(q(kUpdateUser.unexpected), ui::Buttons::OK, ui::Icon::Critical, q(kUpdateUser.title));
        return false;
    }
    // The follow-ups take the gate themselves.
    gate.release();
    // Each of these builds its own BusyGate, which would not be held if the gate above were still
    // closed, and both would return false. They also repeat the read check for their list.
    const bool origins = UserAdmin_UpdateUserOriginIPs(link, server, s.editUserName, s.editOriginIPs, s.originIPsChanged);
    // Called even when the origins failed; joining the two calls with && would skip the filters.
    // By now the user record is already changed on the server, whatever the two return.
    const bool filters = UserAdmin_UpdateUserConnectionFilters(link, server, s.editUserName, s.editFilters);
    if (!origins || !filters)
        return false;
    // Cleared only when everything went through. After a failure it stays set, so the next save
    // sends the origins again instead of logging that there is nothing to update.
    s.originIPsChanged = false;
    inform(QStringLiteral("The user '") + s.editUserName + QStringLiteral("' has been updated."), q(kUpdateUser.title));
    // An exact comparison, so an id that differs in case from the logged-on one brings no notice.
    if (s.editUserName == server.serverAdminUser)
        inform(QStringLiteral("You have just updated the user that is currently logged on.\r\nThe changes that you have "
                              "made will take affect the next time you log on to this server."),
               q(kUpdateUser.title));
    return true;
}

bool UserAdmin_OriginIPs_LoadProcess(ServerLink& link, clsServer& server, const QString& userId, QStringList& origins)
{
    adminResponseText.clear();
    // Set before the request, so after a failure the caller still has one blank slot rather than
    // the addresses of the user loaded before.
    origins = QStringList{QString()};
    const QString list = originsOf(userId);
    // From here each way out must record either a failed or a complete read, since
    // UserAdmin_UpdateUserOriginIPs asks for this record before it writes.
    ServerFile_ReadStarted(server.key(), list);
    if (!exchange(link, server, kLoadOrigins,
                  QStringLiteral("UserAdmin_OriginIPs_LoadProcess: Getting Origin IPs for '") + userId + QStringLiteral("'."),
                  UserAdmin_IdRequest(QLatin1Char('O'), userId))) {
        ServerFile_ReadFailed(server.key(), list, ReadFault_Fetch(QStringLiteral("no answer")));
        return false;
    }
    if (!notRefused(adminResponseText, kLoadOrigins)) {
        ServerFile_ReadFailed(server.key(), list, ReadFault_Fetch(QStringLiteral("refused")));
        return false;
    }
    // "~0~Success~" means the user has no origins: that gives one blank slot and still counts as a
    // complete read, so the first address can be added and saved. The blank slot is dropped again
    // when the request is built.
    origins = UserAdmin_OriginSlots(adminResponseText);
    ServerFile_ReadComplete(server.key(), list);
    return true;
}

bool UserAdmin_Connections_LoadInto(ServerLink& link, clsServer& server, const QString& userId, colFilters& filters)
{
    adminResponseText.clear();
    // Emptied first, so a failed load does not leave the filters of another user in the
    // collection.
    filters.Clear();
    const QString list = filtersOf(userId);
    ServerFile_ReadStarted(server.key(), list);
    if (!exchange(link, server, kLoadFilters,
                  QStringLiteral("UserAdmin_Connections_LoadProcess: Getting Connections Information for '") + userId
                      + QStringLiteral("'."),
                  UserAdmin_IdRequest(QLatin1Char('I'), userId))) {
        ServerFile_ReadFailed(server.key(), list, ReadFault_Fetch(QStringLiteral("no answer")));
        return false;
    }
    QString error;
    // The parser reports trouble through the error text, which takes the place of the notRefused
    // check in the other loads. The same text is shown to the user and kept as the reason for the
    // failed read.
    UserAdmin_ParseConnectionFilters(adminResponseText, filters, &error);
    if (!error.isEmpty()) {
        ui::MsgBox(error, ui::Buttons::OK, ui::Icon::Exclamation, q(kLoadFilters.title));
        ServerFile_ReadFailed(server.key(), list, ReadFault_Fetch(error));
        return false;
    }
    ServerFile_ReadComplete(server.key(), list);
    return true;
}

bool UserAdmin_Groups_Fetch(ServerLink& link, clsServer& server, GroupEntries& groups)
{
    adminResponseText.clear();
    // Stays empty on every failure. A true result with no names means that the answer held no
    // entries.
    groups = {};
    if (!exchange(link, server, kListGroups, QStringLiteral("UserAdmin_Groups_ListProcess: Getting Groups from server."),
                  UserAdmin_GroupsListRequest()))
        return false;
    if (!notRefused(adminResponseText, kListGroups))
        return false;
    // No read state is recorded for groups, because the saves here do not send the group list back
    // as a whole.
    groups = UserAdmin_GroupEntries(adminResponseText);
    return true;
}

bool UserAdmin_Users_Fetch(ServerLink& link, clsServer& server, int expireDays, QList<UserRow>& rows)
{
    rows.clear();
    adminResponseText.clear();
    // Passes true for dumpData, the last argument of exchange().
    const bool answered = exchange(link, server, kListUsers,
                                   QStringLiteral("UserAdmin_Users_List Process: Listing all users."),
                                   UserAdmin_UsersListRequest(), true);
    if (!answered || !notRefused(adminResponseText, kListUsers))
        return false;
    // An answer that cannot be decoded gives an empty text and so no rows, still with true. The
    // date is taken once from the local clock, so all users in a list are judged against the same
    // day.
    rows = UserAdmin_UserRows(UserAdmin_DecodeUsers(adminResponseText), server.serverBuild, expireDays,
                              QDate::currentDate());
    return true;
}

} // namespace qv::admin
