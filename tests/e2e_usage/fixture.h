#pragma once
// The usage-tracking browser against the stand-in server's usage database, in a main window
// that records its headers and Back button.

#include "../e2e_logon/support.h"
#include "../e2e_recognition/fakewindow.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/usage/backstate.h"
#include "admin/usage/ui/usageviews.h"
#include "platform/ui/listview.h"

namespace ui = qv::ui;

namespace qv::admin::test {

class UsageWindow : public FakeMainWindow {
public:
    void setConnectionsCount(const QString& text) override { count = text; }
    void setConnectionsType(const QString& text) override { countCaption = text; }
    void showBackButton(bool shown) override { back = shown; }
    void showViewHeader() override { back = false; }
    QString count;
    QString countCaption;
    bool back = false;
};

class UsageFixture : public LogOnFixture {
protected:
    void SetUp() override
    {
        LogOnFixture::SetUp();
        window = std::make_unique<UsageWindow>();
        usageBackState() = {};
        usageLastList() = {};
    }
    void TearDown() override
    {
        window.reset();
        currentView.clear();
        usageBackState() = {};
        usageLastList() = {};
        LogOnFixture::TearDown();
    }
    void open(quint16 port, int build = 210)
    {
        addServer(port, build);
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        currentServer->serverUserAdminType = QStringLiteral("A");
    }
    ui::ListView* list() const { return window->list; }
    ui::ListRow* row(const QString& key) const { return window->list->row(key); }
    void select(const QString& key)
    {
        ASSERT_NE(row(key), nullptr) << key.toStdString();
        list()->setCurrentRow(row(key));
    }
    QString selectedKey() const
    {
        const QList<ui::ListRow*> rows = list()->selectedRows();
        return rows.size() == 1 ? rows.first()->key() : QString();
    }
    QStringList texts() const
    {
        QStringList out;
        for (const auto* r : list()->rows())
            out << r->text(0);
        return out;
    }
    // The usage requests the server received, in order.
    static QStringList usageRequests(const Sim& sim) { return sim.requests().filter(QStringLiteral("A8~1C~")); }

    std::unique_ptr<UsageWindow> window;
};

} // namespace qv::admin::test
