// The device list of 100,000 tracked devices, next to a reference measured in the same run:
//   the list as the administrator shows it (request, "A9~1C~" messages over the transfer
//   channel, parse, rows filled, sorted) vs. the bare download: the same request, then a plain
//   socket that only acknowledges the same messages and keeps their bytes.

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/usage/ui/usageviews.h"
#include "platform/ui/listview.h"
#include "platform/ui/treeview.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace qv::admin;

// Times the arrival of the generated devices twice against one server process: through
// UsageTracking_ListProcess into a list view, and over a plain socket. Both benchmarks start with
// prepare(), which resets the shared globals and points currentServer at the port the process
// printed, and both release currentServer at the end. The Window object stands in for the main
// window, so the listing has a view to fill and its row count can be checked.
constexpr int kDevices = 100000;

QApplication& app()
{
    // QApplication keeps references to argc and argv, so they are static and outlive it.
    static int argc = 1;
    static char name[] = "usage_bench";
    static char* argv[] = {name, nullptr};
    static QApplication a(argc, argv);
    return a;
}

struct Sim {
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;
    Sim()
    {
        process.start(QStringLiteral(QV_BIN_DIR "/simserver"),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dir.path(),
                       QStringLiteral("--generate-usage"), QString::number(kDevices)});
        QByteArray out;
        QDeadlineTimer deadline(20000);
        // Waits in slices of 100 ms, so the 20 s deadline is noticed even when the process prints
        // nothing.
        while (!out.contains('\n') && !deadline.hasExpired()) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
        }
        // The port is the number after the last colon of the output: text ending in ":40123" gives
        // 40123. Without output the conversion yields 0, which the benchmarks test for before they
        // run.
        port = quint16(out.mid(out.lastIndexOf(':') + 1).trimmed().toUInt());
    }
    ~Sim()
    {
        process.terminate();
        process.waitForFinished(3000);
    }
};

// Started on the first call and shared by both benchmarks, so the devices are generated once.
Sim& sim()
{
    static Sim s;
    return s;
}

// The overrides with empty bodies keep status, progress and menu updates out of the measured time.
// Its members are widgets, so app() must have run before a Window is created.
class Window : public MainWindow {
public:
    Window() { registerMainWindow(this); list.resize(1200, 600); }
    // The object lives on the benchmark's stack, so the registration has to end with it.
    ~Window() override { unregisterMainWindow(this); }
    qv::ui::ListView* mainList() override { return &list; }
    qv::ui::TreeView* serverTree() override { return &tree; }
    void setCurrentServerCaption(const QString&) override {}
    void setManageCaption(const QString&) override {}
    void showViewHeader() override {}
    void setStatusText(int, const QString&) override {}
    QString statusText(int) const override { return {}; }
    void repaintStatusBar() override {}
    void showTransferProgress(bool) override {}
    void setTransferProgress(qint64, qint64) override {}
    void setMenuAccess() override {}
    QWidget* dialogParent() override { return nullptr; }
    void setConnectionsCount(const QString& text) override { count = text; }
    qv::ui::ListView list;
    qv::ui::TreeView tree;
    QString count;
};

void prepare()
{
    // The application comes first, then the resets, then the settings, so that the resets cannot
    // overwrite the values set below.
    app();
    resetGlobals();
    resetLinkState();
    transTimeout = QStringLiteral("20");
    // 256 MiB, or 268,435,456 bytes, which leaves about 2,684 bytes for each of the 100,000
    // devices.
    maxResponseBytes = qint64(256) << 20;
    currentServer = std::make_shared<clsServer>();
    currentServer->serverIP = QStringLiteral("127.0.0.1");
    currentServer->serverPort = QString::number(sim().port);
    currentServer->serverBuild = 210;
    currentServer->serverAuthenticated = true;
}

qint64 g_bytes = 0;

void BM_UsageDevices_Listed(benchmark::State& state)
{
    prepare();
    if (sim().port == 0) {
        state.SkipWithError("simserver did not start");
        return;
    }
    Window window;
    for (auto _ : state) {
        UsageTracking_ListProcess(QStringLiteral("tracked_devices"), {}, {});
        // The rows are counted as soon as the call returns; a short list would otherwise pass as a
        // fast one.
        if (window.list.rowCount() != kDevices) {
            state.SkipWithError("the list did not arrive whole");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
    state.counters["bytes"] = double(usageResponseText.size());
    currentServer.reset();
}

void BM_UsageDevices_BareDownloadReference(benchmark::State& state)
{
    prepare();
    if (sim().port == 0) {
        state.SkipWithError("simserver did not start");
        return;
    }
    ServerLink& link = serverLink();
    for (auto _ : state) {
        // Cleared before each request, so the port of the previous iteration cannot satisfy the
        // check below.
        transferPort = 0;
        link.udp_Bind(*currentServer);
        if (!link.sendAndWait(QStringLiteral("A8~1C~L~"), 4, 2500) || transferPort <= 0) {
            state.SkipWithError("no port");
            break;
        }
        link.closeRequestSocket();
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(transferPort));
        QByteArray all;
        // Each message is acknowledged as soon as it is in; the next comes after the CR.
        while (socket.state() != QAbstractSocket::UnconnectedState) {
            // The loop ends when the peer closes the connection or after 2 s without data.
            if (!socket.waitForReadyRead(2000))
                break;
            all += socket.readAll();
            socket.write("\r");
            socket.flush();
        }
        // Kept outside the loop because the counter is written after the buffer is gone; it holds
        // the size from the last iteration.
        g_bytes = all.size();
        benchmark::DoNotOptimize(all.data());
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
    state.counters["bytes"] = double(g_bytes);
    currentServer.reset();
}

BENCHMARK(BM_UsageDevices_BareDownloadReference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UsageDevices_Listed)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
