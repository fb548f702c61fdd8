// The create and copy window's check: each rule's message under the caller's title, the device
// type's length limit at its edge, and the two look-ups (definitions, listed maps).

#include "tests/admin_models/support.h"

#include "admin/core/startup.h"
#include "admin/keyboards/kbdefs.h"
#include "admin/keyboards/keyboardview.h"
#include "admin/keyboards/keymaps.h"

using namespace qv::admin;

namespace {

// Checks the validation behind creating or copying a keyboard by running a table of inputs through
// it and comparing the result, the focus and the message box. Two look-ups depend on global state,
// which the fixture prepares: the definition index is loaded from the data folder, and the
// keyboard list gets one row, DOCK7 with VT. Both the folder and the list are reset afterwards so
// that other tests do not see them.
class CreateCheck : public qv::admin::test::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Must come before the index is loaded, since the index is searched for in this folder.
        setProgramFolder(QStringLiteral(QV_SOURCE_DIR "/data"));
        ASSERT_TRUE(Keyboard_LoadMfgs(false));
        keyboardList = KeyboardListModel{};
        // The one listed map. A table case collides with it only if both device type and emulation
        // match.
        keyboardList.rows.append({QStringLiteral("DOCK7VT"), QStringLiteral("Dock"), QStringLiteral("DOCK7"),
                                  QStringLiteral("VT"), QString()});
    }
    void TearDown() override
    {
        setProgramFolder(QString());
        keyboardList = KeyboardListModel{};
        ModelTest::TearDown();
    }
};

} // namespace

TEST_F(CreateCheck, RulesInOrderUnderTheCallersTitle)
{
    // A null message marks an input that must be accepted.
    struct Case { const char* name; const char* type; const char* emulation; const char* message;
                  KeyboardCreateFocus focus; };
    // Each refused row satisfies the rules tested before it, so its message can come only from its
    // own rule. Eleven characters fail and ten pass. DOCK7 between blanks still matches the listed
    // map, so the type is trimmed first, while DOCK7 with 5250 passes because the pair is new. The
    // two look-up refusals name no field to focus.
    const Case cases[] = {
        {"  ", "X1", "VT", "Enter a Device Description", KeyboardCreateFocus::Description},
        {"Dock", " ", "VT", "Enter a Device Type Code", KeyboardCreateFocus::DeviceType},
        {"Dock", "ABCDEFGHIJK", "VT", "Device Type Code cannot be longer than 10 charaters",
         KeyboardCreateFocus::DeviceType},
        {"Dock", "AB CD", "VT", "Device Type Code cannot contain spaces", KeyboardCreateFocus::DeviceType},
        {"Dock", "ABCD", "", "Select an Emulation Type", KeyboardCreateFocus::Emulation},
        {"Dock", "OST40", "3270", "The Device Type already has an existing definition.", KeyboardCreateFocus::None},
        {"Dock", " DOCK7 ", "VT", "The Device Type and Emulation selected already exist.", KeyboardCreateFocus::None},
        {"Dock", "ABCDEFGHIJ", "VT", nullptr, KeyboardCreateFocus::None},   // ten characters pass
        {"Dock", "DOCK7", "5250", nullptr, KeyboardCreateFocus::None},
    };
    for (const Case& c : cases) {
        // Boxes accumulate over the loop, so they are cleared to count those of one case.
        prompts.p.calls.clear();
        // Starts at a value other than None, so that an expected None proves the check sets the
        // focus, even when it accepts the input.
        KeyboardCreateFocus focus = KeyboardCreateFocus::Description;
        const bool ok = Keyboard_CreateValidate(QStringLiteral("Copy a Keyboard"), QString::fromLatin1(c.name),
                                                QString::fromLatin1(c.type), QString::fromLatin1(c.emulation), &focus);
        EXPECT_EQ(ok, c.message == nullptr) << c.type;
        EXPECT_EQ(focus, c.focus) << c.type;
        if (c.message) {
            // Stops the test here if no box was shown, because the next lines read the first one.
            ASSERT_EQ(boxes().size(), 1) << c.type;
            EXPECT_EQ(boxes().first().text, QString::fromLatin1(c.message));
            EXPECT_EQ(boxes().first().title, QStringLiteral("Copy a Keyboard"));
            EXPECT_EQ(boxes().first().icon, qv::ui::Icon::Exclamation);
        } else {
            EXPECT_TRUE(boxes().isEmpty()) << c.type;
        }
    }
}
