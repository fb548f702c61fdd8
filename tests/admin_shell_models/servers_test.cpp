/*
 * Tests the keyed server list and its servers.xml file. Entries are kept in order, counted from 1,
 * and found by a key made from address and port without regard to case. Loading replaces the
 * list's contents, saving writes a chosen subset of the fields, and problems are reported through
 * prompts that a scripted prompter records. Most tests save a list to a temporary folder, load it
 * into a second list and compare; others prepare a damaged or foreign file and check that its
 * bytes survive the next save. The last test runs the same path through the global list and data
 * folder.
 */
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "platform/ui/prompt.h"
#include "tests/support/filesizelimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace qv::admin;

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(QV_FIXTURES_DIR "/admin_shell_models/") + QLatin1String(name);
}

// A file that cannot be opened gives empty bytes, so a comparison with expected content fails
// instead of crashing.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Adds a server on port 3006 under the key of its address and that port. The shared pointer
// returned is the list's own entry, so fields set through it afterwards are what a save writes. It
// is null when the key is taken.
std::shared_ptr<clsServer> add(colServers& list, const QString& name, const QString& ip)
{
    return list.Add(name, ip, QStringLiteral("3006"), 0, {}, {}, {}, {}, {}, 0, false, {}, {}, {},
                    -1, false, false, serverKey(ip, QStringLiteral("3006")));
}

} // namespace

