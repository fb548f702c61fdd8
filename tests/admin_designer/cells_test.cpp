/*
 * Checks the conversions beneath the designer's screen: colour codes, names and list indexes,
 * attribute codes, the tags inside captions, and the mapping between pixels, cells and row or
 * column labels. The functions are called directly with fixed inputs, with no window, and the
 * tests share no state. Much of the table data is malformed on purpose, because the fallback for
 * bad input is as much a part of the rules as the normal result.
 */
#include "admin/designer/cells.h"

#include <gtest/gtest.h>

namespace qv::admin {
namespace {

TEST(DesignerCells, ColourCodeCharactersGiveBackAndForeFromTheTable)
{
    struct Case { int code; quint32 fore, back; };
    // The high hexadecimal digit picks the back colour and the low one the fore colour. 0x24 is
    // digit 2, green, behind digit 4, red. The columns here are fore first, then back.
    const Case cases[] = {
        {0x24, 0xFF0000, 0x00FF00},   // back green, fore red
        {0x07, 0xFFFFFF, 0x000000},   // one digit: black back
        {0x78, 0x808080, 0xFFFFFF},   // white back, gray fore
        {0x4F, 0xC0C0C0, 0xFF0000},
        {0x70, 0x000000, 0xFFFFFF},
        {0x00, 0x000000, 0x000000},
    };
    for (const Case& c : cases) {
        const CellColours got = ScreenReco_Design_Label_Colours(c.code);
        EXPECT_EQ(got.fore, c.fore) << c.code;
        EXPECT_EQ(got.back, c.back) << c.code;
    }
}

TEST(DesignerCells, NamesIndexesAndCodesConvertAsTheListsNeed)
{
    // The code is the fore index plus 16 times the back index: white 7 and blue 1 give 23. In the
    // next case gray is back index 8, so 4 + 128.
    EXPECT_EQ(ScreenReco_Design_Color_GetCode(QStringLiteral("white"), QStringLiteral("blue")), 7 + 16);
    EXPECT_EQ(ScreenReco_Design_Color_GetCode(QStringLiteral("red"), QStringLiteral("gray")), 4 + 128);
    // "gray" is a back colour only; names compare exactly.
    EXPECT_EQ(ScreenReco_Design_Color_GetCode(QStringLiteral("gray"), QStringLiteral("Blue")), 0);
    // 24 is 1 * 16 + 8. The fore digit 8 reads as *HOST and the back digit 1 as blue; the flag
    // selects the fore part.
    EXPECT_EQ(ScreenReco_Design_Color_GetColorfromCode(24, true), QStringLiteral("*HOST"));
    EXPECT_EQ(ScreenReco_Design_Color_GetColorfromCode(24, false), QStringLiteral("blue"));
    // Back digit 9 lies outside the names and falls back to white.
    EXPECT_EQ(ScreenReco_Design_Color_GetColorfromCode(0x9F, false), QStringLiteral("white"));
    // The place in this array is the list index, so the loop proves that both directions agree for
    // all nine names.
    const char* names[] = {"black", "blue", "green", "turquoise", "red", "pink", "yellow", "white", "*HOST"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(ScreenReco_Design_Color_GetColorfromIndex(i), QString::fromLatin1(names[i]));
        EXPECT_EQ(ScreenReco_Design_Color_GetIndexfromColor(QString::fromLatin1(names[i])), i);
    }
    // The wrong case makes the name unknown, and unknown names give 7, white, rather than an
    // error.
    EXPECT_EQ(ScreenReco_Design_Color_GetIndexfromColor(QStringLiteral("Black")), 7);
}

TEST(DesignerCells, AttributeStorageCodesAndLayerBytes)
{
    EXPECT_EQ(ScreenReco_Design_Attribute_GetStorageCode(true, false, true, false, false), QStringLiteral("1010"));
    // The last flag wins over the four others, which are all set here too.
    EXPECT_EQ(ScreenReco_Design_Attribute_GetStorageCode(true, true, true, true, true), QStringLiteral("HOST"));
    struct Case { const char* code; int byte; };
    // The byte starts at 240. The four digits add 4, 8, 1 and 2 in that order, so "1000" is 244
    // and "1111" is 255. Only a 1 counts, so "x1x1" is 240 + 8 + 2 = 250, while a code that is not
    // four characters long stays at 240.
    const Case cases[] = {{"HOST", 240}, {"", 240}, {"1111", 255}, {"1000", 244}, {"0100", 248},
                          {"0010", 241}, {"0001", 242}, {"111", 240}, {"x1x1", 250}};
    for (const Case& c : cases)
        EXPECT_EQ(ScreenReco_Design_Attribute_GetLayerCode(QString::fromLatin1(c.code)), c.byte) << c.code;
}

TEST(DesignerCells, UnicodeTagsAreReplacedOrLeftAsTheRulesSay)
{
    struct Case { const char* in; QString out; };
    // Digits are read in groups of four: 00410042 gives A and B, while zz41 is dropped and 0042
    // still gives B. With only two digits the opening bracket is left and the rest of the tag
    // goes. Without a closing bracket the text stays whole.
    const Case cases[] = {
        {"A[uni 0041]B", QStringLiteral("AAB")},
        {"A[uni 41]B", QStringLiteral("A[B")},
        {"A[uni 0041B", QStringLiteral("A[uni 0041B")},
        {"[uni 00410042][uni 20AC]", QStringLiteral("AB") + QChar(0x20AC)},
        {"x[uni ]y", QStringLiteral("xy")},
        {"[uni zz410042]", QStringLiteral("B")},   // a group that is not hexadecimal is dropped
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenReco_Design_ParseUnicode(QString::fromLatin1(c.in)), c.out) << c.in;
}

TEST(DesignerCells, ColourTagHandsOverItsPartsOnlyWhenClosed)
{
    CaptionTag tag;
    EXPECT_EQ(ScreenReco_Design_Element_ParseCaption(QStringLiteral("[rgb FF0000,00FF00]OK"), &tag), QStringLiteral("OK"));
    EXPECT_TRUE(tag.found);
    EXPECT_EQ(tag.background, QStringLiteral("FF0000"));
    EXPECT_EQ(tag.caption, QStringLiteral("00FF00"));
    EXPECT_TRUE(tag.border.isEmpty());

    // A fresh tag, so the empty fields checked below show that an unclosed tag hands over nothing,
    // and that its text comes back unchanged.
    CaptionTag none;
    EXPECT_EQ(ScreenReco_Design_Element_ParseCaption(QStringLiteral("[rgb FF0000,00FF00OK"), &none),
              QStringLiteral("[rgb FF0000,00FF00OK"));
    EXPECT_FALSE(none.found);
    EXPECT_TRUE(none.background.isEmpty());

    CaptionTag parts;
    // An empty part between two commas keeps its place, so the border is still read from the third
    // position and the alignment from the fourth.
    ScreenReco_Design_Element_ParseCaption(QStringLiteral("[rgb 12345,,0000FF,L]x"), &parts);
    EXPECT_TRUE(parts.background.isEmpty());   // five digits are not a colour
    EXPECT_EQ(parts.border, QStringLiteral("0000FF"));
    EXPECT_EQ(parts.alignment, QStringLiteral("L"));
}

// The cell under a point: edges are exact borders, for the narrow and the wide cells of font sizes
// 8 and 48, and points off the grid come back to its edge cells.
TEST(DesignerCells, HitTestIsExactAtCellBorders)
{
    struct Size { int w, h; };
    for (const Size s : {Size{7, 13}, Size{38, 66}}) {
        const int cols = 80, count = 24 * 80;
        // First, second, middle and last columns, and likewise for the rows, so both ends of the
        // grid are covered along with ordinary cells.
        for (int c : {0, 1, 39, 79}) {
            for (int r : {0, 5, 23}) {
                const int x = c * s.w, y = r * s.h;
                EXPECT_EQ(Design_CellAt(x, y, s.w, s.h, cols, count), r * cols + c);
                // The last pixel inside the cell still belongs to it; one pixel left of or above
                // its corner belongs to the neighbour. The first column and row are left out of
                // that check, since a point outside the grid is pulled back in.
                EXPECT_EQ(Design_CellAt(x + s.w - 1, y + s.h - 1, s.w, s.h, cols, count), r * cols + c);
                if (c > 0)
                    EXPECT_EQ(Design_CellAt(x - 1, y, s.w, s.h, cols, count), r * cols + c - 1);
                if (r > 0)
                    EXPECT_EQ(Design_CellAt(x, y - 1, s.w, s.h, cols, count), (r - 1) * cols + c);
            }
        }
        EXPECT_EQ(Design_CellAt(-5, -5, s.w, s.h, cols, count), 0);
        // Right of a row stays in that row; below the grid is the last row.
        EXPECT_EQ(Design_CellAt(cols * s.w + 3, 2 * s.h, s.w, s.h, cols, count), 2 * cols + cols - 1);
        EXPECT_EQ(Design_CellAt(0, 30 * s.h, s.w, s.h, cols, count), 23 * cols);
    }
}

TEST(DesignerCells, KeysAndTagsOfCells)
{
    // Cell numbers count from 0 and labels from 1. With 20 columns, cell 20 is therefore the start
    // of the second row.
    EXPECT_EQ(Design_KeyOfCell(0, 20), QStringLiteral("Row 01 Col 001"));
    EXPECT_EQ(Design_KeyOfCell(20, 20), QStringLiteral("Row 02 Col 001"));
    EXPECT_EQ(Design_KeyOfCell(4 * 40 + 11, 40), QStringLiteral("Row 05 Col 012"));
    // Two digits for the row and three for the column, run together without a separator.
    EXPECT_EQ(Design_PositionTag(5, 12), QStringLiteral("05012"));
    // Halves go to the even neighbour: 2.5 falls to 2 while 3.5 rises to 4. Other values round to
    // the nearest as usual.
    EXPECT_EQ(Design_RoundEven(2.5), 2);
    EXPECT_EQ(Design_RoundEven(3.5), 4);
    EXPECT_EQ(Design_RoundEven(3.6), 4);
}

} // namespace
} // namespace qv::admin
