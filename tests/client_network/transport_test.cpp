// The session transport over a fake socket link: framing, the send window, go-back-N, receipt
// in order, duplicates and gaps, the receive ring, sync packets and re-attach; every numbering
// case is run again across the 16-bit wrap.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "fakes.h"
#include "netstats.h"
#include "seq.h"
#include "transport.h"

namespace {

// Each test gets its own Transport wired to a fake link. A test plays the server by pushing
// datagrams into the link, drives the transport through poll, receive or transmit, and then checks
// what the link was given to send, the counters in stats and the lines env logged. The transport
// is declared last, so it is destroyed before the environment, counters and link it was given.
class Wire : public ::testing::Test {
protected:
    void SetUp() override {
        t = std::make_unique<Transport>(env, stats);
        t->attach(&link);
        t->session_init();
    }
    // A reliable session whose client numbers continue from client_base and whose server
    // numbering starts at server_base (that first packet is read and delivered).
    void reliable_session(uint16_t client_base, uint16_t server_base) {
        // The reset has to come first, because it would overwrite the numbers set on the next
        // line.
        t->seq_reset();
        t->sq = t->ts = t->oo = client_base;
        t->set_reliable(1);
        // The first packet after a reset is accepted whatever its number, which is how server_base
        // becomes the start of the server's numbering. It acknowledges client_base, so it leaves
        // nothing of the client's outstanding.
        link.in.push_back(datagram(FLAG_DATA, server_base, client_base, "first"));
        char buf[64];
        std::size_t len = 0;
        // The payload "first" has 5 bytes. The size passed is one less than the buffer because
        // receive adds a NUL behind the payload.
        ASSERT_EQ(t->receive(buf, sizeof buf - 1, &len), 5);
        // Anything sent or logged while the session was set up is thrown away, so tests can count
        // from zero.
        link.out.clear();
        env.lines.clear();
    }
    // Delivers at most one message. An empty result means that receive returned zero or an error,
    // so tests use it to show that nothing was delivered.
    std::string next_payload() {
        char buf[1100];
        std::size_t len = 0;
        return t->receive(buf, 1024, &len) > 0 ? std::string(buf, len) : std::string();
    }
    FakeEnv env;
    NetStats stats{};
    FakeLink link;
    std::unique_ptr<Transport> t;
};

// Each TEST_P runs with both bases. From 0xFFF9 the sixth packet is 0xFFFF and the seventh is
// 0x0000, so a test that numbers at least seven packets crosses the wrap.
class TransportTest : public Wire, public ::testing::WithParamInterface<uint16_t> {};

// Client numbers near the start and across the wrap.
INSTANTIATE_TEST_SUITE_P(Numbering, TransportTest, ::testing::Values(uint16_t{0}, uint16_t{0xFFF9}),
                         [](const auto& info) { return info.param == 0 ? std::string("FromZero") : std::string("AcrossWrap"); });

// Order is judged by the distance modulo 65536, not by size: 0x0002 lies four steps after 0xFFFE
// and so counts as the later one, and from 0xFFFF to 0x0001 is a distance of 2.
TEST(SerialNumbers, CompareAcrossTheWrap) {
    EXPECT_TRUE(seq_lt(0xFFFE, 0x0002));
    EXPECT_TRUE(seq_gt(0x0002, 0xFFFE));
    EXPECT_TRUE(seq_le(0x0005, 0x0005));
    EXPECT_FALSE(seq_lt(0x0010, 0x0001));
    EXPECT_EQ(seq_diff(0x0001, 0xFFFF), 2);
}

TEST(DatagramHeader, BytesAreMarkFlagsAndLittleEndianNumbers) {
    uint8_t d[6];
    header_put(d, FLAG_RESYNC, 0x1234, 0xABCD);
    const uint8_t expected[6] = {0xEE, 0x03, 0x34, 0x12, 0xCD, 0xAB};
    EXPECT_EQ(0, memcmp(d, expected, 6));
    // Reading starts from the hand-written bytes, not from the output of header_put, so the same
    // mistake in both directions could not cancel out.
    const DatagramHeader h = header_get(expected);
    EXPECT_EQ(h.flags, 3);
    EXPECT_EQ(h.sq, 0x1234);
    EXPECT_EQ(h.ob, 0xABCD);
}

// In unreliable mode queue sends by itself and keeps no packet waiting for an acknowledgement. In
// reliable mode it only numbers and stores the message, and the datagram leaves with the next
// transmit. From base 0 the two packets are numbered 1 and 2.
TEST_P(TransportTest, UnreliableQueueSendsAtOnceReliableWaitsForTheTransmit) {
    const uint16_t base = GetParam();
    t->sq = t->ts = base;
    ASSERT_EQ(t->queue("A3~00001~", 9), 0);
    ASSERT_EQ(link.out.size(), 1u);
    const uint16_t first = static_cast<uint16_t>(base + 1);
    EXPECT_EQ(link.out[0], datagram(FLAG_DATA, first, 0, "A3~00001~"));
    EXPECT_EQ(t->ti, 0);
    EXPECT_EQ(t->ts, first);
    EXPECT_EQ(env.wakes, 1);

    link.out.clear();
    t->set_reliable(1);
    ASSERT_EQ(t->queue("AC~011B00~ ~", 12), 0);
    EXPECT_TRUE(link.out.empty());
    EXPECT_EQ(t->ti, 1);
    ASSERT_EQ(t->transmit(t->ts), 0);
    ASSERT_EQ(link.out.size(), 1u);
    EXPECT_EQ(header_get(link.out[0].data()).sq, static_cast<uint16_t>(base + 2));
}

// Fills the window exactly, then checks that one more message is refused, counted and signalled by
// a beep. With a limit of 4 the fifth queue call is the refused one.
TEST_P(TransportTest, WindowRefusesAtTheLimitAndAboveIt) {
    struct Case {
        int limit;
        bool echo;
    } cases[] = {{16, false}, {4, false}, {8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        reliable_session(GetParam(), 0x0100);
        t->window_limit = c.limit;
        // The cases share one fixture, so the counter and the beeps must go back to zero for the
        // expected value of 1 to hold each time.
        stats = NetStats{};
        env.beeps = 0;
        t->echo_running = c.echo;
        for (int i = 0; i < c.limit; ++i) ASSERT_EQ(t->queue("AC~1E6100~ ~", 12), 0);
        EXPECT_EQ(t->queue("AC~1F7300~ ~", 12), NET_TXBUF_FULL);
        EXPECT_EQ(stats.txf, 1u);
        EXPECT_EQ(env.beeps, 1);
        const std::string refusal = "140 txbuf full. ti=" + std::to_string(c.limit) + ", d=|AC~1F7300~ ~|";
        // While the echo test runs, the refusal still counts and beeps but writes no line.
        EXPECT_EQ(env.logged(refusal), !c.echo);
        // A late acknowledgement makes ti larger than the limit: still refused.
        t->ti = c.limit + 3;
        EXPECT_EQ(t->queue("AC~1F7300~ ~", 12), NET_TXBUF_FULL);
        // Neither refusal used up a number. From base 0 with limit 4 the last number is still 4,
        // so the server sees no gap.
        EXPECT_EQ(t->sq, static_cast<uint16_t>(GetParam() + c.limit));
    }
}

// Replies and keys posted while every slot of the window waits for its acknowledgement are
// not refused: they wait in order and go out as acknowledgements open the window.
TEST_P(TransportTest, FullWindowKeepsPostedMessagesInOrderUntilAcknowledged) {
    const uint16_t base = GetParam();
    for (const int limit : {16, 4}) {
        SCOPED_TRACE(limit);
        reliable_session(base, 0x0700);
        t->window_limit = limit;
        stats = NetStats{};
        env.beeps = 0;
        // The first messages take the free slots directly; post only starts to hold messages back
        // once the window is full.
        for (int i = 0; i < limit; ++i) ASSERT_EQ(t->post("AC~1E6100~ ~", 12), 0);
        ASSERT_EQ(t->transmit(t->ts), 0);
        link.out.clear();
        EXPECT_EQ(t->post("SB~000~25~132~", 14), 0);
        EXPECT_EQ(t->post("SB~000~27~131~", 14), 0);
        EXPECT_EQ(t->held(), 2u);
        EXPECT_EQ(t->sq, static_cast<uint16_t>(base + limit)) << "a waiting message has no number yet";
        EXPECT_EQ(env.count_prefix("140 "), 0);
        EXPECT_EQ(env.beeps, 0);
        // Held messages raise this counter too, although post returned 0 and there was neither a
        // line nor a beep.
        EXPECT_EQ(stats.txf, 2u);
        EXPECT_EQ(t->queue("AT~", 3), NET_TXBUF_FULL) << "the echo test's packets are still refused";

        // The server's next request acknowledges one packet: the first reply takes its slot.
        link.in.push_back(datagram(FLAG_DATA, 0x0701, static_cast<uint16_t>(base + 1), "next"));
        // One slot is now free, so the first held message gets its number: 5 with base 0 and limit
        // 4. The second stays held.
        EXPECT_EQ(next_payload(), "next");
        ASSERT_EQ(t->transmit(t->ts), 0);
        // A sync acknowledging everything lets the second follow.
        link.in.push_back(datagram(FLAG_SYNC, 0x0701, t->sq));
        // By now the last number includes the first reply, so the sync frees the whole window and
        // the second reply is numbered 6 in the same example.
        ASSERT_EQ(t->poll(), 1);
        ASSERT_EQ(t->transmit(t->ts), 0);
        const auto sent = link.sent();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].payload, "SB~000~25~132~");
        EXPECT_EQ(sent[0].sq, static_cast<uint16_t>(base + limit + 1));
        EXPECT_EQ(sent[1].payload, "SB~000~27~131~");
        EXPECT_EQ(sent[1].sq, static_cast<uint16_t>(base + limit + 2));
        EXPECT_EQ(t->held(), 0u);

        // With the window full again, the wait is bounded: beyond it the message is refused.
        t->ti = limit;
        // Filling the window by hand sends every one of these posts to the held messages, until
        // KVR_HELD_MAX of them wait.
        for (std::size_t i = 0; i < KVR_HELD_MAX; ++i) ASSERT_EQ(t->post("AC~1E6100~ ~", 12), 0);
        EXPECT_EQ(t->post("AC~1F7300~ ~", 12), NET_TXBUF_FULL);
        EXPECT_TRUE(env.logged("140 txbuf full. ti=" + std::to_string(limit) + ", d=|AC~1F7300~ ~|"));
        // One beep came from the refused queue call above and one from this refused post.
        EXPECT_EQ(env.beeps, 2);
        // A new numbering forgets what waited for the old one.
        t->seq_reset();
        EXPECT_EQ(t->held(), 0u);
    }
}

