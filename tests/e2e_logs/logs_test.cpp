// Logs against the stand-in server: the fetch and its names, the copy an unsuccessful fetch keeps,
// the delete, the viewer with its tail, refresh, find, analysis and summary, the editor's
// write-back and send, the zip sets and the Server Alerts view.

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/deployment/ui/reliabledialogs.h"
#include "admin/logs/lognames.h"
#include "admin/logs/logtext.h"
#include "admin/logs/ui/frmlogging.h"
#include "admin/logs/ui/logviews.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/sessions/sessionlist.h"
#include "admin/sessions/ui/sessionfiles.h"
#include "admin/sessions/ui/sessionviews.h"
#include "common/loganalysis/handlerlog.h"
#include "common/loganalysis/statssummary.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/ui/treeview.h"
#include "platform/zip/zip.h"
#include "tests/support/application.h"
#include "tests/support/simserver.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::admin;
namespace ui = qv::ui;

namespace {

// The variable exists to make this call happen during static initialisation, before main runs the
// tests.
const auto* g_env = qv::test::addApplicationEnvironment<QApplication>("e2e_logs_test");

// A file that cannot be opened reads as empty, just like one with no content. Comparing two
// results therefore proves little unless one of them is known to hold something, which is why some
// tests check for emptiness first.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders as well, so a test can write below logs/ or devices/00011/ before
// anything else has made them. A failed assertion leaves this helper but does not stop the test
// that called it.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString sampleDir()
{
    return QStringLiteral(QV_SOURCE_DIR "/simserver/sample");
}

// A main window without the shell around it. List and tree are real widgets, so the views can fill
// them and the tests can read rows back. The manage caption and the progress state are recorded,
// and the other calls do nothing. It registers itself for its lifetime, which is how the code
// under test finds it.
class TestWindow : public MainWindow {
public:
    TestWindow() { list.resize(800, 400); registerMainWindow(this); }
    ~TestWindow() override { unregisterMainWindow(this); }
    ui::ListView* mainList() override { return &list; }
    ui::TreeView* serverTree() override { return &tree; }
    void setCurrentServerCaption(const QString&) override {}
    void setManageCaption(const QString& text) override { manage = text; }
    void showViewHeader() override {}
    void setStatusText(int, const QString&) override {}
    QString statusText(int) const override { return {}; }
    void repaintStatusBar() override {}
    void showTransferProgress(bool visible) override { progressShown = visible; }
    void setTransferProgress(qint64, qint64) override {}
    void setMenuAccess() override {}
    QWidget* dialogParent() override { return nullptr; }

    ui::ListView list;
    ui::TreeView tree;
    QString manage;
    bool progressShown = false;
};

// The zip run's window: records its labels and presses Cancel when a label is shown.
class TestProgress : public TransferWindow {
public:
    // The label list belongs to the test and must outlive this window. That lets the test read the
    // labels after the window has been destroyed.
    TestProgress(QString cancelAt, QStringList* labels) : cancelAt_(std::move(cancelAt)), labels_(labels) {}
    QString caption() const override { return QStringLiteral("ZIP Server Logs"); }
    QString label() const override { return labels_->isEmpty() ? QString() : labels_->last(); }
    void setLabel(const QString& text) override
    {
        *labels_ << text;
        // The whole label has to match, and an empty cancelAt_ means the run is not cancelled. The
        // flag then stays set until clearCancelTransfer is called.
        if (!cancelAt_.isEmpty() && text == cancelAt_)
            cancelled_ = true;
    }
    void setProgress(qint64, qint64) override {}
    bool cancelTransfer() const override { return cancelled_; }
    void clearCancelTransfer() override { cancelled_ = false; }

private:
    QString cancelAt_;
    QStringList* labels_;
    bool cancelled_ = false;
};

// Hidden viewers are left out, so a closed window that has not been deleted yet does not count. Qt
// promises no order for topLevelWidgets, so a test with two viewers has to tell them apart by
// pointer or file name.
QList<FrmLogging*> viewers()
{
    QList<FrmLogging*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<FrmLogging*>(w); v && v->isVisible())
            out << v;
    return out;
}

// Shared ground for the tests: one simulator, a recording main window and a scripted prompter.
// SetUp does not start the server; a test calls start() when it needs one, with the build and
// switches it wants. The members outlive TearDown, so viewers are closed while the window and the
// prompter still exist.
class Logs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        // The resets run ahead of the assignments below, so the folder, timeout and timings set
        // here are what the test sees.
        resetGlobals();
        resetLinkState();
        dataPath = tmp_.path();
        // The value turns up in a message: the cut transfer further down expects "No word from the
        // server for 2 seconds."
        transTimeout = QStringLiteral("2");
        LinkTimings t;
        t.ordinaryWaitMs = 400;
        setDefaultLinkTimings(t);
        serverLink().timings = t;
        serverLink().setTransferWindowOpener({});
        serverList = std::make_unique<colServers>();
        // A finished zip hands its archive path to this hook, so a test can check which archive
        // was to be shown.
        setZipReveal([this](const QString& archive) { revealed_ << archive; });
        setLogEditorRunner({});
        setLogEditorLinks({});
    }
    void TearDown() override
    {
        // viewers() returns its own list, so closing windows inside the loop does not disturb the
        // iteration.
        for (FrmLogging* v : viewers())
            v->closeByCode();
        // Handles the events that closing has posted before the current server, the list and the
        // link state are taken away.
        QApplication::processEvents();
        serverLink().setTransferWindowOpener({});
        currentServer.reset();
        serverList.reset();
        resetLinkState();
    }

    // Copies the sample logs and sessions into the simulator's data folder, starts it with the
    // given build, then lists it as the current server. The server is entered after the start
    // because its port is read from the running simulator. A failed assertion ends this helper
    // alone, not the calling test.
    void start(int build, const QStringList& args = {})
    {
        for (const QFileInfo& f : QDir(sampleDir() + QStringLiteral("/logs")).entryInfoList(QDir::Files))
            writeAll(sim_.dataPath(QStringLiteral("logs/") + f.fileName()), readAll(f.filePath()));
        sim_.writeFile(QStringLiteral("sessions.xml"), readAll(sampleDir() + QStringLiteral("/sessions.xml")));
        sim_.start(args + QStringList{QStringLiteral("--build"), QString::number(build)});
        ASSERT_TRUE(sim_.ok());
        auto s = serverList->Add(QStringLiteral("Sim Server"), QStringLiteral("127.0.0.1"), QString::number(sim_.port()),
                                 qint16(build), {}, {}, {}, {}, {}, 0, false, {}, {}, {}, -1, false, false,
                                 serverKey(QStringLiteral("127.0.0.1"), QString::number(sim_.port())));
        // Sets by hand the state of a server with an administrator logged on, so the tests need no
        // log-on exchange of their own.
        s->serverAuthenticated = true;
        s->serverAdminAvailable = true;
        s->serverUserAdminType = QStringLiteral("A");
        currentServer = s;
    }
    // Reads the simulator's side, while local() names the administrator's copy. A fetch is checked
    // by comparing the two.
    QByteArray serverLog(const QString& name) const { return sim_.readFile(QStringLiteral("logs/") + name); }
    QString local(const QString& name) const { return logsFolderPath() + QLatin1Char('/') + name; }
    QList<QStringList> logEvents() const { return sim_.journal(QStringLiteral("LOG")); }
    // Input boxes and save dialogs are left out, so a test can state exactly which messages
    // appeared even when the same step also asked for text or a path.
    QStringList messageTitles() const
    {
        QStringList t;
        for (const auto& c : prompts_.p.callsOf(QStringLiteral("message")))
            t << c.title;
        return t;
    }

    QTemporaryDir tmp_;
    qv::test::SimServer sim_;
    TestWindow window_;
    ui::ScopedScriptedPrompter prompts_;
    QStringList revealed_;
};

} // namespace

