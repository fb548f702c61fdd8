// Local menus and dialogs: their rules, and whole key sequences run against the page model in a
// temporary program folder.
#include <unistd.h>

#include <cstring>
#include <functional>
#include <vector>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config.h"
#include "consolestate.h"
#include "device.h"
#include "console_fixture.h"
#include "inifile.h"
#include "log.h"
#include "menus.h"
#include "runtimestate.h"
#include "sessionstate.h"

namespace {

// Accepted ports here run from 1000, written "01000", to 65535, while 808 and 65536 fail. The text
// is checked as well as the value: empty text, a letter inside or a leading blank is refused.
TEST(ConfigDeviceRules, PortTexts) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"80", false},    {"808", false},   {"3006", true},  {"65535", true},
        // Leading zeros add no digits to a port: "0080" is port 80, "08080" port 8080.
        {"0080", false},  {"08080", true},  {"01000", true},
        {"65536", false}, {"99999", false}, {"0000", false}, {"00000", false}, {"123456", false},
        {"", false},      {"30a6", false},  {" 3006", false},
    };
    for (const auto& c : cases) EXPECT_EQ(port_text_valid(c.text), c.valid) << c.text;
}

TEST(ConfigDeviceRules, FirstFailingFieldAndItsMessage) {
    const DeviceFields good{"10.0.0.5", "3006", "RF01", "3", "0", "001122334455"};
    // One adapter exists, so a well-formed but different MAC gets its own message rather than
    // "Invalid MAC".
    auto known = [](const std::string& mac) { return mac == "001122334455"; };
    struct Case {
        const char* name;
        DeviceFields f;
        // Number of the first failing field in dialog order, counted from 1; 0 means that nothing
        // failed.
        int field;
        const char* message;
    };
    // Changes a copy of the valid set, so a case fails for the fields it names and for no other
    // reason.
    auto with = [&](auto change) {
        DeviceFields f = good;
        change(f);
        return f;
    };
    const Case cases[] = {
        {"all valid", good, 0, nullptr},
        {"address ends in 255", with([](auto& f) { f.ip = "10.0.0.255"; }), 1, "Invalid IP address"},
        {"three parts", with([](auto& f) { f.ip = "10.0.0"; }), 1, "Invalid IP address"},
        {"port 80", with([](auto& f) { f.port = "80"; }), 2, "Invalid port"},
        {"port above 65535", with([](auto& f) { f.port = "70000"; }), 2, "Invalid port"},
        {"display 4", with([](auto& f) { f.display = "4"; }), 4, "Invalid display type"},
        {"display empty", with([](auto& f) { f.display = ""; }), 4, "Invalid display type"},
        {"auto connect 3", with([](auto& f) { f.auto_connect = "3"; }), 5, "Invalid value"},
        {"short MAC", with([](auto& f) { f.mac = "00112233"; }), 6, "Invalid MAC"},
        {"unknown MAC", with([](auto& f) { f.mac = "AABBCCDDEEFF"; }), 6, "No Matching MAC Found"},
        {"first failure wins", with([](auto& f) { f.port = "1"; f.mac = ""; }), 2, "Invalid port"},
    };
    for (const auto& c : cases) {
        const FieldCheck r = check_device_fields(c.f, known);
        EXPECT_EQ(r.field, c.field) << c.name;
        // The case without a failure leaves the message unchecked: callers can rely on field 0,
        // not on what message holds then.
        if (c.message) {
            EXPECT_STREQ(r.message, c.message) << c.name;
        }
    }
}