// Eight packets go out, the server confirms two, and the remaining six must be sent again with
// their old numbers and payloads. From base 0xFFF9 they run from 0xFFFC to 0x0001, so the loop
// over them has to survive the wrap.
TEST_P(TransportTest, AcknowledgementBehindGoesBackToTheFirstUnacknowledgedPacket) {
    const uint16_t base = GetParam();
    reliable_session(base, 0x0200);
    for (int i = 0; i < 8; ++i) t->queue(("K" + std::to_string(i)).c_str(), 2);
    ASSERT_EQ(t->transmit(t->ts), 0);
    ASSERT_EQ(link.out.size(), 8u);
    link.out.clear();
    // The server has the first two.
    const uint16_t acked = static_cast<uint16_t>(base + 2);
    link.in.push_back(datagram(FLAG_SYNC, 0x0200, acked));
    // The poll that reads the acknowledgement also resends; no transmit call is needed.
    ASSERT_EQ(t->poll(), 1);
    const auto sent = link.sent();
    ASSERT_EQ(sent.size(), 6u) << "no error 141 even when the range crosses 0xFFFF";
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(sent[static_cast<size_t>(i)].sq, static_cast<uint16_t>(base + 3 + i));
        EXPECT_EQ(sent[static_cast<size_t>(i)].payload, "K" + std::to_string(i + 2));
        EXPECT_EQ(sent[static_cast<size_t>(i)].ob, 0x0200) << "a retransmission carries the newest acknowledgement";
    }
    EXPECT_EQ(stats.rtx, 6u);
    EXPECT_EQ(env.count_prefix("141 "), 0);
    EXPECT_TRUE(t->sync_timer_armed());
}

