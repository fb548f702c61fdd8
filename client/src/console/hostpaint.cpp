// Interpreter of the order bytes in host screen text.
#include "hostpaint.h"

#include <cstring>
#include <string>

#include "console.h"
#include "consolestate.h"

namespace {

constexpr uint16_t kReverse = 0x1B70;
constexpr uint16_t kNormal = 0x1B07;
constexpr uint8_t kInputField = 0x08;

// Writing up to the bottom-right cell through the cursor would scroll the page, so a text that
// reaches it is written without moving the cursor.
bool fits_before_end(const Console& con, int row, int col, std::size_t cells) {
    // Counts cells from the top-left corner. On a page of 25 by 80, 9 cells from row 24, column 70
    // end at 1999 and fit; 10 cells end at 2000 and do not.
    const long end = col + static_cast<long>(row) * con.cols() + static_cast<long>(cells);
    return end < static_cast<long>(con.rows()) * con.cols();
}

}  // namespace

// Goes through the run once, gathering plain characters in pending and writing them in one piece
// at an attribute change, before double-byte text, at the length limit and at the end. Attribute
// and field flags start afresh with each call. An order cut off at the end of the run does no
// harm: i then passes length and the loop ends.
void paint_host_text(Console& con, const uint8_t* run, std::size_t length) {
    std::string pending;
    uint16_t attr = ATTR_NORMAL;
    uint8_t flags = 0;

    // Writes with the attribute in force at the moment, so it has to run before attr changes;
    // otherwise text already gathered would take the new look.
    auto write_pending = [&] {
        if (pending.empty()) return;
        int row = 0, col = 0;
        con.get_cursor(&row, &col);
        if (fits_before_end(con, row, col, pending.size()))
            con.write_move(row, col, pending.size(), pending.c_str(), attr);
        else
            con.write_at(row, col, pending.size(), pending.c_str(), attr);
        pending.clear();
    };
    auto append = [&](char c) {
        // The writers refuse 8192 bytes or more: write what is gathered and go on.
        if (pending.size() >= DRAW_TEXT_MAX - 1) write_pending();
        pending += c;
    };
    // Inside an input field blanks show as underscores, which makes the field's extent visible.
    auto fill = [&] { return (flags & kInputField) ? '_' : ' '; };

    std::size_t i = 0;
    while (i < length) {
        const uint8_t b = run[i];
        switch (b) {
        case ORDER_ESC: {
            write_pending();
            // The bytes left after the escape, tested before each memcmp so that it does not read
            // past the run.
            const std::size_t left = length - i - 1;
            if (left >= 3 && std::memcmp(run + i + 1, "[7m", 3) == 0) {
                attr = kReverse;
                i += 4;
            } else if (left >= 3 && std::memcmp(run + i + 1, "[0m", 3) == 0) {
                attr = kNormal;
                i += 4;
            } else {
                // For an unknown sequence only the escape byte is skipped; what follows is shown
                // as text.
                i += 1;
            }
            break;
        }
        case ORDER_FIELD:
            // Only the low four bits count. Gathered text need not be written first, because
            // fill() has already chosen its characters and the flags do not touch the attribute.
            if (i + 1 < length) flags = run[i + 1] & 0x0F;
            i += 2;
            break;
        case ORDER_COLOUR:
            write_pending();
            if (i + 1 < length) attr = static_cast<uint16_t>(ATTR_COLOUR + run[i + 1]);
            i += 2;
            break;
        case ORDER_FILL: {
            // The count is one byte, so 0 to 255 fill characters; a missing count gives none.
            const int n = i + 1 < length ? run[i + 1] : 0;
            for (int k = 0; k < n; ++k) append(fill());
            i += 2;
            break;
        }
        case ORDER_WIDE:
        case ORDER_DBCS: {
            // Gathered text must go out first, since the pairs are written at the cursor position
            // it leaves behind.
            write_pending();
            std::string pairs;
            std::size_t j = i + 1;
            // The end byte is looked for only at the start of a pair, so the same value as a
            // second byte is data.
            while (j < length && run[j] != ORDER_END) {
                if (j + 1 >= length) break;         // half a pair at the end is dropped
                pairs += static_cast<char>(run[j]);
                pairs += static_cast<char>(run[j + 1]);
                j += 2;
            }
            if (j < length && run[j] == ORDER_END) ++j;
            i = j;
            if (pairs.empty()) break;
            // A pair takes one cell in a wide run and two in a DBCS run: 6 bytes fill 3 or 6
            // cells.
            const std::size_t cells = b == ORDER_WIDE ? pairs.size() / 2 : pairs.size();
            int row = 0, col = 0;
            con.get_cursor(&row, &col);
            const bool move = fits_before_end(con, row, col, cells);
            if (b == ORDER_WIDE) {
                if (move)
                    con.write_wide_move(row, col, pairs.size(), pairs.data(), attr);
                else
                    con.write_wide_at(row, col, pairs.size(), pairs.data(), attr);
            } else {
                if (move)
                    con.write_dbcs_move(row, col, pairs.size(), pairs.data(), attr);
                else
                    con.write_dbcs_at(row, col, pairs.size(), pairs.data(), attr);
            }
            break;
        }
        case ' ':
            append(fill());
            ++i;
            break;
        default:
            append(static_cast<char>(b));
            ++i;
            break;
        }
    }
    // Text after the last order is still waiting here.
    write_pending();
    con.dual_session_indicator();
}

// Paints on the client's own console, and before that looks for the watched text. The search sees
// the raw bytes of this one run up to its first null, so order bytes in the middle of the wanted
// text prevent a match.
void paint_host_text(const uint8_t* run, std::size_t length) {
    if (g_console.watch_armed) {
        const std::string text(reinterpret_cast<const char*>(run),
                               strnlen(reinterpret_cast<const char*>(run), length));
        // The bound on strnlen covers a watch_text that fills its array and has no null at the
        // end.
        const std::string wanted(g_console.watch_text,
                                 strnlen(g_console.watch_text, sizeof g_console.watch_text));
        if (text.find(wanted) != std::string::npos) g_console.watch_seen = 1;
    }
    paint_host_text(console(), run, length);
}
