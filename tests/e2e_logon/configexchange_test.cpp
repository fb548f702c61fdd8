// A server's configuration exported into a .qvc archive and imported into another stand-in
// server: what the archive holds by build, a silent server, the choice list and its red rows, a
// malformed file that is not sent, the client-settings file that travels with its CRC.

#include "support.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/core/ui/listeditor.h"
#include "admin/serverlink/configpaths.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/configexchange.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/ui/listview.h"
#include "platform/zip/zip.h"

#include <QDir>
#include <QFile>

#include <zip.h>

using namespace qv::admin;

namespace {

class ConfigExchange : public qv::admin::test::LogOnFixture {
protected:
    void TearDown() override
    {
        // The drivers capture locals of the test body by reference, so they are dropped before the
        // next test.
        setListEditorDriver({});
        LogOnFixture::TearDown();
    }
    // The current server logged on by an administrator with every right.
    void useServer(quint16 port, int build)
    {
        addServer(port, build);
        currentServer->serverName = QStringLiteral("Sim");
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        currentServer->serverUserAdminType = QStringLiteral("A");
    }
    QString archive() const { return tmp_.path() + QStringLiteral("/export.qvc"); }
    // Lists the archive without unpacking it. Names come in archive order and are compared as a
    // list, so the order of an export is tested along with its content.
    QStringList entries(const QString& path) const
    {
        qv::zip::UnzipOptions o;
        o.archive = path;
        o.folder = tmp_.path();
        o.listOnly = true;
        return qv::zip::UnzipArchive(o).entries;
    }
    void exportFrom(quint16 port, int build)
    {
        useServer(port, build);
        // Assigned, not appended, so that a path left over from an earlier step cannot be taken
        // for this export.
        prompts().paths = {archive()};
        Server_ConfigExport();
    }
    // Packs files (name -> content) into an archive of its own.
    QString pack(const QList<std::pair<QString, QByteArray>>& files) const
    {
        QDir().mkpath(tmp_.path() + QStringLiteral("/pack"));
        QStringList paths;
        for (const auto& [name, content] : files) {
            // The packer reads from disk, so each content is written to a file of the entry's
            // name. The QFile closes at the end of its turn in the loop, which puts the bytes on
            // disk before they are packed.
            QFile f(tmp_.path() + QStringLiteral("/pack/") + name);
            f.open(QIODevice::WriteOnly);
            f.write(content);
            paths << f.fileName();
        }
        const QString path = tmp_.path() + QStringLiteral("/made.qvc");
        EXPECT_EQ(qv::zip::ZipIt(paths, path, 9, false), 0);
        return path;
    }
    // An archive whose entries carry only permission bits in their Unix mode (0600), as
    // Python's zipfile.writestr makes them.
    QString packBare(const QList<std::pair<QString, QByteArray>>& files) const
    {
        const QString path = tmp_.path() + QStringLiteral("/bare.qvc");
        int error = 0;
        // Truncating lets a test call this twice: the second archive replaces the first instead of
        // adding entries to it.
        zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(z, nullptr);
        for (const auto& [name, content] : files) {
            // The 0 leaves the buffer with the caller, and libzip reads it no earlier than
            // zip_close(). The contents must therefore live until then, which the files parameter,
            // walked by reference, ensures.
            zip_source_t* src = zip_source_buffer(z, content.constData(), zip_uint64_t(content.size()), 0);
            const zip_int64_t i = zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE);
            // The upper 16 bits of the attributes hold the Unix mode. Octal 0600 shifted by 16 is
            // 0x01800000: read and write for the owner, with no bits for the file type.
            zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, 0600u << 16);
        }
        EXPECT_EQ(zip_close(z), 0);
        return path;
    }
    // Titles of all recorded boxes in the order shown, so last() is the one that closed the
    // command.
    QStringList titles()
    {
        QStringList t;
        for (const auto& c : prompts().calls)
            t << c.title;
        return t;
    }
};

