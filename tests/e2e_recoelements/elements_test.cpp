// The element operations against the stand-in server: hosts.xml fetched, one element of each
// kind edited through the operations, the group saved with one upload, and the file changed
// exactly there.

#include "../e2e_logon/support.h"

#include "admin/hostmodel/hostfile.h"
#include "admin/hostmodel/hostmodel.h"
#include "admin/recognition/elementops.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/xml/dom.h"

#include <functional>

using namespace qv::admin;

namespace {

const QString kHosts = QStringLiteral("hosts.xml");

// The serialized "Elements" group of a hosts.xml.
QString elementsGroup(const QByteArray& file)
{
    // Text that does not parse and a document lacking the group give two different words, so a
    // failed comparison shows which of them happened.
    qv::xml::Document doc;
    if (!doc.loadXml(file))
        return QStringLiteral("unreadable");
    for (const qv::xml::Element& child : doc.documentElement().childElements()) {
        if (child.attribute(QStringLiteral("name")) != QLatin1String("Elements"))
            continue;
        // The group is serialized alone under a throwaway root and without indentation. The rest
        // of the file stays out of the comparison, and both sides of it go through the same
        // writer.
        qv::xml::Document one;
        one.setIndented(false);
        one.setDocumentElement(one.createElement(QStringLiteral("x")));
        one.documentElement().appendChild(child);
        return QString::fromUtf8(one.toXml(false));
    }
    return QStringLiteral("missing");
}

class RecoElements : public qv::admin::test::LogOnFixture {
protected:
    void TearDown() override
    {
        // The runner is installed outside the fixture object, so it would outlive this test if it
        // were not cleared here.
        setElementDialogRunner({});
        LogOnFixture::TearDown();
    }
    // The dialog: the user edits one thing and presses OK.
    void edit(const char* mode, const char* key, std::function<void(ElementForm&)> change)
    {
        // The mode picks the list and the key picks the element in it, so the lists of state must
        // be filled before the first edit.
        state.listMode = QString::fromLatin1(mode);
        state.selectedKey = QString::fromLatin1(key);
        // The runner takes the dialog's place and holds its own copy of change. It stays installed
        // until the next edit replaces it. ChangesMade is set after the change, as the form's sign
        // that there is something to take over.
        setElementDialogRunner([change](ElementForm& f, const ScreenEditState&) {
            change(f);
            f.ChangesMade = true;
        });
        ScreenRecoMaint_Update(state);
    }
    ScreenEditState state;
};

} // namespace

TEST_F(RecoElements, EachKindEditedThroughTheOperationsChangesTheFileOnlyThere)
{
    Sim sim({QStringLiteral("--build"), QStringLiteral("149")});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 149);
    // Read before the group is loaded and saved, because the save overwrites the file this
    // baseline comes from.
    const QByteArray before = sim.readFile(kHosts);

    bool useName = false;
    bool showQuit = true;
    editGroupName = QStringLiteral("Elements");
    HostGroups_LoadHosts(serverLink(), editGroupName, useName, showQuit);
    ASSERT_EQ(hostEntries.Count(), 1);
    // Items are counted from 1, so this is the sole entry the line above asserts.
    const auto host = hostEntries.Item(1);
    const auto screen = host->hostRecoScreens.Item(QStringLiteral("ELEM01"));
    ASSERT_TRUE(screen);
    // The edits work on clones, which leaves the screen as loaded until the lists are assigned
    // back below. The reformat screens make the same round trip without an edit and must come out
    // unchanged.
    state.theseStrings = screen->strings.Clone();
    state.theseVariables = screen->variables.Clone();
    state.theseHostAPIs = screen->hostAPIs.Clone();
    state.theseResponses = screen->autoresponses.Clone();
    state.theseInputMods = screen->inputModifiers.Clone();
    state.theseReformatScreens = screen->reformatScreens.Clone();
    // A pointer into the host's own collection, not a copy, so host has to stay alive while the
    // edits run.
    state.hostScreens = &host->hostRecoScreens;
    state.originalID = screen->id;
    state.cursorRow = QString::number(screen->cursor_row);
    state.cursorCol = screen->cursor_col;
    state.emulation = host->hostEmulation;

    edit("Strings", "KEY1", [](ElementForm& f) { f.stringData = QStringLiteral("ITEM INQUIRY"); });
    edit("Variables", "ITEM", [](ElementForm& f) { f.variableLength = QStringLiteral("12"); });
    edit("HostAPIs", "KEY2", [](ElementForm& f) { f.apiData = QStringLiteral("4"); });
    edit("Responses", "KEY1", [](ElementForm& f) {
        EXPECT_FALSE(f.responseScript.contains(QStringLiteral("6B1C2D")));   // the secret stays masked
        // This value ends up in the response's screen attribute, where the greater-than sign is
        // escaped: >2 is expected in the file as &gt;2.
        f.instance = QStringLiteral(">2");
    });
    edit("Modifiers", "KEY6", [](ElementForm& f) {
        EXPECT_EQ(f.storedType, QStringLiteral("post_scan_delay"));
        f.from.text = QStringLiteral("300");
    });
    EXPECT_TRUE(state.ChangesMade);
    EXPECT_TRUE(prompts().calls.isEmpty());
    // Without these assignments the save would write the lists as they were loaded, since the
    // edits reached only the clones.
    screen->strings = state.theseStrings;
    screen->variables = state.theseVariables;
    screen->hostAPIs = state.theseHostAPIs;
    screen->autoresponses = state.theseResponses;
    screen->inputModifiers = state.theseInputMods;
    screen->reformatScreens = state.theseReformatScreens;
    ASSERT_TRUE(HostGroups_SaveGroup(serverLink(), editGroupName, useName, showQuit));

    // Five edits must cost a single upload, so the requests that begin with the upload prefix for
    // the file are counted.
    int puts = 0;
    for (const QString& r : sim.requests())
        puts += r.startsWith(QStringLiteral("A8~0B~P~")) ? 1 : 0;
    EXPECT_EQ(puts, 1);
    ASSERT_FALSE(sim.waitJournal(QStringLiteral("TCP"), 2).isEmpty());

    QString expected = elementsGroup(before);
    // Proves that the group was found and not replaced by one of the two error words, before the
    // expected text is built from it.
    ASSERT_TRUE(expected.contains(QStringLiteral("[tamselactivity2]pick")));
    const std::pair<const char*, const char*> edits[] = {
        {">ITEM ENTRY</string>", ">ITEM INQUIRY</string>"},
        {"<variable id=\"ITEM\" row=\"5\" col=\"12\" len=\"10\"/>", "<variable id=\"ITEM\" row=\"5\" col=\"12\" len=\"12\"/>"},
        {"transition_screenid=\"*ANY\">3</hostapi>", "transition_screenid=\"*ANY\">4</hostapi>"},
        {"<response screen=\"&gt;1\"", "<response screen=\"&gt;2\""},
        {">250</input>", ">300</input>"},
    };
    // Each old text must occur exactly once: with none the edit would go unchecked, and with two
    // the replacement would alter an element nobody edited. The variable's line, for one, goes
    // from len 10 to len 12 and keeps its row and column.
    for (const auto& [from, to] : edits) {
        ASSERT_EQ(expected.count(QString::fromLatin1(from)), 1) << from;
        expected.replace(QString::fromLatin1(from), QString::fromLatin1(to));
    }
    // The whole group is compared, so a change to an element that was not edited fails here too,
    // as would a response script saved in its masked form.
    EXPECT_EQ(elementsGroup(sim.readFile(kHosts)), expected);
}
