// devices.xml: what the reader takes for every element and attribute (missing, blank, odd
// values), the writer's exact form and its build gates, what the writer keeps of the file, and
// the read state that guards every write.

#include "admin/admins/serversettings.h"
#include "admin/core/runerror.h"
#include "admin/core/readstate.h"
#include "admin/devices/devicegroups.h"

#include "tests/admin_models/support.h"

#include <QFile>

#include <functional>

using namespace qv::admin;
using qv::admin::test::ModelTest;
using qv::ui::Icon;

namespace {

// Carries no blank at either end, so text put straight after it has to bring its own. The extra
// attributes in the table below therefore start with a blank, as in ' max_connections="12"'.
const QByteArray kRange = R"(lowrange="10.0.0.1" highrange="10.0.0.9")";

// Fixture for reading and writing devices.xml. The code under test works partly on globals (the
// server settings, the devices read state and the group collection), so each test has to start
// from their defaults instead of what an earlier test left there.
class DeviceFile : public ModelTest {
protected:
    // The base fixture is set up first and torn down last, so the resets here and in TearDown run
    // while it is in place. Replacing serverSettings matters because one test below switches
    // advancedDeviceGroups on.
    void SetUp() override
    {
        ModelTest::SetUp();
        serverSettings = ServerSettings{};
        devicesReadState = DevicesReadState{};
        deviceGroups.Clear();
    }
    // The read state and the groups are emptied again, so a test that runs later in the same
    // process doesn't find a state that says "complete" or groups that belong to this one.
    void TearDown() override
    {
        devicesReadState = DevicesReadState{};
        deviceGroups.Clear();
        ModelTest::TearDown();
    }
    // Reads <devices> + body + </devices>.
    bool read(const QByteArray& body, colDevices& groups, int build = 300, DevicesReadState* state = nullptr)
    {
        // Only the build is set here. The advanced groups flag keeps the default of DevicesFormat,
        // so a test that depends on that flag has to build its own format and call Devices_Read
        // itself, as the round trip tests do.
        DevicesFormat f;
        f.build = build;
        // The body goes through a real file, so opening and parsing are part of what is tested.
        // The body must hold whole child elements of the root; the result is what Devices_Read
        // returns. A null state is accepted, and the tests that look only at the groups leave it
        // out.
        return Devices_Read(writeFile("devices.xml", "<devices>" + body + "</devices>"), groups, f, state);
    }
    // One group named "G" with kRange and the given children and extra attributes.
    std::shared_ptr<clsDevice> one(const QByteArray& children, const QByteArray& attributes = {}, int build = 300)
    {
        // The collection is local, but the group is handed out as a shared pointer and so outlives
        // it. The caller may look at the group after this method has returned.
        colDevices groups;
        const QByteArray device = "<device " + kRange + attributes + "><description>G</description>" + children +
                                  "</device>";
        // EXPECT and not ASSERT, because the fatal macros of GoogleTest return without a value and
        // can't be used in a method that returns one. After a failed read the lookup below still
        // runs, so the caller has to check the pointer for null.
        EXPECT_TRUE(read(device, groups, build)) << device.constData();
        // The key is "DESC-" and the description, spelled in lower case here: "G" is found as
        // "DESC-g".
        return groups.Item(QStringLiteral("DESC-g"));
    }
};

// One case for the reader: what is added to a plain group, the build it is read with, and a check
// on the group that results. A new case needs a row only, with no change to the loop.
struct ReadRow {
    const char* what;
    // Elements placed after the description and before the end of the device element. The
    // description itself is fixed to "G", because the group is looked up by it.
    QByteArray children;
    // Placed directly behind the address range, so a value that isn't empty must start with a
    // blank or the XML is malformed.
    QByteArray attributes;
    // Matters to the rows on max_connections, where 144 and 145 are the two sides of the gate. The
    // server_ip row uses 100 to show that reading that attribute has no such gate.
    int build;
    // Returns true only if each field named in the row has its expected value. One failed field
    // fails the row without telling which, so a row should stay with one item of the file.
    std::function<bool(const clsDevice&)> holds;
};

// Each row is read from its own file into its own collection, so rows can't influence each other
// and their order is free. The device_name_octets rows are the least obvious: missing, 9 and -1
// give 3, while 0 and text that is no number give 4, and 6 is taken as it is.
TEST_F(DeviceFile, EachItemIsReadWithItsDefaults)
{
    // Missing, blank and odd values are separate cases, since they can end differently. A missing
    // or blank display_oia leaves the display on, while "no" turns it off; a missing host_group
    // becomes "Default", while an empty one stays empty.
    const QList<ReadRow> rows = {
        // Attributes of device.
        {"device_type missing", "", "", 300, [](const clsDevice& d) { return d.deviceType.isEmpty(); }},
        {"device_type kept", "", R"( device_type="HHT ")", 300, [](const clsDevice& d) { return d.deviceType == "HHT "; }},
        {"server_ip read whatever the build", "", R"( server_ip="10.1.1.1")", 100,
         [](const clsDevice& d) { return d.serverIP == "10.1.1.1"; }},
        {"max_connections above 144", "", R"( max_connections="12")", 145, [](const clsDevice& d) { return d.maxConnections == 12; }},
        {"max_connections ignored at 144", "", R"( max_connections="12")", 144,
         [](const clsDevice& d) { return d.maxConnections == 0; }},
        // description
        {"description kept with blanks", "", "", 300, [](const clsDevice& d) { return d.Description == "G"; }},
        // allow_connect
        {"allow_connect missing: both true", "", "", 300, [](const clsDevice& d) { return d.allowConnect && d.allowDual; }},
        {"allow_connect blank, allow_dual missing", "<allow_connect> </allow_connect>", "", 300,
         [](const clsDevice& d) { return d.allowConnect && d.allowDual; }},
        {"allow_connect false, allow_dual false", R"(<allow_connect allow_dual="false">false</allow_connect>)", "", 300,
         [](const clsDevice& d) { return !d.allowConnect && !d.allowDual; }},
        {"allow_connect other text is false", R"(<allow_connect allow_dual="TRUE">yes</allow_connect>)", "", 300,
         [](const clsDevice& d) { return !d.allowConnect && !d.allowDual; }},
        // host_group
        {"host_group missing", "", "", 300, [](const clsDevice& d) { return d.hostGroup == "Default"; }},
        {"host_group empty stays empty", "<host_group></host_group>", "", 300, [](const clsDevice& d) { return d.hostGroup.isEmpty(); }},
        {"host_group unchanged", "<host_group> Yard </host_group>", "", 300, [](const clsDevice& d) { return d.hostGroup == " Yard "; }},
        // display_oia
        {"display_oia missing", "", "", 300, [](const clsDevice& d) { return d.displayOIA && !d.debugOIA; }},
        {"display_oia blank", "<display_oia> </display_oia>", "", 300, [](const clsDevice& d) { return d.displayOIA && !d.debugOIA; }},
        {"display_oia advanced", "<display_oia>advanced</display_oia>", "", 300, [](const clsDevice& d) { return d.displayOIA && d.debugOIA; }},
        {"display_oia other", "<display_oia>no</display_oia>", "", 300, [](const clsDevice& d) { return !d.displayOIA && !d.debugOIA; }},
        // allow_color
        {"allow_color missing", "", "", 300, [](const clsDevice& d) { return d.allowColor; }},
        {"allow_color false", "<allow_color>false</allow_color>", "", 300, [](const clsDevice& d) { return !d.allowColor; }},
        // prefix and octets
        {"device_name_prefix unchanged", "<device_name_prefix> AB</device_name_prefix>", "", 300,
         [](const clsDevice& d) { return d.devicePrefix == " AB"; }},
        {"octets missing", "", "", 300, [](const clsDevice& d) { return d.deviceSuffixOctets == 3; }},
        {"octets 0 is fixed", "<device_name_octets>0</device_name_octets>", "", 300, [](const clsDevice& d) { return d.deviceSuffixOctets == 4; }},
        {"octets 9", "<device_name_octets>9</device_name_octets>", "", 300, [](const clsDevice& d) { return d.deviceSuffixOctets == 3; }},
        {"octets -1", "<device_name_octets>-1</device_name_octets>", "", 300, [](const clsDevice& d) { return d.deviceSuffixOctets == 3; }},
        {"octets not a number is fixed", "<device_name_octets>x</device_name_octets>", "", 300,
         [](const clsDevice& d) { return d.deviceSuffixOctets == 4; }},
        {"octets 6", "<device_name_octets>6</device_name_octets>", "", 300, [](const clsDevice& d) { return d.deviceSuffixOctets == 6; }},
        {"usedecimal missing", "", "", 300, [](const clsDevice& d) { return !d.deviceSuffixUseDecimal; }},
        {"usedecimal true", "<device_name_usedecimal>true</device_name_usedecimal>", "", 300,
         [](const clsDevice& d) { return d.deviceSuffixUseDecimal; }},
        // timers
        {"timers missing", "", "", 300, [](const clsDevice& d) { return d.backlightTimer == 10 && d.keyTimeout == 120; }},
        {"timers negative", "<backlight_timer>-2</backlight_timer><key_timeout>-1</key_timeout>", "", 300,
         [](const clsDevice& d) { return d.backlightTimer == 10 && d.keyTimeout == 120; }},
        {"timers read", "<backlight_timer>0</backlight_timer><key_timeout>3600</key_timeout>", "", 300,
         [](const clsDevice& d) { return d.backlightTimer == 0 && d.keyTimeout == 3600; }},
        // barcode prefix/suffix and flags
        {"barcode prefix and suffix trimmed", "<barcode_prefix> [enter] </barcode_prefix><barcode_suffix> x</barcode_suffix>", "", 300,
         [](const clsDevice& d) { return d.barcodePrefix == "[enter]" && d.barcodeSuffix == "x"; }},
        {"scan flags missing", "", "", 300, [](const clsDevice& d) { return d.fillShortScan && !d.lastFieldEnter; }},
        {"scan flags set", "<fill_short_scan>false</fill_short_scan><last_field_enter>true</last_field_enter>", "", 300,
         [](const clsDevice& d) { return !d.fillShortScan && d.lastFieldEnter; }},
        // vtalarm
        {"vtalarm missing", "", "", 300,
         [](const clsDevice& d) { return d.vtAlarmCol == 0 && d.vtAlarmRow == 0 && d.vtAlarmChar == " " && !d.vtAlarmHideID; }},
        {"vtalarm read, first character", R"(<vtalarm col="80" row="24" hideid="true"> WX</vtalarm>)", "", 300,
         [](const clsDevice& d) { return d.vtAlarmCol == 80 && d.vtAlarmRow == 24 && d.vtAlarmChar == "W" && d.vtAlarmHideID; }},
        {"vtalarm blank text", R"(<vtalarm col="1" row="1" hideid="false">  </vtalarm>)", "", 300,
         [](const clsDevice& d) { return d.vtAlarmChar == " "; }},
        // alarm
        {"alarm missing", "", "", 300, [](const clsDevice& d) { return d.alarmHandler == "long"; }},
        {"alarm blank", "<alarm>  </alarm>", "", 300, [](const clsDevice& d) { return d.alarmHandler == "long"; }},
        {"alarm trimmed", "<alarm> short </alarm>", "", 300, [](const clsDevice& d) { return d.alarmHandler == "short"; }},
        // messages
        {"messages missing", "", "", 300,
         [](const clsDevice& d) { return d.messageMethod == "popup" && d.messageLocation == "top" && d.messageAudible == "double"; }},
        {"messages blank keeps defaults, odd location is top", R"(<messages method=" " location="Center" audible=""/>)", "", 300,
         [](const clsDevice& d) { return d.messageMethod == "popup" && d.messageLocation == "top" && d.messageAudible == "double"; }},
        {"messages read", R"(<messages method=" wls " location="bottom" audible="vibrate"/>)", "", 300,
         [](const clsDevice& d) { return d.messageMethod == "wls" && d.messageLocation == "bottom" && d.messageAudible == "vibrate"; }},
        // barcodes
        {"barcodes missing: none, undefined off", "", "", 300, [](const clsDevice& d) { return !d.barcodesEnabled && d.barCodes.Count() == 0; }},
        {"barcodes without enable_undefined", "<barcodes/>", "", 300, [](const clsDevice& d) { return !d.barcodesEnabled; }},
        {"barcodes rule keyed by type and length",
         R"(<barcodes enable_undefined="true"><barcode type="8" minlength="12" maxlength="12" subfrom=" a ">^A;B<notes> n </notes></barcode>)"
         R"(<barcode type="8" minlength="12" maxlength="12"/></barcodes>)",
         "", 300,
         [](const clsDevice& d) {
             // Type 8 with both lengths 12 gives barType 8012, that is 8 * 1000 + 12, and the key
             // "CODE-8012". The second rule in the row has the same type and lengths: it is
             // dropped without failing the read, and the first keeps its expression.
             const auto r = d.barCodes.Item(QStringLiteral("CODE-8012"));
             // The pointer is tested before its fields are used, so a missing rule fails the row
             // instead of crashing the test. The blanks in subFrom and notes are kept by the
             // reader; trimspaces isn't in the file and becomes "n".
             return d.barcodesEnabled && d.barCodes.Count() == 1 && r && r->barType == 8012 && r->subFrom == " a " &&
                    r->regEx == "^A;B" && r->notes == " n " && r->trimSpaces == "n";
         }},
        // calls
        {"calls missing", "", "", 300, [](const clsDevice& d) { return d.callDescription1.isEmpty() && d.callProgram3.isEmpty(); }},
        {"calls by number, trimmed, other numbers ignored",
         R"(<calls><call number="2"><usermessage> Wait </usermessage><screenfile>d.txt</screenfile><program> run </program></call>)"
         R"(<call number="4"><usermessage>x</usermessage></call></calls>)",
         "", 300,
         [](const clsDevice& d) {
             // The number decides the slot, not the position: the only usable call has number 2,
             // so slots 1 and 3 stay empty. Number 4 has no slot and is passed over, whereas a
             // call with no number at all ends the load, as a later test shows.
             return d.callDescription1.isEmpty() && d.callDescription2 == "Wait" && d.callFileName2 == "d.txt" &&
                    d.callProgram2 == "run" && d.callDescription3.isEmpty();
         }},
        // printing
        {"printing missing: off and empty CRLF", "", "", 300,
         [](const clsDevice& d) {
             // Without a printing element the CRLF text is empty. The next row has the element but
             // no crlf_id and gets \M\J, so the default belongs to an element that is present and
             // not to the group.
             return !d.printEnabled && !d.printDisplayScreen && !d.printThrottle && d.printCRLFId.isEmpty() &&
                    d.printStartId.isEmpty() && d.printBaudRate == 0 && d.printTimeout == 0;
         }},
        {"printing without crlf_id reads \\M\\J", R"(<printing enabled="true" display_screen="false"/>)", "", 300,
         [](const clsDevice& d) { return d.printEnabled && !d.printDisplayScreen && !d.printThrottle && d.printCRLFId == "\\M\\J"; }},
        {"printing read",
         R"(<printing enabled="false" display_screen="true" throttle="true"><start col="3" row="1"> PRN: </start>)"
         R"(<continue>:PRN:</continue><end>:PRN</end><crlf_id></crlf_id><completion_action>[enter]</completion_action>)"
         R"(<continue_action>[pf1]</continue_action><cancel_action>[pf12]</cancel_action>)"
         R"(<print_device type="COM2" baud_rate="115200" data_bits="8" parity="N" stop_bits="1" flow_control="H" timeout="5"/></printing>)",
         "", 300,
         [](const clsDevice& d) {
             // An empty crlf_id that is present stays empty and isn't replaced by \M\J. This lets
             // a file say that no CRLF text is wanted. The start text " PRN: " loses its blanks on
             // both sides.
             return !d.printEnabled && d.printDisplayScreen && d.printThrottle && d.printStartId == "PRN:" &&
                    d.printStartCol == 3 && d.printStartRow == 1 && d.printContinueId == ":PRN:" && d.printEndId == ":PRN" &&
                    d.printCRLFId.isEmpty() && d.printCompletionAction == "[enter]" && d.printContinueAction == "[pf1]" &&
                    d.printCancelAction == "[pf12]" && d.printDevice == "COM2" && d.printBaudRate == 115200 &&
                    d.printDataBits == 8 && d.printParity == "N" && d.printStopBits == 1 && d.printFlowControl == "H" &&
                    d.printTimeout == 5;
         }},
        // scripts
        {"scripts by host, others ignored",
         R"(<scripts><script host="VT"> [enter] </script><script host="5250"></script><script host="zarn">x</script></scripts>)", "", 300,
         [](const clsDevice& d) { return d.scriptVT == "[enter]" && d.script5250.isEmpty() && d.script3270.isEmpty(); }},
        // keyboards
        {"keyboards keyed by the original",
         R"(<keyboards><keyboard from_device="CK3" from_emulation="5250" to_device="MC9" to_emulation="VT"/></keyboards>)", "", 300,
         [](const clsDevice& d) {
             // The key is made of the device and emulation that are replaced, not of the
             // replacement: CK3 with 5250 gives "alt-ck3 - 5250". One original can therefore have
             // one substitute only.
             const auto k = d.altKeyboards.Item(QStringLiteral("alt-ck3 - 5250"));
             return d.altKeyboards.Count() == 1 && k && k->toDeviceType == "MC9" && k->toEmulation == "VT";
         }},
    };
    for (const ReadRow& r : rows) {
        const auto d = one(r.children, r.attributes, r.build);
        // Stops the test here, because the check in the next step dereferences the pointer.
        ASSERT_NE(d, nullptr) << r.what;
        EXPECT_TRUE(r.holds(*d)) << r.what;
    }
    // Odd values are settled silently. None of the rows, not even the ones with unusable numbers
    // or unknown hosts, may have raised a message box.
    EXPECT_TRUE(boxes().isEmpty());
}

// Group A sets one item of each kind that could leak, and group B has just a range and a
// description. Anything in B that differs from the defaults must have come from A, for instance
// through a variable not reset between two device elements.
TEST_F(DeviceFile, NoValueCarriesOverBetweenElements)
{
    colDevices groups;
    ASSERT_TRUE(read("<device " + kRange + "><description>A</description><display_oia>advanced</display_oia>"
                     R"(<printing enabled="true" display_screen="true"/><calls><call number="1"><program>p</program></call></calls>)"
                     R"(<keyboards><keyboard from_device="A" from_emulation="VT" to_device="B" to_emulation="VT"/></keyboards>)"
                     R"(<barcodes enable_undefined="true"><barcode type="3"/></barcodes></device>)"
                     R"(<device lowrange="10.0.1.1" highrange="10.0.1.2"><description>B</description></device>)",
                     groups));
    const auto b = groups.Item(QStringLiteral("DESC-b"));
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->debugOIA);
    EXPECT_FALSE(b->printEnabled);
    // A has a printing element without crlf_id and so gets \M\J. An empty value in B shows that
    // neither the element nor its default was carried over.
    EXPECT_TRUE(b->printCRLFId.isEmpty());
    EXPECT_TRUE(b->callProgram1.isEmpty());
    EXPECT_EQ(b->altKeyboards.Count(), 0);
    EXPECT_EQ(b->barCodes.Count(), 0);
    EXPECT_FALSE(b->barcodesEnabled);
    // Shows that the rule was really read into A. Without this check, a reader that dropped every
    // rule would also pass the checks on B.
    EXPECT_EQ(groups.Item(QStringLiteral("DESC-a"))->barCodes.Count(), 1);
}

