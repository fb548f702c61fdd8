// Files sent to and fetched from the device behind a live session through the stand-in server:
// the request field by field for several builds, the three connections of a send, the two
// length reports of a fetch, and every way a transfer can fail or be cancelled.

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/deployment/reliable.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/transfer.h"
#include "common/wire/crc32.h"
#include "common/wire/requests.h"
#include "platform/ui/prompt.h"
#include "tests/support/application.h"
#include "tests/support/simserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// SetUp calls this before it builds the ServerLink, so a Qt application object already exists when
// the link starts to work.
QCoreApplication& app()
{
    return qv::test::application<QCoreApplication>("e2e_deployment_test");
}

const QByteArray kSessions = "<sessions>\n"
                             "  <session sessionID=\"00007\" deviceName=\"DOCK-7\" IPAddress=\"10.1.1.7\" "
                             "deviceType=\"CK3X\" clientStatus=\"Awake\" macAddress=\"0017A4000007\"/>\n"
                             "</sessions>\n";

// Test bytes that depend only on the position, so a sent or fetched file can be compared with a
// second call or a kept copy.
QByteArray pattern(qint64 size)
{
    QByteArray b;
    b.reserve(size);
    // Without i / 999 the bytes would repeat after 256, and blocks of 2048 would be identical, so
    // a lost or swapped block could pass unseen. With it, byte 0 is 0 and byte 2048 is (2048 * 37
    // + 2) % 256 = 2.
    for (qint64 i = 0; i < size; ++i)
        b.append(char((i * 37 + i / 999) % 256));
    return b;
}

// The transfer window as a requester sees it: records the labels and presses Cancel once the
// label named is shown and at least `after` bytes of progress were reported.
class Window : public TransferWindow {
public:
    // Compared with the whole label text; empty means that this window never cancels.
    QString cancelAt;
    // Lowest progress value that triggers the cancel. At 0 the first report under the chosen label
    // is enough.
    qint64 after = 0;
    // Labels in the order they were set, which lets a test check the sequence of phases and not
    // just the last one.
    QStringList labels;
    QString cap;
    // Stays set once raised, until clearCancelTransfer() is called or the window is replaced by a
    // fresh one.
    bool cancel = false;
    qint64 value = 0;
    QString caption() const override { return cap; }
    QString label() const override { return labels.isEmpty() ? QString() : labels.last(); }
    void setLabel(const QString& text) override { labels << text; }
    // The label must be set before the progress of its phase is reported, since the latest label
    // decides. With cancelAt matching and after = 4096, a report of 2048 leaves cancel alone and
    // one of 4096 raises it. The maximum is ignored.
    void setProgress(qint64 v, qint64) override
    {
        value = v;
        if (!cancelAt.isEmpty() && label() == cancelAt && v >= after)
            cancel = true;
    }
    bool cancelTransfer() const override { return cancel; }
    void clearCancelTransfer() override { cancel = false; }
};

// Passes each call on to a Window it doesn't own. The transfer can thus own and destroy its window
// object, while the labels and the cancel state stay in the fixture, where the test reads them
// afterwards.
class Proxy : public TransferWindow {
public:
    explicit Proxy(Window& w) : w_(w) {}
    QString caption() const override { return w_.caption(); }
    QString label() const override { return w_.label(); }
    void setLabel(const QString& t) override { w_.setLabel(t); }
    void setProgress(qint64 v, qint64 m) override { w_.setProgress(v, m); }
    bool cancelTransfer() const override { return w_.cancelTransfer(); }
    void clearCancelTransfer() override { w_.clearCancelTransfer(); }

private:
    // Refers to the fixture's member, which must outlive the proxy. Assigning a fresh Window to
    // that member keeps this reference valid, because the object stays where it is.
    Window& w_;
};

class Transfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        resetGlobals();
        resetLinkState();
        ASSERT_TRUE(local.isValid());
        // Assigned after resetGlobals(), which would otherwise come later and could undo it. The
        // timeout cases expect this same number in their text: "No word from the server for 2
        // seconds."
        transTimeout = QStringLiteral("2");
        serverList = std::make_unique<colServers>();
        link = std::make_unique<ServerLink>();
        // A separate limit from transTimeout: this one is a number in milliseconds, the other a
        // text in seconds.
        link->timings.ordinaryWaitMs = 300;
        // Run when a transfer wants its window. It captures the fixture, so the link must not
        // outlive the test object; TearDown destroys the link explicitly.
        link->setTransferWindowOpener([this](const QString& caption) -> std::unique_ptr<TransferWindow> {
            window.cap = caption;
            auto p = std::make_unique<Proxy>(window);
            // The link gets a plain pointer to the Proxy. Moving the unique_ptr into Closing on
            // the next line moves only the ownership, not the object, so the pointer stays good
            // until Closing is destroyed.
            link->setTransferWindow(p.get());
            return std::unique_ptr<TransferWindow>(new Closing(std::move(p), *link));
        });
    }
    // The link goes first, while the server it worked with and the server list still exist; the
    // link state is reset once nothing uses it.
    void TearDown() override
    {
        link.reset();
        currentServer.reset();
        serverList.reset();
        resetLinkState();
    }
    // Registered with the link while open, as frmTransfer is.
    class Closing : public TransferWindow {
    public:
        // Takes over the inner window. The link is only referred to, so it has to be alive when
        // this object is destroyed.
        Closing(std::unique_ptr<TransferWindow> inner, ServerLink& link) : inner_(std::move(inner)), link_(link) {}
        // The destructor body runs before the members are destroyed, so the link drops its pointer
        // while the Proxy still exists and is never left with a dangling one.
        ~Closing() override { link_.setTransferWindow(nullptr); }
        QString caption() const override { return inner_->caption(); }
        QString label() const override { return inner_->label(); }
        void setLabel(const QString& t) override { inner_->setLabel(t); }
        void setProgress(qint64 v, qint64 m) override { inner_->setProgress(v, m); }
        bool cancelTransfer() const override { return inner_->cancelTransfer(); }
        void clearCancelTransfer() override { inner_->clearCancelTransfer(); }

    private:
        std::unique_ptr<TransferWindow> inner_;
        ServerLink& link_;
    };

    // The returned pointer owns the server, so in the loops each round gets a new one and the old
    // one ends with its round. Start-up isn't checked here: callers assert ok() before they use
    // the port.
    std::unique_ptr<qv::test::SimServer> startSim(int build, QStringList args = {})
    {
        auto sim = std::make_unique<qv::test::SimServer>();
        // The session list is put in place before start(), so the server has it from its first
        // request on.
        sim->writeFile(QStringLiteral("sessions.xml"), kSessions);
        args << QStringLiteral("--build") << QString::number(build);
        sim->start(args);
        return sim;
    }
    // The build given here must be the one given to startSim(), or client and server would
    // disagree on whether the request carries a CRC field.
    std::shared_ptr<clsServer> addServer(quint16 port, int build)
    {
        // Emptied first, so that the loops, which add a server per round on a new port, keep just
        // one entry in the list.
        serverList->Clear();
        auto s = serverList->Add(QStringLiteral("Sim"), QStringLiteral("127.0.0.1"), QString::number(port), qint16(build),
                                 {}, {}, {}, {}, {}, 0, false, {}, {}, {}, 0, false, false,
                                 serverKey(QStringLiteral("127.0.0.1"), QString::number(port)));
        currentServer = s;
        return s;
    }
    // Replaces a file of the same name, as WriteOnly truncates. The QFile closes when the function
    // returns, so the bytes are written out before the caller hands the path to a transfer.
    QString writeLocal(const char* name, const QByteArray& bytes)
    {
        const QString path = local.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A file that can't be opened gives the marker "<missing>", so a comparison can tell it from a
    // file that is there but empty.
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The prompts so far as "title: text", used only to explain a failed expectation.
    QStringList messages() const
    {
        QStringList t;
        for (const auto& c : prompts.p.calls)
            t << c.title + QStringLiteral(": ") + c.text;
        return t;
    }
    // The UDP journal line of the last request 11.
    static QString lastRequest(const qv::test::SimServer& sim)
    {
        // Stays empty when no such line is found; splitting it then gives a single field, which
        // the field count check in the send test catches.
        QString r;
        // Later matches overwrite earlier ones, so after a send and a fetch on the same server
        // this yields the fetch. The datagram is the fourth field of a journal line; value() gives
        // an empty text for shorter lines.
        for (const QStringList& l : sim.journal(QStringLiteral("UDP")))
            if (l.value(3).startsWith(QStringLiteral("A8~11~")))
                r = l.value(3);
        return r;
    }
    // Counts the device journal lines whose third field is CANCEL; each comparison adds 0 or 1.
    static int cancels(const qv::test::SimServer& sim)
    {
        int n = 0;
        for (const QStringList& l : sim.journal(QStringLiteral("DEVICE")))
            n += l.value(2) == QLatin1String("CANCEL");
        return n;
    }

    // Declared first and so destroyed last, after the link and the window.
    QTemporaryDir local;
    std::unique_ptr<ServerLink> link;
    // Tests assign a new Window between transfers to drop the labels and a raised cancel flag.
    Window window;
    // Collects calls for the whole test, so the loops clear the list before each round that counts
    // them.
    qv::ui::ScopedScriptedPrompter prompts;
};

