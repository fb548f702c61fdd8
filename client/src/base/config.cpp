/*
 * Describes the settings as two constant tables and reads, checks and writes them through the INI
 * functions. The get and set calls take an id, which checked_row turns into a table row; the row
 * supplies section, key name, type and default. Numbers are held to 32 bits, and to a narrower
 * range where kRanges names the key. Pushed blocks are split into items, matched to rows by option
 * number, checked by config_push_refusal and written one by one, with old and new values logged
 * and secrets masked. Colour names from colors.ini are turned into attributes separately.
 */
#include "config.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "entry.h"
#include "clientstate.h"
#include "console.h"
#include "device.h"
#include "inifile.h"
#include "log.h"

namespace {

// The four macros fill ConfigKey in member order: H differs from N only in the hex flag, and S
// from T only in the secret flag.
#define N(id, key, opt, sec, def) {id, key, opt, CFG_NUMBER, sec, def, nullptr, false, false}
#define H(id, key, opt, sec, def) {id, key, opt, CFG_NUMBER, sec, def, nullptr, true, false}
#define T(id, key, opt, sec, def) {id, key, opt, CFG_TEXT, sec, 0, def, false, false}
#define S(id, key, opt, sec, def) {id, key, opt, CFG_TEXT, sec, 0, def, false, true}

// The id is the index, so rows must stay in id order without gaps and agree with ConfigId; row 0
// is a filler that makes ids start at 1. A new key needs its row and its enumerator in the same
// place, and CFG_KEY_LAST moved to the last one.
const ConfigKey kKeys[CFG_KEY_LAST + 1] = {
    {0, "NONE", 0, CFG_NONE, 0, 0, nullptr, false, false},
    T(1, "host_ip", 1, 1, "0.0.0.0"),
    N(2, "host_port", 2, 1, 3006),
    T(3, "host_name", 0, 1, ""),
    N(4, "client_session_port", 3, 1, 3771),
    N(5, "client_query_port", 4, 1, 3772),
    N(6, "tftp_port", 5, 1, 3773),
    N(7, "create_new_session", 0, 1, 0),
    N(8, "session_indicator", 27, 1, 1),
    N(9, "use_orig_ip", 8, 1, 0),
    T(10, "device_name", 137, 1, ""),
    S(11, "sys_pass", 29, 1, "xjz"),
    N(12, "app_lockdown", 73, 1, 0),
    N(13, "always_connect", 21, 1, 0),
    N(14, "auto_run", 74, 1, 0),
    N(15, "screen_rows", 92, 1, 25),
    N(16, "screen_cols", 93, 1, 80),
    T(17, "scroll_bars", 75, 1, "partial"),
    T(18, "cursor_type", 43, 1, "block"),
    H(19, "terminate_key", 37, 1, 0x011B00),
    H(20, "abort_key", 38, 1, 0x100004),
    H(21, "session_key", 34, 1, 0x1F5304),
    H(22, "stats_key", 39, 1, 0x1F1303),
    H(23, "echo_key", 40, 1, 0x120503),
    H(24, "key_list", 0, 1, 0x4B0004),
    H(25, "connect_exit_key", 22, 1, 0x011B00),
    N(26, "shortcut_keys", 0, 1, 0),
    N(27, "tx_limit", 10, 1, 16),
    N(28, "connect_timeout", 12, 1, 5),
    N(29, "session_timeout", 13, 1, 5),
    N(30, "sync_timeout", 14, 1, 2),
    N(31, "sync_max_timeouts", 15, 1, 5),
    N(32, "oor_timeout", 16, 1, 1),
    N(33, "oor_max_timeouts", 17, 1, 5),
    N(34, "oor_beep", 79, 1, 0),
    N(35, "backlight_timeout", 0, 1, 5),
    N(36, "backlight_input", 18, 1, 0),
    N(37, "keyboard_timeout", 97, 1, 120),
    N(38, "idle_timeout", 19, 1, 30),
    N(39, "stats_timeout", 20, 1, 3600),
    N(40, "query_status", 24, 1, 1),
    N(41, "session_restart", 30, 1, 0),
    N(42, "always_in_range", 26, 1, 1),
    N(43, "chk_prn_status", 98, 1, 1),
    N(44, "color_support", 82, 1, 1),
    N(45, "display_address", 33, 1, 3),
    T(46, "device_id", 123, 1, ""),
    N(47, "fast_session_restart", 144, 1, 1),
    T(48, "lan_adapter", 142, 1, ""),
    T(49, "mac_adapter", 193, 1, ""),
    N(50, "mac_allow_vmware", 194, 1, 0),
    N(51, "scanner_as_wedge", 99, 1, 0),
    N(52, "scanner_type", 100, 1, 0),
    N(53, "barcode_id", 101, 1, 0),
    N(54, "wedge_preamble", 0, 1, 0),
    N(55, "wedge_postamble", 0, 1, 0),
    T(56, "wedge_delimiter", 68, 1, "^"),
    N(57, "keyboard_click", 42, 1, 0),
    N(58, "code39_asterisks", 50, 1, 0),
    N(59, "bios_console", 59, 1, 1),
    N(60, "Type", 46, 10, 0),
    N(61, "auto_exit", 0, 1, 0),
    N(62, "auto_connect", 0, 1, 0),
    N(63, "auto_restart", 0, 1, 0),
    N(64, "backup_log", 25, 1, 0),
    H(65, "debug_proto", 7, 1, 0),
    N(66, "debug_service", 9, 1, 0),
    N(67, "debug_tcp", 0, 1, 0),
    T(68, "screen_font", 0, 1, ""),
    T(69, "font_family", 0, 1, ""),
    N(70, "font_size", 0, 1, 0),
    N(71, "max_log_size", 11, 1, 32),
    N(72, "return_service", 0, 1, 0),
    N(73, "run_echo", 0, 1, 0),
    H(74, "run_key", 0, 1, 0x131203),
    H(75, "kill_key", 0, 1, 0x2C1A03),
    N(76, "script_run", 0, 1, 0),
    T(77, "script_name", 0, 1, ""),
    T(78, "script_mac_addr", 0, 1, "DEADBEEF0000"),
    N(79, "session_logs", 0, 1, 0),
    N(80, "udp_buffers", 0, 1, 32),
    N(81, "wlan_persist", 0, 1, 0),
    N(82, "acquire_session", 0, 1, 0),
    N(83, "client_alternate_port", 6, 1, 3774),
    N(84, "client_monitor_port", 0, 1, 0),
    N(85, "echo_size", 0, 3, 1),
    N(86, "echo_count", 0, 3, 200),
    N(87, "echo_txrate", 0, 3, 2),
    N(88, "echo_quiet", 0, 3, 1),
    N(89, "echo_txlimit", 0, 3, 8),
    N(90, "echo_delay", 0, 3, 0),
    N(91, "echo_alarm", 0, 3, 0),
    T(92, "config_updated", 0, 1, "00000000000000"),
    N(93, "ext_func_keys", 80, 1, 0),
    N(94, "scan_aimer_timeout", 104, 1, 0),
    N(95, "clientip_from_radioid", 0, 1, 0),
    S(96, "service_code", 0, 1, "8102936"),
    T(97, "update_key", 0, 1, ""),
    T(98, "connect_reply_ip", 0, 1, ""),
    N(99, "connect_reply_port", 0, 1, 0),
};

// Indexed by id like kKeys, in step with SessionId. Every option is 0, so a push cannot address
// these keys.
const ConfigKey kSessionKeys[SES_KEY_LAST + 1] = {
    {0, "NONE", 0, CFG_NONE, 0, 0, nullptr, false, false},
    T(1, "session_id", 0, 4, "00000"),
    N(2, "session_number", 0, 4, 1),
    N(3, "session_reg_port", 0, 4, 0),
    T(4, "alt_session_id", 0, 4, "00000"),
    N(5, "alt_session_number", 0, 4, 2),
    N(6, "alt_session_reg_port", 0, 4, 0),
};
#undef N
#undef H
#undef T
#undef S

// A table of keys and the file it is read from.
struct KeyTable {
    const ConfigKey* rows;
    // The highest valid id, not the count: rows holds last + 1 entries with the filler.
    int last;
    // Used here for log messages only; reads and writes are given the row's section number
    // instead.
    const char* file;
};
const KeyTable kConfigTable{kKeys, CFG_KEY_LAST, "quorvant.ini"};
const KeyTable kSessionTable{kSessionKeys, SES_KEY_LAST, "session.ini"};

// Checks an id and its row's section; logs 800/801 the way the file's name says, and leaves
// that status in *status.
const ConfigKey* checked_row(const KeyTable& t, int id, int* status = nullptr) {
    // Id 0 is refused as well, so the filler row never reaches a read or a write.
    if (id < 1 || id > t.last) {
        if (status) *status = ST_BAD_SETTING;
        log_err_at(ST_BAD_SETTING, "%s: invalid setting=%d\n", t.file, id);
        return nullptr;
    }
    const ConfigKey* k = &t.rows[id];
    if (k->section < 1 || k->section > INI_SECTION_MAX) {
        if (status) *status = ST_BAD_SECTION;
        log_err_at(ST_BAD_SECTION, "%s: invalid section=%d\n", t.file, k->section);
        return nullptr;
    }
    return k;
}

// size must be at least 1, as size - 1 would wrap round at 0. The result is always terminated and
// cut to fit: "black" into 4 bytes gives "bla".
void copy_text(char* dst, size_t size, const char* src) {
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

// A null row, as checked_row gives for a bad id, returns 0 and leaves out untouched.
int get_str(const ConfigKey* k, char* out, size_t size) {
    if (!k || !out || size == 0) return 0;
    const char* def = k->def_text ? k->def_text : "";
    // A missing file leaves out as it is, so the default goes in first.
    copy_text(out, size, def);
    int len = ini_get_string(k->section, k->key, def, out, size);
    // When the reader reports no length, out is measured instead, so a default placed there
    // beforehand is still counted.
    return len > 0 ? len : static_cast<int>(strlen(out));
}

// The result holds at most Size - 1 characters. The buffer is terminated first because get_str
// does not write to it when the id is bad, and the answer is then an empty string.
template <size_t Size>
std::string get_text(const KeyTable& t, int id) {
    char buf[Size];
    buf[0] = '\0';
    get_str(checked_row(t, id), buf, sizeof buf);
    return buf;
}

int32_t get_int(const ConfigKey* k) {
    if (!k) return 0;
    int64_t v = 0;
    // A number that cannot be read gives the default without a log line; only one that was read
    // but does not fit is logged below.
    if (!ini_read_number(k->section, k->key, k->hex ? 16 : 0, &v)) return k->def_num;
    // Hexadecimal keys use the whole unsigned 32-bit range, the others the signed one. The value
    // is read into 64 bits so that one too large is noticed here and not cut off.
    const int64_t lo = k->hex ? 0 : INT32_MIN, hi = k->hex ? UINT32_MAX : INT32_MAX;
    if (v < lo || v > hi) {
        char text[80] = {};
        ini_get_string(k->section, k->key, "", text, sizeof text);
        if (k->hex) log_error("%s=%s out of range, 0x%06lX used\n", k->key, text, static_cast<unsigned long>(k->def_num));
        else log_error("%s=%s out of range, %d used\n", k->key, text, k->def_num);
        return k->def_num;
    }
    // Going through uint32_t keeps the bit pattern of a hexadecimal value above INT32_MAX:
    // 0xFFFFFFFF comes back as -1.
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// Ranges by key id; a key not named here takes any 32-bit number.
constexpr int64_t kPortMax = 65535;
constexpr int64_t kTimeoutMax = 86400;        // seconds: a day
constexpr int64_t kCountMax = 10000;          // time-outs in a row
constexpr int64_t kLogSizeMax = 1048576;      // kilobytes: a gigabyte
// Limits live apart from ConfigKey, so a key without an entry needs none; config_range then
// derives its range from the row's hex flag.
struct KeyRange {
    int id;
    ConfigRange range;
};
// Found by a search on the id, so the order is free, but only the first entry of an id counts.
const KeyRange kRanges[] = {
    {CFG_HOST_PORT, {1, kPortMax}},
    {CFG_CLIENT_SESSION_PORT, {0, kPortMax}},
    {CFG_CLIENT_QUERY_PORT, {0, kPortMax}},
    {CFG_TFTP_PORT, {0, kPortMax}},
    {CFG_CLIENT_ALTERNATE_PORT, {0, kPortMax}},
    {CFG_CLIENT_MONITOR_PORT, {0, kPortMax}},
    {CFG_CONNECT_REPLY_PORT, {0, kPortMax}},
    {CFG_SCREEN_ROWS, {SCREEN_ROWS_MIN, SCREEN_ROWS_MAX}},
    {CFG_SCREEN_COLS, {SCREEN_COLS_MIN, SCREEN_COLS_MAX}},
    // Read as 4 to 15, anything else as 16, the default.
    {CFG_TX_LIMIT, {4, 16}},
    {CFG_SYNC_TIMEOUT, {0, 65535}},
    {CFG_CONNECT_TIMEOUT, {0, kTimeoutMax}},
    {CFG_SESSION_TIMEOUT, {0, kTimeoutMax}},
    {CFG_OOR_TIMEOUT, {0, kTimeoutMax}},
    {CFG_IDLE_TIMEOUT, {0, kTimeoutMax}},
    {CFG_STATS_TIMEOUT, {0, kTimeoutMax}},
    {CFG_BACKLIGHT_TIMEOUT, {0, kTimeoutMax}},
    {CFG_KEYBOARD_TIMEOUT, {0, kTimeoutMax}},
    {CFG_SCAN_AIMER_TIMEOUT, {0, kTimeoutMax}},
    {CFG_SYNC_MAX_TIMEOUTS, {0, kCountMax}},
    {CFG_OOR_MAX_TIMEOUTS, {0, kCountMax}},
    {CFG_MAX_LOG_SIZE, {0, kLogSizeMax}},
};

// A pushed value as a log may show it: a long one by its length.
std::string shown(const ConfigKey& k, const std::string& value) {
    // Tested before the length, so a short secret is masked and not printed whole.
    if (config_key_is_secret(k.key)) return LOG_SECRET_MASK;
    // 24 characters are still shown; 25 become "(25 characters)".
    if (value.size() <= 24) return value;
    return "(" + std::to_string(value.size()) + " characters)";
}

// Writes through the row of id, or answers the status of a bad id or section.
template <typename Value>
int set_value(const KeyTable& t, int id, int (*write)(int, const char*, Value), Value value) {
    int status = 0;
    const ConfigKey* k = checked_row(t, id, &status);
    return k ? write(k->section, k->key, value) : status;
}

// A pushed item not written: devconfig.log and the error log say why.
void refuse(int option, const char* why) {
    devconfig_log(2, "INI parameter %03d refused: %s.", option, why);
    log_err_at(ST_PUSH_IGNORED, "INI parameter %03d refused: %s.\n", option, why);
}

bool g_applied_once = false;   // the first settings push of a run prints its banner
unsigned g_push_counter = 0;   // "#" marks on the screen run on across pushes

}  // namespace

const ConfigKey* config_key(int id) {
    // Id 0 returns the filler row, not null, so a caller that tests only for null can receive a
    // row of type CFG_NONE and section 0.
    return id >= 0 && id <= CFG_KEY_LAST ? &kKeys[id] : nullptr;
}

const ConfigKey* config_key_by_option(int option) {
    // 0 marks the rows that have no option number; without this test it would match the first of
    // them, host_name.
    if (option < 1) return nullptr;
    for (int i = 1; i <= CFG_KEY_LAST; ++i)
        if (kKeys[i].option == option) return &kKeys[i];
    return nullptr;
}

// Ignores case and searches only the quorvant.ini table; the session keys and the filler "NONE"
// are not found.
const ConfigKey* config_key_by_name(const char* key) {
    if (!key) return nullptr;
    for (int i = 1; i <= CFG_KEY_LAST; ++i)
        if (strcasecmp(kKeys[i].key, key) == 0) return &kKeys[i];
    return nullptr;
}

const ConfigKey* session_key(int id) {
    return id >= 0 && id <= SES_KEY_LAST ? &kSessionKeys[id] : nullptr;
}

// Two tests are joined. The row's flag covers names that give nothing away, such as service_code,
// and the name test covers keys outside the table. The name test errs towards masking: "Passive"
// contains "pass" and would be masked too.
bool config_key_is_secret(const char* key) {
    if (!key) return false;
    if (const ConfigKey* k = config_key_by_name(key); k && k->secret) return true;
    std::string lower(key);
    // The cast to unsigned char matters because tolower is undefined for negative values, which a
    // plain char above 127 can be.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("pass") != std::string::npos || lower.find("pwd") != std::string::npos ||
           lower.find("secret") != std::string::npos;
}

// For log text only: what is written to the file must be the raw value, or the mask would replace
// the setting.
std::string config_log_value(const char* key, const std::string& value) {
    return config_key_is_secret(key) ? std::string(LOG_SECRET_MASK) : value;
}

// An entry in kRanges wins, then the hex flag decides. An unknown id is not logged and gets the
// signed 32-bit range.
ConfigRange config_range(int id) {
    for (const KeyRange& r : kRanges)
        if (r.id == id) return r.range;
    const ConfigKey* k = config_key(id);
    if (k && k->hex) return {0, UINT32_MAX};
    return {INT32_MIN, INT32_MAX};
}

int32_t config_get_bounded(int id) {
    const ConfigKey* k = checked_row(kConfigTable, id);
    if (!k) return 0;
    // A missing number, or one that does not fit 32 bits, is already the default here, so the test
    // below is for values that fit but break the key's own range.
    const int32_t v = get_int(k);
    const ConfigRange r = config_range(id);
    if (v >= r.min && v <= r.max) return v;
    log_error("%s=%d out of range, %d used\n", k->key, v, k->def_num);
    // For example, connect_timeout=90000 exceeds 86400 and gives 5, and host_port=0 lies below 1
    // and gives 3006. The default is returned without a check of its own, so it must lie within
    // the range.
    return k->def_num;
}

std::size_t config_text_max(const ConfigKey& k) {
    const std::size_t key = std::strlen(k.key) + 1;     // and "="
    // Compared before subtracting because size_t would wrap round to a huge limit if the key name
    // filled the line.
    return INI_LINE_MAX > key ? INI_LINE_MAX - key : 0;
}

// *number is set only when a CFG_NUMBER value is accepted; for text keys and refusals it keeps
// what the caller put there. The reason returned can go to a log, as a number's text passes
// through shown.
std::string config_push_refusal(const ConfigKey& k, const std::string& value, int32_t* number) {
    char why[160];
    if (k.type == CFG_TEXT) {
        const std::size_t max = config_text_max(k);
        if (value.size() <= max) return {};
        std::snprintf(why, sizeof why, "%s of %zu characters, at most %zu", k.key, value.size(), max);
        return why;
    }
    if (k.type != CFG_NUMBER) return {};
    // The value's decimal number; no digits at all is 0, as an empty item is.
    errno = 0;
    // Base 10 applies to hexadecimal keys too: a pushed 72448 is the hot key 0x011B00.
    const long long v = std::strtoll(value.c_str(), nullptr, 10);
    // On overflow strtoll returns its limit and sets errno, but success does not clear errno, so
    // it has to be zeroed before the call and read straight after.
    const bool overflow = errno == ERANGE;
    // Written as a 32-bit signed number, and read back within the key's range.
    ConfigRange r = config_range(k.id);
    // This narrows the hexadecimal keys, whose range runs to 4294967295, to at most 2147483647,
    // the largest number the int32_t result can carry. A pushed 3000000000 is therefore refused.
    r.min = std::max<int64_t>(r.min, INT32_MIN);
    r.max = std::min<int64_t>(r.max, INT32_MAX);
    if (!overflow && v >= r.min && v <= r.max) {
        *number = static_cast<int32_t>(v);
        return {};
    }
    std::snprintf(why, sizeof why, "%s=%s is not within %lld to %lld", k.key, shown(k, value).c_str(),
                  static_cast<long long>(r.min), static_cast<long long>(r.max));
    return why;
}

// With a bad id out is not written, so a caller that reads it regardless must terminate it first.
int config_get_str(int id, char* out, size_t size) { return get_str(checked_row(kConfigTable, id), out, size); }
// Holds at most 255 characters; a longer value needs config_get_str with a larger buffer.
std::string config_get_text(int id) { return get_text<256>(kConfigTable, id); }
int32_t config_get_int(int id) { return get_int(checked_row(kConfigTable, id)); }
int config_set_str(int id, const char* text) { return set_value(kConfigTable, id, ini_write_value, text); }
// The setters do not apply config_range; a caller that needs the limits checks them before
// writing.
int config_set_int(int id, int32_t number) { return set_value(kConfigTable, id, ini_write_int, number); }

int session_get_str(int id, char* out, size_t size) { return get_str(checked_row(kSessionTable, id), out, size); }
std::string session_get_text(int id) { return get_text<64>(kSessionTable, id); }
int32_t session_get_int(int id) { return get_int(checked_row(kSessionTable, id)); }
int session_set_str(int id, const char* text) { return set_value(kSessionTable, id, ini_write_value, text); }
int session_set_int(int id, int32_t number) { return set_value(kSessionTable, id, ini_write_int, number); }

namespace {
int (*g_loader)() = nullptr;
}  // namespace

void config_set_loader(int (*load)()) { g_loader = load; }
// apply_device_settings writes the file without calling this, so loading the new values is left to
// its caller.
int config_reload() { return g_loader ? g_loader() : 0; }

void apply_device_settings_reset() {
    g_applied_once = false;
    g_push_counter = 0;
}

// data holds items separated by '~', each a three-digit option number followed directly by the
// value: "0023006" sets option 2, host_port, to 3006. The result is 1 when the block has no items
// with content and 0 otherwise, even if items were refused; those show only in the logs.
int apply_device_settings(int count, const char* data, size_t length, bool stamped) {
    // This comes before the block is parsed, so an empty first push also prints the banner and
    // uses up the backup.
    if (!g_applied_once) {
        g_applied_once = true;
        clear_screen();
        print_text("Quorvantis v%s\n", KVR_VERSION);
        print_text("---------------------\n");
        print_text("Update Device Settings");
        beep_mode(3);
        // Keep the settings as they were before the first push of this run.
        FILE* in = fopen("quorvant.ini", "rb");
        if (in) {
            // "wb" empties an earlier backup, so only the latest run's starting settings are kept.
            FILE* out = fopen("quorvant.ini.bak", "wb");
            if (out) {
                char buf[4096];
                size_t n;
                while ((n = fread(buf, 1, sizeof buf, in)) > 0) fwrite(buf, 1, n, out);
                fclose(out);
            }
            fclose(in);
        }
    }
    // The whole block counts, so a NUL inside it cannot hide the items behind it; NULs that
    // only end it are a terminator.
    std::string text(data ? data : "", data ? length : 0);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    // Items keep their places: an empty one is a missing item and is skipped when its turn
    // comes, so the count covers the same items as the server's.
    std::vector<std::string> items;
    // "a~~b" gives "a", "" and "b". The part after the last '~' is always added, so items has at
    // least one entry even for an empty block.
    for (size_t pos = 0;;) {
        const size_t t = text.find('~', pos);
        items.push_back(text.substr(pos, t == std::string::npos ? std::string::npos : t - pos));
        if (t == std::string::npos) break;
        pos = t + 1;
    }
    if (std::all_of(items.begin(), items.end(), [](const std::string& i) { return i.empty(); }))
        return 1;

    // Opened only after the empty-block return. The loop below leaves items by continue and never
    // returns, so devconfig_close is always reached; keep it so.
    devconfig_open("devconfig.log");
    // g_client.screen_rows is rows less one, so 24 stands for 25. While it is unset, 25 is used,
    // which also keeps the divisor below from being 0.
    int screen_rows = g_client.screen_rows > 0 ? g_client.screen_rows + 1 : 25;
    // Both limits are needed: count may be smaller than the number of items, leaving the rest
    // unread, or larger than what the block holds.
    for (int i = 0; i < count && i < static_cast<int>(items.size()); ++i) {
        const std::string& item = items[static_cast<size_t>(i)];
        if (item.empty()) continue;
        // The counter survives from push to push, so with 25 rows the line breaks come before
        // marks 0, 25, 50 and so on, wherever a push begins.
        if (g_push_counter % static_cast<unsigned>(screen_rows) == 0) print_text("\n");
        print_text("#");
        ++g_push_counter;
        std::string num = item.substr(0, 3);
        // An item of three characters or fewer has an empty value: "027" writes 0 to
        // session_indicator, while "002" is refused because host_port must be at least 1.
        std::string value = item.size() > 3 ? item.substr(3) : std::string();
        int option = atoi(num.c_str());
        // atoi gives 0 for text without leading digits, so a malformed item ends here too.
        if (option < 1 || option > CFG_OPTION_MAX) {
            devconfig_log(2, "INI parameter out-of-range: %03d.", option);
            continue;
        }
        const ConfigKey* k = config_key_by_option(option);
        // Not every number in the range has a row; 23, for instance, is logged and skipped.
        if (!k) {
            devconfig_log(2, "Option not applicable: %03d", option);
            continue;
        }
        // A line break in a value would end its line in quorvant.ini and start a key of the
        // sender's choosing on the next.
        if (k->type != CFG_NONE && value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
            refuse(option, "line break or NUL in value");
            continue;
        }
        // A value the key cannot hold (4294967297 would be written as 1) leaves the key as it was.
        int32_t now = 0;
        // now is filled by this check, so the number branch below must come after it and writes
        // the converted number, not the pushed text.
        if (const std::string why = config_push_refusal(*k, value, &now); !why.empty()) {
            refuse(option, why.c_str());
            continue;
        }
        if (k->type == CFG_NUMBER) {
            // Must be read before the write, or the log would show the new value twice. A key
            // missing from the file is logged as 0, not as its table default.
            int32_t old = ini_get_int(k->section, k->key, 0);
            ini_write_int(k->section, k->key, now);
            if (config_key_is_secret(k->key))
                devconfig_log(0, "%s=%s,[%s]\n", k->key, LOG_SECRET_MASK, LOG_SECRET_MASK);
            else
                devconfig_log(0, "%s=%d,[%d]\n", k->key, now, old);
        } else if (k->type == CFG_TEXT) {
            char old[256];
            old[0] = '\0';
            ini_get_string(k->section, k->key, "default", old, sizeof old);
            // An empty old value is logged as "default", the same as a missing key.
            if (old[0] == '\0') copy_text(old, sizeof old, "default");
            // The length was checked above against config_text_max, so the writer does not cut the
            // value.
            ini_write_value(k->section, k->key, value.c_str());
            devconfig_log(0, "%s=%s,[%s]\n", k->key,
                          config_log_value(k->key, value).c_str(),
                          config_log_value(k->key, old).c_str());
            memset(old, 0, sizeof old);
        } else {
            devconfig_log(1, "INI parameter %03d ignored.", option);
            log_err_at(ST_PUSH_IGNORED, "INI parameter %03d ignored.", option);
        }
    }
    devconfig_close(stamped);
    console_flush();
    return 0;
}

int load_colors() {
    static const char* const kNames[16] = {
        "black", "blue", "green", "cyan", "red", "magenta", "yellow", "white",
        "gray", "lt_blue", "lt_green", "lt_cyan", "lt_red", "lt_magenta", "lt_yellow", "lt_white"};
    // Indexed by a name's place in kNames, and not in step with it: "blue", place 1, gives 9,
    // while "lt_blue", place 9, gives 1. Both arrays must keep their order together.
    static const uint8_t kFg[16] = {0, 9, 10, 11, 12, 13, 14, 15, 15, 1, 2, 3, 4, 5, 6, 7};
    struct stat st;
    // A missing file is normal: the colours stay as they are and nothing is logged.
    if (::stat("colors.ini", &st) != 0) return 0;
    log_printf("------- colors.ini -------\n");
    for (int which = 0; which < 2; ++which) {
        const char* section = which == 0 ? "foreground" : "background";
        bool header = false;
        for (int i = 0; i < 16; ++i) {
            char value[32];
            // The colour's own name is the default, so a missing key looks the same as one mapped
            // to itself and is skipped below.
            ini_get_string_in("colors.ini", section, kNames[i], kNames[i], value, sizeof value);
            if (strcmp(value, kNames[i]) == 0) continue;
            int named = -1;
            for (int j = 0; j < 16; ++j)
                if (strcmp(value, kNames[j]) == 0) named = j;
            // An unknown name leaves the colour unchanged without a log line; the comparison is
            // case-sensitive, so "Red" is unknown.
            if (named < 0) continue;
            // A background sits four bits higher: "red" gives 12 as foreground and 12 << 4 = 192
            // as background.
            int attr = which == 0 ? kFg[named] : kFg[named] << 4;
            if (set_colour(which, i, attr) == 1) {
                // The section name is logged just before its first accepted change, so a section
                // without one leaves no heading.
                if (!header) {
                    log_printf("[%s]\n", section);
                    header = true;
                }
                log_printf("%s=%s\n", kNames[i], value);
            }
        }
    }
    return 0;
}
