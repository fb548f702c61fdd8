// The transfer channel's receiver fed read by read: where file data ends and status texts begin.

#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "tests/support/application.h"

#include <gtest/gtest.h>

#include <QBuffer>

using namespace qv::admin;

// An announced length of 0 means unknown, not empty: data runs until the next status text begins.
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
    // A read may end inside a tag, so "A9~0" is held back until more bytes decide; at the close it
    // turns out to be data. With a length of 8, "A9~0B" and "~XY" are exactly the eight bytes, so
    // the tag inside them is file content.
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
        // The same link serves all cases, so the completion flags of the previous one must be
        // cleared first.
        resetLinkState();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        link.feedTransferReads(server, &out, c.reads, c.closed);
        EXPECT_EQ(out.data(), c.file);
        EXPECT_EQ(transferComplete, c.complete);
        EXPECT_FALSE(transferFailed);
    }
}
