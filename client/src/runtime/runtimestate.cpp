/*
 * Holds the one runtime record and resets it to zeros.
 */
#include "runtimestate.h"

RuntimeState g_runtime{};

void runtime_state_reset() { g_runtime = RuntimeState{}; }
