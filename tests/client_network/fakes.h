// A fake environment, socket link, UDP layer and adapter list for the network layer: time is
// set by the test, every log line is kept, datagrams are queued and recorded.
#pragma once
#include <cstdint>
#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "adapters.h"
#include "netenv.h"
#include "sockets.h"
#include "transport.h"

using Bytes = std::vector<uint8_t>;

// With the default payload this gives a bare header, the shape in which a sync is sent.
inline Bytes datagram(uint8_t flags, uint16_t sq, uint16_t ob, const std::string& payload = {}) {
    Bytes d(KVR_HEADER_SIZE + payload.size());
    header_put(d.data(), flags, sq, ob);
    std::copy(payload.begin(), payload.end(), d.begin() + KVR_HEADER_SIZE);
    return d;
}
// The size test comes first because for a datagram shorter than the header the start iterator
// would lie beyond the end.
inline std::string payload_of(const Bytes& d) {
    return d.size() > KVR_HEADER_SIZE ? std::string(d.begin() + KVR_HEADER_SIZE, d.end()) : std::string();
}

struct FakeEnv : NetEnv {
    // Both clocks stand still unless a test changes them or the code under test sleeps, so a
    // timeout expires exactly when the test wants it to.
    uint32_t ticks = 100;
    uint64_t ms = 1000;
    unsigned mask = 0;
    int beeps = 0, wakes = 0, restored = 0;
    std::vector<std::string> lines;                 // logs and errors, errors as "<code> text"
    NetSettings s;
    std::vector<std::pair<int, std::string>> reports;   // (file * 100 + id, value)
    int forgotten = 0;

    uint32_t tick() override { return ticks; }
    uint64_t now_ms() override { return ms; }
    // Sleeping returns at once and moves both clocks, a tick being 100 ms: sleep_ms(250) adds 250
    // to ms and 2 to ticks. The division drops the rest, so repeated sleeps under 100 ms never
    // move ticks, and a loop waiting on ticks alone would not end.
    void sleep_ms(int n) override {
        ms += static_cast<uint64_t>(n);
        ticks += static_cast<uint32_t>(n / 100);
    }
    void wake() override { ++wakes; }
    void beep() override { ++beeps; }
    void log(const char* text) override { lines.emplace_back(text); }
    // Errors share the list with plain log lines, so a test has to look for the code as well: code
    // 5 with the text "x" is kept as "5 x".
    void error(int code, const char* text) override { lines.push_back(std::to_string(code) + " " + text); }
    unsigned trace_mask() override { return mask; }
    void trace(const char* text) override { lines.push_back(std::string("T ") + text); }
    // A copy is handed out at each call, so a change to s is seen the next time the settings are
    // asked for.
    void settings(NetSettings& out) override { out = s; }
    void sync_restored() override { ++restored; }
    void forget_report() override { ++forgotten; }
    // File 2 with id 2 becomes 202. The mapping stays unambiguous while ids are below 100.
    void report(int file, int id, const char* value) override { reports.emplace_back(file * 100 + id, value); }

