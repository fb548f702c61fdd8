// The navigation as the program runs it: the real log-on road, current-server switch, server list
// and server tree of the server link.

#include "fixture.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/shell/ui/frmadmin.h"
#include "admin/shell/ui/treenav.h"
#include "platform/ui/listview.h"
#include "platform/ui/treeview.h"

#include <QAction>
#include <QLabel>

namespace qv::admin::test {
namespace {

class Wired : public NavFixture {
protected:
    void SetUp() override
    {
        NavFixture::SetUp();
        serverA->serverAuthenticated = false;
        serverB->serverAuthenticated = false;
        Servers_TreeLoad();
        // Server B is logged on from here: its log-on passes without a dialog, and its branch is
        // built by the click rather than by the load.
        serverB->serverAuthenticated = true;
    }
};

TEST_F(Wired, ServerNodeThenViewNodeOfTheBuiltBranch)
{
    ui::TreeView* tree = window->tvAdmin;
    ASSERT_NE(tree->node(QStringLiteral("IP-10.0.0.2:3006")), nullptr);
    ASSERT_EQ(tree->node(QStringLiteral("IP-10.0.0.2:3006"))->childCount(), 0);
    window->setMenuAccess();
    EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("mnuConnections"))->isEnabled());

    tvAdmin_NodeClick(tree->node(QStringLiteral("IP-10.0.0.2:3006")));
    EXPECT_EQ(currentServer, serverB);
    EXPECT_EQ(currentView, QStringLiteral("manage"));
    EXPECT_TRUE(window->findChild<QAction*>(QStringLiteral("mnuConnections"))->isEnabled());
    ui::TreeNode* groups = tree->node(QStringLiteral("tracked_groupings:IP-10.0.0.2:3006"));
    ASSERT_NE(groups, nullptr) << tree->node(QStringLiteral("IP-10.0.0.2:3006"))->childKeys().join(' ').toStdString();

    currentServer = serverA;
    tvAdmin_NodeClick(groups);
    EXPECT_EQ(currentServer, serverB);
    EXPECT_EQ(currentView, QStringLiteral("tracked_groupings"));   // the groupings view opened
    EXPECT_EQ(window->lbCurrentServer->text(), QStringLiteral("Beta"));
}

TEST_F(Wired, RootShowsTheServerList)
{
    currentView = QStringLiteral("manage");
    tvAdmin_NodeClick(window->tvAdmin->node(QStringLiteral("root")));
    EXPECT_EQ(currentView, QStringLiteral("servers"));
    EXPECT_EQ(window->lvAdmin->rowCount(), 2);
}

} // namespace
} // namespace qv::admin::test