// Elements are taken in file order, and the first faulty one ends the read: the result is false,
// the groups before it stay in the collection, and one message box is shown. The caller is left
// with a partial list, so only the read state tells it apart from a complete one.
TEST_F(DeviceFile, AFaultyThirdElementEndsTheLoadThere)
{
    // Two correct groups with separate ranges, so that a failure can come only from the third
    // element.
    const QByteArray good = "<device " + kRange + "><description>A</description></device>"
                            R"(<device lowrange="10.0.1.1" highrange="10.0.1.2"><description>B</description></device>)";
    // Most rows leave out an attribute that is required once its element is present, though the
    // whole element may be missing without harm. The two others are a keyboard pair that repeats
    // when case is ignored (A with VT, then a with vt), and 40000, which is above 32767, the
    // largest signed 16-bit number.
    const struct {
        const char* what;
        QByteArray third;
    } rows[] = {
        {"highrange missing", R"(<device lowrange="1.1.1.1"><description>C</description></device>)"},
        {"vtalarm without hideid", "<device " + QByteArray(kRange).replace("10.0.0", "10.0.2") + R"(><description>C</description><vtalarm col="1" row="1"/></device>)"},
        {"messages without audible", R"(<device lowrange="1.1.1.1" highrange="1.1.1.1"><description>C</description><messages method="wls"/></device>)"},
        {"printing without display_screen", R"(<device lowrange="1.1.1.1" highrange="1.1.1.1"><description>C</description><printing enabled="true"/></device>)"},
        {"print_device without timeout",
         R"(<device lowrange="1.1.1.1" highrange="1.1.1.1"><description>C</description><printing enabled="true" display_screen="true">)"
         R"(<print_device type="COM1" baud_rate="1" data_bits="8" parity="N" stop_bits="1" flow_control="N"/></printing></device>)"},
        {"call without number", R"(<device lowrange="1.1.1.1" highrange="1.1.1.1"><description>C</description><calls><call/></calls></device>)"},
        {"script without host", R"(<device lowrange="1.1.1.1" highrange="1.1.1.1"><description>C</description><scripts><script>x</script></scripts></device>)"},
        {"keyboard without to_emulation",
         R"(<device lowrange="1.1.1.1" highrange="1.1.1.1"><description>C</description><keyboards><keyboard from_device="A" from_emulation="VT" to_device="B"/></keyboards></device>)"},
        {"a repeated keyboard pair",
         R"(<device lowrange="1.1.1.1" highrange="1.1.1.1"><description>C</description><keyboards>)"
         R"(<keyboard from_device="A" from_emulation="VT" to_device="B" to_emulation="VT"/><keyboard from_device="a" from_emulation="vt" to_device="C" to_emulation="VT"/></keyboards></device>)"},
        {"a timer beyond 16 bits", R"(<device lowrange="1.1.1.1" highrange="1.1.1.1"><description>C</description><key_timeout>40000</key_timeout></device>)"},
    };
    for (const auto& r : rows) {
        // The prompts are recorded across rows. Without this, the second row would count two boxes
        // where one is expected.
        prompts.p.calls.clear();
        colDevices groups;
        DevicesReadState state;
        EXPECT_FALSE(read(good + r.third, groups, 300, &state)) << r.what;
        QStringList got;
        for (const auto& d : groups)
            got << d->Description;
        EXPECT_EQ(got, (QStringList{"A", "B"})) << r.what;   // the default group is not added
        // Fatal, because first() may not be called on an empty list.
        ASSERT_EQ(boxes().size(), 1) << r.what;
        EXPECT_EQ(boxes().first().title, QStringLiteral("Devices_Load")) << r.what;
        // This is what keeps a partial list from being written over the full file: A and B look
        // like a valid collection, but a write would lose the third element and what follows it.
        EXPECT_FALSE(state.complete) << r.what;
    }
}

