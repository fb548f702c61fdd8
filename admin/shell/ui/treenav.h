#pragma once
// A click on a node of the main window's server tree opens what the node stands for: the server
// list (root), the overview of one server (server node "IP-" + address), or one feature view of
// a server (every other node, keyed name + ":" + the server node's key). The server of a view
// node is its parent or its grandparent, by the node's name.

namespace qv::ui {
class TreeNode;
}

namespace qv::admin {

// The tree's node-click handler.
void tvAdmin_NodeClick(ui::TreeNode* node);

} // namespace qv::admin
