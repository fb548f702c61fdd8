// Packing a configuration export: a 5 MiB hosts.xml and 64 MiB of client-software files into one
// archive at level 9 (ZipIt), next to zlib's compress2 at level 9 over the same bytes in memory.

#include "platform/zip/zip.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

namespace {

// Holds the same data twice, as files on disk for ZipIt and as byte arrays for compress2, with
// files and contents in the same order. The inputs are built once, on first use and outside the
// timed loops. Both benchmarks report their speed against the same total and their output size
// under the same counter name, so speed and compression can be compared directly.
struct Inputs {
    QTemporaryDir dir;
    QStringList files;
    std::vector<QByteArray> contents;
    qint64 total = 0;
};

// XML text repeats a lot; client software is mostly binary with some structure.
const Inputs& inputs()
{
    static Inputs in = [] {
        Inputs i;
        QByteArray hosts = "<?xml version=\"1.0\"?>\n<hosts>\n";
        for (int n = 0; hosts.size() < (5 << 20); ++n)
            hosts += "  <host name=\"host" + QByteArray::number(n) + "\" address=\"10.0." + QByteArray::number(n % 250)
                     + ".1\" port=\"23\" emulation=\"VT220\"/>\n";
        hosts += "</hosts>\n";
        // The fixed seed produces the same bytes in each run, which keeps the archive sizes
        // comparable.
        QRandomGenerator gen(99);
        QByteArray binary(16 << 20, Qt::Uninitialized);
        // Of each 64 bytes the first 48 are random and the last 16 follow a repeating pattern: k =
        // 48 gives 6, k = 49 gives 0.
        for (qsizetype k = 0; k < binary.size(); ++k)
            binary[k] = char((k % 64) < 48 ? gen.bounded(256) : k % 7);
        const auto add = [&i](const QString& name, const QByteArray& data) {
            QFile f(i.dir.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(data);
            i.files << f.fileName();
            i.contents.push_back(data);
            i.total += data.size();
        };
        add(QStringLiteral("hosts.xml"), hosts);
        for (int n = 0; n < 4; ++n)
            add(QStringLiteral("FILE-package%1.bin").arg(n), binary);
        return i;
    }();
    return in;
}

void BM_ZipIt(benchmark::State& state)
{
    const Inputs& in = inputs();
    const QString archive = in.dir.filePath(QStringLiteral("export.qvc"));
    for (auto _ : state) {
        if (qv::zip::ZipIt(in.files, archive, 9, false) != 0) {
            state.SkipWithError("ZipIt failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * in.total);
    state.counters["archive_MiB"] = double(QFile(archive).size()) / (1 << 20);
}

void BM_Compress2(benchmark::State& state)
{
    const Inputs& in = inputs();
    qint64 packed = 0;
    for (auto _ : state) {
        // Reset per iteration, so the counter shows the size of one pass.
        packed = 0;
        for (const QByteArray& data : in.contents) {
            // length goes in as the buffer's capacity, the worst case for this input, and
            // compress2 replaces it with the packed size.
            uLongf length = compressBound(uLong(data.size()));
            std::vector<Bytef> out(length);
            compress2(out.data(), &length, reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), 9);
            packed += qint64(length);
        }
        benchmark::DoNotOptimize(packed);
    }
    state.SetBytesProcessed(state.iterations() * in.total);
    state.counters["archive_MiB"] = double(packed) / (1 << 20);
}

} // namespace

BENCHMARK(BM_ZipIt)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Compress2)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
