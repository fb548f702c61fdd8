// The input-field editor, the keyboard test screen and the hot keys, on the page model.
#include <unistd.h>

#include "client.h"
#include "config.h"
#include "console_fixture.h"
#include "consolestate.h"

namespace {

// One edit of a field that starts at row 3, column 2. The scripted keys go in; the text, the
// ending key, the drawn cells and the cursor column are compared afterwards.
struct EditCase {
    const char* name;
    std::string initial;
    int length, type;
    bool upper;
    std::vector<uint32_t> keys;
    std::string text;           // the field afterwards
    int end;                    // the key that ended the edit
    std::string shown;          // row 3 from column 2, underscores drawn first
    int cursor_col;
};

TEST_F(ConsoleTest, EditFieldCases) {
    // A full field holds the cursor on its last position instead of moving past it. With length 2,
    // '1' fills position 0, '2' fills position 1 and the cursor stays there, so '3' overwrites the
    // '2' and leaves "13" with the cursor at column 3. With "123" already in a field of 3, the
    // cursor starts at column 4 for the same reason, and Backspace removes the '3' without moving
    // it.
    const EditCase cases[] = {
        {"backspace on a full field keeps the position", "123", 3, FIELD_DIGITS, false,
         {kBack, kEnter}, "12", EDIT_ENTER, "12_", 4},
        {"backspace after typing moves back", "", 5, FIELD_DIGITS, false,
         {typed('4'), typed('2'), kBack, kEnter}, "4", EDIT_ENTER, "4____", 3},
        {"refused characters are ignored", "", 5, FIELD_DIGITS, false,
         {typed('a'), typed('5'), typed('.'), kEnter}, "5", EDIT_ENTER, "5____", 3},
        {"typing on the last position replaces it", "", 2, FIELD_DIGITS, false,
         {typed('1'), typed('2'), typed('3'), kEnter}, "13", EDIT_ENTER, "13", 3},
        {"upper-cased hexadecimal", "", 12, FIELD_HEX, true,
         {typed('a'), typed('b'), typed('g'), typed('9'), kDown}, "AB9", EDIT_DOWN,
         "AB9_________", 5},
        {"password shows stars", "", 8, FIELD_PASSWORD, false,
         {typed('x'), typed('J'), typed('z'), kEnter}, "xJz", EDIT_ENTER, "***_____", 5},
        {"escape keeps the edit", "10.0.0.1", 15, FIELD_IPV4, false, {typed('5'), kEsc},
         "10.0.0.15", EDIT_ESCAPE, "10.0.0.15______", 11},
        {"up ends the edit", "", 3, FIELD_TEXT, false, {kUp}, "", EDIT_UP, "___", 2},
        {"backspace on an empty field does nothing", "", 3, FIELD_TEXT, false,
         {kBack, typed('q'), kEnter}, "q", EDIT_ENTER, "q__", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new console for the case, so that cells or a cursor left by the previous edit cannot
        // satisfy this one.
        console() = Console();
        const std::string underscores(static_cast<std::size_t>(c.length), '_');
        // write_at takes the row first and edit_field takes the column first; both calls mean row
        // 3, column 2.
        console().write_at(3, 2, underscores.size(), underscores.c_str(), ATTR_NORMAL);
        KeyScript script;
        for (uint32_t k : c.keys) script.key(k);
        script.install();
        std::string text = c.initial;
        EXPECT_EQ(edit_field(2, 3, text, c.length, c.type, c.upper), c.end);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(row(0, 3).substr(2, c.shown.size()), c.shown);
        int r, col;
        get_cursor(&r, &col);
        EXPECT_EQ(col, c.cursor_col);
        // Nothing left over means the edit did not end before its last key, which matters where
        // refused characters come first.
        EXPECT_EQ(script.left(), 0u);
    }
}

// Two Escapes end the screen when they follow each other directly. The script sends Escape, 'k',
// Escape, Escape: the 'k' breaks the first run, so the screen must still be there for the last
// two. If it counted Escapes in total it would stop one key early and left() would be 1.
TEST_F(ConsoleTest, KeyboardTestShowsEachKeyAndEndsOnTheSecondEscape) {
    g_console.terminate_key = 0x011B00;
    KeyScript script;
    // A check runs between the keys around it, once the screen has shown the key before. Scan code
    // 0x1E prints in decimal as 030, while the key code line prints scan, character and modifier
    // bytes in hexadecimal: 1E, 00, 04.
    script.key(make_key(0x1E, 0, KEYMOD_ALT))
        .check([] {
            EXPECT_EQ(cells(1, 2, 1, 14), "Scan Code: 030");
            EXPECT_EQ(cells(1, 7, 1, 14), "Alt Key  : ON ");
            EXPECT_EQ(cells(1, 10, 1, 17), "Key Code : 1E0004");
        })
        .key(kEsc)
        .check([] {
            EXPECT_EQ(cells(1, 2, 12, 3), "001");
            EXPECT_EQ(cells(1, 3, 12, 3), "027");
            EXPECT_EQ(cells(1, 4, 12, 1), " ");
            EXPECT_EQ(cells(1, 6, 12, 3), "OFF");
            EXPECT_EQ(cells(1, 10, 12, 6), "011B00");
            EXPECT_EQ(current_page(), 1);
        })
        .key(typed('k'))
        .key(kEsc)
        .key(kEsc);
    script.install();
    keyboard_test();
    EXPECT_EQ(script.left(), 0u);
    EXPECT_FALSE(script.exhausted());
    EXPECT_EQ(current_page(), 0);
    EXPECT_NE(dump(1).find("[ Keyboard Test ]"), std::string::npos);
    EXPECT_NE(dump(1).find("Press ESC Twice-End"), std::string::npos);
}

// The four scripted keys are taken one per keyb_get_key call. Escape is both the terminate and the
// connect-exit key here, so the client state alone decides what the same code does in the first
// three calls.
TEST_F(ConsoleTest, HotKeysInKeybGetKey) {
    g_console.terminate_key = 0x011B00;
    g_console.connect_exit_key = 0x011B00;
    g_console.abort_key = 0x100004;
    KeyScript script;
    script.key(kEsc).key(kEsc).key(kEsc).key(make_key(0x10, 0, KEYMOD_ALT));
    script.install();
    uint32_t key = 0;

    g_client.state = CS_CONNECT;            // Escape while connecting sets the connect-exit flag
    EXPECT_TRUE(keyb_get_key(key));
    EXPECT_EQ(g_console.connect_exit, 1);

    g_client.state = CS_SESSION;
    g_client.link_state = 4;                // the linking screen swallows the terminate key
    // False although a key was read: the caller gets nothing, and the link state moves from 4 to 7
    // instead.
    EXPECT_FALSE(keyb_get_key(key));
    EXPECT_EQ(g_client.link_state, 7);

    g_client.link_state = 1;                // in a session Escape is an ordinary key
    EXPECT_TRUE(keyb_get_key(key));
    EXPECT_EQ(key_report(key), "AC~011B00~ ~");

    EXPECT_THROW(keyb_get_key(key), ClientOutcome);     // the abort key ends the run
}

TEST_F(ConsoleTest, SessionKeysGoToTheirHandlers) {
    g_console.stats_key = 0x1F1303;
    g_console.echo_key = 0x120503;
    g_console.run_key = 0x131203;
    g_console.kill_key = 0x2C1A03;
    g_console.session_key = 0x1F5304;
    std::vector<std::string> seen;
    SessionKeyHandlers h;
    h.stats = [&] { seen.push_back("stats"); };
    h.echo = [&] { seen.push_back("echo"); };
    h.run_script = [&] { seen.push_back("run"); };
    h.kill_script = [&] { seen.push_back("kill"); };
    h.switch_session = [&] { seen.push_back("switch"); };
    // Reports land in the same list as the hot-key names, so a key that reaches the wrong handler,
    // or two handlers, changes the list.
    h.send_report = [&](const std::string& r) { seen.push_back(r); };
    keyb_set_session_handlers(h);
    KeyScript script;
    script.key(0x1F1303).key(0x120503).key(0x131203).key(0x2C1A03);   // four per call
    script.key(0x1F5304).key(typed('a'));
    script.install();
    // Takes the first four keys; the session key and 'a' stay behind for the next call.
    keyb_process();
    EXPECT_EQ(seen, (std::vector<std::string>{"stats", "echo", "run", "kill"}));
    seen.clear();
    keyb_process();     // no dual sessions: the session key is an ordinary key
    EXPECT_EQ(seen, (std::vector<std::string>{"AC~1F5304~ ~", "AC~1E6100~ ~"}));

    seen.clear();
    g_client.dual_sessions = 1;
    KeyScript again;
    again.key(0x1F5304);
    again.install();
    keyb_process();
    EXPECT_EQ(seen, (std::vector<std::string>{"switch"}));
    // The handlers write to the local list, so they are taken out before it goes out of scope.
    keyb_set_session_handlers({});
}

}  // namespace

namespace {

// An accented letter typed on the terminal goes the whole way: decoder, console-input queue,
// key pump, key mailbox; the keyboard test shows its code page character and a session would
// send it in a key report.
TEST_F(ConsoleTest, CharactersTheUsLayoutLacksReachTheScreenAndTheHost) {
    // The pipe takes the place of the terminal: bytes written to fds[1] are what console_read_keys
    // finds on fds[0].
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    console_input_fd(fds[0]);
    mbx_init();
    event_create();
    ASSERT_EQ(mbx_create(&g_client.key_mbx), 0);
    ASSERT_EQ(mbx_create(&g_client.coninp_mbx), 0);
    g_console.terminate_key = 0x011B00;
    keyb_set_source(nullptr);
    // What the input thread does with what the terminal sends.
    auto type = [&](const std::string& bytes) {
        ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ConsoleKeyEvent evs[8];
        // Reads until 50 ms bring no more events. That pause also releases a trailing Escape,
        // which the decoder holds back for as long as it could begin a sequence.
        for (int n; (n = console_read_keys(evs, 8, 50)) > 0;) console_input_queue(evs, n);
    };

    type("\xC3\xA9");                           // é
    bool seen = false;
    keyb_set_idle([&] {
        // The idle callback can run again while the screen waits. The flag lets the checks and the
        // two closing Escapes happen once.
        if (seen) return;
        seen = true;
        EXPECT_EQ(cells(1, 2, 1, 14), "Scan Code: 000");
        EXPECT_EQ(cells(1, 3, 1, 14), "Char Code: 130");
        // The length counts screen cells: eleven for the label and its blank, one for the accented
        // letter, although that letter is two bytes in the UTF-8 string compared.
        EXPECT_EQ(cells(1, 4, 1, 12), "Character: é");
        EXPECT_EQ(cells(1, 10, 1, 17), "Key Code : 008200");
        type("\x1b\x1b");
    });
    keyboard_test();
    EXPECT_TRUE(seen);
    EXPECT_EQ(current_page(), 0);

    std::vector<std::string> reports;
    SessionKeyHandlers h;
    h.send_report = [&](const std::string& r) { reports.push_back(r); };
    keyb_set_session_handlers(h);
    // The characters are 129 and 225 in code page 437, so the reports carry 81 and E1 with scan
    // code 00.
    type("\xC3\xBC\xC3\x9F");                   // ü ß
    keyb_process();
    keyb_set_session_handlers({});
    EXPECT_EQ(reports, (std::vector<std::string>{"AC~008100~ ~", "AC~00E100~ ~"}));

    ::close(fds[0]);
    ::close(fds[1]);
    // g_client and the input descriptor outlive the test, so the closed pipe and the mailboxes are
    // detached from them; descriptor 0 is standard input.
    console_input_fd(0);
    g_client.key_mbx = g_client.coninp_mbx = nullptr;
}

// The default hot keys typed on a terminal: Alt+S switches sessions and Alt+Q ends the client,
// each through the decoder, the console-input queue and the key pump.
TEST_F(ConsoleTest, DefaultAltHotKeysTypedOnATerminal) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    console_input_fd(fds[0]);
    mbx_init();
    event_create();
    ASSERT_EQ(mbx_create(&g_client.key_mbx), 0);
    ASSERT_EQ(mbx_create(&g_client.coninp_mbx), 0);
    // The codes come from the configuration table's defaults, so changing a default there without
    // the decoder producing the same code fails this test.
    const auto hot_key = [](int id) { return static_cast<uint32_t>(config_key(id)->def_num); };
    g_console.session_key = hot_key(CFG_SESSION_KEY);
    g_console.abort_key = hot_key(CFG_ABORT_KEY);
    g_console.terminate_key = hot_key(CFG_TERMINATE_KEY);
    keyb_set_source(nullptr);
    auto type = [&](const std::string& bytes) {
        ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ConsoleKeyEvent evs[8];
        for (int n; (n = console_read_keys(evs, 8, 50)) > 0;) console_input_queue(evs, n);
    };
    std::vector<std::string> seen;
    SessionKeyHandlers h;
    h.switch_session = [&] { seen.push_back("switch"); };
    h.send_report = [&](const std::string& r) { seen.push_back(r); };
    keyb_set_session_handlers(h);

