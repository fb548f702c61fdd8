// The built program in a pseudo-terminal: start-up, the usage switch and an orderly end on the
// terminal's hang-up and on a termination request.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct Child {
    pid_t pid = -1;
    int master = -1;
    std::string screen;     // everything the program wrote to the terminal
};

// Starts a copy of kvrwin32 in its own folder, so its INI and log files stay there.
Child start(const fs::path& dir, std::vector<std::string> args) {
    fs::copy_file(fs::path(QV_BIN_DIR) / "kvrwin32", dir / "kvrwin32");
    Child r;
    struct winsize ws{};
    ws.ws_row = 30;
    ws.ws_col = 100;
    r.pid = forkpty(&r.master, nullptr, nullptr, &ws);
    if (r.pid == 0) {
        setenv("TERM", "xterm", 1);
        std::vector<char*> argv;
        std::string exe = (dir / "kvrwin32").string();
        argv.push_back(const_cast<char*>("kvrwin32"));
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (chdir("/") != 0) _exit(126);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    return r;
}

void drain(Child& r, int ms) {
    pollfd p{r.master, POLLIN, 0};
    while (r.master >= 0 && poll(&p, 1, ms) > 0) {
        char buf[4096];
        ssize_t n = read(r.master, buf, sizeof buf);
        if (n <= 0) break;
        r.screen.append(buf, static_cast<size_t>(n));
        ms = 0;
    }
}

// Waits for the end of the program; -1 when it does not end in time.
int wait_exit(Child& r, int seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(r.pid, &status, WNOHANG) == r.pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        drain(r, 20);
    }
    kill(r.pid, SIGKILL);
    waitpid(r.pid, nullptr, 0);
    return -1;
}

bool wait_for_log(const fs::path& log, const std::string& text, Child& r) {
    for (int i = 0; i < 200; ++i) {
        if (slurp(log).find(text) != std::string::npos) return true;
        drain(r, 20);
    }
    return false;
}

class KvrProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kvrprog_XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(KvrProgram, EndsInOrderOnHangUpAndTermination) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGHUP");
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        Child r = start(dir_, {"/hp:3100", "/t:Run"});
        ASSERT_GT(r.pid, 0);
        // The program folder became the current directory: the log is written there.
        ASSERT_TRUE(wait_for_log(dir_ / "quorvant.log", "perf_mode=1", r)) << r.screen;
        if (sig == SIGHUP) {
            close(r.master);            // the terminal goes away
            r.master = -1;
        } else {
            kill(r.pid, SIGTERM);
        }
        EXPECT_EQ(wait_exit(r, 6), 0);
        if (r.master >= 0) close(r.master);
        std::string log = slurp(dir_ / "quorvant.log");
        EXPECT_NE(log.find("] *** Quorvantis v12.1.0(126) ***\r\n"), std::string::npos);
        EXPECT_NE(log.find("] --- stats ---\r\n"), std::string::npos);
        EXPECT_GE(log.size(), 22u);
        EXPECT_EQ(log.substr(log.size() - 22), "] client terminated!\r\n");
        // The command-line port was kept for the next start.
        EXPECT_NE(slurp(dir_ / "quorvant.ini").find("host_port=3100\r\n"), std::string::npos);
    }
}

TEST_F(KvrProgram, UsageEndsWithZeroBeforeAnythingStarts) {
    Child r = start(dir_, {"/c", "/?"});
    ASSERT_GT(r.pid, 0);
    for (int i = 0; i < 100 && r.screen.find("Press any key to continue") == std::string::npos; ++i)
        drain(r, 20);
    EXPECT_NE(r.screen.find("QUORVANTIS v12.1.0(126)"), std::string::npos) << r.screen;
    EXPECT_EQ(write(r.master, "x", 1), 1);
    EXPECT_EQ(wait_exit(r, 5), 0);
    close(r.master);
    EXPECT_FALSE(fs::exists(dir_ / "quorvant.log"));
}

}  // namespace
