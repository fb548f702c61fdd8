/*
 * Builds a profile's sheet in twips and paints it through a scaled painter. Building sets up the
 * page, checks the entries' texts, encodes each text, settles its module size and hands the
 * picture sizes to the sheet layout, which decides page and position. Painting then takes symbols
 * and placements pairwise, so the two lists must keep the same order. Both steps depend on
 * full-page mode, where positions count from the paper's corner and not from the printable area.
 */
#include "admin/profiles/ui/profilesheet.h"

#include "admin/core/runerror.h"
#include "platform/text/ansi.h"

#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>

namespace qv::admin {

namespace {

constexpr double kMargin = 720;   // 0.5 inch
constexpr int kQuietLinear = 10;  // modules each side
constexpr int kQuiet2D = 4;
constexpr double kNarrowMils = 10;   // the narrowest module a sheet prints

// Code 0 must be refused by the caller: like any code not listed here, it would come out as Data
// Matrix.
barcode::Type typeOf(int code)
{
    switch (code) {
    case 4: return barcode::Type::Code39FullAscii;
    case 6: return barcode::Type::Code128;
    case 22: return barcode::Type::Pdf417;
    case 25: return barcode::Type::QrCode;
    default: return barcode::Type::DataMatrix;
    }
}

QFont headingFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(14);
    return f;
}

QFont captionFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(9);
    return f;
}

// Twips of a font's line and of a text's width, measured on the printer.
struct Measure {
    QPrinter& printer;
    double perPixel() const { return 1440.0 / printer.resolution(); }
    double lineHeight(const QFont& f) const { return QFontMetricsF(f, &printer).height() * perPixel(); }
    double width(const QFont& f, const QString& text) const
    {
        return QFontMetricsF(f, &printer).horizontalAdvance(text) * perPixel();
    }
};

} // namespace

