// Keyboard definition files of the program folder: the index, the device lists, the keys and
// defaults of one map with one level of include, and the index's date.

#include "tests/admin_models/support.h"

#include "admin/core/startup.h"
#include "admin/keyboards/kbdefs.h"

using namespace qv::admin;

namespace {

// Tests for loading keyboard definitions: an index file names the manufacturers' files, these list
// devices, and a device supplies the keys and default mnemonics of a map. The code under test
// works on shared globals, namely the index with its loaded flag, the type list and leftMap, so
// the fixture resets the index and leftMap before a test. The order of calls matters: the program
// folder must be set first, the index must be loaded before a device is looked up, and a map needs
// its keys before defaults can be put on them.
const QString kData = QStringLiteral(QV_SOURCE_DIR "/data");
// A separate folder with small definitions made for the edge cases, so that the shipped data need
// not contain them.
const QString kEdge = QStringLiteral(QV_FIXTURES_DIR "/admin_keyboards");

class KeyboardDefinitions : public qv::admin::test::ModelTest {
protected:
    // The index and the map outlive a test, so without this reset one test would see what another
    // had loaded.
    void SetUp() override
    {
        ModelTest::SetUp();
        setProgramFolder(kData);
        definitionIndex.clear();
        definitionIndexLoaded = false;
        leftMap = KeyboardMapInfo{};
    }
    void TearDown() override
    {
        // The folder is a global setting too and is cleared before the base class cleans up.
        setProgramFolder(QString());
        ModelTest::TearDown();
    }
    // leftMap for a device of a definition file, keys loaded.
    void open(const QString& file, const QString& rawDevice, const QString& host, const QString& basedOn = {})
    {
        // Starts from an empty map so that no key, name or borrowed device stays from an earlier
        // call.
        leftMap = KeyboardMapInfo{};
        leftMap.definitionFile = file;
        leftMap.rawDevice = rawDevice;
        leftMap.basedOn = basedOn;
        leftMap.host = host;
        // False asks for a normal load, which may take the name from the definition; true is the
        // comparison case, which leaves the name alone.
        Keyboard_LoadDef(leftMap, false);
    }
    // Flattens a map to one line per key, such as "00000D None-Enter=[enter]". Nothing after the
    // equals sign means the key is unmapped.
    static QStringList keys(const colKeymaps& k)
    {
        QStringList out;
        for (const auto& key : k)
            out << key->code + QLatin1Char(' ') + key->modifier + QLatin1Char('-') + key->Char + QLatin1Char('=') + key->mnemonic;
        return out;
    }
};

} // namespace

TEST_F(KeyboardDefinitions, IndexResolvesADeviceTypeToItsFirstManufacturer)
{
    // Asking before the index is loaded gives an empty name and a message, not a load on demand.
    EXPECT_EQ(Keyboard_GetMfgFile(QStringLiteral("OST40")), QString());
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].title, QStringLiteral("Keyboard_GetMfgFile"));
    EXPECT_TRUE(boxes()[0].text.startsWith(QStringLiteral("There are no Version 2 Keyboard Definitions loaded.\r\n\r\n")));

    ASSERT_TRUE(Keyboard_LoadMfgs(false));
    EXPECT_EQ(Keyboard_GetMfgFile(QStringLiteral("MX12")), QStringLiteral("kbdefs_ostrel.xml"));
    EXPECT_EQ(Keyboard_GetMfgFile(QStringLiteral("VX9")), QStringLiteral("kbdefs_veldra.xml"));
    // Device types are matched with their case, so the lower-case form is not found and gives an
    // empty name.
    EXPECT_EQ(Keyboard_GetMfgFile(QStringLiteral("vx9")), QString());
    ASSERT_TRUE(Keyboard_LoadMfgs(true));
    // The two lists run in parallel: the name at one position belongs to the file at the same
    // position.
    EXPECT_EQ(manufacturerNames, (QStringList{"Ostrel Devices", "Veldra Systems"}));
    EXPECT_EQ(manufacturerFiles, (QStringList{"kbdefs_ostrel.xml", "kbdefs_veldra.xml"}));
    EXPECT_EQ(Keyboard_GetFileDate(), QStringLiteral("2024-03-18"));
}