// A packet can be resent only while it is still in the window. When the server asks for older
// ones, the transport sends a resync with the number before its oldest unacknowledged packet. From
// base 0, packets 1 to 4 are confirmed and 5 is outstanding, so a request to go on after 1 is
// answered with 4.
TEST_P(TransportTest, AcknowledgementOutsideTheWindowIsAnsweredByAResync) {
    const uint16_t base = GetParam();
    reliable_session(base, 0x0300);
    for (int i = 0; i < 4; ++i) t->queue("K", 1);
    t->transmit(t->ts);
    // Everything acknowledged: ti becomes 0.
    link.in.push_back(datagram(FLAG_SYNC, 0x0300, static_cast<uint16_t>(base + 4)));
    t->poll();
    t->queue("L", 1);
    t->transmit(t->ts);
    link.out.clear();
    // A stale acknowledgement asks for packets that left the window.
    link.in.push_back(datagram(FLAG_SYNC, 0x0300, static_cast<uint16_t>(base + 1)));
    t->poll();
    const auto sent = link.sent();
    // Exactly one datagram: the outstanding packet is not resent along with the resync.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].flags, FLAG_RESYNC);
    EXPECT_EQ(sent[0].sq, static_cast<uint16_t>(t->sq - t->ti));
    EXPECT_EQ(env.count_prefix("141 os="), 1);
}