// A group that uses every element and attribute, as the writer writes it for build 209 with
// advanced groups on.
const QByteArray kFullGroup =
    R"(<device lowrange="10.0.3.1" highrange="10.0.3.200" device_type="CK3" server_ip="192.168.5.5" max_connections="25">)"
    "<description>Yard Printers</description><allow_connect allow_dual=\"false\">true</allow_connect>"
    "<host_group>Warehouse</host_group><display_oia>advanced</display_oia><allow_color>false</allow_color>"
    "<device_name_prefix>YD</device_name_prefix><device_name_octets>0</device_name_octets>"
    "<device_name_usedecimal>true</device_name_usedecimal><backlight_timer>30</backlight_timer>"
    "<key_timeout>300</key_timeout><barcode_prefix>[tab]</barcode_prefix><barcode_suffix>[enter]</barcode_suffix>"
    "<fill_short_scan>false</fill_short_scan><last_field_enter>true</last_field_enter>"
    R"(<vtalarm col="80" row="24" hideid="true">W</vtalarm><alarm>vibrate</alarm>)"
    R"(<messages method="wls" location="bottom" audible="short"/>)"
    R"(<barcodes enable_undefined="true"><barcode type="8" expand="true" decode="false" minlength="12" maxlength="12" trimbegin="1" trimend="2" usefirst="0" prefix="" suffix="" subfrom="" subto="" ctlto="" trimspaces="b">^0;<notes>EAN-13 labels</notes></barcode></barcodes>)"
    R"(<calls><call number="1"><usermessage>Printing...</usermessage><screenfile>dump.txt</screenfile><program>print.exe</program></call>)"
    R"(<call number="2"><usermessage/><screenfile/><program/></call><call number="3"><usermessage/><screenfile/><program/></call></calls>)"
    R"(<printing enabled="true" display_screen="true" throttle="true"><start col="3" row="1">PRN:</start><continue>:PRN:</continue>)"
    R"(<end>:PRN</end><crlf_id>\M\J</crlf_id><completion_action>[enter]</completion_action><continue_action>[enter]</continue_action>)"
    R"(<cancel_action>[pf12]</cancel_action><print_device type="COM1" baud_rate="19200" data_bits="8" parity="N" stop_bits="1" flow_control="X" timeout="5"/></printing>)"
    R"(<scripts><script host="5250">[enter]</script><script host="3270"/><script host="VT">[pf1]</script></scripts>)"
    R"(<keyboards><keyboard from_device="CK3" from_emulation="5250" to_device="MC9" to_emulation="5250"/></keyboards></device>)";

