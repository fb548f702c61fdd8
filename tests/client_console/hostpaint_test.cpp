// Host screen runs: order bytes, fills, colours, wide and double-byte runs, the bottom-right cell.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "console_fixture.h"
#include "hostpaint.h"

namespace {

// A run from a literal that may hold NUL bytes.
template <std::size_t N>
std::string S(const char (&s)[N]) {
    return std::string(s, N - 1);
}

void paint(const std::string& run) {
    paint_host_text(console(), reinterpret_cast<const uint8_t*>(run.data()), run.size());
}

struct PaintCase {
    const char* name;
    std::string run;
    std::string row0;           // UTF-8 text of row 0, trailing blanks cut
    std::string attrs;          // per cell: N normal, R reverse, or a hex digit pair's place 'C'
    int cur_col;
};

TEST_F(ConsoleTest, PainterOrderBytes) {
    const PaintCase cases[] = {
        {"plain text", "ABC", "ABC", "NNN", 3},
        {"reverse and normal", "A\x1b[7mBC\x1b[0mD", "ABCD", "NRRN", 4},
        {"lone escape dropped", "A\x1bxB", "AxB", "NNN", 3},
        {"escape at the end", "AB\x1b", "AB", "NN", 2},
        {"input field underscores", S("\xF9\x08  \xFE\x03\xF9\x00 X"), "_____ X",
         "NNNNNNN", 7},
        {"fill of zero", S("a\xFE\x00z"), "az", "NN", 2},
        {"blank fill", "a\xFE\x04z", "a    z", "NNNNNN", 6},
        {"colour pair", "\xFB\x1EHi", "Hi", "CC", 2},
        {"wide run", S("\xFA\x00\x41\x00\x42\xFCZ"), "UUZ", "NNN", 3},
        {"double-byte run", "\xFD\x81\x40\xFCZ", "DBZ", "NNN", 3},
        {"wide run without its end", S("Q\xFA\x00\x41\x00\x42"), "QUU", "NNN", 3},
        {"empty wide run", "Q\xFA\xFCZ", "QZ", "NN", 2},
        {"0xFC outside a run is a character", "\xFC", "ⁿ", "N", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        console() = Console();
        paint(c.run);
        EXPECT_EQ(trow(0, 0), c.row0);
        for (std::size_t i = 0; i < c.attrs.size(); ++i) {
            const uint16_t a = console().page(0).at(0, static_cast<int>(i)).attr;
            const uint16_t want = c.attrs[i] == 'R' ? 0xF0 : c.attrs[i] == 'C' ? 0x96 : 0x0F;
            EXPECT_EQ(a, want) << "cell " << i;
        }
        int r, col;
        console().get_cursor(&r, &col);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(col, c.cur_col);
    }
}

TEST_F(ConsoleTest, PainterAttributeLastsOnlyToTheEndOfTheRun) {
    paint("\x1b[7mA");
    paint("\xFB\x1E" "B");
    paint("C");
    EXPECT_EQ(trow(0, 0), "ABC");
    EXPECT_EQ(console().page(0).at(0, 0).attr, 0xF0);
    EXPECT_EQ(console().page(0).at(0, 1).attr, 0x96);
    EXPECT_EQ(console().page(0).at(0, 2).attr, 0x0F);
}

TEST_F(ConsoleTest, PainterFieldFlagsLastOnlyToTheEndOfTheRun) {
    paint(S("\xF9\x08  "));
    paint("  ");
    EXPECT_EQ(trow(0, 0), "__");
}

TEST_F(ConsoleTest, RunEndingInTheBottomRightCellDoesNotScroll) {
    Console& con = console();
    con.write_at(0, 0, 3, "top", ATTR_NORMAL);
    con.set_cursor(24, 77);
    paint("XYZ");
    EXPECT_EQ(trow(0, 0), "top");
    EXPECT_EQ(row(0, 24).substr(77), "XYZ");
    int r, c;
    con.get_cursor(&r, &c);
    EXPECT_EQ(r, 24);
    EXPECT_EQ(c, 77);
    // One cell short of the end the cursor follows the text.
    con.set_cursor(24, 76);
    paint("ab");
    con.get_cursor(&r, &c);
    EXPECT_EQ(c, 78);
    EXPECT_EQ(trow(0, 0), "top");
    // A wide run up to the last cell keeps the cursor too.
    con.set_cursor(24, 78);
    paint(S("\xFA\x00\x41\x00\x42\xFC"));
    con.get_cursor(&r, &c);
    EXPECT_EQ(c, 78);
    EXPECT_EQ(trow(0, 0), "top");
}

// The armed text watch (a script waiting for host text) learns that a run showed its text; text
// after the run's NUL is not shown, and an unarmed watch is not set.
TEST_F(ConsoleTest, PainterTellsAWaitingScriptItsText) {
    const struct {
        const char* name;
        bool armed;
        const char* wanted;
        std::string run;
        bool seen;
    } cases[] = {
        {"text in the run", true, "READY", "\x1b[7mREADY\x1b[0m>", true},
        {"text split by an order", true, "READY", "REA\x1b[7mDY", false},
        {"text behind a NUL", true, "READY", S("OK\0READY"), false},
        {"another text", true, "READY", "BUSY", false},
        {"watch not armed (script not waiting)", false, "READY", "READY", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client_state_reset();
        g_console.watch_armed = c.armed ? 1 : 0;
        std::snprintf(g_console.watch_text, sizeof g_console.watch_text, "%s", c.wanted);
        paint_host_text(reinterpret_cast<const uint8_t*>(c.run.data()), c.run.size());
        EXPECT_EQ(g_console.watch_seen, c.seen ? 1 : 0);
    }
    EXPECT_NE(trow(0, 0).find("READY"), std::string::npos);    // and the run was painted
}

TEST_F(ConsoleTest, FullScreenPayloadFromFixture) {
    // A whole 25 x 80 host screen: a reversed title, coloured labels and input fields.
    std::ifstream in(QV_FIXTURES_DIR "/client_console/screen_25x80.bin", std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::string run((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    paint(run);
    EXPECT_EQ(trow(0, 0), "  INVENTORY INQUIRY");
    EXPECT_EQ(console().page(0).at(0, 2).attr, 0xF0);
    EXPECT_EQ(row(0, 2).substr(0, 11), "Item:      ");
    EXPECT_EQ(row(0, 2).substr(11, 10), "__________");
    EXPECT_EQ(console().page(0).at(2, 0).attr, 0x96);
    EXPECT_EQ(trow(0, 24), "F3=Exit");
    int r, c;
    console().get_cursor(&r, &c);
    EXPECT_EQ(r, 24);       // the run filled the last cell: the cursor stayed at the last write
    EXPECT_EQ(trow(0, 0).size(), 19u);
}

}  // namespace
