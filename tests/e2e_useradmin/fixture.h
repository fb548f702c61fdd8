#pragma once
// User administration and the settings dialog against the stand-in server: a main window with
// its list, a logged-on administrator and the journal's view of what was sent.

#include "../e2e_logon/support.h"

#include "admin/core/mainwindow.h"

#include <QStringList>

#include <memory>

namespace qv::ui {
class ListView;
class ListRow;
class TreeView;
} // namespace qv::ui

namespace qv::admin::test {

// The parts of the main window the features use.
class TestWindow : public MainWindow {
public:
    TestWindow();
    ~TestWindow() override;
    ui::ListView* mainList() override { return list_.get(); }
    ui::TreeView* serverTree() override { return tree_.get(); }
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

    QString manageCaption;

private:
    std::unique_ptr<ui::ListView> list_;
    std::unique_ptr<ui::TreeView> tree_;
};

class UserAdminFixture : public LogOnFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the server (sample data, kvradmin.xml with expire_days 30) and logs on as user.
    bool start(const QStringList& args = {}, int build = 210, const QString& user = QStringLiteral("admin"),
               const QString& password = QStringLiteral("admin"));
    // Logs on as admin with the log-on request and the user information only (no statistics,
    // no filters, no settings), for servers that answer late or leave requests unanswered.
    bool logOnDirect(const QStringList& args);
    // The row texts of the main list, "text|sub1|sub2..." per row.
    QStringList rows() const;
    // Makes the row with this text the current row of the main list.
    bool select(const QString& text);
    // The user-administration requests of one letter, in order, as journalled.
    QStringList sent(QChar letter) const;
    // The fields of a request after "A8~19~X~", the scrambled id read back.
    QStringList fields(const QString& request) const;
    QString usersXml() const;
    // Messages (text) shown under title.
    QStringList shown(const QString& title) const;

    std::unique_ptr<Sim> sim;
    std::unique_ptr<TestWindow> window;
};

} // namespace qv::admin::test
