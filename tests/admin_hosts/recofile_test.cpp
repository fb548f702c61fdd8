// The recognition subtree of a host element: what the reader admits and defaults, what ends the
// reading of the whole host, and the writer's conditions that the golden files do not show.

#include "tests/admin_models/support.h"

#include "admin/core/runerror.h"
#include "admin/hostmodel/recofile.h"
#include "platform/xml/dom.h"

using namespace qv::admin;

namespace {

// Feeds small XML fragments to Recognition_Read and checks the collections it fills, then checks
// the text Recognition_WriteScreen makes from such objects. read() wraps screens in a host
// element, page() wraps page elements in a screen and goes through read(), and written() takes the
// opposite way from object to text. Each helper call uses its own document, so nothing carries
// over between calls. Default arguments select the 5250 emulation, which is stricter about input
// fields than the VT ones used in some tests.
class RecognitionFile : public qv::admin::test::ModelTest {
protected:
    // The screens of <host><recognition enabled="true">screens</recognition></host>.
    colRecoScreens read(const QByteArray& screens, const QString& emulation = QStringLiteral("5250"))
    {
        qv::xml::Document doc;
        EXPECT_TRUE(doc.loadXml("<host><recognition enabled=\"true\">" + screens + "</recognition></host>"));
        // Starts as false so that the check after the call proves the reader set it from the
        // attribute.
        bool enabled = false;
        colRecoScreens out;
        Recognition_Read(doc.documentElement(), emulation, enabled, out);
        EXPECT_TRUE(enabled);
        return out;
    }
    // One page's elements read from <reformat>elements</reformat>.
    colRefElements page(const QByteArray& elements, const QString& emulation = QStringLiteral("5250"))
    {
        const colRecoScreens s = read("<screen id=\"S\"><reformat device_rows=\"16\" device_cols=\"20\">" + elements
                                          + "</reformat></screen>",
                                      emulation);
        // Both counts are checked before Item(1) is used. A skipped screen and a skipped page both
        // come back as an empty collection, so a count of 0 does not tell which one was dropped.
        return s.Count() == 1 && s.Item(1)->reformatScreens.Count() == 1 ? s.Item(1)->reformatScreens.Item(1)->screenElements
                                                                         : colRefElements{};
    }
    QByteArray written(const clsRecoScreen& s, int build)
    {
        qv::xml::Document doc;
        // Indentation would put line breaks between the elements and break the exact comparisons.
        doc.setIndented(false);
        doc.setDocumentElement(doc.createElement(QStringLiteral("r")));
        Recognition_WriteScreen(doc.documentElement(), s, build);
        // Cuts the 3 characters of "<r>" and the 4 of "</r>". Trimming must come first, or a
        // trailing line break would shift the cut at the end. It relies on the writer having added
        // something under the root.
        return doc.toXml(false).trimmed().mid(3).chopped(4);
    }
};

} // namespace

