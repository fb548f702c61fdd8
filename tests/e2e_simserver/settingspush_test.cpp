// Client setting files on the stand-in server (stored under deploy/files, removed on request, the
// faults), and the settings it pushes to a console client: which setting of an id reaches a
// device, and how the items are split into requests.

#include "harness.h"

#include "common/wire/requests.h"
#include "simserver/settingspush.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using simserver::PushDevice;
using simserver::PushItem;

namespace {

QString removal(const QString& name)
{
    // The reply's port field tells the outcome: anything but 00000 means the file was removed, and
    // no TCP connection follows.
    return qv::wire::Req_FileTransfer(QLatin1Char('R'), name, 210, QStringLiteral("127.0.0.1"), 40000);
}

} // namespace

TEST(SimSettingFiles, StoredUnderDeployFilesAndRemovedOnRequest)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    // A setting file named like a configuration file never replaces it.
    const QByteArray data(6000, 'x');
    // The three chunks add up to the 6000 bytes. The op "S" makes this a setting file, which
    // decides the folder it is stored in.
    const QByteArray reply = sim.put(QStringLiteral("settings.xml"), data, {2048, 2048, 1904}, nullptr, QLatin1Char('S'));
    ASSERT_NE(reply, QByteArray("A9~0B~00000~"));
    // Waiting for the "stored" entry makes sure the server has finished with the file before it is
    // read back.
    ASSERT_EQ(sim.waitJournal(QStringLiteral("TCP"), 1).value(0).value(2), QStringLiteral("stored"));
    EXPECT_EQ(sim.readFile(QStringLiteral("deploy/files/settings.xml")), data);
    EXPECT_FALSE(QFile::exists(sim.path(QStringLiteral("settings.xml"))));

    const auto removed = sim.request(removal(QStringLiteral("settings.xml")));
    ASSERT_TRUE(removed.has_value());
    EXPECT_TRUE(removed->startsWith("A9~0B~"));
    EXPECT_NE(removed->mid(6, 5), "00000");
    EXPECT_FALSE(QFile::exists(sim.path(QStringLiteral("deploy/files/settings.xml"))));
    // A missing file and a refused name both answer port 00000; only the SETFILE lines checked
    // below tell them apart.
    EXPECT_EQ(sim.request(removal(QStringLiteral("settings.xml"))), QByteArray("A9~0B~00000~"));   // gone already
    // The name points out of the folder for setting files and must be refused without being looked
    // up as a missing file.
    EXPECT_EQ(sim.request(removal(QStringLiteral("../users.xml"))), QByteArray("A9~0B~00000~"));
    QStringList results;
    for (const QStringList& l : sim.journal(QStringLiteral("SETFILE")))
        results << l.value(2) + QLatin1Char(' ') + l.value(3);
    EXPECT_EQ(results, (QStringList{"removed settings.xml", "missing settings.xml", "refused ../users.xml"}));
}

TEST(SimSettingFiles, FaultsRefuseTheRemovalAndSlowTheUpload)
{
    Sim sim({QStringLiteral("--refuse-remove"), QStringLiteral("--slow-put"), QStringLiteral("40")});
    ASSERT_TRUE(sim.ok());
    QByteArray data;
    // 900 numbered lines of 10 bytes make 9000 bytes in which a lost, repeated or swapped block
    // would show.
    for (int i = 0; i < 900; ++i)
        data += QByteArray::number(i).rightJustified(9, '0') + '\n';
    // Four chunks of 2048 bytes leave 808, so the last size of 856 is cut to what remains.
    sim.put(QStringLiteral("big.cfg"), data, {2048, 2048, 2048, 2048, 856}, nullptr, QLatin1Char('S'));
    // Slowed storing may outlast the two seconds put() waits for its confirmation, so the journal
    // is given up to eight.
    ASSERT_EQ(sim.waitJournal(QStringLiteral("TCP"), 1, 8000).value(0).value(2), QStringLiteral("stored"));
    EXPECT_EQ(sim.readFile(QStringLiteral("deploy/files/big.cfg")), data);   // slowly, but whole
    EXPECT_EQ(sim.request(removal(QStringLiteral("big.cfg"))), QByteArray("A9~0B~00000~"));
    // The refusal has to leave the file in place, not just answer with port 00000.
    EXPECT_TRUE(QFile::exists(sim.path(QStringLiteral("deploy/files/big.cfg"))));
}

// --- the push -----------------------------------------------------------------------------------

namespace {

// Setting 20 appears in every scope with a value that names the scope, so the value pushed shows
// which one won. Entries 21 and 999 carry the newest time of all; if either slipped through, it
// would change the stamp as well as the item count. Setting 30 has a child element whose text must
// stay out of its value.
const QByteArray kSettings =
    "<settings>"
    R"(<scope level="global" value=""><setting id="20" enabled="true" updated="20260101000001">global</setting>)"
    R"(<setting id="21" enabled="false" updated="20260101000009">disabled</setting>)"
    R"(<setting id="999" enabled="true" updated="20260101000009">a.cfg|a.cfg</setting>)"
    R"(<setting id="30" enabled="true" updated="20260101000002">30g<notes>not pushed</notes></setting></scope>)"
    R"(<scope level="device" value="kvr"><setting id="20" enabled="true" updated="20260101000003">device</setting></scope>)"
    R"(<scope level="iprange" lowrange="10.0.0.0" highrange="10.0.0.255"><setting id="20" enabled="true" updated="20260101000004">wide</setting></scope>)"
    R"(<scope level="iprange" lowrange="10.0.0.5" highrange="10.0.0.9"><setting id="20" enabled="true" updated="20260101000005">narrow</setting></scope>)"
    R"(<scope level="iprange" devicetype="KVR" lowrange="10.1.0.0" highrange="10.1.0.255"><setting id="20" enabled="true" updated="20260101000006">typed</setting></scope>)"
    R"(<scope level="mac" value="00A0C9112233"><setting id="20" enabled="true" updated="20260101000007">mac</setting></scope>)"
    "</settings>";

} // namespace

