#pragma once
// The server's side of the two credential codes the administrator uses on the wire:
// - the field scrambler of the log-on and user-administration requests: hexadecimal text, a
//   random first byte r, then per text byte b[k] ^ table[k % 36] ^ (k % 256) ^ field ^ r;
// - the legacy access-password code: each character becomes the alphabet character at
//   (position + its place in the alphabet + key digit) mod 36, 0 counting as 36.
// Both tables are settings shared with the administrator.

#include <QByteArray>
#include <QString>

#include <optional>

namespace simserver {

inline constexpr const char* kDefaultKeyTable = "5N3720OYJWEATG86HUIRQ4PLC1KBX9MSDZVF";
inline constexpr const char* kDefaultLegacyAlphabet = "ROE4ZX837UB9VQ6TKD1GCWAHINLM2Y0PJ5FS";

// 36 characters holding each capital letter and each digit once.
bool isValidTable(const QByteArray& table);

// The text bytes of a scrambled field; nothing for text that is not an even number (at least
// two) of hexadecimal digits.
std::optional<QByteArray> unscrambleField(const QByteArray& hex, int field, const QByteArray& table);
// Scrambled form (upper-case hexadecimal) of text with the given first byte r (1..255).
QByteArray scrambleField(const QByteArray& text, int field, quint8 r, const QByteArray& table);
// The same with a random first byte.
QByteArray scrambleField(const QByteArray& text, int field, const QByteArray& table);

// The legacy code and its inverse. The inverse maps each character to the alphabet character
// that encodes to it (characters outside the alphabet encode like its last character), so two
// texts match exactly when their inverses are equal; it gives nothing for a character that no
// coding yields.
QByteArray legacyEncode(const QByteArray& text, int k, const QByteArray& alphabet);
std::optional<QByteArray> legacyDecode(const QByteArray& coded, int k, const QByteArray& alphabet);

// The ten characters a typed password becomes before it is coded: upper case, padded on the
// right with "Z", cut to ten.
QByteArray legacyPlain(const QByteArray& typed);

} // namespace simserver
