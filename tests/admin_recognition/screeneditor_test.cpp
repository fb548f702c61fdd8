// The screen editor's rules: the settings check with its message, title and focus, the captions
// per tab, what the build and the Zarn emulation show, and the early apply on a tab change.

#include "recofixture.h"

#include "admin/recognition/screeneditor.h"

using namespace qv::admin;
using namespace qv::admin::test;
using qv::ui::Answer;

namespace {

// Gives each test a hand-off that passes the settings check as it stands. A case then spoils one
// thing, and the box that comes can only be about that.
class ScreenEditor : public RecoListTest {
protected:
    // An editor on a new screen with one string, at the given build; other is another screen.
    ScreenEditHandOff valid()
    {
        // valid() is called once per case, and the screen Other must not be added a second time.
        hostScreens.Clear();
        clsRecoScreen other;
        other.id = QStringLiteral("Other");
        other.screenIndex = 1;
        hostScreens.Add(other, other.id);
        ScreenEditHandOff e = ScreenEdit_ForAdd(1, 210);
        // The hand-off only points to these screens, so they are a member of the fixture and
        // outlive the function.
        e.hostScreens = &hostScreens;
        e.txtScreenID = QStringLiteral("Mine");
        clsRecoString s;
        s.stringRow = 1;
        s.stringCol = 1;
        s.stringValue = QStringLiteral("X");
        // One string is the least that passes, since a screen without any is refused.
        e.theseStrings.Add(s, QStringLiteral("KEY1"));
        return e;
    }
    colRecoScreens hostScreens;
};

} // namespace

