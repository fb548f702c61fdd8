/*
 * Gives view code a registered main window without building the real one. Construction creates a
 * real list and tree and registers the object; destruction deregisters it and frees both. Views
 * fill the list, which a test then reads directly, along with the last manage caption; the other
 * setters drop what they are given.
 */
#pragma once
// The part of the main window a feature sees, with a real list, for the views that fill it.

#include "admin/core/mainwindow.h"
#include "platform/ui/listview.h"
#include "platform/ui/treeview.h"
#include "tests/support/application.h"

#include <QApplication>

namespace qv::admin::test {

class FakeMainWindow : public MainWindow {
public:
    FakeMainWindow()
    {
        // Widgets cannot be created before a QApplication exists.
        qv::test::application<QApplication>("e2e");
        list = new ui::ListView;
        list->resize(800, 400);
        tree = new ui::TreeView;
        // Registered last, when list and tree are no longer null.
        registerMainWindow(this);
    }
    ~FakeMainWindow() override
    {
        unregisterMainWindow(this);
        delete list;
        delete tree;
    }
    ui::ListView* mainList() override { return list; }
    ui::TreeView* serverTree() override { return tree; }
    void setCurrentServerCaption(const QString&) override {}
    void setManageCaption(const QString& text) override { manageCaption = text; }
    void showViewHeader() override {}
    void setStatusText(int, const QString&) override {}
    QString statusText(int) const override { return {}; }
    void repaintStatusBar() override {}
    void showTransferProgress(bool) override {}
    void setTransferProgress(qint64, qint64) override {}
    void setMenuAccess() override {}
    QWidget* dialogParent() override { return nullptr; }

    ui::ListView* list = nullptr;
    ui::TreeView* tree = nullptr;
    QString manageCaption;
};

} // namespace qv::admin::test
