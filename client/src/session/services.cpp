/*
 * Receives the server's service requests, carries them out and answers them. service_poll takes a
 * message, service_parse reads the service number at offset 7, service_dispatch hands the
 * parameters, which start at offset 10, to a handler, and service_reply turns the handler's result
 * into the answer that service needs. Handlers read fields at fixed offsets through WireText and
 * limit lengths to the bytes that arrived. File results too large for a return code pass from
 * handler to reply through g_file_reply, so a reply must follow its own dispatch directly.
 */
#include "services.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "entry.h"
#include "clientstate.h"
#include "consolestate.h"
#include "sessionstate.h"
#include "config.h"
#include "console.h"
#include "console_term.h"
#include "device.h"
#include "echotest.h"
#include "filexfer.h"
#include "event.h"
#include "hostmenu.h"
#include "hostpaint.h"
#include "keyb.h"
#include "log.h"
#include "menus.h"
#include "net.h"
#include "netaddr.h"
#include "netglue.h"
#include "pump.h"
#include "session.h"
#include "tick.h"
#include "wiretext.h"
#include "crypt.h"


namespace {

constexpr std::size_t kRequestMax = 1500;

bool in_monitor_loop() { return g_client.state == CS_MONITOR; }
bool acquire_mode() { return g_client.acquire_session != 0; }

// Filled during dispatch and read by service_reply straight after; it holds only until the next
// open or read.
FileReply g_file_reply;      // what the open and read replies carry

// Services this client serves (13, 26 and numbers outside 10-48 are not among them).
bool served(int number) {
    if (number < 10 || number > 48) return false;
    return number != 13 && number != 26;
}

// The unscrambled bytes of a host text at cipher level 1 (request key at position 3).
std::string host_run(const WireText& w, std::size_t pos, uint32_t len) {
    // The cipher works on this copy, so the request buffer keeps its bytes as received.
    std::string run(w.ptr(pos), w.cut(pos, len));
    client_cipher().scramble_host_text(reinterpret_cast<uint8_t*>(run.data()), run.size(), w.number(3));
    return run;
}

// A reply the server waits for: it waits for the send window rather than being refused.
void queue_text(const std::string& text) { net_post(text.data(), text.size()); }

// The text of a host-text service: len bytes from pos, cut to what arrived.
struct Run {
    // Points into the request and holds only while that buffer is unchanged; info_box and
    // run_program copy the bytes into a string before they wait for a key or start a command.
    const uint8_t* bytes;
    std::size_t len;
};
Run run_at(const WireText& w, std::size_t pos, uint32_t len) {
    return {reinterpret_cast<const uint8_t*>(w.ptr(pos)), w.cut(pos, len)};
}

int host_text(const WireText& w) {
    const int col = static_cast<int>(w.number(10));
    const int row = static_cast<int>(w.number(13));
    const std::string run = host_run(w, 21, w.number(16));
    // paint_host_text is given no position, so the cursor has to be placed first.
    set_cursor(row, col);
    paint_host_text(reinterpret_cast<const uint8_t*>(run.data()), run.size());
    return 0;
}

int host_text_cursor(const WireText& w) {
    const int build = g_client.server_build;
    const int col = two_char_column(w.at(10), w.at(11), build);
    const int row = static_cast<int>(w.number(13));
    const std::string run = host_run(w, 21, w.number(16));
    cursor_show(false);
    set_cursor(row, col);
    paint_host_text(reinterpret_cast<const uint8_t*>(run.data()), run.size());
    // The closing fields come right after the text, so their offsets move with its length: 5 bytes
    // of text end at 26, which puts the column at 27, the row at 30 and the mode at 33.
    const std::size_t tail = 21 + run.size();
    const int final_col = two_char_column(w.at(tail + 1), w.at(tail + 2), build);
    const int final_row = static_cast<int>(w.number(tail + 4));
    const uint32_t mode = w.number(tail + 7);
    // Modes 1 and 2 show the cursor again; with other values it stays hidden, as it was during
    // painting.
    if (mode == 1 || mode == 2) cursor_show(true);
    set_cursor(final_row, final_col);
    return 0;
}

int cursor_service(const WireText& w) {
    const int col = two_char_column(w.at(10), w.at(11), g_client.server_build);
    const int row = static_cast<int>(w.number(13));
    const uint32_t mode = w.number(16);
    set_cursor(row, col);
    // Modes other than 1 and 3 move the cursor and leave its visibility as it is.
    if (mode == 3) cursor_show(false);
    if (mode == 1) cursor_show(true);
    return 0;
}

int exit_service(const WireText& w) {
    ClientState& c = g_client;
    const uint32_t mode = w.number(10);
    switch (mode) {
    case 1:
        // A restart that is already requested wins over a plain exit. A repeated exit request
        // skips the session switch.
        if (g_session.disconnect_code == DISC_EXIT_RESTART) return 0;
        if (g_session.disconnect_code != DISC_EXIT) session_switch(0);
        request_disconnect(DISC_EXIT);
        return 0;
    case 2:
        log_printf("client exit. code=100\n");
        // Inside the monitor loop the flags make that loop and an open menu end first, and the
        // state becomes CS_EXIT; elsewhere CS_END is enough.
        if (in_monitor_loop()) {
            g_session.monitor_ended = 1;
            g_menu_abort = 1;
            c.state = CS_EXIT;
        } else {
            c.state = CS_END;
        }
        return 0;
    case 3:
        request_disconnect(DISC_EXIT_RESTART);
        return 0;
    default:
        log_error("err: unknown mode. sp->mode=%u\n", mode);
        return 0;
    }
}

int set_device_config(const WireText& w) {
    ClientState& c = g_client;
    uint32_t level = w.number(19);
    // Levels 0 to 2 are accepted; 3 and above become 0. The level goes to both the cipher and
    // g_session, and the two must stay equal.
    if (level >= 3) level = 0;
    const int dual = c.server_build >= 126 ? static_cast<int>(w.number(21)) : 0;
    g_session.keyboard_timeout = 0;
    power_save_deadline(0);
    config_set_int(CFG_KEYBOARD_TIMEOUT, 0);
    config_set_int(CFG_BACKLIGHT_TIMEOUT, 0);
    client_cipher().set_level(static_cast<int>(level));
    g_session.encrypt_level = static_cast<int32_t>(level);
    log_printf("encrypt_level=%d\n", static_cast<int>(level));
    c.dual_sessions = dual;
    log_printf("dual_sessions=%d\n", dual);
    return 0;
}

int device_command(const WireText& w) {
    ClientState& c = g_client;
    const int cmd = static_cast<int>(w.number(10));
    // Commands that restart, disconnect or open a dialog do nothing while the monitor loop runs,
    // yet they still report 0. The dialogs and the disconnect are also held back when
    // acquire_session is 2.
    if (cmd >= 2 && cmd <= 7 && in_monitor_loop()) return 0;
    if (cmd >= 5 && cmd <= 7 && c.acquire_session == 2) return 0;
    switch (cmd) {
    case 1: return config_reload();
    case 2:
        // Stored before the outcome is raised, so that the setting is in place when the client
        // starts again.
        config_set_str(CFG_AUTO_CONNECT, "1");
        client_outcome(Outcome::Restart);
    case 3:
        config_set_str(CFG_AUTO_CONNECT, "1");
        log_printf("save config!\n");
        client_outcome(Outcome::Reboot);
    case 4: log_open(true); return 0;
    case 5: echo_test_dialog(); return 0;
    case 6:
        if (menu_services().radio_stats_dialog) menu_services().radio_stats_dialog();
        return 0;
    case 7:
        g_console.connect_exit = 1;
        request_disconnect(DISC_DEVICE_COMMAND);
        return 0;
    default:
        return log_err_at(SVC_UNKNOWN_COMMAND, "unknown command, cmd=%d\n", cmd);
    }
}

int info_box(const WireText& w) {
    const Run r = run_at(w, 14, w.number(10));
    if (r.len == 0) return log_err_at(SVC_EMPTY_BOX, "len==0\n");
    Console& con = console();
    WindowSave saved;
    window_open(3, &saved);
    const std::string wrapped = word_wrap(std::string(reinterpret_cast<const char*>(r.bytes), r.len), con.cols() - 3);
    title_line(1, "[ Information ]", ATTR_NORMAL);
    int row = 3;
    std::size_t start = 0;
    // Stops two rows above the last one, which leaves the status line free; text beyond that is
    // not shown. The last line sets start past the end of the text, which ends the loop.
    while (start <= wrapped.size() && row <= con.last_row() - 2) {
        std::size_t end = wrapped.find('\n', start);
        if (end == std::string::npos) end = wrapped.size();
        // Cut once more to the width, because word_wrap leaves a single word that is too long in
        // one piece.
        const std::string line = wrapped.substr(start, std::min<std::size_t>(end - start, static_cast<std::size_t>(con.cols() - 3)));
        write_at(row++, 2, line.size(), line.c_str(), ATTR_NORMAL);
        start = end + 1;
    }
    status_line("Press ESC", ATTR_REVERSE);
    for (int i = 0; i < 3; ++i) beep_mode(2);
    // In the monitor loop nobody waits for a key: the box stays on the screen and the window is
    // not closed here.
    if (in_monitor_loop()) return 0;
    for (;;) {
        uint32_t key = 0;
        if (dialog_wait_over()) break;
        if (keyb_get_key(key) && key_char(key) == 0x1B) break;
        keyb_idle();        // the system pump, as in every wait for a key
    }
    window_close(&saved);
    return 0;
}

int run_program(const WireText& w) {
    if (in_monitor_loop()) return 0;
    const uint32_t pause = w.number(10);
    const Run r = run_at(w, 17, w.number(14));
    const std::string command(reinterpret_cast<const char*>(r.bytes), r.len);
    // An empty command and the two bracketed forms are not shell commands; they are skipped and
    // answered with 0, like a success.
    if (command.empty() || command.rfind("[broadcast]", 0) == 0 || command.rfind("[intent]", 0) == 0) {
        log_printf("Skipping DOS Exec command\n");
        return 0;
    }
    // The command gets page 1 to itself, and the page in use before is selected again afterwards.
    // With a pause requested, its output stays up until a key is pressed.
    const int page = current_page();
    select_page(1);
    clear_screen();
    console_flush();
    const int result = run_command_line(command);
    if (pause) {
        tty_print("\npress any key");
        wait_key();
    }
    select_page(page);
    host_mnemonic(61);
    return result;
}

int settings_service(const WireText& w) {
    const uint32_t count = w.number(10);
    if (count == 0) return 0;
    const std::string stamp = w.text(13, 14);
    // The length field is capped at 513 before host_run cuts it to what arrived.
    const std::string settings = host_run(w, 32, w.number(28) > 513 ? 513 : w.number(28));
    const int rc = apply_device_settings(static_cast<int>(count), settings.data(), settings.size(), true);
    bool numeric = stamp.size() == 14;
    bool zero = true;
    for (char ch : stamp) {
        if (ch < '0' || ch > '9') numeric = false;
        if (ch != '0') zero = false;
    }
    // Only a stamp of exactly 14 digits that are not all zero is stored: "12345678901234" passes,
    // "00000000000000" does not. Outside the monitor loop and acquire mode a stored stamp also
    // restarts the client, so that it starts with the new settings.
    if (numeric && !zero) {
        config_set_str(CFG_CONFIG_UPDATED, stamp.c_str());
        if (!in_monitor_loop() && !acquire_mode()) {
            config_set_str(CFG_AUTO_CONNECT, "1");
            client_outcome(Outcome::Restart);
        }
    }
    return rc;
}

// Host menus: the menu number leads the parameters of every menu service.
int menu_service(int number, const WireText& w) {
    const int menu = static_cast<int>(w.number(10));
    switch (number) {
    case 21: {
        // The title is limited twice: to 30 characters by this cap, then by cut to the bytes that
        // are there. Menu texts below are treated the same way with 1000.
        const uint32_t title_len = w.number(27) > 30 ? 30 : w.number(27);
        return host_menu_begin(static_cast<int>(w.number(13)), static_cast<int>(w.number(16)),
                               static_cast<int>(w.number(19)), static_cast<int>(w.number(22)), w.number(25) != 0,
                               w.ptr(30), w.cut(30, title_len));
    }
    case 22: {
        const uint32_t len = w.number(16) > 1000 ? 1000 : w.number(16);
        return host_menu_add(menu, static_cast<int>(w.number(13)), w.ptr(20), w.cut(20, len));
    }
    case 23: return host_menu_show(menu, static_cast<int>(w.number(13)));
    default: return host_menu_end(menu);
    }
}

// Services 18 and 36: a session key of 16 or 8 bytes from the clock the request carries.
int session_key_service(int number, const WireText& w) {
    // Hours, minutes and seconds become one number of seconds: 1, 2 and 3 give 3600 + 120 + 3 =
    // 3723.
    const uint32_t seed = w.number(21) * 3600 + w.number(24) * 60 + w.number(27);
    client_cipher().session_key_make(seed, number == 18 ? 16 : 8);
    return 0;
}

// Service 47: the key text to the end, one trailing "~" removed.
int shared_key_service(const WireText& w) {
    // Asking for the whole request's size is more than can follow offset 10, so cut returns
    // exactly the rest.
    std::size_t len = w.cut(10, w.size);
    if (len > 0 && w.at(10 + len - 1) == '~') --len;
    client_cipher().set_shared_key(reinterpret_cast<const uint8_t*>(w.ptr(10)), len);
    return 0;
}

int file_service(int number, const WireText& w) {
    switch (number) {
    case 30: {
        // Names are capped at 255 bytes, written and read blocks at their own maximum, and cut
        // then limits names and written data to what arrived.
        const uint32_t len = w.number(12) > 255 ? 255 : w.number(12);
        return service_file_open(static_cast<int>(w.number(10)), w.ptr(15), w.cut(15, len), g_file_reply);
    }
    case 31: return service_file_close(static_cast<int>(w.number(10)));
    case 32: {
        const uint32_t count = w.number(10) > FILE_WRITE_MAX ? FILE_WRITE_MAX : w.number(10);
        return service_file_write(w.ptr(15), w.cut(15, count));
    }
    case 33: {
        const uint32_t len = w.number(10) > 255 ? 255 : w.number(10);
        return service_file_remove(w.ptr(13), w.cut(13, len));
    }
    default: {
        const uint32_t count = w.number(15) > FILE_READ_MAX ? FILE_READ_MAX : w.number(15);
        return service_file_read(static_cast<int>(w.number(10)), static_cast<int>(count), g_file_reply);
    }
    }
}

int session_transfer(const WireText& w) {
    // All five bytes must have arrived and be valid before the current id is overwritten; a
    // refused transfer changes nothing and still returns 0.
    if (w.cut(12, 5) != 5 || !session_id_valid(w.ptr(12), 5)) {
        log_error("err: session transfer ignored. id=|%.5s|\n", w.ptr(12));
        return 0;
    }
    std::memcpy(g_session.session_id, w.ptr(12), 5);
    g_session.session_id[5] = '\0';
    session_set_str(SES_SESSION_ID, g_session.session_id);
    request_disconnect(DISC_TRANSFER);
    return 0;
}

}  // namespace

