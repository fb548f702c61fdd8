// One host element of hosts.xml both ways, and the group readers and writers on a local file.

#include "tests/admin_models/support.h"

#include "admin/hostmodel/guisettings.h"
#include "admin/hostmodel/hostfile.h"
#include "admin/hostmodel/hostmodel.h"
#include "platform/xml/dom.h"

#include <functional>

using namespace qv::admin;

namespace {

// Fixture for the tests below. hostEntries, editGroupName, currentServer and currentHost live
// outside it and are how tests and admin functions hand data to each other: readers fill
// hostEntries, writers take their hosts from it, and editGroupName names the stored group that a
// save replaces. A test that fills hostEntries or sets editGroupName would leak into the next one
// without the reset in SetUp.
class HostElements : public qv::admin::test::ModelTest {
protected:
    // The base set-up runs first; then the host list and edited group name are emptied, so index
    // and count checks can start from zero.
    void SetUp() override
    {
        ModelTest::SetUp();
        hostEntries = colHosts{};
        editGroupName.clear();
    }
    // The host written for build, as text.
    QByteArray written(const clsHosts& h, int build)
    {
        // The writer takes no build or host as an argument. It reads both from shared state, so
        // they have to be set before the call.
        currentServer->serverBuild = build;
        currentHost = std::make_shared<clsHosts>(h);
        qv::xml::Document doc;
        doc.setIndented(false);
        doc.setDocumentElement(doc.createElement(QStringLiteral("hosts")));
        // The new host element is not attached to the document here. It shows up inside the root
        // only because the writer appends it to the parent given as second argument.
        EXPECT_TRUE(HostGroups_HostSave(doc.createElement(QStringLiteral("host")), doc.documentElement()));
        // Cuts the root away by length: "<hosts>" is 7 characters and "</hosts>" is 8. Trimming
        // comes first, since a trailing line break would shift the cut at the end and leave part
        // of the closing tag.
        return doc.toXml(false).trimmed().mid(7).chopped(8);
    }
    // The host read from one element; nullptr when it was left out.
    std::shared_ptr<clsHosts> read(const QByteArray& element)
    {
        qv::xml::Document doc;
        EXPECT_TRUE(doc.loadXml(element));
        // The list is not emptied between calls, so hosts from earlier reads in the same test stay
        // loaded. That is why the check below compares with the count before the read, and why a
        // second host of the same name is refused.
        const int before = hostEntries.Count();
        if (!HostGroups_HostAdd(doc.documentElement()))
            return nullptr;
        EXPECT_EQ(hostEntries.Count(), before + 1);
        // Items count from 1, so the item at Count() is the one just added.
        return hostEntries.Item(hostEntries.Count());
    }
    // Emulation and size are left alone on purpose. They come from the model's own defaults, 5250
    // and 24x80, which is what kBare expects to see written.
    static clsHosts host(const char* name = "H")
    {
        clsHosts h;
        h.hostname = QString::fromLatin1(name);
        h.hostAddress = QStringLiteral("10.1.1.1");
        h.hostPort = QStringLiteral("23");
        return h;
    }
};

// The attributes the writer puts out for host(), in the order it writes them. All four appear even
// when emulation and size are at their defaults.
const QByteArray kBare = "address=\"10.1.1.1\" port=\"23\" emulation=\"5250\" size=\"24x80\"";

} // namespace