    g_client.dual_sessions = 1;
    type("\x1bs");
    keyb_process();
    EXPECT_EQ(seen, (std::vector<std::string>{"switch"}));
    seen.clear();
    g_client.dual_sessions = 0;                 // one session: the host gets the key
    // Alt+S arrives as Escape plus 's' and is followed by a plain 's'. The two reports differ in
    // character and modifier: 53 with 04 against 73 with 00.
    type("\x1bs" "s");
    keyb_process();
    EXPECT_EQ(seen, (std::vector<std::string>{"AC~1F5304~ ~", "AC~1F7300~ ~"}));
    keyb_set_session_handlers({});

    type("\x1bq");
    uint32_t key = 0;
    EXPECT_THROW(keyb_get_key(key), ClientOutcome);

    ::close(fds[0]);
    ::close(fds[1]);
    console_input_fd(0);
    g_client.key_mbx = g_client.coninp_mbx = nullptr;
}

TEST_F(ConsoleTest, TerminalBytesReachTheKeyMailboxInOrder) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    console_input_fd(fds[0]);
    // Six keys in eighteen bytes: a, b, Up, c, Ctrl+Shift+S, d. In the last sequence 83 is the
    // code of 'S' and 6 is one plus the terminal's Shift (1) and Ctrl (4) bits, which becomes
    // modifier 3 in the key code.
    const std::string typed_bytes = "ab\x1b[Ac\x1b[27;6;83~d";
    ASSERT_EQ(::write(fds[1], typed_bytes.data(), typed_bytes.size()),
              static_cast<ssize_t>(typed_bytes.size()));

