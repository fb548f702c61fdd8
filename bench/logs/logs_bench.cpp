// Opening a large log (LOG_MIB, 200 MiB by default) in the log viewer, which loads only its tail,
// and in the file editor, which reads all of it and shows its first page, each next to reading the
// same bytes with a plain file read in the same run. Memory: the peak resident size of a run of
// one benchmark alone against its reference alone (--benchmark_filter=Viewer against =ReadTail,
// =Editor against =ReadWhole), e.g. with /usr/bin/time -f %M.

#include "admin/logs/logtext.h"
#include "admin/logs/ui/frmlogging.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using qv::admin::FrmLogging;

struct LogFile {
    QTemporaryDir dir;
    QString name = QStringLiteral("QuorvantisManager.log");
    QString path() const { return dir.filePath(name); }
    qint64 size = 0;
    LogFile()
    {
        const qint64 mib = qEnvironmentVariableIsSet("LOG_MIB") ? qEnvironmentVariableIntValue("LOG_MIB") : 200;
        QFile f(path());
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        QByteArray chunk;
        for (int i = 0; chunk.size() < (1 << 20); ++i)
            chunk += "2026-12-17 08:00:00,001 INFO  Session " + QByteArray::number(10000 + i % 90000)
                     + " sent 42 bytes to the host\r\n";
        chunk.truncate(1 << 20);
        for (qint64 i = 0; i < mib; ++i)
            f.write(chunk);
        size = f.size();
    }
};

LogFile& logFile()
{
    static LogFile f;
    return f;
}

void ReadTailBytes(benchmark::State& state)
{
    for (auto _ : state) {
        QFile f(logFile().path());
        f.open(QIODevice::ReadOnly);
        f.seek(f.size() - qv::admin::kViewerTail - 1);
        benchmark::DoNotOptimize(f.read(qv::admin::kViewerTail + 1));
    }
}
BENCHMARK(ReadTailBytes)->Unit(benchmark::kMillisecond);

void ViewerOpensTheTail(benchmark::State& state)
{
    const QString folder = logFile().dir.path() + QLatin1Char('/');
    for (auto _ : state) {
        FrmLogging v;
        v.localPath = folder;
        v.fileName = logFile().name;
        v.RefreshLog();
        benchmark::DoNotOptimize(v.tLog->document());
    }
    state.counters["file_mib"] = double(logFile().size >> 20);
}
BENCHMARK(ViewerOpensTheTail)->Unit(benchmark::kMillisecond);

void ReadWholeFile(benchmark::State& state)
{
    for (auto _ : state) {
        QFile f(logFile().path());
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll());
    }
    state.SetBytesProcessed(state.iterations() * logFile().size);
}
BENCHMARK(ReadWholeFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void EditorOpensTheWholeFile(benchmark::State& state)
{
    const QString folder = logFile().dir.path() + QLatin1Char('/');
    for (auto _ : state) {
        FrmLogging e;
        e.localPath = folder;
        e.fileName = logFile().name;
        e.setEditorMode(true);
        e.RefreshLog();
        benchmark::DoNotOptimize(e.tLog->document());
    }
    state.SetBytesProcessed(state.iterations() * logFile().size);
}
BENCHMARK(EditorOpensTheWholeFile)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    logFile();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
