// Configuration files through the stand-in server: uploads in chunks, CRC of what was stored,
// names that must not leave the data folder, and the settings reload.

#include "harness.h"

#include "common/wire/crc32.h"
#include "common/wire/requests.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

QString crcRequest(const QString& name)
{
    return qv::wire::Req_FileCrc(name);
}

TEST(SimFiles, ChunkedPutIsStoredExactlyAndItsCrcMatches)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    QByteArray data(5000, '\0');
    QRandomGenerator gen(7);
    for (char& c : data)
        c = char(gen.bounded(256));   // every byte value, CR and "~" included
    QByteArray answer;
    const QByteArray reply = sim.put(QStringLiteral("hosts.xml"), data, {2048, 2048, 904}, &answer);
    ASSERT_TRUE(reply.startsWith("A9~0B~")) << reply.constData();
    EXPECT_NE(reply.mid(6, 5), "00000");
    // Every read is confirmed with the count so far.
    EXPECT_TRUE(answer.startsWith("A9~0B~DATA SENT: ")) << answer.constData();
    EXPECT_TRUE(answer.endsWith("A9~0B~DATA SENT: 5000~")) << answer.constData();

    const auto tcp = sim.waitJournal(QStringLiteral("TCP"), 1);
    ASSERT_EQ(tcp.size(), 1);
    EXPECT_EQ(tcp.first().value(2), QStringLiteral("stored"));
    EXPECT_EQ(tcp.first().value(4), QStringLiteral("bytes=5000"));
    EXPECT_EQ(sim.readFile(QStringLiteral("hosts.xml")), data);

    const quint32 crc = qv::wire::clsCRC32::compute(data);
    EXPECT_EQ(sim.request(crcRequest(QStringLiteral("hosts.xml"))), QByteArray("A9~1E~") + qv::wire::hex8(crc).toLatin1());

    // A second put replaces the file whole, and the get serves what was put.
    const QByteArray small = "<hosts/>\n";
    sim.put(QStringLiteral("hosts.xml"), small, {int(small.size())});
    ASSERT_EQ(sim.waitJournal(QStringLiteral("TCP"), 2).size(), 2);
    EXPECT_EQ(sim.readFile(QStringLiteral("hosts.xml")), small);
    const auto got = sim.exchange(qv::wire::Req_FileTransfer(QLatin1Char('G'), QStringLiteral("hosts.xml"), 210,
                                                             QStringLiteral("127.0.0.1"), 40000));
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->startsWith("A9~0B~FILE LENGTH: 9~" + small)) << got->constData();
}

TEST(SimFiles, AFileThatCannotBeWrittenIsRefusedWithAWriteError)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    ASSERT_TRUE(QDir(sim.path(QString())).mkdir(QStringLiteral("blocked.xml")));
    QByteArray answer;
    sim.put(QStringLiteral("blocked.xml"), "<x/>", {4}, &answer);
    EXPECT_TRUE(answer.startsWith("A9~0B~WRITE ERROR: ")) << answer.constData();
    EXPECT_FALSE(answer.contains("DATA SENT"));
    const auto tcp = sim.waitJournal(QStringLiteral("TCP"), 1);
    ASSERT_EQ(tcp.size(), 1);
    EXPECT_EQ(tcp.first().value(2), QStringLiteral("write-error"));
}

TEST(SimFiles, NamesOutsideTheFolderAreRefused)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    QTemporaryDir outside;
    const QString absolute = outside.filePath(QStringLiteral("victim.xml"));
    const QString names[] = {QStringLiteral("../victim.xml"), QStringLiteral("sub/victim.xml"),
                             QStringLiteral("sub\\victim.xml"), QStringLiteral(".."), absolute,
                             QStringLiteral("C:victim.xml"), QStringLiteral("   "),
                             // the server's own files are not configuration files
                             QStringLiteral("users.xml"), QStringLiteral("journal.txt")};
    int refused = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(sim.put(name, "<x/>", {4}), QByteArray("A9~0B~00000~"));
        const auto tcp = sim.waitJournal(QStringLiteral("TCP"), ++refused);
        ASSERT_EQ(tcp.size(), refused);
        EXPECT_EQ(tcp.last().value(2), QStringLiteral("refused-name"));
        EXPECT_EQ(sim.request(crcRequest(name)), QByteArray("A9~1E~00000000"));
    }
    EXPECT_FALSE(QFile::exists(absolute));
    EXPECT_FALSE(QFile::exists(sim.path(QStringLiteral("users.xml"))));
    EXPECT_FALSE(QFile::exists(QFileInfo(sim.path(QStringLiteral("victim.xml"))).dir().filePath(QStringLiteral("../victim.xml"))));
    // A fetch of such a name is answered with the open error and reads nothing.
    for (const char* name : {"../journal.txt", "journal.txt"}) {
        const auto got = sim.exchange(qv::wire::Req_FileTransfer(QLatin1Char('G'), QString::fromLatin1(name), 210,
                                                                 QStringLiteral("127.0.0.1"), 40000));
        ASSERT_TRUE(got.has_value()) << name;
        EXPECT_EQ(*got, QByteArray("A9~0B~OPEN ERROR: File does not exist.~")) << name;
    }
}

