// Each figure next to a reference measured in the same run:
//   a 16 MiB file sent to a session's device and fetched back through the stand-in server vs. a
//   bare loopback TCP copy of the same bytes in this process;
//   a 50 MiB deployment package extracted (entry check, fresh folder, move into place) vs.
//   libzip reading the same archive's entries into files.

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/deployment/package.h"
#include "admin/deployment/reliable.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "platform/ui/prompt.h"
#include "platform/zip/zip.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zip.h>

namespace {

using namespace qv::admin;

constexpr qint64 kTransferBytes = qint64(16) << 20;
constexpr qint64 kPackageBytes = qint64(50) << 20;

// Creates the application object on the first call and returns the same one afterwards.
// QCoreApplication keeps references to argc and argv, so both are static and live as long as it
// does.
QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "deployment_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

// The fixed seed gives the same bytes on every run, and random bytes hardly compress, so a zip of
// them stays about as large. The buffer starts uninitialised and is filled in whole 32-bit words:
// 16 MiB takes 4,194,304 of them. The size must be a multiple of 4, or the last bytes stay unset.
QByteArray noise(qint64 size)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(7);
    gen.fillRange(reinterpret_cast<quint32*>(b.data()), size / 4);
    return b;
}

struct Sim {
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;
    Sim()
    {
        // The session list is written and closed before the start, so the server finds it complete
        // in its data folder.
        QFile s(dir.filePath(QStringLiteral("sessions.xml")));
        s.open(QIODevice::WriteOnly);
        s.write("<sessions><session sessionID=\"00007\" IPAddress=\"10.1.1.7\" deviceType=\"CK3X\" "
                "clientStatus=\"Awake\" macAddress=\"0017A4000007\"/></sessions>");
        s.close();
        process.start(QStringLiteral(QV_BIN_DIR "/simserver"),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dir.path(),
                       QStringLiteral("--build"), QStringLiteral("210")});
        QByteArray out;
        // Collects output in steps of up to 100 ms until a full line has arrived, and gives up
        // after 5 seconds. One read may hold only part of the line, so the pieces are joined.
        QDeadlineTimer deadline(5000);
        while (!out.contains('\n') && !deadline.hasExpired()) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
        }
        // The port is whatever follows the last colon: a line ending in ":40123" gives 40123. Text
        // that is not a number gives 0.
        port = quint16(out.mid(out.lastIndexOf(':') + 1).trimmed().toUInt());
    }
    ~Sim()
    {
        process.terminate();
        process.waitForFinished(3000);
    }
};

Sim& sim()
{
    static Sim s;
    return s;
}

