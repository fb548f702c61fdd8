#pragma once
// Changing an administrator's password on a server with user administration ("A8~19~X~"), the
// server's password policy that the password dialog applies before it lets a new password go,
// and the forced change of an expired password at log-on. The dialog itself lives in
// admin/admins/ui; the rules it applies live here.

#include <QChar>
#include <QString>

#include <functional>
#include <optional>

namespace qv::admin {

class clsServer;
class ServerLink;

struct PasswordPolicy {
    int minLength = 4;
    int maxLength = 20;
    bool digitsRequired = false;
};
// The policy of the administration section of the server settings last read.
PasswordPolicy PasswordPolicy_FromSettings();

// What the dialog's OK checks against, besides the two boxes.
struct PasswordCheckContext {
    bool adminAvailable = true;   // server with user administration
    QString thisUserID;           // whose password changes
    QString serverAdminUser;      // the logged-on administrator
    QString serverAdminPassword;
    PasswordPolicy policy;
};
// The boxes are compared trimmed. "" when the new password may go; else the refusal (title
// "Change Password", critical icon; the focus returns to the new password).
QString PasswordChange_Check(const QString& newPassword, const QString& confirmPassword,
                             const PasswordCheckContext& context);

// A key typed into a password box: the character that goes into the box (null = swallowed) and
// the message shown for a swallowed key (title "Invalid character", exclamation icon).
struct PasswordKey {
    QChar accepted;
    QString message;
};
// control: backspace, tab and other control characters pass unchanged.
PasswordKey PasswordChange_FilterKey(QChar typed, bool adminAvailable);

// "A8~19~X~" + scrambled user id (apostrophes doubled, field 1) + "~" + scrambled new password
// (apostrophes doubled, field 2) + "~". Never logged.
QString UserAdmin_ChangePasswordRequest(const QString& userId, const QString& newPassword);

// Sends the change to server and shows the outcome. True when the server accepted; for the
// logged-on administrator the new password then replaces serverAdminPassword.
bool UserAdmin_ChangePassword(ServerLink& link, clsServer& server, const QString& userId, const QString& newPassword);

// The password dialog as the change procedures see it: shown modal with this caption for this
// user; the new password (untrimmed), or nullopt on Cancel.
struct PasswordDialogPrompt {
    QString caption;
    PasswordCheckContext context;
};
using PasswordDialog = std::function<std::optional<QString>(const PasswordDialogPrompt&)>;

// The forced change of an expired password: loads the server settings (settingsLoad, which gives
// the policy), then shows the dialog until the server accepts a new password (true) or the user
// cancels (false).
bool UserAdmin_ChangeExpiredPassword(ServerLink& link, clsServer& server, const QString& userId,
                                     const PasswordDialog& dialog, const std::function<bool()>& settingsLoad);

} // namespace qv::admin
