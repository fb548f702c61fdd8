// The usage-tracking settings view's rows and the checks of its input boxes.

#include "admin/admins/serversettings.h"
#include "admin/usage/usagesettings.h"

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// Checks the usage-tracking settings rows and the parsers behind the settings' input boxes by
// comparing their results with literal text. The rows test fills one ServerSettings, asks for its
// rows and flattens them to key=value strings, so one list comparison covers which rows appear,
// their order and their values. The other two tests run tables of entries through the duration
// check and the whole-number check, looking at the result and the reason for a refusal. No test
// touches a window.
QStringList keys(const QList<UsageSettingRow>& rows)
{
    QStringList k;
    for (const auto& r : rows)
        k << r.key + QLatin1Char('=') + r.value;
    return k;
}

UsageEntryCheck age(const char* entry)
{
    // The limits are in minutes: 30 days * 24 * 60 = 43200, which has to agree with the range text
    // passed beside them.
    return UsageTracking_CheckDuration(QString::fromLatin1(entry), 0, 43200, QStringLiteral("Invalid."),
                                       QStringLiteral("Valid values are 0 minutes to 30 days."),
                                       QStringLiteral("Invalid Minutes Value"));
}

} // namespace

TEST(UsageSettingsView, RowsFollowTheSwitchesAndTheBuild)
{
    ServerSettings s;
    s.usageTrackingEnabled = false;
    // With tracking off, "both" is shown as "Log File Only", and the activity, session and purge
    // rows are absent.
    s.usageStatisticsEnabled = QStringLiteral("both");
    s.usageStatisticsInterval = 15;
    EXPECT_EQ(keys(UsageTracking_SettingRows(s, 210)),
              (QStringList{"usageTrackingEnabled=Disabled", "usageStatisticsEnabled=Log File Only",
                           "usageStatisticsInterval=15 minutes", "usageStatisticsMaxLogSize=1024 KB",
                           "usageStatisticsCountsOnly=Disabled"}));

    // The same object is reused, so what the first half set stays in force unless it is assigned
    // again here.
    s.usageTrackingEnabled = true;
    s.usageActivityEnabled = true;
    s.usageActivityDays = QStringLiteral("1");
    // Session tracking stays off, so this duration must not produce a row, whereas the activity
    // age does because its switch is on.
    s.usageSessionDays = QStringLiteral("90m");
    s.usagePurgeInterval = QStringLiteral("1d2h0m");
    s.usageStatisticsEnabled = QStringLiteral("weekly");   // unknown: none
    const auto rows = UsageTracking_SettingRows(s, 210);
    EXPECT_EQ(keys(rows), (QStringList{"usageTrackingEnabled=Enabled", "usageActivityEnabled=Enabled",
                                       "usageActivityDays=1 days 0 hours 0 minutes", "usageSessionEnabled=Disabled",
                                       "usageUserIDEnabled=Disabled",
                                       "usagePurgeInterval=1 days 2 hours 0 minutes",
                                       "usagePurgeBatchSize=2000 records per batch", "usagePurgeExport=Disabled",
                                       "usageTrackingLogging=Disabled", "usageStatisticsEnabled=Disabled"}));
    // The call for the rows changes the settings it is given: the unknown "weekly" has been
    // replaced in s itself, not just in the shown text.
    EXPECT_EQ(s.usageStatisticsEnabled, QStringLiteral("none"));
    EXPECT_TRUE(rows.first().bold);
    // Builds 145 and 146 lie either side of a change in wording. A bare number counts days for an
    // age but hours for an interval, and 24 hours are not folded into a day.
    EXPECT_EQ(UsageTracking_ShownAge(QStringLiteral("1"), 145), QStringLiteral("1 day"));
    EXPECT_EQ(UsageTracking_ShownAge(QStringLiteral("7"), 145), QStringLiteral("7 days"));
    EXPECT_EQ(UsageTracking_ShownInterval(QStringLiteral("1"), 145), QStringLiteral("1 hour"));
    EXPECT_EQ(UsageTracking_ShownInterval(QStringLiteral("24"), 146), QStringLiteral("24 hours 0 minutes"));
    EXPECT_EQ(UsageTracking_ShownAge(QStringLiteral("90m"), 146), QStringLiteral("90 minutes"));
}

TEST(UsageSettingsView, DurationRules)
{
    // The last field holds the normalized value when ok is true and the title of the refusal when
    // it is false.
    struct Case { const char* entry; bool ok; const char* valueOrTitle; };
    // Minutes alone may run to 99, but next to hours or days they stop at 59, and hours next to
    // days stop at 23. Leading zeros and a zero day part are dropped, so "0d2h0m" gives "2h0m".
    // "30d0h1m" is 43201 minutes, one past the limit.
    const Case cases[] = {
        {"0m", true, "0m"},         {"99m", true, "99m"},          {"01h5m", true, "1h5m"},
        {"0d2h0m", true, "2h0m"},   {"30d0h0m", true, "30d0h0m"},  {"3D0H0M", true, "3d0h0m"},
        {"30d0h1m", false, "Invalid Value"},   {"1d24h0m", false, "Invalid Hours Value"},
        {"1d0h60m", false, "Invalid Minutes Value"}, {"2h60m", false, "Invalid Minutes Value"},
        {"100m", false, "Invalid Format"},   {"5", false, "Invalid Format"}, {" 5m", false, "Invalid Format"},
    };
    for (const Case& c : cases) {
        const UsageEntryCheck r = age(c.entry);
        EXPECT_EQ(r.ok, c.ok) << c.entry;
        EXPECT_EQ(c.ok ? r.value : r.title, QString::fromLatin1(c.valueOrTitle)) << c.entry;
    }
    EXPECT_EQ(age("1d0h60m").message, QStringLiteral("Invalid.\r\nIf you specify days or hours, then minutes must be less than 60."));
    // The interval's own range: 0m is refused with its range text.
    const UsageEntryCheck interval = UsageTracking_CheckDuration(QStringLiteral("0m"), 15, 4320, QStringLiteral("I."),
                                                                 QStringLiteral("Valid values are 15 minutes to 3 days."),
                                                                 QStringLiteral("Invalid Minutess Value"));
    EXPECT_FALSE(interval.ok);
    // The caller's opening text comes first, then a line break and the range text.
    EXPECT_EQ(interval.message, QStringLiteral("I.\r\nValid values are 15 minutes to 3 days."));
}

TEST(UsageSettingsView, WholeNumbers)
{
    // Two flags tell the refusals apart: number says the entry could be read as a number, ok that
    // it is also whole and within the limits.
    struct Case { const char* entry; bool number; bool ok; qint64 value; };
    const Case cases[] = {{"1000", true, true, 1000}, {" 10000 ", true, true, 10000}, {"5.0", true, true, 5},
                          {"2000.5", true, false, 0}, {"999", true, false, 0},     {"abc", false, false, 0},
                          {"", false, false, 0}};
    for (const Case& c : cases) {
        // The row expecting 5 gets a lower limit of 1, the others 1000, so "999" fails by one
        // while " 10000 " sits on the upper limit with its blanks ignored.
        const UsageWholeNumber n = UsageTracking_WholeNumber(QString::fromLatin1(c.entry), c.value == 5 ? 1 : 1000, 10000);
        EXPECT_EQ(n.number, c.number) << c.entry;
        EXPECT_EQ(n.ok, c.ok) << c.entry;
        EXPECT_EQ(n.value, c.value) << c.entry;
    }
}
