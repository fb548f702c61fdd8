// Keys of the running client: the key pump, hot keys, waits, the input-field editor and the
// keyboard test screen.
#include "keyb.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

#include "entry.h"
#include "clientstate.h"
#include "consolestate.h"
#include "console.h"
#include "device.h"
#include "log.h"
#include "net.h"

namespace {

// Source that next_key asks for each key; while it is empty, keys come from the key mailbox. Both
// keyb_get_key and read_key fetch through it, so one source feeds the dialogs and the BIOS-style
// reads alike.
KeySource g_source;
std::function<void()> g_idle;
SessionKeyHandlers g_handlers;
int g_input_fd = STDIN_FILENO;
// Shift bits of the last read_key call in BIOS layout, handed out by shift_state; a read that
// finds no key sets them to 0.
int g_shift_state = 0;

// The default source: console events moved by the key pump into the key mailbox.
bool mailbox_key(uint32_t& key) {
    key_pump();
    Mailbox* mbx = key_mailbox();
    if (!mbx) return false;
    MbxMessage* msg = nullptr;
    int32_t len = 0;
    const int rc = Mbx_Get_Msg(MBX_TAKE, mbx, &msg, &len);
    if (rc != 0) {
        log_err_at(rc, "Mbx_Get_Msg()\n");
        return false;
    }
    if (!msg) return false;
    uint8_t b[4] = {0, 0, 0, 0};
    // The bytes arrive in the order key_pump sends them: modifiers, character, scan code. The
    // zeroed buffer makes the parts a short message leaves out read as 0.
    std::memcpy(b, msg->data, len < 4 ? static_cast<std::size_t>(len) : 4);
    mbx_release(msg);
    key = make_key(b[2], b[1], b[0]);
    return true;
}

bool next_key(uint32_t& key) { return g_source ? g_source(key) : mailbox_key(key); }

// The same code, 0x011B00, that a typed Escape yields, so callers of wait_key need no separate
// case for a dialog that was ended from outside.
constexpr uint32_t kEscapeKey = make_key(SC_ESC, 0x1B, 0);

}  // namespace

void keyb_set_source(KeySource source) { g_source = std::move(source); }
void keyb_set_idle(std::function<void()> idle) { g_idle = std::move(idle); }

// A function set with keyb_set_idle replaces the flush and the wait together. It has to do its own
// pausing, because wait_key and wait_key_for come straight back here and would otherwise spin.
void keyb_idle() {
    if (g_idle) {
        g_idle();
        return;
    }
    console_flush();
    if (event_wait_for(100)) event_consume();
}

void console_input_fd(int fd) { g_input_fd = fd; }

int console_read_keys(ConsoleKeyEvent* out, int max, int timeout_ms) {
    static KeyDecoder decoder;
    // Events beyond max stay here for the next call, which hands them out without polling the
    // terminal.
    static std::deque<ConsoleKeyEvent> ready;
    static std::mutex lock;     // one reader at a time
    // Held during the poll as well, so a second caller also waits out the first one's timeout.
    std::lock_guard<std::mutex> guard(lock);
    if (ready.empty()) {
        pollfd p{g_input_fd, POLLIN, 0};
        // A timeout (0) skips the loop and ends in a count of 0; a failed poll is told apart as
        // -1.
        int rc = ::poll(&p, 1, timeout_ms);
        if (rc < 0) return -1;
        std::vector<ConsoleKeyEvent> evs;
        while (rc > 0) {
            uint8_t buf[256];
            const ssize_t n = ::read(g_input_fd, buf, sizeof buf);
            if (n <= 0) return n == 0 && !decoder.pending() ? -1 : 0;
            decoder.feed(buf, static_cast<std::size_t>(n), evs);
            // With no half-read sequence in the decoder the keys go out at once, without the 30 ms
            // wait below.
            if (!decoder.pending()) break;
            // The rest of an escape sequence follows at once; a lone ESC stays alone.
            rc = ::poll(&p, 1, 30);
            // Silence settles what the held bytes mean: a single ESC becomes the Escape key, "ESC
            // [" becomes Alt+[.
            if (rc <= 0) decoder.flush(evs);
        }
        ready.insert(ready.end(), evs.begin(), evs.end());
    }
    int n = 0;
    while (n < max && !ready.empty()) {
        out[n++] = ready.front();
        ready.pop_front();
    }
    return n;
}

