// Hot paths of the server link, each next to a reference measured in the same run:
//   CRC-32 of a 256 MiB file (and of a 64 MiB buffer, also through the table path alone) ours
//   vs zlib's crc32;
//   download of a 64 MiB file from the stand-in server over loopback, ack timer on and off;
//   the same file as client software (product manifest MG) and its upload with the CRC check
//   (MP), next to the configuration-file download above;
//   parsing 100,000 session records into the session list.

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/replies.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/software.h"
#include "common/wire/binaryfile.h"
#include "common/wire/crc32.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

namespace {

// QCoreApplication keeps references to argc and argv, hence the statics. The transfer benchmarks
// call this before they start a process or open a connection; the checksum and parsing ones do
// without it.
QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "serverlink_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

// The fixed seed gives the same bytes on every run, so checksums and timings can be compared
// between runs. The buffer starts uninitialized and is filled in whole 4-byte words, so n must be
// a multiple of 4.
QByteArray randomBytes(qint64 n)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(1234);
    gen.fillRange(reinterpret_cast<quint32*>(b.data()), n / 4);
    return b;
}

// One 256 MiB file in /tmp for the whole run.
const QString& bigFile()
{
    // The directory is declared before the path because the path is made inside it. Being static,
    // it lasts until the program ends, and its destructor then removes the file.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qvcrcbench-XXXXXX"));
    static QString path = [] {
        const QString p = dir.filePath(QStringLiteral("crc256.bin"));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        // One 16 MiB block is written 16 times, which gives 256 MiB on disk with only 16 MiB held
        // in memory.
        const QByteArray block = randomBytes(16 << 20);
        for (int i = 0; i < 16; ++i)
            f.write(block);
        return p;
    }();
    return path;
}

// Has to equal what bigFile writes, 16 x 16 MiB = 268,435,456 bytes, because the throughput of
// both file benchmarks is worked out from it.
constexpr qint64 kBigSize = qint64(256) << 20;

void BM_Crc32File_Ours(benchmark::State& state)
{
    const QString path = bigFile();
    const qv::wire::clsCRC32 crc;
    quint32 value = 0;
    for (auto _ : state) {
        // The file is opened afresh on each pass so that every checksum starts at its first byte.
        qv::wire::clsBinaryFile f;
        f.setFile(path);
        value = crc.GetFileCrc32(f);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * kBigSize);
    // Both file benchmarks publish their result under the same counter name, so the report shows
    // at once whether the two checksums of the one file agree.
    state.counters["crc"] = value;
}

void BM_Crc32File_Zlib(benchmark::State& state)
{
    const QString path = bigFile();
    std::vector<char> buffer(8192);
    uLong value = 0;
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        // With a null buffer, zlib's crc32 returns the starting value; the loop then carries the
        // running value from one 8,192-byte piece to the next until read gives 0, or -1 on an
        // error.
        value = crc32(0L, Z_NULL, 0);
        for (qint64 n; (n = f.read(buffer.data(), qint64(buffer.size()))) > 0;)
            value = crc32(value, reinterpret_cast<const Bytef*>(buffer.data()), uInt(n));
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * kBigSize);
    state.counters["crc"] = double(value);
}

const QByteArray& memoryBlock()
{
    // Shared by the three memory benchmarks. Each fetches it before its timed loop, so making the
    // 64 MiB is not measured.
    static const QByteArray b = randomBytes(64 << 20);
    return b;
}

void BM_Crc32Memory_Ours(benchmark::State& state)
{
    const QByteArray& b = memoryBlock();
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::wire::clsCRC32::compute(b));
    state.SetBytesProcessed(state.iterations() * b.size());
}

void BM_Crc32Memory_Portable(benchmark::State& state)
{
    const QByteArray& b = memoryBlock();
    // This calls the table path directly with the starting value and an explicit length. Its
    // result is used for timing alone and is not compared with the others.
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::wire::clsCRC32::updatePortable(qv::wire::clsCRC32::kInitial, b.constData(), size_t(b.size())));
    state.SetBytesProcessed(state.iterations() * b.size());
}

void BM_Crc32Memory_Zlib(benchmark::State& state)
{
    const QByteArray& b = memoryBlock();
    // zlib takes the length as a uInt; 64 MiB is 67,108,864 and fits.
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, reinterpret_cast<const Bytef*>(b.constData()), uInt(b.size())));
    state.SetBytesProcessed(state.iterations() * b.size());
}

