// Scripts in the running client: the run states (requested, running, sleeping, waiting for host
// text, ended), the pause while the link is down, the identity, the restart count, and the key and
// barcode reports a script sends at cipher level 1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/scratch_dir.h"
#include "../client_network/fakes.h"
#include "ccxasm.h"
#include "client.h"
#include "clientstate.h"
#include "config.h"
#include "console.h"
#include "consolestate.h"
#include "crypt.h"
#include "hostpaint.h"
#include "inifile.h"
#include "log.h"
#include "net.h"
#include "netglue.h"
#include "pump.h"
#include "script.h"
#include "scriptstate.h"
#include "session.h"
#include "tick.h"

namespace {

// Every test starts from freshly reset client, console, network and script state. The modules
// under test are global and hold pointers into this fixture, so what SetUp() installs TearDown()
// must take out again.
class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        client_state_reset();
        ini_set_buffer(buffer_);
        ini_set_session_file(nullptr);
        log_reset_naming();
        log_open(true);
        console() = Console();
        console().alloc(25, 80);
        // The callback captures this fixture; TearDown() removes it before the fixture is
        // destroyed.
        console_set_beeper([this](unsigned ms) { beeps.push_back(ms); });
        net_install(&env, &udp, &adapters, &stats);
        net_session_init();
        net_set_state(NS_NORMAL);
        client_cipher_reset();
        script_state_init();
        g_client.link_state = LINK_OK;
        g_client.oor_state = OOR_IN_RANGE;
    }
    void TearDown() override {
        script_state_init();
        client_cipher_reset();
        net_install(nullptr, nullptr, nullptr, nullptr);
        console_set_beeper(nullptr);
        log_close();
        ini_set_session_file(nullptr);
        ini_set_buffer(nullptr);
    }
    static std::string read(const std::string& name) { return ScratchDir::read(name); }
    // Steps until the script is idle again (or steps ran out).
    static void steps(int n) {
        // Makes exactly n steps and does not look at the state, so the counts in the tests are
        // part of what they check.
        for (int i = 0; i < n; ++i) script_step();
    }
    FakeEnv env;
    FakeUdp udp;
    FakeAdapters adapters;
    NetStats stats{};
    std::vector<unsigned> beeps;
    // Declared before dir_, which refers to its path: members are initialised in the order of
    // declaration.
    ScratchDir scratch_{"kvrscr"};
    const std::string& dir_ = scratch_.path();
    char buffer_[INI_BUFFER_SIZE];
};

// The script sleeps 5 ticks, waits for READY with a deadline of 0, logs a line and ends. Each
// state is checked as the steps reach it.
TEST_F(ScriptRun, StatesFromRequestThroughSleepAndWaitToTheEnd) {
    CcxAsm a;
    a.function();
    a.push(5).op(55);
    a.push_text("READY").push(0).op(61);
    a.push_text("after the wait").op(60).op(36);
    a.save("run.ccx");
    // The call returns 0 although nothing is loaded; the beep and the missing request are what
    // show the refusal.
    EXPECT_EQ(script_request_run(), 0);
    EXPECT_EQ(beeps.size(), 1u) << "nothing loaded: a beep";
    EXPECT_FALSE(script_run_requested());
    ASSERT_EQ(script_load("run"), 0);
    script_request_run();
    EXPECT_EQ(g_script.state, SCRIPT_START);
    script_step();
    EXPECT_EQ(g_script.state, SCRIPT_RUNNING);
    EXPECT_FALSE(script_idle());
    script_step();
    EXPECT_EQ(g_script.state, SCRIPT_SLEEPING);
    EXPECT_TRUE(script_idle()) << "the pump may sleep while the script does";
    EXPECT_EQ(g_console.watch_armed, 0) << "the painter watches only while the script waits";
    steps(3);
    EXPECT_EQ(g_script.state, SCRIPT_SLEEPING);
    // The three steps before this did not end the sleep, because steps do not move the clock. Six
    // ticks take it past the 5 asked for.
    tick_advance(6);
    steps(2);
    EXPECT_EQ(g_script.state, SCRIPT_WAIT_TEXT);
    EXPECT_STREQ(g_console.watch_text, "READY");
    EXPECT_EQ(g_console.watch_armed, 1);
    steps(3);
    EXPECT_EQ(g_script.state, SCRIPT_WAIT_TEXT) << "no deadline: only the text ends the wait";
    // The awaited text stands in the middle of the run, so it must be found inside painted text
    // and not only as a whole run.
    const std::string run = "Host says READY now";
    paint_host_text(reinterpret_cast<const uint8_t*>(run.data()), run.size());
    steps(2);
    EXPECT_EQ(g_script.state, SCRIPT_ENDED);
    EXPECT_EQ(g_console.watch_armed, 0);
    // The ended state lasts until the next step, which brings the script back to idle.
    script_step();
    EXPECT_EQ(g_script.state, SCRIPT_IDLE);
    const std::string log = read("quorvant.log");
    EXPECT_LT(log.find("--- script=run ---"), log.find("after the wait"));
    EXPECT_LT(log.find("after the wait"), log.find("--- end script ---"));
}

