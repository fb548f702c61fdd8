/*
 * Turns strings, flags and list indexes into the values the element dialog shows or stores,
 * keeping nothing between calls, so the functions can be used in any order.
 */
#include "admin/recognition/graphicframes.h"

#include "admin/core/startup.h"
#include "admin/core/textroutines.h"

namespace qv::admin {

QStringList GraphicFrames_HostColours(bool withHost)
{
    QStringList list{QStringLiteral("Black"), QStringLiteral("Blue"), QStringLiteral("Green"), QStringLiteral("Turquoise"),
                     QStringLiteral("Red"),   QStringLiteral("Pink"), QStringLiteral("Yellow"), QStringLiteral("White")};
    // "*HOST" has to stay last: its place in the list, 8, is kHostColourIndex.
    if (withHost)
        list << QStringLiteral("*HOST");
    return list;
}

int GraphicFrames_LinkedColour(bool foreChosen, int chosen, int other)
{
    if (chosen == kHostColourIndex)
        return kHostColourIndex;
    // The chosen list now has a real colour, so the other must leave "*HOST": foreChosen true,
    // chosen 4, other 8 gives 0.
    if (other == kHostColourIndex)
        return foreChosen ? kBlackIndex : kWhiteIndex;
    return other;
}

ButtonLook GraphicFrames_Defaults(bool inputField)
{
    if (inputField)
        return {QStringLiteral("FFFFFF"), QStringLiteral("000000"), QStringLiteral("000000"), QStringLiteral("L")};
    return {};
}

QString GraphicFrames_RgbOfImageText(const QString& text)
{
    // 12 is five characters of prefix, six of colour and the bracket; the six are not checked to
    // be hexadecimal digits.
    if (text.size() == 12 && text.startsWith(QLatin1String("[rgb ")) && text.endsWith(QLatin1Char(']')))
        return text.mid(5, 6);
    return {};
}

QString GraphicFrames_ImageTextOfRgb(const QString& rgb)
{
    return QStringLiteral("[rgb ") + rgb + QStringLiteral("]");
}

int GraphicFrames_GhostTextMax(const QString& inputLength)
{
    const int n = int(roundHalfEven(leadingNumber(inputLength)));
    // Only an exact 0 after rounding means 50; a negative number gives 0.
    return n == 0 ? 50 : qMax(0, n);
}

QString GraphicFrames_TextColourOn(const QString& fill)
{
    const qint32 c = RGBtoColor(fill);
    const int brightness = getBrightness(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return brightness < 130 ? QStringLiteral("FFFFFF") : QStringLiteral("000000");
}

QString GraphicFrames_PickerCaption(const QString& command, bool inputField)
{
    if (command == QLatin1String("Caption") && inputField)
        return QStringLiteral("Field Text Color Picker");
    return command + QStringLiteral(" Color Picker");
}

QString GraphicFrames_ImageAlignment(const QString& stored)
{
    // The size test comes first because at(0) must not be called on an empty string.
    return stored.size() == 1 && stored.at(0) >= QLatin1Char('0') && stored.at(0) <= QLatin1Char('3') ? stored
                                                                                                     : QStringLiteral("0");
}

} // namespace qv::admin
