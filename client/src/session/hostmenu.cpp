/*
 * Keeps one host menu in a fixed memory block and runs the scrolling list that shows it. Begin
 * wipes the block and stores the clipped rectangle, add cuts a comma list into padded items, show
 * draws the title and hands the items to list_pick, and end empties the list. list_pick loops over
 * keys: picker_translate may remap one, picker_key moves selection and window, and draw_picker
 * repaints. Items count from 1 in the picker state and in the host's results, but from 0 in
 * list_pick's result.
 */
#include "hostmenu.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "clientstate.h"
#include "console.h"
#include "event.h"
#include "keyb.h"

static_assert(sizeof(HostMenu) <= HOST_MENU_SIZE, "the menu block fits its region of the device block");
static_assert(std::is_trivially_copyable_v<HostMenu>, "the menu block lives in raw memory");

namespace {

HostMenu g_own_menu;           // before the device block exists (tests)
// Outlives a single list_pick call: the mode stays on until another posted arrow key or a reset.
bool g_letter_mode = false;

// Just one menu exists, so the only valid handle is the 1 that host_menu_begin returns.
bool menu_ok(int menu) { return menu == 1; }

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// Once the device has started, the menu lives in the device block; what was put in g_own_menu
// before is not carried over.
HostMenu& host_menu() {
    if (!device_started()) return g_own_menu;
    return *std::launder(reinterpret_cast<HostMenu*>(dev_host_menu()));
}

int host_menu_begin(int top, int left, int bottom, int right, bool frame, const char* title,
                    std::size_t title_len) {
    if (top < 0 || left < 0 || bottom < 0 || right < 0 || bottom < top || right < left) return MENU_BAD;
    Console& con = console();
    if (bottom > con.last_row()) bottom = con.last_row();
    if (right > con.last_col()) right = con.last_col();
    HostMenu& m = host_menu();
    // Drops the items and count of an earlier menu, so add starts again at slot 0.
    std::memset(&m, 0, sizeof m);
    m.top = top;
    m.left = left;
    m.bottom = bottom;
    m.right = right;
    m.frame = frame ? 1 : 0;
    // The title comes with a length and is cut to 31 characters, which leaves room for the
    // terminator at index n.
    const std::size_t n = title_len < HOST_MENU_TITLE ? title_len : HOST_MENU_TITLE;
    std::memcpy(m.title, title, n);
    m.title[n] = '\0';
    m.active = 1;
    return 1;
}

// Adds exactly n items or reports why not; items stored before an error stay in the menu. With n =
// 2, "A,,B" stores A and B and gives 0, "A" gives MENU_SHORT, and "A,B,C" stores two and gives
// MENU_LONG.
int host_menu_add(int menu, int n, const char* list, std::size_t len) {
    if (!menu_ok(menu)) return MENU_BAD;
    HostMenu& m = host_menu();
    if (m.count >= HOST_MENU_ITEMS) return MENU_FULL;
    // Framed and one column wide the sum is negative: an item then has no room at all.
    const int width = clamp(m.right - m.left - 1 + (m.frame ? 0 : 2), 0, HOST_MENU_ITEM_WIDTH);
    const std::string text(list, len);
    std::size_t pos = 0;
    // The next item of the list; separators next to each other make no empty item.
    auto next = [&](std::string& out) {
        while (pos < text.size() && text[pos] == ',') ++pos;
        if (pos >= text.size()) return false;
        const std::size_t end = text.find(',', pos);
        out = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end;
        return true;
    };
    std::string item;
    for (int i = 0; i < n; ++i) {
        if (m.count >= HOST_MENU_ITEMS) return MENU_FULL;
        if (!next(item)) return MENU_SHORT;
        // Pads or cuts to the inner width. With left 10 and right 30 a framed menu has 19 columns
        // (11 to 29), an unframed one 21. The clamp to 30 keeps the terminator inside the slot.
        item.resize(static_cast<std::size_t>(width), ' ');
        std::memcpy(m.items[m.count], item.data(), item.size());
        m.items[m.count][item.size()] = '\0';
        ++m.count;
    }
    // Commas left at the end do not count as a further item, since next skips them first.
    return next(item) ? MENU_LONG : 0;
}

// Returns the chosen item from 1, or 0 for Escape, because list_pick's -1 is raised by one. A
// default outside the list becomes item 1, and an empty menu is refused with MENU_FULL.
int host_menu_show(int menu, int default_item) {
    if (!menu_ok(menu)) return MENU_BAD;
    HostMenu& m = host_menu();
    if (m.count == 0) return MENU_FULL;
    const int selected = default_item >= 1 && default_item <= m.count ? default_item : 1;
    int row = 0, col = 0;
    get_cursor(&row, &col);
    const bool shown = cursor_shown();
    cursor_show(false);
    clear_screen();
    // A framed menu with top 5 has its title on row 6, the dashes on row 7 and its items from row
    // 8 to one row above the bottom border.
    const int inset = m.frame ? 1 : 0;
    const int title_row = m.top + inset, title_col = m.left + inset;
    const int list_bottom = m.bottom - inset, list_right = m.right - inset;
    const std::size_t title_len = std::strlen(m.title);
    write_at(title_row, title_col, title_len, m.title, ATTR_NORMAL);
    const std::string dashes(title_len, '-');
    write_at(title_row + 1, title_col, dashes.size(), dashes.c_str(), ATTR_NORMAL);
    if (m.frame) {
        draw_box(current_page(), m.top, m.left, m.bottom, m.right, console().frame());
    }
    const char* items[HOST_MENU_ITEMS];
    for (int i = 0; i < m.count; ++i) items[i] = m.items[i];
    // In the monitor state the menu is only displayed: list_pick returns at once, the result is 1,
    // and the screen is left standing.
    const bool monitor = g_client.state == CS_MONITOR;
    const int picked = list_pick(title_row + 2, title_col, list_bottom, list_right, items, m.count, selected, 0, monitor);
    if (!monitor) clear_screen();
    set_cursor(row, col);
    cursor_show(shown);
    return picked + 1;
}

int host_menu_end(int menu) {
    if (!menu_ok(menu)) return MENU_BAD;
    HostMenu& m = host_menu();
    m.active = 0;
    m.count = 0;
    return 0;
}

// ---- the list picker --------------------------------------------------------------------------

Picker picker_start(int count, int height, int selected, int offset) {
    Picker p;
    p.count = count;
    p.height = height;
    p.sel = clamp(selected, 1, count > 0 ? count : 1);
    // The offset is the row of the window on which the selected item should appear, counted from
    // 0.
    offset = clamp(offset, 0, height > 0 ? height - 1 : 0);
    p.first = clamp(p.sel - offset, 1, count > 0 ? count : 1);
    // Pulls the window back so that no rows stay empty below the last item. With 20 items, height
    // 5, selection 19 and offset 0, first goes from 19 to 16.
    if (height > 0 && count >= height && p.first + height - 1 > count) p.first = count - height + 1;
    return p;
}

namespace {
// The window follows the selection when it has left it.
void follow(Picker& p) {
    if (p.height <= 0) return;
    if (p.sel < p.first) p.first = p.sel;
    if (p.sel > p.first + p.height - 1) p.first = p.sel - p.height + 1;
}
}  // namespace

// Escape must match scan code, character and empty modifiers, and it works on an empty list too.
// Enter is ignored there, so a choice always names an existing item.
PickKey picker_key(Picker& p, uint32_t key, const char* const* items) {
    if (key == make_key(SC_ESC, 0x1B, 0)) return PickKey::escape;
    if (p.count <= 0) return PickKey::more;
    switch (key_scan(key)) {
    case SC_ENTER: return PickKey::chosen;
    case SC_HOME:
        p.sel = p.first = 1;
        return PickKey::more;
    case SC_UP:
        if (p.sel > 1) --p.sel;
        follow(p);
        return PickKey::more;
    case SC_DOWN:
        if (p.sel < p.count) ++p.sel;
        follow(p);
        return PickKey::more;
    case SC_PGUP: {
        // Selection and window move by the same step, so the highlight keeps its screen row until
        // one of them reaches item 1.
        const int step = p.height > 0 ? p.height : 1;
        p.sel = p.sel - step < 1 ? 1 : p.sel - step;
        p.first = p.first - step < 1 ? 1 : p.first - step;
        follow(p);
        return PickKey::more;
    }
    case SC_PGDN: {
        const int step = p.height > 0 ? p.height : 1;
        // The last window start that still fills the window. With 20 items and height 5 it is 16:
        // selection 10 with first 8 goes to 15 and 13, then to 20 and 16.
        const int last_first = p.count - step + 1 < 1 ? 1 : p.count - step + 1;
        p.sel = p.sel + step > p.count ? p.count : p.sel + step;
        p.first = p.first + step > last_first ? last_first : p.first + step;
        follow(p);
        return PickKey::more;
    }
    default: break;
    }
    const int ch = std::tolower(key_char(key));
    if (ch == 0) return PickKey::more;
    auto matches = [&](int item) { return std::tolower(static_cast<unsigned char>(items[item - 1][0])) == ch; };
    int found = 0;
    // The search for a first letter runs from below the selection to the end, then from the top,
    // so repeated presses cycle through the matches.
    for (int i = p.sel + 1; i <= p.count && !found; ++i)
        if (matches(i)) found = i;
    for (int i = 1; i < p.sel && !found; ++i)
        if (matches(i)) found = i;
    if (!found) return PickKey::more;
    p.sel = found;
    // Out of view the item comes in at the window's bottom.
    if (p.height > 0 && (found < p.first || found > p.first + p.height - 1))
        p.first = found - p.height + 1 < 1 ? 1 : found - p.height + 1;
    return PickKey::more;
}

bool picker_translate(uint32_t& key) {
    const uint8_t mods = key_mods(key);
    if (mods != 8 && mods != 16) return true;
    const uint8_t scan = key_scan(key);
    // The arrow is used up by the switch and does not move the selection.
    if (scan == SC_UP || scan == SC_LEFT || scan == SC_RIGHT || scan == SC_DOWN) {
        g_letter_mode = !g_letter_mode;
        return false;
    }
    if (!g_letter_mode) return true;
    static const uint8_t kFrom[6] = {0x10, 0x11, 0x16, 0x21, 0x2F, 0x30};
    static const uint8_t kTo[6] = {SC_UP, SC_RIGHT, SC_LEFT, SC_PGDN, SC_DOWN, SC_PGUP};
    // Entry i of kFrom turns into entry i of kTo, with no character or modifiers, so picker_key
    // treats it as a movement and not as a letter search.
    for (int i = 0; i < 6; ++i)
        if (scan == kFrom[i]) key = make_key(kTo[i], 0, 0);
    return true;
}

void picker_letter_mode_reset() { g_letter_mode = false; }

namespace {
void draw_picker(const Picker& p, int top, int left, int width, const char* const* items) {
    // A negative width would become a huge size in the resize below.
    if (width <= 0) return;
    for (int i = 0; i < p.height; ++i) {
        const int item = p.first + i;
        std::string line;
        uint16_t attr = ATTR_NORMAL;
        if (item >= 1 && item <= p.count) {
            line = items[item - 1];
            if (item == p.sel) attr = ATTR_REVERSE;
        }
        // Rows past the last item are written as blanks, which erases what an earlier window
        // showed there.
        line.resize(static_cast<std::size_t>(width), ' ');
        write_at(top + i, left, line.size(), line.c_str(), attr);
    }
}
}  // namespace

// Blocks until Enter, Escape or the end of the wait, unless display_only is set. The bounds are
// inclusive: top 8 and bottom 12 give five rows.
int list_pick(int top, int left, int bottom, int right, const char* const* items, int count,
              int selected, int offset, bool display_only) {
    Picker p = picker_start(count, bottom - top + 1, selected, offset);
    const int width = right - left + 1;
    int row = 0, col = 0;
    get_cursor(&row, &col);
    draw_picker(p, top, left, width, items);
    set_cursor(row, col);
    if (display_only) return 0;
    for (;;) {
        uint32_t key = 0;
        // A closing console or an ended session ends the menu as Escape would.
        if (dialog_wait_over()) return -1;
        console_flush();
        if (!keyb_get_key(key)) {
            keyb_idle();
            continue;
        }
        if (!picker_translate(key)) continue;
        switch (picker_key(p, key, items)) {
        case PickKey::escape: return -1;
        case PickKey::chosen: return p.sel - 1;
        case PickKey::more: break;
        }
        draw_picker(p, top, left, width, items);
        set_cursor(row, col);
    }
}
