/*
 * Carries the transport's datagrams over two UDP sockets: shared_, which the connect phase and the
 * status query take in turns, and session_, whose datagrams come through a reader's queue once
 * SessionGate has admitted them. role_ picks the socket the transport reads and writes, so a query
 * can use shared_ while a session runs on. open_connect leaves its bound port in client_port, and
 * open_session binds that port again. The gate counts what it refuses, and Pace thins out the log
 * lines.
 */
#include "sockets.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "netaddr.h"

// The verdict stands at index 12, hence the minimum of 13 bytes: in A9~05~00000~Y the letter Y is
// the thirteenth character and gives QUERY_ALIVE.
int query_status_result(const char* text, std::size_t len) {
    if (len < 13 || text[0] != 'A' || text[1] != '9') return QUERY_OTHER;
    if (text[12] == 'Y') return QUERY_ALIVE;
    if (text[12] == 'N') return QUERY_GONE;
    return QUERY_OTHER;
}

// Fresh Pace objects let the first refusal after an open be logged at once; the totals refused_
// and queue_dropped_ are not reset here.
void SessionGate::open(uint32_t addr, uint16_t port) {
    addr_ = addr;
    port_ = port;
    unlogged_ = 0;
    queue_unlogged_ = 0;
    refused_pace_ = Pace{};
    length_pace_ = Pace{};
    queue_pace_ = Pace{};
}

// Writes out the counts that the one-second pace was still holding back.
void SessionGate::close() {
    log_refused();
    log_queue_dropped();
}

void SessionGate::log_refused() {
    if (unlogged_ == 0) return;
    net_log(env_, 0, "err: %llu datagrams from other senders dropped, last from %s:%u",
            static_cast<unsigned long long>(unlogged_), ip_to_text(last_addr_).c_str(), static_cast<unsigned>(last_port_));
    unlogged_ = 0;
}

void SessionGate::log_queue_dropped() {
    if (queue_unlogged_ == 0) return;
    net_log(env_, queue_code_, "send message, %llu datagrams dropped", static_cast<unsigned long long>(queue_unlogged_));
    queue_unlogged_ = 0;
}

void SessionGate::queue_refused(int code) {
    ++queue_dropped_;
    ++queue_unlogged_;
    queue_code_ = code;
    if (queue_pace_.due(env_.now_ms())) log_queue_dropped();
}

// True on first use, then at most once a second. The time moves only when the answer is true, so a
// steady stream cannot put the line off for ever: calls at 5000, 5900 and 6000 ms give true,
// false, true.
bool SessionGate::Pace::due(uint64_t now) {
    if (used && now - at < 1000) return false;
    used = true;
    at = now;
    return true;
}

// The reader thread asks this before it queues a datagram. A stored port of 0 accepts any source
// port of the right address.
bool SessionGate::admit(uint32_t addr, uint16_t port, const uint8_t* data, long len) {
    const uint16_t want_port = port_.load();
    if (addr != addr_.load() || (want_port != 0 && port != want_port)) {
        ++refused_;
        ++unlogged_;
        last_addr_ = addr;
        last_port_ = port;
        if (refused_pace_.due(env_.now_ms())) log_refused();
        return false;
    }
    if (len >= 1 && len <= KVR_DATAGRAM_MAX) return true;
    // A datagram of a bad length is refused either way; the pace decides only whether it is
    // logged.
    if (!length_pace_.due(env_.now_ms())) return false;
    uint8_t head[KVR_HEADER_SIZE] = {};
    // A datagram shorter than the header is shown with a zeroed one, so no bytes beyond its end
    // are read.
    if (len >= KVR_HEADER_SIZE) std::memcpy(head, data, KVR_HEADER_SIZE);
    const DatagramHeader h = header_get(head);
    net_log(env_, NET_BAD_LENGTH, "len=%ld, sq=%04X, ob=%04X", len, h.sq, h.ob);
    if (len > KVR_DATAGRAM_MAX)
        net_log(env_, 0, "err: packet size. %u!=%u", static_cast<unsigned>(len), static_cast<unsigned>(KVR_DATAGRAM_MAX));
    return false;
}

