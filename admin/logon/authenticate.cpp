/*
 * Logs the user on to the current server and records the outcome on its entry. Authenticate finds
 * out the server's build if it is not yet known, and then the build and the entry's state decide
 * between no dialog, the loop for servers with user administration and the loop for a password
 * alone. Both loops ask through one shared dialog step until access is granted, the user gives up
 * or a server step ends them. After a first log-on the entry is saved, the two builds are compared
 * and the settings are loaded.
 */
#include "admin/logon/authenticate.h"

#include "admin/admins/settingstransfer.h"
#include "admin/admins/ui/frmchgpw.h"
#include "admin/admins/ui/frmlogin.h"
#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/sessions/queries.h"
#include "common/serverversions.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"

#include <exception>
#include <optional>

namespace qv::admin {

// Reset at the start of Authenticate and set after a dialog returns. It limits the automatic
// credentials to the first dialog of a run and decides whether the remember box counts.
bool logOnDialogShown = false;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kNoResponse = QStringLiteral("[No response]");

LogOnDialog g_logOnDialog;
PasswordDialog g_passwordDialog;

LogOnAnswer showLogOn(const LogOnPrompt& p)
{
    return g_logOnDialog ? g_logOnDialog(p) : ShowLogOnDialog(p);
}

std::optional<QString> showPassword(const PasswordDialogPrompt& p)
{
    return g_passwordDialog ? g_passwordDialog(p) : ShowPasswordDialog(p);
}

// Rewrites the short version text by plain replacement: a text of the form "V1.2 (130)" becomes
// "Version 1.2 Build 130".
QString versionWords(const QString& build)
{
    QString v = common::Servers_VersionGet(build);
    v.replace(QLatin1String("V"), QLatin1String("Version "));
    v.replace(QLatin1String(" ("), QLatin1String(" Build "));
    v.remove(QLatin1Char(')'));
    return v;
}

LogOnPrompt preparePrompt(const clsServer& s, bool reconfirm)
{
    LogOnPrompt p;
    p.adminAvailable = s.serverAdminAvailable;
    if (!s.serverAdminAvailable) {
        p.heading = QStringLiteral("Enter Password for Quorvantis Server:");
        p.userIdVisible = false;
        p.passwordMaxLength = 10;
    } else if (reconfirm) {
        // Reconfirming compares the password with the one kept for this user, so the user ID is
        // filled in and locked.
        p.userId = s.serverAdminUser;
        p.userIdLocked = true;
        p.rememberEnabled = false;
    }
    p.serverName = s.serverName;
    p.serverIP = s.serverIP;
    p.serverSN = s.serverSN;
    p.serverVersion = common::Servers_VersionGet(int(s.serverBuild));
    // Only the first dialog of a run gets the automatic credentials. If they are refused, the next
    // turn shows an ordinary prompt; without the flag the loop would submit the same pair again
    // and again.
    if (!autoUser.isEmpty() && !autoPassword.isEmpty() && !logOnDialogShown) {
        p.userId = autoUser;
        p.password = autoPassword;
        p.autoConfirm = true;
    } else if (s.rememberMe && !s.serverAdminUser.trimmed().isEmpty()) {
        // A remembered user only has the ID filled in; the password still has to be typed.
        p.userId = s.serverAdminUser;
        p.rememberChecked = true;
    }
    return p;
}

// One turn of the log-on dialog: nothing when the server has stopped answering or the dialog was
// cancelled; otherwise remember takes the box as the dialog closed.
std::optional<LogOnAnswer> askLogOn(const clsServer& s, bool reconfirm, bool& remember)
{
    if (s.serverSN == kNoResponse)
        return std::nullopt;
    const LogOnAnswer a = showLogOn(preparePrompt(s, reconfirm));
    // Set after preparePrompt has read it, and also when the dialog was cancelled.
    logOnDialogShown = true;
    if (a.cancelled)
        return std::nullopt;
    remember = a.remember;
    return a;
}

// The loop of a server with user administration. remember: the box as the dialog closed.
bool userAdminLogOn(ServerLink& link, const std::shared_ptr<clsServer>& entry, bool reconfirm, bool& remember)
{
    clsServer& s = *entry;
    for (;;) {
        const std::optional<LogOnAnswer> asked = askLogOn(s, reconfirm, remember);
        if (!asked)
            return false;
        const LogOnAnswer& a = *asked;
        // A reconfirmation is settled here against the password kept from the log-on, without
        // asking the server. A wrong one shows the message and asks again until it matches or the
        // dialog is cancelled.
        if (reconfirm) {
            if (a.password == s.serverAdminPassword)
                return true;
            qv::ui::MsgBox(QStringLiteral("Invalid password entered."), qv::ui::Buttons::OK, qv::ui::Icon::Exclamation,
                           QStringLiteral("Change Password"));
            continue;
        }
        ui::setHourglass(true);
        WriteAuditLog(QStringLiteral("Authenticate: Calling UserAdmin_Authenticate()"));
        const QString answer = UserAdmin_Authenticate(link, s, a.userId, a.password);
        if (answer == QLatin1String(kAuthenticated)) {
            WriteAuditLog(QStringLiteral("Authenticate: Calling UserAdmin_GetUserInfo()"));
            // When the user's details cannot be read, the dialog comes up again and the entry's
            // credentials stay as they were; they are stored only after the steps below.
            if (!UserAdmin_GetUserInfo(link, s, a.userId))
                continue;
            WriteAuditLog(QStringLiteral("Authenticate: Calling UserAdmin_Connections_LoadProcess()"));
            UserAdmin_Connections_LoadProcess(link, s, a.userId);
            // The result of loading the connections is not used, so a server that stopped
            // answering is recognised by its serial number text.
            if (s.serverSN == kNoResponse)
                return false;
            s.serverAdminUser = a.userId;
            s.serverAdminPassword = a.password;
            return true;
        }
        if (answer.startsWith(QLatin1String("~E~"))) {
            ui::setHourglass(false);
            qv::ui::MsgBox(LogOn_RefusalText(answer), qv::ui::Buttons::OK, qv::ui::Icon::Exclamation,
                           QStringLiteral("User Authentication"));
            continue;
        }
        // This prefix marks an expired password. Declining the change ends the log-on, while a
        // change that fails at any step leads back to the dialog.
        if (answer.startsWith(QLatin1String("~X~"))) {
            ui::setHourglass(false);
            const qv::ui::Answer change = qv::ui::MsgBox(
                QStringLiteral("Your password has expired.") + kCrLf + kCrLf
                    + QStringLiteral("Do you want to change your password now?"),
                qv::ui::Buttons::YesNo, qv::ui::Icon::Exclamation, QStringLiteral("User Authentication"));
            if (change != qv::ui::Answer::Yes)
                return false;
            s.serverAdminUser = a.userId;
            s.serverAdminPassword = a.password;
            const auto load = [&link] { return Settings_Load(link); };
            // The order matters, as each step runs only if the one before it succeeded: settings,
            // password change, then user details.
            if (Settings_Load(link) && UserAdmin_ChangeExpiredPassword(link, s, a.userId, showPassword, load)
                && UserAdmin_GetUserInfo(link, s, a.userId)) {
                UserAdmin_Connections_LoadProcess(link, s, a.userId);
                // Only the user ID is set again; storing a.password here would put the expired
                // password back on the entry.
                s.serverAdminUser = a.userId;
                return true;
            }
            continue;
        }
    }
}

// The loop of a server with a log-on password but without user administration.
bool legacyLogOn(ServerLink& link, const std::shared_ptr<clsServer>& entry, bool reconfirm, bool& remember)
{
    clsServer& s = *entry;
    for (;;) {
        const std::optional<LogOnAnswer> asked = askLogOn(s, reconfirm, remember);
        if (!asked)
            return false;
        const LogOnAnswer& a = *asked;
        // A blank password is not sent to the server; the dialog simply comes up again.
        if (a.password.trimmed().isEmpty())
            continue;
        // The scramble key is the last digit of the up time, so it has to be fresh.
        if (!Connections_QueryStats(link, s))
            return false;
        // Marked busy for the exchange on each turn and released before the next dialog. On the
        // other ways out, Authenticate releases it.
        SetCommsBusy(true);
        ui::setHourglass(true);
        if (!Legacy_Authenticate(link, s, a.password))
            return false;
        const int mode = accessModeReply;
        // Modes 1 to 3 grant a log-on, but a reconfirmation needs mode 1. A password that gives
        // mode 2 can therefore log on and still fail to reconfirm.
        const bool granted = reconfirm ? mode == 1 : (mode >= 1 && mode <= 3);
        if (granted) {
            // For builds before 129 the reply only decides whether access is granted: build 128
            // with reply 2 gets restrictedMode, build 129 gets 2.
            s.serverAccessMode = s.serverBuild < 129 ? restrictedMode : qint16(mode);
            return true;
        }
        ui::setHourglass(false);
        const qv::ui::Answer again = qv::ui::MsgBox(QStringLiteral("Invalid Password. Try Again?"), qv::ui::Buttons::YesNo,
                                                    qv::ui::Icon::Exclamation, QStringLiteral("Authentication"));
        if (again != qv::ui::Answer::Yes)
            return false;
        SetCommsBusy(false);
    }
}

} // namespace

