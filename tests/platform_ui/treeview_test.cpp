/*
 * Exercises a tree widget whose nodes are found by string keys instead of by position. Most checks
 * start from the six-node tree that fill() builds, change it through the view or through a node
 * pointer, and then look nodes up again by key. Together they hold the view to one rule: the key
 * lookup and the visible tree change in step, whether nodes are added, refused, removed or
 * cleared.
 */
#include "platform/ui/treeview.h"
#include "qtapp.h"

#include <QPixmap>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace qv::ui;

namespace {

// servers
//   IP-10.0.0.1
//     connections:IP-10.0.0.1
//     manage:IP-10.0.0.1
//       hosts:IP-10.0.0.1
//   IP-10.0.0.2
void fill(TreeView& tv)
{
    // Parents go in before their children, because addChild refuses a parent key it does not know.
    // The ASSERT macros return from fill() only, which is also why it returns void.
    ASSERT_NE(tv.addRoot(QStringLiteral("servers"), QStringLiteral("Servers"), QStringLiteral("folder")), nullptr);
    ASSERT_NE(tv.addChild(QStringLiteral("servers"), QStringLiteral("IP-10.0.0.1"), QStringLiteral("10.0.0.1")), nullptr);
    ASSERT_NE(tv.addChild(QStringLiteral("IP-10.0.0.1"), QStringLiteral("connections:IP-10.0.0.1"), QStringLiteral("Connections")), nullptr);
    ASSERT_NE(tv.addChild(QStringLiteral("IP-10.0.0.1"), QStringLiteral("manage:IP-10.0.0.1"), QStringLiteral("Manage Server")), nullptr);
    ASSERT_NE(tv.addChild(QStringLiteral("manage:IP-10.0.0.1"), QStringLiteral("hosts:IP-10.0.0.1"), QStringLiteral("Hosts")), nullptr);
    ASSERT_NE(tv.addChild(QStringLiteral("servers"), QStringLiteral("IP-10.0.0.2"), QStringLiteral("10.0.0.2")), nullptr);
}

}  // namespace

TEST(TreeView, KeyedParentsAndChildren)
{
    TreeView tv;
    fill(tv);
    EXPECT_EQ(tv.nodeCount(), 6);
    EXPECT_EQ(tv.roots().size(), 1);
    const TreeNode* manage = tv.node(QStringLiteral("manage:IP-10.0.0.1"));
    ASSERT_NE(manage, nullptr);
    EXPECT_EQ(manage->nodeText(), QStringLiteral("Manage Server"));
    EXPECT_EQ(manage->parentKey(), QStringLiteral("IP-10.0.0.1"));
    // Two steps up from manage: its parent is the server node, whose own parent key is servers.
    EXPECT_EQ(manage->parentNode()->parentKey(), QStringLiteral("servers"));
    // A root has no parent and reports an empty key, so callers need no null check here.
    EXPECT_EQ(tv.node(QStringLiteral("servers"))->parentKey(), QString());
    EXPECT_EQ(tv.node(QStringLiteral("IP-10.0.0.1"))->childKeys(),
              QStringList({QStringLiteral("connections:IP-10.0.0.1"), QStringLiteral("manage:IP-10.0.0.1")}));

    // Refused: a taken key, an unknown parent, an empty key.
    EXPECT_EQ(tv.addRoot(QStringLiteral("IP-10.0.0.2"), QStringLiteral("dup")), nullptr);
    // Keys are unique across the whole tree and not just among siblings: the taken key sits two
    // levels deeper, under the manage node.
    EXPECT_EQ(tv.addChild(QStringLiteral("servers"), QStringLiteral("hosts:IP-10.0.0.1"), QStringLiteral("dup")), nullptr);
    EXPECT_EQ(tv.addChild(QStringLiteral("nope"), QStringLiteral("x"), QStringLiteral("x")), nullptr);
    EXPECT_EQ(tv.addRoot(QString(), QStringLiteral("x")), nullptr);
    // The four refused calls must leave no half-added node behind.
    EXPECT_EQ(tv.nodeCount(), 6);
}