TEST(ColServers, KeyedOrderedCollection)
{
    colServers list;
    auto a = add(list, QStringLiteral("A"), QStringLiteral("host-a"));
    auto b = add(list, QStringLiteral("B"), QStringLiteral("10.0.0.2"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->serverAccessMode, -1);
    EXPECT_FALSE(a->serverAdminAvailable);
    EXPECT_FALSE(a->serverQuickConnect);

    // A key already present fails the add, in any case.
    EXPECT_EQ(add(list, QStringLiteral("again"), QStringLiteral("HOST-A")), nullptr);
    EXPECT_EQ(list.Count(), 2);

    // Positions count from 1, so 0 and Count() + 1 are the nearest positions outside the list, and
    // both give null.
    EXPECT_EQ(list.Item(1), a);
    EXPECT_EQ(list.Item(2), b);
    EXPECT_EQ(list.Item(0), nullptr);
    EXPECT_EQ(list.Item(3), nullptr);
    // The key is address and port joined by a colon; this one differs from the stored host-a:3006
    // in case alone.
    EXPECT_EQ(list.Item(QStringLiteral("Host-A:3006")), a);
    EXPECT_EQ(list.Item(QStringLiteral("unknown")), nullptr);

    // An empty key adds without a key; it cannot be found by key.
    auto c = list.Add(QStringLiteral("C"), QString(), QString(), 0, {}, {}, {}, {}, {}, 0, false,
                      {}, {}, {}, -1, false, false, QString());
    ASSERT_TRUE(c);
    EXPECT_EQ(list.Item(QString()), nullptr);

    QStringList names;
    for (const auto& s : list)
        names << s->serverName;
    EXPECT_EQ(names, QStringList({"A", "B", "C"}));

    // Removal by key also ignores case, and the later entries move up: B goes from position 2 to
    // 1.
    EXPECT_TRUE(list.Remove(QStringLiteral("HOST-A:3006")));
    EXPECT_EQ(list.Item(1), b);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(ServersXml, LoadTakesEveryChildElementOnceAndReadsFlagsLoosely)
{
    qv::ui::ScopedScriptedPrompter prompts;
    colServers list;
    // An entry from before the load must be gone afterwards; the three names expected below leave
    // no room for it.
    add(list, QStringLiteral("stale"), QStringLiteral("stale-entry"));
    Servers_LoadFrom(list, fixture("servers_mixed.xml"));
    EXPECT_TRUE(prompts.p.calls.isEmpty());

    ASSERT_EQ(list.Count(), 3);   // the two duplicates of address and port (one in other case) made no entry
    EXPECT_EQ(list.Item(QStringLiteral("stale-entry")), nullptr);

    struct Expect {
        QString name, ip, port, mobiServer, adminUser;
        bool skip, expand, mobiAlways, remember;
    };
    // The last row has an address but no port. The port stays empty instead of being filled with a
    // default, and the entry is found under the key made from that empty port.
    const Expect expected[] = {
        {"Warehouse A", "10.1.2.3", "3006", "mdm.example", "admin1", true, false, true, true},
        {"Depot", "depot.example", "4010", "", "", false, true, false, false},
        {"Any child element counts", "10.9.9.9", "", "", "", false, false, false, false},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto s = list.Item(i + 1);
        const Expect& e = expected[i];
        EXPECT_EQ(s->serverName, e.name);
        EXPECT_EQ(s->serverIP, e.ip);
        // The key is built from the expected values, not from the entry, so this proves that the
        // load filed the server under its own address and port.
        EXPECT_EQ(list.Item(serverKey(e.ip, e.port)), s);
        EXPECT_EQ(s->serverPort, e.port);
        EXPECT_EQ(s->serverSkip, e.skip);
        EXPECT_EQ(s->serverAutoExpand, e.expand);
        EXPECT_EQ(s->mobiServer, e.mobiServer);
        EXPECT_EQ(s->mobiAlwaysAvailable, e.mobiAlways);
        EXPECT_EQ(s->rememberMe, e.remember);
        EXPECT_EQ(s->serverAdminUser, e.adminUser);
        EXPECT_EQ(s->serverBuild, 0);
        EXPECT_EQ(s->serverAccessMode, -1);
    }
}

// Servers are kept by address and port: two stand-in servers on one address are two entries,
// and both survive a save of servers.xml.
TEST(ServersXml, OneAddressWithTwoPortsIsTwoServersThroughASave)
{
    qv::ui::ScopedScriptedPrompter prompts;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("servers.xml"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The third element repeats the second's address and port under another name. The first to
        // come keeps the key, so the list ends with two entries and "Same again" is dropped.
        f.write("<servers><server server_ip=\"127.0.0.1\" server_port=\"3006\">First</server>"
                "<server server_ip=\"127.0.0.1\" server_port=\"3100\">Second</server>"
                "<server server_ip=\"127.0.0.1\" server_port=\"3100\">Same again</server></servers>");
    }
    colServers list;
    Servers_LoadFrom(list, path);
    // The lookups below use their result at once, so a wrong count has to stop the test before a
    // null pointer is followed.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(QStringLiteral("127.0.0.1:3006"))->serverName, QStringLiteral("First"));
    EXPECT_EQ(list.Item(QStringLiteral("127.0.0.1:3100"))->serverName, QStringLiteral("Second"));
    EXPECT_EQ(list.Item(2)->key(), QStringLiteral("127.0.0.1:3100"));
    // A new one on the same address with a third port is added; the same address and port is not.
    EXPECT_TRUE(list.Add(QStringLiteral("Third"), QStringLiteral("127.0.0.1"), QStringLiteral("3101"), 0, {}, {}, {}, {},
                         {}, 0, false, {}, {}, {}, -1, false, false, serverKey(QStringLiteral("127.0.0.1"), QStringLiteral("3101"))));
    EXPECT_FALSE(list.Add(QStringLiteral("Again"), QStringLiteral("127.0.0.1"), QStringLiteral("3006"), 0, {}, {}, {}, {},
                          {}, 0, false, {}, {}, {}, -1, false, false, serverKey(QStringLiteral(" 127.0.0.1 "), QStringLiteral("3006"))));

    ASSERT_TRUE(Servers_SaveTo(list, path));
    colServers back;
    Servers_LoadFrom(back, path);
    QStringList seen;
    // Name and key joined in list order check three things at once: that the entries survived,
    // that they kept their order, and that the keys came out the same after loading.
    for (const auto& s : back)
        seen << s->serverName + QLatin1Char('@') + s->key();
    EXPECT_EQ(seen, (QStringList{"First@127.0.0.1:3006", "Second@127.0.0.1:3100", "Third@127.0.0.1:3101"}));
    EXPECT_TRUE(prompts.p.calls.isEmpty());
}

TEST(ServersXml, MissingFileGivesAnEmptyListSilently)
{
    QTemporaryDir dir;
    qv::ui::ScopedScriptedPrompter prompts;
    colServers list;
    // The old entry shows that a missing file empties the list; it does not leave the previous
    // contents standing.
    add(list, QStringLiteral("old"), QStringLiteral("old"));
    Servers_LoadFrom(list, dir.filePath(QStringLiteral("missing.xml")));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(prompts.p.calls.isEmpty());
}

// Read as an empty list, a file with another root would be saved over at the next change.
TEST(ServersXml, AnotherRootIsKeptAsideAndNeverSavedOver)
{
    // The file is well-formed and even holds a servers element, but below another root. The server
    // inside must not be read.
    const QByteArray other = "<config><servers><server server_ip=\"1.2.3.4\">x</server></servers></config>";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("servers.xml"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(other);
    }
    qv::ui::ScopedScriptedPrompter prompts;
    colServers loaded;
    Servers_LoadFrom(loaded, path);
    EXPECT_EQ(loaded.Count(), 0);
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("Servers_Load"));
    EXPECT_TRUE(prompts.p.calls[0].text.contains(QStringLiteral("its root element is 'config', not 'servers'")))
        << prompts.p.calls[0].text.toStdString();

    add(loaded, QStringLiteral("New"), QStringLiteral("10.0.0.3"));
    // The load has already put the foreign content aside, so this save may take the original name.
    // The bytes are compared after the save, which is when a loss would show.
    ASSERT_TRUE(Servers_SaveTo(loaded, path));
    EXPECT_EQ(readAll(path + QStringLiteral(".unreadable")), other);
    colServers again;
    Servers_LoadFrom(again, path);
    ASSERT_EQ(again.Count(), 1);
}

TEST(ServersXml, UnreadableFileIsKeptAsideBeforeAnythingIsSaved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("servers.xml"));
    colServers list;
    add(list, QStringLiteral("North DC"), QStringLiteral("10.0.0.1"));
    add(list, QStringLiteral("South DC"), QStringLiteral("10.0.0.2"));
    ASSERT_TRUE(Servers_SaveTo(list, path));
    // Cutting 30 bytes off the end takes the closing tag of the root with it, so the file can no
    // longer be parsed.
    QByteArray truncated = readAll(path);
    truncated.chop(30);
    // An earlier unreadable file keeps its place too.
    for (const QString& name : {QStringLiteral("servers.xml"), QStringLiteral("servers.xml.unreadable")}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(truncated);
    }

    qv::ui::ScopedScriptedPrompter prompts;
    colServers loaded;
    Servers_LoadFrom(loaded, path);
    EXPECT_EQ(loaded.Count(), 0);
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("Servers_Load"));
    // A list that cannot be read is shown as an exclamation, while a failed save is shown as
    // critical.
    EXPECT_EQ(prompts.p.calls[0].icon, qv::ui::Icon::Exclamation);
    const QString aside = dir.filePath(QStringLiteral("servers.xml.unreadable-2"));
    EXPECT_TRUE(prompts.p.calls[0].text.contains(aside)) << prompts.p.calls[0].text.toStdString();
    EXPECT_TRUE(prompts.p.calls[0].text.contains(QStringLiteral("cannot be read: "))) << prompts.p.calls[0].text.toStdString();
    EXPECT_EQ(readAll(aside), truncated);

    // The next save writes a new list; the kept file is untouched.
    add(loaded, QStringLiteral("New"), QStringLiteral("10.0.0.3"));
    ASSERT_TRUE(Servers_SaveTo(loaded, path));
    EXPECT_EQ(readAll(aside), truncated);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("servers.xml.unreadable"))), truncated);
    colServers again;
    Servers_LoadFrom(again, path);
    ASSERT_EQ(again.Count(), 1);
    EXPECT_EQ(again.Item(1)->serverName, QStringLiteral("New"));
}

