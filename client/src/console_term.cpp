// ncursesw renderer of the display pages, and the start of the console.
#include "console_term.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef NCURSES_WIDECHAR
// Has to be defined before curses.h is included, or cchar_t, setcchar() and mvadd_wch() are not
// declared.
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include "clientstate.h"
#include "console.h"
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
    // Double and mixed lines fall back to the single form: 0x2554 and 0x250C both give the upper
    // left corner. The ACS_ values are filled in when curses starts, so this must not be called
    // earlier. 0 means no match.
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
    default: return 0;
    }
}

TermScreen g_term;

}  // namespace

// Red and blue swap places: the console has red as 4 and blue as 1, curses the reverse. Bright
// yellow, 14 (8+4+2), becomes 3 + 8 = 11.
int console_to_curses_colour(int c) {
    int n = 0;
    if (c & 4) n |= COLOR_RED;
    if (c & 2) n |= COLOR_GREEN;
    if (c & 1) n |= COLOR_BLUE;
    return (c & 8) ? n + 8 : n;
}

bool TermScreen::start(std::FILE* out, std::FILE* in, const char* term_type) {
    if (screen_) return true;
    // Comes first because nl_langinfo() reports the character set of the current locale, and
    // curses relies on it for wide characters.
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
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    colour_ = has_colors();
    // COLORS has its value only after start_color().
    if (colour_) {
        start_color();
        colours_ = COLORS >= 16 ? 16 : 8;
    }
    std::fputs(kKeysOn, out);
    std::fflush(out);
    return true;
}

// Allocates a pair on first use and remembers it under fg * 16 + bg, so 11 on 1 is entry 177. A
// zero entry means not yet allocated, which is why numbering starts at 1. When the pairs run out,
// pair 0, the terminal's default, is returned.
short TermScreen::pair_for(int fg, int bg) {
    const int index = fg * 16 + bg;
    if (pairs_[index]) return pairs_[index];
    if (next_pair_ >= COLOR_PAIRS) return 0;
    init_pair(next_pair_, static_cast<short>(fg), static_cast<short>(bg));
    pairs_[index] = next_pair_;
    return next_pair_++;
}

void TermScreen::render(const Console& con) {
    if (!screen_) return;
    set_term(screen_);
    const Page& p = con.page(con.current_page());
    // A terminal smaller than the page shows its upper left part.
    const int rows = p.rows < LINES ? p.rows : LINES;
    const int cols = p.cols < COLS ? p.cols : COLS;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const Cell& cell = p.at(r, c);
            const int fgw = cell.attr & 0x0F, bgw = (cell.attr >> 4) & 0x0F;
            attr_t attrs = A_NORMAL;
            short pair = 0;
            // With eight colours a bright foreground becomes bold and a bright background loses
            // its brightness. Without colours, a background stronger than the foreground turns
            // into reverse video: attribute 0x70 has 7 against 0 and is reversed.
            if (colour_) {
                int fg = console_to_curses_colour(fgw), bg = console_to_curses_colour(bgw);
                if (colours_ < 16) {
                    if (fg >= 8) attrs |= A_BOLD;
                    fg &= 7;
                    bg &= 7;
                }
                pair = pair_for(fg, bg);
            } else if ((bgw & 7) > (fgw & 7)) {
                attrs |= A_REVERSE;
            }
            // Codes below 0x20 are drawn as their CP437 glyphs; sent as they are, they would be
            // control characters.
            uint16_t u = cell.ch < 0x20 ? cp437_to_unicode(static_cast<uint8_t>(cell.ch)) : cell.ch;
            if (utf8_) {
                cchar_t cc;
                const wchar_t w[2] = {static_cast<wchar_t>(u), 0};
                setcchar(&cc, w, attrs, pair, nullptr);
                mvadd_wch(r, c, &cc);
            } else {
                chtype ch = u < 0x80 ? u : line_char(u);
                if (!ch) ch = '?';
                mvaddch(r, c, ch | attrs | COLOR_PAIR(pair));
            }
        }
    }
    // The cursor is placed after the cells, since drawing them moves it. One outside the visible
    // part is hidden.
    if (p.cursor_visible && p.cur_row < rows && p.cur_col < cols) {
        curs_set(p.cursor_shape == 0 ? 2 : 1);
        move(p.cur_row, p.cur_col);
    } else {
        curs_set(0);
    }
    refresh();
}

void TermScreen::bell() {
    if (!screen_) return;
    set_term(screen_);
    beep();
}

void TermScreen::stop() {
    if (!screen_) return;
    set_term(screen_);
    curs_set(1);
    endwin();
    if (out_) {
        std::fputs(kKeysOff, out_);
        std::fflush(out_);
    }
    delscreen(screen_);
    screen_ = nullptr;
    out_ = nullptr;
    // The pairs belonged to the deleted screen, so a later start() has to allocate them afresh.
    for (auto& p : pairs_) p = 0;
    next_pair_ = 1;
}

TermScreen& console_term() { return g_term; }

bool console_term_start() {
    if (g_term.running()) return true;
    if (!::isatty(STDOUT_FILENO) || !::isatty(STDIN_FILENO)) return false;
    if (!g_term.start(stdout, stdin)) return false;
    // Keeps the exit handler to one registration however often the console is restarted. The
    // handler does no harm after a normal stop, as stop() returns at once without a screen.
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit([] { g_term.stop(); });
    }
    console_set_renderer([](const Console& con) { g_term.render(con); });
    console_set_beeper([](unsigned) { g_term.bell(); });
    return true;
}

void console_term_stop() {
    // Flushes while the renderer is still set, so the last changes reach the terminal; the
    // callbacks are then removed before the screen they use is deleted.
    console_flush();
    console_set_renderer(nullptr);
    console_set_beeper(nullptr);
    g_term.stop();
}

// Returns 0, or 911 when there are no display pages. Without a terminal console_term_start() sets
// no renderer, and the set-up still goes on.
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
    // Evaluated on each call, so the console sees the current session state and not that of the
    // start.
    con.context = [] {
        ConsoleContext c;
        c.session_connected = g_client.connected != 0;
        c.host_monitor = g_client.state == CS_MONITOR;
        c.dual_sessions = g_client.dual_sessions != 0;
        c.session_indicator = g_client.session_indicator != 0;
        c.session_number = g_client.session_number;
        return c;
    };
    return 0;
}

void release_display_pages() {
    // The final flush runs in here, so the context is removed only afterwards.
    console_term_stop();
    console().context = nullptr;
}
