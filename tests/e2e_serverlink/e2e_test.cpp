// The administrator's wire code against the stand-in server over loopback.

#include "simprocess.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/querysock.h"
#include "admin/serverlink/request.h"
#include "common/wire/crc32.h"
#include "common/wire/requests.h"
#include "platform/ui/prompt.h"
#include "tests/support/printing.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// The wait after each try. An unanswered request costs four of them, about 1.6 s, and the late
// reply case is timed from this value.
constexpr int kShortWaitMs = 400;

// The server list, current server and link state are globals, so the fixture rebuilds them around
// each test and no test sees what another left.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApp();
        resetGlobals();
        resetLinkState();
        serverList = std::make_unique<colServers>();
        link = std::make_unique<ServerLink>();
        // Requests, CRC requests and status queries have separate waits; one left at its default
        // would make the silent server tests run to another clock.
        link->timings.ordinaryWaitMs = kShortWaitMs;
        link->timings.crcWaitMs = kShortWaitMs;
        link->timings.queryWaitMs = kShortWaitMs;
    }
    void TearDown() override
    {
        // The link goes first, so it does not outlive the servers it was handed by reference.
        link.reset();
        currentServer.reset();
        serverList.reset();
        resetLinkState();
    }

    // The one server of the list, made current.
    std::shared_ptr<clsServer> addServer(quint16 port, int build = 0)
    {
        serverList->Clear();
        auto s = serverList->Add(QStringLiteral("Sim"), QStringLiteral("127.0.0.1"), QString::number(port), qint16(build),
                                 {}, {}, {}, {}, {}, 0, false, {}, {}, {}, 0, false, false,
                                 serverKey(QStringLiteral("127.0.0.1"), QString::number(port)));
        // The list, currentServer and the caller share one object, so what the link writes to the
        // server shows up in the returned pointer.
        currentServer = s;
        return s;
    }

    std::unique_ptr<ServerLink> link;
    // Records message boxes in p.calls instead of leaving them for someone to answer, and the
    // tests count and read them there.
    qv::ui::ScopedScriptedPrompter prompts;
};

// Counts exact title matches only. A box with another title goes unnoticed here, which is why some
// tests check the size of calls as well.
int countTitle(const qv::ui::ScriptedPrompter& p, const QString& title)
{
    int n = 0;
    for (const auto& c : p.calls)
        n += c.title == title ? 1 : 0;
    return n;
}

const QString kNotResponding = QStringLiteral("Failure to communicate with Server");

// A main window that notes what the link reports to it.
class ReportWindow : public MainWindow {
public:
    // Registering is what makes the link's reports reach this object, so a test has to create it
    // before the action it wants noted.
    ReportWindow() { registerMainWindow(this); }
    // Without this the registration would point to a destroyed window once the test ends.
    ~ReportWindow() override { unregisterMainWindow(this); }
    qv::ui::ListView* mainList() override { return nullptr; }
    qv::ui::TreeView* serverTree() override { return nullptr; }
    void setCurrentServerCaption(const QString&) override {}
    void setManageCaption(const QString&) override {}
    void showViewHeader() override {}
    void setStatusText(int, const QString&) override {}
    QString statusText(int) const override { return {}; }
    void repaintStatusBar() override {}
    void showTransferProgress(bool) override {}
    void setTransferProgress(qint64, qint64) override {}
    void setMenuAccess() override {}
    QWidget* dialogParent() override { return nullptr; }
    // Every report is kept in order, so a repeated or extra change shows as an additional entry.
    void commsBusyChanged(bool busy) override { busyCalls << busy; }
    void serverStatusUpdated(clsServer& s) override { updated << s.serverName; }

    QList<bool> busyCalls;
    QStringList updated;
};

} // namespace

