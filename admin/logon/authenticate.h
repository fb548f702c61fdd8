#pragma once
// The log-on road. Before a feature touches the current server it calls Authenticate, which
// learns the server's build, logs on through the log-on dialog (or the automatic log-on of
// [SYSTEM] AutoUser/AutoPassword), refuses a server newer than this administrator and fetches the
// server settings. The same call with reconfirm asks a logged-on administrator for the password
// again before a grave action.
//
// The transfers below run on the main window's server link and report in its status bar.

#include "admin/admins/logon.h"
#include "admin/admins/passwordchange.h"

#include <QString>

#include <optional>

namespace qv::admin {

// True when the caller may go on with currentServer.
bool Authenticate(bool reconfirm = false);

// The log-on dialog has been shown during the running Authenticate (cleared at every call).
extern bool logOnDialogShown;

// The dialogs the road shows; empty functions restore the widget dialogs. Tests answer them here.
void setLogOnDialog(LogOnDialog dialog);
void setPasswordDialog(PasswordDialog dialog);
// Shows the password dialog (the one set above, else frmChgPW).
std::optional<QString> PasswordDialog_Show(const PasswordDialogPrompt& prompt);

// The password change of one user on currentServer (the user list's pop-up): the server settings
// first, then the password dialog until the server takes a new password (true) or Cancel (false).
bool UserAdmin_ChangeExpiredPassword(const QString& userId);

// The configuration-file transfers and the settings load for currentServer on the main window's link.
bool ConfigFileGet(const QString& name);
bool ConfigFilePut(const QString& name);
bool Settings_Load();

// "This Quorvantis Administrator is at A. ..." for the two builds.
QString Authenticate_MismatchText(const QString& adminBuildText, int serverBuild);

} // namespace qv::admin
