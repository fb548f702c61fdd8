/*
 * Holds the main window's decisions as plain functions: which panels a view shows, how large the
 * window and its panes are, when closing is refused and which rows the navigation views list. They
 * work from the values passed in and return results without touching a window, so the caller has
 * to apply them. splitterExtra and parseSplitterExtra write and read the same text and must change
 * together. The row builders combine the server's build number with a rights check supplied by the
 * caller.
 */
#include "admin/shell/mainframe.h"

#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"

#include <QSet>

namespace qv::admin {

// Besides the two names given in full, a view needs both the prefix and the suffix:
// tracked_country_by qualifies, while tracked_country and managed_country_by do not.
bool viewShowsConnectionsPanel(const QString& view)
{
    return view == QLatin1String("connections") || view == QLatin1String("tracked_devices")
           || (view.startsWith(QLatin1String("tracked_")) && view.endsWith(QLatin1String("_by")));
}

// Looks the view up by exact name in a set built on the first call; a new view stays without this
// panel until it is added here. The test is independent of viewShowsConnectionsPanel:
// tracked_devices passes both, connections only the other one.
bool viewShowsManagePanel(const QString& view)
{
    static const QSet<QString> views = {
        "servers", "server_configuration", "emulation_settings", "client_configuration",
        "device_management", "manage", "groups", "group_subnets", "groups_subnet",
        "groups_devicetype", "groups_devicegroup", "hosts", "devices", "keyboards", "tapspots",
        "briopanels", "device_settings", "deployment", "managed_groupings", "managed_country",
        "managed_country_by", "managed_division", "managed_division_by", "managed_location",
        "managed_location_by", "managed_devices", "software_provisioning", "session_partners",
        "marrowcall", "marrowset", "users", "administrator_users", "administrator_groups",
        "administrator_settings", "tracked_groupings", "tracked_userid", "tracked_country",
        "tracked_country_by", "tracked_division", "tracked_division_by", "tracked_location",
        "tracked_location_by", "tracked_devices", "user_devices", "usage_settings", "session",
        "statistics", "tamsel_server", "tamsel_settings", "activity", "userid", "logons",
        "by_uniqueid", "manage_screenreco", "alerts"};
    return views.contains(view);
}

QSize firstWindowSize(QSize designed, QSize available)
{
    // Takes the larger of the designed length and eight tenths of the free length, but no more
    // than what is free. With a design of 800, a free length of 1920 gives 1536, 900 gives 800 and
    // 600 gives 600. Multiplying before dividing keeps the integer arithmetic from losing the
    // fraction.
    const auto side = [](int design, int free) { return qMin(free, qMax(design, free * 8 / 10)); };
    return {side(designed.width(), available.width()), side(designed.height(), available.height())};
}

// Places tree, bar and list side by side after the bar was moved by offset. With the bar at 300,
// an offset of 40, a bar width of 5 and an inner width of 1000, the tree gets 340 and the list
// starts at 345 with width 655, provided the margins allow that position.
PaneLayout grabberLayout(int barLeft, int offset, int barWidth, int innerWidth, bool barVisible)
{
    PaneLayout l;
    // With the bar hidden the list fills the whole width. The offset is ignored and barLeft handed
    // back unchanged, so the position is still known when the bar is shown again.
    if (!barVisible) {
        l.barLeft = barLeft;
        l.listLeft = 0;
        l.listWidth = innerWidth;
        return l;
    }
    int left = barLeft + offset;
    // The lower bound first, so that in a very narrow window the right limit wins.
    if (left < kBarMargin)
        left = kBarMargin;
    if (left > innerWidth - kBarMargin)
        left = innerWidth - kBarMargin;
    l.barLeft = left;
    l.treeWidth = left;
    l.listLeft = left + barWidth;
    // The list takes what is left, so tree, bar and list together add up to innerWidth.
    l.listWidth = innerWidth - left - barWidth;
    return l;
}

// Packs the splitter into seven characters, six for the position and one for the tree. Padding in
// front and cutting from the right gives the fixed width: 245 with the tree shown becomes 000245Y.
QString splitterExtra(int barLeft, bool treeShown)
{
    return (QStringLiteral("000000") + QString::number(barLeft)).right(6)
           + (treeShown ? QLatin1Char('Y') : QLatin1Char('N'));
}

// Reads back what splitterExtra wrote: 000245Y gives 245 with the tree shown. An empty text means
// nothing was stored, and then the default position applies with the tree visible.
SplitterState parseSplitterExtra(const QString& extra, int designBarLeft)
{
    SplitterState s;
    if (extra.isEmpty()) {
        s.barLeft = kDefaultBarLeft;
        s.treeShown = true;
        return s;
    }
    const int stored = int(roundHalfEven(leadingNumber(extra.left(6))));
    // A stored position of zero or less is not used; the designed position takes its place, so
    // 000000N gives designBarLeft with the tree hidden.
    s.barLeft = stored > 0 ? stored : designBarLeft;
    // Trailing blanks are tolerated, but only a capital Y at the end shows the tree; other endings
    // hide it.
    s.treeShown = extra.trimmed().endsWith(QLatin1Char('Y'));
    return s;
}

// Collects the reasons against closing as pairs of message and title. An empty list means the
// window may close.
QList<Refusal> closeRefusals(const CloseRequest& r)
{
    QList<Refusal> out;
    // One visible window is accepted, a second one blocks. A close started from code skips this
    // test but not the two busy tests below.
    if (!r.fromCode && r.visibleWindows > 1) {
        out.append({QStringLiteral("Please close any open forms before exiting."),
                    QStringLiteral("You Have Open Forms Pending")});
        // Returns at once, so open forms are the only reason given even if a query is running too.
        // The two busy reasons, in contrast, can appear together.
        return out;
    }
    if (r.queryRunning)
        out.append({QStringLiteral("Servers are being queried, one moment please..."),
                    QStringLiteral("Please wait...")});
    if (r.commsBusy)
        out.append({QStringLiteral("Communications transactions are being processed, one moment please..."),
                    QStringLiteral("Please wait...")});
    return out;
}

// The texts fill AdminView by position, so their order must follow its declaration. The first one
// also has to match the set in viewShowsManagePanel, as it does for all four views built here.
AdminView manageView()
{
    return {QStringLiteral("manage"), QStringLiteral("Manage Server"), QStringLiteral("manage"),
            QStringLiteral("Manage Server"), false};
}

AdminView serverConfigurationView()
{
    return {QStringLiteral("server_configuration"), QStringLiteral("Server Configuration"),
            QStringLiteral("options"), QStringLiteral("Configuration Options"), true};
}

AdminView emulationSettingsView()
{
    return {QStringLiteral("emulation_settings"), QStringLiteral("Emulation Settings"),
            QStringLiteral("settings"), QStringLiteral("Settings"), true};
}

AdminView clientConfigurationView()
{
    return {QStringLiteral("client_configuration"), QStringLiteral("Client Configuration"),
            QStringLiteral("options"), QStringLiteral("Configuration Options"), true};
}

// Rows appear in the order they are appended. The build limits are exclusive, so above 142 means
// from build 143 on.
QList<ViewRow> manageRows(const clsServer& s, const RightsCheck& allowed)
{
    QList<ViewRow> rows;
    const int build = s.serverBuild;
    const bool userAdmin = s.serverAdminAvailable;
    rows.append(ViewRow{QStringLiteral("connections"), QStringLiteral("Connections")});
    rows.append(ViewRow{QStringLiteral("emulation_settings"), QStringLiteral("Emulation Settings")});
    rows.append(ViewRow{QStringLiteral("client_configuration"), QStringLiteral("Client Configuration")});
    if (build > 142)
        rows.append(ViewRow{QStringLiteral("tracked_devices"), QStringLiteral("Usage Tracking")});
    // Either of the two rights is enough to show this row, but the build condition must hold as
    // well.
    if (build > 148 && (allowed(RIGHT_TAMSEL_VIEW) || allowed(RIGHT_TAMSEL_SETTINGS)))
        rows.append(ViewRow{QStringLiteral("tamsel_server"), QStringLiteral("Quorvantis Tamsel Tech Preview")});
    if (userAdmin)
        rows.append(ViewRow{QStringLiteral("user_administration"), QStringLiteral("Administrator Management")});
    rows.append(ViewRow{QStringLiteral("server_configuration"), QStringLiteral("Server Configuration")});
    const bool mayChange = allowed(RIGHT_USER_CHANGE_PASSWORD);
    if (userAdmin && mayChange)
        rows.append(ViewRow{QStringLiteral("change_user_password"), QStringLiteral("Change Password")});
    // Servers with user administration get the single password row above; the others get rows by
    // build. With the right granted, build 127 shows none of these, build 130 two and build 133
    // all three, since the subnet password has its own, higher limit.
    if (!userAdmin && build > 127 && mayChange) {
        rows.append(ViewRow{QStringLiteral("change_admin_password"), QStringLiteral("Change Full Administration Password")});
        rows.append(ViewRow{QStringLiteral("change_connlist_password"), QStringLiteral("Change Connection List Only Password")});
    }
    if (!userAdmin && build > 132 && mayChange)
        rows.append(ViewRow{QStringLiteral("change_subnetlist_password"), QStringLiteral("Change Subnet Connection List Only Password")});
    return rows;
}

// The agent row depends on the build alone, the others on a right each. An administrator without
// these rights on build 206 therefore gets an empty list.
QList<ViewRow> serverConfigurationRows(const clsServer& s, const RightsCheck& allowed)
{
    QList<ViewRow> rows;
    if (allowed(RIGHT_ALERTS_VIEW))
        rows.append(ViewRow{QStringLiteral("server_alerts"), QStringLiteral("Server Alerts")});
    if (s.serverBuild > 206)
        rows.append(ViewRow{QStringLiteral("tamsel_agent"), QStringLiteral("Quorvantis Tamsel Agent")});
    if (allowed(RIGHT_SERVER_SETTINGS_VIEW))
        rows.append(ViewRow{QStringLiteral("server_settings"), QStringLiteral("Server Settings")});
    if (allowed(RIGHT_SERVER_TERMINATE))
        rows.append(ViewRow{QStringLiteral("server_terminate"), QStringLiteral("Terminate Server")});
    return rows;
}

// Each row needs its own view right. The last two also need a minimum build, 157 for the panels
// and 133 for the partnerships.
QList<ViewRow> emulationSettingsRows(const clsServer& s, const RightsCheck& allowed)
{
    QList<ViewRow> rows;
    if (allowed(RIGHT_HOSTS_VIEW))
        rows.append(ViewRow{QStringLiteral("telnet_hosts"), QStringLiteral("Telnet Host Groups")});
    if (allowed(RIGHT_DEVGROUPS_VIEW))
        rows.append(ViewRow{QStringLiteral("device_groups"), QStringLiteral("Device Groups")});
    if (allowed(RIGHT_KEYMAPS_VIEW))
        rows.append(ViewRow{QStringLiteral("keyboard_maps"), QStringLiteral("Keyboard Maps")});
    if (allowed(RIGHT_TAPSPOTS_VIEW))
        rows.append(ViewRow{QStringLiteral("tap_spots"), QStringLiteral("Tap Spot Collections")});
    if (s.serverBuild > 156 && allowed(RIGHT_BRIOPANELS_VIEW))
        rows.append(ViewRow{QStringLiteral("brio_panels"), QStringLiteral("BrioPanels Collections")});
    if (s.serverBuild > 132 && allowed(RIGHT_PARTNERS_VIEW))
        rows.append(ViewRow{QStringLiteral("session_partners"), QStringLiteral("Session Partnerships")});
    return rows;
}

// With all rights, build 128 lists just the two profile rows and build 129 lists four, because the
// settings and deployment rows need a build above 128.
QList<ViewRow> clientConfigurationRows(const clsServer& s, const RightsCheck& allowed)
{
    QList<ViewRow> rows;
    if (s.serverBuild > 128 && allowed(RIGHT_CLIENTSETTINGS_VIEW))
        rows.append(ViewRow{QStringLiteral("device_settings"), QStringLiteral("Client Settings")});
    if (s.serverBuild > 128 && allowed(RIGHT_DEPLOY_VIEW))
        rows.append(ViewRow{QStringLiteral("software_deployment"), QStringLiteral("Client Deployment")});
    if (allowed(RIGHT_MARROWCALL_VIEW))
        rows.append(ViewRow{QStringLiteral("marrowcall"), QStringLiteral("Marrowcall Profiles")});
    if (allowed(RIGHT_MARROWSET_VIEW))
        rows.append(ViewRow{QStringLiteral("marrowset"), QStringLiteral("Marrowset Profiles")});
    return rows;
}

} // namespace qv::admin
