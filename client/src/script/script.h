// Scripts of the running client: loading a compiled script, its run state (idle, requested,
// running, sleeping, waiting for host text, ended), one step per pass of the session loop, and
// the script identity that lets one computer stand in for many devices.
#pragma once
#include <string>

void script_state_init();           // idle, nothing loaded (device start)
bool script_run_requested();
int script_request_run();           // a loaded idle script is started; else a beep
int script_load(const char* name);  // 0 when loaded; 1 (error 215 logged) when not
void script_step();
bool script_idle();                 // the pump may sleep (idle, sleeping or waiting)
void script_abort();
// The keys typed while a script runs the client without a session (state 2): the console's
// interrupt (Ctrl+C, Ctrl+Break) or the kill key ends the script; nothing else reads keys there.
void script_keys();
int script_processes();             // live processes (tests)

// "DEADBEEF0000" -> "DEADBEEF0001": the last four hexadecimal digits counted up by one
// ("DEADBEEFFFFE" counts as "DEADBEEF0000", anything but 12 hexadecimal digits too).
std::string script_identity_next(const std::string& mac_text);
