// The log-on road and the configuration-file fetch against the stand-in server over loopback,
// each next to a reference measured in the same run:
//   Authenticate from an unknown build to a filled ServerSettings vs one statistics exchange;
//   ConfigFileGet of a 5 MiB hosts.xml with equal CRC (local CRC + one CRC request) and with
//   different CRC (download, XML check, replace) vs the bare download of the same file.

#include "admin/admins/serversettings.h"
#include "admin/admins/settingstransfer.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/logon/authenticate.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "common/wire/requests.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace qv::admin;

namespace {

// Creates the application on first use, as BENCHMARK_MAIN leaves no place for it. QApplication
// keeps references to argc and argv, so they are static; the object itself is never deleted and
// lasts until the process ends.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "logon_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

QByteArray hostsXml(qint64 size)
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<hosts>\n";
    // Stops about 10 bytes short to leave room for the closing tag, so the result may pass `size`
    // by part of one entry. The address is made from the counter: i = 300 gives 10.1.44.1.
    for (int i = 0; x.size() < size - 10; ++i)
        x += "  <host name=\"host" + QByteArray::number(i) + "\" address=\"10." + QByteArray::number((i >> 8) & 255) + '.'
             + QByteArray::number(i & 255) + ".1\" port=\"23\" emulation=\"5250\"/>\n";
    x += "</hosts>\n";
    return x;
}

// One stand-in server and one administrator set-up for the whole run.
struct World {
    // Members are destroyed in reverse order after the destructor body, so the server process has
    // been dealt with before its data directory is removed.
    QTemporaryDir dir;
    QProcess sim;
    quint16 port = 0;
    QByteArray hosts = hostsXml(5 << 20);

    World()
    {
        app();
        const QString data = dir.filePath(QStringLiteral("server"));
        QDir().mkpath(data);
        const QDir sample(QStringLiteral(QV_SOURCE_DIR "/simserver/sample"));
        for (const QString& name : sample.entryList(QDir::Files))
            QFile::copy(sample.filePath(name), data + QLatin1Char('/') + name);
        // Puts the large file in place of any hosts.xml from the samples. This happens before the
        // server starts, so it has the file from the beginning.
        QFile f(data + QStringLiteral("/hosts.xml"));
        f.open(QIODevice::WriteOnly);
        f.write(hosts);
        f.close();
        // Port 0 lets the system choose a free port; the server prints the one it got.
        sim.start(QStringLiteral(QV_BIN_DIR "/simserver"),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data});
        sim.waitForStarted(5000);
        QDeadlineTimer deadline(5000);
        QByteArray out;
        // Collects output until a full line has arrived or 5 seconds have passed.
        while (!deadline.hasExpired() && !out.contains('\n')) {
            sim.waitForReadyRead(100);
            out += sim.readAllStandardOutput();
        }
        // The port is the number after the last colon, so a line ending in ":4711" gives 4711.
        // Text that is not a number gives 0.
        port = quint16(out.mid(out.lastIndexOf(':') + 1).trimmed().toUInt());

