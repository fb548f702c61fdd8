// The system pump and the link supervision: timed jobs (log reopening, statistics, power
// saving), the network state machine, the sync check that notices a silent link (the "*"
// marker, the "[ Linking ]" screen, the status query and "[ Session Ended ]"), out of range, and
// the radio statistics. system_pump itself is declared in netglue.h.
#pragma once
#include <cstdint>
#include <functional>

// Link states.
enum : int32_t {
    LINK_OK = 1, LINK_OOS_START = 2, LINK_OOS = 3, LINK_SCREEN = 4, LINK_GONE = 7, LINK_RESTART = 8,
};
// Out-of-range states.
enum : int32_t { OOR_IN_RANGE = 1, OOR_START = 2, OOR_WAITING = 3, OOR_RECHECK = 5, OOR_GIVEN_UP = 6, OOR_BACK = 7 };

// The log closed for a transfer opens again this many ticks later (0: not scheduled).
void log_reopen_after(uint32_t ticks);

int sync_check();                   // the next net state (4, 5 or 6)
void oos_begin();
void oos_end();
void sync_retry_screen(int count);
void session_ended_screen();
// The transport saw progress: an out-of-sync episode ends with its screen restored.
void link_progress();

int oor_step();                     // the next net state
void oor_begin();
void oor_end();
void oor_cancel();
void out_of_range_screen(int retry);
int oor_wait();                     // 0 when the link is up, 1 when the user gave up

// Whether the radio link is up: always on this platform; tests replace it.
bool link_available();
void link_available_set(std::function<bool()> probe);

// The pump sleeps only while the script machine above lets it (idle, sleeping or waiting for
// text); the script sets this at program start. None set: no script keeps the pump awake.
void pump_set_script_idle(bool (*idle)());

void radio_stats_dialog();
void radio_stats_to_pkt_ini();

// Inside a service that waits (a menu, a box), messages already in the receive ring wait for
// the service poll and are no reason for the pump to stay awake.
struct ServiceScope {
    ServiceScope();
    ~ServiceScope();
};
