#include "client.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "clientstate.h"
#include "consolestate.h"
#include "runtimestate.h"
#include "sessionstate.h"
#include "config.h"
#include "console.h"
#include "console_term.h"
#include "event.h"
#include "keyb.h"
#include "keysend.h"
#include "log.h"
#include "menus.h"
#include "net.h"
#include "netaddr.h"
#include "echotest.h"
#include "netglue.h"
#include "script.h"
#include "scriptstate.h"
#include "session.h"
#include "settingsload.h"
#include "tick.h"

namespace {

void copy_cut(char* dst, size_t size, const char* src) {
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

bool has_prefix(const char* s, const char* p) { return strncasecmp(s, p, strlen(p)) == 0; }

// A port switch through the one port reader: a text that is no port counts as not given.
uint16_t port_switch(const char* v) {
    uint16_t port = 0;
    return port_parse(v, &port) ? port : 0;
}

std::atomic<bool> g_end_requested{false};
int g_saved_argc = 0;
char** g_saved_argv = nullptr;

}  // namespace

ParseResult parse_command_line(int argc, const char* const* argv, CommandLine& cl) {
    cl = CommandLine{};
    copy_cut(cl.title, sizeof cl.title, "Quorvantis/Win32");
    bool script_seen = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg || (arg[0] != '/' && arg[0] != '-')) continue;
        const char* sw = arg + 1;
        // The value follows the switch letters after ":" or "=".
        const char* value = nullptr;
        const char* sep = strpbrk(sw, ":=");
        if (sep && sep[1] != '\0') value = sep + 1;

        if (sw[0] == '?') return ParseResult::Usage;
        switch (tolower(static_cast<unsigned char>(sw[0]))) {
            case 'a': cl.acquire_mode = 1; break;
            case 'c': cl.clear_log = true; break;
            case 'r': cl.script = true; script_seen = true; break;
            case 'e': if (!script_seen) cl.echo_test = true; break;
            case 'm':
                cl.monitor_mode = true;
                if (value) cl.monitor_port = port_switch(value);
                break;
            case 'q': cl.logging_off = true; break;
            case 't': if (value) copy_cut(cl.title, sizeof cl.title, value); break;
            case 's':
                if (has_prefix(sw, "sid") && value) copy_cut(cl.session_id, sizeof cl.session_id, value);
                else cl.acquire_mode = 2;
                break;
            case 'h':
                if (has_prefix(sw, "ha")) {
                    if (value) {
                        // An address is kept in its plain dotted form; any other text is
                        // kept as typed with the address all ones.
                        copy_cut(cl.host_text, sizeof cl.host_text, value);
                        if (ip_parse(cl.host_text, &cl.host_addr))
                            ip_to_text(cl.host_addr, cl.host_text, sizeof cl.host_text);
                        else
                            cl.host_addr = 0xFFFFFFFFu;
                    }
                } else if (has_prefix(sw, "hp")) {
                    if (value) {
                        copy_cut(cl.port_text, sizeof cl.port_text, value);
                        cl.host_port = port_switch(cl.port_text);
                    }
                } else {
                    int h = value ? atoi(value) : 0;
                    cl.height = h < 4 || h > 50 ? 25 : h;
                }
                break;
            case 'w': {
                int w = value ? atoi(value) : 0;
                cl.width = w < 10 || w > 150 ? 80 : w;
                break;
            }
            default: break;
        }
    }
    return ParseResult::Run;
}

const char* usage_text() {
    static std::string text;
    if (text.empty()) {
        char version[32], head[64];
        snprintf(version, sizeof version, "v%s(%u)", KVR_VERSION, KVR_BUILD);
        snprintf(head, sizeof head, "QUORVANTIS %s\n", version);
        text = head;
        text +=
            "KVRWIN32 [/a] [/c] [/r] [/e] [/q] [/m:nnnn] [/ha:n.n.n.n] [/hp:nnnn]\n"
            "         [/sid:sssss] [/h:nn] [/w:nn] [/t:<title>]\n\n"
            "/a = acquire session\n"
            "/c = clear log\n"
            "/r = run script\n"
            "/e = run echo test\n"
            "/q = disable logging\n"
            "/m:nnnn = monitor mode, n=port\n"
            "/ha:n.n.n.n = host address\n"
            "/hp:nnnn = host port\n"
            "/s = share session\n"
            "/sid:sssss = session id\n"
            "/h:nn = screen height, n=height (4-50)\n"
            "/w:nn = screen width, n=width (10-150)\n"
            "/t:<title> = window title\n"
            "/? = help \n";
    }
    return text.c_str();
}

