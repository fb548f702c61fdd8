// Live sessions against the stand-in server: the record walk, the group, subnet and session
// lists, time-outs, connection filters, export and the paced commands.

#include "admin/core/globals.h"
#include "admin/logon/authenticate.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/sessions/devicefiles.h"
#include "admin/sessions/monitor.h"
#include "admin/sessions/ui/sessionfiles.h"
#include "admin/sessions/sessionlist.h"
#include "platform/os/shell.h"
#include "admin/sessions/ui/frmadminmsg.h"
#include "admin/sessions/ui/frmconnectiondetails.h"
#include "admin/sessions/ui/sessionviews.h"
#include "admin/core/startup.h"
#include "platform/ini/profile.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/ui/treeview.h"
#include "tests/support/application.h"
#include "tests/support/printing.h"
#include "tests/support/simserver.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPrinter>
#include <QTest>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qv::admin;
namespace ui = qv::ui;
namespace os = qv::os;

namespace {

// The initialiser runs during static initialisation, so the environment is registered before the
// tests run and the widgets below find a QApplication.
const auto* g_env = qv::test::addApplicationEnvironment<QApplication>("e2e_sessions_test");

QByteArray fixture(const QString& name)
{
    QFile f(QStringLiteral(QV_FIXTURES_DIR "/sessions/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parts of the main window the session views use: the list and the header captions.
class TestWindow : public MainWindow {
public:
    // Registers itself as the main window, which is how the session views reach the list; the
    // members exist by then because they are constructed before this body runs.
    TestWindow() { list.setObjectName(QStringLiteral("lvAdmin")); list.resize(800, 400); registerMainWindow(this); }
    // Unregistered before list and tree are destroyed, so the program does not keep a pointer to a
    // dying window.
    ~TestWindow() override { unregisterMainWindow(this); }
    ui::ListView* mainList() override { return &list; }
    ui::TreeView* serverTree() override { return &tree; }
    void setCurrentServerCaption(const QString&) override {}
    void setManageCaption(const QString& text) override { manage = text; }
    void showViewHeader() override {}
    void setConnectionsCount(const QString& text) override { count = text; }
    void setConnectionsType(const QString& text) override { type = text; }
    void setStatusText(int, const QString&) override {}
    QString statusText(int) const override { return {}; }
    void repaintStatusBar() override {}
    void showTransferProgress(bool) override {}
    void setTransferProgress(qint64, qint64) override {}
    void setMenuAccess() override {}
    QWidget* dialogParent() override { return &list; }

    ui::ListView list;
    ui::TreeView tree;
    QString manage, count, type;
};

// A progress window that presses Cancel once it has shown `cancelAt` sessions (0: never).
class TestProgress : public TransferWindow {
public:
    // labels belongs to the test and is not owned here; it has to outlive the window, which
    // appends to it on each setLabel.
    explicit TestProgress(int cancelAt, QStringList* labels) : cancelAt_(cancelAt), labels_(labels) {}
    QString caption() const override { return {}; }
    QString label() const override { return {}; }
    void setLabel(const QString& text) override { *labels_ << text; }
    void setProgress(qint64 value, qint64) override { shown_ = value; }
    // Without the test for a positive cancelAt_, 0 would cancel at once, since shown_ also starts
    // at 0. With cancelAt 2 it stays false at value 1 and turns true at 2.
    bool cancelTransfer() const override { return cancelAt_ > 0 && shown_ >= cancelAt_; }

private:
    int cancelAt_;
    QStringList* labels_;
    qint64 shown_ = 0;
};

// Gives a test its own folder, server, window and scripted prompter, while globals such as
// currentServer, serverList and the link returned by serverLink() are shared by the whole process
// and so have to be reset around each test. Members are destroyed in reverse order: the prompter
// and the window go first, then the server, and the temporary folder last.
class Sessions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        // The resets come before the assignments, so that dataPath, transTimeout and the timings
        // set below stand.
        resetGlobals();
        resetLinkState();
        dataPath = tmp_.path();
        transTimeout = QStringLiteral("1");
        LinkTimings t;
        t.ordinaryWaitMs = 400;
        // The defaults serve links made later; the shared link exists already, so it gets the same
        // timings directly on the next line.
        setDefaultLinkTimings(t);
        serverLink().timings = t;
        serverLink().currentConnections.Clear();
        setCommandPacing({});
        serverLink().setTransferWindowOpener({});
        serverList = std::make_unique<colServers>();
    }
    void TearDown() override
    {
        // The opener set by the cancel test refers to a local of that test, so it must be gone
        // before another test opens a transfer window.
        serverLink().setTransferWindowOpener({});
        currentServer.reset();
        serverList.reset();
        resetLinkState();
    }

    // Starts the server with the fixture's sessions and makes it current, logged on as a full
    // administrator (or with the given address filter).
    void start(int build, const QStringList& args = {}, const QString& filterRange = {})
    {
        sim_.writeFile(QStringLiteral("sessions.xml"), fixture(QStringLiteral("sessions.xml")));
        sim_.start(args + QStringList{QStringLiteral("--build"), QString::number(build)});
        ASSERT_TRUE(sim_.ok());
        auto s = serverList->Add(QStringLiteral("Sim"), QStringLiteral("127.0.0.1"), QString::number(sim_.port()),
                                 qint16(build), {}, {}, {}, {}, {}, 0, false, {}, {}, {}, -1, false, false,
                                 serverKey(QStringLiteral("127.0.0.1"), QString::number(sim_.port())));
        // Set directly instead of logging on. No logon request reaches the journal, which lets
        // tests compare requests() from its first entry.
        s->serverAuthenticated = true;
        s->serverAdminAvailable = true;
        s->serverUserAdminType = filterRange.isEmpty() ? QStringLiteral("A") : QStringLiteral("U");
        if (!filterRange.isEmpty())
            s->serverUserConnectionFilters.Add(QStringLiteral("I"), filterRange, QString(200, u'Y'));
        currentServer = s;
    }

    // Text of the datagrams in journal order, such as A8~08~00000~. A journal line with fewer
    // fields gives an empty string and is still counted, so size() remains the number of
    // datagrams.
    QStringList requests() const
    {
        QStringList texts;
        for (const QStringList& line : sim_.journal(QStringLiteral("UDP")))
            texts << line.value(3);
        return texts;
    }
    // From index 2 on a line holds the command code, the session ID and what the command carried
    // or did, for example 03, 00011, 03.
    QList<QStringList> sessionEvents() const { return sim_.journal(QStringLiteral("LIVE")); }
    // Times of the SESSION journal lines, in order.
    QList<QDateTime> sessionEventTimes() const
    {
        QList<QDateTime> times;
        // Reads the raw journal, where the time stamp stands before the first tab. The tabs around
        // LIVE make it match as a whole field and not as part of some text.
        for (const QByteArray& line : sim_.journalBytes().split('\n'))
            if (line.contains("\tLIVE\t"))
                times << QDateTime::fromString(QString::fromLatin1(line.left(line.indexOf('\t'))), Qt::ISODateWithMs);
        return times;
    }
    QStringList listedIds() const
    {
        QStringList ids;
        for (ui::ListRow* row : window_.list.rows())
            ids << row->text(0);
        return ids;
    }
    void select(const QStringList& ids)
    {
        // Clears first, so that exactly the given sessions end up selected. Row keys are the ID
        // followed by SESSION, such as 00011SESSION.
        window_.list.clearSelectedRows();
        for (const QString& id : ids)
            window_.list.setRowSelected(window_.list.row(id + QStringLiteral("SESSION")), true);
    }
    // Returns a copy of the record so far. Text inputs are recorded along with message boxes, so
    // last() is simply the latest prompt.
    QList<ui::ScriptedPrompter::Call> messages() const { return prompts_.p.calls; }

    QTemporaryDir tmp_;
    qv::test::SimServer sim_;
    TestWindow window_;
    ui::ScopedScriptedPrompter prompts_;
};

} // namespace

TEST_F(Sessions, OldServerIsWalkedRecordByRecord)
{
    // Build 128 gets the record-by-record walk. Each request names the last session received,
    // beginning with 00000, and the one after 00015 brings nothing new: five sessions take six
    // requests.
    start(128);
    ASSERT_EQ(CollectReliable(serverLink(), *currentServer), ListOutcome::Done);
    EXPECT_EQ(requests(), (QStringList{"A8~08~00000~", "A8~08~00011~", "A8~08~00012~", "A8~08~00013~",
                                       "A8~08~00014~", "A8~08~00015~"}));
    EXPECT_EQ(serverLink().currentConnections.Count(), 5);
    EXPECT_FALSE(commsBusy);
}

TEST_F(Sessions, WalkThatAddsNothingEndsAsFailed)
{
    start(128, {QStringLiteral("--repeat-08")});
    // Four replies in a row without a new session end the walk as Stuck; without such a limit a
    // server repeating itself would keep it going forever.
    EXPECT_EQ(CollectReliable(serverLink(), *currentServer), ListOutcome::Stuck);
    // The first reply adds a session, the next four add none.
    EXPECT_EQ(requests().size(), 5);
    EXPECT_EQ(serverLink().currentConnections.Count(), 1);
}

TEST_F(Sessions, ShortRecordsKeepTheirDefaults)
{
    // Records cut to 155 characters stop short of later fields. The user ID then reads
    // [unsupported], the object's own value, instead of turning empty.
    start(128, {QStringLiteral("--record-length"), QStringLiteral("155")});
    ASSERT_EQ(CollectReliable(serverLink(), *currentServer), ListOutcome::Done);
    const auto c = serverLink().currentConnections.Item(QStringLiteral("00011"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->userID, QStringLiteral("[unsupported]"));
    EXPECT_EQ(c->sessionStatus, QStringLiteral("Active"));
    EXPECT_EQ(c->deviceWidth, QStringLiteral("100"));
}

TEST_F(Sessions, NewServerListsAllSessionsInOneRequest)
{
    start(139);
    Connections_DisplayAll();
    // Build 139 answers with the whole list after one command 14 request, where build 128 needed
    // six of command 08.
    ASSERT_EQ(requests().size(), 1);
    EXPECT_TRUE(requests().first().startsWith(QStringLiteral("A8~14~A~"))) << requests().first().toStdString();
    EXPECT_EQ(currentView, QStringLiteral("connections"));
    EXPECT_EQ(listedIds().size(), 5);
    EXPECT_EQ(window_.count, QStringLiteral(" 5"));
    EXPECT_EQ(window_.type, QStringLiteral("Total Connections"));
    // The session without a keyboard map is red although awake; the sleeping one blue.
    EXPECT_EQ(window_.list.row(QStringLiteral("00012SESSION"))->cellForeColor(7), QColor(Qt::red));
    EXPECT_EQ(window_.list.row(QStringLiteral("00013SESSION"))->cellForeColor(7), QColor(Qt::blue));
    EXPECT_EQ(window_.list.row(QStringLiteral("00014SESSION"))->text(4), QStringLiteral("192.168.5.5 - 10.1.1.8"));
}

TEST_F(Sessions, GroupWithOneSubnetGoesStraightToItsSessions)
{
    start(129);
    // Solo has one subnet, so the subnet list with its single row is skipped and the sessions of
    // 10.3.3. are shown at once.
    ASSERT_TRUE(Connections_ByGroupSubnets(QStringLiteral("G"), QStringLiteral("Solo")));
    EXPECT_EQ(currentView, QStringLiteral("connections"));
    EXPECT_EQ(listedIds(), QStringList{"00015"});
    EXPECT_EQ(window_.type, QStringLiteral("Connections for Device Group 'Solo' for Subnet 10.3.3."));
    // The tag keeps the query for a later refresh. For a session list it is 66 characters long,
    // for the subnet list below just the letter G and the group name.
    EXPECT_EQ(window_.list.tag().size(), 66);

    ASSERT_TRUE(Connections_ByGroupSubnets(QStringLiteral("G"), QStringLiteral("Dock")));
    EXPECT_EQ(currentView, QStringLiteral("group_subnets"));
    EXPECT_EQ(window_.manage, QStringLiteral("Subnets for Device Group 'Dock'"));
    EXPECT_EQ(window_.list.rowCount(), 2);
    EXPECT_EQ(window_.list.tag(), QStringLiteral("GDock"));
}

TEST_F(Sessions, SubnetIsSentAndCaptionedWithItsDot)
{
    start(129);
    // The subnet is passed without its final dot, which is added before sending; without the dot
    // 10.1.1 would also be the beginning of 10.1.10 and 10.1.100.
    ASSERT_TRUE(Connections_ByGroupSubnetSessions(QStringLiteral("S"), {}, QStringLiteral("10.1.1")));
    // The field is 15 characters wide, the length of the longest IPv4 address text: 7 for 10.1.1.
    // and 8 blanks.
    EXPECT_TRUE(requests().last().contains(QStringLiteral("~10.1.1.        ~"))) << requests().last().toStdString();
    EXPECT_EQ(window_.type, QStringLiteral("Connections for Subnet 10.1.1."));
    EXPECT_EQ(listedIds().size(), 3);
    // A refresh repeats the query of the tag.
    Connections_Refresh();
    EXPECT_EQ(requests().size(), 2);
    // The first 60 characters cover the repeated query, and what follows them is left out of the
    // comparison.
    EXPECT_EQ(requests().last().left(60), requests().first().left(60));
}

TEST_F(Sessions, GroupListsShowTheServersNames)
{
    start(129);
    ASSERT_TRUE(Connections_ByGroup(QStringLiteral("T")));
    EXPECT_EQ(currentView, QStringLiteral("groups_devicetype"));
    QStringList names;
    for (ui::ListRow* row : window_.list.rows())
        names << row->text(0);
    EXPECT_EQ(names, (QStringList{"CK3X", "MC9200", "TC52", "VC8300"}));
    EXPECT_EQ(window_.list.tag(), QStringLiteral("T"));
}

TEST_F(Sessions, StalledListTimesOutKeepingWhatArrived)
{
    start(129, {QStringLiteral("--list-stall"), QStringLiteral("2")});
    // The server stops after two of the five sessions. The call returns false, but the two rows
    // that came are still shown.
    EXPECT_FALSE(Connections_ByGroupSubnetSessions(QStringLiteral("A"), {}, {}));
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages().last().text.startsWith(QStringLiteral("Connection List has timed out: ")));
    EXPECT_EQ(listedIds(), (QStringList{"00011", "00012"}));
    EXPECT_FALSE(commsBusy);
}

TEST_F(Sessions, FilteredSessionsAreNeitherListedNorCounted)
{
    start(129, {}, QStringLiteral("10.1.1.1-10.1.1.254"));
    ASSERT_TRUE(Connections_ByGroupSubnetSessions(QStringLiteral("A"), {}, {}));
    // The link still collects all five sessions; the address filter is applied later, when the
    // list is filled.
    EXPECT_EQ(serverLink().currentConnections.Count(), 5);

    EXPECT_EQ(listedIds(), (QStringList{"00011", "00012", "00014"}));
    EXPECT_EQ(window_.count, QStringLiteral(" 3"));
}

TEST_F(Sessions, TerminatesArePacedAndTheListReloaded)
{
    start(129);
    // At 300 ms between commands the three terminates take at least 600 ms, well inside the 3000
    // ms wait below.
    setCommandPacing({300, 100});
    ASSERT_TRUE(Connections_ByGroupSubnetSessions(QStringLiteral("S"), {}, QStringLiteral("10.1.1.")));
    select({"00011", "00012", "00014"});
    Connections_Terminate();
    ASSERT_TRUE(qv::test::waitUntil([&] { return sessionEvents().size() == 3; }, 3000));
    const QList<QDateTime> times = sessionEventTimes();
    ASSERT_EQ(times.size(), 3);
    // The limit lies 50 ms under the pace of 300 ms, which leaves room for timer and delivery
    // jitter between the journalled times.
    EXPECT_GE(times.at(0).msecsTo(times.at(1)), 250);
    EXPECT_GE(times.at(1).msecsTo(times.at(2)), 250);
    EXPECT_EQ(sessionEvents().at(0).value(3), QStringLiteral("00011"));
    EXPECT_EQ(messages().first().title, QStringLiteral("Terminate Sessions"));
    // The reload asked for the same subnet and found it empty.
    EXPECT_TRUE(requests().last().contains(QStringLiteral("~10.1.1.        ~")));
    EXPECT_TRUE(listedIds().isEmpty());
}

TEST_F(Sessions, CancelStopsTheCommandWalk)
{
    start(129);
    QStringList labels;
    // The window cancels once progress reaches 2. The first command has gone out by then and the
    // second has not, so one of four selected sessions gets it.
    serverLink().setTransferWindowOpener(
        [&](const QString&) -> std::unique_ptr<TransferWindow> { return std::make_unique<TestProgress>(2, &labels); });
    ASSERT_TRUE(Connections_ByGroupSubnetSessions(QStringLiteral("A"), {}, {}));
    select({"00011", "00012", "00013", "00014"});
    Connections_SendDeviceCommand(QStringLiteral("03"), QStringLiteral("reboot the device"));
    // The predicate never holds, so this waits the full 300 ms: a second command sent in spite of
    // the cancel would have time to appear in the journal.
    qv::test::waitUntil([] { return false; }, 300);
    const QList<QStringList> events = sessionEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().mid(2, 3), (QStringList{"03", "00011", "03"}));
    EXPECT_EQ(labels.value(0), QStringLiteral("Sending Command to Session ID 00011..."));
    EXPECT_EQ(messages().last().text, QStringLiteral("The Command Multiple Sessions processing has been cancelled."));
}