TEST_F(Logs, ServerAndSessionLogsArriveByteForByte)
{
    start(139);
    for (const char* n : {"QuorvantisManager.log", "QuorvantisStdOut.log", "QuorvantisSession.10.1.1.8.log"}) {
        // LogFileGet may change the name it is given, as the screen dump below shows, so it needs
        // a variable of its own and the result is compared with the original.
        QString name = QString::fromLatin1(n);
        ASSERT_TRUE(LogFileGet(currentServer, name, QString())) << n;
        EXPECT_EQ(name, QString::fromLatin1(n));
        EXPECT_EQ(readAll(local(name)), serverLog(name)) << n;
        // The fetch must not leave its temporary file beside the finished copy.
        EXPECT_FALSE(QFile::exists(local(name) + QStringLiteral(".tmp")));
    }
    // A screen dump is kept under its requested name + ".txt"; a screen map goes to the caller's file.
    QString dump = QStringLiteral("QuorvantisScreenDump.00011");
    ASSERT_TRUE(LogFileGet(currentServer, dump, QString()));
    EXPECT_EQ(dump, QStringLiteral("QuorvantisScreenDump.00011.txt"));
    EXPECT_EQ(readAll(local(dump)), serverLog(QStringLiteral("QuorvantisScreenDump.00011")));
    // Session 00012 has no screen of its own to capture: the file in the logs folder is served.
    writeAll(sim_.dataPath(QStringLiteral("logs/QuorvantisScreenMap.00012")), "<screenmap/>");
    QString map = QStringLiteral("QuorvantisScreenMap.00012");
    const QString target = filesFolderPath() + QStringLiteral("/screenmap.xml");
    QDir().mkpath(filesFolderPath());
    ASSERT_TRUE(LogFileGet(currentServer, map, target));
    EXPECT_EQ(readAll(target), QByteArray("<screenmap/>"));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".tmp")));
    EXPECT_TRUE(prompts_.p.calls.isEmpty());
    // The flag has to be released again. A fetch that finds it set returns false without sending
    // anything, so a leftover would block the fetches after it.
    EXPECT_FALSE(commsBusy);
}

// Sends the same long name to a server of build 138 and one of build 139 and reads from the
// journal what went over the wire.
TEST_F(Logs, NameIsCutTo50BeforeBuild139AndPaddedTo55From_it)
{
    // 18 characters of prefix with its dot, 26 letters, 5 digits and ".log" make 53. That is more
    // than 50 and less than 55, so one name shows both the cut and the padding.
    const QString name = QStringLiteral("QuorvantisSession.abcdefghijklmnopqrstuvwxyz01234.log");   // 53
    ASSERT_EQ(name.size(), 53);
    for (int build : {138, 139}) {
        SCOPED_TRACE(build);
        // The build is a start argument, so both rounds get a simulator of their own. The log is
        // in place before it starts.
        qv::test::SimServer sim;
        writeAll(sim.dataPath(QStringLiteral("logs/") + name), "whole name");
        sim.start({QStringLiteral("--build"), QString::number(build)});
        ASSERT_TRUE(sim.ok());
        auto s = std::make_shared<clsServer>();
        s->serverName = QStringLiteral("S");
        s->serverIP = QStringLiteral("127.0.0.1");
        s->serverPort = QString::number(sim.port());
        s->serverBuild = qint16(build);
        QString n = name;
        const bool got = LogFileGet(s, n, QString());
        QString sent;
        // Field 3 of a UDP line is the request text, itself divided by tildes. In "A8~0B~G~name"
        // the name is section 3 counted from zero, and section() keeps the trailing blanks that
        // the padding check needs.
        for (const QStringList& line : sim.journal(QStringLiteral("UDP")))
            if (line.value(3).startsWith(QLatin1String("A8~0B~G~")))
                sent = line.value(3).section(QLatin1Char('~'), 3, 3);
        // Cut to 50, the name ends in "01234." and matches no file in the server's folder, so the
        // fetch fails. For build 139 two blanks are added to reach 55, and the server still finds
        // the file.
        if (build == 138) {
            EXPECT_EQ(sent, name.left(50));
            EXPECT_FALSE(got);
        } else {
            EXPECT_EQ(sent, name.leftJustified(55));
            EXPECT_TRUE(got);
            EXPECT_EQ(readAll(local(name)), QByteArray("whole name"));
        }
    }
}

