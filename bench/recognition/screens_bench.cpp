// A host entry of N recognition screens (N = 1,000 and 10,000), each with strings, a variable, a
// host API and a page:
//   Reference: Clone of the screens plus a fill of N prepared rows into a list view;
//   OpenList: the screen list opened (clone, rows, the window's list filled);
//   EditMiddle: the editor filled from the middle screen and the screen stored back;
//   QuickAccessFill: the main list's quick-access rows of a group holding that host.
// Each should stay within about twice the reference and grow linearly in N.

#include "admin/core/mainwindow.h"
#include "admin/hostmodel/hostmodel.h"
#include "admin/recognition/screenlist.h"
#include "admin/recognition/ui/frmscreenreco.h"
#include "admin/recognition/ui/quickaccess.h"
#include "admin/serverlink/request.h"
#include "platform/ui/listview.h"
#include "platform/ui/treeview.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace qv::admin;

// QApplication keeps references to argc and argv, so all three variables are static. The object is
// created on the first call and never deleted, which keeps its destructor out of the static
// clean-up at exit. Every benchmark here calls this before it touches a widget.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Screens are keyed by their id, SCREEN1 to SCREENn, which is how EditMiddle finds its one. Within
// a screen the string keys KEY1 to KEY3 and the page key repeat from screen to screen, as each
// screen has collections of its own.
colRecoScreens screens(int n)
{
    colRecoScreens out;
    for (int i = 1; i <= n; ++i) {
        clsRecoScreen s;
        s.id = QStringLiteral("SCREEN%1").arg(i);
        s.screenIndex = qint16(i);
        s.mapFile = QStringLiteral("map%1").arg(i);
        for (int k = 1; k <= 3; ++k) {
            clsRecoString str;
            str.stringRow = qint16(k);
            str.stringCol = 2;
            str.stringValue = QStringLiteral("TITLE %1").arg(i);
            s.strings.Add(str, QStringLiteral("KEY%1").arg(k));
        }
        clsRecoVar v;
        v.variableID = QStringLiteral("V%1").arg(i);
        s.variables.Add(v, v.variableID);
        clsRecoHostAPI api;
        api.apiNumber = 13;
        api.screenIndex = 1;
        s.hostAPIs.Add(api, QStringLiteral("KEY1"));
        clsRefScreen page;
        page.screenDeviceCols = 20;
        page.screenDeviceRows = 16;
        page.screenPage = 1;
        clsRefElement e;
        e.elementType = QStringLiteral("constant");
        e.elementRow = 1;
        e.elementCol = 1;
        e.elementValue = QStringLiteral("PICK");
        page.screenElements.Add(e, RefElement_Key(1, 1));
        s.reformatScreens.Add(page, RefScreen_Key(20, 16, 1));
        out.Add(s, s.id);
    }
    return out;
}

// screenIndex fits 16 bits: 10,000 screens stay below its limit.
const colRecoScreens& cached(int n)
{
    // Each size is built once and shared by all benchmarks. Inserting into a std::map does not
    // move its other elements, so a reference returned for 1,000 screens stays valid after the
    // 10,000 are added.
    static std::map<int, colRecoScreens> made;
    auto it = made.find(n);
    if (it == made.end())
        it = made.emplace(n, screens(n)).first;
    return it->second;
}

// A main window without a visible frame: it supplies a real list and tree and answers the other
// calls with nothing. It is registered for exactly its own lifetime, and the destructor body
// unregisters it before the list and tree members are destroyed.
class Window : public MainWindow {
public:
    qv::ui::ListView list;
    qv::ui::TreeView tree;
    Window() { registerMainWindow(this); }
    ~Window() override { unregisterMainWindow(this); }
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
};

void Reference(benchmark::State& state)
{
    app();
    const int n = int(state.range(0));
    const colRecoScreens& source = cached(n);
    QList<QStringList> rows;
    // The rows are prepared before the loop, so only adding them is timed. Each has six texts for
    // the six columns: the first is passed on its own and also forms the row key, such as
    // ID:SCREEN1, and mid(1) passes the other five.
    for (int i = 1; i <= n; ++i)
        rows << QStringList{QStringLiteral("SCREEN%1").arg(i), QStringLiteral("False"), QStringLiteral("True (*ALL)"),
                            QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("{n/a}")};
    qv::ui::ListView list;
    for (int c = 0; c < 6; ++c)
        list.addColumn(QStringLiteral("c"));
    for (auto _ : state) {
        colRecoScreens copy = source.Clone();
        // Without the clearing, the list would grow by n rows on every pass.
        list.clearRows();
        for (const QStringList& r : rows)
            list.addRow(QStringLiteral("ID:") + r.first(), r.first(), r.mid(1));
        benchmark::DoNotOptimize(copy.Count());
    }
    state.SetComplexityN(n);
}

void OpenList(benchmark::State& state)
{
    app();
    const int n = int(state.range(0));
    ScreenRecoHostEntry host;
    host.txtHostName = QStringLiteral("Bench");
    host.recoScreens = cached(n);
    ServerLink link;
    for (auto _ : state) {
        // The list and the window are new on each pass, so building and closing both is timed. The
        // window is declared second and is therefore destroyed before the list it was made from.
        ScreenRecoList list;
        ScreenReco_OpenList(host, list);
        FrmScreenReco window(list, link);
        benchmark::DoNotOptimize(window.lvScreens()->rowCount());
    }
    state.SetComplexityN(n);
}

void EditMiddle(benchmark::State& state)
{
    app();
    const int n = int(state.range(0));
    // The edits are stored into a clone, which keeps them out of the cached screens that the other
    // benchmarks read.
    colRecoScreens working = cached(n).Clone();
    // For n = 1000 this is SCREEN500, and for n = 10000 it is SCREEN5000.
    const QString middle = QStringLiteral("SCREEN%1").arg(n / 2);
    for (auto _ : state) {
        ScreenEditHandOff edit = ScreenEdit_ForEdit(*working.Item(middle), 210);
        // No editor is shown, so the two flags are set by hand to what an accepted edit would
        // leave.
        edit.ChangesMade = true;
        edit.Cancel = false;
        benchmark::DoNotOptimize(ScreenEdit_Store(working, edit));
    }
    state.SetComplexityN(n);
}

void QuickAccessFill(benchmark::State& state)
{
    app();
    const int n = int(state.range(0));
    // The window has to be registered before the list set-up and load below, since the rows they
    // produce are read back from window.list.
    Window window;
    // hostEntries is global: it is emptied first so that the one host added here is the only one
    // listed, and emptied again after the loop so that no later run sees it.
    hostEntries = colHosts{};
    clsHosts host;
    host.hostname = QStringLiteral("Bench");
    host.hostIndex = 1;
    host.hostRecoScreens = cached(n);
    hostEntries.Add(host, Hosts_Key(host.hostname));
    ScreenReco_ManageScreenReco_ListSetup(QStringLiteral("Group"));
    for (auto _ : state) {
        ScreenReco_ManageScreenReco_ListLoad();
        benchmark::DoNotOptimize(window.list.rowCount());
    }
    hostEntries = colHosts{};
    state.SetComplexityN(n);
}

} // namespace

// Complexity() without an argument lets the library pick the best fitting curve from the n given
// to SetComplexityN, so growth that is not linear shows up in the report.
BENCHMARK(Reference)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(OpenList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(EditMiddle)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(QuickAccessFill)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_MAIN();
