// Loading, listing and saving N tile collections of 10 pages of 20 buttons each (N = 125 to 500),
// next to libxml2's bare parse (xmlReadMemory + xmlFreeDoc) of the same bytes measured in the same
// run. Every figure must grow linearly in N.

#include "admin/tiles/briopanels.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <map>

namespace {

using namespace qv::admin;

// Generates a tile document of a requested size, stores it once per size in a temporary directory
// and times four operations on it. The fixture hands the same file to each benchmark: the bare
// parse and the save work on bytes read from it beforehand, while the two loads get its path and
// read it inside the timed loop. Each benchmark passes its N to SetComplexityN, from which the
// library fits the times of the three sizes to a straight line.
QByteArray panelsXml(int n)
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<briopanels>\n";
    for (int t = 1; t <= n; ++t) {
        x += "  <tile id=\"" + QByteArray::number(t)
             + R"(" rows="5" cols="21" hupscale="true" halign="left" vupscale="true" valign="bottom">Panel )"
             + QByteArray::number(t);
        for (int p = 1; p <= 10; ++p) {
            x += "<page number=\"" + QByteArray::number(p) + "\">Page " + QByteArray::number(p);
            for (int b = 0; b < 20; ++b) {
                // Four buttons of width 5 fill a row, so 20 buttons take 5 rows. For b = 7 this
                // gives row 2, column 16; for b = 19 row 5, column 16, which ends at column 20 and
                // stays inside the 21 columns.
                const int row = 1 + b / 4;
                const int col = 1 + (b % 4) * 5;
                // The key in the element text runs from pf1 to pf12 and then wraps: b = 11 writes
                // [pf12], b = 12 writes [pf1] again.
                x += R"(<element type="button" row=")" + QByteArray::number(row) + R"(" col=")" + QByteArray::number(col)
                     + R"(" height="1" width="5" caption="[uni f015] Key )" + QByteArray::number(b)
                     + R"(" font="[designer]~Roboto" just="C" trans="0" caption_rgb="FFFFFF" background_rgb="888888" )"
                       R"(border_rgb="FFFFFF" menu="true" keyboard="false">[pf)"
                     + QByteArray::number(1 + b % 12) + "]</element>";
            }
            x += "</page>";
        }
        x += "</tile>\n";
    }
    return x + "</briopanels>\n";
}

struct Fixture {
    QTemporaryDir dir;
    std::map<int, QString> files;
    // The reference points into the map. It stays valid when other sizes are added later, because
    // std::map does not move its nodes.
    const QString& file(int n)
    {
        auto it = files.find(n);
        if (it != files.end())
            return it->second;
        const QString path = dir.filePath(QStringLiteral("briopanels%1.xml").arg(n));
        // The file is flushed and closed when f goes out of scope at the return, so the caller can
        // open the path at once.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(panelsXml(n));
        return files.emplace(n, path).first->second;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

QByteArray bytesOf(int n)
{
    QFile f(fixture().file(n));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void BM_Libxml2Parse(benchmark::State& state)
{
    const QByteArray bytes = bytesOf(int(state.range(0)));
    for (auto _ : state) {
        // The file name only labels the document in messages; the bytes come from memory.
        // XML_PARSE_NONET keeps network access out of the parse.
        xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "briopanels.xml", nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

void BM_Load(benchmark::State& state)
{
    const QString path = fixture().file(int(state.range(0)));
    for (auto _ : state) {
        // A new collection per iteration, so its destruction is part of the measured time.
        colTileCols cols;
        BrioPanelsRead r;
        benchmark::DoNotOptimize(BrioPanels_Read(path, cols, &r));
        // A read that stops early would look fast, so the count is compared with N.
        if (cols.Count() != state.range(0))
            state.SkipWithError("not every collection was read");
    }
    state.SetComplexityN(state.range(0));
}

// Load and the list's rows, as the view shows them.
void BM_LoadAndList(benchmark::State& state)
{
    const QString path = fixture().file(int(state.range(0)));
    for (auto _ : state) {
        colTileCols cols;
        BrioPanels_Read(path, cols);
        int cells = 0;
        for (const auto& c : cols) {
            const QStringList row = {QString::number(c->tileID), c->tileName, QString::number(c->tileRows),
                                     QString::number(c->tileCols), QString::number(c->tilePages->Count())};
            cells += int(row.size());
        }
        benchmark::DoNotOptimize(cells);
    }
    state.SetComplexityN(state.range(0));
}

// The save of one collection (the first, which moves to the end) into the whole file.
void BM_Save(benchmark::State& state)
{
    colTileCols cols;
    BrioPanels_Read(fixture().file(int(state.range(0))), cols);
    const QByteArray original = bytesOf(int(state.range(0)));
    const auto first = TileCol_Copy(*cols.Item(1));
    int i = 0;
    for (auto _ : state) {
        // Each save starts from the same bytes. QByteArray shares its data until it is modified,
        // so original stays as it was and the copying falls into the timed part.
        QByteArray file = original;
        // The name changes with each iteration ("Renamed 1", "Renamed 2"), so no save writes the
        // same text as the one before.
        first->tileName = QStringLiteral("Renamed %1").arg(++i);
        benchmark::DoNotOptimize(BrioPanels_WriteInto(file, *first));
        benchmark::DoNotOptimize(file.size());
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_Libxml2Parse)->Arg(125)->Arg(250)->Arg(500)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(125)->Arg(250)->Arg(500)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndList)->Arg(125)->Arg(250)->Arg(500)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(125)->Arg(250)->Arg(500)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
