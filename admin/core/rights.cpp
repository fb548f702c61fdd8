/*
 * Decides what a logged-on administrator may do, from the flag strings, access mode and connection
 * filters held in a server entry. UserAdmin_IsAllowedOn answers for the server as a whole,
 * ConnectionCheck for one live session; the versions without a server use currentServer and refuse
 * when there is none. Both checks go through the same stages: not authenticated refuses, a server
 * without administration support follows its own older rules, type "A" is granted everything, and
 * only then are filters and flags read. Changing the order of these stages changes who is let in.
 */
#include "admin/core/rights.h"

#include "admin/core/addresses.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/core/sessionmodel.h"

namespace qv::admin {

// Empty until UserAdmin_SecData_Load has run; the checks below do not use it.
QList<RightsRow> RightsTable;

namespace {

// Holds plain pointers to literals so that the table can be constexpr; the QStrings are made when
// RightsTable is filled.
struct Row {
    int number;
    const char* category;
    const char* name;
};

// The order here is the order of RightsTable and is independent of the right numbers: Create
// Partners is the sixth row but has number 84. A flag is found by the number, so rows can move
// without changing a right. The texts are read as Latin-1.
constexpr Row kRows[] = {
    {RIGHT_CONN_ACCESS, "Connection List", "Access"},
    {RIGHT_CONN_VIEW_DETAILS, "Connection List", "View Details"},
    {RIGHT_CONN_FILE_TRANSFER, "Connection List", "File Transfer"},
    {RIGHT_CONN_SEND_MESSAGE, "Connection List", "Send Message"},
    {RIGHT_CONN_COMMANDS, "Connection List", "Commands"},
    {RIGHT_CONN_CREATE_PARTNERS, "Connection List", "Create Partners"},
    {RIGHT_CONN_SCANNER_CONTROL, "Connection List", "Scanner Control"},
    {RIGHT_CONN_DIAGNOSTICS, "Connection List", "Diagnostics"},
    {RIGHT_CONN_VIEW_FILES, "Connection List", "Viewing Files"},
    {RIGHT_CONN_VIEW_LOGS, "Connection List", "Viewing Logs"},
    {RIGHT_CONN_MONITOR, "Connection List", "Monitor Session"},
    {RIGHT_CONN_SHARE, "Connection List", "Share Session"},
    {RIGHT_CONN_TAKE_CONTROL, "Connection List", "Session Take Control"},
    {RIGHT_CONN_TRANSFER, "Connection List", "Transfer Session"},
    {RIGHT_CONN_DISCONNECT_DEVICE, "Connection List", "Disconnect Device"},
    {RIGHT_CONN_TERMINATE, "Connection List", "Terminate Session"},
    {RIGHT_CONN_START_CONSOLE, "Connection List", "Start Console Session"},
    {RIGHT_CONN_LAUNCH_MOBICONTROL, "Connection List", "Launch MobiControl"},
    {RIGHT_HOSTS_VIEW, "Telnet Host Groups", "View"},
    {RIGHT_HOSTS_ADD, "Telnet Host Groups", "Add"},
    {RIGHT_HOSTS_EDIT, "Telnet Host Groups", "Edit"},
    {RIGHT_HOSTS_DELETE, "Telnet Host Groups", "Delete"},
    {RIGHT_DEVGROUPS_VIEW, "Device Groups", "View"},
    {RIGHT_DEVGROUPS_ADD, "Device Groups", "Add/Copy"},
    {RIGHT_DEVGROUPS_EDIT, "Device Groups", "Edit"},
    {RIGHT_DEVGROUPS_DELETE, "Device Groups", "Delete"},
    {RIGHT_KEYMAPS_VIEW, "Keyboard Maps", "View"},
    {RIGHT_KEYMAPS_ADD, "Keyboard Maps", "Add/Copy/Create"},
    {RIGHT_KEYMAPS_EDIT, "Keyboard Maps", "Edit"},
    {RIGHT_KEYMAPS_DELETE, "Keyboard Maps", "Delete"},
    {RIGHT_TAPSPOTS_VIEW, "Tap Spot Collections", "View"},
    {RIGHT_TAPSPOTS_ADD, "Tap Spot Collections", "Add"},
    {RIGHT_TAPSPOTS_EDIT, "Tap Spot Collections", "Edit"},
    {RIGHT_TAPSPOTS_DELETE, "Tap Spot Collections", "Delete"},
    {RIGHT_BRIOPANELS_VIEW, "BrioPanels Collections", "View"},
    {RIGHT_BRIOPANELS_ADD, "BrioPanels Collections", "Add"},
    {RIGHT_BRIOPANELS_EDIT, "BrioPanels Collections", "Edit"},
    {RIGHT_BRIOPANELS_DELETE, "BrioPanels Collections", "Delete"},
    {RIGHT_PARTNERS_VIEW, "Session Partnerships", "View"},
    {RIGHT_PARTNERS_ADD, "Session Partnerships", "Add"},
    {RIGHT_PARTNERS_EDIT, "Session Partnerships", "Edit"},
    {RIGHT_PARTNERS_DELETE, "Session Partnerships", "Delete"},
    {RIGHT_CLIENTSETTINGS_VIEW, "Client Settings", "View"},
    {RIGHT_CLIENTSETTINGS_ADD, "Client Settings", "Add"},
    {RIGHT_CLIENTSETTINGS_EDIT, "Client Settings", "Edit"},
    {RIGHT_CLIENTSETTINGS_DELETE, "Client Settings", "Delete"},
    {RIGHT_DEPLOY_VIEW, "Client Deployment", "View"},
    {RIGHT_DEPLOY_IMPORT, "Client Deployment", "Import"},
    {RIGHT_DEPLOY_EDIT, "Client Deployment", "Edit"},
    {RIGHT_DEPLOY_REMOVE, "Client Deployment", "Remove"},
    {RIGHT_MARROWCALL_VIEW, "Marrowcall Profiles", "View/Print"},
    {RIGHT_MARROWCALL_ADD, "Marrowcall Profiles", "Add"},
    {RIGHT_MARROWCALL_EDIT, "Marrowcall Profiles", "Edit"},
    {RIGHT_MARROWCALL_DELETE, "Marrowcall Profiles", "Delete"},
    {RIGHT_MARROWSET_VIEW, "Marrowset Profiles", "View/Print"},
    {RIGHT_MARROWSET_ADD, "Marrowset Profiles", "Add"},
    {RIGHT_MARROWSET_EDIT, "Marrowset Profiles", "Edit"},
    {RIGHT_MARROWSET_DELETE, "Marrowset Profiles", "Delete"},
    {RIGHT_USAGE_VIEW, "Usage Tracking", "View"},
    {RIGHT_USAGE_EDIT, "Usage Tracking", "Edit"},
    {RIGHT_USAGE_DELETE, "Usage Tracking", "Delete"},
    {RIGHT_USAGE_SETTINGS, "Usage Tracking", "Change Settings"},
    {RIGHT_TAMSEL_VIEW, "Quorvantis Tamsel Tech Preview", "View"},
    {RIGHT_TAMSEL_SETTINGS, "Quorvantis Tamsel Tech Preview", "Change Settings"},
    {RIGHT_ADMIN_USERS_VIEW, "Administration Users", "View"},
    {RIGHT_ADMIN_USERS_CREATE, "Administration Users", "Create"},
    {RIGHT_ADMIN_USERS_EDIT, "Administration Users", "Edit"},
    {RIGHT_ADMIN_USERS_DELETE, "Administration Users", "Delete"},
    {RIGHT_ADMIN_USERS_STATUS, "Administration Users", "Status Change"},
    {RIGHT_ADMIN_USERS_PASSWORD, "Administration Users", "Change Password"},
    {RIGHT_ADMIN_GROUPS_VIEW, "Administration Groups", "View"},
    {RIGHT_ADMIN_GROUPS_CREATE, "Administration Groups", "Create"},
    {RIGHT_ADMIN_GROUPS_EDIT, "Administration Groups", "Edit"},
    {RIGHT_ADMIN_GROUPS_DELETE, "Administration Groups", "Delete"},
    {RIGHT_ADMIN_SETTINGS_VIEW, "Administration Settings", "View"},
    {RIGHT_ADMIN_SETTINGS_EDIT, "Administration Settings", "Edit"},
    {RIGHT_ALERTS_VIEW, "Server Alerts", "View"},
    {RIGHT_ALERTS_CLEAR, "Server Alerts", "Clear"},
    {RIGHT_SERVER_LOGS_VIEW, "Server Logs", "Viewing"},
    {RIGHT_SERVER_SETTINGS_VIEW, "Server Settings", "View"},
    {RIGHT_SERVER_SETTINGS_EDIT, "Server Settings", "Edit"},
    {RIGHT_SERVER_IMPORT_EXPORT, "Server Import/Export", "Allowed"},
    {RIGHT_SERVER_TERMINATE, "Terminate Server", "Allowed"},
    {RIGHT_USER_CHANGE_PASSWORD, "User Settings", "Change Password"},
};

// Flag of a right in a string; a place the string does not reach counts as refused.
QChar flagAt(const QString& flags, int right)
{
    return (right >= 0 && right < flags.size()) ? flags.at(right) : QChar(u'N');
}

// Steps shared by both checks: the user's own flag, "G" deferring to the group's.
bool userOrGroupAllows(const clsServer& server, int right)
{
    // User "Y" grants even if the group has "N", and user "G" with group "Y" grants too. A "G" in
    // the group string refuses, since only "Y" counts there. Any other user character refuses
    // without a look at the group.
    const QChar u = flagAt(server.serverUserFlags, right);
    if (u != u'G')
        return u == u'Y';
    return flagAt(server.serverUserGroupFlags, right) == u'Y';
}

// The server-wide rules for a server where serverAdminAvailable is false: the flag strings are not
// read, and the access mode decides.
bool legacyAllows(const clsServer& server, int right)
{
    // These two are granted in every access mode. ConnectionCheck::allows relies on this when it
    // passes on the log-viewing right.
    if (right == 0 || right == RIGHT_CONN_VIEW_LOGS)
        return true;
    if (server.serverAccessMode == 1)
        return true;
    // Outside mode 1 only these numbers remain: 17 (terminate a session) is granted, while 23
    // (view host groups) and 84 (create partners) are refused.
    return (right >= 1 && right <= 22) || right == RIGHT_CONN_START_CONSOLE;
}

} // namespace

void UserAdmin_SecData_Load()
{
    // Emptied first, so that a second call does not double the rows.
    RightsTable.clear();
    for (const Row& r : kRows)
        RightsTable.append({QString::number(r.number), QString::fromLatin1(r.category), QString::fromLatin1(r.name)});
}

QString UserAdmin_CheckFlags(const QString& flags)
{
    // A string of the wrong length is dropped whole, neither padded nor cut: 199 times "Y" gives
    // 200 times "N". One lost character would shift the flags behind it onto other rights. The
    // characters themselves are not checked here; flagAt and its callers treat unknown ones as
    // refused.
    return flags.size() == kRightsStringLength ? flags : QString(kRightsStringLength, u'N');
}

bool UserAdmin_IsAllowedOn(const clsServer& server, int right)
{
    if (!server.serverAuthenticated)
        return false;
    if (!server.serverAdminAvailable)
        return legacyAllows(server, right);
    if (server.serverUserAdminType == QLatin1String("A"))
        return true;
    // Once there are filters, they alone decide the Access right, and the user's and group's flags
    // are passed over. One filter with "Y" is enough, because the question is whether the
    // administrator can reach any sessions at all; which ones is left to ConnectionCheck. A "G" in
    // a filter does not defer to the group and counts as refused.
    if (right == RIGHT_CONN_ACCESS && server.serverUserConnectionFilters.Count() > 0) {
        for (const auto& f : server.serverUserConnectionFilters) {
            if (flagAt(f->filterFlags, RIGHT_CONN_ACCESS) == u'Y')
                return true;
        }
        return false;
    }
    return userOrGroupAllows(server, right);
}

// Sorts the filters once into address ranges and device groups, keeping their order, which settles
// ties in decidingFilter. Filters of other types are ignored. The server is kept as a bare
// pointer, so it must outlive the check.
ConnectionCheck::ConnectionCheck(const clsServer* server) : server_(server)
{
    if (!server)
        return;
    for (const auto& f : server->serverUserConnectionFilters) {
        if (f->filterType == QLatin1String("G")) {
            groups_.push_back(f);
            continue;
        }
        if (f->filterType != QLatin1String("I"))
            continue;
        const qsizetype dash = f->filterFilter.indexOf(QLatin1Char('-'));
        const QString lowText = dash < 0 ? f->filterFilter : f->filterFilter.left(dash);
        const QString highText = dash < 0 ? f->filterFilter : f->filterFilter.mid(dash + 1);
        const double low = ValueOfIP(lowText);
        const double high = ValueOfIP(highText);
        // A filter with an end that does not give a positive value is left out here, yet it still
        // counts in serverUserConnectionFilters. An administrator whose only filter is such a one
        // is therefore refused every session, not treated as unfiltered.
        if (low > 0 && high > 0)
            ranges_.push_back({low, high, f});
    }
}

// The filter that decides for a session: the narrowest address range holding its address (the
// first of equally narrow ones), else the first device-group filter naming its group.
std::shared_ptr<clsFilter> ConnectionCheck::decidingFilter(const clsConnection& session) const
{
    // Start value for the search. Since each stored range begins above 0, one that ends at or
    // below this address is narrower than it and can be chosen.
    static const double widest = ValueOfIP(QStringLiteral("255.255.255.255"));
    double best = widest;
    const Range* chosen = nullptr;
    if (!ranges_.empty()) {
        const double address = ValueOfIP(session.IPAddress);
        for (const Range& r : ranges_) {
            if (address > 0 && r.low <= address && address <= r.high && r.high - r.low < best) {
                best = r.high - r.low;
                chosen = &r;
            }
        }
    }
    if (chosen)
        return chosen->filter;
    // Reached only when no range holds the address, so a range beats a group filter wherever it
    // stands in the list. The group name must match exactly, including case.
    for (const auto& f : groups_) {
        if (f->filterFilter == session.deviceGroup)
            return f;
    }
    return nullptr;
}

// Right 0 means seeing the session here, not the server-log right that has the same number in the
// flag strings.
bool ConnectionCheck::allows(const clsConnection& session, int right) const
{
    if (!server_)
        return false;
    const clsServer& server = *server_;
    if (!server.serverAuthenticated)
        return false;
    if (!server.serverAdminAvailable) {
        if (right == RIGHT_CONN_VIEW_LOGS)
            return UserAdmin_IsAllowedOn(server, RIGHT_CONN_VIEW_LOGS);
        // On such a server, the other session rights are granted without asking the access mode;
        // only seeing the session depends on it.
        if (right != 0)
            return true;
        if (server.serverAccessMode == 1 || server.serverAccessMode == 2)
            return true;
        // In the remaining access modes, a session is visible only if its address passes the local
        // subnet test.
        return isClientIPinLocalSubnet(session.IPAddress);
    }
    if (server.serverUserAdminType == QLatin1String("A"))
        return true;
    // Without filters every session is visible, and the user's Access flag is not consulted at
    // this point. Other rights follow the user's and group's flags.
    if (server.serverUserConnectionFilters.Count() == 0)
        return right == 0 ? true : userOrGroupAllows(server, right);
    // With filters, the deciding filter's flags replace those of the user and group entirely. A
    // session that no filter covers is refused, with no return to the user's own flags.
    const std::shared_ptr<clsFilter> filter = decidingFilter(session);
    if (!filter)
        return false;
    // Right 0 is mapped to RIGHT_CONN_ACCESS, because index 0 of a flag string belongs to the
    // server logs.
    return flagAt(filter->filterFlags, right == 0 ? RIGHT_CONN_ACCESS : right) == u'Y';
}

bool UserAdmin_IsAllowedConnectionOn(const clsServer& server, const clsConnection& session, int right)
{
    // Sorts the filters anew on each call; a loop over many sessions should keep one
    // ConnectionCheck instead.
    return ConnectionCheck(&server).allows(session, right);
}

bool UserAdmin_IsAllowed(int right)
{
    return currentServer && UserAdmin_IsAllowedOn(*currentServer, right);
}

bool UserAdmin_IsAllowedConnection(const clsConnection& session, int right)
{
    return currentServer && UserAdmin_IsAllowedConnectionOn(*currentServer, session, right);
}

} // namespace qv::admin