// The request of both directions field by field: the session as five digits, the address and
// port, the CRC field only from build 133, the trimmed name after its 3-digit length.
TEST_F(Transfer, SendsAndFetchesBackByteIdenticalOnEveryBuild)
{
    // 132 and 133 lie on the two sides of the CRC gate; the later builds must behave like 133.
    for (int build : {132, 133, 138, 139, 141}) {
        SCOPED_TRACE(build);
        prompts.p.calls.clear();
        auto sim = startSim(build);
        ASSERT_TRUE(sim->ok());
        auto server = addServer(sim->port(), build);
        // The size differs by build, 10132 bytes for 132 and 10133 for 133, so the content of one
        // round can't pass for that of another.
        const QByteArray data = pattern(10000 + build);
        const QString path = writeLocal("quorvant.ini", data);
        window = Window();
        // The short session "7" and the blanks around the name are deliberate: the request checked
        // below must show "00007" and the trimmed name.
        EXPECT_EQ(Reliable_SendFileTo(*link, *server, QStringLiteral("7"), path, QStringLiteral("  quorvant.ini ")),
                  ReliableEnd::Complete)
            << messages().join('\n').toStdString();
        EXPECT_FALSE(commsBusy);
        EXPECT_EQ(sim->readStored(QStringLiteral("devices/00007/quorvant.ini")), data);
        const QStringList expectedLabels = build > 132
            ? QStringList{"Sending file to server...", "Verifying file CRC...", "Sending file to device..."}
            : QStringList{"Sending file to server...", "Sending file to device..."};
        EXPECT_EQ(window.labels, expectedLabels);
        const QString crc = qv::wire::hex8(qv::wire::clsCRC32::compute(data));
        QString sent = lastRequest(*sim);
        QStringList f = sent.split(QLatin1Char('~'));
        // Nine is the count for build 132: A8, 11, session, direction, address, port, name length,
        // name and a last piece after it. From 133 the CRC makes it ten. The assertion guards the
        // indexing that follows.
        ASSERT_GE(f.size(), 9) << sent.toStdString();
        EXPECT_EQ(f.mid(0, 4), (QStringList{"A8", "11", "00007", "DP"}));
        EXPECT_EQ(f[4].size(), 15);
        EXPECT_EQ(f[4].trimmed(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(f[5].size(), 5);
        // Index of the name length. The CRC at index 6 pushes it from 6 to 7, and the name always
        // follows directly.
        const int at = build >= 133 ? 7 : 6;
        if (build >= 133)
            EXPECT_EQ(f[6], crc);
        // "quorvant.ini" has 8 + 4 = 12 characters, counted without the blanks the caller passed.
        EXPECT_EQ(f[at], QStringLiteral("012"));
        EXPECT_EQ(f[at + 1], QStringLiteral("quorvant.ini"));
        EXPECT_EQ(f.size(), at + 3);

        // Fetched back over an older copy, which only a whole file replaces.
        const QString back = writeLocal("back.ini", "old copy");
        // The send left its labels in the window; a fresh one lets the list below hold the fetch
        // alone.
        window = Window();
        // The session is given in its five-digit form this time and must lead to the same field as
        // the "7" of the send.
        EXPECT_EQ(Reliable_ReceiveFileFrom(*link, *server, QStringLiteral("00007"), back, QStringLiteral("quorvant.ini")),
                  ReliableEnd::Complete)
            << messages().join('\n').toStdString();
        EXPECT_EQ(readAll(back), data);
        // The temporary file beside the target must be gone once the whole file has taken its
        // place.
        EXPECT_FALSE(QFile::exists(back + QStringLiteral(".tmp")));
        EXPECT_EQ(window.labels, (QStringList{"Requesting file from Session 00007...", "Server is acquiring file from device...",
                                              "Administrator is acquiring file from server..."}));
        sent = lastRequest(*sim);
        f = sent.split(QLatin1Char('~'));
        EXPECT_EQ(f.mid(0, 4), (QStringList{"A8", "11", "00007", "DG"}));
        // The requester has no file to compute a CRC from yet, but the field is still there, as
        // zeros, so the later fields keep their positions.
        if (build >= 133)
            EXPECT_EQ(f[6], QStringLiteral("00000000"));
        // Uses value() because the field count isn't asserted again here: a short request fails
        // the comparison instead of reading past the list.
        EXPECT_EQ(f.value(at + 1), QStringLiteral("quorvant.ini"));
        EXPECT_FALSE(commsBusy);
        EXPECT_TRUE(prompts.p.calls.isEmpty()) << messages().join('\n').toStdString();
    }
}

// With no bytes there is no chunk to carry the transfer, yet the send must still complete and
// leave an empty file on the device.
TEST_F(Transfer, EmptyFileSendsNoChunkAndTheCrcOfNothing)
{
    auto sim = startSim(210);
    ASSERT_TRUE(sim->ok());
    auto server = addServer(sim->port(), 210);
    const QString path = writeLocal("empty.txt", {});
    // Older content on the device, so that an empty file at the end can only come from this send.
    sim->writeFile(QStringLiteral("devices/00007/empty.txt"), "to be replaced");
    EXPECT_EQ(Reliable_SendFileTo(*link, *server, QStringLiteral("7"), path, QStringLiteral("empty.txt")),
              ReliableEnd::Complete);
    // The CRC-32 of no bytes is 0, written as eight digits. Index 6 is the CRC field because build
    // 210 is past the gate.
    EXPECT_EQ(lastRequest(*sim).split(QLatin1Char('~')).value(6), QStringLiteral("00000000"));
    // Waits for the connection's journal line instead of reading at once; the assertion after it
    // keeps last() off an empty list.
    const auto tcp = sim->waitJournal(QStringLiteral("TCP"), 1);
    ASSERT_FALSE(tcp.isEmpty());
    EXPECT_EQ(tcp.last().value(2), QStringLiteral("stored"));
    EXPECT_EQ(tcp.last().value(4), QStringLiteral("bytes=0"));
    EXPECT_EQ(sim->readFile(QStringLiteral("devices/00007/empty.txt")), QByteArray());
}

// Every way a send ends short of completion: its message, nothing stored on the device, no
// "CANCEL" unless the user cancelled in the device phase, and commsBusy clear.
TEST_F(Transfer, FailedSendsEndWithTheirMessage)
{
    struct Case {
        const char* what;
        int build;
        QStringList args;
        const char* session;
        ReliableEnd end;
        const char* message;   // start of the one box shown; "" for none
    };
    // Each row runs against build 210, so the CRC connection is part of the send. The server
    // option picks the phase that fails, except in the first row, where the session itself is
    // unknown.
    const QList<Case> cases = {
        {"unknown session", 210, {}, "99", ReliableEnd::NoSession, "Device session is no longer available"},
        {"CRC refused", 210, {"--reject-crc"}, "7", ReliableEnd::CrcError,
         "Transfer ended with a CRC32 Error.\r\n\r\nProbable corruption of file during transfer to server."},
        {"device error", 210, {"--device-error", "Device storage is full"}, "7", ReliableEnd::DeviceFailed,
         "Transfer ended with error: \r\n\r\nDevice storage is full"},
        {"closed before completion", 210, {"--close-early"}, "7", ReliableEnd::Closed,
         "Transfer ended with error: \r\n\r\nThe server closed the connection before the transfer completed."},
        {"device phase stalls", 210, {"--stall-after", "4096"}, "7", ReliableEnd::TimedOut,
         "Transfer ended with error: \r\n\r\nNo word from the server for 2 seconds."},
        {"silent server", 210, {"--silent"}, "7", ReliableEnd::NoReply, "This server is not responding:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.p.calls.clear();
        auto sim = startSim(c.build, c.args);
        ASSERT_TRUE(sim->ok());
        auto server = addServer(sim->port(), c.build);
        // 9000 bytes is more than the 4096 of the stalling case, so that transfer stops midway and
        // not at its end.
        const QString path = writeLocal("f.bin", pattern(9000));
        window = Window();
        EXPECT_EQ(Reliable_SendFileTo(*link, *server, QString::fromLatin1(c.session), path, QStringLiteral("f.bin")),
                  c.end);
        EXPECT_FALSE(commsBusy);
        // Exactly one box: a second message for the same failure would be an error too. It is an
        // assertion because the next line indexes the first call.
        ASSERT_EQ(prompts.p.calls.size(), 1) << messages().join('\n').toStdString();
        // Compares only the start, as the message for the silent server goes on after the colon.
        EXPECT_TRUE(prompts.p.calls[0].text.startsWith(QString::fromLatin1(c.message)))
            << prompts.p.calls[0].text.toStdString();
        // Checks the device folder itself, so a partly sent file left there fails the case
        // whatever result was returned.
        EXPECT_FALSE(QFile::exists(sim->dataPath(QStringLiteral("devices/00007/f.bin"))));
        EXPECT_EQ(cancels(*sim), 0);
    }
}

// The build gate of the CRC check: a server of build 132 gets no CRC connection, so a server
// that would refuse every CRC stores the file.
TEST_F(Transfer, NoCrcCheckAtBuild132)
{
    auto sim = startSim(132, {QStringLiteral("--reject-crc")});
    ASSERT_TRUE(sim->ok());
    auto server = addServer(sim->port(), 132);
    const QByteArray data = pattern(5000);
    EXPECT_EQ(Reliable_SendFileTo(*link, *server, QStringLiteral("7"), writeLocal("f.bin", data), QStringLiteral("f.bin")),
              ReliableEnd::Complete);
    EXPECT_EQ(sim->readStored(QStringLiteral("devices/00007/f.bin")), data);
}

TEST_F(Transfer, CancelEndsTheSendInEachPhase)
{
    // cancelsSent is 0 for a cancel in the server phase, as the device has no part in the transfer
    // yet, and 1 in the device phase.
    struct Case {
        const char* phase;
        QStringList args;
        qint64 after;
        ReliableEnd end;
        int cancelsSent;
    };
    const QList<Case> cases = {
        {"Sending file to server...", {}, 4096, ReliableEnd::Cancelled, 0},
        {"Sending file to device...", {"--xfer-rate", "40000"}, 4096, ReliableEnd::DeviceCancelled, 1},
        // A device phase that went silent: the one "CANCEL" ends it.
        {"Sending file to device...", {"--stall-after", "4096"}, 4096, ReliableEnd::DeviceCancelled, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        prompts.p.calls.clear();
        auto sim = startSim(210, c.args);
        ASSERT_TRUE(sim->ok());
        auto server = addServer(sim->port(), 210);
        // 60000 bytes is far above the 4096 at which Cancel is pressed, so much of the file is
        // still to go at that moment.
        const QString path = writeLocal("big.bin", pattern(60000));
        // The fresh window comes first and is armed afterwards; the other way round the assignment
        // would wipe cancelAt and after.
        window = Window();
        window.cancelAt = QString::fromLatin1(c.phase);
        window.after = c.after;
        EXPECT_EQ(Reliable_SendFileTo(*link, *server, QStringLiteral("7"), path, QStringLiteral("big.bin")), c.end);
        EXPECT_FALSE(commsBusy);
        // No completion is ever claimed, and no message follows a cancel.
        EXPECT_TRUE(prompts.p.calls.isEmpty()) << messages().join('\n').toStdString();
        // Waits for the server to log the connection before the cancels are counted, so a "CANCEL"
        // still on its way isn't missed.
        sim->waitJournal(QStringLiteral("TCP"), 1);
        EXPECT_EQ(cancels(*sim), c.cancelsSent);
        EXPECT_FALSE(QFile::exists(sim->dataPath(QStringLiteral("devices/00007/big.bin"))));
    }
}

// A fetch takes the file only with "XFER COMPLETE:", the whole announced length and the CRC the
// server announced; otherwise the local copy stays as it was.
TEST_F(Transfer, FailedFetchesKeepTheLocalCopy)
{
    // Carries a whole Window, so one row can bring an armed one; an empty {} leaves cancelAt blank
    // and never cancels.
    struct Case {
        const char* what;
        QStringList args;
        const char* remote;
        Window window;
        ReliableEnd end;
        const char* message;
    };
    // With after = 1 a first report of 0 bytes doesn't count: the cancel falls once part of the
    // file has arrived, which is when a partial copy could do harm.
    Window cancelling;
    cancelling.cancelAt = QStringLiteral("Administrator is acquiring file from server...");
    cancelling.after = 1;
    const QList<Case> cases = {
        {"missing on the device", {}, "none.ini", {}, ReliableEnd::DeviceFailed,
         "Transfer ended with error: \r\n\r\nFile does not exist."},
        {"closed before completion", {"--close-early"}, "f.ini", {}, ReliableEnd::Closed,
         "Transfer ended with error: \r\n\r\nThe server closed the connection before the transfer completed."},
        {"wrong CRC", {"--bad-file-crc"}, "f.ini", {}, ReliableEnd::BadCrc,
         "Transfer ended with error: \r\n\r\nThe file received does not match the CRC-32 the server announced."},
        {"cut short", {"--stall-after", "3000"}, "f.ini", {}, ReliableEnd::TimedOut,
         "Transfer ended with error: \r\n\r\nNo word from the server for 2 seconds."},
        {"cancelled", {"--xfer-rate", "20000"}, "f.ini", cancelling, ReliableEnd::Cancelled, "Transfer cancelled"},
        {"unknown session", {}, "f.ini", {}, ReliableEnd::NoSession, "Device session is no longer available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.p.calls.clear();
        auto sim = startSim(210, c.args);
        ASSERT_TRUE(sim->ok());
        // Longer than the 3000 bytes after which the "cut short" server stalls. Only f.ini is
        // written, so the request for none.ini finds nothing.
        sim->writeFile(QStringLiteral("devices/00007/f.ini"), pattern(20000));
        auto server = addServer(sim->port(), 210);
        const QString path = writeLocal("kept.ini", "the good local copy");
        window = c.window;
        // The table has no session column; the expected end decides it. "8" isn't in the session
        // list, "7" is.
        const QString session = c.end == ReliableEnd::NoSession ? QStringLiteral("8") : QStringLiteral("7");
        EXPECT_EQ(Reliable_ReceiveFileFrom(*link, *server, session, path, QString::fromLatin1(c.remote)), c.end);
        EXPECT_FALSE(commsBusy);
        // The main rule of this test: whatever arrived before the failure, the old local bytes are
        // still there.
        EXPECT_EQ(readAll(path), QByteArray("the good local copy"));
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));
        ASSERT_EQ(prompts.p.calls.size(), 1) << messages().join('\n').toStdString();
        // Compared in full, unlike the send cases. A cancelled fetch does show a box, "Transfer
        // cancelled", where a cancelled send shows none.
        EXPECT_EQ(prompts.p.calls[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("Receive File from Device"));
    }
}

TEST_F(Transfer, FetchWithoutAnnouncedLength)
{
    // Without an announced length the fetch can't show a size for the device phase, but must still
    // deliver the whole file and say so in its label.
    auto sim = startSim(210, {QStringLiteral("--no-length")});
    ASSERT_TRUE(sim->ok());
    const QByteArray data = pattern(30000);
    sim->writeFile(QStringLiteral("devices/00007/f.ini"), data);
    auto server = addServer(sim->port(), 210);
    const QString path = local.filePath(QStringLiteral("f.ini"));
    EXPECT_EQ(Reliable_ReceiveFileFrom(*link, *server, QStringLiteral("7"), path, QStringLiteral("f.ini")),
              ReliableEnd::Complete)
        << messages().join('\n').toStdString();
    EXPECT_EQ(readAll(path), data);
    EXPECT_TRUE(window.labels.contains(QStringLiteral("Server is acquiring file from device (unknown size)...")));
}

// Needs neither link nor server: the name check works on the two texts and the local file system
// alone.
TEST(ReliableNames, DialogChecksInOrder)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("a.ini"));
    // Opening for writing and closing again is enough to create the file; its content doesn't
    // matter to the check.
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    struct Case {
        bool send;
        QString local;
        QString remote;
        const char* title;   // "" passes
        bool onLocal;
    };
    // Where both names are blank the reported one shows the order: a send looks at the local name
    // first, a fetch at the remote one. A send needs an existing file, while a fetch needs only
    // the folder, so "new.ini" passes though it doesn't exist.
    const QList<Case> cases = {
        {true, "  ", "", "Local File Name Required", true},
        {true, dir.filePath("missing.ini"), "x", "File Not Found", true},
        {true, dir.path(), "x", "File Not Found", true},   // a folder is no file
        {true, existing, "  ", "Remote File Name Required", false},
        {true, existing, "a.ini", "", true},
        {false, "", " ", "Remote File Name Required", false},
        {false, " ", "a.ini", "Local File Name Required", true},
        {false, dir.filePath("nofolder/a.ini"), "a.ini", "Invalid Path to Local File Name", true},
        {false, dir.filePath("new.ini"), "a.ini", "", true},
        {false, "new.ini", "a.ini", "", true},   // no folder part: the working folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.local + "|" + c.remote).toStdString());
        const auto fault = Reliable_CheckNames(c.send, c.local, c.remote);
        // An empty title means that the names are accepted; continue skips the checks below, which
        // need a fault to look into.
        if (!*c.title) {
            EXPECT_FALSE(fault.has_value());
            continue;
        }
        // Asserted, because reading through an empty optional is undefined.
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(fault->title, QString::fromLatin1(c.title));
        // Tells which of the two names is at fault, the local or the remote one.
        EXPECT_EQ(fault->local, c.onLocal);
    }
}

} // namespace
