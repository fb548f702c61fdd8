// Compiled scripts driving the client against the stand-in server: an identity of its own, the
// connect, a wait for host text, keys and a barcode, two processes of one program, a sleep that
// costs no processor time, and the restart count that ends the client at the 101st.
#include <unistd.h>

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
    // Types "a" and Enter, and waits for the host's answer to that choice.
    a.push_text("1E6100").op(56).push_text("1C0D00").op(56);
    a.push_text("Unknown choice: a").push(100).op(61);
    a.push_text("helper").op(38).push_text("helper").op(38);
    a.push_text("12345").op(57);
    a.push(30).op(55);
    a.push_text("slept").op(60);
    a.op(59).op(36);
    a.save(kvr.dir() + "/drive.ccx");
    serve({}, "script_name=drive.ccx\nscript_mac_addr=DEADBEEF0000\nauto_exit=1\n");
    kvr.start({"/r"});
    std::vector<std::string> got = wait_delivered("AD~");
    ASSERT_FALSE(got.empty());
    // The barcode came just before the sleep of three seconds: two of them are measured.
    const long before = cpu_ticks(kvr.pid());
    kvr.wait_screen("\x01never", 2000);
    const long during = cpu_ticks(kvr.pid()) - before;
    EXPECT_LT(during, 20) << "two seconds of the script's sleep cost " << during << " ticks";
    EXPECT_TRUE(kvr.wait_screen("Unknown choice: a")) << kvr.screen();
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

}  // namespace