Sockets::Sockets(NetEnv& env, UdpApi& udp, Transport& transport)
    : env_(env), udp_(udp), transport_(transport), gate_(env) {}

void Sockets::logf(int code, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    net_vlog(env_, code, format, ap);
    va_end(ap);
}

// Returns 1 for success and 0 for failure, the reverse of the open methods that call it. rec is
// written only after the socket is open, so a failure leaves it as it was.
int Sockets::open_record(SocketRecord& rec, uint16_t local_port, uint32_t addr, uint16_t port,
                         uint16_t* bound) {
    int err = 0;
    uint16_t got = 0;
    const int h = udp_.open(local_port, &got, &err);
    if (h < 0) {
        logf(0, "err: bind(), errno=%d", err);
        return 0;
    }
    rec.handle = h;
    rec.remote_addr = addr;
    rec.remote_port = port;
    rec.mailbox = false;
    if (bound) *bound = got;
    return 1;
}

void Sockets::close_record(SocketRecord& rec) {
    if (rec.open()) udp_.close(rec.handle);
    rec = SocketRecord{};
}

// Takes shared_ over from a query as well, hence query_open_ is cleared. role_ changes only once
// the socket is open.
int Sockets::open_connect(uint32_t addr, uint16_t port) {
    NetSettings s;
    env_.settings(s);
    transport_.seq_reset();
    close_record(shared_);
    query_open_ = false;
    const uint16_t local = s.session_number == 2 ? s.client_alternate_port : s.client_session_port;
    uint16_t bound = 0;
    if (!open_record(shared_, local, addr, port, &bound)) return NET_OPEN_FAILED;
    // The port actually bound is kept, since the configured one may be 0; open_session uses it
    // again.
    client_port = bound;
    logf(0, "client port=%u", static_cast<unsigned>(client_port));
    role_ = Role::connect;
    reply_refusal_logged_ = false;
    return 0;
}

void Sockets::close_connect() {
    close_record(shared_);
    if (role_ == Role::connect) role_ = Role::none;
}

// Ends a connect phase that was using shared_, but leaves the session role alone, so the transport
// keeps working on session_ during the query.
int Sockets::open_query(uint32_t addr, uint16_t port) {
    NetSettings s;
    env_.settings(s);
    close_record(shared_);
    if (role_ == Role::connect) role_ = Role::none;
    if (!open_record(shared_, s.client_query_port, addr, port, nullptr)) return NET_OPEN_FAILED;
    query_open_ = true;
    return 0;
}

void Sockets::close_query() {
    // Without this check the call could close a socket that belongs to the connect phase.
    if (!query_open_) return;
    close_record(shared_);
    query_open_ = false;
}

int Sockets::open_session(uint32_t addr, uint16_t port) {
    transport_.seq_reset();
    close_session();
    uint16_t bound = 0;
    if (!open_record(session_, client_port, addr, port, &bound)) return NET_SESSION_OPEN_FAILED;
    if (client_port == 0) {
        client_port = bound;
        logf(0, "client port=%u", static_cast<unsigned>(client_port));
    }
    // The session's peer: where it sends, or the server's address when it sends nowhere (the
    // host monitor).
    NetSettings s;
    env_.settings(s);
    // The gate must know the peer before the reader starts, as the first datagram may reach admit
    // at once. Without a destination address, the server's address with any port is admitted.
    gate_.open(addr ? addr : s.host_addr, addr ? port : 0);
    const int rc = udp_.events_open(session_.handle, &gate_);
    if (rc != 0) {
        close_record(session_);
        return rc;
    }
    // Set only once the reader is set up: close_session takes it as the sign that there is a
    // reader to stop.
    session_.mailbox = true;
    role_ = Role::session;
    return 0;
}

void Sockets::close_session() {
    if (!session_.open()) return;
    // The reader goes first, because it uses both the gate and the socket handle, which are closed
    // after it.
    if (session_.mailbox) {
        udp_.events_close();
        gate_.close();
    }
    transport_.sync_reset();
    close_record(session_);
    if (role_ == Role::session) role_ = Role::none;
}

