// Keyed collections (look-ups by key after removals), the NAT entries of the server settings,
// and the administrator's open and save dialogs.

#include "admin/admins/serversettings.h"
#include "admin/core/filedialogs.h"
#include "admin/core/keyedcollection.h"

#include "support.h"

using namespace qv::admin;

namespace {

struct Entry {
    int value = 0;
};

// Add passes on addItem's pointer, which is empty when the key is already taken; the tests read
// that as false.
class Items : public KeyedCollection<Entry> {
public:
    Ptr Add(int value, const QString& key) { return addItem(std::make_shared<Entry>(Entry{value}), key); }
};

} // namespace

TEST(KeyedCollections, KeysStayFoundAfterRemovalsAndCompareWithoutCase)
{
    Items items;
    for (int i = 1; i <= 2000; ++i)
        ASSERT_TRUE(items.Add(i, QStringLiteral("KEY") + QString::number(i)));
    // The key differs from KEY7 only in case, so it counts as taken.
    EXPECT_FALSE(items.Add(0, QStringLiteral("key7")));
    ASSERT_TRUE(items.Add(0, QString()));   // no key: always added
    // An int removes by position and a string by key. Removing by position must also free that
    // entry's key and move the later ones down, which the look-ups below check.
    EXPECT_TRUE(items.Remove(1));
    EXPECT_TRUE(items.Remove(QStringLiteral("Key500")));
    // 2000 keyed entries and one without a key, less two removals.
    EXPECT_EQ(items.Count(), 1999);
    EXPECT_EQ(items.Item(QStringLiteral("key2"))->value, 2);
    EXPECT_EQ(items.Item(QStringLiteral("KEY2000"))->value, 2000);
    EXPECT_EQ(items.Item(1)->value, 2);
    EXPECT_FALSE(items.Item(QStringLiteral("KEY500")));
    EXPECT_FALSE(items.Item(QStringLiteral("KEY1")));
    ASSERT_TRUE(items.Add(1, QStringLiteral("key1")));   // a removed key is free again
    EXPECT_EQ(items.keyAt(items.Count()), QStringLiteral("key1"));
    items.Clear();
    EXPECT_EQ(items.Count(), 0);
    EXPECT_FALSE(items.Item(QStringLiteral("KEY2")));
}

// Keys are folded on every add and look-up; the quick way for ASCII keys must fold exactly as
// Qt's general folding does, non-ASCII keys included wherever their first such letter stands.
TEST(KeyedCollections, KeysFoldAsTheGeneralFoldingDoes)
{
    // The characters @ [ ` { stand directly before and after the ASCII letter ranges, so a range
    // test that is off by one would show. One literal is split before BC because B and C are hex
    // digits and would otherwise join the escape \x84.
    for (const QString& key : {QStringLiteral("Row 01 Col 002"), QStringLiteral("already lower"), QString(),
                               QStringLiteral("MiXeD-123_Z@[`{"), QString::fromUtf8("\xc3\x84" "BC"),
                               QString::fromUtf8("AB\xc3\x9f\xc4\xb0"), QString::fromUtf8("abc\xce\xa3")}) {
        EXPECT_EQ(foldKey(key), key.toCaseFolded()) << key.toStdString();
    }
    Items items;
    ASSERT_TRUE(items.Add(1, QString::fromUtf8("STRASSE \xc3\x84")));
    // Ä and ä must fold together as well, so the second key is a duplicate of the first.
    EXPECT_FALSE(items.Add(2, QString::fromUtf8("strasse \xc3\xa4")));
    EXPECT_EQ(items.Item(QString::fromUtf8("Strasse \xc3\xa4"))->value, 1);
}

// Small collections compare their keys in turn, larger ones look them up in a hash: the same
// answers on either side of the change and across it, after adds and removals.
TEST(KeyedCollections, SmallAndLargeCollectionsFindTheSameKeys)
{
    // Each round removes one entry and then adds two, so the size goes from n to n - 1 and ends at
    // n + 1. Starting from 8 it passes 7 and 8 and reaches 9; starting from 9 it drops to 8 and
    // ends at 10.
    for (const int n : {1, 8, 9, 20}) {
        SCOPED_TRACE(n);
        const auto key = [](int i) { return QStringLiteral("Key") + QString::number(i); };
        Items items;
        for (int i = 1; i <= n; ++i)
            ASSERT_TRUE(items.Add(i, key(i)));
        EXPECT_FALSE(items.Add(0, key(n).toUpper()));
        EXPECT_EQ(items.Item(key(n).toLower())->value, n);
        EXPECT_FALSE(items.Item(QStringLiteral("Key0")));
        ASSERT_TRUE(items.Remove(key(1).toUpper()));
        EXPECT_FALSE(items.Item(key(1)));
        // With a single entry, key(n) is the one just removed.
        if (n > 1)
            EXPECT_EQ(items.Item(key(n))->value, n);
        ASSERT_TRUE(items.Add(1, key(1)));   // free again, now last
        ASSERT_TRUE(items.Add(100, QStringLiteral("Extra")));
        EXPECT_EQ(items.Item(QStringLiteral("EXTRA"))->value, 100);
        EXPECT_EQ(items.Item(key(1).toUpper())->value, 1);
        EXPECT_EQ(items.Count(), n + 1);
        // Key1 was added again before Extra, so it is last but one. keyAt gives the key as it was
        // written, not in its folded form.
        EXPECT_EQ(items.keyAt(items.Count() - 1), key(1));
    }
}

