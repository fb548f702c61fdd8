// Clicks on the server tree: the root, server nodes, and every kind of view node, which makes its
// server current (found through its parent or grandparent) and opens its feature.

#include "fixture.h"


#include "admin/analytics/ui/analyticsviews.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/core/ui/modal.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/shell/ui/adminviews.h"
#include "admin/shell/ui/frmadmin.h"
#include "admin/shell/ui/treenav.h"
#include "platform/ui/listview.h"
#include "platform/ui/treeview.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QTest>

#include <stdexcept>

namespace qv::admin {
extern bool commsBusy;
}

namespace qv::admin::test {
namespace {

const QString kA = QStringLiteral("IP-10.0.0.1:3006");
const QString kB = QStringLiteral("IP-10.0.0.2:3006");

class TreeNav : public NavFixture {
protected:
    void SetUp() override
    {
        NavFixture::SetUp();
        tree = window->tvAdmin;
        tree->addRoot(QStringLiteral("root"), QStringLiteral("Server List"));
        tree->addChild(QStringLiteral("root"), kA, QStringLiteral("Alpha"));
        tree->addChild(QStringLiteral("root"), kB, QStringLiteral("Beta"));
    }

    // A node directly under the server node, or under a category node there.
    ui::TreeNode* underServer(const QString& name, const QString& server)
    {
        return tree->addChild(server, name + QLatin1Char(':') + server, name);
    }
    ui::TreeNode* underCategory(const QString& name, const QString& server)
    {
        const QString category = QStringLiteral("category:") + server;
        if (!tree->contains(category))
            tree->addChild(server, category, QStringLiteral("Category"));
        return tree->addChild(category, name + QLatin1Char(':') + server, name);
    }

    ui::TreeView* tree = nullptr;
};

struct Row {
    const char* name;
    bool grandparent;
    QList<FeatureCall> calls;
};

TEST_F(TreeNav, ViewNodeMakesItsServerCurrentAndOpensItsFeature)
{
    const QList<Row> rows = {
        {"alerts", true, {}},   // the alerts view: below
        // The tap-spot node opens the built view, which fetches its file: e2e_overlays.
        // The deployment, partnership, profile and usage-tracking nodes open built views: below.
        // The analytics nodes open built views: below.
        // The administrator nodes open views of their own; their lists and the server settings
        // node are fetched from the stand-in server in e2e_useradmin.
        {"user_administration", false, {}},
        {"unknown_view", true, {}},   // no name matches: only the server changes
    };
    // The alerts view asks its server for the alerts log: a peer that has none.
    SessionPeer peer;
    serverB->serverIP = QStringLiteral("127.0.0.1");
    serverB->serverPort = QString::number(peer.socket.localPort());
    for (const Row& r : rows) {
        currentServer = serverA;
        window->lbCurrentServer->clear();
        featureCalls().clear();
        const QString name = QString::fromLatin1(r.name);
        ui::TreeNode* node = r.grandparent ? underCategory(name, kB) : underServer(name, kB);
        ASSERT_NE(node, nullptr) << r.name;
        tvAdmin_NodeClick(node);
        EXPECT_EQ(currentServer, serverB) << r.name;
        EXPECT_EQ(window->lbCurrentServer->text(), QStringLiteral("Beta")) << r.name;   // the real switch ran
        EXPECT_EQ(featureCalls(), r.calls) << r.name;
        if (name == QLatin1String("user_administration"))
            EXPECT_EQ(currentView, QStringLiteral("users"));
        if (name == QLatin1String("alerts")) {
            EXPECT_EQ(currentView, QStringLiteral("alerts"));
            EXPECT_EQ(peer.requests.filter(QStringLiteral("A8~0B~G~QuorvantisAlerts.log")).size(), 1);
        }
    }
    EXPECT_TRUE(logOnPrompts.isEmpty());
}

// The analytics nodes make their server current and open the built views: the options view, the
// web pages of that server, the settings view's fetch and the agent dialog.
TEST_F(TreeNav, AnalyticsNodesOpenTheirViews)
{
    shortLinkWaits();
    QStringList opened;
    setTamselPageOpener([&opened](const QString& address) { opened << address; });
    QStringList dialogs;
    setModalDriver(QStringLiteral("frmTamselAgent"), [&dialogs](QDialog& d) {
        dialogs << d.windowTitle();
        d.hide();
    });
    const auto click = [&](const char* name, bool grandparent) {
        currentServer = serverA;
        featureCalls().clear();
        prompts().calls.clear();
        const QString n = QString::fromLatin1(name);
        ui::TreeNode* node = grandparent ? underCategory(n, kB) : underServer(n, kB);
        ASSERT_NE(node, nullptr) << name;
        tvAdmin_NodeClick(node);
        EXPECT_EQ(currentServer, serverB) << name;
        EXPECT_TRUE(featureCalls().isEmpty()) << name;
    };
    click("tamsel_server", false);
    EXPECT_EQ(currentView, QStringLiteral("tamsel_server"));
    QStringList rows;
    for (const ui::ListRow* r : window->lvAdmin->rows())
        rows << r->key();
    EXPECT_EQ(rows, (QStringList{"tamsel_launch", "tamsel_settings"}));

    click("tamsel_launch", true);
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://10.0.0.2:3006")});

    // The agent dialog opens even when its file cannot be fetched (nobody answers at 10.0.0.2).
    click("tamsel_agent", true);
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("Quorvantis Tamsel Agent Settings")});
    EXPECT_TRUE(logOnPrompts.isEmpty());

