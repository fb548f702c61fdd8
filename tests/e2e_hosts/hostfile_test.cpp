// hosts.xml between the stand-in server and the host groups: one group saved with one upload,
// every build gate of the writer against golden files, hosts that cannot be read or written, and
// an upload the server refuses.

#include "../e2e_logon/support.h"
#include "golden.h"
#include "tests/admin_hosts/hostdump.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/hostmodel/hostfile.h"
#include "admin/hostmodel/hostmodel.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/xml/dom.h"

#include <QFile>

using namespace qv::admin;
using qv::ui::Icon;

namespace {

// The one file name serves three uses here: the key of the content a Sim is started with, the name
// given to readFile and readStored, and the argument of localCopy.
const QString kHosts = QStringLiteral("hosts.xml");
// The template of which goldenFile makes one text per build. The text for 207 is what the server
// starts with in the gate test, and the text for each tested build is what a save must produce
// there.
const QString kRich = QStringLiteral(QV_FIXTURES_DIR "/e2e_hosts/rich_group.tmpl");

// The serialized child elements of a hosts.xml root, in order.
QStringList rootChildren(const QByteArray& file)
{
    // Each child is put alone under a fresh `x` root and written without indentation, so an entry
    // gives the same text wherever it stands in the file. That lets a test compare a group that
    // moved to the end with its earlier self.
    qv::xml::Document doc;
    QStringList out;
    // An unreadable file gives a list of one text, so a check for six entries fails instead of
    // comparing two empty lists.
    if (!doc.loadXml(file))
        return {QStringLiteral("unreadable: ") + doc.parseError().reason};
    for (const qv::xml::Element& child : doc.documentElement().childElements()) {
        qv::xml::Document one;
        one.setIndented(false);
        one.setDocumentElement(one.createElement(QStringLiteral("x")));
        one.documentElement().appendChild(child);
        out << QString::fromUtf8(one.toXml(false));
    }
    return out;
}

// Used on the server's request log with the prefix the tests count as an upload. A request that
// merely contains the prefix further on does not count.
int countStarting(const QStringList& texts, const QString& prefix)
{
    int n = 0;
    for (const QString& t : texts)
        n += t.startsWith(prefix) ? 1 : 0;
    return n;
}

// What a server of the given build keeps of a host group written for it and read back: the
// reader's defaults in place of everything the writer leaves out there.
void dropGated(colHosts& hosts, int build)
{
    // The hosts are changed in place, so the caller hands over a collection it no longer needs in
    // full. The tests on the build are cumulative: a low build passes through each block whose
    // limit it does not exceed.
    for (const auto& h : hosts) {
        // Up to 124 nothing beyond the host's own attributes is kept. The recognition screens are
        // cleared as well, so `continue` passes over the finer gates below, which would have no
        // screens to work on.
        if (build <= 124) {
            // A default-built host supplies the viewport and host API values, so the expectation
            // follows the class's own defaults instead of repeating them as numbers.
            const clsHosts bare;
            clsHosts& x = *h;
            x.hostViewPortLocked = bare.hostViewPortLocked;
            x.hostViewPortCol = bare.hostViewPortCol;
            x.hostViewPortRow = bare.hostViewPortRow;
            x.hostViewPortFollowCursor = bare.hostViewPortFollowCursor;
            x.hostAPISeparator = bare.hostAPISeparator;
            x.hostAPICol = bare.hostAPICol;
            x.hostAPIRow = bare.hostAPIRow;
            // Set outright and not taken from `bare`: false is what the host read back must hold
            // when nothing was stored for it.
            x.hostAPIAlwaysDisplay = false;
            x.hostScript.clear();
            x.reconnectAction.clear();
            x.tapSpotCollection.clear();
            x.hostProperties.Clear();
            x.altKeyboards.Clear();
            x.guiSettings.Clear();
            x.barcodePrefix.clear();
            x.barcodeSuffix.clear();
            x.fillShortScan = x.lastFieldEnter = false;
            x.barCodes.Clear();
            x.barcodesEnabled = false;
            x.hostRecoEnabled = false;
            x.hostRecoScreens.Clear();
            continue;
        }
        // The collection name is first kept at 149, so 148 loses it and 149 does not. Both builds
        // are in the test's list.
        if (build <= 148)
            h->tapSpotCollection.clear();
        for (const auto& s : h->hostRecoScreens) {
            // From 125 to 145 the screens survive but lose these settings. The cursor positions
            // are texts, and the value expected after reading is "0", not an empty string.
            if (build <= 145) {
                s->upscaleEnabled = s->upscaleFullScreen = false;
                s->viewportLockedRow = s->viewportLockedCol = 0;
                s->inactivityTimeout = 0;
                for (const auto& v : s->variables)
                    v->variableCursorRow = v->variableCursorCol = QStringLiteral("0");
                for (const auto& a : s->hostAPIs)
                    a->apiCursorRow = a->apiCursorCol = QStringLiteral("0");
                for (const auto& r : s->autoresponses)
                    r->responseCursorRow = r->responseCursorCol = QStringLiteral("0");
                for (const auto& m : s->inputModifiers)
                    m->modifierCursorRow = m->modifierCursorCol = QStringLiteral("0");
            }
            // At 140 and below the input modifiers go altogether, which makes the cursor reset
            // above moot for them. From 141 to 145 they stay, with both cursor positions at "0".
            if (build <= 140)
                s->inputModifiers.Clear();
            for (const auto& page : s->reformatScreens) {
                if (build <= 140)
                    page->screenBackground = QStringLiteral("black");
                for (const auto& e : page->screenElements) {
                    if (build <= 145)
                        e->elementInitialCursorPos = false;
                    // Taken once before the gates, since it depends only on the type, which none
                    // of them changes. The graphical flag is different: the first gate below may
                    // clear it, so it is tested afresh each time.
                    const bool input = e->elementType == QLatin1String("input");
                    // A graphical input field falls in steps. Up to 146 it becomes a plain field
                    // of height 1 without a value; from 147 to 200 it stays graphical but still
                    // loses height and value; from 201 to 206 only the value goes; at 207
                    // everything is kept. Clearing the flag here makes the next two tests pass
                    // over the field.
                    if (input && e->elementIsGUI && build <= 146) {
                        e->elementIsGUI = false;
                        e->elementHeight = 1;
                        e->elementValue.clear();
                    }
                    if (input && e->elementIsGUI && build <= 200)
                        e->elementHeight = 1;
                    if (input && e->elementIsGUI && build <= 206)
                        e->elementValue.clear();
                    // Three kinds of element share the limit of 150, and each loses something
                    // else: the copy block its graphical flag, the image its two colours, which
                    // read back as "0", and the button its input format.
                    if (build <= 150 && e->elementType == QLatin1String("copy"))
                        e->elementIsGUI = false;
                    if (build <= 150 && e->elementType == QLatin1String("guiimage"))
                        e->elementForeGround = e->elementBackGround = QStringLiteral("0");
                    if (build <= 150 && e->elementType == QLatin1String("guibutton"))
                        e->elementInputFormat.clear();
                }
            }
        }
    }
}

// Shared ground of the hosts.xml tests: it loads a group into the global hostEntries and keeps the
// two group flags that a later HostGroups_SaveGroup is given.
class HostFile : public qv::admin::test::LogOnFixture {
protected:
    bool loadGroup(const QString& name)
    {
        // The flags start as the opposite of what the sample's Warehouse group stores, so finding
        // them changed after the call shows they were read from the file. The result says nothing
        // about the load; callers check hostEntries.Count() instead.
        useName = false;
        showQuit = true;
        editGroupName = name;
        HostGroups_LoadHosts(serverLink(), name, useName, showQuit);
        return true;
    }
    bool useName = false;
    bool showQuit = true;
};

} // namespace

