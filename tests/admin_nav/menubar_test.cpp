// The menu bar's commands: options and their checks, the About box, quick connect, the log
// views with and without log-on, log off.

#include "fixture.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/ui/modal.h"
#include "admin/core/ui/recentservers.h"
#include "admin/core/ui/shellroutines.h"
#include "admin/serverlink/ui/frmserverip.h"
#include "admin/shell/options.h"
#include "admin/shell/ui/frmaboutbox.h"
#include "admin/shell/ui/frmadmin.h"
#include "admin/shell/ui/frmoptions.h"
#include "admin/shell/ui/menubar.h"
#include "platform/ini/profile.h"
#include "platform/ui/treeview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QDeadlineTimer>
#include <QTest>

namespace qv::admin::test {
namespace {

// Feeds Options_Check() the raw text of the three fields and compares the whole verdict: whether
// it passes, which field gets the focus, and whether the ports count as zero. No dialog is
// involved.
TEST(Options, Checks)
{
    using Field = OptionsVerdict::Field;
    struct Case {
        const char* timeout;
        const char* low;
        const char* high;
        bool ok;
        Field focus;
        bool zero;
    };
    // The timeout passes at 5 and 60 and fails at 4 and 61. "10s" passes, so trailing letters do
    // not spoil the number, and an empty low port behaves like 0. Equal ports pass, but 6000 to
    // 5000 puts the focus on the low port. With "0" and "5000" the range is accepted and flagged
    // zero. A refused verdict never expects the zero flag here, even for "4", "0", "0".
    const QList<Case> cases = {
        {"4", "0", "0", false, Field::Timeout, false},
        {"61", "0", "0", false, Field::Timeout, false},
        {"5", "0", "0", true, Field::None, true},
        {"60", "5000", "5000", true, Field::None, false},
        {"10s", "5000", "6000", true, Field::None, false},
        {"15", "0", "5000", true, Field::None, true},
        {"15", "", "5000", true, Field::None, true},
        {"15", "6000", "5000", false, Field::PortLow, false},
        {"15", "65536", "0", false, Field::PortLow, false},
        {"15", "1", "70000", false, Field::PortHigh, false},
    };
    for (const Case& c : cases) {
        const OptionsVerdict v = Options_Check({QString::fromLatin1(c.timeout), QString::fromLatin1(c.low),
                                                QString::fromLatin1(c.high)});
        EXPECT_EQ(v.ok, c.ok) << c.timeout << " " << c.low << " " << c.high;
        // Compared as integers so that a failure prints plain numbers for the enum.
        EXPECT_EQ(int(v.focus), int(c.focus)) << c.timeout << " " << c.low << " " << c.high;
        EXPECT_EQ(v.zeroPorts, c.zero) << c.timeout << " " << c.low << " " << c.high;
    }
}

// Adds the hooks of the menu commands to the navigation fixture. Tests install a driver that acts
// as the user inside a dialog, then trigger the menu action and look at the settings, files or
// prompts left behind.
class MenuBar : public NavFixture {
protected:
    void TearDown() override
    {
        // Some drivers capture the test's locals or the fixture itself, so they are removed before
        // either can be called after its end. The base class tears down last, once nothing here
        // depends on it any more.
        setModalDriver(QStringLiteral("frmOptions"), {});
        setModalDriver(QStringLiteral("frmAboutBox"), {});
        setServerDialogDriver({});
        setProgramFolder(QString());
        NavFixture::TearDown();
    }
    QAction* action(const char* name) { return window->findChild<QAction*>(QString::fromLatin1(name)); }
};

TEST_F(MenuBar, OptionsSavedOnOkOnlyWhenValid)
{
    transTimeout = QStringLiteral("5");
    // The driver gets the dialog in place of a user. It presses OK twice: 61 seconds is refused
    // and leaves Cancel set, then 20 is accepted.
    setModalDriver(QStringLiteral("frmOptions"), [](QDialog& dialog) {
        auto& d = static_cast<FrmOptions&>(dialog);
        d.tTimeout->setText(QStringLiteral("61"));
        d.tMonitorPortLow->setText(QStringLiteral("0"));
        d.tMonitorPortHigh->setText(QStringLiteral("5000"));
        d.OKButton_Click();
        // An ASSERT inside a lambda leaves only the lambda, so the test body goes on after
        // trigger() even when this fails.
        ASSERT_TRUE(d.Cancel) << "61 seconds refused";
        d.tTimeout->setText(QStringLiteral("20"));
        d.ckUseJavaConsole->setChecked(true);
        d.OKButton_Click();
    });
    action("mnuFileOptions")->trigger();
    // One prompt in all: the refused timeout. The second OK went through without a question.
    ASSERT_EQ(prompts().calls.size(), 1);
    EXPECT_EQ(prompts().calls[0].title, QStringLiteral("Invalid Transaction Timeout"));
    EXPECT_EQ(transTimeout, QStringLiteral("20"));
    EXPECT_TRUE(javaConsole);
    // The high port was typed as 5000 but is stored as 0, because a low port of 0 makes the whole
    // range count as zero.
    EXPECT_EQ(ini::getString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("MonitorPortHigh")), QStringLiteral("0"));
    EXPECT_EQ(ini::getString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("JavaConsole")), QStringLiteral("Y"));

