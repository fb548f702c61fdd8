// The context menus' rules: which menu a right-click opens and what its entries show, by view,
// rights, build and selection; the opening rules of the Servers, Logs and session menus; and
// the sort rules of a header click.

#include "admin/core/rights.h"
#include "admin/shell/popups.h"

#include <QSet>
#include <gtest/gtest.h>

namespace qv::admin {
namespace {

// Builds the rights test the popup rules call. The set is captured by value because the
// initializer list's array is gone once this call returns, while the function lives on inside a
// ListFacts. A right not listed answers false.
std::function<bool(int)> rights(std::initializer_list<int> granted)
{
    const QSet<int> set(granted);
    return [set](int r) { return set.contains(r); };
}

// Base facts for a case: logged on, three rows, and no call to selected(), so no selection set
// here. Build 150 lies past the 140 and 149 limits tried below, so a case that names no build is
// not held back by them. Without a rights argument, allowed is an empty std::function, not one
// that answers false. Calling it would throw std::bad_function_call, so a rule has to test it
// before asking for a right.
ListFacts facts(const char* view, std::function<bool(int)> allowed = {}, int build = 150)
{
    ListFacts f;
    f.view = QString::fromLatin1(view);
    f.build = build;
    f.loggedOn = true;
    f.allowed = std::move(allowed);
    f.rowCount = 3;
    return f;
}

// Takes the facts by value, so the caller's set stays unchanged and calls can be nested around
// facts(). A count above one still carries a single text, that of one row.
ListFacts selected(ListFacts f, const char* text, int count = 1)
{
    f.hasSelection = true;
    f.selectedCount = count;
    f.selectedText = QString::fromLatin1(text);
    return f;
}

// "v" visible, "h" hidden, "e" enabled, "d" disabled, "-" not set; a caption follows ":".
std::string state(const QList<EntryState>& entries, const char* name)
{
    const EntryState* e = findEntry(entries, QString::fromLatin1(name));
    // An entry the rules do not mention gives "absent", which differs from "--", an entry that is
    // listed but has neither visibility nor enabling set.
    if (!e)
        return "absent";
    std::string s;
    // The outer test asks whether the rule set a value at all, the inner one reads it. So "h"
    // means hidden by the rule, while "-" leaves the menu's own setting alone.
    s += e->visible ? (*e->visible ? "v" : "h") : "-";
    s += e->enabled ? (*e->enabled ? "e" : "d") : "-";
    if (e->caption)
        s += ":" + e->caption->toStdString();
    // The string is compared whole, so an expected "vd" also demands that no caption was set.
    // Visible, enabled and renamed to Compare reads "ve:&Compare".
    return s;
}

// An empty menu name means that the right-click opens nothing. Checks only the menu chosen; the
// entries are checked in the next test.
TEST(ListPopup, MenuByViewRightsBuildAndSelection)
{
    struct Case {
        const char* what;
        ListFacts facts;
        const char* menu;
    };
    // Differs from the plain server list in the row count alone: with three rows a click on empty
    // space opens mnuServers, with none it opens nothing.
    ListFacts emptyServers = facts("servers");
    emptyServers.rowCount = 0;
    // Same row as in the mnuManage case, but logged off, which must bring back mnuServers.
    ListFacts notLoggedOn = selected(facts("servers"), "Alpha");
    notLoggedOn.loggedOn = false;
    // Limits are tried from both sides. Host groups without rights open popHosts at build 140 but
    // nothing at 139, where the delete right alone brings the menu back. Tap spots with the add
    // right open nothing at 148 and popDevices at 149. The user list opens its menu for one
    // selected row but not for two.
    const QList<Case> cases = {
        {"server list, empty space", facts("servers"), "mnuServers"},
        {"server list, row, logged on", selected(facts("servers"), "Alpha"), "mnuManage"},
        {"server list, row, not logged on", notLoggedOn, "mnuServers"},
        {"server list without rows", emptyServers, ""},
        {"sessions, nothing selected", facts("connections"), "popConnections"},
        {"sessions, a row", selected(facts("connections"), "00042"), "popConnection"},
        {"host groups from 140 without rights", facts("hosts", {}, 140), "popHosts"},
        {"host groups before 140 without rights", facts("hosts", {}, 139), ""},
        {"host groups before 140 with delete", facts("hosts", rights({RIGHT_HOSTS_DELETE}), 139), "popHosts"},
        {"tap spots before 149", facts("tapspots", rights({RIGHT_TAPSPOTS_ADD}), 148), ""},
        {"tap spots from 149", facts("tapspots", rights({RIGHT_TAPSPOTS_ADD}), 149), "popDevices"},
        {"device groups without rights", facts("devices", rights({RIGHT_DEVGROUPS_VIEW})), ""},
        {"analytics settings", facts("tamsel_settings", rights({RIGHT_TAMSEL_SETTINGS})), "popHosts"},
        {"user list, one selected", selected(facts("tracked_userid"), "jdoe"), "popManaged"},
        {"user list, two selected", selected(facts("tracked_userid"), "jdoe", 2), ""},
        {"statistics", facts("statistics"), "popManaged"},
        {"subnets, nothing selected", facts("groups_subnet"), ""},
        {"subnets, a row", selected(facts("group_subnets"), "10.0.0"), "popSubnet"},
        {"administration view", facts("manage", rights({RIGHT_HOSTS_ADD})), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listPopup(c.facts).menu.toStdString(), c.menu) << c.what;
}

// Checks one named entry per case, in the notation of state(). The entries are read without
// looking at the menu: popManagedExport is expected visible even for the "manage" view.
TEST(ListPopup, EntryStates)
{
    struct Case {
        const char* what;
        ListFacts facts;
        const char* entry;
        std::string expected;
    };
    const auto allHosts = rights({RIGHT_HOSTS_ADD, RIGHT_HOSTS_EDIT, RIGHT_HOSTS_DELETE});
    const auto keymaps = rights({RIGHT_KEYMAPS_ADD, RIGHT_KEYMAPS_EDIT});
    const auto spots = rights({RIGHT_TAPSPOTS_ADD, RIGHT_TAPSPOTS_DELETE});
    const auto users = rights({RIGHT_ADMIN_USERS_EDIT, RIGHT_ADMIN_USERS_DELETE, RIGHT_ADMIN_USERS_STATUS});
    // Holds the edit, delete and status rights, so the disabled Edit and Delete entries come from
    // the account itself and not from a missing right.
    ListFacts builtIn = selected(facts("administrator_users", users), "admin");
    builtIn.selectedType = QStringLiteral("Administrator");
    // Status and accountActive are separate facts. Expired but still active turns popAdminExpire
    // into an enabled Disable; the copy below clears only accountActive, and the same entry must
    // then read Set to Expired, disabled.
    ListFacts expiredActive = selected(facts("administrator_users", users), "jdoe");
    expiredActive.selectedType = QStringLiteral("User");
    expiredActive.selectedStatus = QStringLiteral("Expired");
    expiredActive.accountActive = true;
    ListFacts expiredInactive = expiredActive;
    expiredInactive.accountActive = false;
    // Copied from expiredActive, so the account stays active and only the status text changes.
    // Here Disable is expected on popAdminActivate instead of popAdminExpire.
    ListFacts enabledUser = expiredActive;
    enabledUser.selectedStatus = QStringLiteral("Enabled");
    // Paste needs a copied group as well as a right; this case has the flag set and only the add
    // right granted.
    ListFacts pasteHeld = selected(facts("devices", rights({RIGHT_DEVGROUPS_ADD})), "Group");
    pasteHeld.deviceGroupCopied = true;
    // The session list remembers which list it was opened from. Coming from tracked_userid, its
    // View entry must be hidden.
    ListFacts sessionFromUsers = selected(facts("session"), "s1");
    sessionFromUsers.lastListType = QStringLiteral("tracked_userid");

    // The keyboard rows show one entry changing with the count: two selected maps make Copy an
    // enabled Compare, three turn it back into Copy, but disabled.
    const QList<Case> cases = {
        {"no host-group rights from 140: only screen maps", facts("hosts", {}, 140), "popHostManageScreenMaps",
         "v-:&Manage Screen Maps"},
        {"no host-group rights: Add hidden", facts("hosts", {}, 140), "popHostGroupAdd", "h-:&Add"},
        {"host group Default cannot go", selected(facts("hosts", allHosts), "Default"), "popHostGroupDelete", "vd"},
        {"another host group can", selected(facts("hosts", allHosts), "Main"), "popHostGroupDelete", "ve"},
        {"client settings: search", facts("device_settings", rights({RIGHT_CLIENTSETTINGS_ADD})),
         "popHostManageScreenMaps", "v-:&Search Settings"},
        {"recipient row deletable", selected(facts("tamsel_settings", rights({RIGHT_TAMSEL_SETTINGS})),
                                             "Tamsel Alert Recipient"),
         "popHostGroupDelete", "ve"},
        {"recipient row not editable", selected(facts("tamsel_settings", rights({RIGHT_TAMSEL_SETTINGS})),
                                                "Tamsel Alert Recipient"),
         "popHostGroupEdit", "vd"},
        {"default tap spots stay", selected(facts("tapspots", spots, 150), "Default Tap Spots for VT"),
         "popDeviceDelete", "vd"},
        {"tile edit reads Design", selected(facts("briopanels", rights({RIGHT_BRIOPANELS_EDIT})), "Tiles"),
         "popDeviceEdit", "ve:D&esign"},
        {"paste while a group is held", pasteHeld, "popDevicePaste", "ve"},
        {"two keyboard maps: compare", selected(facts("keyboards", keymaps), "k1", 2), "popKeyboardCopy",
         "ve:&Compare"},
        {"three keyboard maps: no copy", selected(facts("keyboards", keymaps), "k1", 3), "popKeyboardCopy",
         "vd:&Copy"},
        {"three keyboard maps: no edit", selected(facts("keyboards", keymaps), "k1", 3), "popKeyboardEdit", "vd"},
        {"max transfers always enabled", facts("deployment", rights({RIGHT_DEPLOY_EDIT})),
         "popDeploySetMaxTransfers", "ve"},
        {"built-in administrator not deletable", builtIn, "popAdminDelete", "vd"},
        {"built-in administrator not editable", builtIn, "popAdminEdit", "vd"},
        {"expired and active: disable", expiredActive, "popAdminExpire", "ve:Disab&le"},
        {"expired and inactive: nothing", expiredInactive, "popAdminExpire", "vd:Set to E&xpired"},
        {"enabled user: Disable", enabledUser, "popAdminActivate", "ve:Disab&le"},
        {"sessions without console right", facts("connections"), "popConnectionsConsoleSession", "h-"},
        {"session list from a user: no View", sessionFromUsers, "popManagedView", "h-"},
        {"export entry on every right-click", facts("manage"), "popManagedExport", "v-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(state(listPopup(c.facts).entries, c.entry), c.expected) << c.what;
}

TEST(TreePopup, MenuOnlyForTheViewShownOfTheCurrentServer)
{
    // Grants host, device group and tap spot rights together, so an empty menu in the table comes
    // from the key, the view or the build.
    const auto allHosts = rights({RIGHT_HOSTS_ADD, RIGHT_HOSTS_EDIT, RIGHT_HOSTS_DELETE, RIGHT_DEVGROUPS_ADD,
                                  RIGHT_TAPSPOTS_ADD});
    struct Case {
        const char* what;
        const char* key;
        const char* view;
        int build;
        const char* menu;
    };
    const QList<Case> cases = {
        {"root", "root", "devices", 150, "mnuServers"},
        {"server node", "IP-10.0.0.2", "devices", 150, "mnuServers"},
        {"host node while device groups show", "telnet_hosts:IP-10.0.0.1", "devices", 150, ""},
        {"host node while hosts show", "telnet_hosts:IP-10.0.0.1", "hosts", 150, "popHosts"},
        {"another server's node", "telnet_hosts:IP-10.0.0.2", "hosts", 150, ""},
        {"tap spots node: the host menu", "tap_spots:IP-10.0.0.1", "tapspots", 150, "popHosts"},
        {"tap spots before 149", "tap_spots:IP-10.0.0.1", "tapspots", 148, ""},
        {"connections node on a group list", "connections:IP-10.0.0.1", "groups_subnet", 150, "popConnections"},
        {"unknown key word", "nothing:IP-10.0.0.1", "hosts", 150, ""},
    };
    for (const Case& c : cases) {
        ListFacts f = facts(c.view, allHosts, c.build);
        EXPECT_EQ(treePopup(QString::fromLatin1(c.key), QStringLiteral("10.0.0.1"), f).menu.toStdString(), c.menu)
            << c.what;
    }
    // Host groups from the tree need a right even from build 140, and the separator follows the build.
    EXPECT_EQ(treePopup(QStringLiteral("telnet_hosts:IP-10.0.0.1"), QStringLiteral("10.0.0.1"), facts("hosts", {}, 150))
                  .menu,
              QString());
    EXPECT_EQ(state(treePopup(QStringLiteral("telnet_hosts:IP-10.0.0.1"), QStringLiteral("10.0.0.1"),
                              facts("hosts", rights({RIGHT_HOSTS_ADD}), 139))
                        .entries,
                    "popHostSep1"),
              "h-");
    // On a group list the connections menu cannot print or export.
    const PopupChoice groups = treePopup(QStringLiteral("connections:IP-10.0.0.1"), QStringLiteral("10.0.0.1"),
                                         facts("groups_devicetype"));
    // Disabled but still visible: the entries are greyed and not taken out of the menu.
    EXPECT_EQ(state(groups.entries, "popConnectionsPrintList"), "vd");
    EXPECT_EQ(state(groups.entries, "popConnectionsExportList"), "vd");
    // The tree's user menu expires a disabled user; an expired one not.
    ListFacts disabled = selected(facts("administrator_users", rights({RIGHT_ADMIN_USERS_STATUS})), "jdoe");
    disabled.selectedStatus = QStringLiteral("Disabled");
    EXPECT_EQ(state(treePopup(QStringLiteral("list_users:IP-10.0.0.1"), QStringLiteral("10.0.0.1"), disabled).entries,
                    "popAdminExpire"),
              "ve:Set to E&xpired");
    // Only the status differs from the check above, so the change from enabled to disabled comes
    // from it alone.
    disabled.selectedStatus = QStringLiteral("Expired");
    EXPECT_EQ(state(treePopup(QStringLiteral("list_users:IP-10.0.0.1"), QStringLiteral("10.0.0.1"), disabled).entries,
                    "popAdminExpire"),
              "vd:Set to E&xpired");
}

// Log Off works from build 128 and is captioned by the log-on state, but at 127 it reads Log On
// and is disabled even when logged on. Files needs a log-on and both rights: each right alone
// leaves it disabled at build 150.
TEST(OpeningRules, ServersMenu)
{
    struct Case {
        int build;
        bool loggedOn;
        std::function<bool(int)> allowed;
        const char* logOff;
        const char* files;
    };
    const auto both = rights({RIGHT_SERVER_SETTINGS_EDIT, RIGHT_SERVER_IMPORT_EXPORT});
    const QList<Case> cases = {
        {127, true, both, "-d:&Log On", "-d"},
        {128, false, both, "-e:&Log On", "-d"},
        {150, true, both, "-e:&Log Off", "-e"},
        {150, true, rights({RIGHT_SERVER_SETTINGS_EDIT}), "-e:&Log Off", "-d"},
        {150, true, rights({RIGHT_SERVER_IMPORT_EXPORT}), "-e:&Log Off", "-d"},
    };
    for (const Case& c : cases) {
        const QList<EntryState> s = serversMenuOpening(c.build, c.loggedOn, c.allowed);
        EXPECT_EQ(state(s, "mnuServerLogOff"), c.logOff) << c.build << c.loggedOn;
        EXPECT_EQ(state(s, "mnuServerFiles"), c.files) << c.build << c.loggedOn;
    }
}

// Each pair of builds straddles a limit: 135 and 136 for the DMDB log, 206 and 207 for the Tamsel
// agent log. Without a log-on even build 210 leaves the manager log disabled.
TEST(OpeningRules, LogsMenuByBuildAndLogOn)
{
    EXPECT_EQ(state(logsMenuOpening(210, false), "mnuLogsViewManager"), "-d");
    EXPECT_EQ(state(logsMenuOpening(135, true), "mnuLogsViewDMDB"), "-d");
    EXPECT_EQ(state(logsMenuOpening(136, true), "mnuLogsViewDMDB"), "-e");
    EXPECT_EQ(state(logsMenuOpening(206, true), "mnuLogsViewTamselAgent"), "-d");
    EXPECT_EQ(state(logsMenuOpening(207, true), "mnuLogsViewTamselAgent"), "-e");
    // Null means that the opening rules never mention this entry, which is not the same as
    // disabling it.
    EXPECT_EQ(findEntry(logsMenuOpening(207, true), QStringLiteral("mnuLogsZipAllLogs")), nullptr);
}

TEST(OpeningRules, SessionMenu)
{
    // With two sessions selected, the entries for a single session go off, while those that can
    // act on several stay on.
    SessionFacts two;
    two.build = 210;
    two.selectedCount = 2;
    const QList<EntryState> many = sessionMenuOpening(two);
    for (const char* off : {"popConnectionDetails", "popConnectionFile", "popConnectionView", "popConnectionMonitor",
                            "popConnectionShare", "popConnectionControl", "popConnectionTransfer"})
        EXPECT_EQ(state(many, off), "-d") << off;
    for (const char* on : {"popConnectionDisconnect", "popConnectionTerminate", "popConnectionCommand",
                           "popConnectionDiagnostics"})
        EXPECT_EQ(state(many, on), "-e") << on;

    SessionFacts one;
    one.build = 210;
    one.selectedCount = 1;
    one.found = true;
    one.isMonitored = QStringLiteral("Y");
    // The trailing blanks belong to the case: the version must be read despite them, and 6.01.12
    // is still too old for sending a file, which 6.02.00 allows.
    one.clientVersion = QStringLiteral("6.01.12   ");
    one.sessionStatus = QStringLiteral("TE-VT-VELMORA 2");
    QList<EntryState> s = sessionMenuOpening(one);
    EXPECT_EQ(state(s, "popConnectionFileSend"), "-d");
    EXPECT_EQ(state(s, "popConnectionViewCapture"), "-e");
    // The arrow binds before the star, so the star unwraps checked and not the entry pointer. The
    // entry must therefore be listed with checked set.
    EXPECT_TRUE(*findEntry(s, QStringLiteral("popConnectionMonitor"))->checked);
    one.clientVersion = QStringLiteral("6.02.00");
    EXPECT_EQ(state(sessionMenuOpening(one), "popConnectionFileSend"), "-e");
    // Text without a version number counts as too old, so sending stays disabled.
    one.clientVersion = QStringLiteral("abc");
    EXPECT_EQ(state(sessionMenuOpening(one), "popConnectionFileSend"), "-d");
    // Version 7.00 would be new enough by itself, so it is the server build of 127 that disables
    // the entry.
    one.build = 127;
    one.clientVersion = QStringLiteral("7.00");
    EXPECT_EQ(state(sessionMenuOpening(one), "popConnectionFileSend"), "-d");

    // At build 142 the second argument alone decides: 1 disables the mnemonic entry, 2 enables it.
    EXPECT_EQ(state(commandsMenuOpening(142, 1), "popConnectionCommandMnemonic"), "-d");
    EXPECT_EQ(state(commandsMenuOpening(142, 2), "popConnectionCommandMnemonic"), "-e");
    EXPECT_EQ(state(commandsMenuOpening(150, 2), "popConnectionCommandExecute"), "-d");
    EXPECT_EQ(state(commandsMenuOpening(128, 1), "popConnectionCommandExecute"), "-e");
}

// The clicked column k counts from 1, the column in a SortState from 0: k=2 on the server list
// gives column 1. Clicking it again flips the order, {1,0} to {1,1} and back. A new column does
// not always start at order 0: connections starts at 1.
TEST(ColumnClick, SortPairsByView)
{
    using How = ColumnClickPlan::How;
    struct Case {
        const char* view;
        int k;
        SortState current;
        int build;
        How how;
        SortState next;
        const char* section;
        const char* stored;
    };
    // Where a pair is stored, it is written as column~order and equals the next state, except for
    // statistics, which moves to {1,1} but stores 2~0. Reverse keeps the current column and flips
    // only the order, whichever header was clicked. The device list takes column 5 from build 209.
    const QList<Case> cases = {
        {"servers", 2, {0, 0}, 150, How::Text, {1, 0}, "SERVERS", "1~0"},
        {"servers", 2, {1, 0}, 150, How::Text, {1, 1}, "SERVERS", "1~1"},
        {"servers", 2, {1, 1}, 150, How::Text, {1, 0}, "SERVERS", "1~0"},
        {"connections", 3, {0, 0}, 150, How::Text, {2, 1}, "CONNECTIONS", "2~1"},
        {"groups_devicetype", 4, {0, 0}, 150, How::Reverse, {0, 1}, "", ""},
        {"statistics", 2, {0, 0}, 150, How::TypedToggle, {1, 1}, "View_UsageStats", "2~0"},
        {"briopanels", 2, {1, 1}, 150, How::Typed, {1, 0}, "BRIOPANELS", "1~0"},
        {"briopanels", 3, {1, 1}, 150, How::Typed, {2, 0}, "BRIOPANELS", "2~0"},
        {"session", 1, {0, 0}, 150, How::Text, {0, 1}, "View_UsageSession", "0~1"},
        {"tracked_country_by", 3, {0, 1}, 150, How::Text, {2, 0}, "View_UsageDevice", "2~0"},
        {"devices", 3, {0, 0}, 150, How::Nothing, {0, 0}, "", ""},
        {"devices", 1, {0, 0}, 150, How::Text, {0, 0}, "", ""},
        {"devices", 5, {0, 0}, 208, How::Nothing, {0, 0}, "", ""},
        {"devices", 5, {0, 0}, 209, How::Text, {4, 0}, "", ""},
        {"device_settings", 4, {0, 0}, 150, How::ThenBy, {2, 0}, "", ""},
        {"device_settings", 4, {3, 0}, 150, How::Nothing, {0, 0}, "", ""},
        {"device_settings", 8, {0, 0}, 150, How::Nothing, {0, 0}, "", ""},
        {"hosts", 1, {0, 0}, 150, How::Nothing, {0, 0}, "", ""},
    };
    for (const Case& c : cases) {
        const ColumnClickPlan p = columnClick(QString::fromLatin1(c.view), c.k, c.current, c.build);
        // A scoped enum does not convert to int by itself; the casts let a failure print plain
        // numbers.
        EXPECT_EQ(int(p.how), int(c.how)) << c.view << " k=" << c.k;
        // Nothing and ThenBy rows skip this comparison, so the next pair given for them in the
        // table has no effect on the result.
        if (p.how != How::Nothing && p.how != How::ThenBy) {
            EXPECT_EQ(p.next.column, c.next.column) << c.view << " k=" << c.k;
            EXPECT_EQ(p.next.order, c.next.order) << c.view << " k=" << c.k;
        }
        // Compared for every row, also where nothing is sorted: an empty section and value assert
        // that the click leaves no sort setting to store.
        EXPECT_EQ(p.section.toStdString(), c.section) << c.view;
        EXPECT_EQ(p.stored.toStdString(), c.stored) << c.view;
    }
}

} // namespace
} // namespace qv::admin
