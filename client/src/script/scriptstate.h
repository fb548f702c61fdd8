// The script machine's own fields.
#pragma once
#include <cstdint>

// Script states (SCRIPT_WAIT_TEXT arms the painter's watch for the awaited host text).
enum ScriptStateNo : int32_t {
    SCRIPT_IDLE = 0, SCRIPT_START = 1, SCRIPT_RUNNING = 2, SCRIPT_SLEEPING = 3,
    SCRIPT_WAIT_TEXT = 4, SCRIPT_ENDED = 5,
};

struct ScriptState {
    int32_t state;               // ScriptStateNo
    int32_t connect_retry;       // connect attempts a script's reconnect still allows
};

extern ScriptState g_script;

void script_state_reset();       // clears the record
