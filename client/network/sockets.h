// The client's UDP sockets in their three roles: the connect socket of the handshake, the query
// socket of one status query or one-way request, and the session socket whose datagrams arrive
// through the socket-event thread. Also the session status query "A8~05~".
#pragma once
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
    Role role_ = Role::none;
    bool query_open_ = false;
};