// The script never ends by itself: it logs a line and jumps back, so a growing log shows that it
// runs and an unchanged one that it is paused.
TEST_F(ScriptRun, ScriptsPauseWhileTheLinkIsDownAndAbortEndsThem) {
    CcxAsm a;
    a.function();
    const std::size_t top = a.here();
    a.push_text("tick").op(60);
    // The code before the jump is 8 + 1 + 1 = 10 bytes, so the stored distance is -10.
    a.jump_to(20, top);
    a.save("loop.ccx");
    ASSERT_EQ(script_load("loop.ccx"), 0);
    script_request_run();
    steps(2);
    // Counts the log's line ends afresh on each call. The temporary stream lives until the whole
    // expression is done, so its buffer stays valid while counting.
    const auto lines = [] { return std::count(std::istreambuf_iterator<char>(std::ifstream("quorvant.log").rdbuf()), {}, '\n'); };
    // There are two separate causes of a pause: the link state and the network state. The -1 only
    // selects the second.
    for (int32_t pause : {int32_t(LINK_SCREEN), int32_t(-1)}) {
        if (pause == LINK_SCREEN) g_client.link_state = LINK_SCREEN;
        else net_set_state(NS_OUT_OF_SYNC);
        const auto before = lines();
        steps(10);
        EXPECT_EQ(lines(), before) << "paused";
        g_client.link_state = LINK_OK;
        net_set_state(NS_NORMAL);
        steps(1);
        EXPECT_GT(lines(), before) << "running again";
    }
    // Aborting drops the process count at once, while the state becomes idle only with the next
    // step.
    EXPECT_EQ(script_processes(), 1);
    script_abort();
    EXPECT_EQ(script_processes(), 0);
    script_step();
    EXPECT_EQ(g_script.state, SCRIPT_IDLE);
    EXPECT_NE(read("quorvant.log").find("<- script aborted!"), std::string::npos);
}

TEST_F(ScriptRun, LoadFailureIsLoggedAndLeavesNothingToRun) {
    EXPECT_EQ(script_load("absent"), 1);
    EXPECT_NE(read("quorvant.log").find("e=215, Load_Script(), err=-1"), std::string::npos);
    script_request_run();
    EXPECT_EQ(g_script.state, SCRIPT_IDLE);
}