// Keeps the first nine bytes, up to and including the service number, and marks them as a reply:
// "xA~001~21~" gives "xB~001~21", to which service_reply adds a result such as "~00~".
std::string reply_prefix(const char* request, std::size_t len) {
    std::string p(request, len < 9 ? len : 9);
    if (p.size() > 1) p[1] = 'B';
    return p;
}

// Takes one byte more than reply_prefix, the separator after the number, because nothing is
// appended: "xA~001~13~" gives "xU~001~13~".
std::string unknown_reply_text(const char* request, std::size_t len) {
    std::string p(request, len < 10 ? len : 10);
    if (p.size() > 1) p[1] = 'U';
    return p;
}

int two_char_column(char hi, char lo, int server_build) {
    auto dec = [](char ch) { return ch >= '0' && ch <= '9' ? ch - '0' : -1; };
    auto hex = [&](char ch) {
        if (dec(ch) >= 0) return dec(ch);
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        return -1;
    };
    // From build 140 on, columns of 100 and more arrive as hex of the column plus 100: "C8" is
    // 200, so column 100. A pair of decimal digits reads as at most 0x99 and thus stays decimal:
    // "79" is 79.
    if (server_build >= 140 && hex(hi) >= 0 && hex(lo) >= 0) {
        const int v = hex(hi) * 16 + hex(lo);
        if (v > 0x99) return v - 100;
    }
    if (dec(hi) < 0) return 0;
    // A first character that is no digit gives 0; a second one that is none leaves a single digit,
    // so "5~" is 5.
    return dec(lo) < 0 ? dec(hi) : dec(hi) * 10 + dec(lo);
}