// Reading and writing must give the same bytes for an element that uses everything. That covers
// conversions that have to cancel out: device_name_octets 0 is read as 4, as the table above
// shows, and must come out as 0 again.
TEST_F(DeviceFile, AFullGroupIsWrittenBackExactly)
{
    serverSettings.advancedDeviceGroups = true;
    const QByteArray file = "<devices>" + kFullGroup + "</devices>";
    // 209 is the lowest build at which the writer puts out server_ip, as the next test shows, so
    // the attributes of the full group are all open here.
    DevicesFormat f{209, true};
    colDevices groups;
    DevicesReadState state;
    ASSERT_TRUE(Devices_Read(writeFile("devices.xml", file), groups, f, &state));
    // The file holds one group. The reader adds the default group when the file has none, which is
    // why the written text is longer than the file.
    ASSERT_EQ(groups.Count(), 2);   // and the default group, created at the end
    EXPECT_TRUE(state.complete);
    const QByteArray written = Devices_Write(groups, f, state);
    // The written text should be the file without its end tag, then the default group, then the
    // end tag. Cutting at the file size less the 10 characters of "</devices>" leaves the default
    // group and the end tag.
    const QByteArray defaultGroup = written.mid(file.size() - QByteArray("</devices>").size());
    // The 10 is again the length of "</devices>". The text before that point must match byte for
    // byte.
    EXPECT_EQ(written.left(file.size() - 10), file.left(file.size() - 10));
    EXPECT_TRUE(defaultGroup.startsWith(R"(<device lowrange="" highrange="" device_type="" server_ip=""><description>Default Device Group</description>)"))
        << defaultGroup.constData();
    // The form has neither an XML declaration nor line breaks, so a writer that indents or adds a
    // header fails here.
    EXPECT_FALSE(written.contains("<?xml"));
    EXPECT_FALSE(written.contains('\n'));

    // A document made from nothing has the same form.
    DevicesReadState fresh;
    // The fresh state holds nothing of the file that was read, so this output comes from the
    // groups alone. Equal text means that a group is written alike whether or not its element came
    // from a file.
    EXPECT_EQ(Devices_Write(groups, f, fresh), written);
}

