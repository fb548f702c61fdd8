// The analytics agent dialog against the stand-in server: tamselserver.xml fetched into the
// boxes, edited and stored, the status answer in every form the server gives it, silence, and the
// files that are not to be written back.

#include "../e2e_logon/support.h"
#include "../e2e_recognition/fakewindow.h"

#include "admin/analytics/ui/analyticsviews.h"
#include "admin/analytics/ui/frmtamselagent.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/core/ui/modal.h"
#include "admin/serverlink/linkstate.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace qv::admin;

namespace {

const QString kAgent = QStringLiteral("tamselserver.xml");

// What the dialog shows after the status query and before the test edits anything, so expected
// values are those loaded, not those typed.
struct Seen {
    QStringList boxes;      // ip, port, timeout, log size, backups, then the four check boxes
    QStringList status;     // the five status lines
    bool ipEnabled = false;
};

// Runs the real dialog without a user: a modal driver registered under the dialog's name receives
// it when it opens and presses its buttons. The fake main window lives from SetUp to TearDown
// around each test.
class AgentDialog : public qv::admin::test::LogOnFixture {
protected:
    void SetUp() override
    {
        LogOnFixture::SetUp();
        window = std::make_unique<qv::admin::test::FakeMainWindow>();
    }
    void TearDown() override
    {
        // The driver goes first. The one set by run captures that call's local variables by
        // reference and stays registered after run has returned.
        setModalDriver(QStringLiteral("frmTamselAgent"), {});
        window.reset();
        LogOnFixture::TearDown();
    }
    // Puts the server straight into the state of a logged-on administrator, so the tests need no
    // logon dialog. addServer comes first because the flags are set through currentServer.
    void open(quint16 port, int build = 210)
    {
        addServer(port, build);
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        currentServer->serverUserAdminType = QStringLiteral("A");
    }
    // Runs the edit: the dialog asks the status once, is seen, then act does what the user does.
    Seen run(const std::function<void(FrmTamselAgent&)>& act = {})
    {
        Seen seen;
        setModalDriver(QStringLiteral("frmTamselAgent"), [&](QDialog& dialog) {
            auto& d = static_cast<FrmTamselAgent&>(dialog);
            // Has to come before the reads below, as the status lines get their text from this
            // query.
            d.cRefresh_Click();
            seen.boxes = QStringList{d.tTamselServerIP->text(), d.tTamselServerPort->text(), d.tHTTPTimeout->text(),
                                     d.tLogSize->text(), d.tBackupsToKeep->text()};
            // The order of this list fixes the last four entries of boxes: agent enabled, SSL,
            // logging, backups.
            for (QCheckBox* c : {d.ckAgentEnabled, d.ckUseSSL, d.ckLogEnabled, d.ckBackupLogs})
                seen.boxes << (c->isChecked() ? QStringLiteral("on") : QStringLiteral("off"));
            for (QLabel* l : {d.lblAgentStatus, d.lblAgentQueueSize, d.lblAgentLastSync, d.lblAgentFailureReason,
                              d.lblAgentRejectSkip})
                seen.status << l->text();
            seen.ipEnabled = d.tTamselServerIP->isEnabled();
            // The dialog has to be ended for TamselAgent_Configure to return. Without an act it is
            // cancelled; an act that is passed in must end with OK or Cancel itself.
            if (act)
                act(d);
            else
                d.CancelButton_Click();
        });
        // Opens the dialog and so runs the driver above; seen is filled by the time this returns.
        TamselAgent_Configure();
        return seen;
    }
    // Goes through key events rather than setText, so the box handles the text as typed input and
    // emits textEdited, which setText does not.
    static void retype(QLineEdit* box, const QString& text)
    {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    static int puts(const Sim& sim) { return int(sim.requests().filter(QStringLiteral("A8~0B~P~tamselserver.xml")).size()); }

    std::unique_ptr<qv::admin::test::FakeMainWindow> window;
};

} // namespace

TEST_F(AgentDialog, SettingsEditedAndStoredWithTheLoggingLevelKept)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    open(sim.port());
    const Seen seen = run([](FrmTamselAgent& d) {
        // The leading zeros are typed on purpose: the address must be stored as 10.20.30.41.
        retype(d.tTamselServerIP, QStringLiteral("010.020.030.041"));
        retype(d.tTamselServerPort, QStringLiteral("7001"));
        d.OKButton_Click();
    });
    // These are the values of the server's file. The edits made in act do not show, because the
    // snapshot was taken before it ran.
    EXPECT_EQ(seen.boxes, (QStringList{"10.20.30.40", "6969", "5", "2048", "7", "on", "off", "on", "on"}));
    EXPECT_EQ(seen.status.first(), QStringLiteral("Sleeping..."));
    // Asserted rather than expected, since the lines below read the stored file.
    ASSERT_EQ(puts(sim), 1);
    const QString stored = QString::fromUtf8(sim.readStored(kAgent, 1));
    EXPECT_TRUE(stored.contains(QStringLiteral("<server enabled=\"Y\" ip=\"10.20.30.41\" port=\"7001\" timeout=\"5\" ssl=\"N\"/>")))
        << stored.toStdString();
    // The stored level 2 stays while logging stays on.
    EXPECT_TRUE(stored.contains(QStringLiteral("<logging level=\"2\" maxsize=\"2048\" backup=\"Y\" backupcount=\"7\"/>")))
        << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("<!--tamselserver_v1_0 DTD-->")));
    // The reload request may reach the journal after the dialog has closed, so it is waited for
    // instead of being checked at once.
    EXPECT_TRUE(waitUntil([&] { return sim.requests().contains(QStringLiteral("A8~20~")); }, 2000));
    // One status query in the whole edit; storing the settings does not ask again.
    EXPECT_EQ(sim.requests().filter(QStringLiteral("A8~21~")).size(), 1);
}

