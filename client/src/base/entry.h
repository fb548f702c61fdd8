// What every layer of the client may know of its entry: the version, the command line, the
// outcomes that end a run, the program file and the process's signal mask. The entry itself
// (parsing, the start/run/stop steps, the control handler) sits in the runtime above.
#pragma once
#include <signal.h>

#include <cstdint>
#include <string>

#define KVR_VERSION "12.1.0"
#define KVR_BUILD 126u

struct CommandLine {
    char host_text[20];         // /ha:  up to 19 characters
    uint32_t host_addr;         // host byte order; all ones when not an address, 0 when absent
    char port_text[12];         // /hp:  up to 11 characters
    uint16_t host_port;
    char session_id[10];        // /sid: up to 9 characters
    int acquire_mode;           // 0 none, 1 acquire (/a), 2 share (/s)
    bool clear_log;             // /c
    bool echo_test;             // /e
    bool script;                // /r
    bool monitor_mode;          // /m
    uint16_t monitor_port;      // /m:
    int height;                 // /h:  4-50, else 25 (0 when the switch is absent)
    int width;                  // /w:  10-150, else 80 (0 when absent)
    bool logging_off;           // /q
    char title[80];             // /t:  default "Quorvantis/Win32"
};
extern CommandLine g_cmdline;

enum class Outcome { Abort, Restart, Reboot };
struct ClientOutcome {
    Outcome kind;
};
// Ends the current run from any depth of the main thread and returns to the step loop.
[[noreturn]] void client_outcome(Outcome kind);

std::string program_path();              // the program file as started (taken at the first call)
std::string program_folder();            // its folder

// After a self-update: should the new program not start, this backup goes back in its place and
// starts instead.
void relaunch_set_fallback(const std::string& backup);
// The path set by relaunch_set_fallback (empty when none).
const std::string& relaunch_fallback();

// The mask the program started with; a started program gets it back before its exec.
void restore_signal_mask();
// Blocks set, keeping the mask it replaced for restore_signal_mask (once).
void block_signals_keep_mask(const sigset_t& set);
bool signal_mask_saved();