TEST_F(ConfigExchange, ExportHoldsTheFilesOfTheBuild)
{
    Sim sim({QStringLiteral("--build"), QStringLiteral("210")});
    ASSERT_TRUE(sim.ok());
    exportFrom(sim.port(), 210);
    // Eleven entries. The transfer file deploy/files/scanner.cfg is kept flat, under the name
    // "file-scanner.cfg".
    EXPECT_EQ(entries(archive()),
              (QStringList{"kvradmin.xml", "hosts.xml", "screenmaps.xml", "devices.xml", "keyboards.xml", "tapspots.xml",
                           "briopanels.xml", "settings.xml", "partners.xml", "profiles.xml", "file-scanner.cfg"}))
        << titles().join(' ').toStdString();
    EXPECT_EQ(titles().last(), QStringLiteral("Configuration Export Completed"));
    EXPECT_FALSE(commsBusy);

    // Build 130: no tiles, partnerships or transfer files, and the capability message.
    QFile::remove(archive());
    prompts().calls.clear();
    exportFrom(sim.port(), 130);
    EXPECT_EQ(entries(archive()), (QStringList{"kvradmin.xml", "hosts.xml", "screenmaps.xml", "devices.xml",
                                               "keyboards.xml", "tapspots.xml", "settings.xml", "profiles.xml"}));
    EXPECT_TRUE(titles().contains(QStringLiteral("Configuration Export")));
}

TEST_F(ConfigExchange, SilentServerGivesNoArchive)
{
    Sim sim({QStringLiteral("--silent")});
    ASSERT_TRUE(sim.ok());
    // Short waits let the test run through the timeouts quickly. The other timings keep their
    // values, as the whole set is read, changed and put back.
    LinkTimings t = serverLink().timings;
    t.ordinaryWaitMs = 40;
    t.crcWaitMs = 40;
    serverLink().timings = t;
    exportFrom(sim.port(), 210);
    EXPECT_FALSE(QFile::exists(archive()));
    EXPECT_TRUE(titles().contains(QStringLiteral("Configuration Export Failed"))) << titles().join(' ').toStdString();
    // The link must be released after a failure too, or later commands would find it busy.
    EXPECT_FALSE(commsBusy);
}

TEST_F(ConfigExchange, ImportIntoAnotherServer)
{
    Sim from;
    ASSERT_TRUE(from.ok());
    exportFrom(from.port(), 210);
    ASSERT_TRUE(QFile::exists(archive()));

    Sim to({}, {});
    ASSERT_TRUE(to.ok());
    // Both servers start with the same files. Removing them here means that a later match can come
    // only from the import; users.xml and kvradmin.xml stay in place.
    for (const QString& name : QDir(to.dataDir()).entryList(QDir::Files))
        if (name != QLatin1String("users.xml") && name != QLatin1String("kvradmin.xml"))
            QFile::remove(to.dataPath(name));
    QFile::remove(to.dataPath(QStringLiteral("deploy/files/scanner.cfg")));
    useServer(to.port(), 210);
    prompts().calls.clear();
    prompts().paths = {archive()};
    int rows = 0;
    setListEditorDriver([&rows](FrmNAT& w) {
        rows = w.lvNAT->rowCount();
        w.import();
    });
    Server_ConfigImportSelect();
    // The nine rows match the nine XML files compared below, out of the archive's eleven entries;
    // scanner.cfg is checked apart.
    EXPECT_EQ(rows, 9);
    EXPECT_EQ(titles().last(), QStringLiteral("Import Configuration")) << titles().join(' ').toStdString();
    for (const char* name : {"hosts.xml", "screenmaps.xml", "devices.xml", "keyboards.xml", "tapspots.xml",
                             "briopanels.xml", "settings.xml", "partners.xml", "profiles.xml"})
        EXPECT_EQ(to.readFile(QString::fromLatin1(name)), from.readFile(QString::fromLatin1(name))) << name;
    EXPECT_EQ(to.readStored(QStringLiteral("deploy/files/scanner.cfg")), from.readFile(QStringLiteral("deploy/files/scanner.cfg")));
    bool verified = false;
    for (const QStringList& line : to.journal(QStringLiteral("TCP")))
        verified = verified || (line.join(' ').contains(QStringLiteral("~MP~")) && line.contains(QStringLiteral("stored")));
    EXPECT_TRUE(verified);
    EXPECT_FALSE(commsBusy);
}

