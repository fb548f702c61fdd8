// Host menus: the server opens a menu (service 21), adds items (22), shows it and waits for the
// user's choice (23) and closes it (24). The menu is drawn by the list picker.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int HOST_MENU_ITEMS = 80;
constexpr int HOST_MENU_ITEM_WIDTH = 30;
constexpr int HOST_MENU_TITLE = 31;

// The menu block of the device block (cleared at device start).
struct HostMenu {
    int32_t top, left, bottom, right;
    int32_t frame;
    char title[HOST_MENU_TITLE + 1];
    int32_t active;
    int32_t count;
    char items[HOST_MENU_ITEMS][HOST_MENU_ITEM_WIDTH + 1];
};
HostMenu& host_menu();

// Results for the host: 1 opened, 0 done, an item number, or one of these.
enum : int { MENU_BAD = -1, MENU_FULL = -2, MENU_SHORT = -3, MENU_LONG = -4 };

int host_menu_begin(int top, int left, int bottom, int right, bool frame, const char* title,
                    std::size_t title_len);
int host_menu_add(int menu, int n, const char* list, std::size_t len);
int host_menu_show(int menu, int default_item);
int host_menu_end(int menu);

// The picker's window and selection; items count from 1.
struct Picker {
    int count = 0, height = 0;
    int sel = 1, first = 1;
};
Picker picker_start(int count, int height, int selected, int offset);
// One key on the items: go on, Escape, or Enter (the choice is p.sel).
enum class PickKey { more, escape, chosen };
PickKey picker_key(Picker& p, uint32_t key, const char* const* items);

// The picker's key reader: keys that scripts post (modifier byte 8 or 16) switch the alternate
// letter mode with an arrow key's scan code and, while it is on, some letters act as arrows.
// Returns false when the key only switched the mode.
bool picker_translate(uint32_t& key);
void picker_letter_mode_reset();

// The index of the chosen item counted from 0, or -1 for Escape (display_only: 0 at once).
int list_pick(int top, int left, int bottom, int right, const char* const* items, int count,
              int selected, int offset, bool display_only);
