// Configuration files between the stand-in server and the local copies: the CRC check, the
// download and its checks, the chunked upload with its conflict question, and the settings
// upload with the reload request.

#include "support.h"

#include "admin/admins/serversettings.h"
#include "admin/admins/settingstransfer.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/logon/authenticate.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/ui/serverviews.h"
#include "common/wire/crc32.h"
#include "platform/xml/dom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace qv::admin;
using qv::ui::Answer;
using qv::ui::Icon;

namespace {

// Both host lists are well formed, so either one passes the check made after a download. Their
// bytes differ, which lets a test tell whose copy it is looking at from the content alone.
const QByteArray kServerHosts = "<?xml version=\"1.0\"?>\n<hosts><host name=\"main\" address=\"10.0.0.9\"/></hosts>\n";
const QByteArray kOldHosts = "<?xml version=\"1.0\"?>\n<hosts/>\n";

// The prefix decides how wide the count is: "A8~0B~" takes in transfers in both directions,
// "A8~0B~P~" only uploads, and "A8~0B~G~hosts.xml" only downloads of that one file.
qsizetype countOf(const QStringList& requests, const QString& prefix)
{
    qsizetype n = 0;
    for (const QString& r : requests)
        n += r.startsWith(prefix) ? 1 : 0;
    return n;
}

class ConfigFiles : public qv::admin::test::LogOnFixture {
protected:
    // The folder comes first because QFile does not create missing directories on open. A failing
    // ASSERT leaves this helper only: the test is marked as failed, but its remaining lines still
    // run. The file closes on return, so the next call sees the full content.
    void writeLocal(const QString& name, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(localCopy(name)).path());
        QFile f(localCopy(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // A missing file and an empty one both come back as an empty array, so tests that care about
    // absence ask QFileInfo::exists instead.
    QByteArray readLocal(const QString& name)
    {
        QFile f(localCopy(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool get(const QString& name) { return ConfigFileGet(serverLink(), *currentServer, name); }
    // Unlike get, this passes no server, so the test with two servers sets currentServer before it
    // calls put.
    bool put(const QString& name) { return ConfigFilePut(serverLink(), name); }
};

} // namespace

TEST_F(ConfigFiles, EqualCrcAsksOnceAndTransfersNothing)
{
    Sim sim({}, {{QStringLiteral("hosts.xml"), kServerHosts}});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 210);
    writeLocal(QStringLiteral("hosts.xml"), kServerHosts);

    EXPECT_TRUE(get(QStringLiteral("hosts.xml")));
    const QStringList requests = sim.requests();
    EXPECT_EQ(countOf(requests, QStringLiteral("A8~1E~")), 1);
    // The prefix leaves the direction open, so zero rules out an upload as well as a download.
    EXPECT_EQ(countOf(requests, QStringLiteral("A8~0B~")), 0);
    // The record is looked up by server address and file name. It has to be filled even when
    // nothing was transferred, because a later upload relies on it to notice changes made by
    // others.
    EXPECT_EQ(ConfigFileLastCRCGet(currentServer->serverIP, QStringLiteral("hosts.xml")),
              qv::wire::clsCRC32::compute(kServerHosts));
    EXPECT_FALSE(commsBusy);
}

TEST_F(ConfigFiles, DifferentOrMissingLocalCopyIsDownloadedAndReplaced)
{
    for (bool localExists : {true, false}) {
        SCOPED_TRACE(localExists ? "different local copy" : "no local copy");
        // A fresh server for each round starts with an empty request list, so the counts of 1
        // below belong to this round alone.
        Sim sim({}, {{QStringLiteral("hosts.xml"), kServerHosts}});
        ASSERT_TRUE(sim.ok());
        addServer(sim.port(), 210);
        // Without this, the record left by the first round could satisfy the CRC check at the end
        // of the second.
        ConfigFileLastCRCClear();
        QFile::remove(localCopy(QStringLiteral("hosts.xml")));
        if (localExists)
            writeLocal(QStringLiteral("hosts.xml"), kOldHosts);

        EXPECT_TRUE(get(QStringLiteral("hosts.xml")));
        EXPECT_EQ(readLocal(QStringLiteral("hosts.xml")), kServerHosts);
        // The download is written beside the target under the .tmp name. After a success only the
        // finished file may remain.
        EXPECT_FALSE(QFileInfo::exists(localCopy(QStringLiteral("hosts.xml.tmp"))));
        const QStringList requests = sim.requests();
        // The CRC is asked for even when there is no local copy to compare, which is how the
        // record gets its value in that round.
        EXPECT_EQ(countOf(requests, QStringLiteral("A8~1E~")), 1);
        EXPECT_EQ(countOf(requests, QStringLiteral("A8~0B~G~hosts.xml")), 1);
        // The server's CRC is kept whether or not a copy existed.
        EXPECT_EQ(ConfigFileLastCRCGet(currentServer->serverIP, QStringLiteral("hosts.xml")),
                  qv::wire::clsCRC32::compute(kServerHosts));
    }
}

TEST_F(ConfigFiles, ProgramFolderWithoutImagesFolderStillFetches)
{
    Sim sim({}, {{QStringLiteral("hosts.xml"), kServerHosts}});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 210);
    // Something the administrator cannot turn into the images folder.
    QFile blocker(tmp_.path() + QStringLiteral("/program/images"));
    // A plain file now occupies the name, so a folder of that name cannot be created.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_TRUE(get(QStringLiteral("hosts.xml")));
    EXPECT_EQ(readLocal(QStringLiteral("hosts.xml")), kServerHosts);
    // The failed folder is reported once and does not stop the fetch, which still answers true and
    // stores the file.
    EXPECT_EQ(messagesTitled(QStringLiteral("Server_MakeConfigPath")).size(), 1);
    EXPECT_FALSE(commsBusy);
}

TEST_F(ConfigFiles, LocalWriteErrorIsReportedAsSuchAndTheServerStaysAnswering)
{
    Sim sim({}, {{QStringLiteral("hosts.xml"), kServerHosts}});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 210);
    // Gives the entry a known serial number, so that the check further down can tell whether the
    // failure was wrongly put down to the server.
    currentServer->serverSN = QStringLiteral("QV1");
    // This must precede the link below: it also creates the folder in which the link is placed.
    // /dev/full can be opened like any file but refuses the data, so the error arises while
    // writing, not on opening.
    writeLocal(QStringLiteral("hosts.xml"), kOldHosts);
    // A full disk under the temporary copy.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), localCopy(QStringLiteral("hosts.xml.tmp"))));

    EXPECT_FALSE(get(QStringLiteral("hosts.xml")));
    const auto shown = messagesTitled(QStringLiteral("ConfigFileGet"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().text.contains(QStringLiteral("You do not appear to have authority to write the "
                                                           "configuration file.")))
        << shown.first().text.toStdString();
    // A local disk error must not look like a lost connection: no communication message appears,
    // the serial number stays as set, and the old copy is untouched because only the temporary
    // file was being written.
    EXPECT_TRUE(messagesTitled(QStringLiteral("Failure to communicate with Server")).isEmpty());
    EXPECT_EQ(currentServer->serverSN, QStringLiteral("QV1"));
    EXPECT_EQ(readLocal(QStringLiteral("hosts.xml")), kOldHosts);
    EXPECT_FALSE(commsBusy);
}

TEST_F(ConfigFiles, DownloadThatIsNotWellFormedKeepsTheOldCopy)
{
    // Neither element is closed, so the bytes arrive complete but do not parse. The check has to
    // run before the old copy is replaced, or the good file would be lost.
    Sim sim({}, {{QStringLiteral("hosts.xml"), QByteArray("<hosts><host name=\"x\">")}});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 210);
    writeLocal(QStringLiteral("hosts.xml"), kOldHosts);

    EXPECT_FALSE(get(QStringLiteral("hosts.xml")));
    EXPECT_EQ(readLocal(QStringLiteral("hosts.xml")), kOldHosts);
    const auto shown = messagesTitled(QStringLiteral("Network File Transfer"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().text, QStringLiteral("The 'hosts.xml' file received from the server is corrupted"));
    EXPECT_EQ(shown.first().icon, Icon::Exclamation);
    EXPECT_FALSE(commsBusy);
}

TEST_F(ConfigFiles, FileMissingOnTheServerIsReportedUnlessItsAbsenceIsNormal)
{
    struct Case {
        const char* name;
        bool reported;
    };
    for (const Case c : {Case{"hosts.xml", true}, Case{"screenmaps.xml", false}}) {
        SCOPED_TRACE(c.name);
        // The last check of the round counts the messages under all titles, so those of the round
        // before have to go.
        prompts().calls.clear();
        Sim sim;
        ASSERT_TRUE(sim.ok());
        addServer(sim.port(), 210);
        const QString name = QString::fromLatin1(c.name);
        QFile::remove(sim.dataPath(name));   // the sample data folder holds a hosts.xml
        EXPECT_FALSE(get(name));
        EXPECT_FALSE(QFileInfo::exists(localCopy(name)));
        // The failed fetch must leave neither a target file nor a temporary one behind.
        EXPECT_FALSE(QFileInfo::exists(localCopy(name + QStringLiteral(".tmp"))));
        const auto shown = messagesTitled(QStringLiteral("File Not Found on Server"));
        if (c.reported) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown.first().text, QStringLiteral("The configuration file, 'hosts.xml', was not found on the "
                                                         "server named 'Sim'"));
            EXPECT_EQ(shown.first().icon, Icon::Critical);
        }
        // For screenmaps.xml this is the check that proves silence: zero calls means that no
        // message came up under any title, not just under the one looked up above.
        EXPECT_EQ(prompts().calls.size(), c.reported ? 1 : 0);
        // The server did answer, if only to say that the file is missing, so its entry must not be
        // marked as unresponsive.
        EXPECT_NE(currentServer->serverSN, QStringLiteral("[No response]"));
    }
}

TEST_F(ConfigFiles, ServersWithoutTheCrcRequestAlwaysDownload)
{
    Sim sim({QStringLiteral("--build"), QStringLiteral("140")}, {{QStringLiteral("hosts.xml"), kServerHosts}});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 140);
    // The local copy equals the server's on purpose. With a CRC comparison nothing would be
    // transferred, so the one download counted below shows that build 140 takes the path without
    // it.
    writeLocal(QStringLiteral("hosts.xml"), kServerHosts);
    EXPECT_TRUE(get(QStringLiteral("hosts.xml")));
    const QStringList requests = sim.requests();
    EXPECT_EQ(countOf(requests, QStringLiteral("A8~1E~")), 0);
    EXPECT_EQ(countOf(requests, QStringLiteral("A8~0B~G~hosts.xml")), 1);
}

