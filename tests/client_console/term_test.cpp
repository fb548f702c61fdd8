// The terminal renderer: what reaches a pseudo-terminal when a page is shown.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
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

std::string drain(int fd) {
    std::string out;
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 200) > 0) {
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

}  // namespace
