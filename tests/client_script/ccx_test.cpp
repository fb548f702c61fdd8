// The compiled-script machine on programs from the test assembler: the loader's refusals, the
// instructions (arithmetic, calls, texts, the built-ins), the checks that end a faulting process
// while others run on, and processes sharing one cached program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/scratch_dir.h"
#include "ccx.h"
#include "ccxasm.h"

namespace {

// Records what the machine asks of the client.
struct FakeHost : CcxHost {
    // Faults are kept apart from the other requests, so a test can demand exactly one error or
    // none. A request is stored as a word and its values, for example "text 2,4 hello".
    std::vector<std::string> errors, calls;
    void error(const std::string& line) override { errors.push_back(line); }
    void write_text(int row, int col, const std::string& text) override {
        calls.push_back("text " + std::to_string(row) + "," + std::to_string(col) + " " + text);
    }
    void write_number(int row, int col, int32_t n) override {
        calls.push_back("number " + std::to_string(row) + "," + std::to_string(col) + " " + std::to_string(n));
    }
    void clear_screen() override { calls.push_back("clear"); }
    void sleep_ticks(int32_t t) override { calls.push_back("sleep " + std::to_string(t)); }
    void key_report(const std::string& k) override { calls.push_back("key " + k); }
    void barcode(const std::string& t) override { calls.push_back("barcode " + t); }
    void reconnect() override { calls.push_back("reconnect"); }
    void end_session() override { calls.push_back("end session"); }
    void log(const std::string& t) override { calls.push_back("log " + t); }
    void wait_text(const std::string& t, int32_t n) override { calls.push_back("wait " + t + " " + std::to_string(n)); }
    void session_key() override { calls.push_back("session key"); }
    void identity() override { calls.push_back("identity"); }
    void restart() override { calls.push_back("restart"); }
    bool connected() override { return true; }
    void mnemonic(const std::string& n) override { calls.push_back("mnemonic " + n); }
    int32_t millis() override { return 1234; }
    int32_t random() override { return 42; }
    // The numbers written, in order.
    std::vector<std::string> numbers() const {
        // In "number 2,0 10" the search for a blank starts at index 7, past the word, and finds
        // the one after the position, which leaves "10".
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind("number ", 0) == 0) out.push_back(c.substr(c.find(' ', 7) + 1));
        return out;
    }
};

