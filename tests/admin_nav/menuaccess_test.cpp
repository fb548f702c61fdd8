// Which Manage and Logs entries the current server and its administrator get, and how the main
// window's menus take them.

#include "fixture.h"

#include "admin/core/globals.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/shell/menuaccess.h"
#include "admin/shell/ui/adminviews.h"
#include "admin/shell/ui/frmadmin.h"

#include <QAction>
#include <QMenu>
#include <QSet>

#include <optional>

namespace qv::admin::test {
namespace {

using Opt = std::optional<bool>;
// An empty optional, meaning that the access list leaves this property of the entry alone. That is
// a different result from false, which hides or disables the entry.
const Opt keep;

// Builds the input for menuAccess() without a server or a window, so that build, log-on state,
// user administration and rights can each be varied alone.
MenuAccessInput input(int build, bool loggedOn, bool userAdmin, std::optional<QSet<int>> rights)
{
    MenuAccessInput in;
    in.build = build;
    in.loggedOn = loggedOn;
    in.userAdmin = userAdmin;
    // The rights are captured by value because the callback outlives this call. An empty set is
    // the opposite of nullopt: it contains nothing, so every right is refused.
    in.allowed = [rights](int right) { return !rights || rights->contains(right); };   // nullopt: every right
    return in;
}

// Returns a pointer into the caller's list, so the list has to stay alive and unchanged while the
// result is used; the callers keep it in a named local for that reason. The first entry with the
// name wins, and a name that is not there gives null.
const MenuItemAccess* find(const QList<MenuItemAccess>& items, const char* name)
{
    for (const MenuItemAccess& i : items) {
        if (i.name == QLatin1String(name))
            return &i;
    }
    return nullptr;
}

// Turns the three states into words, so a failed comparison prints for example "unchanged" against
// "false". Comparing the words also keeps an empty optional distinct from a false one.
std::string show(const Opt& o)
{
    return o ? (*o ? "true" : "false") : "unchanged";
}

// One entry with both of its expected properties. Each is compared, so keep is a real expectation
// that the property is unset and not a way to skip the check.
struct Expect {
    const char* item;
    Opt visible;
    Opt enabled;
};
// One input with the entries that matter for it. Entries that are not listed are not looked at, so
// a new menu entry does not disturb the existing cases.
struct Case {
    const char* what;
    MenuAccessInput in;
    QList<Expect> expect;
};

// Gives the empty optional a readable name in the table below, where it stands beside QSet<int>{},
// which grants nothing.
const std::nullopt_t allRights = std::nullopt;

// Calls menuAccess() on plain input and compares chosen entries. Visibility and enabling are
// checked apart because they follow different rules: at build 128 mnuConnectionsBySubnet is hidden
// and yet enabled, since the build decides the one and the right decides the other.
TEST(MenuAccess, ByBuildLogOnAndUserAdministration)
{
    // Build limits are tested on both sides where they matter, such as 128 and 129, 156 and 157,
    // or 206 and 207. With build 143 and only RIGHT_USAGE_VIEW, the usage menu is shown, but its
    // user id list is hidden until 146 although already enabled. Below 143 most of the usage
    // entries must come back as keep, while mnuUsageTrackingByUserID is still enabled by its
    // right. The two password entries take turns: user administration shows mnuFileChgUserPW and
    // hides mnuFileChgPW, and without it the reverse holds.
    const QList<Case> cases = {
        {"build 128 hides the group views of the sessions", input(128, true, false, allRights),
         {{"mnuConnectionsAllConnections", true, true}, {"mnuConnectionsBySubnet", false, true},
          {"mnuConnectionsByDeviceType", false, true}, {"mnuConnectionsByDeviceGroup", false, true}}},
        {"build 129 shows them", input(129, true, false, allRights),
         {{"mnuConnectionsBySubnet", true, true}, {"mnuConnectionsByDeviceType", true, true},
          {"mnuConnectionsByDeviceGroup", true, true}}},
        {"before log-on the heads are disabled whatever the rights", input(150, false, false, allRights),
         {{"mnuConnections", true, false}, {"mnuEmulationSettings", true, false},
          {"mnuClientConfiguration", true, false}, {"mnuUsageTracking", true, false},
          {"mnuServerConfiguration", true, false}, {"mnuConfigureHosts", true, true}}},
        {"after log-on they are enabled", input(150, true, false, QSet<int>{}),
         {{"mnuConnections", true, true}, {"mnuEmulationSettings", true, true},
          {"mnuClientConfiguration", true, true}, {"mnuUsageTracking", true, true},
          {"mnuServerConfiguration", true, true}}},
        {"user administration, not logged on", input(150, false, true, allRights),
         {{"mnuFileChgPW", false, false}, {"mnuFileChgUserPW", true, false}}},
        {"user administration, logged on", input(150, true, true, allRights),
         {{"mnuFileChgPW", false, false}, {"mnuFileChgUserPW", true, true}}},
        {"user administration without the password right", input(150, true, true, QSet<int>{}),
         {{"mnuFileChgUserPW", true, false}}},
        {"server passwords without user administration", input(150, false, false, QSet<int>{RIGHT_USER_CHANGE_PASSWORD}),
         {{"mnuFileChgPW", true, true}, {"mnuFileChgUserPW", false, false}}},
        {"analytics settings right alone on build 149", input(149, true, false, QSet<int>{RIGHT_TAMSEL_SETTINGS}),
         {{"mnuTamselTechPreview", true, keep}, {"mnuTamselTechPreviewLaunch", keep, false},
          {"mnuTamselTechPreviewChangeSettings", keep, true}}},
        {"analytics view right alone on build 149", input(149, true, false, QSet<int>{RIGHT_TAMSEL_VIEW}),
         {{"mnuTamselTechPreview", true, keep}, {"mnuTamselTechPreviewLaunch", keep, true},
          {"mnuTamselTechPreviewChangeSettings", keep, false}}},
        {"analytics menu hidden below 149 keeps its entries", input(148, true, false, allRights),
         {{"mnuTamselTechPreview", false, keep}, {"mnuTamselTechPreviewLaunch", keep, keep},
          {"mnuTamselTechPreviewChangeSettings", keep, keep}}},
        {"analytics menu hidden without either right", input(200, true, false, QSet<int>{}),
         {{"mnuTamselTechPreview", false, keep}, {"mnuTamselTechPreviewLaunch", keep, keep}}},
        {"usage tracking below 143 keeps its entries", input(142, true, false, allRights),
         {{"mnuUsageTracking", false, true}, {"mnuUsageTrackingByCountry", keep, keep},
          {"mnuUsageTrackingChangeSettings", keep, keep}, {"mnuUsageTrackingByUserID", keep, true}}},
        {"usage tracking from 143, user id list from 146", input(143, true, false, QSet<int>{RIGHT_USAGE_VIEW}),
         {{"mnuUsageTracking", true, true}, {"mnuUsageTrackingByCountry", keep, true},
          {"mnuUsageTrackingByDivision", keep, true}, {"mnuUsageTrackingByLocation", keep, true},
          {"mnuUsageTrackingAllDevices", keep, true}, {"mnuUsageTrackingChangeSettings", keep, true},
          {"mnuUsageTrackingByUserID", false, true}}},
        {"usage tracking without its right", input(146, true, false, QSet<int>{}),
         {{"mnuUsageTrackingByCountry", keep, false}, {"mnuUsageTrackingByUserID", true, false}}},
        {"tile collections from 157", input(156, true, false, allRights), {{"mnuConfigureBrioPanels", false, true}}},
        {"tile collections at 157", input(157, true, false, allRights), {{"mnuConfigureBrioPanels", true, true}}},
        {"analytics agent below 207", input(206, true, false, allRights),
         {{"mnuTamselAgent", false, true}, {"mnuLogsViewTamselAgent", false, keep}}},
        {"analytics agent at 207", input(207, true, false, allRights),
         {{"mnuTamselAgent", true, true}, {"mnuLogsViewTamselAgent", true, keep}}},
        {"administrator management needs 138 and user administration", input(137, true, true, allRights),
         {{"mnuAdminUsers", false, false}, {"mnuAdminListUsers", keep, true}}},
        {"administrator management at 138", input(138, true, true, allRights), {{"mnuAdminUsers", true, true}}},
        {"administrator management without user administration", input(200, true, false, allRights),
         {{"mnuAdminUsers", false, false}}},
        {"logs menu follows the logs right", input(150, true, false, QSet<int>{}), {{"mnuLogs", false, keep}}},
        {"logs menu with the logs right", input(150, true, false, QSet<int>{RIGHT_SERVER_LOGS_VIEW}),
         {{"mnuLogs", true, keep}}},
    };
    for (const Case& c : cases) {
        // The list is held in a local because find() returns pointers into it.
        const QList<MenuItemAccess> items = menuAccess(c.in);
        for (const Expect& e : c.expect) {
            const MenuItemAccess* got = find(items, e.item);
            // A missing name has to stop the test here, since the next lines dereference the
            // pointer. The property checks below only record a failure, so one run can report
            // several wrong entries.
            ASSERT_NE(got, nullptr) << c.what << ": " << e.item;
            EXPECT_EQ(show(got->visible), show(e.visible)) << c.what << ": " << e.item << " shown";
            EXPECT_EQ(show(got->enabled), show(e.enabled)) << c.what << ": " << e.item << " enabled";
        }
    }
}

// Ties each entry to a single right by granting that right alone and then none. Build, log-on and
// user administration stay fixed at values that satisfy the other conditions, so the right is the
// only thing that changes between the two results.
TEST(MenuAccess, EachEntryIsEnabledByItsOwnRight)
{
    // Several entries share a right, for example mnuTamselAgent and mnuFileSettings. An entry that
    // gets a right of its own needs its row changed here.
    const struct {
        const char* item;
        int right;
    } rows[] = {
        {"mnuConnectionsAllConnections", RIGHT_CONN_ACCESS}, {"mnuConnectionsBySubnet", RIGHT_CONN_ACCESS},
        {"mnuConnectionsByDeviceType", RIGHT_CONN_ACCESS}, {"mnuConnectionsByDeviceGroup", RIGHT_CONN_ACCESS},
        {"mnuConfigureHosts", RIGHT_HOSTS_VIEW}, {"mnuConfigureDevices", RIGHT_DEVGROUPS_VIEW},
        {"mnuConfigureKeyboards", RIGHT_KEYMAPS_VIEW}, {"mnuConfigureSpots", RIGHT_TAPSPOTS_VIEW},
        {"mnuConfigureBrioPanels", RIGHT_BRIOPANELS_VIEW}, {"mnuSessionPartners", RIGHT_PARTNERS_VIEW},
        {"mnuConfigureSettings", RIGHT_CLIENTSETTINGS_VIEW}, {"mnuConfigureSoftware", RIGHT_DEPLOY_VIEW},
        {"mnuMarrowcall", RIGHT_MARROWCALL_VIEW}, {"mnuMarrowset", RIGHT_MARROWSET_VIEW},
        {"mnuUsageTrackingByCountry", RIGHT_USAGE_VIEW}, {"mnuUsageTrackingByDivision", RIGHT_USAGE_VIEW},
        {"mnuUsageTrackingByLocation", RIGHT_USAGE_VIEW}, {"mnuUsageTrackingAllDevices", RIGHT_USAGE_VIEW},
        {"mnuUsageTrackingChangeSettings", RIGHT_USAGE_VIEW}, {"mnuUsageTrackingByUserID", RIGHT_USAGE_VIEW},
        {"mnuAdminListUsers", RIGHT_ADMIN_USERS_VIEW}, {"mnuAdminListGroups", RIGHT_ADMIN_GROUPS_VIEW},
        {"mnuAdminChangeSettings", RIGHT_ADMIN_SETTINGS_VIEW}, {"mnuAlerts", RIGHT_ALERTS_VIEW},
        {"mnuTamselAgent", RIGHT_SERVER_SETTINGS_VIEW}, {"mnuFileSettings", RIGHT_SERVER_SETTINGS_VIEW},
        {"mnuServerTerminate", RIGHT_SERVER_TERMINATE},
    };
    for (const auto& r : rows) {
        // Build 210 lies above the highest limit in the table of the previous test, 207, so no
        // entry is left out for its build. With only r.right in the set, an entry that depends on
        // some other right comes back disabled and fails.
        const QList<MenuItemAccess> granted = menuAccess(input(210, true, true, QSet<int>{r.right}));
        const QList<MenuItemAccess> refused = menuAccess(input(210, true, true, QSet<int>{}));
        const MenuItemAccess* with = find(granted, r.item);
        const MenuItemAccess* without = find(refused, r.item);
        // Both lookups are checked before either pointer is used.
        ASSERT_TRUE(with && without) << r.item;
        EXPECT_EQ(show(with->enabled), "true") << r.item;
        // The refused entry must say "false" and not "unchanged"; otherwise a menu entry enabled
        // for one server would stay enabled after a switch to a server that refuses the right.
        EXPECT_EQ(show(without->enabled), "false") << r.item;
    }
}

// --- on the main window -------------------------------------------------------------------------

using MainWindowMenus = NavFixture;

// Searches the window's whole object tree by object name and gives null when nothing matches. A
// submenu's own action is found this way too, under the same name as its QMenu; the type given to
// findChild tells the two apart.
QAction* action(FrmAdmin* w, const char* name)
{
    return w->findChild<QAction*>(QString::fromLatin1(name));
}

// Pins both the object names and the captions, since setMenuAccess() and these tests rely on the
// names. The ampersands are part of the comparison, so moving a keyboard mnemonic also needs a
// change here.
TEST_F(MainWindowMenus, NamedEntriesCarryTheirCaptions)
{
    const struct {
        const char* name;
        const char* caption;
    } rows[] = {
        {"mnuLogs", "&Logs"}, {"mnuConnections", "&Connections"}, {"mnuConnectionsAllConnections", "&All Connections"},
        {"mnuConnectionsBySubnet", "by &Subnet"}, {"mnuConnectionsByDeviceType", "by Device &Type"},
        {"mnuConnectionsByDeviceGroup", "by Device &Group"}, {"mnuEmulationSettings", "&Emulation Settings"},
        {"mnuConfigureHosts", "Telnet &Host Groups"}, {"mnuConfigureDevices", "&Device Groups"},
        {"mnuConfigureKeyboards", "&Keyboard Maps"}, {"mnuConfigureSpots", "&Tap Spot Collections"},
        {"mnuConfigureBrioPanels", "&BrioPanel Collections"}, {"mnuSessionPartners", "Session &Partnerships"},
        {"mnuClientConfiguration", "C&lient Configuration"}, {"mnuConfigureSettings", "Cli&ent Settings"},
        {"mnuConfigureSoftware", "Clie&nt Deployment"}, {"mnuMarrowcall", "Marrow&call Profiles"},
        {"mnuMarrowset", "&Marrowset Profiles"}, {"mnuUsageTracking", "&Usage Tracking"},
        {"mnuUsageTrackingByCountry", "by &Country"}, {"mnuUsageTrackingByDivision", "by &Division"},
        {"mnuUsageTrackingByLocation", "by &Location"}, {"mnuUsageTrackingAllDevices", "&All Devices"},
        {"mnuUsageTrackingChangeSettings", "C&hange Settings"}, {"mnuUsageTrackingByUserID", "by &UserID"},
        {"mnuTamselTechPreview", "Quorvantis Tamsel Tech Preview"}, {"mnuTamselTechPreviewLaunch", "&Launch"},
        {"mnuTamselTechPreviewChangeSettings", "&Change Settings"}, {"mnuAdminUsers", "Administrat&or Management"},
        {"mnuAdminListUsers", "List &Users"}, {"mnuAdminListGroups", "List &Groups"},
        {"mnuAdminChangeSettings", "&Change Settings"}, {"mnuServerConfiguration", "&Server Configuration"},
        {"mnuAlerts", "Server &Alerts"}, {"mnuTamselAgent", "&Quorvantis Tamsel Agent"},
        {"mnuFileSettings", "Ser&ver Settings"}, {"mnuServerTerminate", "Te&rminate Server"},
        {"mnuLogsViewTamselAgent", "Quorvantis Tamsel &Agent"}, {"mnuFileChgPW", "Chan&ge Password"},
        {"mnuFileChgUserPW", "Chan&ge Password"},
    };
    for (const auto& r : rows) {
        // The action is looked up even for entries that open a submenu, because the caption
        // belongs to the menu's action.
        QAction* a = action(window, r.name);
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_EQ(a->text(), QString::fromLatin1(r.caption)) << r.name;
    }
    // The three server passwords hang under their Change Password menu.
    QMenu* chg = window->findChild<QMenu*>(QStringLiteral("mnuFileChgPW"));
    // Has to hold before the action count is read through the pointer.
    ASSERT_NE(chg, nullptr);
    // Counts every action in the menu, so an added separator would change the number as well.
    EXPECT_EQ(chg->actions().size(), 3);
}

// Runs setMenuAccess() twice on one window, first for a restricted server and then for a more open
// one. The second pass shows that entries are also shown and enabled again, and that an entry
// allowed before is taken away.
TEST_F(MainWindowMenus, AppliedToTheCurrentServerAndItsRights)
{
    // Build 128 is one below the limit for the group views and also below 143, where the usage
    // entries start to be handled.
    serverA->serverBuild = 128;
    serverA->serverAuthenticated = false;
    // Plays the part of userAdmin from the tests above: the user password entry is shown and the
    // server password menu is hidden.
    serverA->serverAdminAvailable = true;
    // Only the host groups right is granted, so mnuConfigureHosts is enabled while its neighbour
    // mnuConfigureDevices is not, and the logs menu disappears.
    setRightsCheck([](int right) { return right == RIGHT_HOSTS_VIEW; });
    // Disabled beforehand so that the entry has a known state. The first pass must leave it
    // disabled, and the second, at build 150 with the usage right, must enable it.
    action(window, "mnuUsageTrackingByCountry")->setEnabled(false);
    window->setMenuAccess();
    EXPECT_FALSE(action(window, "mnuConnectionsBySubnet")->isVisible());
    EXPECT_TRUE(action(window, "mnuConnectionsAllConnections")->isVisible());
    EXPECT_FALSE(action(window, "mnuConnections")->isEnabled());   // a menu's own action
    EXPECT_TRUE(action(window, "mnuConfigureHosts")->isEnabled());
    EXPECT_FALSE(action(window, "mnuConfigureDevices")->isEnabled());
    EXPECT_FALSE(action(window, "mnuLogs")->isVisible());
    EXPECT_FALSE(action(window, "mnuFileChgPW")->isVisible());
    EXPECT_TRUE(action(window, "mnuFileChgUserPW")->isVisible());
    // Shown because of user administration, but disabled: the server is not logged on and the
    // rights check refuses the password right.
    EXPECT_FALSE(action(window, "mnuFileChgUserPW")->isEnabled());
    EXPECT_FALSE(action(window, "mnuUsageTrackingByCountry")->isEnabled());   // left as it was below 143

    // The same server object is changed in place. The new build, log-on state and rights check are
    // all set before setMenuAccess() runs again, because that call brings the menus up to date
    // with them.
    serverA->serverBuild = 150;
    serverA->serverAuthenticated = true;
    setRightsCheck([](int right) { return right == RIGHT_USAGE_VIEW || right == RIGHT_SERVER_LOGS_VIEW; });
    window->setMenuAccess();
    EXPECT_TRUE(action(window, "mnuConnectionsBySubnet")->isVisible());
    EXPECT_TRUE(action(window, "mnuConnections")->isEnabled());
    // This entry was enabled by the first pass. It goes off now because the new rights check no
    // longer grants RIGHT_HOSTS_VIEW.
    EXPECT_FALSE(action(window, "mnuConfigureHosts")->isEnabled());
    EXPECT_TRUE(action(window, "mnuUsageTrackingByCountry")->isEnabled());
    EXPECT_TRUE(action(window, "mnuLogs")->isVisible());
}

} // namespace
} // namespace qv::admin::test
