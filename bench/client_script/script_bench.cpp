// The script interpreter's instructions per second on a counting loop, next to the same loop
// compiled as C++.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "ccx.h"
#include "ccxasm.h"
#include "nullhost.h"

namespace {

constexpr int32_t kCount = 100000;
// Per pass: load i, push, load 1, add, store i, push, load count, compare, jump if not 0 (9).
constexpr int64_t kPerPass = 9;

void BM_InterpreterCountingLoop(benchmark::State& state) {
    CcxAsm a;
    a.function();
    const int i = a.variable(0);
    const std::size_t top = a.here();
    a.op(7, i).op(11).op(4, 1).op(12).op(10, i).op(11).op(4, kCount).op(27);
    a.jump_to(22, top);
    a.op(36);
    char dir[] = "/tmp/kvrbench_XXXXXX";
    const std::string path = std::string(mkdtemp(dir)) + "/loop.ccx";
    a.save(path);
    NullCcxHost host;
    int64_t ops = 0;
    for (auto _ : state) {
        CcxMachine m(host);
        m.start_process(path);
        while (m.execute()) ++ops;
    }
    unlink(path.c_str());
    rmdir(dir);
    state.counters["ops/s"] = benchmark::Counter(static_cast<double>(ops), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InterpreterCountingLoop)->Unit(benchmark::kMillisecond);

void BM_ReferenceCountingLoopInCpp(benchmark::State& state) {
    int64_t ops = 0;
    for (auto _ : state) {
        volatile int32_t i = 0;
        while (i < kCount) i = i + 1;
        ops += kPerPass * kCount;
    }
    state.counters["ops/s"] = benchmark::Counter(static_cast<double>(ops), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferenceCountingLoopInCpp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
