// The alternate-keyboard editor's rules: the add dialog's check (custom device types included),
// the two choices, the rows and removal.

#include "admin/core/startup.h"
#include "admin/devices/altkeyboardrules.h"
#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

using namespace qv::admin;
using qv::ui::Icon;

// Each row of the table goes through Devices_KeyboardCheck against the same one-pair list. The
// scripted prompter stands in for the dialogs, so a row can supply what the user types for a
// custom device type and the test can read back the message that was shown.
TEST(AltKeyboardCheck, CustomTypesAndRefusals)
{
    // OST40 - 5250 is already mapped here, which is what makes the "already in the list" row fail.
    // The check only needs the original to match: that row picks MX12 as its alternate, not the
    // stored VX9.
    colAltKeybrds pairs;
    pairs.Add("OST40", "5250", "VX9", "5250", AltKeyboard_Key("OST40", "5250"));
    struct Case {
        const char* original;
        const char* alternate;
        std::optional<QString> typed;
        const char* accepted;   // "from - emu > to - emu", or nullptr
        const char* message;    // nullptr: refused silently or accepted
        AltKeyboardFocus focus;
    };
    // A custom type has no emulation of its own and takes it from the alternate: " ab12 " is
    // trimmed and upper-cased to AB12, then paired with the VT of "VX9 - VT". Ten characters pass
    // and eleven are refused with a message. Blank text and a cancelled prompt (nullopt) are both
    // refused without a message and leave the focus at None.
    const Case cases[] = {
        {"", "VX9 - 5250", {}, nullptr, "You must select a Device Type", AltKeyboardFocus::DeviceType},
        {"MX12 - VT", "  ", {}, nullptr, "You must select a Keyboard Map", AltKeyboardFocus::KeyboardMap},
        {kCustomDeviceType, "VX9 - VT", QStringLiteral(" ab12 "), "AB12 - VT > VX9 - VT", nullptr, AltKeyboardFocus::None},
        {kCustomDeviceType, "VX9 - VT", QStringLiteral("ABCDEFGHIJ"), "ABCDEFGHIJ - VT > VX9 - VT", nullptr,
         AltKeyboardFocus::None},
        {kCustomDeviceType, "VX9 - VT", QStringLiteral("ABCDEFGHIJK"), nullptr,
         "The Custom Device Type that you entered must be no more than 10 characters in length.", AltKeyboardFocus::DeviceType},
        {kCustomDeviceType, "VX9 - VT", QStringLiteral("   "), nullptr, nullptr, AltKeyboardFocus::None},
        {kCustomDeviceType, "VX9 - VT", std::nullopt, nullptr, nullptr, AltKeyboardFocus::None},
        {"OST40 - 5250", "MX12 - 5250", {}, nullptr, "The selected Original Map is already in the list",
         AltKeyboardFocus::DeviceType},
        {"MX12 - 3270", "MX12 - 3270", {}, nullptr,
         "You must select an Alternate Map that is different from the Original.", AltKeyboardFocus::KeyboardMap},
        {"MX12 - 3270", "ZX1 - ZARN", {}, "MX12 - 3270 > ZX1 - ZARN", nullptr, AltKeyboardFocus::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.original << " / " << c.alternate);
        qv::ui::ScopedScriptedPrompter prompts;
        // One answer is queued per case. Rows without typed text queue a nullopt, which would act
        // as a cancelled prompt if the check asked for input.
        prompts.p.inputs = {c.typed};
        const AltKeyboardChoice got = Devices_KeyboardCheck(QString::fromLatin1(c.original), QString::fromLatin1(c.alternate), pairs);
        EXPECT_EQ(got.accepted, c.accepted != nullptr);
        if (c.accepted) {
            const clsAltKeyboard& p = got.pair;
            EXPECT_EQ(p.fromDeviceType + " - " + p.fromEmulation + " > " + p.toDeviceType + " - " + p.toEmulation,
                      QString::fromLatin1(c.accepted));
        }
        // Only message calls are counted, so the input prompt for a custom type does not disturb
        // the expected count of one or none.
        const auto messages = prompts.p.callsOf(QStringLiteral("message"));
        if (c.message) {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages.first().text, QString::fromLatin1(c.message));
            EXPECT_EQ(messages.first().title, QStringLiteral("Add an Alternate Map"));
            EXPECT_EQ(messages.first().icon, Icon::Exclamation);
        } else {
            EXPECT_TRUE(messages.isEmpty());
        }
        EXPECT_EQ(got.focus, c.focus);
    }
}

