// Compiled scripts driving the client against the stand-in server: an identity of its own, the
// connect, a wait for host text, keys and a barcode, two processes of one program, a sleep that
// costs no processor time, and the restart count that ends the client at the 101st.
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "../client_script/ccxasm.h"
#include "fixture.h"

namespace {

// Processor time of a process in clock ticks (user + system).
long cpu_ticks(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), {});
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

TEST_F(ClientSession, ScriptWithAnIdentityConnectsTypesScansSleepsAndEnds) {
    CcxAsm helper;
    helper.function();
    helper.push_text("helper ran").op(60).op(36);
    helper.save(kvr.dir() + "/helper.ccx");
    CcxAsm a;
    a.function();
    a.op(63).op(58);
    // Waits for a text the host paints a while after the sign-on (a host's answer to keys typed
    // just before the wait could arrive before it begins), 30 s at most: the scan below is looked
    // for for 20 s, so a wait that ran out fails. Then types "a" and Enter.
    a.push_text("Keys welcome").push(300).op(61);
    a.push_text("1E6100").op(56).push_text("1C0D00").op(56);
    a.push_text("helper").op(38).push_text("helper").op(38);
    a.push_text("12345").op(57);
    a.push(30).op(55);
    a.push_text("slept").op(60);
    a.op(59).op(36);
    a.save(kvr.dir() + "/drive.ccx");
    serve({QStringLiteral("--session-script"), script("wait 3000\n14~20~02~0012~Keys welcome\n")},
          "script_name=drive.ccx\nscript_mac_addr=DEADBEEF0000\nauto_exit=1\n");
    kvr.start({"/r"});
    std::vector<std::string> got = wait_delivered("AD~", 20000);
    ASSERT_TRUE(std::any_of(got.begin(), got.end(), [](const std::string& t) { return t.rfind("AD~", 0) == 0; }));
    // The keys went only after the awaited text.
    const QByteArray journal = sim.journalBytes();
    EXPECT_LT(journal.indexOf("Keys welcome"), journal.indexOf("DELIVER\t00001\tAC~1E6100~"));
    EXPECT_GE(journal.indexOf("Keys welcome"), 0);
    // The barcode came just before the sleep of three seconds: two of them are measured.
    const long before = cpu_ticks(kvr.pid());
    kvr.wait_screen("\x01never", 2000);
    const long during = cpu_ticks(kvr.pid()) - before;
    EXPECT_LT(during, 20) << "two seconds of the script's sleep cost " << during << " ticks";
    EXPECT_TRUE(kvr.wait_screen("Scan: AD~08~0~05~12345~")) << kvr.screen();
    EXPECT_EQ(kvr.wait_exit(), 0) << "the session's end ends a client its script runs";

    got = delivered();
    bool key = false, code = false;
    for (const auto& t : got) {
        key = key || t.rfind("AC~1E6100~", 0) == 0;
        code = code || t.rfind("AD~08~0~05~12345~", 0) == 0;
    }
    EXPECT_TRUE(key);
    EXPECT_TRUE(code);
    bool identity = false;
    for (const auto& r : requests()) identity = identity || (r.rfind("A0~", 0) == 0 && r.substr(25, 12) == "DEADBEEF0001");
    EXPECT_TRUE(identity) << "the connect names the identity's MAC";
    EXPECT_NE(kvr.read_file("quorvant.ini").find("script_mac_addr=DEADBEEF0001"), std::string::npos);
    EXPECT_NE(kvr.read_file("session.0001.ini").find("session_id=00001"), std::string::npos);
    const std::string log = kvr.read_file("quorvantis.00001.log");
    EXPECT_NE(log.find("helper ran"), std::string::npos) << log;
    EXPECT_NE(log.find("helper ran", log.find("helper ran") + 1), std::string::npos) << "two processes of one program";
    EXPECT_NE(log.find("slept"), std::string::npos);
    EXPECT_NE(log.find("client disconnect, code=140"), std::string::npos) << "the script ended the session";
}

TEST_F(ClientSession, TheHundredAndFirstRestartEndsTheClient) {
    CcxAsm a;
    a.function();
    a.op(65).op(36);
    a.save(kvr.dir() + "/again.ccx");
    serve({}, "script_run=1\nscript_name=again.ccx\nauto_restart=99\n");
    kvr.start({});
    EXPECT_EQ(kvr.wait_exit(), 0);
    const std::string log = kvr.log();
    EXPECT_NE(log.find("script: restart 100 of 100"), std::string::npos) << log;
    EXPECT_NE(log.find("script: restart 101 of 100"), std::string::npos) << log;
    EXPECT_NE(kvr.read_file("quorvant.ini").find("auto_restart=0"), std::string::npos);
}

// A script that never ends, run by /r before any connect: the console's interrupt ends it and the
// client goes on to its main menu.
TEST_F(ClientSession, InterruptEndsALoopingScriptBeforeAnyConnect) {
    CcxAsm a;
    a.function();
    a.push_text("looping").op(60);
    const std::size_t top = a.here();
    a.op(4, 1).jump_to(20, top);
    a.save(kvr.dir() + "/loop.ccx");
    serve({}, "script_name=loop.ccx\n");
    kvr.start({"/r"});
    ASSERT_TRUE(kvr.wait_log("looping")) << kvr.log();
    kvr.wait_screen("\x01never", 500);
    EXPECT_EQ(kvr.log().find("<- script aborted!"), std::string::npos) << "it loops until interrupted";
    kvr.keys("\x03");
    EXPECT_TRUE(kvr.wait_log("<- script aborted!")) << kvr.log();
    EXPECT_TRUE(kvr.wait_screen("1. Connect to Host")) << kvr.screen();
    EXPECT_NE(kvr.log().find("--- end script ---"), std::string::npos);
    kvr.keys("0");
    EXPECT_EQ(kvr.wait_exit(), 0);
}

}  // namespace
