// Terminal input bytes -> console key events, key codes and the reports built from them.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "keyb.h"

namespace {

// Windows virtual key codes of the keys the decoder produces.
enum : uint16_t {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
    VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
    VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70,
};

// What ascii_key finds for a character: the physical key, and whether Shift is needed to type it.
struct AsciiKey {
    uint8_t scan;
    bool shifted;
    uint16_t vk;
};

// Scan code, Shift and virtual key of a printable ASCII character on a US keyboard.
AsciiKey ascii_key(uint8_t c) {
    // Scan codes run on without a gap within each letter row, so the position in the row is added
    // to the code of its first key: "s" is second in its row, 0x1E + 1 = 0x1F.
    static const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const uint8_t row_scan[] = {0x10, 0x1E, 0x2C};
    const uint8_t lower = static_cast<uint8_t>(std::tolower(c));
    if (lower >= 'a' && lower <= 'z') {
        for (int r = 0; r < 3; ++r)
            if (const char* p = std::strchr(rows[r], lower))
                return {static_cast<uint8_t>(row_scan[r] + (p - rows[r])), c != lower,
                        static_cast<uint16_t>(std::toupper(c))};
    }
    if (c >= '1' && c <= '9') return {static_cast<uint8_t>(0x02 + (c - '1')), false, c};
    if (c == '0') return {0x0B, false, '0'};
    static const char shifted_digits[] = "!@#$%^&*()";
    // strchr also finds the terminating NUL, hence the test of c. The position gives both codes:
    // "*" is at 7, so scan 0x09 and the virtual key of 8; ")" at 9 wraps to the virtual key of 0.
    if (const char* p = std::strchr(shifted_digits, c); p && c)
        return {static_cast<uint8_t>(0x02 + (p - shifted_digits)), true,
                static_cast<uint16_t>(p - shifted_digits == 9 ? '0' : '1' + (p - shifted_digits))};
    struct Sym {
        char plain, shift;
        uint8_t scan;
        uint16_t vk;
    };
    static const Sym syms[] = {
        {'-', '_', 0x0C, 0xBD}, {'=', '+', 0x0D, 0xBB}, {'[', '{', 0x1A, 0xDB},
        {']', '}', 0x1B, 0xDD}, {';', ':', 0x27, 0xBA}, {'\'', '"', 0x28, 0xDE},
        {'`', '~', 0x29, 0xC0}, {'\\', '|', 0x2B, 0xDC}, {',', '<', 0x33, 0xBC},
        {'.', '>', 0x34, 0xBE}, {'/', '?', 0x35, 0xBF}, {' ', ' ', 0x39, VK_SPACE}};
    // The plain character is compared first, so the space, listed the same in both columns, comes
    // out without Shift.
    for (const Sym& s : syms) {
        if (c == static_cast<uint8_t>(s.plain)) return {s.scan, false, s.vk};
        if (c == static_cast<uint8_t>(s.shift)) return {s.scan, true, s.vk};
    }
    // Scan 0 marks a character that has no key in these tables; the character itself is still
    // reported by char_key.
    return {0, false, 0};
}

// Sets the left-hand bits only, as the terminal does not say which side was pressed.
// key_from_event accepts either side.
uint32_t state_of(uint8_t mods) {
    uint32_t st = 0;
    if (mods & KEYMOD_SHIFT) st |= KS_SHIFT;
    if (mods & KEYMOD_CTRL) st |= KS_LEFT_CTRL;
    if (mods & KEYMOD_ALT) st |= KS_LEFT_ALT;
    return st;
}

// The character of an Alt key. The hot-key defaults fix two: Alt+Q (`abort_key` 0x100004)
// carries none, as the PC BIOS gives, and Alt+S (`session_key` 0x1F5304) carries 0x53, "S";
// every other Alt key carries none.
uint16_t alt_char(uint8_t scan, uint8_t mods) {
    constexpr uint8_t kScanS = 0x1F;
    // The modifiers must be Alt alone: "ESC s" gives 0x1F5304, while "ESC S" adds Shift and so
    // carries no character.
    return scan == kScanS && mods == KEYMOD_ALT ? 'S' : 0;
}

// A character key with modifiers, as a console reports it: Ctrl gives the control character of
// letters and of @ [ \ ] ^ _, Alt the character of alt_char.
ConsoleKeyEvent char_key(uint8_t c, uint8_t mods) {
    AsciiKey k = ascii_key(c);
    // A shifted character implies Shift even when the terminal sent no modifier. This has to come
    // before alt_char, which compares the whole modifier set.
    if (k.shifted) mods |= KEYMOD_SHIFT;
    uint16_t ch = c;
    // Alt is tested before Ctrl, so a key with both carries no control character.
    if (mods & KEYMOD_ALT) {
        ch = alt_char(k.scan, mods);
    } else if (mods & KEYMOD_CTRL) {
        const uint8_t up = static_cast<uint8_t>(std::toupper(c));
        // Keeping the low five bits turns "a" (as 0x41) into 0x01. Characters outside the range,
        // such as digits, have no control character and give 0.
        ch = (up >= '@' && up <= '_') ? static_cast<uint16_t>(up & 0x1F) : 0;
    }
    return key_event(k.scan, ch, mods, k.vk);
}

// The key of a control byte (Ctrl+letter, and the keys that send control bytes).
ConsoleKeyEvent control_key(uint8_t b, uint8_t mods) {
    switch (b) {
    // Tab, Enter and Backspace are taken before the default case, so the bytes 0x09, 0x0D and 0x08
    // are read as these keys and not as Ctrl+I, Ctrl+M and Ctrl+H. The two can be told apart only
    // when the terminal sends a coded sequence, which coded_key handles.
    case 0x09: return key_event(SC_TAB, 0x09, mods, VK_TAB);
    case 0x0D: return key_event(SC_ENTER, 0x0D, mods, VK_RETURN);
    case 0x08:
    case 0x7F: return key_event(SC_BACKSPACE, (mods & KEYMOD_ALT) ? 0 : 0x08, mods, VK_BACK);
    case 0x1B: return key_event(SC_ESC, 0x1B, mods, VK_ESCAPE);
    // Ctrl+C: the key the console's break handler hands to local screens and sends to the host.
    case 0x03: return key_event(0x43, (mods & KEYMOD_ALT) ? 0 : 0x03, mods | KEYMOD_CTRL, 'C');
    case 0x00: return char_key('@', mods | KEYMOD_CTRL);
    case 0x1C: return char_key('\\', mods | KEYMOD_CTRL);
    case 0x1D: return char_key(']', mods | KEYMOD_CTRL);
    case 0x1E: return char_key('^', mods | KEYMOD_CTRL);
    case 0x1F: return char_key('_', mods | KEYMOD_CTRL);
    // The bytes left over are 0x01 to 0x1A without those above; 0x01 gives "a" and 0x1A gives "z".
    default: return char_key(static_cast<uint8_t>('a' + b - 1), mods | KEYMOD_CTRL);
    }
}

// Terminal modifier parameter (1 + Shift 1, Alt 2, Ctrl 4, Meta 8) -> key modifiers.
uint8_t term_mods(int m) {
    // 0 stands for a parameter that was left out and 1 for no modifier. For example 5 gives bits
    // 4, Ctrl, and 3 gives bits 2, Alt.
    if (m < 2) return 0;
    const int bits = m - 1;
    uint8_t mods = 0;
    if (bits & 1) mods |= KEYMOD_SHIFT;
    if (bits & (2 | 8)) mods |= KEYMOD_ALT;
    if (bits & 4) mods |= KEYMOD_CTRL;
    return mods;
}

// Keys without a character, marked as enhanced. The mark stays in the console event;
// key_from_event does not carry it into the key code.
ConsoleKeyEvent special_key(uint8_t scan, uint16_t vk, uint8_t mods) {
    ConsoleKeyEvent ev = key_event(scan, 0, mods, vk);
    ev.ctrl_state |= KS_ENHANCED;
    return ev;
}

ConsoleKeyEvent function_key(int n, uint8_t mods) {
    // F1 to F10 have consecutive scan codes, so F10 is 0x3B + 9 = 0x44, but F11 and F12 lie apart
    // and need their own. Callers pass 1 to 12.
    const uint8_t scan = static_cast<uint8_t>(n <= 10 ? SC_F1 + n - 1 : n == 11 ? SC_F11 : SC_F12);
    return key_event(scan, 0, mods, static_cast<uint16_t>(VK_F1 + n - 1));
}

// Letter-final keys of CSI and SS3: arrows, Home, End, F1-F4, keypad Enter.
bool letter_key(char final, uint8_t mods, ConsoleKeyEvent& ev) {
    switch (final) {
    case 'A': ev = special_key(SC_UP, VK_UP, mods); return true;
    case 'B': ev = special_key(SC_DOWN, VK_DOWN, mods); return true;
    case 'C': ev = special_key(SC_RIGHT, VK_RIGHT, mods); return true;
    case 'D': ev = special_key(SC_LEFT, VK_LEFT, mods); return true;
    case 'H': ev = special_key(SC_HOME, VK_HOME, mods); return true;
    case 'F': ev = special_key(SC_END, VK_END, mods); return true;
    case 'P': ev = function_key(1, mods); return true;
    case 'Q': ev = function_key(2, mods); return true;
    case 'R': ev = function_key(3, mods); return true;
    case 'S': ev = function_key(4, mods); return true;
    case 'M': ev = key_event(SC_ENTER, 0x0D, mods, VK_RETURN); return true;
    default: return false;
    }
}

// "CSI n ~" keys.
bool tilde_key(int n, uint8_t mods, ConsoleKeyEvent& ev) {
    // The numbers skip 16 and 22, hence the three different offsets: 15 is F5, 17 is F6, 21 is F10
    // and 23 is F11. A number not listed leaves ev untouched.
    switch (n) {
    case 1: case 7: ev = special_key(SC_HOME, VK_HOME, mods); return true;
    case 2: ev = special_key(SC_INSERT, VK_INSERT, mods); return true;
    case 3: ev = special_key(SC_DELETE, VK_DELETE, mods); return true;
    case 4: case 8: ev = special_key(SC_END, VK_END, mods); return true;
    case 5: ev = special_key(SC_PGUP, VK_PRIOR, mods); return true;
    case 6: ev = special_key(SC_PGDN, VK_NEXT, mods); return true;
    case 11: case 12: case 13: case 14: case 15: ev = function_key(n - 10, mods); return true;
    case 17: case 18: case 19: case 20: case 21: ev = function_key(n - 11, mods); return true;
    case 23: case 24: ev = function_key(n - 12, mods); return true;
    default: return false;
    }
}

// A key reported by its character code with modifiers (modifyOtherKeys and CSI u).
bool coded_key(int code, uint8_t mods, ConsoleKeyEvent& ev) {
    // These codes name keys of their own, so they must not go through char_key. A letter with Ctrl
    // does: code 105 ("i") with Ctrl becomes scan 0x17 and character 0x09, distinct from Tab with
    // scan 0x0F.
    if (code == 27 || code == 13 || code == 9 || code == 127 || code == 8) {
        ev = control_key(static_cast<uint8_t>(code), mods);
        if (code == 127 || code == 8) ev.ch = (mods & KEYMOD_ALT) ? 0 : 0x08;
        return true;
    }
    if (code >= 0x20 && code < 0x7F) {
        ev = char_key(static_cast<uint8_t>(code), mods);
        return true;
    }
    // The event's character has 16 bits, which sets the upper bound. Beyond ASCII there is no
    // control or Alt form to give, so such combinations are reported as unknown.
    if (code > 0x7F && code < 0x10000 && !(mods & (KEYMOD_CTRL | KEYMOD_ALT))) {
        ev = key_event(0, static_cast<uint16_t>(code), mods);
        return true;
    }
    return false;
}

// No key has a parameter above the last Unicode character; a larger number is no key at all
// (and would overflow the parameter), so its sequence is dropped whole.
constexpr int kParamMax = 0x10FFFF;

// 0 means that the byte cannot start a character: 0x80 to 0xBF are continuation bytes, and 0xF8
// and above are not used by UTF-8.
std::size_t utf8_length(uint8_t lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

}  // namespace

// Makes a single key-down event with a repeat count of 1; no key-up event follows it.
ConsoleKeyEvent key_event(uint8_t scan, uint16_t ch, uint8_t mods, uint16_t vk) {
    ConsoleKeyEvent ev{};
    ev.key_down = 1;
    ev.repeat = 1;
    ev.vk = vk;
    ev.scan = scan;
    ev.ch = ch;
    ev.ctrl_state = state_of(mods);
    return ev;
}

uint32_t key_from_event(const ConsoleKeyEvent& ev) {
    uint8_t mods = 0;
    if (ev.ctrl_state & KS_SHIFT) mods |= KEYMOD_SHIFT;
    if (ev.ctrl_state & (KS_LEFT_CTRL | KS_RIGHT_CTRL)) mods |= KEYMOD_CTRL;
    if (ev.ctrl_state & (KS_LEFT_ALT | KS_RIGHT_ALT)) mods |= KEYMOD_ALT;
    uint8_t ch = 0;
    // ASCII is the same in code page 437 and passes unchanged. Other characters are converted, and
    // one without a place in the code page becomes "?", so that the key still arrives.
    if (ev.ch < 0x80) {
        ch = static_cast<uint8_t>(ev.ch);
    } else {
        ch = unicode_to_cp437(ev.ch);
        if (!ch) ch = '?';
    }
    return make_key(static_cast<uint8_t>(ev.scan), ch, mods);
}

// Takes one key, or one piece of input to be dropped, from the front of a non-empty buffer. With
// final set the result is at least 1, because nothing may wait any longer; the caller removes the
// used bytes.
std::size_t KeyDecoder::decode(bool final, std::vector<ConsoleKeyEvent>& out) {
    const auto* b = reinterpret_cast<const uint8_t*>(buf_.data());
    const std::size_t n = buf_.size();
    const uint8_t c = b[0];
    if (c != 0x1B) {
        if (c < 0x20 || c == 0x7F) {
            out.push_back(control_key(c, 0));
            return 1;
        }
        if (c < 0x80) {
            out.push_back(char_key(c, 0));
            return 1;
        }
        const std::size_t len = utf8_length(c);
        if (len == 0) return 1;                     // stray continuation byte
        // At the end of input an incomplete character is dropped whole, without an event.
        if (n < len) return final ? n : 0;
        // The lead byte gives its payload bits and each continuation byte adds six: C3 A9 becomes
        // 3 << 6 | 0x29 = 0xE9.
        uint32_t u = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
        for (std::size_t i = 1; i < len; ++i) {
            // The byte that breaks the sequence is not counted as used, so it is decoded afresh:
            // after C3 41 the C3 is lost and the "A" arrives.
            if ((b[i] & 0xC0) != 0x80) return i;    // broken sequence: drop what was read
            u = u << 6 | (b[i] & 0x3F);
        }
        // Characters above 0xFFFF do not fit the event and are consumed without a key.
        if (u < 0x10000) out.push_back(key_event(0, static_cast<uint16_t>(u), 0));
        return len;
    }
    // ESC: alone, Alt + key, or the start of a sequence.
    if (n == 1) {
        // A lone ESC may still become a sequence, so only flush decides that it is the Escape key.
        if (!final) return 0;
        out.push_back(control_key(0x1B, 0));
        return 1;
    }
    const uint8_t second = b[1];
    if (second == '[' || second == 'O') {
        std::size_t i = 2;
        if (second == '[' && n > 2 && b[2] == '[') {   // Linux console F1-F5: ESC [ [ A..E
            if (n < 4) {
                if (!final) return 0;
            } else if (b[3] >= 'A' && b[3] <= 'E') {
                out.push_back(function_key(b[3] - 'A' + 1, 0));
                return 4;
            }
            // No function key after all: only "ESC [" is used, as Alt+[, and the second bracket is
            // decoded next as an ordinary character.
            out.push_back(char_key('[', KEYMOD_ALT));
            return 2;
        }
        while (i < n && b[i] >= 0x20 && b[i] <= 0x3F) ++i;   // parameters and intermediates
        // No final byte yet. Once input has stopped, the two-byte start is taken as an Alt key and
        // the parameter bytes follow as typed characters.
        if (i >= n) {
            if (!final) return 0;
            out.push_back(char_key(second, KEYMOD_ALT));
            return 2;
        }
        const char fin = static_cast<char>(b[i]);
        if (b[i] < 0x40 || b[i] > 0x7E) {   // not a sequence after all
            out.push_back(char_key(second, KEYMOD_ALT));
            return 2;
        }
        // Parameters left out stay 0. In "CSI 1;5A" the semicolon raises count to 2, so params is
        // {1, 5}; digits beyond the fourth parameter are skipped.
        int params[4] = {0, 0, 0, 0};
        int count = 0;
        bool private_marker = false;
        bool out_of_range = false;
        for (std::size_t k = 2; k < i; ++k) {
            if (b[k] >= '0' && b[k] <= '9') {
                if (count == 0) count = 1;
                if (count > 4) continue;
                int& p = params[count - 1];
                const int digit = b[k] - '0';
                // Tests before multiplying, so p never exceeds the limit. With p at 111411 a digit
                // 1 still fits and gives 1114111, while a digit 2 sets the flag.
                if (p > (kParamMax - digit) / 10) out_of_range = true;
                else p = p * 10 + digit;
            } else if (b[k] == ';') {
                if (count == 0) count = 1;
                ++count;
            } else if (b[k] == '<' || b[k] == '=' || b[k] == '>' || b[k] == '?') {
                // Sequences with these markers are terminal replies and private modes, not keys,
                // and are consumed without an event.
                private_marker = true;
            }
        }
        ConsoleKeyEvent ev{};
        bool known = false;
        if (!private_marker && !out_of_range) {
            if (fin == '~') {
                // The leading 27 alone does not decide it: at least three parameters are needed,
                // modifier second and character code third. "CSI 27;5;105~" is Ctrl+I.
                if (params[0] == 27 && count >= 3)
                    known = coded_key(params[2], term_mods(params[1]), ev);
                else
                    known = tilde_key(params[0], term_mods(params[1]), ev);
            } else if (fin == 'u') {
                known = coded_key(params[0], term_mods(params[1]), ev);
            } else if (fin == 'Z') {
                // Back-tab: the final letter itself means Shift+Tab, so its parameters are not
                // looked at.
                ev = key_event(SC_TAB, 0x09, KEYMOD_SHIFT, VK_TAB);
                known = true;
            } else {
                // "CSI 1;5A" and "SS3 5A" both carry the modifier in the last parameter.
                const int m = count >= 2 ? params[1] : (second == 'O' ? params[0] : 0);
                known = letter_key(fin, term_mods(m), ev);
            }
        }
        if (known) out.push_back(ev);
        return i + 1;                                  // unknown sequences vanish
    }
    // Only the first ESC is used, so the second can start a sequence of its own: ESC ESC [ A gives
    // Escape and then Up.
    if (second == 0x1B) {                               // ESC ESC: Escape, then what follows
        out.push_back(control_key(0x1B, 0));
        return 1;
    }
    if (second < 0x20 || second == 0x7F) {
        out.push_back(control_key(second, KEYMOD_ALT));
        return 2;
    }
    // "ESC q" gives scan 0x10 with no character and Alt, key code 0x100004.
    if (second < 0x80) {
        out.push_back(char_key(second, KEYMOD_ALT));
        return 2;
    }
    // A byte of 0x80 or more begins a UTF-8 character, which stays in the buffer and follows the
    // Escape as its own key.
    out.push_back(control_key(0x1B, 0));
    return 1;
}

// Bytes of an unfinished sequence stay in buf_ and are decoded again from their start when more
// arrive, so a sequence may be split over calls at any point.
void KeyDecoder::feed(const uint8_t* data, std::size_t n, std::vector<ConsoleKeyEvent>& out) {
    buf_.append(reinterpret_cast<const char*>(data), n);
    while (!buf_.empty()) {
        const std::size_t used = decode(false, out);
        if (used == 0) break;
        buf_.erase(0, used);
    }
}

void KeyDecoder::flush(std::vector<ConsoleKeyEvent>& out) {
    while (!buf_.empty()) {
        std::size_t used = decode(true, out);
        // Guards the loop: a step that used nothing would otherwise repeat forever.
        if (used == 0) used = buf_.size();
        buf_.erase(0, used);
    }
}

// Enter, 0x1C0D00, becomes "AC~1C0D00~ ~". Two digits per part keep the length at 12, which fits
// the buffer with its NUL.
std::string key_report(uint32_t key) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "AC~%02X%02X%02X~ ~", key_scan(key), key_char(key),
                  key_mods(key));
    return buf;
}

