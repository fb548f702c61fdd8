// Runs the whole handler-log analysis on one file as the programs do (load, analyse, write the
// report beside it) and prints its throughput and the process's peak memory:
// analyze_file <log> [admin|logsift]
#include "common/loganalysis/handlerlog.h"

#include <QFileInfo>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <log> [admin|logsift]\n", argv[0]);
        return 2;
    }
    namespace la = qv::loganalysis;
    la::AnalysisOptions options;
    // Any other second argument is accepted silently and leaves the default form in place.
    if (argc > 2 && std::strcmp(argv[2], "logsift") == 0)
        options.form = la::Form::Analyzer;
    const QString path = QString::fromLocal8Bit(argv[1]);
    unsigned long callbacks = 0;
    // The clock spans the whole call, file reading and report writing included; the callback
    // merely counts, to add as little as possible.
    const auto start = std::chrono::steady_clock::now();
    const la::RunResult run = la::analyzeFile(path, options, [&](la::Phase, std::int64_t, std::int64_t) {
        ++callbacks;
        return true;
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Exit code 1 means an analysis that did not complete, 2 a missing argument.
    if (run.status != la::Status::Completed) {
        std::fprintf(stderr, "analysis did not complete (status %d)\n", static_cast<int>(run.status));
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // File sizes are read after the clock has stopped. Shifting by 20 turns bytes into MiB.
    const double logMiB = static_cast<double>(QFileInfo(path).size()) / (1 << 20);
    const double reportMiB = static_cast<double>(QFileInfo(run.reportPath).size()) / (1 << 20);
    // Linux reports ru_maxrss in KiB, hence the division by 1024. It is the peak of the whole
    // process, not of the analysis alone.
    std::printf("analysis: %.1f MiB log, %lld lines, %.1f MiB report in %.2f s = %.0f MiB/s of log; "
                "progress callbacks %lu; peak RSS %.0f MiB\n",
                logMiB, static_cast<long long>(run.linesAnalysed), reportMiB, seconds, logMiB / seconds, callbacks,
                usage.ru_maxrss / 1024.0);
    return 0;
}
