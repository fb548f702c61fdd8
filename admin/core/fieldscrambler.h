#pragma once
// The field scrambler: user ids, passwords and other fields of the log-on and user-administration
// requests, and the session encryption keys kept in kvradmin.xml, travel or rest scrambled.
// Scrambled form: hexadecimal text, first a random byte r (1..255), then per text byte
// b[k] XOR key[k mod 36] XOR (k mod 256) XOR field XOR r. The server reads it back with the same
// 36-character key table, so the table is a setting shared with it: [SYSTEM] ScramblerKeyTable
// of the administrator's INI file, defaulting to kDefaultScramblerKeyTable.

#include <QByteArray>
#include <QString>

namespace qv::admin {

// Our order of the 26 capital letters and the 10 digits.
inline constexpr const char* kDefaultScramblerKeyTable = "5N3720OYJWEATG86HUIRQ4PLC1KBX9MSDZVF";
inline constexpr const char* kScramblerKeyTableKey = "ScramblerKeyTable";   // [SYSTEM] key
inline constexpr int kScramblerKeyTableLength = 36;

// True for 36 characters holding each capital letter and each digit once.
bool isValidScramblerKeyTable(const QString& table);

// The key table in force: the INI setting when it is valid, else the default (an invalid
// setting is noted in the audit log without its value).
QByteArray scramblerKeyTable();

// Scrambles text for a field number (0..255; 1 user ids and names, 2 passwords, the key index for
// the session encryption keys) with a fresh random first byte.
QString XOR_Encrypt(const QString& text, int fieldNumber);
QString XOR_Encrypt(const QString& text, int fieldNumber, const QByteArray& keyTable);
// The same with a given first byte r (1..255), for reproducible results.
QString XOR_EncryptWithByte(const QString& text, int fieldNumber, quint8 r, const QByteArray& keyTable);

// Reads a scrambled text back (hexadecimal digits of either case). A text that is not
// hexadecimal shows the error box titled "XOR_Decrypt" and comes back unchanged; an empty text
// gives an empty text.
QString XOR_Decrypt(const QString& scrambled, int fieldNumber);
QString XOR_Decrypt(const QString& scrambled, int fieldNumber, const QByteArray& keyTable);

// Prepares a field for a "~"-separated request: every "'" doubled, then every "~" made "-".
QString UserAdmin_EscapeField(const QString& text);

} // namespace qv::admin
