#pragma once
// A tree view with keyed nodes: each node has a unique key, text, an image taken from a small
// registry of named icons, and a tag.

#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace qv::ui {

class TreeView;

// Named images for tree nodes (and anything else that wants an icon by name).
void registerImage(const QString& name, const QIcon& icon);
QIcon image(const QString& name);   // null icon when the name is not registered

class TreeNode : public QTreeWidgetItem {
public:
    ~TreeNode() override;

    QString key() const { return key_; }
    QString nodeText() const { return text(0); }
    void setNodeText(const QString& t) { setText(0, t); }
    QString imageName() const { return image_; }
    void setImageName(const QString& name);
    QString tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    bool expanded() const { return isExpanded(); }
    void setExpandedState(bool on) { setExpanded(on); }

    TreeNode* parentNode() const;
    QString parentKey() const;                 // "" for a root node
    QList<TreeNode*> childNodes() const;       // in display order
    QStringList childKeys() const;

private:
    friend class TreeView;
    TreeNode(TreeView* owner, const QString& key);
    TreeView* owner_ = nullptr;
    QString key_;
    QString image_;
    QString tag_;
};

class TreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TreeView(QWidget* parent = nullptr);
    ~TreeView() override;

    // nullptr when the key is already taken or (for a child) the parent key is unknown.
    // Keys are case-sensitive and must not be empty.
    TreeNode* addRoot(const QString& key, const QString& text, const QString& image = {});
    TreeNode* addChild(const QString& parentKey, const QString& key, const QString& text,
                       const QString& image = {});

    TreeNode* node(const QString& key) const;
    bool contains(const QString& key) const { return byKey_.contains(key); }
    QList<TreeNode*> roots() const;
    int nodeCount() const { return byKey_.size(); }

    // Removes the node with all its descendants.
    bool removeNode(const QString& key);
    void clearNodes();

    TreeNode* selectedNode() const;
    void selectNode(const QString& key);   // also makes it current and visible

signals:
    void nodeClicked(qv::ui::TreeNode* node);
    void nodeDoubleClicked(qv::ui::TreeNode* node);

private:
    friend class TreeNode;
    QHash<QString, TreeNode*> byKey_;
};

}  // namespace qv::ui
