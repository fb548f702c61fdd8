// The heap reply "1D" and the options that shape it: the script, the cut, dropped requests and
// the bad datagram sent before a reply.
#include "harness.h"

#include "common/wire/packet.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

// Every datagram that comes back for one heap request within waitMs, whole.
QList<QByteArray> heapExchange(const Sim& sim, QUdpSocket& udp, int waitMs = 150)
{
    // The caller keeps the socket across calls, so a reply arriving after waitMs would be counted
    // with the next request.
    udp.writeDatagram(qv::wire::WrapPacket(QStringLiteral("A8~1D~")), QHostAddress::LocalHost, sim.port());
    QList<QByteArray> got;
    QDeadlineTimer deadline(waitMs);
    // Runs for the full time instead of stopping at the first datagram, so that a second one is
    // seen and an empty list really means silence.
    while (!deadline.hasExpired()) {
        if (udp.hasPendingDatagrams() || udp.waitForReadyRead(20))
            got << udp.receiveDatagram().data();
    }
    return got;
}

QString script(QTemporaryDir& dir, const QByteArray& lines)
{
    const QString path = dir.filePath(QStringLiteral("heap.txt"));
    // The file is flushed and closed when f goes out of scope, which is before the server starts,
    // because the path is an argument to its constructor.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lines);
    return path;
}

} // namespace

TEST(SimHeap, ReplyPutsEachFigureRightAlignedInItsColumns)
{
    QTemporaryDir dir;
    Sim sim({QStringLiteral("--heap-script"), script(dir, "8589934592 1024 3 12345\n# comment\n\n5 0 0 7\n")});
    ASSERT_TRUE(sim.ok());
    // The columns are 20, 20, 5 and 5 wide, each closed by "~": 6 + 21 + 21 + 6 + 6 gives the 60
    // bytes checked below.
    const QByteArray first = "A9~1D~" "          8589934592" "~" "                1024" "~" "    3" "~" "12345" "~";
    EXPECT_EQ(sim.request(QStringLiteral("A8~1D~")), std::optional(first));
    EXPECT_EQ(first.size(), 60);
    // The comment and the blank line of the script use up no reply, so the second request gets the
    // line with 5.
    const QByteArray second = "A9~1D~" + QByteArray(19, ' ') + "5~" + QByteArray(19, ' ') + "0~    0~    7~";
    EXPECT_EQ(sim.request(QStringLiteral("A8~1D~")), std::optional(second));
    EXPECT_EQ(sim.request(QStringLiteral("A8~1D~")), std::optional(first));   // the script cycles
}

TEST(SimHeap, WithoutAScriptEveryReplyBringsNewFiguresWithinBounds)
{
    Sim sim({QStringLiteral("--heap-length"), QStringLiteral("59")});
    ASSERT_TRUE(sim.ok());
    QByteArray previous;
    for (int i = 0; i < 5; ++i) {
        const auto reply = sim.request(QStringLiteral("A8~1D~"));
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->size(), 59) << reply->constData();   // the threads' closing "~" cut off
        EXPECT_NE(*reply, previous);
        // The first figure fills offsets 6 to 25 and its "~" is at 26, so the second starts at 27.
        // The lower bound below, 256 << 20, is 268435456.
        const qint64 current = reply->mid(6, 20).trimmed().toLongLong();
        const qint64 free = reply->mid(27, 20).trimmed().toLongLong();
        EXPECT_GE(current, qint64(256) << 20);
        EXPECT_GT(free, 0);
        EXPECT_LT(free, current);
        previous = *reply;
    }
}

TEST(SimHeap, DroppedAndStrayDatagramsAroundTheReplies)
{
    struct Case { const char* stray; QByteArray strayHead; };
    // Lengths are given because the header holds zero bytes, and the literals are split because
    // "\x00A9" would read on as one hex escape.
    const Case cases[] = {
        {"2,sig", QByteArray("\xEF\x02\x00\x00\x00\x00" "A9~1D~", 12)},
        {"2,a9", QByteArray("\xEE\x02\x00\x00\x00\x00" "B9~1D~", 12)},
        {"2,short", QByteArray("\xEE\x02\x00", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stray);
        // The stray comes with request 2, and "3,2" drops two requests starting with the third.
        Sim sim({QStringLiteral("--heap-stray"), QString::fromLatin1(c.stray), QStringLiteral("--heap-drop"),
                 QStringLiteral("3,2")});
        ASSERT_TRUE(sim.ok());
        QUdpSocket udp;
        ASSERT_TRUE(udp.bind(QHostAddress::LocalHost, 0));
        EXPECT_EQ(heapExchange(sim, udp).size(), 1);
        const QList<QByteArray> second = heapExchange(sim, udp);
        ASSERT_EQ(second.size(), 2);
        EXPECT_TRUE(second[0].startsWith(c.strayHead)) << second[0].toHex().constData();
        // The prefix check alone would also accept a longer datagram, so the three-byte stray has
        // its size checked too.
        if (c.strayHead.size() == 3) {
            EXPECT_EQ(second[0].size(), 3);
        }
        EXPECT_TRUE(second[1].startsWith("\xEE\x02\x00\x00\x00\x00" "A9~1D~"));
        EXPECT_TRUE(heapExchange(sim, udp).isEmpty());   // 3 and 4 dropped
        EXPECT_TRUE(heapExchange(sim, udp).isEmpty());
        EXPECT_EQ(heapExchange(sim, udp).size(), 1);
        const QList<QStringList> journal = sim.journal(QStringLiteral("UDP"));
        QStringList actions;
        for (const QStringList& line : journal)
            actions << line.value(2);
        // The stray is received ahead of the second reply, yet its journal line follows that
        // reply's "answered".
        EXPECT_EQ(actions, (QStringList{"answered", "answered", "stray", "dropped", "dropped", "answered"}));
    }
}
