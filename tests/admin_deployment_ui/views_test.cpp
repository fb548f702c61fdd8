// The deployment and partnership views in a stand-in main window: the rows, the package dialog as
// editor and as viewer, the second-component switch a hidden box keeps, and (with QV_SHOTS set)
// pictures of the views and of frmTransfer during a send.

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/readstate.h"
#include "admin/core/servers.h"
#include "admin/deployment/descriptors.h"
#include "admin/deployment/partners.h"
#include "admin/deployment/ui/deploymentview.h"
#include "admin/deployment/ui/partnersview.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/frmtransfer.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "tests/support/application.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qv::admin;
namespace ui = qv::ui;

namespace {

QApplication& app()
{
    // Sets no data path: the fixture points dataPath at a new folder for each test.
    return qv::test::application<QApplication>("admin_deployment_ui_test");
}

void shot(QWidget& w, const char* name)
{
    const QByteArray folder = qgetenv("QV_SHOTS");
    if (folder.isEmpty())
        return;
    // The widget must already be shown by the caller. The wait only lets pending layout and
    // painting finish before the grab.
    QTest::qWait(50);
    w.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Gives the views the two parts they draw on, a caption and a list, and answers the rest of the
// interface with empty bodies. The server tree is null, so only code that needs no tree can run
// against it.
class Main : public MainWindow {
public:
    Main()
    {
        window.resize(1100, 360);
        auto* layout = new QVBoxLayout(&window);
        caption = new QLabel(&window);
        list = new ui::ListView(&window);
        layout->addWidget(caption);
        layout->addWidget(list);
        // Registered last, when caption and list exist, so code that asks for the main window
        // never meets a null list. The destructor takes the registration back.
        registerMainWindow(this);
    }
    ~Main() override { unregisterMainWindow(this); }
    ui::ListView* mainList() override { return list; }
    ui::TreeView* serverTree() override { return nullptr; }
    void setCurrentServerCaption(const QString&) override {}
    void setManageCaption(const QString& text) override { caption->setText(text); }
    void showViewHeader() override {}
    void setStatusText(int, const QString&) override {}
    QString statusText(int) const override { return {}; }
    void repaintStatusBar() override {}
    void showTransferProgress(bool) override {}
    void setTransferProgress(qint64, qint64) override {}
    void setMenuAccess() override {}
    // Package dialogs get the test window as their parent.
    QWidget* dialogParent() override { return &window; }

    // Held by value and the parent of both widgets below, so they are deleted with it and need no
    // delete of their own.
    QWidget window;
    QLabel* caption = nullptr;
    ui::ListView* list = nullptr;
};

// Acts on the package dialog once it is the active modal window.
void whenDialog(std::function<void(FrmDeployMaint&)> act)
{
    // Must be armed before the call that opens the dialog, because that call blocks until the
    // dialog closes and the timer fires inside the dialog's own event loop. Locals that act
    // captures by reference stay alive, since the test waits in that same call.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act)] {
        // The cast gives null both when no modal window is open and when it is some other dialog;
        // the timer then simply tries again 10 ms later.
        auto* d = dynamic_cast<FrmDeployMaint*>(QApplication::activeModalWidget());
        if (!d)
            return;
        // Stopped before act runs: act may spin the event loop, as shot() does for 50 ms, and a
        // running timer would then call it a second time. The timer is deleted later because its
        // own signal is still being handled.
        poll->stop();
        poll->deleteLater();
        act(*d);
    });
    poll->start(10);
}

