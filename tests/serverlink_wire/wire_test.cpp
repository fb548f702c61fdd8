// Datagram framing, request texts, CRC-32 and the block file reader.

#include "common/wire/binaryfile.h"
#include "common/wire/crc32.h"
#include "common/wire/packet.h"
#include "common/wire/requests.h"
#include "tests/support/printing.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::wire;

namespace {

// Each number becomes one byte, which allows zeros and values above 7F that a string literal would
// cut short or make hard to read.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// The file object closes when the function returns, which flushes the content, so the path can be
// opened for reading straight away.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}

// The fixed seed gives the same bytes on every run, so a failing length or offset can be
// reproduced.
QByteArray randomBytes(qsizetype n, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray b(n, '\0');
    for (auto& ch : b)
        ch = char(gen.bounded(256));
    return b;
}

} // namespace

TEST(WrapPacket, HeaderThenAnsiBytes)
{
    struct Case {
        QString text;
        QByteArray expected;
    };
    // The header does not depend on the text: even a null text yields the six bytes, and the text
    // adds no terminator or length of its own.
    const Case cases[] = {
        {QString(), bytes({0xEE, 0x02, 0, 0, 0, 0})},
        {QStringLiteral("A8~06~"), bytes({0xEE, 0x02, 0, 0, 0, 0, 'A', '8', '~', '0', '6', '~'})},
        // One byte per character in Windows-1252: e-acute is E9, the euro sign 80.
        {QStringLiteral("A8~04~00007~\u00e9\u20ac"),
         bytes({0xEE, 0x02, 0, 0, 0, 0}) + QByteArray("A8~04~00007~") + bytes({0xE9, 0x80})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapPacket(c.text), c.expected) << c.text.toStdString();
}

TEST(WrapPacket, UnwrapChecksSignatureAndDropsHeader)
{
    const Unwrapped good = UnwrapPacket(WrapPacket(QStringLiteral("A9~06~x\u00e9")));
    EXPECT_TRUE(good.hasSignature);
    EXPECT_EQ(good.text, QStringLiteral("A9~06~x\u00e9"));

    QByteArray bad = WrapPacket(QStringLiteral("A9~06~"));
    // Only the first byte differs from a valid packet, which is enough for the signature to be
    // refused. An empty datagram is refused too.
    bad[0] = char(0xEF);
    EXPECT_FALSE(UnwrapPacket(bad).hasSignature);
    EXPECT_FALSE(UnwrapPacket(QByteArray()).hasSignature);
    // These three bytes begin like a header but end before its sixth byte, so there is no text to
    // return and the unwrapping must not read past the end.
    EXPECT_TRUE(UnwrapPacket(bytes({0xEE, 2, 0})).text.isEmpty());
}

TEST(RequestTexts, CommandTable)
{
    // "kvradmin.xml" has 12 characters, so 43 blanks fill the 55-character name field of the CRC
    // request.
    const QString blanks43(43, QLatin1Char(' '));
    struct Case {
        QString got;
        QString expected;
    };
    // Most session ids are filled with zeros to five digits, and a longer one keeps its last five:
    // "1234567" becomes "34567". The session-exists request pads with blanks on the right instead,
    // and a few requests send the id as given. Some layouts depend on the server build: the stop
    // request has ten digits at 145 and eleven at 146, and the reliable transfer gains an
    // eight-digit CRC field at 133. In the run request the two digits before the command are its
    // length, 03 for "dir", but 00 for a command of 120 characters.
    const Case cases[] = {
        {Req_TerminateSession(QStringLiteral("7")), QStringLiteral("A8~02~00007~")},
        {Req_TerminateSession(QStringLiteral("1234567")), QStringLiteral("A8~02~34567~")},
        {Req_DeviceCommand(QStringLiteral("03"), QStringLiteral("42")), QStringLiteral("A8~03~03~00042~")},
        {Req_AdminMessage(QStringLiteral("5"), QStringLiteral("  hello  ")), QStringLiteral("A8~04~00005~hello")},
        {Req_SessionExists(QStringLiteral("7")), QStringLiteral("A8~05~7    ~")},
        {Req_ServerStats(), QStringLiteral("A8~06~")},
        {Req_StopServer(123456, 145), QStringLiteral("A8~07~0000123456~")},
        {Req_StopServer(123456, 146), QStringLiteral("A8~07~00000123456~")},
        {Req_NextSession(QString()), QStringLiteral("A8~08~00000~")},
        {Req_Monitor(QStringLiteral("12"), QString(), QStringLiteral("00000")),
         QStringLiteral("A8~09~00012~               ~00000~")},
        {Req_SessionRecord(QStringLiteral("12")), QStringLiteral("A8~0A~12~")},
        // File names: 50 characters up to build 138, 55 from 139; longer names are cut.
        {Req_FileTransfer(QLatin1Char('G'), QStringLiteral("hosts.xml"), 138, QStringLiteral(" 10.0.0.5 "), 4242),
         QStringLiteral("A8~0B~G~hosts.xml") + QString(41, QLatin1Char(' ')) + QStringLiteral("~10.0.0.5       ~04242~")},
        {Req_FileTransfer(QLatin1Char('G'), QStringLiteral("hosts.xml"), 139, QStringLiteral("10.0.0.5"), 4242),
         QStringLiteral("A8~0B~G~hosts.xml") + QString(46, QLatin1Char(' ')) + QStringLiteral("~10.0.0.5       ~04242~")},
        {Req_FileTransfer(QLatin1Char('P'), QString(60, QLatin1Char('x')), 139, QStringLiteral("1.2.3.4"), 1),
         QStringLiteral("A8~0B~P~") + QString(55, QLatin1Char('x')) + QStringLiteral("~1.2.3.4        ~00001~")},
        {Req_FileTransfer(QLatin1Char('Z'), QStringLiteral("p.zip"), 200, QStringLiteral("1.2.3.4"), 65535, 0xCBF43926u),
         QStringLiteral("A8~0B~Z~p.zip") + QString(50, QLatin1Char(' ')) + QStringLiteral("~1.2.3.4        ~65535~CBF43926~")},
        {Req_DeviceFileFetch(QStringLiteral("3"), QStringLiteral("LOG"), QStringLiteral("TXT"), QStringLiteral("1.2.3.4"), 80),
         QStringLiteral("A8~0C~00003~DG~LOG     ~TXT~1.2.3.4        ~00080~")},
        {Req_LegacyPassword(QStringLiteral("ABC")), QStringLiteral("A8~0E~ABC~")},
        {Req_RunOnDevice(QStringLiteral("3"), false, false, QStringLiteral("dir")), QStringLiteral("A8~0F~00003~0~0~03~dir~")},
        {Req_RunOnDevice(QStringLiteral("3"), true, true, QString(120, QLatin1Char('c'))),
         QStringLiteral("A8~0F~00003~1~1~00~") + QString(120, QLatin1Char('c')) + QStringLiteral("~")},
        {Req_ReliableTransfer(QStringLiteral("3"), QStringLiteral("DG"), QStringLiteral("1.2.3.4"), 9, 0, QStringLiteral("a.txt"), 132),
         QStringLiteral("A8~11~00003~DG~1.2.3.4        ~00009~005~a.txt~")},
        {Req_ReliableTransfer(QStringLiteral("3"), QStringLiteral("DG"), QStringLiteral("1.2.3.4"), 9, 0, QStringLiteral("a.txt"), 133),
         QStringLiteral("A8~11~00003~DG~1.2.3.4        ~00009~00000000~005~a.txt~")},
        {Req_ListGroups(QLatin1Char('S'), 77), QStringLiteral("A8~12~S~00077~")},
        {Req_ListSubnets(QLatin1Char('G'), QStringLiteral("Dock"), 77),
         QStringLiteral("A8~13~G~Dock") + QString(46, QLatin1Char(' ')) + QStringLiteral("~00077~")},
        {Req_GroupSessions(QLatin1Char('A'), QString(), QStringLiteral("10.1.2."), 77),
         QStringLiteral("A8~14~A~") + QString(50, QLatin1Char(' ')) + QStringLiteral("~10.1.2.        ~00077~")},
        {Req_MoveSession(QStringLiteral("9"), QStringLiteral("10")), QStringLiteral("A8~16~I~00009~00010~00000~00000~")},
        {Req_UserVariables(QStringLiteral("9")), QStringLiteral("A8~1A~9~")},
        {Req_SendKeys(QStringLiteral("9"), QStringLiteral("[enter]")), QStringLiteral("A8~1B~00009~[enter]")},
        {Req_UsageTracking(QStringLiteral("L~COUNTRY~")), QStringLiteral("A8~1C~L~COUNTRY~")},
        // The CRC request always uses 55 characters, whatever the build.
        {Req_FileCrc(QStringLiteral("kvradmin.xml")), QStringLiteral("A8~1E~kvradmin.xml") + blanks43 + QStringLiteral("~")},
        {Req_ReloadSettings(), QStringLiteral("A8~20~")},
        {Req_AgentStats(), QStringLiteral("A8~21~")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(RequestTexts, FieldHelpers)
{
    // Hexadecimal fields are always eight upper-case digits with leading zeros, so the fields
    // after them keep their position.
    EXPECT_EQ(hex8(0), QStringLiteral("00000000"));
    EXPECT_EQ(hex8(0xABCu), QStringLiteral("00000ABC"));
    EXPECT_EQ(hex8(0xFFFFFFFFu), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(port5(0), QStringLiteral("00000"));
    // The blanks around the address are removed before it is fitted to 15 characters. This address
    // is exactly 15 long, so cutting first would lose its last digits.
    EXPECT_EQ(ip15(QStringLiteral("  192.168.100.200 ")), QStringLiteral("192.168.100.200"));
    EXPECT_EQ(fileNameWidth(138), 50);
    EXPECT_EQ(fileNameWidth(139), 55);
}

TEST(Crc32, StandardValues)
{
    struct Case {
        QByteArray data;
        quint32 crc;
    };
    // The second entry is the usual check value of CRC-32. No data gives 0, while 32 zero bytes do
    // not, because the register starts with all bits set.
    const Case cases[] = {
        {QByteArray(), 0u},
        {QByteArray("123456789"), 0xCBF43926u},
        {QByteArray("a"), 0xE8B7BE43u},
        {QByteArray("The quick brown fox jumps over the lazy dog"), 0x414FA339u},
        {QByteArray(32, '\0'), 0x190A55ADu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clsCRC32::compute(c.data), c.crc) << c.data.toStdString();

    // Entry 1 depends on the polynomial and the bit order, so a table built the other way round
    // would already fail there. The bytewise loops in the next tests rely on this table.
    const clsCRC32 crc;
    EXPECT_EQ(crc.table()[0], 0u);
    EXPECT_EQ(crc.table()[1], 0x77073096u);
    EXPECT_EQ(crc.table()[255], 0x2D02EF8Du);
}

TEST(Crc32, RunningFormMatchesWholeAtEverySplit)
{
    // The sliced inner loop must give the byte-at-a-time result for every length and alignment.
    const QByteArray data = randomBytes(100, 7);
    for (int len = 0; len <= data.size(); ++len) {
        // The reference result: one table step per byte, starting from all ones and inverted at
        // the end. The other forms are measured against it.
        quint32 slow = 0xFFFFFFFFu;
        const clsCRC32 c;
        for (int i = 0; i < len; ++i)
            slow = (slow >> 8) ^ c.table()[(slow ^ quint8(data[i])) & 0xFF];
        slow ^= 0xFFFFFFFFu;
        ASSERT_EQ(clsCRC32::compute(QByteArrayView(data.constData(), len)), slow) << len;
        for (int split = 0; split <= len; split += 7) {
            // The running state is passed on as it is, without the final inversion. A caller
            // starts with kInitial, feeds the pieces in order and applies the XOR once after the
            // last piece; doing so between pieces would change the result. Split 0 also shows that
            // an empty piece leaves the state alone.
            quint32 s = clsCRC32::update(clsCRC32::kInitial, data.constData(), size_t(split));
            s = clsCRC32::update(s, data.constData() + split, size_t(len - split));
            ASSERT_EQ(s ^ clsCRC32::kInitial, slow) << len << "/" << split;
        }
    }
}

TEST(Crc32, FastPathMatchesBytewiseForEveryLengthAndAlignment)
{
    const QByteArray data = randomBytes(1 << 20, 11);
    const clsCRC32 c;
    const auto bytewise = [&](const char* p, qsizetype n) {
        quint32 s = 0xFFFFFFFFu;
        for (qsizetype i = 0; i < n; ++i)
            s = (s >> 8) ^ c.table()[(s ^ quint8(p[i])) & 0xFF];
        return s ^ 0xFFFFFFFFu;
    };
    // Sixteen successive offsets cover every alignment to 16 bytes wherever the buffer happens to
    // start. Lengths up to 600 bring in short inputs, whole blocks and every leftover tail, and
    // the furthest byte read is far inside the 1 MiB buffer.
    for (int offset = 0; offset < 16; ++offset)
        for (int len = 0; len <= 600; ++len) {
            const char* p = data.constData() + offset;
            const quint32 expected = bytewise(p, len);
            ASSERT_EQ(clsCRC32::compute(QByteArrayView(p, len)), expected) << offset << "/" << len;
            // The portable routine is called directly as well, so it is tested even on a machine
            // where compute takes a faster path.
            ASSERT_EQ(clsCRC32::updatePortable(clsCRC32::kInitial, p, size_t(len)) ^ clsCRC32::kInitial, expected);
        }
    // One long run over the whole buffer covers the block loop far beyond the 600 bytes above.
    EXPECT_EQ(clsCRC32::compute(data), bytewise(data.constData(), data.size()));
}

TEST(Crc32, SignedDecimalForm)
{
    // The CRC is written as a signed 32-bit number: CBF43926 is 3421780262, and less 4294967296
    // that is -873187034. Reading it back restores the same bits, so -1 stands for FFFFFFFF.
    EXPECT_EQ(crcToSignedDecimal(0xCBF43926u), QStringLiteral("-873187034"));
    EXPECT_EQ(crcFromSignedDecimal(QStringLiteral("-873187034")), 0xCBF43926u);
    EXPECT_EQ(crcFromSignedDecimal(QStringLiteral("-1")), 0xFFFFFFFFu);
    // Starts as true, so the false below can only have been set by the failed conversion.
    bool ok = true;
    crcFromSignedDecimal(QStringLiteral("abc"), &ok);
    EXPECT_FALSE(ok);
}

TEST(BinaryFile, BlocksAcrossBoundaries)
{
    QTemporaryDir dir;
    struct Case {
        qsizetype size;
        QList<qint64> blocks;
    };
    // The sizes sit on the edges of the 8192-byte buffer: nothing, exactly one block, one byte
    // more, and 20000, which is two full blocks and 3616 bytes. An exact multiple must not produce
    // an additional empty block.
    const Case cases[] = {
        {0, {}},
        {8192, {8192}},
        {8193, {8192, 1}},
        {20000, {8192, 8192, 3616}},
    };
    for (const Case& c : cases) {
        const QByteArray content = randomBytes(c.size, quint32(c.size));
        const QString path = writeFile(dir, QStringLiteral("f%1.bin").arg(c.size), content);
        clsBinaryFile f;
        ASSERT_TRUE(f.setFile(path));
        EXPECT_EQ(f.length(), c.size);
        QList<qint64> got;
        QByteArray read;
        char buffer[8192];
        // Read returns the number of bytes delivered, and anything not above 0 ends the loop. Only
        // that last call closes the file, so a caller that stops earlier leaves it open.
        for (qint64 n; (n = f.Read(buffer, sizeof buffer)) > 0;) {
            got << n;
            read.append(buffer, n);
        }
        EXPECT_EQ(got, c.blocks) << c.size;
        EXPECT_EQ(read, content);
        EXPECT_FALSE(f.isOpen()) << "a read at the end closes the file";

        // A second reader is needed because the loop above has used up the first one.
        clsBinaryFile again;
        ASSERT_TRUE(again.setFile(path));
        const clsCRC32 crc;
        // The CRC taken block by block from the file must equal that of the content in memory,
        // also when the last block is short or the file is empty.
        EXPECT_EQ(crc.GetFileCrc32(again), clsCRC32::compute(content)) << c.size;
        // The reader is spent: a second pass gives the CRC of nothing.
        EXPECT_EQ(crc.GetFileCrc32(again), 0u);
    }
}

TEST(BinaryFile, MissingHiddenAndDirectory)
{
    QTemporaryDir dir;
    clsBinaryFile f;
    // A missing file and a directory are both refused with error number 53, so the number does not
    // tell them apart.
    EXPECT_FALSE(f.setFile(dir.filePath(QStringLiteral("nope.xml"))));
    EXPECT_EQ(f.errorNumber(), 53);
    EXPECT_TRUE(f.errorSource().endsWith(QLatin1String(".File")));
    EXPECT_FALSE(f.isOpen());
    EXPECT_FALSE(f.setFile(dir.path()));
    EXPECT_EQ(f.errorNumber(), 53);

    // The same reader object is used after two failures, which shows that a failed setFile does
    // not stop a later one. A leading dot hides a file on Unix systems, and such a file must open
    // like any other.
    const QString hidden = writeFile(dir, QStringLiteral(".hidden"), "123456789");
    ASSERT_TRUE(f.setFile(hidden));
    EXPECT_EQ(clsCRC32().GetFileCrc32(f), 0xCBF43926u);
}
