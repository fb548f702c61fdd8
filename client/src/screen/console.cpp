// Display pages, colours, teletype printing and framed windows over an in-memory screen.
#include "console.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

// Code page 437: the glyphs of the control range and of 0x7F-0xFF.
constexpr uint16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
// Indexed by byte minus 0x80, so entry 0 belongs to 0x80. unicode_to_cp437() searches the same
// table backwards, which makes the position of an entry matter in both directions.
constexpr uint16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Single-line frame: top-left, top, top-right, right, bottom-right, bottom, bottom-left, left.
constexpr uint8_t kFrame[8] = {0xDA, 0xC4, 0xBF, 0xB3, 0xD9, 0xC4, 0xC0, 0xB3};

// Each entry holds foreground, background and code. The background is the foreground times 16, so
// cell_attr() can join the two with a plain OR. Entries 7 and 0 also supply the normal and reverse
// attributes.
constexpr std::array<ColourEntry, 16> kColours = {{
    {0, 0x00, 0}, {9, 0x90, 1}, {10, 0xA0, 2}, {11, 0xB0, 3}, {12, 0xC0, 4}, {13, 0xD0, 5},
    {14, 0xE0, 6}, {15, 0xF0, 7}, {15, 0xF0, 8}, {1, 0x10, 9}, {2, 0x20, 10}, {3, 0x30, 11},
    {4, 0x40, 12}, {5, 0x50, 13}, {6, 0x60, 14}, {7, 0x70, 15}}};

// Three bytes are enough because a cell holds 16 bits. The line glyph 0x2500 becomes E2 94 80: the
// top 4 bits, the middle 6 and the low 6.
void append_utf8(std::string& out, uint32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

}  // namespace

// Byte 0xC4 reads kHigh[0x44] and gives 0x2500, the horizontal line. Byte 0 gives a space, so a
// zero never reaches a cell through this call.
uint16_t cp437_to_unicode(uint8_t b) {
    if (b < 0x20) return kLow[b];
    if (b < 0x7F) return b;
    if (b == 0x7F) return 0x2302;
    return kHigh[b - 0x80];
}

// Reverses the ASCII range and kHigh only, with a linear search that returns the first match.
uint8_t unicode_to_cp437(uint16_t u) {
    if (u >= 0x20 && u < 0x7F) return static_cast<uint8_t>(u);
    for (int i = 0; i < 128; ++i)
        if (kHigh[i] == u) return static_cast<uint8_t>(0x80 + i);
    return 0;
}

std::u16string Page::row_text(int r) const {
    std::u16string s;
    for (int c = 0; c < cols; ++c) s += static_cast<char16_t>(at(r, c).ch);
    return s;
}

// The result can be longer than cols, since a cell takes one to three bytes. The row must lie on
// the page, as at() does not check it.
std::string Page::row_string(int r) const {
    std::string s;
    for (int c = 0; c < cols; ++c) append_utf8(s, at(r, c).ch);
    return s;
}

// The colour table has to be in place before alloc(), which asks cell_attr() for the attribute of
// the blank cells. The locale map starts as identity, so a byte without an entry passes through as
// the character of the same number, not as its code page 437 glyph.
Console::Console() {
    colours_ = kColours;
    std::memcpy(frame_, kFrame, sizeof frame_);
    for (int i = 0; i < 256; ++i) locale_[static_cast<std::size_t>(i)] = static_cast<uint16_t>(i);
    alloc(25, 80);
}

// Drops the contents of all pages, not just the active one. Both sizes must be positive;
// alloc_display_pages() checks that for its callers.
void Console::alloc(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    for (auto& p : pages_) {
        p.rows = rows;
        p.cols = cols;
        p.cells.assign(static_cast<std::size_t>(rows * cols), Cell{' ', cell_attr(ATTR_NORMAL)});
        p.cur_row = p.cur_col = 0;
        p.cursor_visible = false;       // 100 % high and invisible, as the pages are made
        p.cursor_shape = 0;
    }
    active_ = 0;
    touch();
}

// A number out of range leaves the current page active. The cursor shape goes back to block on
// each selection, so a shape set earlier on that page does not survive leaving and returning.
void Console::select_page(int n) {
    if (n < 0 || n >= CONSOLE_PAGES) return;
    active_ = n;
    active().cursor_shape = 0;
    touch();
}

