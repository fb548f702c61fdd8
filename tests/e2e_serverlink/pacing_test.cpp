// Acknowledgement pacing of the transfer receiver against a scripted peer whose packet timing the
// test controls (the stand-in server always sends whole windows, which hides the threshold).

#include "scriptedpeer.h"
#include "simprocess.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "platform/ui/prompt.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

const QByteArray kEnd = "A9~0B~FILE CRC:0~A9~0B~XFER COMPLETE: 0~";

} // namespace

TEST(TransferPacing, ThresholdAndTimer)
{
    testApp();
    const QByteArray p500(500, 'p');
    struct Case {
        const char* name;
        int build;
        bool timer;
        int delayMs;
        QList<Step> steps;
        QList<std::pair<int, int>> ackWindows;   // each CR must arrive within [from, to] ms
    };
    const Case cases[] = {
        // Build 140 with the timer: 500 and 1000 bytes wait, 1500 acknowledges at once.
        {"140 timer", 140, true, 1000,
         {{0, "A9~0B~FILE LENGTH: 1500~" + p500}, {100, p500}, {200, p500}, {500, kEnd}},
         {{190, 480}}},
        // Below build 136 every 500-byte packet is over the threshold.
        {"130 timer", 130, true, 1000,
         {{0, "A9~0B~FILE LENGTH: 1500~" + p500}, {100, p500}, {200, p500}, {500, kEnd}},
         {{0, 90}, {90, 190}, {190, 480}}},
        // Timer off: every packet is acknowledged at once.
        {"140 no timer", 140, false, 1000,
         {{0, "A9~0B~FILE LENGTH: 1500~" + p500}, {100, p500}, {200, p500}, {500, kEnd}},
         {{0, 90}, {90, 190}, {190, 480}}},
        // Below the threshold the timer acknowledges once, after its delay from the first packet.
        {"140 timer tail", 140, true, 300,
         {{0, "A9~0B~FILE LENGTH: 1000~" + p500}, {100, p500}, {800, kEnd}},
         {{280, 700}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetGlobals();
        resetLinkState();
        ackTimerEnabled = c.timer;
        ackTimerDelay = c.delayMs;
        transTimeout = QStringLiteral("5");
        ScriptedPeer peer(c.steps);
        ServerLink link;
        clsServer server;
        server.serverIP = QStringLiteral("127.0.0.1");
        server.serverBuild = qint16(c.build);
        transferPort = peer.port();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EXPECT_EQ(link.ReceiveFile(server, out), DownloadResult::Done);
        EXPECT_EQ(out.data().size(), c.steps.size() == 4 ? 1500 : 1000);
        EXPECT_EQ(peer.ackTimes.size(), c.ackWindows.size());
        for (int i = 0; i < qMin(peer.ackTimes.size(), c.ackWindows.size()); ++i) {
            EXPECT_GE(peer.ackTimes[i], c.ackWindows[i].first) << "ack " << i;
            EXPECT_LE(peer.ackTimes[i], c.ackWindows[i].second) << "ack " << i;
        }
    }
}

TEST(TransferPacing, StatusSplitAcrossReadsAndTaggedResponses)
{
    testApp();
    resetGlobals();
    resetLinkState();
    ackTimerEnabled = false;
    transTimeout = QStringLiteral("5");
    {
        // A status cut in two by the network is put together; data after it stays byte-exact,
        // blanks included.
        ScriptedPeer peer({{0, "A9~0B~FILE LEN"}, {60, "GTH: 6~  ab  "}, {120, "A9~0B~FILE CRC:-873187034~"},
                           {180, "A9~0B~XFER COMPLETE: 0~"}});
        ServerLink link;
        clsServer server;
        server.serverIP = QStringLiteral("127.0.0.1");
        server.serverBuild = 210;
        transferPort = peer.port();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EXPECT_EQ(link.ReceiveFile(server, out), DownloadResult::Done);
        EXPECT_EQ(out.data(), QByteArray("  ab  "));
        EXPECT_EQ(transferFileCrc, 0xCBF43926u);
        EXPECT_EQ(link.transferProgressMaximum(), 6);
        EXPECT_TRUE(transferComplete);
    }
    {
        // Length 0: size unknown, data runs until the next status; an unknown status changes
        // nothing and is not acknowledged.
        struct Window : TransferWindow {
            QString caption() const override { return QStringLiteral("Transfer File from Device"); }
            QString label() const override { return text; }
            void setLabel(const QString& t) override { text = t; }
            void setProgress(qint64, qint64 max) override { maximum = max; }
            QString text = QStringLiteral("Opening File...");
            qint64 maximum = -1;
        } window;
        ScriptedPeer peer({{0, "A9~0B~FILE LENGTH: 0~"}, {60, "abc"}, {120, "A9~0B~BOGUS: 1~"},
                           {180, "A9~0B~XFER COMPLETE: 0~"}});
        ServerLink link;
        link.setTransferWindow(&window);
        clsServer server;
        server.serverIP = QStringLiteral("127.0.0.1");
        server.serverBuild = 210;
        transferPort = peer.port();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EXPECT_EQ(link.ReceiveFile(server, out), DownloadResult::Done);
        EXPECT_EQ(out.data(), QByteArray("abc"));
        EXPECT_EQ(window.maximum, 200000);
        EXPECT_EQ(window.text, QStringLiteral("Server is acquiring file from device (unknown size)..."));
        EXPECT_EQ(peer.ackTimes.size(), 1);
    }
    {
        // Tagged responses: each is acknowledged at once and gathered in its store.
        ScriptedPeer peer({{0, "A9~19~~first~"}, {80, "A9~19~~second~"}, {160, "A9~12~Dock Doors~"},
                           {240, "A9~1C~xx~usage"}, {320, {}}});
        ServerLink link;
        clsServer server;
        server.serverIP = QStringLiteral("127.0.0.1");
        transferPort = peer.port();
        EXPECT_TRUE(link.ReceiveResponses(server, QStringLiteral("List Users"), QStringLiteral("UserAdmin_Users_ListProcess"), false));
        EXPECT_EQ(adminResponseText, QStringLiteral("~~first~~second~"));
        EXPECT_EQ(groupListData, QStringList{QStringLiteral("Dock Doors")});
        // From column 9 on: the two characters after the tag are not part of the text.
        EXPECT_EQ(usageResponseText, QStringLiteral("~usage"));
        EXPECT_EQ(peer.ackTimes.size(), 4);
    }
}

TEST(TransferPacing, ResponsesThatStopAreTimedOut)
{
    testApp();
    resetGlobals();
    resetLinkState();
    transTimeout = QStringLiteral("1");
    qv::ui::ScopedScriptedPrompter prompts;
    // One response, then silence without a close.
    ScriptedPeer peer({{0, "A9~19~~a~"}});
    ServerLink link;
    clsServer server;
    server.serverIP = QStringLiteral("127.0.0.1");
    transferPort = peer.port();
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(link.ReceiveResponses(server, QStringLiteral("List Users"), QStringLiteral("UserAdmin_Users_ListProcess"), false));
    EXPECT_GE(t.elapsed(), 1000);
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_TRUE(transferFailed);
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("UserAdmin_Users_ListProcess"));
    EXPECT_EQ(prompts.p.calls[0].text, QStringLiteral("List Users request has timed out: \r\n\r\n"
                                                      "Last packet was received more than 1 seconds ago."));
    EXPECT_EQ(prompts.p.calls[0].icon, qv::ui::Icon::Exclamation);
    EXPECT_EQ(link.transferSocket()->state(), QAbstractSocket::UnconnectedState);
}

TEST(TransferPacing, TruncatedFileFailsAndUploadChunksGoOut)
{
    testApp();
    resetGlobals();
    resetLinkState();
    transTimeout = QStringLiteral("5");
    clsServer server;
    server.serverIP = QStringLiteral("127.0.0.1");
    server.serverBuild = 210;
    {
        ScriptedPeer peer({{0, "A9~0B~FILE LENGTH: 10~abc"}, {60, {}}});
        ServerLink link;
        transferPort = peer.port();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EXPECT_EQ(link.ReceiveFile(server, out), DownloadResult::Failed);
        EXPECT_TRUE(transferFailReason.contains(QStringLiteral("7 bytes")));
    }
    {
        // An upload of 5000 bytes in chunks of 2048, 2048 and 904, each after the last has gone.
        QTcpServer peer;
        ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
        QByteArray received;
        QObject::connect(&peer, &QTcpServer::newConnection, [&] {
            QTcpSocket* s = peer.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, [&received, s] { received += s->readAll(); });
        });
        ServerLink link;
        transferPort = peer.serverPort();
        ASSERT_TRUE(link.ConnectTransfer(server));
        QByteArray data(5000, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = char(i * 7);
        for (qsizetype pos = 0; pos < data.size(); pos += 2048)
            ASSERT_TRUE(link.SendChunk(data.mid(pos, 2048)));
        QElapsedTimer t;
        t.start();
        while (received.size() < data.size() && t.elapsed() < 2000)
            link.pumpEvents();
        EXPECT_EQ(received, data);
    }
    {
        // Nobody listening: the connection does not come.
        ServerLink link;
        link.timings.connectWaitMs = 300;
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        transferPort = closed.serverPort();
        closed.close();
        EXPECT_FALSE(link.ConnectTransfer(server));
    }
}
