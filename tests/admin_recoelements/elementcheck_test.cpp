// The element dialog's check without the dialog: first fault (text, title, focus), warnings and
// the texts rewritten into their normal form, for every element kind.

#include "support.h"

#include "admin/recognition/elementcheck.h"
#include "admin/hostmodel/elementlists.h"

#include <functional>

namespace qv::admin::test {
namespace {

using Setup = std::function<void(ElementForm&, ScreenEditState&)>;

// Runs ScreenRecoMaintElement_Check over tables of cases, a table for each topic, with no dialog
// open. A row pairs a Setup, mostly built by a small factory such as stringAt or cursor, with the
// text, title and focus of the fault it should cause. ElementCheckTest::run fills a form with
// valid values, lets the Setup change some of them, calls the check and compares the result.
// Because the check also writes normalised texts back into the form, a row can name one field to
// compare afterwards. The last two tests work without a table, for a warning that does not stop
// the check and for the validating wrapper around it.
struct Case {
    const char* name;
    const char* mode;
    // The server build decides which rules apply: a host cursor of 99/x passes at 145, while row
    // 28 is refused at 146.
    int build;
    Setup setup;
    const char* text;       // "" when the check passes
    const char* title;
    const char* focus;
    // Points at the form field the check should have rewritten. Null, the default, means the field
    // texts are not compared, so a row that only cares about passing can leave both members out.
    QString ElementForm::*rewritten = nullptr;
    const char* expected = "";
};

class ElementCheckTest : public ElementFixture {
protected:
    // Rows of a table share the same assertion lines, so the trace puts the case name into each
    // failure message. Form and state are new on every call, which keeps variables or modifiers
    // added by one row from causing a duplicate in the next.
    void run(const Case& c)
    {
        SCOPED_TRACE(c.name);
        ScreenEditState st;
        st.listMode = QString::fromLatin1(c.mode);
        // A screen cursor of 0/0 sets no condition, so an element's own cursor cannot conflict
        // with it unless the case changes these two values.
        st.cursorRow = QStringLiteral("0");
        st.cursorCol = QStringLiteral("0");
        ElementForm f;
        f.serverBuild = c.build;
        // From here on each field gets a value that passes, so a fault can only come from what the
        // case changes. A new required field in the check needs a valid value here too, or rows of
        // that element kind fail for the wrong reason.
        f.instance = QStringLiteral("*ALL");
        f.hostCursorRow = QStringLiteral("0");
        f.hostCursorCol = QStringLiteral("0");
        f.stringRow = QStringLiteral("1");
        f.stringCol = QStringLiteral("1");
        f.stringData = QStringLiteral("MENU");
        f.variableID = QStringLiteral("QTY");
        f.variableRow = QStringLiteral("3");
        f.variableCol = QStringLiteral("4");
        f.variableLength = QStringLiteral("5");
        // This API passes with empty arguments, so the instance and cursor rows for Host APIs need
        // not supply any.
        f.apiNumber = 5;
        f.responseScript = QStringLiteral("[enter]");
        // Must come after the defaults, which would otherwise overwrite the case's own values.
        c.setup(f, st);
        const ElementCheck r = ScreenRecoMaintElement_Check(f, st, currentMnemonicTable);
        const QString text = QString::fromLatin1(c.text);
        // An empty expected text means the check must pass. Boxes are not looked at in that case,
        // since a passing form may still carry a warning.
        EXPECT_EQ(r.ok, text.isEmpty());
        if (!text.isEmpty()) {
            // Stops only this call of run when there is no box to read, so last() is not called on
            // an empty list and the remaining rows still run.
            ASSERT_FALSE(r.boxes.isEmpty());
            // The fault ends the check, so its box is the last one. Warnings raised before it may
            // stand ahead in the list.
            EXPECT_EQ(r.boxes.last().text, text);
            EXPECT_EQ(r.boxes.last().title, QString::fromLatin1(c.title));
            EXPECT_EQ(r.focus, QString::fromLatin1(c.focus));
        }
        if (c.rewritten) {
            // The check takes the form by reference and changes it in place, so the field is read
            // from the same form after the call.
            EXPECT_EQ(f.*c.rewritten, QString::fromLatin1(c.expected));
        }
    }
};

Setup instance(const char* text)
{
    // The lambda keeps only the pointer, not a copy of the characters. The text must therefore
    // outlive the Setup, as string literals do; the other factories here rely on the same.
    return [text](ElementForm& f, ScreenEditState&) { f.instance = QString::fromLatin1(text); };
}

const char* const kGreater = "The Screen Instance value must be greater than zero.";
const char* const kFormat = "The Screen Instance must be in the format # or >#.";

TEST_F(ElementCheckTest, ScreenInstances)
{
    // The leading ">" selects the message: ">0" and a bare ">" are not greater than zero, while a
    // plain "0" is a format fault. Leading zeros and outer blanks are dropped, so "04" becomes "4"
    // and ">03" becomes ">3". The *API names pass for a Host API but not for a response, and the
    // focus follows the list mode to the matching combo box.
    const Case cases[] = {
        {">0", "Responses", 145, instance(">0"), kGreater, "Invalid Screen Instance", "cmbResponseInstance"},
        {">-2", "Responses", 145, instance(">-2"), kGreater, "Invalid Screen Instance", "cmbResponseInstance"},
        {">", "HostAPIs", 145, instance(">"), kGreater, "Invalid Screen Instance", "cmbHostAPIInstance"},
        {"0", "Responses", 145, instance("0"), kFormat, "Invalid Screen Instance", "cmbResponseInstance"},
        {"abc", "Responses", 145, instance("abc"), kFormat, "Invalid Screen Instance", "cmbResponseInstance"},
        {"*odd", "Responses", 145, instance("*odd"), kFormat, "Invalid Screen Instance", "cmbResponseInstance"},
        {"2.5", "HostAPIs", 145, instance("2.5"), "The Screen Instance value must be an integer value.",
         "Invalid Screen Instance", "cmbHostAPIInstance"},
        {"04", "Responses", 145, instance("04"), "", "", "", &ElementForm::instance, "4"},
        {">03", "HostAPIs", 145, instance(">03"), "", "", "", &ElementForm::instance, ">3"},
        {" 3 ", "Responses", 145, instance(" 3 "), "", "", "", &ElementForm::instance, "3"},
        {"*api3", "HostAPIs", 146, instance("*api3"), "", "", "", &ElementForm::instance, "*api3"},
        {"*API3 on a response", "Responses", 146, instance("*API3"), kFormat, "Invalid Screen Instance",
         "cmbResponseInstance"},
        {"*EXIT", "HostAPIs", 207, instance("*EXIT"), "", "", ""},
    };
    for (const Case& c : cases)
        run(c);
}

Setup stringAt(const char* row, const char* col, const char* text)
{
    return [=](ElementForm& f, ScreenEditState&) {
        f.stringRow = QString::fromLatin1(row);
        f.stringCol = QString::fromLatin1(col);
        f.stringData = QString::fromLatin1(text);
    };
}

TEST_F(ElementCheckTest, RecognitionStrings)
{
    // The fit of blank(n) is measured against this 24 by 80 screen, whereas the limits for the
    // string's row and column stay at 27 and 132.
    mapHostRows = 24;
    mapHostCols = 80;
    // From 24/78 only columns 78, 79 and 80 are left, so three blanks fit. blank(3.6) counts as 4
    // and is too large, blank(2.4) becomes blank(2) and passes. A half goes to the even neighbour,
    // so blank(2.5) also becomes blank(2), not blank(3).
    const Case cases[] = {
        {"row 0", "Strings", 149, stringAt("0", "1", "A"), "The string row must be a value between 1 and 27.",
         "Invalid String Row", "txtStringRow"},
        {"col 133", "Strings", 149, stringAt("1", "133", "A"), "The string column must be a value between 1 and 132.",
         "Invalid String Column", "txtStringCol"},
        {"blanks only", "Strings", 149, stringAt("1", "1", "   "), "You must enter a Recognition String.",
         "Invalid Recognition String", "txtStringData"},
        {"blank(0)", "Strings", 149, stringAt("1", "1", "blank(0)"), "The blank(0) value must be greater than zero.",
         "Invalid Blank Value", "txtStringData"},
        {"blank(-1)", "Strings", 149, stringAt("1", "1", "blank(-1)"), "The blank(-1) value must be greater than zero.",
         "Invalid Blank Value", "txtStringData"},
        {"blank(3.6) at 24/78", "Strings", 149, stringAt("24", "78", "blank(3.6)"),
         "The blank(3.6) value is too large to fit on the host screen.", "Invalid Blank Value", "txtStringData"},
        {"blank(2.4) at 24/78", "Strings", 149, stringAt("24", "78", "blank(2.4)"), "", "", "",
         &ElementForm::stringData, "blank(2)"},
        {"blank(2.5) rounds to even", "Strings", 149, stringAt("1", "1", "blank(2.5)"), "", "", "",
         &ElementForm::stringData, "blank(2)"},
    };
    for (const Case& c : cases)
        run(c);
}

Setup variable(const char* id, const char* row, const char* col, const char* len, const char* value)
{
    return [=](ElementForm& f, ScreenEditState& st) {
        f.variableID = QString::fromLatin1(id);
        f.variableRow = QString::fromLatin1(row);
        f.variableCol = QString::fromLatin1(col);
        f.variableLength = QString::fromLatin1(len);
        f.variableValue = QString::fromLatin1(value);
        // Each variable case starts with TOTAL already stored under its ID, so a duplicate can be
        // tested without extra setup and IDs other than TOTAL, in whatever case, are unaffected.
        clsRecoVar total;
        total.variableID = QStringLiteral("TOTAL");
        st.theseVariables.Add(total, total.variableID);
    };
}

TEST_F(ElementCheckTest, ScreenVariables)
{
    // A value makes the variable static, and then row and length must be zero: 0/0/0 with "abc"
    // passes, row 5 or length 2 does not. Without a value the variable is read from the screen, so
    // length 0 is the fault instead.
    const Case cases[] = {
        {"empty id", "Variables", 149, variable(" ", "1", "1", "1", ""), "You must enter a Variable ID.",
         "Invalid Variable ID", "txtVariableID"},
        {"9abc", "Variables", 149, variable("9abc", "1", "1", "1", ""),
         "The Variable ID must start with an alpha character.", "Invalid Variable ID", "txtVariableID"},
        {"_x passes", "Variables", 149, variable("_x", "1", "1", "1", ""), "", "", ""},
        // Stored keys ignore case: "total" beside "TOTAL" could never be added.
        {"total beside TOTAL", "Variables", 149, variable("total", "1", "1", "1", ""),
         "You cannot add a Variable ID that already exists.", "Duplicate Variable ID", "txtVariableID"},
        {"static at 0/0/0", "Variables", 149, variable("S", "0", "0", "0", "abc"), "", "", ""},
        {"static at row 5", "Variables", 149, variable("S", "5", "0", "0", "abc"),
         "The variable row must be a zero if you specify a static value.", "Invalid Variable Row", "txtVariableRow"},
        {"static with length", "Variables", 149, variable("S", "0", "0", "2", "abc"),
         "The variable length must be a zero if you specify a static value.", "Invalid Variable Length",
         "txtVariableLength"},
        {"length 0", "Variables", 149, variable("V", "1", "1", "0", ""), "The variable length must be greater than zero.",
         "Invalid Variable Length", "txtVariableLength"},
        {"locked id is not checked", "Variables", 149,
         [](ElementForm& f, ScreenEditState& st) {
             variable("TOTAL", "1", "1", "1", "")(f, st);
             // TOTAL is already in the list and would be refused as a duplicate. The lock makes
             // the check leave the ID alone, so the element can keep the ID it has.
             f.variableIDLocked = true;
         },
         "", "", ""},
    };
    for (const Case& c : cases)
        run(c);
}

Setup api(int number, const char* data)
{
    return [=](ElementForm& f, ScreenEditState&) {
        f.apiNumber = number;
        f.apiData = QString::fromLatin1(data);
    };
}

// Texts are compared whole, so the \r\n line ends are part of what the check must produce.
const char* const kUserVarFormat = "User Variables must be specified in the format:\r\n\r\nvariable index~value (##~$$$$$$...)";

TEST_F(ElementCheckTest, HostApiArguments)
{
    // -1 stands for no API chosen. For API 22 the format is tested before the range: "123~x" has
    // too many digits ahead of the tilde and "3x" has no tilde, so both get the format message,
    // while "11~x" is well formed but outside 1 to 10. Blanks count as empty for API 4, and API 30
    // accepts an empty argument.
    const Case cases[] = {
        {"none chosen", "HostAPIs", 149, api(-1, ""), "You must select a Host API.", "Host API Required", "cmbHostAPI"},
        {"send message empty", "HostAPIs", 149, api(4, "  "), "You must enter Host API Arguments.",
         "Invalid Host API Arguments", "txtAPIData"},
        {"3~text", "HostAPIs", 149, api(22, "3~text"), "", "", ""},
        {"11~x", "HostAPIs", 149, api(22, "11~x"), "The index for the User Variable must be a value from 1 to 10.",
         "Invalid User Variable Index", "txtAPIData"},
        {"123~x", "HostAPIs", 149, api(22, "123~x"), kUserVarFormat, "Invalid User Variable Format", "txtAPIData"},
        {"no tilde", "HostAPIs", 149, api(22, "3x"), kUserVarFormat, "Invalid User Variable Format", "txtAPIData"},
        {"optional argument", "HostAPIs", 149, api(30, ""), "", "", ""},
    };
    for (const Case& c : cases)
        run(c);
}

// The first pair is the element's cursor, the second the screen's. Leaving out the second keeps it
// at 0/0, so the conflict rule stays out of rows that test ranges or rewriting.
Setup cursor(const char* row, const char* col, const char* screenRow = "0", const char* screenCol = "0")
{
    return [=](ElementForm& f, ScreenEditState& st) {
        f.hostCursorRow = QString::fromLatin1(row);
        f.hostCursorCol = QString::fromLatin1(col);
        st.cursorRow = QString::fromLatin1(screenRow);
        st.cursorCol = QString::fromLatin1(screenCol);
    };
}

const char* const kApiConflict =
    "You have specified a Host Cursor Row and Column for this Host API while the parent Recognition Screen is "
    "conditioned by a different Cursor Row and Column.\r\n\r\nThis Host API will never be processed for this "
    "recognition screen.";

TEST_F(ElementCheckTest, HostCursors)
{
    // Zero is allowed for row and column, but only for both together, so 5/0 is refused. A
    // conflict such as 5/10 on a 5/12 screen names no control, hence the empty focus. Decimals are
    // cut, not rounded, so row "2.7" becomes "2", and "4abc" is read up to its last leading digit
    // as "4".
    const Case cases[] = {
        {"build 145 skips cursors", "HostAPIs", 145, cursor("99", "x"), "", "", ""},
        {"row 28", "HostAPIs", 146, cursor("28", "1"), "The host cursor row must be a value between 0 and 27.",
         "Invalid Host Cursor Row", "txtHostCursorRow"},
        {"col 133", "Responses", 146, cursor("1", "133"), "The host cursor column must be a value between 0 and 132.",
         "Invalid Host Cursor Column", "txtHostCursorCol"},
        {"row without col", "Variables", 146, cursor("5", "0"),
         "The host cursor row and column must both be a value or must both be zero.", "Invalid Host Row/Cursor Column",
         "txtHostCursorRow"},
        {"5/10 on a 5/12 screen", "HostAPIs", 146, cursor("5", "10", "5", "12"), kApiConflict,
         "Host Cursor Row/Column Conflict", ""},
        {"5/15 on 5/10-20", "HostAPIs", 146, cursor("5", "15", "5", "10-20"), kApiConflict,
         "Host Cursor Row/Column Conflict", ""},
        {"5/10 on 5/10-20", "HostAPIs", 146, cursor("5", "10", "5", "10-20"), "", "", ""},
        {"response conflict", "Responses", 146, cursor("5", "10", "5", "12"),
         "You have specified a Host Cursor Row and Column for this Auto-Response while the parent Recognition Screen "
         "is conditioned by a different Cursor Row and Column.\r\n\r\nThis Auto-Response will never be processed for "
         "this recognition screen.",
         "Host Cursor Row/Column Conflict", ""},
        {"variable cursor whole part", "Variables", 146, cursor("2.7", "3"), "", "", "", &ElementForm::hostCursorRow, "2"},
        {"host api cursor as read", "HostAPIs", 146, cursor("4abc", "3"), "", "", "", &ElementForm::hostCursorRow, "4"},
    };
    for (const Case& c : cases)
        run(c);
}

// Only the "from" text varies. The "to" side is fixed at [enter], so a remapping of [tab] matches
// a stored "[tab]=>[enter]" and the duplicate rows can be built from it.
Setup modifier(int type, const char* from, const char* row = "0", const char* col = "0")
{
    return [=](ElementForm& f, ScreenEditState&) {
        f.modifierType = type;
        f.from = {-1, QString::fromLatin1(from)};
        f.to = {-1, QStringLiteral("[enter]")};
        f.hostCursorRow = QString::fromLatin1(row);
        f.hostCursorCol = QString::fromLatin1(col);
    };
}

// Wraps another Setup and then stores one modifier, so the form is checked against a list that
// already has an entry. The inner Setup is held by value, because the argument is gone by the time
// the lambda runs.
Setup withExisting(Setup setup, const char* type, const char* data, const char* row, const char* col)
{
    return [=](ElementForm& f, ScreenEditState& st) {
        setup(f, st);
        clsRecoInpMod m;
        m.modifierType = QString::fromLatin1(type);
        m.modifierData = QString::fromLatin1(data);
        m.modifierCursorRow = QString::fromLatin1(row);
        m.modifierCursorCol = QString::fromLatin1(col);
        // The list is keyed, so the new entry takes the next free key from the list it is added
        // to.
        st.theseInputMods.Add(m, RecoElement_NextKey(st.theseInputMods));
    };
}

const char* const kDelay = "You must enter a valid 'Post Scan Delay' value from 0 to 2000 ms.";
const char* const kModTitle = "Invalid Input Modifier Data";

TEST_F(ElementCheckTest, InputModifiers)
{
    // A delay must be a whole number from 0 to 2000, both ends included. Overlap needs the same
    // key, the same row and a shared column: 5-10 on row 3 meets a stored [tab] at column 8 but
    // not at 11, and [up] at column 8 does not matter. A column range needs a nonzero row, must
    // run upwards and is refused for the case modifier. A single column is cut to its whole part,
    // so "7.2" becomes "7".
    const Case cases[] = {
        {"delay 2000", "Modifiers", 149, modifier(5, "2000"), "", "", ""},
        {"delay 2001", "Modifiers", 149, modifier(5, "2001"), kDelay, kModTitle, "cmbFromModifier"},
        {"delay -1", "Modifiers", 149, modifier(5, "-1"), kDelay, kModTitle, "cmbFromModifier"},
        {"delay 1.5", "Modifiers", 149, modifier(5, "1.5"), kDelay, kModTitle, "cmbFromModifier"},
        {"delay abc", "Modifiers", 149, modifier(5, "abc"), kDelay, kModTitle, "cmbFromModifier"},
        {"tap spot arrow", "Modifiers", 149, modifier(8, "a=>b"),
         "The 'Tap Spot Text' value cannot contain the '=>' characters.", kModTitle, "cmbFromModifier"},
        {"prefix empty", "Modifiers", 149, modifier(3, " "), "You must enter a 'Scan Prefix' value.", kModTitle,
         "cmbFromModifier"},
        {"empty expression list", "Modifiers", 149, modifier(6, ""), "You must enter at least one Regular Expression.",
         "Invalid Regular Expression Data", "lvRegEx"},
        {"case modifier with range", "Modifiers", 149, modifier(1, "", "3", "5-10"),
         "You cannot specify a host cursor column range for this type of Input Modifier.", "Invalid Host Cursor Column",
         "txtHostCursorCol"},
        {"range 10-5", "Modifiers", 149, modifier(2, "[tab]", "3", "10-5"),
         "The host cursor column range must be in a range between 1 and 132 and the 'from' must be less than the 'to' "
         "column.",
         "Invalid Host Cursor Column Range", "txtHostCursorCol"},
        {"range on row 0", "Modifiers", 149, modifier(2, "[tab]", "0", "5-10"),
         "The host cursor row and column must both be a value or must both be zero.", "Invalid Host Cursor Row/Column",
         "txtHostCursorRow"},
        {"range overlaps 3/8", "Modifiers", 149,
         withExisting(modifier(2, "[tab]", "3", "5-10"), "key_translation", "[tab]=>[enter]", "3", "8"),
         "You cannot add a Key Remapping with a cursor location that overlaps an existing modifier.", kModTitle,
         "cmbFromModifier"},
        {"range beside 3/11", "Modifiers", 149,
         withExisting(modifier(2, "[tab]", "3", "5-10"), "key_translation", "[tab]=>[enter]", "3", "11"), "", "", ""},
        {"other key at 3/8", "Modifiers", 149,
         withExisting(modifier(2, "[tab]", "3", "5-10"), "key_translation", "[up]=>[enter]", "3", "8"), "", "", ""},
        {"two clear-field", "Modifiers", 149,
         withExisting([](ElementForm& f, ScreenEditState& st) {
             modifier(7, "")(f, st);
             // The stored entry says *YES and this one *NO, yet it is still a duplicate: the
             // chosen value plays no part in the comparison.
             f.selection = QStringLiteral("*NO");
         }, "clear_field", "*YES", "0", "0"),
         "You cannot add a Clear Field On Data Entry that already exists.", kModTitle, "cmbFromModifier"},
        {"remap duplicate below 146", "Modifiers", 145,
         withExisting(modifier(2, "[tab]"), "key_translation", "[tab]=>[enter]", "0", "0"),
         "You cannot add a Key Remapping that already exists.", kModTitle, "cmbFromModifier"},
        {"column whole part", "Modifiers", 149, modifier(5, "10", "4.9", "7.2"), "", "", "", &ElementForm::hostCursorCol,
         "7"},
    };
    for (const Case& c : cases)
        run(c);
}

// The screen is conditioned on 3/6, which lies inside the modifier's 5-10 on row 3, so the two can
// meet but need not. That earns a warning box while ok stays true. The shared run skips boxes when
// a case passes, so the check is called directly here.
TEST_F(ElementCheckTest, RangeOnACursorScreenWarnsAndGoesOn)
{
    ScreenEditState st;
    st.listMode = QStringLiteral("Modifiers");
    st.cursorRow = QStringLiteral("3");
    st.cursorCol = QStringLiteral("6");
    ElementForm f;
    f.serverBuild = 149;
    modifier(2, "[tab]", "3", "5-10")(f, st);
    const ElementCheck r = ScreenRecoMaintElement_Check(f, st, currentMnemonicTable);
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(r.boxes.size(), 1);
    EXPECT_EQ(r.boxes[0].title, QStringLiteral("Possible Host Cursor Row/Column Conflict"));
    EXPECT_EQ(f.hostCursorCol, QStringLiteral("5-10"));   // a range is never rewritten
}

TEST_F(ElementCheckTest, ValidateShowsTheBoxAndPageElementsGoToTheDesigner)
{
    ScreenEditState st;
    st.listMode = QStringLiteral("Strings");
    ElementForm f;
    // The row is tested before column and text, so the fields left unset here are not reached and
    // the focus is the row's.
    f.stringRow = QStringLiteral("0");
    QString focus;
    EXPECT_FALSE(ScreenRecoMaintElement_Validate(f, st, currentMnemonicTable, &focus));
    EXPECT_EQ(focus, QStringLiteral("txtStringRow"));
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls[0].icon, ui::Icon::Exclamation);
    // A page element is the open designer's to check; with none open nothing may be stored.
    st.listMode = QStringLiteral("Reformatting");
    // The call log is shared between tests, so it is emptied before the three calls counted below.
    designerCalls().clear();
    // With no designer check installed the answer is false. The call still reaches the designer,
    // which is why the log holds three entries and not two. The focus argument can be left out.
    EXPECT_FALSE(ScreenRecoMaintElement_Validate(f, st, currentMnemonicTable));
    designerElementCheck() = [] { return true; };
    EXPECT_TRUE(ScreenRecoMaintElement_Validate(f, st, currentMnemonicTable));
    designerElementCheck() = [] { return false; };
    EXPECT_FALSE(ScreenRecoMaintElement_Validate(f, st, currentMnemonicTable));
    // The hook outlives this test, so it is put back to empty to keep later tests from inheriting
    // a check that refuses everything.
    designerElementCheck() = {};
    EXPECT_EQ(designerCalls().size(), 3);
    EXPECT_EQ(designerCalls().first(), QStringLiteral("ScreenReco_Design_Element_Validate()"));
    EXPECT_EQ(prompts.p.calls.size(), 1);   // the designer's check shows its own boxes
}

} // namespace
} // namespace qv::admin::test