TEST(ServersXml, ANameNoXmlCanHoldStillSavesAFileThatReadsBack)
{
    // The dialog refuses such names; the writer must not break the file should one get through.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("servers.xml"));
    colServers list;
    // XML 1.0 cannot hold U+000B or U+FFFF even as a character reference. The name loses both,
    // which leaves "DockDoors " with a trailing blank, and that blank is gone too once the name is
    // read back.
    auto a = add(list, QStringLiteral("Dock\u000bDoors \uffff"), QStringLiteral("10.0.0.1"));
    a->mobiServer = QStringLiteral("mdm\u0001");
    // The admin user is written only for a remembered login; without this flag the check on "ops"
    // would have nothing to read.
    a->rememberMe = true;
    a->serverAdminUser = QStringLiteral("ops\u001b");
    // A second server after the damaged one shows that the rest of the file still parses, not just
    // its beginning.
    add(list, QStringLiteral("Second"), QStringLiteral("10.0.0.2"));
    ASSERT_TRUE(Servers_SaveTo(list, path));

    qv::ui::ScopedScriptedPrompter prompts;
    colServers back;
    Servers_LoadFrom(back, path);
    EXPECT_TRUE(prompts.p.calls.isEmpty());
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Item(1)->serverName, QStringLiteral("DockDoors"));
    EXPECT_EQ(back.Item(1)->mobiServer, QStringLiteral("mdm"));
    EXPECT_EQ(back.Item(1)->serverAdminUser, QStringLiteral("ops"));
    EXPECT_EQ(back.Item(2)->serverName, QStringLiteral("Second"));
}

