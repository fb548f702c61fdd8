// Local menus and dialogs of the client.
#include "consolestate.h"
#include "menus.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "entry.h"
#include "clientstate.h"
#include "config.h"
#include "console.h"
#include "device.h"
#include "keyb.h"
#include "net.h"
#include "netaddr.h"

namespace {

// The diagnostics, the network restart and the script loader sit in layers above the menus: the
// runtime puts them here at its start, a test puts watchers in their place.
MenuServices g_services;

constexpr uint16_t N = ATTR_NORMAL;
constexpr uint16_t R = ATTR_REVERSE;

// An empty string fails, so a field left blank is never taken for the number 0.
bool all_digits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// One poll of the menu loops: the pump, then a key.
bool poll_key(uint32_t& key) {
    // The abort flag is tested before each poll, so false means the menus are being shut down and
    // key was not set. The flush comes before the key read so that what a menu has just drawn is
    // on the screen while it waits.
    for (;;) {
        if (g_menu_abort) return false;
        console_flush();
        if (keyb_get_key(key)) return true;
        keyb_idle();
    }
}

bool is_terminate(uint32_t key) { return key == g_console.terminate_key; }

// A framed window on the page with its title on the top frame line.
void frame_window(int page, const char* title) {
    // The saved state is dropped on purpose: the menus call this on each pass of their loop, and
    // the state to put back is the one screen_state() took before the first pass.
    WindowSave ignored;
    window_open(page, &ignored);
    title_line(0, title, N);
}

// Where the screen stood before a menu opens its window, for window_close to put back.
WindowSave screen_state() {
    WindowSave saved;
    saved.page = current_page();
    get_cursor(&saved.row, &saved.col);
    saved.cursor_visible = cursor_shown();
    return saved;
}

// Blanks the inside of the window and leaves the frame standing: with 20 columns it writes 18
// blanks from column 1. Row 0 with the title and the rows after last_row() - 2, where the status
// line sits, are not touched.
void clear_inner() {
    Console& con = console();
    const std::string blank(static_cast<std::size_t>(con.cols() - 2), ' ');
    for (int r = 1; r <= con.last_row() - 2; ++r) write_at(r, 1, blank.size(), blank.c_str(), N);
}

}  // namespace

// ---- rules ----

bool port_text_valid(const std::string& text) {
    uint16_t port = 0;
    // all_digits() runs first so that signs and blanks never reach port_parse(), which decides the
    // upper limit. "999" is refused by the last test, "1000" passes.
    return all_digits(text) && port_parse(text.c_str(), &port) && port >= 1000;
}

// Checks in the order of the screens and stops at the first error. The device ID, field 3, has no
// rule, so 3 is never returned.
FieldCheck check_device_fields(const DeviceFields& f,
                               const std::function<bool(const std::string&)>& mac_known) {
    if (!ip_text_valid(f.ip.c_str())) return {1, "Invalid IP address"};
    if (!port_text_valid(f.port)) return {2, "Invalid port"};
    // The size test comes first, so an empty text is refused before its first character is read,
    // and "12" is refused although it starts with a valid digit.
    if (f.display.size() != 1 || f.display[0] < '0' || f.display[0] > '3')
        return {4, "Invalid display type"};
    if (f.auto_connect.size() != 1 || f.auto_connect[0] < '0' || f.auto_connect[0] > '2')
        return {5, "Invalid value"};
    if (f.mac.size() < 12) return {6, "Invalid MAC"};
    // An empty mac_known skips the adapter lookup and leaves only the length rule.
    if (mac_known && !mac_known(f.mac)) return {6, "No Matching MAC Found"};
    return {0, nullptr};
}

