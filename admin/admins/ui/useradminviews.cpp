/*
 * Fills the main window's list with the administration views and runs the commands started from
 * them. A setup function switches the shared list widget to a view and defines its columns; a load
 * or process function then adds the rows, in most cases after fetching them from the server. The
 * create, delete and edit commands prompt the user, send the change over the server link and,
 * where the list could be affected, fill it again. They share currentServer, serverSettings and
 * userEdit, which must be loaded before the dialogs and row builders read them.
 */
#include "admin/admins/ui/useradminviews.h"

#include "admin/admins/adminsettings.h"
#include "admin/admins/logon.h"
#include "admin/admins/serversettings.h"
#include "admin/admins/settingstransfer.h"
#include "admin/admins/settingswriters.h"
#include "admin/admins/ui/frmuseradmin.h"
#include "admin/admins/useradminops.h"
#include "admin/admins/useredit.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/rights.h"
#include "admin/core/runerror.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/ui/ansifields.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/ini/profile.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <exception>

namespace qv::admin {

namespace {

const QColor kEntryColor(0, 98, 200);


// The list's visible width in twips, the unit in which this code passes column widths, so a single
// column of this width fills the view.
double fullWidth(ui::ListView* list)
{
    return ui::pixelsToTwipsX(list->viewport()->width(), list);
}

// Leaves the view being shown (its columns kept) for view with its header.
ui::ListView* switchView(const char* view, const char* header)
{
    MainWindow* w = mainWindow();
    if (!w)
        return nullptr;
    // Must run while the old view is still in place: it takes no arguments, and the lines below
    // replace currentView and remove the columns whose widths are to be kept.
    Admin_List_SaveColumnWidths();
    currentView = QString::fromLatin1(view);
    w->setManageCaption(QString::fromLatin1(header));
    w->showViewHeader();
    ui::ListView* list = w->mainList();
    // The same widget serves every view, so rows and columns of the previous one are removed
    // before the caller adds its own.
    list->clearRows();
    list->clearColumns();
    return list;
}

// The unexpected-error convention of the lists and commands.
template <typename F>
void guarded(const char* name, F&& body)
{
    // An early return inside body only leaves body. An exception derived from std::exception is
    // reported as run error 5 under the given name and goes no further, so the caller carries on
    // normally; other exception types pass through.
    try {
        body();
    } catch (const std::exception& e) {
        // The edit commands switch the hourglass on by hand, so an exception would otherwise leave
        // it showing behind the message.
        ui::setHourglass(false);
        ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical,
                   QString::fromLatin1(name));
    }
}

// Dereferences currentServer without a test, so each caller checks the pointer first.
clsServer& server()
{
    return *currentServer;
}

// Takes the current row, or the first selected row when none is current. Column 0 holds the user
// ID or group name in the views whose commands use this. An empty result means there is nothing to
// act on, and the callers then stop.
QString selectedText()
{
    ui::ListView* list = MainWindow_List();
    ui::ListRow* row = list ? list->currentRow() : nullptr;
    if (!row && list && !list->selectedRows().isEmpty())
        row = list->selectedRows().constFirst();
    return row ? row->text(0) : QString();
}

} // namespace

void UserAdmin_UserAdmin_ListSetup()
{
    guarded("UserAdmin_UserAdmin_ListSetup", [] {
        ui::ListView* list = switchView("users", "Administrator Management");
        if (!list)
            return;
        list->addColumn(QStringLiteral("Management Options"), fullWidth(list));
        list->setColumnTag(0, QStringLiteral("users"));
        // Unsorted, so the options stay in the order in which they are added.
        list->setSorted(false);
    });
}

