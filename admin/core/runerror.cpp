/*
 * Turns stored text into checked numbers and names, and reports what goes wrong to the user.
 * Readers and writers throw a RunError by value, and the procedure that catches it passes it to
 * ShowRunError. Number reading tries a quick pass over plain digits and falls back to
 * leadingNumber for the rest, after which both results go through the same range check. Program
 * files take another path: LoadProgramFile shows its own box and returns a state instead of
 * throwing.
 */
#include "admin/core/runerror.h"

#include "admin/core/startup.h"
#include "platform/ui/prompt.h"
#include "platform/xml/dom.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <limits>

namespace qv::admin {

RunError overflowError() { return {6, QStringLiteral("Overflow")}; }
RunError invalidCallError() { return {5, QStringLiteral("Invalid procedure call or argument")}; }
RunError duplicateKeyError()
{
    return {457, QStringLiteral("This key is already associated with an element of this collection")};
}
RunError nullUseError() { return {94, QStringLiteral("Invalid use of Null")}; }

// Returns the argument itself, not a copy, so a result made from a temporary must be used within
// the same expression.
const QString& xmlChecked(const QString& text)
{
    if (xml::firstInvalidCharacter(text) >= 0)
        throw invalidCallError();
    return text;
}

// The table is keyed by the pointer, not by the characters. Pass only string literals: a buffer
// that is refilled would get back the name first stored for its address.
const QString& xmlName(const char* literal)
{
    static QHash<const char*, QString> names;
    auto it = names.find(literal);
    if (it == names.end())
        it = names.insert(literal, QString::fromLatin1(literal));
    return it.value();
}

void ShowRunError(const RunError& e, const QString& routine)
{
    qv::ui::MsgBox(errorText(e.number, e.description), qv::ui::Buttons::OK, qv::ui::Icon::Critical, routine);
}

namespace {

// leadingNumber without building a text for the common case of plain digits: blanks are skipped
// anywhere, a sign may lead, the number ends at the first other character. A decimal point, or
// more digits than a 64-bit number holds, goes the general way.
bool plainLeadingInteger(const QString& text, double* value)
{
    // False means the text needs the general way, and value is then left unset. True with 0 also
    // covers text without any digits. "- 1 2x" gives -12: blanks are skipped, and "x" ends the
    // number.
    qint64 n = 0;
    bool negative = false, signSeen = false, digits = false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u' ' || c == u'\t')
            continue;
        // One sign is accepted, and only before the first digit. In "--5" the second sign ends the
        // number, which gives 0.
        if (!digits && !signSeen && (c == u'-' || c == u'+')) {
            negative = c == u'-';
            signSeen = true;
            continue;
        }
        if (c >= u'0' && c <= u'9') {
            // Tested before the digit is added, so that n * 10 + 9 still fits into 64 bits and the
            // multiplication cannot overflow.
            if (n > (std::numeric_limits<qint64>::max() - 9) / 10)
                return false;
            n = n * 10 + (c - u'0');
            digits = true;
            continue;
        }
        if (c == u'.')
            return false;
        break;
    }
    *value = digits ? double(negative ? -n : n) : 0.0;
    return true;
}

double checkedNumber(const QString& text, double low, double high)
{
    double plain = 0;
    // Rounding comes before the range check. In the default rounding mode, 2.5 becomes 2 and 3.5
    // becomes 4.
    const double v = plainLeadingInteger(text, &plain) ? plain : std::nearbyint(leadingNumber(text));
    // Written as a negated range test so that a NaN, which fails both comparisons, is rejected as
    // well.
    if (!(v >= low && v <= high))
        throw overflowError();
    return v;
}

} // namespace

qint16 readInt16(const QString& text)
{
    // "32767.4" rounds to 32767 and passes, while "32767.5" rounds to 32768 and throws. The cast
    // after the check therefore cannot lose anything.
    return qint16(checkedNumber(text, -32768.0, 32767.0));
}

qint32 readInt32(const QString& text)
{
    return qint32(checkedNumber(text, double(std::numeric_limits<qint32>::min()),
                                double(std::numeric_limits<qint32>::max())));
}

QString ParseErrorText(const xml::ParseError& e)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("URL: ") + e.url + crlf + QStringLiteral("Error Code: ") + QString::number(e.errorCode)
           + QStringLiteral(" - ") + e.reason + crlf + QStringLiteral("Line No: ") + QString::number(e.line)
           + QStringLiteral(" Line Pos: ") + QString::number(e.linePos) + crlf;
}

ProgramFileState LoadProgramFile(const QString& name, const QString& missingHeading, const QString& parseHeading,
                                 xml::Document& doc, const QString& advice)
{
    const QString path = QDir(programFolder()).filePath(name);
    // Checked separately so that a missing file gets its own message and advice rather than a
    // parse error. On either failure the user has already been told, so callers need only act on
    // the returned state.
    if (!QFileInfo::exists(path)) {
        QString text = missingHeading + QStringLiteral("\r\n\r\nThe '") + name
                       + QStringLiteral("' file was not found in the folder with the Quorvantis Administrator.");
        if (!advice.isEmpty())
            text += QStringLiteral("\r\n\r\n") + advice;
        qv::ui::MsgBox(text, qv::ui::Buttons::OK, qv::ui::Icon::Exclamation);
        return ProgramFileState::Missing;
    }
    if (doc.load(path))
        return ProgramFileState::Loaded;
    // The parse error is taken from the document whose load just failed, before anything else uses
    // doc.
    ParseErrorBox(parseHeading, doc.parseError());
    return ProgramFileState::Unreadable;
}

void ParseErrorBox(const QString& heading, const xml::ParseError& e)
{
    qv::ui::MsgBox(heading + QStringLiteral("\r\n\r\n") + ParseErrorText(e), qv::ui::Buttons::OK,
                   qv::ui::Icon::Exclamation);
}

} // namespace qv::admin