TEST_F(AgentDialog, StatusLinesForEachAnswer)
{
    const struct {
        QStringList args;
        QStringList status;
    } cases[] = {
        {{"--agent-status", "S"},
         {"Sleeping...", "12 messages waiting to be sent", "Last successful sync\n1 days, 1 hours, 1 minutes, 1 seconds ago", "",
          "3 messages rejected/no messages skipped"}},
        {{"--agent-status", "P", "--agent-figures", "0,0,0,0"},
         {"Sending messages", "0 messages waiting to be sent", "Last successful sync\nUnknown", "", "No messages rejected/skipped"}},
        {{"--agent-status", "W", "--agent-figures", "5,1000,0,2", "--agent-reason", "HTTP 503 from analytics"},
         {"Waiting on queue...", "5 messages waiting to be sent",
          "Last successful sync\n0 days, 0 hours, 0 minutes, 1 seconds ago", "Failure Reason: HTTP 503 from analytics",
          "No messages rejected/2 messages skipped"}},
        // A reason whose length field says 0 is not read.
        {{"--agent-status", "D", "--agent-reason", "stale", "--agent-reason-length", "0"},
         {"Disabled", "12 messages waiting to be sent", "Last successful sync\n1 days, 1 hours, 1 minutes, 1 seconds ago", "",
          "3 messages rejected/no messages skipped"}},
        {{"--agent-status", "Q"},
         {"Status unknown", "12 messages waiting to be sent",
          "Last successful sync\n1 days, 1 hours, 1 minutes, 1 seconds ago", "", "3 messages rejected/no messages skipped"}},
        // A short datagram: what it lacks reads as nothing.
        {{"--agent-status", "S", "--agent-length", "17"},
         {"Sleeping...", "12 messages waiting to be sent", "Last successful sync\nUnknown", "", "No messages rejected/skipped"}},
    };
    for (const auto& c : cases) {
        Sim sim(c.args);
        ASSERT_TRUE(sim.ok());
        open(sim.port());
        // Called without an act, so the dialog is cancelled and the check below can demand that
        // nothing was stored.
        EXPECT_EQ(run().status, c.status) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(puts(sim), 0);
    }
}