// Acknowledgements that match nothing queued arrive first on a data packet, then on a sync. They
// may cause a resync or a resend of K1 and K2, but must not make the transport send a slot that no
// message was stored in. The offsets wrap, so 0xFFFC means four before the base, and 0x8002 is
// exactly 32768 past the last packet sent, where earlier and later cannot be told apart by
// distance.
TEST_P(TransportTest, AcknowledgementOfPacketsNeverQueuedSendsNoEmptySlot) {
    struct Case {
        const char* what;
        uint16_t data_ob, sync_ob;    // offsets from the client's base
    } cases[] = {
        {"half the numbers from the last sent, then one further", 0x8002, 0x8003},
        {"far behind, then further behind", 0x9000, 0x8800},
        {"beyond the last sent, then behind it", 0x0010, 0xF000},
        {"a few behind the first queued", 0x0001, 0xFFFC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t base = GetParam();
        reliable_session(base, 0x0600);
        t->queue("K1", 2);
        t->queue("K2", 2);
        t->transmit(t->ts);
        link.out.clear();
        link.in.push_back(datagram(FLAG_DATA, 0x0601, static_cast<uint16_t>(base + c.data_ob), "next"));
        // The payload is delivered even though the acknowledgement beside it makes no sense.
        EXPECT_EQ(next_payload(), "next");
        link.in.push_back(datagram(FLAG_SYNC, 0x0601, static_cast<uint16_t>(base + c.sync_ob)));
        t->poll();
        int data = 0;
        for (const auto& d : link.sent()) {
            if (d.flags == FLAG_RESYNC) continue;
            ++data;
            EXPECT_TRUE(d.payload == "K1" || d.payload == "K2") << "sq=" << d.sq << " payload=|" << d.payload << "|";
        }
        // Zero is fine as well, since a resync alone is a valid answer.
        EXPECT_LE(data, 2) << "only the two packets queued may go again";
        t->session_init();
    }
}

// An outstanding sync and its timer end as soon as the server confirms everything sent. Otherwise
// the timer would go on although nothing is left to wait for.
TEST_P(TransportTest, AcknowledgementOfEverythingResetsTheSyncManager) {
    const uint16_t base = GetParam();
    reliable_session(base, 0x0400);
    t->queue("K", 1);
    t->transmit(t->ts);
    t->sync_send_now();
    ASSERT_TRUE(t->sync_outstanding());
    ASSERT_TRUE(t->sync_timer_armed());
    const int restored = env.restored;
    link.in.push_back(datagram(FLAG_SYNC, 0x0400, t->ts));
    t->poll();
    EXPECT_FALSE(t->sync_outstanding());
    EXPECT_FALSE(t->sync_timer_armed());
    EXPECT_EQ(env.restored, restored + 1);
    EXPECT_EQ(t->ti, 0);
}

// Reliable mode stores only the packet it expects. A copy is dropped as a duplicate, and a packet
// ahead of a gap is dropped as well, so the server has to send it again after the missing one. In
// the wrapping run the four numbers are 0xFFFE, 0xFFFF, 0x0000 and 0x0001.
TEST_P(TransportTest, ServerPacketsInOrderDuplicatesAndGaps) {
    // The server's numbering runs across its wrap as well.
    const uint16_t server = static_cast<uint16_t>(GetParam() == 0 ? 0x0010 : 0xFFFE);
    reliable_session(0x0050, server);
    const uint16_t s1 = static_cast<uint16_t>(server + 1), s2 = static_cast<uint16_t>(server + 2),
                   s3 = static_cast<uint16_t>(server + 3);
    link.in.push_back(datagram(FLAG_DATA, s1, 0x0050, "one"));
    link.in.push_back(datagram(FLAG_DATA, s1, 0x0050, "one again"));
    link.in.push_back(datagram(FLAG_DATA, s3, 0x0050, "three early"));
    link.in.push_back(datagram(FLAG_DATA, s3, 0x0050, "three early again"));
    EXPECT_EQ(next_payload(), "one");
    EXPECT_EQ(next_payload(), "");
    EXPECT_EQ(stats.dup, 1u);
    EXPECT_EQ(stats.osq, 2u);
    // One sync on the first gap; the second waits until progress is seen.
    auto syncs = [&] {
        int n = 0;
        for (const auto& s : link.sent()) n += s.flags == FLAG_SYNC;
        return n;
    };
    EXPECT_EQ(syncs(), 1);
    // The sync names the last packet taken in order, which tells the server where to resume.
    EXPECT_EQ(link.sent().back().ob, s1);
    link.in.push_back(datagram(FLAG_DATA, s2, 0x0050, "two"));
    // This packet was sent twice before, but those copies came too early and were not kept, so it
    // counts as new here.
    link.in.push_back(datagram(FLAG_DATA, s3, 0x0050, "three"));
    EXPECT_EQ(next_payload(), "two");
    EXPECT_EQ(next_payload(), "three");
    EXPECT_EQ(t->ob, s3);
    EXPECT_EQ(t->ex, static_cast<uint16_t>(server + 4));
}

// The two messages are queued but not yet transmitted when the server's first packet arrives. Its
// acknowledgement decides their fate: if it names the number just before them they stay queued,
// and if it names one that was never used they are given up. From base 0 the second case
// acknowledges 0xFF9C.
TEST_P(TransportTest, FirstPacketAfterTheResetIsTakenWhateverItsNumber) {
    const uint16_t base = GetParam();
    struct Case {
        const char* name;
        uint16_t ack;       // the first packet's acknowledgement of our numbers
        bool kept;          // the two queued messages still go out
    } cases[] = {
        // The server has everything before them: they were queued (or sent and lost) while
        // its first packet was on its way and must still reach it.
        {"acknowledges what came before", base, true},
        {"acknowledges numbers never sent", static_cast<uint16_t>(base - 100), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t->seq_reset();
        t->sq = t->ts = t->oo = base;
        t->set_reliable(1);
        t->queue("K1", 2);
        t->queue("K2", 2);
        ASSERT_EQ(t->ti, 2);
        link.out.clear();
        link.in.push_back(datagram(FLAG_DATA, 0x7777, c.ack, "screen"));
        EXPECT_EQ(next_payload(), "screen");
        EXPECT_EQ(t->ob, 0x7777);
        EXPECT_EQ(t->ti, c.kept ? 2 : 0);
        // As the network pump does: the transmit when something is left to send.
        EXPECT_EQ(t->ts != t->sq, c.kept);
        if (t->ts != t->sq) {
            ASSERT_EQ(t->transmit(t->ts), 0);
        }
        const auto sent = link.sent();
        ASSERT_EQ(sent.size(), c.kept ? 2u : 0u);
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].sq, static_cast<uint16_t>(base + 1 + i));
            EXPECT_EQ(sent[i].payload, i == 0 ? "K1" : "K2");
        }
    }
}

