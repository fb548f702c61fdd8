// Loading and saving host groups of a large hosts.xml, next to libxml2's bare parse
// (xmlReadMemory + xmlFreeDoc) of the same bytes measured in the same run:
//   Wide: 1,000 hosts in 10 groups with 10,000 recognition screens in all, each screen with
//         every element kind; a load reads one group (every group in turn), a save writes one;
//   Deep: one host with N screens (N = 2,500 to 10,000): load and save must grow linearly in N;
//   Group: one group of N hosts (N = 2,500 to 10,000) with one screen each: a load must stay within
//         2x of the bare parse, a save (parse, rewrite of the group, write) within 2x of libxml2's
//         parse and write of the same file (xmlReadMemory + xmlSaveFileEnc + xmlFreeDoc).
//         The ...InTurn forms time ours and the reference alternately in one benchmark and give
//         the ratio as the counter x_reference: run apart, each pays for its own heap growth and
//         page faults, which on a loaded machine decide the figures more than the work does.

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/hostmodel/hostfile.h"
#include "admin/hostmodel/hostmodel.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <map>

namespace {

QByteArray screenXml(int n)
{
    const QByteArray id = QByteArray::number(n);
    return "<screen id=\"S" + id + "\" enabled=\"true\" show=\"true\" show_instance=\"*ALL\" allow_dups=\"false\" "
           "cursor_row=\"5\" cursor_col=\"10\" upscale_enabled=\"true\" upscale_fullscreen=\"false\">map" + id +
           "<string row=\"1\" col=\"2\" case=\"true\" not_match=\"false\">TITLE " + id + "</string>"
           "<variable id=\"V" + id + "\" row=\"3\" col=\"4\" len=\"8\" cursor_row=\"1\" cursor_col=\"2\">STATIC</variable>"
           "<hostapi number=\"013\" screen=\"*ALL\" fullscreen=\"false\" transition_screenid=\"*ANY\">1</hostapi>"
           "<response screen=\"1\" fullscreen=\"false\" transition_screenid=\"*ANY\">[enter]</response>"
           "<input type=\"scan_suffix\">[fldext]</input>"
           "<reformat device_rows=\"16\" device_cols=\"20\" background=\"black\">Page"
           "<element type=\"constant\" row=\"1\" col=\"1\" forecolor=\"yellow\" backcolor=\"black\" attributes=\"1000\">PICK</element>"
           "<element type=\"variable\" row=\"1\" col=\"8\" forecolor=\"white\" backcolor=\"black\" attributes=\"0000\">V" + id + "</element>"
           "<element type=\"input\" row=\"3\" col=\"1\" len=\"7,2\" host_row=\"5\" host_col=\"10\" forecolor=\"white\" "
           "backcolor=\"black\" attributes=\"0000\" auto_enter=\"true\" initial_cursor=\"true\"/>"
           "<element type=\"copy\" row=\"5\" col=\"1\" width=\"20\" height=\"2\" host_row=\"7\" host_col=\"2\" "
           "forecolor=\"green\" backcolor=\"black\" attributes=\"0000\" gui_tapspots=\"true\"/>"
           "<element type=\"guilabel\" row=\"8\" col=\"1\" height=\"1\" width=\"10\" halign=\"1\" forecolor=\"6\" "
           "backcolor=\"0\" fontstyle=\"1\" fontname=\"Sans\" caption=\"Quantity\">[pf5]</element>"
           "<element type=\"guiimage\" row=\"9\" col=\"1\" height=\"4\" width=\"4\" border=\"1\" imagefile=\"box.png\" "
           "halign=\"2\" valign=\"1\"/>"
           "<element type=\"guibutton\" row=\"13\" col=\"1\" height=\"2\" width=\"8\" host_row=\"24\" host_col=\"2\" "
           "caption=\"Done\">[enter]</element>"
           "<element type=\"guibackgroundimage\" opacity=\"40\" style=\"1\" persistent=\"true\">bg.png</element>"
           "<element type=\"input\" row=\"15\" col=\"1\" len=\"5\" height=\"2\" ghost_text=\"Qty\" host_row=\"6\" "
           "host_col=\"30\" forecolor=\"white\" backcolor=\"black\" attributes=\"0000\" gui_field=\"true\">Qty</element>"
           "</reformat></screen>";
}

QByteArray hostXml(int host, int firstScreen, int screens)
{
    QByteArray x = "<group_host address=\"10.0." + QByteArray::number(host / 250) + "." + QByteArray::number(host % 250 + 1)
                   + "\" port=\"23\" emulation=\"5250\" size=\"24x80\">Host " + QByteArray::number(host)
                   + "<script>[tab][enter]</script><property constant=\"msgline\" value=\"bottom\"/>"
                     "<barcodes enable_undefined=\"true\"><barcode type=\"64\" expand=\"false\" decode=\"true\" "
                     "minlength=\"12\" maxlength=\"12\" trimbegin=\"0\" trimend=\"0\" usefirst=\"0\" prefix=\"\" "
                     "suffix=\"\" subfrom=\"\" subto=\"\" ctlto=\"\" trimspaces=\"b\">^0=&gt;[null]</barcode></barcodes>"
                     "<recognition enabled=\"true\">";
    for (int s = 0; s < screens; ++s)
        x += screenXml(firstScreen + s);
    return x + "</recognition></group_host>";
}

// groups x hostsPerGroup hosts, screensPerHost screens each.
QByteArray hostsFile(int groups, int hostsPerGroup, int screensPerHost)
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<hosts>";
    int host = 0;
    for (int g = 0; g < groups; ++g) {
        x += "<group name=\"Group " + QByteArray::number(g) + "\" use_name=\"true\" show_quit=\"true\">";
        for (int h = 0; h < hostsPerGroup; ++h, ++host)
            x += hostXml(host, host * screensPerHost, screensPerHost);
        x += "</group>";
    }
    return x + "</hosts>\n";
}

