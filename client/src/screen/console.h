// The client's console: five display pages held in memory (a 16-bit character and a console
// attribute per cell), the colour table, the cursor, teletype printing, scrolling and framed
// windows. Every drawing call works on this model; console_flush() shows the active page on the
// terminal (console_term.h), so the whole screen logic runs and is tested without a terminal.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Attribute codes taken by every drawing call.
constexpr uint16_t ATTR_NORMAL = 0x0007;
constexpr uint16_t ATTR_REVERSE = 0x0070;
constexpr uint16_t ATTR_COLOUR = 0xFB00;        // + (background code << 4 | foreground code)

// Console attribute bits of a cell (blue 1, green 2, red 4, intensity 8; background x16).
constexpr int CONSOLE_PAGES = 5;
constexpr std::size_t DRAW_TEXT_MAX = 8192;     // texts of this length or more are not drawn

struct Cell {
    uint16_t ch = ' ';
    uint16_t attr = 0x0F;
    bool operator==(const Cell&) const = default;
};

struct Page {
    int rows = 0, cols = 0;
    std::vector<Cell> cells;
    int cur_row = 0, cur_col = 0;
    bool cursor_visible = true;
    int cursor_shape = 0;                       // 0 block, 1 underline
    Cell& at(int r, int c) { return cells[static_cast<std::size_t>(r * cols + c)]; }
    const Cell& at(int r, int c) const { return cells[static_cast<std::size_t>(r * cols + c)]; }
    std::u16string row_text(int r) const;       // characters of one row
    std::string row_string(int r) const;        // the same as UTF-8, for tests and the bench
};

struct ColourEntry {
    uint8_t fg, bg, code;
};

// What the screen needs to know of the rest of the client.
struct ConsoleContext {
    bool session_connected = false;
    bool host_monitor = false;                  // the host monitor loop runs
    bool dual_sessions = false;
    bool session_indicator = false;
    int session_number = 1;
};

// Saved state of window_open.
struct WindowSave {
    int page = 0;
    int row = 0, col = 0;
    bool cursor_visible = false;
};

class Console {
public:
    Console();

    // Pages: rows x cols each; page 0 active; colour table and cursor state reset.
    void alloc(int rows, int cols);
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    int last_row() const { return rows_ - 1; }
    int last_col() const { return cols_ - 1; }
    Page& page(int n) { return pages_[static_cast<std::size_t>(n)]; }
    const Page& page(int n) const { return pages_[static_cast<std::size_t>(n)]; }
    Page& active() { return page(active_); }
    int current_page() const { return active_; }
    void select_page(int n);

    // Colours.
    std::array<ColourEntry, 16>& colours() { return colours_; }
    int set_colour(int which, int entry, int value);   // which 0 foreground, 1 background
    void set_colour_enabled(bool on) { colour_on_ = on; }
    uint16_t cell_attr(uint16_t code) const;            // attribute code -> console attribute

    // Character map of locale.ini.
    void load_locale(const char* file);
    void set_locale_entry(int code, uint16_t ch);
    bool locale_on() const { return locale_on_; }

    // Drawing (rows and columns 0-based).
    void write_at(int row, int col, std::size_t len, const char* text, uint16_t attr);
    void write_move(int row, int col, std::size_t len, const char* text, uint16_t attr);
    void write_dbcs_at(int row, int col, std::size_t len, const char* text, uint16_t attr);
    void write_dbcs_move(int row, int col, std::size_t len, const char* text, uint16_t attr);
    void write_wide_at(int row, int col, std::size_t len, const char* text, uint16_t attr);
    void write_wide_move(int row, int col, std::size_t len, const char* text, uint16_t attr);
    void clear_screen();
    void screen_reset();
    void scroll_up(int top, int left, int bottom, int right, int lines);
    void put_char(uint16_t ch, uint16_t attr);
    uint16_t read_char(uint16_t* attr);
    void set_cursor(int row, int col);
    void get_cursor(int* row, int* col) const;
    void cursor_shape(int shape);
    void cursor_show(bool on);
    bool cursor_shown() const;

