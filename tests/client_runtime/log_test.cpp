/*
 * Drives the client's logs through their public calls and reads the resulting files back from the
 * folder that RuntimeDir makes current. Backup, size limit and session naming are set before
 * log_open, which picks the file and decides whether old text is kept, moved to quorlog.bak or
 * dropped. The text read back goes through lines_of and is compared by position, so many checks
 * depend on the fixed width of the stamp. Later tests cover the counters block, devconfig.log and
 * switches read from quorvant.ini.
 */
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "runtime_fixture.h"

namespace {

using KvrLog = RuntimeDir;

// Cuts the text at CR LF. A final CR LF adds no empty entry, so "a\r\nb\r\n" gives two lines and
// an empty file gives none, which lets the tests count entries with size().
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t e = text.find("\r\n", pos);
        // A last piece without CR LF is kept, so an unfinished line still shows up in the counts.
        if (e == std::string::npos) { out.push_back(text.substr(pos)); break; }
        out.push_back(text.substr(pos, e - pos));
        pos = e + 2;
    }
    return out;
}

// Six calls give five lines: mask 0x04 lets the gap text through and holds back the one sent with
// 0x01.
TEST_F(KvrLog, LineFormatAndKinds) {
    log_open(false);
    log_printf("plain %d\n", 1);
    log_printf("no line feed");
    log_error("bad %s\n", "thing");
    log_err_at(601, "send message\n");
    log_set_debug_mask(0x04);
    log_debug(0x04, "gap seen\n");
    log_debug(0x01, "sync dropped\n");
    std::string text = read("quorvant.log");
    auto lines = lines_of(text);
    ASSERT_EQ(lines.size(), 5u) << text;
    // The stamp takes 6+1+6+1+3+1 = 18 characters, so substr(18) starts at the kind tag and
    // substr(22), past "[i] ", at the message.
    const std::regex prefix(R"(^\d{6}-\d{6}\.\d{3}:\[[ide]\] )");
    for (const auto& l : lines) EXPECT_TRUE(std::regex_search(l, prefix)) << l;
    EXPECT_EQ(lines[0].substr(18), "[i] plain 1");
    EXPECT_EQ(lines[1].substr(18), "[i] no line feed");
    EXPECT_TRUE(std::regex_match(lines[2].substr(18), std::regex(R"(\[e\] log_test\.cpp\(\d+\), bad thing)")))
        << lines[2];
    EXPECT_TRUE(std::regex_match(lines[3].substr(18),
                                 std::regex(R"(\[e\] log_test\.cpp\(\d+\), e=601, send message)")))
        << lines[3];
    EXPECT_TRUE(std::regex_match(lines[4].substr(18), std::regex(R"(\[d\] log_test\.cpp\(\d+\), gap seen)")));
    // Every line ends with exactly one CR LF.
    EXPECT_EQ(text.find("\n\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\r\r"), std::string::npos);
}

TEST_F(KvrLog, ErrCodeIsReturnedAndLongTextCut) {
    log_open(false);
    EXPECT_EQ(log_err_at(205, "file size=%lu\n", 9000ul), 205);
    std::string big(3000, 'z');
    log_printf("%s", big.c_str());
    auto lines = lines_of(read("quorvant.log"));
    ASSERT_EQ(lines.size(), 2u);
    // 22 characters of stamp and kind tag, then the message cut from 3000 to 1023 characters.
    EXPECT_EQ(lines[1].size(), 22u + 1023u);
}

TEST_F(KvrLog, ModuleNameIsLowerCaseFileName) {
    EXPECT_EQ(log_module_name("/a/B/Config.CPP"), "config.cpp");
    EXPECT_EQ(log_module_name("x.cpp"), "x.cpp");
}

TEST_F(KvrLog, ResetAtTheSizeLimit) {
    for (bool backup : {false, true}) {
        SCOPED_TRACE(backup ? "backup_log 1" : "backup_log 0");
        log_close();
        std::filesystem::remove("quorvant.log");
        std::filesystem::remove("quorlog.bak");
        write("quorlog.bak", "older\r\n");
        log_set_backup(backup);
        log_set_limit(1024);                    // max_log_size 1
        log_open(false);
        // An entry is 22 + 100 + 2 = 124 bytes, so the loop ends after nine of them: eight make
        // 992 bytes, nine make 1116.
        std::string line(100, 'a');
        while (std::filesystem::file_size("quorvant.log") <= 1024u) log_printf("%s\n", line.c_str());
        const auto before = std::filesystem::file_size("quorvant.log");
        ASSERT_LT(before, 1024u + 130u);
        // The entry that passes the limit stays in the old file; the reset comes with this next
        // call, whose line is then alone in the new one.
        log_printf("after the limit\n");
        std::string now = read("quorvant.log");
        EXPECT_EQ(lines_of(now).size(), 1u) << now;
        EXPECT_NE(now.find("] after the limit\r\n"), std::string::npos);
        std::string bak = read("quorlog.bak");
        if (backup) {
            // The earlier backup text is replaced, and the marker carries no stamp: 1116 + 22 + 4
            // + 6 = 1148 bytes.
            EXPECT_EQ(bak.size(), before + std::string("--- reset log at size=") .size() +
                                      std::to_string(before).size() + std::string(" ---\r\n").size());
            EXPECT_NE(bak.find("--- reset log at size=" + std::to_string(before) + " ---\r\n"),
                      std::string::npos);
        } else {
            EXPECT_EQ(bak, "older\r\n");
        }
    }
}

