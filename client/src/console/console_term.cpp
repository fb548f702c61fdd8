// ncursesw renderer of the display pages, and the start of the console.
#include "console_term.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cwchar>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef NCURSES_WIDECHAR
// Has to stand before curses.h, which declares the wide-character calls used below only when this
// is set.
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include "clientstate.h"
#include "console.h"
#include "consolestate.h"
#include "device.h"
#include "event.h"
#include "keyb.h"

namespace {

// xterm modifyOtherKeys level 2: Ctrl and Shift+Ctrl combinations arrive as "CSI 27;m;c~"
// (tmux passes them on when its extended-keys option is on).
constexpr const char* kKeysOn = "\x1b[>4;2m";
constexpr const char* kKeysOff = "\x1b[>4m";

// Line characters in the terminal's own line set, for terminals outside UTF-8.
chtype line_char(uint16_t u) {
    // Double and mixed single-double lines fall back to the plain single ones. The ACS_ names read
    // a table that curses fills for the terminal, so this works only after newterm.
    switch (u) {
    case 0x2500: case 0x2550: return ACS_HLINE;
    case 0x2502: case 0x2551: return ACS_VLINE;
    case 0x250C: case 0x2552: case 0x2553: case 0x2554: return ACS_ULCORNER;
    case 0x2510: case 0x2555: case 0x2556: case 0x2557: return ACS_URCORNER;
    case 0x2514: case 0x2558: case 0x2559: case 0x255A: return ACS_LLCORNER;
    case 0x2518: case 0x255B: case 0x255C: case 0x255D: return ACS_LRCORNER;
    case 0x251C: case 0x255E: case 0x255F: case 0x2560: return ACS_LTEE;
    case 0x2524: case 0x2561: case 0x2562: case 0x2563: return ACS_RTEE;
    case 0x252C: case 0x2564: case 0x2565: case 0x2566: return ACS_TTEE;
    case 0x2534: case 0x2567: case 0x2568: case 0x2569: return ACS_BTEE;
    case 0x253C: case 0x256A: case 0x256B: case 0x256C: return ACS_PLUS;
    case 0x2591: case 0x2592: case 0x2593: return ACS_CKBOARD;
    case 0x2588: return ACS_BLOCK;
    // 0 means no equivalent; render then prints a question mark.
    default: return 0;
    }
}

TermScreen g_term;

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The first position of a window of size n over 0..total-1: the lowest that holds pos.
int follow(int n, int total, int pos) { return clamp(pos - n + 1, 0, total > n ? total - n : 0); }

}  // namespace

// Works on numbers alone, without curses. For a page of 25 rows on a terminal of 20 with the
// cursor on row 22, follow(19, 24, 22) gives top 4: page rows 4 to 22 appear above the pinned
// status row.
TermView view_follow(int page_rows, int page_cols, int term_rows, int term_cols, int cur_row,
                     int cur_col, bool cursor_shown) {
    TermView v;
    // A hidden cursor counts as one at the top-left corner, which brings the view back there.
    if (!cursor_shown) cur_row = cur_col = 0;
    // A terminal of one row has no room for both parts, so it is not pinned and shows page row 0.
    if (term_rows < page_rows && term_rows >= 2) {
        // The rows above the status row show the page's other rows; a cursor on the status row
        // is shown there and needs none of them.
        v.pinned = true;
        if (cur_row < page_rows - 1) v.top = follow(term_rows - 1, page_rows - 1, cur_row);
    }
    if (term_cols < page_cols) v.left = follow(term_cols, page_cols, cur_col);
    return v;
}

int view_page_row(const TermView& v, int tr, int page_rows, int term_rows) {
    if (tr < 0 || tr >= term_rows) return -1;
    // The last terminal row skips the offset and goes straight to the status row; the test below
    // keeps that row from showing a second time higher up.
    if (v.pinned && tr == term_rows - 1) return page_rows - 1;
    const int pr = v.top + tr;
    if (pr >= page_rows || (v.pinned && pr >= page_rows - 1)) return -1;
    return pr;
}