void print_usage() {
    fputs(usage_text(), stdout);
    fputs("\nPress any key to continue", stdout);
    fflush(stdout);
    // One key, read without echo.
    struct termios saved, raw;
    bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (tty) {
        raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    char c;
    if (::read(STDIN_FILENO, &c, 1) < 0) { /* no key to wait for */ }
    if (tty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    fputs("\n", stdout);
}

int run_client_steps(const ClientSteps& s) {
    auto finish = [&](Outcome kind) {
        switch (kind) {
            case Outcome::Abort:
                log_printf("client abort!\n");
                return s.stop() != 0 ? EXIT_STOP_FAILED : EXIT_NORMAL;
            case Outcome::Restart:
                if (s.stop() != 0) return EXIT_STOP_FAILED;
                if (s.relaunch) s.relaunch();
                return EXIT_RESTARTED;
            case Outcome::Reboot:
                log_printf("client reboot!\n");
                if (s.stop() != 0) return EXIT_STOP_FAILED;
                if (s.reboot) s.reboot();
                return EXIT_REBOOT;
        }
        return EXIT_NORMAL;
    };
    try {
        if (s.start() != 0) return EXIT_START_FAILED;
        s.run();
    } catch (const ClientOutcome& o) {
        return finish(o.kind);
    }
    return s.stop() != 0 ? EXIT_STOP_FAILED : EXIT_NORMAL;
}

bool enter_program_folder(const char* folder_in) {
    std::string folder = folder_in ? folder_in : program_folder();
    if (folder.empty()) return false;
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) {
        // Already inside the program folder (or one of its subfolders): stay there.
        size_t n = folder.size();
        if (strncmp(cwd, folder.c_str(), n) == 0 && (cwd[n] == '\0' || cwd[n] == '/' || folder == "/"))
            return true;
    }
    return ::chdir(folder.c_str()) == 0;
}

// A restart replaces this process with a fresh one of the program file in the program folder
// (the one a self-update replaced, not the image in memory), in place: the new client keeps
// this process, its terminal and its parent, so the user goes on in the same terminal window.
// Like a new instance it gets no switches. When the exec fails the process ends with the
// restart's exit code.
void relaunch_client() {
    restore_signal_mask();
    const char* name = g_saved_argc > 0 && g_saved_argv ? g_saved_argv[0] : "kvrwin32";
    char* const args[] = {const_cast<char*>(name), nullptr};
    const std::string path = program_path();
    if (path.empty()) return;
    execv(path.c_str(), args);
    if (relaunch_fallback().empty()) return;
    // The new program does not start: the previous one goes back and starts.
    const int e = errno;
    log_open(false);
    log_printf("err: exec(%s), errno=%d; the previous program goes back\n", path.c_str(), e);
    log_close();
    if (::rename(relaunch_fallback().c_str(), path.c_str()) == 0) execv(path.c_str(), args);
}

// ---- console control events ------------------------------------------------------------------
bool client_end_requested() { return g_end_requested.load(); }
void client_request_end() {
    g_end_requested = true;
    g_menu_abort = 1;
    event_signal();
}

bool console_ctrl_handler(CtrlEvent ev) {
    switch (ev) {
        case CtrlEvent::CtrlC:
        case CtrlEvent::CtrlBreak:
            if (g_client.state == CS_MONITOR) {
                g_menu_abort = 1;
                g_client.state = CS_EXIT;
            } else if (g_client.connected) {
                send_key_report("AC~430302~ ~");
            } else {
                const uint32_t key = make_key(0x43, 0x03, KEYMOD_CTRL);
                if (mbx_send(g_client.key_mbx, &key, sizeof key, 5) == 0) event_signal();
            }
            return true;
        case CtrlEvent::Close:
        case CtrlEvent::Logoff:
        case CtrlEvent::Shutdown:
            g_menu_abort = 1;
            if (g_client.state == CS_MONITOR) {
                g_client.state = CS_EXIT;
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
            if (g_client.connected) {
                g_menu_abort = 0;
                send_exit_mnemonic();
            }
            return true;
        default:
            return false;
    }
}

namespace {
std::thread g_signal_thread;
std::atomic<bool> g_signal_run{false};
constexpr int kWakeSignal = SIGUSR2;   // ends the signal thread

sigset_t handled_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGWINCH);
    sigaddset(&set, kWakeSignal);
    return set;
}

// The terminal's hang-up and a termination request end the client as the console's close and
// shutdown events do: the handler runs, then the run loop is asked to end and the client stops
// in order. A client that has not ended 5 seconds later is ended here.
void signal_thread_main() {
    sigset_t set = handled_signals();
    while (g_signal_run.load()) {
        int sig = 0;
        if (sigwait(&set, &sig) != 0) continue;
        if (!g_signal_run.load() || sig == kWakeSignal) continue;
        if (sig == SIGWINCH) {          // the terminal's window changed size: draw again
            console_term_resized();
            event_signal();
            continue;
        }
        if (sig == SIGINT) {
            console_ctrl_handler(CtrlEvent::CtrlC);
            continue;
        }
        console_ctrl_handler(sig == SIGHUP ? CtrlEvent::Close : CtrlEvent::Shutdown);
        client_request_end();
        for (int i = 0; i < 50 && g_signal_run.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (g_signal_run.load()) _exit(EXIT_STOP_FAILED);
    }
}
}  // namespace

void block_ctrl_signals() {
    if (signal_mask_saved()) return;
    sigset_t set = handled_signals();
    block_signals_keep_mask(set);
}

void install_ctrl_handler() {
    block_ctrl_signals();
    if (g_signal_run.exchange(true)) return;
    g_signal_thread = std::thread(signal_thread_main);
}

bool ctrl_handler_installed() { return g_signal_run.load(); }

void remove_ctrl_handler() {
    if (!g_signal_run.exchange(false)) return;
    pthread_kill(g_signal_thread.native_handle(), kWakeSignal);
    if (g_signal_thread.joinable()) g_signal_thread.join();
}

// ---- steps -----------------------------------------------------------------------------------
namespace {
int (*g_net_start)() = nullptr;

// A start that fails once threads run ends as orderly as a stop: every thread the start made is
// stopped and joined (a joinable thread left to the end of the process aborts it), the terminal
// is given back and the log closed.
void abandon_start() {
    if (net_started()) net_stop();
    keyb_set_idle(nullptr);
    tick_timer_stop();
    device_stop();
    net_session_init();     // the rings lay in the device block
    remove_ctrl_handler();
    release_display_pages();
    log_close();
}
}  // namespace

void client_set_net_start(int (*start)()) { g_net_start = start; }

void client_state_reset() {
    shared_state_reset();
    console_state_reset();
    session_state_reset();
    script_state_reset();
    runtime_state_reset();
}

int client_start() {
    client_state_reset();
    g_end_requested = false;
    log_set_limit(16384);
    const CommandLine& cl = g_cmdline;
    g_runtime.run_echo = cl.echo_test ? 1 : 0;
    g_runtime.script_run = cl.script ? 1 : 0;
    g_session.monitor_mode = cl.monitor_mode ? 1 : 0;

    log_set_off(cl.logging_off);
    log_open(cl.clear_log);
    log_printf("*** Quorvantis v%s(%u) ***\n", KVR_VERSION, KVR_BUILD);

    int rc = console_init();
    if (rc != 0) {
        fprintf(stderr, "err: unable to start client.  e=%d\n", rc);
        return rc;
    }
    // The console's pages start from the built-in colours; colors.ini changes them after.
    load_colors();
    clear_screen();
    cursor_show(false);
    // The window title goes to the terminal's title bar.
    if (isatty(STDOUT_FILENO)) {
        fprintf(stdout, "\033]0;%s\007", cl.title);
        fflush(stdout);
    }
    show_about();
    status_line("Loading...", ATTR_REVERSE);
    console_flush();

    install_ctrl_handler();
    config_load();

    console_input_set_reader(console_read_keys);
    rc = device_start();
    if (rc != 0) {
        log_err_at(rc, "device_start=%u\n", static_cast<unsigned>(rc));
        abandon_start();
        return rc;
    }
    tick_timer_start();
    echo_settings_load();
    net_glue_install();
    // Every wait of the menus and dialogs runs the system pump.
    keyb_set_idle([] { system_pump(); });

    rc = (g_net_start ? g_net_start : client_net_start)();
    if (rc != 0) {
        log_printf("err: Net_Start()=%d\n", rc);
        print_text("err: unable to start network. errcode=%d\n", rc);
        console_flush();
        abandon_start();
        // The console page has gone with the terminal: say it where it stays readable.
        fprintf(stderr, "err: unable to start network. errcode=%d\n", rc);
        return rc;
    }
    if (g_runtime.script_run) {
        // A script that loads runs the client unattended; one that does not leaves it without.
        g_runtime.script_run = 0;
        if (script_load(g_console.script_name) == 0) {
            g_runtime.script_run = 1;
            g_console.unattended = 1;
        }
    } else {
        g_session.auto_exit = 0;
    }
    return 0;
}

int client_stop() {
    int rc = net_started() ? net_stop() : 0;
    keyb_set_idle(nullptr);
    tick_timer_stop();
    device_stop();
    net_session_init();     // the rings lay in the device block
    stats_log();
    log_printf("client terminated!\n");
    log_close();
    remove_ctrl_handler();
    release_display_pages();
    return rc;
}

int client_run();

int client_main(int argc, char** argv) {
    program_path();     // the program file as started, for a restart after a self-update
    g_saved_argc = argc;
    g_saved_argv = argv;
    if (parse_command_line(argc, argv, g_cmdline) == ParseResult::Usage) {
        print_usage();
        return EXIT_NORMAL;
    }
    // Signals are taken by one thread; every thread started later inherits the block.
    block_ctrl_signals();
    enter_program_folder();
    ClientSteps steps;
    steps.start = client_start;
    steps.run = client_run;
    steps.stop = client_stop;
    steps.relaunch = relaunch_client;
    steps.reboot = [] {};   // nothing to do before the reboot's exit code on this platform
    return run_client_steps(steps);
}
