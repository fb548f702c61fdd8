#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "event.h"
#include "netenv.h"
#include "sockets.h"
#include "runtime_fixture.h"
#include "tick.h"

namespace {

class KvrMbx : public ::testing::Test {
protected:
    void SetUp() override { mbx_init(); }
    static std::string take(Mailbox* m) {
        MbxMessage* msg = nullptr;
        int32_t len = 0;
        EXPECT_EQ(Mbx_Get_Msg(MBX_TAKE, m, &msg, &len), 0);
        if (!msg) return "<none>";
        std::string s(reinterpret_cast<char*>(msg->data), static_cast<size_t>(len));
        mbx_release(msg);
        return s;
    }
};

TEST_F(KvrMbx, FullMailboxAndEmptyPool) {
    Mailbox* a = nullptr;
    Mailbox* b = nullptr;
    ASSERT_EQ(mbx_create(&a), 0);
    ASSERT_EQ(mbx_create(&b), 0);
    for (int i = 0; i < MBX_CAPACITY; ++i) ASSERT_EQ(mbx_send(a, "x", 1, 5), 0) << i;
    EXPECT_EQ(mbx_send(a, "x", 1, 5), MBX_FULL);           // the 101st to one mailbox
    EXPECT_EQ(mbx_count(a), 100);
    // All 100 buffers are in use: any other mailbox is refused for want of a buffer.
    EXPECT_EQ(mbx_send(b, "y", 1, 5), MBX_NO_BUFFER);
    EXPECT_EQ(mbx_count(b), 0);

    mbx_delete(a);
    EXPECT_EQ(mbx_free_buffers(), MBX_BUFFERS);

    // Spread over several mailboxes, the 101st message anywhere finds no buffer.
    Mailbox* c = nullptr;
    ASSERT_EQ(mbx_create(&c), 0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(mbx_send(i % 2 ? b : c, "z", 1, 5), 0);
    EXPECT_EQ(mbx_send(b, "z", 1, 5), MBX_NO_BUFFER);
    mbx_delete(b);
    mbx_delete(c);
}

TEST_F(KvrMbx, RecordsRunOut) {
    std::vector<Mailbox*> boxes(MBX_RECORDS);
    for (auto& m : boxes) ASSERT_EQ(mbx_create(&m), 0);
    Mailbox* extra = nullptr;
    EXPECT_EQ(mbx_create(&extra), MBX_NO_RECORD);
    EXPECT_EQ(extra, nullptr);
    mbx_delete(boxes[3]);
    EXPECT_EQ(mbx_create(&extra), 0);
    EXPECT_EQ(extra->id, 3);
}

// The limit is there so that the record of the longest datagram the socket thread reads
// travels whole through a mailbox, and nothing longer than a buffer is copied into one.
TEST_F(KvrMbx, SizeLimits) {
    Mailbox* m = nullptr;
    ASSERT_EQ(mbx_create(&m), 0);
    DatagramRecord full{};
    full.length = DGRAM_MAX;
    for (int i = 0; i < DGRAM_MAX; ++i) full.data[i] = static_cast<uint8_t>(i * 7);
    ASSERT_EQ(mbx_send(m, &full, sizeof full, 5), 0);
    MbxMessage* msg = nullptr;
    int32_t len = 0;
    ASSERT_EQ(Mbx_Get_Msg(MBX_TAKE, m, &msg, &len), 0);
    ASSERT_NE(msg, nullptr);
    ASSERT_EQ(len, static_cast<int32_t>(sizeof full));
    DatagramRecord got{};
    std::memcpy(&got, msg->data, sizeof got);
    mbx_release(msg);
    EXPECT_EQ(got.length, DGRAM_MAX);
    EXPECT_EQ(std::memcmp(got.data, full.data, DGRAM_MAX), 0);   // its last byte included

    std::vector<uint8_t> data(sizeof(DatagramRecord) + 1, 0xAB);
    const int32_t record = static_cast<int32_t>(sizeof(DatagramRecord));
    struct { int32_t len; int rc; } cases[] = {
        {0, MBX_BAD_ARG}, {-1, MBX_BAD_ARG}, {1, 0}, {record, 0}, {record + 1, MBX_BAD_ARG},
    };
    for (const auto& c : cases) EXPECT_EQ(mbx_send(m, data.data(), c.len, 5), c.rc) << c.len;
    EXPECT_EQ(mbx_send(nullptr, data.data(), 1, 5), MBX_BAD_ARG);
    EXPECT_EQ(mbx_count(m), 2);
}

TEST_F(KvrMbx, PeekLeavesTheMessageQueued) {
    Mailbox* m = nullptr;
    ASSERT_EQ(mbx_create(&m), 0);
    ASSERT_EQ(mbx_send(m, "one", 3, 5), 0);
    ASSERT_EQ(mbx_send(m, "two", 3, 5), 0);
    MbxMessage* msg = nullptr;
    int32_t len = 0;
    ASSERT_EQ(Mbx_Get_Msg(MBX_PEEK, m, &msg, &len), 0);
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(len, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(msg->data), 3), "one");
    mbx_release(msg);                               // still queued: left alone
    EXPECT_EQ(mbx_count(m), 2);
    EXPECT_EQ(mbx_free_buffers(), MBX_BUFFERS - 2);
    EXPECT_EQ(take(m), "one");
    EXPECT_EQ(take(m), "two");
    // Empty queue: no message, length 0.
    ASSERT_EQ(Mbx_Get_Msg(MBX_TAKE, m, &msg, &len), 0);
    EXPECT_EQ(msg, nullptr);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(mbx_free_buffers(), MBX_BUFFERS);
}

TEST_F(KvrMbx, ReleaseIgnoresForeignAndRepeatedBuffers) {
    Mailbox* m = nullptr;
    ASSERT_EQ(mbx_create(&m), 0);
    MbxMessage foreign{};
    foreign.marker = 'w';
    mbx_release(&foreign);
    EXPECT_EQ(mbx_free_buffers(), MBX_BUFFERS);
    ASSERT_EQ(mbx_send(m, "a", 1, 5), 0);
    MbxMessage* msg = nullptr;
    int32_t len = 0;
    Mbx_Get_Msg(MBX_TAKE, m, &msg, &len);
    mbx_release(msg);
    mbx_release(msg);                               // twice: still one buffer back
    EXPECT_EQ(mbx_free_buffers(), MBX_BUFFERS);
    EXPECT_EQ(msg->length, 0);
    EXPECT_EQ(msg->data[0], 0);
}

TEST_F(KvrMbx, PriorityOrder) {
    Mailbox* m = nullptr;
    ASSERT_EQ(mbx_create(&m), 0);
    struct { const char* text; int prio; } sends[] = {
        {"a5", 5}, {"b3", 3}, {"c5", 5}, {"d1", 1}, {"e3", 3}, {"f0", 0}, {"g9", 9}, {"h1", 1},
    };
    for (const auto& s : sends) ASSERT_EQ(mbx_send(m, s.text, 2, s.prio), 0);
    std::string order;
    while (mbx_count(m) > 0) order += take(m) + " ";
    // 1 first, FIFO within a priority; 0 and 9 count as 5.
    EXPECT_EQ(order, "d1 h1 b3 e3 a5 c5 f0 g9 ");
}

TEST(KvrWakeEvent, PendingCountKeepsTheEventSet) {
    event_create();
    EXPECT_FALSE(event_is_set());
    EXPECT_FALSE(event_wait_for(10));
    event_signal();
    event_signal();
    EXPECT_EQ(event_pending(), 2);
    EXPECT_TRUE(event_wait_for(0));
    event_consume();
    EXPECT_TRUE(event_is_set());                    // one signal still pending
    event_consume();
    EXPECT_FALSE(event_is_set());
    event_consume();                                // never below zero
    EXPECT_EQ(event_pending(), 0);
}

TEST(KvrWakeEvent, SignalFromAnotherThreadWakesTheWaiter) {
    event_create();
    std::thread t([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        event_signal();
    });
    EXPECT_TRUE(event_wait());
    event_consume();
    t.join();
}

TEST(KvrTick, TimerAdvancesAndSignals) {
    event_create();
    tick_timer_start();
    EXPECT_EQ(tick_now(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    uint32_t t = tick_now();
    tick_timer_stop();
    EXPECT_GE(t, 2u);
    EXPECT_LE(t, 5u);
    EXPECT_TRUE(tick_flag_take());
    EXPECT_FALSE(tick_flag_take());
    EXPECT_GE(event_pending(), 2);
    uint32_t dl = deadline_ticks(2);
    EXPECT_FALSE(expired(dl));
    tick_advance(2);
    EXPECT_FALSE(expired(dl));                      // not before it has passed
    tick_advance(1);
    EXPECT_TRUE(expired(dl));
    EXPECT_EQ(deadline_seconds(3), tick_now() + 30);
    power_save_deadline(50);
    EXPECT_EQ(power_down_deadline(), tick_now() + 50);
    power_save_deadline(0);                         // off, not "now"
    EXPECT_EQ(power_down_deadline(), 0u);
}

class KvrDevice : public RuntimeDir {
protected:
    void TearDown() override {
        device_stop();
        RuntimeDir::TearDown();
    }
};

TEST_F(KvrDevice, StartBuildsTheBlockAndStopChecksGuards) {
    log_open(false);
    g_client.acquire_session = 1;                   // skips the program CRC
    ASSERT_EQ(device_start(), 0);
    EXPECT_TRUE(device_started());
    ASSERT_NE(key_mailbox(), nullptr);
    ASSERT_NE(scanner_mailbox(), nullptr);
    ASSERT_NE(console_input_mailbox(), nullptr);
    EXPECT_NE(ini_buffer(), nullptr);
    // Regions lie in order and do not overlap their guards.
    EXPECT_LT(dev_host_menu() + HOST_MENU_SIZE, dev_socket_record(0) + 1);
    EXPECT_EQ(dev_guard(0), dev_host_menu() + HOST_MENU_SIZE);
    EXPECT_EQ(dev_guard(9), dev_recv_slot(RECV_RING_SLOTS - 1) + RING_SLOT_SIZE);
    memset(dev_recv_slot(0), 0xEE, RECV_RING_SLOTS * RING_SLOT_SIZE);   // a full ring is fine
    EXPECT_EQ(device_check_guards(), 0);
    *dev_guard(9) = 0;                              // one byte past the receive ring
    device_stop();
    EXPECT_FALSE(device_started());
    std::string log = read("quorvant.log");
    EXPECT_NE(log.find("] --- device info ---\r\n"), std::string::npos);
    EXPECT_NE(log.find("] err: check byte(9)\r\n"), std::string::npos);
    EXPECT_EQ(log.find("check byte(8)"), std::string::npos);
}

TEST_F(KvrDevice, CommandLineServerIsWrittenAndProgramCrcLogged) {
    log_open(false);
    const char* argv[] = {"kvrwin32", "/ha:10.1.2.3", "/hp:3100"};
    parse_command_line(3, argv, g_cmdline);
    ASSERT_EQ(device_start(), 0);
    EXPECT_EQ(config_get_text(CFG_HOST_IP), "10.1.2.3");
    EXPECT_EQ(config_get_int(CFG_HOST_PORT), 3100);
    EXPECT_NE(g_client.exe_crc, 0u);
    char want[32];
    snprintf(want, sizeof want, "] crc32=0x%lX\r\n", static_cast<unsigned long>(g_client.exe_crc));
    EXPECT_NE(read("quorvant.log").find(want), std::string::npos);
}

TEST_F(KvrDevice, ConsoleInputSkipsModifierKeys) {
    ASSERT_EQ(device_start(), 0);
    event_create();
    std::vector<ConsoleKeyEvent> evs;
    for (uint16_t scan : {0, 29, 42, 54, 56, 58}) evs.push_back({1, 1, 0, scan, 0, 0});
    EXPECT_EQ(console_input_queue(evs.data(), static_cast<int>(evs.size())), 0);
    EXPECT_EQ(mbx_count(console_input_mailbox()), 0);
    EXPECT_EQ(event_pending(), 0);

    ConsoleKeyEvent keys[2] = {{1, 1, 0x41, 0x1E, 'a', 0}, {0, 1, 0x41, 0x1E, 'a', 0}};  // down, up
    EXPECT_EQ(console_input_queue(keys, 2), 1);
    EXPECT_EQ(mbx_count(console_input_mailbox()), 1);
    EXPECT_EQ(event_pending(), 1);
    EXPECT_FALSE(input_idle());

    // A character without a key of its own has no scan code and is still a key; Shift with a
    // character set is still Shift alone.
    ConsoleKeyEvent chars[3] = {{1, 1, 0, 0, 0xE9, 0}, {1, 1, 0, 0, 0x20AC, 0}, {1, 1, 0x10, 42, 'A', 0}};
    EXPECT_EQ(console_input_queue(chars, 3), 2);
    EXPECT_EQ(mbx_count(console_input_mailbox()), 3);
}

// The reader hook: hands over one scripted key per call.
std::atomic<int> g_reads{0};
int scripted_reader(ConsoleKeyEvent* out, int max, int) {
    if (g_reads++ > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    }
    out[0] = {1, 1, 0x0D, 0x1C, '\r', 0};
    return 1;
}

TEST_F(KvrDevice, InputThreadFeedsTheMailbox) {
    g_reads = 0;
    console_input_set_reader(scripted_reader);
    ASSERT_EQ(device_start(), 0);
    for (int i = 0; i < 100 && mbx_count(console_input_mailbox()) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(mbx_count(console_input_mailbox()), 1);
    device_stop();
    EXPECT_FALSE(console_input_running());
    console_input_set_reader(nullptr);
}

// A loopback socket whose datagrams the socket-event thread reads, and a socket to send them.
struct DatagramPair {
    int rx = socket(AF_INET, SOCK_DGRAM, 0);
    int tx = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    DatagramPair() {
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t al = sizeof a;
        if (bind(rx, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "bind";
        getsockname(rx, reinterpret_cast<sockaddr*>(&a), &al);
    }
    ~DatagramPair() {
        close(rx);
        close(tx);
    }
    void send(const void* data, std::size_t len) { sendto(tx, data, len, 0, reinterpret_cast<sockaddr*>(&a), sizeof a); }
};

// The next datagram record of the mailbox; its length is -1 when none waits.
DatagramRecord take_record(Mailbox* m) {
    DatagramRecord rec{};
    rec.length = -1;
    MbxMessage* msg = nullptr;
    int32_t len = 0;
    Mbx_Get_Msg(MBX_TAKE, m, &msg, &len);
    if (!msg) return rec;
    memcpy(&rec, msg->data, sizeof rec);
    mbx_release(msg);
    return rec;
}

// A network environment whose clock stands still; its lines go to on_line (code 0: a plain one).
struct StillEnv : NetEnv {
    std::function<void(int code, const char* text)> on_line = [](int, const char*) {};
    uint32_t tick() override { return 0; }
    uint64_t now_ms() override { return 5000; }
    void sleep_ms(int) override {}
    void wake() override {}
    void beep() override {}
    void log(const char* text) override { on_line(0, text); }
    void error(int code, const char* text) override { on_line(code, text); }
    unsigned trace_mask() override { return 0; }
    void trace(const char*) override {}
    void settings(NetSettings&) override {}
};

// A flood of datagrams the main loop has not taken yet leaves pooled buffers for key presses.
TEST_F(KvrDevice, DatagramFloodLeavesBuffersForKeys) {
    ASSERT_EQ(device_start(), 0);
    DatagramPair p;
    ASSERT_EQ(socket_event_open(p.rx), 0);
    Mailbox* dm = datagram_mailbox();
    // 150 probes (a sync and a sync request each 50 ms for almost four seconds).
    const uint8_t probe[6] = {0xEE, 0x04, 0x01, 0x00, 0x01, 0x00};
    for (int i = 0; i < 150; ++i) p.send(probe, sizeof probe);
    for (int i = 0; i < 400 && mbx_count(dm) < DGRAM_MBX_CAPACITY; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(mbx_count(dm), DGRAM_MBX_CAPACITY);
    ConsoleKeyEvent f5{1, 1, 0x74, 63, 0, 0};
    EXPECT_EQ(console_input_queue(&f5, 1), 1) << "the key press is not refused";
    EXPECT_EQ(mbx_count(console_input_mailbox()), 1);
    socket_event_close();
    device_stop();
}

// The thread itself keeps datagrams of anyone but the session's peer out of the mailbox: a flood
// from another port of the same address takes no mailbox space and the peer's datagram arrives.
TEST_F(KvrDevice, OnlyThePeersDatagramsReachTheMailbox) {
    std::atomic<int> lines{0};
    StillEnv env;
    env.on_line = [&](int, const char*) { ++lines; };
    ASSERT_EQ(device_start(), 0);
    DatagramPair p;
    // The peer: a socket of its own, so its port differs from the flooding one's.
    int peer = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in pa{};
    pa.sin_family = AF_INET;
    pa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t pl = sizeof pa;
    ASSERT_EQ(bind(peer, reinterpret_cast<sockaddr*>(&pa), sizeof pa), 0);
    getsockname(peer, reinterpret_cast<sockaddr*>(&pa), &pl);
    SessionGate gate(env);
    gate.open(INADDR_LOOPBACK, ntohs(pa.sin_port));
    ASSERT_EQ(socket_event_open(p.rx, &gate), 0);
    Mailbox* dm = datagram_mailbox();
    const uint8_t forged[] = {0xEE, 0x02, 0x01, 0x00, 0x00, 0x00, 'S', 'A', '~', '0', '0', '1', '~', '2', '9', '~', 0};
    // In batches the socket's receive buffer holds, so that the kernel drops none.
    for (uint64_t sent = 100; sent <= 300; sent += 100) {
        for (int i = 0; i < 100; ++i) p.send(forged, sizeof forged);
        for (int i = 0; i < 400 && gate.refused() < sent; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const uint8_t mine[] = {0xEE, 0x02, 0x01, 0x00, 0x00, 0x00, 'o', 'k', 0};
    sendto(peer, mine, sizeof mine, 0, reinterpret_cast<sockaddr*>(&p.a), sizeof p.a);
    for (int i = 0; i < 400 && mbx_count(dm) < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(gate.refused(), 300u);
    ASSERT_EQ(mbx_count(dm), 1);
    const DatagramRecord rec = take_record(dm);
    EXPECT_EQ(rec.length, static_cast<int32_t>(sizeof mine));
    EXPECT_EQ(ntohs(static_cast<uint16_t>(rec.port)), ntohs(pa.sin_port));
    EXPECT_EQ(lines.load(), 1) << "one line for the flood within its second";
    socket_event_close();
    close(peer);
    device_stop();
}

// A flood from the handler's own address and port into a full mailbox: what is queued stays, the
// drops are counted and said in one line within their second, so a small log keeps its banner.
TEST_F(KvrDevice, PeersFloodIntoAFullMailboxKeepsTheLog) {
    StillEnv env;                   // into the client's log
    env.on_line = [](int code, const char* text) {
        if (code != 0) log_err_at(code, "%s\n", text);
        else log_printf("%s\n", text);
    };
    log_open(false);
    log_set_limit(4096);
    log_printf("--- banner ---\n");
    ASSERT_EQ(device_start(), 0);
    DatagramPair p;
    sockaddr_in me{};
    me.sin_family = AF_INET;
    me.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t ml = sizeof me;
    ASSERT_EQ(bind(p.tx, reinterpret_cast<sockaddr*>(&me), sizeof me), 0);
    getsockname(p.tx, reinterpret_cast<sockaddr*>(&me), &ml);
    SessionGate gate(env);
    gate.open(INADDR_LOOPBACK, ntohs(me.sin_port));
    ASSERT_EQ(socket_event_open(p.rx, &gate), 0);
    Mailbox* dm = datagram_mailbox();
    const int total = DGRAM_MBX_CAPACITY + 200;
    // Numbered, in batches the socket's receive buffer holds, so that the kernel drops none.
    for (int sent = 0; sent < total;) {
        for (int i = 0; i < 100 && sent < total; ++i, ++sent) {
            const uint8_t d[8] = {0xEE, 0x02, static_cast<uint8_t>(sent), static_cast<uint8_t>(sent >> 8), 0, 0, 'x', 0};
            p.send(d, sizeof d);
        }
        for (int i = 0; i < 400 && mbx_count(dm) + static_cast<int>(gate.queue_dropped()) < sent; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(gate.queue_dropped(), 200u);
    ASSERT_EQ(mbx_count(dm), DGRAM_MBX_CAPACITY);
    for (int n = 0; n < DGRAM_MBX_CAPACITY; ++n) {      // the first ones, in order
        const DatagramRecord rec = take_record(dm);
        ASSERT_EQ(rec.length, 8);
        EXPECT_EQ(rec.data[2] | rec.data[3] << 8, n);
    }
    std::string log = read("quorvant.log");
    EXPECT_NE(log.find("] --- banner ---\r\n"), std::string::npos) << log;
    const std::string first_line = ", e=601, send message, 1 datagrams dropped\r\n";
    const auto first = log.find(first_line);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("send message", first + first_line.size()), std::string::npos) << "one line within the second\n" << log;
    socket_event_close();
    gate.close();
    log = read("quorvant.log");
    EXPECT_NE(log.find(", e=601, send message, 199 datagrams dropped\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] --- banner ---\r\n"), std::string::npos);
}

TEST_F(KvrDevice, DatagramsOverTheLargestSizeAreDropped) {
    ASSERT_EQ(device_start(), 0);
    DatagramPair p;
    ASSERT_EQ(socket_event_open(p.rx), 0);
    Mailbox* dm = datagram_mailbox();
    ASSERT_NE(dm, nullptr);

    std::vector<uint8_t> big(DGRAM_MAX + 1, 'B'), max(DGRAM_MAX, 'M'), small(641, 'S');
    p.send(big.data(), big.size());
    p.send(max.data(), max.size());
    p.send(small.data(), small.size());
    for (int i = 0; i < 200 && mbx_count(dm) < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(mbx_count(dm), 2);
    std::vector<int> lengths;
    for (int i = 0; i < 2; ++i) {
        const DatagramRecord rec = take_record(dm);
        ASSERT_GT(rec.length, 0);
        lengths.push_back(rec.length);
        EXPECT_EQ(rec.data[0], rec.length == DGRAM_MAX ? 'M' : 'S');
        EXPECT_EQ(ntohl(rec.addr), INADDR_LOOPBACK);
    }
    EXPECT_EQ(lengths, (std::vector<int>{DGRAM_MAX, 641}));
    socket_event_close();
    EXPECT_EQ(datagram_mailbox(), nullptr);
}

}  // namespace
