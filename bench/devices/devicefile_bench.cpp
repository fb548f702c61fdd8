// Loading, listing and saving N device groups (N = 500 to 2,000, each group with every element:
// a barcode rule, program calls, printing, scripts and an alternate keyboard), next to libxml2's
// bare parse (xmlReadMemory + xmlFreeDoc) of the same bytes measured in the same run. Every
// figure must grow linearly in N (the complexity line of each family).

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/devices/devicegroups.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <map>

namespace {

// Builds one complete <device> element as text. Only the description and the address range depend
// on n, so the groups are almost the same size and the bytes of a file grow in step with its group
// count.
QByteArray groupXml(int n)
{
    const QByteArray id = QByteArray::number(n);
    const QByteArray net = QByteArray::number(n / 250) + "." + QByteArray::number(n % 250);
    return "<device lowrange=\"10." + net + ".1\" highrange=\"10." + net + ".200\" device_type=\"CK3\" "
           "server_ip=\"192.168.5.5\" max_connections=\"25\"><description>Group " + id + "</description>"
           "<allow_connect allow_dual=\"false\">true</allow_connect><host_group>Warehouse</host_group>"
           "<display_oia>advanced</display_oia><allow_color>false</allow_color><device_name_prefix>YD</device_name_prefix>"
           "<device_name_octets>2</device_name_octets><device_name_usedecimal>true</device_name_usedecimal>"
           "<backlight_timer>30</backlight_timer><key_timeout>300</key_timeout><barcode_prefix>[tab]</barcode_prefix>"
           "<barcode_suffix>[enter]</barcode_suffix><fill_short_scan>false</fill_short_scan>"
           "<last_field_enter>true</last_field_enter><vtalarm col=\"80\" row=\"24\" hideid=\"true\">W</vtalarm>"
           "<alarm>vibrate</alarm><messages method=\"wls\" location=\"bottom\" audible=\"short\"/>"
           "<barcodes enable_undefined=\"true\"><barcode type=\"8\" expand=\"true\" decode=\"false\" minlength=\"12\" "
           "maxlength=\"12\" trimbegin=\"1\" trimend=\"2\" usefirst=\"0\" prefix=\"\" suffix=\"\" subfrom=\"\" subto=\"\" "
           "ctlto=\"\" trimspaces=\"b\">^0;<notes>EAN-13 labels</notes></barcode></barcodes>"
           "<calls><call number=\"1\"><usermessage>Printing...</usermessage><screenfile>dump.txt</screenfile>"
           "<program>print.exe</program></call><call number=\"2\"><usermessage/><screenfile/><program/></call>"
           "<call number=\"3\"><usermessage/><screenfile/><program/></call></calls>"
           "<printing enabled=\"true\" display_screen=\"true\" throttle=\"true\"><start col=\"3\" row=\"1\">PRN:</start>"
           "<continue>:PRN:</continue><end>:PRN</end><crlf_id>\\M\\J</crlf_id><completion_action>[enter]</completion_action>"
           "<continue_action>[enter]</continue_action><cancel_action>[pf12]</cancel_action><print_device type=\"COM1\" "
           "baud_rate=\"19200\" data_bits=\"8\" parity=\"N\" stop_bits=\"1\" flow_control=\"X\" timeout=\"5\"/></printing>"
           "<scripts><script host=\"5250\">[enter]</script><script host=\"3270\"/><script host=\"VT\">[pf1]</script></scripts>"
           "<keyboards><keyboard from_device=\"CK3\" from_emulation=\"5250\" to_device=\"MC9\" to_emulation=\"5250\"/>"
           "</keyboards></device>";
}

struct Fixture {
    QTemporaryDir dir;
    std::map<int, QString> files;   // groups -> path