void setLogOnDialog(LogOnDialog dialog)
{
    g_logOnDialog = std::move(dialog);
}

void setPasswordDialog(PasswordDialog dialog)
{
    g_passwordDialog = std::move(dialog);
}

QString Authenticate_MismatchText(const QString& adminBuildText, int serverBuild)
{
    return QStringLiteral("This Quorvantis Administrator is at ") + versionWords(adminBuildText) + QStringLiteral(".")
           + kCrLf + QStringLiteral("The Quorvantis Server is at ") + versionWords(QString::number(serverBuild))
           + QStringLiteral(".") + kCrLf + kCrLf + QStringLiteral("You must upgrade the Administrator to the latest version")
           + kCrLf + QStringLiteral("before you can manage the newer Quorvantis Server.");
}

std::optional<QString> PasswordDialog_Show(const PasswordDialogPrompt& prompt)
{
    return showPassword(prompt);
}

// Runs the change for the current server, or gives false when there is none. Its own reference
// keeps the entry alive if another server becomes current meanwhile, and an exception ends in a
// message and false.
bool UserAdmin_ChangeExpiredPassword(const QString& userId)
{
    if (!currentServer)
        return false;
    const std::shared_ptr<clsServer> keep = currentServer;
    ServerLink& link = serverLink();
    try {
        return UserAdmin_ChangeExpiredPassword(link, *keep, userId, showPassword, [&link] { return Settings_Load(link); });
    } catch (const std::exception& e) {
        qv::ui::MsgBox(errorText(0, QString::fromUtf8(e.what())), qv::ui::Buttons::OK, qv::ui::Icon::Critical,
                       QStringLiteral("UserAdmin_ChangeExpiredPassword"));
        ui::setHourglass(false);
        return false;
    }
}

