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
