// The colour picker's rules without a window: colour text, component text, key filter, range rule
// and the text kept between uses.

#include "admin/widgets/colorrules.h"

#include <gtest/gtest.h>

using namespace qv::admin;

// Pins the picker's plain functions with tables of inputs and expected results, without a window
// or state carried between calls. Colour text is parsed into a PickerRgb and formatted back, and a
// colour value packs the same three components into one integer. Component text, key filter and
// range rule each take a flag that selects hex or decimal. The last test covers the kept text,
// where colour and base share one string. A default PickerRgb is white and serves as the fallback
// there.
TEST(ColorRules, ColourTextReadsSixCharactersOnly)
{
    struct Case { const char* text; bool taken; PickerRgb rgb; };
    // The odd text splits into the pairs 1G, x0 and F0, which read as 1, 0 and 0xF0; length
    // decides acceptance, not the characters.
    const Case cases[] = {
        {"0a00ff", true, {10, 0, 255}},
        {"5FBA46", true, {0x5F, 0xBA, 0x46}},
        {"ABC", false, {}},
        {"0A00FF0", false, {}},
        {"", false, {}},
        {"1Gx0F0", true, {1, 0, 0xF0}},    // a pair stops at its first non-hex character
    };
    for (const Case& c : cases) {
        const std::optional<PickerRgb> rgb = ColorPicker_ParseRGB(QString::fromLatin1(c.text));
        // Fatal, because the comparison below dereferences the optional.
        ASSERT_EQ(rgb.has_value(), c.taken) << c.text;
        if (c.taken) {
            EXPECT_EQ(*rgb, c.rgb) << c.text;
        }
    }
    EXPECT_EQ(ColorPicker_FormatRGB({10, 0, 255}), QStringLiteral("0A00FF"));
    EXPECT_EQ(ColorPicker_FormatRGB({}), QStringLiteral("FFFFFF"));
}

TEST(ColorRules, ColourValueHoldsRedInTheLowestByte)
{
    EXPECT_EQ(ColorPicker_ColorValue({0x11, 0x22, 0x33}), 0x332211u);
    // The top byte is ignored on the way back, so a value with 0xFF there gives the same
    // components.
    EXPECT_EQ(ColorPicker_FromColorValue(0xFF332211u), (PickerRgb{0x11, 0x22, 0x33}));
}

TEST(ColorRules, ComponentTextByBase)
{
    // A single component is not padded, whereas the full colour text is: 10 gives 0A there.
    EXPECT_EQ(ColorPicker_ComponentText(15, true), QStringLiteral("F"));
    EXPECT_EQ(ColorPicker_ComponentText(255, true), QStringLiteral("FF"));
    EXPECT_EQ(ColorPicker_ComponentText(10, false), QStringLiteral("10"));
}

TEST(ColorRules, KeysByBase)
{
    struct Case { char typed; bool hex; char taken; };   // taken 0: dropped
    const Case cases[] = {
        {'7', false, '7'}, {'A', false, 0}, {'a', false, 0}, {'-', false, 0},
        {'a', true, 'A'}, {'F', true, 'F'}, {'G', true, 0}, {'z', true, 0}, {'0', true, '0'}, {' ', true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorPicker_FilterKey(QLatin1Char(c.typed), c.hex), c.taken ? QChar(QLatin1Char(c.taken)) : QChar())
            << c.typed << " hex=" << c.hex;
}

TEST(ColorRules, RangeRuleRefusesAbove255AndCutsToTwoCharacters)
{
    // A refused text reports value 0 and carries a message and a cut text; an accepted one leaves
    // both empty.
    struct Case { const char* text; bool hex; bool refused; int value; const char* message; const char* cut; };
    // Leading digits count and reading stops at the first other character: 999x is read as 999 and
    // refused, while x12 and the empty text give 0 and pass.
    const Case cases[] = {
        {"300", false, true, 0, "Invalid value. Range must be within (0-255).", "30"},
        {"255", false, false, 255, "", ""},
        {"1FF", true, true, 0, "Invalid value. Range must be within (0-FF).", "1F"},
        {"FF", true, false, 255, "", ""},
        {"", false, false, 0, "", ""},
        {"999x", false, true, 0, "Invalid value. Range must be within (0-255).", "99"},   // a paste is checked too
        {"x12", false, false, 0, "", ""},
    };
    for (const Case& c : cases) {
        const ComponentCheck r = ColorPicker_CheckComponent(QString::fromLatin1(c.text), c.hex);
        EXPECT_EQ(r.refused, c.refused) << c.text;
        EXPECT_EQ(r.value, c.value) << c.text;
        EXPECT_EQ(r.message, QString::fromLatin1(c.message)) << c.text;
        EXPECT_EQ(r.cutText, QString::fromLatin1(c.cut)) << c.text;
    }
    EXPECT_EQ(ColorPicker_RangeTitle(0), QStringLiteral("Can't Set Red"));
    EXPECT_EQ(ColorPicker_RangeTitle(2), QStringLiteral("Can't Set Blue"));
}

TEST(ColorRules, KeptTextGivesLastColourAndBase)
{
    struct Case { const char* text; PickerRgb last; bool decimal; };
    // After outer blanks are removed, six characters give the colour and the rest gives the base.
    // True or nothing means decimal, and other text, such as False or x, means hex. Fewer than six
    // characters fall back to white and decimal.
    const Case cases[] = {
        {"00FF00False", {0, 255, 0}, false},
        {"  0A00FFTrue ", {10, 0, 255}, true},
        {"0A00FF", {10, 0, 255}, true},
        {"0A00F", {}, true},
        {"", {}, true},
        {"102030x", {16, 32, 48}, false},
    };
    for (const Case& c : cases) {
        const PickerMemory m = ColorPicker_ReadMemory(QString::fromLatin1(c.text));
        EXPECT_EQ(m.last, c.last) << c.text;
        EXPECT_EQ(m.decimal, c.decimal) << c.text;
    }
    EXPECT_EQ(ColorPicker_MemoryText({0, 255, 0}, false), QStringLiteral("00FF00False"));
    EXPECT_EQ(ColorPicker_MemoryText({10, 0, 255}, true), QStringLiteral("0A00FFTrue"));
}