    // The input thread's reader hands over decoded console events.
    ConsoleKeyEvent evs[16];
    int n = 0;
    // A read may return part of the keys, so new events are placed after those already there and
    // the loop ends at six or after ten tries.
    for (int tries = 0; tries < 10 && n < 6; ++tries) n += console_read_keys(evs + n, 16 - n, 100);
    ASSERT_EQ(n, 6);

    // They go through the console-input mailbox; the pump moves them to the key mailbox.
    mbx_init();
    ASSERT_EQ(mbx_create(&g_client.key_mbx), 0);
    ASSERT_EQ(mbx_create(&g_client.coninp_mbx), 0);
    EXPECT_EQ(console_input_queue(evs, n), 6);
    keyb_set_source(nullptr);
    std::vector<uint32_t> keys;
    uint32_t key = 0;
    while (keyb_get_key(key)) keys.push_back(key);
    const std::vector<uint32_t> want = {
        make_key(0x1E, 'a', 0), make_key(0x30, 'b', 0),    make_key(SC_UP, 0, 0),
        make_key(0x2E, 'c', 0), make_key(0x1F, 0x13, 3), make_key(0x20, 'd', 0)};
    EXPECT_EQ(keys, want);

    // A lone Escape is let go once no sequence follows it.
    ASSERT_EQ(::write(fds[1], "\x1b", 1), 1);
    n = console_read_keys(evs, 16, 500);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(key_from_event(evs[0]), kEsc);

    // BIOS-style reads record the shift state.
    const ConsoleKeyEvent alt_shift = key_event(0x1F, 0, KEYMOD_ALT | KEYMOD_SHIFT);
    console_input_queue(&alt_shift, 1);
    EXPECT_EQ(keys_waiting(), 1);
    EXPECT_EQ(read_key(), 0x1F00);
    // The BIOS flag byte, not the KEYMOD bits: 1 and 2 are the right and left Shift keys, 8 is
    // Alt. The read that finds no key afterwards sets it back to 0.
    EXPECT_EQ(shift_state(), 3 | 8);
    EXPECT_EQ(read_key(), 0);
    EXPECT_EQ(shift_state(), 0);

    ::close(fds[0]);
    ::close(fds[1]);
    console_input_fd(0);
    g_client.key_mbx = g_client.coninp_mbx = nullptr;
}

}  // namespace
