// In-memory throughput of the handler-log analysis next to a plain line count (memchr over the
// same text, the floor any line-by-line pass has to pay).
#include "bench/loganalysis/genlog.h"
#include "common/loganalysis/handlerlog.h"
#include "common/loganalysis/screenrender.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

const std::string& sampleLog()
{
    // Built on first use and then shared, so the line count and both forms of the analysis work on
    // the same 8 MiB of text.
    static const std::string log = [] {
        std::string s;
        qv::bench::HandlerLogGenerator().fill(s, 8 << 20);
        return s;
    }();
    return log;
}

// Counts the report bytes and discards them, so no disk writing enters the measured time.
class NullSink : public qv::loganalysis::ReportSink {
public:
    std::size_t bytes = 0;
    void write(std::string_view chunk) override { bytes += chunk.size(); }
};

void BM_CountLines_Reference(benchmark::State& state)
{
    const std::string& log = sampleLog();
    for (auto _ : state) {
        std::size_t lines = 0;
        // Each memchr starts just behind the newline found last. A null result ends the loop, also
        // when nothing is left to search.
        for (const char* p = log.data(), *e = p + log.size(); (p = static_cast<const char*>(std::memchr(p, '\n', e - p))); ++p)
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_CountLines_Reference);

void BM_AnalyzeText(benchmark::State& state)
{
    const std::string& log = sampleLog();
    qv::loganalysis::AnalysisOptions options;
    options.form = state.range(0) ? qv::loganalysis::Form::Analyzer : qv::loganalysis::Form::Administrator;
    std::size_t report = 0;
    for (auto _ : state) {
        // Every iteration analyses a fresh copy of the log, made while the clock is paused so that
        // the copying is not measured.
        state.PauseTiming();
        std::string text = log;
        NullSink sink;
        state.ResumeTiming();
        qv::loganalysis::analyzeText(text, options, sink);
        report = sink.bytes;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
    state.counters["report_per_log_byte"] = static_cast<double>(report) / static_cast<double>(log.size());
}
// Argument 0 runs the Administrator form, 1 the Analyzer form.
BENCHMARK(BM_AnalyzeText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FormatScreen25x80(benchmark::State& state)
{
    std::string image(25 * 80, ' ');
    // The literal is split after \xFA because a hex escape takes in all hex digits that follow,
    // and "abcd" would become part of it.
    const std::string data = "PALLET\xFE\x05QTY 00042 \xFA" "abcd\xFC LOCATION A-17-03";
    std::string out, scratch;
    for (auto _ : state) {
        // Clearing keeps the string's capacity, so later rounds measure formatting rather than
        // allocation.
        out.clear();
        qv::loganalysis::appendFormatScreen(out, image, data, 25, 80, 3, 10, scratch);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FormatScreen25x80);

}  // namespace

BENCHMARK_MAIN();
