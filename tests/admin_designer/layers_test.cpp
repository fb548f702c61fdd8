/*
 * Checks the text, colour and attribute layers a page is drawn into, and the lookups from a cell
 * back to its element. A test fills the host and the element collection, calls layout to build the
 * layers, and then reads cells or asks for the element at a position.
 * ScreenReco_Design_Element_Render redraws or erases one element within layers that already exist.
 * The helper code counts cells from 1, while string indexes and the element lookups count from 0.
 * Loading a host map and replacing variables in a text are covered as well.
 */
#include "admin/designer/cells.h"
#include "fixture.h"

#include "platform/ui/prompt.h"

namespace qv::admin::test {
namespace {

// 16 * 20 gives 320 cells. Colour 7 + 16 is white on blue, the background counting 16 times its
// code.
TEST(DesignerLayers, EmptyBluePageIsWhiteOnBlue)
{
    DesignFixture f;
    f.page.background = QStringLiteral("blue");
    f.layout();
    ASSERT_EQ(f.page.text.size(), 320);
    EXPECT_EQ(f.page.text, QString(320, QLatin1Char(' ')));
    EXPECT_EQ(f.page.colour, QString(320, QChar(char16_t(7 + 16))));
    EXPECT_TRUE(f.page.inputFields.isEmpty());
}

// Row 2, column 3 is cell 20 + 3 = 23, index 22. The second constant starts at cell 319 of 320, so
// only XY fits.
TEST(DesignerLayers, ConstantIsDrawnAndErasedInPlaceAndCutAtThePageEnd)
{
    DesignFixture f;
    const auto e = f.add(constant(2, 3, QStringLiteral("ABC"), QStringLiteral("yellow"), QStringLiteral("blue")));
    f.add(constant(16, 19, QStringLiteral("XYZ")));
    f.layout();
    EXPECT_EQ(f.page.text.mid(22, 3), QStringLiteral("ABC"));   // positions 23-25
    EXPECT_EQ(f.page.text.at(21), QLatin1Char(' '));
    EXPECT_EQ(f.page.text.at(25), QLatin1Char(' '));
    EXPECT_EQ(code(f.page.colour, 23), 6 + 16);
    EXPECT_EQ(code(f.page.attributes, 24), 240);
    EXPECT_EQ(f.page.text.size(), 320);   // the constant past the end is cut, the layer not grown
    EXPECT_EQ(f.page.text.right(2), QStringLiteral("XY"));

    // True as the last argument erases: the element's cells go back to blanks in the page's
    // default colour, and other elements, here XY, are untouched.
    ScreenReco_Design_Element_Render(f.page, f.host, *e, true);
    EXPECT_EQ(f.page.text.mid(22, 3), QStringLiteral("   "));
    for (int p = 23; p <= 25; ++p) {
        EXPECT_EQ(code(f.page.colour, p), 7);   // white on the black page
        EXPECT_EQ(code(f.page.attributes, p), 240);
    }
    EXPECT_EQ(f.page.text.right(2), QStringLiteral("XY"));
}

// The nine host cells are trimmed and the text is filled up with blanks to the variable's length.
// An id that cannot be resolved must not make the element disappear.
TEST(DesignerLayers, VariableShowsTheTrimmedHostTextAndAMissingOneStaysMarked)
{
    DesignFixture f;
    f.addVariable(QStringLiteral("TOT"), 5, 10, 9);   // "  TOTAL  "
    auto v = element("variable", 1, 1);
    v.elementValue = QStringLiteral("TOT");
    f.add(v);
    auto gone = element("variable", 3, 1);
    gone.elementValue = QStringLiteral("GONE");
    f.add(gone);
    f.layout();
    EXPECT_EQ(f.page.text.left(9), QStringLiteral("TOTAL    "));
    // Kept on the page, shown by its id in the marking colours, found by a click and listed.
    EXPECT_EQ(f.page.page->screenElements.Count(), 2);
    EXPECT_EQ(f.page.text.mid(40, 4), QStringLiteral("GONE"));
    EXPECT_EQ(code(f.page.colour, 41), kMissingVariableCode);
    // Index 42 is row 3, column 3, the third cell of GONE.
    const auto hit = ScreenReco_Design_GetReformatElement(f.page, 42);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->elementValue, QStringLiteral("GONE"));
}

// Layout fills a 5250 field from the host but leaves a VT field blank. The initial cursor is
// marked from build 146 on: the first cell goes from colour 2 to 7 and from attribute 248 to 249.
TEST(DesignerLayers, InputFieldsFillFromTheirSourceByEmulationAndMarkTheInitialCursor)
{
    struct Case { const char* emulation; int build; bool cursor; QString text; int firstColour; int firstAttr; };
    const Case cases[] = {
        {"5250", 160, false, QStringLiteral("ORDER"), 2, 248},
        {"VT220", 160, false, QStringLiteral("     "), 2, 248},
        {"5250", 146, true, QStringLiteral("ORDER"), 7, 249},
        {"5250", 145, true, QStringLiteral("ORDER"), 2, 248},
    };
    for (const Case& c : cases) {
        DesignFixture f(16, 20, QString::fromLatin1(c.emulation));
        f.page.serverBuild = c.build;
        auto in = element("input", 2, 1);
        in.elementHostRow = 3;
        in.elementHostCol = 11;
        in.elementLength = 5;
        // The second flag raises the attribute code from the plain 240 to 248.
        in.elementAttributes = QStringLiteral("0100");
        in.elementInitialCursorPos = c.cursor;
        const auto e = f.add(in);
        f.layout();
        EXPECT_EQ(f.page.text.mid(20, 5), c.text) << c.emulation << c.build;
        EXPECT_EQ(code(f.page.colour, 21), c.firstColour) << c.emulation << c.build;
        EXPECT_EQ(code(f.page.attributes, 21), c.firstAttr) << c.emulation << c.build;
        EXPECT_EQ(code(f.page.colour, 22), 2);
        ASSERT_EQ(f.page.inputFields.size(), 1);
        // Row 2, column 1 with length 5 is cells 21 to 25, both ends included.
        EXPECT_EQ(f.page.inputFields.first(), (CellRange{21, 25}));
        // Drawn again on its own, the field shows the host text on every host.
        ScreenReco_Design_Element_Render(f.page, f.host, *e, false);
        EXPECT_EQ(f.page.text.mid(20, 5), QStringLiteral("ORDER"));
    }
}

TEST(DesignerLayers, CopyBlockTakesHostColoursWhenAsked)
{
    DesignFixture f;
    // Host row 5, column 12 is the block's second cell, as the block starts at column 11.
    f.host.colour[4 * 80 + 11] = QChar(char16_t(0x14));
    auto copy = element("copy", 1, 1);
    copy.elementHostRow = 5;
    copy.elementHostCol = 11;
    copy.elementWidth = 6;
    copy.elementHeight = 2;
    copy.elementForeGround = QStringLiteral("*HOST");
    copy.elementAttributes = QStringLiteral("HOST");
    f.add(copy);
    f.layout();
    EXPECT_EQ(f.page.text.left(6), QStringLiteral(" TOTAL"));
    EXPECT_EQ(f.page.text.mid(20, 6), QStringLiteral("      "));
    EXPECT_EQ(code(f.page.colour, 2), 0x14);
    EXPECT_EQ(code(f.page.colour, 1), 0x02);
    // With HOST the host's own code is copied, so it is 0 and not the 240 of a constant.
    EXPECT_EQ(code(f.page.attributes, 1), 0);
}

// The copy element covers page rows 5 and 6, columns 1 to 4, so its last cell is index 5 * 20 + 3
// = 103. Its host source covers rows 3 and 4, columns 11 to 14, and ends at index 3 * 80 + 13 =
// 253. The index after each of these must find nothing.
TEST(DesignerLayers, LookupsReturnTheEarlierElementAndHostSources)
{
    DesignFixture f;
    f.add(constant(1, 1, QStringLiteral("AAAA")));
    f.add(constant(1, 4, QStringLiteral("BB")));   // cell 3 is the first one's too
    auto copy = element("copy", 5, 1);
    copy.elementHostRow = 3;
    copy.elementHostCol = 11;
    copy.elementWidth = 4;
    copy.elementHeight = 2;
    f.add(copy);
    auto gui = element("guilabel", 8, 1);
    gui.elementWidth = 5;
    gui.elementHeight = 1;
    f.add(gui);
    f.layout();
    EXPECT_EQ(ScreenReco_Design_GetReformatElement(f.page, 2)->elementValue, QStringLiteral("AAAA"));
    EXPECT_EQ(ScreenReco_Design_GetReformatElement(f.page, 4)->elementValue, QStringLiteral("BB"));
    EXPECT_FALSE(ScreenReco_Design_GetReformatElement(f.page, 5));
    EXPECT_EQ(ScreenReco_Design_GetReformatElement(f.page, 5 * 20 + 3)->elementType, QStringLiteral("copy"));
    EXPECT_FALSE(ScreenReco_Design_GetReformatElement(f.page, 5 * 20 + 4));
    EXPECT_FALSE(ScreenReco_Design_GetReformatElement(f.page, 7 * 20));   // graphical kinds are controls
    EXPECT_EQ(ScreenReco_Design_GetHostElement(f.page, f.host, 3 * 80 + 13)->elementType, QStringLiteral("copy"));
    EXPECT_FALSE(ScreenReco_Design_GetHostElement(f.page, f.host, 3 * 80 + 14));
    EXPECT_FALSE(ScreenReco_Design_GetHostElement(f.page, f.host, 4 * 80 + 10));

    colRecoStrings strings;
    clsRecoString s;
    s.stringRow = 5;
    s.stringCol = 10;
    // Three cells from index 4 * 80 + 9 are 329 to 331, so 331 is a hit and 332 is not.
    s.stringValue = QStringLiteral("blank(3)");
    strings.Add(s, QStringLiteral("KEY1"));
    EXPECT_TRUE(ScreenReco_Design_GetRecognitionString(strings, 80, 4 * 80 + 11));
    EXPECT_FALSE(ScreenReco_Design_GetRecognitionString(strings, 80, 4 * 80 + 12));   // n cells, not the text's 8
    EXPECT_EQ(Design_StringCells(QStringLiteral("blank(12)")), 12);
    EXPECT_EQ(Design_StringCells(QStringLiteral("TOTAL")), 5);
}

TEST(DesignerLayers, ElementListTexts)
{
    auto in = element("input", 2, 7);
    in.key = RefElement_Key(2, 7);
    EXPECT_EQ(Design_ElementListText(in), QStringLiteral("Row 02 Col 007 (Input)"));
    in.elementIsGUI = true;
    EXPECT_EQ(Design_ElementListText(in), QStringLiteral("Row 02 Col 007 (Guiinput)"));
    auto bg = element("guibackgroundimage", 0, 0);
    EXPECT_EQ(Design_ElementListText(bg), QStringLiteral("(GUI Background Image)"));
    // An opening bracket sorts before the letter R, so the entry without a position comes ahead of
    // those with one.
    EXPECT_LT(Design_ElementListText(bg), QStringLiteral("Row 01 Col 001 (Constant)"));
}

// For a 3270 host and a build below 143 both ends are lowered by one, 81 to 80 and 90 to 89; the
// other two cases keep the stored numbers. The map name is found without regard to case.
TEST(DesignerLayers, HostMapLoadLowersOldThreeTwoSevenZeroFieldsAndReportsAMissingMap)
{
    colScreenMaps maps;
    clsScreenMap m;
    m.mapName = QStringLiteral("pickmap");
    m.mapHostRows = 24;
    m.mapHostCols = 80;
    m.mapInputFields = {QStringLiteral("START81END90"), QStringLiteral("START5")};
    maps.Add(m, m.mapName);
    struct Case { int build; const char* emulation; CellRange field; };
    for (const Case c : {Case{142, "3270", {80, 89}}, Case{143, "3270", {81, 90}}, Case{142, "5250", {81, 90}}}) {
        HostScreen host;
        ASSERT_TRUE(ScreenReco_Design_LoadHostMap(QStringLiteral("PICKMAP"), maps, c.build,
                                                  QString::fromLatin1(c.emulation), host));
        ASSERT_EQ(host.inputFields.size(), 1);   // the entry without END is skipped
        EXPECT_EQ(host.inputFields.first(), c.field) << c.build << c.emulation;
    }
    // Must be in place before the failing load, since it records the message that the test reads
    // afterwards.
    ui::ScopedScriptedPrompter prompts;
    HostScreen host;
    EXPECT_FALSE(ScreenReco_Design_LoadHostMap(QStringLiteral("other"), maps, 160, QStringLiteral("5250"), host));
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls.first().text, QStringLiteral("Could not locate the Screen Map 'other'."));
    EXPECT_EQ(prompts.p.calls.first().title, QStringLiteral("Screen Map Not Found"));
}