// Each row writes the same group with another build and checks both that an item is there when its
// gate is open and that it is absent when closed. max_connections and notes open at 145, so 144
// and 145 are tested side by side; server_ip opens at 209.
TEST_F(DeviceFile, BuildGatesOfTheWriter)
{
    struct Row {
        int build;
        bool advanced;
        // What the output is expected to contain. The row with build 208 has advanced groups on
        // and still expects no server_ip: the build gate comes first.
        bool maxConnections, notes, serverIP;
    } rows[] = {
        {140, false, false, false, false}, {144, false, false, false, false}, {145, false, true, true, false},
        {208, true, true, true, false},    {209, true, true, true, true},
        // Above 208 a filter read from the file is written back while advanced groups are off.
        {209, false, true, true, true},
    };
    for (const Row& r : rows) {
        colDevices groups;
        clsDevice d;
        d.lowRange = d.highRange = QStringLiteral("10.0.0.1");
        d.Description = QStringLiteral("G");
        d.maxConnections = 7;
        // The blanks here and in the notes below are there to be trimmed by the writer, since the
        // checks look for the values without them. For the notes this differs from the reader,
        // which keeps " n " as it stands.
        d.serverIP = QStringLiteral(" 10.2.2.2 ");
        clsBarcode rule;
        rule.barType = 3000;
        rule.notes = QStringLiteral(" note ");
        // The key is derived from the same barType that the rule has. The two must agree, as the
        // collection is looked up by key.
        d.barCodes.Add(rule, Barcodes_CollectionKey(3000));
        groups.Add(d);
        DevicesReadState state;
        const QByteArray out = Devices_Write(groups, DevicesFormat{r.build, r.advanced}, state);
        // The comparison works in both directions: an attribute that appears below its build is as
        // much a failure as one that is missing above it.
        EXPECT_EQ(out.contains(R"(max_connections="7")"), r.maxConnections) << r.build;
        EXPECT_EQ(out.contains("<notes>note</notes>"), r.notes) << r.build;
        EXPECT_EQ(out.contains(R"(server_ip="10.2.2.2")"), r.serverIP) << r.build << r.advanced;
    }
    // No filter and advanced groups off: no attribute at all.
    colDevices groups;
    // A group with no filter and no connection limit, for the two cases below. With advanced
    // groups on, an empty filter is written as server_ip="", as the default group in the test
    // above shows; with them off the attribute is left out.
    groups.Add(QStringLiteral("1.1.1.1"), QStringLiteral("1.1.1.1"), {}, QStringLiteral("G"));
    DevicesReadState state;
    EXPECT_FALSE(Devices_Write(groups, DevicesFormat{300, false}, state).contains("server_ip"));
    // maxConnections 0 writes no attribute.
    EXPECT_FALSE(Devices_Write(groups, DevicesFormat{300, true}, state).contains("max_connections"));
}

