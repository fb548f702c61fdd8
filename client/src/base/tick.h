// The 100 ms tick every time-out of the client counts.
#pragma once
#include <cstdint>

void tick_timer_start();        // tick = 0, periodic 100 ms timer
void tick_timer_stop();
void tick_timer_restart();
bool tick_timer_running();
uint32_t tick_now();
bool tick_flag_take();          // true once per tick that passed since the last call (the pump)
void tick_advance(uint32_t n);  // what the timer does each period: tick + n, flag, wake-up event

inline uint32_t deadline_seconds(uint32_t n) { return tick_now() + 10 * n; }
inline uint32_t deadline_ticks(uint32_t n) { return tick_now() + n; }
inline bool expired(uint32_t deadline) { return deadline < tick_now(); }

// The power-down deadline the system pump watches: tick + n from now, or off (0) for n = 0.
void power_save_deadline(uint32_t n);
uint32_t power_down_deadline();