struct Shape {
    QTemporaryDir dir;
    QString path;
    QByteArray bytes;
    int groups = 0;
};

// The file of a shape, written once per run.
Shape& shape(int groups, int hostsPerGroup, int screensPerHost)
{
    static std::map<std::tuple<int, int, int>, std::unique_ptr<Shape>> shapes;
    auto& s = shapes[{groups, hostsPerGroup, screensPerHost}];
    if (!s) {
        s = std::make_unique<Shape>();
        s->bytes = hostsFile(groups, hostsPerGroup, screensPerHost);
        s->path = s->dir.filePath(QStringLiteral("hosts.xml"));
        s->groups = groups;
        QFile f(s->path);
        f.open(QIODevice::WriteOnly);
        f.write(s->bytes);
        qv::admin::currentServer = std::make_shared<qv::admin::clsServer>();
        qv::admin::currentServer->serverBuild = 210;
    }
    return *s;
}

void bareParse(benchmark::State& state, const Shape& s)
{
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(s.bytes.constData(), int(s.bytes.size()), "hosts.xml", nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(state.iterations() * s.bytes.size());
}

void loadGroups(benchmark::State& state, const Shape& s)
{
    int g = 0;
    for (auto _ : state) {
        bool useName = false, showQuit = true;
        qv::admin::HostGroups_ReadGroup(s.path, QStringLiteral("Group ") + QString::number(g), useName, showQuit);
        benchmark::DoNotOptimize(qv::admin::hostEntries.Count());
        g = (g + 1) % s.groups;
    }
    state.SetBytesProcessed(state.iterations() * s.bytes.size());
}

void saveGroup(benchmark::State& state, const Shape& s)
{
    bool useName = false, showQuit = true;
    qv::admin::HostGroups_ReadGroup(s.path, QStringLiteral("Group 0"), useName, showQuit);
    qv::admin::editGroupName = QStringLiteral("Group 0");
    for (auto _ : state) {
        if (!qv::admin::HostGroups_WriteGroup(s.path, QStringLiteral("Group 0"), useName, showQuit))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * s.bytes.size());
}

void bareParseAndWrite(benchmark::State& state, const Shape& s)
{
    const QByteArray out = QFile::encodeName(s.dir.filePath(QStringLiteral("reference.xml")));
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(s.bytes.constData(), int(s.bytes.size()), "hosts.xml", nullptr, XML_PARSE_NONET);
        if (xmlSaveFileEnc(out.constData(), doc, "UTF-8") < 0)
            state.SkipWithError("write failed");
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(state.iterations() * s.bytes.size());
}

// Ours and the reference taken in turn within one benchmark, so both meet the same state of the
// process (its heap, the pages it already has): the figure to read is the counter "x_reference",
// the time of ours over the time of the reference.
template <typename Ours, typename Reference>
void inTurn(benchmark::State& state, const Shape& s, Ours ours, Reference reference)
{
    double oursSeconds = 0, referenceSeconds = 0;
    const auto timed = [](auto&& run) {
        const auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        referenceSeconds += timed(reference);
        const double o = timed(ours);
        oursSeconds += o;
        state.SetIterationTime(o);
    }
    state.counters["x_reference"] = referenceSeconds > 0 ? oursSeconds / referenceSeconds : 0;
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * s.bytes.size());
}

