// The screen-map manager against the stand-in server: renames reach both files or neither, maps a
// screen names stay, a VT host lists its family, and a captured screen travels to a second server
// in a .map file with every code intact.

#include "../e2e_logon/support.h"
#include "fakewindow.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/core/readstate.h"
#include "admin/hostmodel/hostfile.h"
#include "admin/logon/authenticate.h"
#include "admin/logs/ui/logviews.h"
#include "admin/recognition/mapmanager.h"
#include "admin/recognition/screenmaps.h"
#include "admin/recognition/ui/frmmapmanager.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/ui/listview.h"
#include "admin/sessions/ui/sessionfiles.h"
#include "admin/sessions/ui/sessionviews.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

using namespace qv::admin;

namespace {

const QString kMaps = QStringLiteral("screenmaps.xml");
const QString kHostsXml = QStringLiteral("hosts.xml");

// Returns empty bytes when the sample cannot be opened, so a missing file shows up in the
// expectations of the test that uses it. QV_SOURCE_DIR must expand to a string literal, since it
// is joined to the path at compile time.
QByteArray sampleVariant(const char* name)
{
    QFile f(QStringLiteral(QV_SOURCE_DIR "/simserver/sample-variants/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixture for tests that work on the global screenMaps, which the product code and the checks
// share.
class MapManagerE2E : public qv::admin::test::LogOnFixture {
protected:
    void TearDown() override
    {
        // The collection is global and outlives the test, so it is emptied here; otherwise the
        // next test would begin with this one's maps.
        screenMaps = colScreenMaps{};
        LogOnFixture::TearDown();
    }
    // Connects to sim, loads its maps and reads its hosts.xml as the manager does when it opens.
    void open(Sim& sim)
    {
        // The server has to be added first, because both calls below go through serverLink().
        addServer(sim.port(), 210);
        // A failed ASSERT leaves only this helper: the hosts are then not fetched, but the calling
        // test runs on with the failure recorded.
        ASSERT_TRUE(ScreenReco_ScreenMaps_Load(serverLink()));
        ScreenMap_FetchHosts(serverLink());
    }
    // Counts the put requests the server received for a file, whatever became of them. Each
    // comparison adds 0 or 1, and the name may stand anywhere in the request, in any case.
    static int puts(const Sim& sim, const QString& name)
    {
        int n = 0;
        for (const QString& r : sim.requests())
            n += r.startsWith(QStringLiteral("A8~0B~P~")) && r.contains(name, Qt::CaseInsensitive);
        return n;
    }
    // Counts the places where the name is the whole text between a tag's end and a following
    // string element, as in ">ord_screen<string ". The match is case-sensitive, and the same word
    // elsewhere in the file is not counted.
    static int screensNaming(const QByteArray& hosts, const QString& name)
    {
        return int(QString::fromUtf8(hosts).count(QStringLiteral(">") + name + QStringLiteral("<string ")));
    }
    // Picks the message boxes with the rename title, in the order shown. Both the questions asked
    // by Rename and the notice given by Commit carry that title.
    QList<qv::ui::ScriptedPrompter::Call> renameBoxes()
    {
        QList<qv::ui::ScriptedPrompter::Call> out;
        for (const auto& c : prompts().callsOf(QStringLiteral("message")))
            if (c.title == QStringLiteral("Rename Screen Map"))
                out << c;
        return out;
    }
    // Renames ord_screen to B and then B to C. The selection is set only once, so the second
    // Rename relies on the first one leaving the renamed map selected. Nothing is committed here;
    // the caller does that.
    void renameTwice(ScreenMapManager& manager)
    {
        manager.ListLoad(QString());
        manager.selected = QStringLiteral("ord_screen");
        prompts().inputs = {QStringLiteral("B"), QStringLiteral("C")};
        ASSERT_TRUE(manager.Rename());
        ASSERT_TRUE(manager.Rename());
    }
};

} // namespace

// B exists only between the two renames and must reach neither file: hosts.xml has to go from
// ord_screen straight to C.
TEST_F(MapManagerE2E, RenameTwiceRewritesHostsOnceFromTheFirstNameToTheLast)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    // Taken before the manager touches anything; the counts and the byte comparison below are
    // measured against it.
    const QByteArray hostsBefore = sim.readFile(kHostsXml);
    // Without at least one screen naming the map, the comparison of counts below would hold as 0
    // equal to 0 and prove nothing.
    ASSERT_GE(screensNaming(hostsBefore, QStringLiteral("ord_screen")), 1);
    open(sim);
    ScreenMapManager manager(serverLink(), Hosts_LocalPath());
    renameTwice(manager);
    manager.Commit();

    // Two renames, yet one upload of each file.
    EXPECT_EQ(puts(sim, kMaps), 1);
    EXPECT_EQ(puts(sim, kHostsXml), 1);
    const QByteArray hosts = sim.readStored(kHostsXml);
    EXPECT_EQ(screensNaming(hosts, QStringLiteral("ord_screen")), 0);
    EXPECT_EQ(screensNaming(hosts, QStringLiteral("C")), screensNaming(hostsBefore, QStringLiteral("ord_screen")));
    EXPECT_FALSE(hosts.contains(">B<"));
    // Nothing else of the file changed.
    QByteArray expected = hostsBefore;
    // A plain byte replacement, so the comparison also fails on changed whitespace, attribute
    // order or encoding, not just on a lost element.
    expected.replace(">ord_screen<string ", ">C<string ");
    EXPECT_EQ(hosts, expected);
    const QByteArray maps = sim.readFile(kMaps);
    EXPECT_TRUE(maps.contains(">C<text_layer>"));
    EXPECT_FALSE(maps.contains("ord_screen"));
    EXPECT_EQ(renameBoxes().size(), 2);   // the two questions
}

// The maps are accepted by the server in both cases and the hosts are not written, so Commit has
// to undo a rename that is already stored. Server, memory and local copy must all end up with the
// old name.
TEST_F(MapManagerE2E, HostsThatDoNotGetThereGiveTheMapsTheirOldNamesBack)
{
    struct Case {
        const char* name;
        bool refuse;        // the server refuses the put of hosts.xml
        bool otherUser;     // hosts.xml changes on the server meanwhile and the user keeps it
        int failedBoxes;    // "Save Telnet Hosts File"
    } cases[] = {{"refused upload", true, false, 1}, {"conflict answered No", false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompter keeps its record across the loop; clearing it makes the box counts below
        // belong to one case.
        prompts().calls.clear();
        // Only hosts.xml is refused. The put of the maps still succeeds, which is what makes
        // taking it back necessary.
        Sim sim(c.refuse ? QStringList{QStringLiteral("--refuse-put"), kHostsXml} : QStringList{});
        ASSERT_TRUE(sim.ok());
        open(sim);
        ScreenMapManager manager(serverLink(), Hosts_LocalPath());
        renameTwice(manager);
        QByteArray hostsOnServer = sim.readFile(kHostsXml);
        // The change goes straight into the server's data file after the manager has fetched its
        // copy, so the two differ when Commit runs. A comment before the closing tag keeps the XML
        // well formed.
        if (c.otherUser) {
            hostsOnServer.replace("</hosts>", "<!-- another user --></hosts>");
            // Closed at the end of this block, which puts the change on disk before Commit.
            QFile f(sim.dataPath(kHostsXml));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(hostsOnServer);
        }
        // Read through a lambda so that the file is closed again before Commit, which may need to
        // write it.
        const QByteArray localBefore = [] {
            QFile f(Hosts_LocalPath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // The two rename questions were answered; then the conflict, if any, with No.
        prompts().answers = {qv::ui::Answer::No};
        manager.Commit();

        // Holds the original hosts in the refused case and the other user's version in the
        // conflict case; neither may be overwritten.
        EXPECT_EQ(sim.readFile(kHostsXml), hostsOnServer);
        // Stored under the new name, then again under the old one.
        EXPECT_EQ(puts(sim, kMaps), 2);
        const QByteArray maps = sim.readStored(kMaps, 2);
        EXPECT_TRUE(maps.contains(">ord_screen<text_layer>"));
        EXPECT_FALSE(maps.contains(">C<text_layer>"));
        // The collection in memory has to be rolled back as well, or the next save would bring C
        // back.
        EXPECT_TRUE(screenMaps.Exists(QStringLiteral("ord_screen")));
        EXPECT_FALSE(screenMaps.Exists(QStringLiteral("C")));
        // The local copy is as it was fetched, without the rewrite.
        QFile local(Hosts_LocalPath());
        ASSERT_TRUE(local.open(QIODevice::ReadOnly));
        EXPECT_EQ(local.readAll(), localBefore);
        // Answering No to the conflict is the user's own choice and shows no failure box; a
        // refused put shows one.
        EXPECT_EQ(messagesTitled(QStringLiteral("Save Telnet Hosts File")).size(), c.failedBoxes);
        EXPECT_EQ(messagesTitled(QStringLiteral("Configuration File Conflict")).size(), c.otherUser ? 1 : 0);
        const auto told = renameBoxes();
        // Two questions from Rename and one notice from Commit. The size is asserted first because
        // last() must not be called on an empty list.
        ASSERT_EQ(told.size(), 3);
        EXPECT_TRUE(told.last().text.contains(QStringLiteral("keep their old names")));
        // TearDown runs only after the whole loop, so the maps are emptied here for the next case.
        screenMaps = colScreenMaps{};
    }
}

// Commit follows the refused deletion to show that it left nothing to save.
TEST_F(MapManagerE2E, AMapAScreenNamesIsNotDeleted)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    open(sim);
    ScreenMapManager manager(serverLink(), Hosts_LocalPath());
    manager.ListLoad(QString());
    // Other letter case and a trailing space: the lookup must still find ord_screen. The message
    // below shows the name trimmed, with its case as given.
    manager.selected = QStringLiteral("ORD_SCREEN ");
    EXPECT_EQ(manager.Remove(), ScreenMapManager::Removed::No);
    const auto shown = messagesTitled(QStringLiteral("Delete Screen Map"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().text, QStringLiteral("The Screen Map 'ORD_SCREEN' is currently in use and cannot be deleted."));
    EXPECT_TRUE(screenMaps.Exists(QStringLiteral("ord_screen")));
    manager.Commit();
    EXPECT_EQ(puts(sim, kMaps), 0);
}

TEST_F(MapManagerE2E, AVtHostListsVtAndBlankEmulationMapsOnly)
{
    // The second argument replaces the server's screenmaps.xml with a sample holding maps of
    // several emulations.
    Sim sim({}, {{kMaps, sampleVariant("screenmaps-families.xml")}});
    ASSERT_TRUE(sim.ok());
    open(sim);
    ScreenMapManager manager(serverLink(), Hosts_LocalPath());
    // Filtering goes by family, not by exact emulation: VT220 also lists scan_vt100. any_screen
    // has no emulation and is in every list; an empty emulation filters nothing and gives all six.
    struct Case {
        const char* emulation;
        QStringList names;
    } cases[] = {
        {"VT220", {"any_screen", "scan_vt100", "ship_vt220"}},
        {"5250", {"any_screen", "menu_5250"}},
        {"", {"any_screen", "entry_3270", "menu_5250", "scan_vt100", "ship_vt220", "zarn_main"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emulation);
        // One manager serves all cases, so each load must replace the earlier rows instead of
        // adding to them.
        manager.ListLoad(QString::fromLatin1(c.emulation));
        QStringList names;
        for (const auto& r : manager.rows())
            names << r.name;
        // Comparing the lists checks the order too, which is alphabetical.
        EXPECT_EQ(names, c.names);
        // Loading also selects the first row, any_screen in each case.
        EXPECT_EQ(manager.selected, c.names.first());
    }
}

TEST_F(MapManagerE2E, SelectorOfAVtScreenOffersVtAndBlankEmulationMapsOnly)
{
    Sim sim({}, {{kMaps, sampleVariant("screenmaps-families.xml")}});
    ASSERT_TRUE(sim.ok());
    open(sim);
    // A VT screen is offered the maps of both VT types and the one without emulation; it takes the
    // latter. The 5250, 3270 and other maps are not listed.
    struct Case {
        const char* emulation;
        QStringList rows;
    } cases[] = {
        {"VT220", {"any_screen", "scan_vt100", "ship_vt220"}},
        {"VT100", {"any_screen", "scan_vt100", "ship_vt220"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emulation);
        // Browse takes no emulation argument; it is set through this scope, which must therefore
        // stay alive until the call below has returned.
        const ScreenMapsScope scope({nullptr, QStringLiteral("Carton"), QString::fromLatin1(c.emulation), false});
        QStringList rows;
        // Browse blocks in its modal dialog, so the steps on the dialog are queued beforehand and
        // run once its event loop starts.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<FrmMapManager*>(QApplication::activeModalWidget());
            ASSERT_TRUE(w);
            // Read before the double click, which ends the dialog.
            for (int i = 0; i < w->lvElements->rowCount(); ++i)
                rows << w->lvElements->rowAt(i)->text(0);
            // Row keys are "MAP-" followed by the map's name.
            qv::ui::ListRow* blank = w->lvElements->row(QStringLiteral("MAP-any_screen"));
            if (!blank) {
                w->close();   // nothing taken: the check below fails
                return;
            }
            w->lvElements->setCurrentRow(blank);
            // Emitting the signal stands for the user's double click, so no mouse position has to
            // be worked out.
            emit w->lvElements->rowDoubleClicked(blank);
        });
        // ship_vt220 is passed in and any_screen comes back, so the result is the row taken and
        // not the name handed over.
        EXPECT_EQ(ScreenReco_ScreenMaps_Browse(serverLink(), false, QStringLiteral("ship_vt220"), false, true),
                  QStringLiteral("any_screen"));
        EXPECT_EQ(rows, c.rows);
    }
    EXPECT_TRUE(prompts().callsOf(QStringLiteral("message")).isEmpty());
}

TEST_F(MapManagerE2E, CaptureExportAndImportOnASecondServerKeepEveryCode)
{
    Sim first;
    ASSERT_TRUE(first.ok());
    open(first);
    // The capture's fetch writes the session's screen here.
    QDir().mkpath(dataPath + QStringLiteral("/files"));
    {
        // The inner block closes the file, so its content is written out before Add reads it.
        QFile capture(ScreenMap_CaptureFile());
        ASSERT_TRUE(capture.open(QIODevice::WriteOnly));
        capture.write(first.readFile(QStringLiteral("QuorvantisScreenMap.00011")));
    }
    ASSERT_TRUE(ScreenReco_ScreenMap_Add(serverLink(), QStringLiteral("Pick Screen")));
    EXPECT_EQ(puts(first, kMaps), 1);
    const auto captured = screenMaps.Item(QStringLiteral("Pick Screen"));
    ASSERT_TRUE(captured);
    // Holds the control codes 0x01 and 0x1b, which XML 1.0 text cannot carry as they are; they
    // must survive the capture, the .map file and both servers.
    EXPECT_EQ(captured->mapTextLayer, QString::fromUtf16(u"PICK  \x01\x1bQ1QTY  _____"));
    EXPECT_EQ(captured->mapColorLayer.at(8).unicode(), 0x14);
    EXPECT_EQ(captured->mapInputFields, QStringList{QStringLiteral("START15END19")});
    EXPECT_TRUE(first.readStored(kMaps).contains("Pick Screen"));

    const QString file = tmp_.filePath(QStringLiteral("pick.map"));
    prompts().paths = {file};
    // Lower case on purpose: the export has to find "Pick Screen" regardless of case.
    ScreenReco_ScreenMap_Export(QStringLiteral("pick screen"));
    ASSERT_TRUE(QFile::exists(file));
    // Copied by value, so the reference stays unchanged when the second server's maps are loaded
    // into the collection.
    const clsScreenMap sent = *captured;

    Sim second;
    ASSERT_TRUE(second.ok());
    open(second);
    // Shows that loading the second server's maps dropped those of the first; only the import can
    // bring the map in now.
    ASSERT_FALSE(screenMaps.Exists(QStringLiteral("Pick Screen")));
    ScreenMapManager manager(serverLink(), Hosts_LocalPath());
    prompts().paths = {file};
    ASSERT_TRUE(manager.Import());
    manager.Commit();
    EXPECT_EQ(puts(second, kMaps), 1);

    // What the second server stored reads back as what was captured.
    const QString back = tmp_.filePath(QStringLiteral("back.xml"));
    {
        QFile f(back);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(second.readStored(kMaps));
    }
    // Read into a collection of its own, so the checks below see the stored file and not what is
    // in memory.
    colScreenMaps stored;
    ASSERT_EQ(ScreenMaps_ReadFile(back, stored), MapsRead::Read);
    const auto m = stored.Item(QStringLiteral("Pick Screen"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->mapTextLayer, sent.mapTextLayer);
    EXPECT_EQ(m->mapColorLayer, sent.mapColorLayer);
    EXPECT_EQ(m->mapAttributeLayer, sent.mapAttributeLayer);
    EXPECT_EQ(m->mapInputFields, sent.mapInputFields);
    EXPECT_TRUE(stored.Exists(QStringLiteral("ord_screen")));   // the server's own maps stay
}

// The first two files fail while being read; the third is read and then fails at the upload. No
// case may leave a map behind.
TEST_F(MapManagerE2E, CaptureFilesOfTheServerThatCannotBeStored)
{
    Sim sim({QStringLiteral("--refuse-put"), kMaps});
    ASSERT_TRUE(sim.ok());
    open(sim);
    QDir().mkpath(dataPath + QStringLiteral("/files"));
    struct Case {
        const char* file;
        const char* title;   // the box
    } cases[] = {
        {"QuorvantisScreenMap.norows", "ScreenReco_ScreenMap_Add"},
        {"QuorvantisScreenMap.malformed", "Quorvantis Administrator"},
        // Read, but the server refuses the maps: the capture is taken out again.
        {"QuorvantisScreenMap.00012", "Save Screen Maps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        prompts().calls.clear();
        // QFile::copy does not overwrite an existing file, so the capture of the previous case has
        // to go first.
        QFile::remove(ScreenMap_CaptureFile());
        QFile::copy(sim.dataPath(QString::fromLatin1(c.file)), ScreenMap_CaptureFile());
        EXPECT_FALSE(ScreenReco_ScreenMap_Add(serverLink(), QStringLiteral("New Map")));
        EXPECT_FALSE(screenMaps.Exists(QStringLiteral("New Map")));
        EXPECT_EQ(messagesTitled(QString::fromLatin1(c.title)).size(), 1);
    }
    // The count from loading, unchanged after three failed additions.
    EXPECT_EQ(screenMaps.Count(), 4);
}

// The capture as the live-session list runs it: the server makes the file from the session's
// screen, the administrator fetches it and adds the map under the name typed.
class CaptureE2E : public MapManagerE2E {
protected:
    // Connects the session view to the recognition functions. Browsing is replaced by a recorder,
    // so no modal dialog opens and the name passed can be checked.
    void SetUp() override
    {
        MapManagerE2E::SetUp();
        SessionFileLinks links;
        links.logFileGet = LogFileGet;
        links.screenMapsLoad = [] { return ScreenReco_ScreenMaps_Load(serverLink()); };
        links.screenMapExists = ScreenReco_ScreenMap_Exists;
        // serverLink() is evaluated when the link is called, not here, since the server is added
        // later by open().
        links.screenMapAdd = [](const QString& name) { return ScreenReco_ScreenMap_Add(serverLink(), name); };
        links.configFileGet = [](const QString& file) { return ConfigFileGet(file); };
        links.screenMapsBrowse = [this](const QString& name) { browsed_ << name; };
        setSessionFileLinks(links);
    }
    void TearDown() override
    {
        // One link holds a pointer to this fixture, so the links are removed before it is
        // destroyed.
        setSessionFileLinks({});
        serverLink().currentConnections.Clear();
        MapManagerE2E::TearDown();
    }
    // Runs the export from the session list. The order matters: open() provides currentServer, the
    // flags stand in for a log-on with admin rights, and the sessions must be listed before one
    // can be selected.
    void capture(Sim& sim, const char* session)
    {
        open(sim);
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        currentServer->serverUserAdminType = QStringLiteral("A");
        ASSERT_TRUE(Connections_ByGroupSubnetSessions(QStringLiteral("A"), {}, {}));
        // Leaves the named session as the only one selected for the export.
        window_.list->clearSelectedRows();
        // A session's row key is its number followed by SESSION, for example 00011SESSION.
        window_.list->setRowSelected(window_.list->row(QString::fromLatin1(session) + QStringLiteral("SESSION")), true);
        Connections_ExportMap();
    }
    QStringList titles()
    {
        QStringList out;
        for (const auto& c : prompts().callsOf(QStringLiteral("message")))
            out << c.title;
        return out;
    }
    // Turns each pair of hex digits into one character: "2007" gives U+0020 and U+0007. A single
    // digit left at the end is ignored.
    static QString hexCells(const QString& digits)
    {
        QString out;
        for (qsizetype i = 0; i + 1 < digits.size(); i += 2)
            out += QChar(digits.mid(i, 2).toUShort(nullptr, 16));
        return out;
    }
    // As a member it is registered before SetUp and stays so until after TearDown, so the window
    // exists for every call the test makes.
    qv::admin::test::FakeMainWindow window_;
    QStringList browsed_;
};

TEST_F(CaptureE2E, TheSessionsScreenArrivesAsAMapInTheManager)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    // The first name is taken: asked again.
    prompts().inputs = {QStringLiteral("ord_screen"), QStringLiteral("Live Pick")};
    capture(sim, "00011");
    EXPECT_EQ(titles(), (QStringList{"Duplicate Screen Map Name", "Screen Map Added"}));
    EXPECT_EQ(browsed_, QStringList{QStringLiteral("Live Pick")});

    // The session's text (control codes and XML's own characters too), colours and attributes.
    const auto map = screenMaps.Item(QStringLiteral("Live Pick"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->mapEmulation, QStringLiteral("5250"));
    EXPECT_EQ(map->mapHostRows, 3);
    EXPECT_EQ(map->mapHostCols, 12);
    // 3 rows of 12 make 36 cells: two full rows, then OK and ten spaces.
    EXPECT_EQ(map->mapTextLayer, QString::fromUtf16(u"RECV & <PO> QTY\x1b\x01 _____ OK          "));
    // 48 and 4 digits give 26 cells, and 20 zeros give ten more: 36, one colour for each cell of
    // the text.
    EXPECT_EQ(map->mapColorLayer, hexCells(QStringLiteral("202020202007070707070707" "0202021414020E0E0E0E0E02" "0A0A")
                                           + QString(20, u'0')));
    // 48 digits and 24 zeros again give 36 cells.
    EXPECT_EQ(map->mapAttributeLayer, hexCells(QStringLiteral("040404040400000000000000" "000000000000080808080800")
                                               + QString(24, u'0')));
    // The five underscores are cells 19 to 23 of the text, counted from 1 across the rows.
    EXPECT_EQ(map->mapInputFields, QStringList{QStringLiteral("START19END23")});
    EXPECT_EQ(puts(sim, kMaps), 1);
    EXPECT_TRUE(sim.readStored(kMaps).contains("Live Pick"));
    ScreenMapManager manager(serverLink(), Hosts_LocalPath());
    manager.ListLoad(QString());
    QStringList names;
    for (const auto& r : manager.rows())
        names << r.name;
    EXPECT_TRUE(names.contains(QStringLiteral("Live Pick"))) << names.join(QLatin1Char(',')).toStdString();
    // The server made the file when it was asked for.
    bool made = false;
    // QStringList::contains compares whole fields, so a single journal entry must hold all three
    // values.
    for (const QStringList& e : sim.journal(QStringLiteral("LOG")))
        made = made || (e.contains(QStringLiteral("capture")) && e.contains(QStringLiteral("00011"))
                        && e.contains(QStringLiteral("rows=3 cols=12")));
    EXPECT_TRUE(made) << sim.journalBytes().constData();
}

TEST_F(CaptureE2E, AFetchThatFailsAddsNoMapAndSaysWhy)
{
    struct Case {
        const char* name;
        QStringList args;
        const char* session;
        QStringList titles;   // the boxes, in order
        const char* why;      // in the first
    };
    // One transfer breaks off on the way; the other session has no screen, so there is no file to
    // fetch.
    const Case cases[] = {
        {"connection cut", {QStringLiteral("--cut-get"), QStringLiteral("QuorvantisScreenMap.00011")}, "00011",
         {"Receive File from Server", "Failure to communicate with Server", "Export Screen Map Failed"},
         "Connection closed with"},
        {"session without a screen", {}, "00012", {"File Not Found", "Export Screen Map Failed"},
         "The file 'QuorvantisScreenMap.00012' does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts().calls.clear();
        // An earlier capture stays as it was.
        QDir().mkpath(dataPath + QStringLiteral("/files"));
        {
            QFile earlier(ScreenMap_CaptureFile());
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        // An answer is ready although none should be asked for: if the name were requested after
        // all, a map called Never would appear and the checks below would fail.
        prompts().inputs = {QStringLiteral("Never")};
        Sim sim(c.args);
        ASSERT_TRUE(sim.ok());
        capture(sim, c.session);
        EXPECT_EQ(titles(), c.titles);
        // value(0) gives an empty call when no box was shown, so the check fails instead of
        // reading past the end.
        EXPECT_TRUE(prompts().callsOf(QStringLiteral("message")).value(0).text.contains(QLatin1String(c.why)));
        EXPECT_TRUE(prompts().callsOf(QStringLiteral("input")).isEmpty());
        EXPECT_FALSE(screenMaps.Exists(QStringLiteral("Never")));
        EXPECT_EQ(puts(sim, kMaps), 0);
        QFile earlier(ScreenMap_CaptureFile());
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
        // A broken transfer may neither replace the earlier capture nor leave a partial .tmp file
        // beside it.
        EXPECT_FALSE(QFile::exists(ScreenMap_CaptureFile() + QStringLiteral(".tmp")));
        EXPECT_TRUE(browsed_.isEmpty());
    }
}