// Red and blue change places: the console has red as 4 and blue as 1, curses the other way round.
// Console colour 12 (8 + 4) becomes 9, which is red 1 plus 8.
int console_to_curses_colour(int c) {
    int n = 0;
    if (c & 4) n |= COLOR_RED;
    if (c & 2) n |= COLOR_GREEN;
    if (c & 1) n |= COLOR_BLUE;
    return (c & 8) ? n + 8 : n;
}

bool TermScreen::start(std::FILE* out, std::FILE* in, const char* term_type) {
    if (screen_) return true;
    // Must come before nl_langinfo and newterm: without it the program stays in the "C" locale and
    // the terminal's UTF-8 is not noticed.
    std::setlocale(LC_CTYPE, "");
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    screen_ = newterm(term_type, out, in);
    if (!screen_) return false;
    out_ = out;
    set_term(screen_);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    typeahead(-1);          // the input thread reads the keys, not curses
    // Keeps refresh putting the terminal's cursor where render moved it.
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    colour_ = has_colors();
    if (colour_) {
        start_color();
        // Only two cases are told apart; with fewer than 16 colours render expresses intensity
        // through bold.
        colours_ = COLORS >= 16 ? 16 : 8;
    }
    std::fputs(kKeysOn, out);
    std::fflush(out);
    return true;
}

// Creates curses pairs on first use and remembers them by fg * 16 + bg, so 7 on 4 sits at index
// 116. Both numbers must be 0 to 15 to stay inside pairs_. An entry of 0 means not created yet,
// which works because pair 0 is reserved by curses and next_pair_ starts at 1.
short TermScreen::pair_for(int fg, int bg) {
    const int index = fg * 16 + bg;
    if (pairs_[index]) return pairs_[index];
    // With no pairs left the cell is drawn in pair 0, the default colours.
    if (next_pair_ >= COLOR_PAIRS) return 0;
    init_pair(next_pair_, static_cast<short>(fg), static_cast<short>(bg));
    pairs_[index] = next_pair_;
    return next_pair_++;
}

