// The transfer channel's receiver fed read by read: where file data ends and status texts begin.

#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "tests/support/application.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

using namespace qv::admin;

TEST(TransferReceiver, FileOfUnknownLengthEndsAtTheNextStatus)
{
    qv::test::application<QCoreApplication>("serverlink_wire_test");
    struct Case {
        const char* name;
        QList<QByteArray> reads;
        bool closed;
        QByteArray file;
        bool complete;
    };
    const Case cases[] = {
        {"status cut inside its tag", {"A9~0B~FILE LENGTH: 0~abc", "A9~0", "B~XFER COMPLETE: 0~"}, false, "abc", true},
        {"data and statuses in one read",
         {"A9~0B~FILE LENGTH: 0~", "abcA9~0B~FILE CRC:-873187034~A9~0B~XFER COMPLETE: 0~"}, false, "abc", true},
        {"empty file", {"A9~0B~FILE LENGTH: 0~A9~0", "B~FILE CRC:0~A9~0B~XFER COMPLETE: 0~"}, false, "", true},
        {"what looks like a tag at the close is data", {"A9~0B~FILE LENGTH: 0~abA9~0"}, true, "abA9~0", false},
        {"announced data keeps a status text", {"A9~0B~FILE LENGTH: 8~A9~0B", "~XYA9~0B~XFER COMPLETE: 0~"}, false,
         "A9~0B~XY", true},
    };
    ServerLink link;
    clsServer server;
    server.serverBuild = 210;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetLinkState();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        link.feedTransferReads(server, &out, c.reads, c.closed);
        EXPECT_EQ(out.data(), c.file);
        EXPECT_EQ(transferComplete, c.complete);
        EXPECT_FALSE(transferFailed);
    }
}

TEST(TransferReceiver, RawDataOfOneAnswerIsLoggedWithinItsAllowance)
{
    qv::test::application<QCoreApplication>("serverlink_wire_test");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    resetGlobals();
    resetLinkState();
    dataPath = dir.path();
    auditLogEnabled = true;
    auditLog_DumpData = true;
    ServerLink link;
    clsServer server;
    server.serverBuild = 210;

    // A hostile answer: 1 MiB of control characters, each of which the log spells out in hex.
    QList<QByteArray> reads{"A9~19~~0~"};
    for (int i = 0; i < 1024; ++i)
        reads << QByteArray(1024, '\x01');
    link.feedTransferReads(server, nullptr, reads, true);
    // The next answer has an allowance of its own.
    link.feedTransferReads(server, nullptr, {"A9~19~~0~1~"}, true);
    auditLog_DumpData = false;

    QFile f(AuditLog_Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromLatin1(f.readAll());
    // Three characters a byte for the allowance, one size line a read; the whole answer would
    // have taken over 3 MB.
    EXPECT_LT(f.size(), 3 * kAuditLogRawDataMaxBytes + 1100 * 120);
    EXPECT_TRUE(log.contains(QStringLiteral("DataArrival(): Raw Data = 'A9~19~~0~'"))) << "the answer's start";
    EXPECT_EQ(log.count(QStringLiteral("Raw Data = '<01 01 ")), 64) << "the first 64 KiB";
    EXPECT_EQ(log.count(QStringLiteral("Raw Data past the first 65536 bytes of this answer not logged.")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("DataArrival(): Raw Data = 'A9~19~~0~1~'"))) << "the next answer";
    resetGlobals();
    resetLinkState();
}
