// Terminal byte sequences -> key codes, key reports and mnemonics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyb.h"

namespace {

// Runs the bytes through a new decoder, so no half-read sequence carries over between cases. The
// flush at the end stands for the pause after the last byte; without it a lone Escape would stay
// held back and yield no key.
std::vector<uint32_t> decode(const std::string& bytes, bool flush = true) {
    KeyDecoder d;
    std::vector<ConsoleKeyEvent> evs;
    d.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), evs);
    if (flush) d.flush(evs);
    std::vector<uint32_t> keys;
    for (const auto& e : evs) keys.push_back(key_from_event(e));
    return keys;
}

struct KeyCase {
    const char* name;
    // Built from a literal, so it ends at the first zero byte; a case that needs byte 0 would have
    // to give its length.
    std::string bytes;
    // Three bytes: scan code, character, modifiers. make_key(0x1F, 0x13, S | C) is 0x1F1303.
    uint32_t key;
};

constexpr uint8_t S = KEYMOD_SHIFT, C = KEYMOD_CTRL, A = KEYMOD_ALT;

TEST(KeyDecoder, CommonTerminalSequences) {
    // The modifier parameter in a sequence is one plus Shift 1, Alt 2 and Ctrl 4: "1;5A" is
    // Ctrl+Up, "24;6~" Ctrl+Shift+F12. Terminals encode one key in several ways, and the forms
    // must meet in one code because hot keys are compared by code: Alt+S gives 0x1F5304 from
    // Escape plus 's', from 27;3;115~ and from 115;3u. The literal "\x1b" "a" is split because 'a'
    // is a hexadecimal digit and would otherwise be read into the escape.
    const KeyCase cases[] = {
        {"letter", "a", make_key(0x1E, 'a', 0)},
        {"capital", "A", make_key(0x1E, 'A', S)},
        {"digit", "1", make_key(0x02, '1', 0)},
        {"shifted digit", "!", make_key(0x02, '!', S)},
        {"zero", "0", make_key(0x0B, '0', 0)},
        {"space", " ", make_key(0x39, ' ', 0)},
        {"question mark", "?", make_key(0x35, '?', S)},
        {"enter", "\r", make_key(0x1C, 0x0D, 0)},
        {"tab", "\t", make_key(0x0F, 0x09, 0)},
        {"backspace DEL", "\x7f", make_key(0x0E, 0x08, 0)},
        {"backspace BS", "\b", make_key(0x0E, 0x08, 0)},
        {"ctrl+a", "\x01", make_key(0x1E, 0x01, C)},
        {"ctrl+s", "\x13", make_key(0x1F, 0x13, C)},
        {"ctrl+c is a key", "\x03", make_key(0x43, 0x03, C)},
        {"ctrl+j", "\n", make_key(0x24, 0x0A, C)},
        {"up", "\x1b[A", make_key(0x48, 0, 0)},
        {"down", "\x1b[B", make_key(0x50, 0, 0)},
        {"right", "\x1b[C", make_key(0x4D, 0, 0)},
        {"left", "\x1b[D", make_key(0x4B, 0, 0)},
        {"up in application mode", "\x1bOA", make_key(0x48, 0, 0)},
        {"home CSI H", "\x1b[H", make_key(0x47, 0, 0)},
        {"end CSI F", "\x1b[F", make_key(0x4F, 0, 0)},
        {"home SS3", "\x1bOH", make_key(0x47, 0, 0)},
        {"home 1~", "\x1b[1~", make_key(0x47, 0, 0)},
        {"end 4~", "\x1b[4~", make_key(0x4F, 0, 0)},
        {"insert", "\x1b[2~", make_key(0x52, 0, 0)},
        {"delete", "\x1b[3~", make_key(0x53, 0, 0)},
        {"page up", "\x1b[5~", make_key(0x49, 0, 0)},
        {"page down", "\x1b[6~", make_key(0x51, 0, 0)},
        {"F1", "\x1bOP", make_key(0x3B, 0, 0)},
        {"F4", "\x1bOS", make_key(0x3E, 0, 0)},
        {"F1 linux console", "\x1b[[A", make_key(0x3B, 0, 0)},
        {"F5", "\x1b[15~", make_key(0x3F, 0, 0)},
        {"F6", "\x1b[17~", make_key(0x40, 0, 0)},
        {"F10", "\x1b[21~", make_key(0x44, 0, 0)},
        {"F11", "\x1b[23~", make_key(0x57, 0, 0)},
        {"F12", "\x1b[24~", make_key(0x58, 0, 0)},
        {"ctrl+up", "\x1b[1;5A", make_key(0x48, 0, C)},
        {"shift+F1", "\x1b[1;2P", make_key(0x3B, 0, S)},
        {"alt+delete", "\x1b[3;3~", make_key(0x53, 0, A)},
        {"ctrl+shift+F12", "\x1b[24;6~", make_key(0x58, 0, S | C)},
        {"shift+tab", "\x1b[Z", make_key(0x0F, 0x09, S)},
        {"alt+q (abort key)", "\x1bq", make_key(0x10, 0, A)},
        {"alt+s (session key)", "\x1bs", make_key(0x1F, 'S', A)},
        {"modifyOtherKeys alt+s", "\x1b[27;3;115~", make_key(0x1F, 'S', A)},
        {"CSI u alt+s", "\x1b[115;3u", make_key(0x1F, 'S', A)},
        {"CSI u alt+q", "\x1b[113;3u", make_key(0x10, 0, A)},
        {"alt+a carries no character", "\x1b" "a", make_key(0x1E, 0, A)},
        {"alt+shift+s", "\x1bS", make_key(0x1F, 0, A | S)},
        {"alt+ctrl+e", "\x1b\x05", make_key(0x12, 0, A | C)},
        {"modifyOtherKeys shift+ctrl+s", "\x1b[27;6;83~", make_key(0x1F, 0x13, S | C)},
        {"modifyOtherKeys lower-case code", "\x1b[27;6;115~", make_key(0x1F, 0x13, S | C)},
        {"modifyOtherKeys ctrl+1", "\x1b[27;5;49~", make_key(0x02, 0, C)},
        {"modifyOtherKeys shift+enter", "\x1b[27;2;13~", make_key(0x1C, 0x0D, S)},
        {"CSI u stats key", "\x1b[115;6u", make_key(0x1F, 0x13, S | C)},
        {"CSI u echo key", "\x1b[101;6u", make_key(0x12, 0x05, S | C)},
        {"CSI u run key", "\x1b[114;6u", make_key(0x13, 0x12, S | C)},
        {"CSI u kill key", "\x1b[122;6u", make_key(0x2C, 0x1A, S | C)},
        {"CSI u escape", "\x1b[27u", make_key(0x01, 0x1B, 0)},
        {"CSI u backspace", "\x1b[127;5u", make_key(0x0E, 0x08, C)},
        {"lone escape", "\x1b", make_key(0x01, 0x1B, 0)},
        // Characters the US layout lacks: no scan code, their code page 437 character.
        {"utf-8 e acute", "\xC3\xA9", make_key(0, 130, 0)},
        {"utf-8 u umlaut", "\xC3\xBC", make_key(0, 129, 0)},
        {"utf-8 sharp s", "\xC3\x9F", make_key(0, 225, 0)},
        {"utf-8 without a code page 437 form", "\xE4\xB8\x80", make_key(0, '?', 0)},
        {"euro sign, not in code page 437", "\xE2\x82\xAC", make_key(0, '?', 0)},
    };
    for (const auto& c : cases) {
        const auto keys = decode(c.bytes);
        // Stops the test on a wrong count, since keys[0] below needs an element.
        ASSERT_EQ(keys.size(), 1u) << c.name;
        EXPECT_EQ(keys[0], c.key) << c.name << std::hex << " got " << keys[0];
    }
}