TEST_F(HostFile, GroupSaveSendsOnePutAndMovesOnlyThatGroupLast)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 210);
    // Taken before the save, because the comparison at the end needs the file as the server had
    // it.
    const QByteArray before = sim.readFile(kHosts);

    loadGroup(QStringLiteral("Warehouse"));
    ASSERT_EQ(hostEntries.Count(), 2);
    // loadGroup set these to false and true just before, so both values must have come from the
    // group element.
    EXPECT_TRUE(useName);
    EXPECT_FALSE(showQuit);
    EXPECT_EQ(hostEntries.Item(1)->hostname, QStringLiteral("Picking"));
    EXPECT_TRUE(HostGroups_SaveGroup(serverLink(), QStringLiteral("Warehouse"), useName, showQuit));

    EXPECT_EQ(countStarting(sim.requests(), QStringLiteral("A8~0B~P~")), 1);
    // The last TCP row of the journal belongs to the upload. Its value 2 is the outcome, "stored"
    // here and "refused-put" in the refusal test, and value 6 tells how the received XML parsed.
    const auto stored = sim.waitJournal(QStringLiteral("TCP"), 2);
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(stored.last().value(2), QStringLiteral("stored"));
    EXPECT_EQ(stored.last().value(6), QStringLiteral("xml=ok"));

    QStringList expected = rootChildren(before);
    ASSERT_EQ(expected.size(), 6);
    // Warehouse is third of the six entries. Taking it out leaves the five that must keep their
    // order at places 0 to 4, and the text taken out is what the last place must hold after the
    // save.
    const QString warehouse = expected.takeAt(2);
    const QStringList after = rootChildren(sim.readFile(kHosts));
    ASSERT_EQ(after.size(), 6);
    EXPECT_EQ(after.mid(0, 5), expected);   // the others unchanged and in their order
    EXPECT_TRUE(after.last().startsWith(QStringLiteral("<x><group name=\"Warehouse\" use_name=\"true\" show_quit=\"false\">")));
    EXPECT_EQ(after.last(), warehouse);      // nothing of the group was lost on the way
}