TEST_F(ConfigFiles, UploadGoesInChunksOf2048Bytes)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 210);
    QByteArray content = "<?xml version=\"1.0\"?>\n<hosts>";
    // The closing tag and its newline take 9 bytes, so the filler stops at 4991 and the whole file
    // comes to exactly 5000.
    while (content.size() < 5000 - 9)
        content += 'x';
    content += "</hosts>\n";
    ASSERT_EQ(content.size(), 5000);
    writeLocal(QStringLiteral("hosts.xml"), content);

    EXPECT_TRUE(put(QStringLiteral("hosts.xml")));
    // put can return before the server has finished writing its file, so the content is polled for
    // and not read just once.
    EXPECT_TRUE(waitUntil([&] { return sim.readFile(QStringLiteral("hosts.xml")) == content; }));
    QStringList chunks;
    for (const QString& line : auditLog().split(QStringLiteral("\r\n"))) {
        // The searched text is 28 characters long, which is why the cut below starts at that
        // offset and leaves only the size in brackets.
        const qsizetype at = line.indexOf(QLatin1String("ConfigFilePut: Sending Data "));
        if (at >= 0)
            chunks << line.mid(at + 28);
    }
    // 5000 bytes make two full chunks of 2048 and a remainder of 5000 - 4096 = 904.
    EXPECT_EQ(chunks, (QStringList{QStringLiteral("(2048 bytes)"), QStringLiteral("(2048 bytes)"),
                                   QStringLiteral("(904 bytes)")}));
    // What was stored is what the next comparison expects of the server.
    EXPECT_EQ(ConfigFileLastCRCGet(currentServer->serverIP, QStringLiteral("hosts.xml")),
              qv::wire::clsCRC32::compute(content));
}

