/*
 * Converts between text, Windows-1252 bytes, hexadecimal digits and colour values, and composes
 * the colour tags placed before captions. The StrBuilder functions share one global buffer, which
 * StrToHex borrows and empties before and after its work, so it must not be called while another
 * text is being built there. hexValue and appendHexByte serve both the byte conversions and the
 * colours. Where bad input is reported, errorBox shows the message and the function still returns
 * a fixed substitute, so callers carry on.
 */
#include "admin/core/textroutines.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "platform/text/ansi.h"
#include "platform/ui/prompt.h"

#include <cmath>

namespace qv::admin {

namespace {

QByteArray g_builder;          // used bytes
// Only a figure for StrBuilder_Capacity; the QByteArray manages its own memory.
int g_builderCapacity = kStrBuilderStep;

void errorBox(int number, const QString& description, const QString& title)
{
    qv::ui::MsgBox(errorText(number, description), qv::ui::Buttons::OK, qv::ui::Icon::Critical, title);
}

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Value of one or two hexadecimal digits, -1 when the text is empty or not hexadecimal.
int hexValue(QStringView digits)
{
    // A lone digit is taken at its own value, so "F" gives 15. One bad character spoils the whole
    // text: "1G" gives -1.
    if (digits.isEmpty())
        return -1;
    int v = 0;
    for (QChar c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

const char kHex[] = "0123456789ABCDEF";

void appendHexByte(QString& out, unsigned char b)
{
    out += QLatin1Char(kHex[b >> 4]);
    out += QLatin1Char(kHex[b & 0x0F]);
}

// "[rgb a,b,...]" before text: a part at its default is left empty and trailing empty parts
// are dropped; no tag at all when every part is at its default.
QString withRgbTag(std::initializer_list<std::pair<QString, QLatin1String>> parts, const QString& text)
{
    // The comparison is exact, so "ffffff" does not match the default "FFFFFF" and is written out.
    // An empty middle part keeps its comma because position tells the parts apart: with only the
    // second one changed to "000000" the tag is "[rgb ,000000]".
    QStringList values;
    bool any = false;
    for (const auto& [value, fallback] : parts) {
        values << (value != fallback ? value : QString());
        any = any || !values.last().isEmpty();
    }
    // Returning here also guarantees that the loop below meets a non-empty part before the list
    // runs out.
    if (!any)
        return text;
    while (values.last().isEmpty())
        values.removeLast();
    return QStringLiteral("[rgb ") + values.join(QLatin1Char(',')) + QLatin1Char(']') + text;
}

} // namespace

void StrBuilder_Reset()
{
    g_builder.clear();
    g_builderCapacity = kStrBuilderStep;
}

void StrBuilder_Append(const QString& text, int length)
{
    // Converted before cutting, so length counts bytes of the code page and not characters of the
    // QString.
    QByteArray bytes = qv::text::toAnsi(text);
    if (length >= 1 && length < bytes.size())
        bytes.truncate(length);
    // With 1000 bytes used, adding 100 raises the capacity from 1024 to 2048; filling it to
    // exactly 1024 does not.
    while (g_builder.size() + bytes.size() > g_builderCapacity)
        g_builderCapacity += kStrBuilderStep;
    g_builder.append(bytes);
}

QString StrBuilder_Text()
{
    return qv::text::fromAnsi(g_builder);
}

int StrBuilder_Capacity()
{
    return g_builderCapacity;
}

QString StrToHex(const QString& text)
{
    StrBuilder_Reset();
    QString hex;
    for (char c : qv::text::toAnsi(text)) {
        hex.clear();
        // char may be signed, so bytes from 0x80 up must become unsigned before their upper half
        // is used as an index.
        appendHexByte(hex, static_cast<unsigned char>(c));
        StrBuilder_Append(hex, 2);
    }
    const QString result = StrBuilder_Text();
    StrBuilder_Reset();
    return result;
}

// An array of one byte or none gives empty text. DeHex returns no spare element, so its result
// needs one appended before it comes back here, or the last real byte is lost.
QString EnHex(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size() * 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i)
        appendHexByte(out, static_cast<unsigned char>(bytes.at(i)));
    return out;
}

QByteArray DeHexQuiet(const QString& hex, bool* ok)
{
    if (ok)
        *ok = true;
    QByteArray out;
    if (hex.isEmpty())
        return out;
    // Upper bound half the length minus one, rounded half to even, as the stored texts have always
    // been read: an odd length either drops its last digit (3, 7, ...) or reads it alone (1, 5, ...).
    const qsizetype count = qsizetype(roundHalfEven(hex.size() / 2.0 - 1.0)) + 1;
    // Four digits give 1 and so 2 bytes. Five give 1.5, rounded to 2, so 3 bytes with the last
    // digit read alone. Three give 0.5, rounded to 0, so 1 byte and the last digit is dropped.
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const int v = hexValue(QStringView(hex).mid(i * 2, 2));
        // One bad pair discards the bytes already decoded, so callers get the full result or
        // nothing.
        if (v < 0) {
            if (ok)
                *ok = false;
            return {};
        }
        out.append(char(v));
    }
    return out;
}

// After the box the result is empty, just as for empty input; a caller that must tell the two
// apart needs DeHexQuiet and its flag.
QByteArray DeHex(const QString& hex)
{
    bool ok = true;
    QByteArray out = DeHexQuiet(hex, &ok);
    if (!ok)
        errorBox(13, QStringLiteral("Type mismatch"), QStringLiteral("DeHex(") + hex + QLatin1Char(')'));
    return out;
}

QString StrFromPointer(const char* p)
{
    // The bytes are copied up to the NUL, so p has to stay valid only during the call.
    return p ? qv::text::fromAnsi(QByteArray(p)) : QString();
}

int BoolToCheckValue(bool value)
{
    return value ? 1 : 0;
}

QString ColortoRGB(qint32 colour)
{
    if (colour < 0 || colour > 0xFFFFFF) {
        errorBox(5, QStringLiteral("Invalid procedure call or argument"),
                 QStringLiteral("ColortoRGB(") + QString::number(colour) + QLatin1Char(')'));
        return QStringLiteral("FF0000");
    }
    QString out;
    // The low byte is red and is written first, so the value 255 gives "FF0000" and not "0000FF".
    appendHexByte(out, colour & 0xFF);
    appendHexByte(out, (colour >> 8) & 0xFF);
    appendHexByte(out, (colour >> 16) & 0xFF);
    return out;
}

// Missing digits read as -1, the same as bad ones. "FF8000" gives 255 + 128 * 256 = 33023, and
// "FF80" gives the same because its blue part counts as 0. Characters after the sixth are ignored.
qint32 RGBtoColor(const QString& text)
{
    const QStringView t(text);
    const int red = hexValue(t.mid(0, 2));
    const int green = hexValue(t.mid(2, 2));
    int blue = hexValue(t.mid(4, 2));
    if (red < 0 || green < 0)
        return 255;
    if (blue < 0)
        blue = 0;
    return red | (green << 8) | (blue << 16);
}

int getBrightness(int red, int green, int blue)
{
    auto inRange = [](int v) { return v >= 0 && v <= 255; };
    if (!inRange(red) || !inRange(green) || !inRange(blue)) {
        errorBox(5, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("getBrightness"));
        return 0;
    }
    // The three weights add up to 1, so the result stays within 0 to 255: white gives 255 and pure
    // red gives 125.
    const double v = std::sqrt(0.241 * red * red + 0.691 * green * green + 0.068 * blue * blue);
    return int(roundHalfEven(v));
}

QString Caption_AddRgbTag(const QString& background, const QString& captionColour,
                          const QString& borderColour, const QString& alignment,
                          const QString& caption, int serverBuild)
{
    QString text = caption;
    if (text.startsWith(QLatin1String("[rgb "))) {
        // The search starts behind the five characters of "[rgb ". Without a closing bracket only
        // those five are removed and the rest stays as caption.
        const qsizetype close = text.indexOf(QLatin1Char(']'), 5);
        text = close >= 0 ? text.mid(close + 1) : text.mid(5);
    }
    if (serverBuild == 150) {
        if (background != QLatin1String("888888"))
            return QStringLiteral("[rgb ") + background + QLatin1Char(']') + text;
        return text;
    }
    return withRgbTag({{background, QLatin1String("888888")},
                       {captionColour, QLatin1String("FFFFFF")},
                       {borderColour, QLatin1String("FFFFFF")},
                       {alignment, QLatin1String("C")}},
                      text);
}

QString Caption_AddRgbTag(const QString& background, const QString& captionColour,
                          const QString& borderColour, const QString& alignment,
                          const QString& caption)
{
    // Without a current server the build is 0, which selects the full four-part tag.
    const int build = currentServer ? int(currentServer->serverBuild) : 0;
    return Caption_AddRgbTag(background, captionColour, borderColour, alignment, caption, build);
}

QString Caption_AddRgbTag3(const QString& background, const QString& captionColour,
                           const QString& borderColour, const QString& caption)
{
    return withRgbTag({{background, QLatin1String("FFFFFF")},
                       {captionColour, QLatin1String("000000")},
                       {borderColour, QLatin1String("000000")}},
                      caption);
}

// Unlike leadingNumber, a blank inside the text ends the number: "1 2" gives 1 here and 12 there.
// A sign alone fails the conversion and gives 0.
double Val(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t.at(end) == QLatin1Char('-') || t.at(end) == QLatin1Char('+')))
        ++end;
    bool point = false;
    while (end < t.size() && (t.at(end).isDigit() || (t.at(end) == QLatin1Char('.') && !point))) {
        point = point || t.at(end) == QLatin1Char('.');
        ++end;
    }
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    return ok ? v : 0.0;
}

QString Text_AnsiProblem(const QString& field, const QString& text)
{
    const qsizetype at = qv::text::firstNonAnsi(text);
    if (at < 0)
        return {};
    // A character beyond the 16-bit range takes two QChars; both are copied so that the message
    // shows it whole.
    const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
    // Both values go into one arg call, so a "%2" inside the field name is not taken for a place
    // marker.
    return QStringLiteral("The %1 cannot hold the character '%2': the server's code page (Windows-1252) does not "
                          "have it.")
        .arg(field, text.mid(at, length));
}

} // namespace qv::admin