TEST(SimSettingsPush, TheNarrowestMatchingSettingOfEachIdIsPushed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kSettings);
    // Closing flushes the text, which pushItemsFor() then reads through the path.
    f.close();
    struct Case {
        const char* name;
        PushDevice device;
        int build;
        const char* value20;
    };
    const QList<Case> cases = {
        {"nothing but global", {"001122334455", QHostAddress("192.168.1.1"), "CK3"}, 210, "global"},
        {"device type, any case", {"001122334455", QHostAddress("192.168.1.1"), "KVR"}, 210, "device"},
        {"address range over device type", {"001122334455", QHostAddress("10.0.0.200"), "CK3"}, 210, "wide"},
        {"narrower range", {"001122334455", QHostAddress("10.0.0.7"), "CK3"}, 210, "narrow"},
        {"range narrowed to the type", {"001122334455", QHostAddress("10.1.0.7"), "KVR"}, 210, "typed"},
        {"range of another type", {"001122334455", QHostAddress("10.1.0.7"), "CK3"}, 210, "global"},
        {"type of a range ignored below 145", {"001122334455", QHostAddress("10.1.0.7"), "CK3"}, 144, "typed"},
        {"MAC over everything", {"00-a0-c9-11-22-33", QHostAddress("10.0.0.7"), "KVR"}, 210, "mac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<PushItem> items = simserver::pushItemsFor(path, c.device, c.build);
        ASSERT_EQ(items.size(), 2);   // 20 and 30; never the disabled 21 or the file 999
        EXPECT_EQ(items.at(0).id, 20);
        EXPECT_EQ(items.at(0).value, QString::fromLatin1(c.value20));
        EXPECT_EQ(items.at(1).id, 30);
        EXPECT_EQ(items.at(1).value, QStringLiteral("30g"));
    }
    const QList<PushItem> items = simserver::pushItemsFor(path, {"00A0C9112233", QHostAddress("10.0.0.7"), "KVR"}, 210);
    // The stamp is the newest time among the items pushed: 07 from the MAC setting against 02 from
    // setting 30. The skipped entries with 09 do not count.
    EXPECT_EQ(simserver::pushStamp(items), QStringLiteral("20260101000007"));
}

TEST(SimSettingsPush, ItemsSplitAtTheClientsLimitsAndOnlyTheLastCarriesTheStamp)
{
    QList<PushItem> many;
    // The count field has two digits, so 120 items need two requests, of 99 and 21.
    for (int i = 1; i <= 120; ++i)
        many.append({i, QStringLiteral("1"), QString()});
    // "~" separates the items, so a value containing it is left out; the second request therefore
    // counts 21 and not 22.
    many.append({121, QStringLiteral("a~b"), QString()});   // cannot travel
    const QList<QByteArray> requests = simserver::pushParameters(many, QStringLiteral("20261217120000"));
    ASSERT_EQ(requests.size(), 2);
    // The zero stamp marks a request that has more to follow.
    EXPECT_TRUE(requests.at(0).startsWith("99~00000000000000~"));
    EXPECT_TRUE(requests.at(1).startsWith("21~20261217120000~"));
    // "NN~stamp~LLL~text": the length field counts the text.
    for (const QByteArray& r : requests)
        EXPECT_EQ(r.mid(18, 3).toInt(), r.size() - 22) << r.constData();
    // An item is its id in three digits followed directly by the value: "120" and "1".
    EXPECT_TRUE(requests.at(1).endsWith("~1201")) << requests.at(1).constData();

    // Values travel in Windows-1252, one byte a character, as every text on the wire; the length
    // field counts those bytes.
    const QList<QByteArray> coded = simserver::pushParameters(
        {{137, QStringLiteral("Dock \u20AC 7"), QString()}, {56, QStringLiteral("\u00E9"), QString()}},
        QStringLiteral("20261217120000"));
    ASSERT_EQ(coded.size(), 1);
    // Eleven bytes for the first item, one separator and four for the second make 016. The euro
    // sign is the single byte 80 here, where UTF-8 would take three.
    EXPECT_EQ(coded.at(0), QByteArray("02~20261217120000~016~137Dock \x80 7~056\xE9"));

    QList<PushItem> long_;
    for (int i = 1; i <= 5; ++i)
        long_.append({i, QString(200, QLatin1Char('v')), QString()});
    const QList<QByteArray> split = simserver::pushParameters(long_, QStringLiteral("20261217120000"));
    // Two items and their separator make 407 characters; a third would bring it to 611. Five items
    // therefore go out as two, two and one.
    ASSERT_EQ(split.size(), 3);   // 203 characters an item: two fit in 513
    EXPECT_TRUE(split.at(0).startsWith("02~"));
    EXPECT_EQ(split.at(0).mid(18, 3), "407");
    // The last request holds one item of three id digits and 200 characters, without a separator,
    // and it alone bears the real stamp.
    EXPECT_TRUE(split.at(2).startsWith("01~20261217120000~203~005"));
}
