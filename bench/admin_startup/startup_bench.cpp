// Start-up of the administrator up to the shown main window (without the splash's wait) with
// 1,000 servers, and the main list with 10,000 rows: filling it and sorting a typed column.
// Reference in the same run: std::sort of the same 10,000 numbers.

#include "admin/app/startup.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/startup.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/shell/ui/frmadmin.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using namespace qv::admin;

// Created by prepareFolders and deleted at the end of main, which removes the folder with
// everything in it.
QTemporaryDir* g_dir = nullptr;

// Points the data, configuration, runtime and program folders into one temporary folder. It has to
// run before the first benchmark, because Main is to find these settings and files already in
// place.
void prepareFolders()
{
    g_dir = new QTemporaryDir();
    const QString program = g_dir->path() + QStringLiteral("/program");
    QDir().mkpath(program);
    QDir().mkpath(g_dir->path() + QStringLiteral("/run"));
    qputenv("XDG_DATA_HOME", (g_dir->path() + QStringLiteral("/xdg")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (g_dir->path() + QStringLiteral("/cfg")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (g_dir->path() + QStringLiteral("/run")).toUtf8());
    qputenv("QV_COMMON_DATA_DIR", (g_dir->path() + QStringLiteral("/common")).toUtf8());
    setProgramFolder(program);

    QFile ini(program + QStringLiteral("/QUORVANTISADMIN.INI"));
    ini.open(QIODevice::WriteOnly);
    // current_server names entry 950 of the list written below: 950 / 250 = 3 and 950 % 250 = 200
    // are its last two parts. That entry is not marked as skipped, since 950 % 7 is 5.
    ini.write("[SYSTEM]\r\nstorage_mode=legacy\r\nAuditLogEnabled=N\r\ncurrent_server=10.0.3.200\r\n");
    ini.close();

    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!--servers_v1_0 DTD-->\n<servers>\n";
    // Each third part covers 250 servers, so the addresses are unique and the last entry, 999,
    // ends in 3 and 249. Every seventh server from 0 to 994 is marked as skipped, 143 in all.
    for (int i = 0; i < 1000; ++i) {
        xml += QStringLiteral("  <server server_ip=\"10.0.%1.%2\" server_port=\"3006\" server_skip=\"%3\" "
                              "server_expand=\"false\" mobi_server=\"\" mobi_alwaysavailable=\"false\">Server %4</server>\n")
                   .arg(i / 250).arg(i % 250).arg(i % 7 == 0 ? "true" : "false").arg(i, 4, 10, QLatin1Char('0'))
                   .toUtf8();
    }
    xml += "</servers>\n";
    // Closed by its destructor on return, which also flushes the text to disk before a benchmark
    // reads it.
    QFile servers(program + QStringLiteral("/servers.xml"));
    servers.open(QIODevice::WriteOnly);
    servers.write(xml);
}

void BM_StartupToMainWindow(benchmark::State& state)
{
    qv::ui::ScopedScriptedPrompter prompts;
    MainOptions options;
    options.instanceName = QStringLiteral("qvadmin-bench");
    options.splashMilliseconds = 0;
    for (auto _ : state) {
        resetGlobals();
        currentView.clear();
        if (Main(options) != MainOutcome::Running)
            state.SkipWithError("start-up did not reach the main window");
        // Taking the window down again is kept out of the measured time.
        state.PauseTiming();
        frmAdmin()->closeByCode();
        // No event loop runs here, so objects released with deleteLater would pile up from one
        // iteration to the next unless their deletion is forced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The next iteration starts under the same instance name, so the lock has to be free by
        // then.
        releaseInstanceLock();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToMainWindow)->Unit(benchmark::kMillisecond);

std::vector<double> numbers(int n)
{
    std::vector<double> v(n);
    // The fixed seed gives the same sequence on every call, so the list and the std::sort
    // reference work on equal numbers.
    QRandomGenerator rng(42);
    for (double& x : v)
        x = rng.bounded(1000000);
    return v;
}

void fillList(qv::ui::ListView& list, const std::vector<double>& values)
{
    // Holds back repainting until all rows are in. From the second iteration on, the measured time
    // also includes clearing the previous rows.
    list.setUpdatesEnabled(false);
    list.clearRows();
    for (int i = 0; i < int(values.size()); ++i) {
        // The values are whole numbers below 1,000,000, so QString::number with its default six
        // digits prints them exactly and without an exponent.
        list.addRow(QStringLiteral("k%1").arg(i), QStringLiteral("Session %1").arg(i),
                    {QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250), QString::number(values[i]),
                     QStringLiteral("VT220"), QStringLiteral("User%1").arg(i % 97)});
    }
    list.setUpdatesEnabled(true);
}

void setupColumns(qv::ui::ListView& list)
{
    list.clearColumns();
    list.addColumn(QStringLiteral("Session"), 1500);
    list.addColumn(QStringLiteral("Address"), 1500);
    // This is the column sorted below as number 3, counting Session as 1. The order of the columns
    // must match the order of the texts in fillList.
    list.addColumn(QStringLiteral("Bytes"), 1200, Qt::AlignRight, QStringLiteral("NUMBER"));
    list.addColumn(QStringLiteral("Emulation"), 1200);
    list.addColumn(QStringLiteral("User"), 1200);
}

void BM_FillMainList10k(benchmark::State& state)
{
    qv::ui::ListView list;
    list.resize(800, 600);
    setupColumns(list);
    const auto values = numbers(10000);
    for (auto _ : state)
        fillList(list, values);
}
BENCHMARK(BM_FillMainList10k)->Unit(benchmark::kMillisecond);

void BM_SortMainListByNumber10k(benchmark::State& state)
{
    qv::ui::ListView list;
    list.resize(800, 600);
    setupColumns(list);
    fillList(list, numbers(10000));
    for (auto _ : state) {
        ListView_SuperSort(&list, 3);   // toggles the order each time: a full re-sort
        benchmark::DoNotOptimize(list.rowAt(0));
    }
}
BENCHMARK(BM_SortMainListByNumber10k)->Unit(benchmark::kMillisecond);

void BM_ReferenceStdSort10k(benchmark::State& state)
{
    const auto values = numbers(10000);
    for (auto _ : state) {
        // A fresh copy each time, as v would otherwise be sorted already from the second pass on;
        // the copying is part of the measured time.
        auto v = values;
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_ReferenceStdSort10k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this when the application object is created, so it must be set before that. A
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepareFolders();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_dir;
    return 0;
}