TEST_F(Sessions, ExportWritesTheListOrSaysWhyNot)
{
    start(129);
    ASSERT_TRUE(Connections_ByGroupSubnetSessions(QStringLiteral("G"), QStringLiteral("Solo"), QStringLiteral("10.3.3.")));
    const QString good = tmp_.path() + QStringLiteral("/list.csv");
    // Two exports take one path each. The second lies in a folder that does not exist, so the file
    // can't be opened.
    prompts_.p.paths = QStringList{good, tmp_.path() + QStringLiteral("/missing/list.csv")};
    Connections_ListExport();
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    EXPECT_TRUE(lines.value(1).startsWith("\"00015\",\"TC52"));
    EXPECT_EQ(messages().last().title, QStringLiteral("Export Completed"));

    Connections_ListExport();
    EXPECT_NE(messages().last().title, QStringLiteral("Export Completed"));
    EXPECT_EQ(messages().last().icon, ui::Icon::Critical);
}

TEST_F(Sessions, TransferReportsEachResultAndOnlySuccessAsDone)
{
    start(139);
    ASSERT_TRUE(Connections_ByGroupSubnetSessions(QStringLiteral("A"), {}, {}));
    // The order matters: the last case succeeds and ends session 00013, which the four before it
    // still need as source or target.
    const struct {
        const char* source;   // its transferResult in the fixture
        const char* target;
        const char* ending;
    } cases[] = {
        {"00015", "00013", "One of the sessions was not available."},                                  // N
        {"00012", "00013", "The Client Version on the Target Device does not support Session Transfer."}, // S
        {"00013", "00011", "There was no keyboard map available for session 00011."},                   // K
        {"00014", "00013", "One of the sessions was not available."},                                  // blank
        {"00011", "00013", "Control of session 00011 has been transferred to session 00013."},          // Y
    };
    for (const auto& c : cases) {
        select({QString::fromLatin1(c.source)});
        prompts_.p.inputs = {QString::fromLatin1(c.target)};
        Connections_TransferSession();
        ASSERT_FALSE(messages().isEmpty()) << c.source;
        EXPECT_TRUE(messages().last().text.endsWith(QString::fromLatin1(c.ending)))
            << c.source << ": " << messages().last().text.toStdString();
        EXPECT_FALSE(commsBusy);
    }
    // Only the transfer that succeeded ended the target's session on the server.
    const QList<QStringList> events = sessionEvents();
    // Refused transfers are journalled too, marked kept as in the fourth case, so five cases give
    // five events.
    ASSERT_EQ(events.size(), 5);
    EXPECT_EQ(events.last().mid(2), (QStringList{"16", "00011", "00013", "result=Y", "removed"}));
    EXPECT_EQ(events.at(3).mid(5), (QStringList{"result= ", "kept"}));
}