    // Cancel with changes asks; its Cancel keeps the dialog open, No leaves it unsaved.
    setModalDriver(QStringLiteral("frmOptions"), [this](QDialog& dialog) {
        auto& d = static_cast<FrmOptions&>(dialog);
        // Shown explicitly so that isVisible() can tell a dialog that stayed open from one that
        // closed.
        d.show();
        d.tTimeout->setText(QStringLiteral("30"));
        // Set by hand, so the question does not depend on the text change having raised the flag.
        d.ChangesMade = true;
        prompts().answers = {ui::Answer::Cancel};
        d.CancelButton_Click();
        EXPECT_TRUE(d.isVisible());
        prompts().answers = {ui::Answer::No};
        d.CancelButton_Click();
        EXPECT_FALSE(d.isVisible());
    });
    action("mnuFileOptions")->trigger();
    // Still the 20 saved in the first half; the 30 typed before answering No is dropped.
    EXPECT_EQ(transTimeout, QStringLiteral("20"));
}

TEST_F(MenuBar, AboutWithoutHostPropertiesSaysSoAndShowsNa)
{
    // A program folder of its own gets three definition files but no hostprops.xml, which forces
    // the "n/a" line and the message about the missing file.
    QDir program(tmp_.path() + QStringLiteral("/program"));
    ASSERT_TRUE(program.mkpath(QStringLiteral(".")));
    for (const char* name : {"settingdefs.xml", "kbdefsv2_admin.xml", "halcyraapidefs.xml"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(QV_BIN_DIR "/") + QLatin1String(name), program.filePath(QLatin1String(name))));
    setProgramFolder(program.path());
    storageMode = QStringLiteral("common");
    QString text;
    setModalDriver(QStringLiteral("frmAboutBox"), [&text](QDialog& d) {
        text = static_cast<FrmAboutBox&>(d).lblVersion->text();
    });
    action("mnuHelp")->trigger();
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Must hold before the lines are read by index, since a shorter text would be indexed past its
    // end.
    ASSERT_EQ(lines.size(), 8) << text.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Administrator Version 15.2.0 Build 210")));
    EXPECT_EQ(lines[2], QStringLiteral("Storage Mode = common"));
    EXPECT_EQ(lines[4], QStringLiteral("Client Settings = 2024-04-02"));
    EXPECT_EQ(lines[6], QStringLiteral("Host Properties = n/a"));
    ASSERT_EQ(prompts().calls.size(), 1);
    EXPECT_TRUE(prompts().calls[0].text.contains(QStringLiteral("The 'hostprops.xml' file was not found")));
}

