/*
 * Converts colours between six-digit text, a packed number and three components, and checks what
 * is typed for a component. Hex reading goes through leadingNumber, which stops at a bad character
 * instead of failing, so unreadable parts become 0. The text written by ColorPicker_MemoryText is
 * what ColorPicker_ReadMemory takes apart again.
 */
#include "admin/widgets/colorrules.h"

namespace qv::admin {

namespace {

// A digit too large for the base counts as no digit: "A" gives 10 in base 16 and -1 in base 10.
int digitValue(QChar c, int base)
{
    const ushort u = c.unicode();
    int v = -1;
    if (u >= '0' && u <= '9')
        v = u - '0';
    else if (u >= 'a' && u <= 'f')
        v = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
        v = u - 'A' + 10;
    return v < base ? v : -1;
}

// The number a text begins with in base; the reading stops at the first other character and a
// value too large for any component stops growing (it is refused anyway).
int leadingNumber(QStringView text, int base)
{
    int value = 0;
    for (QChar c : text) {
        const int d = digitValue(c, base);
        if (d < 0)
            break;
        value = value * base + d;
        if (value > 0xFFFF)
            value = 0xFFFF;
    }
    return value;
}

// Each pair is read on its own: "0G12ZZ" gives 0, 18, 0.
PickerRgb readPairs(QStringView six)
{
    return {leadingNumber(six.mid(0, 2), 16), leadingNumber(six.mid(2, 2), 16), leadingNumber(six.mid(4, 2), 16)};
}

// Only the low byte is written, which keeps the width at two digits: 300 becomes "2C".
QString hexPair(int v)
{
    return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

std::optional<PickerRgb> ColorPicker_ParseRGB(const QString& value)
{
    if (value.size() != 6)
        return std::nullopt;
    return readPairs(value);
}

QString ColorPicker_FormatRGB(const PickerRgb& rgb)
{
    return hexPair(rgb.r) + hexPair(rgb.g) + hexPair(rgb.b);
}

// Red 255, green 128, blue 0 give 255 + 128 * 256 = 33023.
quint32 ColorPicker_ColorValue(const PickerRgb& rgb)
{
    return quint32(rgb.r & 0xFF) | (quint32(rgb.g & 0xFF) << 8) | (quint32(rgb.b & 0xFF) << 16);
}

PickerRgb ColorPicker_FromColorValue(quint32 value)
{
    return {int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF)};
}

QString ColorPicker_ComponentText(int value, bool hex)
{
    return hex ? QString::number(value, 16).toUpper() : QString::number(value);
}

QChar ColorPicker_FilterKey(QChar typed, bool hex)
{
    const QChar c = typed.toUpper();
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c;
    if (hex && c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c;
    return QChar();
}

ComponentCheck ColorPicker_CheckComponent(const QString& text, bool hex)
{
    ComponentCheck check;
    const int value = leadingNumber(text, hex ? 16 : 10);
    if (value > 255) {
        check.refused = true;
        check.message = hex ? QStringLiteral("Invalid value. Range must be within (0-FF).")
                            : QStringLiteral("Invalid value. Range must be within (0-255).");
        // Two characters cannot exceed 99 or FF, so the cut text passes this check: "256" becomes
        // "25".
        check.cutText = text.left(2);
        return check;
    }
    check.value = value;
    return check;
}

QString ColorPicker_RangeTitle(int component)
{
    static const char* const kNames[] = {"Red", "Green", "Blue"};
    // Clamped to stay inside the array; -1 reads as red.
    return QStringLiteral("Can't Set ") + QLatin1String(kNames[qBound(0, component, 2)]);
}

PickerMemory ColorPicker_ReadMemory(const QString& extra)
{
    PickerMemory memory;
    const QString text = extra.trimmed();
    // Six characters without a base still set the colour and leave decimal at true.
    if (text.size() > 5)
        memory.last = readPairs(text);
    if (text.size() > 6)
        memory.decimal = text.mid(6).trimmed() == QLatin1String("True");
    return memory;
}

QString ColorPicker_MemoryText(const PickerRgb& accepted, bool decimal)
{
    return ColorPicker_FormatRGB(accepted) + (decimal ? QStringLiteral("True") : QStringLiteral("False"));
}

} // namespace qv::admin
