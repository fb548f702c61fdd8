// The key table of quorvant.ini (and the few keys of other files), the session key table,
// pushed settings and colors.ini. The settings are loaded into the layers' records above (the
// runtime's config_load); this layer only runs that loader again when asked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum ConfigType { CFG_NONE = 0, CFG_NUMBER = 1, CFG_TEXT = 2 };

struct ConfigKey {
    int id;
    const char* key;
    int option;          // number by which pushed settings address the key; 0 = none
    ConfigType type;
    int section;         // section number of the INI sections table
    int32_t def_num;
    const char* def_text;
    bool hex;            // read and shown as hexadecimal (hot keys)
    bool secret;         // never shown in a log
};

enum ConfigId {
    CFG_HOST_IP = 1, CFG_HOST_PORT, CFG_HOST_NAME, CFG_CLIENT_SESSION_PORT, CFG_CLIENT_QUERY_PORT,
    CFG_TFTP_PORT, CFG_CREATE_NEW_SESSION, CFG_SESSION_INDICATOR, CFG_USE_ORIG_IP, CFG_DEVICE_NAME,
    CFG_SYS_PASS, CFG_APP_LOCKDOWN, CFG_ALWAYS_CONNECT, CFG_AUTO_RUN, CFG_SCREEN_ROWS,
    CFG_SCREEN_COLS, CFG_SCROLL_BARS, CFG_CURSOR_TYPE, CFG_TERMINATE_KEY, CFG_ABORT_KEY,
    CFG_SESSION_KEY, CFG_STATS_KEY, CFG_ECHO_KEY, CFG_KEY_LIST, CFG_CONNECT_EXIT_KEY,
    CFG_SHORTCUT_KEYS, CFG_TX_LIMIT, CFG_CONNECT_TIMEOUT, CFG_SESSION_TIMEOUT, CFG_SYNC_TIMEOUT,
    CFG_SYNC_MAX_TIMEOUTS, CFG_OOR_TIMEOUT, CFG_OOR_MAX_TIMEOUTS, CFG_OOR_BEEP,
    CFG_BACKLIGHT_TIMEOUT, CFG_BACKLIGHT_INPUT, CFG_KEYBOARD_TIMEOUT, CFG_IDLE_TIMEOUT,
    CFG_STATS_TIMEOUT, CFG_QUERY_STATUS, CFG_SESSION_RESTART, CFG_ALWAYS_IN_RANGE,
    CFG_CHK_PRN_STATUS, CFG_COLOR_SUPPORT, CFG_DISPLAY_ADDRESS, CFG_DEVICE_ID,
    CFG_FAST_SESSION_RESTART, CFG_LAN_ADAPTER, CFG_MAC_ADAPTER, CFG_MAC_ALLOW_VMWARE,
    CFG_SCANNER_AS_WEDGE, CFG_SCANNER_TYPE, CFG_BARCODE_ID, CFG_WEDGE_PREAMBLE,
    CFG_WEDGE_POSTAMBLE, CFG_WEDGE_DELIMITER, CFG_KEYBOARD_CLICK, CFG_CODE39_ASTERISKS,
    CFG_BIOS_CONSOLE, CFG_TYPE, CFG_AUTO_EXIT, CFG_AUTO_CONNECT, CFG_AUTO_RESTART, CFG_BACKUP_LOG,
    CFG_DEBUG_PROTO, CFG_DEBUG_SERVICE, CFG_DEBUG_TCP, CFG_SCREEN_FONT, CFG_FONT_FAMILY,
    CFG_FONT_SIZE, CFG_MAX_LOG_SIZE, CFG_RETURN_SERVICE, CFG_RUN_ECHO, CFG_RUN_KEY, CFG_KILL_KEY,
    CFG_SCRIPT_RUN, CFG_SCRIPT_NAME, CFG_SCRIPT_MAC_ADDR, CFG_SESSION_LOGS, CFG_UDP_BUFFERS,
    CFG_WLAN_PERSIST, CFG_ACQUIRE_SESSION, CFG_CLIENT_ALTERNATE_PORT, CFG_CLIENT_MONITOR_PORT,
    CFG_ECHO_SIZE, CFG_ECHO_COUNT, CFG_ECHO_TXRATE, CFG_ECHO_QUIET, CFG_ECHO_TXLIMIT,
    CFG_ECHO_DELAY, CFG_ECHO_ALARM, CFG_CONFIG_UPDATED, CFG_EXT_FUNC_KEYS, CFG_SCAN_AIMER_TIMEOUT,
    CFG_CLIENTIP_FROM_RADIOID,
    CFG_SERVICE_CODE,    // the service code the password prompt also accepts
    CFG_UPDATE_KEY,      // the public key that signs client updates (hexadecimal; empty: none taken)
    CFG_CONNECT_REPLY_IP,   // another address the connect reply may come from (empty: none)
    CFG_CONNECT_REPLY_PORT, // another port the connect reply may come from (0: none)
    CFG_KEY_LAST = CFG_CONNECT_REPLY_PORT,
};

