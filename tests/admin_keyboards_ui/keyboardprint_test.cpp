// The map printout drawn on an image at a printer's resolution: the heading, the table's
// mnemonics in table order, then every other mapped key masked, each combination at one column.

#include "tests/admin_models/support.h"

#include "admin/core/scripttext.h"
#include "admin/keyboards/keymaps.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/keyboards/ui/keyboardprint.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cmath>

using namespace qv::admin;

// Five keys go in as Func-1, X, Enter, Ctl-P and Tab. Nine lines must come out: five of heading,
// two for the mnemonics found in the table, then X and Ctl-P. Tab has no mnemonic and is left out.
TEST(KeyboardPrintout, LinesAndColumnAtThePrintersResolution)
{
    code5250_Load();
    ASSERT_TRUE(Keyboard_SelectMnemonicTable(QStringLiteral("5250")));
    leftMap = KeyboardMapInfo{};
    leftMap.name = QStringLiteral("Dock Keypad");
    leftMap.rawDevice = QStringLiteral("DOCK7");
    leftMap.host = QStringLiteral("5250");
    // Makes sure that the table knows [enter] before the row comparisons further down rely on it.
    const QString enter = currentMnemonicTable.mnemonic(currentMnemonicTable.rowOfMnemonic(QStringLiteral("[enter]")));
    ASSERT_FALSE(enter.isEmpty());
    // Map order differs from table order; one key unmapped, one a script, one protected.
    leftMap.keys.Add(QStringLiteral("Func"), QStringLiteral("1"), QStringLiteral("080031"), QStringLiteral("[pf1]"),
                     QStringLiteral("080031"));
    // A script that merely contains [enter] is not the table's [enter], so this key belongs among
    // the other mapped keys.
    leftMap.keys.Add(QStringLiteral("None"), QStringLiteral("X"), QStringLiteral("000058"), QStringLiteral("LOGOFF[enter]"),
                     QStringLiteral("000058"));
    // The blanks around [enter] must not prevent the match with the table. If they did, only one
    // table line would be printed and None-X would not be at index 7.
    leftMap.keys.Add(QStringLiteral("None"), QStringLiteral("Enter"), QStringLiteral("00000D"), QStringLiteral(" [enter] "),
                     QStringLiteral("00000D"));
    leftMap.keys.Add(QStringLiteral("Ctl"), QStringLiteral("P"), QStringLiteral("020050"),
                     Script_Recode(ScriptSecrets{}, QStringLiteral("[encrypt 3,secret]")), QStringLiteral("020050"));
    leftMap.keys.Add(QStringLiteral("None"), QStringLiteral("Tab"), QStringLiteral("000009"), QString(),
                     QStringLiteral("000009"));

    QImage page(5100, 6600, QImage::Format_RGB32);   // letter at 600 dpi
    // 600 / 0.0254 gives 23622 dots per metre after rounding. The resolution is set before the
    // painter is opened because font sizes in points are turned into pixels by it.
    page.setDotsPerMeterX(int(std::lround(600 / 0.0254)));
    page.setDotsPerMeterY(int(std::lround(600 / 0.0254)));
    page.fill(Qt::white);
    QPainter painter(&page);
    const QList<KeyboardPrintLine> lines = Keyboard_PrintPage(painter);

    // Measured with the painter's font on the same page, so these widths can be compared with the
    // printed ones.
    const QFontMetrics metrics(painter.font(), &page);
    int widest = 0;
    for (const MnemonicRow& row : currentMnemonicTable.rows)
        widest = std::max(widest, metrics.horizontalAdvance(row.description));
    // A twip is 1/1440 inch: 100 / 1440 * 600 = 41.67, rounded to 42 pixels.
    const int column = widest + 42;   // 100 twips at 600 dpi

    ASSERT_EQ(lines.size(), 9);
    QStringList heading;
    for (int i = 0; i < 5; ++i)
        heading << lines.at(i).left;
    EXPECT_EQ(heading, (QStringList{"Quorvantis Keyboard Map", "Device Name: Dock Keypad", "Device ID: DOCK7",
                                    "Host Type: 5250", ""}));
    const int enterRow = currentMnemonicTable.rowOfMnemonic(QStringLiteral("[enter]"));
    const int pf1Row = currentMnemonicTable.rowOfMnemonic(QStringLiteral("[pf1]"));
    // Which of the two mnemonics comes first depends on the table's data, so the expectation is
    // taken from the row numbers and not from the order in which the keys were added.
    const QString first = enterRow < pf1Row ? QStringLiteral("None-Enter") : QStringLiteral("Func-1");
    EXPECT_EQ(lines.at(5).right, first);
    EXPECT_TRUE(lines.at(5).left.startsWith(
        currentMnemonicTable.description(enterRow < pf1Row ? enterRow : pf1Row) + QLatin1Char('-')));
    EXPECT_EQ(lines.at(7).right, QStringLiteral("None-X"));
    EXPECT_TRUE(lines.at(7).left.startsWith(QLatin1String("LOGOFF[enter]-")));
    EXPECT_EQ(lines.at(8).right, QStringLiteral("Ctl-P"));
    EXPECT_FALSE(lines.at(8).left.contains(QLatin1String("secret")));
    // Masking keeps the command and its number and replaces only the secret text.
    EXPECT_TRUE(lines.at(8).left.startsWith(QLatin1String("[encrypt 3,******]")));
    for (int i = 5; i < 9; ++i) {
        EXPECT_EQ(lines.at(i).column, column) << i;
        // The dashes stop before the column.
        EXPECT_LE(metrics.horizontalAdvance(lines.at(i).left), column) << i;
        // Dashes come in whole characters, so the filled text may end a little short of the
        // column, here by two dash widths at most.
        EXPECT_GE(metrics.horizontalAdvance(lines.at(i).left), column - 2 * metrics.horizontalAdvance(QLatin1Char('-')))
            << i;
    }
    // Something was drawn at the column on the first key line.
    painter.end();
    // The first key line has index 5, so its baseline lies five line spacings plus the ascent down
    // the page. Going up a third of the font height makes the scan cross the letters.
    const int y = metrics.lineSpacing() * 5 + metrics.ascent() - metrics.height() / 3;
    bool inked = false;
    // Scans no further than the width of the combination and stops at the first pixel that is not
    // white.
    for (int x = column; x < column + metrics.horizontalAdvance(first) && !inked; ++x)
        inked = page.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(inked);
}