// The number is the length of the name in at least two digits: "[pf1]" gives "AH~05~[pf1]~". The
// name must not be null, and the table's names fit the buffer with room to spare.
std::string function_report(const char* name) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "AH~%02d~%s~", static_cast<int>(std::strlen(name)), name);
    return buf;
}

namespace {
// The position is the number: entry 0 is mnemonic 1. An entry put in or taken out renumbers those
// after it, and the fixed numbers 60 to 62 and MNEMONIC_RAW_KEY would then name other entries.
const char* const kMnemonics[MNEMONIC_COUNT] = {
    "[backspace]", "[tab]", "[clear]", "[down]", "[left]", "[right]", "[up]", "[delete]",
    "[enter]", "[eof]", "[home]", "[insert]", "[pageup]", "[pagedn]", "[printhost]", "[reset]",
    "[device-up]", "[device-down]", "[device-left]", "[device-right]", "[device-pageup]",
    "[device-pagedown]", "[device-pageleft]", "[device-pageright]", "[device-fullup]",
    "[device-fulldown]", "[device-fullleft]", "[device-fullright]", "[device-followcursor]",
    "[pf1]", "[pf2]", "[pf3]", "[pf4]", "[pf5]", "[pf6]", "[pf7]", "[pf8]", "[pf9]", "[pf10]",
    "[pf11]", "[pf12]", "[pf13]", "[pf14]", "[pf15]", "[pf16]", "[pf17]", "[pf18]", "[pf19]",
    "[pf20]", "[pf21]", "[pf22]", "[pf23]", "[pf24]", "[fldext]", "[call1]", "[call2]",
    "[call3]", "[keyboard menu]", "[quorvantis menu]", "[device-exit]", "[redisplay]",
    "[renegotiate]", "[hide]", "[disabled]", "[toggle_sip]", "[switch_session]",
    "[disconnect_device]", "[minimize_client]", "[execute_program]", "[switch_font]",
    "[decrease_font]", "[increase_font]", "[soft_trigger]", "[clip_copy]", "[clip_paste]",
    "[key=xxxxxx]", "[reprint]", "[restart]", "[reboot]", "[coldboot]", "[reset_uid]",
    "[random_uid]", "[default_settings]", "[exit_client]", "[reconnect]"};
constexpr int MNEMONIC_RAW_KEY = 76;
}  // namespace