TEST(KeyDecoder, SequencesSplitAcrossReadsAndLoneEscape) {
    KeyDecoder d;
    std::vector<ConsoleKeyEvent> evs;
    d.feed(reinterpret_cast<const uint8_t*>("\x1b["), 2, evs);
    EXPECT_TRUE(evs.empty());
    EXPECT_TRUE(d.pending());
    d.feed(reinterpret_cast<const uint8_t*>("1;5"), 3, evs);
    EXPECT_TRUE(evs.empty());
    // 'B' completes the sequence begun two reads earlier, ESC [ 1 ; 5 B, as Ctrl+Down; the 'x' in
    // the same read is already the next key.
    d.feed(reinterpret_cast<const uint8_t*>("Bx"), 2, evs);
    ASSERT_EQ(evs.size(), 2u);
    EXPECT_EQ(key_from_event(evs[0]), make_key(0x50, 0, C));
    EXPECT_EQ(key_from_event(evs[1]), make_key(0x2D, 'x', 0));
    EXPECT_FALSE(d.pending());

    evs.clear();
    d.feed(reinterpret_cast<const uint8_t*>("\x1b"), 1, evs);
    EXPECT_TRUE(evs.empty());           // could still become a sequence
    d.flush(evs);
    ASSERT_EQ(evs.size(), 1u);
    EXPECT_EQ(key_from_event(evs[0]), make_key(0x01, 0x1B, 0));

    evs.clear();
    // The lead byte must wait for its partner: decoding the two bytes separately would give two
    // events instead of one.
    d.feed(reinterpret_cast<const uint8_t*>("\xC3"), 1, evs);   // half a UTF-8 character
    EXPECT_TRUE(evs.empty());
    d.feed(reinterpret_cast<const uint8_t*>("\xA9"), 1, evs);
    ASSERT_EQ(evs.size(), 1u);
}