// Each case starts from a fresh host(), changes one thing and names the exact children expected
// between the host's name and the closing tail. A default that was written by mistake, or a
// changed order, fails the text comparison.
TEST_F(HostElements, WriterLeavesOutWhatIsAtItsDefaultAndWhatTheBuildDoesNotKnow)
{
    // Barcodes and recognition are written even when both are off, so each case in the table ends
    // with them. The last check, at build 124, shows that they too depend on the build.
    const QByteArray tail = "<barcodes enable_undefined=\"false\"/><recognition enabled=\"false\"/></host>";
    struct Case { const char* what; std::function<void(clsHosts&)> change; int build; QByteArray children; };
    const Case cases[] = {
        {"defaults", [](clsHosts&) {}, 200, ""},
        {"locked, following", [](clsHosts& h) { h.hostViewPortLocked = true; h.hostViewPortCol = 4; }, 200,
         "<viewport locked=\"true\" col=\"4\" row=\"0\" follow_cursor=\"true\"/>"},
        {"not following", [](clsHosts& h) { h.hostViewPortFollowCursor = false; }, 200,
         "<viewport locked=\"false\" col=\"0\" row=\"0\" follow_cursor=\"false\"/>"},
        {"API row only", [](clsHosts& h) { h.hostAPIRow = 3; }, 200, "<hostapi row=\"3\"/>"},
        {"blank scripts", [](clsHosts& h) { h.hostScript = h.reconnectAction = h.barcodePrefix = QStringLiteral("  "); }, 200, ""},
        {"scripts unchanged", [](clsHosts& h) { h.hostScript = QStringLiteral(" [enter] "); }, 200, "<script> [enter] </script>"},
        {"tap spots at 148", [](clsHosts& h) { h.tapSpotCollection = QStringLiteral("Dock"); }, 148, ""},
        {"tap spots at 149", [](clsHosts& h) { h.tapSpotCollection = QStringLiteral("Dock"); }, 149, "<tap_spots>Dock</tap_spots>"},
        {"default tap spots", [](clsHosts& h) { h.tapSpotCollection = QStringLiteral("Default Tap Spots for 3270"); }, 200, ""},
        {"default tap spots in other case",
         [](clsHosts& h) { h.tapSpotCollection = QStringLiteral("default tap spots for 3270"); }, 200,
         "<tap_spots>default tap spots for 3270</tap_spots>"},
        {"graphical settings", [](clsHosts& h) {
             // Three settings go in and only the colour comes out: "oia" with "false" and "rows"
             // with "16" are dropped. The same filter is checked value by value through
             // Hosts_GUISettingWritten further down.
             h.guiSettings.Add(QStringLiteral("oia"), QStringLiteral("false"), QStringLiteral("oia"));
             h.guiSettings.Add(QStringLiteral("colorbackground"), QStringLiteral("5c5c5a"), QStringLiteral("colorbackground"));
             h.guiSettings.Add(QStringLiteral("rows"), QStringLiteral("16"), QStringLiteral("rows"));
         }, 200, "<gui_telnet constant=\"colorbackground\" value=\"5c5c5a\"/>"},
        {"scan flags", [](clsHosts& h) { h.fillShortScan = true; }, 200, "<fill_short_scan>true</fill_short_scan>"},
    };
    for (const Case& c : cases) {
        clsHosts h = host();
        c.change(h);
        EXPECT_EQ(written(h, c.build), "<host " + kBare + ">H" + c.children + tail) << c.what;
    }
    // At build 124 the script, barcodes and recognition are all left out although a script is set,
    // while the two scan attributes are still written. The name " H " is written trimmed, unlike
    // the script above, which keeps its blanks.
    clsHosts h = host(" H ");
    h.hostCapsLock = true;
    h.hostKeyboardOnly = 9;
    h.hostScript = QStringLiteral("[enter]");
    EXPECT_EQ(written(h, 124), "<host " + kBare + " caps_lock=\"true\" keyboard_only=\"9\">H</host>");
}

// Checks what the reader fills in when an attribute is empty, when it is missing, and when the
// whole element is missing, as these can give different values.
TEST_F(HostElements, ReaderGivesDefaultsAndTakesOnlyDirectChildren)
{
    // The hostapi inside the screen has other attributes and stands deeper. A search through all
    // descendants, rather than direct children, could mix it up with the host's own.
    const auto h = read("<host address=\"a\" port=\"23\" emulation=\"\" size=\"\"> Name <viewport/>"
                        "<hostapi col=\"5\"/><script> [tab] </script>"
                        "<recognition><screen id=\"S\"><hostapi number=\"4\" screen=\"1\"/></screen></recognition></host>");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->hostname, QStringLiteral(" Name "));
    // The name keeps its blanks but the key does not: " Name " is stored under "HOST-name",
    // trimmed and in lower case. Names that differ only in case or outer blanks therefore share
    // one key.
    EXPECT_EQ(hostEntries.keyAt(1), QStringLiteral("HOST-name"));
    // An attribute that is present but empty gives the default, so emulation="" reads as 5250 and
    // size="" as 24x80.
    EXPECT_EQ(h->hostEmulation, QStringLiteral("5250"));
    EXPECT_EQ(h->hostSize, QStringLiteral("24x80"));
    EXPECT_FALSE(h->hostViewPortLocked);
    EXPECT_FALSE(h->hostViewPortFollowCursor);   // a viewport without the attribute does not follow
    EXPECT_EQ(h->hostAPICol, 5);
    EXPECT_EQ(h->hostAPIRow, 1);                 // the screen's hostapi is not the host's
    EXPECT_EQ(h->hostAPISeparator, QStringLiteral("0x7E"));
    // The reader trims a script, while the writer puts one out with its blanks, as the "scripts
    // unchanged" case shows. Blanks around a script thus do not survive being written and read
    // again.
    EXPECT_EQ(h->hostScript, QStringLiteral("[tab]"));
    EXPECT_EQ(h->hostIndex, 1);

    // Here the name is surrounded by line breaks and indentation, which are removed, whereas the
    // plain blanks of " Name " above were kept.
    const auto bare = read("<host address=\"b\" port=\"23\">\n    Other\n    <barcodes/>\n  </host>");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->hostname, QStringLiteral("Other"));   // a file's layout is not part of the name
    // With no viewport element at all the model's default stays and the host follows the cursor.
    // Only a viewport that lacks the attribute turns following off.
    EXPECT_TRUE(bare->hostViewPortFollowCursor);
    EXPECT_FALSE(bare->barcodesEnabled);
    // The index goes on from the host read before, since both reads fill the same list.
    EXPECT_EQ(bare->hostIndex, 2);
}