TEST_F(ConfigExchange, MalformedFileStaysBehindTheRestIsSent)
{
    Sim to;
    ASSERT_TRUE(to.ok());
    const QByteArray hostsBefore = to.readFile(QStringLiteral("hosts.xml"));
    useServer(to.port(), 210);
    const QByteArray devices = "<?xml version=\"1.0\"?>\n<devices><device description=\"New\"/></devices>\n";
    prompts().paths = {pack({{QStringLiteral("hosts.xml"), "<hosts><host></hosts>"}, {QStringLiteral("devices.xml"), devices}})};
    setListEditorDriver([](FrmNAT& w) { w.import(); });
    Server_ConfigImportSelect();
    EXPECT_EQ(to.readFile(QStringLiteral("hosts.xml")), hostsBefore);
    EXPECT_EQ(to.readStored(QStringLiteral("devices.xml")), devices);
    bool told = false;
    for (const auto& c : prompts().calls)
        told = told || (c.text.startsWith(QStringLiteral("Unable to import the 'Telnet Host Groups' configuration"))
                        && c.text.contains(QStringLiteral("Line 1")));
    EXPECT_TRUE(told) << titles().join(' ').toStdString();
}

TEST_F(ConfigExchange, ArchiveProblems)
{
    Sim to;
    ASSERT_TRUE(to.ok());
    useServer(to.port(), 210);
    // Not a zip archive.
    QFile plain(tmp_.path() + QStringLiteral("/plain.qvc"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("no archive");
    plain.close();
    prompts().paths = {plain.fileName()};
    bool opened = false;
    setListEditorDriver([&opened](FrmNAT& w) {
        // Should the list open after all, cancel() closes it and the flag fails the test.
        opened = true;
        w.cancel();
    });
    Server_ConfigImportSelect();
    EXPECT_FALSE(opened);
    ASSERT_EQ(prompts().callsOf(QStringLiteral("message")).size(), 1);
    EXPECT_EQ(prompts().callsOf(QStringLiteral("message"))[0].title, QStringLiteral("Invalid Server Configuration File"));

    // No hosts.xml: its row is red and stays unchecked whatever the user does.
    prompts().calls.clear();
    prompts().paths = {pack({{QStringLiteral("devices.xml"), "<devices/>"}})};
    // Both flags start opposite to what is expected, so the test also fails if the driver never
    // runs.
    bool hostsRed = false;
    bool hostsChecked = true;
    setListEditorDriver([&](FrmNAT& w) {
        qv::ui::ListRow* hosts = w.lvNAT->row(QStringLiteral("hosts"));
        hostsRed = isRedRow(hosts);
        // select() works on the current row. The row is then checked directly too, so both ways of
        // ticking it are tried.
        w.lvNAT->setCurrentRow(hosts);
        w.select();
        w.checkRow(hosts, true);
        hostsChecked = hosts->isChecked();
        w.cancel();
    });
    Server_ConfigImportSelect();
    EXPECT_TRUE(hostsRed);
    EXPECT_FALSE(hostsChecked);
    // A file missing from the archive shows just as a red row; no message is given for it.
    EXPECT_TRUE(prompts().callsOf(QStringLiteral("message")).isEmpty());
}

// A file the server has but that could not be fetched leaves the export incomplete: it says so,
// names the file, and keeps the archive only when asked to.
TEST_F(ConfigExchange, ExportWithAFailedFileIsIncomplete)
{
    // The server has hosts.xml but breaks off when it is fetched, whereas the other files come
    // through.
    Sim sim({QStringLiteral("--cut-get"), QStringLiteral("hosts.xml")});
    ASSERT_TRUE(sim.ok());
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "deleted");
        QFile::remove(archive());
        prompts().calls.clear();
        // Boxes with OK alone take any answer; the one question takes the first No (default: Yes).
        prompts().answers = keep ? QList<qv::ui::Answer>{} : QList<qv::ui::Answer>(20, qv::ui::Answer::No);
        exportFrom(sim.port(), 210);
        const auto asked = messagesTitled(QStringLiteral("Configuration Export Incomplete"));
        ASSERT_EQ(asked.size(), 1) << titles().join(' ').toStdString();
        // The file name must stand on a line of its own between two line breaks; a mention within
        // a sentence would not match.
        EXPECT_TRUE(asked[0].text.contains(QStringLiteral("\r\nhosts.xml\r\n"))) << asked[0].text.toStdString();
        EXPECT_FALSE(asked[0].text.contains(QStringLiteral("devices.xml")));
        EXPECT_TRUE(messagesTitled(QStringLiteral("Configuration Export Completed")).isEmpty());
        // Answering No deletes the archive, Yes keeps it without the failed file.
        EXPECT_EQ(QFile::exists(archive()), keep);
        if (keep) {
            const QStringList kept = entries(archive());
            EXPECT_FALSE(kept.contains(QStringLiteral("hosts.xml")));
            EXPECT_TRUE(kept.contains(QStringLiteral("devices.xml")));
        }
        EXPECT_FALSE(commsBusy);
    }
}