void key_pump() {
    Mailbox* in = console_input_mailbox();
    Mailbox* keys = key_mailbox();
    if (!in || !keys) return;
    // At most four events move per call; the rest stay in the input mailbox for the next one.
    for (int moved = 0; moved < 4 && mbx_count(in) > 0; ++moved) {
        MbxMessage* msg = nullptr;
        int32_t len = 0;
        if (Mbx_Get_Msg(MBX_TAKE, in, &msg, &len) != 0 || !msg) return;
        ConsoleKeyEvent ev{};
        std::memcpy(&ev, msg->data, sizeof ev);
        mbx_release(msg);
        const uint32_t key = key_from_event(ev);
        // Lowest part of the key code first, so Escape travels as 00 1B 01 00. mailbox_key unpacks
        // this order, and the two must change together.
        const uint8_t code[4] = {key_mods(key), key_char(key), key_scan(key), 0};
        const int rc = mbx_send(keys, code, 4, 5);
        // The event has already left the input mailbox, so a key that cannot be sent is logged and
        // dropped, and the loop goes on with the next event.
        if (rc != 0) log_err_at(rc, "send message\n");
    }
}

// Fetches one key and acts on the hot keys before the caller sees it. False can also mean that a
// key was taken and used up here, so the value in key counts only when the result is true.
bool keyb_get_key(uint32_t& key) {
    if (!next_key(key)) return false;
    // The early return keeps this key from the terminate and abort checks below, even when the
    // codes are equal; the caller still receives it.
    if (g_client.state == CS_CONNECT && !g_client.connected && key == g_console.connect_exit_key) {
        g_console.connect_exit = 1;
        return true;
    }
    // In the two states below the terminate key answers the screen on display and is swallowed. In
    // other states it reaches the caller like an ordinary key.
    if (key == g_console.terminate_key) {
        if (g_client.oor_state == 3) {          // the out-of-range screen waits
            g_client.oor_state = 6;
            return false;
        }
        if (g_client.link_state == 4) {         // the linking screen is shown
            g_client.link_state = 7;
            return false;
        }
    }
    // An abort key of 0 switches the check off. The key is still returned after the outcome is
    // set.
    if (g_console.abort_key != 0 && key == g_console.abort_key) client_outcome(Outcome::Abort);
    return true;
}

bool dialog_wait_over() {
    if (g_menu_abort) return true;
    switch (g_client.state.load()) {
    case CS_EXIT: case CS_AFTER_DISCONNECT: case CS_END: case CS_SWITCH_SESSION: return true;
    default: return false;
    }
}

uint32_t wait_key() {
    uint32_t key = 0;
    for (;;) {
        // A closing console or an ended session ends every dialog as Escape would.
        if (dialog_wait_over()) return kEscapeKey;
        if (keyb_get_key(key)) return key;
        keyb_idle();
    }
}

// Ticks are tenths of a second: 20 ticks make 2000 ms. The clock is read after the key, so 0 ticks
// still polls once, and the idle step between checks can carry the wait somewhat past its end.
bool wait_key_for(uint32_t& key, uint32_t ticks) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100) * ticks;
    for (;;) {
        if (dialog_wait_over()) return false;
        if (keyb_get_key(key)) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        keyb_idle();
    }
}

// Other keys are read and dropped. A terminate key that keyb_get_key swallows for the out-of-range
// or linking screen does not end this wait.
void wait_terminate_key() {
    uint32_t key = 0;
    for (;;) {
        if (dialog_wait_over()) return;
        if (keyb_get_key(key) && key == g_console.terminate_key) return;
        console_flush();
        do_Sleep(100);
    }
}

void error_pause(const char* message) {
    beep_mode(3);
    tty_print(message);
    tty_print("Press any key\n");
    // Nobody is there to press a key, so the message stands for a fixed pause and no input is
    // read.
    if (g_console.unattended) {
        console_flush();
        do_Sleep(2000);
        return;
    }
    uint32_t key = 0;
    while (!keyb_get_key(key) && !g_menu_abort) {
        keyb_idle();
        console_flush();
        do_Sleep(250);
    }
}