// Adds rows only; the column must already exist from UserAdmin_UserAdmin_ListSetup.
void UserAdmin_UserAdmin_ListLoad()
{
    guarded("UserAdmin_UserAdmin_ListLoad", [] {
        ui::ListView* list = MainWindow_List();
        if (!list)
            return;
        list->setUpdatesEnabled(false);
        list->clearRows();
        const struct {
            const char* key;
            const char* text;
            int right;
        } entries[] = {{"list_users", "List Users", RIGHT_ADMIN_USERS_VIEW},
                       {"list_groups", "List Groups", RIGHT_ADMIN_GROUPS_VIEW},
                       {"administration_settings", "Change Settings", RIGHT_ADMIN_SETTINGS_VIEW}};
        // An option appears only if the administrator holds its view right: someone with just
        // RIGHT_ADMIN_GROUPS_VIEW sees the single row "List Groups".
        for (const auto& e : entries)
            if (UserAdmin_IsAllowed(e.right))
                list->addRow(QString::fromLatin1(e.key), QString::fromLatin1(e.text))->setForeColor(kEntryColor);
        list->setTag(QString());
        list->setUpdatesEnabled(true);
    });
}

void UserAdmin_Users_ListSetup()
{
    guarded("UserAdmin_Users_ListSetup", [] {
        ui::ListView* list = switchView("administrator_users", "Manage Administrator Users");
        if (!list)
            return;
        const struct {
            const char* key;
            const char* text;
            double width;
        } columns[] = {{"userID", "User ID", 2500},         {"adminType", "User Type", 1650},
                       {"userDescription", "Description", 2500}, {"userGroup", "User Group", 2250},
                       {"userEnabled", "User Status", 1500},     {"userExpire", "Expire Date", 2000}};
        QString name = QStringLiteral("lvUsers");
        // Counts columns from 1 for the width lookup, so User ID asks for column 1 and Expire Date
        // for column 6. The tag below uses the number returned by addColumn instead.
        int index = 1;
        for (const auto& c : columns) {
            const int col = list->addColumn(QString::fromLatin1(c.text), Listview_GetColumnWidth(list, index++, c.width, name));
            list->setColumnTag(col, QString::fromLatin1(c.key));
        }
        // Without a stored sort_column the list's present sort key is used, so the sort column
        // stays as it is.
        const QString setting = ini::getString(iniPath(), QStringLiteral("ADMIN_USERS"), QStringLiteral("sort_column"),
                                               QString::number(list->sortKey()));
        ListView_SetSortAndOrder(list, setting);
    });
}

void UserAdmin_Users_ListProcess()
{
    guarded("UserAdmin_Users_ListProcess", [] {
        // The settings are loaded before the users because the fetch below takes adminExpireDays
        // from them. If either check fails, the view shown so far stays untouched.
        if (!currentServer || !Settings_Load(serverLink()))
            return;
        ui::HourglassGuard wait;
        UserAdmin_Users_ListSetup();
        QList<UserRow> rows;
        // The view has been switched and cleared by now, so a failed fetch leaves an empty user
        // list with its columns in place.
        const bool listed = UserAdmin_Users_Fetch(serverLink(), server(), serverSettings.adminExpireDays, rows);
        ui::ListView* list = MainWindow_List();
        if (!list || !listed)
            return;
        list->setUpdatesEnabled(false);
        list->clearRows();
        for (const UserRow& r : rows) {
            ui::ListRow* row = list->addRow(r.key, r.id, {r.type, r.description, r.group, r.status, r.expireDate});
            if (row)
                row->setTag(r.tag);
        }
        // Sorting waits until all rows are in, and repainting stays off until the order is final.
        list->sortNow();
        list->setUpdatesEnabled(true);
    });
}

void UserAdmin_Groups_ListSetup()
{
    guarded("UserAdmin_Groups_ListSetup", [] {
        ui::ListView* list = switchView("administrator_groups", "Manage Administrator Groups");
        if (!list)
            return;
        list->setColumnTag(list->addColumn(QStringLiteral("Group ID"), fullWidth(list)), QStringLiteral("groupID"));
        list->sortBy(0, Qt::AscendingOrder);
    });
}