TEST_F(ScreenEditor, ValidationTable)
{
    // One row for each rule, many of them just past a limit with the accepted neighbour beside it:
    // a timeout of 59 is refused and 60 passes. The id " OTHER " shows that the check trims the
    // entry and ignores case, because it is reported as 'OTHER' although the existing screen is
    // named Other.
    struct Case {
        const char* name;
        int build;
        // Changes the valid hand-off into the case's input.
        std::function<void(ScreenEditHandOff&)> set;
        const char* title;   // "" passes
        const char* focus;
        // Left empty, the box's text is not compared, only its title, icon and focus.
        const char* message = "";
    } cases[] = {
        {"no id", 210, [](auto& e) { e.txtScreenID = QStringLiteral("  "); }, "Invalid Screen ID", "txtScreenID",
         "You must enter a Screen ID"},
        {"id of another screen", 210, [](auto& e) { e.txtScreenID = QStringLiteral(" OTHER "); }, "Duplicate Screen ID",
         "txtScreenID", "'OTHER' is an already existing Screen ID"},
        {"own old id", 210,
         [](auto& e) {
             // A screen may keep its own id. The original id is compared without regard to case,
             // so finding Other in the list is no duplicate here.
             e.originalID = QStringLiteral("other");
             e.txtScreenID = QStringLiteral("Other");
         },
         "", ""},
        {"no string", 210, [](auto& e) { e.theseStrings.Clear(); }, "Recognition Strings Required", ""},
        {"row 28", 210, [](auto& e) { e.txtCursorRow = QStringLiteral("28"); }, "Invalid Cursor Row", "txtCursorRow"},
        {"range at 146", 146,
         [](auto& e) {
             // Column ranges need build 147. The same kind of entry is refused at 146 and accepted
             // in the next case.
             e.txtCursorRow = QStringLiteral("5");
             e.txtCursorCol = QStringLiteral("3-9");
         },
         "Cursor Column Range Not Supported", "txtCursorCol"},
        {"range 3-10 at 147", 147,
         [](auto& e) {
             // The range is kept whole, and row 5 is needed because a column without a row is
             // refused.
             e.txtCursorRow = QStringLiteral("5");
             e.txtCursorCol = QStringLiteral("3-10");
         },
         "", ""},
        {"range with row 0", 147, [](auto& e) { e.txtCursorCol = QStringLiteral("3-10"); }, "Invalid Cursor Row/Column",
         "txtCursorRow"},
        {"range 10-3", 147,
         [](auto& e) {
             // The start must not lie after the end.
             e.txtCursorRow = QStringLiteral("5");
             e.txtCursorCol = QStringLiteral("10-3");
         },
         "Invalid Cursor Column Range", "txtCursorCol"},
        {"range 0-5", 147,
         [](auto& e) {
             // Columns count from 1, so a range cannot start at 0, although both numbers are in
             // ascending order.
             e.txtCursorRow = QStringLiteral("5");
             e.txtCursorCol = QStringLiteral("0-5");
         },
         "Invalid Cursor Column Range", "txtCursorCol"},
        {"row without column", 210, [](auto& e) { e.txtCursorRow = QStringLiteral("5"); }, "Invalid Cursor Row/Column",
         "txtCursorRow"},
        {"column without row", 210, [](auto& e) { e.txtCursorCol = QStringLiteral("7"); }, "Invalid Cursor Row/Column",
         "txtCursorRow"},
        {"column 133", 210,
         [](auto& e) {
             // Row 1 is valid, which leaves the column as the only fault and the title without
             // "Row".
             e.txtCursorRow = QStringLiteral("1");
             e.txtCursorCol = QStringLiteral("133");
         },
         "Invalid Cursor Column", "txtCursorCol"},
        {"event 3565", 210, [](auto& e) { e.txtEventStartPos = QStringLiteral("3565"); }, "Invalid Event Start Position",
         "txtEventStartPos"},
        {"instance abc", 210, [](auto& e) { e.cmbShowScreenInstance = QStringLiteral("abc"); },
         "Invalid Show Screen Instance", "cmbShowScreenInstance", "The Show Screen Instance must be in the format # or >#."},
        {"instance *odd", 210, [](auto& e) { e.cmbShowScreenInstance = QStringLiteral("*odd"); },
         "Invalid Show Screen Instance", "cmbShowScreenInstance", "The Show Screen Instance must be in the format # or >#."},
        {"instance >", 210, [](auto& e) { e.cmbShowScreenInstance = QStringLiteral(">"); }, "Invalid Show Screen Instance",
         "cmbShowScreenInstance", "The Show Screen Instance value must be greater than zero."},
        {"instance >-1", 210, [](auto& e) { e.cmbShowScreenInstance = QStringLiteral(">-1"); },
         "Invalid Show Screen Instance", "cmbShowScreenInstance", "The Show Screen Instance value must be greater than zero."},
        {"viewport row only", 210, [](auto& e) { e.tViewPortRow = QStringLiteral("5"); },
         "Invalid Viewport Locking Row and Column", "tViewPortRow"},
        {"viewport column only", 210, [](auto& e) { e.tViewPortCol = QStringLiteral("5"); },
         "Invalid Viewport Locking Row and Column", "tViewPortRow"},
        {"viewport row 25", 210,
         [](auto& e) {
             // Row and column have to be given together. Both are set, so the complaint is about
             // the value 25 and not about a missing half.
             e.tViewPortRow = QStringLiteral("25");
             e.tViewPortCol = QStringLiteral("5");
         },
         "Invalid Viewport Locking Row", "tViewPortRow"},
        {"viewport column 81", 210,
         [](auto& e) {
             // The same with the column out of range, and the focus moves to the column field.
             e.tViewPortRow = QStringLiteral("5");
             e.tViewPortCol = QStringLiteral("81");
         },
         "Invalid Viewport Locking Column", "tViewPortCol"},
        {"timeout 59", 210, [](auto& e) { e.tInactivityTimeout = QStringLiteral("59"); }, "Invalid Inactivity Timeout",
         "tInactivityTimeout"},
        {"timeout 2073601", 210, [](auto& e) { e.tInactivityTimeout = QStringLiteral("2073601"); },
         "Invalid Inactivity Timeout", "tInactivityTimeout"},
        {"timeout 60", 210, [](auto& e) { e.tInactivityTimeout = QStringLiteral("60"); }, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.p.calls.clear();
        // Built anew for each case, because the check writes back into the hand-off.
        ScreenEditHandOff e = valid();
        c.set(e);
        // Starts with a value no case expects, which proves that the check sets the focus itself,
        // to an empty string when the settings pass or when no field is to blame.
        QString focus = QStringLiteral("unset");
        const bool ok = ScreenRecoMaint_Validate(e, c.build, &focus);
        // An empty title in the table stands for a case that passes.
        EXPECT_EQ(ok, QByteArray(c.title).isEmpty());
        EXPECT_EQ(focus, QString::fromLatin1(c.focus));
        if (ok) {
            EXPECT_TRUE(boxes().isEmpty());
            continue;
        }
        // The check stops at the first fault, so there is one box and never a series of them.
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_EQ(boxes().first().title, QString::fromLatin1(c.title));
        EXPECT_EQ(boxes().first().icon, qv::ui::Icon::Exclamation);
        if (*c.message)
            EXPECT_EQ(boxes().first().text, QString::fromLatin1(c.message));
    }
}

// The check reads the number at the front of an entry and writes back what it understood. "2.7"
// becomes "2", "90s" becomes "90" and "12abc" becomes "12". The sign in ">3.9" is kept, which
// gives ">3", and a range such as "3-10" stays as it is.
TEST_F(ScreenEditor, ValidationNormalisesWhatItReads)
{
    struct Case {
        QString instance, instanceAfter, timeout, timeoutAfter, col, colAfter;
    } cases[] = {
        {"2.7", "2", "90s", "90", "12abc", "12"},
        {">3.9", ">3", "0", "0", "3-10", "3-10"},
    };
    for (const Case& c : cases) {
        ScreenEditHandOff e = valid();
        // Both cases set a cursor column, which is refused without a row.
        e.txtCursorRow = QStringLiteral("4");
        e.cmbShowScreenInstance = c.instance;
        e.tInactivityTimeout = c.timeout;
        e.txtCursorCol = c.col;
        EXPECT_TRUE(ScreenRecoMaint_Validate(e, 210));
        EXPECT_EQ(e.cmbShowScreenInstance, c.instanceAfter);
        // A timeout of "0" passes although 59 is refused: zero lies outside the rule about the
        // lowest value.
        EXPECT_EQ(e.tInactivityTimeout, c.timeoutAfter);
        EXPECT_EQ(e.txtCursorCol, c.colAfter);
        EXPECT_TRUE(e.ChangesMade);
    }
}

TEST_F(ScreenEditor, CaptionsPerTabAndWhatTheBuildShows)
{
    // The first word of the caption depends on editing, the rest on the tab. Tab 3 appears at
    // builds 206 and 207 because its add button changes its caption between them.
    struct Case {
        int tab;
        bool editing;
        int build;
        const char* caption;
        // Tabs 3, 4 and 5 have no designer, so their button is hidden.
        const char* design;   // "" hidden
        const char* add;
    } cases[] = {
        {1, true, 210, "Edit Screen Recognition Strings", "&Design Recognition Strings", "&Add"},
        {1, false, 210, "Add Screen Recognition Strings", "&Design Recognition Strings", "&Add"},
        {2, true, 210, "Edit Screen Recognition Variables", "&Design Screen Variables", "&Add"},
        {3, true, 206, "Edit Screen Recognition Host APIs", "", "&Add"},
        {3, false, 207, "Add Screen Recognition Host APIs", "", "&Add Velmora API"},
        {4, true, 210, "Edit Screen Recognition Auto-Responses", "", "&Add"},
        {5, false, 210, "Add Screen Recognition Input Modifiers", "", "&Add"},
        {6, true, 210, "Edit Designed Screens", "&Design Screen", "&Add"},
        {6, false, 210, "Add Designed Screens", "&Design Screen", "&Add"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // The tab number is first turned into a mode, and the view is then worked out from mode,
        // editing and build.
        const ScreenEditorView v = ScreenRecoMaint_View(ScreenRecoMaint_ModeOfTab(c.tab), c.editing, c.build);
        EXPECT_EQ(v.caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(v.designShown, *c.design != 0);
        EXPECT_EQ(v.designCaption, QString::fromLatin1(c.design));
        EXPECT_EQ(v.addCaption, QString::fromLatin1(c.add));
        // The extra add buttons need both conditions: the host API tab and at least build 207.
        EXPECT_EQ(v.webServiceAddsShown, c.build >= 207 && c.tab == 3);
    }
    const ScreenEditorLayout old = ScreenRecoMaint_Layout(140, QStringLiteral("5250"));
    // Three characters hold one column number, such as 132. The seven expected at build 150 hold a
    // range of two, such as 100-132.
    EXPECT_EQ(old.cursorColLength, 3);
    // Joined with "or" under EXPECT_FALSE, so a single one of the four being shown fails the
    // check. Further down they are joined with "and", so that a single hidden one fails.
    EXPECT_FALSE(old.eventStartPosShown || old.viewportShown || old.upscaleShown || old.inactivityShown);
    const ScreenEditorLayout now = ScreenRecoMaint_Layout(150, QStringLiteral("5250"));
    EXPECT_EQ(now.cursorColLength, 7);
    EXPECT_TRUE(now.eventStartPosShown && now.viewportShown && now.upscaleShown && now.inactivityShown);
    EXPECT_EQ(now.tabs, 6);
    // At the same build the Zarn emulation loses the upscale setting and one tab, 6 down to 5, but
    // keeps the viewport. The name is given in capitals.
    const ScreenEditorLayout zarn = ScreenRecoMaint_Layout(150, QStringLiteral("ZARN"));
    EXPECT_FALSE(zarn.upscaleShown);
    EXPECT_TRUE(zarn.viewportShown);
    EXPECT_EQ(zarn.tabs, 5);
}

TEST_F(ScreenEditor, TabChangeAppliesACopyAndLaterEditsStayOut)
{
    fill({"A", "B"});
    ScreenEditHandOff e = ScreenEdit_ForAdd(2, 210);
    // Points at the list's own screens, so after the apply the editor finds its own screen among
    // them.
    e.hostScreens = &list.theseScreens;
    e.txtScreenID = QStringLiteral("New");
    clsRecoString s;
    s.stringRow = 1;
    s.stringCol = 1;
    s.stringValue = QStringLiteral("FIRST");
    e.theseStrings.Add(s, QStringLiteral("KEY1"));
    // Marks the hand-off as changed, so that the tab change has something to ask about.
    e.ChangesMade = true;
    // Cleared after the fill, so that the flag checked later can only come from the apply.
    list.ChangesMade = false;

    // No: nothing applied, the new screen keeps the add captions.
    prompts.p.answers = {Answer::No};
    ScreenEditorView v = ScreenRecoMaint_TabChange(e, 2, &list, 210);
    EXPECT_EQ(v.caption, QStringLiteral("Add Screen Recognition Variables"));
    EXPECT_EQ(list.theseScreens.Count(), 2);
    // The changes are still waiting after a No, so the next tab change asks again.
    EXPECT_TRUE(e.ChangesMade);

    prompts.p.answers = {Answer::Yes};
    v = ScreenRecoMaint_TabChange(e, 3, &list, 210);
    // The screen is in the list now, so the caption changes from Add to Edit.
    EXPECT_EQ(v.caption, QStringLiteral("Edit Screen Recognition Host APIs"));
    EXPECT_EQ(order(), (QStringList{"A", "B", "New"}));
    // The editor takes over the new id as its original one. Otherwise the next check would find
    // New in the list and report the screen as a duplicate of itself.
    EXPECT_EQ(e.originalID, QStringLiteral("New"));
    // Behind the two screens A and B, the new one gets position 3.
    EXPECT_EQ(e.screenIndex, 3);
    EXPECT_FALSE(e.ChangesMade);
    EXPECT_TRUE(list.ChangesMade);

    // A string added after the apply, then Exit without saving: the list lacks it.
    s.stringValue = QStringLiteral("LATER");
    e.theseStrings.Add(s, QStringLiteral("KEY2"));
    // Item returns a pointer, so this changes the editor's string in place. The applied screen
    // still says FIRST only if the apply copied the strings themselves and not just the collection
    // of pointers.
    e.theseStrings.Item(1)->stringValue = QStringLiteral("CHANGED");
    const auto applied = list.theseScreens.Item(QStringLiteral("New"));
    EXPECT_EQ(applied->strings.Count(), 1);
    EXPECT_EQ(applied->strings.Item(1)->stringValue, QStringLiteral("FIRST"));

    // From the quick-access view nothing is asked.
    prompts.p.calls.clear();
    e.ChangesMade = true;
    // The quick-access view has no list to apply to, which the null pointer says. Even with
    // changes waiting, the tab change must then ask nothing.
    ScreenRecoMaint_TabChange(e, 1, nullptr, 210);
    EXPECT_TRUE(boxes().isEmpty());
}
