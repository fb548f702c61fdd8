/*
 * Scrambles field text to hexadecimal and back, and codes text by shifting each character's place
 * in a 36-character alphabet. Both field directions use mixByte, whose XOR undoes itself, and r
 * travels as the first byte so that the reader can recover it. Coding and decoding need the same
 * table and field number, or the same alphabet and k.
 */
#include "simserver/scrambler.h"

#include <QRandomGenerator>

namespace simserver {

bool isValidTable(const QByteArray& table)
{
    if (table.size() != 36)
        return false;
    bool seen[128] = {};
    for (char c : table) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // Testing allowed first keeps the index between 48 and 90, even for a negative char.
        if (!allowed || seen[int(c)])
            return false;
        seen[int(c)] = true;
    }
    return true;
}

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

char mixByte(char b, qsizetype k, int field, quint8 r, const QByteArray& table)
{
    const auto key = static_cast<unsigned char>(table.at(k % table.size()));
    // With key 'A' (65), k 0, field 3 and r 5, 'B' (66) becomes 5, and 5 mixed again gives 66.
    return char(static_cast<unsigned char>(b) ^ key ^ (k % 256) ^ (field & 0xFF) ^ r);
}

} // namespace

std::optional<QByteArray> unscrambleField(const QByteArray& hex, int field, const QByteArray& table)
{
    // Two digits are enough: they hold r alone and decode to an empty text, not to nullopt.
    if (hex.size() < 2 || hex.size() % 2 != 0 || table.isEmpty())
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        const int hi = hexDigit(hex.at(i));
        const int lo = hexDigit(hex.at(i + 1));
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes.append(char(hi * 16 + lo));
    }
    const auto r = static_cast<quint8>(bytes.at(0));
    QByteArray out;
    out.reserve(bytes.size() - 1);
    for (qsizetype k = 0; k + 1 < bytes.size(); ++k)
        out.append(mixByte(bytes.at(k + 1), k, field, r, table));
    return out;
}

QByteArray scrambleField(const QByteArray& text, int field, quint8 r, const QByteArray& table)
{
    QByteArray raw;
    raw.reserve(text.size() + 1);
    raw.append(char(r));
    for (qsizetype k = 0; k < text.size(); ++k)
        raw.append(mixByte(text.at(k), k, field, r, table));
    return raw.toHex().toUpper();
}

QByteArray scrambleField(const QByteArray& text, int field, const QByteArray& table)
{
    // The upper bound is exclusive, so r is 1 to 255.
    const auto r = static_cast<quint8>(QRandomGenerator::global()->bounded(1, 256));
    return scrambleField(text, field, r, table);
}

QByteArray legacyEncode(const QByteArray& text, int k, const QByteArray& alphabet)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype p = alphabet.indexOf(text.at(i)) + 1;   // 0 when absent
        // Place 36 at i 0 with k 0 gives 37 % 36 = 1. An absent character codes like place 36, so
        // it decodes to the alphabet's last character.
        qsizetype r = (i + 1 + p + k) % 36;
        if (r == 0)
            r = 36;
        out.append(alphabet.at(r - 1));
    }
    return out;
}

std::optional<QByteArray> legacyDecode(const QByteArray& coded, int k, const QByteArray& alphabet)
{
    QByteArray out;
    out.reserve(coded.size());
    for (qsizetype i = 0; i < coded.size(); ++i) {
        const qsizetype r = alphabet.indexOf(coded.at(i)) + 1;
        if (r == 0)
            return std::nullopt;
        // A C++ remainder can be negative: r 1, i 0 and k 5 give -5, which adding 36 turns into
        // 31.
        qsizetype p = ((r - (i + 1) - k) % 36 + 36) % 36;
        if (p == 0)
            p = 36;
        out.append(alphabet.at(p - 1));
    }
    return out;
}

// Brings text to exactly ten characters: "ab" becomes "ABZZZZZZZZ", and longer input is cut.
QByteArray legacyPlain(const QByteArray& typed)
{
    QByteArray t = typed.toUpper().left(10);
    while (t.size() < 10)
        t.append('Z');
    return t;
}

} // namespace simserver