TEST_F(HostFile, GatesWriteTheGoldenBytesAndReadBackLessWhatTheyDrop)
{
    // The text for 207 is the fullest used here: dropGated takes nothing away at that build, so
    // whatever a lower build lacks was dropped by its own save.
    const QByteArray rich = qv::admin::test::goldenFile(kRich, 207);
    ASSERT_FALSE(rich.isEmpty());
    // The builds stand on both sides of each limit in dropGated: 124 and 125, 140 and 141, 145 and
    // 146, 146 and 147, 148 and 149, 150 and 151, 200 and 201, 206 and 207. A limit off by one
    // fails in at least one round.
    for (int build : {124, 125, 140, 141, 145, 146, 147, 148, 149, 150, 151, 200, 201, 206, 207}) {
        SCOPED_TRACE(build);
        // The recorded prompts outlive a round, and the last check of each round demands that it
        // showed none.
        prompts().calls.clear();
        Sim sim({QStringLiteral("--build"), QString::number(build)}, {{kHosts, rich}});
        ASSERT_TRUE(sim.ok());
        addServer(sim.port(), build);
        // The round before left a local copy saved for another build. Its checksum and the copy
        // are both dropped so that the load below works from this server's file.
        ConfigFileLastCRCClear();
        QFile::remove(localCopy(kHosts));

        loadGroup(QStringLiteral("Rich"));
        ASSERT_EQ(hostEntries.Count(), 2);
        // The loaded hosts move to `original` for the comparison after the second load. The
        // moved-from global is given a fresh collection before it is used again and is then filled
        // from them under the same keys, so the save has hosts to write.
        colHosts original = std::move(hostEntries);
        hostEntries = colHosts{};
        for (const auto& h : original)
            hostEntries.Add(*h, Hosts_Key(h->hostname));
        ASSERT_TRUE(HostGroups_SaveGroup(serverLink(), QStringLiteral("Rich"), useName, showQuit));
        // The stored file is compared byte for byte, so attribute order and spacing count here as
        // well as content.
        EXPECT_EQ(sim.readStored(kHosts), qv::admin::test::goldenFile(kRich, build));

        loadGroup(QStringLiteral("Rich"));
        // Only now may `original` be cut down: the save is done and hostEntries holds what was
        // read back. Both sides are compared as text dumps, in which a difference can be read off.
        dropGated(original, build);
        EXPECT_EQ(qv::admin::test::dumpHosts(hostEntries), qv::admin::test::dumpHosts(original));
        EXPECT_TRUE(prompts().calls.isEmpty());
    }
}