TEST_F(AgentDialog, SilentAgentShowsNoResponseAndLeavesTheSettingsEditable)
{
    // The agent alone is silent; the server answers everything else.
    Sim sim({QStringLiteral("--agent-silent")});
    ASSERT_TRUE(sim.ok());
    open(sim.port());
    const Seen seen = run([](FrmTamselAgent& d) {
        retype(d.tHTTPTimeout, QStringLiteral("9"));
        d.OKButton_Click();
    });
    EXPECT_EQ(seen.status, (QStringList{"[No Response]", "", "", "", ""}));
    EXPECT_TRUE(seen.ipEnabled);
    EXPECT_EQ(seen.boxes.first(), QStringLiteral("10.20.30.40"));
    // An unanswered query is sent four times in all before the dialog gives up, against once when
    // the agent answers.
    EXPECT_EQ(sim.requests().filter(QStringLiteral("A8~21~")).size(), 4);
    // The busy flag must be down again after the failed query, or later traffic would still find
    // the link in use.
    EXPECT_FALSE(commsBusy);
    // The server is not marked as silent, so its administrator stays logged on and the edit is
    // stored.
    EXPECT_TRUE(messagesTitled(QStringLiteral("Failure to communicate with Server")).isEmpty());
    EXPECT_TRUE(messagesTitled(QStringLiteral("Not Authorized")).isEmpty());
    EXPECT_EQ(currentServer->serverBuild, 210);
    EXPECT_TRUE(currentServer->serverAuthenticated);
    ASSERT_EQ(puts(sim), 1);
    EXPECT_TRUE(QString::fromUtf8(sim.readStored(kAgent, 1)).contains(QStringLiteral("timeout=\"9\"")));
}

TEST_F(AgentDialog, OkWhileTheStatusQueryWaitsIsRefused)
{
    // The answer comes late, so OK and Cancel are pressed while the query waits for it.
    Sim sim({QStringLiteral("--delay-ms"), QStringLiteral("300")});
    ASSERT_TRUE(sim.ok());
    open(sim.port());
    // Both flags start with the opposite of what is expected, so a callback that never ran fails
    // the checks instead of passing them.
    bool cancelDuring = false;
    bool cancelAfter = true;
    setModalDriver(QStringLiteral("frmTamselAgent"), [&](QDialog& dialog) {
        auto& d = static_cast<FrmTamselAgent&>(dialog);
        retype(d.tHTTPTimeout, QStringLiteral("9"));
        // 100 ms falls inside the 300 ms the answer takes, so the presses arrive while
        // TamselAgent_QueryStats is still waiting below. Having the dialog as context drops the
        // timer if the dialog goes first.
        QTimer::singleShot(100, &d, [&] {
            d.OKButton_Click();
            d.CancelButton_Click();
            cancelDuring = d.Cancel;
        });
        d.TamselAgent_QueryStats();
        // The query has returned, so the same press is now accepted and turns Cancel to false.
        d.OKButton_Click();
        cancelAfter = d.Cancel;
    });
    TamselAgent_Configure();
    // One message for each press during the query, OK as well as Cancel.
    EXPECT_EQ(messagesTitled(QStringLiteral("Tamsel Agent Query Busy")).size(), 2);
    EXPECT_TRUE(cancelDuring);
    EXPECT_FALSE(cancelAfter);
    // The edit typed before the query is stored once: the refused OK neither stored it nor lost
    // it.
    EXPECT_EQ(puts(sim), 1);
    EXPECT_TRUE(QString::fromUtf8(sim.readStored(kAgent, 1)).contains(QStringLiteral("timeout=\"9\"")));
}

TEST_F(AgentDialog, ServerWithoutTheFileGetsTheDefaults)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    ASSERT_TRUE(QFile::remove(sim.dataPath(kAgent)));
    open(sim.port());
    // An older copy of the file here says nothing of the server's.
    QDir().mkpath(QFileInfo(localCopy(kAgent)).path());
    {
        // The inner block closes the file, and so flushes it, before the dialog runs.
        QFile old(localCopy(kAgent));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("<tamselserver><server enabled=\"Y\" ip=\"9.9.9.9\"/></tamselserver>");
    }
    const Seen seen = run([](FrmTamselAgent& d) {
        // The default is off, so one click turns the agent on, and the stored file must say
        // enabled="Y".
        QTest::mouseClick(d.ckAgentEnabled, Qt::LeftButton);
        d.OKButton_Click();
    });
    EXPECT_EQ(seen.boxes, (QStringList{"127.0.0.1", "6969", "5", "1024", "10", "off", "off", "on", "off"}));
    EXPECT_EQ(messagesTitled(QStringLiteral("Tamsel Agent using Defaults")).size(), 1);
    ASSERT_EQ(puts(sim), 1);
    const QString stored = QString::fromUtf8(sim.readStored(kAgent, 1));
    EXPECT_TRUE(stored.contains(QStringLiteral("<server enabled=\"Y\" ip=\"127.0.0.1\" port=\"6969\" timeout=\"5\" ssl=\"N\"/>")))
        << stored.toStdString();
    // With no stored level to keep, logging that is on is written as level 1.
    EXPECT_TRUE(stored.contains(QStringLiteral("<logging level=\"1\" maxsize=\"1024\" backup=\"N\" backupcount=\"10\"/>")));
}

