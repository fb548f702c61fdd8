// The payload cipher: Blowfish against its published vectors, the level-2 framing, the
// level-1 scrambling and the key generator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blowfish.h"
#include "crypt.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Turns each pair of digits into one byte, so "4EF9" gives 0x4E and 0xF9. An odd last digit is
// dropped, and std::stoul throws on a pair that does not start with a hex digit.
Bytes hex(const std::string& h) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoul(h.substr(i, 2), nullptr, 16)));
    return out;
}

// The keys are 8, 8, 1 and 24 bytes long, so the key setup is checked at several lengths. Each
// case has its own Blowfish and works in place: decrypting must bring the same buffer back to the
// plain text.
TEST(BlowfishVectors, PublishedKeysPlainTextsAndCipherTexts) {
    struct Case {
        std::string key, plain, cipher;
    } cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Blowfish bf;
        const Bytes key = hex(c.key);
        ASSERT_TRUE(bf.set_key(key.data(), key.size()));
        Bytes block = hex(c.plain);
        // ECB chains nothing between blocks; the vector is there because the call takes one in
        // every mode.
        uint8_t iv[8] = {};
        ASSERT_EQ(bf.encrypt(Blowfish::ECB, iv, block.data(), block.size()), 0);
        EXPECT_EQ(block, hex(c.cipher));
        ASSERT_EQ(bf.decrypt(Blowfish::ECB, iv, block.data(), block.size()), 0);
        EXPECT_EQ(block, hex(c.plain));
    }
}

TEST(BlowfishVectors, CbcOfThePublishedText) {
    Blowfish bf;
    const Bytes key = hex("0123456789ABCDEFF0E1D2C3B4A59687");
    ASSERT_TRUE(bf.set_key(key.data(), key.size()));
    std::string text = "7654321 Now is the time for ";
    // The text has 28 characters; four zero bytes bring it to 32, which is four whole blocks.
    text.resize(32, '\0');
    Bytes buf(text.begin(), text.end());
    Bytes iv = hex("FEDCBA9876543210");
    ASSERT_EQ(bf.encrypt(Blowfish::CBC, iv.data(), buf.data(), buf.size()), 0);
    EXPECT_EQ(buf, hex("6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC"));
    // The vector is passed as writable memory, so it is set again before each call. Decryption has
    // to start from the same value as encryption did.
    iv = hex("FEDCBA9876543210");
    ASSERT_EQ(bf.decrypt(Blowfish::CBC, iv.data(), buf.data(), buf.size()), 0);
    EXPECT_EQ(std::string(buf.begin(), buf.end()), text);
    // The feedback mode goes both ways too.
    iv = hex("FEDCBA9876543210");
    // The buffer holds the plain text again after the CBC round, so it serves as input here.
    ASSERT_EQ(bf.encrypt(Blowfish::CFB, iv.data(), buf.data(), buf.size()), 0);
    EXPECT_NE(std::string(buf.begin(), buf.end()), text);
    iv = hex("FEDCBA9876543210");
    ASSERT_EQ(bf.decrypt(Blowfish::CFB, iv.data(), buf.data(), buf.size()), 0);
    EXPECT_EQ(std::string(buf.begin(), buf.end()), text);
}

// A refused call returns false or -1, logs one line and leaves the key and the buffer as they
// were.
TEST(BlowfishVectors, RefusalsAreLoggedAndChangeNothing) {
    std::vector<std::string> lines;
    Blowfish bf;
    bf.set_logger([&](const char* t) { lines.emplace_back(t); });
    const Bytes key = hex("0000000000000000");
    ASSERT_TRUE(bf.set_key(key.data(), key.size()));
    EXPECT_FALSE(bf.set_key(key.data(), 0));
    Bytes block = hex("0000000000000000");
    uint8_t iv[8] = {};
    EXPECT_EQ(bf.encrypt(Blowfish::ECB, iv, block.data(), block.size()), 0);
    EXPECT_EQ(block, hex("4EF997456198DD78")) << "the empty key left the previous one";
    // Seven bytes are not a whole number of 8-byte blocks; a length of zero is refused as well.
    Bytes seven(7, 1);
    EXPECT_EQ(bf.encrypt(Blowfish::CBC, iv, seven.data(), seven.size()), -1);
    EXPECT_EQ(seven, Bytes(7, 1));
    EXPECT_EQ(bf.decrypt(Blowfish::CBC, iv, seven.data(), 0), -1);
    // The buffer length is valid here, so only the mode can be the reason for the refusal.
    EXPECT_EQ(bf.encrypt(static_cast<Blowfish::Mode>(7), iv, block.data(), 8), -1);
    // Comparing the whole list also shows that the successful calls in between logged nothing.
    EXPECT_EQ(lines, (std::vector<std::string>{"RSA err: incorrect key length", "RSA err: incorrect buffer length",
                                               "RSA err: incorrect buffer length", "RSA err: invalid mode==7"}));
    const Bytes long_key(80, 0x33), cut(56, 0x33);
    Blowfish a, b;
    a.set_key(long_key.data(), long_key.size());
    b.set_key(cut.data(), cut.size());
    Bytes x(8, 5), y(8, 5);
    a.encrypt(Blowfish::ECB, iv, x.data(), 8);
    b.encrypt(Blowfish::ECB, iv, y.data(), 8);
    EXPECT_EQ(x, y) << "keys beyond 56 bytes are cut";
}

