#include "clientstate.h"

#include <new>

ClientState g_client{};
std::atomic<int32_t> g_menu_abort{0};

void shared_state_reset() {
    // Value-initialising a new record zeroes every field, atomics included.
    g_client.~ClientState();
    new (&g_client) ClientState{};
    g_menu_abort = 0;
}
