// The client's UDP sockets in their three roles: the connect socket of the handshake, the query
// socket of one status query or one-way request, and the session socket whose datagrams arrive
// through the socket-event thread. Also the session status query "A8~05~".
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "netenv.h"
#include "transport.h"

enum : int {
    NET_OPEN_FAILED = 110, NET_SESSION_OPEN_FAILED = 112, NET_QUERY_UNEXPECTED = 125,
    NET_QUERY_SEND = 147, NET_QUERY_READ = 148,
};

// Results of the status query.
enum : int {
    QUERY_NOT_SENT = 0, QUERY_NO_ANSWER = 2, QUERY_ALIVE = 3, QUERY_GONE = 4, QUERY_OTHER = 5,
};

// What the session socket's reader lets through to the transport: datagrams of the session's
// peer only, the server's handler address and port (port 0: any port of the address, for the
// host monitor, whose screens come from a handler it never learns). The services a datagram
// carries run commands and paint the screen, and the first packet after a reset is taken
// whatever its number, so nobody else may get one in. It runs on the reader thread, before the
// queue, so a flood from elsewhere costs neither queue space nor the main thread's time. The
// refused are counted and logged at most once a second; a datagram of the peer that is empty
// or longer than the transport's largest is logged (also at most once a second) and dropped.
// The peer's own datagrams that the queue has no room for are counted and logged the same way:
// a flood from the handler's address and port must not write a line per datagram and so wipe
// the log.
class SessionGate {
public:
    explicit SessionGate(NetEnv& env) : env_(env) {}
    void open(uint32_t addr, uint16_t port);
    // Logs what was refused or dropped since the last lines.
    void close();
    // One datagram read whole (len, its first bytes in data): true when it may be queued.
    bool admit(uint32_t addr, uint16_t port, const uint8_t* data, long len);
    // An admitted datagram the queue refused with code (a full mailbox, no free buffer).
    void queue_refused(int code);
    uint64_t refused() const { return refused_.load(); }
    uint64_t queue_dropped() const { return queue_dropped_.load(); }

private:
    // The first line at once, then at most one a second.
    struct Pace {
        bool used = false;
        uint64_t at = 0;
        bool due(uint64_t now);
    };
    NetEnv& env_;
    std::atomic<uint32_t> addr_{0};
    std::atomic<uint16_t> port_{0};
    std::atomic<uint64_t> refused_{0};
    uint64_t unlogged_ = 0;                 // refused since the last line
    uint32_t last_addr_ = 0;
    uint16_t last_port_ = 0;
    std::atomic<uint64_t> queue_dropped_{0};
    uint64_t queue_unlogged_ = 0;           // dropped at the queue since the last line
    int queue_code_ = 0;                    // the queue's last refusal
    Pace refused_pace_, length_pace_, queue_pace_;
    void log_refused();
    void log_queue_dropped();
};

struct SocketRecord {
    int handle = -1;
    uint32_t remote_addr = 0;       // host byte order
    uint16_t remote_port = 0;
    bool mailbox = false;           // datagrams come through the socket-event thread
    bool open() const { return handle >= 0; }
};

// The answer text of a status query: "A9" and, at position 12, "Y" or "N". A text shorter
// than 13 characters decides nothing (5).
int query_status_result(const char* text, std::size_t len);

class Sockets : public TransportLink {
public:
    Sockets(NetEnv& env, UdpApi& udp, Transport& transport);

    int open_connect(uint32_t addr, uint16_t port);     // 0 or 110
    void close_connect();
    int open_query(uint32_t addr, uint16_t port);       // 0 or 110
    void close_query();
    int open_session(uint32_t addr, uint16_t port);     // 0, 112, or the reader's status
    void close_session();
    void close_all();
    bool session_open() const { return session_.open(); }

    int sock_write(SocketRecord& rec, const void* data, std::size_t len);
    int udp_receive(SocketRecord& rec, uint32_t* addr, uint16_t* port, void* buf, std::size_t size);

    // The status query of the current session: 0 or an error code; the result in *result.
    int query_status(int* result);
    int query_send(int times);                          // 0 or 147
    // One datagram (header, text and its NUL) on a freshly opened query socket, no answer
    // awaited: the host monitor and acquire requests. 0 or an error code.
    int send_one_way(const char* text);

    uint16_t client_port = 0;       // the local port the connect socket received
    SocketRecord& query_record() { return shared_; }
    const SessionGate& session_gate() const { return gate_; }

    // TransportLink
    bool transport_open() override;
    int transport_write(const uint8_t* data, std::size_t len) override;
    int transport_read(uint8_t* buf, std::size_t size, uint32_t* addr, uint16_t* port) override;
    bool transport_waiting() override;

private:
    enum class Role { none, connect, session };
    int open_record(SocketRecord& rec, uint16_t local_port, uint32_t addr, uint16_t port,
                    uint16_t* bound);
    void close_record(SocketRecord& rec);
    void logf(int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
    int read_query(uint8_t* buf, std::size_t size);

    NetEnv& env_;
    UdpApi& udp_;
    Transport& transport_;
    SocketRecord shared_;           // the connect socket, at other times the query socket
    SocketRecord session_;
    SessionGate gate_;
    Role role_ = Role::none;
    bool query_open_ = false;
    bool reply_refusal_logged_ = false;     // once per connect socket
};