// A session that has reached packet 0 by wrapping has the same last number as one with a zero
// start. The transport must not tell a fresh start by that zero, or a repeated packet would be
// treated as the first.
TEST_P(TransportTest, NumberZeroAfterTheServersWrapIsNoFreshStart) {
    const uint16_t base = GetParam();
    reliable_session(base, 0xFFFF);
    link.in.push_back(datagram(FLAG_DATA, 0x0000, base, "zero"));
    EXPECT_EQ(next_payload(), "zero");
    ASSERT_EQ(t->ob, 0);
    // A copy of packet 0 is a duplicate, not a new beginning that would mark unsent packets
    // acknowledged.
    t->queue("K", 1);
    // The queued message has not been transmitted yet, so treating this copy as a first packet
    // could lose it.
    link.in.push_back(datagram(FLAG_DATA, 0x0000, base, "zero again"));
    EXPECT_EQ(next_payload(), "");
    EXPECT_EQ(stats.dup, 1u);
    EXPECT_EQ(t->ti, 1);
    EXPECT_NE(t->ts, t->sq);
}

// Without reliability there is no resend to wait for, so packets are delivered in the order they
// arrive. With server 5 the numbers come as 5, 9, 7, 5: the late 7 is still delivered, and only
// the second 5 is dropped.
TEST_P(TransportTest, UnreliableModeStoresGapsAndDropsOnlyDuplicates) {
    const uint16_t server = static_cast<uint16_t>(GetParam() == 0 ? 0x0005 : 0xFFFD);
    t->seq_reset();
    t->ex = server;        // packet `server` is in order
    link.in.push_back(datagram(FLAG_DATA, server, 0, "a"));
    link.in.push_back(datagram(FLAG_DATA, static_cast<uint16_t>(server + 4), 0, "e"));
    link.in.push_back(datagram(FLAG_DATA, static_cast<uint16_t>(server + 2), 0, "c"));
    link.in.push_back(datagram(FLAG_DATA, server, 0, "a again"));
    EXPECT_EQ(next_payload(), "a");
    EXPECT_EQ(next_payload(), "e");
    EXPECT_EQ(next_payload(), "c");
    EXPECT_EQ(next_payload(), "");
    EXPECT_EQ(stats.dup, 1u);
    EXPECT_EQ(stats.osq, 0u);
}

