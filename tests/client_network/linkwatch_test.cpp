// The sync check of the link supervision over a fake socket: what each link state does with an
// expired sync timer, the marker in the top-right cell, the linking screen with its status query,
// the end or restart of the session, and the screen put back when the link shows progress. And
// the ping's ICMP packets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "../support/scratch_dir.h"
#include "client.h"
#include "clientstate.h"
#include "console.h"
#include "consolestate.h"
#include "fakes.h"
#include "inifile.h"
#include "keyb.h"
#include "log.h"
#include "net.h"
#include "ping.h"
#include "pump.h"
#include "session.h"
#include "sessionstate.h"

namespace {

// The same loopback address serves as configured host, as connection target and as sender of the
// faked answers.
constexpr uint32_t kServer = 0x7F000001;

class LinkWatch : public ::testing::Test {
protected:
    void SetUp() override {
        client_state_reset();
        ini_set_buffer(buffer_);
        log_reset_naming();
        log_open(true);
        // The console outlives a single test, so it is replaced by a new one. With 80 columns,
        // column 79 is the top-right cell that the marker uses.
        console() = Console();
        console().alloc(25, 80);
        g_client.host_addr = kServer;
        g_client.host_port = 3006;
        // Sets the length of an episode for all tests here: the fifth retry is the one that opens
        // the linking screen.
        g_session.sync_max_timeouts = 5;
        g_client.link_state = LINK_OK;
        g_client.connected = 1;
        std::strcpy(g_session.session_id, "00001");
        env.s.host_addr = kServer;
        env.s.host_port = 3006;
        // The status query is answered with the answer the case wants.
        udp.on_send = [this](FakeUdp& u, const FakeUdp::Out& o) {
            // Just the status query is answered; syncs and other datagrams stay without a reply,
            // which is what makes the link look silent. The reply goes into the inbox of the
            // socket that asked and names the session id set above.
            if (payload_of(o.data).rfind("A8~05~", 0) == 0)
                u.inbox[o.handle].push_back({kServer, 3006, datagram(FLAG_DATA, 1, 0, "A9~05~00001~" + answer + "~")});
        };
        net_install(&env, &udp, &adapters, &stats);
        net_session_init();
        ASSERT_EQ(Net_Open_Connect(kServer, 3006), 0);
        // Syncs go out in reliable mode only, so without this line the supervision would have
        // nothing to watch.
        net_set_reliable(1);
        const char* title = "HOST SCREEN";
        write_at(0, 0, std::strlen(title), title, ATTR_NORMAL);
        // A known character under the marker's cell, so that the tests can tell a restored cell
        // from a blanked one.
        write_at(0, 79, 1, "#", ATTR_NORMAL);
    }
    void TearDown() override {
        // The availability hook and the network's pointers outlive the test. They are taken back
        // here because env, udp, adapters and buffer_ are members and are destroyed after
        // TearDown.
        link_available_set(nullptr);
        net_install(nullptr, nullptr, nullptr, nullptr);
        log_close();
        ini_set_buffer(nullptr);
    }
    // The sync timer armed and run out.
    void expire() {
        // Arming comes first, as the timer runs from the current tick. The clock then jumps 21
        // ticks, one more than 2 * 10; at 100 ms a tick that is just over two seconds.
        sync_timer_arm();
        env.ticks += 2 * 10 + 1;
    }
    int syncs_sent() const {
        int n = 0;
        // A sync is a datagram of header size whose second byte is exactly FLAG_SYNC. The size
        // test comes first, so the flag is not taken from a datagram that carries a payload.
        for (const auto& o : udp.sent) n += o.data.size() == KVR_HEADER_SIZE && o.data[1] == FLAG_SYNC;
        return n;
    }
    // Reads the page on display, whereas corner_attr() reads page 0. The two agree only while page
    // 0 is showing, not during the linking screen.
    std::string corner() const { return console().page(console().current_page()).row_string(0).substr(79); }
    uint16_t corner_attr() const { return console().page(0).at(0, 79).attr; }
    static std::string log() { return ScratchDir::read("quorvant.log"); }
    // Progress of the transport reaches the supervision, as in the client.
    struct LinkEnv : FakeEnv {
        // Replaces the counter of FakeEnv, so restored stays 0 in these tests; the effect shows in
        // the link state instead.
        void sync_restored() override { link_progress(); }
    };
    std::string answer = "Y";
    LinkEnv env;
    FakeUdp udp;
    FakeAdapters adapters;
    NetStats stats{};
    ScratchDir scratch_{"kvrlink"};
    // Refers to the path held by scratch_ and must therefore be declared after it, since members
    // are initialised in order of declaration.
    const std::string& dir_ = scratch_.path();
    char buffer_[INI_BUFFER_SIZE];
};

TEST_F(LinkWatch, ASilentLinkGetsOneSyncThenTheMarkerThenTheLinkingScreen) {
    EXPECT_EQ(sync_check(), NS_NORMAL) << "nothing expired";
    EXPECT_EQ(syncs_sent(), 0);
    expire();
    EXPECT_EQ(sync_check(), NS_NORMAL);
    EXPECT_EQ(syncs_sent(), 1) << "the first expiry sends a sync at once";
    EXPECT_EQ(sync_timeouts(), 1);
    EXPECT_EQ(corner(), "#");
    // The episode count is compared with this earlier value, so the test does not depend on the
    // count starting at 0.
    const unsigned long episodes = g_net_stats.oos;
    expire();
    // The out-of-sync result is given once, at the start of the episode. Later retries return
    // NS_NORMAL again although the link is still silent.
    EXPECT_EQ(sync_check(), NS_OUT_OF_SYNC);
    EXPECT_EQ(g_client.link_state, LINK_OOS);
    EXPECT_EQ(corner(), "*");
    EXPECT_EQ(corner_attr(), console().cell_attr(ATTR_REVERSE));
    EXPECT_EQ(g_net_stats.oos, episodes + 1);
    // Retries 2 to 4 blink the marker; the fifth opens the linking screen and asks the server.
    for (int retry = 2; retry <= 4; ++retry) {
        expire();
        EXPECT_EQ(sync_check(), NS_NORMAL);
        // Even retries show the marker in reverse, odd ones in normal: 2 reverse, 3 normal, 4
        // reverse.
        EXPECT_EQ(corner_attr(), console().cell_attr(retry % 2 ? ATTR_NORMAL : ATTR_REVERSE)) << retry;
    }
    // Five expiries have passed by now but four syncs have gone out, so an expiry does not always
    // mean a sync.
    EXPECT_EQ(syncs_sent(), 4);
    g_session.query_status = 1;
    expire();
    EXPECT_EQ(sync_check(), NS_NORMAL);
    EXPECT_EQ(g_client.link_state, LINK_SCREEN);
    // The linking screen uses page 1 and leaves the host's page 0 untouched, so going back is a
    // change of page.
    EXPECT_EQ(console().current_page(), 1);
    EXPECT_NE(console().page(1).row_string(0).find("[ Linking ]"), std::string::npos);
    EXPECT_NE(console().page(1).row_string(3).find("  Retry: 5"), std::string::npos) << "at column 5, inside the frame";
    EXPECT_NE(console().page(1).row_string(5).find("Attempting to"), std::string::npos);
    expire();
    sync_check();
    EXPECT_NE(console().page(1).row_string(3).find("  Retry: 6"), std::string::npos);
    EXPECT_EQ(g_client.link_state, LINK_SCREEN) << "the server has the session and no restart is wanted";
    // Progress: the screen and the cell come back.
    sync_reset();
    EXPECT_EQ(g_client.link_state, LINK_OK);
    EXPECT_EQ(console().current_page(), 0);
    EXPECT_EQ(corner(), "#");
    EXPECT_EQ(corner_attr(), console().cell_attr(ATTR_NORMAL));
    const std::string text = log();
    EXPECT_LT(text.find("<- oos_beg"), text.find("<- oos_max"));
    EXPECT_LT(text.find("<- oos_max"), text.find("<- oos_end"));
}

// Three outcomes of the same query: the session exists and a restart is wanted, the session is
// gone, or the session exists and no restart is wanted, in which case the linking screen stays.
TEST_F(LinkWatch, WhatTheStatusQueryAnswersDecides) {
    struct Case {
        const char* answer;
        int restart;
        int32_t link_after_screen;
        bool disconnected;
        const char* logged;
    } cases[] = {
        {"Y", 1, LINK_OK, false, "<- oos_rst"},
        {"N", 0, LINK_OK, true, "<- oos_abt"},
        {"Y", 0, LINK_SCREEN, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + std::to_string(c.restart));
        answer = c.answer;
        g_session.query_status = 1;
        g_session.session_restart = c.restart;
        // State and count are set as if four retries had passed, so a single expiry makes the
        // fifth and leads straight to the screen and the query.
        g_client.link_state = LINK_OOS;
        g_client.state = CS_SESSION;
        g_console.terminate_key = make_key(SC_ESC, 0x1B, 0);
        // The session-ended screen waits for the terminate key.
        keyb_set_source([](uint32_t& k) {
            // The source delivers the terminate key on every read and never runs dry, so the wait
            // of the session-ended screen is sure to finish.
            k = make_key(SC_ESC, 0x1B, 0);
            return true;
        });
        sync_timeouts_set(4);
        expire();
        sync_check();
        keyb_set_source(nullptr);
        EXPECT_EQ(g_client.link_state, c.link_after_screen);
        EXPECT_EQ(g_client.state == CS_AFTER_DISCONNECT, c.disconnected);
        if (c.disconnected) {
            EXPECT_EQ(g_session.disconnect_code, DISC_LINK_LOST);
            EXPECT_NE(console().page(1).row_string(0).find("[ Session Ended ]"), std::string::npos);
        }
        // The log grows over all rows, so a row can only check that its tag is present. Each tag
        // belongs to one row, which keeps an earlier row from passing for a later one.
        if (c.logged) {
            EXPECT_NE(log().find(c.logged), std::string::npos);
        }
        // The last row leaves the linking screen open and the count raised; the reset ends that
        // for whatever follows.
        sync_reset();
    }
}

TEST_F(LinkWatch, StatesAroundTheEpisodeAndOutOfRange) {
    // Each check moves the state by one step, so state 5 needs two checks to get back to LINK_OK
    // by way of 6.
    const std::pair<int32_t, int32_t> steps[] = {{LINK_OOS_START, LINK_OOS}, {5, 6}, {6, LINK_OK}};
    for (const auto& [from, to] : steps) {
        g_client.link_state = from;
        EXPECT_EQ(sync_check(), NS_NORMAL);
        EXPECT_EQ(g_client.link_state, to);
    }
    // Without the radio link a silent link is out of range, not out of sync.
    g_client.link_state = LINK_OOS;
    link_available_set([] { return false; });
    expire();
    EXPECT_EQ(sync_check(), NS_OUT_OF_RANGE);
    // Loss of range is not an episode: the link state returns to LINK_OK and oor_state keeps track
    // from here on.
    EXPECT_EQ(g_client.link_state, LINK_OK);
    g_client.oor_state = OOR_IN_RANGE;
    // Two steps lead from in range to waiting, and the marker is then "!" instead of "*".
    EXPECT_EQ(oor_step(), NS_OUT_OF_RANGE);
    EXPECT_EQ(oor_step(), NS_OUT_OF_RANGE);
    EXPECT_EQ(corner(), "!");
    EXPECT_EQ(g_client.oor_state, OOR_WAITING);
    link_available_set([] { return true; });
    // When the radio is back the result is still out of range; the state moves to a recheck first
    // and not directly to in range.
    EXPECT_EQ(oor_step(), NS_OUT_OF_RANGE);
    EXPECT_EQ(g_client.oor_state, OOR_RECHECK);
    // In unreliable mode no sync can go: nothing is watched.
    net_set_reliable(0);
    g_client.link_state = LINK_OK;
    expire();
    EXPECT_EQ(sync_check(), NS_NORMAL);
    // The count covers the whole test, so it also shows that the expiry without a radio link sent
    // no sync.
    EXPECT_EQ(syncs_sent(), 0);
}

// The rows add 16-bit words, fold the carry back in and invert. The first sums to 2DDF0, folds to
// DDF2 and inverts to 220D. An odd last byte counts as the high half of a word, F2 as F200; no
// bytes at all give FFFF.
TEST(Ping, ChecksumAndEchoPackets) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint16_t sum;
    } cases[] = {
        {{0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}, 0x220D},   // the worked example of RFC 1071
        {{0x00, 0x01, 0xF2}, static_cast<uint16_t>(~(0x0001 + 0xF200))},
        {{}, 0xFFFF},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0x0000},
    };
    for (const Case& c : cases) EXPECT_EQ(icmp_checksum(c.bytes.data(), c.bytes.size()), c.sum);
    const std::vector<uint8_t> req = icmp_echo_request(0x1234, 0x0005, 0xCAFEBABE);
    ASSERT_EQ(req.size(), ICMP_ECHO_SIZE);
    EXPECT_EQ(req[0], 8);
    EXPECT_EQ(req[1], 0);
    EXPECT_EQ(icmp_checksum(req.data(), req.size()), 0) << "a packet with its checksum sums to zero";
    // The filler rises by one per byte: from 0x20 at offset 13 to 0x3F at offset 44, 31 places
    // further on.
    EXPECT_EQ(req[13], 0x20);
    EXPECT_EQ(req[44], 0x3F);
    // A reply behind a 20-byte IPv4 header, and one as the datagram socket gives it.
    std::vector<uint8_t> raw(20, 0);
    // 0x45 means IP version 4 and a header of 5 words of 4 bytes, so the ICMP part begins at
    // offset 20. Byte 20 is then set to 0, the type of an echo reply.
    raw[0] = 0x45;
    raw.insert(raw.end(), req.begin(), req.end());
    raw[20] = 0;
    IcmpReply r;
    ASSERT_TRUE(icmp_parse_reply(raw.data(), raw.size(), true, &r));
    EXPECT_EQ(r.type, 0);
    EXPECT_EQ(r.id, 0x1234);
    EXPECT_EQ(r.seq, 5);
    EXPECT_EQ(r.sent, 0xCAFEBABEu);
    // Without an IP header in front, the type is read from the first byte. The request is passed
    // in unchanged, so its type 8 comes back.
    ASSERT_TRUE(icmp_parse_reply(req.data(), req.size(), false, &r));
    EXPECT_EQ(r.type, 8);
    // Of 30 bytes, 20 belong to the IP header, and the 10 left are too few for the reply's fields.
    EXPECT_FALSE(icmp_parse_reply(raw.data(), 30, true, &r)) << "cut short";
    // A length of 1 word claims a 4-byte header, which would put the ICMP part inside the IP
    // header.
    raw[0] = 0x41;
    EXPECT_FALSE(icmp_parse_reply(raw.data(), raw.size(), true, &r)) << "a header shorter than 20 bytes";
}

}  // namespace
