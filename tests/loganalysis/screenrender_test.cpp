/*
 * Checks how screen data from a handler log becomes plain text: colour names, runs of blanks,
 * control bytes and sections, and framed pictures of screens and menus. The tables feed short byte
 * strings to the decoding functions and compare the text. The screen tests also look at the image
 * string, which belongs to the caller and carries its content from one call to the next. The menu
 * tests check the title and options as well, since both can be changed in place.
 */
#include "common/loganalysis/screenrender.h"

#include <gtest/gtest.h>

using namespace qv::loganalysis;

namespace {

std::string decode(std::string_view data)
{
    std::string out;
    decodeScreenData(data, out);
    return out;
}

TEST(ColorName, NamesAreSixCharactersAndUnknownIsWhite)
{
    const struct { int n; const char* name; } cases[] = {
        {0, "Trans."}, {1, "Black "}, {2, "Blue  "}, {3, "Cyan  "}, {4, "Gray  "},
        {5, "Green "}, {6, "Red   "}, {7, "Yellow"}, {8, "White "}, {9, "White "}, {-1, "White "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorName(c.n), c.name) << c.n;
}

TEST(ExpandScreenBlanks, RunsBecomeBlanks)
{
    // Literals are split before a B because a hex escape would take the letter as another digit.
    // Where a count of 0 occurs, the length is given so that the string does not end at the NUL.
    const struct { std::string in, out; } cases[] = {
        {"A\xFE\x03" "B", "A   B"},
        {std::string("A\xFE\x00" "B", 4), "AB"},   // count 0 gives nothing
        {"\xFE\x01\xFE\x02", "   "},
        {"AB\xFE", "AB"},                          // a run byte with no count is dropped
        {"\xFB\xF9\xFA", "\xFB\xF9\xFA"},          // other control bytes are kept as they are
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandScreenBlanks(c.in), c.out) << c.in;
}

TEST(ScreenData, DecodesControlCodesSectionsAndRuns)
{
    // Inside a section bytes count in pairs, shown as U or as DB, and 252 closes the section only
    // where a new pair would begin. An odd byte left at the end still shows its first half: after
    // 253, "abc" gives DB for "ab" and D for "c".
    const struct { const char* why; std::string in, out; } cases[] = {
        {"blank run between letters", "A\xFE\x03" "B", "A   B"},
        {"blank run of zero", std::string("A\xFE\x00" "B", 4), "AB"},
        {"escape and three bytes dropped", "A\x1B[0mB", "AB"},
        {"escape cut short by the end", "A\x1B[", "A"},
        {"249 and 251 drop the next byte", "A\xF9xB\xFByC", "ABC"},
        {"252 outside a section is data", "A\xFC" "B", "A\xFC" "B"},
        {"U section: pairs shown as one U", "\xFA" "abcd\xFC" "Z", "UUZ"},
        // The 252 is the second byte of the odd pair, so it is data and the section goes on.
        {"252 after an odd byte is data", "\xFA" "abc\xFC" "Z", "UUU"},
        {"DB section: D and B", "\xFD" "wxyz\xFC" "E", "DBDBE"},
        {"252 inside a pair is data", "\xFA" "a\xFC\xFC" "Z", "UZ"},
        {"escape inside a section is data", "\xFD\x1B[\xFC", "DB"},
        {"254 inside a section is data", "\xFA\xFE\x05\xFC", "U"},
        {"249 inside a section still drops", "\xFD\xF9\x01" "ab\xFC", "DB"},
        {"251 inside a section is data", "\xFD\xFB" "a\xFC", "DB"},
        {"250 inside U is data", "\xFA\xFA" "b\xFC", "U"},
        {"253 inside DB is data", "\xFD\xFD" "b\xFC", "DB"},
        {"U inside DB, then back to DB", "\xFD" "ab\xFA" "cdef\xFC" "gh\xFC" "Z", "DBUUDBZ"},
        {"DB inside U still shows U", "\xFA" "ab\xFD" "cd\xFC" "ef\xFC" "Z", "UUUZ"},
        {"unclosed section runs to the end", "\xFD" "abc", "DBD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode(c.in), c.out) << c.why;
}

TEST(FormatScreen, WritesIntoImageAndFramesIt)
{
    std::string image(2 * 4, ' ');
    EXPECT_EQ(Logging_FormatScreen(image, "AB", 2, 4, 1, 1),
              "|----|\r\n"
              "|    |\r\n"
              "| AB |\r\n"
              "|----|");
    // Row and column count from zero, so the text starts at 1 * 4 + 1 = 5.
    EXPECT_EQ(image, "     AB ");
    // Data running past the end changes only what is inside the image.
    Logging_FormatScreen(image, "XYZW", 2, 4, 1, 2);
    // The start is 1 * 4 + 2 = 6, which leaves room for X and Y in the eight cells.
    EXPECT_EQ(image, "     AXY");
    // A start beyond the image writes nothing.
    Logging_FormatScreen(image, "Q", 2, 4, 2, 0);
    EXPECT_EQ(image, "     AXY");
    EXPECT_EQ(image.size(), 8u);
}

TEST(FormatScreen, DecodesBeforeWriting)
{
    // The dots show which cells were written: the run of two blanks overwrites them, and the last
    // two cells keep theirs.
    std::string image(1 * 6, '.');
    EXPECT_EQ(Logging_FormatScreen(image, "a\xFE\x02" "b", 1, 6, 0, 0), "|------|\r\n|a  b..|\r\n|------|");
}

TEST(FormatScreen, WithoutRowsReturnsDecodedTextAndKeepsImage)
{
    std::string image = "keep";
    EXPECT_EQ(Logging_FormatScreen(image, "x\xFE\x02y", 0, 80, 0, 0), "x  y");
    EXPECT_EQ(image, "keep");
}

TEST(FormatMenu, FramedBlockPadsTitleAndUnderline)
{
    std::string title = "MENU", options = "1. One,2. Two words";
    // The 25 rows do not pad the block, which has as many lines as the menu needs. The width of 8
    // cuts "2. Two words" to "2. Two w".
    EXPECT_EQ(Logging_FormatMenu(title, options, 25, 8),
              "|--------|\r\n"
              "|MENU    |\r\n"
              "|----    |\r\n"
              "|1. One  |\r\n"
              "|2. Two w|\r\n"
              "|--------|");
    EXPECT_EQ(title, "MENU    ");          // the caller's title is padded in place
    EXPECT_EQ(options, "1. One,2. Two words");
}

TEST(FormatMenu, LongTitleIsCutAndUnderlinedToTheWidth)
{
    std::string title = "A VERY LONG TITLE", options;
    EXPECT_EQ(Logging_FormatMenu(title, options, 3, 6),
              "|------|\r\n"
              "|A VERY|\r\n"
              "|------|\r\n"
              "|------|");
    EXPECT_EQ(title, "A VERY");
}

TEST(FormatMenu, PlainBlockWithoutRows)
{
    std::string title = "PICK", options = "a,b";
    EXPECT_EQ(Logging_FormatMenu(title, options, 0, 80), "\r\nPICK\r\n----\r\na\r\nb\r\n\r\n");
    // Without rows the commas in the caller's options are replaced by CR LF in place, while the
    // title is not padded.
    EXPECT_EQ(options, "a\r\nb");
    EXPECT_EQ(title, "PICK");
}

}  // namespace