// Returns 1 only when the table changed. A background value must already be in its shifted form,
// such as 0x90, because cell_attr() ORs it in unshifted. Cells already drawn keep the attribute
// they were written with.
int Console::set_colour(int which, int entry, int value) {
    if (entry < 0 || entry > 15) return 0;
    auto& e = colours_[static_cast<std::size_t>(entry)];
    uint8_t& slot = which == 0 ? e.fg : e.bg;
    if (slot == static_cast<uint8_t>(value)) return 0;
    slot = static_cast<uint8_t>(value);
    return 1;
}

// Turns an attribute code into the bits stored in a cell. With the default table ATTR_NORMAL gives
// 0x0F and ATTR_REVERSE 0xF0. Code 0xFB1E splits into background 1 and foreground 14, which look
// up 0x90 and 6 and give 0x96.
uint16_t Console::cell_attr(uint16_t code) const {
    const uint16_t normal_fg = colours_[7].fg, normal_bg = colours_[0].bg;
    if ((code & 0xFF00) == ATTR_COLOUR) {
        // With colour switched off, coloured texts fall back to the normal attribute and stay
        // readable.
        if (!colour_on_) return normal_fg | normal_bg;
        const int fg_code = code & 0x0F, bg_code = (code >> 4) & 0x0F;
        uint16_t fg = normal_fg, bg = normal_bg;
        // The search goes by the code field, not by position. A code that no entry carries keeps
        // the normal colour set above.
        for (const auto& e : colours_)
            if (e.code == fg_code) { fg = e.fg; break; }
        for (const auto& e : colours_)
            if (e.code == bg_code) { bg = e.bg; break; }
        return fg | bg;
    }
    if ((code & 0xFF) == 0x70) return colours_[0].fg | colours_[7].bg;
    return normal_fg | normal_bg;
}

// A single valid entry switches the map on. Code 0 is refused; plain texts end at a zero byte, so
// it could not be drawn anyway.
void Console::set_locale_entry(int code, uint16_t ch) {
    if (code < 1 || code > 255) return;
    locale_[static_cast<std::size_t>(code)] = ch;
    locale_on_ = true;
}

// Reads lines of the form hex byte = hex character; "B3 = 2502" maps byte 0xB3 to 0x2502. A file
// that cannot be opened yields no lines and leaves the map as it was.
void Console::load_locale(const char* file) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        // Stripping the carriage return lets files with CRLF line ends parse; otherwise the end
        // check on the value would reject each line.
        auto trim = [](std::string s) {
            const auto b = s.find_first_not_of(" \t\r");
            const auto e = s.find_last_not_of(" \t\r");
            return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
        };
        const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        if (key.empty() || value.empty()) continue;
        char* end = nullptr;
        const long code = std::strtol(key.c_str(), &end, 16);
        // Anything left after the hex digits rejects the whole line, which also skips comment
        // lines that happen to contain an equals sign.
        if (*end != '\0') continue;
        const long ch = std::strtol(value.c_str(), &end, 16);
        if (*end != '\0') continue;
        if (code >= 1 && code <= 255) set_locale_entry(static_cast<int>(code), static_cast<uint16_t>(ch));
    }
}

// Without a callback the defaults apply: not connected and no host monitor, hence no locale
// mapping and no session mark.
ConsoleContext Console::ctx() const { return context ? context() : ConsoleContext{}; }

// The map applies only on pages 0 and 3, and there only while a session is connected or the host
// monitor runs. In other cases plain text is drawn through code page 437.
bool Console::use_locale() const {
    if (!locale_on_ || (active_ != 0 && active_ != 3)) return false;
    const ConsoleContext c = ctx();
    return c.session_connected || c.host_monitor;
}

// Steps to the next cell, wrapping at the right edge. Past the last cell, a moving write scrolls
// and stays on the last row: on 25 x 80, (24,79) becomes (24,0). A write that does not move leaves
// r equal to p.rows, which is the stop signal for put_cells(). The scroll works on the active
// page, so p must be that page.
void Console::advance(Page& p, int& r, int& c, bool move) {
    if (++c < p.cols) return;
    c = 0;
    if (++r < p.rows) return;
    if (move) {
        // Writing through the cursor past the last cell scrolls the page, as a console does.
        scroll_up(0, 0, p.rows - 1, p.cols - 1, 1);
        r = p.rows - 1;
    }
}

void Console::put_cells(Page& p, int& r, int& c, const std::u16string& cells, uint16_t cattr,
                        bool move) {
    for (char16_t ch : cells) {
        // Cuts off text that runs past the end of the page when the cursor is not moved.
        if (r >= p.rows) break;
        p.at(r, c) = Cell{static_cast<uint16_t>(ch), cattr};
        advance(p, r, c, move);
    }
}