// Download of 64 MiB through the transfer channel from a stand-in server on loopback.
void BM_Download64MiB(benchmark::State& state)
{
    app();
    using namespace qv::admin;
    QTemporaryDir dir;
    const qint64 size = qint64(64) << 20;
    {
        // The inner block closes the file, and so writes out its buffered bytes, before the server
        // process is started on the directory.
        QFile f(dir.filePath(QStringLiteral("big.bin")));
        f.open(QIODevice::WriteOnly);
        f.write(randomBytes(size));
    }
    QProcess sim;
    sim.start(QStringLiteral(QV_BIN_DIR "/simserver"),
              {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dir.path(),
               QStringLiteral("--build"), QStringLiteral("210")});
    QByteArray out;
    QDeadlineTimer deadline(5000);
    while (!out.contains('\n') && !deadline.hasExpired() && sim.waitForReadyRead(100))
        out += sim.readAllStandardOutput();
    // The port is whatever follows the last colon: output ending in ":40123" gives 40123. Empty
    // output, or text that is not a number, converts to 0, which the next test treats as a failed
    // start.
    const quint16 port = quint16(out.mid(out.lastIndexOf(':') + 1).trimmed().toUInt());
    if (port == 0) {
        state.SkipWithError("simserver did not start");
        return;
    }
    // Link settings are global and would carry over from an earlier benchmark. Both resets come
    // before the assignments below, so they cannot undo them.
    resetGlobals();
    resetLinkState();
    // Argument 0 runs with the ack timer off and argument 1 with it on.
    ackTimerEnabled = state.range(0) != 0;
    ackTimerDelay = 100;
    transTimeout = QStringLiteral("10");
    clsServer server;
    server.serverIP = QStringLiteral("127.0.0.1");
    server.serverPort = QString::number(port);
    server.serverBuild = 210;
    ServerLink link;
    for (auto _ : state) {
        QFile target(dir.filePath(QStringLiteral("received.bin")));
        // Truncating empties the file left by the previous pass, so the size check below counts
        // only bytes received in this one.
        target.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (link.DownloadServerFile(server, QStringLiteral("big.bin"), target) != DownloadResult::Done
            || target.size() != size) {
            state.SkipWithError("download failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * size);
    // The server is stopped while its data directory still exists. dir is declared before sim and
    // so is removed after the process object is gone.
    sim.terminate();
    sim.waitForFinished(3000);
}

// A stand-in server on a free loopback port over dataDir; 0 when it did not start.
quint16 startSim(QProcess& sim, const QString& dataDir)
{
    // The process object belongs to the caller, which must keep it alive during the transfers and
    // end it afterwards.
    sim.start(QStringLiteral(QV_BIN_DIR "/simserver"),
              {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataDir,
               QStringLiteral("--build"), QStringLiteral("210")});
    QByteArray out;
    QDeadlineTimer deadline(5000);
    while (!out.contains('\n') && !deadline.hasExpired() && sim.waitForReadyRead(100))
        out += sim.readAllStandardOutput();
    // Yields 0 for empty or non-numeric output, so callers need test only for that value.
    return quint16(out.mid(out.lastIndexOf(':') + 1).trimmed().toUInt());
}

// 64 MiB of client software to and from deploy\files, as the configuration export and import
// move them.
void BM_ProductTransfer64MiB(benchmark::State& state)
{
    app();
    using namespace qv::admin;
    // Argument 0 measures the download and argument 1 the upload.
    const bool upload = state.range(0) != 0;
    QTemporaryDir dir;
    const qint64 size = qint64(64) << 20;
    // Needed in both directions: the download's source file is created in this directory, and the
    // upload's result is looked for there.
    QDir(dir.path()).mkpath(QStringLiteral("deploy/files"));
    const QString local = dir.filePath(QStringLiteral("local.bin"));
    {
        // The test data goes to the sending side: local.bin for an upload, the server's
        // deploy/files/big.bin for a download.
        QFile f(upload ? local : dir.filePath(QStringLiteral("deploy/files/big.bin")));
        f.open(QIODevice::WriteOnly);
        f.write(randomBytes(size));
    }
    QProcess sim;
    const quint16 port = startSim(sim, dir.path());
    if (port == 0) {
        state.SkipWithError("simserver did not start");
        return;
    }
    resetGlobals();
    resetLinkState();
    transTimeout = QStringLiteral("10");
    clsServer server;
    server.serverIP = QStringLiteral("127.0.0.1");
    server.serverPort = QString::number(port);
    server.serverBuild = 210;
    ServerLink link;
    // The server is given the name with backslashes, while the file checks in this function reach
    // the same file under dir with forward slashes.
    const QString name = QStringLiteral("deploy\\files\\big.bin");
    for (auto _ : state) {
        const bool ok = upload ? Software_Product_Upload(link, server, local, name, QStringLiteral("Import Configuration"))
                               : Software_Product_Download(link, server, local, name);
        // The size is checked at the receiving end, the opposite one from where the data was
        // written above.
        if (!ok || QFileInfo(upload ? dir.filePath(QStringLiteral("deploy/files/big.bin")) : local).size() != size) {
            state.SkipWithError("transfer failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * size);
    sim.terminate();
    sim.waitForFinished(3000);
}

void BM_ParseSessionRecords(benchmark::State& state)
{
    using namespace qv::admin;
    const int count = int(state.range(0));
    QStringList records;
    records.reserve(count);
    // A record is 325 characters long, a 6-character prefix and 319 blanks. Each replacement below
    // puts in exactly as many characters as it takes out, so the fixed positions of the later
    // fields do not shift.
    QString base = QStringLiteral("A9~14~") + QString(319, QLatin1Char(' '));
    base.replace(12, 10, QStringLiteral("RF-GUN-07 "));
    base.replace(128, 2, QStringLiteral("C8"));
    base.replace(220, 7, QStringLiteral("TE-5250"));
    for (int i = 0; i < count; ++i) {
        QString r = base;
        // The number fills five places from position 6, so record 42 carries 00042. The modulo
        // keeps it to five digits; up to 100,000 records each have a number of their own, and
        // beyond that they would repeat.
        r.replace(6, 5, QStringLiteral("%1").arg(i % 100000, 5, 10, QLatin1Char('0')));
        records << r;
    }
    for (auto _ : state) {
        // A new list on each pass keeps records from piling up, and freeing it is part of the
        // measured time.
        colConnections sessions;
        for (const QString& r : records)
            AddSessionRecord(sessions, r);
        benchmark::DoNotOptimize(sessions.Count());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Reference: the same number of entries and field strings built without any parsing, i.e. the
// allocation floor of a session list of this size.
void BM_SessionRecordsAllocationFloor(benchmark::State& state)
{
    using namespace qv::admin;
    const int count = int(state.range(0));
    const QString filler(10, QLatin1Char('x'));
    for (auto _ : state) {
        colConnections sessions;
        for (int i = 0; i < count; ++i) {
            auto c = std::make_shared<clsConnection>();
            QString* fields[] = {&c->deviceName, &c->IPAddress, &c->sessionStarted, &c->lastActivity,
                                 &c->deviceType, &c->clientVersion, &c->clientStatus, &c->macAddress,
                                 &c->deviceHeight, &c->deviceWidth, &c->isMonitored, &c->userID,
                                 &c->isActive, &c->deviceGroup, &c->deviceCRC, &c->sessionStatus,
                                 &c->logFileSuffix, &c->hostIPAddress, &c->publicIPAddress,
                                 &c->hostPort, &c->clientPort, &c->clientUID};
            // Building the string from pointer and length copies the characters, so every field
            // has its own allocation. Assigning filler itself would only share one buffer, and the
            // floor would come out far too low.
            for (QString* f : fields)
                *f = QString(filler.constData(), filler.size());
            c->sessionID = QString::number(i);
            sessions.AddEntry(c, c->sessionID);
        }
        benchmark::DoNotOptimize(sessions.Count());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

// The pass count is fixed at 3 for the file runs, so each reads 768 MiB in all instead of
// repeating until the library's minimum time is reached.
BENCHMARK(BM_Crc32File_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Crc32File_Zlib)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Crc32Memory_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32Memory_Portable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32Memory_Zlib)->Unit(benchmark::kMillisecond);
// Two passes for each argument move 128 MiB per setting, with the server started once for both.
BENCHMARK(BM_Download64MiB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ProductTransfer64MiB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
// 100,000 is also the largest count for which the five-digit numbers in the records stay distinct.
BENCHMARK(BM_ParseSessionRecords)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionRecordsAllocationFloor)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
