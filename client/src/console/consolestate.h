// The console's own fields: the hot keys and keyboard settings, what the menus show and guard,
// what the keyboard sets for the layers above, and the host text the painter watches for.
#pragma once
#include <cstdint>

struct ConsoleState {
    // settings
    uint32_t terminate_key, session_key, abort_key, stats_key, echo_key, run_key, kill_key,
        connect_exit_key;
    int32_t ext_func_keys, keyboard_click, backlight_input, bios_console;
    char sys_pass[9];            // never logged
    char service_code[16];       // never logged
    int32_t display_address, always_connect, session_indicator;
    char script_name[32];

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