TEST_F(HostFile, UnreadableHostIsReportedAndWrittenBackUnchanged)
{
    // Four hosts, of which two can be loaded. The second has a page with columns but no rows, and
    // the third repeats the first one's name in another case. The loadable ones stand first and
    // last, so the save has to put the other two back between them.
    const QByteArray broken =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<hosts><group name=\"G\" use_name=\"false\" show_quit=\"true\">"
        "<group_host address=\"10.0.0.1\" port=\"23\" emulation=\"5250\" size=\"24x80\">First</group_host>"
        "<group_host address=\"10.0.0.2\" port=\"23\" emulation=\"5250\" size=\"24x80\">Broken<recognition enabled=\"true\">"
        "<screen id=\"S\"><reformat device_cols=\"20\">lost page</reformat></screen></recognition></group_host>"
        "<group_host address=\"10.0.0.3\" port=\"23\">first</group_host>"
        "<group_host address=\"10.0.0.4\" port=\"23\" emulation=\"VT100\" size=\"24x80\">Last</group_host>"
        "</group></hosts>\n";
    Sim sim({}, {{kHosts, broken}});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 210);

    loadGroup(QStringLiteral("G"));
    const auto reported = messagesTitled(QStringLiteral("HostGroups_HostAdd"));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first().icon, Icon::Critical);
    EXPECT_EQ(messagesTitled(QStringLiteral("Add")).size(), 1);   // "first" repeats "First"
    // Item counts from 1, so "Last" moves up to 2 although it is the fourth host in the file.
    ASSERT_EQ(hostEntries.Count(), 2);
    EXPECT_EQ(hostEntries.Item(2)->hostname, QStringLiteral("Last"));

    // One changed host makes the save write something new. Its address then marks the end of the
    // byte run looked for below.
    hostEntries.Item(2)->hostAddress = QStringLiteral("10.0.0.40");
    ASSERT_TRUE(HostGroups_SaveGroup(serverLink(), QStringLiteral("G"), false, true));
    const QByteArray stored = sim.readStored(kHosts);
    // Both hosts left out come back byte for byte, each after the host it followed.
    const QByteArray brokenHost = "<group_host address=\"10.0.0.2\" port=\"23\" emulation=\"5250\" size=\"24x80\">Broken"
                                  "<recognition enabled=\"true\"><screen id=\"S\"><reformat device_cols=\"20\">lost page"
                                  "</reformat></screen></recognition></group_host>";
    const QByteArray duplicate = "<group_host address=\"10.0.0.3\" port=\"23\">first</group_host>";
    // First, not changed, goes back as stored too.
    EXPECT_TRUE(stored.contains(">First</group_host>" + brokenHost + duplicate + "<group_host address=\"10.0.0.40\""))
        << stored.constData();
}

TEST_F(HostFile, RefusedUploadIsReportedAndTheLocalCopyGoesBack)
{
    // Given the bare file name, the server refuses this upload. The window tests add ":1" to have
    // only the first one refused.
    Sim sim({QStringLiteral("--refuse-put"), kHosts});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 210);
    const QByteArray before = sim.readFile(kHosts);

    loadGroup(QStringLiteral("Dock Doors"));
    ASSERT_EQ(hostEntries.Count(), 2);
    // The edit to follow: it must be missing from the server's file and from the local copy after
    // the refusal, yet still stand in hostEntries.
    hostEntries.Item(1)->hostPort = QStringLiteral("2222");
    EXPECT_FALSE(HostGroups_SaveGroup(serverLink(), QStringLiteral("Dock Doors"), false, true));

    const auto shown = messagesTitled(QStringLiteral("Save Telnet Hosts File"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().icon, Icon::Critical);
    EXPECT_EQ(shown.first().text, QStringLiteral("Unable to save settings to server.\r\nMake sure the server is "
                                                 "running and that a valid IP route exists."));
    const auto tcp = sim.waitJournal(QStringLiteral("TCP"), 2);
    ASSERT_FALSE(tcp.isEmpty());
    EXPECT_EQ(tcp.last().value(2), QStringLiteral("refused-put"));
    // The server's file is checked before the local copy, since the local copy is then held
    // against the same bytes.
    EXPECT_EQ(sim.readFile(kHosts), before);
    // The local copy is the server's file again, so no later save carries the refused change;
    // the hosts in memory keep it for another try.
    QFile local(localCopy(kHosts));
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    EXPECT_EQ(local.readAll(), before);
    EXPECT_EQ(hostEntries.Item(1)->hostPort, QStringLiteral("2222"));
}

TEST_F(HostFile, HostThatCannotBeWrittenSavesAndSendsNothing)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 210);
    loadGroup(QStringLiteral("Dock Doors"));
    ASSERT_EQ(hostEntries.Count(), 2);
    // The local copy is read after the load has fetched it and before the save could touch it. The
    // file is closed again so that the same object can be opened for the second reading.
    QFile local(localCopy(kHosts));
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    const QByteArray before = local.readAll();
    local.close();

    // A control character pasted into a script would make a file no parser reads back.
    hostEntries.Item(2)->hostScript = QStringLiteral("[enter]\x01");
    EXPECT_FALSE(HostGroups_SaveGroup(serverLink(), QStringLiteral("Dock Doors"), false, true));
    EXPECT_EQ(messagesTitled(QStringLiteral("HostGroups_HostSave")).size(), 1);
    // No upload, and below an unchanged local copy: the host must be found unwritable before
    // either of them is touched.
    EXPECT_EQ(countStarting(sim.requests(), QStringLiteral("A8~0B~P~")), 0);
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    EXPECT_EQ(local.readAll(), before);
}