// Changes the printer as well: it is left in full-page mode with the margins set, as
// ProfileSheet_Paint needs it. When problem comes back filled, the sheet has its title, heading
// and area but no symbols or placements.
Sheet ProfileSheet_Build(const SheetInput& in, QPrinter& printer, QString& problem)
{
    problem.clear();
    Sheet sheet;
    const bool configure = in.kind == QLatin1String(kKindConfigure);
    sheet.title = configure ? QStringLiteral("Quorvantis Marrowset Preview") : QStringLiteral("Quorvantis Marrowcall Preview");
    sheet.heading = {configure ? QStringLiteral("Quorvantis Marrowset Profile") : QStringLiteral("Quorvantis Marrowcall Profile"),
                     in.name};
    const int code = Profile_SymbologyCode(in.symbology);
    if (code == 0)
        throw invalidCallError();
    const bool twoD = Profile_IsTwoDimensional(code);

    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
    const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Inch).size();
    // Paper 8.5 inches wide gives 12240 - 1440 = 10800 twips between the margins.
    sheet.area = {qint64(kMargin), qint64(kMargin), qint64(paper.width() * 1440 - 2 * kMargin),
                  qint64(paper.height() * 1440 - kMargin)};
    const Measure m{printer};
    // Room for the two heading lines and one blank line before the first symbol.
    sheet.startY = qint64(kMargin + 3 * m.lineHeight(headingFont()));

    const colProSettings empty;
    const colProSettings& entries = in.entries ? *in.entries : empty;
    // Checked before anything is encoded, so a text that would not survive is reported in its own
    // words and not as an encoding error.
    problem = Profile_EntriesTextProblem(entries, in.kind, in.delimiter, twoD);
    if (!problem.isEmpty())
        return sheet;

    const BarcodeContext ctx{in.kind, in.delimiter, code, in.defs};
    const bool joined = configure && twoD;
    struct Item {
        QString text;
        QString caption;
        QString entry;
    };
    QList<Item> items;
    if (joined) {
        for (const QString& t : Marrowset_Profile_SheetTexts(entries, ctx))
            items.append({t, QString(), QString()});
    } else {
        // The entry text carries the inner quote and bracket, and the message below adds the outer
        // ones: caption Reset with name RST reads as the entry 'Reset' (RST).
        for (const auto& s : entries.inOrder())
            items.append({Marrowset_Profile_GetBarcodeData(*s, ctx), s->settingCaption,
                          s->settingCaption + QStringLiteral("' (") + s->settingName});
    }
    const double captionLine = m.lineHeight(captionFont());
    for (const Item& it : items) {
        SheetSymbol s;
        s.text = it.text;
        s.caption = it.caption;
        s.entry = it.entry;
        const QString whose = QStringLiteral("The barcode of ")
                              + (it.entry.isEmpty() ? QStringLiteral("the joined settings")
                                                    : QStringLiteral("the entry '") + it.entry + QLatin1Char(')'));
        // One refused symbol refuses the whole sheet: those already accepted are dropped, so a
        // partial profile is not printed.
        const auto refuse = [&](const QString& why) {
            problem = whose + why;
            sheet.symbols.clear();
            return sheet;
        };
        const QString tooWide = QStringLiteral(" is wider than the printable width of the page, so it cannot be printed.\r\n\r\n");
        s.symbol = barcode::encode(typeOf(code), text::toAnsi(it.text));
        // Text the symbology cannot carry (too long, or characters it does not hold).
        if (!s.symbol.error.isEmpty())
            return refuse(QStringLiteral(" cannot be made in ") + in.symbology + QStringLiteral(": ") + s.symbol.error);
        const double mils = !twoD ? 10 : (joined || it.text.size() < 101 ? 30 : 10);
        s.module = mils * kTwipsPerMil;
        const int quietModules = twoD ? kQuiet2D : kQuietLinear;
        if (twoD) {
            // A two-dimensional symbol wider than the page is drawn with smaller modules, down to
            // the narrow width that long texts use anyway; narrower ones would not scan.
            const double fit = double(sheet.area.width) / (s.symbol.columns + 2 * quietModules);
            if (fit < s.module && fit < kNarrowMils * kTwipsPerMil)
                return refuse(tooWide + QStringLiteral("Shorten its text, or choose a larger paper size."));
            s.module = qMin(s.module, fit);
        }
        // Taken after the module is settled, so a shrunken symbol keeps the same number of quiet
        // modules.
        s.quiet = quietModules * s.module;
        double bars = 0;
        if (s.symbol.linear()) {
            s.barHeight = 300 * kTwipsPerMil;
            bars = s.barHeight;
        } else {
            for (int h : s.symbol.rowHeights)
                bars += h * s.module;
        }
        const double symbolWidth = s.symbol.columns * s.module + 2 * s.quiet;
        s.captionHeight = s.caption.isEmpty() ? 0 : captionLine;
        // A caption wider than its symbol widens the picture, and painting then centres the symbol
        // in it.
        s.width = qMax(symbolWidth, s.caption.isEmpty() ? 0.0 : m.width(captionFont(), s.caption));
        // A linear symbol has blank margins only at its sides, so its height is 300 * 1.44 = 432
        // twips of bars plus the caption. A two-dimensional one also needs them above and below.
        s.height = (twoD ? 2 * s.quiet : 0) + bars + s.captionHeight;
        // Linear symbols are not shrunk to fit. At 14.4 twips a module, 10800 twips hold 750
        // modules, of which 20 are quiet, so 730 remain for the code itself.
        if (!twoD && symbolWidth > double(sheet.area.width))
            return refuse(tooWide + QStringLiteral("Shorten its text, or choose a two-dimensional symbology."));
        sheet.symbols.append(s);
    }
    QList<SymbolSize> sizes;
    for (const SheetSymbol& s : sheet.symbols)
        sizes.append({s.width, s.height});
    sheet.placements = Sheet_Place(sheet.area, sheet.startY, sizes, in.lineSpacing);
    return sheet;
}

