// The terminal renderer: what reaches a pseudo-terminal when a page is shown.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>

#include <curses.h>

#include "console_fixture.h"
#include "console_term.h"

namespace {

// Console numbers carry blue in bit 0 and red in bit 2, curses the other way round, so 1 becomes
// 4, 6 becomes 3 and green stays 2. The bright half keeps its offset of 8: console 9 is 8 + 1 and
// becomes 8 + 4.
TEST(TermColours, ConsoleColoursToTerminalColours) {
    const struct {
        int console, curses;
    } cases[] = {
        {0, COLOR_BLACK},      {1, COLOR_BLUE},    {2, COLOR_GREEN},       {4, COLOR_RED},
        {6, COLOR_YELLOW},     {7, COLOR_WHITE},   {9, COLOR_BLUE + 8},    {12, COLOR_RED + 8},
        {14, COLOR_YELLOW + 8}, {15, COLOR_WHITE + 8}, {3, COLOR_CYAN},     {5, COLOR_MAGENTA},
    };
    for (const auto& c : cases) EXPECT_EQ(console_to_curses_colour(c.console), c.curses) << c.console;
}

// Collects what the renderer wrote, until the line has been quiet for quiet_ms. The wait starts
// afresh after each chunk, so a long output is read whole. The bytes are consumed: each later
// search sees only what was sent since the previous drain.
std::string drain(int fd, int quiet_ms = 200) {
    std::string out;
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, quiet_ms) > 0) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // poll also returns above zero for a hang-up or an error, so without this exit a closed
        // line would keep the loop spinning.
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

TEST_F(ConsoleTest, RendererDrawsTheActivePageOnAPseudoTerminal) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // The slave can be opened only after grantpt and unlockpt. O_NOCTTY keeps the pseudo-terminal
    // from becoming the test's controlling terminal.
    const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    // Each stream gets its own duplicate, because fclose closes the descriptor under it; slave
    // itself stays open until the end.
    std::FILE* out = fdopen(dup(slave), "w");
    std::FILE* in = fdopen(dup(slave), "r");
    ::setenv("LINES", "25", 1);
    ::setenv("COLUMNS", "80", 1);
    TermScreen term;
    ASSERT_TRUE(term.start(out, in, "xterm-256color"));
    std::string shown = drain(master);
    EXPECT_NE(shown.find("\x1b[>4;2m"), std::string::npos);     // extended keys asked for

    Console& con = console();
    con.write_at(0, 0, 9, "main page", ATTR_NORMAL);
    WindowSave saved;
    con.window_open(1, &saved);
    con.title_line(0, "[ Keyboard Test ]", ATTR_NORMAL);
    con.status_line("Press ESC Twice-End", ATTR_REVERSE);
    term.render(con);
    shown = drain(master);
    EXPECT_NE(shown.find("[ Keyboard Test ]"), std::string::npos);
    EXPECT_NE(shown.find("Press ESC Twice-End"), std::string::npos);
    EXPECT_EQ(shown.find("main page"), std::string::npos);      // only the active page shows
    // The frame is checked as line-drawing characters only when the renderer says it sends UTF-8.
    if (term.utf8()) {
        EXPECT_NE(shown.find("┌"), std::string::npos);
        EXPECT_NE(shown.find("│"), std::string::npos);
    }

    // Nothing writes "main page" again, so finding it in the next output proves that the first
    // page's contents outlived the window.
    con.window_close(&saved);
    term.render(con);
    shown = drain(master);
    EXPECT_NE(shown.find("main page"), std::string::npos);
    // stop() still sends bytes through out, so it has to come before the fclose calls.
    term.stop();
    EXPECT_NE(drain(master).find("\x1b[>4m"), std::string::npos);   // given back at the end
    std::fclose(out);
    std::fclose(in);
    ::close(slave);
    ::close(master);
}

// ---- terminals smaller than the page ----

