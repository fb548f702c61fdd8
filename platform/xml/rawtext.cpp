/*
 * Converts control characters in both directions with one tag scanner. transform() walks from tag
 * to tag, copies each tag as it is and passes the text after a listed start tag to a lambda, which
 * appends its own version to the output. Carrying belongs before parsing and restoring after
 * saving, since both work on the bytes of the file.
 */
#include "platform/xml/rawtext.h"

namespace qv::xml {

namespace {

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
           || c == '.' || c == ':';
}

// Calls edit(from, to) for the character data that directly follows the start tag of each named
// element: from just after the tag's '>' to the next '<'. Copies everything else unchanged.
template <typename Edit>
QByteArray transform(const QByteArray& in, const QList<QByteArray>& elements, Edit edit)
{
    QByteArray out;
    out.reserve(in.size() + in.size() / 8);
    const qsizetype n = in.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = in.indexOf('<', i);
        if (lt < 0) {
            out.append(in.constData() + i, n - i);
            break;
        }
        qsizetype nameEnd = lt + 1;
        while (nameEnd < n && isNameChar(in.at(nameEnd)))
            ++nameEnd;
        const QByteArray name = in.mid(lt + 1, nameEnd - lt - 1);
        const qsizetype gt = in.indexOf('>', lt);
        if (gt < 0) {
            out.append(in.constData() + i, n - i);
            break;
        }
        out.append(in.constData() + i, gt + 1 - i);
        i = gt + 1;
        // End tags, comments and processing instructions give an empty name, because '/', '!' and
        // '?' are no name characters; a '/' before '>' marks an element without text. In
        // "<a>xyz</a>" the edit gets positions 3 to 6.
        if (name.isEmpty() || in.at(gt - 1) == '/' || !elements.contains(name))
            continue;
        qsizetype end = in.indexOf('<', i);
        if (end < 0)
            end = n;
        edit(out, in, i, end);
        i = end;
    }
    return out;
}

} // namespace

QByteArray CarryRawControls(const QByteArray& file, const QList<QByteArray>& elements)
{
    return transform(file, elements, [](QByteArray& out, const QByteArray& in, qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k) {
            // Where char is signed, bytes from 0x80 up would be negative and pass for control
            // characters without the cast.
            const auto c = static_cast<unsigned char>(in.at(k));
            if (c < 32) {
                out += "&#x";
                // A carriage return, code 13, becomes "&#xE00D;".
                out += QByteArray::number(kCarriedControlBase + c, 16).toUpper();
                out += ';';
            } else {
                out += char(c);
            }
        }
    });
}

QByteArray RestoreRawControls(const QByteArray& xml, const QList<QByteArray>& elements)
{
    return transform(xml, elements, [](QByteArray& out, const QByteArray& in, qsizetype from, qsizetype to) {
        // U+E000 to U+E01F in UTF-8: EE 80 80 to EE 80 9F.
        for (qsizetype k = from; k < to; ++k) {
            if (k + 2 < to && static_cast<unsigned char>(in.at(k)) == 0xEE
                && static_cast<unsigned char>(in.at(k + 1)) == 0x80) {
                const auto low = static_cast<unsigned char>(in.at(k + 2));
                // EE 80 8D gives 0x0D. From EE 80 A0 on the character is ordinary text and stays.
                // k moves by two here and once more in the loop.
                if (low >= 0x80 && low < 0xA0) {
                    out += char(low - 0x80);
                    k += 2;
                    continue;
                }
            }
            out += in.at(k);
        }
    });
}

}  // namespace qv::xml