// Common path of the six write calls: check the input, convert the bytes to cells, place them,
// then carry the cursor along if asked. The starting cell must lie on the page, or nothing is
// drawn.
void Console::draw(int row, int col, std::size_t len, const char* text, uint16_t attr, Form form,
                   bool move) {
    if (!text) return;
    // Plain text ends at a zero byte or at len, whichever comes first, so len may exceed the text.
    // The two-byte forms keep the given length.
    if (form == Form::plain) len = strnlen(text, len);
    // Text that is too long is refused whole, not shortened. For plain text the trimmed length
    // counts.
    if (len >= DRAW_TEXT_MAX) return;
    Page& p = active();
    if (row < 0 || col < 0 || row >= p.rows || col >= p.cols) return;
    std::u16string cells;
    const auto* b = reinterpret_cast<const uint8_t*>(text);
    if (form == Form::plain) {
        const bool mapped = use_locale();
        for (std::size_t i = 0; i < len; ++i)
            cells += static_cast<char16_t>(mapped ? locale_[b[i]] : cp437_to_unicode(b[i]));
    } else {
        // Works in byte pairs and leaves out an odd last byte. A pair fills two cells in dbcs form
        // and one in wide form, so five bytes give four cells or two.
        for (std::size_t i = 0; i + 1 < len; i += 2)
            cells += form == Form::wide ? u"U" : u"DB";
    }
    int r = row, c = col;
    put_cells(p, r, c, cells, cell_attr(attr), move);
    if (move) {
        p.cur_row = r < p.rows ? r : p.rows - 1;
        p.cur_col = c;
    }
    touch();
}

// The _at calls leave the cursor alone and stop at the end of the page. The _move calls leave the
// cursor behind the text and scroll when it passes the last cell.
void Console::write_at(int row, int col, std::size_t len, const char* text, uint16_t attr) {
    draw(row, col, len, text, attr, Form::plain, false);
}
void Console::write_move(int row, int col, std::size_t len, const char* text, uint16_t attr) {
    draw(row, col, len, text, attr, Form::plain, true);
}
void Console::write_dbcs_at(int row, int col, std::size_t len, const char* text, uint16_t attr) {
    draw(row, col, len, text, attr, Form::dbcs, false);
}
void Console::write_dbcs_move(int row, int col, std::size_t len, const char* text, uint16_t attr) {
    draw(row, col, len, text, attr, Form::dbcs, true);
}
void Console::write_wide_at(int row, int col, std::size_t len, const char* text, uint16_t attr) {
    draw(row, col, len, text, attr, Form::wide, false);
}
void Console::write_wide_move(int row, int col, std::size_t len, const char* text, uint16_t attr) {
    draw(row, col, len, text, attr, Form::wide, true);
}

void Console::clear_screen() {
    Page& p = active();
    std::fill(p.cells.begin(), p.cells.end(), Cell{' ', cell_attr(ATTR_NORMAL)});
    p.cur_row = p.cur_col = 0;
    touch();
}

void Console::screen_reset() {
    clear_screen();
    set_cursor(0, 0);
}

// Scrolls a region of the active page, clipped to the page, and leaves the cursor where it is.
// Zero lines blanks the region: rows 3 to 5 take three passes. A negative count moves nothing.
void Console::scroll_up(int top, int left, int bottom, int right, int lines) {
    Page& p = active();
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    if (bottom > p.rows - 1) bottom = p.rows - 1;
    if (right > p.cols - 1) right = p.cols - 1;
    if (top > bottom || left > right) return;
    const int times = lines == 0 ? bottom - top + 1 : lines;
    const Cell blank{' ', cell_attr(ATTR_NORMAL)};
    for (int n = 0; n < times; ++n) {
        // Going from the top down, each row is copied from the one below before that one is
        // overwritten.
        for (int r = top; r < bottom; ++r)
            for (int c = left; c <= right; ++c) p.at(r, c) = p.at(r + 1, c);
        for (int c = left; c <= right; ++c) p.at(bottom, c) = blank;
    }
    touch();
}

// Stores the character as given, without code page or locale conversion, and does not advance the
// cursor.
void Console::put_char(uint16_t ch, uint16_t attr) {
    Page& p = active();
    p.at(p.cur_row, p.cur_col) = Cell{ch, cell_attr(attr)};
    touch();
}