// For these two emulations the rows and cols properties override the size attribute, but only as a
// pair. With rows 16 and cols 20 the attribute "24x80" gives way to "16x20"; with cols missing or
// 0 it stays. The order of the two properties does not matter, and 5250 ignores them.
TEST_F(HostElements, SizeFollowsTheRowsAndColumnsPropertiesOfZarnAndVelmora)
{
    struct Case { const char* emulation; const char* properties; const char* size; };
    const Case cases[] = {
        {"ZARN", "<property constant=\"rows\" value=\"16\"/><property constant=\"cols\" value=\"20\"/>", "16x20"},
        {"VT-VELMORA", "<property constant=\"cols\" value=\"40\"/><property constant=\"rows\" value=\"8\"/>", "8x40"},
        {"ZARN", "<property constant=\"rows\" value=\"16\"/>", "24x80"},
        {"ZARN", "<property constant=\"rows\" value=\"16\"/><property constant=\"cols\" value=\"0\"/>", "24x80"},
        {"5250", "<property constant=\"rows\" value=\"16\"/><property constant=\"cols\" value=\"20\"/>", "24x80"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The running number makes the names H1, H2 and so on. All cases load into one list, where
        // a repeated name would be refused and read() would return nullptr.
        const auto h = read(QByteArray("<host address=\"a\" port=\"1\" size=\"24x80\" emulation=\"") + c.emulation + "\">H"
                            + QByteArray::number(++n) + c.properties + "</host>");
        ASSERT_TRUE(h);
        EXPECT_EQ(h->hostSize, QString::fromLatin1(c.size)) << c.emulation << c.properties;
    }
}

// A host that cannot be read must add nothing to the list and raise exactly one box. The box title
// tells where it was refused: HostGroups_HostAdd for a fault in the element, Add for a name the
// list already holds.
TEST_F(HostElements, UnreadableHostsAreLeftOutWithTheirBox)
{
    struct Case { const char* what; QByteArray element; const char* title; };
    // What counts as a repeat differs by list. Properties "x" and "X" clash, so case is ignored
    // there. Two keyboards clash on from_device and from_emulation alone, even though only the
    // second one has a to_device.
    const Case cases[] = {
        {"no address", "<host port=\"23\">A</host>", "HostGroups_HostAdd"},
        {"no port", "<host address=\"a\">A</host>", "HostGroups_HostAdd"},
        {"property twice", "<host address=\"a\" port=\"1\">A<property constant=\"x\"/><property constant=\"X\"/></host>",
         "HostGroups_HostAdd"},
        {"setting twice", "<host address=\"a\" port=\"1\">A<gui_telnet constant=\"oia\"/><gui_telnet constant=\"oia\"/></host>",
         "HostGroups_HostAdd"},
        {"keyboard twice", "<host address=\"a\" port=\"1\">A<keyboard from_device=\"D\" from_emulation=\"VT\"/>"
                           "<keyboard from_device=\"D\" from_emulation=\"VT\" to_device=\"E\"/></host>", "HostGroups_HostAdd"},
        {"number too large", "<host address=\"a\" port=\"1\" scan_only=\"40000\">A</host>", "HostGroups_HostAdd"},
        {"name of a loaded host", "<host address=\"a\" port=\"1\"> FIRST </host>", "Add"},
    };
    // Loaded so that the last case has something to clash with: " FIRST " equals "first" once
    // trimmed and compared without case.
    ASSERT_TRUE(read("<host address=\"a\" port=\"1\">first</host>"));
    for (const Case& c : cases) {
        // Emptied for each case, so that the count of one box below belongs to this element alone.
        prompts.p.calls.clear();
        EXPECT_FALSE(read(c.element)) << c.what;
        // This has to stop the test on failure, because the lines after it index the first box.
        ASSERT_EQ(boxes().size(), 1) << c.what;
        EXPECT_EQ(boxes()[0].title, QString::fromLatin1(c.title)) << c.what;
        EXPECT_EQ(boxes()[0].icon, qv::ui::Icon::Critical);
    }
    // Only "first" is left, so no refused host stayed behind half loaded.
    EXPECT_EQ(hostEntries.Count(), 1);
}

// Follows one file through group and default saves. It starts as Dflt, Dock, Yard, the host
// without address. The group save takes Dock out and appends DOCK at the end; the default save
// then moves the two default hosts behind it. The result is Yard, DOCK, Dflt, the host without
// address.
TEST_F(HostElements, GroupsAreReplacedByNameAndDefaultHostsFollowThem)
{
    // Default hosts stand directly under the root, outside a group, and here on both sides of the
    // groups. The last one lacks an address, so it cannot be loaded into the model.
    writeFile("hosts.xml", "<hosts><host address=\"d\" port=\"1\">Dflt</host><group name=\"Dock\" use_name=\"true\">"
                           "<group_host address=\"a\" port=\"1\">A</group_host></group><group name=\" Yard \"/>"
                           "<host port=\"1\">No address</host></hosts>");
    const QString file = path("hosts.xml");
    QStringList names;
    ASSERT_TRUE(HostGroups_ReadGroupNames(file, names));
    // Names come back as stored, blanks included, and the Default group is not among them because
    // its hosts have no group element.
    EXPECT_EQ(names, (QStringList{"Dock", " Yard "}));

    bool useName = false, showQuit = false;
    // A name that matches no group is no failure: the call returns true and leaves the list empty.
    // A caller has to look at the count to notice it.
    ASSERT_TRUE(HostGroups_ReadGroup(file, QStringLiteral("dock"), useName, showQuit));
    EXPECT_EQ(hostEntries.Count(), 0);   // names compare exactly
    ASSERT_TRUE(HostGroups_ReadGroup(file, QStringLiteral("Dock"), useName, showQuit));
    EXPECT_TRUE(useName);
    EXPECT_FALSE(showQuit);   // without show_quit the caller's value stays
    ASSERT_EQ(hostEntries.Count(), 1);

    // Tells the save which stored group to replace. The name passed to HostGroups_WriteGroup is
    // the new one and is trimmed before it is stored, so "  DOCK " becomes "DOCK".
    editGroupName = QStringLiteral("Dock");
    ASSERT_TRUE(HostGroups_WriteGroup(file, QStringLiteral("  DOCK "), false, true));
    // Reading the default hosts replaces the group's host in the list, so the count is 1 again,
    // now for Dflt.
    ASSERT_TRUE(HostGroups_ReadDefault(file));
    EXPECT_EQ(hostEntries.Count(), 1);
    // An unreadable host is not in the model but is held in kept, from where the default save
    // writes it back. Without that, saving would delete a host the user never got to see.
    EXPECT_EQ(hostEntries.kept.size(), 1);   // the host without address
    ASSERT_TRUE(HostGroups_WriteDefault(file));
    const QByteArray stored = qv::admin::test::readBytes(file);
    // The group's host goes back in its short stored form, without emulation or size, because it
    // was not edited.
    EXPECT_TRUE(stored.contains("<hosts><group name=\" Yard \"/><group name=\"DOCK\" use_name=\"false\" show_quit=\"true\">"
                                "<group_host address=\"a\" port=\"1\">A</group_host></group>"))
        << stored.constData();
    // Unlike the group's host, Dflt comes back with its defaults written out. The host without
    // address returns exactly as it was stored, and keeps its place after Dflt.
    EXPECT_TRUE(stored.endsWith("<host address=\"d\" port=\"1\" emulation=\"5250\" size=\"24x80\">Dflt<barcodes "
                                "enable_undefined=\"false\"/><recognition enabled=\"false\"/></host><host port=\"1\">No "
                                "address</host></hosts>\n"))
        << stored.constData();

    // A group saved without entries is removed and not written again.
    hostEntries = colHosts{};
    editGroupName = QStringLiteral("DOCK");
    ASSERT_TRUE(HostGroups_WriteGroup(file, QStringLiteral("DOCK"), false, true));
    // Emptied so that the list shows only what the next call puts in.
    names.clear();
    ASSERT_TRUE(HostGroups_ReadGroupNames(file, names));
    EXPECT_EQ(names, (QStringList{" Yard "}));
}

// The file breaks off before its elements are closed, so it does not parse. Reading and saving
// each fail with a box of their own. The save must give up before it writes, or it would replace a
// damaged but perhaps repairable file.
TEST_F(HostElements, UnreadableFileIsReportedAndNothingIsWritten)
{
    writeFile("hosts.xml", "<hosts><group name=\"A\">");
    bool useName = false, showQuit = true;
    EXPECT_FALSE(HostGroups_ReadGroup(path("hosts.xml"), QStringLiteral("A"), useName, showQuit));
    EXPECT_FALSE(HostGroups_WriteGroup(path("hosts.xml"), QStringLiteral("A"), false, true));
    ASSERT_EQ(boxes().size(), 2);
    // Only the start and the end of the text are checked; the address and the parser's message in
    // between depend on the machine and the fault.
    EXPECT_TRUE(boxes()[0].text.startsWith(QStringLiteral("Hosts Load Error:\r\n\r\nURL: ")));
    EXPECT_TRUE(boxes()[0].text.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(boxes()[0].icon, qv::ui::Icon::Exclamation);
    EXPECT_EQ(boxes()[0].title, QStringLiteral("Quorvantis Administrator"));
    EXPECT_EQ(qv::admin::test::readBytes(path("hosts.xml")), QByteArray("<hosts><group name=\"A\">"));
}

// A setting is written only if its constant is known and its value differs from the default. Both
// comparisons are exact: "TapSpots" is not taken for "tapspots", and "5fba46" counts as a change
// from the default "5FBA46".
TEST_F(HostElements, GraphicalSettingIsWrittenOnlyWhenKnownAndChanged)
{
    struct Case { const char* constant; const char* value; bool written; };
    const Case cases[] = {
        {"tapspots", "false", false}, {"tapspots", "true", true}, {"fieldsVT", "0", false}, {"fieldsVT", "3", true},
        {"colorforeground", "5FBA46", false}, {"colorforeground", "5fba46", true}, {"bgfilename", "", false},
        {"networkimagepathserver", "//srv/img", true}, {"TapSpots", "true", false}, {"unknown", "x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hosts_GUISettingWritten(QString::fromLatin1(c.constant), QString::fromLatin1(c.value)), c.written)
            << c.constant << "=" << c.value;
}

// Runs several saves on one file, each working on the result of the one before. Whole elements are
// compared as text, so a lost, moved or reordered part shows up at once.
TEST_F(HostElements, SavesKeepWhatAStoredGroupOrHostHoldsBeyondTheModel)
{
    currentServer->serverBuild = 210;
    // As a newer server or a hand may have stored them: attributes, elements and comments the
    // administrator does not know, on a group, its hosts and a host's children.
    const QByteArray hostA = "<group_host address=\"a\" port=\"23\" emulation=\"5250\" size=\"24x80\" clear_field=\"true\" "
                             "future_attr=\"h\">A<future_elem mode=\"1\"><deep>x</deep></future_elem>"
                             "<property constant=\"c\" value=\"v\" future_attr=\"p\"/><!-- after c -->"
                             "<barcodes enable_undefined=\"false\"/><recognition enabled=\"false\"/></group_host>";
    const QByteArray hostB = "<group_host address=\"b\" port=\"23\" emulation=\"5250\" size=\"24x80\">B"
                             "<barcodes enable_undefined=\"false\"/><recognition enabled=\"false\"/></group_host>";
    // Kept apart from the hosts because later expectations combine the same group start, with its
    // comment, with an edited host A.
    const QByteArray groupHead = "<group name=\"G\" use_name=\"true\" show_quit=\"false\" future_attr=\"g\"><!-- hosts -->";
    const QByteArray group = groupHead + hostA + hostB + "</group>";
    // This group is never opened. It has to come through each save of G unchanged, including an
    // element unknown to the administrator inside its host.
    const QByteArray other = "<group name=\"Other\" use_name=\"false\" show_quit=\"true\" future_attr=\"o\">"
                             "<group_host address=\"o\" port=\"23\" emulation=\"5250\" size=\"24x80\">O<x/>"
                             "<barcodes enable_undefined=\"false\"/><recognition enabled=\"false\"/></group_host></group>";
    const QByteArray hostD = "<host address=\"d\" port=\"23\" emulation=\"VT\" size=\"24x80\">D<!-- note --><future_elem/>"
                             "<barcodes enable_undefined=\"false\"/><recognition enabled=\"false\"/></host>";
    const QString file = writeFile("hosts.xml", "<hosts>" + group + other + hostD + "</hosts>");
    // Read again before each group save, since the save before has rewritten the file and a host
    // is taken over as stored only if it matches the file being saved to. editGroupName is set
    // here as well, so the save finds the old group.
    const auto readGroup = [&] {
        bool useName = false, showQuit = true;
        editGroupName = QStringLiteral("G");
        return HostGroups_ReadGroup(file, QStringLiteral("G"), useName, showQuit);
    };
    const auto stored = [&] { return qv::admin::test::readBytes(file); };

    // Saved without an edit: the group comes back byte for byte (moved last); the rest is untouched.
    ASSERT_TRUE(readGroup());
    ASSERT_EQ(hostEntries.Count(), 2);
    // The two flags repeat what the group already holds, so the group's start tag should not
    // change either.
    ASSERT_TRUE(HostGroups_WriteGroup(file, QStringLiteral("G"), true, false));
    EXPECT_TRUE(stored().contains("<hosts>" + other + hostD + group + "</hosts>")) << stored().constData();

    // Saved after an edit of host A: its unknown parts stay where they stood, an attribute the
    // edit turned off does not come back, host B and the group's comment are kept as they were.
    ASSERT_TRUE(readGroup());
    // Two kinds of edit: the port changes the value of an attribute, while clearing the field flag
    // makes an attribute vanish. The writer knows clear_field, so its absence means "off" and the
    // stored one must not be copied back. future_attr is unknown to it and has to be.
    hostEntries.Item(1)->hostPort = QStringLiteral("24");
    hostEntries.Item(1)->hostClearField = false;
    ASSERT_TRUE(HostGroups_WriteGroup(file, QStringLiteral("G"), true, false));
    const QByteArray editedA = "<group_host address=\"a\" port=\"24\" emulation=\"5250\" size=\"24x80\" future_attr=\"h\">A"
                               "<future_elem mode=\"1\"><deep>x</deep></future_elem>"
                               "<property constant=\"c\" value=\"v\" future_attr=\"p\"/><!-- after c -->"
                               "<barcodes enable_undefined=\"false\"/><recognition enabled=\"false\"/></group_host>";
    EXPECT_TRUE(stored().contains("<hosts>" + other + hostD + groupHead + editedA + hostB + "</group></hosts>"))
        << stored().constData();

    // A renamed group keeps its own unknown attribute too; a removed host takes its own parts along.
    ASSERT_TRUE(readGroup());
    // Host B was second; with A gone it gets index 1, so the indexes again run from 1 without a
    // gap.
    ASSERT_TRUE(hostEntries.Remove(QStringLiteral("HOST-a")));
    hostEntries.Item(QStringLiteral("HOST-b"))->hostIndex = 1;
    // editGroupName still says G, so G is replaced by G2 instead of G2 being added next to it. The
    // check that host A's attribute is gone from the whole file would also catch an old G left
    // behind.
    ASSERT_TRUE(HostGroups_WriteGroup(file, QStringLiteral("G2"), true, false));
    EXPECT_TRUE(stored().contains("<group name=\"G2\" use_name=\"true\" show_quit=\"false\" future_attr=\"g\"><!-- hosts -->"
                                  + hostB + "</group></hosts>"))
        << stored().constData();
    EXPECT_FALSE(stored().contains("future_attr=\"h\""));

    // The Default group's hosts the same way.
    ASSERT_TRUE(HostGroups_ReadDefault(file));
    ASSERT_TRUE(HostGroups_WriteDefault(file));
    // The default hosts end up after the groups. D has no edit here and is already stored with its
    // attributes written out, so it must come back byte for byte.
    EXPECT_TRUE(stored().endsWith("</group>" + hostD + "</hosts>\n")) << stored().constData();
    ASSERT_TRUE(HostGroups_ReadDefault(file));
    // Changes one known attribute. The comment and the unknown element between the name and the
    // barcodes have to stay where they were.
    hostEntries.Item(1)->hostEmulation = QStringLiteral("5250");
    ASSERT_TRUE(HostGroups_WriteDefault(file));
    EXPECT_TRUE(stored().endsWith("<host address=\"d\" port=\"23\" emulation=\"5250\" size=\"24x80\">D<!-- note -->"
                                  "<future_elem/><barcodes enable_undefined=\"false\"/><recognition enabled=\"false\"/>"
                                  "</host></hosts>\n"))
        << stored().constData();
    // Unknown parts are no error: none of the reads or saves above may have raised a box.
    EXPECT_TRUE(boxes().isEmpty());
}

// A screen saved after an edit keeps, at every level the writer writes, what it held beyond the
// model: each edit below must leave every unknown part where it stood and show only itself.
TEST_F(HostElements, ChangedScreensKeepWhatTheyHoldBeyondTheModel)
{
    currentServer->serverBuild = 210;
    // The screen's own unknown attribute, comment and element; a variable and a page element with
    // theirs; an unknown "separator" on the screen's host API (a name the host's own `hostapi`
    // knows); a variable before the one with unknown parts, to be removed.
    const QByteArray screen =
        "<screen id=\"S1\" enabled=\"true\" show=\"true\" show_instance=\"*ALL\" allow_dups=\"false\" "
        "upscale_enabled=\"false\" upscale_fullscreen=\"false\" future_attr=\"s\">map1<!-- screen note -->"
        "<string row=\"1\" col=\"2\" case=\"true\" not_match=\"false\">T</string>"
        "<future_elem a=\"1\"><deep/></future_elem>"
        "<variable id=\"V0\" row=\"2\" col=\"1\" len=\"3\">A</variable>"
        "<variable id=\"V1\" row=\"3\" col=\"4\" len=\"8\" future_attr=\"v\">STATIC<!-- var note --><future_elem/></variable>"
        "<hostapi number=\"013\" screen=\"*ALL\" fullscreen=\"false\" transition_screenid=\"*ANY\" separator=\"x\">1</hostapi>"
        "<reformat device_rows=\"16\" device_cols=\"20\" background=\"black\" future_attr=\"r\">Page"
        "<element type=\"constant\" row=\"1\" col=\"1\" forecolor=\"yellow\" backcolor=\"black\" attributes=\"1000\" "
        "future_attr=\"e\">PICK<!-- element note --></element></reformat></screen>";
    // A second screen in the same host. It is never edited, so it shows that rebuilding S1 leaves
    // its neighbour and their order alone.
    const QByteArray other = "<screen id=\"S2\" enabled=\"true\" show=\"true\" show_instance=\"*ALL\" allow_dups=\"false\" "
                             "upscale_enabled=\"false\" upscale_fullscreen=\"false\" future_attr=\"2\">map2</screen>";
    // Wraps the screens in a complete group. The same function builds both the input file and the
    // expected output, so they can differ only in the screens passed in.
    const auto group = [&](const QByteArray& screens) {
        return "<group name=\"G\" use_name=\"true\" show_quit=\"false\"><group_host address=\"a\" port=\"23\" "
               "emulation=\"5250\" size=\"24x80\">A<barcodes enable_undefined=\"false\"/><recognition enabled=\"true\">"
               + screens + "</recognition></group_host></group>";
    };
    // Looks the screen up anew on each call, because each case reads the file again and fills the
    // list with new entries.
    const auto s1 = [] { return hostEntries.Item(1)->hostRecoScreens.Item(QStringLiteral("S1")); };
    struct Case {
        const char* edit;
        std::function<void()> apply;
        // Each pair is a piece of text that the edit should change and what should stand there
        // afterwards. An empty list means that the screen comes back as it was, and an empty
        // second part that the piece disappears.
        QList<std::pair<QByteArray, QByteArray>> changed;   // in the stored screen: from, to
    };
    const QList<Case> cases{
        {"none", [] {}, {}},
        {"screen value", [&] { s1()->showInstance = QStringLiteral("2"); },
         {{"show_instance=\"*ALL\"", "show_instance=\"2\""}}},
        {"variable", [&] { s1()->variables.Item(QStringLiteral("V1"))->variableLength = 9; },
         {{"len=\"8\"", "len=\"9\""}}},
        {"host API", [&] { s1()->hostAPIs.Item(1)->apiData = QStringLiteral("2"); },
         {{"separator=\"x\">1<", "separator=\"x\">2<"}}},
        {"page and element", [&] {
             // The page's key gives the columns first: device_rows 16 and device_cols 20 make
             // "DEVICE20X16", followed by the page.
             const auto page = s1()->reformatScreens.Item(QStringLiteral("DEVICE20X16PAGE1"));
             page->screenDescription = QStringLiteral("Page 1");
             // Elements are found by their position on the page; the only one here stands at row
             // 1, column 1.
             page->screenElements.Item(RefElement_Key(1, 1))->elementValue = QStringLiteral("PACK");
         },
         {{">Page<", ">Page 1<"}, {">PICK<", ">PACK<"}}},
        {"variable before removed", [&] { ASSERT_TRUE(s1()->variables.Remove(QStringLiteral("V0"))); },
         {{"<variable id=\"V0\" row=\"2\" col=\"1\" len=\"3\">A</variable>", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        // Each case starts from the same untouched file, so the edits do not add up.
        const QString file = writeFile("hosts.xml", "<hosts>" + group(screen + other) + "</hosts>");
        bool useName = false, showQuit = true;
        editGroupName = QStringLiteral("G");
        ASSERT_TRUE(HostGroups_ReadGroup(file, QStringLiteral("G"), useName, showQuit));
        ASSERT_EQ(hostEntries.Count(), 1);
        ASSERT_TRUE(s1());
        c.apply();
        ASSERT_TRUE(HostGroups_WriteGroup(file, QStringLiteral("G"), true, false));
        QByteArray expected = screen;
        for (const auto& [from, to] : c.changed) {
            // The replacement changes all matches, so a piece that occurred twice would alter the
            // expectation in a place the edit does not touch. Requiring exactly one match rules
            // that out.
            ASSERT_EQ(expected.count(from), 1) << from.constData();
            expected.replace(from, to);
        }
        const QByteArray stored = qv::admin::test::readBytes(file);
        // Compares the whole content of the root. G is the only group, so being moved last does
        // not change its place.
        EXPECT_TRUE(stored.contains("<hosts>" + group(expected + other) + "</hosts>")) << stored.constData();
    }
    EXPECT_TRUE(boxes().isEmpty());
}

// The demo's sample hosts.xml holds only sound entries: every group reads without a box. The
// unreadable host the host tests need lives in a fixture, which does raise the box.
TEST_F(HostElements, SampleHostsReadWithoutABoxAndTheFaultyOnesLiveInAFixture)
{
    struct Case { const char* path; int boxes; };
    const Case cases[] = {
        {QV_SOURCE_DIR "/simserver/sample/hosts.xml", 0},
        {QV_FIXTURES_DIR "/simserver/hosts-faulty.xml", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Drops the boxes of the file before, so that the count below is for this one only.
        prompts.p.calls.clear();
        const QString path = QString::fromLatin1(c.path);
        QStringList groups;
        ASSERT_TRUE(HostGroups_ReadGroupNames(path, groups));
        EXPECT_GE(groups.size(), 4);
        ASSERT_TRUE(HostGroups_ReadDefault(path));
        EXPECT_GE(hostEntries.Count(), 2);
        for (const QString& group : groups) {
            // Declared inside the loop so that each group starts from false; a group without the
            // attribute leaves the caller's value as it is.
            bool useName = false;
            bool showQuit = false;
            EXPECT_TRUE(HostGroups_ReadGroup(path, group, useName, showQuit)) << group.toStdString();
            EXPECT_GE(hostEntries.Count(), 1) << group.toStdString();
        }
        const auto shown = boxes();
        EXPECT_EQ(int(shown.size()), c.boxes);
        for (const auto& b : shown)
            EXPECT_EQ(b.title, QStringLiteral("HostGroups_HostAdd"));
    }
}

// A save rebuilds only the hosts it changes: the others, and a host kept unread under the same
// name, come back as stored with what follows them; none is lost or left empty.
TEST_F(HostElements, GroupSaveKeepsTheHostsItDoesNotChangeAsStored)
{
    currentServer->serverBuild = 210;
    const QByteArray tail = "<barcodes enable_undefined=\"false\"/><recognition enabled=\"false\"/></group_host>";
    // The comment after the element belongs to the expected text as well: whatever follows a host
    // has to stay behind it when the group is written.
    const QByteArray hostA = "<group_host address=\"a\" port=\"23\" emulation=\"5250\" size=\"24x80\" future_attr=\"a\">A"
                             + tail + "<!-- after A -->";
    // Trimmed and without case, " a " is the same name as A, so this host is refused on reading.
    // It must still come back, at its own place and not mixed up with A.
    const QByteArray sameName = "<group_host address=\"a2\" port=\"23\"> a </group_host>";
    const QByteArray hostB = "<group_host address=\"b\" port=\"23\" emulation=\"5250\" size=\"24x80\" future_attr=\"b\">B" + tail;
    // Stored without emulation and size. Rebuilding it would write both out, so its short form in
    // the result proves that it was taken over as stored.
    const QByteArray hostC = "<group_host address=\"c\" port=\"23\">C" + tail;
    const QByteArray head = "<group name=\"G\" use_name=\"true\" show_quit=\"false\">";
    const QString file = writeFile("hosts.xml", "<hosts>" + head + hostA + sameName + hostB + hostC + "</group></hosts>");
    bool useName = false, showQuit = true;
    editGroupName = QStringLiteral("G");
    ASSERT_TRUE(HostGroups_ReadGroup(file, QStringLiteral("G"), useName, showQuit));
    ASSERT_EQ(hostEntries.Count(), 3);   // " a " is left out as a second A
    // B stands between the unread host and C, so rebuilding it also tests that its neighbours on
    // both sides keep their places.
    hostEntries.Item(QStringLiteral("HOST-b"))->hostPort = QStringLiteral("24");

    ASSERT_TRUE(HostGroups_WriteGroup(file, QStringLiteral("G"), true, false));
    const QByteArray editedB = "<group_host address=\"b\" port=\"24\" emulation=\"5250\" size=\"24x80\" future_attr=\"b\">B" + tail;
    const QByteArray stored = qv::admin::test::readBytes(file);
    EXPECT_TRUE(stored.contains("<hosts>" + head + hostA + sameName + editedB + hostC + "</group></hosts>"))
        << stored.constData();
}

// A host goes back as stored only while it equals what was read from the very file being
// rewritten: an edit made in place in any of its lists reaches the file, and a local copy that
// changed since the read has its hosts written from the model, as the user saw them.
TEST_F(HostElements, GroupSaveTakesEditsMadeInPlaceAndRebuildsHostsOfAChangedFile)
{
    currentServer->serverBuild = 210;
    // Holds one entry in each list that the cases edit. Emulation and size are missing, which
    // makes a host rebuilt from the model easy to tell from one copied from the file.
    const QByteArray host =
        "<group_host address=\"a\" port=\"23\">A<property constant=\"msgline\" value=\"bottom\"/>"
        "<keyboard from_device=\"D1\" from_emulation=\"5250\" to_device=\"D2\" to_emulation=\"5250\"/>"
        "<gui_telnet constant=\"colorbackground\" value=\"5c5c5a\"/>"
        "<barcodes enable_undefined=\"false\"><barcode type=\"64\" expand=\"false\" decode=\"false\" minlength=\"0\" "
        "maxlength=\"0\" trimbegin=\"0\" trimend=\"0\" usefirst=\"0\" prefix=\"P\" suffix=\"\" subfrom=\"\" subto=\"\" "
        "ctlto=\"\" trimspaces=\"n\"/></barcodes><recognition enabled=\"false\"/></group_host>";
    // Hands out the entry held by the list itself, so the cases change the model directly and
    // nothing tells it about the edit. The save has to find out by comparing with what was read.
    const auto a = [] { return hostEntries.Item(QStringLiteral("HOST-a")); };
    struct Case {
        const char* edit;
        std::function<void()> apply;
        QByteArray expected;   // in the stored file
    };
    const QList<Case> cases{
        {"property", [&] { a()->hostProperties.Item(QStringLiteral("msgline"))->propertyValue = QStringLiteral("top"); },
         "value=\"top\""},
        {"alternate keyboard", [&] { (*a()->altKeyboards.begin())->toDeviceType = QStringLiteral("D3"); },
         "to_device=\"D3\""},
        {"barcode rule", [&] { (*a()->barCodes.begin())->prefix = QStringLiteral("Q"); }, "prefix=\"Q\""},
        {"graphical setting", [&] { a()->guiSettings.Item(QStringLiteral("colorbackground"))->propertyValue = QStringLiteral("112233"); },
         "value=\"112233\""},
        // The stored A changes after the read: the save rebuilds A from the model (its defaults
        // written out) instead of taking the stored element for the one it was read from.
        {"file changed since the read", [&] {
             // Runs between reading and saving: the file now says port 99 while the model still
             // holds 23. The expected result has port 23 with emulation and size written out, so
             // it can come neither from the changed file nor from the text first read.
             const QString stored = path("hosts.xml");
             QByteArray bytes = qv::admin::test::readBytes(stored);
             bytes.replace("port=\"23\">A", "port=\"99\">A");
             writeFile("hosts.xml", bytes);
         },
         "<group_host address=\"a\" port=\"23\" emulation=\"5250\" size=\"24x80\">A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        const QString file = writeFile("hosts.xml", "<hosts><group name=\"G\" use_name=\"true\" show_quit=\"false\">" + host
                                                        + "</group></hosts>");
        bool useName = false, showQuit = true;
        editGroupName = QStringLiteral("G");
        ASSERT_TRUE(HostGroups_ReadGroup(file, QStringLiteral("G"), useName, showQuit));
        ASSERT_TRUE(a());
        c.apply();
        ASSERT_TRUE(HostGroups_WriteGroup(file, QStringLiteral("G"), true, false));
        const QByteArray stored = qv::admin::test::readBytes(file);
        EXPECT_TRUE(stored.contains(c.expected)) << stored.constData();
        // Guards against a save that puts the edit in but also leaves the old host, or that copies
        // back what was read.
        EXPECT_FALSE(stored.contains(host)) << "A went back as read";
    }
    EXPECT_TRUE(boxes().isEmpty());
}