// The receive ring holds 32 messages. When it is full, poll leaves the next datagram unread in the
// link instead of dropping it, and logs the oldest stored message.
TEST_F(Wire, ThirtyThirdDatagramWaitsUntilASlotIsDelivered) {
    t->seq_reset();
    for (int i = 0; i < 33; ++i) link.in.push_back(datagram(FLAG_DATA, static_cast<uint16_t>(i + 1), 0, "m" + std::to_string(i)));
    // Each poll stores one datagram and delivers nothing, so this loop fills the ring.
    for (int i = 0; i < 32; ++i) ASSERT_EQ(t->poll(), 1);
    const int restored = env.restored;
    EXPECT_EQ(t->poll(), 0);
    EXPECT_EQ(t->poll(), 0);
    EXPECT_EQ(env.count_prefix("150 svc full, sq=0001, d=|m0|"), 2) << "once per call";
    EXPECT_EQ(env.restored, restored + 2);
    EXPECT_EQ(link.in.size(), 1u);
    EXPECT_EQ(next_payload(), "m0");
    EXPECT_EQ(t->poll(), 1) << "the freed slot takes the waiting datagram";
    for (int i = 1; i < 33; ++i) EXPECT_EQ(next_payload(), "m" + std::to_string(i));
}

TEST_F(Wire, OddDatagramsAreDroppedAndSaySo) {
    t->seq_reset();
    t->set_reliable(1);
    struct Case {
        Bytes d;
        std::string line;
        uint16_t oo;
    } cases[] = {
        {Bytes{0xEE, 0x02, 0x01}, "145 len=3, sq=0001, ob=0000", 0},
        {datagram(FLAG_RESYNC, 0x0009, 0x0031), "", 0x0031},
        {datagram(7, 0x0009, 0x0032), "err: unknown flags. flags=0x07", 0x0032},
        {datagram(FLAG_DATA, 0x0001, 0x0033, std::string(1100, 'x')), "err: packet size. 1106!=1030", 0x0032},
    };
    // The acknowledgement of a dropped datagram counts only if its header is whole and its length
    // allowed: the resync and the unknown flags are still acted on (0x0031, 0x0032), while the
    // 3-byte and the over-long one change nothing. Bytes missing from the short header are logged
    // as zero. The over-long length of 1106 is 6 header bytes plus 1100.
    for (const Case& c : cases) {
        env.lines.clear();
        link.in.push_back(c.d);
        EXPECT_EQ(t->poll(), 1);
        if (!c.line.empty()) {
            EXPECT_TRUE(env.logged(c.line)) << c.line;
        }
        EXPECT_EQ(t->oo, c.oo);
        EXPECT_EQ(t->ring_count(), 0);
    }
    EXPECT_TRUE(env.logged("145 len=1106, sq=0001, ob=0033")) << "the length line comes with the size line";
    // A file push: every file-write datagram is 533 bytes, each taken without a line.
    env.lines.clear();
    for (uint16_t sq = 1; sq <= 40; ++sq) {
        // 527 payload bytes and the 6-byte header make the 533. Delivering each before the next
        // arrives keeps the ring from filling up over the 40 rounds.
        link.in.push_back(datagram(FLAG_DATA, sq, 0, std::string(527, 'y')));
        EXPECT_EQ(next_payload().size(), 527u);
    }
    // The longest datagram the transport takes is taken quietly too.
    link.in.push_back(datagram(FLAG_DATA, 41, 0, std::string(KVR_PACKET_DATA_SIZE, 'z')));
    EXPECT_EQ(next_payload().size(), static_cast<std::size_t>(KVR_PACKET_DATA_SIZE));
    EXPECT_EQ(env.count_prefix("145 "), 0);
    // The message after << is evaluated only if the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(env.lines.empty()) << env.lines.front();
}