TEST(KeyedCollections, NatEntriesKeyedByPublicAddressIgnoreUnknownRemovals)
{
    colNATs nats;
    // The key carries the public address, so two entries may share one inside address, but the
    // same public address cannot be added twice.
    ASSERT_TRUE(nats.Add(QStringLiteral("192.168.0.10"), QStringLiteral("80.1.1.1"), QStringLiteral("NAT-80.1.1.1")));
    ASSERT_TRUE(nats.Add(QStringLiteral("192.168.0.10"), QStringLiteral("80.1.1.2"), QStringLiteral("NAT-80.1.1.2")));
    EXPECT_FALSE(nats.Add(QStringLiteral("192.168.0.11"), QStringLiteral("80.1.1.1"), QStringLiteral("NAT-80.1.1.1")));
    EXPECT_FALSE(nats.Remove(QStringLiteral("NAT-9.9.9.9")));
    // A position past the end is refused with false, and the count stays at 2.
    EXPECT_FALSE(nats.Remove(5));
    EXPECT_EQ(nats.Count(), 2);
    EXPECT_EQ(nats.Item(QStringLiteral("nat-80.1.1.2"))->inside, QStringLiteral("192.168.0.10"));
}

class FileDialogs : public qv::admin::test::ModelTest {};

TEST_F(FileDialogs, FilterFollowsThePatternAndTheChosenNameComesBack)
{
    struct Case { const char* pattern; bool package; const char* filter; };
    // An unknown pattern falls back to all files. The package flag wins over the pattern, so *.xml
    // then gives the .sdp filter.
    for (const Case& c : {Case{"*.xml", false, "XML Files (*.xml)"}, Case{"*.rgx", false, "RegEx Files (*.rgx)"},
                          Case{"*.txt", false, "All Files (*.*)"}, Case{"*.xml", true, "Deployment Package (*.sdp)"}})
        EXPECT_EQ(BrowseFilter(QString::fromLatin1(c.pattern), c.package), QString::fromLatin1(c.filter)) << c.pattern;

    // The pattern is both input and output: after a choice it holds the chosen file's name without
    // its folder. With no path queued in prompts.p.paths the dialog behaves as cancelled.
    QString pattern = QStringLiteral("*.xml");
    EXPECT_EQ(BrowseOpenFile(QStringLiteral("/start"), pattern), QString());
    EXPECT_EQ(pattern, QStringLiteral("*.xml"));   // cancelled: kept
    prompts.p.paths << QStringLiteral("/data/maps/VX9(5250).xml");
    EXPECT_EQ(BrowseOpenFile(QStringLiteral("/start"), pattern), QStringLiteral("/data/maps/VX9(5250).xml"));
    EXPECT_EQ(pattern, QStringLiteral("VX9(5250).xml"));

    QString name = QStringLiteral("OST40(5250)");
    prompts.p.paths << QStringLiteral("/out/map.xml");
    EXPECT_EQ(BrowseSaveFile(QStringLiteral("/out"), name, BrowseFilter(QStringLiteral("*.xml"))), QStringLiteral("/out/map.xml"));
    EXPECT_EQ(name, QStringLiteral("map.xml"));
    const auto opened = prompts.p.callsOf(QStringLiteral("openFile"));
    const auto saved = prompts.p.callsOf(QStringLiteral("saveFile"));
    // The cancelled dialog counts as a call too, so opened[0] is that first one.
    ASSERT_EQ(opened.size(), 2);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(opened[0].title, QStringLiteral("Select Local File"));
    EXPECT_EQ(opened[0].text, QStringLiteral("XML Files (*.xml)"));
    EXPECT_EQ(saved[0].title, QStringLiteral("Save Local File"));
    // The proposed name is put behind the start folder with a slash between them.
    EXPECT_EQ(saved[0].extra, QStringLiteral("/out/OST40(5250)"));
    // The folder part keeps its closing slash, so a file name can be added directly; a bare name
    // gives an empty string.
    EXPECT_EQ(PathOnly(QStringLiteral("/data/file.xml")), QStringLiteral("/data/"));
    EXPECT_EQ(PathOnly(QStringLiteral("file.xml")), QString());
    // A path that names a file does not count as a folder.
    EXPECT_FALSE(FolderExists(QStringLiteral(QV_FIXTURES_DIR "/admin_models/kvradmin_full.xml")));
    EXPECT_TRUE(FolderExists(QStringLiteral(QV_FIXTURES_DIR)));
}