    // The settings view needs kvradmin.xml: without it the view is not built.
    currentView = QStringLiteral("tamsel_server");
    click("tamsel_settings", true);
    EXPECT_NE(currentView, QStringLiteral("tamsel_settings"));
    setModalDriver(QStringLiteral("frmTamselAgent"), {});
    setTamselPageOpener({});
}

// The usage-tracking nodes make their server current and ask it for their list, here a loopback
// peer that announces no transfer port (an empty list).
TEST_F(TreeNav, UsageTrackingNodesAskTheirServer)
{
    shortLinkWaits();
    SessionPeer peer;
    serverB->serverIP = QStringLiteral("127.0.0.1");
    serverB->serverPort = QString::number(peer.socket.localPort());
    serverB->serverAuthenticated = true;
    struct Node { const char* name; const char* request; };
    const Node nodes[] = {{"tracked_country", "A8~1C~L~COUNTRY~"}, {"tracked_division", "A8~1C~L~DIVISION~"},
                          {"tracked_location", "A8~1C~L~LOCATION~"}, {"tracked_userid", "A8~1C~U~"},
                          {"tracked_devices", "A8~1C~L~"}};
    for (const Node& n : nodes) {
        currentServer = serverA;
        peer.requests.clear();
        tvAdmin_NodeClick(underCategory(QString::fromLatin1(n.name), kB));
        EXPECT_EQ(currentServer, serverB) << n.name;
        EXPECT_EQ(currentView, QString::fromLatin1(n.name));
        EXPECT_EQ(peer.requests, QStringList{QString::fromLatin1(n.request)}) << n.name;
    }
    // The groupings node lists what the rights and the build allow (every right, build 150).
    currentServer = serverA;
    tvAdmin_NodeClick(underServer(QStringLiteral("tracked_groupings"), kB));
    EXPECT_EQ(currentView, QStringLiteral("tracked_groupings"));
    QStringList rows;
    for (const ui::ListRow* r : window->lvAdmin->rows())
        rows << r->key();
    EXPECT_EQ(rows, (QStringList{"tracked_country", "tracked_division", "tracked_location", "tracked_userid",
                                 "tracked_devices", "usage_settings"}));
    // The settings node fetches kvradmin.xml first: its CRC request goes out.
    peer.requests.clear();
    tvAdmin_NodeClick(underCategory(QStringLiteral("usage_settings"), kB));
    EXPECT_TRUE(peer.requests.value(0).startsWith(QStringLiteral("A8~1E~kvradmin.xml"))) << peer.requests.value(0).toStdString();
    EXPECT_TRUE(logOnPrompts.isEmpty());
}