// A datagram of just the 6 header bytes passes poll and is given up only in receive, which then
// returns 0 without touching len. The message behind it needs another call, so a 0 from receive
// does not prove that the ring is empty.
TEST_F(Wire, EmptyDataPacketIsStoredThenDroppedAtDelivery) {
    t->seq_reset();
    link.in.push_back(datagram(FLAG_DATA, 0x0001, 0));
    link.in.push_back(datagram(FLAG_DATA, 0x0002, 0, "after"));
    char buf[32];
    std::size_t len = 99;
    EXPECT_EQ(t->receive(buf, 16, &len), 0);
    EXPECT_EQ(len, 99u);
    EXPECT_TRUE(env.logged("152 size=6, sq=0001, ob=0000"));
    EXPECT_EQ(next_payload(), "after");
}

// The size passed to receive does not include the NUL: with 4, five bytes are written, so a
// caller's buffer must be one byte larger than the size it names.
TEST_F(Wire, LongPayloadIsCutToTheCallersSizeAndEnded) {
    t->seq_reset();
    link.in.push_back(datagram(FLAG_DATA, 0x0001, 0, "ABCDEFGHIJ"));
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    std::size_t len = 0;
    EXPECT_EQ(t->receive(buf, 4, &len), 4);
    EXPECT_EQ(len, 4u);
    // The explicit length of 5 is needed to include the NUL in the comparison.
    EXPECT_EQ(std::string(buf, 5), std::string("ABCD\0", 5));
    EXPECT_EQ(buf[5], '#');
}

// Monitor mode reports success to the caller, yet sends nothing and uses no number.
TEST_F(Wire, HostMonitorQueuesNothing) {
    t->monitor_mode = true;
    EXPECT_EQ(t->queue("AC~011B00~ ~", 12), 0);
    EXPECT_TRUE(link.out.empty());
    EXPECT_EQ(t->sq, 0);
}

// Two requests arrive with no progress between them, so only the first gets a sync, and the
// counters rise once.
TEST_F(Wire, SyncRequestIsAnsweredOnceUntilProgress) {
    reliable_session(0x0020, 0x0100);
    link.in.push_back(datagram(FLAG_SYNC_REQUEST, 0, 0x0020));
    link.in.push_back(datagram(FLAG_SYNC_REQUEST, 0, 0x0020));
    t->poll();
    t->poll();
    const auto sent = link.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].flags, FLAG_SYNC);
    EXPECT_EQ(sent[0].sq, t->ts);
    EXPECT_EQ(sent[0].ob, 0x0100);
    EXPECT_TRUE(t->sync_timer_armed());
    EXPECT_EQ(stats.ims, 1u);
    EXPECT_EQ(stats.syn, 1u);
}

// In reliable mode an acknowledgement behind the last packet would cause a resend. Here nothing
// was kept to send again, so it is only logged.
TEST_F(Wire, AcknowledgementInUnreliableModeIsIgnored) {
    t->seq_reset();
    t->queue("A0", 2);
    link.out.clear();
    link.in.push_back(datagram(FLAG_SYNC, 0x0005, 0x0000));
    t->poll();
    EXPECT_TRUE(link.out.empty());
    EXPECT_TRUE(env.logged("151 sq=0005, ob=0000, ts=0001"));
}