TEST(TreeView, RemovingANodeRemovesItsSubtreeAndFreesTheKeys)
{
    TreeView tv;
    fill(tv);
    EXPECT_FALSE(tv.removeNode(QStringLiteral("nope")));
    EXPECT_TRUE(tv.removeNode(QStringLiteral("IP-10.0.0.1")));
    // The server and its three descendants go, so of six nodes the servers root and the other
    // server remain.
    EXPECT_EQ(tv.nodeCount(), 2);
    for (const char* k : {"IP-10.0.0.1", "connections:IP-10.0.0.1", "manage:IP-10.0.0.1", "hosts:IP-10.0.0.1"})
        EXPECT_FALSE(tv.contains(QString::fromLatin1(k))) << k;
    EXPECT_EQ(tv.node(QStringLiteral("servers"))->childKeys(), QStringList({QStringLiteral("IP-10.0.0.2")}));
    // A descendant's key can be used again, even under another parent, which shows that removal
    // cleared the lookup for the whole subtree and not just for the node named.
    EXPECT_NE(tv.addChild(QStringLiteral("IP-10.0.0.2"), QStringLiteral("manage:IP-10.0.0.1"), QStringLiteral("again")), nullptr);

    tv.clearNodes();
    EXPECT_EQ(tv.nodeCount(), 0);
    EXPECT_EQ(tv.topLevelItemCount(), 0);
    // Adding servers would be refused as a duplicate if clearNodes() had emptied the view but kept
    // the keys.
    EXPECT_NE(tv.addRoot(QStringLiteral("servers"), QStringLiteral("Servers")), nullptr);
}

TEST(TreeView, ImagesTagsExpansionAndSelection)
{
    // A QIcon made from an empty pixmap is null, so a real 16 by 16 one is needed for the icon
    // checks below to tell set from unset.
    QPixmap px(16, 16);
    px.fill(Qt::green);
    registerImage(QStringLiteral("server_up"), QIcon(px));
    EXPECT_TRUE(image(QStringLiteral("unknown")).isNull());

    TreeView tv;
    fill(tv);
    TreeNode* n = tv.node(QStringLiteral("IP-10.0.0.2"));
    EXPECT_TRUE(n->icon(0).isNull());
    n->setImageName(QStringLiteral("server_up"));
    EXPECT_EQ(n->imageName(), QStringLiteral("server_up"));
    EXPECT_FALSE(n->icon(0).isNull());
    // An empty name takes the picture away again instead of leaving the last one.
    n->setImageName(QString());
    EXPECT_TRUE(n->icon(0).isNull());

    n->setTag(QStringLiteral("10.0.0.2"));
    // Looked up afresh by key, so the tag is shown to belong to the node in the tree.
    EXPECT_EQ(tv.node(QStringLiteral("IP-10.0.0.2"))->tag(), QStringLiteral("10.0.0.2"));

    TreeNode* server = tv.node(QStringLiteral("IP-10.0.0.1"));
    EXPECT_FALSE(server->expanded());
    server->setExpandedState(true);
    EXPECT_TRUE(server->expanded());

    EXPECT_EQ(tv.selectedNode(), nullptr);
    tv.selectNode(QStringLiteral("hosts:IP-10.0.0.1"));
    ASSERT_NE(tv.selectedNode(), nullptr);
    EXPECT_EQ(tv.selectedNode()->key(), QStringLiteral("hosts:IP-10.0.0.1"));
    tv.selectNode(QStringLiteral("IP-10.0.0.2"));
    EXPECT_EQ(tv.selectedNode()->key(), QStringLiteral("IP-10.0.0.2"));
    // Selecting a second node replaces the first selection and does not add to it.
    EXPECT_EQ(tv.selectedItems().size(), 1);
}
