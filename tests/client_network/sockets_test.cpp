// The sockets layer over a fake UDP layer: the three socket roles, the session socket's peer
// check, the connect reply's sender and the status query with its timing; and the system's
// sockets on a port another program holds.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "fakes.h"
#include "netaddr.h"
#include "sockets.h"
#include "transport.h"
#include "udp_posix.h"

namespace {

constexpr uint32_t kServer = 0x0A000001;    // 10.0.0.1

class SocketsTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.s.host_addr = kServer;
        env.s.host_port = 3006;
        env.s.client_session_port = 3771;
        env.s.client_alternate_port = 3774;
        env.s.client_query_port = 3772;
        std::memcpy(env.s.session_id, "00042", 6);
        t = std::make_unique<Transport>(env, stats);
        s = std::make_unique<Sockets>(env, udp, *t);
        t->attach(s.get());
    }
    static FakeUdp::Datagram answer(const std::string& text, uint32_t from = kServer) {
        return {from, 3006, datagram(FLAG_DATA, 0, 0, text)};
    }
    FakeEnv env;
    NetStats stats{};
    FakeUdp udp;
    std::unique_ptr<Transport> t;
    std::unique_ptr<Sockets> s;
};

TEST_F(SocketsTest, ConnectSocketBindsTheSessionOrAlternatePort) {
    for (int number : {1, 2}) {
        env.s.session_number = number;
        env.lines.clear();
        t->sq = 9;
        ASSERT_EQ(s->open_connect(kServer, 3006), 0);
        const uint16_t port = number == 2 ? 3774 : 3771;
        EXPECT_EQ(s->client_port, port);
        EXPECT_TRUE(env.logged("client port=" + std::to_string(port)));
        EXPECT_EQ(t->sq, 0) << "opening resets the numbers";
        t->queue("A0~", 3);
        ASSERT_FALSE(udp.sent.empty());
        EXPECT_EQ(udp.sent.back().addr, kServer);
        EXPECT_EQ(udp.sent.back().port, 3006);
        s->close_connect();
        EXPECT_FALSE(s->transport_open());
    }
}

TEST_F(SocketsTest, SessionSocketFollowsTheClientPortOrTakesAFreeOne) {
    s->client_port = 0;
    ASSERT_EQ(s->open_session(kServer, 5001), 0);
    EXPECT_EQ(s->client_port, 40000);
    EXPECT_TRUE(env.logged("client port=40000"));
    EXPECT_GE(udp.events_handle, 0);
    s->close_session();
    EXPECT_EQ(udp.events_handle, -1);
}

TEST_F(SocketsTest, OpeningFailuresLeaveNothingOpen) {
    udp.fail_open_errno = 98;
    EXPECT_EQ(s->open_connect(kServer, 3006), NET_OPEN_FAILED);
    EXPECT_EQ(s->open_query(kServer, 3006), NET_OPEN_FAILED);
    EXPECT_EQ(s->open_session(kServer, 5001), NET_SESSION_OPEN_FAILED);
    EXPECT_EQ(env.count_prefix("err: bind(), errno=98"), 3);
    EXPECT_FALSE(s->transport_open());
}

