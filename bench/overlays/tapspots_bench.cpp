// tapspots.xml with N collections of 200 spots each (N = 50 to 200; every fourth collection
// graphical, with caption tags, rows and notes, a fifth of the spots expressions): the main list's
// read of every collection, loading one collection and building its list rows, and saving one
// collection (load, replace, write), next to libxml2's bare parse (xmlReadMemory + xmlFreeDoc) of
// the same bytes measured in the same run. Every figure must grow linearly in N.

#include "admin/hosts/spotcollections.h"
#include "admin/overlays/tapspots.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <map>

namespace {

using namespace qv::admin;

constexpr int kSpots = 200;
constexpr int kBuild = 151;

QByteArray collectionName(int c)
{
    return "Collection " + QByteArray::number(c);
}

QByteArray tapspotsXml(int collections)
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tapspothosts>\n";
    for (int c = 0; c < collections; ++c) {
        const bool graphical = c % 4 == 0;
        x += "  <tapspots host=\"" + collectionName(c) + "\" tapnumbers=\"Y\" fillshortnumber=\"[enter]\" delimiters=\"" +
             (graphical ? "" : " .=-:") + "\" cursormoveallowed=\"N\">";
        for (int s = 0; s < kSpots; ++s) {
            const QByteArray n = QByteArray::number(s);
            const QByteArray from = s % 5 == 0 ? "[regex]Item " + n + " [0-9]+" : "F" + n + "=Key";
            x += "<spot from=\"" + from + "\" to=\"[pf" + QByteArray::number(1 + s % 24) + "]\" caption=\"" +
                 (graphical ? "[rgb 1A2B3C,,FF0000,L]K" + n : QByteArray()) + "\"" +
                 (graphical && s % 2 ? " from_row=\"2\" to_row=\"24\"" : "") + ">" +
                 (s % 3 == 0 ? "note " + n : QByteArray()) + "</spot>";
        }
        x += "</tapspots>\n";
    }
    return x + "</tapspothosts>\n";
}

struct Fixture {
    QTemporaryDir dir;
    std::map<int, QString> files;
    const QString& file(int n)
    {
        auto it = files.find(n);
        if (it != files.end())
            return it->second;
        const QString path = dir.filePath(QStringLiteral("tapspots%1.xml").arg(n));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(tapspotsXml(n));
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
    QFile f(fixture().file(int(state.range(0))));
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "tapspots.xml", nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetComplexityN(state.range(0));
}

// The main list: every collection's display name and kind.
void BM_ListCollections(benchmark::State& state)
{
    const QString path = fixture().file(int(state.range(0)));
    QStringList names;
    QList<bool> graphical;
    for (auto _ : state) {
        Spots_Collections_Read(path, names, graphical);
        benchmark::DoNotOptimize(names.size());
    }
    state.SetComplexityN(state.range(0));
}

// The editor opening the last (graphical) collection of the file: its spots and list rows.
void BM_LoadAndListOne(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QString path = fixture().file(n);
    spotCollectionName = QString::fromLatin1(collectionName(n - 4));
    for (auto _ : state) {
        Spots_Read(path, kBuild);
        int cells = 0;
        for (const auto& s : tapSpots)
            cells += int(Spots_ListRow(*s, spotDelimiters.isEmpty(), kBuild).cells.size());
        benchmark::DoNotOptimize(cells);
    }
    state.SetComplexityN(n);
}

// A save of the first collection with one spot changed: the file loaded, the collection replaced
// at the end, the document written (everything but the upload).
void BM_SaveOne(benchmark::State& state)
{
    const int n = int(state.range(0));
    QFile f(fixture().file(n));
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    spotCollectionName = QString::fromLatin1(collectionName(0));
    Spots_Read(fixture().file(n), kBuild);
    spotCollectionOriginalName = spotCollectionName;
    int i = 0;
    for (auto _ : state) {
        tapSpots.Item(1)->toSpot = QString::number(++i);
        qv::xml::Document doc;
        doc.loadXml(bytes);
        Spots_WriteInto(doc, kBuild);
        benchmark::DoNotOptimize(doc.toXml().size());
    }
    state.SetComplexityN(n);
}

} // namespace

BENCHMARK(BM_Libxml2Parse)->Arg(50)->Arg(100)->Arg(200)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListCollections)->Arg(50)->Arg(100)->Arg(200)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndListOne)->Arg(50)->Arg(100)->Arg(200)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOne)->Arg(50)->Arg(100)->Arg(200)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