void Sockets::close_all() {
    close_session();
    close_record(shared_);
    query_open_ = false;
    role_ = Role::none;
}

int Sockets::sock_write(SocketRecord& rec, const void* data, std::size_t len) {
    int err = 0;
    const int rc = rec.open() ? udp_.send_to(rec.handle, rec.remote_addr, rec.remote_port, data, len, &err) : -1;
    if (rc < 0) logf(0, "err: sendto(), errno=%d", err);
    return rc;
}

// Errors come back as 0, the same as nothing waiting; only a failure of the queue is logged here.
int Sockets::udp_receive(SocketRecord& rec, uint32_t* addr, uint16_t* port, void* buf, std::size_t size) {
    if (!rec.open()) return 0;
    if (!rec.mailbox) {
        const int n = udp_.recv_from(rec.handle, buf, size, addr, port);
        return n > 0 ? n : 0;
    }
    // The reader admitted only the session's peer (SessionGate).
    const int n = udp_.events_take(buf, size, addr, port);
    if (n < 0) {
        logf(n, "Mbx_Get_Msg()");
        return 0;
    }
    return n;
}

bool Sockets::transport_open() {
    return role_ == Role::connect ? shared_.open() : role_ == Role::session && session_.open();
}

int Sockets::transport_write(const uint8_t* data, std::size_t len) {
    if (role_ == Role::connect) return sock_write(shared_, data, len);
    if (role_ == Role::session) return sock_write(session_, data, len);
    return -1;
}

int Sockets::transport_read(uint8_t* buf, std::size_t size, uint32_t* addr, uint16_t* port) {
    if (role_ == Role::connect) {
        // The connect reply names the session handler that every service then comes from: only
        // the configured server's port (or the one other address and port the settings name)
        // may give it. Anyone else on the server's host could otherwise take the session over.
        NetSettings s;
        env_.settings(s);
        // The bound keeps one call from spinning on a flood of refused datagrams; the rest wait
        // for the next read.
        for (int i = 0; i < KVR_RECV_SLOTS; ++i) {
            const int n = udp_receive(shared_, addr, port, buf, size);
            if (n <= 0) return n;
            const bool address_ok = *addr == s.host_addr || (s.connect_reply_addr != 0 && *addr == s.connect_reply_addr);
            const bool port_ok = *port == s.host_port || (s.connect_reply_port != 0 && *port == s.connect_reply_port);
            if (address_ok && port_ok) return n;
            // One line per connect attempt: open_connect clears the flag.
            if (!reply_refusal_logged_) {
                reply_refusal_logged_ = true;
                logf(0, "err: connect reply from %s:%u refused, the server is %s:%u", ip_to_text(*addr).c_str(),
                     static_cast<unsigned>(*port), ip_to_text(s.host_addr).c_str(), static_cast<unsigned>(s.host_port));
            }
        }
        return 0;
    }
    if (role_ == Role::session) return udp_receive(session_, addr, port, buf, size);
    return 0;
}

bool Sockets::transport_waiting() { return role_ == Role::session && udp_.events_waiting(); }

int Sockets::read_query(uint8_t* buf, std::size_t size) {
    uint32_t addr = 0;
    uint16_t port = 0;
    // Goes straight to udp_, since udp_receive turns -1 into 0 and query_status has to tell an
    // error from silence.
    return udp_.recv_from(shared_.handle, buf, size, &addr, &port);
}

int Sockets::query_send(int times) {
    NetSettings s;
    env_.settings(s);
    char text[30];
    std::snprintf(text, sizeof text, "A8~05~%s~", s.session_id);
    uint8_t d[KVR_HEADER_SIZE + sizeof text];
    header_put(d, FLAG_DATA, 0, 0);
    // The terminating null travels with the text: with a five-character session id that is 12
    // characters plus 1, so 13 bytes after the header.
    const std::size_t n = std::strlen(text) + 1;
    std::memcpy(d + KVR_HEADER_SIZE, text, n);
    for (int i = 0; i < times; ++i) {
        const int rc = sock_write(shared_, d, KVR_HEADER_SIZE + n);
        if (rc < 0) {
            logf(NET_QUERY_SEND, "Sock_Write()=%d", rc);
            return NET_QUERY_SEND;
        }
    }
    return 0;
}

