/*
 * Runs a thread that adds one to a counter every 100 ms, raises a flag and signals an event.
 * tick_timer_start ends an earlier run before it launches timer_main; tick_timer_stop clears
 * g_run, wakes the thread and joins it. The counter, flag and deadline are atomics, so their
 * readers take no lock.
 */
#include "tick.h"

#include <time.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "event.h"

namespace {
std::atomic<uint32_t> g_tick{0};
std::atomic<bool> g_flag{false};
std::atomic<uint32_t> g_power_deadline{0};
std::atomic<bool> g_run{false};
std::thread g_thread;
std::mutex g_mutex;
std::condition_variable g_cv;

// Periods are kept against absolute monotonic times, so the tick does not drift with load.
void timer_main() {
    struct timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    std::unique_lock<std::mutex> lk(g_mutex);
    while (g_run.load()) {
        next.tv_nsec += 100'000'000;
        if (next.tv_nsec >= 1'000'000'000) {
            // Carries into the seconds: 950,000,000 + 100,000,000 ns becomes 50,000,000 ns and one
            // second more.
            next.tv_nsec -= 1'000'000'000;
            ++next.tv_sec;
        }
        // Relies on steady_clock counting from the same origin as CLOCK_MONOTONIC.
        auto due = std::chrono::steady_clock::time_point(
            std::chrono::seconds(next.tv_sec) + std::chrono::nanoseconds(next.tv_nsec));
        // The wait gives up the mutex while it sleeps. It returns true only when g_run is cleared,
        // so a stop does not have to sit out the period.
        if (g_cv.wait_until(lk, due, [] { return !g_run.load(); })) break;
        tick_advance(1);
    }
}
}  // namespace

void tick_advance(uint32_t n) {
    g_tick += n;
    g_flag = true;
    event_signal();
}

void tick_timer_start() {
    // Assigning to a std::thread that is still joinable would terminate the program, so the old
    // one is joined first.
    tick_timer_stop();
    g_tick = 0;
    g_flag = false;
    g_run = true;
    g_thread = std::thread(timer_main);
}

void tick_timer_stop() {
    {
        // Under the mutex the change cannot fall between the thread's test of g_run and its sleep,
        // where the notify would be missed.
        std::lock_guard<std::mutex> g(g_mutex);
        g_run = false;
    }
    g_cv.notify_all();
    if (g_thread.joinable()) g_thread.join();
}

void tick_timer_restart() { tick_timer_start(); }
void power_save_deadline(uint32_t n) { g_power_deadline = n == 0 ? 0 : tick_now() + n; }
uint32_t power_down_deadline() { return g_power_deadline.load(); }
bool tick_timer_running() { return g_run.load(); }
uint32_t tick_now() { return g_tick.load(); }
// Reads and clears in one step, so a tick raised at the same moment is not lost. Several ticks
// between two calls give a single true.
bool tick_flag_take() { return g_flag.exchange(false); }
