// A link that falls silent (the stand-in server's --mute-after): the sync, the blinking marker,
// the "[ Linking ]" screen with its retries and status queries, the end of a session the server
// no longer knows, a restart, and the screen restored when traffic comes back.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "fixture.h"

namespace {

class SilentLink : public ClientSession {
protected:
    // Muted after the session's sixth datagram from the client: keys typed until it happens.
    void serve_muted(int mute_ms, const QStringList& more, const std::string& ini_extra) {
        serve(QStringList{QStringLiteral("--mute-after"), QStringLiteral("6"), QStringLiteral("--mute-ms"),
                          QString::number(mute_ms)} + more,
              "sync_timeout=1\nsync_max_timeouts=5\nquery_status=1\n" + ini_extra);
        kvr.start({});
        connect_from_menu(kvr);
        for (int i = 0; i < 10 && !muted(); ++i) {
            kvr.keys("7");
            kvr.wait_screen("\x01never", 200);
        }
        ASSERT_TRUE(muted()) << sim.journalBytes().right(2000).toStdString();
    }
    bool muted() const {
        for (const QStringList& l : sim.journal(QStringLiteral("SESSION")))
            if (l.size() > 2 && l.at(2) == QLatin1String("mute")) return true;
        return false;
    }
    int status_queries() const {
        int n = 0;
        for (const auto& r : requests()) n += r.rfind("A8~05~00001~", 0) == 0;
        return n;
    }
    // The top-right cell of the terminal.
    std::string corner() const {
        const std::string s = kvr.screen();
        const std::string first = s.substr(0, s.find('\n'));
        return first.size() >= 80 ? first.substr(79) : std::string();
    }
    bool wait_corner(const std::string& want, int ms = 3000) {
        for (int waited = 0; waited < ms; waited += 50) {
            if (corner() == want) return true;
            kvr.wait_screen("\x01never", 50);
        }
        return false;
    }
    bool wait_queries(int count, int ms = 3000) {
        for (int waited = 0; waited < ms; waited += 50) {
            if (status_queries() >= count) return true;
            kvr.wait_screen("\x01never", 50);
        }
        return false;
    }
};

TEST_F(SilentLink, SessionTheServerNoLongerKnowsEndsWithCode120) {
    serve_muted(60000, {QStringLiteral("--session-gone")}, "");
    ASSERT_TRUE(kvr.wait_log("<- oos_beg", 8000)) << kvr.log();
    EXPECT_TRUE(wait_corner("*")) << kvr.screen();
    ASSERT_TRUE(kvr.wait_screen("[ Linking ]", 10000)) << kvr.screen();
    EXPECT_TRUE(kvr.wait_screen("Retry: 5"));
    ASSERT_TRUE(kvr.wait_screen("[ Session Ended ]")) << kvr.screen();
    EXPECT_TRUE(kvr.wait_screen("Unable to"));
    EXPECT_TRUE(wait_queries(1));
    kvr.forget_screen();    // the menu shown before the session counts no more
    kvr.keys("\x1b");
    ASSERT_TRUE(kvr.wait_log("client disconnect, code=120")) << kvr.log();
    EXPECT_TRUE(kvr.wait_screen("1. Connect to Host"));
    const std::string log = kvr.log();
    // One sync at the first expiry, then the marker: the first "y)" trace needs debug_proto 8,
    // the log lines come in this order.
    EXPECT_LT(log.find("<- oos_beg"), log.find("<- oos_max"));
    EXPECT_LT(log.find("<- oos_max"), log.find("<- oos_abt"));
    kvr.keys("0");
    EXPECT_EQ(kvr.wait_exit(), 0);
}

// A link that dies while a host dialog waits for the user: "[ Session Ended ]", Escape, and the
// client is back at its main menu as if no dialog had been open.
TEST_F(ClientSession, SessionThatEndsUnderAHostDialogLeavesItForTheMainMenu) {
    const struct {
        const char* what;
        QByteArray script;
        const char* shown;
    } cases[] = {
        {"host menu (23)", "menu frame Fruit~Apple,Banana,Cherry\n", "Banana"},
        // Replies to 24 before the box: with the registration at least three datagrams.
        {"information box (27)", "24~01~\n24~01~\n27~020~The host says hello.\n", "The host says hello."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qv::test::SimServer server;
        KvrClient client;
        // Silent from the client's third datagram on (the registration, perhaps a sync, the
        // replies), when the dialog's requests have gone out; asked about the session, the
        // server no longer knows it.
        serve_case(server, client,
                   {QStringLiteral("--session-script"), script(c.script), QStringLiteral("--mute-after"),
                    QStringLiteral("3"), QStringLiteral("--mute-ms"), QStringLiteral("60000"),
                    QStringLiteral("--session-gone")},
                   "sync_timeout=1\nsync_max_timeouts=5\nquery_status=1\n");
        client.start({});
        connect_from_menu(client, c.shown);
        ASSERT_TRUE(client.wait_screen("[ Session Ended ]", 15000)) << client.screen() << client.log();
        client.forget_screen();
        client.keys("\x1b");
        EXPECT_TRUE(client.wait_log("client disconnect, code=120")) << client.log();
        EXPECT_TRUE(client.wait_screen("1. Connect to Host")) << client.screen();
        // The menu's first rows can arrive before the rest of its redraw: let it finish.
        client.wait_screen("\x01never", 300);
        EXPECT_EQ(client.screen().find(c.shown), std::string::npos) << client.screen();
        client.keys("0");
        EXPECT_EQ(client.wait_exit(), 0);
    }
}

TEST_F(SilentLink, TrafficBackRestoresTheScreenAndTheCorner) {
    serve_muted(9500, {}, "");
    ASSERT_TRUE(kvr.wait_screen("[ Linking ]", 10000)) << kvr.screen();
    ASSERT_TRUE(kvr.wait_screen("Retry: 6", 4000)) << kvr.screen();
    EXPECT_TRUE(wait_queries(2)) << "each retry asks the server";
    ASSERT_TRUE(kvr.wait_log("<- oos_end", 8000)) << kvr.log();
    ASSERT_TRUE(kvr.wait_screen("QUORVANTIS SIMULATED HOST"));
    kvr.wait_screen("\x01never", 300);
    EXPECT_EQ(kvr.screen().find("[ Linking ]"), std::string::npos) << kvr.screen();
    EXPECT_TRUE(wait_corner("")) << "the cell under the marker is back: " << kvr.screen();
    // The session goes on: the keys reach the host (after those typed before the silence).
    kvr.keys("\r");
    EXPECT_TRUE(kvr.wait_screen("Unknown choice: 7"));
    kvr.keys("9\r");
    EXPECT_EQ(kvr.wait_exit(), 0);
}

TEST_F(SilentLink, ServerThatStillHasTheSessionRestartsItWhenAsked) {
    serve_muted(60000, {}, "session_restart=1\n");
    ASSERT_TRUE(kvr.wait_log("<- oos_rst", 12000)) << kvr.log();
    EXPECT_TRUE(kvr.wait_screen("[ Linking ]", 1000));
    EXPECT_EQ(kvr.log().find("code=120"), std::string::npos);
    kvr.keys("9\r");
}

// The client's end of a session spoken by hand, datagram by datagram, to see exactly what the
// server answers.
class RawPeer {
public:
    RawPeer() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "bind";
    }
    ~RawPeer() { close(fd_); }
    void send(uint16_t port, uint8_t flags, uint16_t sq, uint16_t ob, const std::string& text = {}) {
        std::string d = {char(0xEE), char(flags), char(sq & 0xFF), char(sq >> 8), char(ob & 0xFF), char(ob >> 8)};
        d += text;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    struct In {
        uint8_t flags;
        uint16_t sq, ob;
        std::string text;
    };
    // What arrives within ms.
    std::vector<In> read(int ms) {
        std::vector<In> out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char buf[1500];
            const ssize_t n = recv(fd_, buf, sizeof buf, 0);
            if (n < 6) continue;
            const auto* b = reinterpret_cast<const uint8_t*>(buf);
            out.push_back({b[1], static_cast<uint16_t>(b[2] | b[3] << 8), static_cast<uint16_t>(b[4] | b[5] << 8),
                           std::string(buf + 6, static_cast<std::size_t>(n - 6))});
        }
        return out;
    }

private:
    int fd_ = socket(AF_INET, SOCK_DGRAM, 0);
};

// A client whose sync says it has sent packets the server lacks is answered every time: the
// answer (the server's numbers) is what makes the client send them again, so a lost answer must
// not leave the next sync unanswered (a session stalled for minutes at 10 % loss).
TEST_F(ClientSession, ServerAnswersEverySyncThatIsAheadOfIt) {
    // Long sync intervals: no sync of the server's own comes between ours.
    serve({QStringLiteral("--sync-ms"), QStringLiteral("5000")});
    RawPeer peer;
    peer.send(sim.port(), 2, 0, 0, "A0~00000~127.0.0.1      ~0000DEADBEEF~00000000~raw       ~12~01~0126~6007~127.0.0.1      ~");
    uint16_t handler = 0;
    for (const auto& in : peer.read(1000))
        if (in.text.rfind("A1~", 0) == 0 && in.text.size() > 30) handler = static_cast<uint16_t>(std::stoi(in.text.substr(25, 5)));
    ASSERT_NE(handler, 0) << "no connect reply";
    peer.send(handler, 2, 1, 0, "A3~00001~");
    uint16_t newest = 0;
    bool registered = false;
    for (const auto& in : peer.read(500)) {
        if (in.flags != 2) continue;
        registered = registered || in.text.rfind("A4~", 0) == 0;
        newest = in.sq;
    }
    ASSERT_TRUE(registered);
    // Everything acknowledged; the server takes our numbers.
    peer.send(handler, 1, 1, newest);
    peer.read(200);
    // Packets 2 and 3 never arrived: each of our syncs that says so gets the server's numbers.
    int answered = 0;
    for (int i = 0; i < 3; ++i) {
        peer.send(handler, 1, 3, newest);
        for (const auto& in : peer.read(300)) {
            if (in.flags == 2) newest = in.sq;
            if (in.flags == 1 && in.ob == 1) ++answered;
        }
    }
    EXPECT_EQ(answered, 3) << sim.journalBytes().right(3000).toStdString();
    // The packets the sync announced are then taken.
    peer.send(handler, 2, 2, newest, "AC~1E6100~ ~");
    peer.send(handler, 2, 3, newest, "AC~306200~ ~");
    for (int i = 0; i < 60 && delivered().size() < 2; ++i) peer.read(50);
    EXPECT_EQ(delivered(), (std::vector<std::string>{"AC~1E6100~ ~", "AC~306200~ ~"}))
        << sim.journalBytes().right(3000).toStdString();
}

}  // namespace
