/*
 * Computes CRC-32 by two routes that give the same register value: sixteen look-up tables, and
 * carry-less multiplication on x86 processors that support it. update() picks the route and hands
 * the tables whatever the fast one leaves over. The register passes from call to call without the
 * final inversion, so data may be split at any point; compute and GetFileCrc32 add the start value
 * and the last XOR. Two text functions convert to and from the signed decimal form.
 */
#include "common/wire/crc32.h"

#include "common/wire/binaryfile.h"

#include <QString>
#include <QtEndian>

#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Defined only for x86 targets; elsewhere the intrinsics and the fast route are left out and
// update() uses the tables alone.
#define QV_CRC_FOLDING 1
#endif

namespace qv::wire {
namespace {

constexpr quint32 kPolynomial = 0xEDB88320u;
constexpr int kSlices = 16;

// Slice 0 is the classic byte table; slice k advances a byte that sits k positions further
// ahead, so sixteen input bytes fold into the state with sixteen independent look-ups.
constexpr std::array<std::array<quint32, 256>, kSlices> makeTables()
{
    std::array<std::array<quint32, 256>, kSlices> t{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        // Entry 128 shows the steps: seven shifts bring it down to 1, and the eighth shifts that
        // out and leaves the polynomial itself, 0xEDB88320.
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? (c >> 1) ^ kPolynomial : c >> 1;
        t[0][i] = c;
    }
    // Each further slice runs the previous entry through one more zero byte. Slice 0 must be
    // complete beforehand, because the low byte can point to any of its entries.
    for (quint32 i = 0; i < 256; ++i)
        for (int k = 1; k < kSlices; ++k)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFu];
    return t;
}

constexpr auto kTables = makeTables();

inline quint32 load32(const unsigned char* p)
{
    // memcpy allows any alignment of p, and the little-endian reading keeps the first byte in the
    // low bits on every host, as the look-ups expect.
    quint32 v;
    std::memcpy(&v, p, sizeof v);
    return qFromLittleEndian(v);
}

quint32 updateSliced(quint32 crc, const unsigned char* p, std::size_t length)
{
    while (length >= kSlices) {
        // The register covers four bytes, so it only enters the first word; the other three words
        // are looked up as they are.
        const quint32 a = load32(p) ^ crc;
        const quint32 b = load32(p + 4);
        const quint32 c = load32(p + 8);
        const quint32 d = load32(p + 12);
        // The slice number is the count of bytes that follow in the group: 15 for the first byte,
        // 0 for the last.
        crc = kTables[15][a & 0xFF] ^ kTables[14][(a >> 8) & 0xFF] ^ kTables[13][(a >> 16) & 0xFF]
            ^ kTables[12][a >> 24] ^ kTables[11][b & 0xFF] ^ kTables[10][(b >> 8) & 0xFF]
            ^ kTables[9][(b >> 16) & 0xFF] ^ kTables[8][b >> 24] ^ kTables[7][c & 0xFF]
            ^ kTables[6][(c >> 8) & 0xFF] ^ kTables[5][(c >> 16) & 0xFF] ^ kTables[4][c >> 24]
            ^ kTables[3][d & 0xFF] ^ kTables[2][(d >> 8) & 0xFF] ^ kTables[1][(d >> 16) & 0xFF]
            ^ kTables[0][d >> 24];
        p += kSlices;
        length -= kSlices;
    }
    // Handles the last 0 to 15 bytes one at a time; with length 0 the pointer is never read.
    while (length--)
        crc = (crc >> 8) ^ kTables[0][(crc ^ *p++) & 0xFF];
    return crc;
}

#ifdef QV_CRC_FOLDING
// Carry-less multiplication folding (the published method for the reflected CRC-32: four
// 128-bit lanes folded 64 bytes at a time, then to 128, 64 and 32 bits with a Barrett
// reduction). Takes and gives the running register; length >= 64 and a multiple of 16.
__attribute__((target("pclmul,sse4.1"))) quint32 updateFolded(quint32 crc, const unsigned char* buf,
                                                              std::size_t len)
{
    // _mm_load_si128 needs 16-byte alignment, hence alignas here; the input has no such guarantee
    // and is read with _mm_loadu_si128.
    alignas(16) static const quint64 k1k2[] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static const quint64 k3k4[] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static const quint64 k5k0[] = {0x0163cd6124, 0x0000000000};
    alignas(16) static const quint64 poly[] = {0x01db710641, 0x01f7011641};

    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x00));
    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x10));
    __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x20));
    __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x30));
    // The running register goes into the first four bytes, just as updateSliced mixes it into its
    // first word.
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(int(crc)));
    __m128i x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    buf += 64;
    len -= 64;

    // Each lane is moved 64 bytes ahead and joined with the block found there. Selector 0x00
    // multiplies the low halves and 0x11 the high halves; the XOR of both products and the new
    // block is the lane's next value.
    while (len >= 64) {
        const __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
        const __m128i x6 = _mm_clmulepi64_si128(x2, x0, 0x00);
        const __m128i x7 = _mm_clmulepi64_si128(x3, x0, 0x00);
        const __m128i x8 = _mm_clmulepi64_si128(x4, x0, 0x00);
        x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x2 = _mm_clmulepi64_si128(x2, x0, 0x11);
        x3 = _mm_clmulepi64_si128(x3, x0, 0x11);
        x4 = _mm_clmulepi64_si128(x4, x0, 0x11);
        const __m128i y5 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x00));
        const __m128i y6 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x10));
        const __m128i y7 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x20));
        const __m128i y8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x30));
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), y5);
        x2 = _mm_xor_si128(_mm_xor_si128(x2, x6), y6);
        x3 = _mm_xor_si128(_mm_xor_si128(x3, x7), y7);
        x4 = _mm_xor_si128(_mm_xor_si128(x4, x8), y8);
        buf += 64;
        len -= 64;
    }

    // The lanes lie 16 bytes apart, so they are merged in data order with the constants for a
    // 16-byte step: x1 into x2, then x3, then x4.
    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x2), x5);
    x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x3), x5);
    x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x4), x5);

    // At most three blocks of 16 are left here, since the loop above stops below 64.
    while (len >= 16) {
        x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf));
        x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
        x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x2), x5);
        buf += 16;
        len -= 16;
    }

    // 128 -> 64 bits.
    x2 = _mm_clmulepi64_si128(x1, x0, 0x10);
    // Keeps the low 32 bits of each 64-bit half, so that the following multiplications see 32-bit
    // operands.
    x3 = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_srli_si128(x1, 8);
    x1 = _mm_xor_si128(x1, x2);
    x0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, x3);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_xor_si128(x1, x2);

    // Barrett reduction to 32 bits.
    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
    x2 = _mm_and_si128(x1, x3);
    x2 = _mm_clmulepi64_si128(x2, x0, 0x10);
    x2 = _mm_and_si128(x2, x3);
    x2 = _mm_clmulepi64_si128(x2, x0, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    // The remainder ends up in the second 32-bit element, not the lowest one.
    return quint32(_mm_extract_epi32(x1, 1));
}

