// The client's network: one transport, its sockets and the adapter choice, behind the calls the
// rest of the client makes. Every call takes the network's lock, so the console control
// handler's thread may send while the main thread runs the transport.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "adapters.h"
#include "netenv.h"
#include "netstats.h"
#include "sockets.h"
#include "transport.h"

// Network states of the pump.
enum : int {
    NS_POWER_DOWN = 1, NS_POWERED_DOWN = 2, NS_POWER_UP = 3, NS_NORMAL = 4, NS_OUT_OF_RANGE = 5,
    NS_OUT_OF_SYNC = 6, NS_STOPPED = 8,
};

// Gives the network its environment, sockets, adapter list and counters (the client at its
// start, tests with fakes). Until then a quiet stand-in environment is used.
void net_install(NetEnv* env, UdpApi* udp, AdapterSource* adapters, NetStats* stats);
// Ring memory of the device block (16 and 32 slots), or nullptr for the transport's own.
void net_session_init(uint8_t* const* send_slots = nullptr, uint8_t* const* recv_slots = nullptr);

int Net_Start();
int net_stop();
int net_restart();
bool net_started();
int net_state();
void net_set_state(int state);

// Transport.
void net_seq_reset();
int net_set_reliable(int on);
bool net_reliable();
int net_queue(const char* message, std::size_t length);
// A message the session must not lose (service replies, key and barcode reports): it waits
// while the send window is full rather than being refused.
int net_post(const char* message, std::size_t length);
int net_send(const char* message, std::size_t length);
int Net_Transmit(uint16_t from);
int net_poll();
int net_receive(char* buffer, std::size_t size, std::size_t* length);
// Nothing to do: no datagram waiting, in reliable mode nothing queued that may go out now, and
// (ring_counts) no delivered message waiting in the receive ring. A wait loop inside a service
// does not take messages from the ring, so there they are no reason to stay awake.
bool net_idle(bool ring_counts = true);
// What net_queue stored and the window allows goes out now (a reply that must leave before the
// client restarts).
void net_transmit_queued();
void net_send_sync();
void net_send_resync();
void net_last_sender(uint32_t* address, uint16_t* port);
int net_reattach_sync();                     // 1 when the server's numbers were adopted
void net_set_window(int limit);              // the send window (tx_limit or the echo test's)
int net_window();
void net_set_echo_running(bool on);
void net_set_sync_timeout(uint16_t seconds);
void net_set_monitor_mode(bool on);
// The pump's normal state: one poll, then what the transport queued goes out (unless a sync is
// outstanding) and the sync timer is armed.
void net_pump_normal();
void sync_timer_arm();
bool sync_timer_armed();
bool sync_timer_expired();
int sync_timeouts();                 // the sync time-out count of the link supervision
void sync_timeouts_set(int count);
bool sync_outstanding();
void sync_reset();
void sync_send_now();
void sync_send_if_allowed();

// Sockets.
int Net_Open_Connect(uint32_t address, uint16_t port);
void net_close_connect();
int Net_Open_Query(uint32_t address, uint16_t port);
void net_close_query();
int Net_Open_Session(uint32_t address, uint16_t port);
void net_close_session();
int net_query_status(int* result);
int net_query_send(int times);
int net_send_one_way(const char* text);
uint16_t net_client_port();
void net_set_client_port(uint16_t port);

// Adapters.
uint32_t client_ip();
int select_adapter_by_text(const std::string& hex12);
bool adapter_mac_known(const std::string& hex12);
const uint8_t* net_selected_mac();

// For tests and the pump: the parts themselves (use under net_lock()).
Transport& net_transport();
Sockets& net_sockets();
struct NetLock {
    NetLock();
    ~NetLock();
    NetLock(const NetLock&) = delete;
    NetLock& operator=(const NetLock&) = delete;
};
