// The host screen painter on any run of text and order bytes, on pages of any size the client
// allows and from any cursor position: the page keeps its size and the cursor stays on it.
#include "check.h"

#include "console.h"
#include "device.h"
#include "hostpaint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const int rows = in.range(SCREEN_ROWS_MIN, SCREEN_ROWS_MAX);
    const int cols = in.range(SCREEN_COLS_MIN, SCREEN_COLS_MAX);
    const uint8_t flags = in.byte();
    Console con;
    con.alloc(rows, cols);
    con.context = [flags] {
        ConsoleContext c;
        c.session_connected = flags & 1;
        c.dual_sessions = flags & 2;
        c.session_indicator = flags & 4;
        c.session_number = 1 + ((flags >> 3) & 1);
        return c;
    };
    con.set_cursor(in.range(0, 255) % rows, in.range(0, 255) % cols);
    const std::string_view run = in.rest();
    paint_host_text(con, reinterpret_cast<const uint8_t*>(run.data()), run.size());

    int row = -1, col = -1;
    con.get_cursor(&row, &col);
    FUZZ_CHECK(row >= 0 && row < rows && col >= 0 && col < cols);
    for (int p = 0; p < CONSOLE_PAGES; ++p)
        FUZZ_CHECK(con.page(p).cells.size() == std::size_t(rows) * std::size_t(cols));
    return 0;
}