TEST_F(ScriptRun, IdentityCountsUpTheMacAndTakesFilesOfItsOwn) {
    // Only the last four digits count, with no carry into the first eight: 00112233FFFF gives
    // 001122330000. DEADBEEFFFFE goes back to 0001, lower case comes out as upper case, and text
    // that is not twelve hex digits starts over at DEADBEEF0001.
    const std::pair<std::string, std::string> next[] = {
        {"DEADBEEF0000", "DEADBEEF0001"}, {"DEADBEEFFFFE", "DEADBEEF0001"}, {"deadbeef00ff", "DEADBEEF0100"},
        {"00112233FFFF", "001122330000"}, {"junk", "DEADBEEF0001"}, {"DEADBEEF00G0", "DEADBEEF0001"}};
    for (const auto& [from, to] : next) EXPECT_EQ(script_identity_next(from), to) << from;

    std::ofstream("quorvant.ini") << "[defaults]\nscript_mac_addr=DEADBEEF0000\n";
    CcxAsm a;
    a.function();
    // The identity is asked for twice in one run, yet the stored address may move only from 0000
    // to 0001.
    a.op(63).op(63).op(36);
    a.save("id.ccx");
    ASSERT_EQ(script_load("id"), 0);
    script_request_run();
    steps(6);
    EXPECT_NE(read("quorvant.ini").find("script_mac_addr=DEADBEEF0001"), std::string::npos) << "taken once per run";
    EXPECT_TRUE(script_identity_active());
    const uint8_t mac[6] = {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x01};
    EXPECT_EQ(std::memcmp(g_client.script_mac, mac, 6), 0);
    EXPECT_EQ(g_script.connect_retry, 5);
    EXPECT_EQ(log_file_name(), "quorvantis.00000.log");
    session_set_str(SES_SESSION_ID, "00042");
    // With the identity taken, session values go to a file numbered like the address, 0001 here,
    // and the plain session.ini is not created.
    EXPECT_NE(read("session.0001.ini").find("session_id=00042"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("session.ini"));
}

// The count is kept in the INI file, so it survives a restart. Starting from 99, the first run
// reaches 100, which still restarts; the second reaches 101, which ends the client and sets the
// count back to 0.
TEST_F(ScriptRun, TheHundredAndFirstRestartEndsTheClient) {
    CcxAsm a;
    a.function();
    a.op(65).op(36);
    a.save("again.ccx");
    std::ofstream("quorvant.ini") << "[defaults]\nauto_restart=99\n";
    ASSERT_EQ(script_load("again"), 0);
    script_request_run();
    script_step();
    // The restart leaves the step as an exception, so the op 36 behind it is not reached.
    EXPECT_THROW(script_step(), ClientOutcome);
    EXPECT_NE(read("quorvant.ini").find("auto_restart=100"), std::string::npos);
    EXPECT_NE(read("quorvant.log").find("script: restart 100 of 100"), std::string::npos);

    ASSERT_EQ(script_load("again"), 0);
    script_request_run();
    // Set to a live session first, so that the change to CS_END can only come from the script.
    g_client.state = CS_SESSION;
    steps(3);
    EXPECT_EQ(g_client.state, CS_END);
    EXPECT_NE(read("quorvant.ini").find("auto_restart=0"), std::string::npos);
    EXPECT_NE(read("quorvant.log").find("script: restart 101 of 100"), std::string::npos);
    EXPECT_EQ(script_processes(), 0);
}

TEST_F(ScriptRun, KeyAndBarcodeReportsAreScrambledAtLevelOne) {
    PayloadCipher server;
    // Both ciphers get the same level and the same key input; otherwise the server side could not
    // undo what the client scrambled.
    for (PayloadCipher* c : {&client_cipher(), &server}) {
        c->set_level(1);
        c->session_key_make(3723, 16);
    }
    ASSERT_EQ(Net_Open_Connect(0x7F000001, 3006), 0);
    CcxAsm a;
    a.function();
    // Three reports are asked for but two datagrams are expected: "short" goes through the key
    // report op and is dropped.
    a.push_text("1E6100").op(56).push_text("12345").op(57).push_text("short").op(56).op(36);
    a.save("report.ccx");
    ASSERT_EQ(script_load("report"), 0);
    script_request_run();
    steps(8);
    ASSERT_EQ(udp.sent.size(), 2u) << "a key text that is no key code is not sent";
    // These are copies, because unscrambling works in place.
    std::string key = payload_of(udp.sent[0].data), code = payload_of(udp.sent[1].data);
    ASSERT_EQ(key.size(), 12u);
    // The key code follows the three characters of "AC~". It must differ here, which shows that
    // the field really was scrambled before the server side restores it.
    EXPECT_NE(key.substr(3, 6), "1E6100");
    server.unscramble_key_report(reinterpret_cast<uint8_t*>(key.data()), key.size());
    // The payload has 12 characters, of which the readable report is the first 10.
    EXPECT_EQ(key.substr(0, 10), "AC~1E6100~");
    ASSERT_EQ(code.size(), 19u);
    EXPECT_NE(code.substr(11, 5), "12345");
    // The barcode has 5 characters and starts at 11, the length of "AD~08~0~05~"; the 05 in that
    // text is the barcode's length.
    server.unscramble_barcode(reinterpret_cast<uint8_t*>(code.data()), code.size(), 5, 11);
    EXPECT_EQ(code.substr(0, 17), "AD~08~0~05~12345~");
    EXPECT_EQ(code.back(), '~');
}

}  // namespace
