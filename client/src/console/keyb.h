// Keys: terminal input bytes decoded into console key events, the client's 4-byte key codes,
// key and function reports, the mnemonic table, the input-field editor and the keyboard test.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "event.h"

// Key code: modifiers + character x 256 + scan code x 65536.
enum : uint8_t { KEYMOD_SHIFT = 1, KEYMOD_CTRL = 2, KEYMOD_ALT = 4 };
constexpr uint32_t make_key(uint8_t scan, uint8_t ch, uint8_t mods) {
    return static_cast<uint32_t>(mods) | static_cast<uint32_t>(ch) << 8 |
           static_cast<uint32_t>(scan) << 16;
}
constexpr uint8_t key_scan(uint32_t k) { return static_cast<uint8_t>(k >> 16); }
constexpr uint8_t key_char(uint32_t k) { return static_cast<uint8_t>(k >> 8); }
constexpr uint8_t key_mods(uint32_t k) { return static_cast<uint8_t>(k); }

// Control key state bits of a console key event.
enum : uint32_t {
    KS_RIGHT_ALT = 0x01, KS_LEFT_ALT = 0x02, KS_RIGHT_CTRL = 0x04, KS_LEFT_CTRL = 0x08,
    KS_SHIFT = 0x10, KS_ENHANCED = 0x100,
};

// PC scan codes the client looks at.
enum : uint8_t {
    SC_ESC = 0x01, SC_BACKSPACE = 0x0E, SC_TAB = 0x0F, SC_ENTER = 0x1C, SC_F1 = 0x3B,
    SC_F10 = 0x44, SC_F11 = 0x57, SC_F12 = 0x58, SC_HOME = 0x47, SC_UP = 0x48, SC_PGUP = 0x49,
    SC_LEFT = 0x4B, SC_RIGHT = 0x4D, SC_END = 0x4F, SC_DOWN = 0x50, SC_PGDN = 0x51,
    SC_INSERT = 0x52, SC_DELETE = 0x53,
};

// The key code of a console key event.
uint32_t key_from_event(const ConsoleKeyEvent& ev);

// Turns the bytes a terminal sends into console key events: plain and UTF-8 characters, control
// characters, ESC-prefixed Alt keys, CSI and SS3 sequences (arrows, editing keys, F1-F12 with
// their modifiers), xterm modifyOtherKeys "CSI 27;mod;code~" and "CSI code;mod u".
class KeyDecoder {
public:
    // Decodes what the bytes complete; an unfinished sequence waits for more bytes.
    void feed(const uint8_t* data, std::size_t n, std::vector<ConsoleKeyEvent>& out);
    // No more bytes came in time: a waiting ESC (or ESC + key) is taken as it stands.
    void flush(std::vector<ConsoleKeyEvent>& out);
    bool pending() const { return !buf_.empty(); }

private:
    // Decodes at the start of buf_; returns bytes used, 0 when more are needed.
    std::size_t decode(bool final, std::vector<ConsoleKeyEvent>& out);
    std::string buf_;
};

// The console event of one key, as the decoder makes it (tests, scripts).
ConsoleKeyEvent key_event(uint8_t scan, uint16_t ch, uint8_t mods, uint16_t vk = 0);

// Key report "AC~sscc mm~ ~" (scan, character, modifiers in hexadecimal): 12 characters.
std::string key_report(uint32_t key);
// Function report "AH~nn~name~".
std::string function_report(const char* name);

// Mnemonics: numbers 1-85; 86 when the text is none.
constexpr int MNEMONIC_COUNT = 85;
constexpr int MNEMONIC_NONE = 86;
const char* mnemonic_name(int number);              // nullptr outside 1-85
int mnemonic_lookup(const char* text);
// The report send_mnemonic sends: the AH report, or for 76 the AC report of the raw key code.
// False when nothing is to be sent.
bool mnemonic_report(int number, const char* text, std::string& out);
// host_mnemonic's choice: true when the server of that build takes the mnemonic.
bool host_mnemonic_allowed(int number, int server_build, bool host_monitor);
// The few mnemonics the client itself asks of the host (60 device exit, 61 redisplay,
// 62 renegotiate): 0 when sent, 1 with "svr: mnemonic not supported" in the log when the server's
// build or the host monitor does not take it.
int host_mnemonic(int number);

// Input fields.
enum : int {
    FIELD_DIGITS = 1, FIELD_ALNUM_DOT = 2, FIELD_LETTERS = 3, FIELD_IPV4 = 4, FIELD_HEX = 5,
    FIELD_PASSWORD = 7, FIELD_TEXT = 8,
};
enum : int { EDIT_ENTER = 13, EDIT_ESCAPE = 27, EDIT_UP = 152, EDIT_DOWN = 153 };
bool field_accepts(int type, uint8_t ch);

// ---- keys of the running client ----

// Where keys come from; the key mailbox by default. Tests give a scripted source.
using KeySource = std::function<bool(uint32_t& key)>;
void keyb_set_source(KeySource source);
// What a wait loop runs between polls (the system pump); by default the screen is shown and
// the thread sleeps on the wake-up event for at most 100 ms.
void keyb_set_idle(std::function<void()> idle);
void keyb_idle();

// Reads terminal input for the console-input thread (the reader of console_input_set_reader).
int console_read_keys(ConsoleKeyEvent* out, int max, int timeout_ms);
void console_input_fd(int fd);                      // the terminal to read (stdin by default)

void key_pump();
bool keyb_get_key(uint32_t& key);
// Whether a dialog stops waiting for its key: the console closes (the menu-abort flag), or the
// session it was opened in has ended meanwhile (a disconnect was requested, a switch began, the
// client ends), so that the client goes on as if no dialog had been open. Between sessions no
// state of these is in force and dialogs wait on.
bool dialog_wait_over();
uint32_t wait_key();
bool wait_key_for(uint32_t& key, uint32_t ticks);
void wait_terminate_key();
void error_pause(const char* message);
int edit_field(int col, int row, std::string& text, int length, int type, bool upper);
void keyboard_test();

// What the session does with a key (keyb_process).
enum class SessionKeyAction { stats, echo, run_script, kill_script, switch_session, report };
SessionKeyAction session_key_action(uint32_t key);
// The session's key handling: up to 4 keys per call; each action goes to its handler.
struct SessionKeyHandlers {
    std::function<void()> stats, echo, run_script, kill_script, switch_session;
    std::function<void(const std::string& report)> send_report;
};
void keyb_set_session_handlers(SessionKeyHandlers handlers);
void keyb_process();
