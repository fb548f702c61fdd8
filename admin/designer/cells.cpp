/*
 * Converts between the forms in which the designer holds colours, attributes, captions and cell
 * positions. Colours appear as names, as list indexes and as one number combining fore and back;
 * attributes as a four-character text or as bits added to kAttrNone. The caption parsers handle
 * tags in square brackets, and the rest is grid arithmetic and rounding. No state is kept between
 * calls, so their order is free.
 */
#include "admin/designer/cells.h"

#include <QStringList>

#include <cmath>

namespace qv::admin {

namespace {

const quint32 kTable[16] = {
    0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
    0x808080, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
};

const char* const kNames[7] = {"black", "blue", "green", "turquoise", "red", "pink", "yellow"};

int valueOfName(const QString& name, bool back)
{
    for (int i = 1; i < 7; ++i)
        if (name == QLatin1String(kNames[i]))
            return i;
    if (name == QLatin1String("white"))
        return 7;
    if (back && name == QLatin1String("gray"))
        return 8;
    return 0;
}

QString nameOfValue(int v)
{
    if (v >= 0 && v < 7)
        return QString::fromLatin1(kNames[v]);
    if (v == 8)
        return QStringLiteral("*HOST");
    return QStringLiteral("white");
}

} // namespace

quint32 Design_ColourRgb(int value)
{
    return value >= 0 && value < 16 ? kTable[value] : 0xFFFFFF;
}

CellColours ScreenReco_Design_Label_Colours(int code)
{
    // The code's hexadecimal digits: one digit is the fore colour on black; with more, the first
    // digit is the back colour and the last the fore colour.
    code = qMax(0, code);
    const int fore = code & 0xF;
    int back = 0;
    if (code >= 16) {
        // Drops one hexadecimal digit at a time until the first is left: 0x1A3 goes to 0x1A and
        // then to 0x1, so back is 1, fore is 3 and the middle digit has no effect.
        int high = code;
        while (high >= 16)
            high >>= 4;
        back = high;
    }
    return {Design_ColourRgb(fore), Design_ColourRgb(back)};
}

int ScreenReco_Design_Color_GetCode(const QString& fore, const QString& back)
{
    return valueOfName(fore, false) + 16 * valueOfName(back, true);
}

QString ScreenReco_Design_Color_GetColorfromCode(int code, bool wantFore)
{
    // Yellow on blue is 6 + 16 * 1 = 22, which splits again into 22 % 16 = 6 and 22 / 16 = 1. A
    // back value of 8, stored for "gray", reads back as "*HOST".
    return nameOfValue(wantFore ? code % 16 : code / 16);
}

QString ScreenReco_Design_Color_GetColorfromIndex(int index)
{
    return nameOfValue(index);
}

int ScreenReco_Design_Color_GetIndexfromColor(const QString& name)
{
    for (int i = 0; i < 7; ++i)
        if (name == QLatin1String(kNames[i]))
            return i;
    if (name == QLatin1String("*HOST"))
        return 8;
    return 7;
}

QString ScreenReco_Design_Attribute_GetStorageCode(bool bold, bool underline, bool blink, bool italic, bool host)
{
    if (host)
        return QStringLiteral("HOST");
    QString code;
    for (bool on : {bold, underline, blink, italic})
        code += on ? QLatin1Char('1') : QLatin1Char('0');
    return code;
}

int ScreenReco_Design_Attribute_GetLayerCode(const QString& storageCode)
{
    // The four low bits of kAttrNone are clear, so adding attribute bits can't carry: "1010", bold
    // and blink, gives 240 + 4 + 1 = 245. "HOST" also has four characters but no "1", so it stays
    // at 240.
    int code = kAttrNone;
    if (storageCode.size() != 4)
        return code;
    const int bits[4] = {kAttrBold, kAttrUnderline, kAttrBlink, kAttrItalic};
    for (int i = 0; i < 4; ++i)
        if (storageCode.at(i) == QLatin1Char('1'))
            code += bits[i];
    return code;
}

QString ScreenReco_Design_Element_ParseCaption(const QString& value, CaptionTag* tag)
{
    if (!value.startsWith(QLatin1String("[rgb ")))
        return value;
    const qsizetype close = value.indexOf(QLatin1Char(']'));
    if (close < 0)
        return value;
    const QStringList parts = value.mid(5, close - 5).split(QLatin1Char(','));
    if (tag) {
        tag->found = true;
        auto six = [&](int i, QString& out) {
            if (i < parts.size() && parts.at(i).trimmed().size() == 6)
                out = parts.at(i).trimmed();
        };
        six(0, tag->background);
        six(1, tag->caption);
        six(2, tag->border);
        // Looks at the fourth part and those after it; the last one with a single character wins.
        for (int i = 3; i < parts.size(); ++i)
            if (parts.at(i).trimmed().size() == 1)
                tag->alignment = parts.at(i).trimmed();
    }
    return value.mid(close + 1);
}

QString ScreenReco_Design_ParseUnicode(QString text)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1String("[uni "), from);
        if (open < 0)
            return text;
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 5);
        if (close < 0)
            return text;
        const QString digits = text.mid(open + 5, close - open - 5);
        QString replacement;
        // Each character takes four hexadecimal digits: "[uni 00480069]" becomes "Hi". Digits that
        // don't divide into fours turn the whole tag into "[", while a group that isn't
        // hexadecimal is dropped on its own.
        if (digits.size() % 4 != 0) {
            replacement = QStringLiteral("[");
        } else {
            for (qsizetype i = 0; i < digits.size(); i += 4) {
                bool ok = false;
                const uint code = digits.mid(i, 4).toUInt(&ok, 16);
                if (ok)
                    replacement += QChar(char16_t(code));
            }
        }
        text = text.left(open) + replacement + text.mid(close + 1);
        // A lone "[" left behind must not start the next search inside itself.
        from = open + replacement.size();
    }
}

int Design_CellAt(int x, int y, int cellWidth, int cellHeight, int cols, int count)
{
    if (cols <= 0 || count <= 0 || cellWidth <= 0 || cellHeight <= 0)
        return 0;
    // Rounds up so that a partly filled last row counts: 45 cells in 20 columns make 3 rows.
    // Column 10 of the third row works out as 2 * 20 + 9 = 49 and is pulled back to the last cell,
    // 44.
    const int rows = (count + cols - 1) / cols;
    const int c = qBound(0, x < 0 ? 0 : x / cellWidth, cols - 1);
    const int r = qBound(0, y < 0 ? 0 : y / cellHeight, rows - 1);
    return qMin(r * cols + c, count - 1);
}

QString Design_KeyOfCell(int cellIndex, int cols)
{
    if (cols <= 0)
        return {};
    // Index 331 with 80 columns gives "Row 05 Col 012". The widths are minimums, so a longer
    // number isn't cut.
    return QStringLiteral("Row %1 Col %2")
        .arg(cellIndex / cols + 1, 2, 10, QLatin1Char('0'))
        .arg(cellIndex % cols + 1, 3, 10, QLatin1Char('0'));
}

QString Design_PositionTag(int row, int col)
{
    return QStringLiteral("%1%2").arg(row, 2, 10, QLatin1Char('0')).arg(col, 3, 10, QLatin1Char('0'));
}

qint64 Design_RoundEven(double v)
{
    // Relies on the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4.
    return qint64(std::nearbyint(v));
}

} // namespace qv::admin
