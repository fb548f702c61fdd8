// The transfer channel's receiver: status texts, file data, tagged list and text responses,
// however the bytes fall into reads. A file announced with its length arrives byte-exact however
// it is split, whatever it holds but a server's error status.
#include "qtsupport.h"

#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "common/wire/crc32.h"

#include <QBuffer>

namespace {

qv::admin::ServerLink* serverLink = nullptr;

// Cuts bytes into reads of 1 to 48 bytes in a pattern the seed chooses; seed 0 gives one read.
QList<QByteArray> reads(const QByteArray& bytes, uint8_t seed) {
    if (seed == 0) return {bytes};
    QList<QByteArray> out;
    uint32_t x = seed;
    for (qsizetype at = 0; at < bytes.size();) {
        x = x * 1103515245u + 12345u;
        const qsizetype n = 1 + (x >> 16) % 48;
        out << bytes.mid(at, n);
        at += n;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ensureCoreApplication();
    serverLink = new qv::admin::ServerLink;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace qv::admin;
    fuzz::Input in(data, size);
    const uint8_t mode = in.byte();
    const uint8_t split = in.byte();
    const bool framed = mode & 1;
    const bool closed = mode & 2;
    clsServer server;
    server.serverBuild = (mode & 4) ? 130 : 150;   // the two acknowledgement thresholds
    const QByteArray body(in.rest().data(), qsizetype(in.rest().size()));

    resetLinkState();
    QByteArray file;
    QBuffer out(&file);
    out.open(QIODevice::WriteOnly);
    if (!framed) {
        serverLink->feedTransferReads(server, &out, reads(body, split), closed);
        FUZZ_CHECK(file.size() <= body.size());
        FUZZ_CHECK(serverLink->transferProgressValue() >= 0);
        return 0;
    }
    const quint32 crc = qv::wire::clsCRC32::compute(body);
    const QByteArray channel = "A9~0B~FILE LENGTH: " + QByteArray::number(body.size()) + "~" + body
                               + "A9~0B~FILE CRC:" + qv::wire::crcToSignedDecimal(crc).toLatin1() + "~"
                               + "A9~0B~XFER COMPLETE:~";
    serverLink->feedTransferReads(server, &out, reads(channel, split), closed);
    // An error status that begins a read is the server giving up, even inside the announced
    // length: a file holding one is not checked.
    for (const char* error : {"OPEN ERROR: ", "READ ERROR: ", "WRITE ERROR: ", "CRC ERROR:"})
        if (body.contains("A9~0B~" + QByteArray(error))) return 0;
    FUZZ_CHECK(file == body);
    FUZZ_CHECK(transferComplete && !transferFailed);
    FUZZ_CHECK(transferFileCrc == crc);
    return 0;
}
