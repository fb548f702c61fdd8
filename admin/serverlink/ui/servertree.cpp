// The server tree of the main window and the current server with its indications.

#include "admin/serverlink/ui/serverviews.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/serverlink/ui/serverrules.h"
#include "admin/serverlink/ui/uierrors.h"
#include "common/serverversions.h"
#include "platform/ini/profile.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/ui/treeview.h"

#include <QLabel>

#include <exception>

namespace qv::admin {

namespace {

// Changes only the weight on a copy of the node's current font, so family, size and the other font
// attributes stay as they are.
void setNodeBold(ui::TreeNode* node, bool bold)
{
    QFont f = node->font(0);
    f.setBold(bold);
    node->setFont(0, f);
}

// Switches repainting back on in its destructor, so every way out of Servers_TreeLoad leaves the
// tree updating again, even an exception thrown while an error is being reported.
struct TreeUpdatesResumed {
    ui::TreeView* tree;
    ~TreeUpdatesResumed() { tree->setUpdatesEnabled(true); }
};

} // namespace

// Rebuilds the whole tree from serverList: one node per listed server under the key "root", then
// the branches of the authenticated servers. With no list, the root node stands alone. A failure
// is reported and leaves whatever was built up to then.
void Servers_TreeLoad()
{
    MainWindow* w = mainWindow();
    if (!w)
        return;
    ui::TreeView* tree = w->serverTree();
    const std::shared_ptr<clsServer> before = currentServer;
    TreeUpdatesResumed resume{tree};
    try {
        tree->setUpdatesEnabled(false);
        tree->clearNodes();
        ui::TreeNode* root = tree->addRoot(QStringLiteral("root"), QStringLiteral("Server List"));
        if (serverList) {
            // All server nodes are added before any branch is built, because
            // Servers_TreeBuildNodes finds its node by key and returns without effect when it is
            // not there.
            for (const auto& s : *serverList)
                tree->addChild(QStringLiteral("root"), serverNodeKey(s->key()), s->serverName);
            for (const auto& s : *serverList) {
                if (!s->serverAuthenticated)
                    continue;
                // Each server is made current only while its branch is built. The entry held in
                // "before" is put back after the try block, so the restore also happens when an
                // exception was caught.
                currentServer = s;
                Servers_TreeBuildNodes(s);
            }
        }
        setNodeBold(root, true);
        root->sortChildren(0, Qt::AscendingOrder);
        root->setExpanded(true);
    } catch (const std::exception& e) {
        reportUnexpected("Servers_TreeLoad", e);
    }
    currentServer = before;
}

// Brings one server's branch in line with its state; the server's own node must already be in the
// tree. Build 0 empties the branch and takes the bold off. Any other build sets bold and adds the
// nodes that are not there yet, so a repeated call creates no duplicates and leaves existing nodes
// as they are.
void Servers_TreeBuildNodes(const std::shared_ptr<clsServer>& server)
{
    MainWindow* w = mainWindow();
    if (!w || !server)
        return;
    ui::TreeView* tree = w->serverTree();
    ui::TreeNode* node = tree->node(serverNodeKey(server->key()));
    if (!node)
        return;
    // A node that cannot be added is left out; the others are still tried.
    try {
        if (server->serverBuild == 0) {
            // Takes the first child again and again until none is left, so no index shifts under
            // the loop. A ui::TreeNode is removed through the tree by its key; any other item has
            // no such key, and takeChild hands it over to be deleted here.
            while (node->childCount() > 0) {
                if (auto* child = dynamic_cast<ui::TreeNode*>(node->child(0)))
                    tree->removeNode(child->key());
                else
                    delete node->takeChild(0);
            }
            setNodeBold(node, false);
        } else {
            setNodeBold(node, true);
            node->setExpanded(server->serverAutoExpand);
            const clsServer& s = *server;
            // Rights are asked for on the server whose branch is built, not on the current one.
            // The lambda holds a reference to s, which stays valid because server outlives the
            // call.
            const ServerBranch branch = serverTreeNodes(s, [&s](int right) { return UserAdmin_IsAllowedOn(s, right); });
            for (const TreeNodeSpec& spec : branch.nodes) {
                if (tree->contains(spec.key))
                    continue;
                ui::TreeNode* added = tree->addChild(spec.parentKey, spec.key, spec.text);
                if (added && spec.viewColour)
                    added->setForeground(0, viewNodeColor());
            }
            // Expansion comes after the nodes were added, since the categories are looked up by
            // key. A category missing from the tree is passed over.
            for (const QString& key : branch.expandableCategories) {
                if (ui::TreeNode* category = tree->node(key))
                    category->setExpanded(server->serverAutoExpand);
            }
        }
    } catch (const std::exception&) {
    }
    // Reached in both cases, and also after a caught exception, so the server's node is scrolled
    // into view whatever happened to its branch.
    tree->scrollToItem(node);
}

// Removes what hangs below the server's node, not the node itself: the server stays listed,
// without bold. A server that has no node is ignored.
void Servers_TreeViewRemove(const std::shared_ptr<clsServer>& server)
{
    MainWindow* w = mainWindow();
    if (!w || !server)
        return;
    try {
        ui::TreeView* tree = w->serverTree();
        ui::TreeNode* node = tree->node(serverNodeKey(server->key()));
        if (!node)
            return;
        setNodeBold(node, false);
        // The loop runs over the list of keys, not over the children themselves, so removing a
        // node does not disturb the iteration.
        for (const QString& key : node->childKeys())
            tree->removeNode(key);
    } catch (const std::exception& e) {
        reportUnexpected("Servers_TreeViewRemove", e);
    }
}

// Writes the caption and status fields 1 to 3 from currentServer. Each branch sets all of them, so
// nothing of a previously shown server is left behind.
void Servers_ShowCurrentServer()
{
    MainWindow* w = mainWindow();
    if (!w)
        return;
    const clsServer empty;
    // A missing current server is treated like an entry with an empty name, so both end in the
    // "n/a" texts without a null check further down.
    const clsServer& s = currentServer ? *currentServer : empty;
    if (!s.serverName.isEmpty()) {
        const QString sn = s.serverSN.trimmed();
        // With the name "Main" and the serial number " 123 " the caption becomes "Main (123)";
        // with a blank serial number it is just "Main".
        w->setCurrentServerCaption(sn.isEmpty() ? s.serverName : s.serverName + QStringLiteral(" (") + sn + QLatin1Char(')'));
        w->setStatusText(1, QStringLiteral("Current Server: ") + s.serverName.trimmed() + QLatin1Char(' '));
        // Serial number and version appear together or not at all: with a serial number but build
        // 0, both fields are blanked, although the caption still shows the number.
        if (!sn.isEmpty() && s.serverBuild != 0) {
            w->setStatusText(2, QStringLiteral("S/N: ") + sn + QLatin1Char(' '));
            w->setStatusText(3, common::Servers_VersionGet(int(s.serverBuild)).trimmed() + QLatin1Char(' '));
        } else {
            w->setStatusText(2, QStringLiteral("S/N: "));
            w->setStatusText(3, QStringLiteral(" "));
        }
    } else {
        w->setCurrentServerCaption(QStringLiteral("n/a"));
        w->setStatusText(1, QStringLiteral("Current Server: n/a "));
        w->setStatusText(2, QStringLiteral("S/N: "));
        w->setStatusText(3, QStringLiteral(" "));
    }
}

// Makes a server current, then updates the display, the list selection, the menus and the stored
// choice, in that order. A null server changes nothing, except that an empty list still resets the
// current entry. An entry with a blank serverIP is stored as an empty string, not by its key.
void Servers_SetCurrentServer(const std::shared_ptr<clsServer>& server)
{
    try {
        serverLink();   // the main window's link and its hooks exist from the first current server on
        // The "same server again" rule compares with the entry that was current on entry, so that
        // emptying the list and making the empty entry current still clears the remembered one.
        const std::shared_ptr<clsServer> previous = currentServer;
        if (!serverList || serverList->Count() == 0) {
            currentServer = std::make_shared<clsServer>();
            Servers_ShowCurrentServer();
        }
        if (!server)
            return;
        // Servers are compared by key, not by pointer. For the same key only the menu access is
        // refreshed; selection and stored setting stay untouched.
        if (previous && previous->key() == server->key()) {
            Admin_SetMenuAccess();
            return;
        }
        currentServer = server;
        Servers_ShowCurrentServer();
        // The list selection follows only while the server view is showing. An unnamed entry has
        // no row to select, so the selection is cleared instead.
        if (MainWindow* w = mainWindow(); w && currentView == QLatin1String("servers")) {
            if (!server->serverName.isEmpty()) {
                if (ui::ListRow* row = w->mainList()->row(serverNodeKey(server->key())))
                    w->mainList()->setCurrentRow(row);
            } else {
                w->mainList()->clearSelectedRows();
            }
        }
        Admin_SetMenuAccess();
        // Address and port, so that the right one of two servers on one address comes back.
        ini::writeString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("current_server"),
                         currentServer->serverIP.trimmed().isEmpty() ? QString() : currentServer->key());
    } catch (const std::exception& e) {
        reportUnexpected("Servers_SetCurrentServer", e);
    }
}

} // namespace qv::admin
