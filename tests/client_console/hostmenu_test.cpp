// Host menus and the list picker: item widths and the add results, the picker's keys and its
// letter mode, and a shown menu as the page holds it.
#include <cstring>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "hostmenu.h"

namespace {

// Drives host menus through the calls that begin, fill, show and end them, and the list picker on
// its own with single keys. The calls share one menu block, so a begin comes first, adds fill its
// slots and a show returns the number of the chosen item. The block and the picker's letter mode
// outlive a test, which is why the fixture resets both. Where a menu is shown, scripted keys stand
// in for the user and the tests read the page's cells.
class HostMenuTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        host_menu() = HostMenu{};
        picker_letter_mode_reset();
    }
    static int begin(int top, int left, int bottom, int right, bool frame, const std::string& title = "Menu") {
        return host_menu_begin(top, left, bottom, right, frame, title.data(), title.size());
    }
    // The announced number is passed apart from the list, so a test can make the two disagree.
    static int add(int n, const std::string& list, int menu = 1) { return host_menu_add(menu, n, list.data(), list.size()); }
    static std::string item(int i) { return host_menu().items[i]; }
};

// An item's width is right - left + 1, less two columns for a frame, and at most 30. Columns 0 to
// 9 give 10 plain and 8 framed, which cuts the item to "Apples a". Column 5 alone with a frame
// leaves no room, so the item is stored empty but still counted. When list and announcement
// disagree, no more items than announced are kept and the result tells which way they differ.
TEST_F(HostMenuTest, ItemsTakeTheWidthOfTheMenuAndTheAddResultsTellWhatWasTaken) {
    struct Case {
        const char* what;
        int left, right;
        bool frame;
        int announced;
        std::string list;
        int result, count;
        std::string first;
    } cases[] = {
        {"ten columns, plain", 0, 9, false, 2, "Apples and pears,Fig", 0, 2, "Apples and"},
        {"ten columns, framed", 0, 9, true, 2, "Apples and pears,Fig", 0, 2, "Apples a"},
        {"short item padded", 0, 9, false, 1, "Fig", 0, 1, "Fig       "},
        {"wider than an item", 0, 60, false, 1, std::string(40, 'x'), 0, 1, std::string(30, 'x')},
        {"one column, framed", 5, 5, true, 1, "Overflowing item text", 0, 1, ""},
        {"three announced, two sent", 0, 9, false, 3, "A,B", MENU_SHORT, 2, "A         "},
        {"three announced, four sent", 0, 9, false, 3, "A,B,C,D", MENU_LONG, 3, "A         "},
        {"empty list", 0, 9, false, 1, "", MENU_SHORT, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host_menu() = HostMenu{};
        ASSERT_EQ(begin(2, c.left, 12, c.right, c.frame), 1);
        EXPECT_EQ(add(c.announced, c.list), c.result);
        EXPECT_EQ(host_menu().count, c.count);
        if (c.count > 0) {
            EXPECT_EQ(item(0), c.first);
        }
    }
    // A one-column framed menu leaves every slot of the block as it was: nothing spills over.
    host_menu() = HostMenu{};
    begin(2, 5, 12, 5, true);
    add(2, "Overflowing item text,Second");
    EXPECT_EQ(item(0), "");
    EXPECT_EQ(item(1), "");
    EXPECT_EQ(host_menu().items[2][0], '\0');
}

TEST_F(HostMenuTest, TheEightyFirstItemIsRefusedAndOnlyMenuOneExists) {
    ASSERT_EQ(begin(0, 0, 24, 20, false), 1);
    std::string list;
    // The list ends in a comma, yet 79 announced items give 0: the trailing separator does not
    // count as another item.
    for (int i = 0; i < 79; ++i) list += "i" + std::to_string(i) + ",";
    EXPECT_EQ(add(79, list), 0);
    // "last" takes slot 80 and "over" is refused, so MENU_FULL can come from a call that stored
    // part of its list.
    EXPECT_EQ(add(2, "last,over"), MENU_FULL);
    EXPECT_EQ(host_menu().count, 80);
    EXPECT_EQ(item(79).substr(0, 4), "last");
    EXPECT_EQ(add(1, "more"), MENU_FULL);
    EXPECT_EQ(add(1, "x", 2), MENU_BAD);
    EXPECT_EQ(host_menu_show(2, 1), MENU_BAD);
    EXPECT_EQ(host_menu_end(0), MENU_BAD);
    EXPECT_EQ(host_menu_end(1), 0);
    EXPECT_EQ(host_menu_show(1, 1), MENU_FULL) << "no items after the end";
}

// A negative top or edges in the wrong order are refused, while a rectangle that only runs over is
// cut: bottom 40 becomes 24 and right 95 becomes 79.
TEST_F(HostMenuTest, BeginChecksTheRectangleCutsItToTheScreenAndTheTitleTo31) {
    EXPECT_EQ(begin(-1, 0, 5, 5, false), MENU_BAD);
    EXPECT_EQ(begin(5, 0, 4, 5, false), MENU_BAD);
    EXPECT_EQ(begin(0, 6, 5, 5, false), MENU_BAD);
    ASSERT_EQ(begin(3, 70, 40, 95, false, std::string(40, 'T')), 1);
    EXPECT_EQ(host_menu().bottom, 24);
    EXPECT_EQ(host_menu().right, 79);
    EXPECT_EQ(std::string(host_menu().title), std::string(31, 'T'));
    EXPECT_EQ(host_menu().active, 1);
}

// Selection and first visible item count from 1; offset is how many rows the selection sits below
// the window's top. Seven items at height 3 allow a first item of 5 at most (7 - 3 + 1), so
// selection 7 with offset 0 starts at 5. Typing c on item 7 wraps to cherry, item 3, and puts it
// on the bottom row, which makes the first item 1.
TEST_F(HostMenuTest, PickerKeys) {
    const std::vector<std::string> names = {"apple", "Banana", "cherry", "apricot", "beet", "corn", "avocado"};
    std::vector<const char*> items;
    // The pointers lead into names, which must stay unchanged while they are in use.
    for (const auto& n : names) items.push_back(n.c_str());
    struct Case {
        const char* what;
        int height, selected, offset;
        std::vector<uint32_t> keys;
        PickKey last;
        int sel, first;
    } cases[] = {
        {"start lowered to end with the last item", 3, 7, 0, {}, PickKey::more, 7, 5},
        {"offset past the window", 3, 2, 9, {}, PickKey::more, 2, 1},
        {"down then enter", 3, 1, 0, {kDown, kEnter}, PickKey::chosen, 2, 1},
        {"down scrolls one row", 3, 3, 2, {kDown}, PickKey::more, 4, 2},
        {"up at the top stays", 3, 1, 0, {kUp, kUp}, PickKey::more, 1, 1},
        {"down at the end stays", 3, 7, 0, {kDown}, PickKey::more, 7, 5},
        {"page down by the height", 3, 1, 0, {make_key(SC_PGDN, 0, 0)}, PickKey::more, 4, 4},
        {"page down not past the end", 3, 6, 0, {make_key(SC_PGDN, 0, 0)}, PickKey::more, 7, 5},
        {"page up not before the start", 3, 2, 0, {make_key(SC_PGUP, 0, 0)}, PickKey::more, 1, 1},
        {"home", 3, 6, 0, {make_key(SC_HOME, 0, 0)}, PickKey::more, 1, 1},
        {"letter finds the next, any case", 3, 1, 0, {typed('B')}, PickKey::more, 2, 1},
        {"letter wraps to the start, shown at the bottom", 3, 7, 0, {typed('c')}, PickKey::more, 3, 1},
        {"letter past the window", 3, 1, 0, {typed('a'), typed('a')}, PickKey::more, 7, 5},
        {"no match changes nothing", 3, 2, 0, {typed('z')}, PickKey::more, 2, 2},
        {"end has no character", 3, 2, 0, {make_key(SC_END, 0, 0)}, PickKey::more, 2, 2},
        {"escape", 3, 4, 0, {kDown, kEsc}, PickKey::escape, 5, 4},
        {"shifted escape is no escape", 3, 4, 0, {make_key(SC_ESC, 0x1B, KEYMOD_SHIFT)}, PickKey::more, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picker p = picker_start(7, c.height, c.selected, c.offset);
        // Cases without keys keep this value and check only how picker_start adjusts the window.
        PickKey last = PickKey::more;
        for (uint32_t k : c.keys) last = picker_key(p, k, items.data());
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(p.sel, c.sel);
        EXPECT_EQ(p.first, c.first);
    }
}

// picker_translate rewrites the key in place and returns false for a key it used up itself. The
// mode is off after SetUp; one posted arrow turns it on and the next turns it off.
TEST_F(HostMenuTest, LetterModeOfScriptKeysLastsFromOnePickerToTheNext) {
    auto posted = [](uint8_t scan, uint8_t mods) { return make_key(scan, 'x', mods); };
    uint32_t k = posted(0x2F, 8);
    EXPECT_TRUE(picker_translate(k));
    EXPECT_EQ(k, posted(0x2F, 8)) << "off: a letter stays a letter";
    k = posted(SC_LEFT, 16);
    EXPECT_FALSE(picker_translate(k)) << "an arrow switches the mode";
    const std::pair<uint8_t, uint8_t> map[] = {{0x10, SC_UP}, {0x11, SC_RIGHT}, {0x16, SC_LEFT},
                                               {0x21, SC_PGDN}, {0x2F, SC_DOWN}, {0x30, SC_PGUP}};
    for (auto [from, to] : map) {
        k = posted(from, 8);
        EXPECT_TRUE(picker_translate(k));
        // The translated key keeps neither the character nor the modifier of the posted one.
        EXPECT_EQ(k, make_key(to, 0, 0)) << int(from);
    }
    // Modifier 0 sets this key apart from the posted one with the same scan code; the mode is
    // still on here.
    k = make_key(0x2F, 'v', 0);
    picker_translate(k);
    EXPECT_EQ(k, make_key(0x2F, 'v', 0)) << "the user's own keys are never translated";
    k = posted(SC_DOWN, 8);
    EXPECT_FALSE(picker_translate(k));
    k = posted(0x2F, 8);
    picker_translate(k);
    EXPECT_EQ(key_scan(k), 0x2F) << "switched off again";
}

// The frame takes rows 2 and 9, the title and dashes rows 3 and 4, so four rows remain for items.
// Six items allow a first item of 3 at most (6 - 4 + 1), which is why default item 3 can sit on
// the top row with Fig on the last.
TEST_F(HostMenuTest, ShownMenuDrawsTitleDashesFrameAndSelectionThenRestoresTheScreen) {
    ASSERT_EQ(begin(2, 10, 9, 30, true, "Fruit"), 1);
    ASSERT_EQ(add(6, "Apple,Banana,Cherry,Date,Elder,Fig"), 0);
    set_cursor(20, 7);
    cursor_show(true);
    KeyScript keys;
    keys.check([] {
            EXPECT_EQ(cells(0, 3, 11, 5), "Fruit");
            EXPECT_EQ(cells(0, 4, 11, 5), "-----");
            EXPECT_EQ(cells(0, 2, 10, 1), "┌");
            EXPECT_EQ(cells(0, 9, 30, 1), "┘");
            // Rows 5 to 8 hold four of the six items from the default item 3 on, it in reverse video.
            EXPECT_EQ(cells(0, 5, 11, 19), "Cherry             ");
            EXPECT_EQ(cells(0, 8, 11, 19), "Fig                ");
            EXPECT_EQ(console().page(0).at(5, 11).attr, console().cell_attr(ATTR_REVERSE));
            EXPECT_EQ(console().page(0).at(6, 11).attr, console().cell_attr(ATTR_NORMAL));
            EXPECT_EQ(trow(0, 9).find("Elder"), std::string::npos) << "the frame's bottom row holds no item";
            EXPECT_FALSE(cursor_shown());
        })
        .key(kDown)
        .check([] { EXPECT_EQ(console().page(0).at(6, 11).attr, console().cell_attr(ATTR_REVERSE)); })
        .key(kEnter);
    keys.install();
    // Default 3 and one Down give 4, the item's place in the whole list and not its row.
    EXPECT_EQ(host_menu_show(1, 3), 4);
    int r = 0, c = 0;
    get_cursor(&r, &c);
    EXPECT_EQ(r, 20);
    EXPECT_EQ(c, 7);
    EXPECT_TRUE(cursor_shown());
    EXPECT_EQ(trow(0, 3), "") << "the screen is cleared after the choice";
}

// Items are numbered from 1, which leaves 0 free for Escape. A default of 0, or of 9 with three
// items, falls back to the first.
TEST_F(HostMenuTest, ShowResultsForTheHost) {
    struct Case {
        const char* what;
        int default_item;
        std::vector<uint32_t> keys;
        int result;
    } cases[] = {
        {"enter on the first", 0, {kEnter}, 1},
        {"default above the count is the first", 9, {kEnter}, 1},
        {"down from the first", 1, {kDown, kEnter}, 2},
        {"escape", 2, {kEsc}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(begin(0, 0, 10, 20, false), 1);
        ASSERT_EQ(add(3, "one,two,three"), 0);
        KeyScript keys;
        for (uint32_t k : c.keys) keys.key(k);
        keys.install();
        EXPECT_EQ(host_menu_show(1, c.default_item), c.result);
    }
}

TEST_F(HostMenuTest, HostMonitorDrawsTheMenuAndAnswersOneAtOnce) {
    g_client.state = CS_MONITOR;
    ASSERT_EQ(begin(0, 0, 10, 20, false, "Pick"), 1);
    ASSERT_EQ(add(2, "one,two"), 0);
    KeyScript keys;     // no keys: a wait would end the script and raise the menu abort
    keys.install();
    // The answer is 1 although the default item is 2, so it does not follow the highlighted item.
    EXPECT_EQ(host_menu_show(1, 2), 1);
    EXPECT_FALSE(keys.exhausted()) << "no key was waited for";
    EXPECT_EQ(trow(0, 0), "Pick");
    // Both items would fit, but the list is drawn from the default on, where the picker would pull
    // its window back to fill the rows.
    EXPECT_EQ(trow(0, 2), "two") << "the default item heads the list";
    EXPECT_EQ(console().page(0).at(2, 0).attr, console().cell_attr(ATTR_REVERSE));
}

}  // namespace