TEST_F(AgentDialog, MalformedFileIsNotWrittenBack)
{
    Sim sim({}, {{kAgent, QByteArray("<tamselserver><server enabled=\"Y\"")}});
    ASSERT_TRUE(sim.ok());
    open(sim.port());
    run([](FrmTamselAgent& d) {
        retype(d.tTamselServerPort, QStringLiteral("7002"));
        d.OKButton_Click();
    });
    // The edit is given up with a message. Writing it would replace a file whose contents could
    // not be read, so the server's bytes have to stay exactly as they were.
    EXPECT_EQ(puts(sim), 0);
    EXPECT_EQ(messagesTitled(QStringLiteral("Save Tamsel Agent Settings File")).size(), 1);
    EXPECT_EQ(sim.readFile(kAgent), QByteArray("<tamselserver><server enabled=\"Y\""));
}

TEST_F(AgentDialog, ValidationPutsTheFocusOnTheFaultyBox)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    open(sim.port());
    QString focused;
    bool cancelAfterFault = false;
    run([&](FrmTamselAgent& d) {
        // A widget takes the keyboard focus only in a window that is shown, so the dialog is made
        // visible before the faulty OK.
        d.show();
        retype(d.tLogSize, QStringLiteral("15"));
        d.OKButton_Click();
        // Lets the pending focus and activation events arrive before the focus is read.
        QApplication::processEvents();
        focused = QApplication::focusWidget() == d.tLogSize ? QStringLiteral("log size") : QStringLiteral("other");
        // Still true after a refused OK: Cancel becomes false only when the edit is accepted.
        cancelAfterFault = d.Cancel;
        // Queued before the press, as Cancel asks about the pending change at once and takes its
        // answer from this list.
        prompts().answers = {qv::ui::Answer::No};
        d.CancelButton_Click();
    });
    EXPECT_EQ(messagesTitled(QStringLiteral("Invalid Log File Size")).size(), 1);
    EXPECT_EQ(focused, QStringLiteral("log size"));
    EXPECT_TRUE(cancelAfterFault);
    EXPECT_EQ(messagesTitled(QStringLiteral("Changes Pending")).size(), 1);
    EXPECT_EQ(puts(sim), 0);
}

TEST_F(AgentDialog, ReloadRequestedOnlyAboveBuild148)
{
    // The two builds on either side of the limit. The settings are stored for both; only 149 is
    // asked to reload them.
    for (const int build : {148, 149}) {
        Sim sim({QStringLiteral("--build"), QString::number(build)});
        ASSERT_TRUE(sim.ok());
        open(sim.port(), build);
        run([](FrmTamselAgent& d) {
            retype(d.tBackupsToKeep, QStringLiteral("12"));
            d.OKButton_Click();
        });
        ASSERT_EQ(puts(sim), 1) << build;
        EXPECT_TRUE(QString::fromUtf8(sim.readStored(kAgent, 1)).contains(QStringLiteral("backupcount=\"12\""))) << build;
        // For 149 the wait ends as soon as the request appears. For 148 none is expected, so it
        // runs out after 300 ms, and the result is left to the count below.
        waitUntil([&] { return sim.requests().contains(QStringLiteral("A8~20~")); }, build > 148 ? 2000 : 300);
        EXPECT_EQ(sim.requests().filter(QStringLiteral("A8~20~")).size(), build > 148 ? 1 : 0) << build;
    }
}