// Expects fields that check_device_fields() has passed, as the result of port_parse() is not
// looked at here. The chain stops at the first failing write, but the writes before it are not
// taken back.
int save_device_fields(const DeviceFields& f, bool mac_changed) {
    uint16_t port = 0;
    port_parse(f.port.c_str(), &port);
    // A device ID with blanks at either end would not read back as typed.
    const auto first = f.device_id.find_first_not_of(' ');
    // "  AB " has its first non-blank at 2 and its last at 3, so two characters from 2 are kept. A
    // text of blanks alone becomes empty, because find_first_not_of() finds nothing to start from.
    const std::string device_id =
        first == std::string::npos
            ? std::string()
            : f.device_id.substr(first, f.device_id.find_last_not_of(' ') - first + 1);
    int rc = config_set_str(CFG_HOST_IP, ip_to_text(ip_from_text(f.ip.c_str())).c_str());
    if (rc == 0) rc = config_set_int(CFG_HOST_PORT, port);
    if (rc == 0) rc = config_set_int(CFG_DISPLAY_ADDRESS, std::atoi(f.display.c_str()));
    if (rc == 0) rc = config_set_str(CFG_DEVICE_ID, device_id.c_str());
    if (rc == 0) rc = config_set_int(CFG_ALWAYS_CONNECT, std::atoi(f.auto_connect.c_str()));
    // An unchanged MAC is not written, so saving other fields does not pin the configuration to
    // the adapter in use.
    if (rc == 0 && mac_changed) rc = config_set_str(CFG_MAC_ADAPTER, ("\"" + f.mac + "\"").c_str());
    return rc;
}

bool password_accepted(const char* typed, const char* sys_pass, const char* service_code) {
    if (!typed) return false;
    // Two empty strings compare as equal, so without the *sys_pass test an unset password would be
    // matched by pressing Enter on an empty field.
    if (sys_pass && *sys_pass && strcasecmp(typed, sys_pass) == 0) return true;
    return service_code && *service_code && std::strcmp(typed, service_code) == 0;
}

std::string mac_dashes(const uint8_t m[6]) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02X-%02X-%02X-%02X-%02X-%02X", m[0], m[1], m[2], m[3], m[4],
                  m[5]);
    return buf;
}

// Twelve digits and the terminator take 13 of the 16 bytes. The digits are upper case, so
// comparisons with typed text ignore letter case.
std::string mac_hex12(const uint8_t m[6]) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X%02X%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
    return buf;
}

// Replaces the whole set: an entry left empty here loses what was set before. To change a single
// entry, assign through menu_services(), which returns the live object.
void menu_set_services(MenuServices services) { g_services = std::move(services); }
MenuServices& menu_services() { return g_services; }

// ---- main menu ----

void draw_main_menu() {
    select_page(0);
    clear_screen();
    cursor_show(false);
    char banner[40];
    std::snprintf(banner, sizeof banner, "Quorvantis   v%s", KVR_VERSION);
    text_at(0, 0, banner, N);
    const std::string line(20, '\xC4');
    text_at(0, 1, line.c_str(), N);
    text_at(0, 2, "1. Connect to Host", N);
    text_at(0, 3, "2. Configure Device", N);
    text_at(0, 4, "3. Diagnostics", N);
    text_at(0, 6, "0. Exit Application", N);
    // 0 shows no address, 1 the IP and 2 the MAC on the status line; 3 shows both, with the IP
    // moved to the line above.
    const int mode = g_console.display_address;
    if (mode != 0) {
        status_clear(N);
        const uint32_t ip = g_services.client_ip ? g_services.client_ip() : client_ip();
        const std::string ip_str = ip_to_text(ip);
        // A MAC set by a script is shown in place of the adapter's own.
        const std::string mac =
            mac_dashes(g_client.script_mac_set ? g_client.script_mac : g_client.mac);
        const int last = console().last_row();
        if (mode == 1) status_line(ip_str.c_str(), N);
        if (mode == 2) status_line(mac.c_str(), N);
        if (mode == 3) {
            title_line(last - 1, ip_str.c_str(), N);
            status_line(mac.c_str(), N);
        }
    }
    set_cursor(0, 0);
}

// Returns MENU_CONNECT or MENU_EXIT, and an abort counts as an exit. Each pass draws the menu
// anew, so the submenus and dialogs need not restore its text when they return.
int main_menu() {
    while (!g_menu_abort) {
        draw_main_menu();
        uint32_t key = 0;
        if (!poll_key(key)) break;
        switch (key_char(key)) {
        case '0':
            clear_screen();
            return MENU_EXIT;
        case '1':
            clear_screen();
            return MENU_CONNECT;
        case '2': config_menu(); break;
        case '3': diagnostics_menu(); break;
        // This choice is not drawn on the menu. The script entry opens only when security_prompt()
        // returns 1.
        case '9':
            if (security_prompt()) run_script_dialog();
            break;
        default: break;
        }
    }
    clear_screen();
    return MENU_EXIT;
}

