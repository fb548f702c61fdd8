/*
 * Changes a password of the current server by one of two routes, chosen by whether the server has
 * user administration. With it, the new password is sent to the server for the logged-on
 * administrator. Without it, the text is scrambled with a digit of the server's up time, stored in
 * the server entry's field for the chosen kind and uploaded with the authentication settings.
 */
#include "admin/logon/serverpasswords.h"

#include "admin/admins/logon.h"
#include "admin/admins/passwordchange.h"
#include "admin/admins/serversettings.h"
#include "admin/admins/settingstransfer.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/logon/authenticate.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"

#include <exception>

namespace qv::admin {

QString Servers_ChangePasswordCaption(int kind, const clsServer& s)
{
    switch (kind) {
    case 1: return QStringLiteral("Change Full Admin Password for ") + s.serverName;
    case 2: return QStringLiteral("Change Connection List Password for ") + s.serverName;
    case 3: return QStringLiteral("Change Subnet Connection List Password for ") + s.serverName;
    default: return QStringLiteral("Change Password for ") + s.serverAdminUser + QStringLiteral(" on ") + s.serverName;
    }
}

// The digit stands unscrambled in front, so the key travels with the value: digit 7 gives "7"
// followed by the trimmed text scrambled with 7.
QString Servers_LegacyPasswordValue(const QString& typed, int keyDigit)
{
    return QString::number(keyDigit) + Legacy_ScramblePassword(typed.trimmed(), keyDigit);
}

void Servers_ChangePassword_Click(int kind)
{
    try {
        // The order counts: the null test guards the calls after it, and the policy handed to the
        // dialog below is built from the settings, so they are loaded first.
        if (!currentServer || !Authenticate() || !Settings_Load())
            return;
        // Holding a shared pointer keeps this entry alive while the dialog is open, even if
        // currentServer is changed meanwhile.
        const std::shared_ptr<clsServer> entry = currentServer;
        clsServer& s = *entry;
        PasswordDialogPrompt prompt;
        prompt.caption = Servers_ChangePasswordCaption(kind, s);
        prompt.context.adminAvailable = s.serverAdminAvailable;
        prompt.context.thisUserID = s.serverAdminUser;
        prompt.context.serverAdminUser = s.serverAdminUser;
        prompt.context.serverAdminPassword = s.serverAdminPassword;
        prompt.context.policy = PasswordPolicy_FromSettings();
        const std::optional<QString> chosen = PasswordDialog_Show(prompt);
        if (!chosen)
            return;
        if (s.serverAdminAvailable) {
            // A blank entry ends the click with nothing sent.
            if (!chosen->trimmed().isEmpty())
                UserAdmin_ChangePassword(serverLink(), s, s.serverAdminUser, chosen->trimmed());
            return;
        }
        // The key digit is the last digit of the server's up time in whole seconds.
        const QString value = Servers_LegacyPasswordValue(*chosen, Legacy_KeyDigit(serverStatsReply.upSeconds));
        if (kind == 1)
            s.serverPassword = value;
        else if (kind == 2)
            s.serverConnListPassword = value;
        else
            s.serverSubnetListPassword = value;
        Authentication_SaveAndUpload(serverLink());
        Authentication_GetSettings();
    } catch (const std::exception& e) {
        // A call that threw may have left the hourglass on, so it is cleared before the box waits
        // for the user.
        ui::setHourglass(false);
        qv::ui::MsgBox(errorText(0, QString::fromUtf8(e.what())), qv::ui::Buttons::OK, qv::ui::Icon::Critical,
                       QStringLiteral("Servers_ChangePassword_Click"));
    }
}

} // namespace qv::admin