// Expects a printer set up by ProfileSheet_Build for this same sheet, because the stored positions
// belong to that page.
void ProfileSheet_Paint(const Sheet& sheet, QPrinter& printer)
{
    QPainter p(&printer);
    if (!p.isActive())
        throw RunError{482, QStringLiteral("Printer error")};
    const double scale = printer.resolution() / 1440.0;
    p.scale(scale, scale);   // twips from the paper's corner
    p.setPen(Qt::black);
    // Fonts keep their size on paper under the twips scale.
    QFont heading = headingFont();
    // Measured before the font is enlarged, since this height is in device pixels and is turned
    // into twips by the division.
    const double headingLine = QFontMetricsF(heading, &printer).height() / scale;
    // At 600 dots per inch the scale is 0.4167, so 14 points are set as 33.6 and the painter's
    // scale brings them back to 14.
    heading.setPointSizeF(heading.pointSizeF() / scale);
    QFont caption = captionFont();
    caption.setPointSizeF(caption.pointSizeF() / scale);

    auto drawHeading = [&] {
        p.setFont(heading);
        double y = double(sheet.area.top);
        for (const QString& text : sheet.heading) {
            p.drawText(QRectF(double(sheet.area.left), y, double(sheet.area.width), headingLine),
                       Qt::AlignHCenter | Qt::AlignTop, text);
            y += headingLine;
        }
    };
    drawHeading();
    int page = 0;
    for (qsizetype i = 0; i < sheet.symbols.size(); ++i) {
        const SheetSymbol& s = sheet.symbols.at(i);
        const Placement& at = sheet.placements.at(i);
        // Pages are only ever started, never returned to, so placements must come in page order.
        // The heading is drawn once, before this loop, and so stands on the first page only.
        while (page < at.page) {
            printer.newPage();
            ++page;
        }
        const double symbolWidth = s.symbol.columns * s.module + 2 * s.quiet;
        // Modules start on whole modules from the paper's corner: at a resolution that holds a
        // module in whole dots, every bar then covers whole dots, none a fraction at its edges
        // (such bars blur into the wrong widths).
        const auto whole = [&s](double twips) { return std::round(twips / s.module) * s.module; };
        const double x0 = whole(double(at.left) + (s.width - symbolWidth) / 2 + s.quiet);
        double y = whole(double(at.y) + (s.symbol.linear() ? 0 : s.quiet));
        // One path for the whole symbol: modules drawn one by one leave seams between rows and
        // columns where a renderer smooths their edges.
        QPainterPath dark;
        dark.setFillRule(Qt::WindingFill);
        for (qsizetype r = 0; r < s.symbol.rows.size(); ++r) {
            const QBitArray& bits = s.symbol.rows.at(r);
            const double h = s.symbol.linear() ? s.barHeight : s.symbol.rowHeights.at(r) * s.module;
            // Neighbouring dark modules become one rectangle: bits 11101 give one three modules
            // wide at column 0 and one a single module wide at column 4.
            for (int c = 0; c < bits.size();) {
                if (!bits.testBit(c)) {
                    ++c;
                    continue;
                }
                int e = c;
                while (e < bits.size() && bits.testBit(e))
                    ++e;
                dark.addRect(QRectF(x0 + c * s.module, y, (e - c) * s.module, h));
                c = e;
            }
            y += h;
        }
        p.fillPath(dark, Qt::black);
        if (!s.caption.isEmpty()) {
            // Skips the blank margin below a two-dimensional symbol, which the picture's height
            // includes; a linear symbol's caption follows its bars directly.
            if (!s.symbol.linear())
                y += s.quiet;
            p.setFont(caption);
            p.drawText(QRectF(double(at.left), y, s.width, s.captionHeight), Qt::AlignHCenter | Qt::AlignTop, s.caption);
        }
    }
}

} // namespace qv::admin
