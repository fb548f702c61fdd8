// Host screens through the session: a full screen in one service-14 request, sent over loopback
// UDP, read by the transport and painted by the host-service poll, next to painting the same run
// straight into the page model. And the bare UDP request/answer loop on loopback, the reference
// for the echo test's round trips (bench/client_network/run.sh measures those with the programs).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "client.h"
#include "clientstate.h"
#include "console.h"
#include "hostpaint.h"
#include "hostscreen.h"
#include "net.h"
#include "services.h"
#include "transport.h"

namespace {

std::string request14(const std::string& run) {
    char head[32];
    std::snprintf(head, sizeof head, "SA~001~14~00~00~%04zu~", run.size());
    return head + run;
}

int udp_socket(sockaddr_in* bound) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    if (bound) *bound = a;
    return fd;
}

void BM_Service14FullScreenOverLoopback(benchmark::State& state) {
    console() = Console();
    client_state_reset();
    g_client.host_addr = INADDR_LOOPBACK;
    g_client.state = CS_SESSION;
    net_install(nullptr, nullptr, nullptr, nullptr);    // sockets read directly, nothing logged
    net_session_init();
    sockaddr_in server{};
    const int server_fd = udp_socket(&server);
    Net_Open_Connect(INADDR_LOOPBACK, ntohs(server.sin_port));
    // The client's port: the server learns it from one datagram.
    net_queue("A0", 2);
    sockaddr_in client{};
    socklen_t len = sizeof client;
    char scratch[64];
    recvfrom(server_fd, scratch, sizeof scratch, 0, reinterpret_cast<sockaddr*>(&client), &len);
    std::string datagrams[2];
    for (int v = 0; v < 2; ++v) {
        std::string d(6, '\0');
        header_put(reinterpret_cast<uint8_t*>(&d[0]), FLAG_DATA, static_cast<uint16_t>(v + 1), 0);
        datagrams[v] = d + request14(host_screen(v));
    }
    int v = 0;
    for (auto _ : state) {
        const std::string& d = datagrams[v ^= 1];
        sendto(server_fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&client), sizeof client);
        while (net_idle() && !net_poll()) {}     // the datagram has arrived and is stored
        service_poll();
        benchmark::DoNotOptimize(console().page(0).cells.data());
    }
    net_close_connect();
    close(server_fd);
    state.counters["screens/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes"] = static_cast<double>(datagrams[0].size());
}
BENCHMARK(BM_Service14FullScreenOverLoopback);

// Reference: the same runs painted straight into the page model.
void BM_ReferencePaintInMemory(benchmark::State& state) {
    console() = Console();
    const std::string runs[2] = {host_screen(0), host_screen(1)};
    int v = 0;
    for (auto _ : state) {
        const std::string& r = runs[v ^= 1];
        console().set_cursor(0, 0);
        paint_host_text(console(), reinterpret_cast<const uint8_t*>(r.data()), r.size());
        benchmark::DoNotOptimize(console().page(0).cells.data());
    }
    state.counters["screens/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferencePaintInMemory);

// Reference of the echo test and of a file push (527 bytes: a write of 512 bytes with its head):
// one request and its answer between two loopback UDP sockets.
void BM_ReferenceUdpRequestAnswer(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    sockaddr_in a{}, b{};
    const int fa = udp_socket(&a), fb = udp_socket(&b);
    std::string msg(size, 'Z');
    char buf[2048];
    for (auto _ : state) {
        sendto(fa, msg.data(), msg.size(), 0, reinterpret_cast<sockaddr*>(&b), sizeof b);
        const ssize_t n = recv(fb, buf, sizeof buf, 0);
        sendto(fb, buf, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
        benchmark::DoNotOptimize(recv(fa, buf, sizeof buf, 0));
    }
    close(fa);
    close(fb);
    state.counters["round trips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferenceUdpRequestAnswer)->Arg(24)->Arg(467)->Arg(527);

}  // namespace

BENCHMARK_MAIN();
