// The screen-map manager without its window: emulation families, the references in hosts.xml, the
// check of a chosen map against the screen being edited, the capture file, .map files, renames and
// deletes.

#include "tests/admin_recognition/recofixture.h"

#include "admin/core/readstate.h"
#include "admin/hostmodel/editstate.h"
#include "admin/recognition/mapmanager.h"
#include "admin/serverlink/request.h"

#include <QDir>

using namespace qv::admin;
using qv::admin::test::readBytes;
using qv::admin::test::smallMap;

namespace {

// Fixture whose tests share two pieces of program-wide state, the screenMaps collection and the
// record of which server files were read whole. Both are cleared before and after a test, so no
// map and no read mark leaks into the next one. ScreenMapManager consults those marks, so a test
// that expects its renames and deletes to succeed calls readWhole first. User interaction is
// scripted: a test queues paths and inputs in prompts.p, runs a command and then looks at the
// recorded calls.
class MapManagerTest : public qv::admin::test::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        screenMaps = colScreenMaps{};
        ServerFile_ForgetReads();
    }
    void TearDown() override
    {
        screenMaps = colScreenMaps{};
        ServerFile_ForgetReads();
        ModelTest::TearDown();
    }
    // Marks a server file as read whole by reporting the start and then the completion, without a
    // transfer. It takes the bare name, such as hosts.xml, not the path that writeFile returned.
    static void readWhole(const char* name)
    {
        ServerFile_ReadStarted(QString::fromLatin1(name));
        ServerFile_ReadComplete(QString::fromLatin1(name));
    }
    // Searches the whole call record, so input questions are found as well as message boxes. The
    // matches are copied, which keeps the result valid after a test clears prompts.p.calls.
    QList<qv::ui::ScriptedPrompter::Call> titled(const QString& title) const
    {
        QList<qv::ui::ScriptedPrompter::Call> out;
        for (const auto& c : prompts.p.calls)
            if (c.title == title)
                out << c;
        return out;
    }
};

// Three screens naming maps at different depths, one with blanks and another case, and a screen
// that names none; what else the file holds has to survive a rewrite.
const QByteArray kHosts =
    "<hosts><!-- kept -->\n"
    "<host name=\"H1\" extra=\"x\"><recognition>\n"
    "  <screen id=\"S1\" enabled=\"true\">Alpha\n    <strings><string row=\"1\">Alpha</string></strings>\n  </screen>\n"
    "  <screen id=\"S2\"> ALPHA \n    <strings/>\n  </screen>\n"
    "  <screen id=\"S3\">Beta</screen>\n"
    "  <screen id=\"S4\"><strings/></screen>\n"
    "</recognition></host>\n"
    "<group name=\"G\"><group_host name=\"H2\"><recognition><screen id=\"S5\">Alphabet</screen></recognition></group_host></group>\n"
    "</hosts>";

} // namespace

// An empty or blank emulation on either side fits whatever the other side names. Otherwise 5250
// fits itself, 3270 fits itself, and the VT types form one family, so VT100 is listed for VT220.
// Names are trimmed but compared with case: " 3270 " fits 3270, while vt100 does not fit VT220.
TEST_F(MapManagerTest, FamiliesByEmulation)
{
    struct Case {
        const char* map;
        const char* host;
        bool listed;
    } cases[] = {
        {"5250", "", true},     {"", "5250", true},         {"  ", "VT220", true},   {"5250", "5250", true},
        {"5250", "3270", false}, {"3270", "5250", false},   {"VT100", "VT220", true}, {"VT220", "5250", false},
        {"5250", "VT100", false}, {" 3270 ", "3270", true}, {"vt100", "VT220", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.map) + " / " + c.host);
        EXPECT_EQ(ScreenMap_InFamily(QString::fromLatin1(c.map), QString::fromLatin1(c.host)), c.listed);
    }
}