    // Texts and windows.
    void text_at(int col, int row, const char* text, uint16_t attr);
    void title_line(int row, const char* text, uint16_t attr);
    void format_message(int col, int row, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    void print_text(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void print_stars(const char* text);
    void tty_print(const char* text);
    void status_clear(uint16_t attr);
    void status_line(const char* text, uint16_t attr);
    void window_open(int page, WindowSave* saved);
    void window_close(const WindowSave* saved);
    void window_clear();
    void draw_box(int page, int top, int left, int bottom, int right, const uint8_t frame[8]);
    void set_frame(const uint8_t frame[8]);
    const uint8_t* frame() const { return frame_; }
    int dual_session_indicator();

    // Context from the rest of the client (session, dual sessions, host monitor).
    std::function<ConsoleContext()> context;

    // Raised by every change; the renderer redraws when it differs from what it showed.
    uint64_t version() const { return version_; }
    void touch() { ++version_; }

private:
    enum class Form { plain, dbcs, wide };
    void draw(int row, int col, std::size_t len, const char* text, uint16_t attr, Form form,
              bool move);
    void put_cells(Page& p, int& r, int& c, const std::u16string& cells, uint16_t cattr,
                   bool move);
    void advance(Page& p, int& r, int& c, bool move);
    bool use_locale() const;
    ConsoleContext ctx() const;

    int rows_ = 25, cols_ = 80;
    std::array<Page, CONSOLE_PAGES> pages_;
    int active_ = 0;
    std::array<ColourEntry, 16> colours_{};
    bool colour_on_ = true;
    std::array<uint16_t, 256> locale_{};
    bool locale_on_ = false;
    uint8_t frame_[8];
    uint64_t version_ = 0;
};

// Code page 437 byte -> Unicode.
uint16_t cp437_to_unicode(uint8_t b);
// Unicode -> code page 437 byte, 0 when the character has none.
uint8_t unicode_to_cp437(uint16_t u);

// The console of the running client, and the calls the rest of the client makes on it.
Console& console();
int console_init();                              // 0 or 911
int alloc_display_pages(int rows, int cols);     // 0 or 216
void release_display_pages();
void console_flush();                            // show the active page on the terminal
// The next flush draws even when the page did not change (the terminal's size did); any thread.
void console_request_redraw();
void console_set_renderer(std::function<void(const Console&)> render);

void select_page(int n);
int current_page();
void write_at(int row, int col, std::size_t len, const char* text, uint16_t attr);
void write_move(int row, int col, std::size_t len, const char* text, uint16_t attr);
void write_dbcs_at(int row, int col, std::size_t len, const char* text, uint16_t attr);
void write_dbcs_move(int row, int col, std::size_t len, const char* text, uint16_t attr);
void write_wide_at(int row, int col, std::size_t len, const char* text, uint16_t attr);
void write_wide_move(int row, int col, std::size_t len, const char* text, uint16_t attr);
void clear_screen();
void screen_reset();
void scroll_up(int top, int left, int bottom, int right, int lines);
void put_char(uint16_t ch, uint16_t attr);
uint16_t read_char(uint16_t* attr);
void set_cursor(int row, int col);
void get_cursor(int* row, int* col);
void cursor_shape(int shape);
void cursor_show(bool on);
bool cursor_shown();
void text_at(int col, int row, const char* text, uint16_t attr);
void title_line(int row, const char* text, uint16_t attr);
void format_message(int col, int row, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void print_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
void print_stars(const char* text);
void tty_print(const char* text);
void status_clear(uint16_t attr);
void status_line(const char* text, uint16_t attr);
void window_open(int page, WindowSave* saved);
void window_close(const WindowSave* saved);
void window_clear();
void draw_box(int page, int top, int left, int bottom, int right, const uint8_t frame[8]);
int dual_session_indicator();
int set_colour(int which, int entry, int value);

// Keys as the BIOS gave them: scan code x 256 + character, 0 when none is waiting.
int read_key();
int keys_waiting();
int shift_state();

void do_Beep(unsigned ms);
void do_Sleep(unsigned ms);
// Where tones go; the terminal rings its bell by default. Tests record them.
void console_set_beeper(std::function<void(unsigned ms)> beeper);
