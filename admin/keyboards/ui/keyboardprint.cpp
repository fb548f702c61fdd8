/*
 * Lays out the current keyboard map as text lines and paints them on a page, measured for the
 * device in use. Keyboard_Print hands the painting as a callback to the installed driver or to the
 * print preview; the callback opens a painter on the printer it is given, and the page then gets
 * its lines from Keyboard_PrintLines. The shared leftMap and currentMnemonicTable are read during
 * that painting, so they must still hold the map to print at that time.
 */
#include "admin/keyboards/ui/keyboardprint.h"

#include "admin/core/scripttext.h"
#include "admin/keyboards/keymaps.h"
#include "admin/keyboards/mnemonics.h"
#include "platform/print/printroad.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QSet>

#include <cmath>

namespace qv::admin {

namespace {

KeyboardPrintDriver g_driver;

QString combination(const clsKeymap& k)
{
    return k.modifier + QLatin1Char('-') + k.Char;
}

} // namespace

void setKeyboardPrintDriver(KeyboardPrintDriver driver)
{
    g_driver = std::move(driver);
}

QList<KeyboardPrintLine> Keyboard_PrintLines(const QPainter& painter)
{
    // Measuring on the painter's own device keeps the widths in the units used for drawing.
    const QFontMetrics metrics(painter.font(), painter.device());
    int widest = 0;
    for (const MnemonicRow& row : currentMnemonicTable.rows)
        widest = std::max(widest, metrics.horizontalAdvance(row.description));
    // A twip is 1/1440 inch, so at 600 dpi the gap is 41.67, rounded to 42 device units.
    const int column = widest + int(std::lround(100.0 * painter.device()->logicalDpiX() / 1440.0));
    const int dash = metrics.horizontalAdvance(QLatin1Char('-'));
    const auto dashed = [&](const QString& text, bool pastColumnGap) {
        QString left = text;
        int x = metrics.horizontalAdvance(left);
        // With column 100, a dash of 6 and text ending at 80, three dashes are added and the text
        // ends at 98.
        while (column > x + dash) {
            left += QLatin1Char('-');
            x += dash;
        }
        if (pastColumnGap && x > column)
            left += QStringLiteral(" - ");
        return left;
    };
    QList<KeyboardPrintLine> lines{{QStringLiteral("Quorvantis Keyboard Map")},
                                   {QStringLiteral("Device Name: ") + leftMap.name},
                                   {QStringLiteral("Device ID: ") + leftMap.rawDevice},
                                   {QStringLiteral("Host Type: ") + leftMap.host},
                                   {QString()}};
    QSet<QString> inTable;
    for (const MnemonicRow& row : currentMnemonicTable.rows) {
        inTable.insert(row.mnemonic);
        for (const auto& k : leftMap.keys) {
            // A mnemonic mapped to several keys gives a line for each of them; one without a key
            // gives none.
            if (k->mnemonic.trimmed() == row.mnemonic)
                lines.append({dashed(row.description, false), column, combination(*k)});
        }
    }
    for (const auto& k : leftMap.keys) {
        const QString m = k->mnemonic.trimmed();
        if (m.isEmpty() || inTable.contains(m))
            continue;
        const QString left = dashed(Script_Mask(m), true);
        const int x = metrics.horizontalAdvance(left);
        // Text wider than the column moves only its own key combination to the right.
        lines.append({left, std::max(column, x), combination(*k)});
    }
    return lines;
}

QList<KeyboardPrintLine> Keyboard_PrintPage(QPainter& painter)
{
    const QList<KeyboardPrintLine> lines = Keyboard_PrintLines(painter);
    const QFontMetrics metrics(painter.font(), painter.device());
    // drawText takes the baseline, so the first line starts one ascent down to be fully visible.
    int y = metrics.ascent();
    for (const KeyboardPrintLine& line : lines) {
        if (y > painter.device()->height())
            break;
        painter.drawText(0, y, line.left);
        if (line.column > 0)
            painter.drawText(line.column, y, line.right);
        y += metrics.lineSpacing();
    }
    return lines;
}

void Keyboard_Print()
{
    qv::ui::setHourglass(true);
    QPrinter printer;
    const auto paint = [](QPrinter* target) {
        QPainter painter(target);
        Keyboard_PrintPage(painter);
    };
    bool printed = false;
    qv::ui::setHourglass(false);
    if (g_driver)
        printed = g_driver(printer, paint);
    else
        printed = qv::print::printDocument(printer, paint, nullptr, QStringLiteral("Print Keyboard Map"));
    if (printed)
        qv::ui::MsgBox(QStringLiteral("Keyboard Map has been printed to ") + qv::print::printedTo(printer) + QLatin1Char('.'),
                       qv::ui::Buttons::OK, qv::ui::Icon::Information, QStringLiteral("Printing Completed"));
}

} // namespace qv::admin