TEST_F(KeyboardDefinitions, SelectionListsOfferZarnOnlyWhereTheDeviceSaysSo)
{
    // The result is a sorted list of positions counted from 1, hence the minus 1 wherever it is
    // used. The types themselves need not be in that order.
    const QList<int> order = Keyboard_LoadTypes(QStringLiteral("kbdefs_ostrel.xml"));
    // There is one entry per device and emulation: four for OST40 and three each for the other
    // two, 4 + 3 + 3 = 10.
    ASSERT_EQ(keyboardTypes.size(), 10);   // OST40 with Zarn, OST72 and MX12 without
    QStringList texts;
    for (int i : order)
        texts << keyboardTypes.at(i - 1).text();
    EXPECT_EQ(texts.first(), QStringLiteral("MX12  (3270)  Ostrel MX12 Ring Scanner"));
    EXPECT_TRUE(texts.contains(QStringLiteral("OST40  (Zarn)  Ostrel OST40 Handheld")));
    EXPECT_FALSE(texts.contains(QStringLiteral("OST72  (Zarn)  Ostrel OST72 Vehicle Mount")));
    // Sorting a copy without regard to case must change nothing.
    QStringList sorted = texts;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(texts, sorted);
    // OST72 sorts behind MX12 and OST40, so the last entry is one of its own. Its include is
    // stored as file name, bar, device.
    EXPECT_EQ(keyboardTypes.at(order.last() - 1).include, QStringLiteral("kbdefs_veldra.xml|VX9"));
}

TEST_F(KeyboardDefinitions, IncludedKeysFollowAndIncludedDefaultsWin)
{
    open(QStringLiteral("kbdefs_ostrel.xml"), QStringLiteral("OST72"), QStringLiteral("5250"));
    EXPECT_EQ(leftMap.name, QStringLiteral("Ostrel OST72 Vehicle Mount"));
    // No capture is needed because leftMap is a global.
    const QStringList codes = [] {
        QStringList c;
        for (const auto& k : leftMap.keys)
            c << k->code;
        return c;
    }();
    // Its own three, then the included device's keys except the code it already defines.
    EXPECT_EQ(codes, (QStringList{"00000D", "00001B", "01F001", "00F010", "01F026", "020051", "04004D", "08F05D"}));
    // This code exists in both devices. The key comes from the including device, whose entry was
    // there first.
    EXPECT_EQ(leftMap.keys.Item(QStringLiteral("00000D"))->Char, QStringLiteral("Enter"));
    // The map keeps a second set of the keys as they were defined, apart from the ones that get
    // edited.
    EXPECT_EQ(leftMap.definitionKeys.Count(), leftMap.keys.Count());

    // A key added by hand with a mapping, to show what loading defaults does to a code that has no
    // default.
    leftMap.keys.Add(QStringLiteral("None"), QStringLiteral("Hand"), QStringLiteral("0000AA"), QStringLiteral("[home]"),
                     QStringLiteral("0000AA"));
    // Takes no argument and works on leftMap, so the keys must already be in place.
    Keyboard_LoadDefaults();
    // Precedence is the reverse of that for keys: the first definition of a code stays, but the
    // included default replaces the device's own.
    EXPECT_EQ(leftMap.keys.Item(QStringLiteral("00000D"))->mnemonic, QStringLiteral("[fldext]"));   // included wins
    EXPECT_EQ(leftMap.keys.Item(QStringLiteral("00001B"))->mnemonic, QStringLiteral("[attn]"));
    EXPECT_EQ(leftMap.keys.Item(QStringLiteral("04004D"))->mnemonic, QStringLiteral("[quorvantis menu]"));
    EXPECT_TRUE(leftMap.keys.Item(QStringLiteral("0000AA"))->mnemonic.isEmpty());   // no default: unmapped
    // Defaults go to the working keys only; the defined set stays unmapped.
    EXPECT_TRUE(leftMap.definitionKeys.Item(QStringLiteral("00000D"))->mnemonic.isEmpty());

    // A custom type borrowing a definition keeps its own name; a comparison keeps any name.
    leftMap.name = QStringLiteral("Pallet Jack");
    leftMap.rawDevice = QStringLiteral("PJ100");
    // The keys now come from the borrowed device, while the type code stays that of the custom
    // device.
    leftMap.basedOn = QStringLiteral("OST40");
    Keyboard_LoadDef(leftMap, false);
    EXPECT_EQ(leftMap.name, QStringLiteral("Pallet Jack"));
    EXPECT_EQ(leftMap.keys.Count(), 9);
    leftMap.rawDevice = QStringLiteral("OST40");
    // With no borrowed device the definition's own name would normally be taken over, so this
    // isolates the effect of the comparison flag.
    leftMap.basedOn.clear();
    Keyboard_LoadDef(leftMap, true);
    EXPECT_EQ(leftMap.name, QStringLiteral("Pallet Jack"));
}

