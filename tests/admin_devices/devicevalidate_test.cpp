// The device-group dialog's check: every message with its title and focus, in order, the boxes it
// rewrites, and the limits that depend on the server build.

#include "admin/devices/devicevalidate.h"

#include "tests/admin_models/support.h"

#include <functional>

using namespace qv::admin;
using qv::admin::test::ModelTest;
using qv::ui::Icon;

namespace {

// The fixture keeps one collection of stored groups for the candidate values to be checked
// against. Every test gets its own instance, so each starts from the four groups that SetUp adds.
// valid() supplies input that clashes with none of them.
class DeviceCheck : public ModelTest {
protected:
    void SetUp() override
    {
        // googletest calls only the most derived SetUp, so the base version has to be called
        // explicitly, before anything here relies on it.
        ModelTest::SetUp();
        groups.Add(QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.50"), QString(), QStringLiteral("Dock Doors"));
        groups.Add(QStringLiteral("10.0.1.1"), QStringLiteral("10.0.1.50"), QStringLiteral("CK3"), QStringLiteral("Scanners"));
        auto filtered = groups.Add(QStringLiteral("10.0.2.1"), QStringLiteral("10.0.2.9"), QString(), QStringLiteral("Filtered"));
        filtered->serverIP = QStringLiteral("192.168.1.1");
        groups.Add(Devices_DefaultGroup());
    }
    // A valid new group; rows change what they test.
    static DeviceDialogValues valid()
    {
        // Every value must pass on its own, so that a refusal can be traced to the one thing a row
        // changes. The name is unused, the range 10.0.5.x lies outside the stored ones, and
        // backlight 30 is below keyboard 120. Changing a value here can make unrelated rows fail.
        DeviceDialogValues v;
        v.mode = QStringLiteral("Add");
        v.description = QStringLiteral("Yard");
        v.lowRange = QStringLiteral("10.0.5.1");
        v.highRange = QStringLiteral("10.0.5.99");
        v.backlight = QStringLiteral("30");
        v.keyTimeout = QStringLiteral("120");
        // This is a position in the suffix list, not a number of octets. Entry 2 is 3-Private,
        // which adds 6 characters in hex, while entry 3 is the fixed name with no suffix at all.
        v.suffixEntry = 2;
        // Column 0 with row 0 means no VT alarm position, so the alarm character may stay empty.
        v.vtAlarmCol = QStringLiteral("0");
        v.vtAlarmRow = QStringLiteral("0");
        return v;
    }
    // All rows of the table test run against this same collection, so a row must not alter it, or
    // the rows after it would see different groups.
    colDevices groups;
};

// One case of the table. Title and focus together encode three outcomes: a title means refusal
// with that box; no title and focus None means a pass without a box; no title but a focus means
// refusal by a box whose wording is not compared here, as for the low address "10.0.5".
struct Row {
    const char* what;
    // Edits a fresh copy of valid(), so a row states only what differs from good input.
    std::function<void(DeviceDialogValues&)> change;
    // The first value is the server build, which decides the name length limit. The second
    // switches the server IP filter on or off.
    DevicesFormat format;
    const char* title;   // nullptr: passes
    DeviceField focus;
    // The default lets a row leave the wording out, and the loop then compares only title, icon
    // and focus.
    const char* text = nullptr;   // the message, when the row checks it
};

// A table-driven test: each row changes good input, runs the check once and compares the result,
// the focus and the box shown. A new rule normally needs only a new row.
TEST_F(DeviceCheck, EachRuleInOrder)
{
    // The usual format for rows that do not depend on the build: above the 141 boundary, with
    // server IP filters off.
    const DevicesFormat f300{300, false};
    const QList<Row> rows = {
        {"valid", [](DeviceDialogValues&) {}, f300, nullptr, DeviceField::None},
        {"delete skips every check", [](DeviceDialogValues& v) { v.mode = "Delete"; v.description.clear(); }, f300, nullptr, DeviceField::None},
        {"blank description", [](DeviceDialogValues& v) { v.description = "  "; }, f300, "Invalid Description", DeviceField::Description,
         "You must enter a description."},
        {"duplicate in another case with blanks", [](DeviceDialogValues& v) { v.description = " dock DOORS "; }, f300,
         "Duplicate Device Group", DeviceField::Description, "Duplicate Device Group. Use a different group description."},
        {"update keeps its own name", [](DeviceDialogValues& v) { v.mode = "Update"; v.originalDescription = "Dock Doors"; v.description = "DOCK doors"; },
         f300, nullptr, DeviceField::None},
        {"update onto another's name", [](DeviceDialogValues& v) { v.mode = "Update"; v.originalDescription = "Dock Doors"; v.description = "scanners"; },
         f300, "Duplicate Device Group", DeviceField::Description},
        {"no low address", [](DeviceDialogValues& v) { v.lowRange = " "; }, f300, "Invalid Low IP Address", DeviceField::LowRange,
         "You must enter a Low IP Address."},
        {"bad low address (ValidateIP's own message)", [](DeviceDialogValues& v) { v.lowRange = "10.0.5"; }, f300, nullptr, DeviceField::LowRange},
        {"no high address", [](DeviceDialogValues& v) { v.highRange.clear(); }, f300, "Invalid High IP Address", DeviceField::HighRange},
        {"low above high", [](DeviceDialogValues& v) { v.lowRange = "10.0.5.100"; }, f300, "Invalid IP Range", DeviceField::LowRange,
         "Low IP address must be less than High IP Address."},
        {"top of the address space does not wrap", [](DeviceDialogValues& v) { v.lowRange = "255.255.255.254"; v.highRange = "255.255.255.255"; },
         f300, nullptr, DeviceField::None},
        {"wide range whose value overflows 32 bits, low above high", [](DeviceDialogValues& v) { v.lowRange = "200.0.0.1"; v.highRange = "5.0.0.1"; },
         f300, "Invalid IP Range", DeviceField::LowRange},
        {"matching range and type", [](DeviceDialogValues& v) { v.lowRange = "10.0.1.1"; v.highRange = "10.0.1.50"; v.deviceType = " ck3 "; },
         f300, "Duplicate Device Group", DeviceField::LowRange,
         "This Device Group has a selection criteria that matches\r\n'Scanners'.\r\n\r\nDevice Groups cannot have matching Group "
         "IP Address Range and Device Type Filter."},
        {"same range, other type", [](DeviceDialogValues& v) { v.lowRange = "10.0.1.1"; v.highRange = "10.0.1.50"; }, f300, nullptr, DeviceField::None},
        {"server IP filters off: the stored filter does not tell groups apart",
         [](DeviceDialogValues& v) { v.lowRange = "10.0.2.1"; v.highRange = "10.0.2.9"; }, f300, "Duplicate Device Group", DeviceField::LowRange},
        {"server IP filters on: another server address passes",
         [](DeviceDialogValues& v) { v.lowRange = "10.0.2.1"; v.highRange = "10.0.2.9"; v.serverIPInUse = true; v.serverIP = "192.168.1.2"; },
         DevicesFormat{209, true}, nullptr, DeviceField::None},
        {"server IP filters on: the same address matches",
         [](DeviceDialogValues& v) { v.lowRange = "10.0.2.1"; v.highRange = "10.0.2.9"; v.serverIPInUse = true; v.serverIP = "192.168.001.1"; },
         DevicesFormat{209, true}, "Duplicate Device Group", DeviceField::LowRange,
         "This Device Group has a selection criteria that matches\r\n'Filtered'.\r\n\r\nDevice Groups cannot have matching Group "
         "IP Address Range, Device Type Filter and Server IP Filter."},
        {"server IP that is no address", [](DeviceDialogValues& v) { v.serverIPInUse = true; v.serverIP = "10.1"; },
         DevicesFormat{209, true}, nullptr, DeviceField::ServerIP},
        {"backlight negative", [](DeviceDialogValues& v) { v.backlight = "-1"; }, f300, "Invalid Backlight Timeout", DeviceField::Backlight,
         "Backlight Timeout must be greater than or equal to zero."},
        {"backlight 1000", [](DeviceDialogValues& v) { v.backlight = "1000"; }, f300, "Invalid Backlight Timeout", DeviceField::Backlight},
        {"keyboard 3601", [](DeviceDialogValues& v) { v.keyTimeout = "3601"; }, f300, "Invalid Keyboard Timeout", DeviceField::KeyTimeout,
         "Keyboard Timeout must not be greater than 3600."},
        {"keyboard negative", [](DeviceDialogValues& v) { v.keyTimeout = "-5"; }, f300, "Invalid Keyboard Timeout", DeviceField::KeyTimeout,
         "Keyboard Timeout must be be greater than or equal to zero."},
        {"backlight 30 keyboard 30", [](DeviceDialogValues& v) { v.keyTimeout = "30"; }, f300, "Invalid Backlight Timeout", DeviceField::Backlight},
        {"backlight 0 keyboard 30", [](DeviceDialogValues& v) { v.backlight = "0"; v.keyTimeout = "30"; }, f300, nullptr, DeviceField::None},
        {"backlight 30 keyboard 0", [](DeviceDialogValues& v) { v.keyTimeout = "0"; }, f300, nullptr, DeviceField::None},
        {"default group, prefix and fixed", [](DeviceDialogValues& v) { v.mode = "Update"; v.originalDescription = "Default Device Group";
             // The range from valid() still spans 99 addresses, so the rule for a fixed name over
             // a range would refuse this input too, with the same title and focus. Only the
             // message text proves that the default group's rule comes first.
             v.description = "Default Device Group"; v.rangeLocked = true; v.prefix = "AB"; v.suffixEntry = 3; },
         f300, "Invalid Suffix Octets", DeviceField::SuffixOctets,
         "You may not specify a Device Name Prefix and Suffix Octets = 0 for the Default Device Group."},
        {"fixed name over a range", [](DeviceDialogValues& v) { v.prefix = "AB"; v.suffixEntry = 3; }, f300, "Invalid Suffix Octets",
         DeviceField::SuffixOctets, "You may only select Suffix Octets = 0 if the Low and High IP addresses are the same."},
        {"fixed name for one address", [](DeviceDialogValues& v) { v.prefix = "AB"; v.suffixEntry = 3; v.highRange = "10.0.5.1"; }, f300, nullptr,
         DeviceField::None},
        // Octets per entry: 3-Private 3 x 2 = 6, 3-Public 6 (decimal 9), 1-Public 2 (decimal 3).
        {"4 + 3-Private hex = 10", [](DeviceDialogValues& v) { v.prefix = "ABCD"; v.suffixEntry = 2; }, f300, nullptr, DeviceField::None},
        {"5 + 3-Private hex = 11", [](DeviceDialogValues& v) { v.prefix = "ABCDE"; v.suffixEntry = 2; }, f300, "Invalid Device Name Length",
         DeviceField::Prefix},
        {"5 + 3-Public hex = 11", [](DeviceDialogValues& v) { v.prefix = "ABCDE"; v.suffixEntry = 6; }, f300, "Invalid Device Name Length",
         DeviceField::Prefix},
        {"4 + 2-Private decimal = 10", [](DeviceDialogValues& v) { v.prefix = "ABCD"; v.suffixEntry = 1; v.useDecimal = true; }, f300, nullptr,
         DeviceField::None},
        {"5 + 2-Public decimal = 11", [](DeviceDialogValues& v) { v.prefix = "ABCDE"; v.suffixEntry = 5; v.useDecimal = true; }, f300,
         "Invalid Device Name Length", DeviceField::Prefix},
        {"10 + fixed = 10", [](DeviceDialogValues& v) { v.prefix = "ABCDEFGHIJ"; v.suffixEntry = 3; v.highRange = "10.0.5.1"; }, f300, nullptr,
         DeviceField::None},
        {"below build 141 with dual sessions the limit is 9",
         [](DeviceDialogValues& v) { v.prefix = "ABCD"; v.suffixEntry = 2; v.allowDual = true; }, DevicesFormat{140, false},
         "Invalid Device Name Length", DeviceField::Prefix,
         "Device Names for this group will be longer than the allowed number of characters.\r\nWith 'Allow Dual Sessions', the "
         "total length of device names may not exceed 9 characters.\r\n\r\nYou can correct this problem by reducing the length of "
         "the Device Name Prefix\r\nor by lowering the 'Suffix Octets' value or by unchecking the 'Decimal Suffix' option."},
        {"below build 141 without dual sessions the limit is 10",
         [](DeviceDialogValues& v) { v.prefix = "ABCD"; v.suffixEntry = 2; v.allowDual = false; }, DevicesFormat{140, false}, nullptr,
         DeviceField::None},
        {"[DEVICEID] skips the name checks", [](DeviceDialogValues& v) { v.prefix = "[DEVICEID]"; v.suffixEntry = 6; v.useDecimal = true; },
         f300, nullptr, DeviceField::None},
        {"VT column 133", [](DeviceDialogValues& v) { v.vtAlarmCol = "133"; v.vtAlarmRow = "1"; }, f300, "Invalid VT Alarm ID Column",
         DeviceField::VTAlarmCol},
        {"VT row 28", [](DeviceDialogValues& v) { v.vtAlarmCol = "1"; v.vtAlarmRow = "28"; }, f300, "Invalid VT Alarm ID Row", DeviceField::VTAlarmRow},
        {"VT position without character", [](DeviceDialogValues& v) { v.vtAlarmCol = "80"; v.vtAlarmRow = "24"; v.vtAlarmChar = " "; }, f300,
         "Invalid VT Alarm Character", DeviceField::VTAlarmChar, "VT Alarm Character is required."},
        {"max connections not a whole number", [](DeviceDialogValues& v) { v.maxConnections = "1.5"; }, f300, "Invalid Maximum Connections",
         DeviceField::MaxConnections},
        {"max connections blank", [](DeviceDialogValues& v) { v.maxConnections = " "; }, f300, nullptr, DeviceField::None},
    };
    for (const Row& r : rows) {
        // Boxes from earlier rows would otherwise add up and break the counts of zero or one
        // below.
        prompts.p.calls.clear();
        // The check rewrites the values it is given, so each row needs its own copy.
        DeviceDialogValues v = valid();
        r.change(v);
        // Starting from None gives a passing row a defined value to compare, even if the check
        // leaves the focus untouched.
        DeviceField focus = DeviceField::None;
        const bool ok = DeviceMaint_Check(v, groups, r.format, focus);
        // False for passing rows and also for those refused by ValidateIP's box, so the branch
        // below has to tell these two apart by the focus.
        const bool refusedByOwnBox = r.title != nullptr;
        // All rows share these few lines, so the row's description is added to each failure to
        // show which case broke.
        EXPECT_EQ(focus, r.focus) << r.what;
        if (!refusedByOwnBox) {
            // Without a title, the expected result follows from the focus: None must return true,
            // and a named field must return false.
            EXPECT_EQ(ok, r.focus == DeviceField::None) << r.what;
            if (r.focus == DeviceField::None)
                EXPECT_TRUE(boxes().isEmpty()) << r.what;
            else
                ASSERT_EQ(boxes().size(), 1) << r.what;   // ValidateIP's own box
            // The remaining checks compare a title, which these rows do not have.
            continue;
        }
        EXPECT_FALSE(ok) << r.what;
        // ASSERT ends the whole test here, later rows included, because first() must not be called
        // on an empty list.
        ASSERT_EQ(boxes().size(), 1) << r.what;
        EXPECT_EQ(boxes().first().title, QString::fromLatin1(r.title)) << r.what;
        EXPECT_EQ(boxes().first().icon, Icon::Exclamation) << r.what;
        if (r.text) {
            EXPECT_EQ(boxes().first().text, QString::fromLatin1(r.text)) << r.what;
        }
    }
}

// Covers what a successful check leaves in the values, since the caller goes on with the rewritten
// texts and not with those typed in.
TEST_F(DeviceCheck, BoxesRewrittenByTheCheck)
{
    DeviceDialogValues v = valid();
    // Leading zeros are dropped and the octets stay decimal: 010 becomes 10, where an octal
    // reading would give 8.
    v.lowRange = "010.000.005.001";
    v.highRange = "10.0.5.099";
    // An empty timeout and one that is not a number both become 0 instead of being refused. Zero
    // also escapes the rule that backlight must stay below keyboard, so 0 with 0 passes.
    v.backlight = "";
    v.keyTimeout = "abc";
    v.vtAlarmCol = "5";
    v.vtAlarmRow = "0";
    v.vtAlarmChar = "W";
    DeviceField focus;
    // ASSERT is used because the rewritten values mean something only after a check that ran to
    // its end.
    ASSERT_TRUE(DeviceMaint_Check(v, groups, DevicesFormat{300, false}, focus));
    EXPECT_EQ(v.lowRange, "10.0.5.1");
    EXPECT_EQ(v.highRange, "10.0.5.99");
    EXPECT_EQ(v.backlight, "0");
    EXPECT_EQ(v.keyTimeout, "0");
    EXPECT_EQ(v.vtAlarmCol, "0");   // column 5 with row 0: no VT alarm
    EXPECT_EQ(v.vtAlarmRow, "0");
    EXPECT_TRUE(v.vtAlarmChar.isEmpty());
}

// The function returns true when it refuses, the opposite sense of DeviceMaint_Check, and shows
// one box naming the field at fault.
TEST_F(DeviceCheck, TextsTheFileCannotHoldAreNamed)
{
    // The accented letter must pass, so the limit is wider than plain ASCII.
    EXPECT_FALSE(Devices_RefuseUnstorableText({{"Group Description", "Dock é"}, {"Device Type", "CK3"}}));
    EXPECT_TRUE(boxes().isEmpty());
    // The first pair is fine and the second holds a control character, which shows that the search
    // goes past good fields and that the message names the bad one.
    EXPECT_TRUE(Devices_RefuseUnstorableText({{"Group Description", "Dock"}, {"Scan Prefix", QString("a") + QChar(0x1)}}));
    // Escaped bytes read through fromUtf8 keep the test text independent of the encoding the
    // compiler assumes for the source.
    EXPECT_TRUE(Devices_RefuseUnstorableText({{"VT Startup Script", QString::fromUtf8("\xE2\x82\xAC ok \xE4\xB8\xAD")}}));
    // One box for each of the two refusals and none for the accepted call. ASSERT protects the
    // indexing that follows.
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_EQ(boxes()[0].text, "The Scan Prefix holds a character that cannot be stored in devices.xml.");
    EXPECT_EQ(boxes()[1].text, "The VT Startup Script holds a character that cannot be stored in devices.xml.");
    EXPECT_EQ(boxes()[1].title, "Invalid Character");
}

} // namespace