// Edits text in place, so the changes stand whichever code is returned, EDIT_ESCAPE included. A
// preset longer than length is cut first, and a length below 1 returns without reading a key. The
// cursor cell, pos, stays within 0 to length - 1.
int edit_field(int col, int row, std::string& text, int length, int type, bool upper) {
    if (length < 1) return EDIT_ESCAPE;
    if (static_cast<int>(text.size()) > length) text.resize(static_cast<std::size_t>(length));
    set_cursor(row, col);
    int pos = 0;
    if (!text.empty()) {
        if (type == FIELD_PASSWORD)
            print_stars(text.c_str());
        else
            tty_print(text.c_str());
        pos = static_cast<int>(text.size());
        // A full text has no free cell after it, so the cursor goes back onto the last character:
        // with length 8 and 8 characters pos becomes 7, and the next character typed replaces the
        // eighth.
        if (pos >= length) {
            pos = length - 1;
            set_cursor(row, col + pos);
        }
    }
    for (;;) {
        const uint32_t key = wait_key();
        const uint8_t ch = key_char(key), scan = key_scan(key);
        if (ch == 0 && scan == SC_UP) return EDIT_UP;
        if (ch == 0 && scan == SC_DOWN) return EDIT_DOWN;
        if (ch == 13) return EDIT_ENTER;
        if (ch == 27) return EDIT_ESCAPE;
        const bool full = static_cast<int>(text.size()) == length;
        if (ch == 8) {
            // In a full field the cursor stands on the last character, not after it, so that
            // character goes and the cursor stays. With length 3, "ABC" becomes "AB" at pos 2; the
            // next Backspace takes the other branch and leaves "A" at pos 1.
            if ((pos == length - 1 && full) || (pos == 0 && !text.empty())) {
                text.resize(static_cast<std::size_t>(pos));
                tty_print("_\b");
            } else if (pos > 0) {
                --pos;
                text.resize(static_cast<std::size_t>(pos));
                tty_print("\b_\b");
            }
            continue;
        }
        if (ch == 0 || !field_accepts(type, ch)) continue;
        const char c = static_cast<char>(upper ? std::toupper(ch) : ch);
        // Only a full field has the cursor on an existing character; elsewhere pos equals the text
        // size and the character is appended.
        if (pos < static_cast<int>(text.size()))
            text[static_cast<std::size_t>(pos)] = c;
        else
            text.push_back(c);
        const char shown[2] = {type == FIELD_PASSWORD ? '*' : c, 0};
        tty_print(shown);
        if (pos < length - 1)
            ++pos;
        else
            tty_print("\b");
    }
}

void keyboard_test() {
    WindowSave saved;
    window_open(1, &saved);
    title_line(0, "[ Keyboard Test ]", ATTR_NORMAL);
    static const struct {
        int row;
        const char* label;
    } labels[] = {{2, "Scan Code:"}, {3, "Char Code:"}, {4, "Character:"}, {6, "Shift Key:"},
                  {7, "Alt Key  :"}, {8, "Ctrl Key :"}, {10, "Key Code :"}};
    for (const auto& l : labels) text_at(1, l.row, l.label, ATTR_NORMAL);
    status_line("Press ESC Twice-End", ATTR_REVERSE);
    bool last_was_terminate = false;
    for (;;) {
        const uint32_t key = wait_key();
        const uint8_t scan = key_scan(key), ch = key_char(key), mods = key_mods(key);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%03d", scan);
        text_at(12, 2, buf, ATTR_NORMAL);
        std::snprintf(buf, sizeof buf, "%03d", ch);
        text_at(12, 3, buf, ATTR_NORMAL);
        std::snprintf(buf, sizeof buf, "%c", ch < 32 ? ' ' : static_cast<char>(ch));
        text_at(12, 4, buf, ATTR_NORMAL);
        text_at(12, 6, (mods & KEYMOD_SHIFT) ? "ON " : "OFF", ATTR_NORMAL);
        text_at(12, 7, (mods & KEYMOD_ALT) ? "ON " : "OFF", ATTR_NORMAL);
        text_at(12, 8, (mods & KEYMOD_CTRL) ? "ON " : "OFF", ATTR_NORMAL);
        std::snprintf(buf, sizeof buf, "%02X%02X%02X", scan, ch, mods);
        text_at(12, 10, buf, ATTR_NORMAL);
        // The menu-abort flag counts as the terminate key, because wait_key then returns at once:
        // the first pass sets last_was_terminate and the second leaves the loop.
        const bool terminate = key == g_console.terminate_key || g_menu_abort;
        if (terminate && last_was_terminate) break;
        last_was_terminate = terminate;
    }
    window_close(&saved);
}