TEST_F(Logs, AnUnsuccessfulFetchKeepsTheEarlierCopy)
{
    struct Case {
        const char* name;
        QStringList args;
        QString title;    // the one message shown
    };
    // An empty title means that the case makes no statement about messages. In the third case the
    // server does have the log, but the transfer is cut short on the way.
    const QList<Case> cases = {
        {"QuorvantisTamselServer.log", {}, QStringLiteral("File Not Found")},   // the server has none
        {"QuorvantisStdErr.log", {}, QStringLiteral("File Not Found")},         // zero bytes
        {"QuorvantisManager.log", {QStringLiteral("--cut-get"), QStringLiteral("QuorvantisManager.log")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::SimServer sim;
        // The switches differ from case to case, so the test starts its own simulators and has to
        // copy the sample logs itself instead of calling start().
        for (const QFileInfo& f : QDir(sampleDir() + QStringLiteral("/logs")).entryInfoList(QDir::Files))
            writeAll(sim.dataPath(QStringLiteral("logs/") + f.fileName()), readAll(f.filePath()));
        sim.start(c.args + QStringList{QStringLiteral("--build"), QStringLiteral("139")});
        ASSERT_TRUE(sim.ok());
        auto s = std::make_shared<clsServer>();
        s->serverName = QStringLiteral("S");
        s->serverIP = QStringLiteral("127.0.0.1");
        s->serverPort = QString::number(sim.port());
        s->serverBuild = 139;
        // The prompter keeps its calls across the loop. Without this, the second case would also
        // see the first one's message.
        prompts_.p.calls.clear();
        QString name = QString::fromLatin1(c.name);
        // The text differs from anything the server would send, so finding it afterwards shows
        // that the failed fetch did not touch the local file.
        writeAll(local(name), "earlier copy");
        EXPECT_FALSE(LogFileGet(s, name, QString()));
        EXPECT_EQ(readAll(local(name)), QByteArray("earlier copy"));
        EXPECT_FALSE(QFile::exists(local(name) + QStringLiteral(".tmp")));
        if (!c.title.isEmpty()) {
            EXPECT_EQ(messageTitles(), QStringList{c.title});
            EXPECT_EQ(prompts_.p.calls.value(0).text, QStringLiteral("The file '") + name + QStringLiteral("' does not exist."));
            EXPECT_EQ(s->serverBuild, 139);   // the server answered: not "not responding"
        }
        EXPECT_FALSE(commsBusy);
    }
}

// The alerts view treats a cut transfer differently from the plain fetch above: what arrived is
// kept and shown, and the caption says that it is incomplete.
TEST_F(Logs, AnAlertsLogCutShortIsKeptAndListedAsIncomplete)
{
    start(139, {QStringLiteral("--cut-get"), QStringLiteral("QuorvantisAlerts.log")});
    Alerts_Display();
    const QByteArray whole = serverLog(kAlertsLog);
    const QByteArray got = readAll(local(kAlertsLog));
    // Together these three checks say that the local copy is a true beginning of the server's log:
    // not empty, shorter than the whole, and equal to it as far as it goes.
    EXPECT_FALSE(got.isEmpty());
    EXPECT_LT(got.size(), whole.size());
    EXPECT_TRUE(whole.startsWith(got));
    EXPECT_TRUE(window_.manage.contains(QLatin1String("incomplete"))) << window_.manage.toStdString();
    EXPECT_FALSE(window_.progressShown);
}

TEST_F(Logs, BusyFetchReturnsFalseAtOnceAndSendsNothing)
{
    start(139);
    // Stands for another transfer in progress. The flag is cleared right after the call so that it
    // does not outlast the check.
    SetCommsBusy(true);
    QString name = QStringLiteral("QuorvantisManager.log");
    EXPECT_FALSE(LogFileGet(currentServer, name, QString()));
    SetCommsBusy(false);
    // A request that was sent after all needs time to reach the simulator's journal. Without the
    // wait, the empty journal would prove nothing.
    QTest::qWait(200);
    EXPECT_TRUE(sim_.journal(QStringLiteral("UDP")).isEmpty());
}

TEST_F(Logs, DeleteRemovesTheServersLogAndTheLocalCopy)
{
    start(139);
    writeAll(local(kAlertsLog), "local");
    ASSERT_TRUE(LogFileDelete(currentServer, kAlertsLog));
    EXPECT_FALSE(QFile::exists(sim_.dataPath(QStringLiteral("logs/") + kAlertsLog)));
    EXPECT_FALSE(QFile::exists(local(kAlertsLog)));
    const QList<QStringList> events = logEvents();
    ASSERT_FALSE(events.isEmpty());
    // Only the last three fields are compared: action, outcome and name. The name arrives padded
    // to 55 characters, the same as in a fetch from build 139.
    EXPECT_EQ(events.last().mid(events.last().size() - 3), (QStringList{"delete", "removed", kAlertsLog.leftJustified(55)}));
}

TEST_F(Logs, ViewerShowsTheTailAndReusesItsWindow)
{
    start(139);
    QByteArray big;
    // Even lines end in CR LF and odd ones in LF, so the tail holds both kinds. The text grows
    // past 100000 bytes and is then cut to exactly that size.
    for (int i = 0; big.size() < 100000; ++i)
        big += QByteArray("line ") + QByteArray::number(i) + (i % 2 ? "\n" : "\r\n");
    big.truncate(100000);
    writeAll(sim_.dataPath(QStringLiteral("logs/QuorvantisManager.log")), big);
    QString name = QStringLiteral("QuorvantisManager.log");
    ASSERT_TRUE(LogFileGet(currentServer, name, QString()));
    Logging_Show(currentServer, logsFolderPath(), name, QStringLiteral("Manager Log"), QString(), QString());
    ASSERT_EQ(viewers().size(), 1);
    FrmLogging* v = viewers().first();
    EXPECT_EQ(v->windowTitle(), QStringLiteral("File Viewer for Manager Log on Sim Server"));
    // The viewer shows the last 63001 bytes. Of 100000 bytes that is everything from offset 36999
    // on, which usually falls inside a line. The expected text passes through viewerText because
    // the log's mixed line ends have to be brought into the form of the edit control.
    EXPECT_EQ(v->tLog->toPlainText(), viewerText(big.right(63001)));
    EXPECT_EQ(v->tLog->textCursor().position(), v->tLog->toPlainText().size());   // scrolled to the end
    EXPECT_TRUE(v->mnuFileZipServer->isVisible());
    EXPECT_FALSE(v->mnuFileZipSession->isVisible());
    EXPECT_FALSE(v->mnuFileAnalyze->isVisible());

    // Refresh fetches again and reloads; a second show of the same file brings the viewer back.
    writeAll(sim_.dataPath(QStringLiteral("logs/QuorvantisManager.log")), QByteArray(63000, 'z'));
    // The count of LOG entries in the server's journal tells whether the viewer asked the server
    // again. One more entry means one new request.
    const qsizetype gets = logEvents().size();
    v->mnuFileRefresh->trigger();
    EXPECT_EQ(logEvents().size(), gets + 1);
    // 63000 bytes lie within the viewer's limit, so the whole new content is shown and nothing of
    // the old text remains.
    EXPECT_EQ(v->tLog->toPlainText(), QString(63000, u'z'));
    // The folder is given with a trailing slash this time. The open viewer must still be
    // recognised as showing the same file, or a second window would appear.
    Logging_Show(currentServer, logsFolderPath() + QLatin1Char('/'), name, QStringLiteral("Manager Log"), QString(), QString());
    EXPECT_EQ(viewers().size(), 1);
}

TEST_F(Logs, FindSearchesFromTheCaretAndFindAgainMovesOn)
{
    writeAll(local(QStringLiteral("QuorvantisStdOut.log")), "alpha beta\nbeta gamma\nBeta\n");
    // No server is passed, so the window title ends after the log's name, without the "on Sim
    // Server" of the test before.
    Logging_Show({}, logsFolderPath(), QStringLiteral("QuorvantisStdOut.log"), QStringLiteral("Standard Out Log"), {}, {});
    ASSERT_EQ(viewers().size(), 1);
    FrmLogging* v = viewers().first();
    EXPECT_EQ(v->windowTitle(), QStringLiteral("File Viewer for Standard Out Log"));
    // The caret is at the end: nothing is found.
    prompts_.p.inputs = {QStringLiteral("beta")};
    // Opening has put the caret at the end of the text. The search runs forward from there and
    // does not wrap round to the start.
    v->mnuEditFind->trigger();
    EXPECT_FALSE(v->tLog->textCursor().hasSelection());
    v->tLog->moveCursor(QTextCursor::Start);
    prompts_.p.inputs = {QStringLiteral("beta")};
    v->mnuEditFind->trigger();
    // "alpha " takes positions 0 to 5, so the first match starts at 6. The first line with its
    // line end is 11 characters long, which puts the next match at 11.
    EXPECT_EQ(v->tLog->textCursor().selectionStart(), 6);
    // The input box offers the previous search text again, even though that search found nothing.
    EXPECT_EQ(prompts_.p.callsOf(QStringLiteral("input")).last().extra, QStringLiteral("beta"));   // preset
    v->mnuEditFindAgain->trigger();
    EXPECT_EQ(v->tLog->textCursor().selectionStart(), 11);
    v->mnuEditFindAgain->trigger();   // "Beta" differs in case: the selection stays
    EXPECT_EQ(v->tLog->textCursor().selectionStart(), 11);
    EXPECT_EQ(v->tLog->textCursor().selectedText(), QStringLiteral("beta"));
}

TEST_F(Logs, AnalysisFromTheViewerIsTheAdministratorsReport)
{
    start(139);
    QString name = QStringLiteral("QuorvantisHandler.10.1.1.5.log");
    ASSERT_TRUE(LogFileGet(currentServer, name, QString()));
    Logging_Show(currentServer, logsFolderPath(), name, QStringLiteral("Handler Log (10.1.1.5)"), QStringLiteral("10.1.1.5"),
                 QStringLiteral("00011"));
    ASSERT_EQ(viewers().size(), 1);
    FrmLogging* log = viewers().first();
    ASSERT_TRUE(log->mnuFileAnalyze->isVisible());
    EXPECT_EQ(log->mnuFileAnalyze->text(), QStringLiteral("&Analyze Log File"));
    log->mnuFileAnalyze->trigger();

    // The same analysis of a copy elsewhere.
    QTemporaryDir other;
    // The expected report comes from running the analysis library directly on a copy in another
    // folder. Equal bytes then show that the viewer uses the Administrator form and that the
    // report does not depend on where the log lies.
    const QString copy = other.filePath(name);
    writeAll(copy, readAll(local(name)));
    qv::loganalysis::AnalysisOptions o;
    o.form = qv::loganalysis::Form::Administrator;
    ASSERT_EQ(qv::loganalysis::analyzeFile(copy, o).status, qv::loganalysis::Status::Completed);
    const QByteArray want = readAll(copy + QStringLiteral(".analysis.log"));
    // Guards the comparison below, since two reports that could not be read would also compare as
    // equal.
    ASSERT_FALSE(want.isEmpty());
    EXPECT_EQ(readAll(local(name) + QStringLiteral(".analysis.log")), want);
    ASSERT_EQ(viewers().size(), 2);
    // The order of the two viewers is not fixed, so the report is whichever one is not the log's
    // own window.
    FrmLogging* report = viewers().first() == log ? viewers().last() : viewers().first();
    EXPECT_EQ(report->fileName, name + QStringLiteral(".analysis.log"));
    EXPECT_TRUE(report->windowTitle().startsWith(QLatin1String("File Viewer for Handler Log Analysis")));
    EXPECT_FALSE(report->mnuFileAnalyze->isVisible());
    // Refresh of a report reads it again without asking the server.
    const qsizetype gets = logEvents().size();
    report->mnuFileRefresh->trigger();
    // A report exists on the local side alone. An unchanged journal count shows that refreshing it
    // sent no request for a log.
    EXPECT_EQ(logEvents().size(), gets);
}

TEST_F(Logs, StatisticsSummaryOpensInANewViewer)
{
    start(139);
    QString name = QStringLiteral("QuorvantisStats.log");
    ASSERT_TRUE(LogFileGet(currentServer, name, QString()));
    Logging_Show(currentServer, logsFolderPath(), name, QStringLiteral("Server Statistics"), {}, {});
    // value(0) gives a null pointer when no viewer opened, and the assertion below then ends the
    // test before the pointer is used.
    FrmLogging* log = viewers().value(0);
    ASSERT_TRUE(log);
    // The same menu item serves both jobs. For the statistics log it carries this text and writes
    // a summary, while for a handler log it reads "&Analyze Log File".
    EXPECT_EQ(log->mnuFileAnalyze->text(), QStringLiteral("&Summarize Stats"));
    log->mnuFileAnalyze->trigger();
    const QByteArray summary = readAll(local(name) + QStringLiteral(".summary.csv"));
    EXPECT_TRUE(summary.startsWith("Date,Time,Sessions,PSNT"));
    EXPECT_EQ(summary.count('\n'), 4) << summary.constData();   // header and three rows
    ASSERT_EQ(viewers().size(), 2);
}

// Drives the editor through five saves and exits with both outgoing links replaced by recorders,
// so what would reach the device can be checked without a server.
TEST_F(Logs, EditorWritesTheFileBackAndSendsItAfterTheWrite)
{
    // Mixes LF and CR LF and adds the 128 byte values from 0x80 to 0xFF. A round trip through the
    // editor that changed a line end or lost a character would show up as different bytes.
    QByteArray ini = "[net]\nip=10.1.1.5\r\nname=";
    for (int b = 0x80; b <= 0xFF; ++b)
        ini += char(b);
    ini += "\n";
    const QString folder = filesFolderPath();
    const QString file = QStringLiteral("quorvant.10.1.1.5.ini");
    writeAll(folder + QLatin1Char('/') + file, ini);
    // Nothing is contacted at this address, because both links are replaced below. It serves to
    // check that the current server is the one handed to the send link.
    currentServer = std::make_shared<clsServer>();
    currentServer->serverIP = QStringLiteral("127.0.0.9");

    struct Sent {
        QString ip, session, path, remote;
        QByteArray bytes;
    };
    QList<Sent> sent;
    QStringList commands;
    bool sendOk = true;
    // The file is read at the moment of the send. The recorded bytes therefore show what was on
    // disk by then, and so that the write came before the send.
    setLogEditorLinks({[&](const std::shared_ptr<clsServer>& s, const QString& sid, const QString& path, const QString& remote) {
                           sent.append({s ? s->serverIP : QString(), sid, path, remote, readAll(path)});
                           // Read when the link is called, so the last part of the test can make
                           // sends fail by changing the variable.
                           return sendOk;
                       },
                       [&](const QString& code, const QString& what) { commands << code + QLatin1Char(' ') + what; }});

    // Saved without typing: the same bytes go to the device, and the client restarts.
    QString title;
    // The runner takes the user's place: it gets the editor window, checks it and works its menus
    // before Logging_FileEdit returns.
    setLogEditorRunner([&](FrmLogging& e) {
        title = e.windowTitle();
        EXPECT_TRUE(e.editorMode());
        EXPECT_TRUE(e.mnuFileSave->isVisible());
        EXPECT_FALSE(e.mnuFileRefresh->isVisible());
        EXPECT_FALSE(e.mnuFileOpenFolder->isVisible());
        e.mnuFileSave->trigger();
    });
    // Yes to "Restart Client?" is what leads to the command with code 02. The later parts answer
    // No or do not get as far as the question.
    prompts_.p.answers = {ui::Answer::Yes};
    Logging_FileEdit(folder, file, QStringLiteral("Client INI File (10.1.1.5)"), QStringLiteral("00011"));
    EXPECT_EQ(title, QStringLiteral("File Editor for Client INI File (10.1.1.5)"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].ip, QStringLiteral("127.0.0.9"));
    EXPECT_EQ(sent[0].session, QStringLiteral("00011"));
    EXPECT_EQ(sent[0].path, folder + QLatin1Char('/') + file);
    // The address in the local name keeps the files of different devices apart. The device knows
    // the file as quorvant.ini, so the address is dropped for the send.
    EXPECT_EQ(sent[0].remote, QStringLiteral("quorvant.ini"));
    EXPECT_EQ(sent[0].bytes, ini);
    EXPECT_EQ(commands, QStringList{QStringLiteral("02 restart the client application")});
    EXPECT_EQ(prompts_.p.calls.value(0).text, QStringLiteral("Transfer Complete.\r\n\r\nRestart Client?"));

    // Text the file's code page cannot carry is refused where it is typed.
    sent.clear();
    commands.clear();
    prompts_.p.calls.clear();
    // Two messages are expected: OK closes the refusal of the typed character, and No declines the
    // restart after the save.
    prompts_.p.answers = {ui::Answer::OK, ui::Answer::No};
    QString afterTyping;
    setLogEditorRunner([&](FrmLogging& e) {
        e.tLog->moveCursor(QTextCursor::End);
        e.tLog->insertPlainText(QString::fromUtf8("\u03a9"));
        // Runs the event loop for a moment, so that work posted by the typing is done before the
        // text is read back.
        QTest::qWait(20);
        afterTyping = e.tLog->toPlainText();
        e.mnuFileSave->trigger();
    });
    Logging_FileEdit(folder, file, QStringLiteral("Client INI File (10.1.1.5)"), QStringLiteral("00011"));
    EXPECT_FALSE(afterTyping.contains(QChar(0x03a9)));
    ASSERT_EQ(prompts_.p.callsOf(QStringLiteral("message")).size(), 2);
    EXPECT_EQ(prompts_.p.callsOf(QStringLiteral("message")).first().icon, ui::Icon::Exclamation);
    ASSERT_EQ(sent.size(), 1);
    // The refused character leaves no trace: what is sent equals the file as it was before the
    // typing.
    EXPECT_EQ(sent[0].bytes, ini);
    EXPECT_TRUE(commands.isEmpty());

    // An edit that cannot be written sends nothing.
    sent.clear();
    prompts_.p.calls.clear();
    setLogEditorRunner([&](FrmLogging& e) {
        e.tLog->moveCursor(QTextCursor::End);
        e.tLog->insertPlainText(QStringLiteral("x=1"));
        // With the folder gone, the save has nowhere to write. The editor must stop there, because
        // a send would hand over a file that does not exist.
        QDir(folder).removeRecursively();
        e.mnuFileSave->trigger();
    });
    Logging_FileEdit(folder, file, QStringLiteral("Client INI File (10.1.1.5)"), QStringLiteral("00011"));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(messageTitles(), QStringList{QStringLiteral("Save File to Device")});
    EXPECT_FALSE(QFile::exists(folder + QLatin1Char('/') + file));

    // An edit discarded at Exit changes nothing; a failed send offers a retry.
    writeAll(folder + QLatin1Char('/') + file, ini);
    prompts_.p.calls.clear();
    // Answers the "Changes Pending" question. No drops the edit, so the file keeps its bytes and
    // nothing is sent.
    prompts_.p.answers = {ui::Answer::No};
    setLogEditorRunner([&](FrmLogging& e) {
        e.tLog->insertPlainText(QStringLiteral(";"));
        e.mnuFileExit->trigger();
    });
    Logging_FileEdit(folder, file, QStringLiteral("Client INI File (10.1.1.5)"), QStringLiteral("00011"));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(readAll(folder + QLatin1Char('/') + file), ini);
    EXPECT_EQ(messageTitles(), QStringList{QStringLiteral("Changes Pending")});

    sendOk = false;
    prompts_.p.calls.clear();
    // Yes to the first "Retry Transfer?" leads to a second send, and No after that one ends it.
    // This is where the two recorded sends come from.
    prompts_.p.answers = {ui::Answer::Yes, ui::Answer::No};
    setLogEditorRunner([&](FrmLogging& e) { e.mnuFileSave->trigger(); });
    Logging_FileEdit(folder, file, QStringLiteral("Client INI File (10.1.1.5)"), QStringLiteral("00011"));
    EXPECT_EQ(sent.size(), 2);
    EXPECT_EQ(prompts_.p.calls.value(0).text, QStringLiteral("Retry Transfer?"));
}

// The client INI file of a live session: fetched from its device, edited, saved, sent back over
// the reliable channel and the client restarted, all against the stand-in server.
class DeviceIniEdit : public Logs {
protected:
    // Holds the three kinds of line end, LF, CR LF and a lone CR, besides the high bytes. Built
    // anew on each call, so it also serves as the unchanged original in comparisons.
    QByteArray ini() const
    {
        QByteArray b = "[net]\nip=10.1.1.5\r\nname=";
        for (int c = 0x80; c <= 0xFF; ++c)
            b += char(c);
        return b + "\n[scan]\rprefix=]\n";
    }
    // Puts the INI file into the folder of session 00011 and starts the server. It then links the
    // real functions together: the session view opens the real editor, and the editor sends
    // through the real channel. Last, it installs a runner that types one line and saves.
    void startWithIni(const QStringList& args)
    {
        QDir(sim_.dataDir()).mkpath(QStringLiteral("devices/00011"));
        sim_.writeFile(QStringLiteral("devices/00011/quorvant.ini"), ini());
        start(139, args);
        SessionFileLinks links;
        links.loggingFileEdit = Logging_FileEdit;
        setSessionFileLinks(links);
        setLogEditorLinks({Reliable_Send, Connections_SendDeviceCommand});
        // Connections_DeviceFileEdit is given no session, so the session comes from the selected
        // row. The list has to be loaded before the row with the key "00011SESSION" can be
        // selected.
        ASSERT_TRUE(Connections_ByGroupSubnetSessions(QStringLiteral("A"), {}, {}));
        window_.list.clearSelectedRows();
        window_.list.setRowSelected(window_.list.row(QStringLiteral("00011SESSION")), true);
        // The edit: a line added at the end, in the file's own code page.
        setLogEditorRunner([this](FrmLogging& e) {
            editorTitle_ = e.windowTitle();
            e.tLog->moveCursor(QTextCursor::End);
            e.tLog->insertPlainText(QString::fromUtf8("timeout=30\u00e9"));
            e.mnuFileSave->trigger();
        });
    }
    void TearDown() override
    {
        // The link set by startWithIni is not cleared by the base class, so it is taken back here
        // first.
        setSessionFileLinks({});
        Logs::TearDown();
    }
    QList<QStringList> transfers() const { return sim_.journal(QStringLiteral("TCP")); }
    // contains() on a string list matches whole fields, so the three values must stand as separate
    // fields of one LIVE entry. Their position is not checked. "02" is the code of the restart
    // command.
    bool restartJournalled() const
    {
        for (const QStringList& e : sim_.journal(QStringLiteral("LIVE")))
            if (e.contains(QStringLiteral("03")) && e.contains(QStringLiteral("02")) && e.contains(QStringLiteral("00011")))
                return true;
        return false;
    }
    QString editorTitle_;
};

TEST_F(DeviceIniEdit, SavedEditReachesTheDeviceAndTheClientRestarts)
{
    startWithIni({});
    // Saved, restart: Yes; the restart command's own question: Yes.
    prompts_.p.answers = {ui::Answer::Yes, ui::Answer::Yes};
    Connections_DeviceFileEdit(QStringLiteral("quorvant"), QStringLiteral("ini"), QStringLiteral("Client INI File"));
    EXPECT_EQ(editorTitle_, QStringLiteral("File Editor for Client INI File (10.1.1.5)"));
    // The typed character U+00E9 becomes the single byte E9 of the file's code page, not the two
    // bytes of UTF-8. The original ends in LF, so the new text forms a last line without a line
    // end.
    const QByteArray want = ini() + "timeout=30\xe9";
    EXPECT_TRUE(sim_.readFile(QStringLiteral("devices/00011/quorvant.ini")) == want);
    EXPECT_TRUE(readAll(filesFolderPath() + QStringLiteral("/quorvant.10.1.1.5.ini")) == want);
    const auto msgs = prompts_.p.callsOf(QStringLiteral("message"));
    ASSERT_GE(msgs.size(), 2);
    EXPECT_EQ(msgs[0].text, QStringLiteral("Transfer Complete.\r\n\r\nRestart Client?"));
    EXPECT_EQ(msgs[0].title, QStringLiteral("Save File to Device"));
    EXPECT_TRUE(msgs[1].text.startsWith(QStringLiteral("You have requested to restart the client application for session 00011.")));
    bool stored = false;
    // One entry has to carry both marks: "stored" as a field of its own, and the file name
    // anywhere in the line.
    for (const QStringList& t : transfers())
        stored = stored || (t.contains(QStringLiteral("stored")) && t.join(QLatin1Char(' ')).contains(QLatin1String("quorvant.ini")));
    EXPECT_TRUE(stored) << sim_.journalBytes().constData();
    EXPECT_TRUE(restartJournalled()) << sim_.journalBytes().constData();
}

// Two ways for the send to fail after a good fetch. The user is told the reason, the device keeps
// its old file and no restart is sent.
TEST_F(DeviceIniEdit, RefusedOrCutTransferSaysWhyAndClaimsNothing)
{
    struct Case {
        const char* name;
        QStringList args;
        const char* result;    // the server's journal of the transfer
        const char* reason;    // in the message the user sees
    };
    // The original has 169 bytes and the edit adds 11, "timeout=30" and one more byte. With the
    // stall set at 173, the fetch of 169 bytes gets through while the send of 180 is cut.
    const Case cases[] = {
        {"device refuses", {QStringLiteral("--device-error"), QStringLiteral("Device storage full")}, "device-error",
         "Device storage full"},
        // The device phase goes silent past the file as fetched: the longer edited file is cut.
        {"transfer cut", {QStringLiteral("--stall-after"), QString::number(ini().size() + 4)}, nullptr,
         "No word from the server for 2 seconds."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server of the case before has to end before the next one starts with other switches.
        // startWithIni then also puts the original INI file back on the device.
        sim_.stop();
        startWithIni(c.args);
        prompts_.p.calls.clear();
        // "Retry Transfer?": No.
        prompts_.p.answers = {ui::Answer::OK, ui::Answer::No};
        Connections_DeviceFileEdit(QStringLiteral("quorvant"), QStringLiteral("ini"), QStringLiteral("Client INI File"));
        const auto msgs = prompts_.p.callsOf(QStringLiteral("message"));
        ASSERT_EQ(msgs.size(), 2);
        EXPECT_TRUE(msgs[0].text.contains(QLatin1String(c.reason))) << msgs[0].text.toStdString();
        EXPECT_EQ(msgs[0].title, QStringLiteral("Send File to Device"));
        EXPECT_EQ(msgs[1].text, QStringLiteral("Retry Transfer?"));
        // The device keeps its file; nothing restarts.
        EXPECT_TRUE(sim_.readFile(QStringLiteral("devices/00011/quorvant.ini")) == ini());
        EXPECT_FALSE(restartJournalled());
        // The cut case has no result to look for in the journal, so ended starts as true there.
        // For the refusal it becomes true once a TCP entry holds "device-error". In both cases no
        // entry may say "stored".
        bool ended = !c.result, stored = false;
        for (const QStringList& t : transfers()) {
            ended = ended || (c.result && t.contains(QLatin1String(c.result)));
            stored = stored || t.contains(QStringLiteral("stored"));
        }
        EXPECT_TRUE(ended) << sim_.journalBytes().constData();
        EXPECT_FALSE(stored) << sim_.journalBytes().constData();
    }
}

// The editor shows a large file one page at a time. The test checks that paging alone changes
// nothing, and that a save joins the pages again with the edits made on them.
TEST_F(Logs, EditorShowsALargeFileInPagesAndKeepsEveryByte)
{
    // About three pages: line ends of every kind and every byte from 0x80 on.
    QByteArray high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high += char(b);
    QByteArray file;
    // Growing the file to at least two and a half pages, by short lines, gives three pages. The
    // line ends rotate with i: CR LF for 0, LF for 1, CR for 2, then again from the start.
    for (int i = 0; file.size() < 2 * kEditorPage + kEditorPage / 2; ++i)
        file += "line" + QByteArray::number(i) + '=' + high + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    // Added last, so it lies on the third page and occurs nowhere before it. The search further
    // down relies on this.
    const QByteArray marker = "marker=only on the last page";
    file += marker + "\r\n";
    const QString folder = filesFolderPath();
    const QString name = QStringLiteral("quorvant.10.1.1.5.ini");
    const QString path = folder + QLatin1Char('/') + name;
    writeAll(path, file);
    currentServer = std::make_shared<clsServer>();
    QList<QByteArray> sent;
    setLogEditorLinks({[&](const std::shared_ptr<clsServer>&, const QString&, const QString& p, const QString&) {
                           sent << readAll(p);
                           return true;
                       },
                       {}});

    // Paging without typing is no change, and Save writes the file back as read.
    int pages = 0;
    bool changedByPaging = true;
    setLogEditorRunner([&](FrmLogging& e) {
        pages = e.pageCount();
        EXPECT_FALSE(e.pageBar->isHidden());
        EXPECT_FALSE(e.cmdPagePrevious->isEnabled());
        // Two clicks lead to page 3, where Next is disabled, and Previous goes back to page 2. The
        // save therefore starts from a middle page and still has to write the whole file.
        e.cmdPageNext->click();
        e.cmdPageNext->click();
        EXPECT_FALSE(e.cmdPageNext->isEnabled());
        EXPECT_EQ(e.lblPage->text(), QStringLiteral("Page 3 of 3"));
        e.cmdPagePrevious->click();
        // Read before the save, so it reflects the paging alone.
        changedByPaging = e.ChangesMade;
        e.mnuFileSave->trigger();
    });
    prompts_.p.answers = {ui::Answer::No};
    Logging_FileEdit(folder, name, QStringLiteral("Client INI File (10.1.1.5)"), QStringLiteral("00011"));
    EXPECT_EQ(pages, 3);
    EXPECT_FALSE(changedByPaging);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0] == file);

    // Edits on two pages survive paging; Find goes on into later pages.
    sent.clear();
    setLogEditorRunner([&](FrmLogging& e) {
        e.tLog->moveCursor(QTextCursor::Start);
        e.tLog->insertPlainText(QStringLiteral("first;"));
        e.cmdPageNext->click();
        e.tLog->moveCursor(QTextCursor::Start);
        e.tLog->insertPlainText(QStringLiteral("second;"));
        // Leaving a page and coming back must show the edit again, so the text is kept when the
        // page changes.
        e.cmdPagePrevious->click();
        EXPECT_TRUE(e.tLog->toPlainText().startsWith(QStringLiteral("first;line0=")));
        e.tLog->moveCursor(QTextCursor::Start);
        e.mnuEditFind->trigger();
        // Pages are counted from zero here, so 2 is the page labelled "Page 3 of 3". The search
        // started on the first page and had to pass over the second.
        EXPECT_EQ(e.currentPage(), 2);
        EXPECT_EQ(e.tLog->textCursor().selectedText(), QString::fromLatin1(marker));
        e.mnuFileSave->trigger();
    });
    prompts_.p.calls.clear();
    prompts_.p.inputs = {QString::fromLatin1(marker)};
    prompts_.p.answers = {ui::Answer::No};
    Logging_FileEdit(folder, name, QStringLiteral("Client INI File (10.1.1.5)"), QStringLiteral("00011"));
    ASSERT_EQ(sent.size(), 1);
    // Splits the unedited file with the editor's own page class. Each inserted text then belongs
    // directly before its original page, which gives the expected bytes whatever the exact page
    // limits are.
    EditorPages read;
    read.load(file);
    QByteArray want = "first;" + read.page(0) + "second;" + read.page(1) + read.page(2);
    EXPECT_TRUE(sent[0] == want);
    EXPECT_TRUE(readAll(path) == want);
}

TEST_F(Logs, ServerLogSetIsZippedWithWhatCouldBeFetched)
{
    start(139);
    const QString archive = tmp_.filePath(QStringLiteral("out/set.zip"));
    QDir().mkpath(tmp_.filePath(QStringLiteral("out")));
    // The chosen path already holds a file that is no zip archive. Unpacking below succeeds only
    // if the run has replaced it.
    writeAll(archive, "an older archive");
    // Answers the save dialog with this path.
    prompts_.p.paths = {archive};
    Logging_ZIP_Server_Logs(nullptr, currentServer);
    EXPECT_FALSE(logZipRunning);
    const auto saves = prompts_.p.callsOf(QStringLiteral("saveFile"));
    ASSERT_EQ(saves.size(), 1);
    // The name proposed in the save dialog comes from the server's name, with the blank in "Sim
    // Server" turned into an underscore.
    EXPECT_TRUE(saves[0].extra.endsWith(QLatin1String("quorvantis_server_logs(Sim_Server).zip"))) << saves[0].extra.toStdString();
    // One message: the completion, naming what was left out.
    ASSERT_EQ(messageTitles(), QStringList{QStringLiteral("ZIP Server Logs Complete")});
    const QString done = prompts_.p.callsOf(QStringLiteral("message")).first().text;
    EXPECT_TRUE(done.startsWith(QStringLiteral("The server log files have been zipped to '") + archive + QStringLiteral("'.")));
    // These logs are empty or do not exist on the server. They are named in the closing message
    // and do not stop the run.
    for (const char* out : {"QuorvantisStdErr.log", "QuorvantisTamselServer.log", "QuorvantisTamselAgent.log"})
        EXPECT_TRUE(done.contains(QLatin1String(out))) << out;
    EXPECT_EQ(revealed_, QStringList{archive});

    QTemporaryDir unpacked;
    qv::zip::UnzipOptions o;
    o.archive = archive;
    o.folder = unpacked.path();
    const qv::zip::UnzipResult r = qv::zip::UnzipArchive(o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The expected entries follow the order of serverLogs(), in lower case, without those that
    // have no content on the server.
    QStringList want;
    for (const LogName& l : serverLogs())
        if (!serverLog(l.name).isEmpty())
            want << l.name.toLower();
    EXPECT_EQ(r.entries, want);
    for (const LogName& l : serverLogs())
        if (!serverLog(l.name).isEmpty())
            EXPECT_EQ(readAll(unpacked.filePath(l.name)), serverLog(l.name)) << l.name.toStdString();
}

TEST_F(Logs, CancelDuringTheThirdLogLeavesNoArchive)
{
    start(139);
    QStringList labels;
    // The opener supplies the window for the zip run. It writes into the test's own list, so the
    // labels can still be read after the run has let the window go.
    serverLink().setTransferWindowOpener([&labels](const QString&) {
        return std::make_unique<TestProgress>(QStringLiteral("Transferring Server Stats Log from Server"), &labels);
    });
    const QString archive = tmp_.filePath(QStringLiteral("cancelled.zip"));
    prompts_.p.paths = {archive};
    Logging_ZIP_Server_Logs(nullptr, currentServer);
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_FALSE(logZipRunning);
    EXPECT_EQ(messageTitles(), QStringList{QStringLiteral("ZIP Server Logs")});
    EXPECT_EQ(prompts_.p.callsOf(QStringLiteral("message")).value(0).text, QStringLiteral("Server Log zipping is cancelled."));
    // The cancel comes with the third log's label, so the server has seen at most three log
    // requests by then.
    EXPECT_LE(logEvents().size(), 3);
    // This label would show that the run went on to a further log after the cancel.
    EXPECT_FALSE(labels.contains(QStringLiteral("Transferring StdOut Log from Server")));
}

TEST_F(Logs, SessionLogSetTakesTheDeviceFilesToo)
{
    start(139);
    // Files below devices/00011 stand for those on the client device of session 00011, next to the
    // session logs that lie on the server.
    writeAll(sim_.dataPath(QStringLiteral("devices/00011/quorvant.log")), "client log\r\n");
    writeAll(sim_.dataPath(QStringLiteral("devices/00011/quorvant.ini")), "[net]\nip=10.1.1.5\n");
    const QString archive = tmp_.filePath(QStringLiteral("session.zip"));
    prompts_.p.paths = {archive};
    Logging_ZIP_Session_Logs(nullptr, currentServer, QStringLiteral("10.1.1.5"), QStringLiteral("00011"));
    EXPECT_FALSE(logZipRunning);
    ASSERT_EQ(messageTitles(), QStringList{QStringLiteral("ZIP Session Logs Complete")});
    // This session log could not be fetched. As with the server set, the message names it and the
    // archive is still written.
    EXPECT_TRUE(prompts_.p.callsOf(QStringLiteral("message")).value(0).text.contains(QLatin1String("QuorvantisVT.10.1.1.5.log")));
    QTemporaryDir unpacked;
    qv::zip::UnzipOptions o;
    o.archive = archive;
    o.folder = unpacked.path();
    const qv::zip::UnzipResult r = qv::zip::UnzipArchive(o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The session logs from the server come first, then the two device files. These get the
    // address into their names, so quorvant.ini becomes quorvant.10.1.1.5.ini.
    EXPECT_EQ(r.entries, (QStringList{"quorvantissession.10.1.1.5.log", "quorvantiszarn.10.1.1.5.log",
                                      "quorvantishandler.10.1.1.5.log", "quorvantissocket.10.1.1.5.log",
                                      "quorvant.10.1.1.5.log", "quorvant.10.1.1.5.ini"}));
    EXPECT_EQ(readAll(unpacked.filePath(QStringLiteral("quorvant.10.1.1.5.ini"))), QByteArray("[net]\nip=10.1.1.5\n"));
    EXPECT_EQ(readAll(unpacked.filePath(QStringLiteral("QuorvantisHandler.10.1.1.5.log"))),
              serverLog(QStringLiteral("QuorvantisHandler.10.1.1.5.log")));
}

TEST_F(Logs, AlertsAreListedWithKeysFromOneOnEveryLoad)
{
    start(139);
    // The second round shows that a reload replaces the rows. If they were added to the old ones,
    // there would be eight rows, or the keys would go on from 5.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        Alerts_Display();
        EXPECT_EQ(currentView, QStringLiteral("alerts"));
        EXPECT_EQ(window_.manage, QStringLiteral("Server Alerts"));
        ASSERT_EQ(window_.list.columnCountTotal(), 3);
        EXPECT_EQ(window_.list.columnText(0), QStringLiteral("Alert Level"));
        QStringList keys, levels, messages;
        for (ui::ListRow* row : window_.list.rows()) {
            keys << row->key();
            levels << row->text(0);
            messages << row->text(2);
        }
        EXPECT_EQ(keys, (QStringList{"ALERT-00001", "ALERT-00002", "ALERT-00003", "ALERT-00004"}));
        EXPECT_EQ(levels, (QStringList{"WARNING", "CRITICAL", "INFORMATION", "WARNING"}));
        EXPECT_EQ(messages.value(1), QStringLiteral("Host 10.9.9.9, port 23, refused the connection"));
        EXPECT_EQ(messages.value(2), QStringLiteral("Nightly statistics written"));
        // The critical level is drawn in red, while a warning keeps black.
        EXPECT_EQ(window_.list.row(QStringLiteral("ALERT-00002"))->cellForeColor(0), QColor(235, 0, 0));
        EXPECT_EQ(window_.list.row(QStringLiteral("ALERT-00004"))->cellForeColor(0), QColor(0, 0, 0));
    }
    // The details of a capitalised level carry the information icon; a 3-character description is whole.
    window_.list.setCurrentRow(window_.list.row(QStringLiteral("ALERT-00004")));
    prompts_.p.calls.clear();
    Alerts_Description();
    ASSERT_EQ(prompts_.p.calls.size(), 1);
    // Rows 1 and 4 both read WARNING in the list, yet this one shows the information icon and row
    // 1 below the exclamation mark. The icon therefore does not follow from the listed text alone.
    EXPECT_EQ(prompts_.p.calls[0].icon, ui::Icon::Information);
    EXPECT_EQ(prompts_.p.calls[0].title, QStringLiteral("Server Alert"));
    EXPECT_EQ(prompts_.p.calls[0].text, QStringLiteral("2026-12-17 09:00:00\r\n\r\nLicence expires in 14 days\r\n\r\nok."));
    window_.list.setCurrentRow(window_.list.row(QStringLiteral("ALERT-00001")));
    Alerts_Description();
    EXPECT_EQ(prompts_.p.calls.last().icon, ui::Icon::Exclamation);
    // The text has three parts divided by blank lines: time, message and description. Section 2,
    // counted from zero, is the description.
    EXPECT_EQ(prompts_.p.calls.last().text.section(QStringLiteral("\r\n\r\n"), 2), QStringLiteral("Keep-alive unanswered for 30 s."));
}
