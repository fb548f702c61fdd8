/*
 * Holds the one global console record, zeroed at start, and resets it by assigning a fresh one.
 */
#include "consolestate.h"

ConsoleState g_console{};

void console_state_reset() { g_console = ConsoleState{}; }
