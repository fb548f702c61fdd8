// Start-up paths driven through the prompt seam: refusals, the splash time, the server list and
// the question when no server is defined.

#include "fixture.h"

#include "admin/app/neighbours.h"
#include "admin/app/startup.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/shell/ui/frmadmin.h"
#include "admin/shell/ui/frmsplash.h"
#include "platform/ini/profile.h"
#include "platform/os/singleinstance.h"
#include "platform/ui/listview.h"
#include "platform/ui/treeview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace qv::admin::test {
namespace {

// Tests fill options, run Main(options) and then read the outcome, the scripted prompts, the
// recorded steps and the main window. Both options and steps are members of the fixture, so each
// test starts with fresh ones.
class Startup : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The process id keeps test programs running at the same time from holding each other's
        // lock and being refused as a second instance.
        options.instanceName = QStringLiteral("qvadmin-test-%1").arg(QCoreApplication::applicationPid());
        // With no minimum splash time the tests do not wait. The two tests about the wait set 2000
        // themselves.
        options.splashMilliseconds = 0;
        // A test that puts its own handler here replaces this one, so its steps list stays empty.
        options.onStep = [this](const QString& s) { steps << s; };
    }
    // The body goes between the servers tags as it is, so the caller must pass well-formed,
    // already escaped server elements.
    void writeServers(const QString& body)
    {
        writeFile(programDir() + QStringLiteral("/servers.xml"),
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<servers>") + body
                      + QStringLiteral("</servers>"));
    }
    // Titles come in the order the messages were raised. Only calls of the kind "message" count,
    // so an empty list does not mean that no other kind of prompt was used.
    QStringList messageTitles() const
    {
        QStringList t;
        for (const auto& c : prompts_->p.callsOf(QStringLiteral("message")))
            t << c.title;
        return t;
    }
    MainOptions options;
    QStringList steps;
};

TEST_F(Startup, SecondInstanceIsRefusedBeforeAnyWindow)
{
    writeProgramIni();
    // The test takes the lock under the name Main will use, and first lives to the end of the
    // test, so Main finds it held.
    os::SingleInstance first(options.instanceName);
    ASSERT_TRUE(first.tryAcquire());
    EXPECT_EQ(Main(options), MainOutcome::Ended);
    // This counts prompts of every kind, not just messages, so the refusal must be the only thing
    // asked or shown.
    ASSERT_EQ(prompts().calls.size(), 1);
    EXPECT_EQ(prompts().calls[0].text, QStringLiteral("The Quorvantis Administrator is already running."));
    EXPECT_EQ(prompts().calls[0].title, QStringLiteral("Application is already running"));
    EXPECT_EQ(prompts().calls[0].icon, ui::Icon::Exclamation);
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(frmAdmin(), nullptr);
}

TEST_F(Startup, MissingProgramIniEndsStartUp)
{
    // No program ini is written here, unlike in the other tests that call Main.
    EXPECT_EQ(Main(options), MainOutcome::Ended);
    EXPECT_EQ(messageTitles(), QStringList{"Quorvantis Administrator Initialization"});
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(frmAdmin(), nullptr);
    // The lock is given up again, so a corrected start can run.
    os::SingleInstance next(options.instanceName);
    EXPECT_TRUE(next.tryAcquire());
}

TEST_F(Startup, NoServersAnsweredNoKeepsTheEmptyList)
{
    writeProgramIni();
    // The answer must be queued before Main runs, because the question is asked inside that call.
    prompts().answers = {ui::Answer::No};
    // An assertion that stops the test is needed here: the checks further down use the main window
    // that only a running program has.
    ASSERT_EQ(Main(options), MainOutcome::Running);
    // The splash must be gone before the main window is reported as shown. The comparison covers
    // the whole list, so an extra step fails too.
    EXPECT_EQ(steps, (QStringList{"splash shown", "splash unloaded", "main shown"}));
    const auto calls = prompts().callsOf(QStringLiteral("message"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].title, QStringLiteral("No Servers Defined"));
    EXPECT_EQ(calls[0].text, QStringLiteral("There are currently no Quorvantis Servers defined.\r\n\r\n"
                                            "Would you like to define a server right now?"));
    EXPECT_EQ(calls[0].buttons, ui::Buttons::YesNoCancel);
    EXPECT_EQ(calls[0].icon, ui::Icon::Question);
    ASSERT_NE(frmAdmin(), nullptr);
    EXPECT_TRUE(frmAdmin()->isVisible());
    EXPECT_EQ(currentView, QStringLiteral("servers"));
    EXPECT_EQ(frmAdmin()->lvAdmin->rowCount(), 0);
    // The columns are set up even though there is no row to show.
    EXPECT_EQ(frmAdmin()->lvAdmin->columnCount(), 9);
    EXPECT_EQ(frmAdmin()->lblManage->text(), QStringLiteral("Server List"));
    EXPECT_EQ(frmAdmin()->lbCurrentServer->text(), QStringLiteral("n/a"));
    ASSERT_NE(frmAdmin()->tvAdmin->node(QStringLiteral("root")), nullptr);
    EXPECT_EQ(frmAdmin()->tvAdmin->node(QStringLiteral("root"))->nodeText(), QStringLiteral("Server List"));
}