// Two ends of a session with the same level and key.
struct Pair {
    PayloadCipher client, server;
    explicit Pair(int level, uint32_t seed = 4242, std::size_t key = 16) {
        for (PayloadCipher* c : {&client, &server}) {
            // The level has to be set first: at level 0 session_key_make leaves the cipher without
            // a key.
            c->set_level(level);
            c->session_key_make(seed, key);
        }
    }
};

// A text that already ends on a block boundary still gets a full block of padding, so decryption
// can always take some off. Length 7 becomes 7 + 1 + 1 = 9, length 8 becomes 8 + 8 + 1 = 17.
TEST(LevelTwo, FramingAddsASaltAndOneToEightBytesOfPadding) {
    Pair p(2);
    for (std::size_t len : {0u, 1u, 2u, 7u, 8u, 9u, 15u, 16u, 1000u, 1015u}) {
        SCOPED_TRACE(len);
        std::string plain(len, '\0');
        for (std::size_t i = 0; i < len; ++i) plain[i] = static_cast<char>(i * 31 + 7);
        // Encryption grows the text in place by up to nine bytes, so the buffer needs spare room
        // behind it.
        std::string buf = plain + std::string(32, '\0');
        std::size_t n = len;
        ASSERT_TRUE(p.client.encrypt(reinterpret_cast<uint8_t*>(buf.data()), &n, 1024));
        EXPECT_EQ(n, len + 8 - len % 8 + 1);
        // Without the salt byte, what remains is whole Blowfish blocks.
        EXPECT_EQ((n - 1) % 8, 0u);
        // n goes in as the framed length and comes back as the length of the plain text.
        ASSERT_TRUE(p.server.decrypt(reinterpret_cast<uint8_t*>(buf.data()), &n));
        EXPECT_EQ(buf.substr(0, n), plain);
    }
    // 1016 characters would become 1016 + 8 + 1 = 1025. The buffer and the limit passed in are
    // both 1100, so the refusal comes from the cipher's own maximum; 1015 still passed above as
    // 1017.
    std::string big(1016, 'x');
    big.resize(1100);
    std::size_t n = 1016;
    std::vector<std::string> lines;
    p.client.set_logger([&](const char* t) { lines.emplace_back(t); });
    EXPECT_FALSE(p.client.encrypt(reinterpret_cast<uint8_t*>(big.data()), &n, big.size()));
    EXPECT_EQ(n, 1016u);
    EXPECT_EQ(big.substr(0, 1016), std::string(1016, 'x')) << "refused, not cut";
    ASSERT_EQ(lines.size(), 1u);
}

// One client encrypts both texts with one key, so the difference comes from the salt. The length
// is 1000 + 8 + 1 = 1009 both times.
TEST(LevelTwo, TheSameTextTwiceGivesTwoCipherTexts) {
    Pair p(2);
    std::string a(1000, 'm'), b(1000, 'm');
    a.resize(1024);
    b.resize(1024);
    std::size_t na = 1000, nb = 1000;
    ASSERT_TRUE(p.client.encrypt(reinterpret_cast<uint8_t*>(a.data()), &na, 1024));
    ASSERT_TRUE(p.client.encrypt(reinterpret_cast<uint8_t*>(b.data()), &nb, 1024));
    EXPECT_EQ(na, 1009u);
    EXPECT_EQ(nb, 1009u);
    EXPECT_NE(a.substr(0, na), b.substr(0, nb));
    // Only the second message is decrypted: the server does not need to have seen the first one.
    ASSERT_TRUE(p.server.decrypt(reinterpret_cast<uint8_t*>(b.data()), &nb));
    EXPECT_EQ(b.substr(0, nb), std::string(1000, 'm'));
}