// The client asks with a sync whose two numbers are both 0xFFFF, skips datagrams that are not a
// sync, and then continues from the numbers in the server's reply. It also ends up in reliable
// mode.
TEST_F(Wire, ReattachAdoptsTheServersNumbers) {
    link.in.push_back(datagram(FLAG_DATA, 0x0001, 0, "not a sync"));
    link.in.push_back(datagram(FLAG_SYNC, 0x1234, 0x0042));
    EXPECT_EQ(t->reattach(), 1);
    ASSERT_GE(link.out.size(), 1u);
    EXPECT_EQ(link.out[0], datagram(FLAG_SYNC, 0xFFFF, 0xFFFF));
    EXPECT_EQ(t->ob, 0x1234);
    EXPECT_EQ(t->ex, 0x1235);
    EXPECT_EQ(t->sq, 0x0042);
    EXPECT_EQ(t->ts, 0x0042);
    EXPECT_EQ(t->oo, 0x0042);
    EXPECT_TRUE(t->reliable());
    // The next server packet is in order, the next client packet follows the adopted number.
    link.in.push_back(datagram(FLAG_DATA, 0x1235, 0x0042, "screen"));
    EXPECT_EQ(next_payload(), "screen");
    t->queue("K", 1);
    t->transmit(t->ts);
    EXPECT_EQ(link.sent().back().sq, 0x0043);
}

TEST_F(Wire, ReattachWithoutAReplyTriesThreeTimes) {
    EXPECT_EQ(t->reattach(), 0);
    EXPECT_EQ(link.out.size(), 3u);
    // The fake clock starts at 1000 and the three tries take 15 waits of 55 ms, 825 ms in all.
    EXPECT_EQ(env.ms, 1000u + 15 * 55);
}

// A packet that was sent but not yet acknowledged does not count as work; a queued one that has
// not been sent does.
TEST_F(Wire, IdleOnlyWhenNothingIsStoredOrUnsent) {
    t->seq_reset();
    EXPECT_TRUE(t->idle());
    t->set_reliable(1);
    t->queue("K", 1);
    EXPECT_FALSE(t->idle());
    t->transmit(t->ts);
    EXPECT_TRUE(t->idle());
    link.in.push_back(datagram(FLAG_DATA, 0x0009, 1, "x"));
    t->poll();
    EXPECT_FALSE(t->idle());
    EXPECT_TRUE(t->idle(false)) << "a stored message is no work for a wait inside a service";
    t->queue("L", 1);
    EXPECT_FALSE(t->idle(false));
    t->sync_send_now();
    EXPECT_TRUE(t->idle(false)) << "held back until the sync is answered: nothing to do meanwhile";
}

// An environment whose cipher doubles each payload, or refuses those above 8 bytes.
struct DoublingEnv : FakeEnv {
    bool encipher(uint8_t* d, std::size_t* len, std::size_t cap) override {
        // Refusing comes before any byte is written, so the caller's payload is unchanged. The
        // second check keeps the doubled text within the buffer's capacity.
        if (*len > 8 || *len * 2 > cap) return false;
        for (std::size_t i = 0; i < *len; ++i) d[*len + i] = d[i];
        *len *= 2;
        return true;
    }
    bool decipher(uint8_t* d, std::size_t* len) override {
        // A doubled payload always has an even length. Halving the length is enough to undo it,
        // because the first half is the plain text.
        if (*len % 2 != 0) return false;
        *len /= 2;
        return true;
    }
};

// Encryption comes before a number is assigned, so a payload the cipher refuses leaves no gap in
// the numbering. On the way in, decryption happens at delivery.
TEST(CipheredWire, PayloadsAreEncipheredBeforeNumberingAndDecipheredAtDelivery) {
    DoublingEnv env;
    NetStats stats{};
    FakeLink link;
    Transport t(env, stats);
    t.attach(&link);
    t.session_init();
    ASSERT_EQ(t.queue("abc", 3), 0);
    ASSERT_EQ(link.sent().size(), 1u);
    EXPECT_EQ(link.sent()[0].payload, "abcabc");
    EXPECT_EQ(t.queue("too long a message", 18), NET_BAD_LENGTH);
    EXPECT_EQ(t.sq, 1) << "a refused message takes no number";
    EXPECT_EQ(link.sent().size(), 1u);
    link.in.push_back(datagram(FLAG_DATA, 1, 0, "odd"));
    link.in.push_back(datagram(FLAG_DATA, 2, 0, "xyxy"));
    char buf[64];
    std::size_t len = 0;
    // The 3-byte "odd" cannot be deciphered and is skipped within the same call, unlike an empty
    // packet, which ends the call with 0. The returned 2 is the deciphered length of "xyxy".
    EXPECT_EQ(t.receive(buf, sizeof buf - 1, &len), 2) << "the payload given up makes way for the next";
    EXPECT_EQ(std::string(buf, len), "xy");
    EXPECT_EQ(buf[len], '\0');
}

}  // namespace