uint16_t Console::read_char(uint16_t* attr) {
    const Page& p = active();
    const Cell& cell = p.at(p.cur_row, p.cur_col);
    // The stored attribute is translated back to a code: 0xF0, which ATTR_REVERSE gives with the
    // default table, reads as reverse and any other value as normal.
    if (attr) *attr = cell.attr == 0xF0 ? ATTR_REVERSE : ATTR_NORMAL;
    return cell.ch;
}

// A position off the page is ignored. put_char() and read_char() index the page by the cursor
// without a check and rely on this.
void Console::set_cursor(int row, int col) {
    Page& p = active();
    if (row < 0 || col < 0 || row >= p.rows || col >= p.cols) return;
    p.cur_row = row;
    p.cur_col = col;
    touch();
}

void Console::get_cursor(int* row, int* col) const {
    const Page& p = page(active_);
    if (row) *row = p.cur_row;
    if (col) *col = p.cur_col;
}

void Console::cursor_shape(int shape) {
    active().cursor_shape = shape ? 1 : 0;
    touch();
}

void Console::cursor_show(bool on) {
    active().cursor_visible = on;
    touch();
}

bool Console::cursor_shown() const { return page(active_).cursor_visible; }

// Takes the column before the row, the opposite of write_at(). The session mark is drawn again
// afterwards because the text may have covered the bottom right corner.
void Console::text_at(int col, int row, const char* text, uint16_t attr) {
    write_at(row, col, std::strlen(text), text, attr);
    dual_session_indicator();
}

// Centres the text: on 80 columns a title of 10 starts at (79 - 10 + 1) / 2 = 35. One wider than
// the page starts at column 0 and wraps. The cursor ends up behind the title.
void Console::title_line(int row, const char* text, uint16_t attr) {
    const int len = static_cast<int>(std::strlen(text));
    int col = (last_col() - len + 1) / 2;
    if (col < 0) col = 0;
    write_move(row, col, static_cast<std::size_t>(len), text, attr);
    dual_session_indicator();
}

// The formatted result is cut at 512 characters.
void Console::format_message(int col, int row, const char* format, ...) {
    char buf[513];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    write_move(row, col, std::strlen(buf), buf, ATTR_NORMAL);
    dual_session_indicator();
}

void Console::print_text(const char* format, ...) {
    char buf[1025];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    tty_print(buf);
}

// Prints one star per byte, so the length of the text shows but not its content.
void Console::print_stars(const char* text) {
    tty_print(std::string(std::strlen(text), '*').c_str());
}

// Gathers ordinary characters into runs and writes each run at the cursor. Backspace, newline and
// the escapes for reverse and normal are acted on; other control characters are drawn as
// characters. Each call starts in the normal attribute, so reverse does not carry over to the next
// one.
void Console::tty_print(const char* text) {
    uint16_t attr = ATTR_NORMAL;
    std::string gathered;
    // Must run before the cursor or the attribute changes, since the gathered run belongs to the
    // old position and the old attribute.
    auto flush = [&] {
        if (gathered.empty()) return;
        const Page& p = active();
        write_move(p.cur_row, p.cur_col, gathered.size(), gathered.c_str(), attr);
        gathered.clear();
    };
    for (const char* s = text; *s; ++s) {
        const char ch = *s;
        if (ch == '\b') {
            flush();
            Page& p = active();
            // Only moves the cursor; the cell keeps its character. It stops at column 0 and does
            // not go back to the row above.
            if (p.cur_col > 0) --p.cur_col;
        } else if (ch == '\n') {
            flush();
            Page& p = active();
            // A run that fills the row has already wrapped the cursor. On 80 columns, 80
            // characters from (5,0) leave it at (6,0), and the newline then moves it to (7,0).
            if (p.cur_row >= last_row()) {
                scroll_up(0, 0, last_row(), last_col(), 1);
                p.cur_row = last_row();
            } else {
                ++p.cur_row;
            }
            p.cur_col = 0;
        } else if (ch == 0x1B) {
            flush();
            // Skips the three characters after the escape; the loop's own step passes the last of
            // them. For an unknown sequence only the escape itself is dropped and the rest is
            // printed. The comparison stops at the end of the text, so a cut-off sequence is not
            // read past.
            if (std::strncmp(s + 1, "[7m", 3) == 0) {
                attr = ATTR_REVERSE;
                s += 3;
            } else if (std::strncmp(s + 1, "[0m", 3) == 0) {
                attr = ATTR_NORMAL;
                s += 3;
            }
        } else {
            gathered += ch;
        }
    }
    flush();
    touch();
    dual_session_indicator();
}

