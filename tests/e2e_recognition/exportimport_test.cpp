// Screens carried from one stand-in server to another: the export of a host entry's screens with
// their map, the import on a server that lacks the map (one upload of screenmaps.xml, every layer
// code intact) and one that refuses it.

#include "../e2e_logon/support.h"

#include "admin/core/globals.h"
#include "admin/hostmodel/hostfile.h"
#include "admin/hostmodel/hostmodel.h"
#include "admin/recognition/recoexport.h"
#include "admin/recognition/screenlist.h"
#include "admin/recognition/screenmaps.h"
#include "admin/recognition/ui/frmscreenreco.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/ui/serverviews.h"

#include <QFile>

using namespace qv::admin;

namespace {

const QString kMaps = QStringLiteral("screenmaps.xml");
const QString kHostsXml = QStringLiteral("hosts.xml");

// The sample's hosts with the faults kept for tests: "Order Entry"'s screen OrderList names the
// map gone_map, which no server holds.
QByteArray faultyHosts()
{
    QFile f(QStringLiteral(QV_FIXTURES_DIR "/simserver/hosts-faulty.xml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ExportImport : public qv::admin::test::LogOnFixture {
protected:
    // Exports the screens of the sample's "Order Entry" host from a server of the sample data.
    QString exportSample()
    {
        Sim source({}, {{kHostsXml, faultyHosts()}});
        EXPECT_TRUE(source.ok());
        addServer(source.port(), 210);
        EXPECT_TRUE(ScreenReco_ScreenMaps_Load(serverLink()));
        sourceMap = screenMaps.Item(QStringLiteral("ord_screen")) ? *screenMaps.Item(QStringLiteral("ord_screen"))
                                                                 : clsScreenMap{};
        bool useName = false, showQuit = true;
        HostGroups_LoadHosts(serverLink(), QStringLiteral("Screens"), useName, showQuit);
        const auto host = hostEntries.Item(Hosts_Key(QStringLiteral("Order Entry")));
        EXPECT_TRUE(host);
        ScreenRecoHostEntry entry;
        entry.txtHostName = host->hostname;
        entry.recoScreens = host->hostRecoScreens;
        ScreenRecoList list;
        ScreenReco_OpenList(entry, list);
        const QString file = tmp_.filePath(QStringLiteral("screens.xml"));
        prompts().paths << file;
        ScreenReco_Export(list);
        EXPECT_EQ(messagesTitled(QStringLiteral("Export Completed")).size(), 1);
        return file;
    }
    // Imports file into an empty list on a server started with args and without maps.
    ScreenRecoList importInto(Sim& target, const QString& file)
    {
        addServer(target.port(), 210);
        QFile::remove(target.dataPath(kMaps));
        ConfigFileLastCRCClear();
        ScreenReco_ScreenMaps_Load(serverLink());
        EXPECT_TRUE(screenMapsRead);
        ScreenRecoList list;
        list.ListLoad();
        prompts().paths << file;
        ScreenReco_ImportPreview(list, serverLink(), [](RecoImportPreview&, const colRecoScreens&) { return true; });
        return list;
    }
    clsScreenMap sourceMap;
};

} // namespace

TEST_F(ExportImport, ImportOnAServerWithoutTheMapUploadsItOnce)
{
    const QString file = exportSample();
    ASSERT_EQ(sourceMap.mapHostRows, 24);
    prompts().calls.clear();
    Sim target;
    ASSERT_TRUE(target.ok());
    ScreenRecoList list = importInto(target, file);
    EXPECT_EQ(list.rows.size(), 3);
    const auto done = messagesTitled(QStringLiteral("Import Complete"));
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.first().text, QStringLiteral("Screen Recognition Import is completed.\r\n\r\n3 new screens were "
                                                "imported.\r\n0 duplicate screens were not imported.\r\n\r\n1 new "
                                                "screen maps were imported.\r\n0 existing screen maps were not "
                                                "imported."));
    EXPECT_EQ(target.requests().filter(QStringLiteral("A8~0B~P~screenmaps.xml")).size(), 1);
    const auto tcp = target.waitJournal(QStringLiteral("TCP"), 2);
    ASSERT_FALSE(tcp.isEmpty());
    EXPECT_EQ(tcp.last().value(6), QStringLiteral("xml=ok"));

    // The map the server stored comes back with every code of every layer.
    ConfigFileLastCRCClear();
    QFile::remove(localCopy(kMaps));
    ASSERT_TRUE(ScreenReco_ScreenMaps_Load(serverLink()));
    const auto stored = screenMaps.Item(QStringLiteral("ord_screen"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->mapTextLayer, sourceMap.mapTextLayer);
    EXPECT_EQ(stored->mapColorLayer, sourceMap.mapColorLayer);
    EXPECT_EQ(stored->mapAttributeLayer, sourceMap.mapAttributeLayer);
    EXPECT_EQ(stored->mapInputFields, sourceMap.mapInputFields);
    EXPECT_EQ(list.theseScreens.Item(QStringLiteral("OrderEntry"))->mapFile, QStringLiteral("ord_screen"));
    // The map the source server lacked was not carried and is not named any more.
    EXPECT_TRUE(list.theseScreens.Item(QStringLiteral("OrderList"))->mapFile.isEmpty());
}

TEST_F(ExportImport, RefusedMapUploadSaysSaveScreenMaps)
{
    const QString file = exportSample();
    prompts().calls.clear();
    Sim target({QStringLiteral("--refuse-put"), kMaps});
    ASSERT_TRUE(target.ok());
    ScreenRecoList list = importInto(target, file);
    EXPECT_EQ(messagesTitled(QStringLiteral("Save Screen Maps")).size(), 1);
    EXPECT_EQ(messagesTitled(QStringLiteral("Import Complete")).size(), 1);
    EXPECT_FALSE(QFile::exists(target.dataPath(kMaps)));
    EXPECT_EQ(list.rows.size(), 3);   // the screens wait in the list all the same
}

TEST_F(ExportImport, MapNamesSurviveWhenTheMapsCouldNotBeRead)
{
    struct Case {
        const char* name;
        QStringList args;
        QList<std::pair<QString, QByteArray>> files;
        QString orderListMap;   // after the list opened and was saved
    } cases[] = {
        {"transfer cut", {QStringLiteral("--cut-get"), kMaps}, {}, QStringLiteral("gone_map")},
        {"malformed", {}, {{kMaps, "<screen_maps><screen_map"}}, QStringLiteral("gone_map")},
        {"read", {}, {}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<std::pair<QString, QByteArray>> files = c.files;
        files.append({kHostsXml, faultyHosts()});
        Sim sim(c.args, files);
        ASSERT_TRUE(sim.ok());
        addServer(sim.port(), 210);
        QFile::remove(localCopy(kMaps));
        ConfigFileLastCRCClear();
        bool useName = false, showQuit = true;
        HostGroups_LoadHosts(serverLink(), QStringLiteral("Screens"), useName, showQuit);
        ScreenReco_ScreenMaps_Load(serverLink());
        const auto host = hostEntries.Item(Hosts_Key(QStringLiteral("Order Entry")));
        ASSERT_TRUE(host);
        ScreenRecoHostEntry entry;
        entry.txtHostName = host->hostname;
        entry.recoScreens = host->hostRecoScreens;
        ScreenRecoList list;
        ScreenReco_OpenList(entry, list);
        list.ChangesMade = true;
        ScreenReco_CloseList(list, entry);
        EXPECT_EQ(entry.recoScreens.Item(QStringLiteral("OrderList"))->mapFile, c.orderListMap);
        EXPECT_EQ(entry.recoScreens.Item(QStringLiteral("OrderEntry"))->mapFile, QStringLiteral("ord_screen"));
    }
}
