// The Host API parameter editors' rules: their checks, the rows and value of a selection, event
// identifiers and nested pairs.

#include "admin/core/startup.h"
#include "admin/hostmodel/halcyraapi.h"
#include "admin/hostmodel/halcyradefs.h"
#include "admin/hosts/halcyraextras.h"
#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// Runs the editors' checks without a window, against global collections. Each test starts from the
// API definitions in the source tree's data folder, with one value switched on in apiValues and
// one switched off in inactiveApiValues. The checks consult those globals besides their arguments,
// and a scripted prompter records the messages they show, so a test can compare the returned focus
// with the recorded text. The selection test feeds the rows that one function builds into the
// function that turns rows back into a value.
class HalcyraExtras : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The load takes no path, so the program folder has to be set before it.
        setProgramFolder(QStringLiteral(QV_SOURCE_DIR "/data"));
        ASSERT_TRUE(HalcyraApiDefs_Load());
        thisHalcyraApi = mHalcyraApi_GetAPIDefinition(QStringLiteral("Stock Lookup"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on this
        // definition being there.
        ASSERT_TRUE(thisHalcyraApi);
        apiValues = colValues{};
        inactiveApiValues = colValues{};
        // One name in each collection, because the duplicate check has to find both: "COLOUR"
        // clashes with the value that is on, "NOTE" with the one that is off.
        apiValues.Add(QStringLiteral("colour"), QStringLiteral("red"), QStringLiteral("colour"));
        inactiveApiValues.Add(QStringLiteral("note"), QStringLiteral("hello"), QStringLiteral("note"));
    }
    void TearDown() override
    {
        // These are globals that outlive the fixture, so they are emptied here; otherwise the next
        // test in the same program would start with this test's values and folder.
        thisHalcyraApi.reset();
        apiValues = colValues{};
        inactiveApiValues = colValues{};
        halcyraApiDefs = colHalcyraApis{};
        setProgramFolder(QString());
    }
};

} // namespace

TEST_F(HalcyraExtras, TextChecksByWhereTheEditorOpened)
{
    // Pairs already held by the nested editor. The lvExtraUserExtrasAdd row " depth " clashes with
    // "Depth" here, which shows that blanks and case are ignored in that comparison.
    colValues nested;
    nested.Add(QStringLiteral("Depth"), QStringLiteral("2"), QStringLiteral("Depth"));
    // The type names the list the editor was opened from and selects the rules: a blank value is
    // refused for lvRequiredExtras but passes for lvOptionalExtras.
    struct Case {
        const char* type;
        const char* name;
        const char* value;
        // False stands for editing an existing entry, whose name must not count as a duplicate of
        // itself: "colour" passes this way although apiValues already holds it.
        bool nameEditable;
        const char* message;   // nullptr: passes without one
        ExtraFocus focus;
    };
    const Case cases[] = {
        {"lvRequiredExtras", "Site", " ", false, "You must enter an Parameter Value for Required Parameters.", ExtraFocus::Value},
        {"lvOptionalExtras", "Note", "", false, nullptr, ExtraFocus::None},
        {"lvUserExtras", " ", "x", true, "You must enter an Parameter Name for Extra Parameters.", ExtraFocus::Name},
        {"lvUserExtras", "a;b", "x", true, "The Parameter Name cannot contain a semi-colon(;).", ExtraFocus::Name},
        {"lvUserExtras", "a,b", "x", true, "The Parameter Name cannot contain a comma(,).", ExtraFocus::Name},
        {"lvUserExtras", "a=b", "x", true, "The Parameter Name cannot contain an equal sign(=).", ExtraFocus::Name},
        {"lvUserExtras", "shade", "  ", true, "You must enter an Parameter Value for Extra Parameters.", ExtraFocus::Value},
        {"lvUserExtras", "COLOUR", "blue", true, "The Extra Parameter Name already exists.", ExtraFocus::Name},
        {"lvUserExtras", "colour", "blue", false, nullptr, ExtraFocus::None},   // editing keeps the name
        {"lvUserExtras", "site", "x", true, "Extra Parameter Already Exists", ExtraFocus::Name},
        // A defined name in other case: refused while the defined parameter has a value, else taken.
        {"lvUserExtras", "NOTE", "x", true, "The Extra Parameter Name already exists.", ExtraFocus::Name},
        {"lvUserExtras", "SITE", "x", true, nullptr, ExtraFocus::None},
        {"lvUserExtras", "shade", "dark", true, nullptr, ExtraFocus::None},
        {"lvExtraUserExtrasAdd", " depth ", "3", true, "The Extra Parameter Name already exists.", ExtraFocus::Name},
        {"lvExtraUserExtrasEdit", "Depth", "", false, "You must enter an Parameter Value for Extra Parameters.", ExtraFocus::Value},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.name);
        // A new prompter for each row, so that a message left by one row cannot satisfy the next.
        qv::ui::ScopedScriptedPrompter prompts;
        const auto fault = mHalcyraApi_Extra_ValidateText(QString::fromLatin1(c.type), QString::fromLatin1(c.name),
                                                          QString::fromLatin1(c.value), c.nameEditable, nested);
        const auto messages = prompts.p.callsOf(QStringLiteral("message"));
        // A passing row must be silent as well as free of a fault.
        if (!c.message) {
            EXPECT_FALSE(fault.has_value());
            EXPECT_TRUE(messages.isEmpty());
            continue;
        }
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(*fault, c.focus);
        ASSERT_FALSE(messages.isEmpty());
        // The expected words may stand in the text or in the title, so both are joined before the
        // search.
        EXPECT_TRUE((messages.last().text + messages.last().title).contains(QString::fromLatin1(c.message)))
            << messages.last().text.toStdString() << " | " << messages.last().title.toStdString();
    }
}