TEST(ServersXml, SaveWritesDeclarationCommentAndAttributesInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("servers.xml"));
    colServers list;
    auto a = add(list, QStringLiteral("Dock & Yard"), QStringLiteral("10.0.0.1"));
    a->serverSkip = true;
    // The blanks around the address must be gone in the file, as mobi_server="mdm.local" below
    // shows.
    a->mobiServer = QStringLiteral("  mdm.local  ");
    a->rememberMe = true;
    a->serverAdminUser = QStringLiteral("ops");
    auto quick = add(list, QStringLiteral("Quick"), QStringLiteral("10.0.0.9"));
    // An entry made for a quick connection stays in the list but is left out of the file, so two
    // of the three servers are written.
    quick->serverQuickConnect = true;
    auto b = add(list, QStringLiteral("Back office"), QStringLiteral("office.local"));
    b->serverAutoExpand = true;
    b->mobiAlwaysAvailable = true;
    // rememberMe stays false here, so the user name must not reach the file: the second element
    // below has no remember_user attribute at all.
    b->serverAdminUser = QStringLiteral("not remembered");

    ASSERT_TRUE(Servers_SaveTo(list, path));
    const QString text = QString::fromUtf8(readAll(path));

    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!--servers_v1_0 DTD-->")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Quick")));
    EXPECT_FALSE(text.contains(QStringLiteral("not remembered")));

    // Captures the attribute text and the content of each server as stored, without parsing. That
    // way the order of the attributes and the escaping of "&" as "&amp;" are checked too, which a
    // parser would hide.
    const QRegularExpression server(QStringLiteral("<server ([^>]*)>([^<]*)</server>"));
    QStringList elements;
    for (auto it = server.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        elements << m.captured(1) + QStringLiteral(" | ") + m.captured(2);
    }
    // The expected lists fix the attribute order and show that false flags and an empty
    // mobi_server are written out; remember_user alone is left out when it does not apply.
    EXPECT_EQ(elements, QStringList({
        QStringLiteral("server_ip=\"10.0.0.1\" server_port=\"3006\" server_skip=\"true\" "
                       "server_expand=\"false\" mobi_server=\"mdm.local\" mobi_alwaysavailable=\"false\" "
                       "remember_user=\"ops\" | Dock &amp; Yard"),
        QStringLiteral("server_ip=\"office.local\" server_port=\"3006\" server_skip=\"false\" "
                       "server_expand=\"true\" mobi_server=\"\" mobi_alwaysavailable=\"true\" | Back office"),
    }));
    // The root carries no attributes, and only white space stands between it and the first server.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("<servers>\\s*<server "))));
}