// Builds the global state that the views read, namely a current server, the package descriptors
// and a registered main window, and takes it down again. Googletest makes a new fixture per test,
// so the data folder and the recorded prompts start out empty.
class Views : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        resetGlobals();
        ASSERT_TRUE(data.isValid());
        // Set after resetGlobals(), so the reset cannot undo it.
        dataPath = data.path();
        ServerFile_ForgetReads();
        serverList = std::make_unique<colServers>();
        currentServer = serverList->Add(QStringLiteral("Sim"), QStringLiteral("127.0.0.1"), QStringLiteral("1"), 141, {}, {},
                                        {}, {}, {}, 0, false, {}, {}, {}, 0, false, false,
                                        serverKey(QStringLiteral("127.0.0.1"), QStringLiteral("1")));
        // Nothing logs in here, so the flags that a login would leave behind are set by hand.
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        // The starting point for the editor tests: with type "A" and no flags the package dialog
        // opens with its edit right. The viewer test overrides this.
        currentServer->serverUserAdminType = QStringLiteral("A");
        // Nobody answers at the server's address, so a short wait keeps the failing put from
        // holding up the test.
        serverLink().timings.ordinaryWaitMs = 20;
        // QV_SOURCE_DIR is a string literal from the build, joined to the path at compile time.
        // The sample is parsed straight into the global descriptors without a transfer.
        QFile f(QStringLiteral(QV_SOURCE_DIR "/simserver/sample/deploy.xml"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        int limit = 0;
        ASSERT_EQ(Descriptors_Parse(f.readAll(), true, deployDescriptors, limit), DescriptorsRead::Read);
        owner = std::make_unique<Main>();
        // A plain pointer for short access; owner keeps the window alive until TearDown().
        m = owner.get();
        m->window.show();
    }
    void TearDown() override
    {
        // The window goes first and unregisters itself, so no view is left registered while the
        // data behind its rows is cleared.
        owner.reset();
        deployDescriptors.Clear();
        partnerList.Clear();
        currentServer.reset();
        serverList.reset();
    }
    // Returns the row's texts in column order, or an empty list if the key is unknown. A
    // comparison of the whole list then fails cleanly, while at() needs the row to exist.
    QStringList cells(const char* key) const
    {
        QStringList out;
        const ui::ListRow* row = m->list->row(QString::fromLatin1(key));
        if (!row)
            return out;
        for (int c = 0; c < m->list->columnCount(); ++c)
            out << row->text(c);
        return out;
    }
    void select(const char* key) { m->list->setCurrentRow(m->list->row(QString::fromLatin1(key))); }

    QTemporaryDir data;
    std::unique_ptr<Main> owner;
    Main* m = nullptr;
    qv::ui::ScopedScriptedPrompter prompts;
};

TEST_F(Views, DeploymentListAndEditor)
{
    Deployment_ListSetup();
    // Follows the setup call, which makes the columns that these rows fill.
    Deployment_ListLoad();
    EXPECT_EQ(currentView, QStringLiteral("deployment"));
    EXPECT_EQ(m->caption->text(), QStringLiteral("Manage Client Deployment"));
    EXPECT_EQ(m->list->columnCount(), 8);
    // Columns 3 to 7: enabled, mandatory, the second-component switch, then the low and high end
    // of the range.
    EXPECT_EQ(cells("PKG-Quorvantis Client").mid(3), (QStringList{"True", "False", "True", "10.1.1.1", "10.1.1.254"}));
    EXPECT_EQ(cells("PKG-Voxtera Speech").at(5), QStringLiteral("False"));
    shot(m->window, "deployment-list");

    // The speech package shows its third box; closed without changes nothing is stored.
    select("PKG-Voxtera Speech");
    bool shown = false;
    // Armed first, because Deployment_Update() returns only when the dialog has closed.
    whenDialog([&shown](FrmDeployMaint& d) {
        shown = d.ckDMEnabled->isVisible() && d.ckDMEnabled->text() == QLatin1String("Deploy SpeechDLL:")
                && d.popSave->isVisible() && d.tLowRange->isEnabled();
        shot(d, "package-editor-speech");
        d.popExit->click();
    });
    Deployment_Update();
    EXPECT_TRUE(shown);
    // No prompt at all: closing an unchanged dialog asks nothing, and no put was tried that could
    // have failed.
    EXPECT_TRUE(prompts.p.calls.isEmpty());

    // The agent package hides the box: an edit keeps its stored switch (on) as it was.
    ServerFile_ReadStarted(QStringLiteral("deploy.xml"));
    // Records a finished read of deploy.xml, since the fixture loaded the sample directly and no
    // read from the server took place. The edit below is made in that state.
    ServerFile_ReadComplete(QStringLiteral("deploy.xml"));
    select("PKG-Quorvantis Client");
    bool hidden = false;
    whenDialog([&hidden](FrmDeployMaint& d) {
        hidden = !d.ckDMEnabled->isVisible();
        // A click toggles, so mandatory goes from False to True.
        d.ckMandatory->click();
        d.tLowRange->setText(QStringLiteral("010.001.001.001"));
        d.popSave->click();
    });
    Deployment_Update();
    EXPECT_TRUE(hidden);
    const auto client = deployDescriptors.Item(QStringLiteral("Quorvantis Client"));
    EXPECT_TRUE(client->packageMandatory);
    // The box was hidden and could not be seen to be on, so saving must carry the stored value
    // over rather than read it as off.
    EXPECT_TRUE(client->packageDMEnabled);
    EXPECT_EQ(client->packageLowRange, QStringLiteral("10.1.1.1"));
    // The local copy holds the edit; the put fails (nobody answers) and says so.
    QFile local(ConfigFile_LocalPath(*currentServer, QStringLiteral("deploy.xml")));
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    colDescriptors written;
    int limit = 0;
    // Parsed into a separate list, so the checks below prove what reached the file and not what is
    // in memory.
    ASSERT_EQ(Descriptors_Parse(local.readAll(), true, written, limit), DescriptorsRead::Read);
    EXPECT_TRUE(written.Item(QStringLiteral("Quorvantis Client"))->packageMandatory);
    EXPECT_TRUE(written.Item(QStringLiteral("Quorvantis Client"))->packageDMEnabled);
    EXPECT_EQ(cells("PKG-Quorvantis Client").at(4), QStringLiteral("True"));   // reloaded
    EXPECT_EQ(m->list->currentRow()->key(), QStringLiteral("PKG-Quorvantis Client"));   // still selected
}

