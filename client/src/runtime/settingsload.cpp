/*
 * Reads the client's settings into the client, session, console and runtime records, logging most
 * values as they are taken. config_load goes through the keys in a fixed order, since some values
 * decide how others are read, and lets command line values win where they exist. The small readers
 * above it fetch a value by key id, check it where needed and log it. The log and network layers
 * get their values by setter calls along the way. The same function serves the first load and
 * reloads; g_runtime.config_loaded tells them apart.
 */
#include "settingsload.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "clientstate.h"
#include "config.h"
#include "consolestate.h"
#include "device.h"
#include "entry.h"
#include "inifile.h"
#include "log.h"
#include "net.h"
#include "netaddr.h"
#include "runtimestate.h"
#include "sessionstate.h"

namespace {
// The result of config_key is used without a test, so id must be a known key.
const char* key_name(int id) { return config_key(id)->key; }
// Copies at most size - 1 characters and ends the text with a zero, so a longer text is cut. The
// size must be at least 1, because size - 1 would wrap at 0.
void copy_text(char* dst, size_t size, const char* src) {
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}
void log_num(int id, int32_t v) { log_printf("%s=%d\n", key_name(id), v); }
void log_unum(int id, uint32_t v) { log_printf("%s=%u\n", key_name(id), v); }
// Pads to six hex digits: 0x1B is logged as 0x00001B.
void log_hex(int id, uint32_t v) { log_printf("%s=0x%06lX\n", key_name(id), static_cast<unsigned long>(v)); }
void log_text(int id, const char* v) {
    // The value passes through config_log_value together with its key, so the log line need not
    // show the text as stored. Settings such as the password must be logged this way, not with
    // log_printf.
    log_printf("%s=%s\n", key_name(id), config_log_value(key_name(id), v).c_str());
}
// Does no range check; use read_bounded for a key with limits.
int32_t read_num(int id) {
    int32_t v = config_get_int(id);
    log_num(id, v);
    return v;
}
// A number kept within its key's range (time-outs, counts, the log size), the default otherwise.
int32_t read_bounded(int id) {
    int32_t v = config_get_bounded(id);
    log_num(id, v);
    return v;
}
// A port setting through the one port reader; a text that is no port (or 0 where 0 means
// nothing) is logged and the key's default used.
uint16_t read_port(int id, bool zero_allowed) {
    const ConfigKey& k = *config_key(id);
    const std::string text = config_get_text(id);
    uint16_t port = static_cast<uint16_t>(k.def_num);
    // An empty setting takes the default without an error in the log.
    if (text.empty()) return port;
    uint16_t parsed = 0;
    // A text of 0 depends on the caller: for the host port it is refused and the default used, for
    // the TFTP port it is returned as 0.
    if (port_parse(text.c_str(), &parsed) && (parsed != 0 || zero_allowed)) return parsed;
    log_error("%s=%s is no port, %u used\n", k.key, text.c_str(), static_cast<unsigned>(port));
    return port;
}
uint32_t read_hex(int id) {
    uint32_t v = static_cast<uint32_t>(config_get_int(id));
    log_hex(id, v);
    return v;
}
}  // namespace