TEST_F(Sessions, StopRequestCarriesTheUpTimeInTheBuildsWidth)
{
    // 86400 seconds are 86400000 ms. Build 145 gets them padded to 10 digits and build 146 to 11.
    // Ten digits end at 9999999999 ms, about 115 days of up time.
    for (const auto& [build, text] : {std::pair{145, "A8~07~0086400000~"}, std::pair{146, "A8~07~00086400000~"}}) {
        // The second round needs a server of another build, so the first is stopped and its entry
        // cleared before start adds the new one.
        sim_.stop();
        serverList->Clear();
        start(build, {QStringLiteral("--up-seconds"), QStringLiteral("86400")});
        currentServer->serverAdminPassword = QStringLiteral("admin");
        // The stop asks for the password again.
        setLogOnDialog([](const LogOnPrompt&) { return LogOnAnswer{false, QStringLiteral("admin"), QStringLiteral("admin"), false}; });
        Connections_TerminateServer();
        setLogOnDialog({});
        // The stop request gets no reply: wait until the server has journalled it.
        EXPECT_TRUE(qv::test::waitUntil([&] { return requests().contains(QString::fromLatin1(text)); }, 2000))
            << build << requests().join(' ').toStdString();
        // With no reply to wait for, the client itself marks the server as logged off.
        EXPECT_FALSE(currentServer->serverAuthenticated);
    }
}