// ---- Configuration and Diagnostics ----

void config_menu() {
    // Has to be taken before frame_window() opens the window, or window_close() would put back the
    // menu's own cursor state.
    const WindowSave saved = screen_state();
    while (!g_menu_abort) {
        frame_window(0, "[ Configuration ]");
        text_at(1, 2, "1. Config Device", N);
        text_at(1, 3, "2. Config IP", N);
        text_at(1, 4, "3. Config Radio", N);
        status_line("Press ESC to End", R);
        uint32_t key = 0;
        // An abort leaves by the same break as the terminate key, so the window is closed on both
        // ways out.
        if (!poll_key(key) || is_terminate(key)) break;
        switch (key_char(key)) {
        case '1': config_device_dialog(); break;
        case '2': info_box(false); break;
        case '3': info_box(true); break;
        default: break;
        }
    }
    window_close(&saved);
}

void diagnostics_menu() {
    const WindowSave saved = screen_state();
    while (!g_menu_abort) {
        frame_window(0, "[ Diagnostics ]");
        text_at(1, 2, "1. Ping Test    ", N);
        text_at(1, 3, "2. Radio Stats  ", N);
        text_at(1, 4, "3. Keyboard Test", N);
        text_at(1, 6, "0. Show Version", N);
        status_line("Press ESC to End", R);
        uint32_t key = 0;
        if (!poll_key(key) || is_terminate(key)) break;
        switch (key_char(key)) {
        // The version screen is drawn on page 0, over this menu, and the next pass of the loop
        // draws the menu again.
        case '0': show_version(); break;
        // Without a service the key has no effect beyond a redraw; the same holds for the radio
        // statistics.
        case '1':
            if (g_services.ping_dialog) g_services.ping_dialog(g_client.host_addr);
            break;
        case '2':
            if (g_services.radio_stats_dialog) g_services.radio_stats_dialog();
            break;
        case '3': keyboard_test(); break;
        default: break;
        }
    }
    window_close(&saved);
}

// The window opens on page 1, so the menu on page 0 is not drawn over while the box waits for a
// key.
void info_box(bool radio) {
    WindowSave saved;
    window_open(1, &saved);
    title_line(0, "[ Information ]", N);
    text_at(2, 3, "Please use the ", N);
    text_at(2, 4, "Windows Control", N);
    text_at(2, 5, "Panel to edit", N);
    text_at(2, 6, radio ? "radio settings." : "network settings.", N);
    status_line("Press any key", R);
    wait_key();
    window_close(&saved);
}

// Returns 0 at once when a host address is set. Otherwise it warns, opens the Config Device dialog
// and tests the address again: 0 when there is one now, 1 when there is still none, for instance
// after Escape.
int address_warning() {
    if (g_client.host_addr != 0) return 0;
    WindowSave saved;
    window_open(1, &saved);
    title_line(1, "[ Warning! ]", N);
    text_at(2, 3, "Host address not", N);
    text_at(2, 4, "configured. ", N);
    status_line("Press any key", R);
    wait_key();
    window_close(&saved);
    config_device_dialog();
    return g_client.host_addr == 0 ? 1 : 0;
}

// Draws only and returns without waiting for a key; show_version() adds the prompt and the wait.
void show_about() {
    console_size_setup();
    clear_screen();
    frame_window(0, "");
    title_line(2, "Quorvantis", N);
    char name[16] = {0};
    config_get_str(CFG_DEVICE_NAME, name, sizeof name);
    // Limits the name to ten characters. The buffer holds 16 bytes, so the index is valid for a
    // shorter name too.
    name[10] = '\0';
    // The cast to uint8_t is needed because toupper() is undefined for negative values, which a
    // plain char above 0x7F can have.
    for (char* p = name; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<uint8_t>(*p)));
    title_line(4, name[0] ? name : "KVRWIN32", N);
    char version[32];
    std::snprintf(version, sizeof version, "v%s (%u)", KVR_VERSION, KVR_BUILD);
    title_line(5, version, N);
    title_line(7, "Quorvantis", N);
    title_line(8, "Corporation", N);
}

