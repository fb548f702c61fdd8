// The display pages: attributes, writers, teletype printing, scrolling and windows.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "console_fixture.h"

namespace {

// Checks the console's page model by writing through its methods and reading back characters, cell
// attributes and cursor. Each test starts with the fixture's fresh 25 by 80 console. Callers pass
// attribute codes, while cells hold a colour byte with the background in the high four bits and
// the foreground in the low four. The writers differ in whether they move the cursor and whether
// they scroll at the last cell, so many tests check both the text and the cursor. Later tests set
// con.context, which supplies the session state that the indicator and the locale map depend on.
struct AttrCase {
    uint16_t code;
    uint16_t cell;
};

TEST_F(ConsoleTest, AttributeCodesMapThroughTheColourTable) {
    // 0x0070 and 0xFB70 end in the same byte 0xF0 by different routes, one as reverse video and
    // one as a colour pair; the difference shows once colour is switched off.
    const AttrCase cases[] = {
        {0x0007, 0x0F},   // normal: white entry's foreground on black entry's background
        {0x1B07, 0x0F},
        {0x0070, 0xF0},   // reverse video: black on white
        {0x1B70, 0xF0},
        {0xFB1E, 0x96},   // foreground of code 14 (6) on background of code 1 (0x90)
        {0xFB07, 0x0F},
        {0xFB70, 0xF0},   // a colour pair, not reverse video
        {0xFB9C, 0x14},   // lt_red (4) on lt_blue (0x10)
        {0xFB88, 0xFF},   // gray on gray
        {0x1234, 0x0F},   // anything else is normal
    };
    for (const auto& c : cases)
        EXPECT_EQ(console().cell_attr(c.code), c.cell) << std::hex << c.code;
}

TEST_F(ConsoleTest, ColourTableChangesAndColourOff) {
    Console& con = console();
    // The first argument selects the foreground (0) or background (1) column and the second the
    // entry. The result is 1 only if the table changed, so a repeat and a bad index both give 0.
    EXPECT_EQ(con.set_colour(0, 1, 12), 1);     // blue's foreground becomes red
    EXPECT_EQ(con.set_colour(0, 1, 12), 0);     // unchanged
    EXPECT_EQ(con.set_colour(1, 16, 0x10), 0);  // no such entry
    EXPECT_EQ(con.set_colour(1, -1, 0x10), 0);
    // Foreground entry 1 is now 12 and background entry 0 is still 0, hence 0x0C.
    EXPECT_EQ(con.cell_attr(0xFB01), 0x0C);
    con.set_colour_enabled(false);
    EXPECT_EQ(con.cell_attr(0xFB1E), 0x0F);     // colour pairs draw normal
    EXPECT_EQ(con.cell_attr(0x70), 0xF0);       // reverse video stays
}

TEST_F(ConsoleTest, WriteAtWrapsAndKeepsTheCursor) {
    Console& con = console();
    con.set_cursor(5, 5);
    // Ten letters fill columns 70 to 79 of row 3, so BC lands at the start of row 4 with the same
    // attribute.
    const std::string text = std::string(10, 'a') + "BC";
    con.write_at(3, 70, text.size(), text.c_str(), ATTR_REVERSE);
    EXPECT_EQ(row(0, 3).substr(70), std::string(10, 'a'));
    EXPECT_EQ(row(0, 4).substr(0, 3), "BC ");
    EXPECT_EQ(con.page(0).at(4, 1).attr, 0xF0);
    int r, c;
    con.get_cursor(&r, &c);
    EXPECT_EQ(r, 5);
    EXPECT_EQ(c, 5);
    // The plain forms stop at the end of the string, whatever length is given.
    con.write_at(6, 0, 50, "xy", ATTR_NORMAL);
    EXPECT_EQ(trow(0, 6), "xy");
}

TEST_F(ConsoleTest, TextsOf8192BytesOrMoreAreNotDrawn) {
    Console& con = console();
    // At the limit of 8192 the text is refused as a whole and not cut, so the page stays blank.
    const std::string big(8192, 'z');
    con.write_at(0, 0, big.size(), big.c_str(), ATTR_NORMAL);
    EXPECT_EQ(trow(0, 0), "");
    const std::string fits(8191, 'z');
    con.write_at(0, 0, fits.size(), fits.c_str(), ATTR_NORMAL);
    // The page has 2000 cells, so this text is far too long, yet write_at does not scroll.
    // Scrolling would have left 31 letters on the last row (8191 = 102 * 80 + 31), not a full one.
    EXPECT_EQ(trow(0, 24), std::string(80, 'z'));   // cut at the end of the page
}

TEST_F(ConsoleTest, WriteMoveLeavesTheCursorAfterTheTextAndScrollsPastTheLastCell) {
    Console& con = console();
    // Two letters fit in columns 78 and 79; the other two wrap, which leaves the cursor at row 3,
    // column 2.
    con.write_move(2, 78, 4, "abcd", ATTR_NORMAL);
    int r, c;
    con.get_cursor(&r, &c);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(c, 2);
    con.write_at(0, 0, 3, "top", ATTR_NORMAL);
    // The page scrolls as soon as the last cell is filled, without waiting for another character,
    // so EN ends on row 23 and the cursor is at the start of an empty row 24.
    con.write_move(24, 78, 2, "EN", ATTR_NORMAL);   // fills the bottom-right cell
    EXPECT_EQ(trow(0, 0), "");                      // the page moved up one row
    EXPECT_EQ(row(0, 23).substr(78), "EN");
    con.get_cursor(&r, &c);
    EXPECT_EQ(r, 24);
    EXPECT_EQ(c, 0);
}

TEST_F(ConsoleTest, DoubleByteAndWideForms) {
    Console& con = console();
    // Lengths count bytes and the data may contain zero bytes, so the length ends the text. Each
    // two-byte character is drawn as the letters DB, taking two cells.
    con.write_dbcs_at(0, 0, 4, "\x81\x40\x82\x00", ATTR_NORMAL);
    // Six bytes are three wide characters. Each is drawn as one U, even the one for a plain A, so
    // the cursor stops at column 3.
    con.write_wide_move(1, 0, 6, "\x00\x41\x00\x42\x30\x42", ATTR_NORMAL);
    EXPECT_EQ(trow(0, 0), "DBDB");
    EXPECT_EQ(trow(0, 1), "UUU");
    int r, c;
    con.get_cursor(&r, &c);
    EXPECT_EQ(c, 3);
}

struct TtyCase {
    const char* name;
    const char* text;
    const char* row0;
    int cur_col;
    const char* reverse;    // 'R' where the cell is reverse video
};

TEST_F(ConsoleTest, TtyPrintEscapes) {
    // Backspace moves the cursor without erasing, and the next character overwrites: ab, back, X
    // gives aX. For an unknown sequence just the escape byte is dropped and the remainder is
    // printed, so [5m shows up.
    const TtyCase cases[] = {
        {"plain", "hello", "hello", 5, "....."},
        {"backspace", "ab\bX", "aX", 2, ".."},
        {"reverse and back", "a\x1b[7mbc\x1b[0md", "abcd", 4, ".RR."},
        {"unknown escape dropped", "a\x1b[5mb", "a[5mb", 5, "....."},
        {"escape at the end", "ab\x1b", "ab", 2, ".."},
        {"backspace at column 0", "\bq", "q", 1, "."},
        {"backspace from column 1", "a\bX", "X", 1, "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the cursor back at the top left and removes the text and reverse video of the case
        // before.
        console() = Console();
        console().tty_print(c.text);
        EXPECT_EQ(trow(0, 0), c.row0);
        int r, col;
        console().get_cursor(&r, &col);
        EXPECT_EQ(col, c.cur_col);
        for (std::size_t i = 0; i < std::strlen(c.reverse); ++i)
            EXPECT_EQ(console().page(0).at(0, static_cast<int>(i)).attr == 0xF0, c.reverse[i] == 'R')
                << i;
    }
}

TEST_F(ConsoleTest, LineFeedMovesDownAndScrollsOnTheLastRow) {
    Console& con = console();
    // A line feed also returns to column 0: trow strips blanks at the end only, so an indented
    // "two" would not match.
    con.tty_print("one\ntwo");
    EXPECT_EQ(trow(0, 0), "one");
    EXPECT_EQ(trow(0, 1), "two");
    // From the last row the line feed scrolls the page, which pushes "one" off the top.
    con.set_cursor(24, 0);
    con.tty_print("last\nnext");
    EXPECT_EQ(trow(0, 0), "two");       // everything moved up one row
    EXPECT_EQ(trow(0, 23), "last");
    EXPECT_EQ(trow(0, 24), "next");
}

TEST_F(ConsoleTest, ScrollUpMovesOnlyTheRectangle) {
    Console& con = console();
    for (int r = 0; r < 5; ++r) {
        const std::string s = std::string(1, static_cast<char>('0' + r)) + "xxxx";
        con.write_at(r, 0, s.size(), s.c_str(), ATTR_NORMAL);
    }
    con.scroll_up(1, 1, 3, 2, 1);       // rows 2..3, columns 1..2 move up one row
    EXPECT_EQ(trow(0, 0), "0xxxx");
    EXPECT_EQ(trow(0, 1), "1xxxx");     // row 2's cells came up, same letters
    // Row 3 is the last row of the rectangle, so its columns 1 and 2 are blanked while the cells
    // on both sides stay.
    EXPECT_EQ(row(0, 3).substr(0, 5), "3  xx");
    EXPECT_EQ(trow(0, 4), "4xxxx");
    // The first round moved equal letters over equal letters; distinct ones show that row 2 really
    // came up.
    con.write_at(1, 1, 2, "AB", ATTR_NORMAL);
    con.write_at(2, 1, 2, "CD", ATTR_NORMAL);
    con.scroll_up(1, 1, 2, 2, 1);
    EXPECT_EQ(row(0, 1).substr(0, 4), "1CDx");
    con.scroll_up(0, 0, 4, 79, 0);      // 0 lines: the whole rectangle blanks
    for (int r = 0; r < 5; ++r) EXPECT_EQ(trow(0, r), "");
}

TEST_F(ConsoleTest, WindowDrawsAFrameOnItsPageAndCloseRestoresTheScreen) {
    Console& con = console();
    con.write_at(0, 0, 9, "main menu", ATTR_NORMAL);
    con.set_cursor(4, 7);
    con.cursor_show(true);
    WindowSave saved;
    con.window_open(1, &saved);
    EXPECT_EQ(con.current_page(), 1);
    EXPECT_FALSE(con.cursor_shown());
    EXPECT_EQ(row(1, 0), "┌" + [] { std::string s; for (int i = 0; i < 78; ++i) s += "─"; return s; }() + "┐");
    // The frame character takes three bytes in UTF-8, so three bytes are one cell.
    EXPECT_EQ(row(1, 10).substr(0, 3), "│");
    EXPECT_EQ(con.page(1).at(23, 0).ch, 0x2514);      // bottom-left on the row above the status
    EXPECT_EQ(con.page(1).at(23, 79).ch, 0x2518);
    for (int c = 0; c < 80; ++c) EXPECT_EQ(con.page(1).at(24, c).attr, 0xF0);
    con.text_at(2, 3, "inside", ATTR_NORMAL);
    // Clears the inside and keeps the frame, as the two side lines in the next check show.
    con.window_clear();
    EXPECT_EQ(row(1, 3), "│" + std::string(78, ' ') + "│");
    // The window was drawn on page 1, so page 0 still has its text; closing brings back the page,
    // the cursor position and the cursor's visibility.
    con.window_close(&saved);
    EXPECT_EQ(con.current_page(), 0);
    EXPECT_EQ(trow(0, 0), "main menu");
    int r, c;
    con.get_cursor(&r, &c);
    EXPECT_EQ(r, 4);
    EXPECT_EQ(c, 7);
    EXPECT_TRUE(con.cursor_shown());
}

TEST_F(ConsoleTest, TitleAndStatusAreCentred) {
    Console& con = console();
    con.title_line(1, "[ Diagnostics ]", ATTR_NORMAL);      // 15 characters: (79 - 15 + 1) / 2
    EXPECT_EQ(row(0, 1).substr(32, 15), "[ Diagnostics ]");
    EXPECT_EQ(row(0, 1)[31], ' ');
    con.status_line("Press any key", ATTR_REVERSE);
    // 13 characters start at (79 - 13 + 1) / 2 = 33, rounded down.
    EXPECT_EQ(row(0, 24).substr(33, 13), "Press any key");
    // Column 0 lies outside the text, so the whole status row takes the attribute and not just the
    // words.
    EXPECT_EQ(con.page(0).at(24, 0).attr, 0xF0);
    int r, c;
    con.get_cursor(&r, &c);
    EXPECT_NE(r, 24);       // the status line never moves the cursor
}

TEST_F(ConsoleTest, DualSessionIndicatorAfterTextCalls) {
    Console& con = console();
    ConsoleContext ctx;
    // The callback reads ctx by reference on each call, so changing ctx below takes effect at the
    // next draw.
    con.context = [&] { return ctx; };
    con.text_at(0, 0, "x", ATTR_NORMAL);
    EXPECT_EQ(con.page(0).at(24, 79).ch, ' ');
    ctx.session_connected = ctx.dual_sessions = ctx.session_indicator = true;
    ctx.session_number = 2;
    // The digit in the bottom-right cell is a side effect of an ordinary text call elsewhere on
    // the page.
    con.text_at(0, 0, "x", ATTR_NORMAL);
    EXPECT_EQ(con.page(0).at(24, 79).ch, '2');
    EXPECT_EQ(con.page(0).at(24, 79).attr, 0xF0);
    con.status_clear(ATTR_NORMAL);
    con.tty_print("y");
    EXPECT_EQ(con.page(0).at(24, 79).ch, '2');
}

TEST_F(ConsoleTest, LocaleMapAppliesOnlyToSessionPages) {
    const auto dir = std::filesystem::temp_directory_path() / "kvr_locale_test";
    std::filesystem::create_directories(dir);
    const auto file = (dir / "locale.ini").string();
    // Lines map a hex byte to a hex character code, so 41 (A) becomes 0x0416; the malformed line
    // does not stop the load. The temporary stream closes at the end of this statement, so the
    // file is complete before it is read.
    std::ofstream(file) << "41 = 0416\n" << "junk line\n" << "0=0042\n" << "42=\n";
    Console& con = console();
    con.load_locale(file.c_str());
    ASSERT_TRUE(con.locale_on());
    ConsoleContext ctx;
    con.context = [&] { return ctx; };
    con.write_at(0, 0, 2, "AB", ATTR_NORMAL);
    EXPECT_EQ(con.page(0).at(0, 0).ch, 'A');            // no session: 8-bit
    ctx.session_connected = true;
    con.write_at(0, 0, 2, "AB", ATTR_NORMAL);
    EXPECT_EQ(con.page(0).at(0, 0).ch, 0x0416);
    EXPECT_EQ(con.page(0).at(0, 1).ch, 'B');            // "42=" set nothing
    con.select_page(1);
    con.write_at(0, 0, 1, "A", ATTR_NORMAL);
    EXPECT_EQ(con.page(1).at(0, 0).ch, 'A');            // dialogs stay 8-bit
    std::filesystem::remove_all(dir);
}

TEST_F(ConsoleTest, CodePage437LineCharactersBecomeBoxDrawing) {
    Console& con = console();
    con.write_at(0, 0, 4, "\xC4\xB3\xDA\xD9", ATTR_NORMAL);
    // Four box characters of three bytes each make the 12 bytes compared.
    EXPECT_EQ(row(0, 0).substr(0, 12), "─│┌┘");
    EXPECT_EQ(unicode_to_cp437(0x2500), 0xC4);
    EXPECT_EQ(unicode_to_cp437(0x00E9), 0x82);
    // A character that the code page does not have gives 0.
    EXPECT_EQ(unicode_to_cp437(0x4E00), 0);
}

TEST_F(ConsoleTest, ReadCharReportsReverseOrNormal) {
    Console& con = console();
    con.write_at(0, 79, 1, "*", ATTR_REVERSE);
    con.set_cursor(0, 79);
    uint16_t attr = 0;
    EXPECT_EQ(con.read_char(&attr), '*');
    // Reading returns the attribute code that callers use, not the cell's colour byte 0xF0.
    EXPECT_EQ(attr, ATTR_REVERSE);
    // Writes at the cursor and leaves it there; otherwise the next read would not find the k.
    con.put_char('k', ATTR_NORMAL);
    EXPECT_EQ(con.read_char(&attr), 'k');
    EXPECT_EQ(attr, ATTR_NORMAL);
}

}  // namespace