TEST_F(LinkTest, SilentServerGetsFourTriesAndIsReportedOnce)
{
    SimProcess sim({QStringLiteral("--silent")});
    ASSERT_TRUE(sim.ok());
    auto server = addServer(sim.port(), 210);
    // A serial and a build of 210 are set beforehand, so that the change to "[No response]" and 0
    // below can be seen as the work of the failed request.
    server->serverSN = QStringLiteral("QV1");

    EXPECT_FALSE(link->Request(*server, qv::wire::Req_ServerStats()));
    EXPECT_EQ(link->lastSendCount(), 4);
    const auto udp = sim.waitJournal(QStringLiteral("UDP"), 4);
    // Datagrams still on their way get time to reach the journal, which is then read afresh so
    // that a fifth one would be counted.
    QThread::msleep(100);
    ASSERT_EQ(sim.journal(QStringLiteral("UDP")).size(), 4);
    for (const QStringList& line : udp)
        EXPECT_EQ(line.value(3), QStringLiteral("A8~06~"));
    EXPECT_EQ(countTitle(prompts.p, kNotResponding), 1);
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_TRUE(prompts.p.calls.first().text.contains(QStringLiteral("Port: %1").arg(sim.port())));
    EXPECT_EQ(server->serverBuild, 0);
    EXPECT_EQ(server->serverSN, QStringLiteral("[No response]"));
    // A failed request has to give the busy flag back, or later requests would be turned away as
    // in BusyLinkSendsNothing.
    EXPECT_FALSE(commsBusy);
}

