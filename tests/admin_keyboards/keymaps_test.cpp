// Keyboard maps in the local keyboards.xml: the key text, loading one map over its definition,
// saving it in the two passes, removing a device's elements and listing the maps.

#include "tests/admin_models/support.h"

#include "admin/core/readstate.h"
#include "admin/core/startup.h"
#include "admin/keyboards/kbdefs.h"
#include "admin/keyboards/keymaps.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/serverlink/configpaths.h"
#include "admin/serverlink/request.h"
#include "platform/xml/dom.h"

#include <QDir>
#include <QFileInfo>

using namespace qv::admin;

namespace {

// Fixture for the keyboard map functions. A test writes a keyboards.xml with writeLocal, calls the
// functions, and reads the outcome back through local() or maps(). The functions work on the
// globals leftMap, rightMap, keyboardList and selectedKeyboard, which outlive a single test, so
// SetUp resets all four.
class KeyboardMaps : public qv::admin::test::ModelTest {
protected:
    // GoogleTest calls this once before the first test of the suite. What the four loads fill is
    // therefore shared by the tests and is not set up again between them.
    static void SetUpTestSuite()
    {
        code5250_Load();
        code3270_Load();
        codeVT_Load();
        codeZarn_Load();
    }
    // The base class goes first, then this fixture's own state; TearDown undoes the two in the
    // reverse order.
    void SetUp() override
    {
        ModelTest::SetUp();
        // Points the program folder at the source tree's data directory instead of an installed
        // one. QV_SOURCE_DIR has to be a string literal, because it is joined to "/data" at
        // compile time.
        setProgramFolder(QStringLiteral(QV_SOURCE_DIR "/data"));
        // Without these resets a map, a list or a selection left by the previous test would show
        // through in the next one.
        leftMap = KeyboardMapInfo{};
        rightMap = KeyboardMapInfo{};
        keyboardList = KeyboardListModel{};
        selectedKeyboard.clear();
    }
    void TearDown() override
    {
        setProgramFolder(QString());
        ModelTest::TearDown();
    }
    // Replaces the whole local file. The ASSERT inside leaves only this helper, so a test goes on
    // after a failed open. The file object closes and flushes when the helper returns, so the
    // content is on disk before the caller's next step.
    void writeLocal(const QByteArray& xml)
    {
        // Opening a file for writing does not create missing folders, so the path is made first.
        QDir().mkpath(QFileInfo(Keyboard_LocalPath()).path());
        QFile f(Keyboard_LocalPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml);
        // The copy stands for one fetched and read whole, which is what lets a save write it back.
        ServerFile_ReadStarted(QStringLiteral("keyboards.xml"));
        ServerFile_ReadComplete(QStringLiteral("keyboards.xml"));
    }
    // Reads the file anew on each call, so a check made after a save sees what that save wrote.
    QByteArray local() const { return qv::admin::test::readBytes(Keyboard_LocalPath()); }
    ServerLink link;   // never used: nothing is fetched here
    // The maps of the local file as "rawdevice/host:device=host,..." in file order.
    QStringList maps() const
    {
        qv::xml::Document doc;
        QStringList out;
        // A marker entry rather than an empty list, because an empty list would look like a
        // readable file that holds no maps.
        if (!doc.loadXml(local()))
            return {QStringLiteral("unreadable")};
        for (const qv::xml::Element& m : doc.documentElement().childElements()) {
            // Children are not filtered by name, so an element that is not a key would appear as a
            // bare "=". A key with device 000001 and host [tab] appears as "000001=[tab]", and a
            // map without children ends at its colon.
            QStringList keys;
            for (const qv::xml::Element& k : m.childElements())
                keys << k.attribute(QStringLiteral("device")) + QLatin1Char('=') + k.attribute(QStringLiteral("host"));
            out << m.attribute(QStringLiteral("rawdevice")) + QLatin1Char('/') + m.attribute(QStringLiteral("host"))
                       + QLatin1Char(':') + keys.join(QLatin1Char(','));
        }
        return out;
    }
};

} // namespace

