// The terminal behind the console: ncursesw draws the active display page, code page 437 line
// characters become Unicode box drawing (or the terminal's line set outside UTF-8), and console
// attributes become the terminal's 16 colours.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

class Console;

// The part of a display page a terminal shows. A terminal at least as large as the page shows
// all of it. A lower one keeps the page's last row (the status line) on its own last row and
// shows in the rows above it the stretch of the page that holds the cursor's row; a narrower one
// shows the columns that hold the cursor's column. Of the views that keep a shown cursor in
// sight it takes the one nearest the page's top-left corner, so the host's title row and first
// columns come back as soon as the cursor does; a hidden cursor needs no sight at all.
struct TermView {
    int top = 0;            // page row on the terminal's first row
    int left = 0;           // page column on the terminal's first column
    bool pinned = false;    // the status row sits on the terminal's last row
    bool operator==(const TermView&) const = default;
};
TermView view_follow(int page_rows, int page_cols, int term_rows, int term_cols, int cur_row,
                     int cur_col, bool cursor_shown = true);
// The page row shown on terminal row tr, -1 for none.
int view_page_row(const TermView& v, int tr, int page_rows, int term_rows);

class TermScreen {
public:
    // Takes over the terminal: raw keys (Ctrl+C is a key), no echo, extended key reports asked
    // for. term_type nullptr uses $TERM.
    bool start(std::FILE* out, std::FILE* in, const char* term_type = nullptr);
    // Draws the active page; a terminal whose size changed since the last call is taken at its
    // new size first and drawn anew.
    void render(const Console& con);
    void bell();
    // What the terminal shows after the last render: its size, a row as UTF-8 and the cursor.
    int lines() const;
    int columns() const;
    std::string shown_row(int r) const;
    void shown_cursor(int* r, int* c) const;
    const TermView& view() const { return view_; }
    // Gives the terminal back to a program the client runs, and takes it again afterwards.
    void suspend();
    void resume();
    void stop();
    bool running() const { return screen_ != nullptr; }
    bool utf8() const { return utf8_; }

private:
    short pair_for(int fg, int bg);
    void follow_size();
    // The cursor through curses: 0 hidden, 1 underline, 2 block.
    void cursor_mode(int mode);
    struct screen* screen_ = nullptr;
    TermView view_;
    int cursor_row_ = -1, cursor_col_ = -1;     // where the cursor shows, -1 when hidden
    int cursor_mode_ = -1;                      // what cursor_mode last set, -1 unknown
    std::FILE* out_ = nullptr;
    bool utf8_ = false;
    bool colour_ = false;
    int colours_ = 0;
    short pairs_[256] = {};
    short next_pair_ = 1;
};

// Curses colour number of a console colour (blue 1, green 2, red 4, intensity 8).
int console_to_curses_colour(int console_colour);

// The client's terminal: started by console_init when the standard output is a terminal.
// console_term_resized() is for the signal thread: the terminal's window changed size, so the
// next flush draws again even when nothing on the page changed.
bool console_term_start();
void console_term_stop();
void console_term_resized();
void console_term_suspend();
void console_term_resume();
TermScreen& console_term();