TEST_F(Sessions, MessageAndMnemonicReachTheServer)
{
    start(139);
    ASSERT_TRUE(Connections_ByGroupSubnetSessions(QStringLiteral("A"), {}, {}));
    select({"00011"});
    QList<AdminMsgPrompt> shown;
    AdminMsgAnswer answer;
    answer.cancel = false;
    answer.text = QStringLiteral("Go to dock 4");
    answer.reboot = true;
    // The handler takes answer by reference, so changing its text between the commands changes
    // what the next dialog returns.
    setAdminMsgDialog([&](const AdminMsgPrompt& p) {
        shown << p;
        return answer;
    });
    Connections_SendAdminMsg();
    answer.text = QStringLiteral("[enter]\"X\"");
    Connections_SendMnemonic();
    // Sent a second time to see the stored mnemonic offered again; this makes the third dialog and
    // the fourth event.
    Connections_SendMnemonic();
    setAdminMsgDialog({});
    // Four events from three dialogs: the message gives 04 plus 03 for the ticked reboot, and each
    // mnemonic gives one 1B. The reboot tick stays set but has no effect on mnemonics.
    ASSERT_TRUE(qv::test::waitUntil([&] { return sessionEvents().size() == 4; }, 2000));
    const QList<QStringList> events = sessionEvents();
    EXPECT_EQ(events.at(0).mid(2, 3), (QStringList{"04", "00011", "Go to dock 4"}));
    EXPECT_EQ(events.at(1).mid(2, 3), (QStringList{"03", "00011", "03"}));
    EXPECT_EQ(events.at(2).mid(2, 3), (QStringList{"1B", "00011", "[enter]\"X\""}));
    EXPECT_EQ(messages().last().text, QStringLiteral("Mnemonic command has been sent to the selected sessions."));
    // The last mnemonic is kept with its quotes escaped and offered again.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.at(1).mode, AdminMsgMode::Mnemonic);
    EXPECT_EQ(shown.at(2).text, QStringLiteral("[enter]\"X\""));
    EXPECT_EQ(qv::ini::getString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("mnemonic_command"), {}, 255),
              QStringLiteral("[enter]&quot;X&quot;"));
}