void bareParseOnce(const Shape& s)
{
    xmlDocPtr doc = xmlReadMemory(s.bytes.constData(), int(s.bytes.size()), "hosts.xml", nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
}

void bareParseAndWriteOnce(const Shape& s)
{
    const QByteArray out = QFile::encodeName(s.dir.filePath(QStringLiteral("reference.xml")));
    xmlDocPtr doc = xmlReadMemory(s.bytes.constData(), int(s.bytes.size()), "hosts.xml", nullptr, XML_PARSE_NONET);
    xmlSaveFileEnc(out.constData(), doc, "UTF-8");
    xmlFreeDoc(doc);
}

void BM_Group_LoadInTurn(benchmark::State& state)
{
    const Shape& s = shape(1, int(state.range(0)), 1);
    inTurn(state, s, [&] {
        bool useName = false, showQuit = true;
        qv::admin::HostGroups_ReadGroup(s.path, QStringLiteral("Group 0"), useName, showQuit);
        benchmark::DoNotOptimize(qv::admin::hostEntries.Count());
    }, [&] { bareParseOnce(s); });
}

void BM_Group_SaveInTurn(benchmark::State& state)
{
    const Shape& s = shape(1, int(state.range(0)), 1);
    bool useName = false, showQuit = true;
    qv::admin::HostGroups_ReadGroup(s.path, QStringLiteral("Group 0"), useName, showQuit);
    qv::admin::editGroupName = QStringLiteral("Group 0");
    inTurn(state, s, [&] {
        if (!qv::admin::HostGroups_WriteGroup(s.path, QStringLiteral("Group 0"), useName, showQuit))
            state.SkipWithError("save failed");
    }, [&] { bareParseAndWriteOnce(s); });
}

// Wide: 10 groups of 100 hosts, 10 screens each.
void BM_Wide_BareParse_Reference(benchmark::State& state) { bareParse(state, shape(10, 100, 10)); }
void BM_Wide_LoadOneGroup(benchmark::State& state) { loadGroups(state, shape(10, 100, 10)); }
void BM_Wide_SaveOneGroup(benchmark::State& state) { saveGroup(state, shape(10, 100, 10)); }

// Deep: one host with N screens.
void BM_Deep_BareParse_Reference(benchmark::State& state) { bareParse(state, shape(1, 1, int(state.range(0)))); state.SetComplexityN(state.range(0)); }
void BM_Deep_LoadGroup(benchmark::State& state) { loadGroups(state, shape(1, 1, int(state.range(0)))); state.SetComplexityN(state.range(0)); }
void BM_Deep_SaveGroup(benchmark::State& state) { saveGroup(state, shape(1, 1, int(state.range(0)))); state.SetComplexityN(state.range(0)); }

// Group: one group of N hosts, one screen each.
void BM_Group_BareParse_Reference(benchmark::State& state) { bareParse(state, shape(1, int(state.range(0)), 1)); state.SetComplexityN(state.range(0)); }
void BM_Group_BareParseWrite_Reference(benchmark::State& state) { bareParseAndWrite(state, shape(1, int(state.range(0)), 1)); state.SetComplexityN(state.range(0)); }
void BM_Group_Load(benchmark::State& state) { loadGroups(state, shape(1, int(state.range(0)), 1)); state.SetComplexityN(state.range(0)); }
void BM_Group_Save(benchmark::State& state) { saveGroup(state, shape(1, int(state.range(0)), 1)); state.SetComplexityN(state.range(0)); }

BENCHMARK(BM_Wide_BareParse_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wide_LoadOneGroup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wide_SaveOneGroup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deep_BareParse_Reference)->RangeMultiplier(2)->Range(2500, 10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Deep_LoadGroup)->RangeMultiplier(2)->Range(2500, 10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Deep_SaveGroup)->RangeMultiplier(2)->Range(2500, 10000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK(BM_Group_BareParse_Reference)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Group_Load)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Group_BareParseWrite_Reference)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Group_Save)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Group_LoadInTurn)->Arg(2500)->Arg(5000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Group_SaveInTurn)->Arg(2500)->Arg(5000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
