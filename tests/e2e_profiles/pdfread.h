#pragma once
// Reads the barcodes of a printed PDF back: each page rasterised (pdftoppm, 300 dpi, grey) and
// searched by zxing-cpp. Positions come back in twips from the paper's top-left corner.

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

namespace qv::admin::test {

struct ReadSymbol {
    int page = 0;           // 0-based
    QString format;         // "Code39", "Code128", "PDF417", "QRCode", "DataMatrix"
    QByteArray bytes;       // the content as encoded
    QRectF twips;           // bounding box of the symbol's corners
};

// Every symbol found, ordered by page, then top, then left. error is set when the PDF could
// not be rasterised.
QList<ReadSymbol> ReadPdfBarcodes(const QString& pdf, QString& error, int* pages = nullptr);

} // namespace qv::admin::test
