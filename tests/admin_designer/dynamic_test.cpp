/*
 * Checks how a designer page is filled from a host screen: the choices offered, the title taken
 * from the top row, input fields, and buttons made from tap spots. A test writes host text or
 * attributes into a DesignFixture, calls a generator and compares the elements left on the page.
 * Design_LoadDynamicContent runs the chosen steps from a selection text, while the tap spot test
 * calls its step directly with a DynamicState taken beforehand. The page is altered in place, so a
 * new scenario starts from a fresh fixture.
 */
#include "admin/designer/cells.h"
#include "admin/designer/dynamic.h"
#include "admin/overlays/tapspots.h"
#include "fixture.h"

namespace qv::admin::test {
namespace {

// Flattens the page to one line per element in collection order: w is the width, l the length and
// h the host row and column. The value goes in with the last arg call, so a percent marker inside
// it is not taken for a placeholder.
QStringList dumpElements(const DesignPage& page)
{
    QStringList out;
    for (const auto& e : page.page->screenElements)
        out << QStringLiteral("%1 %2 w%3 l%4 h%5,%6 %7")
                   .arg(e->key, e->elementType)
                   .arg(e->elementWidth)
                   .arg(e->elementLength)
                   .arg(e->elementHostRow)
                   .arg(e->elementHostCol)
                   .arg(e->elementValue);
    return out;
}

QList<std::shared_ptr<clsSpot>> listOf(const colSpots& spots)
{
    return QList<std::shared_ptr<clsSpot>>(spots.begin(), spots.end());
}

// Row and column count from 1, so row 8, column 78 starts at index 7 * 80 + 77 = 637. The text
// overwrites as many cells as it has, which keeps the buffer size; it does not stop at the row's
// end.
void putRow(HostScreen& host, int row, int col, const QString& text)
{
    host.text.replace((row - 1) * host.cols + col - 1, text.size(), text);
}

TEST(DesignerDynamic, OptionRowsPerEmulationAndSettings)
{
    using S = QHash<QString, QString>;
    struct Case {
        const char* what;
        QString emulation;
        S settings;
        bool spots;
        QList<DynamicOption> rows;
    };
    const DynamicOption title{QStringLiteral("screentitle"), QStringLiteral("Add a Screen Title"), true, false};
    // Without spots the row is red and unchecked, even when the setting asks for it.
    const auto spots = [](bool checked, bool red) {
        return DynamicOption{QStringLiteral("tapspots"), QStringLiteral("Add Dynamic Tap Spots"), checked, red};
    };
    const auto vt = [](const char* text, bool checked) {
        return DynamicOption{QStringLiteral("fieldsVT"), QString::fromLatin1(text), checked, false};
    };
    // A 3270 or 5250 host gets the fields5250 row, a VT host the fieldsVT row. A missing method
    // and 0 both give the plain unchecked text, 1 and 4 name the kind and check the row, and 5
    // drops it.
    const Case cases[] = {
        {"3270 with both settings", QStringLiteral("3270"),
         S{{"tapspots", "true"}, {"fields5250", "true"}}, true,
         {title, spots(true, false), {QStringLiteral("fields5250"), QStringLiteral("Add Dynamic 5250 Fields"), true, false}}},
        {"no spots: red and unchecked", QStringLiteral("5250"), S{{"tapspots", "true"}}, false,
         {title, spots(false, true), {QStringLiteral("fields5250"), QStringLiteral("Add Dynamic 5250 Fields"), false, false}}},
        {"VT without a method", QStringLiteral("VT220"), S{}, true, {title, spots(false, false), vt("Add Virtual VT Fields", false)}},
        {"VT 0", QStringLiteral("VT100"), S{{"fieldsVT", "0"}}, true, {title, spots(false, false), vt("Add Virtual VT Fields", false)}},
        {"VT 1", QStringLiteral("VT100"), S{{"fieldsVT", "1"}}, true,
         {title, spots(false, false), vt("Add Virtual VT Fields (Underscore Characters)", true)}},
        {"VT 4", QStringLiteral("VT100"), S{{"fieldsVT", "4"}}, true,
         {title, spots(false, false), vt("Add Virtual VT Fields (Reverse Video Attributes)", true)}},
        {"VT 5: no field row", QStringLiteral("VT100"), S{{"fieldsVT", "5"}}, true, {title, spots(false, false)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Design_DynamicOptions(c.emulation, c.settings, c.spots), c.rows) << c.what;
}

// Two blanks separate parts. From two parts up, the expected one is half the count, with exact
// halves going to the even number: 3 parts give 1.5 and so the second, 5 give 2.5 and again the
// second, 7 give 3.5 and so the fourth.
TEST(DesignerDynamic, TitleRule)
{
    struct Case {
        const char* row;
        const char* title;
    } cases[] = {
        {"   ORDERS   ", " ORDERS "},                   // one part: the longest
        {"SYS1  ORDERS", "SYS1"},                        // two: the first
        {"SYS1  ORDERS  12/01", "ORDERS"},               // three: the second
        {"A  B  C  D", "B"},                             // four: the second
        {"A  B  C  D  E", "B"},                          // five: halves to even
        {"A  B  C  D  E  F", "C"},
        {"A  B  C  D  E  F  G", "D"},
        {"", ""},
    };
    // Both sides are trimmed, so the blanks around a title are not part of the check.
    for (const Case& c : cases)
        EXPECT_EQ(Design_ScreenTitle(QString::fromLatin1(c.row)).trimmed(), QString::fromLatin1(c.title).trimmed()) << c.row;
}

TEST(DesignerDynamic, TitleIsCentredAndTakesItsFirstCellsLook)
{
    DesignFixture f(16, 20);
    putRow(f.host, 1, 1, QStringLiteral("SYS1  ORDER ENTRY LIST  12/01"));
    // SYS1 and two blanks fill indexes 0 to 5, so the title starts at index 6. The code holds the
    // foreground plus 16 times the background: 6 + 16 = 22.
    f.host.colour[6] = QChar(char16_t(6 + 16 * 1));   // yellow on blue where the title starts
    f.host.attributes[6] = QChar(char16_t(kAttrBold | kAttrUnderline));
    ASSERT_TRUE(Design_AddScreenTitle(f.page, f.host));
    const auto t = f.page.page->screenElements.Item(1);
    EXPECT_EQ(t->elementValue, QStringLiteral("ORDER ENTRY LIST"));
    EXPECT_EQ(t->elementCol, 2);   // round(10 - 8) = 2
    EXPECT_EQ(t->elementForeGround, QStringLiteral("yellow"));
    EXPECT_EQ(t->elementBackGround, QStringLiteral("blue"));
    EXPECT_EQ(t->elementAttributes, QStringLiteral("1100"));

    // One character shorter than the page: column 1, not 0; as long: cut, column 1.
    for (const char* text : {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}) {
        DesignFixture g(16, 20);
        putRow(g.host, 1, 1, QString::fromLatin1(text));
        ASSERT_TRUE(Design_AddScreenTitle(g.page, g.host));
        // 19 letters come to 10 - 9.5 = 0.5 and 26 letters to zero or less, so both depend on the
        // lower limit of column 1.
        EXPECT_EQ(g.page.page->screenElements.Item(1)->elementCol, 1) << text;
        EXPECT_EQ(g.page.page->screenElements.Item(1)->elementValue, QString::fromLatin1(text).left(20)) << text;
    }
}

// On a page smaller than the host the fields are stacked in the order of the host list, not by
// position: row 6, column 70 comes before row 6, column 5. The elements still carry their host row
// and column.
TEST(DesignerDynamic, FieldsAreStackedOnShortPagesAndClippedOnNarrowOnes)
{
    // Host fields: row 3 col 11-20 (fixture), row 6 col 70-79, row 6 col 5-9.
    DesignFixture f(4, 20);
    // Host ranges are zero-based and include both ends: this one is row 6, columns 70 to 79, ten
    // cells.
    f.host.inputFields.append({5 * 80 + 69, 5 * 80 + 78});
    f.host.inputFields.append({5 * 80 + 4, 5 * 80 + 8});
    f.host.inputFields.append({10 * 80 + 0, 10 * 80 + 3});
    // The fifth field for a four-row page, so it must not appear in the result.
    f.host.inputFields.append({11 * 80 + 0, 11 * 80 + 3});
    const DynamicResult r = Design_LoadDynamicContent(f.page, f.host,
                                                      QStringLiteral("\r\nAdd a Screen Title\r\nAdd Dynamic 5250 Fields"),
                                                      {});
    EXPECT_TRUE(r.relocated);
    // No title (row 1 is blank), so fields from row 1, one per row, all at column 1, clipped to
    // 20 columns; the page's four rows end the generation.
    EXPECT_EQ(dumpElements(f.page), (QStringList{"Row 01 Col 001 input w0 l10 h3,11 ",
                                                 "Row 02 Col 001 input w0 l10 h6,70 ",
                                                 "Row 03 Col 001 input w0 l5 h6,5 ",
                                                 "Row 04 Col 001 input w0 l4 h11,1 "}));
    // Page ranges count from 1, unlike the host's: the same field starts at zero-based 2 * 80 + 10
    // = 170 there.
    EXPECT_EQ(f.page.inputFields.first(), (CellRange{1, 10}));
    EXPECT_TRUE(f.page.page->screenElements.Item(1)->elementIsGUI);
    EXPECT_EQ(f.page.page->screenElements.Item(1)->elementAttributes, QStringLiteral("HOST"));

    // With a title the first field goes to row 2.
    DesignFixture g(4, 20);
    putRow(g.host, 1, 1, QStringLiteral("MENU"));
    Design_LoadDynamicContent(g.page, g.host, QStringLiteral("\r\nAdd a Screen Title\r\nAdd Dynamic 5250 Fields"), {});
    EXPECT_EQ(g.page.page->screenElements.Item(2)->key, QStringLiteral("Row 02 Col 001"));
}

TEST(DesignerDynamic, FieldsInPlaceOnALargePage)
{
    DesignFixture f(24, 80);
    f.host.inputFields.append({3 * 80 + 79, 3 * 80 + 79});   // in the page's last column: not generated
    // Row 3, columns 13 to 15 lie within the fixture's field at columns 11 to 20, and the overlap
    // must not give a second element.
    f.host.inputFields.append({2 * 80 + 12, 2 * 80 + 14});   // starts inside the first one's range
    Design_LoadDynamicContent(f.page, f.host, QStringLiteral("\r\nAdd Dynamic 5250 Fields"), {});
    EXPECT_EQ(dumpElements(f.page), (QStringList{"Row 03 Col 011 input w0 l10 h3,11 "}));
}

// All the marks are on the screen in each case, so a selection must pick up its own kind alone.
// Neighbouring marked cells become one field, as long as the run.
TEST(DesignerDynamic, VirtualVTFieldsByKind)
{
    struct Case {
        const char* selection;
        QStringList want;
    } cases[] = {
        {"Add Virtual VT Fields (Underscore Characters)", {"Row 08 Col 005 input w0 l3 h8,5 ", "Row 08 Col 078 input w0 l3 h8,78 "}},
        {"Add Virtual VT Fields (Asterisk Characters)", {"Row 09 Col 002 input w0 l4 h9,2 "}},
        {"Add Virtual VT Fields (Underline Attributes)", {"Row 10 Col 010 input w0 l2 h10,10 "}},
        {"Add Virtual VT Fields (Reverse Video Attributes)", {"Row 11 Col 001 input w0 l1 h11,1 "}},
        {"Add Virtual VT Fields", {}},
    };
    for (const Case& c : cases) {
        DesignFixture f(24, 80, QStringLiteral("VT220"));
        // With the fixture's declared field gone, what is generated must come from the screen's
        // characters or attributes.
        f.host.inputFields.clear();
        putRow(f.host, 8, 5, QStringLiteral("___ x"));
        putRow(f.host, 8, 78, QStringLiteral("___"));   // runs to the row's end
        putRow(f.host, 9, 2, QStringLiteral("****"));
        f.host.attributes[9 * 80 + 9] = QChar(char16_t(kAttrUnderline));
        // This cell also blinks, yet the field is two cells long: underline is tested as one flag,
        // not as the whole value.
        f.host.attributes[9 * 80 + 10] = QChar(char16_t(kAttrUnderline | kAttrBlink));
        // The Reverse Video choice is expected to pick up this cell, which carries kAttrBold.
        f.host.attributes[10 * 80] = QChar(char16_t(kAttrBold));
        Design_LoadDynamicContent(f.page, f.host, QStringLiteral("\r\n") + QLatin1String(c.selection), {});
        EXPECT_EQ(dumpElements(f.page), c.want) << c.selection;
    }
}

// An occurrence on the host becomes a button at its own place. A plain spot's button has no host
// source; an expression's button keeps the expression, the match length and the host position, and
// its value stays empty when the spot has no caption.
TEST(DesignerDynamic, TapSpotButtons)
{
    DesignFixture f(24, 80);
    putRow(f.host, 5, 1, QStringLiteral("F3=Exit   F3=Exit"));
    putRow(f.host, 6, 1, QStringLiteral("F3=Exit   Qty 12 Qty 345"));
    putRow(f.host, 8, 1, QStringLiteral("F3=Exit"));
    colSpots spots;
    // The numbers are the first and last host row, with 0 and 0 for no limit, so the same text in
    // row 8 is left out. The colour tag does not count towards the width: Exit gives 4.
    spots.Add(QStringLiteral("F3=Exit"), QStringLiteral("[pf3]"), QStringLiteral("[rgb 0000FF]Exit"), QString(), 5, 7,
              QStringLiteral("a"));
    spots.Add(QStringLiteral("[regex]Qty (\\d+)"), QStringLiteral("[enter]"), QString(), QStringLiteral("Quantity"), 0, 0,
              QStringLiteral("b"));
    spots.Add(QStringLiteral("[regex]Qty("), QStringLiteral("[enter]"), QString(), QString(), 0, 0, QStringLiteral("c"));
    QHash<QString, QString> tips;
    DynamicState s = Design_DynamicState(f.page, f.host);
    // The return value is an error text, empty on success.
    EXPECT_TRUE(ScreenReco_Design_LoadDynamicContentTapSpots(f.page, f.host, s, listOf(spots), &tips).isEmpty());
    // Rows 5-7 only for the plain spot; twice in row 5; the expression's matches with their own
    // texts; the invalid expression gives nothing and no error.
    EXPECT_EQ(dumpElements(f.page), (QStringList{"Row 05 Col 001 guibutton w4 l0 h0,0 [rgb 0000FF]Exit",
                                                 "Row 05 Col 011 guibutton w4 l0 h0,0 [rgb 0000FF]Exit",
                                                 "Row 06 Col 001 guibutton w4 l0 h0,0 [rgb 0000FF]Exit",
                                                 "Row 06 Col 011 guibutton w6 l6 h6,11 ",
                                                 "Row 06 Col 018 guibutton w7 l7 h6,18 "}));
    // The tip names the spot by its fourth text, or by the search text when that is empty.
    EXPECT_EQ(tips.value(QStringLiteral("Row 06 Col 011")), QStringLiteral("Tap Spot=Quantity,  Mnemonic=[enter]"));
    EXPECT_EQ(tips.value(QStringLiteral("Row 05 Col 001")), QStringLiteral("Tap Spot=F3=Exit,  Mnemonic=[pf3]"));
    EXPECT_EQ(f.page.page->screenElements.Item(4)->elementInputFormat, QStringLiteral("Qty (\\d+)"));
    EXPECT_EQ(f.page.page->screenElements.Item(4)->elementScript, QStringLiteral("[enter]"));

    // An occurrence whose cell already holds an element gives no button.
    DesignFixture g(24, 80);
    putRow(g.host, 5, 1, QStringLiteral("F3=Exit   F3=Exit"));
    g.add(constant(5, 11, QStringLiteral("X")));
    DynamicState t = Design_DynamicState(g.page, g.host);
    ScreenReco_Design_LoadDynamicContentTapSpots(g.page, g.host, t, listOf(spots));
    // The constant and the button at column 1; the occurrence at column 11 is dropped.
    EXPECT_EQ(g.page.page->screenElements.Count(), 2);

    // A caption directive without its bracket stops the buttons with an error.
    colSpots broken;
    broken.Add(QStringLiteral("[regex]Qty"), QString(), QStringLiteral("[caption 1,5 Qty"), QString(), 0, 0,
               QStringLiteral("x"));
    DesignFixture h(24, 80);
    putRow(h.host, 6, 1, QStringLiteral("Qty 12"));
    DynamicState u = Design_DynamicState(h.page, h.host);
    EXPECT_FALSE(ScreenReco_Design_LoadDynamicContentTapSpots(h.page, h.host, u, listOf(broken)).isEmpty());
    EXPECT_EQ(h.page.page->screenElements.Count(), 0);
}

// F1=Help takes columns 1 to 7 and F3=Exit 8 to 14. F12=Cancel would need 15 to 24, past column
// 20, so it opens row 2 with width 20. The last F3=Exit starts at 1 + 10 = 11, counted from the
// caption's ten characters and not from the widened button.
TEST(DesignerDynamic, TapSpotButtonsRelocatedOnASmallPage)
{
    // A 16 x 20 page under a 24 x 80 host: buttons go left to right from column 1 and move to a
    // fresh row when one does not fit, where it takes the row's width; the next host row goes on
    // after the last button's caption.
    DesignFixture f(16, 20);
    putRow(f.host, 4, 1, QStringLiteral("F1=Help  F3=Exit  F12=Cancel"));
    putRow(f.host, 9, 40, QStringLiteral("F3=Exit"));
    colSpots spots;
    spots.Add(QStringLiteral("F1=Help"), QStringLiteral("[pf1]"), QString(), QString(), 0, 0, QStringLiteral("1"));
    spots.Add(QStringLiteral("F3=Exit"), QStringLiteral("[pf3]"), QString(), QString(), 0, 0, QStringLiteral("3"));
    spots.Add(QStringLiteral("F12=Cancel"), QStringLiteral("[pf12]"), QString(), QString(), 0, 0, QStringLiteral("12"));
    const DynamicResult r = Design_LoadDynamicContent(f.page, f.host, QStringLiteral("\r\nAdd Dynamic Tap Spots"),
                                                      listOf(spots));
    EXPECT_TRUE(r.relocated);
    EXPECT_EQ(dumpElements(f.page), (QStringList{"Row 01 Col 001 guibutton w7 l0 h0,0 F1=Help",
                                                 "Row 01 Col 008 guibutton w7 l0 h0,0 F3=Exit",
                                                 "Row 02 Col 001 guibutton w20 l0 h0,0 F12=Cancel",
                                                 "Row 02 Col 011 guibutton w7 l0 h0,0 F3=Exit"}));
}

} // namespace
} // namespace qv::admin::test
