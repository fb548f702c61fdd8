// The session's own fields: its settings (ports, time-outs, link watch, adapter, debugging), how
// the last session ended, what the server told of itself, and the echo test and host monitor
// it runs.
#pragma once
#include <cstdint>

struct SessionState {
    // settings
    uint16_t client_session_port;
    uint16_t client_query_port;
    uint16_t tftp_port;
    uint16_t client_alternate_port;
    uint16_t client_monitor_port;
    char session_id[6];
    int32_t create_new_session;
    int32_t use_orig_ip;
    uint32_t connect_reply_addr;    // connect_reply_ip; 0: the reply comes from host_ip only
    uint16_t connect_reply_port;    // connect_reply_port; 0: the reply comes from host_port only
    int32_t tx_limit;
    uint32_t connect_timeout, session_timeout, oor_timeout, idle_timeout;  // ticks
    uint16_t sync_timeout;       // seconds
    int32_t sync_max_timeouts, oor_max_timeouts;
    int32_t backlight_timeout, keyboard_timeout;
    int32_t query_status, session_restart, fast_session_restart, always_in_range;
    int32_t spread_type, auto_exit, return_service, udp_buffers;
    uint32_t debug_proto;
    int32_t debug_service, debug_tcp;
    char lan_adapter[64];
    char mac_adapter[17];
    int32_t mac_allow_vmware;

    int32_t disconnect_code;
    int32_t monitor_ended;       // the host monitor's session has ended
    int32_t echo_state;
    int32_t monitor_mode;        // started as the administrator's host monitor (/m)
    uint16_t session_reg_port;
    int32_t server_major, server_minor;   // the build, which the keyboard reads too, is shared
    int32_t encrypt_level;
};

extern SessionState g_session;

void session_state_reset();      // clears the record
