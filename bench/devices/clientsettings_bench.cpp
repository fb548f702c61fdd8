// Loading, listing and saving N client settings (N = 2,500 to 10,000, spread over every level,
// a third with notes), next to libxml2's bare parse (xmlReadMemory + xmlFreeDoc) of the same bytes
// measured in the same run. Every figure must grow linearly in N.

#include "admin/devices/clientsettings.h"
#include "admin/devices/settingdefs.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <map>

namespace {

using namespace qv::admin;

// Settings in scopes of 20: global first, then device types, address ranges and MAC addresses.
QByteArray settingsXml(int n)
{
    // Setting i belongs to scope i / 20, so 2,500 settings make 125 scopes. Each new scope closes
    // the one before it and the return closes the last, so n must be at least 1 for the XML to be
    // well formed.
    QByteArray x = "<settings>";
    for (int i = 0; i < n; ++i) {
        const int scope = i / 20;
        if (i % 20 == 0) {
            if (i > 0)
                x += "</scope>";
            const QByteArray s = QByteArray::number(scope);
            switch (scope % 4) {
            case 0: x += scope == 0 ? "<scope level=\"global\" value=\"\">" : "<scope level=\"device\" value=\"DT" + s + "\">"; break;
            case 1: x += "<scope level=\"device\" value=\"TYPE" + s + "\">"; break;
            case 2: x += "<scope level=\"iprange\" devicetype=\"CK" + s + "\" lowrange=\"10." + QByteArray::number(scope % 250) + ".0.1\" highrange=\"10." + QByteArray::number(scope % 250) + ".0.99\">"; break;
            // Adding 100000 keeps the number at six digits, so scope 3 gives the twelve-digit
            // address 00A0C9100003.
            default: x += "<scope level=\"mac\" value=\"00A0C9" + QByteArray::number(100000 + scope) + "\">"; break;
            }
        }
        // Ids 1 to 20 and names key0 to key19 start over in each scope, so a setting is told apart
        // by its scope as well as its id. One in five is disabled.
        x += "<setting id=\"" + QByteArray::number(1 + i % 20) + "\" name=\"key" + QByteArray::number(i % 20)
             + "\" enabled=\"" + (i % 5 ? "true" : "false") + "\" updated=\"20261217093000\">" + QByteArray::number(i);
        if (i % 3 == 0)
            x += "<notes>note " + QByteArray::number(i) + "</notes>";
        x += "</setting>";
    }
    return x + "</scope></settings>";
}

struct Fixture {
    QTemporaryDir dir;
    std::map<int, QString> files;
    colSettingDefs defs;
    Fixture()
    {
        DeviceSettingDefs_Read(QStringLiteral(QV_SOURCE_DIR "/data/settingdefs.xml"), defs);
    }
    // Writes the file for n on the first request and returns the stored path after that, so
    // benchmarks of the same size share one file. Map nodes do not move, so the returned reference
    // stays valid when other sizes are added.
    const QString& file(int n)
    {
        auto it = files.find(n);
        if (it != files.end())
            return it->second;
        const QString path = dir.filePath(QStringLiteral("settings%1.xml").arg(n));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(settingsXml(n));
        return files.emplace(n, path).first->second;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_Libxml2Parse(benchmark::State& state)
{
    // The bytes are read before the loop, so this figure is parsing and freeing alone, without
    // file access.
    QFile f(fixture().file(int(state.range(0))));
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "settings.xml", nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetComplexityN(state.range(0));
}

void BM_Load(benchmark::State& state)
{
    const QString path = fixture().file(int(state.range(0)));
    for (auto _ : state) {
        // Both objects are new in each pass, so a load never adds to an earlier one. Destroying
        // them is part of the time.
        colSettings settings;
        ClientSettingsFile file;
        benchmark::DoNotOptimize(DeviceSettings_Read(path, 210, settings, file).rootFound);
    }
    state.SetComplexityN(state.range(0));
}

// Load and the list's rows, as the view shows them.
void BM_LoadAndList(benchmark::State& state)
{
    const QString path = fixture().file(int(state.range(0)));
    // Taken once, so every row is built against the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state) {
        colSettings settings;
        ClientSettingsFile file;
        DeviceSettings_Read(path, 210, settings, file);
        int cells = 0;
        for (const auto& s : settings)
            cells += int(DeviceSettings_Row(*s, fixture().defs, now).cells.size());
        benchmark::DoNotOptimize(cells);
    }
    state.SetComplexityN(state.range(0));
}

// An edit of one setting, then the whole file written.
void BM_Save(benchmark::State& state)
{
    // The load stays outside the loop. The file object it fills is passed to each write along with
    // the settings.
    colSettings settings;
    ClientSettingsFile file;
    DeviceSettings_Read(fixture().file(int(state.range(0))), 210, settings, file);
    int i = 0;
    for (auto _ : state) {
        // The value counts up from 1, so every write has a changed setting to save.
        settings.Item(1)->settingValue = QString::number(++i);
        benchmark::DoNotOptimize(DeviceSettings_Write(settings, 210, file));
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

// The three sizes are the points of the linear fit. Each function reports its N through
// SetComplexityN, and the fit's error shows how far the times depart from a straight line.
BENCHMARK(BM_Libxml2Parse)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndList)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