// Only the session's peer, the handler's address and port, drives the session: a datagram from
// the server's address but another port would otherwise run its services.
TEST_F(SocketsTest, SessionSocketTakesDatagramsOnlyFromItsPeer) {
    struct Case {
        const char* what;
        uint32_t remote;        // 0: host monitor (the server's address, any port)
        uint16_t remote_port;
        uint32_t from;
        uint16_t from_port;
        bool taken;
    } cases[] = {
        {"the handler", 0x7F000002, 5001, 0x7F000002, 5001, true},
        {"the handler's address, another port", 0x7F000002, 5001, 0x7F000002, 5002, false},
        {"the server's port on the handler's address", 0x7F000002, 5001, 0x7F000002, 3006, false},
        {"another address, the handler's port", 0x7F000002, 5001, 0x7F000001, 5001, false},
        {"monitor: the server from any port", 0, 0, kServer, 6123, true},
        {"monitor: another address", 0, 0, 0x0A000009, 6123, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.lines.clear();
        ASSERT_EQ(s->open_session(c.remote, c.remote_port), 0);
        const uint64_t before = s->session_gate().refused();
        udp.events.push_back({c.from, c.from_port, datagram(FLAG_DATA, 7, 0, "SA~001~29~ls~")});
        char buf[64];
        std::size_t len = 0;
        EXPECT_EQ(t->receive(buf, sizeof buf - 1, &len) > 0, c.taken);
        EXPECT_EQ(s->session_gate().refused() - before, c.taken ? 0u : 1u);
        EXPECT_EQ(env.count_prefix("err: 1 datagrams from other senders dropped, last from "), c.taken ? 0 : 1);
        uint32_t last = 0;
        uint16_t last_port = 0;
        t->last_sender(&last, &last_port);
        if (!c.taken) EXPECT_FALSE(last == c.from && last_port == c.from_port) << "a refused datagram is no sender";
        s->close_session();
    }
}

// A flood from elsewhere: counted, one line a second at most, and the peer still gets through.
TEST_F(SocketsTest, RefusedFloodIsCountedAndLoggedOnceASecond) {
    ASSERT_EQ(s->open_session(0x7F000002, 5001), 0);
    for (int i = 0; i < 500; ++i) udp.events.push_back({0x7F000003, 4000, datagram(FLAG_DATA, 1, 0, "SA~001~29~x~")});
    udp.events.push_back({0x7F000002, 5001, datagram(FLAG_DATA, 1, 0, "peer")});
    char buf[64];
    std::size_t len = 0;
    ASSERT_GT(t->receive(buf, sizeof buf - 1, &len), 0);
    EXPECT_EQ(std::string(buf, len), "peer");
    EXPECT_EQ(s->session_gate().refused(), 500u);
    EXPECT_EQ(env.count_prefix("err: "), 1) << "the first at once, the rest within the second counted";
    EXPECT_TRUE(env.logged("err: 1 datagrams from other senders dropped, last from 127.0.0.3:4000"));
    env.ms += 999;
    udp.events.push_back({0x7F000003, 4001, Bytes{1}});
    t->poll();
    EXPECT_EQ(env.count_prefix("err: "), 1);
    env.ms += 1;
    udp.events.push_back({0x7F000003, 4002, Bytes{1}});
    t->poll();
    EXPECT_TRUE(env.logged("err: 501 datagrams from other senders dropped, last from 127.0.0.3:4002"));
    // What is left unsaid is said when the session socket closes.
    udp.events.push_back({0x7F000004, 4003, Bytes{1}});
    t->poll();
    EXPECT_EQ(env.count_prefix("err: "), 2);
    s->close_session();
    EXPECT_TRUE(env.logged("err: 1 datagrams from other senders dropped, last from 127.0.0.4:4003"));
    EXPECT_EQ(s->session_gate().refused(), 503u);
}

// The peer's own flood into a full queue: each drop counted, the first line at once, then one a
// second with the drops since the last, the rest when the session socket closes.
TEST_F(SocketsTest, PeersFloodIntoAFullQueueIsCountedAndLoggedOnceASecond) {
    SessionGate gate(env);
    gate.open(0x7F000002, 5001);
    for (int i = 0; i < 300; ++i) gate.queue_refused(601);
    EXPECT_EQ(gate.queue_dropped(), 300u);
    EXPECT_EQ(env.lines, std::vector<std::string>{"601 send message, 1 datagrams dropped"});
    env.ms += 999;
    gate.queue_refused(601);
    EXPECT_EQ(env.lines.size(), 1u);
    env.ms += 1;
    gate.queue_refused(604);
    EXPECT_EQ(env.lines.back(), "604 send message, 301 datagrams dropped");
    gate.queue_refused(601);
    gate.close();
    EXPECT_EQ(env.lines, (std::vector<std::string>{"601 send message, 1 datagrams dropped",
                                                   "604 send message, 301 datagrams dropped",
                                                   "601 send message, 1 datagrams dropped"}));
    gate.close();                                   // nothing left unsaid
    EXPECT_EQ(env.lines.size(), 3u);
    EXPECT_EQ(gate.refused(), 0u) << "the peer's datagrams are not refused senders";
    // A new session logs its first drop at once again.
    gate.open(0x7F000002, 5002);
    gate.queue_refused(601);
    EXPECT_EQ(env.lines.size(), 4u);
    EXPECT_EQ(env.lines.back(), "601 send message, 1 datagrams dropped");
    EXPECT_EQ(gate.queue_dropped(), 304u);
}

// The peer's empty and over-long datagrams are dropped with the transport's lines, at most once a
// second; the longest datagram the transport reads is taken.
TEST_F(SocketsTest, PeersEmptyAndOverlongDatagramsAreLogged) {
    ASSERT_EQ(s->open_session(0x7F000002, 5001), 0);
    struct Case {
        Bytes d;
        std::vector<std::string> lines;
        bool taken;
    } cases[] = {
        {Bytes{}, {"145 len=0, sq=0000, ob=0000"}, false},
        {datagram(FLAG_DATA, 0x0102, 0x0304, std::string(1100, 'x')),
         {"145 len=1106, sq=0102, ob=0304", "err: packet size. 1106!=1030"}, false},
        {datagram(FLAG_DATA, 1, 0, std::string(KVR_PACKET_DATA_SIZE, 'y')), {}, true},
    };
    for (const Case& c : cases) {
        env.lines.clear();
        env.ms += 1000;
        udp.events.push_back({0x7F000002, 5001, c.d});
        EXPECT_EQ(t->poll(), c.taken ? 1 : 0);
        EXPECT_EQ(env.lines, c.lines);
    }
    EXPECT_EQ(s->session_gate().refused(), 0u) << "the peer's datagrams are not counted as refused";
    // Within a second of a line, further bad ones are dropped without one.
    env.lines.clear();
    env.ms += 1000;
    for (int i = 0; i < 3; ++i) udp.events.push_back({0x7F000002, 5001, Bytes{}});
    EXPECT_EQ(t->poll(), 0);
    EXPECT_EQ(env.lines, std::vector<std::string>{"145 len=0, sq=0000, ob=0000"});
    EXPECT_TRUE(udp.events.empty());
    s->close_session();
}

// The connect reply names the session handler: only the configured server's port, or the one
// other address and port the settings name, may give it; a sender on the server's own host
// answering from another port would otherwise take the session over. Refusals are logged once
// per connect.
TEST_F(SocketsTest, ConnectReplyIsTakenOnlyFromTheServersPortOrTheNamedOnes) {
    const std::string a1 = "A1~00007~127.0.0.2      ~05001~01.02.135";
    struct Case {
        const char* what;
        uint32_t named;             // connect_reply_addr
        uint16_t named_port;        // connect_reply_port
        uint32_t from;
        uint16_t from_port;
        bool taken;
    } cases[] = {
        {"the server", 0, 0, kServer, 3006, true},
        {"another address", 0, 0, 0x7F000002, 3006, false},
        {"the server's address, another port", 0, 0, kServer, 40123, false},
        {"the server's address, the named port", 0, 40123, kServer, 40123, true},
        {"the server's port beside a named port", 0, 40123, kServer, 3006, true},
        {"the server's address, not the named port", 0, 40123, kServer, 40124, false},
        {"the named address", 0x7F000002, 0, 0x7F000002, 3006, true},
        {"the named address, another port", 0x7F000002, 0, 0x7F000002, 40123, false},
        {"the named address and port", 0x7F000002, 40123, 0x7F000002, 40123, true},
        {"another than the named", 0x7F000002, 0, 0x7F000003, 3006, false},
        {"the server beside a named address", 0x7F000002, 0, kServer, 3006, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.lines.clear();
        env.s.connect_reply_addr = c.named;
        env.s.connect_reply_port = c.named_port;
        ASSERT_EQ(s->open_connect(kServer, 3006), 0);
        const int h = udp.next - 1;
        // A sender spraying replies: three of them, then nothing else.
        for (int i = 0; i < 3; ++i) udp.inbox[h].push_back({c.from, c.from_port, datagram(FLAG_DATA, 1, 0, a1)});
        char buf[128];
        std::size_t len = 0;
        EXPECT_EQ(t->receive(buf, sizeof buf - 1, &len) > 0, c.taken);
        if (c.taken) EXPECT_EQ(std::string(buf, len), a1);
        uint32_t last = 0;
        uint16_t port = 0;
        t->last_sender(&last, &port);
        if (c.taken) {
            EXPECT_EQ(last, c.from);
            EXPECT_EQ(port, c.from_port);
        }
        EXPECT_EQ(env.count_prefix("err: connect reply from "), c.taken ? 0 : 1);
        if (!c.taken) {
            EXPECT_TRUE(env.logged("err: connect reply from " + ip_to_text(c.from) + ":" + std::to_string(c.from_port) +
                                   " refused, the server is 10.0.0.1:3006"));
            // Another connect logs its first refusal again.
            s->close_connect();
            ASSERT_EQ(s->open_connect(kServer, 3006), 0);
            udp.inbox[udp.next - 1].push_back({c.from, c.from_port, datagram(FLAG_DATA, 1, 0, a1)});
            EXPECT_EQ(t->receive(buf, sizeof buf - 1, &len), 0);
            EXPECT_EQ(env.count_prefix("err: connect reply from "), 2);
        }
        s->close_connect();
    }
}

// Another program on the client's port: the client's sockets share no port (no SO_REUSEADDR),
// so the bind fails and the client says so, even when the other program asked to share it.
TEST(SystemSockets, APortInUseFailsTheBindInsteadOfSharingIt) {
    const int other = socket(AF_INET, SOCK_DGRAM, 0);
    const int one = 1;
    setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t al = sizeof a;
    getsockname(other, reinterpret_cast<sockaddr*>(&a), &al);
    const uint16_t taken = ntohs(a.sin_port);

    FakeEnv env;
    env.s.host_addr = 0x7F000001;
    env.s.client_session_port = taken;
    NetStats stats{};
    DirectUdp udp;
    Transport t(env, stats);
    Sockets s(env, udp, t);
    t.attach(&s);
    EXPECT_EQ(s.open_connect(0x7F000001, 3006), NET_OPEN_FAILED);
    s.client_port = taken;
    EXPECT_EQ(s.open_session(0x7F000001, 5001), NET_SESSION_OPEN_FAILED);
    EXPECT_EQ(env.count_prefix("err: bind(), errno=" + std::to_string(EADDRINUSE)), 2);
    EXPECT_FALSE(s.transport_open());
    // A free port is taken as before.
    close(other);
    EXPECT_EQ(s.open_connect(0x7F000001, 3006), 0);
    EXPECT_EQ(s.client_port, taken);
    s.close_all();
}

TEST_F(SocketsTest, StatusQueryAnswers) {
    struct Case {
        const char* answer;     // nullptr: none
        int result;
        int sends;
        uint64_t waited_ms;
    } cases[] = {
        {"A9~05~00042~Y~", QUERY_ALIVE, 1, 0},
        {"A9~05~00042~N~", QUERY_GONE, 1, 0},
        {"A9~05~00042~?~", QUERY_OTHER, 1, 0},
        {"A9~05~", QUERY_OTHER, 1, 0},
        {nullptr, QUERY_NO_ANSWER, 4, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "none");
        udp.sent.clear();
        udp.on_send = [&](FakeUdp& u, const FakeUdp::Out& o) {
            if (c.answer) u.inbox[o.handle].push_back(answer(c.answer));
        };
        const uint64_t start = env.ms;
        const size_t closed = udp.closed.size();
        int result = -1;
        EXPECT_EQ(s->query_status(&result), 0);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(static_cast<int>(udp.sent.size()), c.sends);
        EXPECT_GE(env.ms - start, c.waited_ms);
        EXPECT_LT(env.ms - start, c.waited_ms + 600);
        ASSERT_FALSE(udp.sent.empty());
        // Header with both numbers 0, the text and its NUL.
        const std::string text = "A8~05~00042~";
        Bytes expected = datagram(FLAG_DATA, 0, 0, text);
        expected.push_back(0);
        EXPECT_EQ(udp.sent[0].data, expected);
        EXPECT_EQ(udp.sent[0].port, 3006);
        EXPECT_EQ(udp.closed.size(), closed + 1) << "the query socket is closed again";
    }
}

TEST_F(SocketsTest, StatusQueryIgnoresOtherDatagramsAndStopsOnAReadError) {
    udp.on_send = [&](FakeUdp& u, const FakeUdp::Out& o) {
        u.inbox[o.handle].push_back(answer("SA~001~12~"));
        u.inbox[o.handle].push_back(answer("A9~05~00042~N~"));
    };
    int result = -1;
    EXPECT_EQ(s->query_status(&result), 0);
    EXPECT_EQ(result, QUERY_GONE);
    EXPECT_TRUE(env.logged("125 in_buf=|SA~001~12~|"));

    struct ErrorUdp : FakeUdp {
        int recv_from(int, void*, std::size_t, uint32_t*, uint16_t*) override { return sent.empty() ? 0 : -1; }
    } failing;
    Sockets s2(env, failing, *t);
    EXPECT_EQ(s2.query_status(&result), NET_QUERY_READ);
    EXPECT_EQ(result, QUERY_NOT_SENT);
    ASSERT_FALSE(failing.closed.empty()) << "the query socket is closed in every case";
}

TEST_F(SocketsTest, OneWayRequestIsOneDatagramOnAFreshQuerySocket) {
    ASSERT_EQ(s->send_one_way("A8~0D~00042~001122334455~"), 0);
    ASSERT_EQ(udp.sent.size(), 1u);
    Bytes expected = datagram(FLAG_DATA, 0, 0, "A8~0D~00042~001122334455~");
    expected.push_back(0);
    EXPECT_EQ(udp.sent[0].data, expected);
    EXPECT_EQ(udp.bound[udp.sent[0].handle], 3772);
    ASSERT_EQ(udp.closed.size(), 1u);
    EXPECT_EQ(udp.closed[0], udp.sent[0].handle);
}

}  // namespace
