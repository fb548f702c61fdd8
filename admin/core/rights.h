#pragma once
// Rights of an administrator on a server: right numbers 0-100 with their names, the 200-character
// flag strings that hold them, and the two checks every window asks before it offers an item or
// carries out a command.
//
// Flag strings: the flag of right n is the character at 0-based index n: "Y" granted, "N"
// refused, "G" (user strings only) take the group string's flag at the same place. A string of
// any other length than 200 from the server counts as 200 x "N" (UserAdmin_CheckFlags).

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace qv::admin {

class clsServer;
class clsConnection;
class clsFilter;

inline constexpr int kRightsStringLength = 200;

inline constexpr int RIGHT_CONN_ACCESS = 3;
inline constexpr int RIGHT_CONN_VIEW_DETAILS = 4;
inline constexpr int RIGHT_CONN_FILE_TRANSFER = 5;
inline constexpr int RIGHT_CONN_SEND_MESSAGE = 6;
inline constexpr int RIGHT_CONN_COMMANDS = 7;
inline constexpr int RIGHT_CONN_CREATE_PARTNERS = 84;
inline constexpr int RIGHT_CONN_SCANNER_CONTROL = 8;
inline constexpr int RIGHT_CONN_DIAGNOSTICS = 9;
inline constexpr int RIGHT_CONN_VIEW_FILES = 10;
inline constexpr int RIGHT_CONN_VIEW_LOGS = 11;
inline constexpr int RIGHT_CONN_MONITOR = 12;
inline constexpr int RIGHT_CONN_SHARE = 13;
inline constexpr int RIGHT_CONN_TAKE_CONTROL = 14;
inline constexpr int RIGHT_CONN_TRANSFER = 15;
inline constexpr int RIGHT_CONN_DISCONNECT_DEVICE = 16;
inline constexpr int RIGHT_CONN_TERMINATE = 17;
inline constexpr int RIGHT_CONN_START_CONSOLE = 86;
inline constexpr int RIGHT_CONN_LAUNCH_MOBICONTROL = 93;
inline constexpr int RIGHT_HOSTS_VIEW = 23;
inline constexpr int RIGHT_HOSTS_ADD = 24;
inline constexpr int RIGHT_HOSTS_EDIT = 25;
inline constexpr int RIGHT_HOSTS_DELETE = 26;
inline constexpr int RIGHT_DEVGROUPS_VIEW = 27;
inline constexpr int RIGHT_DEVGROUPS_ADD = 28;
inline constexpr int RIGHT_DEVGROUPS_EDIT = 29;
inline constexpr int RIGHT_DEVGROUPS_DELETE = 30;
inline constexpr int RIGHT_KEYMAPS_VIEW = 31;
inline constexpr int RIGHT_KEYMAPS_ADD = 32;
inline constexpr int RIGHT_KEYMAPS_EDIT = 33;
inline constexpr int RIGHT_KEYMAPS_DELETE = 34;
inline constexpr int RIGHT_TAPSPOTS_VIEW = 35;
inline constexpr int RIGHT_TAPSPOTS_ADD = 36;
inline constexpr int RIGHT_TAPSPOTS_EDIT = 37;
inline constexpr int RIGHT_TAPSPOTS_DELETE = 38;
inline constexpr int RIGHT_BRIOPANELS_VIEW = 97;
inline constexpr int RIGHT_BRIOPANELS_ADD = 98;
inline constexpr int RIGHT_BRIOPANELS_EDIT = 99;
inline constexpr int RIGHT_BRIOPANELS_DELETE = 100;
inline constexpr int RIGHT_PARTNERS_VIEW = 47;
inline constexpr int RIGHT_PARTNERS_ADD = 48;
inline constexpr int RIGHT_PARTNERS_EDIT = 49;
inline constexpr int RIGHT_PARTNERS_DELETE = 50;
inline constexpr int RIGHT_CLIENTSETTINGS_VIEW = 39;
inline constexpr int RIGHT_CLIENTSETTINGS_ADD = 40;
inline constexpr int RIGHT_CLIENTSETTINGS_EDIT = 41;
inline constexpr int RIGHT_CLIENTSETTINGS_DELETE = 42;
inline constexpr int RIGHT_DEPLOY_VIEW = 43;
inline constexpr int RIGHT_DEPLOY_IMPORT = 44;
inline constexpr int RIGHT_DEPLOY_EDIT = 45;
inline constexpr int RIGHT_DEPLOY_REMOVE = 46;
inline constexpr int RIGHT_MARROWCALL_VIEW = 51;
inline constexpr int RIGHT_MARROWCALL_ADD = 52;
inline constexpr int RIGHT_MARROWCALL_EDIT = 53;
inline constexpr int RIGHT_MARROWCALL_DELETE = 54;
inline constexpr int RIGHT_MARROWSET_VIEW = 55;
inline constexpr int RIGHT_MARROWSET_ADD = 56;
inline constexpr int RIGHT_MARROWSET_EDIT = 57;
inline constexpr int RIGHT_MARROWSET_DELETE = 58;
inline constexpr int RIGHT_USAGE_VIEW = 87;
inline constexpr int RIGHT_USAGE_EDIT = 88;
inline constexpr int RIGHT_USAGE_DELETE = 89;
inline constexpr int RIGHT_USAGE_SETTINGS = 90;
inline constexpr int RIGHT_TAMSEL_VIEW = 95;
inline constexpr int RIGHT_TAMSEL_SETTINGS = 96;
inline constexpr int RIGHT_ADMIN_USERS_VIEW = 73;
inline constexpr int RIGHT_ADMIN_USERS_CREATE = 74;
inline constexpr int RIGHT_ADMIN_USERS_EDIT = 75;
inline constexpr int RIGHT_ADMIN_USERS_DELETE = 76;
inline constexpr int RIGHT_ADMIN_USERS_STATUS = 77;
inline constexpr int RIGHT_ADMIN_USERS_PASSWORD = 91;
inline constexpr int RIGHT_ADMIN_GROUPS_VIEW = 78;
inline constexpr int RIGHT_ADMIN_GROUPS_CREATE = 79;
inline constexpr int RIGHT_ADMIN_GROUPS_EDIT = 80;
inline constexpr int RIGHT_ADMIN_GROUPS_DELETE = 81;
inline constexpr int RIGHT_ADMIN_SETTINGS_VIEW = 82;
inline constexpr int RIGHT_ADMIN_SETTINGS_EDIT = 83;
inline constexpr int RIGHT_ALERTS_VIEW = 1;
inline constexpr int RIGHT_ALERTS_CLEAR = 2;
inline constexpr int RIGHT_SERVER_LOGS_VIEW = 0;
inline constexpr int RIGHT_SERVER_SETTINGS_VIEW = 70;
inline constexpr int RIGHT_SERVER_SETTINGS_EDIT = 71;
inline constexpr int RIGHT_SERVER_IMPORT_EXPORT = 94;
inline constexpr int RIGHT_SERVER_TERMINATE = 72;
inline constexpr int RIGHT_USER_CHANGE_PASSWORD = 92;

// One row of RightsTable: the right number as decimal text, the category and the name shown in
// the rights grids.
struct RightsRow {
    QString number;
    QString category;
    QString name;
};

// The 84 rows in grid order; filled by UserAdmin_SecData_Load.
extern QList<RightsRow> RightsTable;
inline constexpr const char* kConnectionListCategory = "Connection List";

// (Re)writes every row of RightsTable.
void UserAdmin_SecData_Load();

// A flag string as the checks may use it: unchanged when 200 characters long, else 200 x "N".
QString UserAdmin_CheckFlags(const QString& flags);

// May the administrator logged on to currentServer use this right at all?
bool UserAdmin_IsAllowed(int right);
// May that administrator see this live session (right 0) or use a connection-list right on it?
bool UserAdmin_IsAllowedConnection(const clsConnection& session, int right);

// The same two checks against a given server entry (the log-on state it holds).
bool UserAdmin_IsAllowedOn(const clsServer& server, int right);
bool UserAdmin_IsAllowedConnectionOn(const clsServer& server, const clsConnection& session, int right);

// The session check of one server's log-on with its connection filters read once, for checking
// many sessions (a list fill): the same answers as UserAdmin_IsAllowedConnectionOn. No server
// refuses every session. The server's filters must not change while the check is in use.
class ConnectionCheck {
public:
    explicit ConnectionCheck(const clsServer* server);
    bool allows(const clsConnection& session, int right) const;

private:
    struct Range {
        double low;
        double high;
        std::shared_ptr<clsFilter> filter;
    };
    std::shared_ptr<clsFilter> decidingFilter(const clsConnection& session) const;

    const clsServer* server_;
    std::vector<Range> ranges_;                     // address filters with a valid range, in order
    std::vector<std::shared_ptr<clsFilter>> groups_;   // device-group filters, in order
};

} // namespace qv::admin
