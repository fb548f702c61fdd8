// Where a collection's tap spots are found on a captured host screen and the buttons they give.

#include "admin/overlays/spotpreview.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace qv::admin;

namespace {

struct SpotIn {
    const char* from;
    const char* to = "[enter]";
    const char* caption = "";
    const char* notes = "";
    qint16 fromRow = 0;
    qint16 toRow = 0;
};

// Rows padded with blanks to cols.
QString screen(const QStringList& rows, int cols)
{
    QString out;
    for (const QString& r : rows)
        out += r.leftJustified(cols, QLatin1Char(' '), true);
    return out;
}

colSpots spotsOf(const QList<SpotIn>& in)
{
    colSpots out;
    for (const SpotIn& s : in) {
        const QString from = QString::fromUtf8(s.from);
        out.Add(from, QString::fromUtf8(s.to), QString::fromUtf8(s.caption), QString::fromUtf8(s.notes), s.fromRow,
                s.toRow, colSpots::keyOf(from));
    }
    return out;
}

QStringList placed(const SpotPreview& p)
{
    QStringList out;
    for (const SpotButton& b : p.buttons)
        out << QStringLiteral("%1,%2,%3").arg(b.row).arg(b.col).arg(b.width);
    return out;
}

const QStringList kRows = {
    //        1         2
    // 345678901234567890
    QStringLiteral("ORDER 123  Go  Go"),
    QStringLiteral("Qty 5 ENTER ORDER  X"),
    QStringLiteral(""),
    QStringLiteral("F3=Exit F12=Cancel"),
};

} // namespace

TEST(SpotPreview, ButtonsArePlacedWhereTheSpotsAreFound)
{
    struct Case {
        const char* what;
        QList<SpotIn> spots;
        QStringList buttons;   // "row,col,width" in the order placed
    };
    const Case cases[] = {
        {"plain text twice in a row gives two buttons", {{"Go"}}, {"1,12,2", "1,16,2"}},
        {"plain text is found case-sensitively", {{"go"}}, {}},
        {"every row is searched", {{"ORDER"}}, {"1,1,5", "2,13,5"}},
        {"a row range limits the rows", {{"ORDER", "[enter]", "", "", 2, 2}}, {"2,13,5"}},
        {"rows 0 to 0 mean every row", {{"ORDER", "[enter]", "", "", 0, 0}}, {"1,1,5", "2,13,5"}},
        {"the caption's visible text gives the width", {{"ORDER", "[pf1]", "[rgb 112233,,,L]Send"}},
         {"1,1,4", "2,13,4"}},
        // A "]" that ends the caption closes no tag: the whole caption counts.
        {"a tag that is all the caption counts whole", {{"Qty", "[pf1]", "[rgb 1]"}}, {"2,1,7"}},
        {"a caption wider than the rest of the row is cut at the edge", {{"Cancel", "[pf12]", "LongCaption"}},
         {"4,13,8"}},
        {"text in the last column gives no button", {{"X"}}, {}},
        // Only the first cell is a button's place: buttons may lie over each other.
        {"buttons in other cells may overlap", {{"Go  Go"}, {"o"}}, {"1,12,6", "1,13,1", "1,17,1"}},
        {"overlapping occurrences each count, a blank row is passed over", {{"  "}},
         {"1,10,2", "1,14,2", "1,18,2", "1,19,2", "2,18,2", "4,19,2"}},
        {"the first button of a cell keeps it", {{"Go"}, {"G"}}, {"1,12,2", "1,16,2"}},
        {"an expression is found without regard to case", {{"[regex]f\\d+"}}, {"4,1,2", "4,9,3"}},
        {"an expression's caption text with a fixed length", {{"[regex]F12", "[pf12]", "[caption 6]"}}, {"4,9,6"}},
        {"an offset and a fixed length", {{"[regex]F12", "[pf12]", "[caption -2,4]"}}, {"4,9,4"}},
        {"a fixed length is cut at the edge", {{"[regex]Cancel", "[pf12]", "[caption 10]"}}, {"4,13,8"}},
        {"a caption text with its expression keeps the match length", {{"[regex]E.it", "[pf3]", "[rgb 000000]Leave"}},
         {"4,4,4"}},
        {"an expression that does not compile gives nothing", {{"[regex](F3", "[pf3]"}, {"Go"}},
         {"1,12,2", "1,16,2"}},
        {"a match of no length gives no button", {{"[regex]Z*", "[pf3]"}}, {}},
    };
    const QString text = screen(kRows, 20);
    for (const Case& c : cases) {
        const SpotPreview p = Spots_PreviewButtons(spotsOf(c.spots), text, 4, 20);
        EXPECT_EQ(placed(p), c.buttons) << c.what;
        EXPECT_TRUE(p.error.isEmpty()) << c.what;
    }
}