TEST_F(Sessions, PrintoutNamesWhereItWent)
{
    start(129);
    // With no list loaded the call ends before it needs the printer, so a null pointer is accepted
    // here.
    Connections_ListPrint(nullptr);
    EXPECT_EQ(messages().last().title, QStringLiteral("Nothing to Print"));
    ASSERT_TRUE(Connections_ByGroupSubnetSessions(QStringLiteral("A"), {}, {}));
    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = tmp_.path() + QStringLiteral("/list.pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    Connections_ListPrint(&printer);
    EXPECT_EQ(messages().last().title, QStringLiteral("Printing Completed"));
    EXPECT_EQ(messages().last().text, QStringLiteral("The connection list has been printed to ") + pdf + QLatin1Char('.'));
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

TEST_F(Sessions, DetailsRefreshClosesTheWindowOfAnEndedSession)
{
    start(140);
    ASSERT_TRUE(Connections_ByGroupSubnetSessions(QStringLiteral("A"), {}, {}));
    select({"00012"});
    Connections_Details();
    Connections_Details();   // the same session's window is brought forward, not opened twice
    QList<FrmConnectionDetails*> open;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<FrmConnectionDetails*>(top); d && d->isVisible())
            open << d;
    ASSERT_EQ(open.size(), 1);
    // QPointer turns null when the window is deleted, which a plain pointer would not show.
    QPointer<FrmConnectionDetails> details = open.first();
    EXPECT_EQ(details->windowTitle(), QStringLiteral("Connection Details for Session 00012"));
    EXPECT_EQ(details->valueOf("lStatus"), QStringLiteral("kVR0003 5250 (Awake)"));
    // Tab 1 is the User Variables page; F5 below has to work from here too, not just from the
    // first page.
    details->tabDetails->setCurrentIndex(1);
    EXPECT_EQ(details->lVariables[0]->text(), QString());
    select({"00012"});
    // Ends the session on the server but leaves the details window open, which is expected to
    // close at the refresh below.
    Connections_Terminate();
    QTest::keyClick(details, Qt::Key_F5);   // on the User Variables page
    ASSERT_TRUE(qv::test::waitUntil([&] { return details.isNull(); }, 2000));
    EXPECT_EQ(messages().last().text, QStringLiteral("Session 00012 is no longer active."));
    EXPECT_EQ(messages().last().title, QStringLiteral("Session Terminated"));
}

namespace {

// Three consecutive ports that are free now.
int freePortRun()
{
    // Bases 7 apart give runs that do not overlap, such as 40100 to 40102 and 40107 to 40109. The
    // result holds for the moment of the check, and 0 means that no run was found.
    for (int base = 40100; base < 60000; base += 7)
        if (udpPortFree(base) && udpPortFree(base + 1) && udpPortFree(base + 2))
            return base;
    return 0;
}

} // namespace

namespace {

// A folder holding an executable stand-in of each named program; PATH is that folder alone
// while it lives (the stand-ins need nothing else).
class StubPath {
public:
    // Replaces PATH completely instead of putting the folder in front, so terminals installed on
    // the test machine are not found.
    explicit StubPath(const QStringList& programs) : saved_(qgetenv("PATH"))
    {
        for (const QString& name : programs) {
            QFile f(dir_.filePath(name));
            if (f.open(QIODevice::WriteOnly))
                f.write("#!/bin/sh\nexit 0\n");
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", dir_.path().toUtf8());
    }
    // Runs before dir_ is removed, so PATH does not point at a deleted folder.
    ~StubPath() { qputenv("PATH", saved_); }
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QByteArray saved_;
};

} // namespace

// The console client runs in the desktop's terminal, else xterm; with neither installed the box
// says what to install and nothing starts.
TEST_F(Sessions, MonitorFindsATerminalOrSaysWhatToInstall)
{
    start(129);
    QList<QStringList> started;
    // Records the command line instead of starting anything; true tells the caller that the start
    // worked.
    os::setProgramStarter([&](const QString& program, const QStringList& args) {
        started << (QStringList{program} + args);
        return true;
    });
    ASSERT_TRUE(Connections_ByGroupSubnetSessions(QStringLiteral("A"), {}, {}));
    // xterm opens at the session's size (a full-screen share: 25 x 80); a terminal whose switches
    // are unknown keeps its own.
    struct Case { QStringList installed; QString runs; QStringList size; };
    // Installed programs, the one expected to run and its size switches. With both installed
    // x-terminal-emulator wins and gets no size.
    const Case cases[] = {
        {{"x-terminal-emulator", "xterm"}, "x-terminal-emulator", {}},
        {{"xterm"}, "xterm", {"-geometry", "80x25"}},
        {{}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runs.toStdString());
        const StubPath path(c.installed);
        started.clear();
        select({"00011"});
        // Set in every round, because the share command clears it.
        window_.ctlDown = true;   // full-screen share: no confirmation
        Connections_ShareSession();
        if (c.runs.isEmpty()) {
            EXPECT_TRUE(started.isEmpty());
            ASSERT_FALSE(messages().isEmpty());
            EXPECT_EQ(messages().last().title, QStringLiteral("Share Session"));
            EXPECT_TRUE(messages().last().text.contains(QStringLiteral("apt-get install xterm"))) << messages().last().text.toStdString();
            EXPECT_FALSE(messages().last().text.contains(QStringLiteral("File not found")));
        } else {
            ASSERT_EQ(started.size(), 1);
            EXPECT_EQ(started.first().value(0), path.path(c.runs));
            // The size switches come first, then -e, then the client: with xterm they fill 1 and
            // 2, -e is at 3 and the client at 4; with x-terminal-emulator -e is at 1 and the
            // client at 2.
            EXPECT_EQ(started.first().mid(1, c.size.size()), c.size);
            EXPECT_EQ(started.first().value(1 + c.size.size()), QStringLiteral("-e"));
            EXPECT_TRUE(started.first().value(2 + c.size.size()).endsWith(QStringLiteral("/monitor")));
        }
    }
    // The starter refers to the local started, so it has to go before the test returns.
    os::setProgramStarter({});
}

TEST_F(Sessions, MonitorTakesTheFirstFreePortOrStopsAMonitoredSession)
{
    start(129);
    const StubPath terminal({QStringLiteral("xterm")});
    QList<QStringList> started;
    os::setProgramStarter([&](const QString& program, const QStringList& args) {
        started << (QStringList{program} + args);
        return true;
    });
    const int base = freePortRun();
    ASSERT_GT(base, 0);
    monitorPortLow = QString::number(base);
    monitorPortHigh = QString::number(base + 2);
    QUdpSocket first, second, third;
    ASSERT_TRUE(first.bind(QHostAddress::AnyIPv4, quint16(base)));
    ASSERT_TRUE(second.bind(QHostAddress::AnyIPv4, quint16(base + 1)));
    ASSERT_TRUE(Connections_ByGroupSubnetSessions(QStringLiteral("A"), {}, {}));
    select({"00011"});
    Connections_MonitorStart();
    ASSERT_EQ(started.size(), 1);
    // With base 40100 the range is 40100 to 40102; the first two are bound, so the client gets
    // /m:40102.
    EXPECT_TRUE(started.first().contains(QStringLiteral("/m:%1").arg(base + 2)));
    EXPECT_TRUE(started.first().contains(QStringLiteral("/t:Monitor:00011")));
    // The terminal opens at the session's 16 rows and 100 columns (listed as "C8").
    EXPECT_EQ(started.first().mid(1, 3), (QStringList{"-geometry", "100x16", "-e"}));
    EXPECT_EQ(serverLink().currentConnections.Item(QStringLiteral("00011"))->isMonitored, QStringLiteral("Y"));

    // The recorded client never ran and so never took the port; binding it here fills the range.
    ASSERT_TRUE(third.bind(QHostAddress::AnyIPv4, quint16(base + 2)));
    select({"00012"});
    Connections_MonitorStart();
    EXPECT_EQ(started.size(), 1);
    EXPECT_TRUE(messages().last().text.startsWith(
        QStringLiteral("There are no open Monitor ports between %1 and %2.").arg(base).arg(base + 2)));

    // A session with a monitor attached gets the stop request and no program.
    select({"00015"});
    Connections_MonitorStart();
    EXPECT_EQ(started.size(), 1);
    const QString stop = QStringLiteral("A8~09~00015~") + QString(15, u' ') + QStringLiteral("~00000~");
    EXPECT_TRUE(qv::test::waitUntil([&] { return requests().contains(stop); }, 2000));
    EXPECT_EQ(serverLink().currentConnections.Item(QStringLiteral("00015"))->isMonitored, QStringLiteral("N"));
    os::setProgramStarter({});
    monitorPortLow = monitorPortHigh = QStringLiteral("0");
}

TEST_F(Sessions, FullScreenShareRunsTheTerminalWithTheClientsArguments)
{
    start(129);
    // A terminal that writes down what it was asked to run.
    const QString bin = tmp_.path() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    const QString argsFile = tmp_.path() + QStringLiteral("/args.txt");
    QFile stub(bin + QStringLiteral("/x-terminal-emulator"));
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    // Writes one argument per line to a .part file and then renames it. The rename shows the
    // finished file at once, so the wait for args.txt never catches a half-written one.
    stub.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + argsFile.toUtf8() + ".part\" && mv \"" + argsFile.toUtf8()
               + ".part\" \"" + argsFile.toUtf8() + "\"\n");
    stub.close();
    stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The old PATH stays behind the new folder because the script calls mv; the folder comes first
    // so that its terminal is the one found.
    qputenv("PATH", bin.toUtf8() + ':' + path);
    ASSERT_TRUE(Connections_ByGroupSubnetSessions(QStringLiteral("A"), {}, {}));
    select({"00011"});
    window_.ctlDown = true;
    Connections_ShareSession();
    // Put back ahead of the assertions below, which may end the test early.
    qputenv("PATH", path);
    EXPECT_FALSE(window_.ctlDown);
    ASSERT_TRUE(qv::test::waitUntil([&] { return QFile::exists(argsFile); }, 5000));
    QFile args(argsFile);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.mid(0, 1), QStringList{"-e"});
    EXPECT_TRUE(lines.value(1).endsWith(QStringLiteral("/monitor")));
    EXPECT_EQ(lines.mid(2), (QStringList{"/h:25", "/w:80", "/s", "/t:Sharing:00011", "/ha:127.0.0.1",
                                         QStringLiteral("/hp:%1").arg(sim_.port()), "/sid:00011"}));
    EXPECT_EQ(messages().last().title, QStringLiteral("Full-Screen Share Session"));
}

