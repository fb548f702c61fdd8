#pragma once
// The printed sheet of a profile: its heading, then one symbol per entry (or the joined symbols
// of a configure profile in two dimensions), each with its caption, placed as the sheet layout
// says. Sizes are fixed on paper: a module is 10 mils wide (30 mils for two-dimensional symbols of
// fewer than 101 characters and for joined ones), a linear bar 300 mils high.

#include "admin/profiles/barcodetext.h"
#include "admin/profiles/sheetlayout.h"
#include "platform/barcode/barcode.h"

#include <QList>
#include <QString>

class QPainter;
class QPrinter;

namespace qv::admin {

class colSettingDefs;

struct SheetInput {
    QString kind;
    QString name;        // the name box's text
    QString symbology;   // display name; must be one of the five
    QString delimiter;
    qint16 lineSpacing = 300;
    const colProSettings* entries = nullptr;
    const colSettingDefs* defs = nullptr;
};

// One symbol as drawn: the modules, their size and the caption under them (twips).
struct SheetSymbol {
    QString text;
    QString caption;
    QString entry;        // the entry it stands for ("" for joined symbols)
    barcode::Symbol symbol;
    double module = 0;
    double barHeight = 0; // linear symbols
    double quiet = 0;     // blank margin on each side
    double captionHeight = 0;
    double width = 0;     // W: the picture's width
    double height = 0;    // H: the picture's height
};

struct Sheet {
    QString title;                 // the preview window's
    QStringList heading;           // the two centred lines
    QList<SheetSymbol> symbols;
    SheetArea area;
    qint64 startY = 0;
    QList<Placement> placements;
    int pages() const { return placements.isEmpty() ? 1 : placements.last().page + 1; }
};

// Lays the sheet out for printer (its page, with 0.5-inch margins). Throws RunError when no
// symbology of the five is chosen or a text cannot be encoded; problem is set (and nothing is
// laid out) when an entry's text would not survive or a linear symbol is wider than the page.
Sheet ProfileSheet_Build(const SheetInput& in, QPrinter& printer, QString& problem);
// Paints the laid-out sheet on printer (pages after the first started on it).
void ProfileSheet_Paint(const Sheet& sheet, QPrinter& printer);

// Twips per mil (1/1000 inch).
inline constexpr double kTwipsPerMil = 1.44;

} // namespace qv::admin
