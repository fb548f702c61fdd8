// The session's own fields: how the last session ended, what the server told of itself, and
// the echo test and host monitor it runs.
#pragma once
#include <cstdint>

struct SessionState {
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
