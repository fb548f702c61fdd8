/*
 * Opens, switches and ends the client's session with the server, and builds and reads the texts
 * this takes. host_connect queues A0, waits for A1, opens the session the reply names, queues A3
 * and waits for A4; only then does it store the granted id and port. request_disconnect records a
 * code and sets the state, while client_disconnect closes the session or, on a switch, has
 * session_reattach take up the other one. They share g_session and g_client, and disconnect_code
 * has to last until the next host_connect, which reads it before clearing it.
 */
#include "session.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "clientstate.h"
#include "consolestate.h"
#include "sessionstate.h"
#include "config.h"
#include "console.h"
#include "device.h"
#include "event.h"
#include "filexfer.h"
#include "keyb.h"
#include "log.h"
#include "net.h"
#include "netaddr.h"
#include "netglue.h"
#include "pump.h"
#include "tick.h"
#include "wiretext.h"

namespace {

// Printed on the connect screen only. The A0 request carries its own literals, so changing this
// text does not change what the server is sent.
constexpr const char* kVersion = "12.1.0";

// Writes exactly 5 characters and a NUL, so dst needs 6 bytes. "AB" is padded to "AB   ",
// "ABCDEFG" is cut to "ABCDE".
void copy_id(char* dst, const char* src) {
    std::snprintf(dst, 6, "%-5.5s", src);
}

// Gives at most 10 characters in upper case, or KVRWIN32 when no name is configured. The cut has
// to be made here: the %-10s in the A0 request pads a short name but would let a long one shift
// the fields behind it.
std::string device_name() {
    char name[64] = {};
    config_get_str(CFG_DEVICE_NAME, name, sizeof name);
    std::string n(name, strnlen(name, 10));
    for (char& ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return n.empty() ? "KVRWIN32" : n;
}

// Waits for a message beginning with code ("A1" with a usable session id, or "A4"): 0 when it
// came, CONNECT_TIMEOUT when the deadline passed, CONNECT_ABORTED when the connect-exit key was
// pressed. Every other message is dropped.
int wait_reply(const char* code, uint32_t ticks, bool quiet, ConnectReply* reply) {
    char* buf = reinterpret_cast<char*>(dev_message_buffer());
    char local[MSG_BUFFER_SIZE + 1];
    if (!buf) buf = local;
    const uint32_t deadline = tick_now() + ticks;
    uint32_t next_dot = tick_now() + 20;
    for (;;) {
        system_pump();
        std::size_t len = 0;
        // Takes every waiting message before the deadline is looked at, so a reply that is already
        // here counts even when the time has just run out.
        while (net_receive(buf, MSG_BUFFER_SIZE - 1, &len) > 0) {
            // The length comes first: a message of one byte would otherwise be compared with a
            // byte left over from an earlier one.
            if (len < 2 || buf[0] != code[0] || buf[1] != code[1]) continue;
            // Without a reply record the code alone is enough, as for A4. With one the text must
            // parse too; an A1 that does not is logged and the wait goes on to the same deadline.
            if (!reply || parse_connect_reply(buf, len, *reply)) return 0;
            log_printf("err: connect reply dropped. d=|%.20s|\n", buf);
        }
        if (expired(deadline)) return CONNECT_TIMEOUT;
        if (tick_now() >= next_dot) {
            next_dot = tick_now() + 20;
            if (!quiet) tty_print(".");
        }
        uint32_t key = 0;
        keyb_get_key(key);
        if (g_console.connect_exit || g_menu_abort) return CONNECT_ABORTED;
    }
}

void show(bool quiet, const char* text) {
    if (quiet) return;
    tty_print(text);
    console_flush();
}

}  // namespace

const uint8_t* device_mac() { return g_client.script_mac_set ? g_client.script_mac : g_client.mac; }

// Values that keep to their widths give 90 characters, well within the buffer. The widths only pad
// and never cut, so an id or address that is too long would shift all fields after it.
std::string build_connect_request(const char* client_ip_text) {
    const ClientState& c = g_client;
    const uint8_t* m = device_mac();
    char mac[13];
    std::snprintf(mac, sizeof mac, "%02X%02X%02X%02X%02X%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
    char buf[160];
    std::snprintf(buf, sizeof buf, "A0~%-5s~%-15s~%s~%08lX~%-10s~%02d~%02d~%04d~%04d~%-15s~", g_session.session_id,
                  c.host_ip, mac, static_cast<unsigned long>(c.exe_crc), device_name().c_str(), 12, 1, 126, 6007,
                  client_ip_text);
    return buf;
}

// The fields stand at fixed offsets from 0: id 3, handler 9, port 25, major 31, minor 34, build
// 37. In "A1~AB12C~" the id fills offsets 3 to 7 and the "~" is at 8.
bool parse_connect_reply(const char* text, std::size_t len, ConnectReply& out) {
    const WireText w{text, len};
    if (w.at(0) != 'A' || w.at(1) != '1') return false;
    if (w.cut(3, 5) != 5 || !session_id_valid(w.ptr(3), 5)) return false;
    // Cleared only after the checks, so a refused text leaves the caller's record as it was.
    out = ConnectReply{};
    std::memcpy(out.id, w.ptr(3), 5);
    out.id[5] = '\0';
    out.handler = w.text(9, 15);
    while (!out.handler.empty() && out.handler.back() == ' ') out.handler.pop_back();
    const uint32_t port = w.number(25);
    // A port that does not fit 16 bits becomes 0 instead of wrapping; 70000 would otherwise turn
    // into 4464.
    out.port = static_cast<uint16_t>(port > 65535 ? 0 : port);
    out.major = static_cast<int>(w.number(31));
    out.minor = static_cast<int>(w.number(34));
    out.build = static_cast<int>(w.number(37));
    return true;
}

std::string register_request_text(const char* session_id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "A3~%-5s~", session_id);
    return buf;
}

std::string monitor_request_text(const char* session_id, const char* client_ip_text, unsigned port) {
    char buf[81];
    std::snprintf(buf, sizeof buf, "A8~09~%-5s~%-15s~%05u~", session_id, client_ip_text, port);
    return buf;
}

std::string acquire_request_text(int acquire_mode, const char* session_id, const uint8_t m[6]) {
    char mac[13];
    std::snprintf(mac, sizeof mac, "%02X%02X%02X%02X%02X%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
    char buf[81];
    std::snprintf(buf, sizeof buf, "A8~%s~%-5s~%-12s~", acquire_mode == 2 ? "10" : "0D", session_id, mac);
    return buf;
}

// Gives 0 once the session is registered, else one of the codes in session.h. Failures after
// Net_Open_Session has succeeded close that session again. quiet holds back the progress texts and
// the pauses on errors, but not the log.
int host_connect(bool quiet) {
    ClientState& c = g_client;
    clear_screen();
    set_cursor(0, 0);
    client_net_start();
    if (!net_started()) {
        g_console.connect_exit = 1;
        log_printf("unable to connect. network not started.\n");
        return CONNECT_NO_NETWORK;
    }
    cursor_show(false);
    if (g_session.disconnect_code == DISC_SWITCH || g_session.disconnect_code == DISC_TRANSFER) {
        title_line(0, g_session.disconnect_code == DISC_SWITCH ? "Switch Session" : "Transfer Session", ATTR_NORMAL);
        console_flush();
        do_Sleep(1000);
        quiet = true;
    }
    client_cipher_reset();
    if (!quiet) {
        print_text("Quorvantis v%s\n", kVersion);
        print_text("---------------------\n");
        print_text("Host=%s\n", c.host_ip);
        print_text("Port=%u\n", static_cast<unsigned>(c.host_port));
        show(false, "Connecting...");
    }
    log_printf("--- host connect ---\n");
    log_printf("connect: h=%s, p=%u\n", c.host_ip, static_cast<unsigned>(c.host_port));
    if (oor_wait() != 0) {
        log_printf("err: out of range\n");
        return CONNECT_OUT_OF_RANGE;
    }

    // Reliable mode stays off for the whole handshake and is turned on in the last step, so every
    // failure return below leaves it off.
    net_set_reliable(0);
    int rc = Net_Open_Connect(c.host_addr, c.host_port);
    if (rc != 0) {
        if (!quiet) {
            tty_print("\n");
            error_pause("\x1b[7mErr: Can't reach host!\x1b[0m\n");
        }
        log_printf("err: Net_Open_Connect()=%d\n", rc);
        return CONNECT_UNREACHABLE;
    }
    // A transfer keeps the id it has. Otherwise a new session asks with "00000", a script identity
    // takes the id from its own session file, and in the remaining case the id in g_session is
    // used as it stands.
    if (g_session.disconnect_code != DISC_TRANSFER) {
        if (g_session.create_new_session) {
            copy_id(g_session.session_id, "00000");
        } else if (script_identity_active()) {
            // The identity's own session file names its session.
            char id[21] = {};
            session_get_str(SES_SESSION_ID, id, sizeof id);
            if (!session_id_valid(id, strnlen(id, sizeof id))) copy_id(id, "00000");
            copy_id(g_session.session_id, id);
            c.session_number = session_get_int(SES_SESSION_NUMBER);
            if (std::strcmp(g_session.session_id, "00000") == 0) session_set_str(SES_SESSION_ID, g_session.session_id);
            if (c.session_number == 1) session_set_int(SES_SESSION_NUMBER, 1);
        }
    }
    // Cleared only now, because the title and the choice of the session id above both depend on
    // it.
    g_session.disconnect_code = 0;
    const std::string ip_text = ip_to_text(client_ip());
    log_printf("client ip=%s\n", ip_text.c_str());

    const std::string a0 = build_connect_request(ip_text.c_str());
    net_queue(a0.data(), a0.size());
    system_pump();

    ConnectReply reply;
    rc = wait_reply("A1", g_session.connect_timeout, quiet, &reply);
    // Closed before the result is looked at, so reply, time-out and abort all leave the connect
    // side closed.
    net_close_connect();
    if (!quiet) tty_print("\n");
    uint32_t from = 0;
    uint16_t from_port = 0;
    net_last_sender(&from, &from_port);
    if (rc == CONNECT_ABORTED) return CONNECT_ABORTED;
    if (rc == CONNECT_TIMEOUT) {
        if (!quiet) error_pause("Err: Host timeout!\n");
        log_printf("err: timeout waiting for connect\n");
        return CONNECT_TIMEOUT;
    }
    if (from != c.host_addr)
        log_printf("warning: x-ip connect!\n");
    else if (from_port != c.host_port)
        log_printf("warning: x-port connect!\n");
    log_printf("orig ip=%s\n", ip_to_text(from).c_str());

    g_session.server_major = reply.major;
    g_session.server_minor = reply.minor;
    c.server_build = reply.build;
    log_printf("server version=%d.%d(%d)\n", reply.major, reply.minor, reply.build);
    system_pump();

    // With use_orig_ip the session goes to the address the reply came from, otherwise to the
    // handler address written in it. The port is the reply's in both cases.
    const uint32_t session_addr = g_session.use_orig_ip ? from : ip_from_text(reply.handler.c_str());
    rc = Net_Open_Session(session_addr, reply.port);
    if (rc != 0) {
        if (!quiet) error_pause("\x1b[7m#rr: Can't reach host!\x1b[0m\n");
        log_printf("err: Net_Open_Session()=%d\n", rc);
        return SESSION_UNREACHABLE;
    }
    system_pump();
    show(quiet, "Register port...");
    log_printf("register port...\n");
    // Uses the granted id from the reply. g_session keeps the id that was asked for until A4 has
    // come, so a time-out or abort here does not replace it.
    const std::string a3 = register_request_text(reply.id);
    net_queue(a3.data(), a3.size());

    client_cipher_reset();
    rc = wait_reply("A4", g_session.session_timeout, quiet, nullptr);
    if (rc == CONNECT_ABORTED) {
        net_close_session();
        return CONNECT_ABORTED;
    }
    if (!quiet) tty_print("\n");
    if (rc == CONNECT_TIMEOUT) {
        if (!quiet) error_pause("Err: Host timeout!\n");
        log_printf("err: wait registration accept\n");
        net_close_session();
        return REGISTER_TIMEOUT;
    }
    log_printf("reg_ip=%s, reg_port=%u\n", ip_to_text(session_addr).c_str(), static_cast<unsigned>(reply.port));
    log_printf("client connected!\n");
    show(quiet, "Client connected!");
    c.connected = 1;
    g_console.connect_exit = 0;
    beep_mute(false);

    copy_id(g_session.session_id, reply.id);
    session_set_str(SES_SESSION_ID, g_session.session_id);
    // The port is kept only when a fast restart is possible. A stored 0 makes session_reattach
    // give up at once.
    g_session.session_reg_port = g_session.fast_session_restart && c.server_build >= 132 ? reply.port : 0;
    session_set_int(SES_SESSION_REG_PORT, g_session.session_reg_port);
    log_printf("session: %s\n", g_session.session_id);
    if (script_identity_active()) {
        // The instance's log takes the granted id in its name.
        char name[32];
        std::snprintf(name, sizeof name, "quorvantis.%s.log", g_session.session_id);
        log_close();
        do_Sleep(100);
        log_open(false, name);
    }
    net_set_reliable(1);
    return 0;
}

int request_disconnect(int code) {
    ClientState& c = g_client;
    g_session.disconnect_code = code;
    log_printf("client disconnect, code=%d\n", code);
    if (g_session.monitor_mode) {
        g_menu_abort = 1;
        g_session.monitor_ended = 1;
        c.state = CS_EXIT;
    } else {
        c.state = CS_AFTER_DISCONNECT;
    }
    return 0;
}

int client_disconnect() {
    ClientState& c = g_client;
    file_transfer_session_end();
    if (c.connected) {
        net_close_session();
        net_set_reliable(0);
    }
    // Only a switch tries to reattach, and only after the old session was closed above. On success
    // connected stays 1 and the code becomes DISC_FAST_RESTART; otherwise DISC_SWITCH is left for
    // the next host_connect, which shows its title.
    if (g_session.disconnect_code == DISC_SWITCH && session_reattach() == 0) {
        g_session.disconnect_code = DISC_FAST_RESTART;
        log_printf("fast session restart=%s\n", g_session.session_id);
        client_cipher_reset();
        return 0;
    }
    log_printf("client disconnect\n");
    c.connected = 0;
    client_cipher_reset();
    return 0;
}

int host_monitor_start() {
    log_printf("Host monitor start!\n");
    net_set_reliable(0);
    net_set_monitor_mode(true);
    net_set_client_port(g_session.client_monitor_port);
    if (Net_Open_Session(0, 0) != 0) return SESSION_UNREACHABLE;
    log_printf("monitor admin start\n");
    host_monitor_request();
    return 0;
}

int host_monitor_request() {
    // Once request_disconnect has set monitor_ended nothing more is sent, not even the request
    // host_monitor_stop makes. When only Esc ended the monitor the flag is still 0 and that last
    // request goes out.
    if (g_session.monitor_ended) return 0;
    const std::string text =
        monitor_request_text(g_session.session_id, ip_to_text(client_ip()).c_str(), net_client_port());
    const int rc = net_send_one_way(text.c_str());
    return rc;
}

// Takes at most 4 keys a call, so a held key cannot keep the caller here. Keys other than Esc are
// dropped.
void host_monitor_keys() {
    uint32_t key = 0;
    for (int n = 0; n < 4 && keyb_get_key(key); ++n) {
        if (key_char(key) == 0x1B && key_scan(key) == SC_ESC) {
            g_menu_abort = 1;
            g_client.state = CS_EXIT;
        }
    }
}

int host_monitor_stop() {
    log_printf("Host monitor stop!\n");
    file_transfer_session_end();
    if (g_menu_abort) host_monitor_request();
    net_close_session();
    return 0;
}

void host_monitor_screen() {
    clear_screen();
    title_line(3, "Quorvantis", ATTR_NORMAL);
    title_line(6, "Host Monitor", ATTR_NORMAL);
    status_line("Waiting...", ATTR_REVERSE);
}

bool host_monitor_active() { return g_client.state == CS_MONITOR; }

int host_acquire_start() {
    ClientState& c = g_client;
    log_printf("Host acquire start!\n");
    if (c.acquire_session == 2) g_session.create_new_session = 1;
    g_session.auto_exit = 1;
    const std::string text = acquire_request_text(c.acquire_session, g_session.session_id, device_mac());
    net_set_reliable(0);
    net_send_one_way(text.c_str());     // no answer is awaited; a failure is logged there
    return 0;
}

int send_exit_mnemonic() { return host_mnemonic(60); }

bool script_identity_active() { return g_client.script_mac_set != 0; }

// Swaps the current session with the alternate one, in memory and in the settings. Mode 0 empties
// the current one first, so an empty entry lands in the alternate's place. With AB12C, number 1,
// current and 00000, number 2, as the alternate, mode 1 makes 00000 number 2 current and keeps
// AB12C number 1 as the alternate.
int session_switch(int mode) {
    ClientState& c = g_client;
    if (mode == 0) {
        std::memcpy(g_session.session_id, "00000", 6);
        g_session.session_reg_port = 0;
    } else {
        c.state = CS_SWITCH_SESSION;
        if (!(g_session.fast_session_restart && c.server_build >= 132)) g_session.session_reg_port = 0;
    }
    char alt_id[21] = {};
    // The alternate's values must be read before the writes below, which put the current session
    // under the same keys.
    session_get_str(SES_ALT_SESSION_ID, alt_id, sizeof alt_id);
    int alt_number = session_get_int(SES_ALT_SESSION_NUMBER);
    const int alt_port = session_get_int(SES_ALT_SESSION_REG_PORT);
    if (alt_number == 0) alt_number = c.session_number == 1 ? 2 : 1;
    // When neither session has an id the numbering starts again: after the swap the current one is
    // number 1 and the alternate number 2.
    if (std::strncmp(alt_id, "00000", 5) == 0 && std::strncmp(g_session.session_id, "00000", 5) == 0) {
        alt_number = 1;
        c.session_number = 2;
    }
    session_set_str(SES_ALT_SESSION_ID, g_session.session_id);
    session_set_int(SES_ALT_SESSION_NUMBER, c.session_number);
    session_set_int(SES_ALT_SESSION_REG_PORT, g_session.session_reg_port);
    session_set_str(SES_SESSION_ID, alt_id);
    session_set_int(SES_SESSION_NUMBER, alt_number);
    session_set_int(SES_SESSION_REG_PORT, alt_port);
    std::snprintf(g_session.session_id, sizeof g_session.session_id, "%.5s", alt_id);
    c.session_number = alt_number;
    g_session.session_reg_port = static_cast<uint16_t>(alt_port);
    return 0;
}

int session_reattach() {
    ClientState& c = g_client;
    // Builds from 134 on qualify, 132 and 133 only at encryption level 0, and level 2 on none.
    // Build 133 at level 1 gives up here, build 134 at level 1 goes on.
    const bool build_ok = c.server_build >= 134 || ((c.server_build == 132 || c.server_build == 133) && g_session.encrypt_level == 0);
    if (g_session.encrypt_level == 2 || !build_ok || !g_session.fast_session_restart || g_session.session_reg_port == 0) return 1;
    bool alive = false;
    // An answer that is neither alive nor gone earns a second query; an error or QUERY_GONE ends
    // the tries.
    for (int attempt = 0; attempt < 2 && !alive; ++attempt) {
        int result = 0;
        if (net_query_status(&result) != 0) break;
        if (result == QUERY_ALIVE) alive = true;
        else if (result == QUERY_GONE) break;
    }
    if (!alive) {
        net_set_reliable(0);
        return 1;
    }
    net_set_client_port(c.session_number == 2 ? g_session.client_alternate_port : g_session.client_session_port);
    if (Net_Open_Session(c.host_addr, g_session.session_reg_port) != 0) {
        net_set_reliable(0);
        return 1;
    }
    // The session just opened has to be closed here, since client_disconnect made its own close
    // before this call.
    if (net_reattach_sync() != 1) {
        net_close_session();
        net_set_reliable(0);
        return 1;
    }
    c.connected = 1;
    net_set_reliable(1);
    host_mnemonic(62);
    return 0;
}