TEST_F(LinkTest, AnsweredTriesAndIgnoredReplies)
{
    struct Case {
        const char* name;
        QStringList args;
        bool answered;
        int datagrams;
    };
    // For the late reply the second try leaves at about 400 ms and its wait ends at about 800 ms;
    // the reply, held back 600 ms, falls between the two.
    const Case cases[] = {
        {"first try", {}, true, 1},
        {"second try", {QStringLiteral("--drop-first"), QStringLiteral("1")}, true, 2},
        // A reply to the first try arrives during the wait of the second: answered, no third try.
        {"late reply", {QStringLiteral("--delay-ms"), QString::number(kShortWaitMs + 200)}, true, 2},
        {"bad signature", {QStringLiteral("--bad-signature")}, false, 4},
        {"no A9", {QStringLiteral("--no-a9")}, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcess sim(c.args);
        ASSERT_TRUE(sim.ok());
        auto server = addServer(sim.port());
        prompts.p.calls.clear();
        // The reply store is global. Emptied here, it can show build 210 only if this case's reply
        // was accepted, and it stays empty when the reply is ignored.
        serverStatsReply = {};
        EXPECT_EQ(link->Request(*server, qv::wire::Req_ServerStats()), c.answered);
        EXPECT_EQ(link->lastSendCount(), c.datagrams);
        sim.waitJournal(QStringLiteral("UDP"), c.datagrams);
        QThread::msleep(c.answered ? kShortWaitMs + 300 : 100);   // room for a wrong extra try to show up
        EXPECT_EQ(sim.journal(QStringLiteral("UDP")).size(), c.datagrams);
        EXPECT_EQ(countTitle(prompts.p, kNotResponding), c.answered ? 0 : 1);
        EXPECT_EQ(serverStatsReply.build, c.answered ? QStringLiteral("210") : QString());
    }
}

TEST_F(LinkTest, BusyLinkSendsNothing)
{
    SimProcess sim;
    ASSERT_TRUE(sim.ok());
    auto server = addServer(sim.port(), 210);
    // The file exists, so the download below can be turned away only for the busy link and not for
    // a missing file.
    sim.writeFile(QStringLiteral("hosts.xml"), "<hosts/>");
    ReportWindow window;
    SetCommsBusy(true);
    EXPECT_FALSE(link->Request(*server, qv::wire::Req_ServerStats()));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_EQ(link->DownloadServerFile(*server, QStringLiteral("hosts.xml"), out), DownloadResult::Busy);
    QThread::msleep(200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sim.journal(QStringLiteral("UDP")).isEmpty());
    EXPECT_TRUE(prompts.p.calls.isEmpty());
    EXPECT_TRUE(commsBusy);
    // The single entry comes from the SetCommsBusy call above. A refused call neither sets nor
    // clears the flag, since it belongs to the work already under way.
    EXPECT_EQ(window.busyCalls, QList<bool>{true});
}

TEST_F(LinkTest, CrcRequestReadsServerFileCrc)
{
    SimProcess sim;
    ASSERT_TRUE(sim.ok());
    auto server = addServer(sim.port(), 210);
    // These nine digits are the customary check input for CRC-32, whose known result is
    // 0xCBF43926, so the expected value does not depend on the program's own CRC code.
    sim.writeFile(QStringLiteral("kvradmin.xml"), "123456789");
    ASSERT_TRUE(link->ConfigFileCRCRequest(*server, QStringLiteral("kvradmin.xml")));
    EXPECT_EQ(serverFileCrc, 0xCBF43926u);
    const auto udp = sim.waitJournal(QStringLiteral("UDP"), 1);
    ASSERT_EQ(udp.size(), 1);
    EXPECT_EQ(udp.first().value(3), qv::wire::Req_FileCrc(QStringLiteral("kvradmin.xml")));
}

// Two queries run side by side, one answered and one not, to show that the silent server neither
// holds up nor alters the other's result.
TEST_F(LinkTest, StatusQueryPairs)
{
    SimProcess answering({QStringLiteral("--build"), QStringLiteral("147"), QStringLiteral("--serial"), QStringLiteral("QV12345")});
    SimProcess silent({QStringLiteral("--silent")});
    ASSERT_TRUE(answering.ok() && silent.ok());
    auto good = serverList->Add(QStringLiteral("Good"), QStringLiteral("127.0.0.1"), QString::number(answering.port()),
                                0, {}, {}, {}, {}, {}, 0, false, {}, {}, {}, 0, false, false,
                                serverKey(QStringLiteral("127.0.0.1"), QString::number(answering.port())));
    // A host name that resolves to loopback keeps the two entries apart in the list.
    auto quiet = serverList->Add(QStringLiteral("Quiet"), QStringLiteral("localhost"), QString::number(silent.port()),
                                 0, {}, {}, {}, {}, {}, 0, false, {}, {}, {}, 0, false, false,
                                 serverKey(QStringLiteral("localhost"), QString::number(silent.port())));
    ReportWindow window;

    // startQuery only begins the work; replies and retries are handled while the loop below pumps
    // events.
    link->startQuery(0, good->key());
    link->startQuery(1, quiet->key());
    QElapsedTimer t;
    t.start();
    // Pair 0 is finished when its timerTag is empty, pair 1 when it no longer exists. The silent
    // server needs about 1.6 s for four tries, and the 5 s limit turns a hang into a failed check.
    while ((!link->queryPair(0)->timerTag.isEmpty() || link->queryPair(1)) && t.elapsed() < 5000)
        link->pumpEvents();

    EXPECT_TRUE(link->queryPair(0)->timerTag.isEmpty());
    EXPECT_EQ(link->queryPair(1), nullptr) << "pairs above 0 are unloaded after their query";
    EXPECT_EQ(good->serverBuild, 147);
    EXPECT_EQ(good->serverSN, QStringLiteral("QV12345S"));
    EXPECT_EQ(good->osPlatform, QStringLiteral("Linux"));
    EXPECT_TRUE(good->serverAdminAvailable);
    EXPECT_EQ(quiet->serverBuild, 0);
    EXPECT_EQ(quiet->serverSN, QStringLiteral("[No response]"));
    silent.waitJournal(QStringLiteral("UDP"), 4);
    QThread::msleep(100);
    EXPECT_EQ(silent.journal(QStringLiteral("UDP")).size(), 4);
    EXPECT_EQ(answering.journal(QStringLiteral("UDP")).size(), 1);
    // The order in which the two queries finish is not part of the rule, so the names are sorted
    // before comparing.
    window.updated.sort();
    EXPECT_EQ(window.updated, (QStringList{QStringLiteral("Good"), QStringLiteral("Quiet")}));
    EXPECT_TRUE(prompts.p.calls.isEmpty()) << "status queries show no box";
}

TEST_F(LinkTest, FileDownloadIsByteExactWithOneAckPerWindow)
{
    QByteArray big(1 << 20, '\0');
    // The fixed seed gives the same bytes on every run, so a failure can be repeated. Values from
    // 0 to 255 include zeros and line ends, which a text conversion would damage.
    QRandomGenerator gen(42);
    for (auto& ch : big)
        ch = char(gen.bounded(256));
    // Data that looks like status texts must still arrive as data.
    const QByteArray lookalike = "A9~0B~XFER COMPLETE: 0~A9~0B~OPEN ERROR: x~  \r\n";
    // The sizes lie around one 1024-byte window: 1023 and 1024 bytes need one acknowledgement,
    // 1025 need two, and an empty file needs none.
    const QList<QByteArray> contents = {QByteArray(), QByteArray("x"), big.left(1023), big.left(1024), big.left(1025),
                                        big, lookalike};
    struct Mode {
        int build;
        bool timer;
    };
    // Builds 130 and 210 lie on either side of both limits used below, 136 for the window and 139
    // for the name width.
    const Mode modes[] = {{130, false}, {130, true}, {210, false}, {210, true}};

    transTimeout = QStringLiteral("5");
    for (const Mode& m : modes) {
        SimProcess sim({QStringLiteral("--build"), QString::number(m.build)});
        ASSERT_TRUE(sim.ok());
        auto server = addServer(sim.port(), m.build);
        ackTimerEnabled = m.timer;
        // With the timer off every packet is acknowledged at once; a delay far over the watchdog
        // makes any reliance on the timer show.
        ackTimerDelay = m.timer ? 50 : 60000;
        const int window = m.build < 136 ? 450 : 1024;
        int transfers = 0;
        for (const QByteArray& content : contents) {
            SCOPED_TRACE(QStringLiteral("build %1 timer %2 size %3").arg(m.build).arg(m.timer).arg(content.size()).toStdString());
            sim.writeFile(QStringLiteral("file.bin"), content);
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            // A wrong threshold would leave every window to the timer: far over this budget.
            QTimer watchdog;
            watchdog.setSingleShot(true);
            // Closing the socket ends a stuck transfer, so that the blocking download returns and
            // the checks can fail instead of hanging the run.
            QObject::connect(&watchdog, &QTimer::timeout, [&] { link->closeTransferSocket(); });
            watchdog.start(5000);
            EXPECT_EQ(link->DownloadServerFile(*server, QStringLiteral("file.bin"), out), DownloadResult::Done);
            // A single-shot timer turns inactive when it fires, so still being active means the
            // download came back within 5 s.
            EXPECT_TRUE(watchdog.isActive()) << "transfer ran over its time budget";
            watchdog.stop();
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing up to a megabyte of
            // bytes; the sizes are reported instead.
            EXPECT_TRUE(out.data() == content) << "received " << out.data().size() << " bytes";
            EXPECT_EQ(transferFileCrc, qv::wire::clsCRC32::compute(content));
            EXPECT_TRUE(transferComplete);

            // The journal grows by one line per download within a mode, so the expected count
            // rises with each file and restarts with each new server.
            const auto tcp = sim.waitJournal(QStringLiteral("TCP"), ++transfers);
            ASSERT_EQ(tcp.size(), transfers);
            const QStringList& line = tcp.last();
            EXPECT_EQ(line.value(2), QStringLiteral("complete"));
            EXPECT_EQ(line.value(4), QStringLiteral("bytes=%1").arg(content.size()));
            // Rounds up, as a last partial window is acknowledged too: 1025 bytes give 3 windows
            // of 450 or 2 of 1024, and 0 bytes give 0.
            const qsizetype windows = (content.size() + window - 1) / window;
            EXPECT_EQ(line.value(5), QStringLiteral("acks=%1").arg(windows));
        }
        const auto udp = sim.journal(QStringLiteral("UDP"));
        ASSERT_FALSE(udp.isEmpty());
        // The request names the file in the build's width.
        EXPECT_EQ(udp.first().value(3).section(QLatin1Char('~'), 3, 3).size(), m.build < 139 ? 50 : 55);
    }
    EXPECT_FALSE(commsBusy);
}

TEST_F(LinkTest, FileDownloadFailures)
{
    SimProcess sim;
    ASSERT_TRUE(sim.ok());
    auto server = addServer(sim.port(), 210);
    // The file exists under its plain name. If the server merely dropped the "../" it would send
    // "no", and the check for empty output would fail.
    sim.writeFile(QStringLiteral("secret.txt"), "no");
    struct Case {
        QString name;
        QString journalResult;
    };
    const Case cases[] = {
        {QStringLiteral("missing.xml"), QStringLiteral("open-error")},
        {QStringLiteral("../secret.txt"), QStringLiteral("refused-name")},
        {QStringLiteral("/etc/hostname"), QStringLiteral("refused-name")},
    };
    int transfers = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EXPECT_EQ(link->DownloadServerFile(*server, c.name, out), DownloadResult::ServerError);
        // The administrator gets the same reason for a missing file and a refused name; only the
        // server's journal tells them apart.
        EXPECT_EQ(transferFailReason, QStringLiteral("File does not exist."));
        EXPECT_TRUE(out.data().isEmpty());
        // Even a refused download opens its TCP connection and leaves a journal line, so the count
        // still goes up by one per case.
        const auto tcp = sim.waitJournal(QStringLiteral("TCP"), ++transfers);
        ASSERT_EQ(tcp.size(), transfers);
        EXPECT_EQ(tcp.last().value(2), c.journalResult);
    }
    // The download reports failure through its result and transferFailReason alone, so telling the
    // user is left to the caller.
    EXPECT_TRUE(prompts.p.calls.isEmpty());
}