TEST_F(Sessions, DeviceFileLandsUnderItsAddressAndIsShown)
{
    QDir(sim_.dataDir()).mkpath(QStringLiteral("devices/00011"));
    // 16 bytes repeated 200 times, 3200 in all, with CRLF line ends that must arrive unchanged.
    sim_.writeFile(QStringLiteral("devices/00011/quorvant.log"), QByteArray("line 1\r\nline 2\r\n").repeated(200));
    start(139);
    QStringList shown;
    SessionFileLinks links;
    // Stands in for the log window and records what it would be opened with.
    links.loggingShow = [&](const std::shared_ptr<clsServer>&, const QString& folder, const QString& name, const QString& caption,
                            const QString& address, const QString& id) { shown = {folder, name, caption, address, id}; };
    setSessionFileLinks(links);
    ASSERT_TRUE(Connections_ByGroupSubnetSessions(QStringLiteral("A"), {}, {}));
    select({"00011"});
    Connections_DeviceFileView(QStringLiteral("quorvant"), QStringLiteral("log"), QStringLiteral("Client Log"));
    setSessionFileLinks({});
    QFile local(dataPath + QStringLiteral("/files/quorvant.10.1.1.5.log"));
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    EXPECT_EQ(local.readAll(), QByteArray("line 1\r\nline 2\r\n").repeated(200));
    EXPECT_EQ(shown, (QStringList{dataPath + QStringLiteral("/files"), "quorvant.10.1.1.5.log", "Client Log (10.1.1.5)",
                                  "10.1.1.5", "00011"}));
    const QStringList asked = requests();
    EXPECT_TRUE(std::any_of(asked.cbegin(), asked.cend(), [](const QString& r) {
        return r.startsWith(QStringLiteral("A8~0C~00011~DG~quorvant~log~127.0.0.1      ~"));
    })) << asked.join(QLatin1Char('|')).toStdString();
}