        // The resets come first, since they would otherwise undo the settings made below.
        resetGlobals();
        resetLinkState();
        dataPath = dir.filePath(QStringLiteral("admin"));
        QDir().mkpath(dataPath);
        adminBuild = QStringLiteral("210");
        auditLogEnabled = false;
        serverList = std::make_unique<colServers>();
        LinkTimings t;
        t.ordinaryWaitMs = 1000;
        t.crcWaitMs = 1000;
        setDefaultLinkTimings(t);
        // The shared link gets the timings directly as well as through the default.
        serverLink().timings = t;
        // A deliberate pause between file transfers would only blur the measurements.
        configFilePutPauseMs = 0;
        // Answers the log-on prompt at once in place of a user.
        setLogOnDialog([](const LogOnPrompt&) {
            return LogOnAnswer{false, QStringLiteral("admin"), QStringLiteral("admin"), false};
        });
        entry = serverList->Add(QStringLiteral("Sim"), QStringLiteral("127.0.0.1"), QString::number(port), 0, {}, {}, {},
                                {}, {}, 0, false, {}, {}, {}, -1, false, false, QStringLiteral("127.0.0.1"));
        currentServer = entry;
    }
    // Asks the server to stop and gives it up to 3 seconds.
    ~World()
    {
        sim.terminate();
        sim.waitForFinished(3000);
    }
    // The server entry as before any log-on.
    void forget()
    {
        // Build 0 stands for an unknown build, so the next log-on has to find it out again; the
        // user, password and serial number are cleared along with it.
        entry->serverBuild = 0;
        entry->serverAuthenticated = false;
        entry->serverAdminUser.clear();
        entry->serverAdminPassword.clear();
        entry->serverSN.clear();
        currentServer = entry;
    }
    QString local(const QString& name) const
    {
        // The folder is named after the server's address. An empty name gives the folder itself,
        // which the fetch benchmark uses to create it.
        return dataPath + QStringLiteral("/config/127.0.0.1/") + name;
    }
    std::shared_ptr<clsServer> entry;
};

World& world()
{
    // The first benchmark to run starts the server, before its timed loop; the static's destructor
    // stops it at exit.
    static World w;
    return w;
}

void BM_LogOnRoadToSettings(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        w.forget();
        // Settings and the local kvradmin.xml are removed each round, so the one NAT entry checked
        // below must come from this log-on and not from the round before.
        serverSettings = ServerSettings{};
        QFile::remove(w.local(QStringLiteral("kvradmin.xml")));
        if (!Authenticate(false) || serverSettings.natEntries.Count() != 1) {
            state.SkipWithError("log-on failed");
            break;
        }
        // A status query the road started finishes before the next round.
        while (Servers_QueryRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}
// Much of the time is spent waiting for another process, which CPU time would not show, hence real
// time.
BENCHMARK(BM_LogOnRoadToSettings)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Reference_StatisticsExchange(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        if (!serverLink().Request(*w.entry, qv::wire::Req_ServerStats())) {
            state.SkipWithError("no reply");
            break;
        }
    }
}
BENCHMARK(BM_Reference_StatisticsExchange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConfigFileGet5MiB(benchmark::State& state)
{
    World& w = world();
    const bool equal = state.range(0) == 1;
    // Sets a known build here, so the result does not depend on whether the log-on benchmark ran
    // first.
    w.entry->serverBuild = 210;
    currentServer = w.entry;
    QDir().mkpath(w.local(QString()));
    for (auto _ : state) {
        // The local copy is written anew each round, off the clock, because a fetch with a
        // different CRC replaces it and the next round would then find equal files.
        state.PauseTiming();
        QFile f(w.local(QStringLiteral("hosts.xml")));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(equal ? w.hosts : QByteArray("<hosts/>"));
        f.close();
        state.ResumeTiming();
        if (!ConfigFileGet(serverLink(), *w.entry, QStringLiteral("hosts.xml"))) {
            state.SkipWithError("fetch failed");
            break;
        }
    }
    state.SetLabel(equal ? "equal CRC" : "different CRC");
    // Both cases count the full file size. With equal CRCs the rate therefore tells how fast the
    // file is checked, not how fast it is transferred.
    state.SetBytesProcessed(state.iterations() * w.hosts.size());
}
BENCHMARK(BM_ConfigFileGet5MiB)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Reference_BareDownload5MiB(benchmark::State& state)
{
    World& w = world();
    w.entry->serverBuild = 210;
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // The size is compared too, so that a short download cannot pass as a fast one.
        if (serverLink().DownloadServerFile(*w.entry, QStringLiteral("hosts.xml"), out) != DownloadResult::Done
            || out.size() != w.hosts.size()) {
            state.SkipWithError("download failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * w.hosts.size());
}
BENCHMARK(BM_Reference_BareDownload5MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
