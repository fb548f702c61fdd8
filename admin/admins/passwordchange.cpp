/*
 * Checks a new password, filters the keys typed for it, and sends the change to the server. The
 * rules come from the global serverSettings, so these must be loaded before a policy is taken from
 * them. For an expired password, a loop shows the dialog and sends the change until it succeeds,
 * the user cancels or the server stops responding. Sending goes through the same exchange as the
 * log-on, with commsBusy held until the result has been shown.
 */
#include "admin/admins/passwordchange.h"

#include "admin/admins/logon.h"
#include "admin/admins/serversettings.h"
#include "admin/core/auditlog.h"
#include "admin/core/fieldscrambler.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "common/wire/requests.h"
#include "platform/ui/prompt.h"

namespace qv::admin {

namespace {

// "O'Neil" becomes "O''Neil"; the parameter itself is left unchanged.
QString doubledApostrophes(const QString& text)
{
    QString t = text;
    return t.replace(QLatin1Char('\''), QLatin1String("''"));
}

void hourglass(bool on)
{
    if (MainWindow* w = mainWindow())
        w->setHourglass(on);
}

} // namespace

// Copies the values, so a policy already taken does not follow later changes to serverSettings.
PasswordPolicy PasswordPolicy_FromSettings()
{
    PasswordPolicy p;
    p.minLength = serverSettings.adminPWMinLength;
    p.maxLength = serverSettings.adminPWMaxLength;
    p.digitsRequired = serverSettings.adminPWDigits;
    return p;
}

// Returns the first rule broken, or an empty string when the password may be sent. Lengths and
// comparisons use the trimmed text, which is also what the request sends.
QString PasswordChange_Check(const QString& newPassword, const QString& confirmPassword,
                             const PasswordCheckContext& c)
{
    const QString pw = newPassword.trimmed();
    if (pw.isEmpty())
        return QStringLiteral("You must enter a new password");
    if (pw != confirmPassword.trimmed())
        return QStringLiteral("New and confirm password do not match");
    // Servers without user administration have no policy to apply, so only the blank and mismatch
    // tests count for them.
    if (!c.adminAvailable)
        return {};
    // The current password is known only for the logged-on administrator, so reuse is refused only
    // when that user's own password is changed.
    if (c.thisUserID == c.serverAdminUser && pw == c.serverAdminPassword)
        return QStringLiteral("New password must be different than your current password.");
    if (pw.size() < c.policy.minLength)
        return QStringLiteral("Password must be at least %1 characters long.").arg(c.policy.minLength);
    if (pw.size() > c.policy.maxLength)
        return QStringLiteral("Password must be no more than %1 characters long.").arg(c.policy.maxLength);
    if (c.policy.digitsRequired) {
        bool digit = false;
        for (QChar ch : pw)
            digit = digit || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'));
        if (!digit)
            return QStringLiteral("Password must contain the digits 0 to 9.");
    }
    return {};
}

// A null character together with a message means the key is refused; otherwise the returned
// character replaces the typed one.
PasswordKey PasswordChange_FilterKey(QChar typed, bool adminAvailable)
{
    // Control characters such as Backspace (0x08) pass unchanged, or the box could not be edited.
    if (typed.unicode() < 0x20 || typed.unicode() == 0x7F)
        return {typed, {}};
    if (adminAvailable) {
        if (typed == QLatin1Char(' '))
            return {QChar(), QStringLiteral("Spaces are not allowed in passwords.")};
        return {typed, {}};
    }
    // Converting first lets one range test cover both cases: "a" is accepted and returned as "A",
    // while "é" becomes "É" and is refused.
    const QChar up = typed.toUpper();
    const bool letter = up >= QLatin1Char('A') && up <= QLatin1Char('Z');
    const bool digit = up >= QLatin1Char('0') && up <= QLatin1Char('9');
    if (letter || digit)
        return {up, {}};
    return {QChar(), QStringLiteral("Only alpha-numeric characters are allowed for passwords.")};
}

QString UserAdmin_ChangePasswordRequest(const QString& userId, const QString& newPassword)
{
    // The apostrophes are doubled before scrambling, while they can still be found. Field numbers
    // 1 and 2 are used for user ID and password as in the log-on request.
    return wire::Req_UserAdmin(QLatin1Char('X'), {XOR_Encrypt(doubledApostrophes(userId.trimmed()), 1),
                                                  XOR_Encrypt(doubledApostrophes(newPassword.trimmed()), 2)});
}

bool UserAdmin_ChangePassword(ServerLink& link, clsServer& server, const QString& userId, const QString& newPassword)
{
    if (commsBusy)
        return false;
    SetCommsBusy(true);
    hourglass(true);
    transferPort = 0;
    WriteAuditLog(QString(49, QLatin1Char('-')));
    WriteAuditLog(QStringLiteral("UserAdmin_ChangePassword: Changing password for user '") + userId + QStringLiteral("'."));
    AdminExchangeTexts texts;
    texts.name = QStringLiteral("UserAdmin_ChangePassword");
    texts.errorText = QStringLiteral("Change Password Ended with an Error: ");
    texts.timeoutText = QStringLiteral("Change Password request has timed out: ");
    const bool ok = UserAdmin_Exchange(link, server, UserAdmin_ChangePasswordRequest(userId, newPassword), texts);
    // Turned off before the message boxes below, which wait for the user.
    hourglass(false);
    bool result = false;
    if (ok) {
        const QString answer = adminResponseText;
        const QString title = QStringLiteral("Change Password");
        // Only the exact answer "~0~1~" counts as success. An error text is shown without its
        // nine-character prefix and closing "~"; anything else, an empty answer included, gets the
        // general message.
        if (answer.startsWith(QLatin1String("~0~ERROR:"))) {
            qv::ui::MsgBox(answer.mid(9, answer.size() - 10), qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, title);
        } else if (answer != QLatin1String("~0~1~")) {
            qv::ui::MsgBox(QStringLiteral("The password could not be changed due to an unexpected error."),
                           qv::ui::Buttons::OK, qv::ui::Icon::Critical, title);
        } else {
            result = true;
            if (userId == server.serverAdminUser) {
                // The remembered password must follow the change, because PasswordChange_Check
                // compares new passwords with it. It is stored trimmed, as it was sent.
                server.serverAdminPassword = newPassword.trimmed();
                qv::ui::MsgBox(QStringLiteral("Your password has been changed."), qv::ui::Buttons::OK,
                               qv::ui::Icon::Information, title);
            } else {
                qv::ui::MsgBox(QStringLiteral("The password has been changed."), qv::ui::Buttons::OK,
                               qv::ui::Icon::Information, title);
            }
        }
    }
    SetCommsBusy(false);
    return result;
}

bool UserAdmin_ChangeExpiredPassword(ServerLink& link, clsServer& server, const QString& userId,
                                     const PasswordDialog& dialog, const std::function<bool()>& settingsLoad)
{
    // Must run before the loop, since each prompt takes its policy from serverSettings. An empty
    // settingsLoad is skipped, and the settings already held are used.
    if (settingsLoad && !settingsLoad())
        return false;
    if (!dialog)
        return false;
    for (;;) {
        // Built afresh on each pass, so a reopened dialog gets the current server values and
        // policy.
        PasswordDialogPrompt prompt;
        prompt.caption = QStringLiteral("Change Password for user '") + userId + QStringLiteral("' on ") + server.serverName;
        prompt.context.adminAvailable = server.serverAdminAvailable;
        prompt.context.thisUserID = userId;
        prompt.context.serverAdminUser = server.serverAdminUser;
        prompt.context.serverAdminPassword = server.serverAdminPassword;
        prompt.context.policy = PasswordPolicy_FromSettings();
        const std::optional<QString> chosen = dialog(prompt);
        // No value means the dialog was cancelled, which leaves the password as it was.
        if (!chosen)
            return false;
        if (UserAdmin_ChangePassword(link, server, userId, chosen->trimmed()))
            return true;
        // A refusal was shown by the change itself; the dialog opens again. A server that stopped
        // answering ends the change.
        if (server.serverSN == QLatin1String("[No response]"))
            return false;
    }
}

} // namespace qv::admin
