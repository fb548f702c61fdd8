#include "net.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "netaddr.h"
#include "udp_posix.h"

namespace {

// Before the client installs its own: time from the monotonic clock, nothing logged.
class QuietEnv : public NetEnv {
public:
    // Whole tenths of a second: 2350 ms gives tick 23. The cast keeps the low 32 bits, so the
    // count wraps.
    uint32_t tick() override { return static_cast<uint32_t>(now_ms() / 100); }
    uint64_t now_ms() override {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    }
    void sleep_ms(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    void wake() override {}
    void beep() override {}
    void log(const char*) override {}
    void error(int, const char*) override {}
    unsigned trace_mask() override { return 0; }
    void trace(const char*) override {}
    void settings(NetSettings&) override {}
};

struct Network {
    // Members are built in the order of their declaration, not of this list, so transport must
    // stay declared above sockets, which takes a reference to it.
    Network(NetEnv& env, UdpApi& udp, AdapterSource& adapters, NetStats& stats)
        : transport(env, stats), sockets(env, udp, transport), selector(env, adapters), env(env) {
        // The two need each other: the transport exists before the sockets do, so it learns of
        // them only here.
        transport.attach(&sockets);
    }
    Transport transport;
    Sockets sockets;
    AdapterSelector selector;
    NetEnv& env;
    bool started = false;
    int state = NS_STOPPED;
};

// Recursive because locked calls nest: net_restart holds it while net_stop takes it again, and a
// NetLock holder calls the functions below.
std::recursive_mutex g_lock;
QuietEnv g_quiet_env;
DirectUdp g_direct_udp;
SystemAdapters g_system_adapters;
NetStats g_own_stats{};
std::unique_ptr<Network> g_net;

// The creation itself is not guarded: a first call must come under g_lock, or two threads could
// both find g_net empty.
Network& net() {
    if (!g_net) g_net = std::make_unique<Network>(g_quiet_env, g_direct_udp, g_system_adapters, g_own_stats);
    return *g_net;
}

using Guard = std::lock_guard<std::recursive_mutex>;

void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logf(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    net_vlog(net().env, 0, format, ap);
    va_end(ap);
}

}  // namespace

NetLock::NetLock() { g_lock.lock(); }
NetLock::~NetLock() { g_lock.unlock(); }

void net_install(NetEnv* env, UdpApi* udp, AdapterSource* adapters, NetStats* stats) {
    Guard g(g_lock);
    if (g_net) g_net->sockets.close_all();
    g_net = std::make_unique<Network>(env ? *env : g_quiet_env, udp ? *udp : g_direct_udp,
                                      adapters ? *adapters : g_system_adapters, stats ? *stats : g_own_stats);
}

void net_session_init(uint8_t* const* send_slots, uint8_t* const* recv_slots) {
    Guard g(g_lock);
    Network& n = net();
    n.transport.set_rings(send_slots, recv_slots);
    n.transport.session_init();
    n.state = NS_STOPPED;
}

// Returns 0 on every path, even without an adapter, so success shows only in net_started(). A
// failed choice returns before state and started are touched, and a call on a started network does
// nothing.
int Net_Start() {
    Guard g(g_lock);
    Network& n = net();
    if (n.started) return 0;
    if (!n.selector.choose()) {
        logf("err: tcp/ip stack not found!");
        return 0;
    }
    n.sockets.close_all();
    n.state = NS_NORMAL;
    n.started = true;
    const uint8_t* m = n.selector.selected_mac;
    logf("--- tcp/ip ---");
    logf("ether addr: %02X-%02X-%02X-%02X-%02X-%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
    logf("ip addr: %s", ip_to_text(n.selector.client_ip()).c_str());
    logf("netmask: %s", ip_to_text(n.selector.mask).c_str());
    if (n.selector.gateway != 0)
        logf("gateway: %s (default)", ip_to_text(n.selector.gateway).c_str());
    else
        logf("gateway: none");
    NetSettings s;
    n.env.settings(s);
    logf("pinger: host");
    logf("pinger ip: %s", ip_to_text(s.host_addr).c_str());
    return 0;
}

int net_stop() {
    Guard g(g_lock);
    Network& n = net();
    if (!n.started) return 0;
    n.sockets.close_all();
    n.state = NS_STOPPED;
    n.started = false;
    return 0;
}

int net_restart() {
    {
        // This inner block drops the lock before the pause, so another thread can use the network
        // during the 100 ms. A caller who holds a NetLock keeps it locked all the same.
        Guard g(g_lock);
        if (!net().started) return 0;
        net_stop();
    }
    net().env.sleep_ms(100);
    // Should another thread have started the network during the pause, this call finds started set
    // and returns 0.
    return Net_Start();
}

bool net_started() {
    Guard g(g_lock);
    return net().started;
}
int net_state() {
    Guard g(g_lock);
    return net().state;
}

void net_set_state(int state) {
    Guard g(g_lock);
    net().state = state;
}

void net_seq_reset() {
    Guard g(g_lock);
    net().transport.seq_reset();
}
int net_set_reliable(int on) {
    Guard g(g_lock);
    return net().transport.set_reliable(on);
}
bool net_reliable() {
    Guard g(g_lock);
    return net().transport.reliable();
}
int net_queue(const char* message, std::size_t length) {
    Guard g(g_lock);
    return net().transport.queue(message, length);
}
int net_post(const char* message, std::size_t length) {
    Guard g(g_lock);
    return net().transport.post(message, length);
}
int net_send(const char* message, std::size_t length) {
    Guard g(g_lock);
    return net().transport.send(message, length);
}
int Net_Transmit(uint16_t from) {
    Guard g(g_lock);
    return net().transport.transmit(from);
}
int net_poll() {
    Guard g(g_lock);
    return net().transport.poll();
}
int net_receive(char* buffer, std::size_t size, std::size_t* length) {
    Guard g(g_lock);
    return net().transport.receive(buffer, size, length);
}
bool net_idle(bool ring_counts) {
    Guard g(g_lock);
    return net().transport.idle(ring_counts);
}
// Unlike net_pump_normal, this neither holds back for an outstanding sync nor arms the sync timer,
// and the result of transmit is dropped.
void net_transmit_queued() {
    Guard g(g_lock);
    Transport& t = net().transport;
    if (t.reliable() && t.ts != t.sq) t.transmit(t.ts);
}
void net_send_sync() {
    Guard g(g_lock);
    net().transport.send_sync();
}
void net_send_resync() {
    Guard g(g_lock);
    net().transport.send_resync();
}
void net_last_sender(uint32_t* address, uint16_t* port) {
    Guard g(g_lock);
    net().transport.last_sender(address, port);
}
int net_reattach_sync() {
    Guard g(g_lock);
    return net().transport.reattach();
}
void net_set_window(int limit) {
    Guard g(g_lock);
    net().transport.window_limit = limit;
}
int net_window() {
    Guard g(g_lock);
    return net().transport.window_limit;
}
void net_set_echo_running(bool on) {
    Guard g(g_lock);
    net().transport.echo_running = on;
}
void net_set_sync_timeout(uint16_t seconds) {
    Guard g(g_lock);
    net().transport.sync_timeout = seconds;
}
void net_set_monitor_mode(bool on) {
    Guard g(g_lock);
    net().transport.monitor_mode = on;
}

// Polling comes first, so the tests after it see the transport as the received datagrams left it.
void net_pump_normal() {
    Guard g(g_lock);
    Transport& t = net().transport;
    t.poll();
    if (t.reliable() && t.ts != t.sq && !t.sync_outstanding()) {
        const int rc = t.transmit(t.ts);
        // A failed transmit is reported, but the sync timer is still armed below.
        if (rc != 0) {
            char text[32];
            std::snprintf(text, sizeof text, "Net_Transmit()");
            net().env.error(rc, text);
        }
        t.sync_timer_arm();
    }
}

void sync_timer_arm() {
    Guard g(g_lock);
    net().transport.sync_timer_arm();
}
bool sync_timer_armed() {
    Guard g(g_lock);
    return net().transport.sync_timer_armed();
}
bool sync_timer_expired() {
    Guard g(g_lock);
    return net().transport.sync_timer_expired();
}
int sync_timeouts() {
    Guard g(g_lock);
    return net().transport.timeout_count;
}
void sync_timeouts_set(int count) {
    Guard g(g_lock);
    net().transport.timeout_count = count;
}
bool sync_outstanding() {
    Guard g(g_lock);
    return net().transport.sync_outstanding();
}
void sync_reset() {
    Guard g(g_lock);
    net().transport.sync_reset();
}
void sync_send_now() {
    Guard g(g_lock);
    net().transport.sync_send_now();
}
void sync_send_if_allowed() {
    Guard g(g_lock);
    net().transport.sync_send_if_allowed();
}

// Address and port are in host byte order, as ip_parse and port_parse give them; 0 means success.
int Net_Open_Connect(uint32_t address, uint16_t port) {
    Guard g(g_lock);
    return net().sockets.open_connect(address, port);
}
void net_close_connect() {
    Guard g(g_lock);
    net().sockets.close_connect();
}
int Net_Open_Query(uint32_t address, uint16_t port) {
    Guard g(g_lock);
    return net().sockets.open_query(address, port);
}
void net_close_query() {
    Guard g(g_lock);
    net().sockets.close_query();
}
int Net_Open_Session(uint32_t address, uint16_t port) {
    Guard g(g_lock);
    return net().sockets.open_session(address, port);
}
void net_close_session() {
    Guard g(g_lock);
    net().sockets.close_session();
}
int net_query_status(int* result) {
    Guard g(g_lock);
    return net().sockets.query_status(result);
}
int net_query_send(int times) {
    Guard g(g_lock);
    return net().sockets.query_send(times);
}
int net_send_one_way(const char* text) {
    Guard g(g_lock);
    return net().sockets.send_one_way(text);
}
uint16_t net_client_port() {
    Guard g(g_lock);
    return net().sockets.client_port;
}
// The next Net_Open_Session binds this local port; 0 lets the system pick one. A successful
// Net_Open_Connect overwrites it with the port it was bound to.
void net_set_client_port(uint16_t port) {
    Guard g(g_lock);
    net().sockets.client_port = port;
}

uint32_t client_ip() {
    Guard g(g_lock);
    return net().selector.client_ip();
}
int select_adapter_by_text(const std::string& hex12) {
    Guard g(g_lock);
    return net().selector.select_by_text(hex12);
}
bool adapter_mac_known(const std::string& hex12) {
    Guard g(g_lock);
    return net().selector.mac_known(hex12);
}
// The pointer leads into the selector itself, and the lock is released on return: a later choice
// may change the bytes, and net_install ends the pointer's life. Hold a NetLock while reading
// them.
const uint8_t* net_selected_mac() {
    Guard g(g_lock);
    return net().selector.selected_mac;
}

// No lock is taken here or in net_sockets: the caller holds a NetLock for as long as the reference
// is used, and fetches it anew after net_install.
Transport& net_transport() { return net().transport; }
Sockets& net_sockets() { return net().sockets; }
