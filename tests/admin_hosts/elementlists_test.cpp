// Helpers of the recognition element lists: next keys, host API names, transition choices and
// the screen variables shared by a host's screens.

#include "admin/hostmodel/elementlists.h"

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// Sets only the ID; the other fields keep their defaults, so a test can mark one particular
// variable by changing a single field.
clsRecoVar variable(const char* id)
{
    clsRecoVar v;
    v.variableID = QString::fromLatin1(id);
    return v;
}

// Both screens hold the same three variables. That makes every name a duplicate across screens, so
// the tests can tell whether shared names are listed once and whether names without a dollar sign
// stay with their own screen.
colRecoScreens hostScreens()
{
    colRecoScreens screens;
    for (const char* id : {"EDITED", "OTHER"}) {
        clsRecoScreen s;
        s.id = QString::fromLatin1(id);
        for (const char* v : {"TOTAL$", "TOTAL", "SITE$"})
            s.variables.Add(variable(v), QString::fromLatin1(v));
        screens.Add(s, s.id);
    }
    return screens;
}

} // namespace

TEST(ElementLists, NextKeyIsTheSmallestFreeNumber)
{
    // KEY1 and KEY3 are taken, so the gap gives 2, and the empty Host API list starts at 1.
    // "Variables" gives 0, which cannot be mistaken for a usable number because numbering starts
    // at 1.
    clsRecoScreen s;
    s.strings.Add(clsRecoString{}, QStringLiteral("KEY1"));
    s.strings.Add(clsRecoString{}, QStringLiteral("KEY3"));
    EXPECT_EQ(ScreenRecoMaint_GetNextElementIndex(QStringLiteral("Strings"), s), 2);
    EXPECT_EQ(ScreenRecoMaint_GetNextElementIndex(QStringLiteral("HostAPIs"), s), 1);
    EXPECT_EQ(ScreenRecoMaint_GetNextElementIndex(QStringLiteral("Variables"), s), 0);
    for (int n = 1; n <= 999; ++n)
        s.inputModifiers.Add(clsRecoInpMod{}, QStringLiteral("KEY") + QString::number(n));
    // Past 999 the numbers go on: a full screen never hands out a key that is taken.
    EXPECT_EQ(ScreenRecoMaint_GetNextElementIndex(QStringLiteral("Modifiers"), s), 1000);
    // Freeing one key in the middle makes it the next one handed out, ahead of 1000.
    // RecoElement_NextKey returns the whole key text, where the function above returns only the
    // number.
    s.inputModifiers.Remove(QStringLiteral("KEY500"));
    EXPECT_EQ(RecoElement_NextKey(s.inputModifiers), QStringLiteral("KEY500"));
}

TEST(ElementLists, HostApiNumbersHaveTheirNames)
{
    // Numbers without a name of their own, such as 3, 15, 33 and -1, fall back to "Host API #" and
    // the number, so an unexpected stored value still shows something readable.
    struct Case { qint16 number; const char* name; };
    for (const Case& c : {Case{4, "Send Message"}, Case{12, "Run Remote Program/Command"}, Case{15, "Host API #15"},
                          Case{29, "Quorvantis Tamsel Message"}, Case{32, "Beacon Processing"}, Case{3, "Host API #3"},
                          Case{33, "Host API #33"}, Case{-1, "Host API #-1"}})
        EXPECT_EQ(ScreenRecoMaint_GetHostAPIDescription(c.number), QString::fromLatin1(c.name)) << c.number;
}

TEST(ElementLists, TransitionChoiceFallsBackToAny)
{
    const colRecoScreens screens = hostScreens();
    // The selected index counts from the top of the choices: *ANY is 0, *UNRECOGNIZED 1, EDITED 2
    // and OTHER 3. The match is case-sensitive, so "other" falls back to 0 just like a screen that
    // no longer exists.
    struct Case { const char* transition; int selected; };
    for (const Case& c : {Case{"", 0}, Case{"*UNRECOGNIZED", 1}, Case{"OTHER", 3}, Case{"other", 0}, Case{"GONE", 0}}) {
        // Starts at -1, which is no valid choice, so a call that failed to set the index would
        // show up.
        int selected = -1;
        const QStringList choices = ScreenRecoMaint_ScreenChoices(screens, QString::fromLatin1(c.transition), selected);
        EXPECT_EQ(choices, (QStringList{"*ANY", "*UNRECOGNIZED", "EDITED", "OTHER"}));
        EXPECT_EQ(selected, c.selected) << c.transition;
    }
}

TEST(ElementLists, DollarVariablesAreSharedAndTheScreensOwnWin)
{
    // The edited screen's own list is passed separately from the stored screens because it may
    // hold changes that are not stored yet. The stored EDITED screen still has the old variables.
    const colRecoScreens screens = hostScreens();
    colRecoVars own;
    clsRecoVar mine = variable("SITE$");
    // Row 9 marks this copy, so the lookup below can prove that it returned the screen's own SITE$
    // and not a stored one.
    mine.variableRow = 9;
    own.Add(mine, mine.variableID);
    own.Add(variable("NEW$"), QStringLiteral("NEW$"));   // added in this session, not stored yet
    own.Add(variable("LOCAL"), QStringLiteral("LOCAL"));

    QStringList ids;
    for (const auto& v : ScreenRecoMaint_LoadVariableArray(own, screens, QStringLiteral("EDITED")))
        ids << v->variableID;
    // The screen's own variables come first in their order. Then the other screen adds TOTAL$; its
    // SITE$ is already present and its TOTAL has no dollar sign, so neither is added.
    EXPECT_EQ(ids, (QStringList{"SITE$", "NEW$", "LOCAL", "TOTAL$"}));
    EXPECT_EQ(ScreenRecoMaint_GetVariableByName(QStringLiteral("SITE$"), own, screens, QStringLiteral("EDITED"))->variableRow, 9);
    EXPECT_TRUE(ScreenRecoMaint_GetVariableByName(QStringLiteral("NEW$"), own, screens, QStringLiteral("EDITED")));
    // TOTAL is stored on both screens, but it is not in the own list and, without a dollar sign,
    // is not shared, so the lookup finds nothing.
    EXPECT_FALSE(ScreenRecoMaint_GetVariableByName(QStringLiteral("TOTAL"), own, screens, QStringLiteral("EDITED")));
    // The choices are built differently from the array above: own names without a dollar sign
    // first, then the dollar names of the stored screens, each once. NEW$ is absent because no
    // stored screen has it.
    EXPECT_EQ(ScreenRecoMaint_VariableChoices(own, screens), (QStringList{"LOCAL", "TOTAL$", "SITE$"}));
}