enum SessionId {
    SES_SESSION_ID = 1, SES_SESSION_NUMBER, SES_SESSION_REG_PORT, SES_ALT_SESSION_ID,
    SES_ALT_SESSION_NUMBER, SES_ALT_SESSION_REG_PORT, SES_KEY_LAST = SES_ALT_SESSION_REG_PORT,
};

constexpr int CFG_OPTION_MAX = 194;

const ConfigKey* config_key(int id);                 // nullptr outside 0..CFG_KEY_LAST
const ConfigKey* config_key_by_option(int option);   // nullptr when no key has it
const ConfigKey* config_key_by_name(const char* key);
const ConfigKey* session_key(int id);
// True for keys whose value is never logged: sys_pass, the service code and any key whose name
// says it holds a password.
bool config_key_is_secret(const char* key);
// The value as a log may show it: LOG_SECRET_MASK for a secret key.
std::string config_log_value(const char* key, const std::string& value);

// Get and set by key id; the row's default applies when the key is missing. A number that does
// not fit 32 bits (unsigned for the hexadecimal keys) is logged and the default used.
int config_get_str(int id, char* out, std::size_t size);     // length of the result
std::string config_get_text(int id);
int32_t config_get_int(int id);
// The values a number key may take: the read rules' (ports, the send window, the 16-bit sync
// time-out, the screen size) or a bound of ours no real device reaches (time-outs, counts, the
// log size); any other number only has to fit 32 bits.
struct ConfigRange {
    int64_t min, max;
};
ConfigRange config_range(int id);
// config_get_int kept within config_range: a value outside is logged and the default used.
int32_t config_get_bounded(int id);
// The longest text of a key that its line in the file holds whole (the writer cuts longer ones).
std::size_t config_text_max(const ConfigKey& k);
// Why a pushed value may not be written for k (empty when it may): a number that does not fit 32
// bits or lies outside the key's range, a text longer than its line holds. *number gets the
// number to write.
std::string config_push_refusal(const ConfigKey& k, const std::string& value, int32_t* number);
int config_set_str(int id, const char* text);                // 0 or a status code
int config_set_int(int id, int32_t number);

int session_get_str(int id, char* out, std::size_t size);
std::string session_get_text(int id);
int32_t session_get_int(int id);
int session_set_str(int id, const char* text);
int session_set_int(int id, int32_t number);

// The loader of the settings (the runtime sets config_load), which the local menus and the
// host's device command run again; config_reload answers its status, 0 when none is set.
void config_set_loader(int (*load)());
int config_reload();
int apply_device_settings(int count, const char* data, std::size_t length, bool stamped);
void apply_device_settings_reset();   // a new run: the next call is the first again
int load_colors();