TEST_F(TreeNav, KeyboardMapsNodeOpensTheKeyboardMapView)
{
    // No definitions in this program folder and no server behind the address: the view reads the
    // definition index, then fetches keyboards.xml, and says so.
    shortLinkWaits();
    ui::TreeNode* node = underCategory(QStringLiteral("keyboard_maps"), kB);
    ASSERT_NE(node, nullptr);
    tvAdmin_NodeClick(node);
    EXPECT_EQ(currentServer, serverB);
    QStringList titles;
    for (const auto& c : prompts().calls)
        titles << (c.text.startsWith(QLatin1String("Keyboard Types Load Error:")) ? QStringLiteral("definitions")
                                                                                  : c.title);
    EXPECT_EQ(titles, (QStringList{"definitions", "Failure to communicate with Server"}));
    EXPECT_TRUE(logOnPrompts.isEmpty());
}

// The deployment and partnership nodes open their views, which fetch their file from the node's
// server (logged on, answered before), here one that no longer answers: the server is reported.
TEST_F(TreeNav, DeploymentAndPartnershipNodesFetchFromTheirServer)
{
    shortLinkWaits();
    for (const char* name : {"software_deployment", "session_partners"}) {
        serverB->serverBuild = 210;
        serverB->serverAuthenticated = true;
        currentServer = serverA;
        prompts().calls.clear();
        tvAdmin_NodeClick(underCategory(QString::fromLatin1(name), kB));
        EXPECT_EQ(currentServer, serverB) << name;
        ASSERT_FALSE(prompts().calls.isEmpty()) << name;
        EXPECT_EQ(prompts().calls.last().title, QStringLiteral("Failure to communicate with Server")) << name;
        EXPECT_TRUE(prompts().calls.last().text.contains(QStringLiteral("IP: 10.0.0.2"))) << name;
    }
    EXPECT_TRUE(featureCalls().isEmpty());
    EXPECT_TRUE(logOnPrompts.isEmpty());
}

TEST_F(TreeNav, ClientSettingsNodeOpensTheClientSettingsView)
{
    // No definitions in this program folder: the view says so and fetches nothing.
    shortLinkWaits();
    ui::TreeNode* node = underCategory(QStringLiteral("device_settings"), kB);
    ASSERT_NE(node, nullptr);
    tvAdmin_NodeClick(node);
    EXPECT_EQ(currentServer, serverB);
    EXPECT_EQ(currentView, QStringLiteral("device_settings"));
    ASSERT_EQ(prompts().calls.size(), 1);
    EXPECT_TRUE(prompts().calls[0].text.startsWith(QStringLiteral("Client Settings Definitions Load Error:\r\n\r\nThe "
                                                                  "'settingsdef.xml' file was not found")));
    EXPECT_TRUE(logOnPrompts.isEmpty());
}

TEST_F(TreeNav, ProfileNodesOpenTheProfileViews)
{
    // No definitions in this program folder: each profile view says so and fetches nothing.
    shortLinkWaits();
    for (const char* kind : {"marrowset", "marrowcall"}) {
        currentServer = serverA;
        prompts().calls.clear();
        ui::TreeNode* node = underCategory(QString::fromLatin1(kind), kB);
        ASSERT_NE(node, nullptr) << kind;
        tvAdmin_NodeClick(node);
        EXPECT_EQ(currentServer, serverB) << kind;
        ASSERT_EQ(prompts().calls.size(), 1) << kind;
        EXPECT_TRUE(prompts().calls[0].text.startsWith(QStringLiteral("Client Settings Definitions Load Error:")))
            << kind;
    }
    EXPECT_TRUE(logOnPrompts.isEmpty());
}

