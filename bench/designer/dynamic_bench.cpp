// Dynamic content on a 27 x 132 host screen with 50 tap spots (40 plain texts, 10 expressions):
//   ScanReference: the bare scan of the same screen, every spot's text searched in every row;
//   DynamicContent: title, tap-spot buttons and 5250 fields generated onto an empty page of the
//   host's size (in place) and onto a 16 x 20 page (relocated).

#include "admin/designer/dynamic.h"
#include "admin/overlays/tapspots.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qv::admin;

// The input of both benchmarks. The list holds the same shared spots as the collection, in the
// form the generator takes.
struct Screen {
    HostScreen host;
    colSpots spots;
    QList<std::shared_ptr<clsSpot>> list;
};

const Screen& screen()
{
    // Built on the first call, which both benchmarks make before their loop, so none of this is
    // timed.
    static const Screen s = [] {
        Screen s;
        s.host.rows = 27;
        s.host.cols = 132;
        const int n = 27 * 132;
        s.host.text = QString(n, QLatin1Char(' '));
        s.host.colour = QString(n, QChar(char16_t(0x02)));
        s.host.attributes = QString(n, QChar(char16_t(0)));
        // The title is exactly 27 characters and replaces 27 blanks. The text must keep its 3,564
        // characters, because rows are found by offset.
        s.host.text.replace(0, 27, QStringLiteral("SYS1  ORDER ENTRY  12/01/26"));
        for (int r = 2; r <= 26; ++r) {
            // Row 2 reads "F2=Cmd2  Item 14 Qty 26  Loc A-2". Rows count from 1, so it starts at
            // offset 132 and its input field covers offsets 232 to 241.
            const QString line = QStringLiteral("F%1=Cmd%1  Item %2 Qty %3  Loc A-%1  ").arg(r).arg(r * 7).arg(r * 13);
            s.host.text.replace((r - 1) * 132, qMin<int>(line.size(), 132), line.left(132));
            s.host.inputFields.append({(r - 1) * 132 + 100, (r - 1) * 132 + 109});
        }
        // The labels run from F1 to F40 but the screen shows only F2 to F26, so 25 of these spots
        // match and 15 do not.
        for (int i = 0; i < 40; ++i)
            s.spots.Add(QStringLiteral("F%1=Cmd%1").arg(i + 1), QStringLiteral("[pf%1]").arg(i + 1), QString(), QString(), 0,
                        0, QStringLiteral("p%1").arg(i));
        // Each expression asks for a quantity with one more digit after the first, from 0 to 9.
        // The one for 6 matches "Qty 26" in row 2.
        for (int i = 0; i < 10; ++i)
            s.spots.Add(QStringLiteral("[regex]Qty \\d+%1").arg(i), QStringLiteral("[enter]"), QString(), QString(), 0, 0,
                        QStringLiteral("r%1").arg(i));
        s.list = QList<std::shared_ptr<clsSpot>>(s.spots.begin(), s.spots.end());
        return s;
    }();
    return s;
}

// Expression spots are searched as literal text here and find nothing, so each pass counts the 25
// plain matches.
void ScanReference(benchmark::State& state)
{
    const Screen& s = screen();
    for (auto _ : state) {
        int found = 0;
        for (int r = 0; r < s.host.rows; ++r) {
            const QString line = s.host.text.mid(r * s.host.cols, s.host.cols);
            for (const auto& spot : s.list)
                for (qsizetype at = line.indexOf(spot->fromSpot); at >= 0; at = line.indexOf(spot->fromSpot, at + 1))
                    ++found;
        }
        benchmark::DoNotOptimize(found);
    }
}

void DynamicContent(benchmark::State& state)
{
    const Screen& s = screen();
    const int rows = int(state.range(0)), cols = int(state.range(1));
    for (auto _ : state) {
        // A new page for each pass, since generation adds elements to it. Setting it up is part of
        // the time.
        DesignPage page;
        page.page = std::make_shared<clsRefScreen>();
        page.rows = rows;
        page.cols = cols;
        const DynamicResult r = Design_LoadDynamicContent(
            page, s.host, QStringLiteral("\r\nAdd a Screen Title\r\nAdd Dynamic Tap Spots\r\nAdd Dynamic 5250 Fields"),
            s.list);
        benchmark::DoNotOptimize(r.buttonsError);
        // Assigned, not added up, so the counter shows the elements of a single page.
        state.counters["elements"] = page.page->screenElements.Count();
    }
}

} // namespace

BENCHMARK(ScanReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(DynamicContent)->Args({27, 132})->Args({16, 20})->Unit(benchmark::kMicrosecond);
