// Host services driven by a session script of the stand-in server, the echo test, and a long
// run over a lossy link across the 16-bit wrap.
#include <chrono>
#include <regex>

#include "fixture.h"

namespace {

std::string mac_of(const std::string& log) {
    const auto at = log.find("ether addr: ");
    std::string mac = log.substr(at + 12, 17);
    mac.erase(std::remove(mac.begin(), mac.end(), '-'), mac.end());
    return mac;
}

TEST_F(ClientSession, DeviceInformationGrowsWithTheServerBuild) {
    const std::string blanks15(15, ' ');
    struct Case {
        int build;
        std::string tail;
    } cases[] = {
        {128, ""},
        {129, "00000000000000~0~" + blanks15 + "~"},
        {133, "00000000000000~0~" + blanks15 + "~1~"},
        {137, "00000000000000~0~" + blanks15 + "~2~01~0~"},
    };
    const QString path = script("19~\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build);
        qv::test::SimServer server;
        KvrClient client;
        serve_case(server, client, {QStringLiteral("--build"), QString::number(c.build), QStringLiteral("--session-script"), path}, "");
        client.start({"/h:25", "/w:132"});
        connect_from_menu(client);
        std::string reply;
        for (int i = 0; i < 100 && reply.empty(); ++i) {
            client.wait_screen("\x01never", 50);
            for (const QStringList& l : server.journal(QStringLiteral("DELIVER")))
                if (l.size() > 2 && l.at(2).mid(6, 4) == QLatin1String("~19~")) reply = l.at(2).toStdString();
        }
        // 132 columns travel as "E8" (132 + 100 in hexadecimal).
        const std::string expected = "~000~KVRWIN32  ~25~E8~12~01~0126~0000~000~" + mac_of(client.log()) +
                                     "~640~6007~1~" + c.tail;
        ASSERT_GE(reply.size(), 9u);
        EXPECT_EQ(reply.substr(0, 2), "SB");
        EXPECT_EQ(reply.substr(9), expected);
        client.keys("9\r");
        EXPECT_EQ(client.wait_exit(), 0);
    }
}

// Settings the stand-in server pushes: texts in Windows-1252 ("€" is the byte 0x80), and values
// the client's keys cannot hold refused with a devconfig line while the others go in.
TEST_F(ClientSession, PushedSettingsArriveInTheCodePageAndHostileValuesAreRefused) {
    serve({QStringLiteral("--push-settings")}, "tx_limit=8\nsync_timeout=3\n");
    const std::string long_id(300, 'D');
    sim.writeFile(QStringLiteral("settings.xml"),
                  QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings><scope level=\"global\" value=\"\">") +
                      "<setting id=\"137\" enabled=\"true\" updated=\"20260101000001\">Dock \xE2\x82\xAC 7</setting>"
                      "<setting id=\"10\" enabled=\"true\" updated=\"20260101000001\">4294967297</setting>"
                      "<setting id=\"14\" enabled=\"true\" updated=\"20260101000001\">99999999999999999999</setting>"
                      "<setting id=\"11\" enabled=\"true\" updated=\"20260101000001\">2147483647</setting>"
                      "<setting id=\"123\" enabled=\"true\" updated=\"20260101000001\">" +
                      QByteArray::fromStdString(long_id) +
                      "</setting>"
                      "<setting id=\"20\" enabled=\"true\" updated=\"20260101000002\">1800</setting>"
                      "</scope></settings>");
    kvr.start({});
    connect_from_menu(kvr);
    // The push, the client's restart and its new connection, which the server finds current.
    ASSERT_TRUE(wait_until([&] { return sim.journal(QStringLiteral("PUSH")).size() >= 2; }, 20000))
        << sim.journalBytes().right(3000).constData();
    const std::string ini = kvr.read_file("quorvant.ini");
    EXPECT_NE(ini.find("device_name=Dock \x80 7\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("stats_timeout=1800\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("tx_limit=8\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("sync_timeout=3\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("max_log_size"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("device_id"), std::string::npos) << ini;
    EXPECT_NE(ini.find("config_updated=20260101000002"), std::string::npos) << ini;
    const std::string dc = kvr.read_file("devconfig.log");
    for (const char* line : {"INI parameter 010 refused: tx_limit=4294967297 is not within 4 to 16.",
                             "INI parameter 014 refused: sync_timeout=99999999999999999999 is not within 0 to 65535.",
                             "INI parameter 011 refused: max_log_size=2147483647 is not within 0 to 1048576.",
                             "INI parameter 123 refused: device_id of 300 characters, at most 69."})
        EXPECT_NE(dc.find(line), std::string::npos) << line << "\n" << dc;
    ASSERT_TRUE(kvr.wait_screen("QUORVANTIS SIMULATED HOST")) << kvr.screen();
    EXPECT_NE(kvr.log().find("] tx_limit=8\r\n"), std::string::npos);
    EXPECT_NE(kvr.log().find("] sync_timeout=3\r\n"), std::string::npos);
    kvr.keys("9\r");
    EXPECT_EQ(kvr.wait_exit(), 0);
}

TEST_F(ClientSession, ServicesAnswerAsTheServerExpects) {
    // Once: the session the transfer opens runs no script, or it would transfer again while
    // the test types its way out.
    const QString path = script(
        "once\n"
        "13~\n26~\n49~\n"
        "20~0000~000~0~1~\n"
        "25~9~\n"
        "27~000~\n"
        "29~0~0~15~echo hi>ran.txt\n"
        "29~0~0~14~[broadcast]abc\n"
        "41~01~00000000000000~011~137SCANNER7\n"
        "wait 700\n"
        "42~X~0!bad~ABCDE~\n"
        "42~X~00007~ABCDE~\n");
    serve({QStringLiteral("--build"), QStringLiteral("137"), QStringLiteral("--session-script"), path},
          "return_service=1\n");
    kvr.start({});
    connect_from_menu(kvr);
    ASSERT_TRUE(kvr.wait_log("client disconnect, code=200")) << kvr.log();
    // The server may take the last replies after the client has logged its disconnect.
    ASSERT_EQ(wait_replies(41, 1).size(), 1u);
    // Unknown services: the first ten characters with "U".
    for (const char* no : {"13", "26", "49"}) {
        bool found = false;
        for (const auto& r : replies())
            found = found || (r[1] == 'U' && r.size() == 10 && r.compare(7, 2, no) == 0);
        EXPECT_TRUE(found) << no;
    }
    EXPECT_NE(kvr.log().find("dual_sessions=1"), std::string::npos);
    EXPECT_EQ(reply_to(25).substr(9), "~132~");
    EXPECT_NE(kvr.log().find("e=132, unknown command, cmd=9"), std::string::npos);
    EXPECT_EQ(reply_to(27).substr(9), "~131~");
    EXPECT_NE(kvr.log().find("e=131, len==0"), std::string::npos);
    EXPECT_EQ(kvr.read_file("ran.txt"), "hi\n") << "the command line ran";
    EXPECT_NE(kvr.log().find("Skipping DOS Exec command"), std::string::npos);
    EXPECT_EQ(reply_to(29).substr(9), "~00~");
    EXPECT_EQ(reply_to(41).substr(9), "~00~");
    EXPECT_NE(kvr.read_file("quorvant.ini").find("device_name=SCANNER7"), std::string::npos);
    // A session id that is no id is ignored; the good one is taken and kept for the reconnect.
    EXPECT_NE(kvr.log().find("session transfer ignored"), std::string::npos);
    EXPECT_TRUE(kvr.wait_screen("Transfer Session"));
    ASSERT_TRUE(kvr.wait_log("session: 00002"));
    bool transferred = false;
    for (const auto& r : requests()) transferred = transferred || r.rfind("A0~00007~", 0) == 0;
    EXPECT_TRUE(transferred) << "the transferred id is asked for";
    kvr.keys("9\r");
    EXPECT_EQ(kvr.wait_exit(), 0);
}

TEST_F(ClientSession, EchoTestOfLargestPacketsLogsItsRoundTrips) {
    serve({}, "[echotest]\necho_count=20\necho_size=450\necho_txrate=20\necho_txlimit=8\n");
    kvr.start({"/e"});
    ASSERT_TRUE(kvr.wait_log("--- echo test end ---", 15000)) << kvr.log();
    EXPECT_TRUE(kvr.wait_screen("[ Echo Test ]"));
    const std::string log = kvr.log();
    EXPECT_NE(log.find("size=450, cnt=20, rate=20, lmt=8"), std::string::npos);
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(rta=\d+, rt1=\d+, rt2=\d+, rt3=\d+)")));
    int packets = 0;
    for (const auto& t : delivered()) {
        if (t.rfind("AT~", 0) != 0) continue;
        ++packets;
        EXPECT_EQ(t.size(), 467u);
    }
    EXPECT_EQ(packets, 20);
    kvr.keys(" ");
    kvr.keys("9\r");
    EXPECT_EQ(kvr.wait_exit(), 0);
}

// A shorter form of the long run (scripts/soak runs 70,000 packets each way): every message once
// and in order both ways, over a tenth of the datagrams lost, duplicates and reordering, with the
// server's numbers crossing 0xFFFF, for several loss patterns. A hole the server's answer to a
// sync was lost for must not stall the run.
TEST_F(ClientSession, LossyLinkAcrossTheWrapDeliversEverythingOnceInOrder) {
    const int count = 1000;
    for (const char* seed : {"11", "23", "37"}) {
        SCOPED_TRACE(seed);
        qv::test::SimServer server;
        KvrClient client;
        serve_case(server, client,
                   {QStringLiteral("--loss"), QStringLiteral("10"), QStringLiteral("--dup"), QStringLiteral("1"),
                    QStringLiteral("--reorder"), QStringLiteral("1"), QStringLiteral("--seed"), QLatin1String(seed),
                    QStringLiteral("--first-sq"), QStringLiteral("0xFFF0"), QStringLiteral("--sync-ms"), QStringLiteral("20")},
                   "debug_service=1\nmax_log_size=20000\n[echotest]\necho_count=" + std::to_string(count) +
                       "\necho_size=1\necho_txrate=20\necho_txlimit=16\n");
        const auto start = std::chrono::steady_clock::now();
        client.start({"/e"});
        ASSERT_TRUE(client.wait_log("--- echo test end ---", 90000))
            << client.log().substr(client.log().size() > 3000 ? client.log().size() - 3000 : 0)
            << server.journalBytes().right(6000).toStdString();
        const auto secs = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(secs, 60) << "a stalled hole";
        std::vector<int> up, down;
        for (const QStringList& l : server.journal(QStringLiteral("DELIVER")))
            if (l.size() > 2 && l.at(2).startsWith(QLatin1String("AT~"))) up.push_back(l.at(2).mid(3).split(QLatin1Char('~')).at(0).toInt());
        const std::string log = client.log();
        const std::regex echo(R"(svcreq=\|SA~\d{3}~34~(\d+)~)");
        for (auto it = std::sregex_iterator(log.begin(), log.end(), echo); it != std::sregex_iterator(); ++it)
            down.push_back(std::stoi((*it)[1]));
        std::vector<int> expected(count);
        for (int i = 0; i < count; ++i) expected[static_cast<size_t>(i)] = i + 1;
        EXPECT_EQ(up, expected);
        EXPECT_EQ(down, expected);
        EXPECT_EQ(log.find("e=141,"), std::string::npos);
        int lost = 0;
        for (const QStringList& l : server.journal(QStringLiteral("SESSION"))) lost += l.size() > 3 && l.at(3) == QLatin1String("lost");
        EXPECT_GT(lost, count / 10) << "the link did lose datagrams";
        client.keys(" ");
        client.keys("9\r");
        EXPECT_EQ(client.wait_exit(), 0);
    }
}

}  // namespace