    // Compares whole lines; part of a line does not count as logged.
    bool logged(const std::string& text) const {
        for (const auto& l : lines)
            if (l == text) return true;
        return false;
    }
    int count_prefix(const std::string& prefix) const {
        int n = 0;
        // rfind with position 0 tries the start of the line only, and the comparison adds 1 or 0.
        for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

struct FakeLink : TransportLink {
    bool open = true;
    uint32_t from_addr = 0x7F000001;
    uint16_t from_port = 3006;
    std::deque<Bytes> in;
    std::vector<Bytes> out;
    bool transport_open() override { return open; }
    int transport_write(const uint8_t* data, std::size_t len) override {
        out.emplace_back(data, data + len);
        return static_cast<int>(len);
    }
    // Copies no more than the buffer holds but returns the datagram's full length: 150 bytes read
    // into 100 give 100 copied and a result of 150. The datagram is gone afterwards, rest
    // included. With an empty queue the result is 0 and address and port stay untouched.
    int transport_read(uint8_t* buf, std::size_t size, uint32_t* addr, uint16_t* port) override {
        if (in.empty()) return 0;
        Bytes d = std::move(in.front());
        in.pop_front();
        std::copy(d.begin(), d.begin() + static_cast<long>(std::min(size, d.size())), buf);
        *addr = from_addr;
        *port = from_port;
        return static_cast<int>(d.size());
    }
    bool transport_waiting() override { return false; }
    // What went out, as (flags, sq, ob, payload).
    struct Sent {
        uint8_t flags;
        uint16_t sq, ob;
        std::string payload;
    };
    // Decodes each recorded datagram from its header, so whatever was written must be at least a
    // full header long.
    std::vector<Sent> sent() const {
        std::vector<Sent> r;
        for (const Bytes& d : out) {
            const DatagramHeader h = header_get(d.data());
            r.push_back({h.flags, h.sq, h.ob, payload_of(d)});
        }
        return r;
    }
};

// UDP sockets: handles are numbers; datagrams sent are recorded; each handle has an inbox.
struct FakeUdp : UdpApi {
    struct Datagram {
        uint32_t addr;
        uint16_t port;
        Bytes data;
    };
    // Handles count up and are not reused after a close, so next - 1 is the handle opened last.
    // Tests use this to find a socket's inbox before anything was sent on it.
    int next = 3;
    // While this is not 0, each open fails with it as the error number and uses up neither a
    // handle nor a port.
    int fail_open_errno = 0;
    uint16_t next_port = 40000;
    std::map<int, uint16_t> bound;              // handle -> local port
    std::map<int, std::deque<Datagram>> inbox;  // handle -> waiting datagrams
    std::deque<Datagram> events;                // the session socket's queue
    int events_handle = -1;
    int recv_error_after = -1;                  // a read error on the nth read of a handle
    struct Out {
        int handle;
        uint32_t addr;
        uint16_t port;
        Bytes data;
    };
    std::vector<Out> sent;
    std::vector<int> closed;
    // Called on every send: lets a test answer at once.
    std::function<void(FakeUdp&, const Out&)> on_send;

    int open(uint16_t local_port, uint16_t* bound_port, int* err) override {
        if (fail_open_errno) {
            *err = fail_open_errno;
            return -1;
        }
        const int h = next++;
        // A requested port is taken as given; port 0 gets the next free number, 40000 for the
        // first such socket and 40001 for the second.
        bound[h] = local_port ? local_port : next_port++;
        *bound_port = bound[h];
        return h;
    }
    int send_to(int handle, uint32_t addr, uint16_t port, const void* data, std::size_t len, int*) override {
        const auto* p = static_cast<const uint8_t*>(data);
        sent.push_back({handle, addr, port, Bytes(p, p + len)});
        // The record is stored before the callback runs, and the callback gets a reference into
        // sent. A callback that sends in turn may make the vector move its elements, so it has to
        // copy what it needs first.
        if (on_send) on_send(*this, sent.back());
        return static_cast<int>(len);
    }
    int recv_from(int handle, void* buf, std::size_t size, uint32_t* addr, uint16_t* port) override {
        // Indexing creates an empty queue for a handle not seen before, which then reads as
        // nothing waiting.
        auto& q = inbox[handle];
        if (q.empty()) return 0;
        Datagram d = std::move(q.front());
        q.pop_front();
        std::copy(d.data.begin(), d.data.begin() + static_cast<long>(std::min(size, d.data.size())), static_cast<uint8_t*>(buf));
        *addr = d.addr;
        *port = d.port;
        return static_cast<int>(d.data.size());
    }
    // Just records the handle. Its port and inbox remain, so a test can still look at them after
    // the close.
    void close(int handle) override { closed.push_back(handle); }
    SessionGate* gate = nullptr;
    int events_open(int handle, SessionGate* g) override {
        events_handle = handle;
        gate = g;
        return 0;
    }
    void events_close() override { events_handle = -1; }
    // As the reader thread does: what the gate refuses never reaches the queue.
    int events_take(void* buf, std::size_t size, uint32_t* addr, uint16_t* port) override {
        // Refused datagrams are dropped from the front until one is admitted or the queue is
        // empty: with two refused and a good one behind them, a single call returns the third.
        // Before a gate is set, nothing is filtered.
        while (!events.empty() && gate &&
               !gate->admit(events.front().addr, events.front().port, events.front().data.data(),
                            static_cast<long>(events.front().data.size())))
            events.pop_front();
        if (events.empty()) return 0;
        Datagram d = std::move(events.front());
        events.pop_front();
        std::copy(d.data.begin(), d.data.begin() + static_cast<long>(std::min(size, d.data.size())), static_cast<uint8_t*>(buf));
        *addr = d.addr;
        *port = d.port;
        return static_cast<int>(d.data.size());
    }
    // Looks at the queue before the gate has judged it, so it can say true while the next take
    // drops everything and returns 0.
    bool events_waiting() override { return !events.empty(); }
};

struct FakeAdapters : AdapterSource {
    std::vector<Adapter> list;
    bool fail = false;
    NetParams p;
    // All ones stands for a failed look-up. The look-up below fills in host name and error code in
    // either case, so a caller has to judge by the returned address.
    uint32_t host_address = 0xFFFFFFFFu;
    bool adapters(std::vector<Adapter>& out, int* err) override {
        // A failure sets the error code and leaves the output list as it was.
        if (fail) {
            *err = 111;
            return false;
        }
        out = list;
        return true;
    }
    NetParams params() override { return p; }
    uint32_t host_name_address(std::string* host, int* err) override {
        *host = "devbox";
        *err = 11001;
        return host_address;
    }
};

// Builds an adapter with MAC 00:11:22:33:44:xx and a 24-bit mask. Adapters that a test must tell
// apart need different last bytes; gateway, DHCP and lease fields keep the defaults of Adapter.
inline Adapter adapter(const std::string& name, int type, uint8_t last_mac_byte, uint32_t ip) {
    Adapter a;
    a.name = a.description = name;
    a.type = type;
    const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, last_mac_byte};
    std::copy(mac, mac + 6, a.mac);
    a.ip = ip;
    a.mask = 0xFFFFFF00u;
    return a;
}
