/*
 * Turns a click on the server tree into a change of the current server and of the list shown. The
 * handler sorts nodes by key into the root, server nodes and view nodes. A server node asks for a
 * logon and opens the manage view. A view node is matched against a table of key prefixes that
 * names both the view to open and how far up the tree its server node is. The current server is
 * set before a view opens, because the views get no server passed and work on the shared one.
 */
#include "admin/shell/ui/treenav.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/logon/authenticate.h"
#include "admin/logon/serverpasswords.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/shell/features.h"
#include "admin/shell/ui/adminviews.h"
#include "admin/shell/ui/frmadmin.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"
#include "platform/ui/treeview.h"

#include <QList>

#include <exception>

namespace qv::admin {

namespace {

// How far above a view node its server node sits: directly above it, or with one group node in
// between.
enum class Through { Parent, Grandparent };

// Pairs the beginning of a node key with the view it opens. The function receives the whole key;
// being a plain function pointer it can carry no captures, so its other input comes from globals
// such as the current server.
struct NodeRule {
    const char* name;
    Through through;
    void (*open)(const QString& key);
};

void showServerList()
{
    Servers_ListSetup();
    Servers_ListLoad(false);
}

void setMenuAccess()
{
    // Does nothing when there is no main window.
    if (FrmAdmin* w = frmAdmin())
        w->setMenuAccess();
}

// In the order names are tested; the first whose text begins the key wins.
const QList<NodeRule>& nodeRules()
{
    // No name in this table begins another one, so the order decides nothing at present; a new
    // name that begins a longer one must come after it. Usage rules cut the key back to the bare
    // name by length: tracked_country:IP-hostA:4000 gives tracked_country from left(15), and
    // tracked_division needs left(16). A renamed entry needs its length changed with it.
    static const QList<NodeRule> rules = {
        {"connections", Through::Parent,
         [](const QString&) {
             // Builds below 129 go straight to the full connection list: 128 shows all
             // connections, 129 the list of groupings.
             if (currentServer && currentServer->serverBuild < 129) {
                 Connections_DisplayAll();
             } else {
                 Connections_Group_ListSetup();
                 Connections_Group_ListLoad(frmAdmin() ? frmAdmin()->lvAdmin : nullptr);
             }
         }},
        {"all_connections", Through::Grandparent, [](const QString&) { Connections_DisplayAll(); }},
        {"by_subnet", Through::Grandparent, [](const QString&) { Connections_ByGroup(QStringLiteral("S")); }},
        {"by_devicetype", Through::Grandparent, [](const QString&) { Connections_ByGroup(QStringLiteral("T")); }},
        {"by_devicegroup", Through::Grandparent, [](const QString&) { Connections_ByGroup(QStringLiteral("G")); }},
        {"alerts", Through::Grandparent, [](const QString&) { Alerts_Display(); }},
        {"telnet_hosts", Through::Grandparent, [](const QString&) { HostGroups_Configure(); }},
        {"device_groups", Through::Grandparent, [](const QString&) { Devices_Configure(QString()); }},
        {"keyboard_maps", Through::Grandparent,
         [](const QString&) { KeyboardList_Configure(QString(), QString(), false); }},
        {"tap_spots", Through::Grandparent,
         [](const QString&) {
             // A refused logon leaves the list as it was, though the current server has already
             // changed.
             if (Authenticate(false)) {
                 Spots_Collections_ListSetup();
                 Spots_Collections_ListLoad();
             }
         }},
        {"brio_panel", Through::Grandparent,
         [](const QString&) {
             if (Authenticate(false))
                 BrioPanels_Configure();
         }},
        {"device_settings", Through::Grandparent, [](const QString&) { DeviceSettings_Configure(); }},
        {"software_deployment", Through::Grandparent, [](const QString&) { Deployment_Configure(); }},
        {"session_partners", Through::Grandparent, [](const QString&) { Partners_Configure(); }},
        {"marrowset", Through::Grandparent, [](const QString&) { Marrowset_Configure(QStringLiteral("marrowset")); }},
        {"marrowcall", Through::Grandparent, [](const QString&) { Marrowset_Configure(QStringLiteral("marrowcall")); }},
        {"tracked_groupings", Through::Parent,
         [](const QString&) {
             UsageTracking_Groupings_ListSetup();
             UsageTracking_Groupings_ListLoad();
         }},
        {"tracked_country", Through::Grandparent,
         [](const QString& key) { UsageTracking_ListProcess(key.left(15), QString(), QString()); }},
        {"tracked_devices", Through::Grandparent,
         [](const QString& key) { UsageTracking_ListProcess(key.left(15), QString(), QString()); }},
        {"tracked_division", Through::Grandparent,
         [](const QString& key) { UsageTracking_ListProcess(key.left(16), QString(), QString()); }},
        {"tracked_location", Through::Grandparent,
         [](const QString& key) { UsageTracking_ListProcess(key.left(16), QString(), QString()); }},
        {"tracked_userid", Through::Grandparent,
         [](const QString&) { UsageTracking_ListProcess(QStringLiteral("tracked_userid"), QString(), QString()); }},
        {"usage_settings", Through::Grandparent, [](const QString&) { UsageTracking_Settings_ListLoad(true); }},
        {"tamsel_server", Through::Parent,
         [](const QString&) {
             TamselServer_ListSetup();
             TamselServer_ListLoad();
         }},
        {"tamsel_launch", Through::Grandparent, [](const QString&) { TamselServer_Launch(); }},
        {"tamsel_settings", Through::Grandparent, [](const QString&) { TamselServer_Settings_ListLoad(true); }},
        {"settings_options", Through::Grandparent, [](const QString&) { Settings_Configure(); }},
        {"tamsel_agent", Through::Grandparent, [](const QString&) { TamselAgent_Configure(); }},
        {"user_administration", Through::Parent,
         [](const QString&) {
             UserAdmin_UserAdmin_ListSetup();
             UserAdmin_UserAdmin_ListLoad();
         }},
        {"list_users", Through::Grandparent, [](const QString&) { UserAdmin_Users_ListProcess(); }},
        {"list_groups", Through::Grandparent,
         [](const QString&) { UserAdmin_Groups_ListProcess(true); }},
        {"administration_settings", Through::Grandparent,
         [](const QString&) { UserAdmin_Settings_ListLoad(true); }},
        {"change_user_password", Through::Parent,
         [](const QString&) { Servers_ChangePassword_Click(0); }},
        {"change_admin_password", Through::Parent,
         [](const QString&) { Servers_ChangePassword_Click(1); }},
        {"change_connlist_password", Through::Parent,
         [](const QString&) { Servers_ChangePassword_Click(2); }},
        {"change_subnetlist_password", Through::Parent,
         [](const QString&) { Servers_ChangePassword_Click(3); }},
        {"terminate", Through::Grandparent, [](const QString&) { Connections_TerminateServer(); }},
        {"server_configuration", Through::Parent,
         [](const QString&) {
             Admin_ServerConfiguration_ListSetup();
             Admin_ServerConfiguration_ListLoad();
         }},
        {"emulation_settings", Through::Parent,
         [](const QString&) {
             Admin_EmulationSettings_ListSetup();
             Admin_EmulationSettings_ListLoad();
         }},
        {"client_configuration", Through::Parent,
         [](const QString&) {
             Admin_ClientConfiguration_ListSetup();
             Admin_ClientConfiguration_ListLoad();
         }},
    };
    return rules;
}

// The listed server behind a server node's key ("IP-" + address:port); nullptr when there is none.
std::shared_ptr<clsServer> serverOfNode(const ui::TreeNode* node)
{
    // The prefix test is case-sensitive and keeps view nodes out; the three characters removed are
    // that prefix, so IP-hostA:4000 is looked up as hostA:4000.
    if (!node || !serverList || !node->key().startsWith(QLatin1String("IP-")))
        return nullptr;
    return serverList->Item(node->key().mid(3));
}

void clickServerNode(ui::TreeNode* node)
{
    const std::shared_ptr<clsServer> server = serverOfNode(node);
    if (!server)
        return;
    // Compared by key rather than by object, so another object for the same address and port
    // counts as the same server.
    const bool sameServer = currentServer && currentServer->key() == server->key();
    // A click on the server whose manage view is already showing skips the logon and the reload;
    // coming back from another view of that same server goes through both.
    if (!sameServer || currentView != QLatin1String("manage")) {
        // The logon is given no server, so the clicked one has to be made current first. It stays
        // current even when the logon is refused.
        Servers_SetCurrentServer(server);
        if (Authenticate(false)) {
            Admin_Manage_ListSetup();
            Admin_Manage_ListLoad();
            // The server is looked up again through the current one, so the nodes are built for
            // whichever server is current after the logon.
            if (serverList && currentServer)
                Servers_TreeBuildNodes(serverList->Item(currentServer->key()));
            setMenuAccess();
        } else {
            showServerList();
        }
    }
    // Reached on every click on a listed server, also when nothing was reloaded. The node is still
    // used here, so building the tree nodes must leave the clicked server node in place.
    if (!node->isExpanded() && currentServer && currentServer->serverAutoExpand)
        node->setExpanded(true);
}

void clickViewNode(ui::TreeNode* node)
{
    // A copy of the key, so the view that opens gets valid text even if it changes the tree.
    const QString key = node->key();
    const NodeRule* match = nullptr;
    for (const NodeRule& rule : nodeRules()) {
        if (key.startsWith(QLatin1String(rule.name))) {
            // The pointer stays valid after the loop because the table is static and is not
            // changed once built.
            match = &rule;
            break;
        }
    }
    // A node without a rule still names its server: the nearest ancestor that is a server node.
    const ui::TreeNode* parent = node->parentNode();
    const ui::TreeNode* grandparent = parent ? parent->parentNode() : nullptr;
    const ui::TreeNode* serverNode = nullptr;
    // A by_subnet node takes its grandparent: the node above it is the connections group, and the
    // server node is above that.
    if (match)
        serverNode = match->through == Through::Parent ? parent : grandparent;
    else
        serverNode = serverOfNode(parent) ? parent : grandparent;
    const std::shared_ptr<clsServer> server = serverOfNode(serverNode);
    if (!server)
        return;   // the node does not sit where its name says; nothing to open
    // Must come before the view opens, or the view would show the previous server. A node without
    // a rule stops after this step: its server becomes current and the list stays.
    Servers_SetCurrentServer(server);
    if (match)
        match->open(key);
}

} // namespace

void tvAdmin_NodeClick(ui::TreeNode* node)
{
    try {
        // Clicks during a running exchange with a server are dropped, as a view would start
        // another one.
        if (commsBusy || !node)
            return;
        const QString key = node->key();
        if (key == QLatin1String("root")) {
            // The list is not loaded again when it is already showing.
            if (currentView != QLatin1String("servers"))
                showServerList();
        } else if (key.startsWith(QLatin1String("IP-"))) {
            clickServerNode(node);
        } else {
            clickViewNode(node);
        }
    } catch (const std::exception& e) {
        // The exception may have left a view while the wait cursor was on, so it is cleared before
        // the box opens.
        ui::setHourglass(false);
        ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("tvAdmin_NodeClick"));
    }
}

} // namespace qv::admin
