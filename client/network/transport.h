// The session transport: frames every message with the 6-byte datagram header, numbers the
// client's data packets, keeps the last 16 for go-back-N retransmission, stores the server's
// data packets in a 32-slot ring in sequence order, and exchanges the header-only sync, resync
// and sync-request datagrams. It never blocks: reading is a poll.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "netenv.h"
#include "netstats.h"

constexpr int KVR_HEADER_SIZE = 6;
constexpr int KVR_PACKET_DATA_SIZE = 1024;
constexpr int KVR_DATAGRAM_MAX = KVR_HEADER_SIZE + KVR_PACKET_DATA_SIZE;   // 1030
constexpr int KVR_SEND_SLOTS = 16;
constexpr int KVR_RECV_SLOTS = 32;
// Messages that wait for the send window (replies, keys) before one is refused.
constexpr std::size_t KVR_HELD_MAX = 64;
// A ring slot: the datagram's length (4 bytes) and the datagram, padded to 4.
constexpr std::size_t KVR_SLOT_SIZE = 1036;

enum : uint8_t { KVR_MARK = 0xEE };
enum : uint8_t { FLAG_SYNC = 1, FLAG_DATA = 2, FLAG_RESYNC = 3, FLAG_SYNC_REQUEST = 4 };

enum : int {
    NET_TXBUF_FULL = 140, NET_WINDOW = 141, NET_BAD_LENGTH = 145, NET_RING_FULL = 150,
    NET_ACK_UNRELIABLE = 151, NET_EMPTY_PACKET = 152,
};

struct DatagramHeader {
    uint8_t mark = KVR_MARK;
    uint8_t flags = 0;
    uint16_t sq = 0;
    uint16_t ob = 0;
};
void header_put(uint8_t* p, uint8_t flags, uint16_t sq, uint16_t ob);
DatagramHeader header_get(const uint8_t* p);

// The transport's socket roles: the connect socket during the handshake, the session socket
// afterwards (the sockets layer implements it).
class TransportLink {
public:
    virtual ~TransportLink() = default;
    virtual bool transport_open() = 0;
    virtual int transport_write(const uint8_t* data, std::size_t len) = 0;   // bytes or < 0
    // One datagram: its whole length (copied up to size), 0 when none; sender in addr/port.
    virtual int transport_read(uint8_t* buf, std::size_t size, uint32_t* addr, uint16_t* port) = 0;
    // A datagram waits in the session socket's queue.
    virtual bool transport_waiting() = 0;
};

class Transport {
public:
    Transport(NetEnv& env, NetStats& stats);

    void attach(TransportLink* link) { link_ = link; }
    // Ring memory (16 and 32 slots of KVR_SLOT_SIZE bytes); nullptr uses the transport's own.
    void set_rings(uint8_t* const* send_slots, uint8_t* const* recv_slots);

    void session_init();                        // net_session_init (transport part)
    void seq_reset();                           // net_seq_reset
    int set_reliable(int on);                   // the previous mode
    bool reliable() const { return reliable_ != 0; }

    int queue(const char* data, std::size_t len);           // net_queue
    // A message the session must not lose (a service reply, a key): while the window is full
    // it waits, in order, and takes its number as acknowledgements open the window; refused
    // (140) only when KVR_HELD_MAX messages wait already.
    int post(const char* data, std::size_t len);
    std::size_t held() const { return held_.size(); }
    int send(const char* data, std::size_t len);            // net_send
    int transmit(uint16_t from);                             // Net_Transmit
    int poll();                                              // net_poll: 1 read, 0 nothing
    // net_receive: the next payload, NUL-terminated (buf holds size + 1); its length or 0.
    int receive(char* buf, std::size_t size, std::size_t* len);
    bool idle(bool ring_counts = true);                      // net_idle
    void send_sync();
    void send_resync();
    int read_sync_reply();
    void last_sender(uint32_t* addr, uint16_t* port) const { *addr = last_addr_; *port = last_port_; }
    // The re-attach exchange: numbers set for adoption, up to 3 syncs each read 5 times 55 ms
    // apart; 1 when the server's numbers were adopted.
    int reattach();

    // Sync manager.
    void sync_timer_arm();
    bool sync_timer_armed() const { return sync_deadline_ != 0; }
    bool sync_timer_expired() const;
    bool sync_outstanding() const { return !sync_allowed_; }
    void sync_reset();
    void sync_send_now();
    void sync_send_if_allowed();
    int timeout_count = 0;                      // the link supervisor's sync time-outs

    // Settings: the send window (4-16), the sync time-out in seconds, the host monitor mode
    // and the echo test's quiet refusals.
    int window_limit = 16;
    uint16_t sync_timeout = 2;
    bool monitor_mode = false;
    bool echo_running = false;

    // Sequence state.
    uint16_t sq = 0, ts = 0, ob = 0, ex = 0, oo = 0;
    int ti = 0;
    // Set once a data packet has fixed the server's numbering since the last reset: "nothing
    // received yet" must not be read from ob = 0, which recurs when the server's numbers wrap.
    bool rx_started = false;

    int ring_count() const;                     // stored datagrams not yet delivered

private:
    struct Held {
        std::vector<uint8_t> wire;              // enciphered when it was posted
        char excerpt[21];
    };
    int put(const char* data, std::size_t len, bool may_wait);
    void refuse(const char* data, std::size_t len);
    void number(const uint8_t* wire, std::size_t wire_len, const char* excerpt);
    void release_held();
    int poll_one();
    void take_ack();
    void on_ack(const DatagramHeader& h);
    void on_sync_request();
    void store(const uint8_t* datagram, int len);
    // The length tests of every read: false when the datagram is dropped (it is logged).
    bool length_ok(const uint8_t* buf, int len);
    void header_only(uint8_t flags, uint16_t sq_field, const char* fail_text, const char* trace_text);
    void logf(int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void tracef(unsigned mask, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool tracing(unsigned mask) { return (env_.trace_mask() & mask) != 0; }

    NetEnv& env_;
    NetStats& stats_;
    TransportLink* link_ = nullptr;
    uint8_t* send_[KVR_SEND_SLOTS];
    uint8_t* recv_[KVR_RECV_SLOTS];
    int in_ = 0, out_ = 0;                      // in = -1: the ring is full
    std::deque<Held> held_;
    int reliable_ = 0;
    bool sync_allowed_ = true;
    uint32_t sync_deadline_ = 0;
    uint32_t last_addr_ = 0;
    uint16_t last_port_ = 0;
    alignas(4) uint8_t own_send_[KVR_SEND_SLOTS][KVR_SLOT_SIZE];
    alignas(4) uint8_t own_recv_[KVR_RECV_SLOTS][KVR_SLOT_SIZE];
};