TEST_F(Views, DeploymentColumnsShowTheirWholeHeadersAtFirst)
{
    // No widths stored yet: each column's default holds its header.
    Deployment_ListSetup();
    QHeaderView* header = m->list->header();
    ASSERT_EQ(m->list->columnCount(), 8);
    // Measured against the header's own size hint, which follows the font in use, so the test does
    // not depend on fixed pixel widths.
    for (int c = 0; c < m->list->columnCount(); ++c)
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << m->list->columnText(c).toStdString();
}

TEST_F(Views, PackageDialogWithoutTheEditRightIsAViewer)
{
    currentServer->serverUserAdminType = QStringLiteral("U");   // no right 45
    // Every flag is N, so a user of type "U" has none of the rights.
    currentServer->serverUserFlags = QString(200, QLatin1Char('N'));
    Deployment_ListSetup();
    Deployment_ListLoad();
    select("PKG-Quorvantis Client");
    bool viewer = false;
    whenDialog([&viewer](FrmDeployMaint& d) {
        // Save is hidden and the inputs are disabled, yet the dialog still opens so the package
        // can be looked at.
        viewer = !d.popSave->isVisible() && !d.ckEnabled->isEnabled() && !d.tLowRange->isEnabled();
        shot(d, "package-viewer");
        // click() on a disabled button does nothing in Qt, so the exit below finds no change to
        // ask about.
        d.ckEnabled->click();   // disabled: no change
        d.popExit->click();
    });
    Deployment_Update();
    EXPECT_TRUE(viewer);
    EXPECT_TRUE(prompts.p.calls.isEmpty());
}

TEST_F(Views, PartnershipsView)
{
    QFile f(QStringLiteral(QV_SOURCE_DIR "/simserver/sample/partners.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Fills the global list that the view loads from; TearDown() empties it again.
    ASSERT_EQ(Partners_Parse(f.readAll(), partnerList), PartnersRead::Read);
    Partners_ListSetup();
    Partners_ListLoad();
    EXPECT_EQ(currentView, QStringLiteral("session_partners"));
    EXPECT_EQ(m->list->columnCount(), 9);
    // The row key is the partnership's description, which is also the text of the first column.
    EXPECT_EQ(cells("Yard scanners"),
              (QStringList{"Yard scanners", "False", "True", "0017A4000013", "False", "True", "0017A4000014", "True", "False"}));
    EXPECT_EQ(m->list->rowAt(0)->text(0), QStringLiteral("Dock 4 printer pair"));
    shot(m->window, "partners-view");
}

TEST_F(Views, TransferWindowDuringASend)
{
    // No transfer runs. Label and progress are set by hand to freeze the window at a point in the
    // middle.
    FrmTransfer w(serverLink());
    w.setWindowTitle(QStringLiteral("File Transfer to Device"));
    w.setLabel(QStringLiteral("Sending file to device..."));
    w.setProgress(6144, 16384);
    w.show();
    // 6144 of 16384 is 37.5 percent, cut to 37 by the integer division. Taking value against
    // maximum makes the check independent of the bar's scale, and qMax avoids a division by zero.
    EXPECT_EQ(w.pbTransfer->value() * 100 / qMax(1, w.pbTransfer->maximum()), 37);
    shot(w, "transfer-window");
}

} // namespace