void TermScreen::follow_size() {
    struct winsize ws{};
    // When the size cannot be read, or is reported as zero, the present size stays in use.
    if (!out_ || ::ioctl(fileno(out_), TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0)
        return;
    if (ws.ws_row == LINES && ws.ws_col == COLS) return;
    resizeterm(ws.ws_row, ws.ws_col);
    // After a size change the terminal's contents are unknown, so the next refresh repaints
    // everything instead of sending differences.
    clearok(curscr, TRUE);
}

// Puts the whole visible part of the page into curses' window on each call; refresh then sends the
// terminal only what differs from the last time.
void TermScreen::render(const Console& con) {
    if (!screen_) return;
    // LINES, COLS and stdscr belong to the current curses screen, so the methods select their own
    // screen before they use them.
    set_term(screen_);
    follow_size();
    const Page& p = con.page(con.current_page());
    view_ = view_follow(p.rows, p.cols, LINES, COLS, p.cur_row, p.cur_col, p.cursor_visible);
    // Bounded by both the page and the terminal: an 80-column page draws 80 columns on a terminal
    // of 100, and 60 on one of 60, whatever the left offset.
    const int cols = p.cols - view_.left < COLS ? p.cols - view_.left : COLS;
    // Rows and columns the page does not cover come out blank. Unlike clear, erase does not force
    // a full repaint.
    erase();
    for (int tr = 0; tr < LINES; ++tr) {
        const int r = view_page_row(view_, tr, p.rows, LINES);
        if (r < 0) continue;
        for (int tc = 0; tc < cols; ++tc) {
            const Cell& cell = p.at(r, view_.left + tc);
            const int fgw = cell.attr & 0x0F, bgw = (cell.attr >> 4) & 0x0F;
            attr_t attrs = A_NORMAL;
            short pair = 0;
            if (colour_) {
                int fg = console_to_curses_colour(fgw), bg = console_to_curses_colour(bgw);
                if (colours_ < 16) {
                    // With 8 colours a bright foreground becomes bold: 9 turns into bold 1. A
                    // bright background loses its intensity.
                    if (fg >= 8) attrs |= A_BOLD;
                    fg &= 7;
                    bg &= 7;
                }
                pair = pair_for(fg, bg);
            } else if ((bgw & 7) > (fgw & 7)) {
                // Without colours, a background number above the foreground's counts as reverse:
                // 0x70 is reversed, 0x07 is not.
                attrs |= A_REVERSE;
            }
            // Codes below 0x20 stand for code page 437 graphics here; sent as they are, they would
            // be control characters.
            uint16_t u = cell.ch < 0x20 ? cp437_to_unicode(static_cast<uint8_t>(cell.ch)) : cell.ch;
            if (utf8_) {
                cchar_t cc;
                // setcchar expects a string ended by a null.
                const wchar_t w[2] = {static_cast<wchar_t>(u), 0};
                setcchar(&cc, w, attrs, pair, nullptr);
                mvadd_wch(tr, tc, &cc);
            } else {
                chtype ch = u < 0x80 ? u : line_char(u);
                // Outside UTF-8 only ASCII and the line characters can be shown.
                if (!ch) ch = '?';
                mvaddch(tr, tc, ch | attrs | COLOR_PAIR(pair));
            }
        }
    }
    // With a 25-row page pinned on 20 rows, a cursor on page row 24 lands on terminal row 19;
    // elsewhere only the offset is taken off.
    const int crow = view_.pinned && p.cur_row == p.rows - 1 ? LINES - 1 : p.cur_row - view_.top;
    const int ccol = p.cur_col - view_.left;
    cursor_row_ = cursor_col_ = -1;
    if (p.cursor_visible && crow >= 0 && crow < LINES && ccol >= 0 && ccol < cols) {
        cursor_mode(p.cursor_shape == 0 ? 2 : 1);
        // Has to follow the drawing loop, since each character written moves the curses cursor.
        move(crow, ccol);
        cursor_row_ = crow;
        cursor_col_ = ccol;
    } else {
        cursor_mode(0);
    }
    refresh();
}

void TermScreen::cursor_mode(int mode) {
    // Saves sending the same sequence on each render. suspend sets the field to -1, so the first
    // render after it sends the mode again.
    if (mode == cursor_mode_) return;
    // Only cnorm shows a hidden cursor everywhere: screen's and tmux's cvvis changes the
    // cursor's look and leaves civis in force, so the block is a second step after cnorm.
    if (mode == 1 || (mode == 2 && cursor_mode_ != 1 && cursor_mode_ != 2)) curs_set(1);
    if (mode != 1) curs_set(mode);
    cursor_mode_ = mode;
}

int TermScreen::lines() const {
    if (!screen_) return 0;
    set_term(screen_);
    return LINES;
}

int TermScreen::columns() const {
    if (!screen_) return 0;
    set_term(screen_);
    return COLS;
}

std::string TermScreen::shown_row(int r) const {
    std::string out;
    if (!screen_) return out;
    set_term(screen_);
    for (int c = 0; c < COLS; ++c) {
        cchar_t cc;
        // Reads curses' window, not the terminal itself. A row outside the window gives ERR at
        // once and so an empty string.
        if (mvwin_wch(stdscr, r, c, &cc) == ERR) break;
        wchar_t w[CCHARW_MAX + 1] = {};
        attr_t a;
        short pair;
        getcchar(&cc, w, &a, &pair, nullptr);
        char mb[MB_LEN_MAX * 2] = {};
        std::mbstate_t st{};
        // An empty cell counts as a blank; a character the locale cannot encode is left out.
        const std::size_t n = std::wcrtomb(mb, w[0] ? w[0] : L' ', &st);
        if (n != static_cast<std::size_t>(-1)) out.append(mb, n);
    }
    return out;
}

void TermScreen::shown_cursor(int* r, int* c) const {
    if (r) *r = cursor_row_;
    if (c) *c = cursor_col_;
}

void TermScreen::bell() {
    if (!screen_) return;
    set_term(screen_);
    beep();
}

void TermScreen::suspend() {
    if (!screen_) return;
    set_term(screen_);
    // The program that takes over expects a visible cursor. What it does to the cursor is unknown
    // here, hence the -1 below.
    curs_set(1);
    cursor_mode_ = -1;
    endwin();
    if (out_) {
        std::fputs(kKeysOff, out_);
        // Flushed at once, so that the key setting reaches the terminal before the other program
        // starts.
        std::fflush(out_);
    }
}

void TermScreen::resume() {
    if (!screen_) return;
    set_term(screen_);
    if (out_) {
        std::fputs(kKeysOn, out_);
        std::fflush(out_);
    }
    // Brings back the terminal modes curses had before endwin. The full repaint then covers
    // whatever the other program left on the screen.
    reset_prog_mode();
    clearok(curscr, TRUE);
    refresh();
}

void TermScreen::stop() {
    if (!screen_) return;
    // delscreen only frees memory; suspend is what puts the terminal back in its normal state.
    suspend();
    delscreen(screen_);
    screen_ = nullptr;
    out_ = nullptr;
    // The pair numbers belonged to the deleted screen. A later start has to create its pairs anew,
    // from 1.
    for (auto& p : pairs_) p = 0;
    next_pair_ = 1;
}

TermScreen& console_term() { return g_term; }

bool console_term_start() {
    if (g_term.running()) return true;
    // Both ends must be terminals. With either one redirected, no renderer is installed and the
    // caller gets false.
    if (!::isatty(STDOUT_FILENO) || !::isatty(STDIN_FILENO)) return false;
    if (!g_term.start(stdout, stdin)) return false;
    static bool registered = false;
    if (!registered) {
        registered = true;
        // Gives the terminal back when the program ends through exit without console_term_stop.
        // After a normal stop this does nothing, as screen_ is null by then.
        std::atexit([] { g_term.stop(); });
    }
    console_set_renderer([](const Console& con) { g_term.render(con); });
    console_set_beeper([](unsigned) { g_term.bell(); });
    return true;
}

void console_term_resized() { console_request_redraw(); }

void console_term_suspend() {
    console_flush();
    g_term.suspend();
}

void console_term_resume() {
    g_term.resume();
    // resume repaints what curses last held; this asks for the page itself to be drawn, as it may
    // have changed meanwhile.
    console_request_redraw();
}

void console_term_stop() {
    // Flushes while the renderer is still set, then detaches the callbacks before the screen is
    // deleted.
    console_flush();
    console_set_renderer(nullptr);
    console_set_beeper(nullptr);
    g_term.stop();
}

// Returns 0, or 911 when the size setup leaves no rows or columns. A failed console_term_start is
// no error here: the setup goes on without a terminal.
int console_init() {
    // Size, frame characters and colour setting; the command line's size wins.
    console_size_setup();
    Console& con = console();
    if (con.rows() < 1 || con.cols() < 1) {
        std::fprintf(stderr, "err: alloc_display_pages(), e=%d\n", 216);
        return 911;
    }
    // Raw keys straight from the terminal; the input thread reads them through the decoder.
    console_term_start();
    console_input_set_reader(console_read_keys);
    con.select_page(0);
    con.load_locale("locale.ini");
    // The function reads the globals each time it is called, so the console sees the present state
    // and not that of the start.
    con.context = [] {
        ConsoleContext c;
        c.session_connected = g_client.connected != 0;
        c.host_monitor = g_client.state == CS_MONITOR;
        c.dual_sessions = g_client.dual_sessions != 0;
        c.session_indicator = g_console.session_indicator != 0;
        c.session_number = g_client.session_number;
        return c;
    };
    return 0;
}

void release_display_pages() {
    console_term_stop();
    console().context = nullptr;
}