TEST_F(ConfigFiles, ChangeOnTheServerSinceTheFetchRaisesTheConflictQuestion)
{
    Sim sim({}, {{QStringLiteral("hosts.xml"), kServerHosts}, {QStringLiteral("tamselserver.xml"), kOldHosts}});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 210);
    const QString conflict = QStringLiteral("Configuration File Conflict");
    // The fetch leaves the CRC record that the later uploads are judged by. Without it no conflict
    // could be noticed, as the last step of this test shows.
    ASSERT_TRUE(get(QStringLiteral("hosts.xml")));

    // Unchanged on the server: no question.
    writeLocal(QStringLiteral("hosts.xml"), kOldHosts);
    EXPECT_TRUE(put(QStringLiteral("hosts.xml")));
    EXPECT_TRUE(messagesTitled(conflict).isEmpty());
    // This wait has to succeed before the other administrator's version is written. A late write
    // from the upload could otherwise land on top of it and hide the conflict.
    ASSERT_TRUE(waitUntil([&] { return sim.readFile(QStringLiteral("hosts.xml")) == kOldHosts; }));

    // Another administrator stores a new version; "No" keeps it and still answers true.
    const QByteArray theirs = "<?xml version=\"1.0\"?>\n<hosts><host name=\"theirs\"/></hosts>\n";
    sim.writeFile(QStringLiteral("hosts.xml"), theirs);
    // Taken before the declined upload, so that the comparison afterwards shows that no data was
    // sent at all.
    const qsizetype putsBefore = countOf(sim.requests(), QStringLiteral("A8~0B~P~"));
    prompts().answers << Answer::No;
    EXPECT_TRUE(put(QStringLiteral("hosts.xml")));
    const auto asked = messagesTitled(conflict);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().text, QStringLiteral("The configuration file 'hosts.xml' has been changed on the server by "
                                                 "another user.\r\n\r\nDo you want to overwrite those changes?"));
    EXPECT_EQ(asked.first().buttons, qv::ui::Buttons::YesNo);
    EXPECT_EQ(sim.readFile(QStringLiteral("hosts.xml")), theirs);
    EXPECT_EQ(countOf(sim.requests(), QStringLiteral("A8~0B~P~")), putsBefore);

    // Asked again next time; "Yes" overwrites, and then the record matches the server again.
    prompts().answers << Answer::Yes;
    EXPECT_TRUE(put(QStringLiteral("hosts.xml")));
    // The messages are not cleared in this test, so the count adds up: the first question and this
    // one make two, and it must stay at two from here on.
    EXPECT_EQ(messagesTitled(conflict).size(), 2);
    EXPECT_TRUE(waitUntil([&] { return sim.readFile(QStringLiteral("hosts.xml")) == kOldHosts; }));
    // No answer is queued, because none is needed: the confirmed overwrite also renewed the
    // record, so it agrees with the server again.
    EXPECT_TRUE(put(QStringLiteral("hosts.xml")));
    EXPECT_EQ(messagesTitled(conflict).size(), 2);

    // A file without a CRC record never asks.
    writeLocal(QStringLiteral("tamselserver.xml"), kServerHosts);
    // tamselserver.xml was never fetched here. Local and server copies differ, yet with no record
    // there is nothing to show that the server's copy has changed, so the upload goes ahead.
    EXPECT_TRUE(put(QStringLiteral("tamselserver.xml")));
    EXPECT_EQ(messagesTitled(conflict).size(), 2);
}