TEST(SimFiles, ReloadIsCountedAndAppliesTheUploadedSettings)
{
    const QString dir = QStringLiteral(QV_FIXTURES_DIR "/simserver/");
    Sim sim({}, {dir + QStringLiteral("users.xml"), dir + QStringLiteral("kvradmin.xml")});
    ASSERT_TRUE(sim.ok());
    const auto wrongPassword = [&] {
        const auto got = sim.exchange(logOnRequest(QStringLiteral("admin"), QStringLiteral("bad")));
        return got ? adminAnswer(*got) : QString();
    };
    EXPECT_EQ(wrongPassword(), QStringLiteral("~E~ERROR:Invalid user ID or password.~2~"));   // 3 allowed

    QByteArray settings = sim.readFile(QStringLiteral("kvradmin.xml"));
    settings.replace("max_attempts=\"3\"", "max_attempts=\"9\"");
    sim.put(QStringLiteral("kvradmin.xml"), settings, {2048, 2048});
    ASSERT_EQ(sim.waitJournal(QStringLiteral("TCP"), 1).size(), 1);
    // Uploaded but not yet re-read: the old limit still holds.
    EXPECT_EQ(wrongPassword(), QStringLiteral("~E~ERROR:Invalid user ID or password.~1~"));

    EXPECT_FALSE(sim.request(qv::wire::Req_ReloadSettings(), 300).has_value()) << "the reload has no reply";
    EXPECT_EQ(wrongPassword(), QStringLiteral("~E~ERROR:Invalid user ID or password.~6~"));
    sim.request(qv::wire::Req_ReloadSettings(), 100);
    const auto reloads = sim.waitJournal(QStringLiteral("RELOAD"), 2);
    ASSERT_EQ(reloads.size(), 2);
    EXPECT_EQ(reloads.at(0).mid(2), (QStringList{QStringLiteral("count=1"), QStringLiteral("ok")}));
    EXPECT_EQ(reloads.at(1).mid(2), (QStringList{QStringLiteral("count=2"), QStringLiteral("ok")}));
    const auto udp = sim.journal(QStringLiteral("UDP"));
    ASSERT_FALSE(udp.isEmpty());
    EXPECT_EQ(udp.last().mid(2), (QStringList{QStringLiteral("unanswered"), QStringLiteral("A8~20~")}));
}

} // namespace

TEST(SimFiles, RefusedPutsAndTheXmlCheckOfStoredFiles)
{
    Sim sim({QStringLiteral("--refuse-put"), QStringLiteral("HOSTS.XML:1"), QStringLiteral("--refuse-put"),
             QStringLiteral("keyboards.xml")});
    ASSERT_TRUE(sim.ok());
    struct Step { const char* name; QByteArray data; const char* result; const char* xml; };
    const Step steps[] = {
        {"hosts.xml", "<hosts/>", "refused-put", nullptr},   // only the first put of hosts.xml
        {"hosts.xml", "<hosts/>", "stored", "xml=ok"},
        {"hosts.xml", "<hosts><group>", "stored", "xml=parse-error"},
        {"keyboards.xml", "<keyboards/>", "refused-put", nullptr},
        {"keyboards.xml", "<keyboards/>", "refused-put", nullptr},
        {"notes.txt", "<not xml", "stored", nullptr},
    };
    int lines = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const QByteArray reply = sim.put(QString::fromLatin1(s.name), s.data, {int(s.data.size())});
        EXPECT_EQ(reply == "A9~0B~00000~", QByteArray(s.result) == "refused-put");
        const auto tcp = sim.waitJournal(QStringLiteral("TCP"), ++lines);
        ASSERT_EQ(tcp.size(), lines);
        EXPECT_EQ(tcp.last().value(2), QString::fromLatin1(s.result));
        EXPECT_EQ(tcp.last().value(6), s.xml ? QString::fromLatin1(s.xml) : QString());
    }
    EXPECT_EQ(sim.readFile(QStringLiteral("hosts.xml")), QByteArray("<hosts><group>"));
    EXPECT_FALSE(QFile::exists(sim.path(QStringLiteral("keyboards.xml"))));
}
