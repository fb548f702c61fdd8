// A server's configuration exported into a .qvc archive and imported into another stand-in
// server: what the archive holds by build, a silent server, the choice list and its red rows, a
// malformed file that is not sent, the client-settings file that travels with its CRC.

#include "support.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/core/ui/listeditor.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/configexchange.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/ui/listview.h"
#include "platform/zip/zip.h"

#include <QDir>
#include <QFile>

using namespace qv::admin;

namespace {

class ConfigExchange : public qv::admin::test::LogOnFixture {
protected:
    void TearDown() override
    {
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
        prompts().paths = {archive()};
        Server_ConfigExport();
    }
    // Packs files (name -> content) into an archive of its own.
    QString pack(const QList<std::pair<QString, QByteArray>>& files) const
    {
        QDir().mkpath(tmp_.path() + QStringLiteral("/pack"));
        QStringList paths;
        for (const auto& [name, content] : files) {
            QFile f(tmp_.path() + QStringLiteral("/pack/") + name);
            f.open(QIODevice::WriteOnly);
            f.write(content);
            paths << f.fileName();
        }
        const QString path = tmp_.path() + QStringLiteral("/made.qvc");
        EXPECT_EQ(qv::zip::ZipIt(paths, path, 9, false), 0);
        return path;
    }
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
    LinkTimings t = serverLink().timings;
    t.ordinaryWaitMs = 40;
    t.crcWaitMs = 40;
    serverLink().timings = t;
    exportFrom(sim.port(), 210);
    EXPECT_FALSE(QFile::exists(archive()));
    EXPECT_TRUE(titles().contains(QStringLiteral("Configuration Export Failed"))) << titles().join(' ').toStdString();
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
    bool hostsRed = false;
    bool hostsChecked = true;
    setListEditorDriver([&](FrmNAT& w) {
        qv::ui::ListRow* hosts = w.lvNAT->row(QStringLiteral("hosts"));
        hostsRed = isRedRow(hosts);
        w.lvNAT->setCurrentRow(hosts);
        w.select();
        w.checkRow(hosts, true);
        hostsChecked = hosts->isChecked();
        w.cancel();
    });
    Server_ConfigImportSelect();
    EXPECT_TRUE(hostsRed);
    EXPECT_FALSE(hostsChecked);
    EXPECT_TRUE(prompts().callsOf(QStringLiteral("message")).isEmpty());
}

} // namespace
