#pragma once
// Barcode symbols as modules: which modules of each row are dark. The caller decides their size
// on paper. Data goes in as bytes, as they are: no character-set header (ECI) is added.

#include <QBitArray>
#include <QByteArray>
#include <QList>
#include <QString>

namespace qv::barcode {

enum class Type { Code39FullAscii, Code128, Pdf417, QrCode, DataMatrix };

struct Symbol {
    QString error;            // empty when encoded
    int columns = 0;          // modules across
    QList<QBitArray> rows;    // dark modules of each row (a linear symbol has one)
    QList<int> rowHeights;    // each row's height in modules (linear: 0, the caller's bar height)
    bool linear() const { return rows.size() == 1 && rowHeights.value(0) == 0; }
};

Symbol encode(Type type, const QByteArray& data);

} // namespace qv::barcode