TEST_F(KvrLog, ClearRotatesIntoTheBackup) {
    write("quorvant.log", "previous run\r\n");
    write("quorlog.bak", "oldest\r\n");
    log_set_backup(true);
    // Clearing moves the old file over quorlog.bak as it is, without the marker that a reset by
    // size adds, so "oldest" is lost.
    log_open(true);
    log_printf("new run\n");
    EXPECT_EQ(read("quorlog.bak"), "previous run\r\n");
    EXPECT_EQ(lines_of(read("quorvant.log")).size(), 1u);

    // Without backup_log, /c empties the log and keeps no copy.
    log_close();
    log_reset_naming();
    std::filesystem::remove("quorlog.bak");
    log_set_backup(false);
    log_open(true);
    EXPECT_EQ(read("quorvant.log"), "");
    EXPECT_FALSE(exists("quorlog.bak"));
}

TEST_F(KvrLog, AppendsWithoutClear) {
    write("quorvant.log", "kept\r\n");
    log_open(false);
    log_printf("more\n");
    EXPECT_EQ(read("quorvant.log").rfind("kept\r\n", 0), 0u);
}

TEST_F(KvrLog, SessionLogNames) {
    write("quorvant_001.log", "");
    write("quorvant_002.log", "");
    log_set_session_logs(true);
    log_open(false, "ignored_first.log");   // the first open chooses its own name
    EXPECT_EQ(log_file_name(), "quorvant_003.log");
    EXPECT_TRUE(exists("quorvant_003.log"));
    log_close();
    log_open(false, "instance7.log");       // a later open with a name changes it
    EXPECT_EQ(log_file_name(), "instance7.log");
}

TEST_F(KvrLog, OffWritesNothing) {
    log_set_off(true);
    // Even an open that clears must not create the file while the log is off.
    log_open(true);
    log_printf("x\n");
    EXPECT_FALSE(exists("quorvant.log"));
    // The switch outlives the test and TearDown does not touch it.
    log_set_off(false);
}

TEST_F(KvrLog, ConcurrentLinesStayWhole) {
    log_open(false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // The code repeats the thread number, 602 for thread 2, so a line mixed from two
            // threads fails even if its shape is right.
            for (int i = 0; i < 200; ++i) log_err_at(600 + t, "thread %d line %d\n", t, i);
        });
    for (auto& th : threads) th.join();
    auto lines = lines_of(read("quorvant.log"));
    // The limit of 1 << 20 from SetUp is far above 800 entries of about 70 bytes, so no reset
    // drops lines here.
    ASSERT_EQ(lines.size(), 800u);
    const std::regex whole(R"(^\d{6}-\d{6}\.\d{3}:\[e\] log_test\.cpp\(\d+\), e=60(\d), thread (\d) line \d+$)");
    for (const auto& l : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, whole)) << l;
        EXPECT_EQ(m[1], m[2]);
    }
}

TEST_F(KvrLog, StatsBlock) {
    log_open(false);
    g_net_stats = NetStats{};
    g_net_stats.snt = 5;
    g_net_stats.mxr = 3;
    stats_log();
    auto lines = lines_of(read("quorvant.log"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].substr(22), "--- stats ---");
    EXPECT_EQ(lines[1].substr(22), "snt=5, rcv=0, syn=0, ims=0");
    EXPECT_EQ(lines[3].substr(22), "rtx=0, txf=0, skf=0, mxr=3");
    EXPECT_TRUE(lines[4].substr(22).rfind("idl=0, evt=", 0) == 0);
    stats_clear();
    EXPECT_EQ(g_net_stats.snt, 0u);
}

TEST_F(KvrLog, DevconfigResetKeepsABackup) {
    // Ten bytes past the limit force a reset. The backup is made although SetUp turned
    // log_set_backup off, so that switch does not govern this log.
    std::string big(DEVCONFIG_LIMIT + 10, 'q');
    write("devconfig.log", big);
    write("devconfig.bak", "older");
    devconfig_open("devconfig.log");
    devconfig_log(0, "host_port=%d,[%d]\n", 1, 2);
    devconfig_close(false);
    std::string bak = read("devconfig.bak");
    EXPECT_EQ(bak.substr(0, big.size()), big);
    EXPECT_NE(bak.find("--- reset log at size=" + std::to_string(big.size()) + " ---\r\n"),
              std::string::npos);
    auto lines = lines_of(read("devconfig.log"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{6}-\d{6}\.\d{3}:\+{10} devconfig\.log \+{10})")));
    EXPECT_EQ(lines[1].substr(18), "[i] host_port=1,[2]");
}

}  // namespace

namespace {

// The log opens before the settings are loaded: its name and the /c backup follow the file.
TEST_F(KvrLog, OpeningFollowsTheSettingsFile) {
    // SetUp turned both switches off, so the numbered name and the backup below can come only from
    // this file.
    write("quorvant.ini", "[defaults]\r\nsession_logs=1\r\nbackup_log=1\r\n");
    write("quorvant_001.log", "previous run\r\n");
    log_open(true);
    log_printf("x\n");
    EXPECT_EQ(log_file_name(), "quorvant_002.log");
    write("quorvant.ini", "[defaults]\r\nbackup_log=1\r\n");
    log_close();
    // Lets the next open choose its name again; with session_logs gone from the file, that is
    // quorvant.log.
    log_reset_naming();
    write("quorvant.log", "old text\r\n");
    log_open(true);
    EXPECT_EQ(read("quorlog.bak"), "old text\r\n");
    EXPECT_EQ(read("quorvant.log"), "");
}

}  // namespace