TEST_F(KeyboardMaps, KeyTextSplitsAtItsFirstHyphen)
{
    struct Case { const char* text; const char* modifier; const char* name; };
    // In "None--" the first hyphen is the separator, so the second one is the key's name;
    // "Alt-Ctl-X" keeps its later hyphen in the name for the same reason. Text without a hyphen
    // gets the modifier None, while a lone hyphen leaves both parts empty.
    for (const Case& c : {Case{"None--", "None", "-"}, Case{"Shift-A", "Shift", "A"}, Case{"Enter", "None", "Enter"},
                          Case{"Alt-Ctl-X", "Alt", "Ctl-X"}, Case{"-", "", ""}}) {
        // Declared inside the loop so that a value from the case before cannot satisfy this one.
        QString modifier, name;
        Keyboard_SplitKeyText(QString::fromLatin1(c.text), modifier, name);
        EXPECT_EQ(modifier, QString::fromLatin1(c.modifier)) << c.text;
        EXPECT_EQ(name, QString::fromLatin1(c.name)) << c.text;
    }
}

TEST_F(KeyboardMaps, StoredKeysOverlayTheDefinitionAndAMissingMapGetsDefaults)
{
    // The first map has the same raw device but another host, so a lookup by device alone would
    // find the empty map. The second one holds a key without a device code and an element of
    // another name, both of which loading has to step over.
    writeLocal("<keyboards><keyboard name=\"n\" rawdevice=\"OST40\" host=\"3270\"/>"
               "<keyboard name=\"n\" rawdevice=\"OST40\" host=\"5250\">"
               "<key device=\"000009\" host=\"[backtab]\" text=\"None-Tab\"/>"
               "<key device=\"0000F7\" host=\"[home]\" text=\"None--\"/>"
               "<key host=\"[pf9]\" text=\"None-X\"/>"
               "<other/>"
               "<key device=\"0000F8\" host=\"[pf8]\" text=\"None-Y\"/></keyboard></keyboards>");
    leftMap.definitionFile = QStringLiteral("kbdefs_ostrel.xml");
    leftMap.rawDevice = QStringLiteral("OST40");
    leftMap.host = QStringLiteral("5250");
    // The definition is loaded first because the stored map is laid over its keys. In both calls
    // false means the left map, and LoadMap looks the stored map up by the raw device and host set
    // above.
    Keyboard_LoadDef(leftMap, false);
    ASSERT_TRUE(Keyboard_LoadMap(false));
    EXPECT_EQ(leftMap.keys.Item(QStringLiteral("000009"))->mnemonic, QStringLiteral("[backtab]"));
    EXPECT_TRUE(leftMap.keys.Item(QStringLiteral("00000D"))->mnemonic.isEmpty());   // stored by its absence
    const auto hand = leftMap.keys.Item(QStringLiteral("0000F7"));
    // Stops the test before a null entry is dereferenced in the next checks.
    ASSERT_TRUE(hand);
    // The stored text "None--" went through the split at the first hyphen, which leaves a single
    // hyphen as the key's name.
    EXPECT_EQ(hand->modifier, QStringLiteral("None"));
    EXPECT_EQ(hand->Char, QStringLiteral("-"));
    ASSERT_TRUE(leftMap.keys.Item(QStringLiteral("0000F8")));   // after a child of another name
    EXPECT_EQ(leftMap.keys.Item(QStringLiteral("0000F8"))->mnemonic, QStringLiteral("[pf8]"));
    // Pins the size of the merged map, so a lost definition key fails here, and so does an extra
    // entry, such as one for the key stored without a device code.
    EXPECT_EQ(leftMap.keys.Count(), 11);

    // The file has no VT map for this device. LoadMap then returns false, yet it has filled the
    // left map with default mnemonics, so false does not mean that the map is empty.
    leftMap.host = QStringLiteral("VT");
    Keyboard_LoadDef(leftMap, false);
    EXPECT_FALSE(Keyboard_LoadMap(false));
    EXPECT_EQ(leftMap.keys.Item(QStringLiteral("080031"))->mnemonic, QStringLiteral("[hex 1B]OP"));

    // The right side of a comparison gets no defaults.
    rightMap = KeyboardMapInfo{};
    rightMap.definitionFile = leftMap.definitionFile;
    rightMap.rawDevice = QStringLiteral("OST40");
    rightMap.host = QStringLiteral("Zarn");
    Keyboard_LoadDef(rightMap, true);
    // The result is false as on the left side, but here the key keeps its empty mnemonic.
    EXPECT_FALSE(Keyboard_LoadMap(true));
    EXPECT_TRUE(rightMap.keys.Item(QStringLiteral("00000D"))->mnemonic.isEmpty());
}

