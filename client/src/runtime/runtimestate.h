// The runtime's own fields: how a start goes on (echo test, script, connect) and whether the
// settings were loaded before.
#pragma once
#include <cstdint>

struct RuntimeState {
    int32_t auto_run, auto_connect;
    int32_t run_echo, script_run;
    int32_t config_loaded;       // config_load has run at least once
};

extern RuntimeState g_runtime;

void runtime_state_reset();      // clears the record