TEST_F(Startup, NoServersAnsweredCancelEndsTheProgram)
{
    writeProgramIni();
    prompts().answers = {ui::Answer::Cancel};
    EXPECT_EQ(Main(options), MainOutcome::Ended);
    // Deletes queued with deleteLater wait for the event loop, which the test does not run. This
    // call carries them out now, so the checks below see the final state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmAdmin(), nullptr);
    EXPECT_EQ(visibleWindowCount(), 0);
    // The window kept its placement on the way out.
    EXPECT_FALSE(ini::getString(iniPath(), QStringLiteral("PANELS"), QStringLiteral("PANEL_frmAdmin")).isEmpty());
}

TEST_F(Startup, NoServersAnsweredYesAddsAndSelectsTheFirstServer)
{
    writeProgramIni();
    prompts().answers = {ui::Answer::Yes};
    // The server dialog is answered as the user would: name, address, OK.
    setServerDialogDriver([](FrmServerIP& d) {
        d.tServerName->setText(QStringLiteral("Lab server"));
        d.tServerIP->setEditText(QStringLiteral(" 10.0.0.5 "));
        // Calling the button's handler runs the dialog's own acceptance code instead of filling in
        // the result from outside.
        d.OKButton_Click();
    });
    // The outcome is kept and asserted only after the driver is removed. A failing ASSERT leaves
    // the test at once and would let the driver reach later tests.
    const MainOutcome outcome = Main(options);
    setServerDialogDriver({});
    ASSERT_EQ(outcome, MainOutcome::Running);
    ASSERT_EQ(serverList->Count(), 1);
    ASSERT_TRUE(currentServer);
    EXPECT_EQ(currentServer->serverIP, QStringLiteral("10.0.0.5"));
    // Its status query has started: the header names the server with its status.
    EXPECT_EQ(frmAdmin()->lbCurrentServer->text(), QStringLiteral("Lab server (Checking...)"));
    EXPECT_EQ(frmAdmin()->statusText(1), QStringLiteral("Current Server: Lab server "));
    // The remembered value is address and port. The driver typed no port, so 3006 was filled in
    // for it.
    EXPECT_EQ(ini::getString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("current_server")), QStringLiteral("10.0.0.5:3006"));
    // Tree nodes and list rows share one key form, "IP-" followed by address, colon and port.
    EXPECT_NE(frmAdmin()->tvAdmin->node(QStringLiteral("IP-10.0.0.5:3006")), nullptr);
    ASSERT_NE(frmAdmin()->lvAdmin->row(QStringLiteral("IP-10.0.0.5:3006")), nullptr);
    EXPECT_EQ(frmAdmin()->lvAdmin->row(QStringLiteral("IP-10.0.0.5:3006"))->text(4), QStringLiteral("Checking..."));
    EXPECT_TRUE(QFileInfo::exists(dataPath + QStringLiteral("/servers.xml")));
}

TEST_F(Startup, ServerListLoadsAndRememberedServerBecomesCurrent)
{
    writeProgramIni(QStringLiteral("current_server=10.0.0.7"));
    writeServers(QStringLiteral("<server server_ip=\"10.0.0.5\" server_port=\"3006\">Beta</server>"
                                "<server server_ip=\"10.0.0.7\" server_port=\"3007\">Alpha</server>"
                                "<server server_ip=\"10.0.0.9\" server_port=\"3006\" server_skip=\"true\">Gamma</server>"));
    ASSERT_EQ(Main(options), MainOutcome::Running);
    EXPECT_TRUE(messageTitles().isEmpty());   // servers exist: no question
    EXPECT_EQ(currentServer->serverIP, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(frmAdmin()->lbCurrentServer->text(), QStringLiteral("Alpha"));
    ui::ListView* list = frmAdmin()->lvAdmin;
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->row(QStringLiteral("IP-10.0.0.5:3006"))->text(4), QStringLiteral("Checking..."));
    // A server marked with server_skip gets this fixed status where an unmarked one shows
    // "Checking...".
    EXPECT_EQ(list->row(QStringLiteral("IP-10.0.0.9:3006"))->text(4), QStringLiteral("Skipped"));
    EXPECT_EQ(list->row(QStringLiteral("IP-10.0.0.7:3007"))->text(2), QStringLiteral("3007"));
    EXPECT_EQ(list->currentRow(), list->row(QStringLiteral("IP-10.0.0.7:3007")));
    // The tree lists the servers under the root in name order.
    EXPECT_EQ(frmAdmin()->tvAdmin->node(QStringLiteral("root"))->childKeys(),
              (QStringList{"IP-10.0.0.7:3007", "IP-10.0.0.5:3006", "IP-10.0.0.9:3006"}));
}

