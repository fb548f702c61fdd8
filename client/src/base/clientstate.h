// The client state record that base and every layer above it share: the state number, the
// settings the loader reads, the device's identity, the session facts the console reads too,
// and the mailboxes; and the menu-abort flag. Each layer keeps its own fields in a record of
// its own folder (consolestate.h, sessionstate.h, scriptstate.h), so a layer cannot name an
// upper layer's field.
#pragma once
#include <atomic>
#include <cstdint>

struct Mailbox;

enum ClientStateNo : int32_t {
    CS_START = 1, CS_SCRIPT = 2, CS_MAIN_MENU = 3, CS_CONNECT = 4, CS_SESSION = 7,
    CS_ECHO_TEST = 8, CS_MONITOR_START = 9, CS_MONITOR = 10, CS_EXIT = 11, CS_AFTER_DISCONNECT = 12,
    CS_END = 14, CS_SWITCH_SESSION = 16, CS_ACQUIRE = 17,
};

struct ClientState {
    // state (state and connected are also written by the control handler's thread)
    std::atomic<int32_t> state;
    std::atomic<int32_t> connected;
    // the session's link watch, which the keyboard's abort key also answers, and what the
    // server told: both read by the keyboard and the status line below the session
    int32_t link_state;
    int32_t oor_state;
    int32_t dual_sessions;
    int32_t server_build;

    // server and session
    char host_ip[20];
    char host_port_text[12];
    uint32_t host_addr;          // host byte order
    uint16_t host_port;
    uint16_t client_session_port;
    uint16_t client_query_port;
    uint16_t tftp_port;
    uint16_t client_alternate_port;
    uint16_t client_monitor_port;
    char session_id[6];
    int32_t session_number;
    int32_t session_indicator;
    int32_t create_new_session;
    int32_t use_orig_ip;
    uint32_t connect_reply_addr;    // connect_reply_ip; 0: the reply comes from host_ip only

    // device
    uint8_t mac[6];
    uint8_t script_mac[6];
    int32_t script_mac_set;
    uint32_t exe_crc;
    char device_id[16];

    // settings
    char sys_pass[9];            // never logged
    char service_code[16];       // never logged
    int32_t auto_run, always_connect, auto_connect;
    int32_t screen_rows;         // rows less one
    int32_t screen_cols;         // columns less one
    int32_t screen_cells;        // rows x columns
    uint32_t terminate_key, session_key, abort_key, stats_key, echo_key, run_key, kill_key,
        connect_exit_key;
    int32_t tx_limit;
    uint32_t connect_timeout, session_timeout, oor_timeout, idle_timeout, stats_timeout;  // ticks
    uint16_t sync_timeout;       // seconds
    int32_t sync_max_timeouts, oor_max_timeouts;
    int32_t backlight_timeout, keyboard_timeout, backlight_input;
    int32_t query_status, session_restart, fast_session_restart, always_in_range;
    int32_t color_support, display_address, keyboard_click, spread_type;
    int32_t auto_exit, backup_log, bios_console;
    uint32_t debug_proto;
    int32_t debug_service, debug_tcp, max_log_size, return_service;
    int32_t run_echo, script_run;
    char script_name[32];
    int32_t session_logs, udp_buffers, ext_func_keys;
    char lan_adapter[64];
    char mac_adapter[17];
    int32_t mac_allow_vmware;
    int32_t acquire_session;

    // statistics schedule
    uint32_t stats_deadline;
    int32_t config_loaded;       // config_load has run at least once

    // mailboxes
    Mailbox* key_mbx;
    Mailbox* scan_mbx;
    Mailbox* coninp_mbx;
};

extern ClientState g_client;
extern std::atomic<int32_t> g_menu_abort;

// Clears the record and the menu-abort flag (client_state_reset clears every layer's).
void shared_state_reset();
