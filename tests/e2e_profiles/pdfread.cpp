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
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral(QV_PDFTOPPM),
            {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-gray"), pdf, dir.filePath(QStringLiteral("page"))});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        error = QStringLiteral("pdftoppm failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return out;
    }
    QStringList files = QDir(dir.path()).entryList({QStringLiteral("page*.pgm")}, QDir::Files, QDir::Name);
    if (pages)
        *pages = int(files.size());
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code39 | ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::PDF417
                     | ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::DataMatrix);
    hints.setTryHarder(true);
    hints.setTryRotate(false);
    hints.setTryCode39ExtendedMode(true);
    const double twipsPerPixel = 1440.0 / kDpi;
    for (int page = 0; page < files.size(); ++page) {
        QImage image(dir.filePath(files.at(page)));
        image = image.convertToFormat(QImage::Format_Grayscale8);
        const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                    int(image.bytesPerLine()));
        for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints)) {
            if (!r.isValid())
                continue;
            ReadSymbol s;
            s.page = page;
            s.format = formatName(r.format());
            const ZXing::ByteArray& b = r.bytes();
            s.bytes = QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
            if (r.format() == ZXing::BarcodeFormat::Code39) {
                // The extended mode's text is the message; bytes are the symbol's own characters.
                const std::string t = r.text();
                s.bytes = QByteArray::fromStdString(t);
            }
            double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
            const auto& pos = r.position();
            for (int i = 0; i < 4; ++i) {
                x0 = std::min<double>(x0, pos[i].x);
                y0 = std::min<double>(y0, pos[i].y);
                x1 = std::max<double>(x1, pos[i].x);
                y1 = std::max<double>(y1, pos[i].y);
            }
            s.twips = QRectF(x0 * twipsPerPixel, y0 * twipsPerPixel, (x1 - x0) * twipsPerPixel, (y1 - y0) * twipsPerPixel);
            out.append(s);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const ReadSymbol& a, const ReadSymbol& b) {
        if (a.page != b.page)
            return a.page < b.page;
        if (std::abs(a.twips.top() - b.twips.top()) > 100)
            return a.twips.top() < b.twips.top();
        return a.twips.left() < b.twips.left();
    });
    return out;
}

} // namespace qv::admin::test