// Shared state of both transfer benchmarks, built once. app() and sim() finish their own static
// objects while this constructor runs, so at exit the fixture is destroyed first, then the server
// process and the application last. The members follow the same rule: the link goes before the
// server list it was used with.
struct Fixture {
    QTemporaryDir local;
    std::unique_ptr<colServers> servers = std::make_unique<colServers>();
    std::shared_ptr<clsServer> server;
    std::unique_ptr<ServerLink> link;
    QString file;
    qv::ui::ScopedScriptedPrompter prompts;
    Fixture()
    {
        app();
        transTimeout = QStringLiteral("20");
        server = servers->Add(QStringLiteral("Sim"), QStringLiteral("127.0.0.1"), QString::number(sim().port), 210, {}, {},
                              {}, {}, {}, 0, false, {}, {}, {}, 0, false, false,
                              serverKey(QStringLiteral("127.0.0.1"), QString::number(sim().port)));
        link = std::make_unique<ServerLink>();
        file = local.filePath(QStringLiteral("big.bin"));
        // The file object is local to the constructor, so its destructor has flushed and closed
        // the 16 MiB before a benchmark sends them.
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(noise(kTransferBytes));
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Each pass sends the same file under the same name to session 7. The first call of fixture()
// starts the server and writes the file, and this happens before the loop, outside the timing.
void BM_SendToDevice16MiB(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        if (Reliable_SendFileTo(*f.link, *f.server, QStringLiteral("7"), f.file, QStringLiteral("big.bin"))
            != ReliableEnd::Complete)
            state.SkipWithError("send failed");
    }
    state.SetBytesProcessed(state.iterations() * kTransferBytes);
}
// Wall-clock time is used because part of the work happens in the server process, which this
// process's CPU time would leave out.
BENCHMARK(BM_SendToDevice16MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FetchFromDevice16MiB(benchmark::State& state)
{
    Fixture& f = fixture();
    // Puts the file where the server keeps the device's files: session 7 has the five-digit folder
    // 00007. QFile::copy does not overwrite, so if the function runs again the copy already there,
    // with the same bytes, is kept.
    QDir().mkpath(sim().dir.filePath(QStringLiteral("devices/00007")));
    QFile::copy(f.file, sim().dir.filePath(QStringLiteral("devices/00007/back.bin")));
    const QString target = f.local.filePath(QStringLiteral("back.bin"));
    for (auto _ : state) {
        if (Reliable_ReceiveFileFrom(*f.link, *f.server, QStringLiteral("7"), target, QStringLiteral("back.bin"))
            != ReliableEnd::Complete)
            state.SkipWithError("fetch failed");
    }
    state.SetBytesProcessed(state.iterations() * kTransferBytes);
}
BENCHMARK(BM_FetchFromDevice16MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The reference: the same bytes over one loopback TCP connection inside this process's event loop.
void BM_LoopbackTcpCopy16MiB(benchmark::State& state)
{
    app();
    const QByteArray data = noise(kTransferBytes);
    for (auto _ : state) {
        // Both ends live in one thread, so the waits are called by hand in turn: the listener
        // takes the connection, then the sender completes its side. The receiver is a child of the
        // listener and is freed with it at the end of the pass.
        QTcpServer listener;
        listener.listen(QHostAddress::LocalHost, 0);
        QTcpSocket sender;
        sender.connectToHost(QHostAddress::LocalHost, listener.serverPort());
        listener.waitForNewConnection(5000);
        QTcpSocket* receiver = listener.nextPendingConnection();
        sender.waitForConnected(5000);
        qint64 received = 0;
        qint64 sent = 0;
        while (received < data.size()) {
            // Data is queued in pieces of 64 KiB, 256 for the 16 MiB, and only while less than 1
            // MiB waits in the sender. Without this limit the whole file would be copied into the
            // socket's buffer at once.
            if (sent < data.size() && sender.bytesToWrite() < (qint64(1) << 20)) {
                const qint64 n = qMin<qint64>(65536, data.size() - sent);
                sender.write(data.constData() + sent, n);
                sent += n;
            }
            // A timeout of 0 writes what the socket accepts and returns at once. The receiver is
            // emptied by this same thread, so a long wait here would hold up the reading that
            // makes room.
            sender.waitForBytesWritten(0);
            if (receiver->waitForReadyRead(1))
                received += receiver->readAll().size();
        }
        benchmark::DoNotOptimize(received);
    }
    state.SetBytesProcessed(state.iterations() * kTransferBytes);
}
BENCHMARK(BM_LoopbackTcpCopy16MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Builds the archive once for both extraction benchmarks. Its payload is random bytes under the
// name deploy.zip, not a nested archive, and both source files are closed before ZipIt reads them.
struct Package {
    QTemporaryDir dir;
    QString path;
    Package()
    {
        const QString zipFile = dir.filePath(QStringLiteral("deploy.zip"));
        const QString xmlFile = dir.filePath(QStringLiteral("deploy.xml"));
        QFile z(zipFile);
        z.open(QIODevice::WriteOnly);
        z.write(noise(kPackageBytes));
        z.close();
        QFile x(xmlFile);
        x.open(QIODevice::WriteOnly);
        x.write("<descriptors max_transfers=\"1\"><descriptor name=\"Bench\"/></descriptors>");
        x.close();
        path = dir.filePath(QStringLiteral("bench.sdp"));
        qv::zip::ZipIt({zipFile, xmlFile}, path, 1, false);
    }
};

Package& package()
{
    static Package p;
    return p;
}

void BM_ExtractPackage50MiB(benchmark::State& state)
{
    app();
    QTemporaryDir data;
    // dataPath is a global, set here to a temporary folder so that the extraction works away from
    // real data.
    dataPath = data.path();
    qv::ui::ScopedScriptedPrompter prompts;
    const QString archive = package().path;
    for (auto _ : state) {
        // One pass is both calls together. The second runs only if the first succeeded, and a
        // failure of either marks the benchmark as failed.
        if (!Deploy_Unzip(archive, true) || !Deploy_Unzip(archive, false))
            state.SkipWithError("extraction failed");
    }
    // Counts the 50 MiB payload only; the small descriptor file is left out, here and in the
    // reference.
    state.SetBytesProcessed(state.iterations() * kPackageBytes);
}
BENCHMARK(BM_ExtractPackage50MiB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The reference: libzip alone, every entry read into a file of the same folder.
void BM_LibzipBareExtraction50MiB(benchmark::State& state)
{
    QTemporaryDir out;
    const QByteArray archive = QFile::encodeName(package().path);
    for (auto _ : state) {
        int error = 0;
        zip_t* z = zip_open(archive.constData(), ZIP_RDONLY, &error);
        const zip_int64_t count = zip_get_num_entries(z, 0);
        // Each entry goes to a file of its own name. The folder is reused between passes, and
        // opening with WriteOnly truncates the earlier copy, so the files do not grow.
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_file_t* in = zip_fopen_index(z, zip_uint64_t(i), 0);
            QFile target(out.filePath(QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0))));
            target.open(QIODevice::WriteOnly);
            char buffer[65536];
            zip_int64_t n = 0;
            // zip_fread returns 0 at the end of an entry and -1 on an error, and both end the
            // loop.
            while ((n = zip_fread(in, buffer, sizeof buffer)) > 0)
                target.write(buffer, n);
            zip_fclose(in);
        }
        // The archive was only read, so it is discarded, which frees the handle without trying to
        // write changes.
        zip_discard(z);
    }
    state.SetBytesProcessed(state.iterations() * kPackageBytes);
}
BENCHMARK(BM_LibzipBareExtraction50MiB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