void show_version() {
    show_about();
    status_line("Press any key", R);
    wait_key();
}

// ---- Config Device ----

namespace {

// Help lines are used from the front: drawing stops at the first null entry. The type, length and
// upper values go straight to edit_field().
struct FieldScreen {
    const char* label;
    const char* help[3];
    int type, length;
    bool upper;
};

// The order is shared with field_text() and with the field numbers of check_device_fields(), which
// are one higher than the index here. A new field has to be added in all three places, and in the
// fixed 5 and 6 of config_device_dialog().
const FieldScreen kFields[6] = {
    {"Server IP:", {"_______________", nullptr, nullptr}, FIELD_IPV4, 15, false},
    {"Server Port:", {"_____", nullptr, nullptr}, FIELD_DIGITS, 5, false},
    {"Device ID:", {"_______________", nullptr, nullptr}, FIELD_TEXT, 15, false},
    {"Display Address:", {"_ (0=None,1=IP)", "  (2=MAC,3=Both)", nullptr}, FIELD_DIGITS, 1, false},
    {"Auto Connect:", {"_ 0=Never", "  1=Once", "  2=Always"}, FIELD_DIGITS, 1, false},
    {"Device MAC:", {"_______________", nullptr, nullptr}, FIELD_HEX, 12, true},
};

// Returns a reference so that edit_field() changes the DeviceFields member itself, and text typed
// earlier is still there when the user comes back to a field.
std::string& field_text(DeviceFields& f, int n) {
    switch (n) {
    case 0: return f.ip;
    case 1: return f.port;
    case 2: return f.device_id;
    case 3: return f.display;
    case 4: return f.auto_connect;
    default: return f.mac;
    }
}

}  // namespace

// Works on a copy of the settings, one field per screen. Enter on the last field checks all six,
// asks for confirmation, and only then saves, selects the adapter, reloads and restarts the
// network. Escape or q before the save drops the copy.
void config_device_dialog() {
    WindowSave saved;
    window_open(1, &saved);
    title_line(0, "[ Config Device ]", N);
    cursor_show(true);

    DeviceFields f;
    f.ip = g_client.host_ip;
    f.port = g_client.host_port_text;
    f.device_id = g_client.device_id;
    f.display = std::to_string(g_console.display_address);
    f.auto_connect = std::to_string(g_console.always_connect);
    // Kept apart from f.mac, which the user edits, to tell later whether the MAC was changed.
    const std::string device_mac = mac_hex12(g_client.mac);
    f.mac = device_mac;

    // Without a service the MAC in use is accepted even when adapter_mac_known() does not find it,
    // so a user who leaves that field alone can still save the others.
    auto mac_known = [](const std::string& hex) {
        if (g_services.mac_known) return g_services.mac_known(hex);
        return strcasecmp(hex.c_str(), mac_hex12(g_client.mac).c_str()) == 0 || adapter_mac_known(hex);
    };

    int field = 0;
    // False for one pass after an error, so that the "n of 6" count does not overwrite the message
    // on the status line.
    bool show_count = true;
    while (!g_menu_abort) {
        const FieldScreen& fs = kFields[field];
        clear_inner();
        text_at(2, 2, fs.label, N);
        for (int i = 0; i < 3 && fs.help[i]; ++i) text_at(2, 3 + i, fs.help[i], N);
        if (show_count) {
            char count[32];
            std::snprintf(count, sizeof count, "%d of %d", field + 1, 6);
            status_line(count, R);
        }
        show_count = true;
        const int end = edit_field(2, 3, field_text(f, field), fs.length, fs.type, fs.upper);
        if (end == EDIT_ESCAPE) break;
        // Up on the first field stays there. An end that is neither Up nor Escape moves forward,
        // without checking the field just left.
        if (end == EDIT_UP) {
            if (field > 0) --field;
            continue;
        }
        if (field < 5) {
            ++field;
            continue;
        }
        const FieldCheck check = check_device_fields(f, mac_known);
        if (check.field != 0) {
            status_line(check.message, R);
            beep_mode(1);
            // Turns the field number into an index: an invalid port is field 2 and reopens
            // kFields[1].
            field = check.field - 1;
            show_count = false;
            continue;
        }
        status_line("Confirm (y/n/q)?", R);
        const uint32_t key = wait_key();
        const uint8_t ch = key_char(key);
        if (ch == 'Q' || ch == 'q' || ch == 1) break;
        // An answer other than yes or quit returns to the first field with the typed values kept.
        if (ch != 'Y' && ch != 'y') {
            field = 0;
            continue;
        }
        status_line("Saving...", R);
        console_flush();
        // Letter case is ignored, so retyping the same MAC in another case does not restart the
        // network.
        const bool mac_changed = strcasecmp(f.mac.c_str(), device_mac.c_str()) != 0;
        if (save_device_fields(f, mac_changed) != 0) {
            // Nothing was taken into use: the dialog stays with what was typed.
            status_line("Save failed!", R);
            beep_mode(1);
            field = 0;
            show_count = false;
            continue;
        }
        // Reached only after a successful save, so a failed write leaves the running adapter
        // alone.
        if (mac_changed) {
            if (g_services.select_mac) g_services.select_mac(f.mac);
            else select_adapter_by_text(f.mac);
        }
        status_line("Load config...", R);
        console_flush();
        // Comes after the save and before the restart, so that the network starts with the
        // settings just written.
        config_reload();
        if (mac_changed) {
            // The adapter is chosen again when the network starts.
            if (g_services.net_restart) g_services.net_restart();
        }
        break;
    }
    window_close(&saved);
}

