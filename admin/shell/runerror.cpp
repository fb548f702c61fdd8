/*
 * Builds numbered errors, reads range-checked integers out of text, and words errors for message
 * boxes. Failed checks throw a RunError by value, which ShowRunError can display under a routine's
 * name. XML parse failures go through ParseErrorText to a box of their own.
 */
#include "admin/shell/runerror.h"

#include "admin/shell/startup.h"
#include "platform/ui/prompt.h"
#include "platform/xml/dom.h"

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

// Returns the reference it was given, so the check fits inside an expression; a result taken from
// a temporary must not outlive that expression.
const QString& xmlChecked(const QString& text)
{
    if (!xml::isXmlText(text))
        throw invalidCallError();
    return text;
}

void ShowRunError(const RunError& e, const QString& routine)
{
    qv::ui::MsgBox(errorText(e.number, e.description), qv::ui::Buttons::OK, qv::ui::Icon::Critical, routine);
}

namespace {

double checkedNumber(const QString& text, double low, double high)
{
    // Halves go to the even neighbour in the default rounding mode: for readInt16, 32767.5 becomes
    // 32768 and overflows, while -32768.5 becomes -32768 and passes.
    const double v = std::nearbyint(leadingNumber(text));
    // The negated form also refuses NaN, which fails both comparisons.
    if (!(v >= low && v <= high))
        throw overflowError();
    return v;
}

} // namespace

qint16 readInt16(const QString& text)
{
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

void ParseErrorBox(const QString& heading, const xml::ParseError& e)
{
    qv::ui::MsgBox(heading + QStringLiteral("\r\n\r\n") + ParseErrorText(e), qv::ui::Buttons::OK,
                   qv::ui::Icon::Exclamation);
}

} // namespace qv::admin