TEST(ServersXml, RoundTripKeepsOnlyTheStoredFields)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("servers.xml"));
    colServers list;
    auto a = add(list, QStringLiteral("Main DC \u00c9st"), QStringLiteral("dc1.example"));
    a->serverPort = QStringLiteral("4000");
    a->serverSkip = true;
    a->serverAutoExpand = true;
    a->mobiServer = QStringLiteral("mdm");
    a->mobiAlwaysAvailable = true;
    a->rememberMe = true;
    a->serverAdminUser = QStringLiteral("alice");
    // Nothing below may be stored.
    a->serverBuild = 150;
    a->serverSN = QStringLiteral("SN1");
    a->serverConnections = 12;
    a->serverAuthenticated = true;
    a->serverPassword = QStringLiteral("legacy-pw");
    a->serverConnListPassword = QStringLiteral("conn-pw");
    a->serverSubnetListPassword = QStringLiteral("subnet-pw");
    a->serverAdminPassword = QStringLiteral("alice-pw");
    a->serverAccessMode = 1;
    a->serverUserFlags = QString(200, QLatin1Char('Y'));
    a->osPlatform = QStringLiteral("Linux");
    add(list, QStringLiteral("Second"), QStringLiteral("10.0.0.2"));

    ASSERT_TRUE(Servers_SaveTo(list, path));
    const QByteArray raw = readAll(path);
    // The raw bytes are searched, so a password written under an unexpected attribute name would
    // be found as well.
    for (const char* secret : {"legacy-pw", "conn-pw", "subnet-pw", "alice-pw", "SN1", "Linux"})
        EXPECT_FALSE(raw.contains(secret)) << secret;

    colServers back;
    Servers_LoadFrom(back, path);
    ASSERT_EQ(back.Count(), 2);
    const auto r = back.Item(1);
    // The name holds a letter outside ASCII, so equality also shows that the encoding is the same
    // on both ways.
    EXPECT_EQ(r->serverName, a->serverName);
    EXPECT_EQ(r->serverIP, QStringLiteral("dc1.example"));
    EXPECT_EQ(r->serverPort, QStringLiteral("4000"));
    EXPECT_TRUE(r->serverSkip);
    EXPECT_TRUE(r->serverAutoExpand);
    EXPECT_EQ(r->mobiServer, QStringLiteral("mdm"));
    EXPECT_TRUE(r->mobiAlwaysAvailable);
    // No flag for this is stored: the file has only the user name in remember_user, and its
    // presence turns the flag on again. The second server, saved without it, comes back with the
    // flag off.
    EXPECT_TRUE(r->rememberMe);
    EXPECT_EQ(r->serverAdminUser, QStringLiteral("alice"));
    EXPECT_EQ(r->serverBuild, 0);
    EXPECT_TRUE(r->serverSN.isEmpty());
    EXPECT_EQ(r->serverConnections, 0);
    EXPECT_FALSE(r->serverAuthenticated);
    EXPECT_TRUE(r->serverPassword.isEmpty());
    EXPECT_TRUE(r->serverAdminPassword.isEmpty());
    // Like the build and the password, the access mode set to 1 above is lost on purpose: a loaded
    // server starts at -1 again.
    EXPECT_EQ(r->serverAccessMode, -1);
    EXPECT_TRUE(r->serverUserFlags.isEmpty());
    EXPECT_EQ(back.Item(2)->serverIP, QStringLiteral("10.0.0.2"));
    EXPECT_FALSE(back.Item(2)->rememberMe);
}

TEST(ServersXml, FailedSaveReportsAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("servers.xml"));
    colServers old;
    add(old, QStringLiteral("Kept"), QStringLiteral("k"));
    ASSERT_TRUE(Servers_SaveTo(old, path));
    const QByteArray before = readAll(path);

    qv::ui::ScopedScriptedPrompter prompts;
    colServers list;
    // Twenty servers need far more bytes than the single one in the old file, so the write is
    // bound to hit the limit, which is set to the old file's size.
    for (int i = 0; i < 20; ++i)
        add(list, QStringLiteral("Server %1").arg(i), QStringLiteral("10.0.0.%1").arg(i));
    {
        // A disk that fills up during the write: files may not grow past the old file's size.
        qv::test::FileSizeLimit limit(before.size());
        EXPECT_FALSE(Servers_SaveTo(list, path));
    }
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("Servers_Save"));
    EXPECT_EQ(prompts.p.calls[0].icon, qv::ui::Icon::Critical);
    EXPECT_TRUE(prompts.p.calls[0].text.startsWith(QStringLiteral("Error No. ")));
    // The old list must survive to the byte, so a failed save may not have begun to overwrite it.
    EXPECT_EQ(readAll(path), before);
    // A listing with one name shows that no partly written helper file stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("servers.xml")});
}

TEST(ServersXml, GlobalListUsesTheDataFolder)
{
    QTemporaryDir dir;
    // The list and the data folder are globals shared by the whole test program. They are reset
    // before use and again at the end, so that no later test works with a folder that has been
    // deleted.
    resetGlobals();
    dataPath = dir.path();
    serverList = std::make_unique<colServers>();
    add(*serverList, QStringLiteral("Only"), QStringLiteral("10.1.1.1"));
    Servers_Save();
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("servers.xml"))));

    // Emptying the list first means that the server found after the load can have come from the
    // file alone.
    serverList->Clear();
    Servers_Load();
    ASSERT_EQ(serverList->Count(), 1);
    EXPECT_EQ(serverList->Item(1)->serverName, QStringLiteral("Only"));
    resetGlobals();
}