// Elements that the reader passes over aren't in the collection, yet they must survive a write.
// The writer therefore has to tell "was read and is now gone", which means deleted, from "was not
// taken", which means keep. The test has both kinds in one file, along with a comment, an unknown
// attribute and an unknown element.
TEST_F(DeviceFile, WhatTheReaderSkipsIsWrittenBackUnchanged)
{
    // Two of the six device elements are passed over: the "default device group" that has an
    // address range, and " a ", which repeats "A" once blanks and case are ignored. The last one,
    // with empty ranges, is taken as the default group.
    const QByteArray file =
        "<devices note=\"kept\"><!-- maintained by hand -->\n"
        R"(<device lowrange="10.0.0.1" highrange="10.0.0.9" device_type="" vendor="x"><description>A</description><future a="1">t</future></device>)"
        "\n"
        R"(<device lowrange="10.0.0.5" highrange="10.0.0.6"><description>default device group</description><alarm>none</alarm></device>)"
        R"(<device lowrange="10.0.1.1" highrange="10.0.1.9"><description>B</description></device>)"
        R"(<device lowrange="10.0.2.1" highrange="10.0.2.9"><description> a </description><alarm>short</alarm></device>)"
        R"(<device lowrange="10.0.3.1" highrange="10.0.3.9"><description>C</description></device>)"
        R"(<device lowrange="" highrange=""><description>Default Device Group</description></device></devices>)";
    DevicesFormat f{300, false};
    colDevices groups;
    DevicesReadState state;
    ASSERT_TRUE(Devices_Read(writeFile("devices.xml", file), groups, f, &state));
    QStringList names;
    for (const auto& d : groups)
        names << d->Description;
    EXPECT_EQ(names, (QStringList{"A", "B", "C", "Default Device Group"}));

    // Edit A (it moves to the end, keeping its unknown content) and delete B.
    auto a = groups.Item(QStringLiteral("DESC-a"));
    // The copy begins with everything that A holds, so the group differs from A only in the fields
    // set below.
    clsDevice edited = *a;
    edited.Description = QStringLiteral("A2");
    edited.keyTimeout = 60;
    edited.edited = true;   // as the group dialog reads it back
    // Removed under its old key, because the new description leads to another one. Adding the
    // group afterwards puts it at the end of the collection, and the written file follows that
    // order.
    groups.Remove(QStringLiteral("DESC-a"));
    groups.Remove(QStringLiteral("DESC-b"));
    groups.Add(edited);
    const QString out = QString::fromUtf8(Devices_Write(groups, f, state));

    EXPECT_TRUE(out.startsWith("<devices note=\"kept\"><!-- maintained by hand -->")) << out.toStdString();
    // Neither this element nor the next is in the collection, and both must come out unchanged,
    // with the blanks around " a " and without the elements the writer would add for a group of
    // its own.
    EXPECT_TRUE(out.contains(R"(<device lowrange="10.0.0.5" highrange="10.0.0.6"><description>default device group</description><alarm>none</alarm></device>)"));
    EXPECT_TRUE(out.contains(R"(<device lowrange="10.0.2.1" highrange="10.0.2.9"><description> a </description><alarm>short</alarm></device>)"));
    EXPECT_FALSE(out.contains("<description>B</description>"));
    // The search is case sensitive and takes blanks into account, so the kept " a " element
    // doesn't match it.
    EXPECT_FALSE(out.contains("<description>A</description>"));
    // C and the default group keep their order; A2 is last, with its unknown attribute and element.
    const qsizetype c = out.indexOf("<description>C</description>");
    const qsizetype def = out.indexOf("<description>Default Device Group</description>");
    const qsizetype a2 = out.indexOf("<description>A2</description>");
    // indexOf gives -1 for text that isn't found. As c must be above 0 and the others above c,
    // this also proves that the three are present.
    EXPECT_TRUE(c > 0 && c < def && def < a2) << out.toStdString();
    // The known attributes come in the writer's order with the unknown vendor kept behind them.
    // There is no server_ip, because the filter is empty and advanced groups are off.
    EXPECT_TRUE(out.contains(R"(<device lowrange="10.0.0.1" highrange="10.0.0.9" device_type="" vendor="x"><description>A2</description>)"));
    EXPECT_TRUE(out.contains(R"(<key_timeout>60</key_timeout>)"));
    // The unknown element follows keyboards, the last one the writer puts out for a group. The two
    // end tags behind it show that A2 is the last group in the file.
    EXPECT_TRUE(out.contains(R"(<keyboards/><future a="1">t</future></device></devices>)")) << out.toStdString();

    // Writing again gives the same file: nothing is doubled or lost.
    EXPECT_EQ(QString::fromUtf8(Devices_Write(groups, f, state)), out);
    // And it reads back: the repeated description is no longer repeated once A is renamed.
    colDevices again;
    DevicesReadState state2;
    ASSERT_TRUE(Devices_Read(writeFile("devices.xml", out.toUtf8()), again, f, &state2));
    names.clear();
    for (const auto& d : again)
        names << d->Description;
    // " a " is now taken, with its blanks, since no "A" stands before it any more. The default
    // group that has a range is passed over again.
    EXPECT_EQ(names, (QStringList{" a ", "C", "Default Device Group", "A2"}));
}

