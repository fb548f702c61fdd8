// The terminal behind the console: ncursesw draws the active display page, code page 437 line
// characters become Unicode box drawing (or the terminal's line set outside UTF-8), and console
// attributes become the terminal's 16 colours.
#pragma once
#include <cstdint>
#include <cstdio>

class Console;

class TermScreen {
public:
    // Takes over the terminal: raw keys (Ctrl+C is a key), no echo, extended key reports asked
    // for. term_type nullptr uses $TERM.
    bool start(std::FILE* out, std::FILE* in, const char* term_type = nullptr);
    void render(const Console& con);
    void bell();
    void stop();
    bool running() const { return screen_ != nullptr; }
    bool utf8() const { return utf8_; }

private:
    short pair_for(int fg, int bg);
    struct screen* screen_ = nullptr;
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
bool console_term_start();
void console_term_stop();
TermScreen& console_term();
