// Client entry: command line, the start/run/stop steps, outcomes and exit codes, the console
// control handler (close, break, log-off, shutdown; SIGHUP/SIGTERM/SIGINT on this platform).
#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "entry.h"

enum class ParseResult { Run, Usage };
// Fills cl from the arguments; Usage when "/?" was met (later arguments are not read).
ParseResult parse_command_line(int argc, const char* const* argv, CommandLine& cl);
void print_usage();                     // usage text, then waits for one key
const char* usage_text();               // the usage text without the key prompt

// Exit codes.
enum : int { EXIT_NORMAL = 0, EXIT_START_FAILED = 1, EXIT_STOP_FAILED = 2, EXIT_RESTARTED = 10,
             EXIT_REBOOT = 20 };

// The step loop with its steps replaceable, so the mapping to exit codes can be exercised.
struct ClientSteps {
    std::function<int()> start;     // 0 or a status
    std::function<int()> run;       // returns when the run ends; may raise an outcome
    std::function<int()> stop;      // 0 or a status
    std::function<void()> relaunch; // the restart's new instance
    std::function<void()> reboot;   // the platform's reboot step
};
int run_client_steps(const ClientSteps& steps);   // the exit code

// Clears every layer's state record and the menu-abort flag: the state a new start begins from.
void client_state_reset();
int client_start();     // on a failure everything it started is stopped again
int client_stop();
// The network start that client_start runs (Net_Start when nullptr); a test gives a failing one
// to run the real start's failure path.
void client_set_net_start(int (*start)());
int client_main(int argc, char** argv);  // main's body; returns the exit code
// Changes to the program folder unless the current directory already lies inside it.
bool enter_program_folder(const char* folder = nullptr);
void relaunch_client();

// Console control events.
enum class CtrlEvent { CtrlC, CtrlBreak, Close, Logoff, Shutdown, Other };
bool console_ctrl_handler(CtrlEvent ev);
void block_ctrl_signals();               // before any thread starts (client_main does it)
void install_ctrl_handler();             // signal thread for SIGHUP, SIGTERM, SIGINT, SIGWINCH
void remove_ctrl_handler();
bool ctrl_handler_installed();
// Set when a close or shutdown asks the client to end; the run loop polls it.
bool client_end_requested();
void client_request_end();