// The first part checks how a read ends up in the state it is given; the second checks
// Devices_CanWrite, which compares the global state with the current server and with the record
// kept for each server's file.
TEST_F(DeviceFile, OnlyACompleteReadOfThisServerMayBeWritten)
{
    // A file can be incomplete without a message: another root element raises no box, so the state
    // is the only sign of it. An empty devices element is complete, as having no groups is a valid
    // file.
    const struct {
        const char* what;
        QByteArray file;
        bool complete;
        int boxes;
    } rows[] = {
        {"complete", "<devices/>", true, 0},
        {"not XML", "<devices><device>", false, 1},
        {"another root", "<groups/>", false, 0},
        {"a faulty group", "<devices><device/></devices>", false, 1},
    };
    for (const auto& r : rows) {
        prompts.p.calls.clear();
        DevicesReadState state;
        colDevices groups;
        // The result isn't looked at, since the state is what guards a later write.
        Devices_Read(writeFile("devices.xml", r.file), groups, DevicesFormat{300, false}, &state);
        EXPECT_EQ(state.complete, r.complete) << r.what;
        // The fault text is empty exactly when the read was complete, so a refusal has a reason
        // that can be shown.
        EXPECT_EQ(state.fault.isEmpty(), r.complete) << r.what;
        EXPECT_EQ(boxes().size(), r.boxes) << r.what;
    }

    // The global state follows the server it was read from, and the server's read state of the
    // file: both must say "read completely".
    QString fault;
    devicesReadState.complete = true;
    devicesReadState.server = QStringLiteral("10.9.8.7:");
    // Leaves the global state at "complete" but takes away the record of the file. The refusal
    // that follows shows that the global state alone isn't enough.
    ServerFile_ForgetReads();
    EXPECT_FALSE(Devices_CanWrite(&fault));
    // Start and completion are reported in this order for the server the groups came from. Its
    // name here is the address with a colon behind it, and it must equal the one in
    // devicesReadState.
    ServerFile_ReadStarted(QStringLiteral("10.9.8.7:"), QStringLiteral("devices.xml"));
    ServerFile_ReadComplete(QStringLiteral("10.9.8.7:"), QStringLiteral("devices.xml"));
    EXPECT_TRUE(Devices_CanWrite(&fault)) << fault.toStdString();
    currentServer->serverIP = QStringLiteral("10.9.8.8");
    EXPECT_FALSE(Devices_CanWrite(&fault));
    // Even a complete read recorded for the new server doesn't help, because the groups in memory
    // were not taken from it. The fault text names that reason.
    ServerFile_ReadStarted(QStringLiteral("10.9.8.8:"), QStringLiteral("devices.xml"));
    ServerFile_ReadComplete(QStringLiteral("10.9.8.8:"), QStringLiteral("devices.xml"));
    EXPECT_FALSE(Devices_CanWrite(&fault));
    EXPECT_EQ(fault, QStringLiteral("the groups shown were read from another server"));
    currentServer->serverIP = QStringLiteral("10.9.8.7");
    EXPECT_TRUE(Devices_CanWrite(&fault)) << fault.toStdString();
    // Withdraws the permission after a complete read, and the text given here is what
    // Devices_CanWrite then reports.
    Devices_MarkIncomplete(QStringLiteral("kvradmin.xml could not be fetched"));
    EXPECT_FALSE(Devices_CanWrite(&fault));
    EXPECT_EQ(fault, QStringLiteral("kvradmin.xml could not be fetched"));
}