// ---- password prompt and script entry ----

int security_prompt() {
    // Returns 1 for an accepted password and 0 otherwise. Escape returns quietly, while a wrong
    // password first shows the denial box. At most eight characters can be typed.
    WindowSave saved;
    window_open(1, &saved);
    title_line(0, "[ Security ]", N);
    status_line("Enter Password", R);
    text_at(2, 2, "Password:", N);
    text_at(2, 3, "________", N);
    cursor_show(true);
    std::string typed;
    const int end = edit_field(2, 3, typed, 8, FIELD_PASSWORD, false);
    // Closed before the check because security_denied() opens its own window on the same page.
    window_close(&saved);
    if (end == EDIT_ESCAPE) return 0;
    if (password_accepted(typed.c_str(), g_console.sys_pass, g_console.service_code)) return 1;
    security_denied();
    return 0;
}

void security_denied() {
    WindowSave saved;
    window_open(1, &saved);
    title_line(0, "[ Security ]", N);
    title_line(3, "Invalid password!", N);
    status_line("Press any key", R);
    wait_key();
    window_close(&saved);
}

void run_script_dialog() {
    WindowSave saved;
    window_open(1, &saved);
    cursor_show(true);
    title_line(1, "[ Run Script ]", N);
    // Editing starts from the script name stored last and works on a copy; the stored name changes
    // only on Y.
    std::string name = g_console.script_name;
    for (;;) {
        status_line("Enter script name", R);
        text_at(2, 3, "Script name:", N);
        text_at(2, 4, "___________ ", N);
        const int end = edit_field(2, 4, name, 12, FIELD_TEXT, false);
        if (end == EDIT_ESCAPE || g_menu_abort) break;
        // Ends such as Up are ignored: the prompt is drawn again and the typed text stays.
        if (end != EDIT_ENTER) continue;
        if (!file_exists(name.c_str())) {
            status_line("Not found!", R);
            beep_mode(1);
            // The flush puts the message on the screen before the sleep, which would otherwise
            // pass with the old picture showing.
            console_flush();
            do_Sleep(1000);
            continue;
        }
        status_line("Confirm (y/n/q)?", R);
        uint8_t ch = 0;
        // Waits for one of the four answers; 27 is Escape. The abort test keeps the loop from
        // running on while the menus are being shut down.
        do {
            ch = static_cast<uint8_t>(std::toupper(key_char(wait_key())));
        } while (ch != 'Y' && ch != 'N' && ch != 'Q' && ch != 27 && !g_menu_abort);
        if (ch == 'Y') {
            std::snprintf(g_console.script_name, sizeof g_console.script_name, "%s", name.c_str());
            if (g_services.script_load) g_services.script_load(g_console.script_name);
            break;
        }
        // N returns to the name. Q, Escape and an abort fall through to the break and close the
        // window.
        if (ch == 'N') continue;
        break;
    }
    window_close(&saved);
}
