// The session list of 10,000 sessions, each step next to a reference measured in the same run:
//   the list over the transfer channel (request, responses, parse) vs. a loop that only
//   acknowledges the same responses;
//   parse + fill (as the connection list fills: the connection-filter check with the filters read
//   once, rows inserted together, the status cell coloured) + sort by Last Activity of the list
//   view vs. std::sort of the same keys.

#include "admin/core/globals.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/replies.h"
#include "admin/serverlink/request.h"
#include "admin/sessions/sessionlist.h"
#include "platform/ui/listview.h"
#include "platform/ui/sortkeys.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using namespace qv::admin;

constexpr int kSessions = 10000;
constexpr int kRecord = 325;

QApplication& app()
{
    static int argc = 1;
    static char name[] = "sessions_bench";
    static char* argv[] = {name, nullptr};
    static QApplication a(argc, argv);
    return a;
}

// The stand-in server with generated sessions, started once.
struct Sim {
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;
    Sim()
    {
        process.start(QStringLiteral(QV_BIN_DIR "/simserver"),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dir.path(),
                       QStringLiteral("--build"), QStringLiteral("210"), QStringLiteral("--generate-sessions"),
                       QString::number(kSessions)});
        QByteArray out;
        QDeadlineTimer deadline(5000);
        // Making the sessions takes a moment before the server says where it listens.
        while (!out.contains('\n') && !deadline.hasExpired()) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
        }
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

clsServer& server()
{
    static clsServer s = [] {
        clsServer e;
        e.serverIP = QStringLiteral("127.0.0.1");
        e.serverPort = QString::number(sim().port);
        e.serverBuild = 210;
        e.serverAuthenticated = true;
        e.serverAdminAvailable = true;
        e.serverUserAdminType = QStringLiteral("U");
        // One address filter: every session is checked against it.
        e.serverUserConnectionFilters.Add(QStringLiteral("I"), QStringLiteral("10.1.0.1-10.1.255.254"), QString(200, u'Y'));
        return e;
    }();
    return s;
}

ServerLink& link()
{
    static ServerLink l;
    return l;
}

void prepare()
{
    app();
    resetGlobals();
    resetLinkState();
    transTimeout = QStringLiteral("10");
}

void BM_SessionList_Transfer(benchmark::State& state)
{
    prepare();
    if (sim().port == 0) {
        state.SkipWithError("simserver did not start");
        return;
    }
    for (auto _ : state) {
        if (RequestSessions(link(), server(), {QStringLiteral("A"), {}, {}}) != ListOutcome::Done
            || link().currentConnections.Count() != kSessions) {
            state.SkipWithError("the list did not arrive whole");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSessions);
}

// The same request, then a plain socket that acknowledges each response and keeps nothing.
QList<QString> g_records;
void BM_SessionList_AckOnlyReference(benchmark::State& state)
{
    prepare();
    if (sim().port == 0) {
        state.SkipWithError("simserver did not start");
        return;
    }
    for (auto _ : state) {
        transferPort = 0;
        link().udp_Bind(server());
        const quint16 local = link().tcp_GetPort();
        if (!link().sendAndWait(Req_Sessions(QStringLiteral("A"), {}, {}, local), 4, 2500) || transferPort <= 0) {
            state.SkipWithError("no port");
            break;
        }
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(transferPort));
        QByteArray pending;
        QList<QString> records;
        const bool keep = g_records.isEmpty();
        while (socket.state() != QAbstractSocket::UnconnectedState) {
            if (!socket.waitForReadyRead(2000))
                break;
            pending += socket.readAll();
            while (pending.size() >= kRecord) {
                if (keep)
                    records << QString::fromLatin1(pending.left(kRecord));
                pending.remove(0, kRecord);
                socket.write("\r");
                socket.flush();
            }
        }
        if (keep)
            g_records = records;
    }
    state.SetItemsProcessed(state.iterations() * kSessions);
}

QList<QString>& records()
{
    if (g_records.isEmpty()) {
        // Filled by the reference above, which runs first; generated here when run alone.
        for (int i = 0; i < kSessions; ++i) {
            QString r = QStringLiteral("A9~14~") + QString(kRecord - 6, u' ');
            r.replace(6, 5, QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')));
            r.replace(23, 11, QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250 + 1).leftJustified(11));
            const int secs = (i * 7919) % 86400;
            r.replace(59, 19, QStringLiteral("12/17/2026 %1:%2:%3").arg(secs / 3600, 2, 10, QLatin1Char('0'))
                                  .arg(secs / 60 % 60, 2, 10, QLatin1Char('0')).arg(secs % 60, 2, 10, QLatin1Char('0')));
            g_records << r;
        }
    }
    return g_records;
}

void BM_ParseFillSort(benchmark::State& state)
{
    prepare();
    currentServer = std::make_shared<clsServer>(server());
    const QList<QString>& recs = records();
    qv::ui::ListView list;
    for (const ConnectionColumn& c : connectionColumns(210)) {
        const int col = list.addColumn(c.caption);
        if (c.date)
            list.setColumnTag(col, QStringLiteral("DATE"));
    }
    // Arg: 0 parse only, 1 parse and fill, 2 parse, fill and sort, 3 parse and fill without the
    // filter check (what the check costs).
    const int steps = int(state.range(0));
    for (auto _ : state) {
        colConnections sessions;
        for (const QString& r : recs)
            AddSessionRecord(sessions, r);
        if (steps == 0) {
            benchmark::DoNotOptimize(sessions.Count());
            continue;
        }
        list.setUpdatesEnabled(false);
        list.setSorted(false);
        list.clearRows();
        list.beginRows();
        const ConnectionCheck check(currentServer.get());
        for (const auto& c : sessions) {
            if (steps != 3 && !check.allows(*c, 0))
                continue;
            const ConnectionRowCells cells = connectionRow(*c, 210);
            qv::ui::ListRow* row = list.addRow(cells.key, cells.text, cells.subItems);
            // As the connection list does: the status cell in its colour.
            if (row && cells.status != StatusColour::List)
                row->setCellForeColor(7, cells.status == StatusColour::Red ? Qt::red
                                         : cells.status == StatusColour::Black ? Qt::black : Qt::blue);
        }
        list.endRows();
        if (steps == 2)
            list.sortBy(6, Qt::AscendingOrder);
        list.setUpdatesEnabled(true);
        benchmark::DoNotOptimize(list.rowAt(0));
    }
    state.SetItemsProcessed(state.iterations() * recs.size());
    currentServer.reset();
}

// Reference: the Last Activity keys of the same records, converted and sorted with std::sort.
void BM_StdSortOfTheKeys(benchmark::State& state)
{
    const QList<QString>& recs = records();
    for (auto _ : state) {
        std::vector<std::pair<qint64, int>> keys;
        keys.reserve(recs.size());
        for (int i = 0; i < recs.size(); ++i)
            keys.emplace_back(QDateTime::fromString(recs[i].mid(59, 19), QStringLiteral("MM/dd/yyyy HH:mm:ss")).toSecsSinceEpoch(), i);
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * recs.size());
}

} // namespace

BENCHMARK(BM_SessionList_AckOnlyReference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SessionList_Transfer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParseFillSort)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSortOfTheKeys)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
