/*
 * Scrambles text by replacing each character with one from an alphabet, chosen by position, place
 * and key.
 */
#include "admin/admins/legacypassword.h"

namespace qv::admin {

QString enCode(const QString& text, int k, const QString& alphabet)
{
    const int size = int(alphabet.size());
    QString out;
    if (size == 0)
        return out;
    out.reserve(text.size());
    for (int i = 1; i <= text.size(); ++i) {
        const int p = int(alphabet.indexOf(text.at(i - 1), 0, Qt::CaseSensitive)) + 1;   // 0 when absent
        // Position 1, place 35 and k 0 give 36 mod 36 = 0, which becomes 36, the last character.
        int r = ((i + p + k) % size + size) % size;
        if (r == 0)
            r = size;
        out += alphabet.at(r - 1);
    }
    return out;
}

QString enCode(const QString& text, int k)
{
    return enCode(text, k, QString::fromLatin1(kEnCodeAlphabet));
}

} // namespace qv::admin
