// A link that falls silent (the stand-in server's --mute-after): the sync, the blinking marker,
// the "[ Linking ]" screen with its retries and status queries, the end of a session the server
// no longer knows, a restart, and the screen restored when traffic comes back.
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

}  // namespace