// Keeps the sample useful as test data: it must come through a read and a write byte for byte, and
// it must contain each item listed below.
TEST_F(DeviceFile, TheSimulatorSampleIsInTheWritersFormAndUsesEveryItem)
{
    QFile f(QStringLiteral(QV_SOURCE_DIR "/simserver/sample/devices.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray sample = f.readAll();
    // Advanced groups are off, yet server_ip in the sample is written back, because from build 209
    // on a filter read from the file is kept.
    const DevicesFormat format{209, false};
    colDevices groups;
    DevicesReadState state;
    ASSERT_TRUE(Devices_Read(writeFile("devices.xml", sample), groups, format, &state));
    ASSERT_NE(groups.Item(QStringLiteral("DESC-dock doors")), nullptr);
    ASSERT_NE(groups.Item(QStringLiteral("DESC-dock scanners")), nullptr);
    // The sample has to hold a default group already. If it did not, the reader would add one and
    // the output would be longer than the file.
    EXPECT_EQ(Devices_Write(groups, format, state), sample);
    // The comparison above would still hold if an item were taken out of the sample. This list
    // makes such a loss visible.
    for (const char* name :
         {"lowrange=", "highrange=", "device_type=", "server_ip=", "max_connections=", "<description>", "allow_dual=",
          "<host_group>", "<display_oia>advanced", "<allow_color>false", "<device_name_prefix>", "<device_name_octets>0",
          "<device_name_usedecimal>true", "<backlight_timer>", "<key_timeout>", "<barcode_prefix>[", "<barcode_suffix>[",
          "<fill_short_scan>false", "<last_field_enter>true", "hideid=\"true\"", "<alarm>", "location=\"center\"",
          "enable_undefined=\"true\"", "<barcode ", "<notes>", "<usermessage>", "<screenfile>", "<program>",
          "throttle=\"true\"", "<start ", "<continue>", "<end>", "<crlf_id>", "<completion_action>", "<continue_action>",
          "<cancel_action>", "baud_rate=", "flow_control=", "<script host=\"5250\">", "<keyboard ", "[DMONLY]"})
        EXPECT_TRUE(sample.contains(name)) << name;
}

// The cells of the list follow stricter rules than the writer: with build 209 and advanced groups
// off, the filter is shown as (n/a) although it is written to the file.
TEST_F(DeviceFile, ListCellsFollowTheBuildAndTheFilters)
{
    clsDevice g;
    g.Description = QStringLiteral("G");
    g.lowRange = QStringLiteral("10.0.0.1");
    g.highRange = QStringLiteral("10.0.0.2");
    g.serverIP = QStringLiteral("10.2.2.2");
    g.hostGroup = QStringLiteral("[DMONLY]");
    g.allowDual = false;
    // "(n/a)" means that the build or the setting doesn't offer the item. A limit of 0 at build
    // 145, where the item exists, gives a single blank instead, so the two cases can be told
    // apart.
    const struct {
        int build;
        bool advanced;
        qint16 maxConnections;
        const char* serverIP;
        const char* maxShown;
    } rows[] = {
        {140, true, 7, "(n/a)", "(n/a)"}, {144, false, 7, "(n/a)", "(n/a)"}, {145, false, 0, "(n/a)", " "},
        {208, true, 7, "(n/a)", "7"},     {209, false, 7, "(n/a)", "7"},     {209, true, 7, "10.2.2.2", "7"},
    };
    for (const auto& r : rows) {
        g.maxConnections = r.maxConnections;
        const QStringList cells = Devices_RowCells(g, DevicesFormat{r.build, r.advanced});
        // Fatal, because the cells are read by index below. A new column in the list changes this
        // number and may shift the positions 4, 5 and 9.
        ASSERT_EQ(cells.size(), 12);
        EXPECT_EQ(cells[4], QString::fromLatin1(r.serverIP)) << r.build << r.advanced;
        EXPECT_EQ(cells[5], QString::fromLatin1(r.maxShown)) << r.build;
        // The last three cells don't depend on the build, so they are the same in each row. The
        // host group [DMONLY] is shown in words and not as it stands in the file.
        EXPECT_EQ(cells.mid(9), (QStringList{"True", "False", "Device Management Only"}));
    }
}

} // namespace