TEST_F(ConfigFiles, TheSameFileOnTwoServersRaisesNoFalseConflict)
{
    // The two servers listen on different loopback addresses because the CRC records are told
    // apart by address. Their files differ too, so mixing up the records would show.
    Sim a({}, {{QStringLiteral("hosts.xml"), kServerHosts}}, QStringLiteral("127.0.0.1"));
    Sim b({}, {{QStringLiteral("hosts.xml"), kOldHosts}}, QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(a.ok() && b.ok());
    auto entryA = serverList->Add(QStringLiteral("A"), QStringLiteral("127.0.0.1"), QString::number(a.port()), 210, {}, {},
                                  {}, {}, {}, 0, false, {}, {}, {}, -1, false, false,
                                  serverKey(QStringLiteral("127.0.0.1"), QString::number(a.port())));
    auto entryB = serverList->Add(QStringLiteral("B"), QStringLiteral("127.0.0.2"), QString::number(b.port()), 210, {}, {},
                                  {}, {}, {}, 0, false, {}, {}, {}, -1, false, false,
                                  serverKey(QStringLiteral("127.0.0.2"), QString::number(b.port())));
    currentServer = entryA;
    ASSERT_TRUE(get(QStringLiteral("hosts.xml")));
    currentServer = entryB;
    // With a record kept by file name alone, this second fetch would replace A's CRC with B's. The
    // upload to A would then find a difference that no user had caused.
    ASSERT_TRUE(get(QStringLiteral("hosts.xml")));
    currentServer = entryA;
    writeLocal(QStringLiteral("hosts.xml"), "<?xml version=\"1.0\"?>\n<hosts><host name=\"edited\"/></hosts>\n");
    EXPECT_TRUE(put(QStringLiteral("hosts.xml")));
    EXPECT_TRUE(messagesTitled(QStringLiteral("Configuration File Conflict")).isEmpty());
}

TEST_F(ConfigFiles, SettingsSaveUploadsAndAsksForTheReloadOnlyAboveBuild148)
{
    // The two builds stand on either side of the limit: 148 must get the upload without a reload
    // request, 149 must get both.
    for (int build : {148, 149}) {
        SCOPED_TRACE(build);
        Sim sim({QStringLiteral("--build"), QString::number(build)});
        ASSERT_TRUE(sim.ok());
        addServer(sim.port(), build);
        // The settings are loaded first, so that the save changes one value in the server's own
        // settings and does not write out an unfilled state.
        ASSERT_TRUE(Settings_Load(serverLink()));
        serverSettings.logMode = 3;
        Settings_SaveAndUpload(serverLink(), false);

        const QStringList requests = sim.requests();
        EXPECT_EQ(countOf(requests, QStringLiteral("A8~0B~P~kvradmin.xml")), 1);
        ASSERT_TRUE(waitUntil([&] { return sim.readFile(QStringLiteral("kvradmin.xml")).contains("mode=\"3\""); }));
        // The reload request follows the upload at once; give a stray one time to arrive.
        waitUntil([&] { return countOf(sim.requests(), QStringLiteral("A8~20~")) > 1; }, 300);
        // The wait above ends early only when a second request turns up, so it normally runs its
        // full 300 ms. A stray request to build 148 within that time is counted here.
        EXPECT_EQ(countOf(sim.requests(), QStringLiteral("A8~20~")), build > 148 ? 1 : 0);
        EXPECT_EQ(sim.journal(QStringLiteral("RELOAD")).size(), build > 148 ? 1 : 0);

        // The rewritten sections stand last, in the order they were written.
        qv::xml::Document doc;
        ASSERT_TRUE(doc.loadXml(sim.readFile(QStringLiteral("kvradmin.xml"))));
        QStringList order;
        for (const auto& e : doc.documentElement().childElements())
            order << e.tagName();
        // Takes the last seven element names. A rewritten section is expected at the end of the
        // document, whatever place it had before.
        EXPECT_EQ(order.mid(order.size() - 7),
                  (QStringList{QStringLiteral("logging"), QStringLiteral("statistics"), QStringLiteral("authenticate"),
                               QStringLiteral("sessions"), QStringLiteral("firewall"), QStringLiteral("devicenat"),
                               QStringLiteral("jre")}));
        // encrypt_keys is not among the seven rewritten sections, but it must survive the save.
        EXPECT_TRUE(order.contains(QStringLiteral("encrypt_keys")));
    }
}

TEST_F(ConfigFiles, NamesThatCannotBeLocalFileNamesAreRefusedBeforeAnyRequest)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 210);
    // The names cover a step up out of the folder, a subfolder, an absolute path and no name at
    // all.
    for (const char* name : {"../servers.xml", "sub/hosts.xml", "/tmp/hosts.xml", ""}) {
        SCOPED_TRACE(name);
        prompts().calls.clear();
        EXPECT_FALSE(get(QString::fromLatin1(name)));
        EXPECT_FALSE(put(QString::fromLatin1(name)));
        // One message per direction shows that fetch and upload each check the name for
        // themselves.
        EXPECT_EQ(messagesTitled(QStringLiteral("ConfigFileGet")).size(), 1);
        EXPECT_EQ(messagesTitled(QStringLiteral("ConfigFilePut")).size(), 1);
    }
    // Looked at once after all four names, so a single request from any of them fails the test.
    EXPECT_TRUE(sim.requests().isEmpty());
    // This is where "../servers.xml" would have landed had it been joined to the local folder.
    EXPECT_FALSE(QFileInfo::exists(dataPath + QStringLiteral("/config/servers.xml")));
    EXPECT_FALSE(commsBusy);
}