// The typed text may match either secret under different rules: "XJZ" passes for "xjz", but "SvcA"
// does not pass for "svca". An empty entry is refused even when the password or the service code
// is itself empty, so a missing setting does not open the menu.
TEST(SecurityRules, PasswordInAnyCaseServiceCodeExactly) {
    const struct {
        const char* typed;
        const char* sys_pass;
        const char* service;
        bool accepted;
    } cases[] = {
        {"xjz", "xjz", "8102936", true},       {"XJZ", "xjz", "8102936", true},
        {"XjZ", "xjz", "8102936", true},       {"xj", "xjz", "8102936", false},
        {"xjzz", "xjz", "8102936", false},     {"8102936", "xjz", "8102936", true},
        {"810293", "xjz", "8102936", false},   {"", "", "8102936", false},
        {"xjz", "", "8102936", false},         {"8102936", "", "8102936", true},
        {"SvcA", "xjz", "svca", false},        {"svca", "xjz", "svca", true},
        {"", "xjz", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(password_accepted(c.typed, c.sys_pass, c.service), c.accepted)
            << c.typed << " / " << c.sys_pass;
}

// Runs a test in a temporary folder of its own. The dialogs use relative file names such as
// quorvant.ini, so the working directory decides which file they touch, and a test can check that
// no file was written.
class MenuTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        old_ = std::filesystem::current_path();
        // mkdtemp replaces the X characters in place, so the template has to be a writable array.
        char tmpl[] = "/tmp/kvrmenu_XXXXXX";
        dir_ = mkdtemp(tmpl);
        std::filesystem::current_path(dir_);
        log_set_off(true);
        ini_set_buffer(buffer_);
        std::snprintf(g_client.host_ip, sizeof g_client.host_ip, "10.0.0.5");
        std::snprintf(g_client.host_port_text, sizeof g_client.host_port_text, "3006");
        g_client.host_addr = 0x0A000005;
        // 3 draws both address lines on the main menu: the IP address on row 23 and the MAC on row
        // 24.
        g_console.display_address = 3;
        const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
        std::memcpy(g_client.mac, mac, 6);
        g_console.terminate_key = 0x011B00;
        std::snprintf(g_console.sys_pass, sizeof g_console.sys_pass, "xjz");
        std::snprintf(g_console.service_code, sizeof g_console.service_code, "8102936");
        // Just the client address is supplied here, 0xC0A80A07 being 192.168.10.7. Tests that need
        // a MAC lookup, a network restart or a script loader add them through menu_services().
        MenuServices s;
        s.client_ip = [] { return 0xC0A80A07u; };
        menu_set_services(s);
    }
    void TearDown() override {
        // Drops callbacks that may refer to variables of the finished test.
        menu_set_services({});
        // The buffer is a member of this fixture, so the ini code must let go of it before the
        // object is destroyed.
        ini_set_buffer(nullptr);
        log_set_off(false);
        // Leaves the temporary folder before removing it, so that the process is not left in a
        // deleted working directory.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
        ConsoleTest::TearDown();
    }
    // Binary mode keeps the \r\n line ends that the tests compare. A file that does not exist
    // reads as an empty string.
    static std::string read(const char* name) {
        std::ifstream f(name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // n may exceed the length of the text, because Backspace on an empty field does nothing.
    KeyScript& backspaces(KeyScript& s, int n) {
        for (int i = 0; i < n; ++i) s.key(kBack);
        return s;
    }

    std::filesystem::path old_;
    std::string dir_;
    char buffer_[INI_BUFFER_SIZE];
};

TEST_F(MenuTest, MainMenuScreenWithAddressLines) {
    draw_main_menu();
    EXPECT_EQ(trow(0, 0), "Quorvantis   v12.1.0");
    std::string line;
    // The line character takes three bytes in UTF-8, so the string is put together by repetition,
    // not with a fill character.
    for (int i = 0; i < 20; ++i) line += "─";
    EXPECT_EQ(trow(0, 1), line);
    EXPECT_EQ(trow(0, 2), "1. Connect to Host");
    EXPECT_EQ(trow(0, 3), "2. Configure Device");
    EXPECT_EQ(trow(0, 4), "3. Diagnostics");
    EXPECT_EQ(trow(0, 5), "");
    EXPECT_EQ(trow(0, 6), "0. Exit Application");
    EXPECT_NE(row(0, 23).find("192.168.10.7"), std::string::npos);
    EXPECT_NE(row(0, 24).find("00-11-22-33-44-55"), std::string::npos);
    EXPECT_FALSE(cursor_shown());

    // With 1 the IP address moves down to row 24 and the MAC is not drawn. Row 23 must come out
    // empty, which shows that the redraw clears what the first menu left there.
    g_console.display_address = 1;
    draw_main_menu();
    EXPECT_EQ(trow(0, 23), "");
    EXPECT_NE(row(0, 24).find("192.168.10.7"), std::string::npos);
    g_console.display_address = 0;
    draw_main_menu();
    EXPECT_EQ(trow(0, 24), "");
}

TEST_F(MenuTest, MenuKeysConnectAndExit) {
    KeyScript a;
    // '5' is not a menu choice and is passed over; the menu returns on the '1'.
    a.key(typed('5')).key(typed('1'));
    a.install();
    EXPECT_EQ(main_menu(), MENU_CONNECT);
    KeyScript b;
    b.key(typed('0'));
    b.install();
    EXPECT_EQ(main_menu(), MENU_EXIT);
    KeyScript c;    // the console closes: the menu ends as exit
    c.install();
    EXPECT_EQ(main_menu(), MENU_EXIT);
}

TEST_F(MenuTest, ConfigDeviceRefusesPort80) {
    KeyScript s;
    s.key(typed('2'))
        .check([] { EXPECT_NE(dump(0).find("[ Configuration ]"), std::string::npos); })
        .key(typed('1'))
        .check([] {
            EXPECT_EQ(current_page(), 1);
            EXPECT_NE(row(1, 0).find("[ Config Device ]"), std::string::npos);
            EXPECT_EQ(cells(1, 2, 2, 10), "Server IP:");
            EXPECT_EQ(cells(1, 3, 2, 15), "10.0.0.5_______");
            EXPECT_NE(row(1, 24).find("1 of 6"), std::string::npos);
            EXPECT_TRUE(cursor_shown());
        })
        .key(kEnter);
    // The four backspaces clear "3006". Enter accepts a field without checking it, so "80" passes
    // at first; the fifth Enter, on field 6, checks the whole set, and the dialog then returns to
    // field 2 with the message and the typed text still in place.
    backspaces(s, 4).text("80").key(kEnter).key(kEnter).key(kEnter).key(kEnter).key(kEnter);
    s.check([] {
         EXPECT_NE(row(1, 24).find("Invalid port"), std::string::npos) << dump(1);
         EXPECT_EQ(cells(1, 2, 2, 12), "Server Port:");
         EXPECT_EQ(cells(1, 3, 2, 5), "80___");
     })
        .key(kEsc)          // leaves the dialog without saving
        .key(kEsc)          // the terminate key closes the Configuration menu
        .check([] { EXPECT_EQ(trow(0, 2), "1. Connect to Host"); })
        .key(typed('0'));
    s.install();
    EXPECT_EQ(main_menu(), MENU_EXIT);
    EXPECT_FALSE(s.exhausted());
    EXPECT_FALSE(std::filesystem::exists("quorvant.ini"));
}

// The starting file holds a comment, a key the dialog does not know (device_name) and a second
// section, so that the comparison below shows what a save leaves alone. The inner block closes the
// stream, which puts the text on disk before the dialog opens.
TEST_F(MenuTest, ConfirmedDialogRewritesQuorvantIniInPlace) {
    {
        std::ofstream f("quorvant.ini", std::ios::binary);
        f << "; device settings\r\n[defaults]\r\nhost_ip=10.0.0.5\r\nhost_port=3006\r\n"
             "device_name=dock7\r\ndisplay_address=3\r\n[echotest]\r\necho_size=1\r\n";
    }
    int restarts = 0;
    menu_services().net_restart = [&] { return ++restarts, 0; };
    KeyScript s;
    s.key(typed('2')).key(typed('1'));
    backspaces(s, 8).text("192.168.1.20").key(kEnter);
    backspaces(s, 4).text("4010").key(kEnter);
    // The display and auto-connect fields are one character wide and already full, so a typed
    // digit replaces the old one without a Backspace. The last Enter passes the MAC unchanged.
    s.text("RF01").key(kEnter).text("1").key(kEnter).text("2").key(kEnter).key(kEnter);
    s.check([] { EXPECT_NE(row(1, 24).find("Confirm (y/n/q)?"), std::string::npos) << dump(1); })
        .key(typed('y'))
        .key(kEsc)
        .key(typed('0'));
    s.install();
    EXPECT_EQ(main_menu(), MENU_EXIT);
    EXPECT_FALSE(s.exhausted());
    // Keys that were present keep their place and get new values; device_id and always_connect,
    // which were not there, go to the end of [defaults], ahead of [echotest]. No mac_adapter line
    // appears because the MAC stayed the same.
    EXPECT_EQ(read("quorvant.ini"),
              "; device settings\r\n[defaults]\r\nhost_ip=192.168.1.20\r\nhost_port=4010\r\n"
              "device_name=dock7\r\ndisplay_address=1\r\ndevice_id=RF01\r\n"
              "always_connect=2\r\n[echotest]\r\necho_size=1\r\n");
    EXPECT_STREQ(g_client.host_ip, "192.168.1.20");
    EXPECT_EQ(g_client.host_port, 4010);
    EXPECT_EQ(g_client.host_addr, 0xC0A80114u);
    EXPECT_EQ(g_console.display_address, 1);
    EXPECT_EQ(restarts, 0);     // the MAC did not change
}

TEST_F(MenuTest, ChangedMacIsSavedSelectedAndRestartsTheNetwork) {
    int restarts = 0;
    std::string selected;
    // Matches capitals only, although the test types small letters: the field must have
    // upper-cased them before the lookup.
    menu_services().mac_known = [](const std::string& mac) { return mac == "AABBCCDDEEFF"; };
    menu_services().select_mac = [&](const std::string& mac) { selected = mac; return true; };
    menu_services().net_restart = [&] { return ++restarts, 0; };
    KeyScript s;
    s.key(typed('2')).key(typed('1'));
    // Five Enters lead from the address to the MAC field, and twelve backspaces then empty it.
    for (int i = 0; i < 5; ++i) s.key(kEnter);
    for (int i = 0; i < 12; ++i) s.key(kBack);
    s.text("aabbccddee11").key(kEnter)
        .check([] { EXPECT_NE(row(1, 24).find("No Matching MAC Found"), std::string::npos); });
    // The dialog keeps the refused MAC on screen, so replacing its last two digits is enough to
    // correct it. A capital 'Y' confirms just as 'y' does.
    s.key(kBack).key(kBack).text("ff").key(kEnter).key(typed('Y')).key(kEsc).key(typed('0'));
    s.install();
    EXPECT_EQ(main_menu(), MENU_EXIT);
    EXPECT_FALSE(s.exhausted());
    EXPECT_NE(read("quorvant.ini").find("mac_adapter=\"AABBCCDDEEFF\"\r\n"), std::string::npos);
    EXPECT_EQ(selected, "AABBCCDDEEFF");
    EXPECT_EQ(restarts, 1);
}

// Each field typed in its odd but valid form, saved, loaded and shown again: what comes back
// is the same setting, in the form every other reader takes it.
TEST_F(MenuTest, EveryConfigDeviceFieldSurvivesSaveAndLoad) {
    // The old address must stay known as well, because the cases before the last one leave the MAC
    // field as it is and it is checked with the rest.
    menu_services().mac_known = [](const std::string& mac) {
        return mac == "AABBCCDDEEFF" || mac == "001122334455";
    };
    menu_services().net_restart = [] { return 0; };
    struct Case {
        const char* name;
        int field;
        std::string typed;
        // The line ends on both sides make this match a whole line: "host_port=8080" cannot pass
        // as part of a longer value.
        const char* ini_line;
        // The extra cell catches leftovers: "8080_" would fail if the field still held the five
        // characters "08080". Empty skips reopening the dialog.
        std::string shown;          // the field (and the cell after it) when the dialog reopens
        std::function<void()> loaded;
    };
    const Case cases[] = {
        {"address with leading zeros", 1, "010.000.000.005", "\r\nhost_ip=10.0.0.5\r\n", "10.0.0.5_",
         [] {
             EXPECT_STREQ(g_client.host_ip, "10.0.0.5");
             EXPECT_EQ(g_client.host_addr, 0x0A000005u);
         }},
        {"port with a leading zero", 2, "08080", "\r\nhost_port=8080\r\n", "8080_",
         [] { EXPECT_EQ(g_client.host_port, 8080); }},
        {"device ID with blanks and punctuation", 3, " RF=01;#x ", "\r\ndevice_id=RF=01;#x\r\n",
         "RF=01;#x_", [] { EXPECT_STREQ(g_client.device_id, "RF=01;#x"); }},
        {"display address", 4, "0", "\r\ndisplay_address=0\r\n", "0 ",
         [] { EXPECT_EQ(g_console.display_address, 0); }},
        {"auto connect", 5, "2", "\r\nalways_connect=2\r\n", "2 ",
         [] {
             EXPECT_EQ(g_console.always_connect, 2);
             EXPECT_EQ(g_runtime.auto_connect, 1);
         }},
        {"MAC in lower case", 6, "aabbccddeeff", "\r\nmac_adapter=\"AABBCCDDEEFF\"\r\n", "",
         [] { EXPECT_STREQ(g_session.mac_adapter, "AABBCCDDEEFF"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file but not the client's global settings; those carry over from one case to
        // the next.
        std::filesystem::remove("quorvant.ini");
        KeyScript s;
        for (int i = 1; i < c.field; ++i) s.key(kEnter);
        backspaces(s, 16).text(c.typed);
        // Counts the edited field itself: for field 3 this is four Enters, through field 6 to the
        // confirm question.
        for (int i = c.field; i <= 6; ++i) s.key(kEnter);
        s.check([] { EXPECT_NE(row(1, 24).find("Confirm (y/n/q)?"), std::string::npos) << dump(1); })
            .key(typed('y'));
        s.install();
        config_device_dialog();
        EXPECT_FALSE(s.exhausted());
        // The dialog is called directly here, so the test clears the abort flag itself before the
        // next one opens.
        g_menu_abort = 0;
        const std::string ini = read("quorvant.ini");
        EXPECT_NE(ini.find(c.ini_line), std::string::npos) << ini;
        // The address is written whichever field was edited, and with leading zeros typed it still
        // comes out in its short form.
        EXPECT_NE(ini.find("\r\nhost_ip=10.0.0.5\r\n"), std::string::npos) << ini;
        c.loaded();
        if (c.shown.empty()) continue;
        KeyScript again;
        for (int i = 1; i < c.field; ++i) again.key(kEnter);
        again.check([&] { EXPECT_EQ(cells(1, 3, 2, static_cast<int>(c.shown.size())), c.shown); })
            .key(kEsc);
        again.install();
        config_device_dialog();
        EXPECT_FALSE(again.exhausted());
        g_menu_abort = 0;
    }
}

// quorvant.ini over 8192 bytes can be read but not rewritten: the save says so and the dialog
// keeps what was typed; nothing is loaded as if it had been saved.
TEST_F(MenuTest, FailedSaveKeepsTheDialogAndItsValues) {
    // The long comment line alone exceeds 8192 bytes, while the settings in front of it can still
    // be read.
    const std::string big = "[defaults]\r\nhost_ip=10.0.0.5\r\nhost_port=3006\r\n;" +
                            std::string(8200, 'x') + "\r\n";
    {
        std::ofstream f("quorvant.ini", std::ios::binary);
        f << big;
    }
    std::vector<unsigned> tones;
    console_set_beeper([&](unsigned ms) { tones.push_back(ms); });
    // The test counts tones, so sound has to be switched on.
    beep_mute(false);
    KeyScript s;
    s.key(kEnter);
    backspaces(s, 8).text("4010");
    for (int i = 2; i <= 6; ++i) s.key(kEnter);
    s.key(typed('y'))
        .check([] {
            EXPECT_NE(row(1, 24).find("Save failed!"), std::string::npos) << dump(1);
            EXPECT_EQ(row(1, 24).find("Load config"), std::string::npos);
            EXPECT_EQ(cells(1, 2, 2, 10), "Server IP:");
            EXPECT_EQ(current_page(), 1);
        })
        .key(kEnter)
        .check([] { EXPECT_EQ(cells(1, 3, 2, 5), "4010_"); })
        .key(kEsc);
    s.install();
    config_device_dialog();
    // The beeper writes to the local list, so it is removed before the test ends.
    console_set_beeper(nullptr);
    EXPECT_FALSE(s.exhausted());
    // One tone of 100 ms for the failed save; the accepted keys before it add none.
    EXPECT_EQ(tones, (std::vector<unsigned>{100}));
    EXPECT_EQ(read("quorvant.ini"), big);
    EXPECT_EQ(g_client.host_port, 0);           // nothing was loaded
    EXPECT_STREQ(g_client.host_port_text, "3006");
}

TEST_F(MenuTest, ConfirmAnswersQuitAndRetry) {
    KeyScript s;
    s.key(typed('2')).key(typed('1'));
    // Six Enters pass the six fields and reach the confirm question.
    for (int i = 0; i < 6; ++i) s.key(kEnter);
    s.key(typed('x'))           // any other key: back to the first field
        .check([] { EXPECT_EQ(cells(1, 2, 2, 10), "Server IP:"); })
        .key(kDown)
        .key(kUp)
        .check([] { EXPECT_EQ(cells(1, 2, 2, 10), "Server IP:"); })
        .key(kUp)               // not before the first field
        .check([] { EXPECT_EQ(cells(1, 2, 2, 10), "Server IP:"); });
    // Down moves forward as Enter does, also from the last field to the question, where a capital
    // 'Q' leaves without saving.
    for (int i = 0; i < 6; ++i) s.key(kDown);
    s.key(typed('Q')).key(kEsc).key(typed('0'));
    s.install();
    EXPECT_EQ(main_menu(), MENU_EXIT);
    EXPECT_FALSE(s.exhausted());
    EXPECT_FALSE(std::filesystem::exists("quorvant.ini"));
}

// '9' opens the prompt although the main menu does not list it. Both ways in are tried, the
// password in mixed case and the service code, with a refused entry between them; the blank after
// "Invalid password!" is the key that dismisses the message.
TEST_F(MenuTest, PasswordPromptOpensTheScriptEntry) {
    KeyScript s;
    s.key(typed('9'))
        .check([] {
            EXPECT_NE(row(1, 0).find("[ Security ]"), std::string::npos);
            EXPECT_NE(row(1, 24).find("Enter Password"), std::string::npos);
        })
        .text("XjZ")
        .check([] { EXPECT_EQ(cells(1, 3, 2, 8), "***_____"); })
        .key(kEnter)
        .check([] { EXPECT_NE(row(1, 1).find("[ Run Script ]"), std::string::npos) << dump(1); })
        .key(kEsc)
        .key(typed('9'))
        .text("wrong")
        .key(kEnter)
        .check([] { EXPECT_NE(row(1, 3).find("Invalid password!"), std::string::npos); })
        .key(typed(' '))
        .key(typed('9'))
        .text("8102936")
        .key(kEnter)
        .check([] { EXPECT_NE(row(1, 1).find("[ Run Script ]"), std::string::npos); })
        .key(kEsc)
        .key(typed('9'))
        .key(kEsc)              // Escape: back to the menu without a message
        .check([] {
            EXPECT_EQ(current_page(), 0);
            // Page 1 showed the message earlier, so finding none also proves that the prompt
            // redraws its page.
            EXPECT_EQ(dump(1).find("Invalid password!"), std::string::npos);
        })
        .key(typed('0'));
    s.install();
    EXPECT_EQ(main_menu(), MENU_EXIT);
    EXPECT_FALSE(s.exhausted());
}

TEST_F(MenuTest, RunScriptEntryChecksTheFileAndLoadsIt) {
    // The temporary stream is destroyed at the end of the statement, so the file exists and is
    // closed before the dialog looks for it.
    std::ofstream("demo.ccx") << "x";
    std::string loaded;
    menu_services().script_load = [&](const char* name) {
        loaded = name;
        return 0;
    };
    KeyScript s;
    // A name without a file keeps the dialog on the field with the text still in it, so six
    // backspaces are needed before the next name.
    s.text("nosuch").key(kEnter)
        .check([] { EXPECT_EQ(cells(1, 4, 2, 6), "nosuch"); })
        .key(kBack).key(kBack).key(kBack).key(kBack).key(kBack).key(kBack)
        .text("demo.ccx").key(kEnter)
        .check([] { EXPECT_NE(row(1, 24).find("Confirm (y/n/q)?"), std::string::npos); })
        .key(typed('y'));
    s.install();
    run_script_dialog();
    EXPECT_FALSE(s.exhausted());
    EXPECT_EQ(loaded, "demo.ccx");
    EXPECT_STREQ(g_console.script_name, "demo.ccx");
}

// The same digits mean different things in the two menus: '3' opens Diagnostics and then the
// keyboard test, and '0' shows the version inside Diagnostics but ends the main menu. Escape is
// therefore needed to get back before the final '0'.
TEST_F(MenuTest, DiagnosticsKeyboardTestAndVersion) {
    KeyScript s;
    s.key(typed('3'))
        .check([] {
            EXPECT_NE(row(0, 0).find("[ Diagnostics ]"), std::string::npos);
            EXPECT_EQ(cells(0, 4, 1, 16), "3. Keyboard Test");
            EXPECT_EQ(cells(0, 6, 1, 15), "0. Show Version");
        })
        .key(typed('3'))
        .key(kEsc)
        .check([] { EXPECT_EQ(cells(1, 10, 12, 6), "011B00"); })
        .key(kEsc)
        .key(typed('0'))
        .check([] {
            EXPECT_NE(row(0, 5).find("v12.1.0 (126)"), std::string::npos) << dump(0);
            EXPECT_NE(row(0, 4).find("KVRWIN32"), std::string::npos);
            EXPECT_NE(row(0, 24).find("Press any key"), std::string::npos);
        })
        .key(typed(' '))
        .check([] { EXPECT_NE(row(0, 0).find("[ Diagnostics ]"), std::string::npos); })
        .key(kEsc)
        .key(typed('0'));
    s.install();
    EXPECT_EQ(main_menu(), MENU_EXIT);
    EXPECT_FALSE(s.exhausted());
}

TEST_F(MenuTest, AddressWarningLeadsToConfigDevice) {
    g_client.host_addr = 0;
    KeyScript s;
    // The check comes before the first key, so it sees the warning while the dialog waits. A key
    // then leads on to Config Device, and leaving that by Escape still returns 1.
    s.check([] {
         EXPECT_NE(row(1, 1).find("[ Warning! ]"), std::string::npos);
         EXPECT_EQ(cells(1, 3, 2, 16), "Host address not");
     })
        .key(typed(' '))
        .check([] { EXPECT_NE(row(1, 0).find("[ Config Device ]"), std::string::npos); })
        .key(kEsc);
    s.install();
    EXPECT_EQ(address_warning(), 1);
    EXPECT_FALSE(s.exhausted());
    g_client.host_addr = 0x0A000005;
    // With an address set the function returns 0 at once: the script has no keys left that could
    // have answered a warning.
    EXPECT_EQ(address_warning(), 0);
}

}  // namespace