TEST(LevelTwo, BadBlocksKeysAndLevels) {
    Pair p(2);
    std::vector<std::string> lines;
    p.server.set_logger([&](const char* t) { lines.emplace_back(t); });
    // One byte is the salt and the rest must be at least one whole block. The lengths leave -1, 0,
    // 1, 7 and 9 bytes, and all five are refused.
    for (std::size_t len : {0u, 1u, 2u, 8u, 10u}) {
        std::string buf(len, 'z');
        std::size_t n = len;
        EXPECT_FALSE(p.server.decrypt(reinterpret_cast<uint8_t*>(buf.data()), &n)) << len;
    }
    EXPECT_EQ(lines.front(), "RSA blowfish block-size=-1");
    // The fourth refusal is the one for length 8, which leaves 7 after the salt.
    EXPECT_EQ(lines.at(3), "RSA blowfish block-size=7");
    // Without a key, and at levels 0 and 1, payloads pass unchanged.
    for (int level : {0, 1}) {
        Pair q(level);
        std::string buf = "plain";
        std::size_t n = 5;
        // The result is true although nothing was encrypted: it says the payload may be used, not
        // that it was changed. The limit of 5 suffices because no framing is added.
        EXPECT_TRUE(q.client.encrypt(reinterpret_cast<uint8_t*>(buf.data()), &n, 5));
        EXPECT_EQ(buf, "plain");
        EXPECT_EQ(n, 5u);
    }
    PayloadCipher keyless;
    // Setting the level makes no key. The five bytes are no valid frame, yet they are accepted,
    // since without a key the framing is not looked at.
    keyless.set_level(2);
    std::string buf = "plain";
    std::size_t n = 5;
    EXPECT_TRUE(keyless.decrypt(reinterpret_cast<uint8_t*>(buf.data()), &n));
    EXPECT_EQ(buf, "plain");
    EXPECT_FALSE(keyless.key_present());
    p.client.reset();
    EXPECT_EQ(p.client.level(), 0);
    EXPECT_FALSE(p.client.key_present());
}

TEST(LevelTwo, SharedKeyReplacesTheSessionKeyAtLevelTwoOnly) {
    Pair p(2);
    const std::string shared = "our shared text";
    p.client.set_shared_key(reinterpret_cast<const uint8_t*>(shared.data()), shared.size());
    std::string buf = std::string("after") + std::string(16, '\0');
    std::size_t n = 5;
    ASSERT_TRUE(p.client.encrypt(reinterpret_cast<uint8_t*>(buf.data()), &n, buf.size()));
    // Decryption overwrites its buffer, so the wrong key is tried on a copy and the original is
    // kept for the right one.
    std::string copy = buf;
    std::size_t m = n;
    // A true result does not prove that the key was right; only the text shows that.
    ASSERT_TRUE(p.server.decrypt(reinterpret_cast<uint8_t*>(copy.data()), &m));
    EXPECT_NE(copy.substr(0, m), "after") << "the server still holds the session key";
    // Both ends have to take the shared key before they understand each other again.
    p.server.set_shared_key(reinterpret_cast<const uint8_t*>(shared.data()), shared.size());
    ASSERT_TRUE(p.server.decrypt(reinterpret_cast<uint8_t*>(buf.data()), &n));
    EXPECT_EQ(buf.substr(0, n), "after");
    // No key yet: the shared key is not taken.
    PayloadCipher fresh;
    fresh.set_level(2);
    // The shared key only replaces an existing key, so session_key_make has to come before
    // set_shared_key.
    fresh.set_shared_key(reinterpret_cast<const uint8_t*>(shared.data()), shared.size());
    EXPECT_FALSE(fresh.key_present());
}

// The same call scrambles and restores, so both ends use it alike, provided they pass the same
// number. The length never changes. The texts range from one byte to 300, well beyond the 16-byte
// key.
TEST(LevelOne, ScramblingTwiceRestoresAndLevelsOtherThanOneLeaveTextAlone) {
    Pair p(1);
    for (const std::string& text : {std::string("Q"), std::string("Host text with \xF9\x08 orders"), std::string(300, 'a')}) {
        for (uint32_t key : {0u, 1u, 254u, 255u, 999u}) {
            std::string t = text;
            p.server.scramble_host_text(reinterpret_cast<uint8_t*>(t.data()), t.size(), key);
            EXPECT_NE(t, text);
            p.client.scramble_host_text(reinterpret_cast<uint8_t*>(t.data()), t.size(), key);
            EXPECT_EQ(t, text);
        }
    }
    // The pair at level 2 does hold a key, so it is the level that keeps the text unchanged there.
    for (int level : {0, 2}) {
        Pair q(level);
        std::string t = "unchanged";
        q.client.scramble_host_text(reinterpret_cast<uint8_t*>(t.data()), t.size(), 17);
        EXPECT_EQ(t, "unchanged");
    }
    // Level 1 before any key: text as is.
    PayloadCipher keyless;
    keyless.set_level(1);
    std::string t = "no key";
    keyless.scramble_host_text(reinterpret_cast<uint8_t*>(t.data()), t.size(), 3);
    EXPECT_EQ(t, "no key");
    std::string report = "AC~1E6100~ ~";
    keyless.scramble_key_report(reinterpret_cast<uint8_t*>(report.data()), report.size());
    // Only the first ten characters are compared, because position 10 is where the salt goes.
    EXPECT_EQ(report.substr(0, 10), "AC~1E6100~");
}

