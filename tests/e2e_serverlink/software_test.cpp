// Client software files of deploy\files moved to and from the stand-in server: whole files of
// several sizes, a paced one, a stalled server, announced and rejected CRCs, old builds and
// names that must not travel.

#include "simprocess.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/software.h"
#include "common/wire/crc32.h"
#include "platform/ui/prompt.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// Fixture for file transfers against a real child process: each test starts its SimProcess,
// registers it with addServer and passes the resulting server and the link to the functions under
// test.
class Software : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApp();
        resetGlobals();
        resetLinkState();
        ASSERT_TRUE(local.isValid());
        transTimeout = QStringLiteral("2");
        serverList = std::make_unique<colServers>();
        link = std::make_unique<ServerLink>();
        link->timings.ordinaryWaitMs = 400;
    }
    void TearDown() override
    {
        // The link goes first, while the server list and the current server still exist.
        link.reset();
        currentServer.reset();
        serverList.reset();
        resetLinkState();
    }
    // Replaces the whole list with this one server and makes it current, under a key built from
    // the same address and port. A pointer from an earlier call stays valid while its holder keeps
    // it.
    std::shared_ptr<clsServer> addServer(quint16 port, int build = 210)
    {
        serverList->Clear();
        auto s = serverList->Add(QStringLiteral("Sim"), QStringLiteral("127.0.0.1"), QString::number(port), qint16(build),
                                 {}, {}, {}, {}, {}, 0, false, {}, {}, {}, 0, false, false,
                                 serverKey(QStringLiteral("127.0.0.1"), QString::number(port)));
        currentServer = s;
        return s;
    }
    QString localPath(const char* name) const { return local.filePath(QString::fromLatin1(name)); }
    // Within a block of 1024 bytes the values repeat every 256 bytes, but each block is shifted by
    // one: byte 0 is 0 and byte 1024 is 1. A lost, doubled or swapped block therefore changes the
    // content, which a plain repeating pattern could hide.
    static QByteArray pattern(qint64 size)
    {
        QByteArray b;
        b.reserve(size);
        for (qint64 i = 0; i < size; ++i)
            b.append(char((i * 31 + i / 1024) % 256));
        return b;
    }
    static QString deployName(const char* name) { return QStringLiteral("deploy\\files\\") + QLatin1String(name); }
    // All boxes shown so far as text, for the message of a failing check.
    QStringList titles() const
    {
        QStringList t;
        for (const auto& c : prompts.p.calls)
            t << c.title + QStringLiteral(": ") + c.text;
        return t;
    }

    QTemporaryDir local;
    std::unique_ptr<ServerLink> link;
    qv::ui::ScopedScriptedPrompter prompts;
};