TEST_F(HalcyraExtras, EventIdentifiersAndSelections)
{
    // Company, system, event and the expected title. Three blanks pass, but once one part is
    // filled the others are required. With only "acme" given, both system and event are missing
    // and the system is the one reported.
    const std::array<const char*, 4> ids[] = {
        {"", "", "", nullptr},
        {"acme", "", "", "System Name is Required"},
        {"", "wms", "pick", "Company Name is Required"},
        {"acme", "wms", " ", "Event Name is Required"},
        {"acme", "wms", "pick", nullptr},
    };
    for (const auto& c : ids) {
        qv::ui::ScopedScriptedPrompter prompts;
        const auto fault = mHalcyraApi_Extra_ValidateEventId(QString::fromLatin1(c[0]), QString::fromLatin1(c[1]),
                                                             QString::fromLatin1(c[2]));
        EXPECT_EQ(fault.has_value(), c[3] != nullptr) << c[0] << "." << c[1] << "." << c[2];
        // value(0) gives a default call when nothing was recorded, so its empty title matches the
        // passing rows without a separate branch.
        EXPECT_EQ(prompts.p.calls.value(0).title, c[3] ? QString::fromLatin1(c[3]) : QString());
    }
    EXPECT_EQ(mHalcyraApi_EventIdParts(QStringLiteral("acme.wms.pick")), (QStringList{"acme", "wms", "pick"}));
    // With a fourth part the event comes back empty; it is neither "pick" nor "pick.more".
    EXPECT_EQ(mHalcyraApi_EventIdParts(QStringLiteral("acme.wms.pick.more")), (QStringList{"acme", "wms", ""}));
    // Letters are lowered, while the digit and the dot are dropped; the hyphen and the underscore
    // stay.
    EXPECT_EQ(mHalcyraApi_EventIdText(QStringLiteral("Pick-Up_2.B")), QStringLiteral("pick-up_b"));

    colValues choices;
    choices.Add(QStringLiteral("One"), QStringLiteral("1"), QStringLiteral("One"));
    choices.Add(QStringLiteral("Ten"), QStringLiteral("10"), QStringLiteral("Ten"));
    // The value is split at the separator and whole entries are compared: "10" ticks Ten but not
    // One, whose value is "1", and "%QTY%" ticks the local variable QTY. Choices come first, then
    // local and global variables.
    QList<SelectionRow> rows = mHalcyraApi_Extra_Multi_Rows(choices, QStringLiteral("10|%QTY%"), QStringLiteral("|"), true,
                                                            {QStringLiteral("QTY")}, {QStringLiteral("SITE$")});
    QStringList shown;
    for (const SelectionRow& r : rows)
        shown << r.text + (r.checked ? "[x]" : "");
    EXPECT_EQ(shown, (QStringList{"One", "Ten[x]", "Local Screen Variable: QTY[x]", "Global Screen Variable: SITE$"}));
    // With the flag on, the ticked rows join back into the string they were built from; with it
    // off, the variable's entry is left out.
    EXPECT_EQ(mHalcyraApi_Extra_Multi_Value(rows, true, QStringLiteral("|")), QStringLiteral("10|%QTY%"));
    EXPECT_EQ(mHalcyraApi_Extra_Multi_Value(rows, false, QStringLiteral("|")), QStringLiteral("10"));
    qv::ui::ScopedScriptedPrompter prompts;
    // Both calls share one prompter. The refused one runs first, so its message is call 0 below.
    EXPECT_TRUE(mHalcyraApi_Extra_ValidateSelection(QStringLiteral("lvRequiredExtras"), false, false).has_value());
    EXPECT_FALSE(mHalcyraApi_Extra_ValidateSelection(QStringLiteral("lvOptionalExtras"), true, false).has_value());
    EXPECT_EQ(prompts.p.calls.value(0).text, QStringLiteral("You must make at exactly one selection for Required Parameters."));
}

TEST_F(HalcyraExtras, StoringAndNestedPairs)
{
    // "note" is changed where it lies, in the inactive collection, and must not turn up in
    // apiValues. "site" is in neither collection, so storing it adds it to apiValues.
    mHalcyraApi_StoreValue(QStringLiteral("note"), QStringLiteral("changed"));   // stays switched off
    mHalcyraApi_StoreValue(QStringLiteral("site"), QStringLiteral("MAIN"));
    EXPECT_EQ(inactiveApiValues.Item(QStringLiteral("note"))->Value, QStringLiteral("changed"));
    EXPECT_EQ(apiValues.Item(QStringLiteral("site"))->Value, QStringLiteral("MAIN"));
    EXPECT_FALSE(apiValues.Item(QStringLiteral("note")));
    colValues nested;
    nested.Add(QStringLiteral("a"), QStringLiteral("x;y=1,2"), QStringLiteral("a"));
    nested.Add(QStringLiteral("b"), QStringLiteral("z"), QStringLiteral("b"));
    // Separators inside a value are written as hex tokens (3B for the semi-colon, 3D for the equal
    // sign, 2C for the comma), so that they cannot be taken for the ones that divide the pairs.
    EXPECT_EQ(mHalcyraApi_Extra_UserExtras_Save(nested), QStringLiteral("a=x[hex 3B]y[hex 3D]1[hex 2C]2;b=z"));
}
