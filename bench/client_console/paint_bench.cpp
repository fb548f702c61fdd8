// Host screen painting: a full 25 x 80 screen of mixed attributes from one service-14 run into
// the page model, and from there onto a terminal (a pseudo-terminal drained by a thread).
// References in the same run: the bare writers without order bytes, and the same screen written
// to the pseudo-terminal as plain ANSI text by hand.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "console.h"
#include "console_term.h"
#include "hostpaint.h"
#include "hostscreen.h"

namespace {

void paint(const std::string& run) {
    console().set_cursor(0, 0);
    paint_host_text(console(), reinterpret_cast<const uint8_t*>(run.data()), run.size());
}

void BM_PaintIntoPageModel(benchmark::State& state) {
    console() = Console();
    const std::string runs[2] = {host_screen(0), host_screen(1)};
    int i = 0;
    for (auto _ : state) {
        paint(runs[i ^= 1]);
        benchmark::DoNotOptimize(console().page(0).cells.data());
    }
    state.counters["screens/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PaintIntoPageModel);

// Reference: the same 2000 cells through the writer alone, one row per call, no order bytes.
void BM_ReferenceBareWriter(benchmark::State& state) {
    console() = Console();
    const std::string line(80, 'x');
    for (auto _ : state) {
        for (int r = 0; r < 25; ++r) console().write_at(r, 0, line.size(), line.c_str(), 0xFB1E);
        benchmark::DoNotOptimize(console().page(0).cells.data());
    }
    state.counters["screens/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferenceBareWriter);

// A pseudo-terminal whose output a thread throws away, like a terminal that keeps up.
struct Pty {
    int master = -1, slave = -1;
    std::FILE* out = nullptr;
    std::FILE* in = nullptr;
    std::atomic<bool> run{true};
    std::thread drain;
    bool open() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
        slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
        if (slave < 0) return false;
        out = fdopen(dup(slave), "w");
        in = fdopen(dup(slave), "r");
        drain = std::thread([this] {
            char buf[65536];
            pollfd p{master, POLLIN, 0};
            while (run) {
                if (::poll(&p, 1, 50) > 0 && ::read(master, buf, sizeof buf) <= 0) break;
            }
        });
        return out && in;
    }
    ~Pty() {
        run = false;
        if (drain.joinable()) drain.join();
        if (out) std::fclose(out);
        if (in) std::fclose(in);
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
};

void BM_PaintAndRenderToTerminal(benchmark::State& state) {
    Pty pty;
    if (!pty.open()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    ::setenv("LINES", "25", 1);
    ::setenv("COLUMNS", "80", 1);
    TermScreen term;
    if (!term.start(pty.out, pty.in, "xterm-256color")) {
        state.SkipWithError("terminal start failed");
        return;
    }
    console() = Console();
    const std::string runs[2] = {host_screen(0), host_screen(1)};
    int i = 0;
    for (auto _ : state) {
        paint(runs[i ^= 1]);
        term.render(console());
    }
    term.stop();
    state.counters["screens/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PaintAndRenderToTerminal);

// Reference: the painted page written to the same pseudo-terminal as ANSI text by hand, one
// colour change per attribute run, no screen comparison.
void BM_ReferenceHandWrittenAnsi(benchmark::State& state) {
    Pty pty;
    if (!pty.open()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    console() = Console();
    const std::string runs[2] = {host_screen(0), host_screen(1)};
    int i = 0;
    std::string buf;
    for (auto _ : state) {
        paint(runs[i ^= 1]);
        const Page& p = console().page(0);
        buf.assign("\x1b[H");
        uint16_t last = 0xFFFF;
        for (int r = 0; r < p.rows; ++r) {
            for (int c = 0; c < p.cols; ++c) {
                const Cell& cell = p.at(r, c);
                if (cell.attr != last) {
                    char sgr[32];
                    std::snprintf(sgr, sizeof sgr, "\x1b[38;5;%d;48;5;%dm",
                                  console_to_curses_colour(cell.attr & 15),
                                  console_to_curses_colour(cell.attr >> 4));
                    buf += sgr;
                    last = cell.attr;
                }
                const uint16_t u = cell.ch;
                if (u < 0x80) {
                    buf += static_cast<char>(u);
                } else {
                    buf += static_cast<char>(0xE0 | (u >> 12));
                    buf += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                    buf += static_cast<char>(0x80 | (u & 0x3F));
                }
            }
        }
        std::fwrite(buf.data(), 1, buf.size(), pty.out);
        std::fflush(pty.out);
    }
    state.counters["screens/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferenceHandWrittenAnsi);

}  // namespace

BENCHMARK_MAIN();
