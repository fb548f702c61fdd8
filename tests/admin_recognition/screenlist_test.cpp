// The recognition screen list without its window: rows and caption, moves and drops, find,
// delete, the editor hand-off at the build gates, image paths and closing.

#include "recofixture.h"

using namespace qv::admin;
using namespace qv::admin::test;
using qv::ui::Answer;

namespace {

// Runs the list's operations directly on the fixture's list and checks rows, selection,
// ChangesMade and the questions asked. Replies are queued in prompts.p, and callsOf() and boxes()
// read back what was asked. Within a test the list and the recorded calls live on from one case to
// the next, so the loops refill the list and reset what they are about to check.
class ScreenList : public RecoListTest {};

} // namespace

TEST_F(ScreenList, RowsShowTheScreensInIndexOrderAndForgetMissingMapsOnlyAfterARead)
{
    list.hostName = QStringLiteral("Main");
    clsRecoScreen b;
    b.id = QStringLiteral("B");
    b.screenIndex = 2;
    b.showInstance = QStringLiteral(">2");
    b.cursor_row = 4;
    b.cursor_col = QStringLiteral("10-20");
    b.mapFile = QStringLiteral("gone");
    clsRecoScreen a;
    a.id = QStringLiteral("A");
    a.screenIndex = 1;
    a.screenEnabled = true;
    a.mapFile = QStringLiteral(" ORD_SCREEN ");
    // B goes in first although its index is 2, so A can only come out on top if the rows follow
    // screenIndex and not the order of adding.
    list.theseScreens.Add(b, b.id);
    list.theseScreens.Add(a, a.id);

    screenMapsRead = false;   // the fetch failed: nothing is known about "gone"
    list.ListLoad();
    EXPECT_EQ(list.theseScreens.Item(QStringLiteral("B"))->mapFile, QStringLiteral("gone"));
    screenMapsRead = true;
    list.ListLoad();
    ASSERT_EQ(list.rows.size(), 2);
    EXPECT_EQ(list.rows[0].key, QStringLiteral("ID:A"));
    // A's map is found although its name is stored with blanks around it, and the cell shows the
    // stored text unchanged. A showInstance that was not set reads "(*ALL)".
    EXPECT_EQ(list.rows[0].texts, (QStringList{"A", "True", "True (*ALL)", "0", "0", " ORD_SCREEN "}));
    EXPECT_EQ(list.rows[1].texts, (QStringList{"B", "False", "True (>2)", "4", "10-20", "{n/a}"}));
    EXPECT_TRUE(list.theseScreens.Item(QStringLiteral("B"))->mapFile.isEmpty());
    // Dropping a missing map is not counted as a change, so merely loading the list leaves nothing
    // pending for Exit() to ask about.
    EXPECT_FALSE(list.ChangesMade);
    EXPECT_EQ(list.caption, QStringLiteral("Manage Screen Recognition for Telnet Host: Main (2 screens)"));
    EXPECT_EQ(list.selected, 0);
    list.selected = 1;
    list.ListLoad();
    EXPECT_EQ(list.selected, 1);   // the selected key survives a reload
}

