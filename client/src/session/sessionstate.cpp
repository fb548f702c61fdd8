/*
 * Holds the one shared session record, all zeros at start and after a reset.
 */
#include "sessionstate.h"

SessionState g_session{};

void session_state_reset() { g_session = SessionState{}; }
