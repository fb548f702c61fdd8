/*
 * Keeps a Qt item tree and a hash from key to node in step. addRoot() and addChild() enter a node
 * in both; the node's destructor takes it out of the hash, however the deletion came about, so the
 * owning view must still be intact when its nodes die. Icons come from a name registry shared by
 * the whole process and are looked up when a node's image is set.
 */
#include "platform/ui/treeview.h"

#include <QHeaderView>

namespace qv::ui {

namespace {
QHash<QString, QIcon>& imageRegistry()
{
    static QHash<QString, QIcon> registry;
    return registry;
}
}  // namespace

void registerImage(const QString& name, const QIcon& icon) { imageRegistry().insert(name, icon); }

QIcon image(const QString& name) { return imageRegistry().value(name); }

// ---------------------------------------------------------------- TreeNode

TreeNode::TreeNode(TreeView* owner, const QString& key)
    : QTreeWidgetItem(QTreeWidgetItem::UserType + 2), owner_(owner), key_(key)
{
}

TreeNode::~TreeNode()
{
    // Children are deleted by the base destructor after this body; they forget themselves then.
    if (owner_) {
        auto it = owner_->byKey_.find(key_);
        // Erases the entry only if it is this node's own; another node under the same key would
        // keep its place.
        if (it != owner_->byKey_.end() && it.value() == this)
            owner_->byKey_.erase(it);
    }
}

void TreeNode::setImageName(const QString& name)
{
    image_ = name;
    // The icon is looked up now; registering another one under the same name later leaves this
    // node's icon unchanged.
    setIcon(0, name.isEmpty() ? QIcon() : image(name));
}

TreeNode* TreeNode::parentNode() const { return dynamic_cast<TreeNode*>(parent()); }

QString TreeNode::parentKey() const
{
    const TreeNode* p = parentNode();
    return p ? p->key_ : QString();
}

QList<TreeNode*> TreeNode::childNodes() const
{
    QList<TreeNode*> out;
    // Items that are not TreeNodes are left out, so a position in this list need not match
    // child(i).
    for (int i = 0; i < childCount(); ++i)
        if (auto* n = dynamic_cast<TreeNode*>(child(i)))
            out.append(n);
    return out;
}

QStringList TreeNode::childKeys() const
{
    QStringList out;
    for (const TreeNode* n : childNodes())
        out.append(n->key_);
    return out;
}

// ---------------------------------------------------------------- TreeView

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    // selectedNode() relies on this mode: it takes the first selected item as the only one.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        if (auto* n = dynamic_cast<TreeNode*>(item))
            emit nodeClicked(n);
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (auto* n = dynamic_cast<TreeNode*>(item))
            emit nodeDoubleClicked(n);
    });
}

// Deletes the nodes while byKey_ still exists. Left to the base destructor, they would die after
// the members, and ~TreeNode() would reach into a destroyed hash.
TreeView::~TreeView() { clear(); }

TreeNode* TreeView::addRoot(const QString& key, const QString& text, const QString& imageName)
{
    // Refused before anything is allocated, so a failure leaves tree and hash unchanged.
    if (key.isEmpty() || byKey_.contains(key))
        return nullptr;
    auto* n = new TreeNode(this, key);
    n->setText(0, text);
    n->setImageName(imageName);
    addTopLevelItem(n);
    byKey_.insert(key, n);
    return n;
}

TreeNode* TreeView::addChild(const QString& parentKey, const QString& key, const QString& text,
                             const QString& imageName)
{
    TreeNode* parent = node(parentKey);
    if (!parent || key.isEmpty() || byKey_.contains(key))
        return nullptr;
    auto* n = new TreeNode(this, key);
    n->setText(0, text);
    n->setImageName(imageName);
    // The parent item owns the node from here on; byKey_ holds just a plain pointer.
    parent->addChild(n);
    byKey_.insert(key, n);
    return n;
}

TreeNode* TreeView::node(const QString& key) const { return byKey_.value(key); }

QList<TreeNode*> TreeView::roots() const
{
    QList<TreeNode*> out;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (auto* n = dynamic_cast<TreeNode*>(topLevelItem(i)))
            out.append(n);
    return out;
}

bool TreeView::removeNode(const QString& key)
{
    TreeNode* n = node(key);
    if (!n)
        return false;
    delete n;   // takes its subtree with it; every node forgets its key on the way
    return true;
}

void TreeView::clearNodes()
{
    clear();
    byKey_.clear();
}

TreeNode* TreeView::selectedNode() const
{
    const auto items = selectedItems();
    if (!items.isEmpty())
        return dynamic_cast<TreeNode*>(items.first());
    return nullptr;
}

// An unknown key leaves the selection as it was. nodeClicked() is not emitted, since it follows
// itemClicked(), which comes from the mouse.
void TreeView::selectNode(const QString& key)
{
    TreeNode* n = node(key);
    if (!n)
        return;
    setCurrentItem(n);
    n->setSelected(true);
    scrollToItem(n);
}

}  // namespace qv::ui