// Looks maps up by the names the screens of hosts.xml hold, under plain hosts as well as under the
// hosts of a group: Alphabet is named by S5 of H2 alone.
TEST_F(MapManagerTest, InUseComparesTrimmedNamesWithoutCase)
{
    const QString hosts = writeFile("hosts.xml", kHosts);
    // The whole name has to match, so Alph is unused although Alpha begins with it. The empty name
    // is unused even though S4 names no map: a screen without a name is no reference to a map with
    // an empty one.
    struct Case {
        const char* name;
        MapUse use;
    } cases[] = {
        {"Alpha", MapUse::Used},   {"alpha", MapUse::Used},   {" beta ", MapUse::Used},
        {"Alphabet", MapUse::Used}, {"Alph", MapUse::Unused}, {"Gamma", MapUse::Unused},
        // The text inside a screen's child elements is no map name.
        {"", MapUse::Unused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScreenReco_ScreenMap_InUse(hosts, QString::fromLatin1(c.name)), c.use);
    }
    EXPECT_TRUE(boxes().isEmpty());

    // The unclosed elements make the file fail to parse. That gives a third result instead of
    // Unused, so a caller can't take an unreadable file as proof that no screen needs the map.
    const QString bad = writeFile("bad.xml", "<hosts><host>");
    EXPECT_EQ(ScreenReco_ScreenMap_InUse(bad, QStringLiteral("Alpha")), MapUse::Unreadable);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes().first().text.startsWith(QStringLiteral("Hosts Load Error:")));
}

TEST_F(MapManagerTest, RenameInHostsRewritesEveryReferenceAndKeepsTheRest)
{
    const QString hosts = writeFile("hosts.xml", kHosts);
    // Two renames go through in one call, and the result counts rewritten screens, not renames: S1
    // and S2 held Alpha and S3 held Beta, which makes 3. The old name is matched without case and
    // without the blanks around it.
    EXPECT_EQ(ScreenReco_ScreenMap_RenameInHosts(hosts, {{QStringLiteral("alpha"), QStringLiteral("Omega")},
                                                         {QStringLiteral("Beta"), QStringLiteral("Delta")}}),
              3);
    const QString after = QString::fromUtf8(readBytes(hosts));
    // The map name is the text ahead of the first child element. The recognition string of row 1
    // also reads Alpha, but it is text to find on the host's screen and has to stay.
    EXPECT_TRUE(after.contains(QStringLiteral("<screen id=\"S1\" enabled=\"true\">Omega\n    <strings><string row=\"1\">Alpha</string>")))
        << qPrintable(after);
    // The blanks on both sides of the name survive; the letters between them alone are exchanged.
    EXPECT_TRUE(after.contains(QStringLiteral("<screen id=\"S2\"> Omega \n    <strings/>"))) << qPrintable(after);
    EXPECT_TRUE(after.contains(QStringLiteral("<screen id=\"S3\">Delta</screen>")));
    EXPECT_TRUE(after.contains(QStringLiteral("<screen id=\"S4\"><strings/></screen>")));
    // Replacing Alpha as a plain substring would have made this Omegabet.
    EXPECT_TRUE(after.contains(QStringLiteral(">Alphabet</screen>")));
    EXPECT_TRUE(after.contains(QStringLiteral("<!-- kept -->")));
    EXPECT_TRUE(after.contains(QStringLiteral("extra=\"x\"")));

    // Nothing to rewrite: the file is not touched.
    const QByteArray before = readBytes(hosts);
    EXPECT_EQ(ScreenReco_ScreenMap_RenameInHosts(hosts, {{QStringLiteral("Gamma"), QStringLiteral("X")}}), 0);
    EXPECT_EQ(readBytes(hosts), before);
    // The result keeps two outcomes apart: 0 for a file that was read and holds no such name, -1
    // for one that doesn't parse. The bytes are compared because neither outcome may rewrite the
    // file.
    const QString bad = writeFile("bad.xml", "<hosts>");
    EXPECT_EQ(ScreenReco_ScreenMap_RenameInHosts(bad, {{QStringLiteral("Gamma"), QStringLiteral("X")}}), -1);
    EXPECT_EQ(readBytes(bad), QByteArray("<hosts>"));
}