TEST(TermView, StatusRowPinnedAndTheHighestViewThatShowsTheCursor) {
    // With the status row pinned, a terminal of 20 rows has 19 left for the page. A cursor on row
    // 21 then needs top 21 - 18 = 3; a cursor in column 70 of 60 columns needs left 70 - 59 = 11.
    // A hidden cursor moves nothing.
    const struct {
        const char* name;
        int term_rows, term_cols, cur_row, cur_col;
        bool shown;
        TermView want;
    } cases[] = {
        {"large enough: everything", 25, 80, 20, 70, true, {0, 0, false}},
        {"one row short, cursor near the top", 24, 80, 3, 4, true, {0, 0, true}},
        {"one row short, cursor on row 23", 24, 80, 23, 0, true, {1, 0, true}},
        {"cursor on the status row: the page's top", 24, 80, 24, 0, true, {0, 0, true}},
        {"cursor back on row 3: the title row again", 24, 80, 3, 0, true, {0, 0, true}},
        {"cursor in the middle of a low terminal", 20, 80, 10, 0, true, {0, 0, true}},
        {"below the view: just enough", 20, 80, 21, 0, true, {3, 0, true}},
        {"hidden cursor low on the page: the top", 20, 80, 21, 70, false, {0, 0, true}},
        {"narrow: cursor's column", 25, 60, 5, 70, true, {0, 11, false}},
        {"narrow: back to the left", 25, 60, 5, 2, true, {0, 0, false}},
        {"narrow and low", 20, 60, 23, 79, true, {5, 20, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TermView v = view_follow(25, 80, c.term_rows, c.term_cols, c.cur_row, c.cur_col, c.shown);
        EXPECT_EQ(v.top, c.want.top);
        EXPECT_EQ(v.left, c.want.left);
        EXPECT_EQ(v.pinned, c.want.pinned);
    }
    // With top 3 on 20 rows, terminal rows 0 to 18 show page rows 3 to 21, and the last one skips
    // to page row 24. A terminal row past the end of the page gives -1.
    const TermView v{3, 0, true};
    EXPECT_EQ(view_page_row(v, 0, 25, 20), 3);
    EXPECT_EQ(view_page_row(v, 18, 25, 20), 21);
    EXPECT_EQ(view_page_row(v, 19, 25, 20), 24);        // the status row
    EXPECT_EQ(view_page_row(TermView{}, 30, 25, 40), -1);
}

// A pseudo-terminal of a given size with a renderer on it.
class SmallTerminal : public ConsoleTest {
protected:
    // Returns void because the ASSERT macros need that. Every call has to be matched by close_pty
    // before the next one, since the members hold a single terminal.
    void open_pty(int rows, int cols, const char* term_type = "xterm-256color") {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        // The size must be set before start(), which has no LINES or COLUMNS to go by here.
        resize(rows, cols);
        out_ = fdopen(dup(slave_), "w");
        in_ = fdopen(dup(slave_), "r");
        ::unsetenv("LINES");                // the size comes from the terminal itself
        ::unsetenv("COLUMNS");
        ASSERT_TRUE(term_.start(out_, in_, term_type)) << term_type;
        // Throws away the start-up bytes, so that render_output later returns those of its own
        // render only.
        drain(master_, 20);
    }
    // Changes just the kernel's record of the size. No process has this pseudo-terminal as its
    // controlling terminal, so no SIGWINCH comes with it.
    void resize(int rows, int cols) {
        struct winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        ASSERT_EQ(::ioctl(slave_, TIOCSWINSZ, &ws), 0);
    }
    // Reading the master after each render also keeps the terminal's buffer from filling up, which
    // would block the renderer's writes.
    void render() {
        term_.render(console());
        drain(master_, 20);
    }
    // What the terminal received for the render.
    std::string render_output() {
        term_.render(console());
        return drain(master_, 20);
    }
    // Asks the renderer for its own account of a row instead of parsing the bytes. Leading blanks
    // stay, so offsets in the result are still columns as long as the text before them is ASCII.
    std::string shown(int r) { return trimmed(term_.shown_row(r)); }
    // May run twice, as when a test closes the terminal itself and TearDown follows: the null
    // streams and -1 descriptors make the second pass skip the closing. stop() goes first because
    // it writes to out_.
    void close_pty() {
        term_.stop();
        if (out_) std::fclose(out_);
        if (in_) std::fclose(in_);
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
        out_ = in_ = nullptr;
        slave_ = master_ = -1;
    }
    // The renderer is stopped before the base fixture takes down its own part.
    void TearDown() override {
        close_pty();
        ConsoleTest::TearDown();
    }
    // The Config Device dialog's first field, on a 25 x 80 page.
    void config_device_page() {
        Console& con = console();
        WindowSave saved;
        con.window_open(1, &saved);
        con.title_line(0, "[ Config Device ]", ATTR_NORMAL);
        // text_at takes the column first and then the row, while set_cursor and write_at take the
        // row first.
        con.text_at(2, 2, "Server IP:", ATTR_NORMAL);
        con.text_at(2, 3, "10.0.0.5_______", ATTR_NORMAL);
        con.status_line("1 of 6", ATTR_REVERSE);
        con.set_cursor(3, 10);
        con.cursor_show(true);
    }
    TermScreen term_;
    int master_ = -1, slave_ = -1;
    std::FILE* out_ = nullptr;
    std::FILE* in_ = nullptr;
};

// The 25-row page loses one row here. With the cursor near the top that is page row 23, the bottom
// frame, because the status row is pinned to the last line.
TEST_F(SmallTerminal, EightyByTwentyFourKeepsTheStatusLineAndTheCursor) {
    open_pty(24, 80);
    ASSERT_EQ(term_.lines(), 24);
    config_device_page();
    render();
    EXPECT_NE(shown(0).find("[ Config Device ]"), std::string::npos);
    EXPECT_EQ(shown(3), "│ 10.0.0.5_______                                                              │");
    // The six characters are centred: (80 - 6) / 2 = 37. find counts bytes, which equal columns
    // here because no frame characters stand before the text.
    EXPECT_EQ(shown(23).find("1 of 6"), 37u) << shown(23);     // the page's row 24
    int r, c;
    term_.shown_cursor(&r, &c);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(c, 10);

    // A host screen with its cursor on row 23: the view moves down one row, the status stays.
    Console& con = console();
    con.select_page(0);
    con.clear_screen();
    for (int row = 0; row < 25; ++row) {
        const std::string text = "line " + std::to_string(row);
        con.write_at(row, 0, text.size(), text.c_str(), ATTR_NORMAL);
    }
    // Page row 23 has to fit into the 23 rows above the status, so top becomes 1 and the cursor
    // appears on terminal row 22.
    con.set_cursor(23, 5);
    con.cursor_show(true);
    render();
    EXPECT_EQ(shown(0), "line 1");
    EXPECT_EQ(shown(22), "line 23");
    EXPECT_EQ(shown(23), "line 24");
    term_.shown_cursor(&r, &c);
    EXPECT_EQ(r, 22);
    EXPECT_EQ(c, 5);

    // The cursor back in the host's field on row 3: the host's title row shows again.
    con.set_cursor(3, 11);
    render();
    EXPECT_EQ(shown(0), "line 0");
    EXPECT_EQ(shown(3), "line 3");
    EXPECT_EQ(shown(23), "line 24");
    term_.shown_cursor(&r, &c);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(c, 11);
}

TEST_F(SmallTerminal, SixtyByTwentyShowsTheCursorsRowAndColumns) {
    open_pty(20, 60);
    Console& con = console();
    con.write_at(0, 0, 9, "Inventory", ATTR_NORMAL);
    con.write_at(15, 64, 10, "Qty: _____", ATTR_NORMAL);
    con.write_at(24, 0, 7, "F3=Exit", ATTR_NORMAL);
    // Column 69 must be the last of 60, so left is 69 - 59 = 10. The text from column 64 then
    // starts at terminal column 54, and only its first six characters fit.
    con.set_cursor(15, 69);
    con.cursor_show(true);
    render();
    EXPECT_EQ(term_.view().left, 10);
    EXPECT_EQ(shown(15).substr(54), "Qty: _") << shown(15);
    EXPECT_EQ(shown(19), "");                                   // "F3=Exit" sits left of the view
    int r, c;
    term_.shown_cursor(&r, &c);
    EXPECT_EQ(r, 15);
    EXPECT_EQ(c, 59);

    // Back to column 0 on the status row: the view follows, the status shows.
    con.set_cursor(24, 0);
    render();
    EXPECT_EQ(shown(19), "F3=Exit");
    EXPECT_EQ(shown(0), "Inventory");
}

// The terminal's cursor visibility (DECTCEM, "CSI ? ... 25 h" or "l") after the bytes, starting
// from visible.
bool cursor_visible_after(const std::string& out, bool visible) {
    // Goes through the private-mode sequences in order, so the last one that names mode 25
    // decides. With none in the bytes, the state passed in is returned.
    for (std::size_t at = out.find("\x1b[?"); at != std::string::npos; at = out.find("\x1b[?", at + 1)) {
        std::size_t end = at + 3;
        while (end < out.size() && (std::isdigit(static_cast<unsigned char>(out[end])) || out[end] == ';')) ++end;
        // A sequence cut off at the end, or ending in another letter, says nothing about
        // visibility.
        if (end >= out.size() || (out[end] != 'h' && out[end] != 'l')) continue;
        // The added semicolons make 25 match as a whole parameter: "12;25" becomes ";12;25;" and
        // matches, "1025" becomes ";1025;" and does not.
        const std::string params = ";" + out.substr(at + 3, end - at - 3) + ";";
        if (params.find(";25;") != std::string::npos) visible = out[end] == 'h';
    }
    return visible;
}

// screen and tmux (and their terminfo entries) show a hidden cursor again only through cnorm;
// their cvvis, the block cursor's step, leaves it hidden. Every terminal shows the host's cursor
// in either shape, however the shapes and hidden spells follow one another.
TEST_F(SmallTerminal, HostCursorShowsInScreenAndTmux) {
    // The steps cover showing the cursor in the shape it was hidden in and in the other one, and
    // changing the shape both ways while it stays visible.
    const struct {
        bool visible;
        int shape;      // 0 block, 1 underline
    } steps[] = {{false, 0}, {true, 0}, {false, 0}, {true, 1}, {true, 0}, {false, 1}, {true, 0}, {true, 1}};
    for (const char* term : {"screen", "screen-256color", "tmux", "tmux-256color", "xterm-256color"}) {
        SCOPED_TRACE(term);
        open_pty(25, 80, term);
        Console& con = console();
        con.write_at(2, 2, 8, "Sign on:", ATTR_NORMAL);
        con.set_cursor(2, 11);
        // Carried from step to step, because a change of shape alone need not send a visibility
        // sequence.
        bool visible = true;
        for (const auto& step : steps) {
            con.cursor_shape(step.shape);
            con.cursor_show(step.visible);
            visible = cursor_visible_after(render_output(), visible);
            EXPECT_EQ(visible, step.visible) << "shape " << step.shape;
            int r, c;
            term_.shown_cursor(&r, &c);
            // The renderer reports row -1 for a hidden cursor.
            EXPECT_EQ(r, step.visible ? 2 : -1);
        }
        close_pty();
    }
}

TEST_F(SmallTerminal, ResizeIsTakenAtTheNextDraw) {
    open_pty(24, 80);
    config_device_page();
    render();
    EXPECT_EQ(shown(23).find("1 of 6"), 37u);
    resize(25, 80);
    render();                                   // the page did not change, the terminal did
    EXPECT_EQ(term_.lines(), 25);
    // All 25 rows fit now, so nothing is pinned: the bottom frame returns on row 23 and the status
    // moves to its own row 24.
    EXPECT_FALSE(term_.view().pinned);
    EXPECT_EQ(shown(23), "└──────────────────────────────────────────────────────────────────────────────┘");
    EXPECT_EQ(shown(24).find("1 of 6"), 37u);
}

}  // namespace