TEST(KeyDecoder, SeveralKeysAndUnknownSequences) {
    // An Escape followed by another Escape is a key of its own, and the second one starts the Up
    // sequence. ESC [ 200 ~ (start of a bracketed paste) and ESC [ ? 1 ; 2 c (a terminal's reply
    // about itself) are complete sequences without a key: they vanish whole, and the 'z' and Enter
    // behind them still arrive.
    const auto keys = decode("ab\x1b\x1b[A\x1b[200~z\x1b[?1;2c\r");
    const std::vector<uint32_t> want = {make_key(0x1E, 'a', 0), make_key(0x30, 'b', 0),
                                        make_key(0x01, 0x1B, 0), make_key(0x48, 0, 0),
                                        make_key(0x2C, 'z', 0), make_key(0x1C, 0x0D, 0)};
    EXPECT_EQ(keys, want);
}

// A parameter beyond any key is no key: the sequence goes whole, and its number cannot wrap
// around into a real key (2^32 + 6 would read as 6, Page Down, in 32 bits).
TEST(KeyDecoder, OutOfRangeParametersAreDropped) {
    // Several of these would hit a real key if cut to 32 bits: 4294967302 is 2^32 + 6 (Page Down),
    // 4294967301 is 2^32 + 5 (the Ctrl modifier, giving Ctrl+Up) and 4294967379 is 2^32 + 83
    // (Ctrl+Shift+S). 1114112 is 0x110000, one past the last Unicode code point, and the
    // twenty-digit number does not fit in 64 bits either.
    const char* const sequences[] = {
        "\x1b[6000000004~", "\x1b[4294967302~", "\x1b[2147483647~", "\x1b[1;4294967301A",
        "\x1b[27;6;4294967379~", "\x1b[1114112u", "\x1b[99999999999999999999;5u",
    };
    for (const char* seq : sequences) {
        // The 'z' shows where the decoder thinks the sequence ended: digits leaking out as keys
        // would raise the count, and a swallowed 'z' would make it zero.
        const auto keys = decode(std::string(seq) + "z");
        // Prints from the second character on, so that a failure message does not send the raw
        // sequence to the terminal.
        ASSERT_EQ(keys.size(), 1u) << seq + 1;
        EXPECT_EQ(keys[0], make_key(0x2C, 'z', 0)) << seq + 1;
    }
    // The largest number still read: a key code at the top of Unicode, which has no key.
    EXPECT_EQ(decode("\x1b[1114111uz"), (std::vector<uint32_t>{make_key(0x2C, 'z', 0)}));
    // The limit is on the value, not on the number of digits.
    EXPECT_EQ(decode("\x1b[0000000000006~"), (std::vector<uint32_t>{make_key(SC_PGDN, 0, 0)}));
}