const char* mnemonic_name(int number) {
    return number >= 1 && number <= MNEMONIC_COUNT ? kMnemonics[number - 1] : nullptr;
}

// Compares the whole text, case included. The raw key form carries its own digits and so is
// recognised by its start and its length of 12.
int mnemonic_lookup(const char* text) {
    for (int i = 0; i < MNEMONIC_COUNT; ++i)
        if (std::strcmp(text, kMnemonics[i]) == 0) return i + 1;
    if (std::strlen(text) == 12 && std::strncmp(text, "[key=", 5) == 0) return MNEMONIC_RAW_KEY;
    return MNEMONIC_NONE;
}

// text matters only for the raw key and may be null for other numbers. out is left alone when the
// result is false.
bool mnemonic_report(int number, const char* text, std::string& out) {
    if (number < 1 || number > MNEMONIC_COUNT) return false;
    if (number == MNEMONIC_RAW_KEY) {
        if (!text || std::strlen(text) != 12 || std::strncmp(text, "[key=", 5) != 0) return false;
        // The six characters after "[key=" go out as they stand: "[key=1C0D00]" gives the report
        // that key_report makes for Enter.
        out = "AC~" + std::string(text + 5, 6) + "~ ~";
        return true;
    }
    out = function_report(kMnemonics[number - 1]);
    return true;
}

