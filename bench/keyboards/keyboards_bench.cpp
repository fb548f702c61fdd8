// Opening a keyboard map in the editor (Keyboard_Update up to the editor being shown) and
// comparing two maps, for generated definitions of 500 and 2,000 keys, every key mapped, plus 200
// keys added by hand; next to libxml2's bare parse (xmlReadMemory + xmlFreeDoc) of the same
// definition and map files in the same run. 2,000 keys should stay under 6x the 500-key time.

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/keyboards/kbdefs.h"
#include "admin/keyboards/keymaps.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/keyboards/ui/frmkeyboardmaint.h"
#include "admin/keyboards/ui/keyboardcommands.h"
#include "admin/serverlink/configpaths.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <map>
#include <memory>

namespace {

using namespace qv::admin;

// Gives a key number as six upper-case hex digits, so 255 becomes "0000FF". The definition, its
// defaults and the maps all spell their codes through this function, which is what makes their
// keys match.
QString code(int n)
{
    return QStringLiteral("%1").arg(n, 6, 16, QLatin1Char('0')).toUpper();
}

struct Files {
    // Both files stay in memory, so Setup can write them to disk while the libxml2 reference
    // parses the same bytes.
    QByteArray definitions;
    QByteArray maps;
};

// A definition of n keys with VT defaults for all, and keyboards.xml with two maps of it (every
// key mapped, 200 more by hand each).
Files generate(int n)
{
    // The mnemonics used below come from this global table, so it is selected before its rows are
    // counted.
    Keyboard_SelectMnemonicTable(QStringLiteral("VT"));
    const int tableRows = currentMnemonicTable.count();
    QByteArray keys, defaults;
    for (int i = 0; i < n; ++i) {
        // Codes start at 1 and the modifiers cycle from M0 to M6: i = 9 gives modifier M2, char K9
        // and code 00000A.
        keys += "<key modifier=\"M" + QByteArray::number(i % 7) + "\" char=\"K" + QByteArray::number(i) + "\" code=\""
                + code(i + 1).toLatin1() + "\"/>";
        // Mnemonics start over when the table runs out. They are escaped because they go into a
        // quoted XML attribute, where a quote, an ampersand or an angle bracket would break the
        // file.
        defaults += "<key code=\"" + code(i + 1).toLatin1() + "\" mnemonic=\""
                    + currentMnemonicTable.mnemonic(i % tableRows).toHtmlEscaped().toUtf8() + "\"/>";
    }
    Files f;
    f.definitions = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><keyboards><device name=\"Bench\" rawdevice=\"BENCH\">"
                    "<keys>" + keys + "</keys><defaults host=\"VT\">" + defaults + "</defaults></device></keyboards>";
    // Builds one map of the BENCH definition. Any raw name other than BENCH gets a based_on
    // attribute that points back to it, and shift moves the mnemonic each key receives.
    const auto map = [&](const char* raw, int shift) {
        QByteArray m = "<keyboard name=\"" + QByteArray(raw) + "\" rawdevice=\"" + raw + "\" host=\"VT\""
                       + (QByteArray(raw) == "BENCH" ? "" : " based_on=\"BENCH\"") + ">";
        // The last 200 codes have no key in the definition and play the keys added by hand: with n
        // = 500 they run from 0001F5 (501) to 0002BC (700).
        for (int i = 0; i < n + 200; ++i)
            m += "<key device=\"" + code(i + 1).toLatin1() + "\" host=\""
                 + currentMnemonicTable.mnemonic((i + shift) % tableRows).toHtmlEscaped().toUtf8()
                 + "\" text=\"H-" + QByteArray::number(i) + "\"/>";
        return m + "</keyboard>";
    };
    // With shift 3, a key of BENCH2 takes the mnemonic three rows further on than the same key of
    // BENCH, which gives the comparison differences to find.
    f.maps = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><keyboards>" + map("BENCH", 0) + map("BENCH2", 3) + "</keyboards>";
    return f;
}

// Prepares files and globals for one benchmark run. The globals outlive the object while its
// temporary directory does not, so each run builds its own Setup and points them at the new
// directory.
class Setup {
public:
    explicit Setup(int n)
    {
        // Google Benchmark may call a benchmark function several times while it settles the
        // iteration count, so the code tables are loaded just once per process.
        static bool tables = false;
        if (!tables) {
            code5250_Load();
            code3270_Load();
            codeVT_Load();
            codeZarn_Load();
            tables = true;
        }
        // Comes after the table loading because generate() takes its mnemonics from the VT table.
        files = generate(n);
        dataPath = dir.path() + QStringLiteral("/data");
        QDir().mkpath(dataPath);
        setProgramFolder(dir.path());
        // The index must name the same file that is written next, and list the raw device which
        // the maps refer to.
        write(dir.path() + QStringLiteral("/kbdefsv2_admin.xml"),
              "<manufacturers><manufacturer name=\"Bench\" file=\"kbdefs_bench.xml\"><device rawdevice=\"BENCH\"/>"
              "</manufacturer></manufacturers>");
        write(dir.path() + QStringLiteral("/kbdefs_bench.xml"), files.definitions);
        currentServer = std::make_shared<clsServer>();
        currentServer->serverIP = QStringLiteral("10.1.2.3");
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        currentServer->serverUserAdminType = QStringLiteral("A");
        currentServer->serverBuild = 210;
        QDir().mkpath(Server_GetConfigPath());
        write(Keyboard_LocalPath(), files.maps);
        // An earlier Setup may have left this flag set for a directory that is gone; it is cleared
        // before the index of this one is loaded.
        definitionIndexLoaded = false;
        Keyboard_LoadMfgs(false);
        qv::ui::ListView* list = keyboardListView();
        list->clearColumns();
        list->clearRows();
        for (int i = 0; i < 4; ++i)
            list->addColumn(QString::number(i));
        // The comparison needs two selected rows at once.
        list->setMultiSelect(true);
        list->addRow(QStringLiteral("BENCHVT"), QStringLiteral("BENCH"), {"BENCH", "VT", ""});
        list->addRow(QStringLiteral("BENCH2VT"), QStringLiteral("BENCH2"), {"BENCH2", "VT", "BENCH"});
        // Takes the user's place when the editor opens: it reads one row count and returns, so no
        // iteration waits for input.
        setKeyboardMaintDriver([](FrmKeyboardMaint& e) { benchmark::DoNotOptimize(e.lvKeys[0]->rowCount()); });
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    // Selects the first rows of the list and drops any earlier selection. At most two may be asked
    // for, as the constructor adds two.
    void select(int rows)
    {
        qv::ui::ListView* list = keyboardListView();
        list->clearSelectedRows();
        for (int i = 0; i < rows; ++i)
            list->setRowSelected(list->rowAt(i), true);
    }
    QTemporaryDir dir;
    Files files;
};

void BM_KeyboardUpdate(benchmark::State& state)
{
    // Files and globals are prepared outside the loop and so stay out of the measured time.
    Setup s(int(state.range(0)));
    s.select(1);
    for (auto _ : state)
        Keyboard_Update();
    state.counters["keys"] = double(leftMap.keys.Count());
}

void BM_KeyboardCompare(benchmark::State& state)
{
    Setup s(int(state.range(0)));
    // Selects BENCH and BENCH2, the pair to be compared.
    s.select(2);
    for (auto _ : state)
        Keyboard_Compare();
    state.counters["keys"] = double(leftMap.keys.Count() + rightMap.keys.Count());
}

// Reference: libxml2 reading the definition file and the maps file.
void BM_LibXml2Reference(benchmark::State& state)
{
    const Files f = generate(int(state.range(0)));
    for (auto _ : state) {
        // One iteration parses both files, so the reported time is their sum.
        for (const QByteArray* bytes : {&f.definitions, &f.maps}) {
            xmlDocPtr doc = xmlReadMemory(bytes->constData(), int(bytes->size()), "bench.xml", nullptr, XML_PARSE_NONET);
            benchmark::DoNotOptimize(doc);
            xmlFreeDoc(doc);
        }
    }
}

// The argument is the number of keys in the definition. From 500 to 2,000 keys the definition
// grows 4 times and each map about 3.1 times (700 to 2,200 keys), while quadratic work would grow
// far beyond the 6x limit.
BENCHMARK(BM_KeyboardUpdate)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyboardCompare)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibXml2Reference)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::ui::ScopedScriptedPrompter prompts;   // no box may wait for a click
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
