// The console's own fields: what the keyboard sets for the layers above, and the host text the
// painter watches for.
#pragma once
#include <cstdint>

struct ConsoleState {
    int32_t connect_exit;        // the connect-exit key ended a connect attempt
    int32_t unattended;          // nobody at the keyboard: pauses wait, keys are not asked for
    // A host text to look for in what the painter shows (a waiting script's); the painter sets
    // watch_seen once a run held it, while watch_armed is set.
    int32_t watch_armed;
    char watch_text[80];
    int32_t watch_seen;
};

extern ConsoleState g_console;

void console_state_reset();      // clears the record