// Replaces spaces by line breaks in place, so the length never changes. Old breaks are flattened
// first, which makes each '\n' in the result a break set here.
std::string word_wrap(const std::string& text, int width) {
    std::string out = text;
    for (char& ch : out)
        if (ch == '\t' || ch == '\n' || ch == '\r') ch = ' ';
    int line = 0;
    for (std::size_t i = 0; i < out.size();) {
        const std::size_t start = i;
        while (i < out.size() && out[i] == ' ') ++i;
        while (i < out.size() && out[i] != ' ') ++i;
        const int seg = static_cast<int>(i - start);
        // A segment is a word with the spaces before it. At width 10 "hello" fills 5, and " world"
        // would make 11, so its space becomes the break and the line restarts at 5. The first word
        // is kept whole at any length, and lines joined from several words stay below the width.
        if (line + seg < width || out[start] != ' ' || line == 0) {
            line += seg;
        } else {
            out[start] = '\n';
            line = seg - 1;
        }
    }
    return out;
}

std::string device_info_text(const std::string& prefix, int build, bool monitor_or_acquire) {
    const ClientState& c = g_client;
    const int rows = c.screen_rows + 1, cols = c.screen_cols + 1;
    char colbuf[16];
    // The counterpart of two_char_column: 80 columns are sent as "80", 132 as 232 in hex, "E8".
    if (cols >= 100)
        std::snprintf(colbuf, sizeof colbuf, "%02X", (cols + 100) & 0xFF);
    else
        std::snprintf(colbuf, sizeof colbuf, "%02d", cols);
    char name[64] = {};
    config_get_str(CFG_DEVICE_NAME, name, sizeof name);
    std::string dev(name, strnlen(name, 10));
    // toupper is undefined for negative values, hence the cast through unsigned char.
    for (char& ch : dev) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (dev.empty()) dev = "KVRWIN32";
    const uint8_t* m = device_mac();
    char mac[13];
    std::snprintf(mac, sizeof mac, "%02X%02X%02X%02X%02X%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
    int keyboard = g_session.keyboard_timeout;
    // Four digits are the width of this field; a larger value would shift everything after it.
    if (keyboard > 9999) keyboard = 9999;
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s~%03d~%-10.10s~%02d~%s~%02d~%02d~%04d~%04d~%03d~%-12.12s~%03d~%04d~%01d~",
                  prefix.c_str(), 0, dev.c_str(), rows, colbuf, 12, 1, 126, keyboard, g_session.backlight_timeout, mac, 640,
                  6007, c.color_support ? 1 : 0);
    std::string text = buf;
    // The reply grows with the server's build: the stamp and device id from 129, then one of two
    // endings from 133 or from 137, not both.
    if (build >= 129) {
        char stamp[32] = {};
        if (monitor_or_acquire)
            std::snprintf(stamp, sizeof stamp, "99999999999999");
        else
            config_get_str(CFG_CONFIG_UPDATED, stamp, sizeof stamp);
        std::snprintf(buf, sizeof buf, "%s~0~%-15s~", stamp, c.device_id);
        text += buf;
    }
    if (build >= 137)
        text += "2~01~0~";
    else if (build >= 133)
        text += "1~";
    return text;
}