// Names between percent signs are matched with their case, so %NETWORKIMAGEPATH% and %tot% stay as
// written. A fixed value is inserted as it is, while a variable with a host position gives the
// trimmed text found there.
TEST(DesignerLayers, SubstitutionReplacesImageFolderAndUsableVariablesExactly)
{
    DesignFixture f;
    colRecoScreens screens;
    clsRecoScreen own;
    own.id = QStringLiteral("PICK01");
    clsRecoVar site;
    site.variableID = QStringLiteral("SITE$");
    site.staticValue = QStringLiteral("North");
    own.variables.Add(site, site.variableID);
    clsRecoVar tot;
    tot.variableID = QStringLiteral("TOT");
    tot.variableRow = 5;
    tot.variableCol = 10;
    tot.variableLength = 9;
    own.variables.Add(tot, tot.variableID);
    screens.Add(own, own.id);
    const QString text = QStringLiteral("%networkimagepath%a.png %NETWORKIMAGEPATH% %SITE$% %TOT% %tot%");
    EXPECT_EQ(ScreenReco_Design_SubstituteVariables(text, QStringLiteral("/img/"), &screens, QStringLiteral("PICK01"), f.host),
              QStringLiteral("/img/a.png %NETWORKIMAGEPATH% North TOTAL %tot%"));
    // Another screen's own variable is not usable.
    EXPECT_EQ(ScreenReco_Design_SubstituteVariables(text, QStringLiteral("/img/"), &screens, QStringLiteral("OTHER"), f.host),
              QStringLiteral("/img/a.png %NETWORKIMAGEPATH% North %TOT% %tot%"));
}

} // namespace
} // namespace qv::admin::test
