// Listing the keyboard maps of a large keyboards.xml (KeyboardList_Load, no fetch) and filling the
// main list with them (KeyboardList_Show), for 5,000 and 40,000 maps of about 50 bytes each (40,000
// make a 2 MB file); next to libxml2's bare parse (xmlReadMemory + xmlFreeDoc) of the same file in
// the same run. The time per map must not grow with the number of maps.

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/keyboards/keymaps.h"
#include "admin/keyboards/ui/keyboardcommands.h"
#include "admin/serverlink/configpaths.h"
#include "admin/serverlink/request.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

namespace {

using namespace qv::admin;

// n maps of four emulations over n / 4 device types, every tenth pair given twice (the first wins).
QByteArray mapsFile(int n)
{
    static const char* const hosts[] = {"5250", "3270", "VT", "Zarn"};
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<keyboards>\n";
    for (int i = 0; i < n; ++i) {
        const int pair = (i % 10 == 9) ? i - 1 : i;
        const QByteArray raw = "D" + QByteArray::number(pair / 4);
        x += "  <keyboard name=\"M" + QByteArray::number(i) + "\" rawdevice=\"" + raw + "\" host=\"" + hosts[pair % 4]
             + "\"/>\n";
    }
    return x + "</keyboards>\n";
}

class Setup {
public:
    explicit Setup(int n) : bytes(mapsFile(n))
    {
        dataPath = dir.path() + QStringLiteral("/data");
        QDir().mkpath(dataPath);
        setProgramFolder(dir.path());
        currentServer = std::make_shared<clsServer>();
        currentServer->serverIP = QStringLiteral("10.1.2.3");
        currentServer->serverBuild = 210;
        QDir().mkpath(Server_GetConfigPath());
        QFile f(Keyboard_LocalPath());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        qv::ui::ListView* list = keyboardListView();
        list->clearColumns();
        list->clearRows();
        for (int i = 0; i < 4; ++i)
            list->addColumn(QString::number(i));
    }
    QTemporaryDir dir;
    QByteArray bytes;
};

void BM_KeyboardListLoad(benchmark::State& state)
{
    Setup s(int(state.range(0)));
    ServerLink link;
    for (auto _ : state) {
        if (!KeyboardList_Load(link, false))
            state.SkipWithError("load failed");
    }
    state.counters["rows"] = double(keyboardList.rows.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_KeyboardListShow(benchmark::State& state)
{
    Setup s(int(state.range(0)));
    ServerLink link;
    KeyboardList_Load(link, false);
    for (auto _ : state)
        KeyboardList_Show();
    state.counters["rows"] = double(keyboardListView()->rowCount());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Reference: libxml2 reading the same file.
void BM_LibXml2Reference(benchmark::State& state)
{
    const QByteArray bytes = mapsFile(int(state.range(0)));
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "keyboards.xml", nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_KeyboardListLoad)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyboardListShow)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibXml2Reference)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::ui::ScopedScriptedPrompter prompts;   // no box may wait for a click
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
