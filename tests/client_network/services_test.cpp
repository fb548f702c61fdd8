// The session side above the transport, over a fake socket: request texts, the connect reply,
// host services and their replies, the echo test's rules, barcode reports, and the rings in the
// device block.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "../support/scratch_dir.h"
#include "client.h"
#include "clientstate.h"
#include "console.h"
#include "device.h"
#include "crypt.h"
#include "echotest.h"
#include "filexfer.h"
#include "event.h"
#include "fakes.h"
#include "inifile.h"
#include "keyb.h"
#include "keysend.h"
#include "log.h"
#include "net.h"
#include "netglue.h"
#include "netaddr.h"
#include "scan.h"
#include "services.h"
#include "session.h"
#include "sessionstate.h"

namespace {

// Both the server that requests are sent to and the sender of the datagrams that serve() queues.
constexpr uint32_t kServer = 0x7F000001;

// A temporary program folder, the client's record cleared, and the network over fakes.
class SessionSide : public ::testing::Test {
protected:
    void SetUp() override {
        client_state_reset();
        ini_set_buffer(buffer_);
        log_reset_naming();
        log_open(true);
        g_client.host_addr = kServer;
        g_client.host_port = 3006;
        g_client.server_build = 137;
        // Rows and columns are held as last index: 24 and 79 go with the 25 by 80 console
        // allocated below and must change together with it.
        g_client.screen_rows = 24;
        g_client.screen_cols = 79;
        console().alloc(25, 80);
        env.s.host_addr = kServer;
        env.s.host_port = 3006;
        net_install(&env, &udp, &adapters, &stats);
        net_session_init();
        client_cipher_reset();
        file_transfer_set_folder(dir_);
        file_transfer_reset();
    }
    void TearDown() override {
        // Transfer state, cipher and network pointers live outside the fixture. They are reset
        // here, while the members they refer to still exist, so that the next test starts without
        // an open file or an old key.
        file_transfer_reset();
        file_transfer_set_folder({});
        client_cipher_reset();
        net_install(nullptr, nullptr, nullptr, nullptr);
        log_close();
        ini_set_buffer(nullptr);
    }
    static std::string log() { return ScratchDir::read("quorvant.log"); }
    // Requests from the server on the connect socket (unreliable: replies leave at once).
    void serve(const std::vector<std::string>& requests) {
        // A fatal assertion in a helper leaves the helper only; the calling test goes on and then
        // fails at its own checks.
        ASSERT_EQ(Net_Open_Connect(kServer, 3006), 0);
        // Requests must go into the inbox of the socket the client reads. Before anything was sent
        // that is the handle opened last, next - 1; afterwards it is the handle of the latest
        // send.
        const int handle = udp.sent.empty() ? udp.next - 1 : udp.sent.back().handle;
        // Numbers rise from 100 by one, so each request counts as a new datagram in sequence and
        // not as a repeat.
        uint16_t sq = 100;
        for (const auto& r : requests) udp.inbox[handle].push_back({kServer, 3006, datagram(FLAG_DATA, sq++, 0, r)});
    }
    // Returns everything sent since udp.sent was last cleared, so a test that checks replies by
    // position clears the list after serve().
    std::vector<std::string> replies() const {
        std::vector<std::string> out;
        for (const auto& o : udp.sent) out.push_back(payload_of(o.data));
        return out;
    }
    // The fake environment with the client's own payload cipher.
    struct CipherEnv : FakeEnv {
        // Uses the cipher object that the service requests change, so a new level or key applies
        // to the datagrams that follow without installing the network again.
        bool encipher(uint8_t* d, std::size_t* len, std::size_t cap) override { return client_cipher().encrypt(d, len, cap); }
        bool decipher(uint8_t* d, std::size_t* len) override { return client_cipher().decrypt(d, len); }
    };
    CipherEnv env;
    FakeUdp udp;
    FakeAdapters adapters;
    NetStats stats{};
    ScratchDir scratch_{"kvrsvc"};
    const std::string& dir_ = scratch_.path();
    char buffer_[INI_BUFFER_SIZE];
};

TEST_F(SessionSide, RequestTexts) {
    std::strcpy(g_session.session_id, "00042");
    std::strcpy(g_client.host_ip, "10.1.2.3");
    // Printed as eight hexadecimal digits with leading zeros: 0x1A2B3C becomes 001A2B3C. Addresses
    // are padded with blanks to 15 characters, so the fields after them keep their positions.
    g_client.exe_crc = 0x1A2B3C;
    const uint8_t mac[6] = {0x00, 0x11, 0x5B, 0x2C, 0x3D, 0x4E};
    std::memcpy(g_client.mac, mac, 6);
    EXPECT_EQ(build_connect_request("192.168.10.7"),
              "A0~00042~10.1.2.3       ~00115B2C3D4E~001A2B3C~KVRWIN32  ~12~01~0126~6007~192.168.10.7   ~");
    // The stream is a temporary and closes at the end of this statement, so the setting is in the
    // file before the next request text is built.
    std::ofstream("quorvant.ini") << "[defaults]\ndevice_name=scanner7xyz99\n";
    // Offset 47 is where the device name begins: 3 for "A0~", 6 for the id, 16 for the address, 13
    // for the MAC and 9 for the CRC, separators included. Thirteen characters were configured and
    // ten are kept.
    EXPECT_EQ(build_connect_request("10.0.0.1").substr(47, 11), "SCANNER7XY~") << "10 characters, upper case";
    EXPECT_EQ(register_request_text("00007"), "A3~00007~");
    EXPECT_EQ(monitor_request_text("00042", "192.168.10.7", 3790), "A8~09~00042~192.168.10.7   ~03790~");
    // The first argument picks the request code: 1 gives 0D and 2 gives 10, with the same fields
    // behind it.
    EXPECT_EQ(acquire_request_text(1, "00042", mac), "A8~0D~00042~00115B2C3D4E~");
    EXPECT_EQ(acquire_request_text(2, "00042", mac), "A8~10~00042~00115B2C3D4E~");
}

// An id has to be five letters or digits: the row with slashes and the one with four digits are
// refused. A reply that ends after the address is still usable, and its port and version numbers
// are then 0.
TEST_F(SessionSide, ConnectReplyIsReadWithinWhatArrived) {
    struct Case {
        std::string text;
        bool usable;
        const char* id;
        const char* handler;
        int port, major, minor, build;
    } cases[] = {
        {"A1~00007~127.0.0.1      ~05123~17~00~0134~", true, "00007", "127.0.0.1", 5123, 17, 0, 134},
        {"A1~AB12c~10.0.0.5", true, "AB12c", "10.0.0.5", 0, 0, 0, 0},
        {"A1~0/../~127.0.0.1      ~05123~17~00~0134~", false, "", "", 0, 0, 0, 0},
        {"A1~0001~127.0.0.1      ~05123~", false, "", "", 0, 0, 0, 0},
        {"A1~000", false, "", "", 0, 0, 0, 0},
        {"A4~00007~", false, "", "", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ConnectReply r;
        ASSERT_EQ(parse_connect_reply(c.text.data(), c.text.size(), r), c.usable);
        // Fields of a refused reply are not looked at; a caller has to check the result before
        // using them.
        if (!c.usable) continue;
        EXPECT_STREQ(r.id, c.id);
        // The address arrives padded with blanks and is expected without them.
        EXPECT_EQ(r.handler, c.handler);
        EXPECT_EQ(r.port, c.port);
        EXPECT_EQ(r.major, c.major);
        EXPECT_EQ(r.minor, c.minor);
        EXPECT_EQ(r.build, c.build);
    }
}

TEST(ServiceTexts, ReplyPrefixesColumnsAndWrapping) {
    // The prefix turns SA into SB and keeps the number and service of the request, so the server
    // can match the reply to it.
    EXPECT_EQ(reply_prefix("SA~012~14~00~00~0003~abc", 24), "SB~012~14");
    EXPECT_EQ(unknown_reply_text("SA~012~13~", 10), "SU~012~13~");
    // A request cut short is echoed at the length that arrived, with just its second letter
    // changed.
    EXPECT_EQ(unknown_reply_text("SA~01", 5), "SU~01");
    struct Col {
        const char* text;
        int build, column;
    } cols[] = {{"E8", 140, 132}, {"C8", 140, 100}, {"FF", 140, 155}, {"99", 140, 99}, {"12", 140, 12},
                {"79", 139, 79}, {"E8", 139, 0}, {"7~", 139, 7}};
    // Two decimal digits are the column itself. From build 140 on, values with letters are
    // hexadecimal with 100 taken off: C8 is 200 and gives column 100, E8 is 232 and gives 132.
    // Build 139 does not know that form and yields 0. A separator in second place leaves the first
    // digit alone, so "7~" is 7.
    for (const Col& c : cols) EXPECT_EQ(two_char_column(c.text[0], c.text[1], c.build), c.column) << c.text;
    // A line has to stay below the width: "three four" is exactly 10 characters and is still
    // broken.
    EXPECT_EQ(word_wrap("one two three four", 10), "one two\nthree\nfour");
    EXPECT_EQ(word_wrap("a\tb\nc", 80), "a b c");
    // A word longer than the width is not split but stands whole on a line of its own.
    EXPECT_EQ(word_wrap("unbreakablewordthatislong next", 10), "unbreakablewordthatislong\nnext");
}

// One poll takes at most eight requests, which bounds the time spent in a single call. The other
// two stay queued and are answered, in order, by the second poll.
TEST_F(SessionSide, PollHandlesEightRequestsAndAnswersUnknownOnes) {
    std::vector<std::string> requests;
    for (int i = 1; i <= 10; ++i) {
        char r[16];
        std::snprintf(r, sizeof r, "SA~%03d~13~", i);
        requests.push_back(r);
    }
    serve(requests);
    // Drops whatever opening the connection may have sent, so that the counts below are of replies
    // alone.
    udp.sent.clear();
    service_poll();
    EXPECT_EQ(replies().size(), 8u);
    EXPECT_EQ(replies().front(), "SU~001~13~");
    service_poll();
    ASSERT_EQ(replies().size(), 10u);
    EXPECT_EQ(replies().back(), "SU~010~13~");
}

TEST_F(SessionSide, EchoTestAnswersOnlyItsEchoes) {
    g_session.return_service = 1;
    g_client.state = CS_ECHO_TEST;
    serve({"SA~001~12~", "SA~002~34~0001~00000001~", "SA~003~34~0002~"});
    udp.sent.clear();
    // The counter is not the fixture's own, so the test measures its growth and not its value.
    const unsigned long before = echo_counters().responses;
    service_poll();
    // Request 001 is for another service and gets no reply at all during the echo test, not even
    // the one for unknown services.
    EXPECT_EQ(replies(), (std::vector<std::string>{"SB~002~34~0~", "SB~003~34~0~"}));
    EXPECT_EQ(echo_counters().responses, before + 2);
    // A reply without the "~" before its time has no time to measure: not counted.
    EXPECT_EQ(echo_reply("0003", 4), 0);
    EXPECT_EQ(echo_counters().responses, before + 2);
}

TEST_F(SessionSide, LengthFieldsAreCutToTheBytesThatArrived) {
    // The text claims 9,999 bytes; three came. The information box waits for Escape.
    bool escaped = false;
    // Delivers Escape once and then nothing. It holds escaped by reference, so it has to be
    // removed before the test ends, and the flag also proves that the box did wait for a key.
    keyb_set_source([&](uint32_t& key) {
        if (escaped) return false;
        escaped = true;
        key = make_key(SC_ESC, 0x1B, 0);
        return true;
    });
    serve({"SA~001~14~05~02~9999~ABC", "SA~002~27~900~Hello"});
    service_poll();
    keyb_set_source(nullptr);
    EXPECT_TRUE(escaped);
    // The request gives the column before the row: 05 and 02 mean column 5 of row 2. The fourth
    // character, still blank, shows that the claimed length did not write beyond the three bytes
    // that came.
    EXPECT_EQ(console().page(0).row_string(2).substr(5, 4), "ABC ");
    EXPECT_NE(console().page(3).row_string(3).find(" Hello "), std::string::npos) << "the information box shows what came";
}

TEST_F(SessionSide, SessionTransferTakesOnlyAnId) {
    std::strcpy(g_session.session_id, "00001");
    // The first request carries an id with a slash and dots and must change nothing; the second is
    // well formed. Having both in one poll shows that a refused transfer does not keep a later one
    // from working.
    serve({"SA~001~42~X~0/..~ABCDE~", "SA~002~42~X~00007~ABCDE~"});
    service_poll();
    EXPECT_STREQ(g_session.session_id, "00007");
    EXPECT_EQ(g_session.disconnect_code, DISC_TRANSFER);
    EXPECT_EQ(g_client.state, CS_AFTER_DISCONNECT);
    // The new id also has to be in the file and the refused one must not have got there, even for
    // a moment before the second request replaced it.
    std::ifstream ini("session.ini");
    const std::string text((std::istreambuf_iterator<char>(ini)), {});
    EXPECT_NE(text.find("session_id=00007"), std::string::npos);
    EXPECT_EQ(text.find("0/.."), std::string::npos);
    EXPECT_NE(log().find("session transfer ignored. id=|0/..~|"), std::string::npos);
}

// Fields are numbered from 1 in the result, and 0 means that all passed, so field n is f[n - 1].
// The first row holds the upper limits that are still accepted, 450, 65000, 20 and 3600; the later
// rows go just outside one limit each, so an earlier field cannot hide the one under test.
TEST(EchoRules, DialogLimitsIntervalsAndPacket) {
    struct Case {
        std::vector<std::string> f;
        int field;
        const char* message;
    } cases[] = {
        {{"450", "65000", "20", "Y", "16", "3600", "N"}, 0, nullptr},
        {{"0", "10", "2", "N", "8", "0", "N"}, 1, "Invalid size!"},
        {{"451", "10", "2", "N", "8", "0", "N"}, 1, "Invalid size!"},
        {{"1", "65001", "2", "N", "8", "0", "N"}, 2, "Invalid count!"},
        {{"1", "", "2", "N", "8", "0", "N"}, 2, "Invalid count!"},
        {{"1", "10", "21", "N", "8", "0", "N"}, 3, "Invalid rate!"},
        {{"1", "10", "2", "N", "7", "0", "N"}, 5, "Invalid limit"},
        {{"1", "10", "2", "N", "8", "3601", "N"}, 6, "Invalid delay"},
    };
    for (const Case& c : cases) {
        const std::string f[7] = {c.f[0], c.f[1], c.f[2], c.f[3], c.f[4], c.f[5], c.f[6]};
        const EchoFieldCheck r = echo_check_fields(f);
        EXPECT_EQ(r.field, c.field) << c.f[0] << " " << c.f[1];
        // A null message stands for no error and is compared as an empty text, because a
        // std::string must not be built from a null pointer.
        EXPECT_EQ(r.message ? std::string(r.message) : "", c.message ? std::string(c.message) : "");
    }
    // Pairs of packets per second and ticks between packets. The result is no plain division of 10
    // by the rate: 10 / 3 goes down to 3, while 10 / 4 goes up to 3 and 10 / 7 up to 2. A rate of
    // 0 still waits one tick, and at 20 there is no wait left.
    const std::pair<unsigned, unsigned> intervals[] = {{1, 10}, {2, 5}, {3, 3}, {4, 3}, {5, 2}, {7, 2},
                                                       {8, 1}, {12, 1}, {0, 1}, {19, 1}, {20, 0}, {99, 0}};
    for (const auto& [rate, ticks] : intervals) EXPECT_EQ(echo_interval(rate), ticks) << rate;
    const std::string at = echo_packet(1, 0x2A, 450);
    // 17 characters of prefix, "AT~0001~0000002A~", and 450 of filler; the size asked for does not
    // include the prefix.
    EXPECT_EQ(at.size(), 467u);
    EXPECT_EQ(at.substr(0, 18), "AT~0001~0000002A~Z");
}

TEST_F(SessionSide, BarcodeRecordBecomesAReport) {
    EXPECT_EQ(barcode_report(0x1C, 1, 5, "12345"), "AD~1C~1~05~12345~");
    // The length has at least two digits and grows when needed: 5 is written as 05 and 123 in
    // full.
    EXPECT_EQ(barcode_report(8, 0, 123, std::string(123, '9')).substr(0, 12), "AD~08~0~123~");
    g_client.acquire_session = 1;       // no program CRC
    // The scanner's mailbox is used right after this, so the device has to be started first.
    ASSERT_EQ(device_start(), 0);
    const std::string rec = barcode_record(0x1C, 1, "12345");
    ASSERT_EQ(mbx_send(scanner_mailbox(), rec.data(), static_cast<int32_t>(rec.size()), 5), 0);
    // The connection must be open before scan_process() runs, since the report goes out on it at
    // once.
    ASSERT_EQ(Net_Open_Connect(kServer, 3006), 0);
    scan_process();
    device_stop();
    ASSERT_EQ(replies().size(), 1u);
    EXPECT_EQ(replies()[0], "AD~1C~1~05~12345~");
}

TEST_F(SessionSide, RingsInTheDeviceBlockHoldTheLargestDatagrams) {
    g_client.acquire_session = 1;
    ASSERT_EQ(device_start(), 0);
    uint8_t* send[16];
    uint8_t* recv[32];
    // The slots lie in the device block, and net_session_init() is handed their addresses. The
    // counts of 16 and 32 have to match the sizes of the send and receive rings.
    for (int i = 0; i < 16; ++i) send[i] = dev_send_slot(i);
    for (int i = 0; i < 32; ++i) recv[i] = dev_recv_slot(i);
    net_session_init(send, recv);
    ASSERT_EQ(Net_Open_Connect(kServer, 3006), 0);
    const int handle = udp.next - 1;
    for (int i = 0; i < 32; ++i)
        udp.inbox[handle].push_back({kServer, 3006, datagram(FLAG_DATA, static_cast<uint16_t>(i + 1), 0, std::string(1024, 'A' + i % 26))});
    // Each poll takes in one datagram. Nothing is read out in between, so after 32 polls every
    // receive slot holds a full payload of 1,024 bytes.
    for (int i = 0; i < 32; ++i) ASSERT_EQ(net_poll(), 1);
    net_set_reliable(1);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(net_queue(std::string(1024, 'k').data(), 1024), 0);
    // With both rings filled to the last byte, a write beyond a slot's end into a guard would show
    // here as a result other than 0.
    EXPECT_EQ(device_check_guards(), 0);
    char buf[1100];
    std::size_t len = 0;
    // The oldest datagram comes out first: the one filled with "A", not the last one stored.
    ASSERT_EQ(net_receive(buf, 1024, &len), 1024);
    EXPECT_EQ(std::string(buf, 3), "AAA");
    // The rings are moved out of the device block before the device stops; in the other order the
    // session would keep pointers into a block that is gone.
    net_session_init();
    device_stop();
}

TEST_F(SessionSide, FileServicesAnswerInTheirFormats) {
    const std::string thousand(1000, 'q');
    // Blocks of 3, 2 and 512 bytes are written: the second claims 9,999 but brings 2, and the
    // fourth request's 600 are cut to 512. The file therefore holds 517 bytes, the size that
    // reopening it reports. Reading 384 leaves 133, which the next read returns with the end mark
    // 1. The last requests cover a second delete, an unknown mode, a read with no file open and a
    // name that leads out of the folder.
    serve({"SA~001~30~0~08~data.bin", "SA~002~32~0003~abc", "SA~003~32~9999~de", "SA~004~32~0600~" + std::string(600, 'x'),
           "SA~005~31~0~", "SA~006~30~2~08~data.bin", "SA~007~35~1~00~1000~", "SA~008~35~0~00~0384~",
           "SA~009~31~0~", "SA~010~33~08~data.bin", "SA~011~33~08~data.bin", "SA~012~30~9~04~x.tx",
           "SA~013~35~1~00~0010~", "SA~014~30~0~04~../x"});
    // There are fourteen requests and a poll takes eight, hence two polls.
    service_poll();
    service_poll();
    const std::vector<std::string> expected = {
        "SB~001~30~00~0000000000~", "SB~002~32~0003~", "SB~003~32~0002~", "SB~004~32~0512~", "SB~005~31~00~",
        "SB~006~30~00~0000000517~", "SB~007~35~0384~0~abcde" + std::string(379, 'x') + "~",
        "SB~008~35~0133~1~" + std::string(133, 'x') + "~", "SB~009~31~00~", "SB~010~33~00~", "SB~011~33~-1~",
        "SB~012~30~-2~0000000000~", "SB~013~35~-001~0~~", "SB~014~30~-1~0000000000~"};
    EXPECT_EQ(replies(), expected);
    // Gone through request 010, which is also why the same delete in 011 answers -1.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/data.bin"));
}

TEST_F(SessionSide, LevelOneScramblesHostTextKeysAndSettingsWithTheSessionKey) {
    g_session.return_service = 1;
    // What the server holds: the same level and key from the same clock.
    PayloadCipher server;
    server.set_level(1);
    // 13:05:09 as seconds of the day, 47,109: the time that request 002 carries. Both sides derive
    // the key from it, so the clock fields there and this sum must be changed together.
    server.session_key_make(13 * 3600 + 5 * 60 + 9, 16);
    // Leaves the head readable and scrambles just the text. The key is the request's own number,
    // 123 for SA~123 and 7 for SA~007, so the two have to agree in each call.
    auto scrambled = [&](const std::string& head, std::string text, uint32_t key) {
        server.scramble_host_text(reinterpret_cast<uint8_t*>(text.data()), text.size(), key);
        return head + text;
    };
    // The order matters: the level is set first, then the clock that makes the key, and after that
    // the texts that need both.
    serve({"SA~001~20~0000~000~1~0~", "SA~002~18~2024~01~01~13~05~09~",
           scrambled("SA~123~14~03~04~0011~", "Hello world", 123), scrambled("SA~007~14~00~06~0001~", "Z", 7)});
    service_poll();
    EXPECT_EQ(client_cipher().level(), 1);
    EXPECT_EQ(client_cipher().key_length(), 16u);
    EXPECT_EQ(console().page(0).row_string(4).substr(3, 11), "Hello world");
    EXPECT_EQ(console().page(0).row_string(6).substr(0, 1), "Z");
    udp.sent.clear();
    // The report's code is made of scan code 1E, character 61 for "a", and 00, so it would read
    // 1E6100 if it were sent in clear.
    ASSERT_EQ(send_key_report(key_report(make_key(0x1E, 'a', 0))), 0);
    ASSERT_EQ(replies().size(), 1u);
    std::string report = replies()[0];
    EXPECT_NE(report.substr(3, 6), "1E6100") << "the key code travels scrambled";
    server.unscramble_key_report(reinterpret_cast<uint8_t*>(report.data()), report.size());
    EXPECT_EQ(report.substr(0, 10), "AC~1E6100~");
    // The character at offset 10 is left out of the comparison; the checks cover what stands
    // before and after it.
    EXPECT_EQ(report.substr(11), "~");
}

TEST_F(SessionSide, LevelTwoEnciphersBothWaysAndGivesUpABadBlock) {
    g_session.return_service = 1;
    PayloadCipher server;
    // Midnight gives a seed of 0, the edge case here: a key must come out of it and must not be
    // mistaken for a missing one.
    serve({"SA~001~20~0000~000~2~0~", "SA~002~36~2024~01~01~00~00~00~"});
    service_poll();
    ASSERT_TRUE(client_cipher().key_present()) << "seed 0 makes a key too";
    server.set_level(2);
    server.session_key_make(0, 8);
    // Encryption makes the text longer in place, so the buffer gets 16 spare bytes. len goes in as
    // the length of the text and comes back as that of the result.
    auto sealed = [&](std::string text) {
        std::string buf = text + std::string(16, '\0');
        std::size_t len = text.size();
        EXPECT_TRUE(server.encrypt(reinterpret_cast<uint8_t*>(buf.data()), &len, buf.size()));
        return buf.substr(0, len);
    };
    // Taken before udp.sent is cleared below, because the handle comes from the latest reply.
    const int handle = udp.sent.back().handle;
    udp.inbox[handle].push_back({kServer, 3006, datagram(FLAG_DATA, 200, 0, sealed("SA~003~14~00~00~0004~Safe"))});
    // Twelve bytes follow the leading one, which is no multiple of the 8-byte cipher block. The
    // datagram has to be dropped with a log line while those behind it are still served.
    udp.inbox[handle].push_back({kServer, 3006, datagram(FLAG_DATA, 201, 0, "\x07" + std::string(12, 'b'))});
    udp.inbox[handle].push_back({kServer, 3006, datagram(FLAG_DATA, 202, 0, sealed("SA~004~47~shared secret~"))});
    udp.inbox[handle].push_back({kServer, 3006, datagram(FLAG_DATA, 203, 0, "")});
    udp.sent.clear();
    service_poll();
    EXPECT_EQ(console().page(0).row_string(0).substr(0, 4), "Safe");
    EXPECT_NE(log().find("RSA blowfish block-size=12"), std::string::npos);
    // The replies went out enciphered: the server reads them with the key of their time.
    ASSERT_GE(udp.sent.size(), 2u);
    std::string first = payload_of(udp.sent[0].data), second = payload_of(udp.sent[1].data);
    // A level 2 payload is one leading byte followed by whole blocks of 8.
    EXPECT_EQ((first.size() - 1) % 8, 0u);
    std::size_t len = first.size();
    ASSERT_TRUE(server.decrypt(reinterpret_cast<uint8_t*>(first.data()), &len));
    EXPECT_EQ(first.substr(0, len), "SB~003~14~0~");
    // The server changes to the shared key only after it has read the first reply, which was still
    // sealed with the session key. The 13 is the length of the text without its terminating zero.
    server.set_shared_key(reinterpret_cast<const uint8_t*>("shared secret"), 13);
    len = second.size();
    ASSERT_TRUE(server.decrypt(reinterpret_cast<uint8_t*>(second.data()), &len));
    EXPECT_EQ(second.substr(0, len), "SB~004~47~00~") << "the reply to 47 goes under the shared key";
}

}  // namespace