// Validates a screen against a map, removes what doesn't fit and validates again. The text layer
// is one run of rows times columns, so a position becomes the offset (row - 1) * 10 + (col - 1);
// row 2, column 6 is 10 + 5 = 15. Three of the eight strings and three of the five inputs are made
// to miss.
TEST_F(MapManagerTest, MismatchesCountWhatTheMapDoesNotHoldAndRemoveExactlyThat)
{
    // Two rows of ten: "ORDER  ab " / "QTY  12345"; one field over columns 6-10 of row 2.
    clsScreenMap map;
    map.mapName = QStringLiteral("M");
    map.mapHostRows = 2;
    map.mapHostCols = 10;
    map.mapTextLayer = QStringLiteral("ORDER  ab QTY  12345");
    // Both offsets count from 0 and the end belongs to the field, so 15 to 19 are the five cells
    // that hold 12345.
    map.mapInputFields = {QStringLiteral("START15END19")};
    screenMaps.Add(map, map.mapName);

    // KEY4 covers offsets 7 to 10, "ab", a blank and the Q that opens row 2. KEY5 starts at offset
    // 18 with two characters left for its three, and a partial match doesn't count. KEY7 stands
    // over RDE and still passes, so blank(3) is not compared as literal text.
    struct Str {
        const char* key;
        int row, col;
        bool caseSensitive, notMatch;
        const char* value;
        bool bad;
    } strings[] = {
        {"KEY1", 1, 1, true, false, "ORDER", false},
        {"KEY2", 1, 1, true, false, "order", true},    // case counts
        {"KEY3", 1, 1, false, false, "order", false},  // case ignored by its flag
        {"KEY4", 1, 8, true, false, "ab Q", false},   // runs on into the next row
        {"KEY5", 2, 9, true, false, "456", true},      // past the end of the map
        {"KEY6", 1, 2, true, true, "XXX", false},      // "not match" strings are not checked
        {"KEY7", 1, 2, true, false, "blank(3)", false},
        {"KEY8", 1, 3, true, false, "DEX", true},
    };
    // An input fits when its whole range lies within the field; it may be shorter, as with offsets
    // 16 to 18. Row 03 covers 15 to 20 and ends one too late, Row 04 begins at 14, and Row 05 at
    // offset 5 meets no field. The row in the key differs from the host row, and it is the host
    // position that is checked.
    struct In {
        const char* key;
        int hostRow, hostCol, length;
        bool bad;
    } inputs[] = {
        {"Row 01 Col 001", 2, 6, 5, false},
        {"Row 02 Col 001", 2, 7, 3, false},
        {"Row 03 Col 001", 2, 6, 6, true},   // one past the field
        {"Row 04 Col 001", 2, 5, 2, true},   // starts before it
        {"Row 05 Col 001", 1, 6, 1, true},
    };
    // Builds a fresh screen on each call, since removing mismatches alters the one it is given and
    // the later checks need the full set again.
    const auto editor = [&] {
        ScreenEditState e;
        for (const Str& s : strings) {
            clsRecoString r;
            r.stringRow = qint16(s.row);
            r.stringCol = qint16(s.col);
            r.stringCaseSensitive = s.caseSensitive;
            r.stringNotMatch = s.notMatch;
            r.stringValue = QString::fromLatin1(s.value);
            e.theseStrings.Add(r, QString::fromLatin1(s.key));
        }
        clsRefScreen page;
        for (const In& i : inputs) {
            clsRefElement el;
            el.elementType = QStringLiteral("input");
            el.elementHostRow = qint16(i.hostRow);
            el.elementHostCol = qint16(i.hostCol);
            el.elementLength = qint16(i.length);
            page.screenElements.Add(el, QString::fromLatin1(i.key));
        }
        // No field lies in row 1, so this element would be dropped if the field check were applied
        // to types other than input.
        clsRefElement constant;
        constant.elementType = QStringLiteral("constant");
        constant.elementHostRow = 1;
        page.screenElements.Add(constant, QStringLiteral("Row 09 Col 001"));
        e.theseReformatScreens.Add(page, QStringLiteral("DEVICE20X16PAGE1"));
        e.emulation = QStringLiteral("5250");
        return e;
    };

    ScreenEditState e = editor();
    MapMismatches counts;
    // The map was added as M and is asked for as m, so the lookup ignores case. Validating fills
    // the counts and leaves the screen alone: the eight strings are still there afterwards.
    EXPECT_FALSE(ScreenReco_ScreenMap_Validate(QStringLiteral("m"), e, counts));
    EXPECT_EQ(counts.strings, 3);
    EXPECT_EQ(counts.fields, 3);
    EXPECT_EQ(e.theseStrings.Count(), 8);

    ScreenReco_ScreenMap_RemoveMismatches(QStringLiteral("M"), e);
    for (const Str& s : strings)
        EXPECT_EQ(e.theseStrings.Exists(QString::fromLatin1(s.key)), !s.bad) << s.key;
    const auto page = e.theseReformatScreens.Item(QStringLiteral("DEVICE20X16PAGE1"));
    for (const In& i : inputs)
        EXPECT_EQ(page->screenElements.Exists(QString::fromLatin1(i.key)), !i.bad) << i.key;
    EXPECT_TRUE(page->screenElements.Exists(QStringLiteral("Row 09 Col 001")));
    // The removal counts as an edit of the screen. The second validation then passes, which shows
    // that counting and removing agree on what a mismatch is.
    EXPECT_TRUE(e.ChangesMade);
    EXPECT_TRUE(ScreenReco_ScreenMap_Validate(QStringLiteral("M"), e, counts));

    // A VT host's inputs need no field, and a map without fields checks none.
    ScreenEditState vt = editor();
    vt.emulation = QStringLiteral("VT220");
    EXPECT_EQ(ScreenMap_Mismatches(map, vt, false).fields, 0);
    clsScreenMap bare = map;
    bare.mapInputFields.clear();
    ScreenEditState plain = editor();
    EXPECT_EQ(ScreenMap_Mismatches(bare, plain, false).fields, 0);
    // Strings are still compared when the map has no fields. This is the second call on the same
    // state and it still finds three, so passing false removes nothing.
    EXPECT_EQ(ScreenMap_Mismatches(bare, plain, false).strings, 3);

    // False has two meanings, told apart by the counts: with mismatches counted the map doesn't
    // fit, with none the map doesn't exist and the user has been told so.
    EXPECT_FALSE(ScreenReco_ScreenMap_Validate(QStringLiteral("nope"), plain, counts));
    EXPECT_TRUE(counts.none());
    ASSERT_EQ(titled(QStringLiteral("Screen Map Not Found")).size(), 1);
}