// Uses write_at() because a moving write that fills the last cell would scroll the page.
void Console::status_clear(uint16_t attr) {
    const std::string blank(static_cast<std::size_t>(cols_), ' ');
    write_at(last_row(), 0, blank.size(), blank.c_str(), attr);
}

// Clears the row first so that no part of a longer earlier text remains. The cursor does not move,
// and text wider than the row is cut at the page end.
void Console::status_line(const char* text, uint16_t attr) {
    status_clear(attr);
    const int len = static_cast<int>(std::strlen(text));
    int col = (last_col() - len + 1) / 2;
    if (col < 0) col = 0;
    write_at(last_row(), col, static_cast<std::size_t>(len), text, attr);
}

// Copies the eight bytes, in the order of kFrame; window_open() uses them from then on, while
// boxes already drawn stay as they are.
void Console::set_frame(const uint8_t frame[8]) { std::memcpy(frame_, frame, sizeof frame_); }

// Draws on the given page, which need not be the active one. A box that does not fit whole, or is
// less than two rows by two columns, is not drawn. The frame bytes go through code page 437 even
// where the locale map is on.
void Console::draw_box(int page_no, int top, int left, int bottom, int right,
                       const uint8_t frame[8]) {
    if (page_no < 0 || page_no >= CONSOLE_PAGES) return;
    Page& p = page(page_no);
    if (top < 0 || left < 0 || bottom >= p.rows || right >= p.cols || top >= bottom ||
        left >= right)
        return;
    const uint16_t a = cell_attr(ATTR_NORMAL);
    auto put = [&](int r, int c, uint8_t b) { p.at(r, c) = Cell{cp437_to_unicode(b), a}; };
    for (int c = left + 1; c < right; ++c) {
        put(top, c, frame[1]);
        put(bottom, c, frame[5]);
    }
    for (int r = top + 1; r < bottom; ++r) {
        put(r, right, frame[3]);
        put(r, left, frame[7]);
    }
    put(top, left, frame[0]);
    put(top, right, frame[2]);
    put(bottom, right, frame[4]);
    put(bottom, left, frame[6]);
    touch();
}

// The state is saved before select_page() changes the active page. page_no must be a valid page:
// select_page() ignores a bad number, and the calls after it would clear the current page.
void Console::window_open(int page_no, WindowSave* saved) {
    if (saved) {
        saved->page = active_;
        get_cursor(&saved->row, &saved->col);
        saved->cursor_visible = cursor_shown();
    }
    select_page(page_no);
    cursor_show(false);
    clear_screen();
    // The box ends one row above the bottom to leave the status line free: on 25 rows it covers
    // rows 0 to 23 and the status line is row 24.
    draw_box(active_, 0, 0, last_row() - 1, last_col(), frame_);
    status_clear(ATTR_REVERSE);
}

// The page is selected first because the two cursor calls act on the active page. Page contents
// are not saved, so the earlier screen reappears only if the window was opened on another page.
void Console::window_close(const WindowSave* saved) {
    if (!saved) return;
    select_page(saved->page);
    set_cursor(saved->row, saved->col);
    cursor_show(saved->cursor_visible);
}

// Blanks the inside but keeps the frame and the two rows under its top edge. On 25 x 80 that is
// rows 3 to 22, columns 1 to 78.
void Console::window_clear() {
    const std::string blank(static_cast<std::size_t>(cols_ > 2 ? cols_ - 2 : 0), ' ');
    for (int r = 3; r <= last_row() - 2; ++r)
        write_at(r, 1, blank.size(), blank.c_str(), ATTR_NORMAL);
}

// Returns 1 when the mark was drawn, which takes a connected session, dual sessions and the
// indicator setting together. Any session number other than 2 shows as 1. The mark sits in the
// last cell, where a moving write would scroll the page.
int Console::dual_session_indicator() {
    const ConsoleContext c = ctx();
    if (!c.session_connected || !c.dual_sessions || !c.session_indicator) return 0;
    const char mark[2] = {c.session_number == 2 ? '2' : '1', 0};
    write_at(last_row(), last_col(), 1, mark, ATTR_REVERSE);
    return 1;
}

// ---- The console of the running client ----