TEST(SpotPreview, ButtonsCarryTheElementsFields)
{
    const SpotPreview p = Spots_PreviewButtons(
        spotsOf({{"Go", "[enter]", "", " "}, {"[regex]f(\\d+)", "[pf$1]", "[rgb 112233]Key"},
                 {"Exit", "[pf3]", "[rgb ,,,R]Out", "Leave the order"}}),
        screen(kRows, 20), 4, 20);
    ASSERT_EQ(placed(p), (QStringList{"1,12,2", "1,16,2", "4,1,2", "4,9,3", "4,4,3"}));
    struct Want {
        int i;
        const char* value;
        const char* script;
        const char* format;
        int hostRow, hostCol, length;
        const char* tooltip;
    };
    const Want wants[] = {
        // A plain spot without caption shows its text; blank notes give way to the text.
        {0, "Go", "[enter]", "", 0, 0, 0, "Tap Spot=Go,  Mnemonic=[enter]"},
        // The mnemonic shown is the match with the expression replaced by the mapping.
        {2, "[rgb 112233]Key", "[pf$1]", "f(\\d+)", 4, 1, 2, "Tap Spot=f(\\d+),  Mnemonic=[pf3]"},
        {3, "[rgb 112233]Key", "[pf$1]", "f(\\d+)", 4, 9, 3, "Tap Spot=f(\\d+),  Mnemonic=[pf12]"},
        {4, "[rgb ,,,R]Out", "[pf3]", "", 0, 0, 0, "Tap Spot=Leave the order,  Mnemonic=[pf3]"},
    };
    for (const Want& w : wants) {
        const SpotButton& b = p.buttons.at(w.i);
        EXPECT_EQ(b.value, QString::fromUtf8(w.value)) << w.i;
        EXPECT_EQ(b.script, QString::fromUtf8(w.script)) << w.i;
        EXPECT_EQ(b.inputFormat, QString::fromUtf8(w.format)) << w.i;
        EXPECT_EQ(b.hostRow, w.hostRow) << w.i;
        EXPECT_EQ(b.hostCol, w.hostCol) << w.i;
        EXPECT_EQ(b.length, w.length) << w.i;
        EXPECT_EQ(b.tooltip, QString::fromUtf8(w.tooltip)) << w.i;
    }
}

TEST(SpotPreview, FaultsStopTheButtonsButKeepThosePlaced)
{
    // A "[caption " tag without its "]" stops everything after the buttons already placed.
    SpotPreview p = Spots_PreviewButtons(spotsOf({{"Go"}, {"[regex]ORDER", "[pf1]", "[caption 5 wide"}, {"Exit"}}),
                                         screen(kRows, 20), 4, 20);
    EXPECT_EQ(placed(p), (QStringList{"1,12,2", "1,16,2"}));
    EXPECT_TRUE(p.error.startsWith(QLatin1String("Error No. 5 "))) << p.error.toStdString();

    // An expression that runs away ends within the expression layer's limit and deadline; the
    // match found before it keeps its button.
    const QString row = QStringLiteral("c") + QString(30, QLatin1Char('a')) + QStringLiteral("!c");
    QElapsedTimer clock;
    clock.start();
    p = Spots_PreviewButtons(spotsOf({{"[regex]c|(a|a)*[bc]", "[pf1]"}}), screen({row}, 40), 1, 40);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(placed(p), (QStringList{"1,1,1"}));
    EXPECT_TRUE(p.error.startsWith(QLatin1String("Error No. 5017 "))) << p.error.toStdString();

    // An expression that does not compile is named, not an error; no spots give no buttons.
    p = Spots_PreviewButtons(spotsOf({{"[regex](F3"}}), screen(kRows, 20), 4, 20);
    EXPECT_EQ(p.invalidExpressions, QStringList{"[regex](F3"});
    EXPECT_TRUE(p.error.isEmpty());
    EXPECT_TRUE(Spots_PreviewButtons(colSpots{}, screen(kRows, 20), 4, 20).buttons.isEmpty());
}
