#pragma once
// The user-administration operations on a server: each sends its "A8~19~" request through the
// link, gathers the answer over the transfer socket, writes its audit lines and shows its
// messages. The lists and windows (admin/admins/ui) call these with the current server.

#include "admin/admins/useradmin.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qv::admin {

class clsServer;
class colFilters;
class ServerLink;
struct UserEditState;

// C, D, N, H, U, S: true when the server answered "~0~1~" (the success message is then shown).
bool UserAdmin_User_CreateProcess(ServerLink& link, clsServer& server, const QString& userId);
bool UserAdmin_User_DeleteProcess(ServerLink& link, clsServer& server, const QString& userId);
bool UserAdmin_Group_CreateProcess(ServerLink& link, clsServer& server, const QString& name);
bool UserAdmin_Group_DeleteProcess(ServerLink& link, clsServer& server, const QString& name);
bool UserAdmin_Group_UpdateProcess(ServerLink& link, clsServer& server, const QString& name, const QString& flags);
bool UserAdmin_ChangeUserStatus(ServerLink& link, clsServer& server, const QString& userId, const QString& statusWord);

// E, then P (when an address was added or deleted) and one J per filter of s.editFilters. True
// (with "has been updated.") only when every one of them was accepted: a user the server kept
// only in part is not reported as updated, and the editor may send all of it again.
bool UserAdmin_UpdateUserInfo(ServerLink& link, clsServer& server, UserEditState& s);
// P alone; true when accepted (also when there was nothing to send).
bool UserAdmin_UpdateUserOriginIPs(ServerLink& link, clsServer& server, const QString& userId,
                                   const QStringList& origins, bool changed);
// One J per filter in order; true when all were accepted. A refusal ends the sequence.
bool UserAdmin_UpdateUserConnectionFilters(ServerLink& link, clsServer& server, const QString& userId,
                                           const colFilters& filters);

// O and I for the editor: true when the list arrived (refusals and failures shown).
bool UserAdmin_OriginIPs_LoadProcess(ServerLink& link, clsServer& server, const QString& userId, QStringList& origins);
bool UserAdmin_Connections_LoadInto(ServerLink& link, clsServer& server, const QString& userId, colFilters& filters);

// M: true when the groups arrived (names and rights in the answer's order).
bool UserAdmin_Groups_Fetch(ServerLink& link, clsServer& server, GroupEntries& groups);
// L: the decoded rows; false when no list arrived. settingsLoad refreshes the expiry interval
// first (the list is not asked for when it fails).
bool UserAdmin_Users_Fetch(ServerLink& link, clsServer& server, int expireDays, QList<UserRow>& rows);

} // namespace qv::admin
