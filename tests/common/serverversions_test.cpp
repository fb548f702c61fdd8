/*
 * Checks how a server build number becomes version text through a table that Servers_VersionsLoad
 * fills and Servers_VersionGet reads. The table is shared state, so each test loads what it needs
 * first, and the test that loads a partial range restores the full table at its end.
 */
#include "common/serverversions.h"

#include <gtest/gtest.h>

using namespace qv::common;

TEST(ServerVersions, BuildTextBecomesVersionText)
{
    // The lookups below read the loaded table. A row such as 210 with 15.2.0 gives "V15.2.0
    // (210)"; a build without a row gives "Build " and the text as passed.
    Servers_VersionsLoad();
    struct Case { QString build; QString text; };
    const Case cases[] = {
        {"210", "V15.2.0 (210)"}, {"209", "V15.1.0 (209)"}, {"204", "V14.5.0 (204)"},
        {"159", "V14.5.0 (159)"}, {"158", "V14.4.0 (158)"}, {"154", "V14.2.0 (154)"},
        {"148", "V12.1.0 (148)"}, {"137", "V9.0.1 (137)"},  {"135", "V8.0.1 (135)"},
        {"128", "V6.2.0 (128)"},  {"117", "V6.1.0 (117)"},  {"116", "V6.0.0 (116)"},
        // No row: never released, newer than the table, older than it, or not the same text.
        {"155", "Build 155"}, {"153", "Build 153"}, {"160", "Build 160"}, {"199", "Build 199"},
        {"211", "Build 211"}, {"115", "Build 115"}, {"0", "Build 0"}, {"0204", "Build 0204"},
        {" 204", "Build  204"}, {"", "Build "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Servers_VersionGet(c.build), c.text) << c.build.toStdString();
    // The integer form must agree with the text form, including the fallback for 0.
    EXPECT_EQ(Servers_VersionGet(206), QStringLiteral("V15.0.0 (206)"));
    EXPECT_EQ(Servers_VersionGet(0), QStringLiteral("Build 0"));
}

TEST(ServerVersions, TableHoldsEveryKnownBuildOnceNewestFirst)
{
    Servers_VersionsLoad();
    Servers_VersionsLoad();   // a second load does not double the rows
    const auto& rows = Servers_VersionRows();
    // From 210 down to 116 there are 95 numbers but 53 rows, so 42 builds in between have none.
    // The assertion also guards the first() and last() calls below, which need a filled list.
    ASSERT_EQ(rows.size(), 53);
    // A strictly falling order proves both the sorting and that no build appears twice.
    for (int i = 1; i < rows.size(); ++i)
        EXPECT_GT(rows[i - 1].first.toInt(), rows[i].first.toInt()) << i;
    EXPECT_EQ(rows.first().first, QStringLiteral("210"));
    EXPECT_EQ(rows.last(), std::make_pair(QStringLiteral("116"), QStringLiteral("6.0.0")));
}

TEST(ServerVersions, ARangeLoadsOnlyItsBuilds)
{
    // The heap monitor knows builds 116 to 148 only.
    Servers_VersionsLoad(116, 148);
    EXPECT_EQ(Servers_VersionGet(148), QStringLiteral("V12.1.0 (148)"));
    EXPECT_EQ(Servers_VersionGet(146), QStringLiteral("V12.0.0 (146)"));
    EXPECT_EQ(Servers_VersionGet(116), QStringLiteral("V6.0.0 (116)"));
    // 149 lies just past the upper bound, and both ends of the range, 116 and 148, are included.
    EXPECT_EQ(Servers_VersionGet(149), QStringLiteral("Build 149"));
    EXPECT_EQ(Servers_VersionGet(210), QStringLiteral("Build 210"));
    EXPECT_EQ(Servers_VersionRows().first().first, QStringLiteral("148"));
    EXPECT_EQ(Servers_VersionRows().last().first, QStringLiteral("116"));
    // The full table again.
    Servers_VersionsLoad();
    EXPECT_EQ(Servers_VersionGet(210), QStringLiteral("V15.2.0 (210)"));
}