TEST_F(Sessions, DeviceFileFaultsKeepTheOldCopy)
{
    QDir(sim_.dataDir()).mkpath(QStringLiteral("devices/00011"));
    sim_.writeFile(QStringLiteral("devices/00011/quorvant.ini"), QByteArray(5000, 'n'));
    start(139, {QStringLiteral("--close-early")});
    const QString folder = tmp_.path() + QStringLiteral("/files");
    QDir().mkpath(folder);
    QFile old(folder + QStringLiteral("/quorvant.10.1.1.5.ini"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Plays the result of an earlier download; a fetch that fails must not touch it.
    old.write("old copy");
    old.close();
    // The server ends the channel before saying the transfer was complete.
    EXPECT_EQ(DeviceFileGet(serverLink(), *currentServer, QStringLiteral("00011"), QStringLiteral("10.1.1.5"),
                            QStringLiteral("quorvant"), QStringLiteral("ini"), folder),
              DeviceFileOutcome::Failed);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old copy"));
    old.close();
    EXPECT_FALSE(QFile::exists(old.fileName() + QStringLiteral(".tmp")));
    // A session the server does not know announces no port.
    EXPECT_EQ(DeviceFileGet(serverLink(), *currentServer, QStringLiteral("00099"), QStringLiteral("10.1.1.9"),
                            QStringLiteral("quorvant"), QStringLiteral("ini"), folder),
              DeviceFileOutcome::NoSession);
    // An address that is no IPv4 address names no file and asks nothing.
    const qsizetype asked = requests().size();
    // The address becomes part of the local file name, so a text like ../x would lead out of the
    // folder.
    EXPECT_EQ(DeviceFileGet(serverLink(), *currentServer, QStringLiteral("00011"), QStringLiteral("../x"),
                            QStringLiteral("quorvant"), QStringLiteral("ini"), folder),
              DeviceFileOutcome::BadAddress);
    EXPECT_EQ(requests().size(), asked);
    // Neither folder gained a file: nothing in the parent, and just the old copy in files.
    EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).filter(QStringLiteral("quorvant")).size(), 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

TEST_F(Sessions, RemoteProgramIsSentUntilTheDialogIsCancelled)
{
    start(139);
    ASSERT_TRUE(Connections_ByGroupSubnetSessions(QStringLiteral("A"), {}, {}));
    select({"00011"});
    QList<AdminMsgPrompt> shown;
    // The second dialog answers with cancel: shown has size 1 at the first call and 2 at the
    // second, so the command goes out once.
    setAdminMsgDialog([&](const AdminMsgPrompt& p) {
        shown << p;
        AdminMsgAnswer a;
        a.cancel = shown.size() > 1;
        a.text = QStringLiteral("run \"backup\"");
        a.reboot = true;
        return a;
    });
    Connections_ExecuteRemoteProgram();
    setAdminMsgDialog({});
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.at(1).text, QStringLiteral("run \"backup\""));
    EXPECT_TRUE(shown.at(1).reboot);
    EXPECT_EQ(messages().last().text, QStringLiteral("Command has been sent to the device."));
    ASSERT_TRUE(qv::test::waitUntil([&] { return !sessionEvents().isEmpty(); }, 2000));
    // 12 is the length of the text that follows, quotes counted: 4 for run and its blank plus 8
    // for the quoted word.
    EXPECT_EQ(sessionEvents().last().mid(2, 5), (QStringList{"0F", "00011", "1", "0", "12"}));
    EXPECT_EQ(sessionEvents().last().value(7), QStringLiteral("run \"backup\""));
    // The quotes are escaped in the INI alone; the request above carried them as typed.
    EXPECT_EQ(qv::ini::getString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("remote_program"), {}, 400),
              QStringLiteral("run &quot;backup&quot;"));
}

