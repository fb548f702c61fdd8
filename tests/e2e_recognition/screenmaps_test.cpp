// screenmaps.xml between the stand-in server and the administrator: a load that tells whether the
// maps are known, a save with one upload that the server reads back alike, and the failures.

#include "../e2e_logon/support.h"

#include "admin/recognition/screenmaps.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/ui/serverviews.h"

#include <QFile>

using namespace qv::admin;

namespace {

// The journal, file and message checks in each test rely on this one name, which is also what the
// --cut-get and --refuse-put options are given.
const QString kMaps = QStringLiteral("screenmaps.xml");

class ScreenMapsE2E : public qv::admin::test::LogOnFixture {};

} // namespace

TEST_F(ScreenMapsE2E, LoadTellsWhetherTheMapsAreKnown)
{
    struct Case {
        const char* name;
        QStringList args;
        QList<std::pair<QString, QByteArray>> files;
        bool result;
        bool read;
        int maps;
        QString box;
    } cases[] = {
        {"sample", {}, {}, true, true, 4, {}},
        {"no file on the server", {}, {{kMaps, QByteArray()}}, false, true, 0, {}},
        {"transfer cut", {QStringLiteral("--cut-get"), kMaps}, {}, false, false, 0, {}},
        {"malformed", {}, {{kMaps, "<screen_maps><screen_map host_rows=\"1\""}}, false, false, 0, {}},
        {"fault in the second map", {},
         {{kMaps, "<screen_maps><screen_map host_rows=\"1\" host_cols=\"1\">A</screen_map><screen_map>B</screen_map>"
                  "</screen_maps>"}},
         false, false, 1, QStringLiteral("ScreenReco_ScreenMaps_Load")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so a box left from an earlier case would spoil the count of
        // exactly one below.
        prompts().calls.clear();
        Sim sim(c.args, c.files);
        ASSERT_TRUE(sim.ok());
        // Empty content marks the case without a file. It is deleted once the server is up, so the
        // server has no file at all instead of an empty one.
        if (c.files.size() == 1 && c.files.first().second.isEmpty())
            QFile::remove(sim.dataDir() + QLatin1Char('/') + kMaps);
        addServer(sim.port(), 210);
        // With neither the local copy nor the remembered CRC kept, an earlier case cannot supply
        // the maps for this one.
        QFile::remove(localCopy(kMaps));
        ConfigFileLastCRCClear();
        const bool loaded = ScreenReco_ScreenMaps_Load(serverLink());
        // A malformed download is refused by the transfer itself and keeps no copy.
        EXPECT_EQ(loaded, c.result);
        // Count alone does not tell whether the maps are known: a missing file is a good read with
        // 0 maps, while a fault in the second map leaves 1 map and a failed read.
        EXPECT_EQ(screenMapsRead, c.read);
        EXPECT_EQ(screenMaps.Count(), c.maps);
        if (!c.box.isEmpty())
            EXPECT_EQ(messagesTitled(c.box).size(), 1);
    }
}

TEST_F(ScreenMapsE2E, SaveUploadsOnceAndTheServerKeepsEveryCode)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    // The server's own file: its layers hold codes below 32 as raw bytes.
    const QByteArray held = sim.readFile(kMaps);
    // The checks on codes below 32 prove nothing unless the sample really holds such a byte, so
    // the test stops here without one.
    ASSERT_TRUE(held.contains('\x06'));
    addServer(sim.port(), 210);
    ASSERT_TRUE(ScreenReco_ScreenMaps_Load(serverLink()));
    ASSERT_EQ(screenMaps.Count(), 4);
    EXPECT_TRUE(screenMapsRead);
    const auto ord = screenMaps.Item(QStringLiteral("ORD_SCREEN"));
    ASSERT_TRUE(ord);
    EXPECT_EQ(ord->mapInputFields, (QStringList{"START182END189", "START342END351"}));
    EXPECT_EQ(ord->mapColorLayer.at(0).unicode(), 6);   // below 32: carried, not lost
    EXPECT_EQ(ord->mapColorLayer.size(), 24 * 80);
    const colScreenMaps before = screenMaps;

    // Saved unchanged, the server gets its file back as it was, and takes it.
    ASSERT_TRUE(ScreenReco_ScreenMaps_Save(serverLink()));
    EXPECT_EQ(sim.readStored(kMaps), held);
    // One transfer for the load and one for the save make two; a second upload would make three.
    auto tcp = sim.waitJournal(QStringLiteral("TCP"), 2);
    ASSERT_EQ(tcp.size(), 2);
    EXPECT_EQ(tcp.last().value(6), QStringLiteral("xml=ok"));

    // The item is shared with screenMaps, so this edit is what the next save sends. 0x1F is 31,
    // the highest code below 32, which XML 1.0 does not allow as a character.
    ord->mapColorLayer[5] = QChar(char16_t(0x1F));
    ASSERT_TRUE(ScreenReco_ScreenMaps_Save(serverLink()));
    const QByteArray stored = sim.readStored(kMaps, 2);
    tcp = sim.waitJournal(QStringLiteral("TCP"), 3);
    ASSERT_EQ(tcp.size(), 3);
    EXPECT_EQ(tcp.last().value(6), QStringLiteral("xml=ok"));
    const QString copy = tmp_.filePath(QStringLiteral("again.xml"));
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(stored);
    // Closing writes out QFile's buffer; ScreenMaps_ReadFile opens the file by name and could
    // otherwise find it cut short.
    f.close();
    colScreenMaps back;
    ASSERT_EQ(ScreenMaps_ReadFile(copy, back), MapsRead::Read);
    ASSERT_EQ(back.Count(), 4);
    // Item 1 is the edited map and item 2 an untouched one, so both the change and its neighbour
    // are seen to survive the round trip.
    EXPECT_EQ(back.Item(1)->mapColorLayer, ord->mapColorLayer);
    EXPECT_EQ(back.Item(1)->mapAttributeLayer, ord->mapAttributeLayer);
    EXPECT_EQ(back.Item(2)->mapTextLayer, before.Item(2)->mapTextLayer);
    EXPECT_TRUE(prompts().calls.isEmpty());
}

TEST_F(ScreenMapsE2E, RefusedUploadSaysSaveScreenMaps)
{
    Sim sim({QStringLiteral("--refuse-put"), kMaps});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 210);
    // Only the upload is refused, so the load still has to work and gives the save something to
    // send.
    ASSERT_TRUE(ScreenReco_ScreenMaps_Load(serverLink()));
    const QByteArray before = sim.readFile(kMaps);
    EXPECT_FALSE(ScreenReco_ScreenMaps_Save(serverLink()));
    const auto shown = messagesTitled(QStringLiteral("Save Screen Maps"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().icon, qv::ui::Icon::Critical);
    EXPECT_EQ(shown.first().text, QStringLiteral("Unable to save Screen Maps to server.\r\nMake sure the server is "
                                                 "running and that a valid IP route exists."));
    // A refused upload must leave the server's file byte for byte as it was, not emptied or half
    // written.
    EXPECT_EQ(sim.readFile(kMaps), before);
}
