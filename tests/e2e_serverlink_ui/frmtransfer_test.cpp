// The transfer progress window: opened through the link's seam, driven by the receiver, its
// Cancel ending a running transfer, its place kept between openings.

#include "support.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/frmtransfer.h"
#include "common/placement_widget.h"
#include "platform/ini/profile.h"
#include "tests/e2e_serverlink/scriptedpeer.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace qv::admin::test {
namespace {

// Opens a FrmTransfer through ServerLink and checks it alone, during a download from a scripted
// peer, and across a second opening. SetUp resets the link state and registers the window with
// installTransferWindow before open() can ask for one. The fixture owns the window; tests use the
// raw pointer from open(), which dies when window is reset or replaced.
class TransferWindowTest : public AdminFolderFixture {
protected:
    void SetUp() override
    {
        AdminFolderFixture::SetUp();
        resetLinkState();
        dataPath = userDataDir();
        QDir().mkpath(dataPath);
        ini::writeString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("AuditLogEnabled"), QStringLiteral("N"));
        installTransferWindow(link, {});
        server.serverIP = QStringLiteral("127.0.0.1");
        server.serverBuild = 210;
        transTimeout = QStringLiteral("5");
        screenWidthTwips = common::Form_DesktopWidthTwips();
        screenHeightTwips = common::Form_DesktopHeightTwips();
    }
    void TearDown() override
    {
        resetLinkState();
        AdminFolderFixture::TearDown();
    }
    FrmTransfer* open(const QString& caption)
    {
        window = link.openTransferWindow(caption);
        // The cast gives null both for no window and for another implementation, so each test
        // asserts on the result before using it.
        return dynamic_cast<FrmTransfer*>(window.get());
    }

    ServerLink link;
    clsServer server;
    // Declared after link, so it is destroyed first and link is still alive then.
    std::unique_ptr<TransferWindow> window;
};

TEST_F(TransferWindowTest, OpensWithTheCallersCaptionAndCancelIsPending)
{
    FrmTransfer* w = open(QStringLiteral("Transfer Log from Server"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Transfer Log from Server"));
    EXPECT_EQ(w->lblTransfer->text(), QStringLiteral("Opening File..."));
    EXPECT_EQ(w->cCancel->toolTip(), QStringLiteral("Click here to cancel the transfer"));
    EXPECT_TRUE(link.transferWindowOpen());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);

    struct Way { const char* name; std::function<void()> act; };
    const Way ways[] = {
        {"button", [w] { QTest::mouseClick(w->cCancel, Qt::LeftButton); }},
        {"Esc", [w] { QTest::keyClick(w, Qt::Key_Escape); }},
        {"close box", [w] { w->close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Without this reset the flag and label left by the previous way would satisfy the checks
        // even if this way did nothing.
        w->clearCancelTransfer();
        way.act();
        EXPECT_TRUE(w->CancelTransfer);
        EXPECT_FALSE(w->cCancel->isEnabled());
        EXPECT_EQ(w->lblTransfer->text(), QStringLiteral("Cancel Pending..."));
        EXPECT_TRUE(w->isVisible()) << "only the requester closes it";
    }
    window.reset();
    EXPECT_FALSE(link.transferWindowOpen());
}

TEST_F(TransferWindowTest, ShowsTheTransferAndItsCancelEndsIt)
{
    FrmTransfer* w = open(QStringLiteral("Transfer Log from Server"));
    ASSERT_NE(w, nullptr);
    w->CancelTransfer = true;   // left over from before: the transfer clears it
    // The 49 blocks of 1000 bytes make 49000, short of the announced 50000, so the download cannot
    // complete before the Cancel.
    QList<Step> steps{{0, "A9~0B~FILE LENGTH: 50000~"}};
    for (int i = 1; i < 50; ++i)
        steps << Step{i * 20, QByteArray(1000, 'L')};
    ScriptedPeer peer(steps);
    transferPort = peer.port();
    QString labelDuring;
    int maximumDuring = 0;
    // Runs inside ReceiveFile, which must keep handling events while it waits. Label and maximum
    // are read before the click, since Cancel replaces the label with "Cancel Pending...".
    QTimer::singleShot(300, w, [&] {
        labelDuring = w->lblTransfer->text();
        maximumDuring = w->pbTransfer->maximum();
        QTest::mouseClick(w->cCancel, Qt::LeftButton);
    });
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_EQ(link.ReceiveFile(server, out), DownloadResult::Cancelled);
    EXPECT_EQ(labelDuring, QStringLiteral("Transferring log from server..."));
    EXPECT_EQ(maximumDuring, 50000);
    EXPECT_GT(w->pbTransfer->value(), 0);
    EXPECT_LT(out.data().size(), 50000);
    // A cancel also has to drop the connection, not just stop writing.
    EXPECT_EQ(link.transferSocket()->state(), QAbstractSocket::UnconnectedState);
}

TEST_F(TransferWindowTest, PlacementIsKeptBetweenOpenings)
{
    FrmTransfer* w = open(QStringLiteral("Export Manifest"));
    ASSERT_NE(w, nullptr);
    w->move(w->pos() + QPoint(40, 30));
    // Read back instead of computed, as the window system may adjust a requested position.
    const QPoint moved = w->pos();
    // The window is destroyed before the INI entry is read, so the entry must exist by then.
    window.reset();
    EXPECT_FALSE(ini::getString(iniPath(), QStringLiteral("PANELS"), QStringLiteral("PANEL_frmTransfer")).isEmpty());
    FrmTransfer* again = open(QStringLiteral("Export Manifest"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pos(), moved);
}

} // namespace
} // namespace qv::admin::test