    // Writes the file for a group count on the first request and hands back the stored path
    // afterwards, so the families read the same input. The returned reference stays valid when
    // other sizes are added, because a std::map does not move its entries.
    const QString& file(int groups)
    {
        auto it = files.find(groups);
        if (it != files.end())
            return it->second;
        QByteArray x = "<devices>";
        for (int g = 0; g < groups; ++g)
            x += groupXml(g);
        x += "</devices>";
        const QString path = dir.filePath(QStringLiteral("devices%1.xml").arg(groups));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(x);
        // The path is stored before f goes out of scope, but f is closed and flushed by the time
        // the caller can use the reference.
        return files.emplace(groups, path).first->second;
    }
    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

Fixture& fixture()
{
    // Built at the first call and shared by all benchmarks; the temporary directory and its files
    // are removed when the program ends.
    static Fixture f;
    return f;
}

// Reading, listing and writing take the same format, so their figures describe the same kind of
// file.
const qv::admin::DevicesFormat kFormat{209, true};

void BM_Load(benchmark::State& state)
{
    // Fetched before the loop, so generating the file is not part of the load time.
    const QString path = fixture().file(int(state.range(0)));
    for (auto _ : state) {
        // Fresh objects in each pass keep a load from adding to the groups of the previous one.
        // Building and destroying them is therefore part of the measured time.
        qv::admin::colDevices groups;
        qv::admin::DevicesReadState read;
        benchmark::DoNotOptimize(qv::admin::Devices_Read(path, groups, kFormat, &read));
    }
    // Hands N to the library, which needs it to fit the times of the three sizes to a line.
    state.SetComplexityN(state.range(0));
}

void BM_ListRows(benchmark::State& state)
{
    qv::admin::colDevices groups;
    qv::admin::DevicesReadState read;
    // The load happens once, outside the timing; the loop measures only turning groups already in
    // memory into row cells.
    qv::admin::Devices_Read(fixture().file(int(state.range(0))), groups, kFormat, &read);
    for (auto _ : state) {
        // Summing the cell counts and passing the total to DoNotOptimize keeps the compiler from
        // dropping the calls.
        int cells = 0;
        for (const auto& g : groups)
            cells += int(qv::admin::Devices_RowCells(*g, kFormat).size());
        benchmark::DoNotOptimize(cells);
    }
    state.SetComplexityN(state.range(0));
}

// An edit of the first group moves it to the end, as the edit command does; then the file is
// written.
void BM_Save(benchmark::State& state)
{
    qv::admin::colDevices groups;
    qv::admin::DevicesReadState read;
    qv::admin::Devices_Read(fixture().file(int(state.range(0))), groups, kFormat, &read);
    // The worst case: every group was changed in the dialog, so every one is written afresh.
    for (const auto& g : groups)
        g->edited = true;
    for (auto _ : state) {
        const auto first = groups.Item(1);
        // The copy is taken before the original is removed. Remove then comes before Add, so the
        // list does not hold two groups with the same address range, and each pass takes out one
        // group and puts one in.
        qv::admin::clsDevice edited = *first;
        groups.Remove(1);
        groups.Add(edited);
        // No path is passed: what the write is handed from the earlier load comes through read, so
        // Devices_Read has to run first.
        benchmark::DoNotOptimize(qv::admin::Devices_Write(groups, kFormat, read));
    }
    state.SetComplexityN(state.range(0));
}

void BM_Libxml2Parse(benchmark::State& state)
{
    // The bytes are in memory before timing starts, so the reference contains no file access,
    // whereas BM_Load is given a path.
    const QByteArray bytes = Fixture::bytes(fixture().file(int(state.range(0))));
    for (auto _ : state) {
        // The name only labels the document, no file of that name is opened, and XML_PARSE_NONET
        // forbids network access during the parse.
        xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "devices.xml", nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

// The three sizes double each time, so linear growth shows as doubling times. oN fits time = c * N
// and reports the deviation as RMS. By default benchmarks run in the order registered, so this
// family writes the files that the later ones reuse.
BENCHMARK(BM_Libxml2Parse)->Arg(500)->Arg(1000)->Arg(2000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(500)->Arg(1000)->Arg(2000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListRows)->Arg(500)->Arg(1000)->Arg(2000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(500)->Arg(1000)->Arg(2000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
