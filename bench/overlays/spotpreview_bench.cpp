// The tap-spot preview of 200 "[regex]" spots over a 27 x 132 host screen:
//   ScanReference: the bare scan, every spot's expression matched on every row through the same
//   expression layer, nothing placed;
//   Preview: the buttons the preview lays over the screen (matching, captions, mnemonics, cells).

#include "admin/keyboards/regexlist.h"
#include "admin/overlays/spotpreview.h"
#include "admin/overlays/tapspots.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qv::admin;

constexpr int kRows = 27;
constexpr int kCols = 132;
const QString kRegex = QStringLiteral("[regex]");

struct Screen {
    QString text;
    colSpots spots;
};

// Rows 2 to 26 each hold a function key, an item, a quantity and a location; of the 200
// expressions about a quarter find something, as on a real screen most spots are for others.
const Screen& screen()
{
    static const Screen s = [] {
        Screen s;
        s.text = QString(kRows * kCols, QLatin1Char(' '));
        s.text.replace(0, 27, QStringLiteral("SYS1  ORDER ENTRY  12/01/26"));
        for (int r = 2; r < kRows; ++r) {
            const QString line = QStringLiteral("F%1=Cmd%1  Item %2 Qty %3  Loc A-%1  Bin %4").arg(r).arg(r * 7).arg(r * 13).arg(r * 31);
            s.text.replace((r - 1) * kCols, line.size(), line);
        }
        for (int i = 1; i <= 100; ++i)
            s.spots.Add(kRegex + QStringLiteral("F%1=Cmd%1\\b").arg(i), QStringLiteral("[pf%1]").arg(i % 24 + 1), QString(),
                        QString(), 0, 0, colSpots::keyOf(kRegex + QStringLiteral("F%1=Cmd%1\\b").arg(i)));
        for (int i = 1; i <= 100; ++i) {
            const QString text = kRegex + QStringLiteral("Loc [A-Z]-%1\\s+Bin (\\d+)").arg(i);
            s.spots.Add(text, QStringLiteral("$1[enter]"), QStringLiteral("[caption 4]"), QString(), 0, 0, colSpots::keyOf(text));
        }
        return s;
    }();
    return s;
}

void ScanReference(benchmark::State& state)
{
    const Screen& s = screen();
    for (auto _ : state) {
        int found = 0;
        for (int r = 0; r < kRows; ++r) {
            const QString line = s.text.mid(qsizetype(r) * kCols, kCols);
            if (line.trimmed().isEmpty())
                continue;
            for (const auto& spot : s.spots)
                found += int(BarcodeRegEx_Matches(spot->fromSpot.mid(kRegex.size()), line).matches.size());
        }
        benchmark::DoNotOptimize(found);
        state.counters["matches"] = found;
    }
}

void Preview(benchmark::State& state)
{
    const Screen& s = screen();
    for (auto _ : state) {
        const SpotPreview p = Spots_PreviewButtons(s.spots, s.text, kRows, kCols);
        if (!p.invalidExpressions.isEmpty() || !p.error.isEmpty()) {
            state.SkipWithError("an expression did not run");
            break;
        }
        benchmark::DoNotOptimize(p.buttons.size());
        state.counters["buttons"] = double(p.buttons.size());
    }
}

} // namespace

BENCHMARK(ScanReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(Preview)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
