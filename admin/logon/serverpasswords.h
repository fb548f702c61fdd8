#pragma once
// Changing a password of the current server from the tree's password nodes: the logged-on
// administrator's own password on a server with user administration, or one of the three
// access-mode passwords of a server without it, which live scrambled in kvradmin.xml.

#include <QString>

namespace qv::admin {

class clsServer;

// The kinds of the password nodes: 1 full administration, 2 connection list only, 3 subnet
// connection list only; any other value the logged-on administrator's own password.
QString Servers_ChangePasswordCaption(int kind, const clsServer& server);

// The stored form of an access-mode password: the key digit, then the coded ten characters of
// the password trimmed, upper-cased and padded with "Z" (cut to ten): eleven characters.
QString Servers_LegacyPasswordValue(const QString& typed, int keyDigit);

// Logs on and fetches the server settings, asks for the new password and changes it: through
// the server (UserAdmin_ChangePassword) or, for the access-mode passwords, in the authenticate
// section of kvradmin.xml, which is uploaded and read back.
void Servers_ChangePassword_Click(int kind);

} // namespace qv::admin
