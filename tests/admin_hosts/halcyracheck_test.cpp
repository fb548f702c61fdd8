// The web-service Host API dialog's checks and the labels of a stored selection.

#include "admin/hostmodel/halcyraapi.h"
#include "admin/hosts/halcyracheck.h"
#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// One row of the check's table: the five texts of the form, whether an API is selected, and the
// expected outcome. The form holds plain text, so the rows can also contain what a user might
// mistype.
struct CheckCase {
    const char* instance;
    const char* row;
    const char* col;
    const char* screenRow;
    const char* screenCol;
    bool api;
    const char* message;        // nullptr: passes
    HalcyraField focus;
    const char* instanceAfter;  // the rewritten instance when it passes
};

} // namespace

TEST(HalcyraApiCheck, InstancesCursorAndApiInOrder)
{
    // The only parameter of this definition is a required one. The loop gives it a value so that
    // the earlier checks decide the outcome; the last block leaves it out.
    auto def = std::make_shared<clsHalcyraApi>();
    clsExtra required;
    required.extraName = QStringLiteral("service");
    required.extraRequired = true;
    def->apiRequiredExtras.Add(required, QStringLiteral("Service"));
    // A number is cut to its leading digits, so "3abc" becomes 3, but "2.5" is refused. Keywords
    // must be in capitals: "*all" fails where "*ALL" passes. A column of "x" counts as zero, so
    // with row 5 only one of the two is set. A screen cursor at 6,10 can never meet an API cursor
    // at 5,10. With screen row 0 there is no such conflict, so the last row gets as far as the
    // missing API.
    const CheckCase cases[] = {
        {"3abc", "0", "0", "0", "0", true, nullptr, HalcyraField::None, "3"},
        {">2", "", "", "0", "0", true, nullptr, HalcyraField::None, ">2"},
        {">0", "0", "0", "0", "0", true, "The Screen Instance value must be greater than zero.", HalcyraField::Instance, ""},
        {"2.5", "0", "0", "0", "0", true, "The Screen Instance value must be an integer value.", HalcyraField::Instance, ""},
        {"*all", "0", "0", "0", "0", true, "The Screen Instance must be in the format # or >#.", HalcyraField::Instance, ""},
        {"*api1", "0", "0", "0", "0", true, nullptr, HalcyraField::None, "*api1"},
        {"*EVEN", "28", "1", "0", "0", true, "The host cursor row must be a value between 0 and 27.", HalcyraField::CursorRow, ""},
        {"*ALL", "5", "133", "0", "0", true, "The host cursor column must be a value between 0 and 132.",
         HalcyraField::CursorCol, ""},
        {"*ALL", "5", "x", "0", "0", true, "The host cursor row and column must both be a value or must both be zero.",
         HalcyraField::CursorRow, ""},
        {"*ALL", "5", "10", "6", "10", true, "This Host API will never be processed for this recognition screen.",
         HalcyraField::None, ""},
        {"*ALL", "5", "10", "5", "10", true, nullptr, HalcyraField::None, "*ALL"},
        {"*ALL", "5", "10", "0", "3", false, "You must select an API.", HalcyraField::Action, ""},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.instance << " " << c.row << "," << c.col);
        qv::ui::ScopedScriptedPrompter prompts;
        // The check reads the selected definition and its values from globals, so both are set
        // anew for each case.
        thisHalcyraApi = c.api ? def : nullptr;
        apiValues = colValues{};
        apiValues.Add(QStringLiteral("service"), QStringLiteral("stock"), QStringLiteral("service"));
        // Built fresh for each case because the check rewrites the instance in the form it is
        // given.
        HalcyraApiForm f{QString::fromLatin1(c.instance), QString::fromLatin1(c.row), QString::fromLatin1(c.col),
                         QString::fromLatin1(c.screenRow), QString::fromLatin1(c.screenCol)};
        const auto fault = mHalcyraApi_Check(f);
        const auto messages = prompts.p.callsOf(QStringLiteral("message"));
        if (!c.message) {
            EXPECT_FALSE(fault.has_value());
            EXPECT_TRUE(messages.isEmpty());
            EXPECT_EQ(f.instance, QString::fromLatin1(c.instanceAfter));
            // A passing case has no fault to look into, and reading the empty result below would
            // be invalid.
            continue;
        }
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(*fault, c.focus);
        ASSERT_EQ(messages.size(), 1);
        // Only the end of the message is compared, so the table does not have to repeat any text
        // in front of the reason.
        EXPECT_TRUE(messages.first().text.endsWith(QString::fromLatin1(c.message))) << messages.first().text.toStdString();
        EXPECT_EQ(messages.first().icon, qv::ui::Icon::Exclamation);
    }
    // A required parameter without a value.
    qv::ui::ScopedScriptedPrompter prompts;
    // The form itself is valid here and an API is selected, so the empty value list is the only
    // reason left to refuse it.
    thisHalcyraApi = def;
    apiValues = colValues{};
    HalcyraApiForm f{QStringLiteral("*ALL"), QStringLiteral("0"), QStringLiteral("0"), {}, {}};
    EXPECT_TRUE(mHalcyraApi_Check(f).has_value());
    // value(0) gives an empty call if nothing was recorded, so a missing message fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(prompts.p.calls.value(0).title, QStringLiteral("Missing Required Extras"));
    EXPECT_EQ(f.cursorRow, QStringLiteral("0"));
    // The globals outlive this test, so they are emptied for whichever test runs next.
    thisHalcyraApi = nullptr;
    apiValues = colValues{};
}

TEST(HalcyraSelectionLabels, WholeItemsAtTheSeparator)
{
    // Each choice holds its label, the stored value and the key. The values 1 and 10 are both
    // present so that a search for part of a text would wrongly find One inside "10".
    colValues choices;
    choices.Add(QStringLiteral("One"), QStringLiteral("1"), QStringLiteral("One"));
    choices.Add(QStringLiteral("Ten"), QStringLiteral("10"), QStringLiteral("Ten"));
    choices.Add(QStringLiteral("Two"), QStringLiteral("2"), QStringLiteral("Two"));
    choices.Add(QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A"));
    choices.Add(QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("B"));
    const auto labels = [&](const char* value, const char* sep) {
        return mHalcyraApi_Extra_Multi_GetValues(choices, QString::fromLatin1(value), QString::fromLatin1(sep), false);
    };
    EXPECT_EQ(labels("10&2", "&"), QStringLiteral("Ten&Two"));   // "1" is no item of it
    // The given separator only splits the stored value; the labels are always joined with an
    // ampersand, so "A;B" comes out as "A&B".
    EXPECT_EQ(labels("A;B", ";"), QStringLiteral("A&B"));
    // Without a separator the whole value is compared with the choices, so a single stored value
    // still finds its label.
    EXPECT_EQ(labels("10", ""), QStringLiteral("Ten"));
    EXPECT_EQ(labels("A;B", ""), QString());                      // no separator: the whole value
    EXPECT_EQ(labels("", "&"), QString());
    // With screen variables allowed, a name between percent signs is looked up in the two lists:
    // ORDER is in the first and is labelled local, SITE$ is in the second and is labelled global.
    // ITEM is known but not part of the value, so it does not appear.
    EXPECT_EQ(mHalcyraApi_Extra_Multi_GetValues(choices, QStringLiteral("2&%ORDER%&%SITE$%"), QStringLiteral("&"), true,
                                                {QStringLiteral("ORDER"), QStringLiteral("ITEM")}, {QStringLiteral("SITE$")}),
              QStringLiteral("Two&Local Screen Variable: ORDER&Global Screen Variable: SITE$"));
}