// Stopping a server asks for the log-on again first; cancelled, nothing else happens.
TEST_F(TreeNav, TerminateNodeLogsOnAgainBeforeAnything)
{
    currentServer = serverA;
    tvAdmin_NodeClick(underCategory(QStringLiteral("terminate"), kB));
    EXPECT_EQ(currentServer, serverB);
    ASSERT_EQ(logOnPrompts.size(), 1);
    EXPECT_EQ(logOnPrompts[0].serverIP, QStringLiteral("10.0.0.2"));
    EXPECT_TRUE(prompts().calls.isEmpty());
}

// The session lists are built: each node asks the node's server, here one that never answers.
TEST_F(TreeNav, SessionListNodesAskTheirServer)
{
    serverLink().timings.ordinaryWaitMs = 20;
    for (const char* name : {"all_connections", "by_subnet", "by_devicetype", "by_devicegroup"}) {
        currentServer = serverA;
        serverB->serverAuthenticated = true;
        prompts().calls.clear();
        tvAdmin_NodeClick(underCategory(QString::fromLatin1(name), kB));
        EXPECT_EQ(currentServer, serverB) << name;
        ASSERT_EQ(prompts().calls.size(), 1) << name;
        EXPECT_EQ(prompts().calls[0].title, QStringLiteral("Failure to communicate with Server")) << name;
        EXPECT_TRUE(prompts().calls[0].text.contains(QStringLiteral("IP: 10.0.0.2"))) << name;
    }
    EXPECT_TRUE(featureCalls().isEmpty());
}

// Which password each node changes is checked against the stand-in server (e2e_serverlink_ui).
TEST_F(TreeNav, PasswordNodesMakeTheirServerCurrentAndLogOnFirst)
{
    serverB->serverAuthenticated = false;
    for (const char* name : {"change_user_password", "change_admin_password", "change_connlist_password",
                             "change_subnetlist_password"}) {
        currentServer = serverA;
        logOnPrompts.clear();
        tvAdmin_NodeClick(underServer(QString::fromLatin1(name), kB));
        EXPECT_EQ(currentServer, serverB) << name;
        ASSERT_EQ(logOnPrompts.size(), 1) << name;
        EXPECT_EQ(logOnPrompts[0].serverIP, QStringLiteral("10.0.0.2")) << name;
    }
    EXPECT_TRUE(featureCalls().isEmpty());
}

TEST_F(TreeNav, AdministrationGroupNodesOpenTheirViewsOfTheNodesServer)
{
    serverB->serverAuthenticated = true;
    const struct {
        const char* name;
        const char* view;
    } rows[] = {{"server_configuration", "server_configuration"},
                {"emulation_settings", "emulation_settings"},
                {"client_configuration", "client_configuration"}};
    for (const auto& r : rows) {
        currentServer = serverA;
        currentView = QStringLiteral("servers");
        tvAdmin_NodeClick(underServer(QString::fromLatin1(r.name), kB));
        EXPECT_EQ(currentServer, serverB) << r.name;
        EXPECT_EQ(currentView, QString::fromLatin1(r.view)) << r.name;
    }
    EXPECT_TRUE(featureCalls().isEmpty());
}

TEST_F(TreeNav, ServerIsFoundThroughTheAncestorNotTheKey)
{
    // A view node whose own key names server A but that hangs under server B's category.
    tree->addChild(kB, QStringLiteral("emulation_settings:") + kB, QStringLiteral("Emulation"));
    ui::TreeNode* groups = tree->addChild(QStringLiteral("emulation_settings:") + kB,
                                          QStringLiteral("brio_panel:") + kA, QStringLiteral("BrioPanels"));
    shortLinkWaits();
    currentServer = serverA;
    currentView = QStringLiteral("hosts");
    tvAdmin_NodeClick(groups);
    EXPECT_EQ(currentServer, serverB);
    EXPECT_NE(currentView, QStringLiteral("hosts"));   // the tile view ran (its fetch finds no server)

    // A parent-found name directly under server B.
    featureCalls().clear();
    currentServer = serverA;
    tvAdmin_NodeClick(underServer(QStringLiteral("tracked_groupings"), kB));
    EXPECT_EQ(currentServer, serverB);

    // A grandparent-found name placed directly under a server has no server behind it (the root).
    featureCalls().clear();
    currentServer = serverA;
    window->lbCurrentServer->clear();
    tvAdmin_NodeClick(underServer(QStringLiteral("alerts"), kB));
    EXPECT_EQ(currentServer, serverA);
    EXPECT_TRUE(window->lbCurrentServer->text().isEmpty());
    EXPECT_TRUE(featureCalls().isEmpty());
}