// Archives made by other zip writers: entries with permission bits only are files like any
// other; an entry over the cap is refused by name and nothing of the archive is sent.
TEST_F(ConfigExchange, ImportTakesBareModeEntriesAndRefusesOversizedOnes)
{
    Sim to;
    ASSERT_TRUE(to.ok());
    useServer(to.port(), 210);
    const QByteArray devices = "<?xml version=\"1.0\"?>\n<devices><device description=\"Bare\"/></devices>\n";
    prompts().paths = {packBare({{QStringLiteral("devices.xml"), devices}})};
    bool devicesChecked = false;
    setListEditorDriver([&](FrmNAT& w) {
        // Read before import(): a usable file comes ticked from the start, without help from the
        // user.
        devicesChecked = w.lvNAT->row(QStringLiteral("devices"))->isChecked();
        w.import();
    });
    Server_ConfigImportSelect();
    EXPECT_TRUE(devicesChecked);
    EXPECT_EQ(to.readStored(QStringLiteral("devices.xml")), devices);

    // 2 MiB of blanks pack into a few kilobytes; the cap here is 1 MiB an entry.
    maxResponseBytes = 1 << 20;
    const QByteArray keyboardsBefore = to.readFile(QStringLiteral("keyboards.xml"));
    const QByteArray hostsBefore = to.readFile(QStringLiteral("hosts.xml"));
    QByteArray huge = "<hosts>" + QByteArray(2 << 20, ' ') + "</hosts>";
    prompts().calls.clear();
    // The good keyboards.xml comes first, so a check made while sending would already have let it
    // through. It must stay on the server as it was.
    prompts().paths = {packBare({{QStringLiteral("keyboards.xml"), "<keyboards/>"}, {QStringLiteral("hosts.xml"), huge}})};
    bool opened = false;
    setListEditorDriver([&opened](FrmNAT& w) {
        opened = true;
        // Imports if the list does open, so that a late refusal would show in the server's files
        // as well.
        w.import();
    });
    Server_ConfigImportSelect();
    EXPECT_FALSE(opened);
    const auto refused = messagesTitled(QStringLiteral("Invalid Server Configuration File"));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].text.contains(QStringLiteral("'hosts.xml'"))) << refused[0].text.toStdString();
    EXPECT_EQ(to.readFile(QStringLiteral("hosts.xml")), hostsBefore);
    EXPECT_EQ(to.readFile(QStringLiteral("keyboards.xml")), keyboardsBefore);
    // Nothing may be left behind in the local files folder either.
    EXPECT_TRUE(QDir(Server_GetConfigPath() + QStringLiteral("files")).entryList(QDir::Files).isEmpty());
}

} // namespace