// Runs the command through the shell and waits for it. The result is 0 if it ran, whatever its own
// exit status apart from 126 and 127; 255 means not found, 253 no permission, 254 no memory and
// 252 any other failure.
int run_command_line(const std::string& command) {
    int pipefd[2];
    // The pipe tells a failed exec from a started shell: a successful exec closes the child's end
    // and the parent reads nothing, while a failed one sends errno.
    if (::pipe2(pipefd, O_CLOEXEC) != 0) return 252;
    // Key input stops and the terminal is handed over before the fork, so the command has both to
    // itself; they are taken back in reverse order once it has ended.
    console_input_stop();
    console_term_suspend();
    const pid_t pid = ::fork();
    if (pid == 0) {
        restore_signal_mask();
        ::close(pipefd[0]);
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        ::execv("/bin/sh", const_cast<char* const*>(argv));
        const int e = errno;
        if (::write(pipefd[1], &e, sizeof e) < 0) { /* the parent sees a plain end */ }
        // _exit skips the exit handlers and buffered output inherited from the parent, which exit
        // would run a second time.
        _exit(127);
    }
    ::close(pipefd[1]);
    int spawn_errno = pid < 0 ? errno : 0;
    int status = 0;
    if (pid > 0) {
        int e = 0;
        // Returns only when no write end is open any more or errno arrives, which is why the
        // parent closes its own write end first.
        if (::read(pipefd[0], &e, sizeof e) == static_cast<ssize_t>(sizeof e)) spawn_errno = e;
        // A signal can interrupt the wait; without the retry the child would be left unreaped and
        // status unset.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }
    ::close(pipefd[0]);
    console_term_resume();
    console_input_start();
    int result = 0;
    int code = -1;
    if (spawn_errno != 0) {
        code = spawn_errno;
        result = spawn_errno == ENOENT ? 255 : spawn_errno == EACCES ? 253 : spawn_errno == ENOMEM ? 254 : 252;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        code = ENOENT;
        result = 255;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 126) {
        code = EACCES;
        result = 253;
    } else if (!WIFEXITED(status)) {
        code = EINTR;
        result = 252;
    }
    if (result != 0) log_err_at(900, "system(%s), errno=%d\n", command.c_str(), code);
    return result;
}

// The number is stored even if it is not served, because service_poll looks at it before it looks
// at the result.
int service_parse(const char* request, std::size_t len, int* number) {
    const WireText w{request, len};
    *number = static_cast<int>(w.number(7));
    if (!served(*number)) return log_err_at(SVC_UNKNOWN, "svcno=%u\n", static_cast<unsigned>(*number));
    return 0;
}

int service_dispatch(int number, const char* request, std::size_t len) {
    const WireText w{request, len};
    switch (number) {
    case 10:
        tty_print(w.rest(10).c_str());
        tty_print("\n");
        return 0;
    case 11: ip_from_text(w.rest(10).c_str()); return -1;
    case 12: clear_screen(); return 0;
    case 14: return host_text(w);
    case 15: return beep_mode(w.number(10));
    case 16: return exit_service(w);
    case 17: return cursor_service(w);
    case 18: case 36: return session_key_service(number, w);
    // The work is done in service_reply, which builds the device information.
    case 19: return 0;
    case 20: return set_device_config(w);
    case 21: case 22: case 23: case 24: return menu_service(number, w);
    case 25: return device_command(w);
    case 27: return info_box(w);
    case 28: return host_text_cursor(w);
    case 29: return run_program(w);
    case 30: case 31: case 32: case 33: case 35: return file_service(number, w);
    case 34: return echo_reply(w.ptr(10), w.cut(10, len));
    case 41: return settings_service(w);
    case 42: return session_transfer(w);
    case 47: return shared_key_service(w);
    default: return 1;      // 37-40, 43-46, 48: accepted, nothing to do
    }
}

void service_reply(int number, int result, const char* request, std::size_t len) {
    const std::string prefix = reply_prefix(request, len);
    char buf[64];
    switch (number) {
    case 16:
        if (in_monitor_loop()) return;
        std::snprintf(buf, sizeof buf, "~%02d~", result);
        {
            const std::string text = prefix + buf;
            // Sent at once and not left in the queue, because exit_service may just have requested
            // the disconnect or the end of the client.
            net_post(text.data(), text.size());
            net_transmit_queued();
        }
        return;
    case 19:
        queue_text(device_info_text(prefix, g_client.server_build, in_monitor_loop() || acquire_mode()));
        return;
    case 21: case 22: case 23: case 24: case 29: case 31: case 33: case 40: case 41: case 47:
        std::snprintf(buf, sizeof buf, "~%02d~", result);
        queue_text(prefix + buf);
        return;
    case 30:
        std::snprintf(buf, sizeof buf, "~%02d~%010ld~", result, g_file_reply.size);
        queue_text(prefix + buf);
        return;
    case 32:
        std::snprintf(buf, sizeof buf, "~%04d~", result);
        queue_text(prefix + buf);
        return;
    case 35:
        std::snprintf(buf, sizeof buf, "~%04d~%1d~", result, g_file_reply.eof);
        // The data is appended to the string and does not pass through buf, whose 64 bytes hold
        // only the fixed fields.
        queue_text(prefix + buf + g_file_reply.data + "~");
        return;
    case 43: case 44: case 45: case 46: case 48:
        return;
    default:
        // The remaining services are acknowledged only if the session asks for it.
        if (!g_session.return_service) return;
        std::snprintf(buf, sizeof buf, "~%d~", result);
        queue_text(prefix + buf);
        return;
    }
}

void unknown_service_reply(const char* request, std::size_t len) { queue_text(unknown_reply_text(request, len)); }

void service_poll() {
    ClientState& c = g_client;
    char* buf = reinterpret_cast<char*>(dev_message_buffer());
    static char local[kRequestMax + 1];
    if (!buf) buf = local;
    // At most eight requests per call, so a busy server cannot keep the caller here.
    for (int n = 0; n < 8; ++n) {
        std::size_t len = 0;
        // The limit leaves room for the terminator that is written after the data.
        if (net_receive(buf, kRequestMax - 1, &len) <= 0) break;
        buf[len] = '\0';
        if (g_session.debug_service) log_printf("svcreq=|%s|\n", buf);
        if (len < 2 || buf[1] != 'A') {
            log_printf("pkt: len=%d, data=|%s|\n", static_cast<int>(len), buf);
            continue;
        }
        int number = 0;
        const int rc = service_parse(buf, len, &number);
        // During the echo test other services are dropped without an answer, and so are unknown
        // numbers, since this comes before the check of rc.
        if (c.state == CS_ECHO_TEST && number != 34) continue;
        if (rc == SVC_UNKNOWN) {
            unknown_service_reply(buf, len);
            continue;
        }
        int result = 0;
        {
            // The scope covers the dispatch alone; by the time the reply is queued the pump counts
            // waiting messages as work again.
            const ServiceScope scope;
            result = service_dispatch(number, buf, len);
        }
        service_reply(number, result, buf, len);
        if (file_restart_pending()) {
            // A new program is in place: the reply leaves before the client restarts.
            net_transmit_queued();
            client_outcome(Outcome::Restart);
        }
    }
}