// A reset between two sessions forgets the level-1 key: the next session at level 1 without a
// key of its own leaves its text alone instead of scrambling it with the old key.
TEST(LevelOne, ResetForgetsTheKeyWithTheLevel) {
    Pair p(1);
    p.client.reset();
    EXPECT_EQ(p.client.level(), 0);
    EXPECT_EQ(p.client.key_length(), 0u);
    p.client.set_level(1);
    std::string text = "next session's text";
    p.client.scramble_host_text(reinterpret_cast<uint8_t*>(text.data()), text.size(), 7);
    EXPECT_EQ(text, "next session's text");
    std::string report = "AC~1E6100~ ~";
    p.client.scramble_key_report(reinterpret_cast<uint8_t*>(report.data()), report.size());
    EXPECT_EQ(report.substr(0, 10), "AC~1E6100~");
    // A key made afresh works again and both ends agree on it.
    p.client.session_key_make(4242, 16);
    std::string again = "after a new key";
    p.server.scramble_host_text(reinterpret_cast<uint8_t*>(again.data()), again.size(), 9);
    EXPECT_NE(again, "after a new key");
    p.client.scramble_host_text(reinterpret_cast<uint8_t*>(again.data()), again.size(), 9);
    EXPECT_EQ(again, "after a new key");
}

// The blank before the last separator is a place kept for the salt. The receiving end needs the
// report whole, with the salt in it, to restore the key code.
TEST(LevelOne, KeyReportsAndBarcodesCarryTheirSalt) {
    Pair p(1);
    std::string report = "AC~1E6100~ ~";
    p.client.scramble_key_report(reinterpret_cast<uint8_t*>(report.data()), report.size());
    EXPECT_NE(report[10], ' ');
    // The key code takes positions 3 to 8; the separators around it are not scrambled.
    EXPECT_NE(report.substr(3, 6), "1E6100");
    p.server.unscramble_key_report(reinterpret_cast<uint8_t*>(report.data()), report.size());
    EXPECT_EQ(report.substr(0, 10), "AC~1E6100~");
    std::string code = "AD~08~0~05~12345~ ~";
    // The last two arguments are the barcode's length, 5, and its offset, 11. The salt's place
    // follows the code and one separator: 11 + 5 + 1 = 17.
    p.client.scramble_barcode(reinterpret_cast<uint8_t*>(code.data()), code.size(), 5, 11);
    EXPECT_NE(code.substr(11, 5), "12345");
    EXPECT_NE(code[17], ' ');
    p.server.unscramble_barcode(reinterpret_cast<uint8_t*>(code.data()), code.size(), 5, 11);
    EXPECT_EQ(code.substr(0, 17), "AD~08~0~05~12345~");
    // Level 0: the key code stays, the salt still comes.
    Pair q(0);
    std::string plain = "AC~1E6100~ ~";
    q.client.scramble_key_report(reinterpret_cast<uint8_t*>(plain.data()), plain.size());
    EXPECT_EQ(plain.substr(0, 10), "AC~1E6100~");
    EXPECT_NE(plain[10], ' ');
}

// Equal seeds must give equal draws, since each end makes the session key for itself.
TEST(KeyGenerator, EverySeedGivesKeysAndTheEndsAgree) {
    KeyGenerator zero;
    zero.seed(0);
    std::vector<int> draws;
    for (int i = 0; i < 64; ++i) draws.push_back(zero.draw());
    for (int d : draws) EXPECT_GE(d, 1);
    // std::unique removes only neighbouring duplicates, so the draws are sorted before the
    // distinct ones are counted.
    std::sort(draws.begin(), draws.end());
    EXPECT_GT(std::unique(draws.begin(), draws.end()) - draws.begin(), 40) << "seed 0 does not freeze it";
    KeyGenerator a, b;
    a.seed(86399);
    b.seed(86399);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.draw(), b.draw());
    KeyGenerator c;
    // The seed just below the modulus must not leave the state at 0 either.
    c.seed(KeyGenerator::kModulus - 1);
    EXPECT_NE(c.state, 0u);
    // Service 36 at level 0 seeds the generator but makes no key.
    PayloadCipher level0, level2;
    level0.session_key_make(77, 8);
    EXPECT_EQ(level0.key_length(), 0u);
    EXPECT_FALSE(level0.key_present());
    level2.set_level(2);
    level2.session_key_make(77, 8);
    EXPECT_EQ(level2.key_length(), 8u);
    EXPECT_TRUE(level2.key_present());
}

}  // namespace