// Sends the question, listens for 500 ms and repeats until an answer comes or 2000 ms have passed,
// which makes at most four sends. Silence is not an error: rc stays 0 and *result is
// QUERY_NO_ANSWER. A connect phase on shared_ ends here.
int Sockets::query_status(int* result) {
    NetSettings s;
    env_.settings(s);
    *result = QUERY_OTHER;
    int rc = open_query(s.host_addr, s.host_port);
    if (rc != 0) {
        logf(0, "err: Net_Open_Query()=%d", rc);
        return rc;
    }
    uint8_t buf[KVR_DATAGRAM_MAX + 1];
    // Whatever waits from before is not the answer.
    for (;;) {
        const int p = transport_.poll();
        const int q = read_query(buf, sizeof buf - 1);
        if (p != 1 && q <= 0) break;
    }
    const uint64_t deadline = env_.now_ms() + 2000;
    rc = 0;
    for (bool done = false; !done;) {
        if (query_send(1) != 0) {
            *result = QUERY_NOT_SENT;
            rc = NET_QUERY_SEND;
            break;
        }
        const uint64_t round_end = env_.now_ms() + 500;
        while (!done && env_.now_ms() < round_end) {
            // A session that is open keeps being served while the query waits.
            transport_.poll();
            const int n = read_query(buf, sizeof buf - 1);
            if (n < 0) {
                logf(NET_QUERY_READ, "len=%d", n);
                *result = QUERY_NOT_SENT;
                rc = NET_QUERY_READ;
                done = true;
            } else if (n > 0) {
                // recv_from reports the whole length even when it copied less, so n may exceed the
                // buffer and is cut before it serves as an index; the spare byte of buf takes the
                // null.
                const int len = n > KVR_DATAGRAM_MAX ? KVR_DATAGRAM_MAX : n;
                buf[len] = '\0';
                const char* text = reinterpret_cast<const char*>(buf) + KVR_HEADER_SIZE;
                const std::size_t tlen = len > KVR_HEADER_SIZE ? static_cast<std::size_t>(len - KVR_HEADER_SIZE) : 0;
                if (tlen >= 2 && text[0] == 'A' && text[1] == '9') {
                    *result = query_status_result(text, strnlen(text, tlen));
                    done = true;
                } else {
                    logf(NET_QUERY_UNEXPECTED, "in_buf=|%.20s|", tlen ? text : "");
                }
            } else {
                env_.sleep_ms(2);
            }
        }
        if (!done && env_.now_ms() >= deadline) {
            *result = QUERY_NO_ANSWER;
            done = true;
        }
    }
    close_query();
    return rc;
}

// Sends without waiting for an answer. Text beyond 80 bytes is cut off; the 81 bytes after the
// header leave room for the null.
int Sockets::send_one_way(const char* text) {
    NetSettings s;
    env_.settings(s);
    int rc = open_query(s.host_addr, s.host_port);
    if (rc != 0) {
        logf(153, "Net_Open_Query()=%d", rc);
        return 153;
    }
    uint8_t d[KVR_HEADER_SIZE + 81];
    header_put(d, FLAG_DATA, 0, 0);
    const std::size_t n = strnlen(text, 80);
    std::memcpy(d + KVR_HEADER_SIZE, text, n);
    d[KVR_HEADER_SIZE + n] = 0;
    rc = sock_write(shared_, d, KVR_HEADER_SIZE + n + 1);
    if (rc < 0) {
        logf(NET_QUERY_SEND, "sock_write()=%d", rc);
        close_query();
        return NET_QUERY_SEND;
    }
    transport_.poll();
    close_query();
    return 0;
}
