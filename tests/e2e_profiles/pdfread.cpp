/*
 * Turns a PDF into one grey image a page in a temporary folder, then searches each image three
 * times: for PDF417 and QR Code, for Data Matrix and for the linear codes. Each hit goes through
 * one lambda that turns pixel corners into twips and appends to a shared list. The linear search
 * must come last on a page, because it whites out what it has read and would take ink from the
 * other two. The list is sorted at the end, since hits arrive by kind and not by place.
 */
#include "pdfread.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <ZXing/ReadBarcode.h>

#include <algorithm>

namespace qv::admin::test {

namespace {

constexpr int kDpi = 300;

QString formatName(ZXing::BarcodeFormat f)
{
    switch (f) {
    case ZXing::BarcodeFormat::Code39: return QStringLiteral("Code39");
    case ZXing::BarcodeFormat::Code128: return QStringLiteral("Code128");
    case ZXing::BarcodeFormat::PDF417: return QStringLiteral("PDF417");
    case ZXing::BarcodeFormat::QRCode: return QStringLiteral("QRCode");
    case ZXing::BarcodeFormat::DataMatrix: return QStringLiteral("DataMatrix");
    default: return QStringLiteral("other");
    }
}

} // namespace

QList<ReadSymbol> ReadPdfBarcodes(const QString& pdf, QString& error, int* pages)
{
    QList<ReadSymbol> out;
    // Deletes the folder with its images when the function returns, so each page is loaded and
    // searched before that.
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral(QV_PDFTOPPM),
            {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-gray"), pdf, dir.filePath(QStringLiteral("page"))});
    // A program that cannot be started also makes waitForFinished return false. The fixed prefix
    // keeps error non-empty even when nothing was written to standard error.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        error = QStringLiteral("pdftoppm failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return out;
    }
    // pdftoppm pads page numbers with zeros to equal width, so name order is page order and the
    // index in this list serves as the 0-based page.
    QStringList files = QDir(dir.path()).entryList({QStringLiteral("page*.pgm")}, QDir::Files, QDir::Name);
    if (pages)
        *pages = int(files.size());
    // QR Code and PDF417 in one pass; Data Matrix and linear symbols one at a time, each blanked
    // once read (zxing-cpp 1.4 finds one Data Matrix symbol an image, and asserts when it merges
    // several linear results of one image).
    ZXing::DecodeHints matrix;
    matrix.setFormats(ZXing::BarcodeFormat::PDF417 | ZXing::BarcodeFormat::QRCode);
    ZXing::DecodeHints dataMatrix;
    dataMatrix.setFormats(ZXing::BarcodeFormat::DataMatrix);
    dataMatrix.setTryHarder(true);
    matrix.setTryHarder(true);
    matrix.setTryRotate(false);
    ZXing::DecodeHints linear;
    linear.setFormats(ZXing::BarcodeFormat::Code39 | ZXing::BarcodeFormat::Code128);
    linear.setTryHarder(true);
    linear.setTryRotate(false);
    linear.setTryCode39ExtendedMode(true);
    // 1440 twips to the inch over 300 pixels to the inch gives 4.8, so a corner at pixel 100 lies
    // at 480 twips.
    const double twipsPerPixel = 1440.0 / kDpi;
    auto add = [&](const ZXing::Result& r, int page, QPoint offset = {}) {
        ReadSymbol s;
        s.page = page;
        s.format = formatName(r.format());
        const ZXing::ByteArray& b = r.bytes();
        s.bytes = QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
        if (r.format() == ZXing::BarcodeFormat::Code39)
            s.bytes = QByteArray::fromStdString(r.text());   // the extended mode's message
        // The limits start inside out, so the first corner replaces all four. The result is an
        // upright box even for a tilted symbol.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        const auto& pos = r.position();
        for (int i = 0; i < 4; ++i) {
            x0 = std::min<double>(x0, pos[i].x + offset.x());
            y0 = std::min<double>(y0, pos[i].y + offset.y());
            x1 = std::max<double>(x1, pos[i].x + offset.x());
            y1 = std::max<double>(y1, pos[i].y + offset.y());
        }
        s.twips = QRectF(x0 * twipsPerPixel, y0 * twipsPerPixel, (x1 - x0) * twipsPerPixel, (y1 - y0) * twipsPerPixel);
        out.append(s);
        // In page pixels, not twips, for the caller that blanks the symbol.
        return QRect(QPoint(int(x0), int(y0)), QPoint(int(x1), int(y1)));
    };
    for (int page = 0; page < files.size(); ++page) {
        QImage image(dir.filePath(files.at(page)));
        image = image.convertToFormat(QImage::Format_Grayscale8);
        // An ImageView only points at the pixels, and scanLine may move them to a new buffer, so a
        // view is taken afresh for each read.
        auto view = [&image] {
            return ZXing::ImageView(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                    int(image.bytesPerLine()));
        };
        for (const ZXing::Result& r : ZXing::ReadBarcodes(view(), matrix)) {
            if (r.isValid())
                add(r, page);
        }
        // Callers pass an area widened by a margin, so it is clipped to the page here.
        auto blank = [&image](const QRect& area) {
            for (int y = std::max(0, area.top()); y < std::min(image.height(), area.bottom() + 1); ++y) {
                uchar* line = image.scanLine(y);
                for (int x = std::max(0, area.left()); x < std::min(image.width(), area.right() + 1); ++x)
                    line[x] = 255;
            }
        };
        // Data Matrix: the page cut into bands of rows with ink, separated by blank rows, each read
        // on its own (the detector looks near the middle of what it is given).
        {
            QList<std::pair<int, int>> bands;
            int start = -1;
            int blankRun = 0;
            for (int y = 0; y < image.height(); ++y) {
                const uchar* line = image.constScanLine(y);
                bool ink = false;
                for (int x = 0; x < image.width() && !ink; ++x)
                    ink = line[x] < 128;
                if (ink) {
                    if (start < 0)
                        start = y;
                    blankRun = 0;
                } else if (start >= 0 && ++blankRun >= 12) {
                    bands.append({start, y - blankRun});
                    start = -1;
                }
            }
            // Ink too near the foot of the page for 12 blank rows to follow still closes its band.
            if (start >= 0)
                bands.append({start, image.height() - 1});
            for (const auto& [top, bottom] : bands) {
                // Ten rows of margin on either side: band 100 to 199 becomes rows 90 to 209. The
                // margin is smaller than the 12-row gap, so no ink of a neighbouring band gets in.
                const QRect area(0, std::max(0, top - 10), image.width(), std::min(image.height(), bottom + 11) - std::max(0, top - 10));
                const QImage crop = image.copy(area);
                const ZXing::ImageView v(crop.constBits(), crop.width(), crop.height(), ZXing::ImageFormat::Lum,
                                         int(crop.bytesPerLine()));
                const ZXing::Result r = ZXing::ReadBarcode(v, dataMatrix);
                // Bands holding text or other kinds of symbol give no valid result. The offset
                // moves crop coordinates back to the page.
                if (r.isValid())
                    add(r, page, area.topLeft());
            }
        }
        // Ends at the first read that finds nothing; the count caps the work at 200 reads a page.
        for (int guard = 0; guard < 200; ++guard) {
            const ZXing::Result r = ZXing::ReadBarcode(view(), linear);
            if (!r.isValid())
                break;
            const QRect found = add(r, page);
            // Bars are 300 mils (90 pixels) high: blank well around the line that was read.
            const int cy = found.center().y();
            // A read at row 500 clears rows 400 to 600, which covers a 90-pixel bar wherever the
            // line crossed it.
            blank(QRect(QPoint(found.left() - 60, cy - 100), QPoint(found.right() + 60, cy + 100)));
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const ReadSymbol& a, const ReadSymbol& b) {
        if (a.page != b.page)
            return a.page < b.page;
        // Tops up to 100 twips apart, about 21 pixels, compare as one row and go by their left
        // edges.
        if (std::abs(a.twips.top() - b.twips.top()) > 100)
            return a.twips.top() < b.twips.top();
        return a.twips.left() < b.twips.left();
    });
    return out;
}

} // namespace qv::admin::test