bool haveFolding()
{
    // The processor is asked once and the answer kept.
    static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return have;
}
#endif

} // namespace

clsCRC32::clsCRC32() = default;

const std::array<quint32, 256>& clsCRC32::table() const
{
    return kTables[0];
}

quint32 clsCRC32::update(quint32 crc, const void* data, std::size_t length)
{
    auto p = static_cast<const unsigned char*>(data);
#ifdef QV_CRC_FOLDING
    // The folding code contains instructions that an older processor cannot execute, so the
    // haveFolding test must precede the call. Below 64 bytes there is not enough data to fill the
    // four lanes.
    if (length >= 64 && haveFolding()) {
        // Rounds down to a multiple of 16: of 100 bytes, 96 are folded and the last 4 go through
        // the tables.
        const std::size_t chunk = length & ~std::size_t(15);
        crc = updateFolded(crc, p, chunk);
        p += chunk;
        length -= chunk;
    }
#endif
    return updateSliced(crc, p, length);
}

quint32 clsCRC32::updatePortable(quint32 state, const void* data, std::size_t length)
{
    return updateSliced(state, static_cast<const unsigned char*>(data), length);
}

quint32 clsCRC32::compute(QByteArrayView data)
{
    // Empty data leaves the register at kInitial, so the result is 0.
    return update(kInitial, data.data(), std::size_t(data.size())) ^ kInitial;
}

quint32 clsCRC32::GetFileCrc32(clsBinaryFile& file) const
{
    std::vector<char> buffer(kBlockSize);
    quint32 state = kInitial;
    for (;;) {
        // Reading starts at the file's current position. A file that is not open yields 0 bytes
        // and thus the same result as an empty one, so success of setFile has to be checked
        // separately.
        const qint64 n = file.Read(buffer.data(), kBlockSize);
        if (n <= 0)
            break;
        state = update(state, buffer.data(), std::size_t(n));
    }
    return state ^ kInitial;
}

quint32 crcFromSignedDecimal(const QString& text, bool* ok)
{
    bool good = false;
    const qint64 v = text.trimmed().toLongLong(&good);
    // Accepts the signed and the unsigned spelling of a 32-bit value: -123 and 4294967173 both
    // give 0xFFFFFF85.
    good = good && v >= -2147483648LL && v <= 4294967295LL;
    if (ok)
        *ok = good;
    // Unusable text also gives 0, which is a valid CRC as well; only ok tells the two apart.
    return good ? quint32(v & 0xFFFFFFFFLL) : 0u;
}

QString crcToSignedDecimal(quint32 crc)
{
    // The cast keeps the bits and changes the reading, so 0xFFFFFF85 becomes "-123".
    return QString::number(qint32(crc));
}

} // namespace qv::wire
