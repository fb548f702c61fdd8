// Network layer entry points. The transport, sockets and handshake are built with the network
// layer; these keep their contracts so the entry, the control handler and the menus can call
// them now: the network starts nothing and every send reports NET_NOT_STARTED.
#include "net.h"

#include <atomic>

namespace {
std::atomic<bool> g_started{false};
std::mutex g_send_mutex;
}  // namespace

int Net_Start() {
    g_started = false;
    return 0;
}

int net_stop() {
    g_started = false;
    return 0;
}

bool net_started() { return g_started.load(); }

int net_queue(const char* message, std::size_t length) {
    (void)message;
    (void)length;
    return NET_NOT_STARTED;
}

int send_exit_mnemonic() { return NET_NOT_STARTED; }

std::mutex& net_send_mutex() { return g_send_mutex; }