TEST_F(KeyboardMaps, SaveWritesTableMnemonicsInTableOrderThenTheRestAndMovesTheMapLast)
{
    // D1 with host 5250 is stored twice, with D2 between the two, so a removal that ends at the
    // first match would leave the second behind.
    writeLocal("<keyboards><keyboard name=\"old\" rawdevice=\"D1\" host=\"5250\"/>"
               "<keyboard name=\"x\" rawdevice=\"D2\" host=\"5250\"/>"
               "<keyboard name=\"copy\" rawdevice=\"D1\" host=\"5250\"/></keyboards>");
    // One key for each way through the save: 000001 holds a table mnemonic, 000002 has text around
    // one, 000003 has a table mnemonic with spaces around it, 000004 holds only spaces, and 000005
    // holds a mnemonic that falls to the second pass.
    colKeymaps keys;
    keys.Add(QStringLiteral("None"), QStringLiteral("A"), QStringLiteral("000001"), QStringLiteral("[tab]"), QStringLiteral("000001"));
    keys.Add(QStringLiteral("None"), QStringLiteral("B"), QStringLiteral("000002"), QStringLiteral("USER[enter]"), QStringLiteral("000002"));
    keys.Add(QStringLiteral("None"), QStringLiteral("C"), QStringLiteral("000003"), QStringLiteral(" [enter] "), QStringLiteral("000003"));
    keys.Add(QStringLiteral("None"), QStringLiteral("D"), QStringLiteral("000004"), QStringLiteral("  "), QStringLiteral("000004"));
    keys.Add(QStringLiteral("Shift"), QStringLiteral("-"), QStringLiteral("000005"), QStringLiteral("[encrypt 1,0A]"), QStringLiteral("000005"));
    // The save takes its key order from the currently selected table, so the table has to be
    // chosen before the call.
    ASSERT_TRUE(Keyboard_SelectMnemonicTable(QStringLiteral("5250")));
    ASSERT_TRUE(Keyboard_SaveMap(QStringLiteral("New"), QStringLiteral("D1"), QStringLiteral("5250"), QStringLiteral(" "), keys));
    // Both elements of D1 are gone (a hand-edited duplicate must not come back); [enter] comes
    // before [tab] in the table; the untrimmed mnemonic is stored as it is.
    EXPECT_EQ(maps(), (QStringList{"D2/5250:", "D1/5250:000003= [enter] ,000001=[tab],000002=USER[enter],000005=[encrypt 1,0A]"}));
    // The base was given as a single space, which counts as none, so the attribute is left out.
    EXPECT_FALSE(local().contains("based_on"));
    // Modifier and name are joined by a hyphen, so Shift and "-" give "Shift--", the form that the
    // split takes apart again.
    EXPECT_TRUE(local().contains("text=\"Shift--\""));

    currentMnemonicTable = MnemonicTable{};   // nothing selected: every mapped key still goes
    ASSERT_TRUE(Keyboard_SaveMap(QStringLiteral("New"), QStringLiteral("D2"), QStringLiteral("5250"), QStringLiteral("VX9"), keys));
    // With an empty table the first pass finds nothing, so the keys keep their collection order
    // and 000001 now comes before 000003.
    EXPECT_EQ(maps().last(), QStringLiteral("D2/5250:000001=[tab],000002=USER[enter],000003= [enter] ,000005=[encrypt 1,0A]"));
    EXPECT_TRUE(local().contains("based_on=\"VX9\""));
    EXPECT_TRUE(boxes().isEmpty());

    // A map without keys is still stored, as an element of its own at the end.
    ASSERT_TRUE(Keyboard_SaveMap(QStringLiteral("Empty"), QStringLiteral("D3"), QStringLiteral("3270"), QString(), colKeymaps{}));
    EXPECT_EQ(maps().last(), QStringLiteral("D3/3270:"));
}

