// The client state record that base and every layer above it share: the state number, the
// session facts the console reads too, the server's address, the device, the log's settings and
// the mailboxes; and the menu-abort flag. Each layer keeps its own fields in a record of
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

    // the server the menus show and the session connects to, and the session's number
    char host_ip[20];
    char host_port_text[12];
    uint32_t host_addr;          // host byte order
    uint16_t host_port;
    int32_t session_number;
    int32_t acquire_session;

    // device
    uint8_t mac[6];
    uint8_t script_mac[6];
    int32_t script_mac_set;
    uint32_t exe_crc;
    char device_id[16];
    int32_t screen_rows;         // rows less one
    int32_t screen_cols;         // columns less one
    int32_t screen_cells;        // rows x columns
    int32_t color_support;

    // log and statistics
    int32_t backup_log, max_log_size, session_logs;
    uint32_t stats_timeout;      // ticks
    uint32_t stats_deadline;

    // mailboxes
    Mailbox* key_mbx;
    Mailbox* scan_mbx;
    Mailbox* coninp_mbx;
};

extern ClientState g_client;
extern std::atomic<int32_t> g_menu_abort;

// Clears the record and the menu-abort flag (client_state_reset clears every layer's).
void shared_state_reset();
