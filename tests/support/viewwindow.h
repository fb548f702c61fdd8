#pragma once
// The part of the main window a view sees: a real list and tree, a dialog parent and the caption
// it was given; registered as the main window while it lives.

#include "admin/core/mainwindow.h"
#include "platform/ui/listview.h"
#include "platform/ui/treeview.h"

#include <QString>
#include <QWidget>

namespace qv::admin::test {

class ViewWindow : public MainWindow {
public:
    ViewWindow() { registerMainWindow(this); }
    ~ViewWindow() override { unregisterMainWindow(this); }
    ui::ListView* mainList() override { return &list; }
    ui::TreeView* serverTree() override { return &tree; }
    void setCurrentServerCaption(const QString&) override {}
    void setManageCaption(const QString& text) override { caption = text; }
    void showViewHeader() override {}
    void setStatusText(int, const QString&) override {}
    QString statusText(int) const override { return {}; }
    void repaintStatusBar() override {}
    void showTransferProgress(bool) override {}
    void setTransferProgress(qint64, qint64) override {}
    void setMenuAccess() override {}
    QWidget* dialogParent() override { return &parent; }

    QWidget parent;
    ui::ListView list;
    ui::TreeView tree;
    QString caption;
};

} // namespace qv::admin::test
