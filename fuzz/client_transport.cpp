// The session transport on any sequence of datagrams from the server: each datagram (a length
// byte, then its bytes) is read by the transport, interleaved with deliveries and sends as the
// input's option bytes choose; deliveries never give more than asked and end with a NUL, the
// receive ring never holds more than its 32 slots, nothing is sent but whole datagrams. The
// connect reply and status answer readers get every datagram's text as well.
#include "check.h"

#include <cstring>
#include <deque>
#include <string>

#include "netenv.h"
#include "session.h"
#include "sockets.h"
#include "transport.h"

namespace {

struct QuietEnv : NetEnv {
    uint32_t ticks = 0;
    uint32_t tick() override { return ticks += 3; }
    uint64_t now_ms() override { return ticks * 100ull; }
    void sleep_ms(int) override {}
    void wake() override {}
    void beep() override {}
    void log(const char*) override {}
    void error(int, const char*) override {}
    unsigned trace_mask() override { return 0xFF; }     // the trace formatting runs too
    void trace(const char*) override {}
    void settings(NetSettings&) override {}
};

struct Link : TransportLink {
    std::deque<std::string> in;
    bool transport_open() override { return true; }
    int transport_write(const uint8_t* data, std::size_t len) override {
        FUZZ_CHECK(len >= KVR_HEADER_SIZE && len <= KVR_DATAGRAM_MAX);
        FUZZ_CHECK(data[0] == KVR_MARK);
        return static_cast<int>(len);
    }
    int transport_read(uint8_t* buf, std::size_t size, uint32_t* addr, uint16_t* port) override {
        if (in.empty()) return 0;
        const std::string d = in.front();
        in.pop_front();
        std::memcpy(buf, d.data(), d.size() < size ? d.size() : size);
        *addr = 0x7F000001;
        *port = 3006;
        return static_cast<int>(d.size());
    }
    bool transport_waiting() override { return !in.empty(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    static QuietEnv env;
    static NetStats stats;
    static Transport t(env, stats);
    static Link link;
    t.attach(&link);
    t.session_init();
    const uint8_t mode = in.byte();
    t.set_reliable(mode & 1);
    t.window_limit = 4 + (mode >> 4) % 13;
    t.sq = t.ts = t.oo = static_cast<uint16_t>(in.byte() << 8 | in.byte());
    link.in.clear();

    std::string_view rest = in.rest();
    while (!rest.empty()) {
        const uint8_t op = static_cast<uint8_t>(rest[0]);
        const std::size_t len = rest.size() > 1 ? static_cast<uint8_t>(rest[1]) * ((op & 0x80) ? 5 : 1) : 0;
        rest.remove_prefix(rest.size() > 1 ? 2 : 1);
        const std::string d(rest.substr(0, len));
        rest.remove_prefix(d.size());
        link.in.push_back(d);
        if (d.size() > KVR_HEADER_SIZE) {
            const char* text = d.data() + KVR_HEADER_SIZE;
            const std::size_t n = d.size() - KVR_HEADER_SIZE;
            ConnectReply r;
            parse_connect_reply(text, n, r);
            const int q = query_status_result(text, n);
            FUZZ_CHECK(q == QUERY_ALIVE || q == QUERY_GONE || q == QUERY_OTHER);
        }
        switch (op & 3) {
        case 0: t.poll(); break;
        case 1: {
            char buf[1100];
            const std::size_t want = (op >> 2) % 1025;
            std::memset(buf, 0x55, sizeof buf);
            std::size_t got = 0;
            const int r = t.receive(buf, want, &got);
            FUZZ_CHECK(r >= 0 && static_cast<std::size_t>(r) <= want);
            if (r > 0) FUZZ_CHECK(got == static_cast<std::size_t>(r) && buf[r] == '\0');
            break;
        }
        case 2: t.queue(d.data(), d.size()); break;
        case 3: t.transmit(t.ts); break;
        }
        FUZZ_CHECK(t.ring_count() >= 0 && t.ring_count() <= KVR_RECV_SLOTS);
    }
    return 0;
}