TEST_F(Startup, RememberedServerNoLongerListedLeavesNoCurrentServer)
{
    writeProgramIni(QStringLiteral("current_server=10.9.9.9"));
    writeServers(QStringLiteral("<server server_ip=\"10.0.0.5\" server_port=\"3006\">Beta</server>"));
    ASSERT_EQ(Main(options), MainOutcome::Running);
    // No current server means an object with an empty address, not a null pointer; this line reads
    // through the pointer.
    EXPECT_TRUE(currentServer->serverIP.isEmpty());
    EXPECT_EQ(frmAdmin()->lbCurrentServer->text(), QStringLiteral("n/a"));
}

TEST_F(Startup, EnabledAuditLogWarnsBeforeTheSplash)
{
    writeProgramIni(QStringLiteral("AuditLogEnabled=Y"));
    // One listed server keeps the question about missing servers away, so the audit warning is the
    // only message expected.
    writeServers(QStringLiteral("<server server_ip=\"10.0.0.5\">Beta</server>"));
    bool warnedBeforeSplash = false;
    // The check runs inside the step, because after Main returns the order of warning and splash
    // could no longer be told.
    options.onStep = [&](const QString& s) {
        if (s == QLatin1String("splash shown"))
            warnedBeforeSplash = messageTitles() == QStringList{"Audit Log Enabled"};
    };
    ASSERT_EQ(Main(options), MainOutcome::Running);
    EXPECT_TRUE(warnedBeforeSplash);
    EXPECT_TRUE(QFileInfo::exists(dataPath + QStringLiteral("/QUORVANTISADMIN.LOG")));
}

TEST_F(Startup, SplashStaysAtLeastTwoSeconds)
{
    writeProgramIni();
    writeServers(QStringLiteral("<server server_ip=\"10.0.0.5\">Beta</server>"));
    options.splashMilliseconds = 2000;
    QElapsedTimer timer;
    bool splashVisible = false;
    // The value -1 remains if the unload step never comes, and then the lower bound below fails.
    qint64 shownFor = -1;
    // The first clock reading is the moment the splash starts.
    options.secondsSinceMidnight = [&] {
        if (!timer.isValid())
            timer.start();
        return secondsSinceMidnightNow();
    };
    options.onStep = [&](const QString& s) {
        if (s == QLatin1String("splash shown")) {
            // The splash is found by object name among the top-level windows, as the test holds no
            // pointer to it.
            for (QWidget* w : QApplication::topLevelWidgets())
                splashVisible |= (w->objectName() == QLatin1String("frmSplash") && w->isVisible());
        } else if (s == QLatin1String("splash unloaded")) {
            shownFor = timer.elapsed();
        }
    };
    ASSERT_EQ(Main(options), MainOutcome::Running);
    EXPECT_TRUE(splashVisible);
    EXPECT_GE(shownFor, 1995);   // clock readings are whole milliseconds
    // The upper bound catches a wait that runs on well past its two seconds.
    EXPECT_LT(shownFor, 4000);
}

TEST_F(Startup, SplashWaitEndsWhenTheClockPassesMidnight)
{
    writeProgramIni();
    writeServers(QStringLiteral("<server server_ip=\"10.0.0.5\">Beta</server>"));
    options.splashMilliseconds = 2000;
    int reads = 0;
    // The first reading is half a second before midnight and later ones half a second after. The
    // difference is 0.5 - 86399.5 = -86399 seconds, so a wait that only looked for two elapsed
    // seconds would go on for nearly a day.
    options.secondsSinceMidnight = [&] { return ++reads == 1 ? 86399.5 : 0.5; };
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(Main(options), MainOutcome::Running);
    // The timer covers all of Main, and the bound lies below the 2000 ms a full wait would take.
    EXPECT_LT(timer.elapsed(), 1500);
    // A second reading proves that the wait really met the clock that had gone back.
    EXPECT_GE(reads, 2);
}

TEST_F(Startup, RecentlyUsedListsStopAtTheFirstGap)
{
    // Main is not run here, so the test sets the data folder itself before calling the loaders.
    dataPath = tmp_.path() + QStringLiteral("/data");
    writeFile(dataPath + QStringLiteral("/QUORVANTISADMIN.INI"),
              QStringLiteral("[SERVERS]\nmru1=10.0.0.5\nmru2=Host-A\nmru3=host-a\nmru4=10.0.0.9\nmru6=10.0.0.7\n"
                             "[HALCYRA_EVENTS]\nevents1=Pick\nevents3=Pack\n"));
    mruLoad();
    mHalcyraApi_mruLoad();
    EXPECT_EQ(mruServers, (QStringList{"10.0.0.5", "Host-A", "10.0.0.9"}));   // the same name twice counts once
    // events2 is missing, so reading stops after the first entry and "Pack" is left out.
    EXPECT_EQ(mruEvents, QStringList{"Pick"});
    EXPECT_TRUE(mruCompanies.isEmpty());
}

TEST(Splash, ShowsProductAndVersion)
{
    FrmSplash splash;
    EXPECT_EQ(splash.productText(), QStringLiteral("Administrator"));
    EXPECT_EQ(splash.versionLabelText(), QStringLiteral("Version 15.2.0 Build 210"));
    // The splash time test looks the window up by this name.
    EXPECT_EQ(splash.objectName(), QStringLiteral("frmSplash"));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
}

} // namespace
} // namespace qv::admin::test
