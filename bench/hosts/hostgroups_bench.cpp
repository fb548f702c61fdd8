// The host-group view and the host group dialog on large files from the stand-in server, next to
// a download of the same file (ConfigFileGet) and libxml2's bare parse of its bytes
// (xmlReadMemory + xmlFreeDoc), all measured in the same run:
//   Configure/N: HostGroups_Configure until the list is drawn, N hosts in 10 groups with 10
//                screens each; cold (no local copy: downloaded first) and warm (copy current);
//   Edit/N:      HostGroups_Edit of one group of N hosts (10 screens each) until its list is drawn.
// N = 1,000 and 4,000: the time per host must not grow with N.

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/hostmodel/hostfile.h"
#include "admin/hosts/ui/frmhosts.h"
#include "admin/hosts/ui/hostgroupsview.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/ui/listview.h"
#include "platform/ui/treeview.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <map>
#include <memory>

namespace {

using namespace qv::admin;

// Creates the one QApplication that the widgets and the server process need, at the first
// benchmark that asks for it. Later calls find the instance and do nothing, and it is deliberately
// kept until the process ends.
void app()
{
    // Static because QApplication keeps referring to argc and argv for as long as it lives, which
    // is longer than this call.
    static int argc = 1;
    static char arg0[] = "hostgroups_bench";
    static char* argv[] = {arg0, nullptr};
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
}

// A main window reduced to what the benchmarks look at: a real list and a real tree. The status,
// caption and progress calls do nothing, so drawing them adds no time to the figures.
class BenchWindow : public MainWindow {
public:
    // The members are already built when this body runs, and still exist when the destructor
    // unregisters the window. The registration therefore never covers a window without its list
    // and tree.
    BenchWindow() { registerMainWindow(this); }
    ~BenchWindow() override { unregisterMainWindow(this); }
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
    qv::ui::ListView list;
    qv::ui::TreeView tree;
};

// A stand-in server serving a generated hosts.xml, with the administrator pointed at it.
class Server {
public:
    // Starts the server on its own data directory, learns its port, then resets the
    // administrator's globals and points them at it. Those globals are shared by the whole
    // process, so only one Server may exist at a time. Callers check ok() before relying on the
    // connection.
    Server(int hosts, int groups)
    {
        QFile::copy(QStringLiteral(QV_SOURCE_DIR "/simserver/sample/keyboards.xml"), data_.filePath(QStringLiteral("keyboards.xml")));
        // The --hosts value is hosts, groups and screens per host: Server(4000, 10) passes
        // "4000,10,10". Port 0 leaves the choice of the port to the server, which prints it.
        sim_.start(QStringLiteral(QV_BIN_DIR "/simserver"),
                   {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data_.path(),
                    QStringLiteral("--hosts"), QStringLiteral("%1,%2,10").arg(hosts).arg(groups)});
        QByteArray out;
        QDeadlineTimer deadline(60000);
        // Generating a large file takes a while before the server says where it listens.
        while (!out.contains('\n') && !deadline.hasExpired() && sim_.state() != QProcess::NotRunning) {
            // Short waits let the loop notice promptly that the process has ended or the minute is
            // over. The output is collected because the line may arrive in pieces.
            sim_.waitForReadyRead(100);
            out += sim_.readAllStandardOutput();
        }
        // Takes the number after the last colon. With no output the text is empty, the conversion
        // yields 0 and ok() reports false.
        port_ = quint16(out.mid(out.lastIndexOf(':') + 1).trimmed().toUInt());
        // Clears what an earlier benchmark left behind. The resets must stay ahead of the
        // assignments below, which set up the new server's state.
        resetGlobals();
        resetLinkState();
        ConfigFileLastCRCClear();
        dataPath = admin_.path();
        transTimeout = QStringLiteral("10");
        serverList = std::make_unique<colServers>();
        currentServer = serverList->Add(QStringLiteral("Bench"), QStringLiteral("127.0.0.1"), QString::number(port_), 210,
                                        {}, {}, {}, {}, {}, 0, false, {}, {}, {}, -1, false, false,
                                        QStringLiteral("127.0.0.1"));
        // No login takes place here, so the state that one would leave is set directly.
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        currentServer->serverUserAdminType = QStringLiteral("A");
        // An empty driver stands in for the user, so that HostGroups_Edit can run unattended.
        setHostsDialogDriver([](FrmHosts&) {});
    }
    // Undoes the constructor in the globals first, so nothing still refers to this server when its
    // process is stopped.
    ~Server()
    {
        setHostsDialogDriver({});
        currentServer.reset();
        serverList.reset();
        sim_.terminate();
        sim_.waitForFinished(3000);
    }
    bool ok() const { return port_ != 0; }
    // Reads the file the server hands out, not the administrator's downloaded copy; the result is
    // empty if it cannot be opened.
    QByteArray file() const
    {
        QFile f(data_.filePath(QStringLiteral("hosts.xml")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Removes the downloaded file and the remembered checksums together, so the next request finds
    // neither and has to fetch the file.
    void dropLocalCopy() const
    {
        QFile::remove(Hosts_LocalPath());
        ConfigFileLastCRCClear();
    }

private:
    // Destroyed after sim_, which is declared later, so the server's data directory outlasts its
    // process.
    QTemporaryDir data_;
    QTemporaryDir admin_;
    QProcess sim_;
    quint16 port_ = 0;
};

void BM_Configure(benchmark::State& state)
{
    app();
    const int hosts = int(state.range(0));
    // The second argument selects the case: {4000, 1} is cold with 4,000 hosts, {4000, 0} is warm.
    const bool cold = state.range(1) != 0;
    Server server(hosts, 10);
    if (!server.ok()) {
        state.SkipWithError("simserver did not start");
        return;
    }
    // Created after Server, so its registration follows the reset of the globals, and destroyed
    // before it.
    BenchWindow window;
    // An untimed first call brings in the local copy, without which the first warm pass would
    // include a download.
    HostGroups_Configure();
    for (auto _ : state) {
        if (cold) {
            // Deleting the copy is preparation and stays out of the cold figure.
            state.PauseTiming();
            server.dropLocalCopy();
            state.ResumeTiming();
        }
        HostGroups_Configure();
        // Ten groups were generated and the full list has one row more. The break is needed
        // because SkipWithError does not leave the loop by itself.
        if (window.list.rowCount() != 11) {
            state.SkipWithError("the groups were not listed");
            break;
        }
    }
    // The two flags turn hosts per second into seconds per host, over all passes: 4,000 hosts at
    // 0.2 s a pass give 0.2 / 4,000 = 50 us. This is the figure to compare between the two sizes.
    state.counters["us_per_host"] = benchmark::Counter(double(hosts), benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}

void BM_Edit(benchmark::State& state)
{
    app();
    const int hosts = int(state.range(0));
    Server server(hosts, 1);
    if (!server.ok()) {
        state.SkipWithError("simserver did not start");
        return;
    }
    BenchWindow window;
    // Fills the list, since the row to edit is looked up in it.
    HostGroups_Configure();
    for (auto _ : state) {
        // HostGroups_Edit takes no argument and works from the current row, so the group is
        // selected anew in each pass, whatever the last edit did to the list.
        window.list.setCurrentRow(window.list.row(QStringLiteral("GROUP-Group 1")));
        HostGroups_Edit();
        // The server has a single group, so a complete load leaves all the hosts in hostEntries:
        // 4,000 for Arg(4000).
        if (hostEntries.Count() != hosts) {
            state.SkipWithError("the group was not loaded");
            break;
        }
    }
    state.counters["us_per_host"] = benchmark::Counter(double(hosts), benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}

// Reference: the download alone of the same file, every time afresh.
void BM_ConfigFileGet(benchmark::State& state)
{
    app();
    Server server(int(state.range(0)), 10);
    if (!server.ok()) {
        state.SkipWithError("simserver did not start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Without this only the first pass would be sure to download; later ones could find the
        // copy current.
        server.dropLocalCopy();
        state.ResumeTiming();
        if (!ConfigFileGet(serverLink(), *currentServer, QStringLiteral("hosts.xml"))) {
            state.SkipWithError("download failed");
            break;
        }
    }
    // The size is read after the loop, outside the timing, and gives the throughput over all
    // passes.
    state.SetBytesProcessed(state.iterations() * server.file().size());
}

// Reference: libxml2's parse of the same bytes.
void BM_XmlReadMemory(benchmark::State& state)
{
    app();
    Server server(int(state.range(0)), 10);
    // Server is used here only to generate the file; the loop parses the bytes from memory without
    // any transfer.
    const QByteArray bytes = server.file();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "hosts.xml", nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

// A fixed count of three spares the library's trial runs, each of which would call the function
// again and so start another server and generate its file anew.
BENCHMARK(BM_Configure)->Args({1000, 1})->Args({1000, 0})->Args({4000, 1})->Args({4000, 0})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Edit)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConfigFileGet)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XmlReadMemory)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
