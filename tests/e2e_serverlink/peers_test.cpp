// The transfer channel and the request socket against peers that misbehave: resets, status texts
// and surplus bytes where data should be, answers in pieces or without end, uploads the server
// does not confirm, replies from someone else, addresses that do not resolve.

#include "scriptedpeer.h"
#include "simprocess.h"

#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/querysock.h"
#include "admin/serverlink/request.h"
#include "common/wire/packet.h"
#include "common/wire/requests.h"
#include "platform/ui/prompt.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

class Peers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object has to exist before sockets and timers are used, because they
        // depend on its event handling.
        testApp();
        // The resets come before the assignments below, which would otherwise be undone. TearDown
        // resets again so that nothing set here reaches the next test.
        resetGlobals();
        resetLinkState();
        ASSERT_TRUE(dir.isValid());
        dataPath = dir.path();
        // RepliesAreTakenOnlyFromTheServer reads this log to count the dropped datagrams.
        auditLogEnabled = true;
        ackTimerEnabled = false;
        transTimeout = QStringLiteral("5");
        server.serverIP = QStringLiteral("127.0.0.1");
        server.serverBuild = 210;
    }
    void TearDown() override
    {
        resetLinkState();
        resetGlobals();
    }
    // A log that cannot be opened reads as empty. A check that some text is absent would then
    // pass, so it needs a check beside it that some other text is present.
    QString auditLog() const
    {
        QFile f(AuditLog_Path());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    // Picks the recorded boxes whose title matches exactly, in the order they were shown. The
    // record grows through a whole test unless the test clears prompts.p.calls between its cases.
    QList<qv::ui::ScriptedPrompter::Call> titled(const QString& title) const
    {
        QList<qv::ui::ScriptedPrompter::Call> found;
        for (const auto& c : prompts.p.calls)
            if (c.title == title)
                found << c;
        return found;
    }

    QTemporaryDir dir;
    clsServer server;
    qv::ui::ScopedScriptedPrompter prompts;
};

// Fifteen bytes of file data. The expected numbers below build on that size: 40 bytes announced
// and 15 sent leave 25 outstanding.
const QByteArray k15 = "0123456789ABCDE";
const QByteArray kReadError = "A9~0B~READ ERROR: Disk failure~";

// A statistics reply with the build and serial given.
QByteArray statsReply(const char* build, const char* serial)
{
    // Fields are written over a row of 98 separators at fixed positions, so each replacement must
    // be as long as what it replaces. A build that is not three characters long would shift the
    // serial behind it, and a serial over ten characters would lengthen the reply, since
    // leftJustified pads but does not cut.
    QByteArray t(98, '~');
    t.replace(0, 6, "A9~06~");
    t.replace(6, 4, "0001");
    t.replace(24, 3, build);
    t.replace(28, 10, QByteArray(serial).leftJustified(10, ' '));
    return qv::wire::WrapBytes(t);
}

} // namespace

