#pragma once
// User administration in the main list: the administrator-management, user, group and
// administration-settings views, and the commands the tree, the menus, the deferred dispatch and
// the pop-ups start on the current server (create, edit, delete, status, one setting).

#include <QString>

namespace qv::admin {

void UserAdmin_UserAdmin_ListSetup();
void UserAdmin_UserAdmin_ListLoad();
void UserAdmin_Users_ListSetup();
void UserAdmin_Users_ListProcess();
void UserAdmin_Groups_ListSetup();
// Shows the groups in the main list, or (false) only fills the editor's group names and rights.
void UserAdmin_Groups_ListProcess(bool showInList);
void UserAdmin_Settings_ListSetup();
void UserAdmin_Settings_ListLoad(bool fetchFirst);
void UserAdmin_Setting_Edit();

void UserAdmin_User_Create();
void UserAdmin_User_Edit();
void UserAdmin_User_Delete();
void UserAdmin_Group_Create();
void UserAdmin_Group_Edit();
void UserAdmin_Group_Delete();
// status: "enable", "disable" or "expire"; true when the server changed it (the caller then lists
// the users again).
bool UserAdmin_ChangeUserStatus(const QString& userId, const QString& status);

} // namespace qv::admin
