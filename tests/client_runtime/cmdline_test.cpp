#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "client.h"
#include "clientstate.h"
#include "config.h"
#include "event.h"
#include "keyb.h"
#include "keysend.h"
#include "tick.h"
#include "runtime_fixture.h"

namespace {

CommandLine parse(std::vector<const char*> args, ParseResult* result = nullptr) {
    args.insert(args.begin(), "kvrwin32");
    CommandLine cl;
    ParseResult r = parse_command_line(static_cast<int>(args.size()), args.data(), cl);
    if (result) *result = r;
    return cl;
}

struct ParseCase {
    std::vector<const char*> args;
    // expectations; -1 = not checked
    int acquire = -1, height = -1, width = -1, echo = -1, script = -1;
    int monitor = -1, monitor_port = -1, host_port = -1;
    const char* host_text = nullptr;
    const char* session = nullptr;
    const char* title = nullptr;
};

TEST(KvrCommandLine, SwitchesTable) {
    const ParseCase cases[] = {
        {{}, 0, 0, 0, 0, 0, 0, 0, 0, "", "", "Quorvantis/Win32"},
        {{"/a"}, 1},
        {{"/abc"}, 1},                          // leading letters decide
        {{"/A"}, 1},
        {{"/a", "/s"}, 2},                      // the later one wins
        {{"/s", "/a"}, 1},
        {{"-S"}, 2},
        {{"/sid:12345"}, 0, -1, -1, -1, -1, -1, -1, -1, nullptr, "12345"},
        {{"/sid=1234567890123"}, 0, -1, -1, -1, -1, -1, -1, -1, nullptr, "123456789"},
        {{"/h:3"}, -1, 25},
        {{"/h:51"}, -1, 25},
        {{"/h"}, -1, 25},                       // missing value
        {{"/h:4"}, -1, 4},
        {{"/h:50", "/w:150"}, -1, 50, 150},
        {{"/w:200"}, -1, 0, 80},
        {{"/w:9"}, -1, -1, 80},
        {{"/w:10"}, -1, -1, 10},
        {{"/h:30"}, -1, 30, 0},                 // width stays 0: the size comes from the INI file
        {{"/r", "/e"}, -1, -1, -1, 0, 1},       // echo ignored after the script switch
        {{"/e", "/r"}, -1, -1, -1, 1, 1},
        {{"/m"}, -1, -1, -1, -1, -1, 1, 0},
        {{"/m:3100"}, -1, -1, -1, -1, -1, 1, 3100},
        {{"-M=70000"}, -1, -1, -1, -1, -1, 1, 0},            // no port: not given
        {{"/hp:3006"}, -1, -1, -1, -1, -1, -1, -1, 3006},
        {{"/hp:08080"}, -1, -1, -1, -1, -1, -1, -1, 8080},    // decimal, never octal
        {{"-hp=65537"}, -1, -1, -1, -1, -1, -1, -1, 0},       // not wrapped into port 1
        {{"/hp:30x6"}, -1, -1, -1, -1, -1, -1, -1, 0},
        {{"-HA=10.0.0.5"}, -1, -1, -1, -1, -1, -1, -1, -1, "10.0.0.5"},
        {{"/ha:10.0.0.5"}, -1, -1, -1, -1, -1, -1, -1, -1, "10.0.0.5"},
        {{"/ha:010.000.000.005"}, -1, -1, -1, -1, -1, -1, -1, -1, "10.0.0.5"},
        {{"/t:My Title"}, -1, -1, -1, -1, -1, -1, -1, -1, nullptr, nullptr, "My Title"},
        {{"/t"}, -1, -1, -1, -1, -1, -1, -1, -1, nullptr, nullptr, "Quorvantis/Win32"},
        {{"plain", "x/a"}, 0},                  // not switches
    };
    for (const auto& c : cases) {
        std::string label;
        for (auto* a : c.args) label += std::string(a) + " ";
        SCOPED_TRACE(label);
        CommandLine cl = parse(c.args);
        if (c.acquire >= 0) { EXPECT_EQ(cl.acquire_mode, c.acquire); }
        if (c.height >= 0) { EXPECT_EQ(cl.height, c.height); }
        if (c.width >= 0) { EXPECT_EQ(cl.width, c.width); }
        if (c.echo >= 0) { EXPECT_EQ(cl.echo_test, c.echo == 1); }
        if (c.script >= 0) { EXPECT_EQ(cl.script, c.script == 1); }
        if (c.monitor >= 0) { EXPECT_EQ(cl.monitor_mode, c.monitor == 1); }
        if (c.monitor_port >= 0) { EXPECT_EQ(cl.monitor_port, c.monitor_port); }
        if (c.host_port >= 0) { EXPECT_EQ(cl.host_port, c.host_port); }
        if (c.host_text) { EXPECT_STREQ(cl.host_text, c.host_text); }
        if (c.session) { EXPECT_STREQ(cl.session_id, c.session); }
        if (c.title) { EXPECT_STREQ(cl.title, c.title); }
    }
}

TEST(KvrCommandLine, FlagsAndHostAddress) {
    CommandLine cl = parse({"/c", "/q", "-HA=10.0.0.5", "/hp:3006"});
    EXPECT_TRUE(cl.clear_log);
    EXPECT_TRUE(cl.logging_off);
    EXPECT_EQ(cl.host_addr, 0x0A000005u);
    EXPECT_STREQ(cl.port_text, "3006");

    EXPECT_EQ(parse({"/ha:nonsense"}).host_addr, 0xFFFFFFFFu);
    // Leading zeros are decimal: not 8.0.0.5 as an octal reading would make it.
    EXPECT_EQ(parse({"/ha:010.000.000.005"}).host_addr, 0x0A000005u);
    EXPECT_EQ(parse({"/ha:10.0.5"}).host_addr, 0xFFFFFFFFu);
    EXPECT_EQ(parse({}).host_addr, 0u);
    EXPECT_STREQ(parse({"/ha:0123456789012345678901"}).host_text, "0123456789012345678");
    std::string long_title(100, 'x');
    std::string arg = "/t:" + long_title;
    EXPECT_EQ(std::string(parse({arg.c_str()}).title), std::string(79, 'x'));
}

TEST(KvrCommandLine, HelpStopsReadingAndIsReported) {
    ParseResult r;
    CommandLine cl = parse({"/a", "/?", "/s"}, &r);
    EXPECT_EQ(r, ParseResult::Usage);
    EXPECT_EQ(cl.acquire_mode, 1);          // "/s" after "/?" was not read
    parse({"/a"}, &r);
    EXPECT_EQ(r, ParseResult::Run);
}

TEST(KvrCommandLine, UsageText) {
    std::string u = usage_text();
    EXPECT_EQ(u.rfind("QUORVANTIS v12.1.0(126)\n", 0), 0u);
    EXPECT_NE(u.find("         [/sid:sssss] [/h:nn] [/w:nn] [/t:<title>]\n\n/a = acquire session\n"),
              std::string::npos);
    EXPECT_NE(u.find("/t:<title> = window title\n/? = help \n"), std::string::npos);
}

// ---- step loop and exit codes ---------------------------------------------------------------

struct StepCase {
    const char* name;
    int start_rc;
    int raise;          // -1 none, else the outcome raised by the run step
    int stop_rc;
    int exit_code;
    int stops;          // how often stop ran
    bool relaunched;
    bool rebooted;
};

TEST(KvrExitCodes, StepLoopTable) {
    const StepCase cases[] = {
        {"normal", 0, -1, 0, 0, 1, false, false},
        {"start fails", 5, -1, 0, 1, 0, false, false},
        {"stop fails", 0, -1, 7, 2, 1, false, false},
        {"abort", 0, int(Outcome::Abort), 0, 0, 1, false, false},
        {"abort, stop fails", 0, int(Outcome::Abort), 3, 2, 1, false, false},
        {"restart", 0, int(Outcome::Restart), 0, 10, 1, true, false},
        {"restart, stop fails", 0, int(Outcome::Restart), 3, 2, 1, false, false},
        {"reboot", 0, int(Outcome::Reboot), 0, 20, 1, false, true},
        {"reboot, stop fails", 0, int(Outcome::Reboot), 3, 2, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int stops = 0;
        bool relaunched = false, rebooted = false, ran_after = false;
        ClientSteps s;
        s.start = [&] { return c.start_rc; };
        s.run = [&] {
            if (c.raise >= 0) {
                client_outcome(static_cast<Outcome>(c.raise));
                ran_after = true;     // never reached: the outcome leaves at once
            }
            return 0;
        };
        s.stop = [&] { ++stops; return c.stop_rc; };
        s.relaunch = [&] { relaunched = true; };
        s.reboot = [&] { rebooted = true; };
        EXPECT_EQ(run_client_steps(s), c.exit_code);
        EXPECT_EQ(stops, c.stops);
        EXPECT_EQ(relaunched, c.relaunched);
        EXPECT_EQ(rebooted, c.rebooted);
        EXPECT_FALSE(ran_after);
    }
}

TEST(KvrExitCodes, OutcomeFromDeepInsideEndsTheRun) {
    int depth_reached = 0;
    std::function<void(int)> dive = [&](int n) {
        depth_reached = n;
        if (n == 5) client_outcome(Outcome::Restart);
        dive(n + 1);
        depth_reached = -1;     // never runs
    };
    ClientSteps s;
    s.start = [] { return 0; };
    s.run = [&] { dive(0); return 0; };
    s.stop = [] { return 0; };
    EXPECT_EQ(run_client_steps(s), EXIT_RESTARTED);
    EXPECT_EQ(depth_reached, 5);
}

// ---- program folder -------------------------------------------------------------------------

using KvrFolder = RuntimeDir;

TEST_F(KvrFolder, ProgramFolderKeepsASubfolderAndLeavesOthers) {
    std::filesystem::create_directories("prog/sub");
    std::filesystem::create_directories("progx");
    const std::string prog = (std::filesystem::current_path() / "prog").string();

    std::filesystem::current_path("prog/sub");
    EXPECT_TRUE(enter_program_folder(prog.c_str()));
    EXPECT_EQ(std::filesystem::current_path().string(), prog + "/sub");

    // A sibling whose name merely begins like the program folder is not inside it.
    std::filesystem::current_path("../../progx");
    EXPECT_TRUE(enter_program_folder(prog.c_str()));
    EXPECT_EQ(std::filesystem::current_path().string(), prog);
}

TEST(KvrProgramFolder, IsTheExecutablesFolder) {
    std::string path = program_path();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(program_folder(), std::filesystem::path(path).parent_path().string());
}

// ---- console control events -----------------------------------------------------------------

class KvrCtrlEvents : public RuntimeDir {
protected:
    void SetUp() override {
        RuntimeDir::SetUp();
        mbx_init();
        event_create();
        ASSERT_EQ(mbx_create(&g_client.key_mbx), 0);
    }
    void TearDown() override {
        mbx_delete(g_client.key_mbx);
        RuntimeDir::TearDown();
    }
};

TEST_F(KvrCtrlEvents, CtrlCWithoutSessionPostsTheKey) {
    g_client.state = CS_MAIN_MENU;
    EXPECT_TRUE(console_ctrl_handler(CtrlEvent::CtrlC));
    ASSERT_EQ(mbx_count(g_client.key_mbx), 1);
    MbxMessage* m = nullptr;
    int32_t len = 0;
    Mbx_Get_Msg(MBX_TAKE, g_client.key_mbx, &m, &len);
    ASSERT_EQ(len, 4);
    uint32_t key;
    memcpy(&key, m->data, 4);
    EXPECT_EQ(key, 0x430302u);                  // scan 0x43, character 0x03, modifiers 2
    mbx_release(m);
    EXPECT_GE(event_pending(), 1);
}

TEST_F(KvrCtrlEvents, MonitorModeEndsAndCloseAborts) {
    g_client.state = CS_MONITOR;
    EXPECT_TRUE(console_ctrl_handler(CtrlEvent::CtrlBreak));
    EXPECT_EQ(g_client.state.load(), CS_EXIT);
    EXPECT_EQ(g_menu_abort.load(), 1);
    EXPECT_EQ(mbx_count(g_client.key_mbx), 0);

    g_menu_abort = 0;
    g_client.state = CS_MAIN_MENU;
    EXPECT_TRUE(console_ctrl_handler(CtrlEvent::Shutdown));
    EXPECT_EQ(g_menu_abort.load(), 1);
    EXPECT_EQ(g_client.state.load(), CS_MAIN_MENU);

    EXPECT_FALSE(console_ctrl_handler(CtrlEvent::Other));
}

// The host mnemonics the client sends on its own account: a server too old for one, or the host
// monitor for device exit, gets nothing and the log says so once per refusal.
TEST_F(KvrFolder, HostMnemonicsRefusedByBuildOrMonitorAreLogged) {
    log_open(false);
    const struct {
        int number, build, state, rc;
    } cases[] = {
        {61, 128, CS_SESSION, 1}, {61, 129, CS_SESSION, 0}, {62, 131, CS_SESSION, 1},
        {62, 132, CS_SESSION, 0}, {60, 118, CS_SESSION, 1}, {60, 150, CS_MONITOR, 1},
        {60, 150, CS_SESSION, 0}, {9, 150, CS_SESSION, 1},
    };
    int refused = 0;
    for (const auto& c : cases) {
        g_client.server_build = c.build;
        g_client.state = c.state;
        EXPECT_EQ(host_mnemonic(c.number), c.rc) << c.number << " build " << c.build;
        refused += c.rc;
    }
    const std::string log = read("quorvant.log");
    int lines = 0;
    for (size_t at = 0; (at = log.find("] svr: mnemonic not supported\r\n", at)) != std::string::npos; ++at)
        ++lines;
    EXPECT_EQ(lines, refused);

    // send_mnemonic sends what the table names, and nothing for a number or key text it lacks.
    EXPECT_EQ(send_mnemonic(9, nullptr), 0);
    EXPECT_EQ(send_mnemonic(76, "[key=1F1303]"), 0);
    EXPECT_EQ(send_mnemonic(76, "[key=1F13]"), 1);
    EXPECT_EQ(send_mnemonic(0, nullptr), 1);
    EXPECT_EQ(send_mnemonic(86, nullptr), 1);
}

}  // namespace

// ---- restart --------------------------------------------------------------------------------

namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs body in a child process that sees the environment variables (the parent's stay as they
// were); the child's exit code, or 128 + the signal that ended it.
int run_child(const std::vector<std::pair<const char*, std::string>>& env,
              const std::function<void()>& body, pid_t* pid = nullptr) {
    for (const auto& [name, value] : env) setenv(name, value.c_str(), 1);
    const pid_t child = fork();
    if (pid) *pid = child;
    if (child == 0) {
        body();
        _exit(99);
    }
    for (const auto& e : env) unsetenv(e.first);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The new instance of the restart is this same test program; it reports what it was started
// with and ends at once.
TEST(KvrRelaunch, NewInstanceInPlaceWithoutSwitches) {
    if (const char* report = getenv("KVR_RELAUNCH_REPORT")) {
        std::ofstream out(report, std::ios::binary);
        out << getpid() << "\n" << program_path() << "\n" << slurp("/proc/self/cmdline");
        return;
    }
    char tmpl[] = "/tmp/kvrrelaunch_XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    pid_t child = -1;
    EXPECT_EQ(run_child({{"KVR_RELAUNCH_REPORT", tmpl}, {"GTEST_FILTER", "KvrRelaunch.*"}},
                        [] { relaunch_client(); }, &child),     // returns only when the exec failed
              0);
    std::string report = slurp(tmpl);
    std::filesystem::remove(tmpl);
    std::istringstream in(report);
    std::string pid, path, cmdline;
    std::getline(in, pid);
    std::getline(in, path);
    std::getline(in, cmdline, '\x01');
    EXPECT_EQ(pid, std::to_string(child));          // the same process, so the same terminal
    EXPECT_EQ(path, program_path());
    EXPECT_EQ(cmdline, std::string("kvrwin32", 9)); // the name alone, no switches
}

// A self-update puts a new program file in the program folder while the old one runs: the
// restart must start that file, not the image in memory. The copy of this test program run here
// replaces its own file with a small script and restarts; the script reports that it ran.
TEST(KvrRelaunch, StartsTheProgramFileOnDiskAfterAnUpdate) {
    namespace fs = std::filesystem;
    if (const char* dir = getenv("KVR_UPDATE_DIR")) {
        if (getenv("KVR_UPDATE_RESTARTED")) {          // the image in memory came back
            std::ofstream(fs::path(dir) / "report") << "old image\n";
            return;
        }
        const fs::path exe = program_path();
        const fs::path fresh = fs::path(dir) / "kvrwin32.new";
        std::ofstream(fresh) << "#!/bin/sh\nprintf 'new program\\n' > \"$KVR_UPDATE_DIR/report\"\n";
        fs::permissions(fresh, fs::perms::owner_all);
        fs::rename(fresh, exe);
        setenv("KVR_UPDATE_RESTARTED", "1", 1);
        relaunch_client();
        _exit(99);
    }
    char tmpl[] = "/tmp/kvrupdate_XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    const fs::path copy = dir / "kvrwin32";
    fs::copy_file(program_path(), copy);
    EXPECT_EQ(run_child({{"KVR_UPDATE_DIR", dir.string()},
                         {"GTEST_FILTER", "KvrRelaunch.StartsTheProgramFileOnDiskAfterAnUpdate"}},
                        [&] { execl(copy.c_str(), "kvrwin32", static_cast<char*>(nullptr)); }),
              0);
    EXPECT_EQ(slurp((dir / "report").string()), "new program\n");
    fs::remove_all(dir);
}

// A start that fails once the handler, the input thread and the tick run ends the process with
// exit code 1 after stopping them; a thread left joinable would abort it instead (134).
TEST(KvrStart, FailureAfterTheHandlerStopsEveryThreadAndExitsWithOne) {
    char tmpl[] = "/tmp/kvrstart_XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    const int code = run_child({}, [&] {
        if (chdir(dir.c_str()) != 0 || !freopen("stderr.txt", "w", stderr)) _exit(97);
        g_cmdline = CommandLine{};
        client_set_net_start([] { return 77; });
        ClientSteps steps;
        steps.start = client_start;
        steps.run = [] { return 0; };
        steps.stop = client_stop;
        const int exit_code = run_client_steps(steps);
        if (ctrl_handler_installed() || console_input_running() || tick_timer_running() ||
            device_started())
            _exit(96);
        std::exit(exit_code);          // as main ends the process
    });
    EXPECT_EQ(code, EXIT_START_FAILED);
    const std::string log = slurp((dir / "quorvant.log").string());
    EXPECT_NE(log.find("] err: Net_Start()=77\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("perf_mode"), std::string::npos);       // the run step never came
    // The console page went with the terminal; the message stays where it can be read.
    EXPECT_EQ(slurp((dir / "stderr.txt").string()), "err: unable to start network. errcode=77\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