TEST_F(KeyboardDefinitions, FirstCodeFirstDefaultSetAndOneLevelOfIncludeOnly)
{
    setProgramFolder(kEdge);
    const QString file = QStringLiteral("edge_defs.xml");
    // Loading a definition brings the keys without mnemonics; those arrive only with the defaults.
    open(file, QStringLiteral("E1"), QStringLiteral("5250"));
    EXPECT_EQ(keys(leftMap.keys), (QStringList{"00000D None-Enter=", "040041 Alt-A="}));
    Keyboard_LoadDefaults();
    // Only the first set of the emulation counts; codes of five or seven characters are ignored,
    // and so is a code the map does not have.
    EXPECT_EQ(keys(leftMap.keys), (QStringList{"00000D None-Enter=[enter]", "040041 Alt-A="}));

    // Both devices must end up with the Tab key alone. The device name is added to the failure
    // text to tell the two passes apart.
    for (const char* device : {"E2", "E3"}) {
        open(file, QString::fromLatin1(device), QStringLiteral("5250"));
        EXPECT_EQ(keys(leftMap.keys), (QStringList{"000009 None-Tab="})) << device;
    }
    open(file, QStringLiteral("E4"), QStringLiteral("5250"));
    EXPECT_EQ(keys(leftMap.keys), (QStringList{"000009 None-Tab=", "00001B None-Esc="}));
    // None of the loads above may show a message.
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(KeyboardDefinitions, MissingOrBrokenFilesAreReportedAndGiveNoDate)
{
    // The test's own folder has no index file yet, so both calls below must report it as missing.
    setProgramFolder(dir.path());
    EXPECT_EQ(Keyboard_GetFileDate(), QStringLiteral("n/a"));
    EXPECT_FALSE(Keyboard_LoadMfgs(false));
    ASSERT_EQ(boxes().size(), 2);
    const QString missing = QStringLiteral("\r\n\r\nThe 'kbdefsv2_admin.xml' file was not found in the folder with the "
                                           "Quorvantis Administrator.\r\n\r\nPlease download and apply the latest "
                                           "Quorvantis Administrator Keyboard Definition Update.");
    // The boxes are in call order: the first comes from asking for the date, the second from
    // loading the index. Only the heading differs.
    EXPECT_EQ(boxes()[0].text, QStringLiteral("Keyboard Definition Load Error:") + missing);
    EXPECT_EQ(boxes()[1].text, QStringLiteral("Keyboard Types Load Error:") + missing);
    EXPECT_EQ(boxes()[1].icon, qv::ui::Icon::Exclamation);
    // A failed load must not mark the index as loaded.
    EXPECT_FALSE(definitionIndexLoaded);

    // Forgets the boxes so far, so that the count below covers only the broken file.
    prompts.p.calls.clear();
    // The root element is never closed. Its date must not be used even though the attribute comes
    // before the error.
    writeFile("kbdefsv2_admin.xml", "<manufacturers date=\"x\">");
    EXPECT_EQ(Keyboard_GetFileDate(), QStringLiteral("n/a"));
    // The same broken file now serves as a definition file, which gives the second box its own
    // heading.
    open(QStringLiteral("kbdefsv2_admin.xml"), QStringLiteral("A"), QStringLiteral("5250"));
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_TRUE(boxes()[0].text.startsWith(QStringLiteral("Keyboard Types Load Error:\r\n\r\nURL: ")));
    EXPECT_TRUE(boxes()[1].text.startsWith(QStringLiteral("Kbdefinitions Load Error:\r\n\r\nURL: ")));
    EXPECT_TRUE(boxes()[1].text.contains(QStringLiteral("\r\nLine No: ")));
    EXPECT_EQ(leftMap.keys.Count(), 0);

    // Well-formed XML without a date attribute gives the same answer as a missing file.
    writeFile("kbdefsv2_admin.xml", "<manufacturers/>");
    EXPECT_EQ(Keyboard_GetFileDate(), QStringLiteral("n/a"));
}
