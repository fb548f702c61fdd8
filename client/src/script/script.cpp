#include "script.h"

#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ccx.h"
#include "entry.h"
#include "clientstate.h"
#include "config.h"
#include "console.h"
#include "consolestate.h"
#include "crypt.h"
#include "device.h"
#include "event.h"
#include "inifile.h"
#include "keyb.h"
#include "keysend.h"
#include "log.h"
#include "net.h"
#include "netglue.h"
#include "pump.h"
#include "scriptstate.h"
#include "session.h"
#include "tick.h"

namespace {

constexpr int kRestartLimit = 100;

int32_t monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int32_t>(static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

uint32_t g_deadline = 0;
bool g_loaded = false;
bool g_identity_taken = false;
std::string g_name;

// The painter watches for the awaited host text only while the script waits for it.
void set_state(int32_t state) {
    g_script.state = state;
    g_console.watch_armed = state == SCRIPT_WAIT_TEXT ? 1 : 0;
}

// The client side of the script machine's instructions.
class ClientScriptHost : public CcxHost {
public:
    void error(const std::string& line) override {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
        log_printf("%s\n", line.c_str());
        // On the terminal the line went over the screen: draw the page again.
        if (isatty(STDERR_FILENO)) console_request_redraw();
    }
    void write_text(int row, int col, const std::string& text) override {
        write_move(row, col, text.size(), text.c_str(), ATTR_NORMAL);
    }
    void write_number(int row, int col, int32_t number) override { write_text(row, col, std::to_string(number)); }
    void clear_screen() override { ::clear_screen(); }
    void sleep_ticks(int32_t ticks) override {
        g_deadline = ticks > 0 ? deadline_ticks(static_cast<uint32_t>(ticks)) : 0;
        set_state(SCRIPT_SLEEPING);
    }
    void key_report(const std::string& key) override {
        if (key.size() != 6) {
            log_printf("script: key |%s| ignored\n", key.c_str());
            return;
        }
        char report[16];
        std::snprintf(report, sizeof report, "AC~%s~ ~", key.c_str());
        client_cipher().scramble_key_report(reinterpret_cast<uint8_t*>(report), 12);
        net_post(report, 12);
    }
    void barcode(const std::string& text) override {
        const std::string data = text.substr(0, 900);
        char head[32];
        const int start = std::snprintf(head, sizeof head, "AD~%02X~%1u~%02u~", 8u, 0u, static_cast<unsigned>(data.size()));
        std::string report = head + data + "~ ~";
        client_cipher().scramble_barcode(reinterpret_cast<uint8_t*>(report.data()), report.size(), data.size(),
                                         static_cast<std::size_t>(start));
        net_post(report.data(), report.size());
    }
    void reconnect() override {
        g_client.state = CS_CONNECT;
        sleep_ticks(20);
    }
    void end_session() override { request_disconnect(DISC_SCRIPT); }
    void log(const std::string& text) override { log_printf("%s\n", text.c_str()); }
    void wait_text(const std::string& text, int32_t ticks) override {
        std::snprintf(g_console.watch_text, sizeof g_console.watch_text, "%s", text.c_str());
        g_console.watch_seen = 0;
        g_deadline = ticks > 0 ? deadline_ticks(static_cast<uint32_t>(ticks)) : 0;
        set_state(SCRIPT_WAIT_TEXT);
    }
    void session_key() override {
        const uint32_t key = g_console.session_key;
        const uint8_t code[4] = {key_mods(key), key_char(key), key_scan(key), 0};
        if (key_mailbox() && mbx_send(key_mailbox(), code, 4, 5) == 0) event_signal();
    }
    void identity() override;
    void restart() override {
        const int count = config_get_int(CFG_AUTO_RESTART);
        log_printf("script: restart %d of %d\n", count + 1, kRestartLimit);
        if (count < kRestartLimit) {
            config_set_int(CFG_AUTO_RESTART, count + 1);
            client_outcome(Outcome::Restart);
        }
        config_set_int(CFG_AUTO_RESTART, 0);
        g_client.state = CS_END;
        script_abort();
    }
    bool connected() override { return g_client.connected != 0; }
    void mnemonic(const std::string& name) override {
        const int number = mnemonic_lookup(name.c_str());
        if (number > MNEMONIC_COUNT) {
            log_printf("script: %s Mnemonic Not Supported\n", name.c_str());
            return;
        }
        if (g_client.state == CS_SESSION) send_mnemonic(number, name.c_str());
    }
    int32_t millis() override { return monotonic_ms(); }
    int32_t random() override { return std::rand(); }
};

void ClientScriptHost::identity() {
    if (g_identity_taken) return;
    g_identity_taken = true;
    ClientState& c = g_client;
    const std::string mac = script_identity_next(config_get_text(CFG_SCRIPT_MAC_ADDR));
    for (int i = 0; i < 6; ++i) c.script_mac[i] = static_cast<uint8_t>(std::strtoul(mac.substr(static_cast<std::size_t>(i) * 2, 2).c_str(), nullptr, 16));
    c.script_mac_set = 1;
    config_set_str(CFG_SCRIPT_MAC_ADDR, mac.c_str());
    const std::string digits = mac.substr(8);
    ini_set_session_file(("session." + digits + ".ini").c_str());
    log_printf("script: identity %s\n", mac.c_str());
    log_close();
    log_open(false, "quorvantis.00000.log");
    g_script.connect_retry = 5;
}

ClientScriptHost g_host;
CcxMachine g_machine(g_host);

}  // namespace

std::string script_identity_next(const std::string& text) {
    std::string mac = text;
    bool hex = mac.size() == 12;
    for (char ch : mac) hex = hex && std::isxdigit(static_cast<unsigned char>(ch));
    for (char& ch : mac) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (!hex || mac == "DEADBEEFFFFE") mac = "DEADBEEF0000";
    const unsigned next = (static_cast<unsigned>(std::strtoul(mac.substr(8).c_str(), nullptr, 16)) + 1) & 0xFFFF;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04X", next);
    return mac.substr(0, 8) + digits;
}

void script_state_init() {
    g_machine.end_all();
    g_loaded = false;
    g_deadline = 0;
    set_state(SCRIPT_IDLE);
}

bool script_run_requested() { return g_script.state != SCRIPT_IDLE; }

int script_request_run() {
    if (!g_loaded || g_script.state != SCRIPT_IDLE) {
        beep_mode(2);
        return 0;
    }
    set_state(SCRIPT_START);
    return 0;
}

int script_load(const char* name) {
    g_machine.end_all();
    g_loaded = false;
    std::srand(static_cast<unsigned>(monotonic_ms()));
    const int number = g_machine.start_process(name ? name : "");
    if (number < 0) {
        log_err_at(215, "Load_Script(), err=%d\n", number);
        return 1;
    }
    g_name = name;
    g_loaded = true;
    return 0;
}

void script_step() {
    ClientState& c = g_client;
    switch (g_script.state) {
    case SCRIPT_START:
        log_printf("--- script=%s ---\n", g_name.c_str());
        set_state(SCRIPT_RUNNING);
        break;
    case SCRIPT_RUNNING:
        // Paused while the link is in trouble.
        if (net_state() != NS_NORMAL || c.oor_state == OOR_WAITING || c.link_state == LINK_SCREEN) break;
        for (int i = 0; i < 5 && g_script.state == SCRIPT_RUNNING; ++i)
            if (!g_machine.execute()) break;
        if (g_machine.live() == 0) set_state(SCRIPT_ENDED);
        break;
    case SCRIPT_SLEEPING:
        if (g_deadline == 0 || expired(g_deadline)) {
            g_deadline = 0;
            set_state(SCRIPT_RUNNING);
        }
        break;
    case SCRIPT_WAIT_TEXT:
        if ((g_deadline != 0 && expired(g_deadline)) || g_console.watch_seen) {
            g_deadline = 0;
            set_state(SCRIPT_RUNNING);
        }
        break;
    case SCRIPT_ENDED:
        log_printf("--- end script ---\n");
        g_loaded = false;
        set_state(SCRIPT_IDLE);
        break;
    default: break;
    }
}

bool script_idle() {
    const int32_t s = g_script.state;
    return s == SCRIPT_IDLE || s == SCRIPT_SLEEPING || s == SCRIPT_WAIT_TEXT;
}

void script_abort() {
    if (g_script.state == SCRIPT_IDLE) return;
    log_printf("<- script aborted!\n");
    g_machine.end_all();
    g_deadline = 0;
    set_state(SCRIPT_ENDED);
}

void script_keys() {
    uint32_t key = 0;
    for (int n = 0; n < 4 && keyb_get_key(key); ++n) {
        if (key_char(key) == 0x03 || key == g_console.kill_key) {
            log_printf("script: interrupted\n");
            script_abort();
            return;
        }
    }
}

int script_processes() { return g_machine.live(); }

namespace {
// The pump and the device start, below this layer, reach the script machine through these.
[[maybe_unused]] const bool g_hooks_set =
    (pump_set_script_idle(script_idle), device_set_script_reset(script_state_init), true);
}  // namespace