TEST_F(Software, DownloadsArriveWhole)
{
    struct Case {
        const char* name;
        qint64 size;
        QStringList args;
        qint64 atLeastMs;
    };
    // 1048576 bytes at 200000 a second take about 5.2 seconds, just above the lower bound of 5000
    // ms. The small files cover a transfer without any data and one of a single byte.
    const QList<Case> cases = {
        {"empty.cfg", 0, {}, 0},
        {"one.cfg", 1, {}, 0},
        // Paced to take over five seconds: the wait lasts as long as data keeps coming.
        {"big.bin", 1024 * 1024, {QStringLiteral("--xfer-rate"), QStringLiteral("200000")}, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pacing is a start option of the server, so each case needs a process of its own.
        SimProcess sim(c.args);
        ASSERT_TRUE(sim.ok());
        // writeFile opens the file but creates no folders, so the path must exist first.
        QDir(sim.dataDir()).mkpath(QStringLiteral("deploy/files"));
        const QByteArray data = pattern(c.size);
        sim.writeFile(QStringLiteral("deploy/files/") + QLatin1String(c.name), data);
        auto server = addServer(sim.port());
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(Software_Product_Download(*link, *server, localPath(c.name), deployName(c.name)))
            << titles().join('\n').toStdString();
        // Guards the test itself: if the pacing did not work, the long wait would not have been
        // tried.
        EXPECT_GE(clock.elapsed(), c.atLeastMs);
        QFile f(localPath(c.name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), data);
        EXPECT_FALSE(commsBusy);
        const auto udp = sim.journal(QStringLiteral("UDP"));
        ASSERT_FALSE(udp.isEmpty());
        EXPECT_TRUE(udp.last().value(3).startsWith(QStringLiteral("A8~11~00000~MG~")));
        // The journal writes a backslash as \x5c; the server-side name keeps it on the wire.
        EXPECT_TRUE(udp.last().value(3).endsWith(QStringLiteral("~00000000~%1~deploy\\x5cfiles\\x5c%2~")
                                                     .arg(deployName(c.name).size(), 3, 10, QLatin1Char('0'))
                                                     .arg(QLatin1String(c.name))))
            << udp.last().value(3).toStdString();
    }
}

// Both failures must end the same way: one box, no local file and the busy flag released. In the
// first, 5000 of 20000 bytes arrive and then nothing more; in the second the file arrives whole
// but does not match the announced CRC.
TEST_F(Software, DownloadFailures)
{
    struct Case {
        const char* what;
        QStringList args;
        const char* text;
    };
    const QList<Case> cases = {
        {"stalled server", {QStringLiteral("--stall-after"), QStringLiteral("5000")}, "Transfer ended with error: "},
        {"wrong CRC announced", {QStringLiteral("--bad-file-crc")}, "Export file CRC mismatch. Export file is not valid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.p.calls.clear();
        SimProcess sim(c.args);
        ASSERT_TRUE(sim.ok());
        QDir(sim.dataDir()).mkpath(QStringLiteral("deploy/files"));
        sim.writeFile(QStringLiteral("deploy/files/f.bin"), c.args.first() == QLatin1String("--bad-file-crc")
                                                                ? QByteArray("123456789")
                                                                : pattern(20000));
        auto server = addServer(sim.port());
        EXPECT_FALSE(Software_Product_Download(*link, *server, localPath("f.bin"), deployName("f.bin")));
        ASSERT_EQ(prompts.p.calls.size(), 1) << titles().join('\n').toStdString();
        EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("Export Manifest"));
        // Compares just the beginning, since more text may follow it.
        EXPECT_TRUE(prompts.p.calls[0].text.startsWith(QString::fromLatin1(c.text))) << prompts.p.calls[0].text.toStdString();
        EXPECT_FALSE(QFile::exists(localPath("f.bin")));
        EXPECT_FALSE(commsBusy);
    }
    // "123456789" is the classic check value.
    EXPECT_EQ(qv::wire::clsCRC32::compute(QByteArrayView("123456789")), 0xCBF43926u);
}

TEST_F(Software, UploadsAreStoredOnlyWithTheirCrc)
{
    const QByteArray data = pattern(300000);
    {
        // The inner block closes the file, so all data is on disk before the upload reads it.
        QFile f(localPath("FILE-a.bin"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    {
        QFile f(localPath("FILE-empty.bin"));
        // Opening for writing is enough to create the empty file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    SimProcess sim;
    ASSERT_TRUE(sim.ok());
    auto server = addServer(sim.port());
    ASSERT_TRUE(Software_Product_Upload(*link, *server, localPath("FILE-a.bin"), deployName("a.bin"),
                                        QStringLiteral("Import Configuration")))
        << titles().join('\n').toStdString();
    EXPECT_EQ(sim.readStored(QStringLiteral("deploy/files/a.bin")), data);
    // The CRC travels as eight upper-case hex digits with leading zeros, so 0x1A would be
    // "0000001A".
    const QString crc = QStringLiteral("%1").arg(qv::wire::clsCRC32::compute(data), 8, 16, QLatin1Char('0')).toUpper();
    EXPECT_TRUE(sim.journal(QStringLiteral("UDP")).last().value(3).contains(QStringLiteral("~MP~")));
    EXPECT_TRUE(sim.journal(QStringLiteral("UDP")).last().value(3).contains(QLatin1Char('~') + crc + QLatin1Char('~')));
    // An empty file still goes through the verification.
    ASSERT_TRUE(Software_Product_Upload(*link, *server, localPath("FILE-empty.bin"), deployName("empty.bin"),
                                        QStringLiteral("Import Configuration")));
    EXPECT_TRUE(QFile::exists(sim.dataPath(QStringLiteral("deploy/files/empty.bin"))));
    EXPECT_FALSE(commsBusy);

    // Build 132 sends no CRC.
    auto old = addServer(sim.port(), 132);
    ASSERT_TRUE(Software_Product_Upload(*link, *old, localPath("FILE-a.bin"), deployName("old.bin"),
                                        QStringLiteral("Import Configuration")));
    // The field stays in the request and is filled with zeros, so the fields behind it keep their
    // places.
    EXPECT_TRUE(sim.journal(QStringLiteral("UDP")).last().value(3).contains(QStringLiteral("~00000000~")));

    // This second server has its own data folder. The a.bin stored by the first one therefore
    // cannot disturb the check that nothing was stored here.
    SimProcess rejecting({QStringLiteral("--reject-crc")});
    ASSERT_TRUE(rejecting.ok());
    auto refusing = addServer(rejecting.port());
    prompts.p.calls.clear();
    EXPECT_FALSE(Software_Product_Upload(*link, *refusing, localPath("FILE-a.bin"), deployName("a.bin"),
                                         QStringLiteral("Import Configuration")));
    EXPECT_TRUE(packageCrcError);
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_TRUE(prompts.p.calls[0].text.startsWith(QStringLiteral("Transfer ended with a CRC32 Error.")));
    // The server is another process and may write its journal after the client call has returned,
    // so the entry is waited for.
    const auto tcp = rejecting.waitJournal(QStringLiteral("TCP"), 1);
    ASSERT_EQ(tcp.size(), 1);
    EXPECT_TRUE(tcp[0].contains(QStringLiteral("crc-error"))) << tcp[0].join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(rejecting.dataPath(QStringLiteral("deploy/files/a.bin"))));
    EXPECT_FALSE(commsBusy);
}

TEST_F(Software, NamesThatMustNotTravel)
{
    for (const char* bad : {"../x", "a/b", "", ".", "..", "a\\b"})
        EXPECT_FALSE(ProductFile_NameProblem(QString::fromLatin1(bad)).isEmpty()) << bad;
    // The limit follows from the three-digit length field: the 13 characters of "deploy\files\"
    // and a name of 986 make 999, the largest number that fits, and 987 would make 1000.
    EXPECT_FALSE(ProductFile_NameProblem(QString(987, QLatin1Char('n'))).isEmpty());
    EXPECT_TRUE(ProductFile_NameProblem(QString(986, QLatin1Char('n'))).isEmpty());
    EXPECT_TRUE(ProductFile_NameProblem(QStringLiteral("scanner.cfg")).isEmpty());

    // The server refuses any other folder with port 00000.
    SimProcess sim;
    ASSERT_TRUE(sim.ok());
    auto server = addServer(sim.port());
    EXPECT_FALSE(Software_Product_Download(*link, *server, localPath("x"), QStringLiteral("deploy\\other\\x")));
    EXPECT_EQ(prompts.p.calls.last().text, QStringLiteral("Transfer Port is not available"));
    EXPECT_FALSE(commsBusy);
}

} // namespace