// With showInList the groups become the main window's view. Without it the list is left alone and
// only the group names and flags in userEdit are replaced, which is how the edit commands prepare
// for their dialog.
void UserAdmin_Groups_ListProcess(bool showInList)
{
    guarded("UserAdmin_Groups_ListProcess", [showInList] {
        if (!currentServer)
            return;
        if (showInList)
            UserAdmin_Groups_ListSetup();
        GroupEntries groups;
        const bool listed = UserAdmin_Groups_Fetch(serverLink(), server(), groups);   // empty unless listed
        if (!showInList) {
            // Emptied by every fetch, also one that fails.
            userEdit.groupNames = groups.names;
            // Names and flags are parallel lists: the flags of groupNames[i] are at
            // groupFlagsList[i], and UserAdmin_Group_Edit relies on this.
            userEdit.groupFlagsList = groups.flags;
            return;
        }
        ui::ListView* list = MainWindow_List();
        if (!list || !listed)
            return;
        list->clearRows();
        // The prefix is only in the row key. A group Sales gets the key GROUP-Sales, while its
        // text stays Sales, which is what the commands read back.
        for (const QString& name : groups.names)
            list->addRow(QStringLiteral("GROUP-") + name, name);
        list->sortNow();
    });
}

void UserAdmin_Settings_ListSetup()
{
    guarded("UserAdmin_Settings_ListSetup", [] {
        ui::ListView* list = switchView("administrator_settings", "Manage Administrator Settings");
        if (!list)
            return;
        const double half = fullWidth(list) / 2;
        list->setColumnTag(list->addColumn(QStringLiteral("Setting"), half), QStringLiteral("setting"));
        list->setColumnTag(list->addColumn(QStringLiteral("Value"), half), QStringLiteral("value"));
        list->setSorted(false);
    });
}

// With fetchFirst false the rows are built from serverSettings as it stands in memory, with no
// request to the server; UserAdmin_Setting_Edit uses this after a change.
void UserAdmin_Settings_ListLoad(bool fetchFirst)
{
    if (fetchFirst && (!currentServer || !Settings_Load(serverLink())))
        return;
    guarded("UserAdmin_Settings_ListLoad", [] {
        ui::HourglassGuard wait;
        UserAdmin_Settings_ListSetup();
        ui::ListView* list = MainWindow_List();
        if (!list)
            return;
        for (const AdminSettingRow& r : UserAdmin_Settings_Rows(serverSettings))
            list->addRow(r.key, r.text, {r.value});
    });
}