TEST(AltKeyboardChoices, OriginalsPerDeviceAndMapsOfTheServer)
{
    // Created before the first load so that a load error is recorded here. The single call
    // expected further down also proves that the successful loads showed nothing.
    qv::ui::ScopedScriptedPrompter prompts;
    setProgramFolder(QStringLiteral(QV_SOURCE_DIR "/data"));
    const auto originals = Devices_KeyboardLoadOriginals();
    ASSERT_TRUE(originals.has_value());
    EXPECT_EQ(originals->first(), QString::fromLatin1(kCustomDeviceType));
    EXPECT_EQ(originals->mid(1, 3), (QStringList{"OST40 - 5250", "OST40 - 3270", "OST40 - VT"}));
    // One custom entry comes first, then five device types with three emulations each, which gives
    // 16.
    EXPECT_EQ(originals->size(), 1 + 5 * 3);
    const auto maps = Devices_KeyboardAlternates(QStringLiteral(QV_SOURCE_DIR "/simserver/sample/keyboards.xml"));
    ASSERT_TRUE(maps.has_value());
    EXPECT_FALSE(maps->isEmpty());
    EXPECT_TRUE(maps->first().contains(QStringLiteral(" - ")));

    // This folder has no kbdefs.xml, so the load returns no list at all instead of an empty one,
    // and tells the user which file is missing.
    setProgramFolder(QStringLiteral(QV_SOURCE_DIR "/simserver"));
    EXPECT_FALSE(Devices_KeyboardLoadOriginals().has_value());
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls.first().text, QStringLiteral("Keyboard Types Load Error:\r\n\r\nThe 'kbdefs.xml' file was not "
                                                           "found in the folder with the Quorvantis Administrator."));
    // The program folder is global state; it is cleared so that later tests do not inherit this
    // path.
    setProgramFolder(QString());
}

TEST(AltKeyboardRows, ListedInOrderAndRemovedByTheSelectedText)
{
    qv::ui::ScopedScriptedPrompter prompts;
    colAltKeybrds pairs;
    pairs.Add("OST40", "5250", "VX9", "5250", AltKeyboard_Key("OST40", "5250"));
    pairs.Add("AB12", "VT", "VX9", "VT", AltKeyboard_Key("AB12", "VT"));
    const QList<AltKeyboardRow> rows = Devices_KeyboardRows(pairs);
    ASSERT_EQ(rows.size(), 2);
    // The row key is the visible text with "ALT-" in front, while removal takes the visible text
    // itself, as the calls below show.
    EXPECT_EQ(rows[1].key, QStringLiteral("ALT-AB12 - VT"));
    EXPECT_EQ(rows[1].text, QStringLiteral("AB12 - VT"));
    EXPECT_EQ(rows[1].mapText, QStringLiteral("VX9 - VT"));
    // With nothing selected the list is left alone and the user gets a message, so the call
    // returns false.
    EXPECT_FALSE(Devices_KeyboardRemovePair(pairs, QString()));
    EXPECT_EQ(prompts.p.calls.first().title, QStringLiteral("Keyboard entry not selected."));
    // The lower-case text still finds the pair added as OST40, so the selection is matched without
    // regard to case. One of the two pairs is left.
    EXPECT_TRUE(Devices_KeyboardRemovePair(pairs, QStringLiteral("ost40 - 5250")));
    EXPECT_EQ(pairs.Count(), 1);
}