TEST_F(ScreenList, MovesAndDrops)
{
    // selected and selectedAfter are rows counted from 0. Drop takes the 1-based index of the
    // dragged screen and the 0-based row it is dropped on, and puts the screen in front of the one
    // on that row: Drop(2, 4) sets B before E, giving ACDBE with B on row 3. Drop(2, 2) asks for
    // the place before C, where B already is, so nothing moves.
    struct Case {
        const char* name;
        int selected;
        std::function<bool(ScreenRecoList&)> run;
        QString order;
        int selectedAfter;
    } cases[] = {
        {"top", 3, &ScreenRecoList::MoveTop, "DABCE", 0},
        {"up", 3, &ScreenRecoList::MoveUp, "ABDCE", 2},
        {"down", 1, &ScreenRecoList::MoveDown, "ACBDE", 2},
        {"bottom", 1, &ScreenRecoList::MoveBottom, "ACDEB", 4},
        {"up on the first", 0, &ScreenRecoList::MoveUp, "ABCDE", 0},
        {"down on the last", 4, &ScreenRecoList::MoveDown, "ABCDE", 4},
        {"2 on 5", 0, [](ScreenRecoList& l) { return l.Drop(2, 4); }, "ACDBE", 3},
        {"5 on 2", 0, [](ScreenRecoList& l) { return l.Drop(5, 1); }, "AEBCD", 1},
        {"2 on 3", 0, [](ScreenRecoList& l) { return l.Drop(2, 2); }, "ABCDE", 1},
        {"2 on itself", 0, [](ScreenRecoList& l) { return l.Drop(2, 1); }, "ABCDE", 1},
        {"2 below the last row", 0, [](ScreenRecoList& l) { return l.Drop(2, -1); }, "ABCDE", 1},
        {"no source", 3, [](ScreenRecoList& l) { return l.Drop(0, 1); }, "ABCDE", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill({"A", "B", "C", "D", "E"});
        list.ChangesMade = false;
        list.selected = c.selected;
        // The returned bool has to agree with both the order and ChangesMade. A drop that moves
        // nothing still selects the dragged screen, as the selection going from 0 to 1 shows.
        const bool moved = c.run(list);
        EXPECT_EQ(order().join(QString()), c.order);
        EXPECT_EQ(list.selected, c.selectedAfter);
        EXPECT_EQ(list.ChangesMade, moved);
        EXPECT_EQ(moved, c.order != QLatin1String("ABCDE"));
        // Every screen's index is its row position.
        for (int i = 0; i < list.rows.size(); ++i)
            EXPECT_EQ(list.theseScreens.Item(list.rows[i].texts[0])->screenIndex, i + 1);
    }
}

TEST_F(ScreenList, FindMatchesIdOrMapAndFindNextStopsAtTheEnd)
{
    // The map must be in screenMaps before the reload, because ListLoad clears a mapFile it cannot
    // find there and Menu would then have nothing to match.
    screenMaps.Add(smallMap(QStringLiteral("ord_screen2")), QStringLiteral("ord_screen2"));
    fill({"Signon", "OrderEntry", "Menu", "Other"});
    list.theseScreens.Item(QStringLiteral("Menu"))->mapFile = QStringLiteral("ord_screen2");
    list.ListLoad();
    // ORD finds both OrderEntry and the lower-case map ord_screen2, so case does not count. Other
    // holds no "ord", which makes Menu the last match.
    prompts.p.inputs = {QStringLiteral("ORD")};
    list.FindNext();   // no word yet: asks
    EXPECT_EQ(list.selected, 1);
    list.FindNext();
    EXPECT_EQ(list.selected, 2);   // by its map
    list.FindNext();
    EXPECT_EQ(list.selected, 2);   // no wrap-around, no message
    const auto asked = prompts.p.callsOf(QStringLiteral("input"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().title, QStringLiteral("Find Screens"));
    EXPECT_EQ(asked.first().text, QStringLiteral("Enter a search word."));
    prompts.p.inputs = {QString()};
    list.Find();   // an empty answer ends
    EXPECT_EQ(list.selected, 2);
    EXPECT_TRUE(boxes().isEmpty());

    fill({});
    list.Find();
    list.FindNext();
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_EQ(boxes().first().title, QStringLiteral("Find Screens"));
    EXPECT_EQ(boxes().first().text, QStringLiteral("No screens to find..."));
}

TEST_F(ScreenList, DeletesAskAndRenumber)
{
    // The answers are handed out in order. RemoveAll needs Yes to two questions, and a No to
    // either one leaves the screens as they were.
    struct Case {
        const char* name;
        bool all;
        int selected;
        QList<Answer> answers;
        QString order;
        QStringList titles;
    } cases[] = {
        {"delete yes", false, 1, {Answer::Yes}, "AC", {"Delete Screen"}},
        {"delete no", false, 1, {Answer::No}, "ABC", {"Delete Screen"}},
        {"delete without a row", false, -1, {}, "ABC", {"Screen not selected."}},
        {"all, yes twice", true, 0, {Answer::Yes, Answer::Yes}, "", {"Delete All Screens", "Last Chance Before Delete All Screens"}},
        {"all, no to the second", true, 0, {Answer::Yes, Answer::No}, "ABC",
         {"Delete All Screens", "Last Chance Before Delete All Screens"}},
        {"all, no to the first", true, 0, {Answer::No}, "ABC", {"Delete All Screens"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill({"A", "B", "C"});
        list.ChangesMade = false;
        list.selected = c.selected;
        // boxes() reads the recorded calls, so without this the titles of the previous case would
        // be counted again.
        prompts.p.calls.clear();
        prompts.p.answers = c.answers;
        c.all ? list.RemoveAll() : list.Remove();
        EXPECT_EQ(order().join(QString()), c.order);
        EXPECT_EQ(list.ChangesMade, c.order != QLatin1String("ABC"));
        QStringList titles;
        for (const auto& b : boxes())
            titles << b.title;
        EXPECT_EQ(titles, c.titles);
        // The remaining indexes must have no gaps: after B is deleted from ABC, C goes from 3 to
        // 2.
        for (int i = 0; i < list.rows.size(); ++i)
            EXPECT_EQ(list.theseScreens.Item(list.rows[i].texts[0])->screenIndex, i + 1);
    }
}

TEST_F(ScreenList, EditorHandOffFollowsTheBuild)
{
    clsRecoScreen s = orderEntry();
    s.event_start_pos = 9;
    s.upscaleFullScreen = true;
    // The builds show the gates opening: 142 has none of these fields, 143 has the event start
    // position, and 146 also has upscaling, the viewport and the inactivity timeout. Where the
    // build lacks a field, "0" or false is handed over even though the screen holds a value, here
    // 9 for the event position.
    struct Case {
        int build;
        QString eventPos;
        bool eventEnabled, upscale, fullscreen, locked;
        QString viewRow, timeout;
    } cases[] = {
        {142, "0", false, false, false, false, "0", "0"},
        {143, "9", true, false, false, false, "0", "0"},
        {146, "9", true, true, true, true, "2", "600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build);
        const ScreenEditHandOff e = ScreenEdit_ForEdit(s, c.build);
        EXPECT_EQ(e.originalID, QStringLiteral("OrderEntry"));
        EXPECT_EQ(e.txtEventStartPos, c.eventPos);
        EXPECT_EQ(e.eventStartPosEnabled, c.eventEnabled);
        EXPECT_EQ(e.ckUpscaleAllowed, c.upscale);
        EXPECT_EQ(e.ckUpscaleFullscreen, c.fullscreen);
        EXPECT_EQ(e.upscaleFullscreenEnabled, c.upscale);
        EXPECT_EQ(e.ckViewPortLocked, c.locked);
        EXPECT_EQ(e.tViewPortRow, c.viewRow);
        EXPECT_EQ(e.tInactivityTimeout, c.timeout);
        EXPECT_FALSE(e.ChangesMade);
        // The editor's collections are its own.
        EXPECT_NE(e.theseStrings.Item(1), s.strings.Item(1));
    }
    const ScreenEditHandOff add = ScreenEdit_ForAdd(4, 142);
    EXPECT_EQ(add.screenIndex, 4);
    EXPECT_FALSE(add.eventStartPosEnabled);
    EXPECT_TRUE(add.ckEnabled && add.ckShow);
    // A pasted screen counts as changed from the start, unlike the edit hand-off above.
    EXPECT_TRUE(ScreenEdit_ForPaste(s, 4, 150).ChangesMade);

    // A screen whose map is gone opens without it, after the designer's message.
    s.mapFile = QStringLiteral("gone");
    EXPECT_TRUE(ScreenEdit_ForEdit(s, 150).mapFile.isEmpty());
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().first().title, QStringLiteral("Screen Map Not Found"));
    EXPECT_EQ(boxes().first().text, QStringLiteral("Could not locate the Screen Map 'gone'."));
}

TEST_F(ScreenList, EditKeepsThePlaceAndCancelKeepsTheScreens)
{
    fill({"A", "B", "C"});
    list.selected = 1;
    QString seenOriginal;
    // Takes the place of the dialog. RunPopup passes the hand-off by reference, and what is left
    // in it afterwards decides whether and how the list changes.
    list.runEditor = [&](ScreenEditHandOff& e) {
        seenOriginal = e.originalID;
        e.txtScreenID = QStringLiteral(" Renamed ");
        e.txtCursorRow = QStringLiteral("12");
        e.ChangesMade = true;
        e.Cancel = false;
        e.SaveAllChanges = true;
    };
    // popMode tells RunPopup which hand-off to build, so it is set first. Edit works on the
    // selected row, here B.
    list.popMode = QStringLiteral("Edit");
    list.RunPopup();
    EXPECT_EQ(seenOriginal, QStringLiteral("B"));
    EXPECT_EQ(order(), (QStringList{"A", "Renamed", "C"}));
    EXPECT_EQ(list.theseScreens.Item(QStringLiteral("Renamed"))->cursor_row, 12);
    EXPECT_FALSE(list.theseScreens.Exists(QStringLiteral("B")));
    EXPECT_TRUE(list.ChangesMade);
    EXPECT_TRUE(list.SaveAllChanges);   // the editor's Save All closes the list too
    EXPECT_FALSE(list.Cancel);

    // Copy, delete the copied screen, paste: the editor gets its data; Cancel adds nothing.
    fill({"A", "B"});
    list.selected = 1;
    list.Copy();
    prompts.p.answers = {Answer::Yes};
    // Copy must hold the screen's data itself and not refer to the list, because B is gone by the
    // time Paste runs.
    list.Remove();
    ScreenEditHandOff seen;
    list.runEditor = [&](ScreenEditHandOff& e) {
        seen.txtScreenID = e.txtScreenID;
        seen.ChangesMade = e.ChangesMade;
        e.Cancel = true;
    };
    // Remove has just set ChangesMade, so it is reset to let the last check speak for the
    // cancelled paste alone.
    list.ChangesMade = false;
    list.Paste();
    EXPECT_EQ(seen.txtScreenID, QStringLiteral("B"));
    EXPECT_TRUE(seen.ChangesMade);
    EXPECT_EQ(order(), QStringList{"A"});
    EXPECT_FALSE(list.ChangesMade);
}

TEST_F(ScreenList, PathsAndClosing)
{
    list.imageNetworkPathServer = QStringLiteral("//old");
    // The inputs are used up in order. std::nullopt stands for Cancel, unlike an empty string,
    // which is an answer. The third one is trimmed before it is stored.
    prompts.p.inputs = {QStringLiteral("//old"), std::nullopt, QStringLiteral("  //new  ")};
    list.AskServerPath();   // the same answer changes nothing
    list.AskServerPath();   // Cancel keeps the path
    EXPECT_FALSE(list.ChangesMade);
    list.AskServerPath();
    EXPECT_EQ(list.imageNetworkPathServer, QStringLiteral("//new"));
    EXPECT_TRUE(list.ChangesMade);
    const auto asked = prompts.p.callsOf(QStringLiteral("input"));
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked.first().title, QStringLiteral("Server Network Image Path"));
    EXPECT_EQ(asked.first().extra, QStringLiteral("//old"));

    // closes is the result of Exit() and cancel is what it leaves in list.Cancel. Answering No
    // closes the list with Cancel set, while answering Cancel keeps it open with the flag still
    // false. A list that is not editable closes without asking, even with changes.
    struct Case {
        bool changes, editable;
        QList<Answer> answers;
        bool closes, cancel;
        int questions;
    } cases[] = {
        {true, true, {Answer::Yes}, true, false, 1},
        {true, true, {Answer::No}, true, true, 1},
        {true, true, {Answer::Cancel}, false, false, 1},
        {false, true, {}, true, false, 0},
        {true, false, {}, true, false, 0},
    };
    for (const Case& c : cases) {
        prompts.p.calls.clear();
        prompts.p.answers = c.answers;
        list.ChangesMade = c.changes;
        list.editable = c.editable;
        list.Cancel = false;
        EXPECT_EQ(list.Exit(), c.closes);
        EXPECT_EQ(list.Cancel, c.cancel);
        ASSERT_EQ(boxes().size(), c.questions);
        if (c.questions)
            EXPECT_EQ(boxes().first().title, QStringLiteral("Changes Pending"));
    }
    list.enabled = false;   // an import runs
    EXPECT_FALSE(list.SaveChanges());
}