// Safe to call again while the client is up: g_cmdline is read on each load, so command line
// values keep winning after a reload. Returns 0 in every case, since a bad value is replaced and
// not reported as a failure.
int config_load() {
    ClientState& c = g_client;
    const CommandLine& cl = g_cmdline;
    log_printf("--- %s ---\n", "quorvant.ini");
    log_printf("[defaults]\n");

    // 1. server address and port; the command line wins. The address is kept in its plain
    // dotted form, so every later reader of host_ip sees the same address.
    if (cl.host_addr != 0) copy_text(c.host_ip, sizeof c.host_ip, cl.host_text);
    else config_get_str(CFG_HOST_IP, c.host_ip, sizeof c.host_ip);
    if (!ip_text_valid(c.host_ip)) copy_text(c.host_ip, sizeof c.host_ip, "0.0.0.0");
    c.host_addr = ip_from_text(c.host_ip);
    // Writes the text back from the number, so host_ip and host_addr agree.
    ip_to_text(c.host_addr, c.host_ip, sizeof c.host_ip);
    log_text(CFG_HOST_IP, c.host_ip);
    c.host_port = cl.host_port != 0 ? cl.host_port : read_port(CFG_HOST_PORT, false);
    snprintf(c.host_port_text, sizeof c.host_port_text, "%u", c.host_port);
    log_unum(CFG_HOST_PORT, c.host_port);

    // 4. (read first: step 2 depends on it) acquire mode.
    c.acquire_session = cl.acquire_mode != 0 ? cl.acquire_mode : config_get_int(CFG_ACQUIRE_SESSION);

    // 2. local ports (0 is any free port, and so are both while acquiring).
    g_session.client_session_port = c.acquire_session ? 0 : read_port(CFG_CLIENT_SESSION_PORT, true);
    g_session.client_query_port = c.acquire_session ? 0 : read_port(CFG_CLIENT_QUERY_PORT, true);
    // Logged after the acquire rule, so while acquiring the log shows 0 and not the configured
    // port.
    log_unum(CFG_CLIENT_SESSION_PORT, g_session.client_session_port);
    log_unum(CFG_CLIENT_QUERY_PORT, g_session.client_query_port);
    g_session.tftp_port = read_port(CFG_TFTP_PORT, true);
    log_unum(CFG_TFTP_PORT, g_session.tftp_port);
    g_session.client_alternate_port = read_port(CFG_CLIENT_ALTERNATE_PORT, true);
    log_unum(CFG_CLIENT_ALTERNATE_PORT, g_session.client_alternate_port);

    // 3. monitor port.
    g_session.client_monitor_port = cl.monitor_port != 0 ? cl.monitor_port : read_port(CFG_CLIENT_MONITOR_PORT, true);
    log_unum(CFG_CLIENT_MONITOR_PORT, g_session.client_monitor_port);
    log_num(CFG_ACQUIRE_SESSION, c.acquire_session);

    // 5. session id.
    if (cl.session_id[0] != '\0') {
        // An id on the command line means joining that session, so the setting for a new one is
        // overruled.
        g_session.create_new_session = 0;
        copy_text(g_session.session_id, sizeof g_session.session_id, cl.session_id);
    } else {
        g_session.create_new_session = config_get_int(CFG_CREATE_NEW_SESSION);
        if (g_session.create_new_session == 0) {
            char id[21];
            session_get_str(SES_SESSION_ID, id, sizeof id);
            copy_text(g_session.session_id, sizeof g_session.session_id, id);
        } else {
            // A new session has no id yet and starts with this placeholder.
            copy_text(g_session.session_id, sizeof g_session.session_id, "00000");
        }
    }
    log_num(CFG_CREATE_NEW_SESSION, g_session.create_new_session);
    log_printf("session_id=%s\n", g_session.session_id);
    c.session_number = session_get_int(SES_SESSION_NUMBER);
    log_printf("session_number=%d\n", c.session_number);
    g_console.session_indicator = read_num(CFG_SESSION_INDICATOR);
    g_session.use_orig_ip = read_num(CFG_USE_ORIG_IP);
    {
        char reply_ip[20] = {};
        config_get_str(CFG_CONNECT_REPLY_IP, reply_ip, sizeof reply_ip);
        // An empty or invalid text gives address 0.
        g_session.connect_reply_addr = reply_ip[0] && ip_text_valid(reply_ip) ? ip_from_text(reply_ip) : 0;
        if (reply_ip[0]) log_text(CFG_CONNECT_REPLY_IP, reply_ip);
        g_session.connect_reply_port = read_port(CFG_CONNECT_REPLY_PORT, true);
        if (g_session.connect_reply_port != 0) log_unum(CFG_CONNECT_REPLY_PORT, g_session.connect_reply_port);
    }

    // 6. password: at most 8 characters, never shown in the log.
    {
        char pass[128];
        config_get_str(CFG_SYS_PASS, pass, sizeof pass);
        size_t len = strlen(pass);
        if (len > 8) {
            log_err_at(ST_GENERAL, "sys_pass too long. len=%d\n", static_cast<int>(len));
            // A password that is too long is dropped, not cut: 8 characters are kept whole, 9
            // leave it empty.
            g_console.sys_pass[0] = '\0';
        } else {
            copy_text(g_console.sys_pass, sizeof g_console.sys_pass, pass);
        }
        log_text(CFG_SYS_PASS, g_console.sys_pass);
        config_get_str(CFG_SERVICE_CODE, g_console.service_code, sizeof g_console.service_code);
        log_text(CFG_SERVICE_CODE, g_console.service_code);
        // Clears the local copy once the record has its own.
        memset(pass, 0, sizeof pass);
    }

    // 7.
    config_get_str(CFG_DEVICE_ID, c.device_id, sizeof c.device_id);
    log_text(CFG_DEVICE_ID, c.device_id);
    g_runtime.auto_run = read_num(CFG_AUTO_RUN);
    g_console.always_connect = read_num(CFG_ALWAYS_CONNECT);
    // A non-zero always_connect forces the automatic connect, whatever its own key says. The run's
    // start state acts on it, and the main menu state looks at always_connect itself for the value
    // 2.
    g_runtime.auto_connect = g_console.always_connect != 0 ? 1 : config_get_int(CFG_AUTO_CONNECT);
    log_num(CFG_AUTO_CONNECT, g_runtime.auto_connect);

    // 8. screen size; the record keeps each less one.
    int rows, cols;
    // The command line size counts only when both height and width were given; otherwise both come
    // from the settings. The parser has already held these two to 4-50 and 10-150, so only the
    // settings need screen_size_bound.
    if (cl.height != 0 && cl.width != 0) {
        rows = cl.height;
        cols = cl.width;
        log_printf("screen_rows=%u\n", static_cast<unsigned>(rows));
        log_printf("screen_cols=%u\n", static_cast<unsigned>(cols));
    } else {
        rows = config_get_int(CFG_SCREEN_ROWS);
        cols = config_get_int(CFG_SCREEN_COLS);
        screen_size_bound(&rows, &cols);
        log_num(CFG_SCREEN_ROWS, rows);
        log_num(CFG_SCREEN_COLS, cols);
    }
    // For 25 rows and 80 columns the record holds 24 and 79, the last valid indexes, while
    // screen_cells is the full 2000. Add one to each before using them as counts.
    c.screen_rows = rows - 1;
    c.screen_cols = cols - 1;
    c.screen_cells = rows * cols;

    // 9. hot keys.
    g_console.terminate_key = read_hex(CFG_TERMINATE_KEY);
    g_console.session_key = read_hex(CFG_SESSION_KEY);
    g_console.abort_key = read_hex(CFG_ABORT_KEY);
    g_console.stats_key = read_hex(CFG_STATS_KEY);
    g_console.echo_key = read_hex(CFG_ECHO_KEY);
    g_console.run_key = read_hex(CFG_RUN_KEY);
    g_console.kill_key = read_hex(CFG_KILL_KEY);
    g_console.connect_exit_key = static_cast<uint32_t>(config_get_int(CFG_CONNECT_EXIT_KEY));
    // Without a key of its own, leaving a connect attempt uses the terminate key. This must follow
    // the read of terminate_key, and the log line comes after it to show the key in effect.
    if (g_console.connect_exit_key == 0) g_console.connect_exit_key = g_console.terminate_key;
    log_hex(CFG_CONNECT_EXIT_KEY, g_console.connect_exit_key);

    // 10. send window.
    {
        int32_t v = config_get_int(CFG_TX_LIMIT);
        // Only 4 to 15 are taken as they are; anything else means 16. So 3 and 20 both give 16.
        g_session.tx_limit = v >= 4 && v <= 15 ? v : 16;
        net_set_window(g_session.tx_limit);
        log_num(CFG_TX_LIMIT, g_session.tx_limit);
    }

    // 11. time-outs in ticks.
    g_session.connect_timeout = static_cast<uint32_t>(read_bounded(CFG_CONNECT_TIMEOUT)) * 10;
    // The setting is multiplied by ten to get ticks: 30 becomes 300.
    g_session.session_timeout = static_cast<uint32_t>(read_bounded(CFG_SESSION_TIMEOUT)) * 10;
    // Unlike its neighbours this one is not multiplied; the setting is already in ticks.
    g_session.sync_timeout = static_cast<uint16_t>(read_bounded(CFG_SYNC_TIMEOUT));
    net_set_sync_timeout(g_session.sync_timeout);
    g_session.sync_max_timeouts = read_bounded(CFG_SYNC_MAX_TIMEOUTS);
    g_session.oor_timeout = static_cast<uint32_t>(read_bounded(CFG_OOR_TIMEOUT)) * 10;
    g_session.oor_max_timeouts = read_bounded(CFG_OOR_MAX_TIMEOUTS);
    g_session.idle_timeout = static_cast<uint32_t>(read_bounded(CFG_IDLE_TIMEOUT)) * 10;
    // Kept in a local for now, because step 13 compares it with the period in use.
    uint32_t stats = static_cast<uint32_t>(read_bounded(CFG_STATS_TIMEOUT)) * 10;

    // 12. no backlight or keyboard light here.
    config_get_bounded(CFG_BACKLIGHT_TIMEOUT);
    config_get_bounded(CFG_KEYBOARD_TIMEOUT);
    g_session.backlight_timeout = 0;
    g_session.keyboard_timeout = 0;
    log_num(CFG_BACKLIGHT_TIMEOUT, 0);
    log_num(CFG_KEYBOARD_TIMEOUT, 0);
    g_console.backlight_input = read_num(CFG_BACKLIGHT_INPUT);

    // 13. statistics period.
    if (!g_runtime.config_loaded) {
        // On the first load there are no earlier figures to log, so counting simply starts.
        c.stats_timeout = stats;
        stats_clear();
        stats_schedule();
    } else if (stats != c.stats_timeout) {
        // The figures gathered under the old period are logged before they are cleared. A reload
        // that leaves the period unchanged skips all this, so the counters go on.
        stats_log();
        c.stats_timeout = stats;
        stats_clear();
        stats_schedule();
    }

    // 14.
    g_session.query_status = read_num(CFG_QUERY_STATUS);
    g_session.session_restart = read_num(CFG_SESSION_RESTART);
    g_session.fast_session_restart = read_num(CFG_FAST_SESSION_RESTART);
    g_session.always_in_range = read_num(CFG_ALWAYS_IN_RANGE);
    // Taken on the first load only; a reload keeps and logs the value in use.
    if (!g_runtime.config_loaded) c.color_support = config_get_int(CFG_COLOR_SUPPORT);
    log_num(CFG_COLOR_SUPPORT, c.color_support);
    g_console.display_address = read_num(CFG_DISPLAY_ADDRESS);

    // 15.
    g_console.keyboard_click = read_num(CFG_KEYBOARD_CLICK);
    g_session.spread_type = read_num(CFG_TYPE);

    // 16.
    g_session.auto_exit = read_num(CFG_AUTO_EXIT);
    c.backup_log = read_num(CFG_BACKUP_LOG);
    g_console.bios_console = read_num(CFG_BIOS_CONSOLE);
    g_session.debug_proto = static_cast<uint32_t>(config_get_int(CFG_DEBUG_PROTO));
    log_printf("%s=0x%02X\n", key_name(CFG_DEBUG_PROTO), g_session.debug_proto);
    g_session.debug_service = read_num(CFG_DEBUG_SERVICE);
    g_session.debug_tcp = read_num(CFG_DEBUG_TCP);
    c.max_log_size = read_bounded(CFG_MAX_LOG_SIZE);
    g_session.return_service = read_num(CFG_RETURN_SERVICE);
    // Either the command line or the setting turns the test on; client_start put the switch into
    // run_echo before this load. On a reload a non-zero setting raises the flag again even after
    // connect_state has used it up.
    g_runtime.run_echo = g_runtime.run_echo || config_get_int(CFG_RUN_ECHO) ? 1 : 0;
    log_num(CFG_RUN_ECHO, g_runtime.run_echo);
    // Joined with the command line in the same way as run_echo.
    g_runtime.script_run = g_runtime.script_run || config_get_int(CFG_SCRIPT_RUN) ? 1 : 0;
    log_num(CFG_SCRIPT_RUN, g_runtime.script_run);
    if (g_runtime.script_run) {
        config_get_str(CFG_SCRIPT_NAME, g_console.script_name, sizeof g_console.script_name);
        log_text(CFG_SCRIPT_NAME, g_console.script_name);
        // A script run without a name is called off here, so client_start does not try to load
        // one.
        if (g_console.script_name[0] == '\0') g_runtime.script_run = 0;
    }
    c.session_logs = read_num(CFG_SESSION_LOGS);
    g_session.udp_buffers = read_num(CFG_UDP_BUFFERS);
    log_set_backup(c.backup_log != 0);
    log_set_debug_mask(g_session.debug_proto);
    // The setting is in units of 1024 bytes: 64 gives a limit of 65536. It replaces the 16384 that
    // client_start set for the lines written before the settings were known.
    log_set_limit(static_cast<long>(c.max_log_size) * 1024);
    log_set_session_logs(c.session_logs != 0);

    // 17.
    g_console.ext_func_keys = read_num(CFG_EXT_FUNC_KEYS);
    config_get_str(CFG_LAN_ADAPTER, g_session.lan_adapter, sizeof g_session.lan_adapter);
    // Quotes are taken off in place before logging, so the log shows the name that is kept.
    remove_quotes(g_session.lan_adapter);
    log_text(CFG_LAN_ADAPTER, g_session.lan_adapter);
    config_get_str(CFG_MAC_ADAPTER, g_session.mac_adapter, sizeof g_session.mac_adapter);
    remove_quotes(g_session.mac_adapter);
    log_text(CFG_MAC_ADAPTER, g_session.mac_adapter);
    g_session.mac_allow_vmware = read_num(CFG_MAC_ALLOW_VMWARE);

    // Set last, because steps 13 and 14 of this same load still test it. client_state_reset clears
    // it, so a new start counts as a first load again.
    g_runtime.config_loaded = 1;
    return 0;
}

namespace {
// The menus and the host's device command load the settings again through config_reload.
const bool g_loader_set = (config_set_loader(config_load), true);
}  // namespace
