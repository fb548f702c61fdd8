/*
 * Turns field text into hexadecimal scrambled text and back, with one XOR routine serving both
 * directions. Scrambling converts the text to ANSI bytes, mixes them, puts the byte r in front and
 * hex-encodes the result; reading back decodes the hex, takes r from the first byte and mixes the
 * rest again. Both directions must be given the same field number and key table. The overloads
 * without a table fetch it through scramblerKeyTable on each call, so a changed INI setting
 * applies from the next call on.
 */
#include "admin/core/fieldscrambler.h"

#include "admin/core/auditlog.h"
#include "admin/core/startup.h"
#include "admin/core/textroutines.h"
#include "platform/ini/profile.h"
#include "platform/text/ansi.h"
#include "platform/ui/prompt.h"

#include <QRandomGenerator>

namespace qv::admin {

namespace {

// XOR undoes itself, so the same pass scrambles and restores. k counts from the first text byte,
// not from the start of `in`; otherwise the leading r would shift every key position on the way
// back. Example: 'A' (0x41) at k = 0 with key '5' (0x35), field 1 and r = 7 gives 0x72, and 0x72
// mixed again gives 0x41.
QByteArray mix(const QByteArray& in, int fieldNumber, quint8 r, const QByteArray& keyTable, qsizetype offset)
{
    // offset: where the text bytes start in `in` (1 when r leads, 0 otherwise).
    QByteArray out;
    out.reserve(in.size() - offset);
    const int keyLength = int(keyTable.size());
    for (qsizetype k = 0; k + offset < in.size(); ++k) {
        const auto b = static_cast<unsigned char>(in.at(k + offset));
        // An empty table contributes 0, which also keeps k % keyLength from dividing by zero.
        const auto key = keyLength > 0 ? static_cast<unsigned char>(keyTable.at(k % keyLength)) : 0;
        out.append(char(b ^ key ^ (k % 256) ^ (fieldNumber & 0xFF) ^ r));
    }
    return out;
}

} // namespace

bool isValidScramblerKeyTable(const QString& table)
{
    if (table.size() != kScramblerKeyTableLength)
        return false;
    bool seen[128] = {};
    for (QChar c : table) {
        const ushort u = c.unicode();
        const bool allowed = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        // seen[u] is reached only for an allowed character, so u stays below 128 and inside the
        // array. With 36 allowed characters and a length of 36, no repeats means that each occurs
        // once.
        if (!allowed || seen[u])
            return false;
        seen[u] = true;
    }
    return true;
}

QByteArray scramblerKeyTable()
{
    const QString fallback = QString::fromLatin1(kDefaultScramblerKeyTable);
    const QString value = ini::getString(iniPath(), QStringLiteral("SYSTEM"),
                                         QString::fromLatin1(kScramblerKeyTableKey), fallback).trimmed();
    if (isValidScramblerKeyTable(value))
        return value.toLatin1();
    WriteAuditLog(QStringLiteral("scramblerKeyTable: [SYSTEM] ScramblerKeyTable is not 36 distinct letters "
                                 "and digits; the built-in table is used."));
    return fallback.toLatin1();
}

QString XOR_EncryptWithByte(const QString& text, int fieldNumber, quint8 r, const QByteArray& keyTable)
{
    QByteArray out;
    out.append(char(r));
    out.append(mix(qv::text::toAnsi(text), fieldNumber, r, keyTable, 0));
    out.append('\0');   // EnHex leaves out the last element
    return EnHex(out);
}

QString XOR_Encrypt(const QString& text, int fieldNumber, const QByteArray& keyTable)
{
    // The upper bound is exclusive, so r is 1 to 255 and never 0.
    const auto r = quint8(QRandomGenerator::global()->bounded(1, 256));
    return XOR_EncryptWithByte(text, fieldNumber, r, keyTable);
}

QString XOR_Encrypt(const QString& text, int fieldNumber)
{
    return XOR_Encrypt(text, fieldNumber, scramblerKeyTable());
}

QString XOR_Decrypt(const QString& scrambled, int fieldNumber, const QByteArray& keyTable)
{
    if (scrambled.isEmpty())
        return QString();
    bool ok = true;
    const QByteArray c = DeHexQuiet(scrambled, &ok);
    if (!ok || c.isEmpty()) {
        qv::ui::MsgBox(errorText(13, QStringLiteral("Type mismatch")), qv::ui::Buttons::OK,
                       qv::ui::Icon::Critical, QStringLiteral("XOR_Decrypt"));
        return scrambled;
    }
    const auto r = static_cast<quint8>(c.at(0));
    return qv::text::fromAnsi(mix(c, fieldNumber, r, keyTable, 1));
}

QString XOR_Decrypt(const QString& scrambled, int fieldNumber)
{
    return XOR_Decrypt(scrambled, fieldNumber, scramblerKeyTable());
}

QString UserAdmin_EscapeField(const QString& text)
{
    QString out = text;
    // "O'Neil~1" becomes "O''Neil-1". The "~" has to go because it separates the fields of a
    // request; this replacement cannot be reversed.
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    out.replace(QLatin1Char('~'), QLatin1Char('-'));
    return out;
}

} // namespace qv::admin
