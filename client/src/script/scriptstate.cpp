/*
 * Holds the script machine's one record; cleared, its state is SCRIPT_IDLE.
 */
#include "scriptstate.h"

ScriptState g_script{};

void script_state_reset() { g_script = ScriptState{}; }