TEST_F(Sessions, TypedTerminateIdMustBeOneTheAdministratorMayEnd)
{
    start(129, {}, QStringLiteral("10.1.1.1-10.1.1.254"));
    ASSERT_TRUE(Connections_ByGroupSubnetSessions(QStringLiteral("A"), {}, {}));
    const struct {
        const char* typed;
        const char* lastTitle;   // of the last message; nullptr: none after the input
        bool sent;
    } cases[] = {
        {"0001", nullptr, false},                         // not five characters
        {"00013", "Terminate Session", false},            // outside the administrator's filter
        {"00012", "Terminate Session", true},             // allowed: confirmed (Yes) and sent
    };
    for (const auto& c : cases) {
        // A different session is selected, to show that the typed ID decides and not the
        // selection.
        select({"00011"});
        // With Ctrl held, Terminate asks for a session ID instead of using the selection.
        window_.ctlDown = true;
        // Emptied for each case, so that first() and size() speak of this case.
        prompts_.p.calls.clear();
        prompts_.p.inputs = {QString::fromLatin1(c.typed)};
        Connections_Terminate();
        EXPECT_FALSE(window_.ctlDown);
        ASSERT_FALSE(messages().isEmpty());
        EXPECT_EQ(messages().first().kind, QStringLiteral("input")) << c.typed;
        // Without an expected title the input has to be the only prompt: 0001 has four characters
        // and is dropped silently.
        if (c.lastTitle)
            EXPECT_EQ(messages().last().title, QString::fromLatin1(c.lastTitle)) << c.typed;
        else
            EXPECT_EQ(messages().size(), 1) << c.typed;
        if (QString::fromLatin1(c.typed) == QLatin1String("00013"))
            EXPECT_TRUE(messages().last().text.startsWith(QStringLiteral("You are not allowed to terminate session 00013")));
    }
    ASSERT_TRUE(qv::test::waitUntil([&] { return sessionEvents().size() == 1; }, 2000));
    EXPECT_EQ(sessionEvents().first().mid(2), (QStringList{"02", "00012", "removed"}));
    // The typed session's row went from the list; the selected one stays.
    EXPECT_EQ(listedIds(), (QStringList{"00011", "00014"}));
}

TEST_F(Sessions, RefreshKeepsTheSelectedSessionSelected)
{
    start(129);
    ASSERT_TRUE(Connections_ByGroupSubnetSessions(QStringLiteral("A"), {}, {}));
    // A freshly loaded list has its first row selected, which is why the test moves to 00014, a
    // row a refresh would not pick by itself.
    EXPECT_EQ(window_.list.selectedRows().value(0)->text(0), QStringLiteral("00011"));   // the first row
    select({"00014"});
    Connections_Refresh();
    ASSERT_EQ(window_.list.selectedRows().size(), 1);
    EXPECT_EQ(window_.list.selectedRows().first()->text(0), QStringLiteral("00014"));
    // A session that is gone leaves the first row selected.
    select({"00014"});
    Connections_Terminate();
    Connections_Refresh();
    ASSERT_EQ(window_.list.selectedRows().size(), 1);
    EXPECT_EQ(window_.list.selectedRows().first()->text(0), QStringLiteral("00011"));
}

TEST_F(Sessions, TextDialogsStartWithTheFocusInTheirText)
{
    for (AdminMsgMode mode : {AdminMsgMode::Message, AdminMsgMode::Mnemonic, AdminMsgMode::RemoteProgram}) {
        SCOPED_TRACE(int(mode));
        FrmAdminMsg dialog(mode);
        dialog.txtMessage->setPlainText(QStringLiteral("Dock"));
        dialog.show();
        // focusWidget is null while no window of the application is active, so the dialog is made
        // active first.
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // The keys go to whichever widget has the focus rather than to txtMessage, so a focus on a
        // check box would show: a space toggles it.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // Typed at once: the spaces go into the text after what it held, and no box is ticked.
        QTest::keyClicks(focused, QStringLiteral(" door 4 is open"));
        EXPECT_EQ(dialog.txtMessage->toPlainText(), QStringLiteral("Dock door 4 is open"));
        EXPECT_FALSE(dialog.ckRebootDevice->isChecked());
        EXPECT_FALSE(dialog.ckRestartClient->isChecked());
    }
}

TEST_F(Sessions, MessageDialogRules)
{
    FrmAdminMsg msg(AdminMsgMode::Message);
    EXPECT_EQ(msg.windowTitle(), QStringLiteral("Send Administrator Message"));
    msg.ckRebootDevice->setChecked(true);
    msg.ckRestartClient->setChecked(true);   // reboot and restart exclude each other here
    EXPECT_FALSE(msg.ckRebootDevice->isChecked());
    EXPECT_TRUE(msg.ckRestartClient->isChecked());
    // Blanks alone count as no text, so OK is refused and Cancel stays true.
    msg.txtMessage->setPlainText(QStringLiteral("   "));
    msg.OKButton->click();
    EXPECT_TRUE(msg.Cancel);
    EXPECT_EQ(messages().last().text, QStringLiteral("Message Text is required"));
    // Enter keeps the message on one line.
    msg.txtMessage->setPlainText(QStringLiteral("go"));
    msg.txtMessage->moveCursor(QTextCursor::End);
    QTest::keyClick(msg.txtMessage, Qt::Key_Return);
    EXPECT_EQ(msg.txtMessage->toPlainText(), QStringLiteral("go"));
    msg.OKButton->click();
    EXPECT_FALSE(msg.Cancel);

    FrmAdminMsg remote(AdminMsgMode::RemoteProgram);
    EXPECT_EQ(remote.OKButton->text(), QStringLiteral("&Execute"));
    remote.ckRebootDevice->setChecked(true);
    remote.ckRestartClient->setChecked(true);   // independent in the other modes
    EXPECT_TRUE(remote.ckRebootDevice->isChecked());
    // The text was never filled, so OK is refused here with the wording of this mode.
    remote.OKButton->click();
    EXPECT_EQ(messages().last().text, QStringLiteral("Remote Program or Command is required"));
}
