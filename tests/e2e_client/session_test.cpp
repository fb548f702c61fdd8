// The console client against the stand-in server: the connect handshake on screen and on the
// wire, typed keys and the host's screens, the ends of a session, connect failures, switching
// sessions, and the session monitor's requests.
#include <QDir>
#include <QFile>
#include <QUdpSocket>

#include <regex>

#include "fixture.h"

namespace {

// A value the client logged as "<key><value>", up to the line end.
std::string logged(const std::string& log, const std::string& key) {
    // Takes the first match, so after a reconnect it still gives the value of the first connect. A
    // missing key gives an empty string. With no '\r' after the value, the count passed to substr
    // is cut to the end of the log.
    const auto at = log.find(key);
    if (at == std::string::npos) return {};
    const auto start = at + key.size();
    return log.substr(start, log.find('\r', start) - start);
}

std::string pad(const std::string& s, std::size_t n) { return s + std::string(n > s.size() ? n - s.size() : 0, ' '); }

// A UDP port of the loopback address that nobody holds now.
quint16 free_udp_port() {
    QUdpSocket s;
    return s.bind(QHostAddress::LocalHost, 0) ? s.localPort() : 0;
}

TEST_F(ClientSession, ConnectShowsTheHandshakeThenTheHostAndKeysReachIt) {
    serve({}, "debug_service=1\n");
    kvr.start({});
    connect_from_menu(kvr);
    const std::string port = std::to_string(sim.port());
    // The zero leaves no time to wait: these lines must already have been shown when
    // connect_from_menu returns.
    for (const char* text : {"Quorvantis v12.1.0", "---------------------", "Host=127.0.0.1", "Connecting...",
                             "Register port...", "Client connected!"})
        EXPECT_TRUE(kvr.wait_screen(text, 0)) << text;
    EXPECT_TRUE(kvr.wait_screen("Port=" + port, 0));

    // The connect request, byte for byte, from what the client logged about itself.
    const std::string log = kvr.log();
    std::string mac = logged(log, "ether addr: ");
    // The log writes the address with dashes and the request carries it without: 17 characters
    // become 12.
    mac.erase(std::remove(mac.begin(), mac.end(), '-'), mac.end());
    std::string crc = logged(log, "crc32=0x");
    // The request has the checksum in eight digits, so a shorter logged one gets leading zeros:
    // "1A2B3C" becomes "001A2B3C". The logged text must not be longer than eight characters, or
    // the unsigned count wraps.
    crc.insert(0, 8 - crc.size(), '0');
    // Both addresses fill 15 columns with blanks, and the session id 00000 stands in a first
    // connect, which names no session yet. Rejoins are told from it by their id, as in
    // "A0~00001~".
    const std::string a0 = "A0~00000~127.0.0.1      ~" + mac + "~" + crc + "~KVRWIN32  ~12~01~0126~6007~" +
                           pad(logged(log, "client ip="), 15) + "~";
    ASSERT_FALSE(requests().empty());
    EXPECT_EQ(requests()[0], a0);
    EXPECT_NE(kvr.read_file("session.ini").find("session_id=00001"), std::string::npos);

    kvr.keys("ab");
    // Waiting for the second key is enough, since the first must have arrived before it. Both are
    // asserted as found before they are compared: a missing "b" would leave its iterator at end()
    // and let the order check pass.
    const auto got = wait_delivered("AC~306200~");
    const auto a = std::find(got.begin(), got.end(), "AC~1E6100~ ~");
    const auto b = std::find(got.begin(), got.end(), "AC~306200~ ~");
    ASSERT_NE(a, got.end());
    ASSERT_NE(b, got.end());
    EXPECT_LT(a, b) << "keys arrive in the order they were typed";
    // The host shows each key where the cursor stands.
    EXPECT_TRUE(kvr.wait_log("~14~11~02~0001~a|"));
    // The position moves from 11 to 12, one place on from the first key.
    EXPECT_TRUE(kvr.wait_log("~14~12~02~0001~b|"));

    // Host service 16 mode 1 ends the session: back to the menu.
    kvr.forget_screen();
    // The two backspaces take back the "ab" typed above, so that the host reads just "8" at Enter.
    kvr.keys("\b\b8\r");
    EXPECT_TRUE(kvr.wait_log("client disconnect, code=100"));
    // The menu was also on screen before the connect; forgetting the screen before the keys makes
    // this wait see the new one.
    EXPECT_TRUE(kvr.wait_screen("1. Connect to Host"));
    // Mode 2 ends the client.
    connect_from_menu(kvr);
    kvr.keys("9\r");
    EXPECT_EQ(kvr.wait_exit(), 0);
    EXPECT_NE(kvr.log().find("client exit. code=100"), std::string::npos);
}

TEST_F(ClientSession, ConnectFailuresSayWhyAndReturnToTheMenu) {
    // Used by the last case, where the server replies from a port other than the one the client
    // wrote to. Zero would mean that none was found, hence the assertion.
    const quint16 other_port = free_udp_port();
    ASSERT_NE(other_port, 0);
    struct Case {
        const char* name;
        QStringList server;
        std::string ini;
        std::string keys;           // typed while the client waits
        const char* screen;
        std::string log;
    } cases[] = {
        {"no connect reply", {QStringLiteral("--silent")}, "", "", "Err: Host timeout!", "err: timeout waiting for connect"},
        {"no register reply", {QStringLiteral("--no-register")}, "", "", "Err: Host timeout!", "err: wait registration accept"},
        {"connect-exit key", {QStringLiteral("--silent")}, "always_connect=2\n", "\x1b", "1. Connect to Host",
         "client disconnect, code=180"},
        {"handler address that does not answer", {QStringLiteral("--reply-from"), QStringLiteral("127.0.0.2"),
          QStringLiteral("--handler"), QStringLiteral("127.0.0.9")}, "connect_reply_ip=127.0.0.2\n", "", "Err: Host timeout!",
         "err: wait registration accept"},
        // Nobody but the configured server answers a connect unless the settings name the address.
        {"connect reply from another address", {QStringLiteral("--reply-from"), QStringLiteral("127.0.0.2")}, "", "",
         "Err: Host timeout!", "err: connect reply from 127.0.0.2:"},
        // Nor from another port of the server's address (another program on the server's host).
        {"connect reply from another port", {QStringLiteral("--reply-port"), QString::number(other_port)}, "", "",
         "Err: Host timeout!", "err: connect reply from 127.0.0.1:" + std::to_string(other_port) + " refused, the server is 127.0.0.1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server and client for each case, so that no log, settings or session carries
        // over from the one before.
        qv::test::SimServer server;
        KvrClient client;
        serve_case(server, client, c.server, c.ini);
        client.start({});
        // With always_connect=2 the client connects without showing its menu first, so there is
        // nothing to choose.
        if (c.ini.find("always_connect=2") == std::string::npos) {
            ASSERT_TRUE(client.wait_screen("1. Connect to Host"));
            client.keys("1");
        }
        ASSERT_TRUE(client.wait_screen("Connecting..."));
        // The menu and its "0. Exit Application" may be left from before the connect; without this
        // the waits below could match the old screen.
        client.forget_screen();
        client.keys(c.keys);
        EXPECT_TRUE(client.wait_screen(c.screen)) << client.screen();
        client.keys(" ");                   // the error pause waits for a key
        EXPECT_TRUE(client.wait_log(c.log)) << client.log();
        ASSERT_TRUE(client.wait_screen("0. Exit Application"));
        client.keys("0");
        EXPECT_EQ(client.wait_exit(), 0);
    }
}

// A reply from the address or the port the settings name is taken, with the warning of its kind;
// use_orig_ip follows the address it came from.
TEST_F(ClientSession, ReplyFromTheNamedAddressOrPortIsTakenWithItsWarning) {
    const std::string other_port = std::to_string(free_udp_port());
    struct Case {
        QStringList server;
        std::string ini;
        const char* warning;
        const char* log;
    } cases[] = {
        {{QStringLiteral("--reply-from"), QStringLiteral("127.0.0.2")}, "connect_reply_ip=127.0.0.2\n",
         "warning: x-ip connect!", "orig ip=127.0.0.2"},
        {{QStringLiteral("--reply-from"), QStringLiteral("127.0.0.2"), QStringLiteral("--handler"), QStringLiteral("127.0.0.9")},
         "use_orig_ip=1\nconnect_reply_ip=127.0.0.2\n", "warning: x-ip connect!", "reg_ip=127.0.0.2"},
        {{QStringLiteral("--reply-port"), QString::fromStdString(other_port)}, "connect_reply_port=" + other_port + "\n",
         "warning: x-port connect!", "orig ip=127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        qv::test::SimServer server;
        KvrClient client;
        serve_case(server, client, c.server, c.ini);
        client.start({});
        connect_from_menu(client);
        EXPECT_NE(client.log().find(c.warning), std::string::npos) << client.log();
        EXPECT_NE(client.log().find(c.log), std::string::npos) << client.log();
        EXPECT_EQ(client.log().find("err: connect reply from"), std::string::npos);
        client.keys("9\r");
        EXPECT_EQ(client.wait_exit(), 0);
    }
}

TEST_F(ClientSession, AlwaysConnectReconnectsAndAutoConnectWorksOnce) {
    serve({}, "always_connect=2\n");
    kvr.start({});
    ASSERT_TRUE(kvr.wait_screen("QUORVANTIS SIMULATED HOST")) << "no menu first";
    // Without this the wait after the disconnect would be met by the first connection's screen.
    kvr.forget_screen();
    kvr.keys("8\r");
    ASSERT_TRUE(kvr.wait_log("client disconnect, code=100"));
    ASSERT_TRUE(kvr.wait_screen("QUORVANTIS SIMULATED HOST")) << "connected again";
    int connects = 0;
    for (const auto& r : requests()) connects += r.rfind("A0~", 0) == 0;
    EXPECT_EQ(connects, 2);
    kvr.keys("9\r");
    EXPECT_EQ(kvr.wait_exit(), 0);

    KvrClient once;
    ini(once, "auto_connect=1\n");
    once.start({});
    ASSERT_TRUE(once.wait_screen("QUORVANTIS SIMULATED HOST"));
    // Read while the client is still connected: the setting is turned off once it is used, not at
    // exit, so a later start would not connect by itself.
    EXPECT_NE(once.read_file("quorvant.ini").find("auto_connect=0"), std::string::npos);
    once.keys("9\r");
    EXPECT_EQ(once.wait_exit(), 0);
}

// The parameter is the build number the server reports, which decides how the client returns to
// its first session.
class SwitchSession : public ClientSession, public ::testing::WithParamInterface<int> {};

TEST_P(SwitchSession, SecondSessionAndBackWithFastReattachFromBuild134) {
    const int build = GetParam();
    QTemporaryDir scriptDir;
    const QString script = scriptDir.filePath(QStringLiteral("dual.txt"));
    {
        // The inner block closes the file, and so writes it out, before the server is started with
        // it. The directory is removed when scriptDir goes out of scope, so it is declared for the
        // whole test.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# dual sessions on\n20~0000~000~0~1~\n");
    }
    serve({QStringLiteral("--build"), QString::number(build), QStringLiteral("--session-script"), script}, "session_key=3F0000\n");
    kvr.start({});
    connect_from_menu(kvr);
    // The session key is pressed only after the host's script line has turned dual sessions on.
    ASSERT_TRUE(kvr.wait_log("dual_sessions=1"));
    kvr.keys("\x1b[15~");       // F5, the session key here
    ASSERT_TRUE(kvr.wait_log("client disconnect, code=160"));
    ASSERT_TRUE(kvr.wait_log("session: 00002")) << kvr.log();
    // The first session's line is still in the log, so a wait for one occurrence would return at
    // once; the second comes from session 00002.
    ASSERT_TRUE(kvr.wait_log_count("dual_sessions=1", 2)) << "the second session's host is up";
    kvr.keys("\x1b[15~");
    if (build >= 134) {
        ASSERT_TRUE(kvr.wait_log("fast session restart=00001")) << kvr.log();
        // The doubled backslash makes this the four characters \x00, the written form of the
        // closing zero byte, and not the byte itself.
        EXPECT_TRUE(has(requests(), "A8~05~00001~\\x00")) << "the session was asked for first";
        bool reattached = false;
        for (const QStringList& l : sim.journal(QStringLiteral("SESSION")))
            reattached = reattached || (l.size() > 3 && l.at(1) == QLatin1String("00001") && l.at(3) == QLatin1String("reattach"));
        EXPECT_TRUE(reattached);
        // The re-attached session renegotiates: the host paints its screen again (the journal line
        // follows the restart, so it is waited for).
        EXPECT_TRUE(has(wait_delivered("AH~13~[renegotiate]~"), "AH~13~[renegotiate]~"));
    } else {
        ASSERT_TRUE(kvr.wait_log_count("session: 00001", 2)) << kvr.log();
        EXPECT_EQ(kvr.log().find("fast session restart"), std::string::npos);
        int rejoins = 0;
        // The very first connect asks for 00000, so only the return to the first session counts
        // here.
        for (const auto& r : requests()) rejoins += r.rfind("A0~00001~", 0) == 0;
        EXPECT_EQ(rejoins, 1);
    }
    kvr.keys("9\r");
    EXPECT_EQ(kvr.wait_exit(), 0);
}

// One build on each side of the limit: 131 returns by a full connect, 134 by the status query and
// the fast restart.
INSTANTIATE_TEST_SUITE_P(Builds, SwitchSession, ::testing::Values(131, 134));

TEST_F(ClientSession, StatusQueryAnsweredNoMeansConnectingAgain) {
    QTemporaryDir scriptDir;
    const QString script = scriptDir.filePath(QStringLiteral("dual.txt"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("20~0000~000~0~1~\n");
    }
    // Build 134 makes the client ask for the old session first, but with --session-gone it must
    // fall back to the full connect that build 131 uses.
    serve({QStringLiteral("--build"), QStringLiteral("134"), QStringLiteral("--session-gone"),
           QStringLiteral("--session-script"), script}, "session_key=3F0000\n");
    kvr.start({});
    connect_from_menu(kvr);
    ASSERT_TRUE(kvr.wait_log("dual_sessions=1"));
    kvr.keys("\x1b[15~");
    ASSERT_TRUE(kvr.wait_log("session: 00002"));
    ASSERT_TRUE(kvr.wait_log_count("dual_sessions=1", 2));
    kvr.keys("\x1b[15~");
    ASSERT_TRUE(kvr.wait_log_count("session: 00001", 2)) << kvr.log();
    EXPECT_EQ(kvr.log().find("fast session restart"), std::string::npos);
    int queries = 0;
    // Each equal request adds one, so a query repeated after the refusal would make the count 2.
    for (const auto& r : requests()) queries += r == "A8~05~00001~\\x00";
    EXPECT_EQ(queries, 1) << "an answer \"N\" is final";
    kvr.keys("9\r");
    EXPECT_EQ(kvr.wait_exit(), 0);
}

TEST_F(ClientSession, MonitorAcquireAndShareSendTheirRequests) {
    serve({});
    kvr.start({});
    connect_from_menu(kvr);

    // The administrator's monitor: it asks to see session 00001 and shows what the host sends.
    KvrClient monitor;
    ini(monitor, "");
    monitor.start({"/m", "/sid:00001"});
    ASSERT_TRUE(monitor.wait_log("monitor admin start"));
    ASSERT_TRUE(monitor.wait_screen("QUORVANTIS SIMULATED HOST")) << "the session's screen is mirrored";
    const std::string mlog = monitor.log();
    const std::string mport = logged(mlog, "client port=");
    char port5[8];
    // The request carries the port in five digits, so 4711 goes out as "04711"; the address beside
    // it is padded to 15 columns.
    std::snprintf(port5, sizeof port5, "%05d", std::atoi(mport.c_str()));
    const std::string expected = "A8~09~00001~" + pad(logged(mlog, "ip addr: "), 15) + "~" + port5 + "~\\x00";
    EXPECT_TRUE(wait_request(expected)) << expected;
    kvr.keys("1\r");            // the host opens its information box: the monitor sees it too
    EXPECT_TRUE(monitor.wait_screen("[ Information ]"));
    kvr.keys("\x1b");

    // Take over and share.
    KvrClient taker;
    ini(taker, "");
    taker.start({"/a", "/sid:00001"});
    ASSERT_TRUE(taker.wait_screen("QUORVANTIS SIMULATED HOST"));
    std::string mac = logged(taker.log(), "ether addr: ");
    mac.erase(std::remove(mac.begin(), mac.end(), '-'), mac.end());
    EXPECT_TRUE(has(requests(), "A8~0D~00001~" + mac + "~\\x00"));
    int rejoins = 0;
    // The first client asked for 00000 when it connected, so the one match is the taker's connect.
    for (const auto& r : requests()) rejoins += r.rfind("A0~00001~", 0) == 0;
    EXPECT_EQ(rejoins, 1) << "the next connect takes the session over";

    KvrClient sharer;
    ini(sharer, "");
    sharer.start({"/s", "/sid:00001"});
    ASSERT_TRUE(sharer.wait_screen("QUORVANTIS SIMULATED HOST"));
    // The sharer is expected to send the same MAC as the taker, whose log it was read from. Its
    // request names session 00001, yet it runs in a session of its own, 00002.
    EXPECT_TRUE(has(requests(), "A8~10~00001~" + mac + "~\\x00"));
    EXPECT_TRUE(sharer.wait_log("session: 00002"));

    // The host ends the client of the shared session; the monitor is told the session ended.
    taker.keys("9\r");
    EXPECT_EQ(taker.wait_exit(), 0);
    // Only the taker gets a key. The sharer and the monitor must end by themselves once the
    // session they follow is over.
    EXPECT_EQ(sharer.wait_exit(), 0) << "a shared session ends with its host";
    EXPECT_EQ(monitor.wait_exit(), 0);
    EXPECT_NE(monitor.log().find("client exit. code=100"), std::string::npos);
}

}  // namespace