TEST_F(KeyboardMaps, RemovalAndSavingReportWhatTheyFound)
{
    qv::xml::Document doc;
    // The two devices differ only in case, which shows whether the comparison is exact.
    ASSERT_TRUE(doc.loadXml(QByteArray("<keyboards><keyboard rawdevice=\"A\" host=\"VT\"/><keyboard rawdevice=\"a\" host=\"VT\"/></keyboards>")));
    // The device exists but not with this host; both have to match before an element is removed.
    EXPECT_EQ(Keyboard_RemoveDeviceNode(doc, QStringLiteral("A"), QStringLiteral("5250")), QStringLiteral("NOTFOUND"));
    EXPECT_EQ(Keyboard_RemoveDeviceNode(doc, QStringLiteral("A"), QStringLiteral("VT")), QStringLiteral("REMOVED"));
    EXPECT_EQ(doc.documentElement().childElements().size(), 1);   // case matters
    // A document with another root element is answered like a missing map, not as an error of its
    // own.
    qv::xml::Document other;
    ASSERT_TRUE(other.loadXml(QByteArray("<maps/>")));
    EXPECT_EQ(Keyboard_RemoveDeviceNode(other, QStringLiteral("a"), QStringLiteral("VT")), QStringLiteral("NOTFOUND"));

    // This file parses but has the wrong root, so the save fails without a message. The unclosed
    // root further down does not parse, and that failure is shown in a box.
    writeLocal("<maps/>");
    EXPECT_FALSE(Keyboard_SaveMap(QStringLiteral("n"), QStringLiteral("A"), QStringLiteral("VT"), {}, colKeymaps{}));
    EXPECT_TRUE(boxes().isEmpty());
    writeLocal("<keyboards>");
    EXPECT_FALSE(Keyboard_SaveMap(QStringLiteral("n"), QStringLiteral("A"), QStringLiteral("VT"), {}, colKeymaps{}));
    // Stops here if no box came up, since the next line reads the first one.
    ASSERT_EQ(boxes().size(), 1);
    // Only the start is compared, because the rest of the text depends on where the file lies.
    EXPECT_TRUE(boxes()[0].text.startsWith(QStringLiteral("Keyboards Load Error:\r\n\r\nURL: ")));
}

TEST_F(KeyboardMaps, ListShowsTheFirstOfAPairAndStopsAtAMapWithoutItsName)
{
    // The third map repeats the raw device and host of the first under another name. A row's key
    // is those two joined, "AVT" here, so the repeat adds no row and the name "One" stays.
    writeLocal("<keyboards><keyboard name=\"One\" rawdevice=\"A\" host=\"VT\"/>"
               "<keyboard name=\"Two\" rawdevice=\"B\" host=\"5250\" based_on=\"A\"/>"
               "<keyboard name=\"Again\" rawdevice=\"A\" host=\"VT\"/></keyboards>");
    // Lower case on purpose: "b5250" still has to select the row with the key "B5250", at index 1.
    selectedKeyboard = QStringLiteral("b5250");
    ASSERT_TRUE(KeyboardList_Load(link, false));
    ASSERT_EQ(keyboardList.rows.size(), 2);
    EXPECT_EQ(keyboardList.rows[0], (KeyboardListRow{"AVT", "One", "A", "VT", ""}));
    EXPECT_EQ(keyboardList.rows[1].basedOn, QStringLiteral("A"));
    EXPECT_EQ(keyboardList.selected, 1);
    EXPECT_TRUE(keyboardList.ensureVisible);

    // The second map has no name. Loading reports it and stops there, so the list holds only
    // "One", and "Three" is not reached although it is complete.
    writeLocal("<keyboards><keyboard name=\"One\" rawdevice=\"A\" host=\"VT\"/><keyboard rawdevice=\"B\" host=\"VT\"/>"
               "<keyboard name=\"Three\" rawdevice=\"C\" host=\"VT\"/></keyboards>");
    EXPECT_FALSE(KeyboardList_Load(link, false));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].title, QStringLiteral("KeyboardList_Load"));
    EXPECT_EQ(keyboardList.rows.size(), 1);

    // This text cannot be parsed at all. Loading fails before the list is rebuilt, so the row from
    // the previous call is still there.
    writeLocal("<keyboards");
    EXPECT_FALSE(KeyboardList_Load(link, false));
    EXPECT_EQ(keyboardList.rows.size(), 1);   // unchanged
}