TEST(KeyReports, LayoutOfKeyAndFunctionReports) {
    EXPECT_EQ(key_report(make_key(0x43, 0x03, 0x02)), "AC~430302~ ~");
    EXPECT_EQ(key_report(make_key(0x01, 0x1B, 0x00)), "AC~011B00~ ~");
    EXPECT_EQ(key_report(make_key(0x10, 0x00, 0x04)), "AC~100004~ ~");
    // The length is fixed, whatever the key: "AC~", six hexadecimal digits and "~ ~" make 12.
    EXPECT_EQ(key_report(make_key(0xFF, 0xAB, 0x07)).size(), 12u);
    // The two digits are the decimal length of the mnemonic with its brackets: 7 here, 21 below.
    EXPECT_EQ(function_report("[enter]"), "AH~07~[enter]~");
    EXPECT_EQ(function_report("[device-followcursor]"), "AH~21~[device-followcursor]~");
}

// 86 is the answer for text that matches nothing, one past [reconnect] at 85. The match is
// case-sensitive, so "[Enter]" fails. Number 76 stands for the [key=...] form, which lookup
// recognises by its six characters without checking that they are digits.
TEST(Mnemonics, LookupAndReports) {
    const struct {
        const char* text;
        int number;
    } lookups[] = {{"[backspace]", 1},  {"[enter]", 9},    {"[pf1]", 30},
                   {"[pf24]", 53},      {"[fldext]", 54},  {"[device-exit]", 60},
                   {"[key=011B00]", 76}, {"[reconnect]", 85}, {"[Enter]", 86},
                   {"[key=01]", 86},    {"", 86},          {"[key=xxxxxx]", 76}};
    for (const auto& l : lookups) EXPECT_EQ(mnemonic_lookup(l.text), l.number) << l.text;

    std::string out;
    ASSERT_TRUE(mnemonic_report(9, nullptr, out));
    EXPECT_EQ(out, "AH~07~[enter]~");
    // Number 76 has no fixed text, so its report takes the key code from the string passed in;
    // four digits instead of six are refused.
    ASSERT_TRUE(mnemonic_report(76, "[key=1F1303]", out));
    EXPECT_EQ(out, "AC~1F1303~ ~");
    EXPECT_FALSE(mnemonic_report(76, "[key=1F13]", out));
    EXPECT_FALSE(mnemonic_report(0, nullptr, out));
    EXPECT_FALSE(mnemonic_report(86, nullptr, out));
    EXPECT_STREQ(mnemonic_name(62), "[renegotiate]");
    EXPECT_EQ(mnemonic_name(86), nullptr);
}

// Numbers 61 and 62 open at builds 129 and 132, each tried on both sides of the step. Number 60 is
// refused at 118, allowed at 150 and refused at 150 when the monitor flag is set. Number 9 stays
// refused at 150, so a high build alone is not enough.
TEST(Mnemonics, HostMnemonicsByServerBuild) {
    const struct {
        int number, build;
        bool monitor, allowed;
    } cases[] = {
        {61, 128, false, false}, {61, 129, false, true}, {62, 131, false, false},
        {62, 132, false, true},  {60, 118, false, false}, {60, 150, true, false},
        {60, 150, false, true},  {9, 150, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host_mnemonic_allowed(c.number, c.build, c.monitor), c.allowed)
            << c.number << " build " << c.build;
}

TEST(InputFields, AcceptedCharactersByType) {
    // The refused characters include near neighbours of the accepted ranges: ':' follows '9', 'g'
    // follows 'f', and 0x1F and 0x7F enclose the printable characters from blank to '~'.
    const struct {
        int type;
        const char* accepted;
        const char* refused;
    } cases[] = {
        {FIELD_DIGITS, "0189", "a.- "},
        {FIELD_ALNUM_DOT, "aZ9.", "-_ /"},
        {FIELD_LETTERS, "azAZ", "0. "},
        {FIELD_IPV4, "09.", "a-:"},
        {FIELD_HEX, "09afAF", "gG.x"},
        {FIELD_PASSWORD, "a1 !~", "\x1f\x7f"},
        {FIELD_TEXT, "aZ0 .!~", "\x1f\x7f"},
    };
    for (const auto& c : cases) {
        for (const char* p = c.accepted; *p; ++p)
            EXPECT_TRUE(field_accepts(c.type, static_cast<uint8_t>(*p))) << c.type << " " << *p;
        // The failure message prints the number as well, since two of the refused characters are
        // control codes.
        for (const char* p = c.refused; *p; ++p)
            EXPECT_FALSE(field_accepts(c.type, static_cast<uint8_t>(*p))) << c.type << " " << int(*p);
    }
}

}  // namespace