// Help > Contents (F1) hands the help page to the desktop's browser (a stand-in xdg-open notes
// what it was given); without a browser the box says what is missing.
TEST_F(MenuBar, HelpContentsOpensTheHelpPage)
{
    const QString record = tmp_.path() + QStringLiteral("/opened.txt");
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir bin;
    // Writes a small shell script named xdg-open that appends its first argument to the record
    // file and exits with the given code. Truncating lets a second call replace the first script,
    // and the file needs the execute bit to be started as a program.
    const auto stub = [&](int code) {
        QFile f(bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + record.toUtf8() + "\"\nexit " + QByteArray::number(code) + "\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    };
    // Polls for up to five seconds, because the script runs as a separate process and the record
    // may not exist yet. Returns the lines once there are at least as many as asked for, or an
    // empty list when time runs out, which then fails the caller's comparison.
    const auto opened = [&](int lines) {
        QDeadlineTimer deadline(5000);
        QFile f(record);
        while (!deadline.hasExpired()) {
            if (f.open(QIODevice::ReadOnly)) {
                const QStringList got = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                f.close();
                if (got.size() >= lines)
                    return got;
            }
            QTest::qWait(20);
        }
        return QStringList();
    };
    stub(0);
    // The stub's folder comes first so that its xdg-open is found before one installed on the
    // machine.
    qputenv("PATH", bin.path().toUtf8() + ":/bin");
    action("mnuHelpContents")->trigger();
    EXPECT_EQ(opened(1), QStringList{helpPage()});
    EXPECT_TRUE(helpPage().endsWith(QStringLiteral("/help/index.html")));
    EXPECT_EQ(action("mnuHelpContents")->shortcut(), QKeySequence(Qt::Key_F1));

    // Exit code 3 plays an opener that starts but fails, which has to end in a prompt.
    stub(3);
    prompts().calls.clear();
    action("mnuHelpContents")->trigger();
    // The failure is known only after the script has ended, so the prompt is awaited with the
    // event loop running.
    QDeadlineTimer deadline(5000);
    while (prompts().calls.isEmpty() && !deadline.hasExpired())
        QTest::qWait(20);
    // Restored before the assertion below, which would otherwise return early and leave the
    // changed PATH to later tests.
    qputenv("PATH", path);
    ASSERT_EQ(prompts().calls.size(), 1);
    EXPECT_EQ(prompts().calls[0].title, QStringLiteral("Help"));
    EXPECT_TRUE(prompts().calls[0].text.startsWith(QStringLiteral("No program could open ") + helpPage()));
    EXPECT_TRUE(prompts().calls[0].text.contains(QStringLiteral("web browser")));
}

// The help page describes each view of the main window and the commands it offers.
TEST(HelpPage, CoversEveryView)
{
    QFile page(QStringLiteral(QV_SOURCE_DIR "/data/help/index.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // A plain, case-sensitive search of the raw page, so renaming a view in the help text means
    // changing the list below too.
    const QString text = QString::fromUtf8(page.readAll());
    for (const char* view : {"Server List", "Connections", "Telnet Host Groups", "Device Groups", "Keyboard Maps",
                             "Tap Spot Collections", "Client Settings", "Administrator Management", "Server Settings",
                             "Logs", "Print List", "F1"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(view))) << view;
}

TEST_F(MenuBar, QuickConnectIsCurrentButNeverSaved)
{
    // For a quick connect the query box is expected to be checked and locked. The test fills in
    // only a name and an address.
    setServerDialogDriver([](FrmServerIP& d) {
        EXPECT_FALSE(d.ckQuery->isEnabled());
        EXPECT_TRUE(d.ckQuery->isChecked());
        d.tServerName->setText(QStringLiteral("Gamma"));
        d.tServerIP->setEditText(QStringLiteral("10.0.0.3"));
        d.OKButton_Click();
    });
    // Seeded with another address to show that the new one goes in front and the old one is kept.
    mruServers = {QStringLiteral("10.0.0.9")};
    action("mnuServerQuickAdd")->trigger();
    ASSERT_TRUE(currentServer);
    EXPECT_EQ(currentServer->serverIP, QStringLiteral("10.0.0.3"));
    EXPECT_TRUE(currentServer->serverQuickConnect);
    EXPECT_EQ(mruServers, (QStringList{QStringLiteral("10.0.0.3"), QStringLiteral("10.0.0.9")}));
    // No port was entered, so the 3006 in the node key is the default.
    EXPECT_EQ(window->tvAdmin->selectedNode()->key(), QStringLiteral("IP-10.0.0.3:3006"));
    // Saved explicitly, so the missing address shows that the quick entry was left out and not
    // merely that nothing had been written yet.
    Servers_Save();
    QFile saved(dataPath + QStringLiteral("/servers.xml"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_FALSE(saved.readAll().contains("10.0.0.3"));
}

TEST_F(MenuBar, LogViewsLogOnOnlyWhereTheyMust)
{
    // The fetch and the viewer run against the stand-in server in e2e_logs; here a peer notes
    // what is asked and has no log.
    SessionPeer peer;
    // Points the server at the local peer's port, so the requests sent by the log commands can be
    // read from peer.requests.
    serverA->serverIP = QStringLiteral("127.0.0.1");
    serverA->serverPort = QString::number(peer.socket.localPort());
    serverA->serverAuthenticated = false;
    action("mnuLogsViewManager")->trigger();
    EXPECT_EQ(logOnPrompts.size(), 1);
    EXPECT_TRUE(peer.requests.isEmpty()) << "the cancelled log-on fetches nothing";

    action("mnuLogsViewStatistics")->trigger();
    // Still one log-on prompt although the server remains unauthenticated: the statistics log is
    // requested without log-on, while the manager log asked first.
    EXPECT_EQ(logOnPrompts.size(), 1);
    ASSERT_EQ(peer.requests.size(), 1);
    // Only the start of the request is compared, up to the blank after the log's name.
    EXPECT_TRUE(peer.requests.first().startsWith(QStringLiteral("A8~0B~G~QuorvantisStats.log ")));
}

} // namespace
} // namespace qv::admin::test
