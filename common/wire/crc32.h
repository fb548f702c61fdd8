#pragma once
// Standard CRC-32 (reflected polynomial 0xEDB88320, initial and final value all ones; check value
// of "123456789" is 0xCBF43926), as used to compare a local file with the server's copy. Values
// are unsigned 32-bit numbers everywhere; the wire's signed decimal form is converted at the edge.

#include <QByteArrayView>
#include <QtGlobal>

#include <array>
#include <cstddef>

namespace qv::wire {

class clsBinaryFile;

class clsCRC32 {
public:
    clsCRC32();

    // The 256-entry table of the reflected polynomial (entry i = i run through eight shift/xor steps).
    const std::array<quint32, 256>& table() const;

    // CRC-32 of the rest of the file, read in blocks of kBlockSize until Read gives 0.
    quint32 GetFileCrc32(clsBinaryFile& file) const;

    static constexpr qint64 kBlockSize = 8192;

    // Whole-buffer CRC-32.
    static quint32 compute(QByteArrayView data);
    // Running form: start with state = kInitial, feed blocks, finish with state ^ kInitial.
    static constexpr quint32 kInitial = 0xFFFFFFFFu;
    // Uses carry-less multiplication where the processor has it, the sliced tables otherwise.
    static quint32 update(quint32 state, const void* data, std::size_t length);
    // The table-driven path alone (tests and benchmarks hold the fast path against it).
    static quint32 updatePortable(quint32 state, const void* data, std::size_t length);
};

// The wire carries CRCs as signed 32-bit decimals ("FILE CRC:-123~") or 8 hex digits; both are
// the same bit pattern as the unsigned value.
quint32 crcFromSignedDecimal(const QString& text, bool* ok = nullptr);
QString crcToSignedDecimal(quint32 crc);

} // namespace qv::wire