// The first match wins when two hot keys share a code. Without dual sessions the session key is no
// hot key and goes to the host as a report.
SessionKeyAction session_key_action(uint32_t key) {
    if (key == g_console.stats_key) return SessionKeyAction::stats;
    if (key == g_console.echo_key) return SessionKeyAction::echo;
    if (key == g_console.run_key) return SessionKeyAction::run_script;
    if (key == g_console.kill_key) return SessionKeyAction::kill_script;
    if (key == g_console.session_key && g_client.dual_sessions) return SessionKeyAction::switch_session;
    return SessionKeyAction::report;
}

void keyb_set_session_handlers(SessionKeyHandlers handlers) { g_handlers = std::move(handlers); }

void keyb_process() {
    uint32_t key = 0;
    // At most four keys per call keep a burst of input from holding up the caller; a key swallowed
    // by keyb_get_key also ends the batch.
    for (int n = 0; n < 4 && keyb_get_key(key); ++n) {
        auto call = [](const std::function<void()>& f) {
            if (f) f();
        };
        switch (session_key_action(key)) {
        case SessionKeyAction::stats: call(g_handlers.stats); break;
        case SessionKeyAction::echo: call(g_handlers.echo); break;
        case SessionKeyAction::run_script: call(g_handlers.run_script); break;
        case SessionKeyAction::kill_script: call(g_handlers.kill_script); break;
        case SessionKeyAction::switch_session:
            // Not while the out-of-range or the linking screen is up.
            if (g_client.oor_state != 3 && g_client.link_state != 4) call(g_handlers.switch_session);
            break;
        case SessionKeyAction::report:
            if (g_handlers.send_report) g_handlers.send_report(key_report(key));
            break;
        }
    }
}

// ---- mnemonics to the host ----

int host_mnemonic(int number) {
    // Only numbers 60 to 62 can pass, so mnemonic_name below does not return nullptr.
    if (!host_mnemonic_allowed(number, g_client.server_build, g_client.state == CS_MONITOR)) {
        log_printf("svr: mnemonic not supported\n");
        return 1;
    }
    const std::string report = function_report(mnemonic_name(number));
    net_post(report.data(), report.size());
    return 0;
}

// ---- BIOS-style keys for the screen layer ----

int read_key() {
    uint32_t key = 0;
    // Reads past keyb_get_key, so the abort, terminate and connect-exit keys have no effect here
    // and arrive as plain codes.
    if (!next_key(key)) {
        g_shift_state = 0;
        return 0;
    }
    const uint8_t mods = key_mods(key);
    // BIOS shift flags: 3 sets both Shift bits, since a key code does not tell left from right; 4
    // is Ctrl and 8 is Alt.
    g_shift_state = ((mods & KEYMOD_SHIFT) ? 3 : 0) | ((mods & KEYMOD_CTRL) ? 4 : 0) |
                    ((mods & KEYMOD_ALT) ? 8 : 0);
    // Scan code in the high byte, as the BIOS gives it: Enter is 0x1C0D, or 7181. A result of 0
    // stands for no key.
    return key_scan(key) * 256 + key_char(key);
}

int keys_waiting() {
    // Events still in the input mailbox would be missed by the count, so they are moved over
    // first, up to four of them.
    key_pump();
    Mailbox* mbx = key_mailbox();
    return mbx ? mbx_count(mbx) : 0;
}

int shift_state() { return g_shift_state; }