bool ConfigFileGet(const QString& name)
{
    if (!currentServer)
        return false;
    const std::shared_ptr<clsServer> keep = currentServer;
    return ConfigFileGet(serverLink(), *keep, name);
}

bool ConfigFilePut(const QString& name)
{
    return ConfigFilePut(serverLink(), name);
}

bool Settings_Load()
{
    return Settings_Load(serverLink());
}

bool Authenticate(bool reconfirm)
{
    bool result = false;
    logOnDialogShown = false;
    if (!currentServer)
        return false;
    // The entry stays alive even if the road makes another one current.
    const std::shared_ptr<clsServer> entry = currentServer;
    clsServer& s = *entry;
    try {
        ServerLink& link = serverLink();
        // Build 0 means that the server has not been queried yet. The statistics must come first,
        // because the choice below would otherwise take 0 for a build up to 127.
        if (s.serverBuild == 0) {
            if (!Connections_QueryStats(link, s)) {
                ui::setHourglass(false);
                return false;
            }
            LogOn_ApplyStats(s);
        }
        // Read before the log-on, so reconfirming on a server already logged on skips the saving,
        // the build check and the settings load below.
        const bool wasLoggedOn = s.serverAuthenticated;
        bool remember = false;
        if (s.serverBuild <= 127) {
            result = true;
            s.serverAccessMode = restrictedMode;
        } else if (s.serverAuthenticated && !reconfirm) {
            result = true;
        } else if (commsBusy) {
            // Leaves at once, because going on would end in SetCommsBusy(false) and release a link
            // that another exchange is still using.
            return false;
        } else {
            result = s.serverAdminAvailable ? userAdminLogOn(link, entry, reconfirm, remember)
                                            : legacyLogOn(link, entry, reconfirm, remember);
            SetCommsBusy(false);
        }

        if (result && !wasLoggedOn) {
            WriteAuditLog(QStringLiteral("Authenticate: User is authenticated"));
            // True only if a dialog was shown in this run and its box was ticked when it closed.
            s.rememberMe = logOnDialogShown && remember;
            Servers_Save();
            // Only a server newer than this program is refused: server 131 with administrator 130
            // fails, while equal or older builds pass. Build text that is not a number counts as
            // 0.
            if (s.serverBuild > adminBuild.trimmed().toInt()) {
                ui::setHourglass(false);
                qv::ui::MsgBox(Authenticate_MismatchText(adminBuild, s.serverBuild), qv::ui::Buttons::OK,
                               qv::ui::Icon::Critical, QStringLiteral("Administrator/Server Mismatch"));
                s.serverAccessMode = 3;
                // The log-on fails although the password was accepted, and serverAuthenticated is
                // not set.
                result = false;
            } else {
                s.serverAuthenticated = true;
                if (!Servers_QueryRunning())
                    Servers_QueryServer(entry);
                if (!Settings_Load(link))
                    result = false;
                Servers_SetCurrentServer(entry);
            }
        }
    } catch (const std::exception& e) {
        qv::ui::MsgBox(errorText(0, QString::fromUtf8(e.what())), qv::ui::Buttons::OK, qv::ui::Icon::Critical,
                       QStringLiteral("Authenticate"));
        // An exception skips the release that follows the log-on loops, so the busy state is
        // cleared here.
        SetCommsBusy(false);
    }
    ui::setHourglass(false);
    return result;
}

} // namespace qv::admin