// Digits are taken in pairs, and a pair is worth as much as its leading hex digits say. 0G1 splits
// into 0G, which gives 0, and a lone 1, which gives 1. G0 has no leading digit and gives 0, and
// 700 gives 0x70 followed by 0.
TEST_F(MapManagerTest, CaptureHexLayersReadAsFarAsTheirDigitsGo)
{
    // Expected values with a zero code are built with an explicit length, because a string made
    // from a bare literal ends at the first zero.
    struct Case {
        const char* digits;
        std::u16string codes;
    } cases[] = {
        {"0F07", u"\x0F\x07"}, {"ff10", u"\xFF\x10"}, {"A", u"\x0A"}, {"0G1", std::u16string(u"\x00\x01", 2)},
        {"G0", std::u16string(1, u'\0')}, {"", u""}, {"700", std::u16string(u"\x70\x00", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(ScreenMap_HexLayer(QString::fromLatin1(c.digits)), QString::fromStdU16String(c.codes));
    }
}

TEST_F(MapManagerTest, CaptureFileIsReadOrRefused)
{
    // The raw code 1 in the text layer is not allowed by XML 1.0, yet it has to be read, so a
    // strict parser wouldn't do here. The quotes only delimit the text, and the stray word before
    // it must not become the map's name.
    const QByteArray good =
        "<screenmap host_emulation=\" VT220 \" host_rows=\"1\" host_cols=\"2\">ignored<text_layer>\"A\x01\"</text_layer>"
        "<color_layer>0F07</color_layer><attribute_layer>0008</attribute_layer>"
        "<input_fields><field start_pos=\"0\" end_pos=\"1\"/></input_fields></screenmap>";
    clsScreenMap m;
    ASSERT_TRUE(ScreenMap_ReadCapture(writeFile("good.xml", good), m));
    // The blanks stay in the stored emulation; ScreenMap_InFamily trims them when it compares.
    EXPECT_EQ(m.mapEmulation, QStringLiteral(" VT220 "));
    EXPECT_EQ(m.mapHostRows, 1);
    EXPECT_EQ(m.mapHostCols, 2);
    EXPECT_EQ(m.mapTextLayer, QString::fromUtf16(u"A\x01"));
    EXPECT_EQ(m.mapColorLayer, QString::fromUtf16(u"\x0F\x07"));
    EXPECT_EQ(m.mapAttributeLayer, QString::fromUtf16(u"\x00\x08", 2));
    EXPECT_EQ(m.mapInputFields, QStringList{QStringLiteral("START0END1")});
    EXPECT_TRUE(m.mapName.isEmpty());

    // A missing colour layer is accepted while an empty one is refused. 200 by 200 makes 40000
    // cells, more than a signed 16-bit number holds. A foreign root element is refused without a
    // box, so a caller can't count on the user having been told.
    struct Case {
        const char* name;
        QByteArray body;
        bool read;
        const char* title;     // the box shown, "" none
    } cases[] = {
        {"no colour layer", "<screenmap host_rows=\"1\" host_cols=\"2\"><text_layer>\"AB\"</text_layer></screenmap>", true, ""},
        {"no rows", "<screenmap host_cols=\"2\"><text_layer>\"AB\"</text_layer></screenmap>", false, "ScreenReco_ScreenMap_Add"},
        {"empty colour layer", "<screenmap host_rows=\"1\" host_cols=\"2\"><color_layer/></screenmap>", false,
         "ScreenReco_ScreenMap_Add"},
        {"too many cells", "<screenmap host_rows=\"200\" host_cols=\"200\"/>", false, "ScreenReco_ScreenMap_Add"},
        {"offset past 16 bits", "<screenmap host_rows=\"1\" host_cols=\"2\"><input_fields><field start_pos=\"0\" "
                                "end_pos=\"99999\"/></input_fields></screenmap>",
         false, "ScreenReco_ScreenMap_Add"},
        {"other root", "<screen_maps/>", false, ""},
        {"malformed", "<screenmap host_rows=\"1\"", false, "Quorvantis Administrator"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.p.calls.clear();
        EXPECT_EQ(ScreenMap_ReadCapture(writeFile("case.xml", c.body), m), c.read);
        if (*c.title) {
            ASSERT_EQ(boxes().size(), 1);
            EXPECT_EQ(boxes().first().title, QString::fromLatin1(c.title));
        } else {
            EXPECT_TRUE(boxes().isEmpty());
        }
    }
    // Relies on the file without a colour layer being first in the table. It is read again because
    // m has since been handed to the refused files too.
    ASSERT_TRUE(ScreenMap_ReadCapture(writeFile("nocolour.xml", cases[0].body), m));
    EXPECT_TRUE(m.mapColorLayer.isEmpty());   // no fill, unlike screenmaps.xml
}

TEST_F(MapManagerTest, ExportedMapComesBackUnderANewNameWithEveryCode)
{
    clsScreenMap m = smallMap(QStringLiteral("Order"));
    // Codes that XML text easily loses: parsers normally turn CR LF into a single LF, and most
    // control codes are forbidden in XML 1.0. The comparisons after the import demand that they
    // come back unchanged.
    m.mapTextLayer = QString::fromUtf16(u" \x01\x1F\r\n ");
    m.mapColorLayer = QString::fromUtf16(u"\x00\x0D\x0A\x1F\x7F\xFF", 6);
    screenMaps.Add(m, m.mapName);
    const QString file = path("order.map");
    prompts.p.paths = {file};
    ScreenReco_ScreenMap_Export(QStringLiteral("ORDER"));
    ASSERT_EQ(titled(QStringLiteral("Export Screen Map")).size(), 1);
    EXPECT_EQ(titled(QStringLiteral("Export Screen Map")).first().text,
              QStringLiteral("Screen Map has been exported to:\r\n\r\n") + file);
    const QByteArray bytes = readBytes(file);
    EXPECT_TRUE(bytes.startsWith("<export_maps><screen_map host_emulation=\"5250\""));
    EXPECT_TRUE(bytes.contains('\x01'));   // the server's raw form

    // A name that differs only in case is asked again; the second answer is new.
    prompts.p.paths = {file};
    // The second question quotes the answer just refused, 'order', instead of the name from the
    // file, so the message text is rebuilt on each round.
    prompts.p.inputs = {QStringLiteral("order"), QStringLiteral("Order Copy")};
    ASSERT_TRUE(ScreenReco_ScreenMap_Import(screenMaps));
    const auto asked = prompts.p.callsOf(QStringLiteral("input"));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(0).title, QStringLiteral("Screen Map Already Exists"));
    EXPECT_EQ(asked.at(0).text, QStringLiteral("The Screen Map Name 'Order' already exists.\r\n\r\nPlease enter a unique "
                                               "name for the imported map."));
    EXPECT_EQ(asked.at(1).text, QStringLiteral("The Screen Map Name 'order' already exists.\r\n\r\nPlease enter a unique "
                                               "name for the imported map."));
    const auto back = screenMaps.Item(QStringLiteral("Order Copy"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mapTextLayer, m.mapTextLayer);
    EXPECT_EQ(back->mapColorLayer, m.mapColorLayer);
    EXPECT_EQ(back->mapAttributeLayer, m.mapAttributeLayer);
    EXPECT_EQ(back->mapInputFields, m.mapInputFields);
    EXPECT_EQ(back->mapEmulation, m.mapEmulation);

    // Cancelling the name question adds nothing.
    prompts.p.paths = {file};
    // An empty optional stands for a cancelled question. The count stays at 2: the original and
    // the copy from the first import.
    prompts.p.inputs = {std::nullopt};
    EXPECT_FALSE(ScreenReco_ScreenMap_Import(screenMaps));
    EXPECT_EQ(screenMaps.Count(), 2);
}

// Just the first map of a file is imported, with the blanks around its name trimmed. The refusals
// differ in their text: a foreign root, a file without a map, a size of 300 by 132 = 39600 cells,
// and a file that doesn't parse.
TEST_F(MapManagerTest, ImportTakesTheFirstMapAndRefusesWhatItCannotStore)
{
    struct Case {
        const char* name;
        QByteArray body;
        const char* added;     // "" none
        const char* box;       // text start of the one box, "" none
    } cases[] = {
        {"two maps", "<export_maps><screen_map host_rows=\"1\" host_cols=\"2\"> First <text_layer>\"AB\"</text_layer>"
                     "<attribute_layer>00</attribute_layer></screen_map><screen_map host_rows=\"1\" host_cols=\"2\">Second"
                     "<text_layer>\"CD\"</text_layer><attribute_layer>00</attribute_layer></screen_map></export_maps>",
         "First", ""},
        {"other root", "<screen_maps/>", "", "Screen Map Load Error:\r\n\r\nMalformed Screen Map File"},
        {"empty", "<export_maps/>", "", "Screen Map Load Error:\r\n\r\nNo Screen Map Found in the Screen Map File"},
        {"too many cells", "<export_maps><screen_map host_rows=\"300\" host_cols=\"132\">Big<text_layer>\"A\"</text_layer>"
                           "</screen_map></export_maps>",
         "", "Error No. 6"},
        {"malformed", "<export_maps>", "", "Screen Map Load Error:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the count is 0 or 1 and the imported map, if there is one, is
        // item 1; items count from 1.
        screenMaps = colScreenMaps{};
        prompts.p.calls.clear();
        prompts.p.paths = {writeFile("in.map", c.body)};
        EXPECT_EQ(ScreenReco_ScreenMap_Import(screenMaps), *c.added != 0);
        EXPECT_EQ(screenMaps.Count(), *c.added ? 1 : 0);
        if (*c.added) {
            EXPECT_EQ(screenMaps.Item(1)->mapName, QString::fromLatin1(c.added));
        }
        if (*c.box) {
            ASSERT_EQ(boxes().size(), 1);
            EXPECT_TRUE(boxes().first().text.startsWith(QString::fromLatin1(c.box))) << qPrintable(boxes().first().text);
        } else {
            EXPECT_TRUE(boxes().isEmpty());
        }
    }
}

// Walks one manager through renames, refusals, deletes and a cancel; each step builds on the state
// the last one left. hosts.xml stays as written here, so the screens go on naming Alpha while the
// map in memory is called B, C and alpha in turn.
TEST_F(MapManagerTest, RenamesFollowTheNameHostsHoldAndDeletesAskIt)
{
    const QString hosts = writeFile("hosts.xml", kHosts);
    // Both files have to be marked as read whole, or the manager would refuse the renames.
    readWhole("hosts.xml");
    readWhole("screenmaps.xml");
    for (const char* name : {"Alpha", "Beta", "Spare"}) {
        clsScreenMap m = smallMap(QString::fromLatin1(name));
        screenMaps.Add(m, m.mapName);
    }
    ServerLink link;
    ScreenMapManager manager(link, hosts);
    manager.ListLoad(QString());
    ASSERT_EQ(manager.rows().size(), 3);

    // Alpha -> B -> C: one rename pending, from the name hosts.xml holds.
    manager.selected = QStringLiteral("Alpha");
    // The first answer loses its blanks and becomes B. Rename moves the selection to the new name,
    // so the second call works on B without selecting again.
    prompts.p.inputs = {QStringLiteral(" B "), QStringLiteral("C")};
    ASSERT_TRUE(manager.Rename());
    EXPECT_EQ(manager.selected, QStringLiteral("B"));
    ASSERT_TRUE(manager.Rename());
    EXPECT_EQ(manager.hostsName(QStringLiteral("C")), QStringLiteral("Alpha"));
    EXPECT_FALSE(screenMaps.Exists(QStringLiteral("Alpha")));
    // A rename takes the map out and adds it under its new key, which changes the order from
    // Alpha, Beta, Spare to Beta, Spare, C.
    EXPECT_EQ(screenMaps.Item(3)->mapName, QStringLiteral("C"));   // moved to the end
    bool tagged = false;
    for (const auto& r : manager.rows())
        tagged = tagged || (r.name == QStringLiteral("C") && r.tag == QStringLiteral("Alpha"));
    EXPECT_TRUE(tagged);
    EXPECT_TRUE(manager.ChangesMade);

    // Refused: another map's name in another case, a name a screen uses.
    struct Refusal {
        const char* answer;
    } refusals[] = {{"spare"}, {"ALPHABET"}};
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.answer);
        prompts.p.calls.clear();
        prompts.p.inputs = {QString::fromLatin1(r.answer)};
        EXPECT_FALSE(manager.Rename());
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_EQ(boxes().first().text, QStringLiteral("The name '") + QString::fromLatin1(r.answer)
                                            + QStringLiteral("' is already used by an existing screen map."));
    }
    EXPECT_TRUE(screenMaps.Exists(QStringLiteral("C")));

    // The renamed map is still named Alpha by the screens: not deleted.
    prompts.p.calls.clear();
    // Use is checked under the name hosts.xml holds, Alpha, and not under C, which no screen
    // names. A check of the current name would delete a map that S1 and S2 still need.
    EXPECT_EQ(manager.Remove(), ScreenMapManager::Removed::No);
    EXPECT_EQ(titled(QStringLiteral("Delete Screen Map")).size(), 1);
    EXPECT_TRUE(screenMaps.Exists(QStringLiteral("C")));

    // Back to its old name is no clash with itself.
    prompts.p.inputs = {QStringLiteral("alpha")};
    ASSERT_TRUE(manager.Rename());
    EXPECT_EQ(manager.hostsName(QStringLiteral("alpha")), QStringLiteral("Alpha"));

    // Unused maps go; the last one closes the manager.
    manager.selected = QStringLiteral("Spare");
    EXPECT_EQ(manager.Remove(), ScreenMapManager::Removed::Yes);
    EXPECT_FALSE(screenMaps.Exists(QStringLiteral("Spare")));

    // Cancel: the maps as at opening, in their order.
    manager.Cancel();
    // Before the cancel the collection held Beta and alpha. The cancel undoes the delete, the
    // renames and the changed order together.
    ASSERT_EQ(screenMaps.Count(), 3);
    EXPECT_EQ(screenMaps.Item(1)->mapName, QStringLiteral("Alpha"));
    EXPECT_EQ(screenMaps.Item(3)->mapName, QStringLiteral("Spare"));
}

TEST_F(MapManagerTest, NothingChangesWhileAFileWasNotReadWhole)
{
    const QString hosts = writeFile("hosts.xml", kHosts);
    clsScreenMap m = smallMap(QStringLiteral("Spare"));
    screenMaps.Add(m, m.mapName);
    ServerLink link;
    ScreenMapManager manager(link, hosts);
    manager.ListLoad(QString());
    struct Case {
        const char* name;
        bool hostsRead, mapsRead;
    } cases[] = {{"hosts.xml unread", false, true}, {"screenmaps.xml unread", true, false}};
    // A rename needs both files, since it checks names against the maps and against the hosts.
    // Remove and Import are tried here just with the maps unread.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerFile_ForgetReads();
        if (c.hostsRead)
            readWhole("hosts.xml");
        if (c.mapsRead)
            readWhole("screenmaps.xml");
        prompts.p.calls.clear();
        prompts.p.inputs = {QStringLiteral("Other")};
        EXPECT_FALSE(manager.Rename());
        // The refusal comes before the question for a name. An answer is queued all the same, so a
        // rename that went ahead would succeed and be noticed.
        EXPECT_TRUE(prompts.p.callsOf(QStringLiteral("input")).isEmpty());
        EXPECT_EQ(boxes().size(), 1);
        if (!c.mapsRead) {
            prompts.p.calls.clear();
            EXPECT_EQ(manager.Remove(), ScreenMapManager::Removed::No);
            EXPECT_FALSE(manager.Import());
            EXPECT_EQ(boxes().size(), 2);
        }
    }
    EXPECT_TRUE(screenMaps.Exists(QStringLiteral("Spare")));
    EXPECT_FALSE(manager.ChangesMade);
}
