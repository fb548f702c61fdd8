/*
 * Checks the designer's editing rules as plain functions, without a window: what a rubber band
 * over the host screen offers, where a dragged element may land, which menu items a context gets,
 * and what copying a button's attributes picks up. Cells of the host text count from 0, while the
 * rows and columns in the results count from 1. Most cases sit in tables whose rows name the
 * expected result, with nullopt for no offer. Only the attribute test touches shared state, the
 * global copied attributes, and it resets them before each case and at the end.
 */
#include "admin/designer/canvasedit.h"

#include <gtest/gtest.h>

namespace qv::admin {
namespace {

TEST(DesignerBands, StringsAreTrimmedAndBlanksOfferTheirCount)
{
    // Row 5 (cells 320-399) holds "  TOTAL  " from column 10.
    QString host(24 * 80, QLatin1Char(' '));
    // Nine characters from column 10: two blanks, TOTAL in columns 12 to 16, two blanks. Trimming
    // therefore has to move the offered column from 10 to 12, not just shorten the text.
    host.replace(4 * 80 + 9, 9, QStringLiteral("  TOTAL  "));
    // Both ends belong to the band. In the last case a + 3 and a + 4 are columns 13 and 14, the O
    // and the second T of TOTAL, hence "OT" at column 13.
    const int a = 4 * 80 + 9, b = 4 * 80 + 17;
    struct Case { int anchor, end; bool moved; std::optional<BandOffer> want; };
    const Case cases[] = {
        {a, b, true, BandOffer{5, 12, QStringLiteral("TOTAL")}},
        {b, a, true, BandOffer{5, 12, QStringLiteral("TOTAL")}},   // either direction
        {b + 2, b + 4, true, BandOffer{5, 20, QStringLiteral("   ")}},  // blanks only: kept whole
        {a, b, false, std::nullopt},                                  // a click adds nothing
        {a + 3, a + 4, true, BandOffer{5, 13, QStringLiteral("OT")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Design_StringsBand(host, 80, c.anchor, c.end, c.moved), c.want) << c.anchor << "-" << c.end;
}

TEST(DesignerBands, VariablesRunLeftToRightOnly)
{
    const int from = 4 * 80 + 9, to = 4 * 80 + 13;   // row 5, columns 10-14
    // The offered text is the width of the band: columns 10 to 14 are 5 cells, so "5".
    EXPECT_EQ(Design_VariablesBand(80, from, to, true), (BandOffer{5, 10, QStringLiteral("5")}));
    // The same cells dragged backwards offer nothing, unlike the strings band, which takes either
    // direction.
    EXPECT_EQ(Design_VariablesBand(80, to, from, true), std::nullopt);
    EXPECT_EQ(Design_VariablesBand(80, from, to, false), std::nullopt);
}

TEST(DesignerDrag, OutlineStopsWhereTheElementStillFitsAndTheDropFollows)
{
    // Cells of 9 by 16 pixels on a grid of 40 columns and 16 rows. A DragCell holds the row first,
    // then the column.
    const int w = 9, h = 16, cols = 40, rows = 16;
    // A 10-column element dragged to the right edge.
    const DragCell current{3, 20};
    // 36 cell widths from the left is the corner of column 37, and 2 heights down is row 3.
    const DragCell nearest = Design_NearestCell(36 * w, 2 * h, w, h, cols, rows);
    EXPECT_EQ(nearest, (DragCell{3, 37}));
    // From column 37 ten columns would end at 46, past 40, so the outline stays at the current
    // cell. From column 31 they end exactly at 40, so the next case moves.
    EXPECT_EQ(Design_DragSnap(nearest, current, 10, 1, cols, rows), (DragCell{3, 20}));
    EXPECT_EQ(Design_DragSnap(Design_NearestCell(30 * w, 2 * h, w, h, cols, rows), current, 10, 1, cols, rows),
              (DragCell{3, 31}));
    // The drop does not stay behind as the outline does: it is pulled back to the last column that
    // fits, 40 - 10 + 1 = 31.
    EXPECT_EQ(Design_DropCell(nearest, 10, 1, cols, rows), (DragCell{3, 31}));
    // Nearest corner: a point just short of half a cell stays, past it moves on; beyond the grid
    // is the last cell.
    EXPECT_EQ(Design_NearestCell(4 * w + 4, 0, w, h, cols, rows).col, 5);
    // Half of the fifth cell lies at 40.5 pixels, so 40 still gives column 5 and 41 gives column
    // 6.
    EXPECT_EQ(Design_NearestCell(4 * w + 5, 0, w, h, cols, rows).col, 6);
    // Each axis is limited on its own: -50 becomes column 1 and 9999 becomes row 16.
    EXPECT_EQ(Design_NearestCell(-50, 9999, w, h, cols, rows), (DragCell{16, 1}));
    // Too tall for the rows left: pulled up.
    EXPECT_EQ(Design_DropCell(DragCell{15, 1}, 1, 3, cols, rows), (DragCell{14, 1}));
}

// Flattens a menu to its captions and marks a checked item with a trailing star, so one list
// comparison covers items, order, separators and check marks.
QStringList captions(const QList<MenuEntry>& items)
{
    QStringList out;
    for (const MenuEntry& e : items)
        out << e.caption + (e.checked ? QStringLiteral("*") : QString());
    return out;
}

TEST(DesignerMenu, ItemsPerContextAndBuild)
{
    // The facts below hold pointers to these elements, so they must be declared before the table
    // and outlive it.
    clsRefElement input;
    input.elementType = QStringLiteral("input");
    clsRefElement marked = input;
    marked.elementInitialCursorPos = true;
    clsRefElement button;
    button.elementType = QStringLiteral("guibutton");
    clsRefElement constant;
    constant.elementType = QStringLiteral("constant");

    struct Case { const char* what; MenuContext context; MenuFacts facts; QStringList want; };
    // The builds lie on both sides of a limit: the cursor item appears at 146 but not at 145 or on
    // VT, and label, button and image appear at 148 but not at 147. Some rows set copied facts
    // where the menu must ignore them, such as the list without a row and the copy-block button.
    const Case cases[] = {
        {"empty cell, 5250, build 147", MenuContext::EmptyPageCell, {147, false, true, false, false, nullptr},
         {"&Constant", "&Variable", "Remember &Position"}},
        {"empty cell, VT, build 148, copied", MenuContext::EmptyPageCell, {148, true, false, true, false, nullptr},
         {"&Constant", "&Input Field", "&Label", "&Button", "&Image", "Remember &Position", "-", "&Paste"}},
        {"list without row never pastes", MenuContext::ListNoRow, {148, false, true, true, false, nullptr},
         {"&Constant", "&Variable", "&Label", "&Button", "&Image"}},
        {"input element, build 146", MenuContext::PageElement, {146, false, false, false, false, &input},
         {"&Edit", "&Delete", "&Initial Cursor Position"}},
        {"marked input", MenuContext::PageElement, {146, false, false, false, false, &marked},
         {"&Edit", "&Delete", "&Initial Cursor Position*"}},
        {"input element, build 145", MenuContext::PageElement, {145, false, false, false, false, &input},
         {"&Edit", "&Delete"}},
        {"input element, VT", MenuContext::PageElement, {160, true, false, false, false, &input}, {"&Edit", "&Delete"}},
        {"constant element", MenuContext::PageElement, {160, false, false, false, false, &constant}, {"&Edit", "&Delete"}},
        {"button row, nothing copied", MenuContext::ListRow, {160, false, false, false, false, &button},
         {"&Edit", "&Delete", "-", "&Copy Button", "C&opy Attributes"}},
        {"button row, colours copied", MenuContext::ListRow, {160, false, false, false, true, &button},
         {"&Edit", "&Delete", "-", "&Copy Button", "C&opy Attributes", "Pa&ste Attributes"}},
        {"host field", MenuContext::HostField, {160, false, false, false, false, nullptr}, {"&Input Field"}},
        {"host item", MenuContext::HostItem, {160, false, false, false, false, nullptr}, {"&Edit", "&Delete"}},
        {"graphical button", MenuContext::GraphicalButton, {160, false, false, false, false, &button},
         {"&Edit", "&Delete", "-", "&Copy Button", "C&opy Attributes"}},
        {"graphical button, colours copied", MenuContext::GraphicalButton, {160, false, false, false, true, &button},
         {"&Edit", "&Delete", "-", "&Copy Button", "C&opy Attributes", "Pa&ste Attributes"}},
        {"graphical label", MenuContext::GraphicalLabel, {160, false, false, false, true, nullptr},
         {"&Edit", "&Delete", "-", "&Copy Label"}},
        {"graphical image", MenuContext::GraphicalImage, {160, false, false, false, true, nullptr},
         {"&Edit", "&Delete", "-", "&Copy Image"}},
        {"copy-block button", MenuContext::CopyBlockButton, {160, false, false, true, true, nullptr},
         {"&Edit", "&Delete"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(captions(Design_MenuItems(c.context, c.facts)), c.want) << c.what;
}

TEST(DesignerMenu, CopyAttributesTakesTheTagPartsOverTheDefaults)
{
    struct Case { const char* value; const char* back; const char* caption; const char* border; const char* align; };
    // A tag lists background, caption, border and alignment. In the second row the caption part is
    // empty and keeps its default FFFFFF. In the third, five digits are no colour, so the
    // background falls back to 888888 while FFFF00 is taken. A tag that is never closed counts for
    // nothing.
    const Case cases[] = {
        {"Plain", "888888", "FFFFFF", "FFFFFF", "C"},
        {"[rgb 0000FF,,00FF00,R]OK", "0000FF", "FFFFFF", "00FF00", "R"},
        {"[rgb 12345,FFFF00]x", "888888", "FFFF00", "FFFFFF", "C"},
        {"[rgb 0000FF no close", "888888", "FFFFFF", "FFFFFF", "C"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a value left by the case before cannot pass for a default.
        copiedAttributes() = {};
        Design_CopyAttributes(QString::fromLatin1(c.value));
        const CopiedAttributes& b = copiedAttributes();
        // True even for a plain caption: the defaults count as copied attributes.
        EXPECT_TRUE(b.any()) << c.value;
        EXPECT_EQ(b.background, QLatin1String(c.back)) << c.value;
        EXPECT_EQ(b.caption, QLatin1String(c.caption)) << c.value;
        EXPECT_EQ(b.border, QLatin1String(c.border)) << c.value;
        EXPECT_EQ(b.justification, QLatin1String(c.align)) << c.value;
    }
    copiedAttributes() = {};
}

} // namespace
} // namespace qv::admin
