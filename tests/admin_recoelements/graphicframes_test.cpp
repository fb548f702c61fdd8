// The page-element and tile frames' rules: linked colour lists, defaults, background-image
// colour text, ghost-text limit and sample text colour.

#include "admin/recognition/graphicframes.h"

#include <gtest/gtest.h>

using namespace qv::admin;

TEST(GraphicFrames, LinkedColourLists)
{
    struct Case { bool fore; int chosen; int other; int result; };
    const Case cases[] = {
        {false, kHostColourIndex, 4, kHostColourIndex},   // "*HOST" behind makes the front "*HOST"
        {true, kHostColourIndex, 2, kHostColourIndex},
        {true, 4, kHostColourIndex, kBlackIndex},         // red in front of "*HOST": black behind
        {false, 1, kHostColourIndex, kWhiteIndex},        // blue behind "*HOST": white in front
        {true, 4, 2, 2},                                  // plain colours stay apart
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphicFrames_LinkedColour(c.fore, c.chosen, c.other), c.result) << c.fore << c.chosen << c.other;
}

TEST(GraphicFrames, LooksTextsAndLimits)
{
    EXPECT_EQ(GraphicFrames_Defaults(false), (ButtonLook{"888888", "FFFFFF", "FFFFFF", "C"}));
    EXPECT_EQ(GraphicFrames_Defaults(true), (ButtonLook{"FFFFFF", "000000", "000000", "L"}));
    EXPECT_EQ(GraphicFrames_RgbOfImageText(QStringLiteral("[rgb 00FF00]")), QStringLiteral("00FF00"));
    EXPECT_EQ(GraphicFrames_RgbOfImageText(QStringLiteral("[rgb 00FF0]")), QString());
    EXPECT_EQ(GraphicFrames_RgbOfImageText(QStringLiteral("/img/bg.png")), QString());
    EXPECT_EQ(GraphicFrames_GhostTextMax(QStringLiteral("0")), 50);
    EXPECT_EQ(GraphicFrames_GhostTextMax(QStringLiteral("")), 50);
    EXPECT_EQ(GraphicFrames_GhostTextMax(QStringLiteral("5")), 5);
    EXPECT_EQ(GraphicFrames_TextColourOn(QStringLiteral("00FF00")), QStringLiteral("000000"));
    EXPECT_EQ(GraphicFrames_TextColourOn(QStringLiteral("000080")), QStringLiteral("FFFFFF"));
    EXPECT_EQ(GraphicFrames_PickerCaption(QStringLiteral("Caption"), true), QStringLiteral("Field Text Color Picker"));
    EXPECT_EQ(GraphicFrames_PickerCaption(QStringLiteral("Border"), false), QStringLiteral("Border Color Picker"));
    EXPECT_EQ(GraphicFrames_ImageAlignment(QStringLiteral("3")), QStringLiteral("3"));
    EXPECT_EQ(GraphicFrames_ImageAlignment(QStringLiteral("7")), QStringLiteral("0"));
}
