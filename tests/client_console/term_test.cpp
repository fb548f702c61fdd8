// The terminal renderer: what reaches a pseudo-terminal when a page is shown.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <curses.h>

#include "console_fixture.h"
#include "console_term.h"

namespace {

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

std::string drain(int fd, int quiet_ms = 200) {
    std::string out;
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, quiet_ms) > 0) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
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
    const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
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
    if (term.utf8()) {
        EXPECT_NE(shown.find("┌"), std::string::npos);
        EXPECT_NE(shown.find("│"), std::string::npos);
    }

    con.window_close(&saved);
    term.render(con);
    shown = drain(master);
    EXPECT_NE(shown.find("main page"), std::string::npos);
    term.stop();
    EXPECT_NE(drain(master).find("\x1b[>4m"), std::string::npos);   // given back at the end
    std::fclose(out);
    std::fclose(in);
    ::close(slave);
    ::close(master);
}

// ---- terminals smaller than the page ----

TEST(TermView, StatusRowPinnedAndViewFollowsTheCursor) {
    const struct {
        const char* name;
        TermView prev;
        int term_rows, term_cols, cur_row, cur_col;
        TermView want;
    } cases[] = {
        {"large enough: everything", {}, 25, 80, 20, 70, {0, 0, false}},
        {"one row short, cursor near the top", {}, 24, 80, 3, 4, {0, 0, true}},
        {"one row short, cursor on row 23", {}, 24, 80, 23, 0, {1, 0, true}},
        {"cursor on the status row moves nothing", {1, 0, true}, 24, 80, 24, 0, {1, 0, true}},
        {"back up to row 0", {1, 0, true}, 24, 80, 0, 0, {0, 0, true}},
        {"inside the view: stays", {4, 0, true}, 20, 80, 10, 0, {4, 0, true}},
        {"below the view: just enough", {0, 0, true}, 20, 80, 21, 0, {3, 0, true}},
        {"narrow: cursor's column", {}, 25, 60, 5, 70, {0, 11, false}},
        {"narrow: back to the left", {0, 11, false}, 25, 60, 5, 2, {0, 2, false}},
        {"narrow and low", {}, 20, 60, 23, 79, {5, 20, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TermView v = view_follow(c.prev, 25, 80, c.term_rows, c.term_cols, c.cur_row, c.cur_col);
        EXPECT_EQ(v.top, c.want.top);
        EXPECT_EQ(v.left, c.want.left);
        EXPECT_EQ(v.pinned, c.want.pinned);
    }
    const TermView v{3, 0, true};
    EXPECT_EQ(view_page_row(v, 0, 25, 20), 3);
    EXPECT_EQ(view_page_row(v, 18, 25, 20), 21);
    EXPECT_EQ(view_page_row(v, 19, 25, 20), 24);        // the status row
    EXPECT_EQ(view_page_row(TermView{}, 30, 25, 40), -1);
}

// A pseudo-terminal of a given size with a renderer on it.
class SmallTerminal : public ConsoleTest {
protected:
    void open_pty(int rows, int cols) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        resize(rows, cols);
        out_ = fdopen(dup(slave_), "w");
        in_ = fdopen(dup(slave_), "r");
        ::unsetenv("LINES");                // the size comes from the terminal itself
        ::unsetenv("COLUMNS");
        ASSERT_TRUE(term_.start(out_, in_, "xterm-256color"));
        drain(master_, 20);
    }
    void resize(int rows, int cols) {
        struct winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        ASSERT_EQ(::ioctl(slave_, TIOCSWINSZ, &ws), 0);
    }
    void render() {
        term_.render(console());
        drain(master_, 20);
    }
    std::string shown(int r) { return trimmed(term_.shown_row(r)); }
    void TearDown() override {
        term_.stop();
        if (out_) std::fclose(out_);
        if (in_) std::fclose(in_);
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
        ConsoleTest::TearDown();
    }
    // The Config Device dialog's first field, on a 25 x 80 page.
    void config_device_page() {
        Console& con = console();
        WindowSave saved;
        con.window_open(1, &saved);
        con.title_line(0, "[ Config Device ]", ATTR_NORMAL);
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

TEST_F(SmallTerminal, EightyByTwentyFourKeepsTheStatusLineAndTheCursor) {
    open_pty(24, 80);
    ASSERT_EQ(term_.lines(), 24);
    config_device_page();
    render();
    EXPECT_NE(shown(0).find("[ Config Device ]"), std::string::npos);
    EXPECT_EQ(shown(3), "│ 10.0.0.5_______                                                              │");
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
    con.set_cursor(23, 5);
    con.cursor_show(true);
    render();
    EXPECT_EQ(shown(0), "line 1");
    EXPECT_EQ(shown(22), "line 23");
    EXPECT_EQ(shown(23), "line 24");
    term_.shown_cursor(&r, &c);
    EXPECT_EQ(r, 22);
    EXPECT_EQ(c, 5);
}

TEST_F(SmallTerminal, SixtyByTwentyShowsTheCursorsRowAndColumns) {
    open_pty(20, 60);
    Console& con = console();
    con.write_at(0, 0, 9, "Inventory", ATTR_NORMAL);
    con.write_at(15, 64, 10, "Qty: _____", ATTR_NORMAL);
    con.write_at(24, 0, 7, "F3=Exit", ATTR_NORMAL);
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

TEST_F(SmallTerminal, ResizeIsTakenAtTheNextDraw) {
    open_pty(24, 80);
    config_device_page();
    render();
    EXPECT_EQ(shown(23).find("1 of 6"), 37u);
    resize(25, 80);
    render();                                   // the page did not change, the terminal did
    EXPECT_EQ(term_.lines(), 25);
    EXPECT_FALSE(term_.view().pinned);
    EXPECT_EQ(shown(23), "└──────────────────────────────────────────────────────────────────────────────┘");
    EXPECT_EQ(shown(24).find("1 of 6"), 37u);
}

}  // namespace