// Holds the recording host and a scratch folder for one test. Tests build a program with CcxAsm,
// save it, start it by name on their own CcxMachine and compare what the host recorded.
class Scripts : public ::testing::Test {
protected:
    void SetUp() override {
    }
    void TearDown() override {
    }
    // The name is relative, and start_process is given the same name, so both depend on the
    // current directory. The temporary stream closes at the end of the statement, so the file is
    // complete before a machine opens it.
    static void save(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Runs until no process is left (at most steps instructions).
    static void run(CcxMachine& m, int steps = 100000) {
        // The step limit keeps a program that loops for ever from hanging the test.
        for (int i = 0; i < steps && m.execute(); ++i) {}
    }
    FakeHost host;
    ScratchDir scratch_{"kvrccx"};
    // Bound from scratch_, so scratch_ has to stay declared above it: members are initialised in
    // the order of declaration.
    const std::string& dir_ = scratch_.path();
};

TEST_F(Scripts, BadProgramsAreRefusedWithTheirReason) {
    // The sound program has one function, one string and no variables. The cases below rely on
    // this: main number 1 is already past the table, and a count of three variables has no entries
    // behind it.
    CcxAsm a;
    a.function();
    a.push_text("hello").op(60).op(36);
    const std::vector<uint8_t> good = a.build();
    // Copies the sound program and makes one change, so a refusal can be traced to that change
    // alone.
    auto with = [&](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    // Offsets in the file count from the end of the 40-byte header. An offset equal to body is
    // therefore the first one outside, and a function table at body - 10 has no room for its
    // 272-byte entry.
    const uint32_t body = static_cast<uint32_t>(good.size() - CcxAsm::kHeader);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string error;
    } cases[] = {
        {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 39), "Error reading bad.ccx!"},
        {"wrong magic", with([](auto& b) { b[0] = 0xB1; }), "bad.ccx is not a Vmc program file!"},
        {"too large", with([](auto& b) { CcxAsm::put32(b, 8, 70000); }), "bad.ccx is too large (70000 bytes)!"},
        {"body cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), "Error reading bad.ccx!"},
        {"function table outside", with([&](auto& b) { CcxAsm::put32(b, 24, body - 10); }), "bad.ccx has a bad function table!"},
        {"code outside", with([&](auto& b) { CcxAsm::put32(b, 40, body); }), "bad.ccx has a bad function table!"},
        {"main past the functions", with([](auto& b) { CcxAsm::put16(b, 14, 1); }), "bad.ccx has a bad function table!"},
        {"no function", with([](auto& b) { CcxAsm::put16(b, 16, 0); }), "bad.ccx has a bad function table!"},
        {"string outside", with([&](auto& b) { CcxAsm::put32(b, 40 + 272, body + 5); }), "bad.ccx has a bad string table!"},
        {"string table outside", with([&](auto& b) { CcxAsm::put16(b, 20, 60000); }), "bad.ccx has a bad string table!"},
        {"variables outside", with([&](auto& b) { CcxAsm::put16(b, 18, 3); }), "bad.ccx has a bad variable table!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        save("bad.ccx", c.bytes);
        host.errors.clear();
        CcxMachine m(host);
        // The name goes in without a dot, yet the messages say bad.ccx. A refused program must
        // return -1, report one error and leave nothing in the cache.
        EXPECT_EQ(m.start_process("bad"), -1);
        EXPECT_EQ(host.errors, std::vector<std::string>{c.error});
        EXPECT_EQ(m.cached(), 0u);
    }
    // A string variable whose text runs to the end of the body without its NUL.
    CcxAsm t;
    t.function();
    t.op(36);
    t.variable(0);
    std::vector<uint8_t> tb = t.build();
    // With no strings in this program, the variable's entry follows the header and the one
    // function entry, at 40 + 272. The patch makes it a string variable.
    tb[40 + 272 + 264] = 5;
    // Points the text at the last byte of the body, so the search for its NUL has nowhere to go.
    CcxAsm::put32(tb, 40 + 272, static_cast<uint32_t>(tb.size() - 40 - 1));
    save("nonul.ccx", tb);
    CcxMachine m(host);
    host.errors.clear();
    EXPECT_EQ(m.start_process("nonul.ccx"), -1);
    EXPECT_EQ(host.errors, std::vector<std::string>{"nonul.ccx has a bad variable table!"});
    host.errors.clear();
    EXPECT_EQ(m.start_process("missing"), -1);
    EXPECT_EQ(host.errors, std::vector<std::string>{"Cannot open missing.ccx!"}) << "a name without a dot gets .ccx";
    save("good.prg", good);
    EXPECT_GE(m.start_process("good.prg"), 0) << "a name with a dot is taken as it is";
}

TEST_F(Scripts, FaultsEndTheirProcessAndTheOthersRunOn) {
    // The error is only the start of the expected message, because the address in the jump cases
    // depends on the program's layout. The stack codes are positions: 4 cells come before main's
    // locals, so a pop after reserve(1) reports 4 + 1 = 5, and reserve(300) reports 4 + 300 = 304.
    struct Case {
        const char* what;
        std::function<void(CcxAsm&)> code;
        std::string error;
    } cases[] = {
        {"divide by zero", [](CcxAsm& a) { a.push(7).op(4, 0).op(15); }, "Divide by zero-code=15"},
        {"remainder by zero", [](CcxAsm& a) { a.push(7).op(4, 0).op(16); }, "Divide by zero-code=16"},
        {"opcode 64", [](CcxAsm& a) { a.op(64); }, "Invalid instruction!-code=64"},
        {"opcode 1", [](CcxAsm& a) { a.op(1); }, "Invalid instruction!-code=1"},
        {"function past the table", [](CcxAsm& a) { a.call(9, 0); }, "Invalid function number!-code=9"},
        {"local never reserved", [](CcxAsm& a) { a.reserve(2).op(5, 2); }, "Invalid local variable!-code=2"},
        {"negative local", [](CcxAsm& a) { a.reserve(2).op(8, -1); }, "Invalid local variable!-code=-1"},
        // Operands whose sum with the frame's position overflows a 32-bit number.
        {"load of the largest local", [](CcxAsm& a) { a.reserve(2).op(5, 0x7FFFFFFF); },
         "Invalid local variable!-code=2147483647"},
        {"store to the largest local", [](CcxAsm& a) { a.reserve(2).op(4, 66).op(8, 0x7FFFFFFF); },
         "Invalid local variable!-code=2147483647"},
        {"store to the largest argument", [](CcxAsm& a) { a.op(9, 0x7FFFFFFF); }, "Invalid argument!-code=2147483647"},
        {"argument main has not", [](CcxAsm& a) { a.op(6, 0); }, "Invalid argument!-code=0"},
        {"variable past the table", [](CcxAsm& a) { a.op(7, 5); }, "Invalid variable!-code=5"},
        {"string constant past the table", [](CcxAsm& a) { a.op(33, 4); }, "Invalid string constant!-code=4"},
        {"pop below the mark", [](CcxAsm& a) { a.reserve(1).op(12); }, "Stack underflow!-code=5"},
        {"arguments that are not there", [](CcxAsm& a) { a.push(1).call(0, 2); }, "Stack underflow!-code=2"},
        {"reserve beyond the stack", [](CcxAsm& a) { a.reserve(300); }, "Stack overflow!-code=304"},
        {"jump outside the body", [](CcxAsm& a) { a.op(20, 100000); }, "Invalid instruction address!-code="},
        {"jump backwards out", [](CcxAsm& a) { a.op(20, -100000); }, "Invalid instruction address!-code="},
        {"text offset outside", [](CcxAsm& a) { a.op(4, 999999).op(11).op(60); }, "Invalid string!-code=999999"},
        {"text offset negative", [](CcxAsm& a) { a.op(4, -3).op(11).op(57); }, "Invalid string!-code=-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CcxAsm bad;
        bad.function();
        c.code(bad);
        // Code behind the fault. If the process ran on, this text would reach the host's log and
        // fail the check below.
        bad.push_text("after the fault").op(60).op(36);
        save("bad.ccx", bad.build());
        // A well program runs beside it and finishes its work.
        CcxAsm well;
        well.function();
        // Writes 0, 10, 20, 30 and 40 in row 1, enough work to be still under way when the other
        // process faults.
        for (int i = 0; i < 5; ++i) well.show_at(1, i).op(4, i * 10).show();
        well.op(36);
        save("well.ccx", well.build());
        // The machine holds on to this host, so its records are emptied by assignment before the
        // machine is made.
        host = FakeHost{};
        CcxMachine m(host);
        const int b = m.start_process("bad");
        ASSERT_GE(b, 0);
        ASSERT_GE(m.start_process("well"), 0);
        // Runs both processes to their end; the fault must not make execute report that nothing is
        // left.
        run(m);
        ASSERT_EQ(host.errors.size(), 1u);
        // rfind from position 0 compares the start of the message only.
        EXPECT_EQ(host.errors[0].rfind(c.error, 0), 0u) << host.errors[0];
        EXPECT_FALSE(m.alive(b));
        EXPECT_EQ(host.numbers(), (std::vector<std::string>{"0", "10", "20", "30", "40"}));
        for (const auto& call : host.calls) EXPECT_NE(call, "log after the fault");
        EXPECT_EQ(m.cached(), 0u);
    }
}

// Results must wrap as 32-bit numbers: 65536 * 65536 is 2^32 and gives 0. INT_MIN / -1 has no
// 32-bit result and is undefined in C++, so the machine needs its own answer, INT_MIN with
// remainder 0. Division cuts toward zero: -7 / 2 is -3, remainder -1.
TEST_F(Scripts, ArithmeticIsSigned32BitAndWraps) {
    struct Case {
        int32_t left, right;
        uint8_t op;
        int32_t result;
    } cases[] = {
        {INT_MAX, 1, 12, INT_MIN},       {INT_MIN, 1, 13, INT_MAX},    {65536, 65536, 14, 0},
        {INT_MIN, -1, 15, INT_MIN},      {INT_MIN, -1, 16, 0},         {-7, 2, 15, -3},
        {-7, 2, 16, -1},                 {0x0F0F, 0x00FF, 17, 0x000F}, {0x0F00, 0x00F0, 18, 0x0FF0},
        {0x0FF0, 0x00FF, 19, 0x0F0F},    {-1, 1, 23, 0},               {3, 3, 23, 1},
        {3, 4, 24, 1},                   {-1, 1, 25, 0},               {1, 1, 26, 1},
        {-1, 1, 27, 1},                  {2, 1, 28, 0},                {0, 5, 29, 1},
        {0, 0, 29, 0},                   {7, 0, 30, 0},                {7, -7, 30, 1},
    };
    CcxAsm a;
    a.function();
    // The left operand is pushed and the right one is loaded by op 4; the result is what show
    // writes. The cases share one program, so the numbers come back in table order.
    for (const Case& c : cases) a.show_at(0, 0).push(c.left).op(4, c.right).op(c.op).show();
    // One-operand instructions.
    a.show_at(0, 0).op(4, INT_MIN).op(2).show();
    a.show_at(0, 0).op(4, 5).op(3).show();
    a.show_at(0, 0).op(4, 0).op(31).show();
    a.op(36);
    save("math.ccx", a.build());
    CcxMachine m(host);
    ASSERT_GE(m.start_process("math"), 0);
    run(m);
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    std::vector<std::string> expected;
    for (const Case& c : cases) expected.push_back(std::to_string(c.result));
    // Negating INT_MIN wraps to itself, op 3 flips the bits of 5, which gives -6, and op 31 turns
    // 0 into 1.
    for (int32_t v : {INT_MIN, ~5, 1}) expected.push_back(std::to_string(v));
    EXPECT_EQ(host.numbers(), expected);
}

TEST_F(Scripts, CallsPassArgumentsKeepLocalsAndReturnThroughTheFrame) {
    CcxAsm a;
    a.function();
    // Functions are numbered in the order in which function() is called, main being 0. The calls
    // below are written before their targets exist, so moving a function means changing these
    // numbers.
    const int fact = 1, muladd = 2;
    const int saved = a.variable(0);
    a.push(77);     // left on main's stack across the calls
    a.show_at(0, 0).push(10).call(fact, 1).show();
    // Arguments are numbered as pushed: 100 is argument 0, 20 is 1 and 3 is 2.
    a.show_at(0, 0).push(100).push(20).push(3).call(muladd, 3).show();
    // Op 12 pops the 77 and adds it to 0. A call that left arguments or locals on the stack would
    // put another number here.
    a.op(4, 0).op(12).op(10, saved).show_at(0, 0).op(7, saved).show();
    a.op(36);
    a.function();   // fact(n): n <= 1 ? 1 : n * fact(n - 1)
    // For n = 10 the comparison leaves 0 and op 21 jumps to the recursive part; at n = 1 it falls
    // through and returns 1.
    a.op(6, 0).op(11).op(4, 1).op(28);
    const std::size_t big = a.jump(21);
    a.op(4, 1).op(35);
    a.land(big);
    // n is pushed first and has to survive the inner call on the caller's part of the stack, since
    // op 14 multiplies it by the returned value.
    a.op(6, 0).op(11).op(6, 0).op(11).op(4, 1).op(13).op(11).call(fact, 1).op(14).op(35);
    a.function();   // muladd(a, b, c) = a + b * c through a local; an argument written stays in the frame
    // Stores 20 * 3 = 60 in the local, then overwrites argument 0 with -1.
    a.reserve(1).op(6, 1).op(11).op(6, 2).op(14).op(8, 0).op(4, -1).op(9, 0);
    // Reads argument 0 back: -1 + 101 = 100, plus the local 60 gives 160. Had the write been lost,
    // the result would be 100 + 101 + 60 = 261.
    a.op(6, 0).op(11).op(4, 101).op(12).op(11).op(5, 0).op(12).op(35);
    save("calls.ccx", a.build());
    CcxMachine m(host);
    ASSERT_GE(m.start_process("calls"), 0);
    run(m);
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    EXPECT_EQ(host.numbers(), (std::vector<std::string>{"3628800", "160", "77"}));
}

TEST_F(Scripts, TwoProcessesShareOneCachedBodyAndTakeTurns) {
    CcxAsm child;
    child.function();
    const int counter = child.variable(0);
    // One turn loads the counter, adds 1, stores it and shows it, so a child writes 1, 2 and 3 if
    // nobody else touches its counter.
    for (int i = 0; i < 3; ++i)
        child.show_at(2, 0).op(7, counter).op(11).op(4, 1).op(12).op(10, counter).show();
    child.op(36);
    save("child.ccx", child.build());
    CcxAsm parent;
    parent.function();
    // Op 38 starts the named program as a new process and the parent goes on, so both children are
    // started before the first has finished.
    parent.push_text("child").op(38).push_text("child").op(38).op(36);
    save("parent.ccx", parent.build());
    CcxMachine m(host);
    ASSERT_GE(m.start_process("parent"), 0);
    int most = 0;
    std::size_t cached_most = 0;
    // Steps by hand instead of using run, because the highest counts can be seen only between
    // instructions.
    for (int i = 0; i < 1000 && m.execute(); ++i) {
        most = std::max(most, m.live());
        cached_most = std::max(cached_most, m.cached());
    }
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    EXPECT_EQ(most, 3) << "the parent and two children";
    EXPECT_EQ(cached_most, 2u) << "the two children run one body";
    EXPECT_EQ(m.cached(), 0u) << "the last to end takes the program out of the cache";
    // Each child counts in its own copy of the variables.
    std::vector<std::string> counts;
    // "number 2,0 " is 11 characters long, so substr(11) leaves the count.
    for (const auto& c : host.calls)
        if (c.rfind("number 2,0 ", 0) == 0) counts.push_back(c.substr(11));
    // The pairs show that the children alternate. One child after the other would give 1, 2, 3, 1,
    // 2, 3, and a shared counter would run up to 6.
    EXPECT_EQ(counts, (std::vector<std::string>{"1", "1", "2", "2", "3", "3"}));
}

TEST_F(Scripts, BuiltInsReachTheClient) {
    CcxAsm a;
    a.function();
    a.op(53);
    // The column is pushed before the row: 4, then 2, arrives as "text 2,4".
    a.push(4).push(2).push_text("hello").op(51);
    a.push(9).op(55);
    a.push_text("1E6100").op(56);
    a.push_text("12345").op(57);
    // The host only records, so the program carries on after the reconnect, end of session and
    // restart requests.
    a.op(58).op(59);
    a.push_text("a line").op(60);
    a.push_text("Sign on").push(100).op(61);
    a.op(62).op(63).op(65);
    // Ops 66, 47 and 48 bring back the host's fixed answers: true as 1, then 1234 and 42. Op 46
    // gives 0 without a recorded call.
    a.show_at(0, 0).op(66).show();
    a.show_at(0, 0).op(47).show();
    a.show_at(0, 0).op(48).show();
    a.show_at(0, 0).op(46).show();
    // An empty mnemonic is not passed to the host; only "[enter]" appears in the expected list.
    a.push_text("").op(68).push_text("[enter]").op(68);
    // These instructions must run without a fault and without any request that the host records.
    a.push(1).push(2).push(3).op(50).op(37, 5).op(41).op(49).op(67);
    // No op 36 is written after this one, yet the process must end without an error, as live()
    // checks below.
    a.push(5).op(40);
    save("all.ccx", a.build());
    CcxMachine m(host);
    ASSERT_GE(m.start_process("all"), 0);
    run(m);
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    const std::vector<std::string> expected = {
        "clear", "text 2,4 hello", "sleep 9", "key 1E6100", "barcode 12345", "reconnect", "end session",
        "log a line", "wait Sign on 100", "session key", "identity", "restart", "number 0,0 1", "number 0,0 1234",
        "number 0,0 42", "number 0,0 0", "mnemonic [enter]"};
    EXPECT_EQ(host.calls, expected);
    EXPECT_EQ(m.live(), 0);
}

}  // namespace