namespace {
std::function<void(const Console&)> g_renderer;
// Version last shown. The largest value stands for nothing shown yet, so the first flush draws.
uint64_t g_rendered = ~0ull;
// Atomic because the request may come from another thread; the console itself has no locking.
std::atomic<bool> g_redraw{false};
std::function<void(unsigned)> g_beeper;
}  // namespace

// Built on first use, so calls made during static initialisation already find a complete console.
Console& console() {
    static Console c;
    return c;
}

int alloc_display_pages(int rows, int cols) {
    if (rows <= 0 || cols <= 0) return 216;
    console().alloc(rows, cols);
    return 0;
}

// Forgetting the version shown makes the next flush draw for the new renderer even if the page is
// unchanged.
void console_set_renderer(std::function<void(const Console&)> render) {
    g_renderer = std::move(render);
    g_rendered = ~0ull;
}

void console_request_redraw() { g_redraw = true; }

void console_flush() {
    if (!g_renderer) return;
    // The exchange comes first so that a pending request is taken and cleared in one step. One
    // that arrives during rendering stays set for the next flush.
    if (!g_redraw.exchange(false) && g_rendered == console().version()) return;
    g_rendered = console().version();
    g_renderer(console());
}

void console_set_beeper(std::function<void(unsigned)> beeper) { g_beeper = std::move(beeper); }

void do_Beep(unsigned ms) {
    if (g_beeper) g_beeper(ms);
}

// Blocks the calling thread and does not flush, so changes have to be flushed beforehand to be
// visible during the pause.
void do_Sleep(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The free functions from here on act on the single object returned by console().
void select_page(int n) { console().select_page(n); }
int current_page() { return console().current_page(); }
void write_at(int row, int col, std::size_t len, const char* text, uint16_t attr) {
    console().write_at(row, col, len, text, attr);
}
void write_move(int row, int col, std::size_t len, const char* text, uint16_t attr) {
    console().write_move(row, col, len, text, attr);
}
void write_dbcs_at(int row, int col, std::size_t len, const char* text, uint16_t attr) {
    console().write_dbcs_at(row, col, len, text, attr);
}
void write_dbcs_move(int row, int col, std::size_t len, const char* text, uint16_t attr) {
    console().write_dbcs_move(row, col, len, text, attr);
}
void write_wide_at(int row, int col, std::size_t len, const char* text, uint16_t attr) {
    console().write_wide_at(row, col, len, text, attr);
}
void write_wide_move(int row, int col, std::size_t len, const char* text, uint16_t attr) {
    console().write_wide_move(row, col, len, text, attr);
}
void clear_screen() { console().clear_screen(); }
void screen_reset() { console().screen_reset(); }
void scroll_up(int top, int left, int bottom, int right, int lines) {
    console().scroll_up(top, left, bottom, right, lines);
}
void put_char(uint16_t ch, uint16_t attr) { console().put_char(ch, attr); }
uint16_t read_char(uint16_t* attr) { return console().read_char(attr); }
void set_cursor(int row, int col) { console().set_cursor(row, col); }
void get_cursor(int* row, int* col) { console().get_cursor(row, col); }
void cursor_shape(int shape) { console().cursor_shape(shape); }
void cursor_show(bool on) { console().cursor_show(on); }
bool cursor_shown() { return console().cursor_shown(); }
void text_at(int col, int row, const char* text, uint16_t attr) {
    console().text_at(col, row, text, attr);
}
void title_line(int row, const char* text, uint16_t attr) { console().title_line(row, text, attr); }
void format_message(int col, int row, const char* format, ...) {
    char buf[513];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    // Passed through "%s" because the text is already formatted; a percent sign in it would
    // otherwise be taken as a format.
    console().format_message(col, row, "%s", buf);
}
void print_text(const char* format, ...) {
    char buf[1025];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    console().tty_print(buf);
}
void print_stars(const char* text) { console().print_stars(text); }
void tty_print(const char* text) { console().tty_print(text); }
void status_clear(uint16_t attr) { console().status_clear(attr); }
void status_line(const char* text, uint16_t attr) { console().status_line(text, attr); }
void window_open(int page, WindowSave* saved) { console().window_open(page, saved); }
void window_close(const WindowSave* saved) { console().window_close(saved); }
void window_clear() { console().window_clear(); }
void draw_box(int page, int top, int left, int bottom, int right, const uint8_t frame[8]) {
    console().draw_box(page, top, left, bottom, right, frame);
}
int dual_session_indicator() { return console().dual_session_indicator(); }
int set_colour(int which, int entry, int value) {
    return console().set_colour(which, entry, value);
}
