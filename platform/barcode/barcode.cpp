/*
 * Turns bytes into a barcode symbol through the zint library. The requested type is mapped to
 * zint's own number, zint encodes the data, and its packed rows are copied into bit arrays, so the
 * result holds nothing of zint's memory. A failure comes back as text in the error field, with no
 * rows.
 */
#include "platform/barcode/barcode.h"

#include <zint.h>

#include <memory>

namespace qv::barcode {

namespace {

int zintType(Type type)
{
    switch (type) {
    case Type::Code39FullAscii: return BARCODE_EXCODE39;
    case Type::Code128: return BARCODE_CODE128;
    case Type::Pdf417: return BARCODE_PDF417;
    case Type::QrCode: return BARCODE_QRCODE;
    case Type::DataMatrix: return BARCODE_DATAMATRIX;
    }
    return BARCODE_CODE128;
}

} // namespace

Symbol encode(Type type, const QByteArray& data)
{
    Symbol out;
    // The deleter frees the zint symbol on each way out, the error returns included.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(), ZBarcode_Delete);
    if (!s) {
        out.error = QStringLiteral("out of memory");
        return out;
    }
    s->symbology = zintType(type);
    s->input_mode = DATA_MODE;
    s->show_hrt = 0;
    // Square Data Matrix symbols only: rectangular ones are not read by every scanner.
    if (type == Type::DataMatrix)
        s->option_3 = DM_SQUARE;
    const int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    // Codes below ZINT_ERROR are warnings: the symbol is still there and is used.
    if (rc >= ZINT_ERROR) {
        out.error = QString::fromLatin1(s->errtxt);
        return out;
    }
    out.columns = s->width;
    const bool linear = type == Type::Code39FullAscii || type == Type::Code128;
    for (int r = 0; r < s->rows; ++r) {
        QBitArray bits(s->width);
        // Modules are packed eight to a byte, lowest bit first: column 10 is bit 2 of byte 1.
        for (int c = 0; c < s->width; ++c)
            bits.setBit(c, (s->encoded_data[r][c >> 3] >> (c & 7)) & 1);
        out.rows.append(bits);
        // Rounding could give 0, which stands for a linear row, so other rows are at least 1 high:
        // 0.4 becomes 1.
        out.rowHeights.append(linear ? 0 : qMax(1, qRound(s->row_height[r])));
    }
    return out;
}

} // namespace qv::barcode