// The key of the current row decides the dialog: a prompt for the numeric settings, a yes/no
// question for two others, and nothing for any other key. Only a completed answer reaches the
// upload at the end.
void UserAdmin_Setting_Edit()
{
    ui::ListView* list = MainWindow_List();
    ui::ListRow* row = list ? list->currentRow() : nullptr;
    if (!row)
        return;
    const QString key = row->key();
    ServerSettings& s = serverSettings;
    if (const AdminNumberSetting* n = UserAdmin_NumberSetting(key)) {
        // Asks until a value is accepted or the prompt is cancelled. The stored value changes only
        // on acceptance, so if it is 30 and the entry is rejected, the next prompt offers 30
        // again, not the rejected text.
        for (;;) {
            const std::optional<QString> answer = ui::prompter().input(
                QString::fromLatin1(n->prompt), QString::fromLatin1(n->title), QString::number(UserAdmin_NumberValue(s, key)));
            if (!answer)
                return;
            const AdminNumberCheck c = UserAdmin_CheckNumber(s, key, *answer);
            // Text that is not a number ends the command with a type mismatch error, unlike a
            // rejected number, which is asked for again.
            if (c.outcome == AdminNumberCheck::NotANumber) {
                ShowRunError(RunError{13, QStringLiteral("Type mismatch")}, QStringLiteral("UserAdmin_Setting_Edit"));
                return;
            }
            if (c.outcome == AdminNumberCheck::Accepted) {
                UserAdmin_SetNumber(s, key, c.value);
                break;
            }
            ui::MsgBox(c.message, ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Invalid Value"));
        }
    } else if (key == QLatin1String("adminPWDigits") || key == QLatin1String("adminFailAction")) {
        const bool digits = key == QLatin1String("adminPWDigits");
        const ui::Answer a = ui::MsgBox(
            digits ? QStringLiteral("Do you wish to require that one or more digits be included in new passwords?")
                   : QStringLiteral("Do you wish to have the user id disabled when the maximum number of consecutive, "
                                    "incorrect, log on attempts is reached?"),
            ui::Buttons::YesNoCancel, ui::Icon::Question,
            digits ? QStringLiteral("Require Digit in Password") : QStringLiteral("Action to take for Failed Log On"));
        if (a == ui::Answer::Cancel)
            return;
        // Yes and No both store a value and go on to the upload, even if it equals the old one;
        // only Cancel leaves the setting alone.
        if (digits)
            s.adminPWDigits = a == ui::Answer::Yes;
        else
            s.adminFailAction = a == ui::Answer::Yes ? QStringLiteral("disable") : QStringLiteral("none");
    } else {
        return;
    }
    Administration_SaveAndUpload(serverLink());
    UserAdmin_Settings_ListLoad(false);
}

void UserAdmin_User_Create()
{
    guarded("UserAdmin_User_Create", [] {
        const std::optional<QString> name =
            ui::prompter().input(QStringLiteral("New User Name"), QStringLiteral("Create User ID"), QString());
        // Trimming serves only the blank test; the name is passed on as typed. The character check
        // comes last, so it runs only for a real entry with a server present.
        if (!name || name->trimmed().isEmpty() || !currentServer || !ansiInputOk(QStringLiteral("User ID"), *name))
            return;
        {
            ui::HourglassGuard wait;
            UserAdmin_User_CreateProcess(serverLink(), server(), *name);
        }
        // The list is fetched again whatever the outcome of the creation, so it shows what the
        // server holds.
        UserAdmin_Users_ListProcess();
    });
}

void UserAdmin_Group_Create()
{
    guarded("UserAdmin_Group_Create", [] {
        const std::optional<QString> name =
            ui::prompter().input(QStringLiteral("New Group Name"), QStringLiteral("Create Group"), QString());
        if (!name || name->trimmed().isEmpty() || !currentServer || !ansiInputOk(QStringLiteral("Group Name"), *name))
            return;
        UserAdmin_Group_CreateProcess(serverLink(), server(), *name);
        UserAdmin_Groups_ListProcess(true);
    });
}

void UserAdmin_User_Delete()
{
    guarded("UserAdmin_User_Delete", [] {
        const QString id = selectedText();
        if (id.isEmpty() || !currentServer)
            return;
        // Any answer other than Yes keeps the user.
        if (ui::MsgBox(QStringLiteral("Are you sure that you want to delete the user '") + id + QStringLiteral("'?"),
                       ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Delete User"))
            != ui::Answer::Yes)
            return;
        {
            ui::HourglassGuard wait;
            UserAdmin_User_DeleteProcess(serverLink(), server(), id);
        }
        UserAdmin_Users_ListProcess();
    });
}

void UserAdmin_Group_Delete()
{
    guarded("UserAdmin_Group_Delete", [] {
        const QString name = selectedText();
        if (name.isEmpty() || !currentServer)
            return;
        if (ui::MsgBox(QStringLiteral("Are you sure that you want to delete the '") + name + QStringLiteral("' group?"),
                       ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Delete Group"))
            != ui::Answer::Yes)
            return;
        UserAdmin_Group_DeleteProcess(serverLink(), server(), name);
        UserAdmin_Groups_ListProcess(true);
    });
}

// Supplies the current link and server to the four-argument overload of the same name; without a
// server it returns false and sends nothing.
bool UserAdmin_ChangeUserStatus(const QString& userId, const QString& status)
{
    if (!currentServer)
        return false;
    return UserAdmin_ChangeUserStatus(serverLink(), server(), userId, status);
}

// Gathers the user's record, rights, addresses, filters and the group list into userEdit, lets the
// editor work on them, then sends the result. The record comes first because the later loads go by
// s.editUserName.
void UserAdmin_User_Edit()
{
    guarded("UserAdmin_User_Edit", [] {
        const QString id = selectedText();
        if (id.isEmpty() || !currentServer)
            return;
        // Set by hand, not by a guard, because it must end just before the modal window opens;
        // each early return therefore clears it itself.
        ui::setHourglass(true);
        UserEditState& s = userEdit;
        if (!UserAdmin_GetUserInfo(serverLink(), server(), id, false)) {
            ui::setHourglass(false);
            return;
        }
        UserAdmin_SecData_Load();
        // userEdit outlives a single edit, so a change flag left by an earlier user must not carry
        // over.
        s.originIPsChanged = false;
        // Without the user's addresses or filters a save would erase them on the server.
        if (!UserAdmin_OriginIPs_LoadProcess(serverLink(), server(), s.editUserName, s.editOriginIPs)
            || !UserAdmin_Connections_LoadInto(serverLink(), server(), s.editUserName, s.editFilters)) {
            ui::setHourglass(false);
            return;
        }
        UserAdmin_Groups_ListProcess(false);
        MainWindow* w = mainWindow();
        for (;;) {
            // Each pass builds a new window, yet entries survive a failed update because they are
            // kept in userEdit, not in the dialog.
            FrmUserAdmin editor(w ? w->dialogParent() : nullptr);
            editor.setupUser(server().serverName, server().serverBuild, serverSettings.adminExpireDays);
            ui::setHourglass(false);
            editor.showModal();
            // Cancel starts out true, so a window closed without clearing it ends the command and
            // this pass sends nothing.
            if (editor.Cancel)
                return;
            // The editor opens again with its working values until the whole update went through;
            // a server that stopped answering was reset (logged off), so there it ends.
            if (UserAdmin_UpdateUserInfo(serverLink(), server(), s))
                break;
            if (!server().serverAuthenticated)
                return;
        }
        UserAdmin_Users_ListProcess();
    });
}

void UserAdmin_Group_Edit()
{
    guarded("UserAdmin_Group_Edit", [] {
        const QString name = selectedText();
        if (name.isEmpty() || !currentServer)
            return;
        ui::setHourglass(true);
        UserEditState& s = userEdit;
        UserAdmin_Groups_ListProcess(false);
        // If a name is listed twice the later entry wins: for A, B, A the group A gives index 2. A
        // missing name gives -1.
        const qsizetype at = s.groupNames.lastIndexOf(name);
        // A group the server did not list has no rights to edit: Save would send another's.
        if (at < 0) {
            ui::setHourglass(false);
            return;
        }
        // The flags must be in place before UserAdmin_SecData_Load, which takes no arguments and
        // so has to work from shared state.
        s.editFlags = s.groupFlagsList.value(at);
        UserAdmin_SecData_Load();
        MainWindow* w = mainWindow();
        for (;;) {
            FrmUserAdmin editor(w ? w->dialogParent() : nullptr);
            editor.setupGroup(name, server().serverName);
            ui::setHourglass(false);
            editor.showModal();
            // Evaluated left to right: a cancelled editor never triggers the update, and a
            // successful update ends the loop. After a failure the editor reopens only while the
            // server is still logged on.
            if (editor.Cancel || UserAdmin_Group_UpdateProcess(serverLink(), server(), name, s.editFlags)
                || !server().serverAuthenticated)
                return;
        }
    });
}

} // namespace qv::admin
