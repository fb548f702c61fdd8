// Device services: CRC-32, the beeper, the IPv4 text check and the path helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "console.h"
#include "device.h"
#include "log.h"

namespace {

// Checks the client's small device helpers by their results and the data they leave behind. The
// CRC tests feed crc_update directly and then use it as the reference for the two file functions.
// The beeper test swaps in a recorder for the tones, a global setting it has to put back at the
// end.
TEST(DeviceCrc, KnownValuesAndRunningCrc) {
    const char* text = "123456789";
    // crc_update takes and returns the raw register: the caller starts it at 0xFFFFFFFF and
    // inverts the final value. 0xCBF43926 is the standard CRC-32 check value for these nine
    // digits.
    EXPECT_EQ(~crc_update(9, 0xFFFFFFFFu, text), 0xCBF43926u);
    EXPECT_EQ(~crc_update(0, 0xFFFFFFFFu, text), 0u);
    // Carried over pieces it equals the CRC of the whole.
    uint32_t crc = crc_update(4, 0xFFFFFFFFu, text);
    // The register is carried over uninverted; inverting it between the pieces would give another
    // CRC.
    crc = crc_update(5, crc, text + 4);
    EXPECT_EQ(~crc, 0xCBF43926u);
}

TEST(DeviceCrc, FileCrcFromTheCurrentPositionAndMissingFile) {
    const auto path = (std::filesystem::temp_directory_path() / "kvr_crc_test.bin").string();
    std::vector<char> data(20000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the CRC reads them.
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<long>(data.size()));
    uint32_t crc = 1;
    ASSERT_EQ(Crc32_Quorvantis_CRC(path.c_str(), &crc), 0);
    EXPECT_EQ(crc, ~crc_update(data.size(), 0xFFFFFFFFu, data.data()));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 100, SEEK_SET);
    // Only the 19900 bytes from offset 100 on count, so crc32_file must not rewind.
    EXPECT_EQ(crc32_file(f), ~crc_update(data.size() - 100, 0xFFFFFFFFu, data.data() + 100));
    std::fclose(f);
    std::filesystem::remove(path);
    // A missing file gives 1 and stores 0 over the CRC left by the first call.
    EXPECT_EQ(Crc32_Quorvantis_CRC(path.c_str(), &crc), 1);
    EXPECT_EQ(crc, 0u);
}

TEST(DeviceBeeper, ModesAndMute) {
    std::vector<unsigned> tones;
    // The recorder holds the local vector by reference, so it must be taken out before the test
    // returns.
    console_set_beeper([&](unsigned ms) { tones.push_back(ms); });
    log_set_off(true);
    const struct {
        unsigned mode;
        int result;
        std::vector<unsigned> tones;
    } cases[] = {
        {1, 0, {100}}, {2, 0, {300}}, {3, 0, {100, 100}}, {4, 0, {300}}, {5, -1, {}}, {0, -1, {}},
    };
    for (const auto& c : cases) {
        tones.clear();
        EXPECT_EQ(beep_mode(c.mode), c.result) << c.mode;
        EXPECT_EQ(tones, c.tones) << c.mode;
    }
    // The expected returns are the setting before each call: false here, true later. Muted modes
    // still report 0.
    EXPECT_FALSE(beep_mute(true));
    for (unsigned m = 1; m <= 4; ++m) {
        tones.clear();
        EXPECT_EQ(beep_mode(m), 0);
        EXPECT_TRUE(tones.empty()) << m;
    }
    EXPECT_TRUE(beep_mute(false));
    console_set_beeper(nullptr);
    log_set_off(false);
}

TEST(DeviceText, IpTextCheck) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"10.1.2.3", true},      {"192.168.1.254", true}, {"10.1.2.255", false},
        {"10.1.2.0", false},     {"10.1.2", false},       {"1234.1.2.3", false},
        {"10.1.2.3.4", false},   {"10..2.3", false},      {"10.1.2.3 ", false},
        {"", false},             {"a.b.c.d", false},      {"300.1.2.3", false},
        {"0.0.0.1", true},
    };
    for (const auto& c : cases) EXPECT_EQ(ip_text_valid(c.text), c.valid) << c.text;
    EXPECT_FALSE(ip_text_valid(nullptr));
}

TEST(DeviceText, QuotesAndPaths) {
    char mac[] = "\"00AA11BB22CC\"";
    remove_quotes(mac);
    EXPECT_STREQ(mac, "00AA11BB22CC");
    EXPECT_EQ(remove_quotes(std::string("a\"b\"\"c")), "abc");
    EXPECT_EQ(change_extension("/opt/kvr/qv.rft.exe", "bak"), "/opt/kvr/qv.rft.bak");
    EXPECT_EQ(change_extension("devconfig.log", ".bak"), "devconfig.bak");
    // The dot belongs to the folder k.d, so the name has no extension and one is appended.
    EXPECT_EQ(change_extension("/opt/k.d/kvrwin32", "bak"), "/opt/k.d/kvrwin32.bak");
    EXPECT_EQ(change_extension("quorvant.ini", "..backup"), "quorvant.bac") << "leading dots skipped, three characters";
    EXPECT_EQ(program_folder(std::string("/opt/kvr/kvrwin32")), "/opt/kvr");
    EXPECT_EQ(program_folder(std::string("/kvrwin32")), "/");
    EXPECT_EQ(program_folder(std::string("kvrwin32")), "");
}

TEST(DeviceFiles, ExistsDeleteAndRead) {
    const auto path = (std::filesystem::temp_directory_path() / "kvr_file_test.txt").string();
    std::ofstream(path) << "abcdef";
    EXPECT_TRUE(file_exists(path.c_str()));
    EXPECT_FALSE(file_exists(std::filesystem::temp_directory_path().c_str()));   // a folder
    std::FILE* f = std::fopen(path.c_str(), "rb");
    char buf[16];
    long count = -1;
    // A size of 0 fails without moving the file position: the next read still gets all six bytes.
    EXPECT_FALSE(read_file(f, buf, 0, &count));
    EXPECT_TRUE(read_file(f, buf, sizeof buf, &count));
    EXPECT_EQ(count, 6);
    std::fclose(f);
    EXPECT_TRUE(delete_file(path.c_str()));
    EXPECT_FALSE(file_exists(path.c_str()));
    EXPECT_FALSE(delete_file(path.c_str()));
}

}  // namespace