TEST_F(KeyboardMaps, SaveKeepsWhatTheStoredMapHoldsBeyondItsKeys)
{
    // A map as a newer server may store it: an attribute, an element and a comment the
    // administrator does not know, and a key after an element of another name.
    const QByteArray other = "<keyboard name=\"Other\" rawdevice=\"D2\" host=\"VT\" future_attr=\"2\"><!-- other -->"
                             "<key device=\"000001\" host=\"[tab]\" text=\"None-A\"/><x/></keyboard>";
    // The keys stand in the order in which the 5250 table has their mnemonics, [enter] before
    // [tab], so a save in table order can give back the same bytes.
    const QByteArray mine = "<keyboard name=\"Mine\" rawdevice=\"D1\" host=\"5250\" future_attr=\"1\"><!-- kept -->"
                            "<key device=\"000001\" host=\"[enter]\" text=\"None-A\"/>"
                            "<future_elem level=\"2\"><inner>text</inner></future_elem><x/>"
                            "<key device=\"000002\" host=\"[tab]\" text=\"None-B\"/></keyboard>";
    // No definition is loaded here, so the left map holds just the keys of the file. The key
    // counts below depend on that.
    const auto load = [] {
        leftMap = KeyboardMapInfo{};
        leftMap.rawDevice = QStringLiteral("D1");
        leftMap.host = QStringLiteral("5250");
        return Keyboard_LoadMap(false);
    };
    // Saves whatever the left map holds at the moment of the call, so edits made after load() go
    // into the file.
    const auto save = [] {
        return Keyboard_SaveMap(QStringLiteral("Mine"), QStringLiteral("D1"), QStringLiteral("5250"), QString(),
                                leftMap.keys);
    };
    ASSERT_TRUE(Keyboard_SelectMnemonicTable(QStringLiteral("5250")));
    // The edited map is written first, so that its move to the end of the file can be seen.
    writeLocal("<keyboards>" + mine + other + "</keyboards>");
    ASSERT_TRUE(load());
    ASSERT_EQ(leftMap.keys.Count(), 2);   // the key after <x/> belongs to the map
    EXPECT_EQ(leftMap.keys.Item(QStringLiteral("000002"))->mnemonic, QStringLiteral("[tab]"));

    // Saved without an edit: the map comes back byte for byte (moved last), the other map untouched.
    ASSERT_TRUE(save());
    // Searches for the root element instead of comparing the whole file, so anything written
    // before it does not matter.
    EXPECT_TRUE(local().contains("<keyboards>" + other + mine + "</keyboards>")) << local().constData();

    // Saved after an edit: what the map holds beyond its keys stays where it stood; a key that was
    // unmapped is gone and does not come back.
    ASSERT_TRUE(load());
    // Item gives access to the entry in the collection itself, so these changes reach the
    // following save. An emptied mnemonic is how a key is unmapped.
    leftMap.keys.Item(QStringLiteral("000002"))->mnemonic = QStringLiteral("[pf1]");
    leftMap.keys.Item(QStringLiteral("000001"))->mnemonic.clear();
    ASSERT_TRUE(save());
    // 000001 is gone, while the comment, the foreign elements and the unknown attribute are kept
    // in their order, with 000002 still after them.
    EXPECT_TRUE(local().contains("<keyboards>" + other
                                 + "<keyboard name=\"Mine\" rawdevice=\"D1\" host=\"5250\" future_attr=\"1\">"
                                   "<!-- kept --><future_elem level=\"2\"><inner>text</inner></future_elem><x/>"
                                   "<key device=\"000002\" host=\"[pf1]\" text=\"None-B\"/></keyboard></keyboards>"))
        << local().constData();
    ASSERT_TRUE(load());
    // Loaded again to show that the unmapped key is absent from the file, not merely stored with
    // an empty mnemonic.
    EXPECT_EQ(leftMap.keys.Count(), 1);
    EXPECT_TRUE(boxes().isEmpty());
}