TEST_F(RecognitionFile, ScreensNeedAnIdOfTheirOwn)
{
    // Two of four are admitted: " A " is trimmed to "A", "a" then counts as the same id, and the
    // third has no id. None of this is an error.
    const colRecoScreens s = read("<screen id=\" A \"> map </screen><screen id=\"a\"/><screen/><screen id=\"B\" show=\"no\"/>");
    ASSERT_EQ(s.Count(), 2);
    EXPECT_EQ(s.Item(1)->id, QStringLiteral("A"));
    EXPECT_EQ(s.Item(1)->mapFile, QStringLiteral("map"));
    EXPECT_TRUE(s.Item(1)->screenShow);
    EXPECT_EQ(s.Item(1)->showInstance, QStringLiteral("*ALL"));
    EXPECT_FALSE(s.Item(2)->screenShow);
    // Numbering counts admitted screens: B is fourth in the file but gets index 2.
    EXPECT_EQ(s.Item(2)->screenIndex, 2);

    qv::xml::Document doc;
    ASSERT_TRUE(doc.loadXml(QByteArray("<host/>")));
    // Both outputs start with the opposite of what is expected, which proves that a host without a
    // recognition element resets them instead of leaving them alone.
    bool enabled = true;
    colRecoScreens none;
    none.Add(clsRecoScreen{}, QStringLiteral("left over"));
    Recognition_Read(doc.documentElement(), QStringLiteral("5250"), enabled, none);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(RecognitionFile, ScreenElementsAreAdmittedWithTheirDefaultsAndKeys)
{
    const colRecoScreens s = read(
        "<screen id=\"S\">"
        "<string row=\"1\" col=\"2\"> TOTAL </string><string row=\"0\" col=\"2\">x</string><string row=\"1\" col=\"2\"/>"
        "<string row=\"3\" col=\"4\" case=\"yes\" not_match=\"true\">y</string>"
        "<variable id=\"V\" row=\"1\" col=\"1\" len=\"5\"/><variable id=\"V\" row=\"9\"/>"
        "<hostapi number=\"005\" screen=\"1\"> data </hostapi><hostapi number=\"12\" screen=\"*EXIT\" inactive_extras=\" a=1 \"/>"
        "<response screen=\"2\">[enter]</response>"
        "<input type=\" case_modifier \"> upper </input>"
        "<unknown/></screen>");
    ASSERT_EQ(s.Count(), 1);
    const auto& scr = *s.Item(1);
    // The string at row 0 and the one without text are skipped. Keys count what is kept, so the
    // fourth string in the file becomes KEY2.
    ASSERT_EQ(scr.strings.Count(), 2);
    EXPECT_EQ(scr.strings.Item(QStringLiteral("KEY1"))->stringValue, QStringLiteral("TOTAL"));
    // An absent case attribute means case-sensitive, while "yes" on the second string reads as
    // false because it is not "true".
    EXPECT_TRUE(scr.strings.Item(QStringLiteral("KEY1"))->stringCaseSensitive);
    EXPECT_FALSE(scr.strings.Item(QStringLiteral("KEY2"))->stringCaseSensitive);
    EXPECT_TRUE(scr.strings.Item(QStringLiteral("KEY2"))->stringNotMatch);
    // A repeated variable id is skipped quietly and the first one wins, so the length stays 5.
    ASSERT_EQ(scr.variables.Count(), 1);
    EXPECT_EQ(scr.variables.Item(QStringLiteral("V"))->variableLength, 5);
    // The cursor row is held as text, and an absent attribute gives "0" rather than an empty
    // string.
    EXPECT_EQ(scr.variables.Item(QStringLiteral("V"))->variableCursorRow, QStringLiteral("0"));
    ASSERT_EQ(scr.hostAPIs.Count(), 2);
    const auto api = scr.hostAPIs.Item(QStringLiteral("KEY1"));
    EXPECT_EQ(api->apiNumber, 5);
    EXPECT_EQ(api->apiData, QStringLiteral("data"));
    EXPECT_EQ(api->transitionScreenID, QStringLiteral("*ANY"));
    // This element's screen attribute holds "*EXIT", so the index 2 comes from its place among the
    // hostapi elements.
    EXPECT_EQ(scr.hostAPIs.Item(QStringLiteral("KEY2"))->screenIndex, 2);
    EXPECT_EQ(scr.hostAPIs.Item(QStringLiteral("KEY2"))->inactiveExtras, QStringLiteral("a=1"));
    EXPECT_EQ(scr.autoresponses.Item(QStringLiteral("KEY1"))->responseScript, QStringLiteral("[enter]"));
    // Blanks around the type and the data are trimmed, and the unknown element after this one is
    // passed over without ending the read.
    EXPECT_EQ(scr.inputModifiers.Item(QStringLiteral("KEY1"))->modifierType, QStringLiteral("case_modifier"));
    EXPECT_EQ(scr.inputModifiers.Item(QStringLiteral("KEY1"))->modifierData, QStringLiteral("upper"));
}

TEST_F(RecognitionFile, InputFieldsTakeTheirLengthFromTheFormat)
{
    struct Case { const char* len; int length; const char* format; };
    // The length is the number before the comma, plus one when the number after it is not 0: "7,2"
    // gives 8 and "7,0" gives 7. With nothing before the comma, ",3" gives 0 + 1 = 1. Without a
    // comma the text is a plain length and no format is stored.
    for (const Case& c : {Case{"7,2", 8, "7,2"}, Case{"7,0", 7, "7,0"}, Case{"7", 7, ""}, Case{",3", 1, ",3"}}) {
        const colRefElements e = page(QByteArray("<element type=\"input\" row=\"1\" col=\"1\" host_row=\"1\" host_col=\"1\" len=\"")
                                      + c.len + "\"/>");
        ASSERT_EQ(e.Count(), 1) << c.len;
        EXPECT_EQ(e.Item(1)->elementLength, c.length) << c.len;
        EXPECT_EQ(e.Item(1)->elementInputFormat, QString::fromLatin1(c.format)) << c.len;
    }
    // An input field without a host position is dropped for 5250 but kept for VT220_7. The cases
    // above therefore give host_row and host_col, and those below switch to VT100.
    const QByteArray unplaced = "<element type=\"input\" row=\"2\" col=\"1\" len=\"4\"/>";
    EXPECT_EQ(page(unplaced, QStringLiteral("5250")).Count(), 0);
    EXPECT_EQ(page(unplaced, QStringLiteral("VT220_7")).Count(), 1);

    // One field per page can hold the initial cursor. The second claim loses its flag, but the
    // field itself is still admitted.
    const colRefElements two = page("<element type=\"input\" row=\"1\" col=\"1\" len=\"2\" initial_cursor=\"true\"/>"
                                    "<element type=\"input\" row=\"2\" col=\"1\" len=\"2\" initial_cursor=\"true\"/>",
                                    QStringLiteral("VT100"));
    ASSERT_EQ(two.Count(), 2);
    EXPECT_TRUE(two.Item(1)->elementInitialCursorPos);
    EXPECT_FALSE(two.Item(2)->elementInitialCursorPos);

    const colRefElements gui = page("<element type=\"input\" row=\"1\" col=\"1\" len=\"2\" height=\"0\" ghost_text=\" Qty \" "
                                    "gui_field=\"true\">Other</element>",
                                    QStringLiteral("VT100"));
    ASSERT_EQ(gui.Count(), 1);
    // A height of 0 is raised to 1.
    EXPECT_EQ(gui.Item(1)->elementHeight, 1);
    EXPECT_EQ(gui.Item(1)->elementValue, QStringLiteral("Qty"));   // from ghost_text only
}

TEST_F(RecognitionFile, PageElementsGetTheirDefaultsOrAreSkipped)
{
    // Four of the eight are kept. A constant needs text, a guiimage needs an imagefile, and
    // "Constant" is refused because types compare by exact case. Blanks around a type do no harm,
    // as " guilabel " shows.
    const colRefElements e = page(
        "<element type=\"constant\" row=\"1\" col=\"2\">C</element><element type=\"constant\" row=\"1\" col=\"3\"/>"
        "<element type=\" guilabel \" row=\"2\" col=\"1\" height=\"1\" width=\"5\" caption=\" Hi \"/>"
        "<element type=\"guiimage\" row=\"3\" col=\"1\" height=\"1\" width=\"1\" imagefile=\"a.png\" halign=\"\"/>"
        "<element type=\"guiimage\" row=\"4\" col=\"1\" height=\"1\" width=\"1\"/>"
        "<element type=\"copy\" row=\"5\" col=\"1\" width=\"3\" host_row=\"1\"/>"
        "<element type=\"guibackgroundimage\"> bg.png </element><element type=\"Constant\" row=\"6\" col=\"1\">x</element>");
    ASSERT_EQ(e.Count(), 4);
    // Keys pad the row to two digits and the column to three. The check that follows stops the
    // test before a missing element is dereferenced.
    const auto c = e.Item(QStringLiteral("Row 01 Col 002"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->elementForeGround, QStringLiteral("white"));
    EXPECT_EQ(c->elementBackGround, QStringLiteral("black"));
    EXPECT_EQ(c->elementAttributes, QStringLiteral("0000"));
    const auto label = e.Item(QStringLiteral("Row 02 Col 001"));
    ASSERT_TRUE(label);
    // Default colours depend on the type: colour names for a constant, numbers for GUI elements,
    // with 6 on 0 for a label and 0 on 0 for an image.
    EXPECT_EQ(label->elementForeGround, QStringLiteral("6"));
    EXPECT_EQ(label->elementBackGround, QStringLiteral("0"));
    EXPECT_EQ(label->elementValue, QStringLiteral("Hi"));
    EXPECT_TRUE(label->elementIsGUI);
    const auto image = e.Item(QStringLiteral("Row 03 Col 001"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->elementForeGround, QStringLiteral("0"));
    EXPECT_EQ(image->elementBackGround, QStringLiteral("0"));
    // A background image carries no position, so it is filed under row 0 and column 0. A second
    // one on the same page would get the same key.
    const auto bg = e.Item(QStringLiteral("Row 00 Col 000"));
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->elementValue, QStringLiteral("bg.png"));
    // Despite its type name, the background image is not marked as a GUI element.
    EXPECT_FALSE(bg->elementIsGUI);
}

TEST_F(RecognitionFile, PagesOfOneSizeAreNumberedInFileOrderAndWrittenInPageOrder)
{
    QByteArray pages;
    // The text P1 to P10 ends up in screenDescription, which lets the checks tell pages of the
    // same size apart.
    for (int i = 1; i <= 10; ++i)
        pages += "<reformat device_rows=\"16\" device_cols=\"20\">P" + QByteArray::number(i) + "</reformat>";
    pages += "<reformat device_rows=\"8\" device_cols=\"100\"/>";
    const colRecoScreens s = read("<screen id=\"S\">" + pages + "</screen>");
    ASSERT_EQ(s.Count(), 1);
    const colRefScreens& read10 = s.Item(1)->reformatScreens;
    ASSERT_EQ(read10.Count(), 11);
    // The key is made of columns, rows and a page number counted per size. The 100x8 page is
    // eleventh in the file and still becomes PAGE1.
    EXPECT_EQ(read10.Item(QStringLiteral("DEVICE20X16PAGE10"))->screenDescription, QStringLiteral("P10"));
    const auto empty = read10.Item(QStringLiteral("DEVICE100X8PAGE1"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->screenElements.Count(), 0);
    EXPECT_EQ(empty->screenBackground, QStringLiteral("black"));

    // Stored in another order, they are written 100-column size first, then 1, 2, ..., 10.
    clsRecoScreen scr = *s.Item(1);
    colRefScreens shuffled;
    // Each page keeps its key while its place changes, so the writer cannot get the order right by
    // following the collection.
    for (int i : {11, 10, 2, 1, 3, 4, 5, 6, 7, 8, 9})
        shuffled.Add(*read10.Item(i), read10.keyAt(i));
    scr.reformatScreens = shuffled;
    // The screen was read without enabled or allow_dups, and both are still written out as false.
    // The 100-column page comes first because sizes compare as text, where "100" sorts before
    // "20".
    QByteArray expected = "<screen id=\"S\" enabled=\"false\" show=\"true\" show_instance=\"*ALL\" allow_dups=\"false\">"
                          "<reformat device_rows=\"8\" device_cols=\"100\"/>";
    for (int i = 1; i <= 10; ++i)
        expected += "<reformat device_rows=\"16\" device_cols=\"20\">P" + QByteArray::number(i) + "</reformat>";
    EXPECT_EQ(written(scr, 140), expected + "</screen>");
}

TEST_F(RecognitionFile, FaultsInsideAScreenEndTheWholeHost)
{
    // In order: a page without rows, a page without columns, an input without a type, an element
    // without a type, two elements at one position, and two background images. The last two fail
    // because the key holds the position and not the type, so a constant and a variable at row 1,
    // column 1 collide.
    const QByteArray faults[] = {
        "<screen id=\"S\"><reformat device_cols=\"20\"/></screen>",
        "<screen id=\"S\"><reformat device_rows=\"16\"/></screen>",
        "<screen id=\"S\"><input>data</input></screen>",
        "<screen id=\"S\"><reformat device_rows=\"1\" device_cols=\"1\"><element row=\"1\"/></reformat></screen>",
        "<screen id=\"S\"><reformat device_rows=\"1\" device_cols=\"1\"><element type=\"constant\" row=\"1\" col=\"1\">a</element>"
        "<element type=\"variable\" row=\"1\" col=\"1\">b</element></reformat></screen>",
        "<screen id=\"S\"><reformat device_rows=\"1\" device_cols=\"1\"><element type=\"guibackgroundimage\">a</element>"
        "<element type=\"guibackgroundimage\">b</element></reformat></screen>",
    };
    for (const QByteArray& xml : faults) {
        // The error leaves Recognition_Read itself; the faulty screen is not skipped as one
        // without an id would be.
        EXPECT_THROW(read(xml), RunError) << xml.constData();
    }
}

TEST_F(RecognitionFile, CursorPairsAreWrittenTogetherOrNotAtAll)
{
    clsRecoScreen s;
    s.id = QStringLiteral("S");
    const QByteArray head = "<screen id=\"S\" enabled=\"false\" show=\"true\" show_instance=\"*ALL\" allow_dups=\"false\"";
    struct Case { qint16 row; const char* col; QByteArray attributes; };
    // The column is text because it may hold a range such as "5-9". Row 3 with column "0", or row
    // 0 with column "5", writes neither attribute; both must be set.
    for (const Case& c : {Case{3, "0", ""}, Case{0, "5", ""}, Case{3, "5-9", " cursor_row=\"3\" cursor_col=\"5-9\""}}) {
        s.cursor_row = c.row;
        s.cursor_col = QString::fromLatin1(c.col);
        EXPECT_EQ(written(s, 140), head + c.attributes + "/>") << c.row << "/" << c.col;
    }
    // Clears the screen's own pair, so that the text expected below starts with the bare head
    // again.
    s.cursor_row = 0;
    s.cursor_col = QStringLiteral("0");
    clsRecoVar v;
    v.variableID = QStringLiteral("V");
    // The variable has a cursor row but no column, and its static value is all blanks; the
    // expected text has none of them.
    v.variableCursorRow = QStringLiteral("2");
    v.staticValue = QStringLiteral("  ");
    s.variables.Add(v, v.variableID);
    // Build 146 adds the two upscale attributes, which are absent from the output for build 140
    // above.
    EXPECT_EQ(written(s, 146), head + " upscale_enabled=\"false\" upscale_fullscreen=\"false\">"
                                      "<variable id=\"V\" row=\"0\" col=\"0\" len=\"0\"/></screen>");
}

// Numbers and flags are mostly plain digits and "true", read straight from the document; every
// other spelling must still take the general reading rule, and the keys made from the numbers
// must be the ones a general formatting gives.
TEST_F(RecognitionFile, StoredNumbersAndFlagsReadAsTheGeneralRuleReadsThem)
{
    // Numbers are read up to the first character that does not fit: "12abc" gives 12 and "2.5"
    // gives 2, while leading blanks, zeros and a plus sign are accepted. Flags are strict, so
    // "True" and "true " are both false. Character references are resolved first, so "1&#48;0"
    // reads as 100.
    struct Case {
        QByteArray row;
        QByteArray autoEnter;   // how the flag is stored, "" for absent
        int expectRow;
        bool expectAutoEnter;
        QString key;
    } const cases[] = {
        {"7", "true", 7, true, QStringLiteral("Row 07 Col 003")},
        {"007", "True", 7, false, QStringLiteral("Row 07 Col 003")},
        {" 5", "", 5, false, QStringLiteral("Row 05 Col 003")},
        {"12abc", "false", 12, false, QStringLiteral("Row 12 Col 003")},
        {"2.5", "true ", 2, false, QStringLiteral("Row 02 Col 003")},
        {"1&#48;0", "tr&#117;e", 100, true, QStringLiteral("Row 100 Col 003")},
        {"+4", "", 4, false, QStringLiteral("Row 04 Col 003")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.constData());
        // An empty entry leaves the attribute out altogether, which is a different case from
        // storing an empty value.
        const QByteArray flag = c.autoEnter.isEmpty() ? QByteArray() : " auto_enter=\"" + c.autoEnter + "\"";
        // The host position is given because a 5250 input field without one would be skipped and
        // leave nothing to check.
        const colRefElements e = page("<element type=\"input\" row=\"" + c.row
                                      + "\" col=\"3\" len=\"5\" host_row=\"2\" host_col=\"4\"" + flag + "/>");
        ASSERT_EQ(e.Count(), 1);
        EXPECT_EQ(e.Item(1)->elementRow, c.expectRow);
        EXPECT_EQ(e.Item(1)->elementInputAutoEnter, c.expectAutoEnter);
        // The key is built from the number and not from the stored text: "007" gives "Row 07", and
        // 100 keeps its three digits.
        EXPECT_EQ(e.keyAt(1), c.key);
    }
}