TEST_F(TreeNav, ConnectionsNodeFollowsTheBuildOfItsServer)
{
    ui::TreeNode* node = underServer(QStringLiteral("connections"), kB);
    serverLink().timings.ordinaryWaitMs = 20;
    serverB->serverBuild = 128;
    tvAdmin_NodeClick(node);
    // Below build 129 the whole list is walked at once: the silent server is reported.
    ASSERT_EQ(prompts().calls.size(), 1);
    EXPECT_EQ(prompts().calls[0].title, QStringLiteral("Failure to communicate with Server"));
    EXPECT_NE(currentView, QStringLiteral("groups"));
    prompts().calls.clear();
    serverB->serverAuthenticated = true;
    serverB->serverBuild = 129;
    // Marking the server rebuilt its nodes.
    const QString key = QStringLiteral("connections:") + kB;
    node = tree->contains(key) ? tree->node(key) : underServer(QStringLiteral("connections"), kB);
    tvAdmin_NodeClick(node);
    EXPECT_EQ(currentView, QStringLiteral("groups"));
    EXPECT_EQ(window->lvAdmin->rowCount(), 4);
    EXPECT_TRUE(prompts().calls.isEmpty());
}

TEST_F(TreeNav, TileAndTapSpotNodesOpenOnlyAfterALogOn)
{
    serverB->serverAuthenticated = false;
    serverB->serverAdminAvailable = true;   // the dialog then shows whether a password is reconfirmed
    currentView = QStringLiteral("hosts");
    tvAdmin_NodeClick(underCategory(QStringLiteral("tap_spots"), kB));
    tvAdmin_NodeClick(underCategory(QStringLiteral("brio_panel"), kB));
    ASSERT_EQ(logOnPrompts.size(), 2);
    for (const LogOnPrompt& p : logOnPrompts) {
        EXPECT_EQ(p.serverIP, QStringLiteral("10.0.0.2"));
        EXPECT_FALSE(p.userIdLocked);   // a log-on, not a reconfirmation
    }
    EXPECT_TRUE(featureCalls().isEmpty());
    EXPECT_EQ(currentView, QStringLiteral("hosts"));
    EXPECT_EQ(currentServer, serverB);
}

TEST_F(TreeNav, ClicksWhileARequestRunsChangeNothing)
{
    commsBusy = true;
    currentView = QStringLiteral("hosts");
    for (ui::TreeNode* node : {tree->node(QStringLiteral("root")), tree->node(kB),
                               underCategory(QStringLiteral("telnet_hosts"), kB),
                               underServer(QStringLiteral("connections"), kB)})
        tvAdmin_NodeClick(node);
    EXPECT_TRUE(logOnPrompts.isEmpty());
    EXPECT_TRUE(featureCalls().isEmpty());
    EXPECT_EQ(currentServer, serverA);
    EXPECT_EQ(window->lbCurrentServer->text(), QStringLiteral("n/a"));
    EXPECT_EQ(currentView, QStringLiteral("hosts"));
}

