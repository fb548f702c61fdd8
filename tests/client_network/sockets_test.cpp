// The sockets layer over a fake UDP layer: the three socket roles, the session socket's
// sender check and the status query with its timing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "fakes.h"
#include "sockets.h"
#include "transport.h"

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

TEST_F(SocketsTest, SessionSocketTakesDatagramsOnlyFromTheAddressItSendsTo) {
    struct Case {
        uint32_t remote;        // 0: host monitor (the server's address counts)
        uint32_t from;
        bool taken;
    } cases[] = {
        {0x7F000002, 0x7F000002, true},
        {0x7F000002, 0x7F000001, false},
        {0, kServer, true},
        {0, 0x0A000009, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        env.lines.clear();
        ASSERT_EQ(s->open_session(c.remote, c.remote ? 5001 : 0), 0);
        udp.events.push_back({c.from, 5001, datagram(FLAG_DATA, 7, 0, "SA~001~12~")});
        char buf[64];
        std::size_t len = 0;
        EXPECT_EQ(t->receive(buf, sizeof buf - 1, &len) > 0, c.taken);
        EXPECT_EQ(env.count_prefix("err: datagram from "), c.taken ? 0 : 1);
        s->close_session();
    }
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
