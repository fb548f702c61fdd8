/*
 * Checks how the client's settings get from text to running state and back, using real ini and log
 * files written and read through the fixture. Text in quorvant.ini and session.ini is turned by
 * config_load into the globals g_client, g_session, g_runtime and g_console, with g_cmdline laid
 * over it. Strings pushed by a server go the other way: apply_device_settings checks their items
 * and writes them into quorvant.ini, with its report in devconfig.log. Those globals, the console
 * and the push state outlive a single call, so tests that load or push repeatedly reset them
 * first, and the log must be open before the calls whose lines are looked for.
 */
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "console.h"
#include "consolestate.h"
#include "device.h"
#include "runtime_fixture.h"
#include "runtimestate.h"
#include "sessionstate.h"
#include "settingsload.h"

namespace {

using KvrConfig = RuntimeDir;

TEST_F(KvrConfig, KeyTableRowsAndDefaults) {
    // An option of 0 marks a key that has no push number, such as echo_size; the walk over the
    // whole table below skips the option checks for those.
    struct Row { int id; const char* key; int option; int section; };
    const Row rows[] = {
        {CFG_HOST_IP, "host_ip", 1, 1},
        {CFG_HOST_PORT, "host_port", 2, 1},
        {CFG_SYS_PASS, "sys_pass", 29, 1},
        {CFG_TX_LIMIT, "tx_limit", 10, 1},
        {CFG_DISPLAY_ADDRESS, "display_address", 33, 1},
        {CFG_DEVICE_NAME, "device_name", 137, 1},
        {CFG_TYPE, "Type", 46, 10},
        {CFG_ECHO_SIZE, "echo_size", 0, 3},
        {CFG_CLIENTIP_FROM_RADIOID, "clientip_from_radioid", 0, 1},
        {CFG_SERVICE_CODE, "service_code", 0, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        const ConfigKey* k = config_key(r.id);
        // Stops the test here on a missing row, because the next lines read through the pointer.
        ASSERT_NE(k, nullptr);
        EXPECT_STREQ(k->key, r.key);
        EXPECT_EQ(k->option, r.option);
        EXPECT_EQ(k->section, r.section);
        EXPECT_EQ(k->id, r.id);
    }
    // Every row's id is its index; option numbers are unique and in range.
    for (int id = 1; id <= CFG_KEY_LAST; ++id) {
        // Ids run from 1 to CFG_KEY_LAST without a gap; a new key has to keep that, since the
        // result is used here at once.
        const ConfigKey* k = config_key(id);
        EXPECT_EQ(k->id, id);
        if (k->option) {
            EXPECT_LE(k->option, CFG_OPTION_MAX);
            // Comparing row addresses is what proves uniqueness: if two rows shared an option, the
            // lookup could return just one of them and the other would fail here.
            EXPECT_EQ(config_key_by_option(k->option), k) << k->key;
        }
    }

    // No file: every get gives the row's default.
    EXPECT_EQ(config_get_text(CFG_HOST_IP), "0.0.0.0");
    EXPECT_EQ(config_get_int(CFG_HOST_PORT), 3006);
    EXPECT_EQ(config_get_text(CFG_SYS_PASS), "xjz");
    EXPECT_EQ(config_get_text(CFG_SERVICE_CODE), "8102936");
    EXPECT_EQ(static_cast<uint32_t>(config_get_int(CFG_ABORT_KEY)), 0x100004u);
    EXPECT_EQ(config_get_int(CFG_ECHO_COUNT), 200);
    EXPECT_EQ(config_get_text(CFG_CONFIG_UPDATED), "00000000000000");
    // Session values have defaults of their own and live in a separate file, session.ini.
    EXPECT_EQ(session_get_text(SES_SESSION_ID), "00000");
    EXPECT_EQ(session_get_int(SES_ALT_SESSION_NUMBER), 2);
}

// Tries ids just outside the valid range 1 to CFG_KEY_LAST, and one below zero. Reads answer 0,
// writes answer ST_BAD_SETTING, and the caller's buffer is left as it was.
TEST_F(KvrConfig, InvalidIdsAreRefusedAndLogged) {
    log_open(false);
    // Filled beforehand so that a refused read which still cleared or wrote the buffer would show.
    char out[8] = "keep";
    EXPECT_EQ(config_get_int(0), 0);
    EXPECT_EQ(config_get_int(CFG_KEY_LAST + 1), 0);
    EXPECT_EQ(config_get_str(-1, out, sizeof out), 0);
    EXPECT_STREQ(out, "keep");
    EXPECT_EQ(config_set_int(CFG_KEY_LAST + 1, 1), ST_BAD_SETTING);
    EXPECT_EQ(session_set_str(7, "x"), ST_BAD_SETTING);
    // A refused write must stop before the file is touched; otherwise an empty or partial ini
    // would appear here.
    EXPECT_FALSE(exists("quorvant.ini"));
    EXPECT_FALSE(exists("session.ini"));
    std::string log = read("quorvant.log");
    // The log line names the file whose table refused the id, which tells a bad session id from a
    // bad configuration id.
    EXPECT_NE(log.find("e=800, quorvant.ini: invalid setting=0\r\n"), std::string::npos);
    EXPECT_NE(log.find("e=800, session.ini: invalid setting=7\r\n"), std::string::npos);
}

// Starts with no files, so the exact text afterwards shows what a write adds: the section header,
// the one key and CRLF line ends, with no defaults filled in.
TEST_F(KvrConfig, SetWritesIntoTheRowsFile) {
    ASSERT_EQ(config_set_int(CFG_ECHO_COUNT, 50), 0);
    ASSERT_EQ(config_set_str(CFG_HOST_IP, "10.2.3.4"), 0);
    ASSERT_EQ(session_set_int(SES_SESSION_NUMBER, 2), 0);
    // Sections stand in the order they were first needed: echo_count opened [echotest] before
    // host_ip opened [defaults].
    EXPECT_EQ(read("quorvant.ini"), "[echotest]\r\necho_count=50\r\n[defaults]\r\nhost_ip=10.2.3.4\r\n");
    EXPECT_EQ(read("session.ini"), "[defaults]\r\nsession_number=2\r\n");
    EXPECT_EQ(config_get_int(CFG_ECHO_COUNT), 50);
}

struct LoadCase {
    const char* name;
    const char* ini;
    const char* host_ip;
    uint32_t host_addr;
    int host_port;
    int tx_limit;
};

TEST_F(KvrConfig, LoadClampsTable) {
    const LoadCase cases[] = {
        {"defaults", "", "0.0.0.0", 0, 3006, 16},
        {"hex port is no port, low tx_limit",
         "host_ip=10.0.0.7\r\nhost_port=0x0FA0\r\ntx_limit=3\r\n", "10.0.0.7", 0x0A000007, 3006, 16},
        {"leading zero is decimal", "host_port=03006\r\ntx_limit=4\r\n", "0.0.0.0", 0, 3006, 4},
        {"leading zero before an 8", "host_port=08080\r\n", "0.0.0.0", 0, 8080, 16},
        {"port 0", "host_port=0\r\n", "0.0.0.0", 0, 3006, 16},
        {"port beyond 16 bits", "host_port=68542\r\n", "0.0.0.0", 0, 3006, 16},
        {"broadcast address", "host_ip=10.0.0.255\r\ntx_limit=15\r\n", "0.0.0.0", 0, 3006, 15},
        {"network address", "host_ip=10.0.0.0\r\ntx_limit=16\r\n", "0.0.0.0", 0, 3006, 16},
        {"not an address", "host_ip=10.0.0\r\ntx_limit=20\r\n", "0.0.0.0", 0, 3006, 16},
        {"host 254", "host_ip=192.168.1.254\r\n", "192.168.1.254", 0xC0A801FE, 3006, 16},
        {"leading zeros in the address", "host_ip=010.000.000.005\r\n", "10.0.0.5", 0x0A000005,
         3006, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("quorvant.ini", std::string("[defaults]\r\n") + c.ini);
        // Resets the state between rows so that a value left by the row before cannot pass for one
        // loaded now.
        client_state_reset();
        ASSERT_EQ(config_load(), 0);
        EXPECT_STREQ(g_client.host_ip, c.host_ip);
        EXPECT_EQ(g_client.host_addr, c.host_addr);
        EXPECT_EQ(g_client.host_port, c.host_port);
        EXPECT_EQ(g_session.tx_limit, c.tx_limit);
    }
    // A port text that is no port is said in the log, with the port used instead.
    write("quorvant.ini", "[defaults]\r\nhost_port=30O6\r\n");
    log_open(false);
    ASSERT_EQ(config_load(), 0);
    // The text is logged as it was written, here with a letter O in place of a zero, so the typing
    // error can be seen.
    EXPECT_NE(read("quorvant.log").find("host_port=30O6 is no port, 3006 used\r\n"),
              std::string::npos);
}

// A size from quorvant.ini or from a push is brought into 4-50 rows and 10-150 columns before
// anything is made of it: 65536 x 65536 would overflow rows x columns.
TEST_F(KvrConfig, ScreenSizeIsBoundedOnEveryPath) {
    // Unlike tx_limit, a size that fits 32 bits is moved to the nearest bound: 65536 x 65536
    // becomes 50 x 150, and -7 x 3 becomes 4 x 10.
    const struct {
        const char* rows;
        const char* cols;
        int want_rows, want_cols;
    } cases[] = {
        {"65536", "65536", 50, 150}, {"50000", "50000", 50, 150}, {"2147483647", "30000", 50, 150},
        {"0", "0", 4, 10},          {"-7", "3", 4, 10},          {"30", "100", 30, 100},
        {"50", "150", 50, 150},      {"4", "10", 4, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rows) + " x " + c.cols);
        // Only the first row runs with the log open, so the line looked for after the loop comes
        // from the 65536 case.
        if (&c == &cases[0]) log_open(false);
        else log_close();
        write("quorvant.ini", std::string("[defaults]\r\nscreen_rows=") + c.rows +
                                  "\r\nscreen_cols=" + c.cols + "\r\n");
        client_state_reset();
        ASSERT_EQ(config_load(), 0);
        // screen_rows and screen_cols hold the last index, one less than the count, while
        // screen_cells is the product of the full counts. For 30 x 100 that is 29, 99 and 3000.
        EXPECT_EQ(g_client.screen_rows, c.want_rows - 1);
        EXPECT_EQ(g_client.screen_cols, c.want_cols - 1);
        EXPECT_EQ(g_client.screen_cells, c.want_rows * c.want_cols);
        // Loading only fills g_client; this call carries the size over to the console, so it has
        // to come after config_load.
        console_size_setup();
        EXPECT_EQ(console().rows(), c.want_rows);
        EXPECT_EQ(console().cols(), c.want_cols);
    }
    EXPECT_NE(read("quorvant.log").find("screen_rows=65536 out of range, 50 used\r\n"),
              std::string::npos);

    // The same values pushed as options 092 and 093 are refused; the size the file held stays.
    apply_device_settings_reset();
    write("quorvant.ini", "[defaults]\r\nscreen_rows=30\r\nscreen_cols=100\r\n");
    // A pushed item is a three-digit option number directly followed by its value, and ~ ends it:
    // 09265536~ is option 092 with the value 65536.
    const std::string data = "09265536~09365536~";
    // The result is 0 although both items are refused: a refused item does not fail the block.
    ASSERT_EQ(apply_device_settings(2, data.data(), data.size(), false), 0);
    client_state_reset();
    ASSERT_EQ(config_load(), 0);
    console_size_setup();
    EXPECT_EQ(console().rows(), 30);
    EXPECT_EQ(console().cols(), 100);
    // The console is shared by the whole process, so the 30 x 100 size is replaced by a fresh
    // console before other tests run.
    console() = Console();
}

// Covers values that are not stored as written: some are converted to other units, some depend on
// a second key, and some are dropped. The file sets them all at once, so a rule that reached into
// a neighbouring key would show too.
TEST_F(KvrConfig, LoadDerivedValues) {
    write("quorvant.ini",
          "[defaults]\r\nalways_connect=1\r\nauto_connect=0\r\nconnect_timeout=7\r\n"
          "stats_timeout=60\r\nsync_timeout=3\r\nconnect_exit_key=0\r\nterminate_key=2E1B00\r\n"
          "screen_rows=30\r\nscreen_cols=100\r\nsys_pass=toolongpass\r\nmax_log_size=1\r\n"
          "debug_proto=0x44\r\nlan_adapter=\"eth 0\"\r\nscript_run=1\r\nscript_name=\r\n"
          "backlight_timeout=9\r\nkeyboard_timeout=9\r\n");
    write("session.ini", "[defaults]\r\nsession_id=12345\r\nsession_number=2\r\n");
    ASSERT_EQ(config_load(), 0);
    EXPECT_EQ(g_runtime.auto_connect, 1);           // forced by always_connect
    EXPECT_EQ(g_session.connect_timeout, 70u);      // ticks
    // Ten ticks make a second, so 60 seconds are held as 600.
    EXPECT_EQ(g_client.stats_timeout, 600u);
    EXPECT_EQ(g_session.sync_timeout, 3);           // stays in seconds
    // A connect_exit_key of 0 takes over the terminate key, which is written in hex without a
    // prefix.
    EXPECT_EQ(g_console.connect_exit_key, 0x2E1B00u);
    EXPECT_EQ(g_client.screen_rows, 29);
    EXPECT_EQ(g_client.screen_cols, 99);
    // 30 x 100 from the full counts; multiplying the stored 29 and 99 would give 2871.
    EXPECT_EQ(g_client.screen_cells, 3000);
    EXPECT_STREQ(g_console.sys_pass, "");           // too long: empty
    EXPECT_STREQ(g_console.service_code, "8102936");
    // max_log_size is given in units of 1024 bytes.
    EXPECT_EQ(log_limit(), 1024);
    EXPECT_EQ(g_session.debug_proto, 0x44u);
    // The quotes around the value in the file are not part of the name.
    EXPECT_STREQ(g_session.lan_adapter, "eth 0");
    EXPECT_EQ(g_runtime.script_run, 0);             // no script name
    EXPECT_EQ(g_session.backlight_timeout, 0);
    EXPECT_EQ(g_session.keyboard_timeout, 0);
    EXPECT_STREQ(g_session.session_id, "12345");
    EXPECT_EQ(g_client.session_number, 2);
}

// Every setting here that has a switch is also in the file with another value, or comes from the
// switch alone, so the results show which source won.
TEST_F(KvrConfig, CommandLineWinsOverTheFile) {
    write("quorvant.ini",
          "[defaults]\r\nhost_ip=10.0.0.7\r\nhost_port=4000\r\nclient_session_port=5000\r\n"
          "screen_rows=30\r\nscreen_cols=100\r\ncreate_new_session=1\r\n");
    const char* argv[] = {"kvrwin32", "/a", "/ha:10.9.9.9", "/hp:3100", "/h:20", "/w:60",
                          "/sid:98765432"};
    // The parsed switches land in g_cmdline, which config_load consults, so parsing has to come
    // first. The count of 7 includes the program name.
    parse_command_line(7, argv, g_cmdline);
    ASSERT_EQ(config_load(), 0);
    EXPECT_STREQ(g_client.host_ip, "10.9.9.9");
    EXPECT_EQ(g_client.host_addr, 0x0A090909u);
    EXPECT_EQ(g_client.host_port, 3100);
    EXPECT_STREQ(g_client.host_port_text, "3100");
    EXPECT_EQ(g_client.acquire_session, 1);
    EXPECT_EQ(g_session.client_session_port, 0);    // any free port while acquiring
    EXPECT_EQ(g_session.client_query_port, 0);
    // /h:20 and /w:60 replace the file's 30 x 100 and are held as last indexes, 19 and 59.
    EXPECT_EQ(g_client.screen_rows, 19);
    EXPECT_EQ(g_client.screen_cols, 59);
    // The file asks for a new session, but this run acquires an existing one, so the request is
    // cleared.
    EXPECT_EQ(g_session.create_new_session, 0);
    // A session id holds five characters; the longer one from the switch is cut to its first five.
    EXPECT_STREQ(g_session.session_id, "98765");
}

// Checks both halves: the real values reach g_console, and the log that config_load writes carries
// a mask instead. Ordinary keys must still appear, so an empty log would not pass.
TEST_F(KvrConfig, PasswordsNeverReachTheLog) {
    write("quorvant.ini", "[defaults]\r\nsys_pass=Secr3t\r\nservice_code=7654321\r\n");
    log_open(false);
    ASSERT_EQ(config_load(), 0);
    EXPECT_STREQ(g_console.sys_pass, "Secr3t");
    EXPECT_STREQ(g_console.service_code, "7654321");
    std::string log = read("quorvant.log");
    EXPECT_EQ(log.find("Secr3t"), std::string::npos);
    EXPECT_EQ(log.find("7654321"), std::string::npos);
    EXPECT_NE(log.find("] sys_pass=****\r\n"), std::string::npos);
    EXPECT_NE(log.find("] host_port=3006\r\n"), std::string::npos);
    // Key codes are logged as six hex digits and debug_proto as two, whatever form the file used.
    EXPECT_NE(log.find("] terminate_key=0x011B00\r\n"), std::string::npos);
    EXPECT_NE(log.find("] debug_proto=0x00\r\n"), std::string::npos);

    // A too-long password is reported by its length only.
    write("quorvant.ini", "[defaults]\r\nsys_pass=VeryLongSecret\r\n");
    ASSERT_EQ(config_load(), 0);
    log = read("quorvant.log");
    EXPECT_EQ(log.find("VeryLongSecret"), std::string::npos);
    EXPECT_NE(log.find("e=900, sys_pass too long. len=14\r\n"), std::string::npos);
}

// The test goes by words inside the key name and ignores case. A name ending in key does not
// count, so session_key and terminate_key stay readable in the log.
TEST(KvrConfigSecrets, PasswordLikeKeys) {
    for (const char* k : {"sys_pass", "SYS_PASS", "service_code", "admin_password", "db_pwd"})
        EXPECT_TRUE(config_key_is_secret(k)) << k;
    for (const char* k : {"host_ip", "session_key", "terminate_key", "device_name"})
        EXPECT_FALSE(config_key_is_secret(k)) << k;
    // The mask is four stars even for a three-character value, so it gives away no length.
    EXPECT_EQ(config_log_value("sys_pass", "abc"), "****");
    EXPECT_EQ(config_log_value("host_ip", "1.2.3.4"), "1.2.3.4");
}

// Sends seven items in one block: four that are written (002, 033, 137, 029) and three that are
// not (999, 000, 045). The bad ones stand between and after the good ones to show that they do not
// stop the block.
TEST_F(KvrConfig, PushedSettings) {
    apply_device_settings_reset();
    write("quorvant.ini", "[defaults]\r\nhost_port=3006\r\nsys_pass=oldpw\r\n");
    const std::string data = "0024000~033~137Dock 7~999X~029newpw~000~045~";
    ASSERT_EQ(apply_device_settings(7, data.data(), data.size(), true), 0);

    EXPECT_EQ(config_get_int(CFG_HOST_PORT), 4000);
    EXPECT_EQ(config_get_int(CFG_DISPLAY_ADDRESS), 0);   // "033" with no value writes 0
    EXPECT_EQ(config_get_text(CFG_DEVICE_NAME), "Dock 7");
    EXPECT_EQ(config_get_text(CFG_SYS_PASS), "newpw");
    // The backup holds the file as it was before the push, old password included.
    EXPECT_EQ(read("quorvant.ini.bak"), "[defaults]\r\nhost_port=3006\r\nsys_pass=oldpw\r\n");

    std::string dc = read("devconfig.log");
    const std::regex first(R"(^\d{6}-\d{6}\.\d{3}:\+{10} devconfig\.log \+{10}\r\n)");
    EXPECT_TRUE(std::regex_search(dc, first)) << dc;
    // An accepted item is logged as key=new,[old]. The old part is the file's value if there was
    // one; for a missing key it is 0 for the number display_address and the word default for the
    // text device_name.
    EXPECT_NE(dc.find(":[i] host_port=4000,[3006]\r\n"), std::string::npos);
    EXPECT_NE(dc.find(":[i] display_address=0,[0]\r\n"), std::string::npos);
    // Option 045 is within the number range but has no use here, which is a different message from
    // 999 and 000, which lie outside the range.
    EXPECT_NE(dc.find(":[e] Option not applicable: 045\r\n"), std::string::npos);
    EXPECT_NE(dc.find(":[i] device_name=Dock 7,[default]\r\n"), std::string::npos);
    EXPECT_NE(dc.find(":[e] INI parameter out-of-range: 999.\r\n"), std::string::npos);
    EXPECT_NE(dc.find(":[e] INI parameter out-of-range: 000.\r\n"), std::string::npos);
    // Both the new and the old password are masked, since the line would otherwise carry either.
    EXPECT_NE(dc.find(":[i] sys_pass=****,[****]\r\n"), std::string::npos);
    EXPECT_EQ(dc.find("newpw"), std::string::npos);
    EXPECT_EQ(dc.find("oldpw"), std::string::npos);
    const std::regex end(R"(\d{6}-\d{6}\.\d{3}:#{10} devconfig\.log #{10}\r\n$)");
    EXPECT_TRUE(std::regex_search(dc, end)) << dc;

    // An option no key carries, and a block without items.
    ASSERT_EQ(apply_device_settings(1, "1942", 4, false), 0);
    EXPECT_EQ(config_get_int(CFG_MAC_ALLOW_VMWARE), 2);
    ASSERT_EQ(apply_device_settings(1, "190~", 4, false), 0);
    EXPECT_NE(read("devconfig.log").find(":[e] Option not applicable: 190\r\n"), std::string::npos);
    // Separators alone hold no item, and that is the one case here where the call returns 1.
    EXPECT_EQ(apply_device_settings(3, "~~", 2, false), 1);
}

// The count given by the caller, not the length of the text, decides how many items are handled.
TEST_F(KvrConfig, PushedCountLimitsTheItems) {
    apply_device_settings_reset();
    const std::string data = "0024000~0101~";
    ASSERT_EQ(apply_device_settings(1, data.data(), data.size(), false), 0);
    EXPECT_EQ(config_get_int(CFG_HOST_PORT), 4000);
    EXPECT_EQ(config_get_int(CFG_TX_LIMIT), 16);         // second item not handled

    // An empty item keeps its place in the count: it is a missing item, skipped.
    const std::string gap = "~0024100~0105";
    // With a count of 1 the empty item before the first ~ uses up the only place, so 4100 is not
    // written. With a count of 2 the port item is reached, and 0105 is still one too many.
    ASSERT_EQ(apply_device_settings(1, gap.data(), gap.size(), false), 0);
    EXPECT_EQ(config_get_int(CFG_HOST_PORT), 4000);
    ASSERT_EQ(apply_device_settings(2, gap.data(), gap.size(), false), 0);
    EXPECT_EQ(config_get_int(CFG_HOST_PORT), 4100);
    EXPECT_EQ(config_get_int(CFG_TX_LIMIT), 16);
}

// A value with a line break would plant a key of the sender's choosing in quorvant.ini.
TEST_F(KvrConfig, PushedValuesWithLineBreaksOrNulAreRefused) {
    apply_device_settings_reset();
    log_open(false);
    write("quorvant.ini", "[defaults]\r\nsys_pass=mine\r\n");
    using namespace std::string_literals;
    // The s suffix keeps the embedded NULs; a plain literal would be cut at the first one. The
    // five items are a name with a line break and a planted key, option 123 ending in a newline, a
    // name with a NUL inside, a good port, and a good name followed by two closing NULs.
    const std::string data = "137Dock\r\nsys_pass=owned~123RF\n~137Bay\0x~0024000~137Dock 9\0\0"s;
    ASSERT_EQ(apply_device_settings(5, data.data(), data.size(), false), 0);
    const std::string ini = read("quorvant.ini");
    EXPECT_EQ(ini.find("owned"), std::string::npos) << ini;
    EXPECT_EQ(config_get_text(CFG_SYS_PASS), "mine");
    EXPECT_EQ(config_get_text(CFG_DEVICE_ID), "");
    // Items behind a NUL are still read; a NUL that only ends the block is a terminator.
    EXPECT_EQ(config_get_int(CFG_HOST_PORT), 4000);
    EXPECT_EQ(config_get_text(CFG_DEVICE_NAME), "Dock 9");
    const std::string dc = read("devconfig.log");
    EXPECT_NE(dc.find(":[e] INI parameter 137 refused: line break or NUL in value.\r\n"),
              std::string::npos) << dc;
    EXPECT_NE(dc.find(":[e] INI parameter 123 refused: line break or NUL in value.\r\n"),
              std::string::npos);
    // A refusal is also reported in the main log, under code 804.
    EXPECT_NE(read("quorvant.log").find("e=804, INI parameter 137 refused"), std::string::npos);
}

// Hostile pushed values: a number that does not fit 32 bits, one outside the read rules or our
// bounds, a text longer than its line holds. Each is refused with a devconfig line and the key
// keeps what the file held (or stays missing, so its default applies); values at the bounds go in.
TEST_F(KvrConfig, PushedValuesOutsideTheirKeysAreRefusedAndTheEarlierKept) {
    // Holds some of the keys and leaves others out, so the cases cover both a kept value and a key
    // that stays missing.
    const std::string earlier =
        "[defaults]\r\nhost_port=3006\r\ntx_limit=8\r\nsync_timeout=3\r\nmax_log_size=64\r\ndevice_name=Dock\r\n"
        "screen_rows=30\r\nterminate_key=011B00\r\n";
    // The text limit depends on the key name: device_name allows 67 characters and sys_pass 70,
    // because name and value together may take 78. One text is far over the limit and one is
    // exactly at it.
    const std::string long_name(600, 'N'), longest_name(config_text_max(*config_key(CFG_DEVICE_NAME)), 'L');
    // item is pushed alone, with its first three characters as the option number. id is used to
    // read the key back and to find its name for the log check.
    struct Case {
        std::string item;
        int id;
        std::string stored;         // the key's text in the file afterwards ("": missing)
        std::string refusal;        // the devconfig line's reason; empty: written
    } cases[] = {
        {"0104294967297", CFG_TX_LIMIT, "8", "tx_limit=4294967297 is not within 4 to 16"},
        {"010-4294967295", CFG_TX_LIMIT, "8", "tx_limit=-4294967295 is not within 4 to 16"},
        {"0103", CFG_TX_LIMIT, "8", "tx_limit=3 is not within 4 to 16"},
        {"01017", CFG_TX_LIMIT, "8", "tx_limit=17 is not within 4 to 16"},
        {"0104", CFG_TX_LIMIT, "4", ""},
        {"01016", CFG_TX_LIMIT, "16", ""},
        {"01499999999999999999999", CFG_SYNC_TIMEOUT, "3", "sync_timeout=99999999999999999999 is not within 0 to 65535"},
        {"014-1", CFG_SYNC_TIMEOUT, "3", "sync_timeout=-1 is not within 0 to 65535"},
        {"01465536", CFG_SYNC_TIMEOUT, "3", "sync_timeout=65536 is not within 0 to 65535"},
        {"01465535", CFG_SYNC_TIMEOUT, "65535", ""},
        {"0112147483647", CFG_MAX_LOG_SIZE, "64", "max_log_size=2147483647 is not within 0 to 1048576"},
        {"0111048576", CFG_MAX_LOG_SIZE, "1048576", ""},
        {"01286401", CFG_CONNECT_TIMEOUT, "", "connect_timeout=86401 is not within 0 to 86400"},
        {"01586400", CFG_SYNC_MAX_TIMEOUTS, "", "sync_max_timeouts=86400 is not within 0 to 10000"},
        {"09251", CFG_SCREEN_ROWS, "30", "screen_rows=51 is not within 4 to 50"},
        {"0930", CFG_SCREEN_COLS, "", "screen_cols=0 is not within 10 to 150"},
        {"00265536", CFG_HOST_PORT, "3006", "host_port=65536 is not within 1 to 65535"},
        {"002", CFG_HOST_PORT, "3006", "host_port= is not within 1 to 65535"},
        {"0374294967295", CFG_TERMINATE_KEY, "011B00", "terminate_key=4294967295 is not within 0 to 2147483647"},
        {"137" + long_name, CFG_DEVICE_NAME, "Dock", "device_name of 600 characters, at most 67"},
        {"137" + longest_name, CFG_DEVICE_NAME, longest_name, ""},
        {"029" + long_name, CFG_SYS_PASS, "xjz", "sys_pass of 600 characters, at most 70"},
        {"033" + std::string(40, '9'), CFG_DISPLAY_ADDRESS, "", "display_address=(40 characters) is not within -2147483648 to 2147483647"},
        {"033-2147483648", CFG_DISPLAY_ADDRESS, "-2147483648", ""},
    };
    // Opened once before the loop, so the main log gathers the refusals of all cases for the two
    // checks at the end.
    log_open(false);
    for (const Case& c : cases) {
        // Cut to 24 characters so that the 600-character items do not flood a failure message.
        SCOPED_TRACE(c.item.substr(0, 24));
        apply_device_settings_reset();
        // Every case starts from the same file, and devconfig.log is removed, so what is read
        // afterwards belongs to this one push.
        write("quorvant.ini", earlier);
        ::unlink("devconfig.log");
        ASSERT_EQ(apply_device_settings(1, c.item.data(), c.item.size(), false), 0);
        // For a key that is not in the file this gives the default text, which is why the refused
        // sys_pass case expects xjz.
        EXPECT_EQ(config_get_text(c.id), c.stored);
        const std::string dc = read("devconfig.log");
        // A long number is replaced by its length: forty nines are reported as (40 characters),
        // while twenty digits are still shown in full.
        const std::string line = ":[e] INI parameter " + c.item.substr(0, 3) + " refused: " + c.refusal + ".\r\n";
        if (c.refusal.empty()) {
            EXPECT_EQ(dc.find(" refused: "), std::string::npos) << dc;
            EXPECT_NE(dc.find(":[i] " + std::string(config_key(c.id)->key) + "="), std::string::npos) << dc;
        } else {
            EXPECT_NE(dc.find(line), std::string::npos) << dc;
        }
        // Everything else in the file stays as it was.
        if (!c.refusal.empty()) {
            // Compares the whole file, so a refusal that rewrote or reordered anything would fail
            // too.
            EXPECT_EQ(read("quorvant.ini"), earlier);
        }
    }
    EXPECT_NE(read("quorvant.log").find("e=804, INI parameter 010 refused: tx_limit=4294967297 is not within 4 to 16."),
              std::string::npos);
    EXPECT_EQ(read("quorvant.log").find(long_name), std::string::npos) << "a long value is logged by its length";
}

// The same values in the file (written by hand, or in a quorvant.ini the server sent whole) are
// refused where the key is read: logged, and the default taken.
TEST_F(KvrConfig, LoadRefusesNumbersOutsideTheirKeys) {
    // Several values would look harmless if cut to 32 bits: 4294967326 is 2 to the power 32 plus
    // 30, and would pass as 30 rows. Others are just past a limit, such as 86401 seconds against a
    // day of 86400.
    write("quorvant.ini",
          "[defaults]\r\ntx_limit=4294967297\r\nsync_timeout=99999999999999999999\r\nmax_log_size=2147483647\r\n"
          "connect_timeout=4294967297\r\nsession_timeout=86401\r\noor_max_timeouts=-1\r\nstats_timeout=86400\r\n"
          "terminate_key=1FFFFFFFF\r\nscreen_rows=4294967326\r\nidle_timeout=0x7FFFFFFF\r\n");
    log_open(false);
    ASSERT_EQ(config_load(), 0);
    EXPECT_EQ(g_session.tx_limit, 16);
    EXPECT_EQ(g_session.sync_timeout, 2);               // not 65535: the link stays supervised
    EXPECT_EQ(log_limit(), 32 * 1024);
    EXPECT_EQ(g_session.connect_timeout, 50u);
    EXPECT_EQ(g_session.session_timeout, 50u);
    EXPECT_EQ(g_session.oor_max_timeouts, 5);
    EXPECT_EQ(g_client.stats_timeout, 864000u);         // a day is within
    EXPECT_EQ(g_console.terminate_key, 0x011B00u);
    // A size too big for 32 bits takes the default of 25 rows, held as 24; it is not moved to the
    // upper bound of 50 as 65536 is.
    EXPECT_EQ(g_client.screen_rows, 24);                // 4294967326 is not 30
    // 30 seconds by default, in ticks. The log shows the refused value in decimal although the
    // file gave it in hex.
    EXPECT_EQ(g_session.idle_timeout, 300u);
    const std::string log = read("quorvant.log");
    for (const char* line : {"tx_limit=4294967297 out of range, 16 used", "sync_timeout=99999999999999999999 out of range, 2 used",
                             "max_log_size=2147483647 out of range, 32 used", "connect_timeout=4294967297 out of range, 5 used",
                             "session_timeout=86401 out of range, 5 used", "oor_max_timeouts=-1 out of range, 5 used",
                             "terminate_key=1FFFFFFFF out of range, 0x011B00 used", "screen_rows=4294967326 out of range, 25 used",
                             "idle_timeout=2147483647 out of range, 30 used"})
        EXPECT_NE(log.find(std::string(line) + "\r\n"), std::string::npos) << line << "\n" << log;
    // The listing of loaded settings shows the value in use, not the refused text.
    EXPECT_NE(log.find("] sync_timeout=2\r\n"), std::string::npos);
}

// The signal belongs to the first push after a reset: two tones of 100 ms, then silence for later
// pushes.
TEST_F(KvrConfig, FirstPushOfARunBeeps) {
    std::vector<unsigned> tones;
    console_set_beeper([&](unsigned ms) { tones.push_back(ms); });
    beep_mute(false);
    apply_device_settings_reset();
    ASSERT_EQ(apply_device_settings(1, "0104", 4, false), 0);
    EXPECT_EQ(tones, (std::vector<unsigned>{100, 100}));      // beep mode 3
    ASSERT_EQ(apply_device_settings(1, "0105", 4, false), 0);
    EXPECT_EQ(tones.size(), 2u);
    // The beeper holds a reference to the local tones, so it has to be removed before the test
    // returns.
    console_set_beeper(nullptr);
}

TEST_F(KvrConfig, ColorsFile) {
    write("colors.ini", "[foreground]\r\nblue=red\r\ngreen=nocolour\r\n[background]\r\nblack=lt_white\r\n");
    log_open(false);
    Console& con = console();
    // A copy of the table, not a reference, because load_colors changes the shared console and the
    // last line puts the old colours back.
    auto saved = con.colours();
    ASSERT_EQ(load_colors(), 0);
    EXPECT_EQ(con.colours()[1].fg, 12);                  // blue draws in red
    EXPECT_EQ(con.colours()[2].fg, 10);                  // unknown name ignored
    // The background sits in the upper four bits (0x70), whereas the foreground values above use
    // the lower four.
    EXPECT_EQ(con.colours()[0].bg, 0x70);
    std::string log = read("quorvant.log");
    EXPECT_NE(log.find("------- colors.ini -------\r\n"), std::string::npos);
    EXPECT_NE(log.find("] [foreground]\r\n"), std::string::npos);
    EXPECT_NE(log.find("] blue=red\r\n"), std::string::npos);
    EXPECT_NE(log.find("] black=lt_white\r\n"), std::string::npos);
    con.colours() = saved;
}

}  // namespace