// Build 119 is the floor for all three. A server of build 130, for example, takes 61 but not 62,
// and takes 60 unless the host monitor is active.
bool host_mnemonic_allowed(int number, int server_build, bool host_monitor) {
    if (server_build < 119) return false;
    switch (number) {
    case 60: return !host_monitor;
    case 61: return server_build > 128;
    case 62: return server_build >= 132;
    default: return false;
    }
}

// edit_field asks this for each typed character after it has dealt with Enter, Escape and
// Backspace. A type not listed accepts nothing, so its field could be left but not typed into.
bool field_accepts(int type, uint8_t ch) {
    const bool digit = ch >= '0' && ch <= '9';
    const bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
    switch (type) {
    case FIELD_DIGITS: return digit;
    case FIELD_ALNUM_DOT: return digit || letter || ch == '.';
    case FIELD_LETTERS: return letter;
    case FIELD_IPV4: return digit || ch == '.';
    case FIELD_HEX: return digit || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
    // Passwords also take characters from 0x80 up, the converted code page 437 ones, while plain
    // text ends at 0x7E.
    case FIELD_PASSWORD: return ch >= 0x20 && ch != 0x7F;
    case FIELD_TEXT: return ch >= 0x20 && ch < 0x7F;
    default: return false;
    }
}
