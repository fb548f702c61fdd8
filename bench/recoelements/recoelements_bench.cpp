// The element operations on a full screen, each next to a reference measured in the same run:
//   Fill: 999 strings added through ScreenRecoMaint_Add (form, dialog runner, key, collection)
//         against 999 inserts of the same keys into a bare QHash;
//   Add999: the 999th add alone on a screen holding 998 strings (goal: under 1 ms);
//   DeletePage: page 1 of 200 pages of 50 elements deleted (the later pages renumbered) against
//         one Clone of the same pages.

#include "admin/core/servers.h"
#include "admin/core/globals.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/recognition/elementops.h"

#include <QHash>

#include <benchmark/benchmark.h>

using namespace qv::admin;

namespace {

// The work is done on the first call only, so each benchmark that adds elements can call this
// without knowing which of them runs first.
void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    code5250_Load();
    currentServer = std::make_shared<clsServer>();
    currentServer->serverBuild = 210;
    // The runner takes the place of the user: it fills row, column and text and sets ChangesMade,
    // so an add goes through its whole path with no window waiting for input.
    setElementDialogRunner([](ElementForm& f, const ScreenEditState&) {
        f.stringRow = QStringLiteral("1");
        f.stringCol = QStringLiteral("2");
        f.stringData = QStringLiteral("TITLE");
        f.ChangesMade = true;
    });
}

// Call setUp first, because the adds made here get their form contents from the runner it
// installs.
ScreenEditState stringsState(int count)
{
    ScreenEditState st;
    st.emulation = QStringLiteral("5250");
    for (int i = 0; i < count; ++i)
        ScreenRecoMaint_Add(st, 0, 0, QString());
    return st;
}

void Fill_Operations(benchmark::State& state)
{
    setUp();
    for (auto _ : state) {
        // The state is built and destroyed inside the loop, so freeing the 999 strings is timed as
        // well, just as the hash is in the reference.
        ScreenEditState st = stringsState(999);
        benchmark::DoNotOptimize(st.theseStrings.Count());
    }
}
BENCHMARK(Fill_Operations)->Unit(benchmark::kMillisecond);

void Fill_QHashReference(benchmark::State& state)
{
    for (auto _ : state) {
        QHash<QString, clsRecoString> hash;
        for (int n = 1; n <= 999; ++n) {
            clsRecoString s;
            s.stringValue = QStringLiteral("TITLE");
            hash.insert(QStringLiteral("KEY") + QString::number(n), s);
        }
        benchmark::DoNotOptimize(hash.size());
    }
}
BENCHMARK(Fill_QHashReference)->Unit(benchmark::kMillisecond);

void Add999_Operations(benchmark::State& state)
{
    setUp();
    ScreenEditState st = stringsState(998);
    for (auto _ : state) {
        ScreenRecoMaint_Add(st, 0, 0, QString());
        // The string just added is taken out again with the clock stopped, so each pass starts
        // from 998 strings. The removal names KEY999 and so relies on the add having used that
        // key.
        state.PauseTiming();
        st.theseStrings.Remove(QStringLiteral("KEY999"));
        state.ResumeTiming();
    }
}
BENCHMARK(Add999_Operations)->Unit(benchmark::kMicrosecond);

colRefScreens pages(int count, int elements)
{
    colRefScreens all;
    for (int p = 1; p <= count; ++p) {
        clsRefScreen page;
        page.screenDeviceRows = 16;
        page.screenDeviceCols = 20;
        page.screenPage = qint16(p);
        for (int e = 1; e <= elements; ++e) {
            clsRefElement el;
            el.elementType = QStringLiteral("constant");
            // Elements fill a grid 20 columns wide, so no two share a key: element 20 is at row 1,
            // column 20, element 21 at row 2, column 1, and element 50 at row 3, column 10.
            el.elementRow = qint16((e - 1) / 20 + 1);
            el.elementCol = qint16((e - 1) % 20 + 1);
            el.elementValue = QStringLiteral("TEXT");
            el.key = RefElement_Key(el.elementRow, el.elementCol);
            page.screenElements.Add(el, el.key);
        }
        // The key takes columns before rows, 20 then 16, the reverse of the order in which the
        // fields are set above.
        all.Add(page, RefScreen_Key(20, 16, p));
    }
    return all;
}

void DeletePage_Operations(benchmark::State& state)
{
    const colRefScreens source = pages(200, 50);
    for (auto _ : state) {
        // Removing a page changes the collection, so each pass works on a new clone made off the
        // clock, and source keeps its 200 pages.
        state.PauseTiming();
        colRefScreens work = source.Clone();
        state.ResumeTiming();
        ScreenRecoMaint_RemovePage(work, RefScreen_Key(20, 16, 1));
        benchmark::DoNotOptimize(work.Count());
    }
}
BENCHMARK(DeletePage_Operations)->Unit(benchmark::kMillisecond);

void DeletePage_CloneReference(benchmark::State& state)
{
    const colRefScreens source = pages(200, 50);
    for (auto _ : state) {
        colRefScreens copy = source.Clone();
        benchmark::DoNotOptimize(copy.Count());
    }
}
BENCHMARK(DeletePage_CloneReference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