TEST_F(TreeNav, RootShowsTheServerListUnlessItIsShown)
{
    ui::TreeNode* root = tree->node(QStringLiteral("root"));
    currentView = QStringLiteral("servers");
    tvAdmin_NodeClick(root);
    EXPECT_EQ(window->lvAdmin->columnCount(), 0);   // the list shown is not rebuilt
    currentView = QStringLiteral("hosts");
    tvAdmin_NodeClick(root);
    EXPECT_EQ(currentView, QStringLiteral("servers"));
    EXPECT_EQ(window->lblManage->text(), QStringLiteral("Server List"));
    EXPECT_EQ(window->lvAdmin->rowCount(), 2);
    EXPECT_TRUE(featureCalls().isEmpty());
    EXPECT_EQ(currentServer, serverA);
    EXPECT_EQ(window->lbCurrentServer->text(), QStringLiteral("n/a"));
}

TEST_F(TreeNav, ServerNodeLogsOnAndShowsTheOverview)
{
    serverB->serverAuthenticated = true;
    serverB->serverAdminAvailable = true;
    setRightsCheck([](int) { return true; });
    ASSERT_EQ(tree->node(kB)->childCount(), 0);
    tvAdmin_NodeClick(tree->node(kB));
    EXPECT_EQ(currentServer, serverB);
    EXPECT_EQ(window->lbCurrentServer->text(), QStringLiteral("Beta"));
    EXPECT_TRUE(logOnPrompts.isEmpty());   // logged on already; a reconfirmation would ask
    EXPECT_EQ(currentView, QStringLiteral("manage"));
    EXPECT_GT(tree->node(kB)->childCount(), 0);   // the server's branch was built
    EXPECT_TRUE(featureCalls().isEmpty());
    // The menus now follow server B: logged on with user administration.
    EXPECT_TRUE(window->findChild<QAction*>(QStringLiteral("mnuConnections"))->isEnabled());
    EXPECT_TRUE(window->findChild<QAction*>(QStringLiteral("mnuFileChgUserPW"))->isVisible());
    EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("mnuFileChgPW"))->isVisible());
}

TEST_F(TreeNav, FailedLogOnOnAServerNodeFallsBackToTheServerList)
{
    serverB->serverAuthenticated = false;
    currentView = QStringLiteral("hosts");
    tvAdmin_NodeClick(tree->node(kB));
    EXPECT_EQ(logOnPrompts.size(), 1);
    EXPECT_EQ(currentServer, serverB);
    EXPECT_EQ(currentView, QStringLiteral("servers"));
    EXPECT_EQ(window->lvAdmin->rowCount(), 2);
    EXPECT_EQ(tree->node(kB)->childCount(), 0);
}

TEST_F(TreeNav, ServerAlreadyInItsOverviewOnlyExpands)
{
    ui::TreeNode* node = tree->node(kA);
    tree->addChild(kA, QStringLiteral("connections:") + kA, QStringLiteral("Connections"));
    currentView = QStringLiteral("manage");
    serverA->serverAutoExpand = false;
    tvAdmin_NodeClick(node);
    EXPECT_FALSE(node->isExpanded());
    serverA->serverAutoExpand = true;
    tvAdmin_NodeClick(node);
    EXPECT_TRUE(node->isExpanded());
    EXPECT_TRUE(logOnPrompts.isEmpty());
    EXPECT_EQ(window->lbCurrentServer->text(), QStringLiteral("n/a"));   // no switch
    EXPECT_EQ(currentView, QStringLiteral("manage"));
    EXPECT_TRUE(featureCalls().isEmpty());
}

TEST_F(TreeNav, AMouseClickOnTheTreeReachesTheHandler)
{
    shortLinkWaits();
    currentView = QStringLiteral("hosts");
    window->show();
    ui::TreeNode* node = underServer(QStringLiteral("tracked_groupings"), kB);
    tree->expandAll();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect rect = tree->visualItemRect(node);
    ASSERT_TRUE(rect.isValid());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(currentServer, serverB);
    EXPECT_EQ(currentView, QStringLiteral("tracked_groupings"));   // the groupings view opened
}

} // namespace
} // namespace qv::admin::test