// Plays one scripted connection per case and compares result, stored bytes, reason and boxes. Done
// needs both the announced number of bytes and an orderly close: a reset after the last byte still
// counts as a failure, although all the data has arrived.
TEST_F(Peers, FileTransfersEndAsTheServerEndedThem)
{
    struct Case {
        const char* name;
        QList<Step> steps;
        DownloadResult result;
        QByteArray written;       // what reached the file
        const char* reason;       // transferFailReason; "" = not checked
        bool unavailable = false; // the "Server Unavailable" box
    };
    // The pause of 60 ms between steps lets the later bytes arrive as a read of their own. In
    // "surplus bytes" the file is complete after "hello", and "world" is found because the link
    // goes on listening until the connection closes.
    const Case cases[] = {
        {"whole file, then close", {{0, "A9~0B~FILE LENGTH: 15~" + k15}, {60, {}}}, DownloadResult::Done, k15, ""},
        // The server gives up inside the length: its own packet says why.
        {"status inside the length", {{0, "A9~0B~FILE LENGTH: 100~" + k15}, {60, kReadError}, {120, {}}},
         DownloadResult::ServerError, k15, "Disk failure"},
        // ... also when the network put it behind the data of the same packet.
        {"status inside the length, one packet", {{0, "A9~0B~FILE LENGTH: 100~" + k15 + kReadError}, {60, {}}},
         DownloadResult::ServerError, {}, "Disk failure"},
        // Without an announced length data runs to the next status text.
        {"status after unannounced data", {{0, k15 + kReadError}, {60, {}}}, DownloadResult::ServerError, k15, "Disk failure"},
        {"status after the length", {{0, "A9~0B~FILE LENGTH: 15~" + k15 + kReadError}, {60, {}}},
         DownloadResult::ServerError, k15, "Disk failure"},
        {"surplus bytes", {{0, "A9~0B~FILE LENGTH: 5~hello"}, {60, "world"}, {120, {}}}, DownloadResult::Failed,
         "hello", "The server sent more data than the 5 bytes it announced."},
        {"close before the end", {{0, "A9~0B~FILE LENGTH: 40~" + k15}, {60, {}}}, DownloadResult::Failed, k15,
         "Connection closed with 25 bytes of the file outstanding."},
        {"reset inside the file", {{0, "A9~0B~FILE LENGTH: 40~" + k15}, {60, kReset}}, DownloadResult::Failed, k15, "",
         true},
        {"reset after the last byte", {{0, "A9~0B~FILE LENGTH: 15~" + k15}, {60, kReset}}, DownloadResult::Failed, k15,
         "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes are counted per case, so those of the case before must go.
        prompts.p.calls.clear();
        ScriptedPeer peer(c.steps);
        // Peer and link live in the same thread. The peer's timers fire while the link waits
        // inside ReceiveFile, so the script plays during the call without a thread of its own.
        ServerLink link;
        // The peer listens on whatever free port the system gave it, so the port has to be handed
        // over anew for each case.
        transferPort = peer.port();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EXPECT_EQ(link.ReceiveFile(server, out), c.result);
        EXPECT_EQ(transferFailed, c.result != DownloadResult::Done);
        // A null array means the content is left open. That is the case with data and status text
        // in one packet, where just the result, the reason and the size limit below are checked.
        if (!c.written.isNull()) {
            EXPECT_EQ(out.data(), c.written);
        }
        // No case announces more than 100 bytes. Where the content is left open, 15 data bytes and
        // 31 of status text make 46 at most.
        EXPECT_LE(out.data().size(), 100);
        if (*c.reason) {
            EXPECT_EQ(transferFailReason, QString::fromLatin1(c.reason));
        }
        const auto boxes = titled(QStringLiteral("Server Unavailable"));
        // The count must be asserted, not just expected, because boxes[0] is read below and would
        // be out of range on an empty list.
        ASSERT_EQ(boxes.size(), c.unavailable ? 1 : 0);
        if (c.unavailable) {
            EXPECT_EQ(boxes[0].text, QStringLiteral("Server is not responding at:\r\nIP: 127.0.0.1\r\nPort: %1")
                                         .arg(peer.port()));
            EXPECT_EQ(boxes[0].icon, qv::ui::Icon::Critical);
        }
    }
}

// An answer is handed over whole or not at all: after a reset adminResponseText stays empty, even
// though the response had arrived and been acknowledged.
TEST_F(Peers, AnswersComeWholeOrFail)
{
    struct Case {
        const char* name;
        QList<Step> steps;
        DownloadResult result;
        const char* answer;
        // Carriage returns the peer received; ScriptedPeer notes a time for each one.
        int acks;
    };
    // The pieces "A9~1", "9~0~" and "1~" join to "A9~19~0~1~". The tag "A9~19" is taken off and
    // the separator behind it stays, which gives "~0~1~". An error status is not acknowledged,
    // hence its count of 0.
    const Case cases[] = {
        {"one response", {{0, "A9~18~A~AUTHENTICATED~"}, {80, {}}}, DownloadResult::Done, "~A~AUTHENTICATED~", 1},
        // The network may cut a response anywhere, its tag included; one acknowledgement still.
        {"split response", {{0, "A9~1"}, {60, "9~0~"}, {120, "1~"}, {180, {}}}, DownloadResult::Done, "~0~1~", 1},
        {"reset after a response", {{0, "A9~18~A~AUTHENTICATED~"}, {80, kReset}}, DownloadResult::Failed, "", 1},
        {"server error status", {{0, "A9~0B~OPEN ERROR: No such list.~"}, {80, {}}}, DownloadResult::ServerError, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a failed case could show the text of the one before it.
        adminResponseText.clear();
        ScriptedPeer peer(c.steps);
        ServerLink link;
        transferPort = peer.port();
        EXPECT_EQ(link.ReceiveAnswer(server), c.result);
        EXPECT_EQ(adminResponseText, QString::fromLatin1(c.answer));
        EXPECT_EQ(peer.ackTimes.size(), c.acks);
    }
    // The boxes are not cleared between cases, so this counts over the whole table: the reset
    // alone shows one. The reason checked next is what the last case left behind, so the order of
    // the table matters here.
    EXPECT_EQ(titled(QStringLiteral("Server Unavailable")).size(), 1);
    EXPECT_EQ(transferFailReason, QStringLiteral("No such list."));
}

TEST_F(Peers, AnAnswerWithoutEndIsCutOffAtItsLimit)
{
    // A limit of 1048576 bytes, which 64 packets of 16384 bytes fill. At one packet every 5 ms
    // that takes about 320 ms.
    maxResponseBytes = 1 << 20;
    // A server that announced an answer and then streams for ever.
    QList<Step> steps{{0, "A9~19~~0~"}};
    for (int i = 1; i < 200; ++i)
        steps << Step{i * 5, QByteArray(16384, 'x')};
    ScriptedPeer peer(steps);
    ServerLink link;
    transferPort = peer.port();
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(link.ReceiveResponses(server, QStringLiteral("List Users"), QStringLiteral("UserAdmin_Users_ListProcess"),
                                       false));
    // The script goes on for 995 ms, so returning within 900 ms shows that the limit ended the
    // call and not the end of the data.
    EXPECT_LT(t.elapsed(), 900);
    EXPECT_TRUE(adminResponseText.isEmpty());
    ASSERT_EQ(prompts.p.calls.size(), 1) << "the limit is said once, the server is not called silent";
    EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("UserAdmin_Users_ListProcess"));
    EXPECT_TRUE(prompts.p.calls[0].text.startsWith(QStringLiteral("List Users request ended with error: \r\n\r\n"
                                                                  "The server sent more than 1 MiB.")))
        << prompts.p.calls[0].text.toStdString();
    // No step of this script closes the connection, so it must have been the link that did.
    EXPECT_EQ(link.transferSocket()->state(), QAbstractSocket::UnconnectedState);
}

TEST_F(Peers, CancelInTheTransferWindowEndsATransfer)
{
    // Stands in for the transfer window and presses Cancel by itself when progress reaches 2000
    // bytes. The flag starts out set: if the link did not clear it first, the transfer would stop
    // before that amount and the size check below would fail.
    struct Window : TransferWindow {
        QString caption() const override { return QStringLiteral("Transfer File from Device"); }
        QString label() const override { return {}; }
        void setLabel(const QString&) override {}
        void setProgress(qint64 value, qint64) override { cancel = value >= 2000; }   // Cancel once data flows
        bool cancelTransfer() const override { return cancel; }
        void clearCancelTransfer() override { cancel = false; }
        bool cancel = true;   // left from an earlier transfer: cleared at the start
    } window;
    // The data goes on after an announced length of 0, and the test expects a cancel rather than a
    // surplus error, so 0 does not act as a limit. With 1000 bytes every 10 ms Cancel is reached
    // after about 20 ms, while the script lasts almost four seconds.
    QList<Step> steps{{0, "A9~0B~FILE LENGTH: 0~"}};
    for (int i = 1; i < 400; ++i)
        steps << Step{i * 10, QByteArray(1000, 'd')};
    ScriptedPeer peer(steps);
    ServerLink link;
    link.setTransferWindow(&window);
    transferPort = peer.port();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(link.ReceiveFile(server, out), DownloadResult::Cancelled);
    EXPECT_LT(t.elapsed(), 1000);
    // What arrived before the cancel has already been written to the device and stays there.
    EXPECT_GE(out.data().size(), 2000);
    EXPECT_EQ(transferFailReason, QStringLiteral("The transfer was cancelled."));
}

// The peer behaves correctly here and the local device is what fails. The result must therefore
// differ from a broken channel, and no box may blame the server.
TEST_F(Peers, DataThatCannotBeWrittenHereIsALocalFailure)
{
    ScriptedPeer peer({{0, "A9~0B~FILE LENGTH: 15~" + k15}, {60, {}}});
    ServerLink link;
    transferPort = peer.port();
    // On Linux this device can be opened for writing but fails each write as if the disk were
    // full.
    QFile full(QStringLiteral("/dev/full"));
    // Unbuffered, so that the failure shows in the write call itself. With buffering QFile could
    // accept the 15 bytes and meet the error only when flushing.
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    EXPECT_EQ(link.ReceiveFile(server, full), DownloadResult::LocalWriteError);
    EXPECT_FALSE(transferFailReason.isEmpty());
    EXPECT_TRUE(prompts.p.calls.isEmpty());
}

// Handing all bytes to the socket is not success. WaitUploadConfirmed returns true when the server
// has confirmed the full size or reported completion, and otherwise leaves the reason in
// transferFailReason.
TEST_F(Peers, AnUploadIsDoneOnlyWhenTheServerConfirmsIt)
{
    const QByteArray data(5000, 'u');
    struct Case {
        const char* name;
        QList<Step> steps;   // played from the connection on; the upload goes out at once
        bool confirmed;
        const char* reason;
    };
    // The counts in DATA SENT are running totals, not sizes of single chunks: 2048 followed by
    // 5000 confirms the whole upload, while 2048 alone leaves it at 2048 of 5000. XFER COMPLETE
    // confirms without a matching count. The 150 ms leave time for the chunks to go out first.
    const Case cases[] = {
        {"confirmed", {{150, "A9~0B~DATA SENT: 2048~A9~0B~DATA SENT: 5000~"}}, true, ""},
        {"complete", {{150, "A9~0B~XFER COMPLETE: 0~"}}, true, ""},
        {"closed unconfirmed", {{150, {}}}, false, "The server closed the connection after confirming 0 of 5000 bytes."},
        {"closed half confirmed", {{150, "A9~0B~DATA SENT: 2048~"}, {200, {}}}, false,
         "The server closed the connection after confirming 2048 of 5000 bytes."},
        {"write error", {{150, "A9~0B~WRITE ERROR: Disk full~"}, {200, {}}}, false, "Disk full"},
        {"reset", {{150, kReset}}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer(c.steps);
        ServerLink link;
        transferPort = peer.port();
        ASSERT_TRUE(link.ConnectTransfer(server));
        // Goes out as 2048, 2048 and 904 bytes; mid() cuts the last chunk at the end of the data.
        for (qsizetype pos = 0; pos < data.size(); pos += 2048)
            ASSERT_TRUE(link.SendChunk(data.mid(pos, 2048)));
        EXPECT_EQ(link.WaitUploadConfirmed(data.size()), c.confirmed);
        if (*c.reason) {
            EXPECT_EQ(transferFailReason, QString::fromLatin1(c.reason));
        }
        link.closeTransferSocket();
    }
}

// Checks two separate paths, the request socket and the status query socket, against the same
// three senders. Sender address and port both have to match the server's.
TEST_F(Peers, RepliesAreTakenOnlyFromTheServer)
{
    // A fake server that lets two others answer first: one from another local address, one
    // from another port of its own address.
    QUdpSocket fake, otherAddress, otherPort;
    ASSERT_TRUE(fake.bind(QHostAddress::LocalHost, 0));
    // On Linux the whole 127.x.x.x range is local, so a second address can be bound without any
    // setup.
    ASSERT_TRUE(otherAddress.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    ASSERT_TRUE(otherPort.bind(QHostAddress::LocalHost, 0));
    QObject::connect(&fake, &QUdpSocket::readyRead, [&] {
        while (fake.hasPendingDatagrams()) {
            const QNetworkDatagram d = fake.receiveDatagram();
            // Both false replies leave at once and the true one 50 ms later. A client that took
            // the first reply would report build 999 or 998.
            otherAddress.writeDatagram(statsReply("999", "FAKE1"), d.senderAddress(), quint16(d.senderPort()));
            otherPort.writeDatagram(statsReply("998", "FAKE2"), d.senderAddress(), quint16(d.senderPort()));
            // The datagram is captured by value, because the loop variable is gone by the time the
            // timer fires.
            QTimer::singleShot(50, &fake, [&fake, d] {
                fake.writeDatagram(statsReply("210", "REAL"), d.senderAddress(), quint16(d.senderPort()));
            });
        }
    });
    server.serverPort = QString::number(fake.localPort());

    ServerLink link;
    // The waits must be well above the 50 ms by which the true reply is late.
    link.timings.ordinaryWaitMs = 1000;
    link.timings.queryWaitMs = 1000;
    ASSERT_TRUE(link.Request(server, qv::wire::Req_ServerStats()));
    EXPECT_EQ(serverStatsReply.build, QStringLiteral("210"));
    // The serial is padded to ten characters in the reply, so it is trimmed before comparing.
    EXPECT_EQ(serverStatsReply.serial.trimmed(), QStringLiteral("REAL"));

    // The status query socket likewise.
    serverList = std::make_unique<colServers>();
    auto listed = serverList->Add(QStringLiteral("S"), server.serverIP, server.serverPort, 0, {}, {}, {}, {}, {}, 0,
                                  false, {}, {}, {}, -1, false, false, server.key());
    QueryPair* pair = link.createQueryPair(0);
    // The pair carries the same key the list entry was added with.
    pair->socketTag = server.key();
    ASSERT_TRUE(link.Servers_QueryStats(*pair, *listed));
    // The entry was added with build 0, so 210 can have come only from the reply.
    EXPECT_EQ(listed->serverBuild, 210);
    EXPECT_EQ(listed->serverSN.trimmed(), QStringLiteral("REAL"));

    const QString log = auditLog();
    // Two matching lines, one per path, each for the two false datagrams dropped there.
    EXPECT_EQ(log.count(QStringLiteral("Dropped 2 datagram(s) not sent by the server at 127.0.0.1:%1")
                            .arg(fake.localPort())),
              2)
        << log.toStdString();
    // The content of dropped datagrams is kept out of the log. The count above also proves that
    // the log could be read, without which this check would mean nothing.
    EXPECT_FALSE(log.contains(QStringLiteral("FAKE")));
}

TEST_F(Peers, AnAddressThatDoesNotResolveIsReportedAtOnce)
{
    // The top-level domain .invalid is reserved and never resolves, so the outcome does not depend
    // on the network the test runs in.
    server.serverIP = QStringLiteral("no-such-host.invalid");
    server.serverName = QStringLiteral("Nowhere");
    server.serverPort = QStringLiteral("3006");
    ServerLink link;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(link.Request(server, qv::wire::Req_ServerStats()));
    EXPECT_LT(t.elapsed(), 1500);
    // Nothing was sent: the request ended at the lookup and did not go through its waits and
    // repeats.
    EXPECT_EQ(link.lastSendCount(), 0);
    const auto bind = titled(QStringLiteral("udp_Bind"));
    ASSERT_EQ(bind.size(), 1);
    EXPECT_EQ(bind[0].text, QStringLiteral("Error No. 11001 Occurred - Host not found"));
    EXPECT_EQ(bind[0].icon, qv::ui::Icon::Critical);
    // The serial number field doubles as the mark for a silent server; the configuration file test
    // below reads the same mark.
    EXPECT_EQ(server.serverSN, QStringLiteral("[No response]"));
}

// A configuration file download that Cancel or the size cap stopped, or that the server refused
// with its own status, says so; only a channel that broke marks the server as not responding.
TEST_F(Peers, ConfigFileGetTellsStoppedAndRefusedDownloadsFromSilence)
{
    // Cancels at 2000 bytes like the window above, but is attached just for the case that cancels.
    // The others run without a window.
    struct Window : TransferWindow {
        QString caption() const override { return QStringLiteral("Export Configuration"); }
        QString label() const override { return {}; }
        void setLabel(const QString&) override {}
        void setProgress(qint64 value, qint64) override { cancel = value >= 2000; }
        bool cancelTransfer() const override { return cancel; }
        void clearCancelTransfer() override { cancel = false; }
        bool cancel = false;
    };
    // All steps together carry 299000 bytes, far below the cap of 1 MiB, so this case can end by
    // the cancel but not by the cap.
    QList<Step> endless{{0, "A9~0B~FILE LENGTH: 0~"}};
    for (int i = 1; i < 300; ++i)
        endless << Step{i * 10, QByteArray(1000, 'd')};
    // Sixteen packets of 65536 bytes are exactly 1 MiB, so the seventeenth, at about 160 ms, goes
    // over the cap.
    QList<Step> unannounced;
    for (int i = 0; i < 40; ++i)
        unannounced << Step{i * 10, QByteArray(65536, 'u')};
    struct Case {
        const char* name;
        QList<Step> steps;
        bool cancels;
        const char* box;          // the one box shown ("" none)
        const char* boxText;      // a part of its text
        bool silent;              // the server is marked as not responding
    };
    // In "announced over the cap" no data follows the length of 2 MiB, so the announcement alone
    // has to be enough for the refusal. "closed short" is the one case where the channel itself
    // broke.
    const Case cases[] = {
        {"server's error status", {{0, "A9~0B~READ ERROR: Disk failure~"}, {60, {}}}, false,
         "Network File Transfer", "Disk failure", false},
        {"announced over the cap", {{0, "A9~0B~FILE LENGTH: 2097152~"}, {3000, {}}}, false, "Network File Transfer",
         "The server sent more than 1 MiB", false},
        {"unannounced over the cap", unannounced, false, "Network File Transfer", "The server sent more than 1 MiB",
         false},
        {"cancelled", endless, true, "", "", false},
        {"closed short", {{0, "A9~0B~FILE LENGTH: 40~" + k15}, {60, {}}}, false, "Failure to communicate with Server",
         "This server is not responding", true},
    };
    QDir().mkpath(dir.path() + QStringLiteral("/program"));
    setProgramFolder(dir.path() + QStringLiteral("/program"));
    maxResponseBytes = 1 << 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.p.calls.clear();
        ScriptedPeer peer(c.steps);
        // Plays the server's request port: it answers each datagram with the port of the scripted
        // peer, padded to five digits, so that 3006 would travel as "03006". That leads
        // ConfigFileGet to the peer for the download.
        QUdpSocket fake;
        ASSERT_TRUE(fake.bind(QHostAddress::LocalHost, 0));
        QObject::connect(&fake, &QUdpSocket::readyRead, [&] {
            while (fake.hasPendingDatagrams()) {
                const QNetworkDatagram d = fake.receiveDatagram();
                const QByteArray reply = "A9~0B~" + QByteArray::number(peer.port()).rightJustified(5, '0') + "~";
                fake.writeDatagram(qv::wire::WrapBytes(reply), d.senderAddress(), quint16(d.senderPort()));
            }
        });
        server.serverPort = QString::number(fake.localPort());
        server.serverName = QStringLiteral("Main");
        server.serverBuild = 130;   // no CRC request: straight to the download
        // Set anew for each case, because a silent server loses its serial and its authenticated
        // state.
        server.serverSN = QStringLiteral("QV1");
        server.serverAuthenticated = true;
        ServerLink link;
        Window window;
        if (c.cancels)
            link.setTransferWindow(&window);
        // False in all five cases; the box and the marks on the server are what tell them apart.
        EXPECT_FALSE(ConfigFileGet(link, server, QStringLiteral("hosts.xml")));
        EXPECT_FALSE(commsBusy);
        // An incomplete download must not be left under the name of the real file.
        EXPECT_FALSE(QFileInfo::exists(ConfigFile_LocalPath(server, QStringLiteral("hosts.xml"))));
        if (*c.box) {
            ASSERT_EQ(prompts.p.calls.size(), 1);
            EXPECT_EQ(prompts.p.calls[0].title, QString::fromLatin1(c.box));
            EXPECT_TRUE(prompts.p.calls[0].text.contains(QString::fromLatin1(c.boxText)))
                << prompts.p.calls[0].text.toStdString();
        } else {
            EXPECT_TRUE(prompts.p.calls.isEmpty());
        }
        // Both marks move together: a silent server gets the "[No response]" serial and is no
        // longer authenticated, any other outcome leaves both as they were.
        EXPECT_EQ(server.serverSN == QStringLiteral("[No response]"), c.silent);
        EXPECT_EQ(server.serverAuthenticated, !c.silent);
    }
}
