/*
 * Words the usage-tracking settings as display rows and checks what is typed for them. The row
 * builder goes from the main switch down, leaves out rows whose own switch is off, and has the two
 * Shown functions phrase ages and the interval for the server's build. The checks go the other way
 * and turn typed text into a value to store or a refusal. Both sides share the duration form
 * ending in "m", which tells it from a bare number. Nothing is kept between calls, but building
 * the rows can rewrite the statistics mode in the settings passed in.
 */
#include "admin/usage/usagesettings.h"

#include "admin/admins/serversettings.h"

#include <QRegularExpression>

#include <cmath>

namespace qv::admin {

namespace {

QString onOff(bool on)
{
    return on ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
}

// Plain letter replacement is enough because no inserted word contains a letter that is replaced
// after it: "7d12h30m" becomes "7 days 12 hours 30 minutes".
QString durationWords(QString v)
{
    v.replace(QLatin1Char('d'), QLatin1String(" days "));
    v.replace(QLatin1Char('h'), QLatin1String(" hours "));
    v.replace(QLatin1Char('m'), QLatin1String(" minutes"));
    return v;
}

} // namespace

// A final "m" marks a full duration, while a bare number counts days: "30" reads "30 days 0 hours
// 0 minutes" above build 145 and "30 days" up to it.
QString UsageTracking_ShownAge(const QString& v, int build)
{
    if (build > 145)
        return v.endsWith(QLatin1Char('m')) ? durationWords(v) : v + QStringLiteral(" days 0 hours 0 minutes");
    return v == QLatin1String("1") ? QStringLiteral("1 day") : v + QStringLiteral(" days");
}

// Splits by build as the age does, but a bare number counts hours here: "24" gives "24 hours 0
// minutes" above build 145.
QString UsageTracking_ShownInterval(const QString& v, int build)
{
    if (build > 145)
        return v.endsWith(QLatin1Char('m')) ? durationWords(v) : v + QStringLiteral(" hours 0 minutes");
    return v == QLatin1String("1") ? QStringLiteral("1 hour") : v + QStringLiteral(" hours");
}

QList<UsageSettingRow> UsageTracking_SettingRows(ServerSettings& s, int build)
{
    QList<UsageSettingRow> rows;
    const bool on = s.usageTrackingEnabled;
    auto add = [&rows](const char* key, const char* label, const QString& value, bool bold = false) {
        rows.append({QString::fromLatin1(key), QString::fromLatin1(label), value, bold});
    };
    // This copy steers the rows added further down, so the fallback to "none" sets it together
    // with the setting. Changing the setting alone would still add the interval row for an unknown
    // mode.
    QString mode = s.usageStatisticsEnabled;
    QString shownMode = QStringLiteral("Disabled");
    if (on) {
        if (mode == QLatin1String("log"))
            shownMode = QStringLiteral("Log File Only");
        else if (mode == QLatin1String("database"))
            shownMode = QStringLiteral("Database Only");
        else if (mode == QLatin1String("both"))
            shownMode = QStringLiteral("Log File and Database");
        else
            s.usageStatisticsEnabled = mode = QStringLiteral("none");
    } else if (mode == QLatin1String("log") || mode == QLatin1String("both")) {
        // With tracking off only the log half of a mode is shown: "both" reads as log file only,
        // and "database" stays "Disabled".
        shownMode = QStringLiteral("Log File Only");
    }
    add("usageTrackingEnabled", "Usage Tracking Feature", onOff(on), true);
    if (on) {
        add("usageActivityEnabled", "Activity Tracking Feature", onOff(s.usageActivityEnabled));
        if (s.usageActivityEnabled)
            add("usageActivityDays", "   Activity Tracking Data Age before Export/Cleanup",
                UsageTracking_ShownAge(s.usageActivityDays, build));
        add("usageSessionEnabled", "Session Tracking Feature", onOff(s.usageSessionEnabled));
        if (s.usageSessionEnabled)
            add("usageSessionDays", "   Session Tracking Data Age before Export/Cleanup",
                UsageTracking_ShownAge(s.usageSessionDays, build));
        add("usageUserIDEnabled", "UserID Tracking Feature", onOff(s.usageUserIDEnabled));
        if (s.usageUserIDEnabled)
            add("usageUserIDDays", "   UserID Tracking Data Age before Export/Cleanup",
                UsageTracking_ShownAge(s.usageUserIDDays, build));
        add("usagePurgeInterval", "Usage Tracking Database Export/Cleanup Interval",
            UsageTracking_ShownInterval(s.usagePurgeInterval, build));
        add("usagePurgeBatchSize", "Usage Tracking Database Cleanup Batch Size",
            QString::number(s.usagePurgeBatchSize) + QStringLiteral(" records per batch"));
        add("usagePurgeExport", "Usage Tracking Database Export Records before Cleanup", onOff(s.usagePurgeExport));
        add("usageTrackingLogging", "Usage Tracking Verbose Logging", onOff(s.usageTrackingLogging));
    }
    add("usageStatisticsEnabled", "Statistics Tracking Feature", shownMode, true);
    const bool database = mode == QLatin1String("database") || mode == QLatin1String("both");
    const bool log = mode == QLatin1String("log") || mode == QLatin1String("both");
    // The age row needs the main switch as well. The log rows below do not, so "both" with
    // tracking off still lists the log's size and counts.
    if (on && database)
        add("usageStatisticsDays", "   Statistics Tracking Data Age before Export/Cleanup",
            UsageTracking_ShownAge(s.usageStatisticsDays, build));
    if (mode != QLatin1String("none"))
        add("usageStatisticsInterval", "   Statistics Reporting Interval",
            QString::number(s.usageStatisticsInterval) + QStringLiteral(" minutes"));
    if (log) {
        add("usageStatisticsMaxLogSize", "   Statistics Log File Maximum Size",
            QString::number(s.usageStatisticsMaxLogSize) + QStringLiteral(" KB"));
        add("usageStatisticsCountsOnly", "   Statistics Log File Session Counts Only", onOff(s.usageStatisticsCountsOnly));
    }
    return rows;
}

// Tries the formats, then the limits between the parts, then the total. The first failing step
// returns with ok still false and value empty, so the order of the steps decides which warning is
// shown.
UsageEntryCheck UsageTracking_CheckDuration(const QString& entry, int minMinutes, int maxMinutes,
                                            const QString& invalidText, const QString& rangeText,
                                            const QString& minutesTitle)
{
    // Anchored at both ends with at most two digits a part, so "120m" and "1d30m" match nothing.
    // The largest total that can pass the part limits after days, 99d23h59m, is 143999 minutes and
    // fits an int.
    static const QRegularExpression full(QStringLiteral("^(\\d{1,2})d(\\d{1,2})h(\\d{1,2})m$"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hm(QStringLiteral("^(\\d{1,2})h(\\d{1,2})m$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression m(QStringLiteral("^(\\d{1,2})m$"), QRegularExpression::CaseInsensitiveOption);
    const QString crlf = QStringLiteral("\r\n");
    UsageEntryCheck c;
    int days = 0, hours = 0, minutes = 0;
    if (const auto a = full.match(entry); a.hasMatch()) {
        days = a.captured(1).toInt();
        hours = a.captured(2).toInt();
        minutes = a.captured(3).toInt();
    } else if (const auto b = hm.match(entry); b.hasMatch()) {
        hours = b.captured(1).toInt();
        minutes = b.captured(2).toInt();
    } else if (const auto d = m.match(entry); d.hasMatch()) {
        minutes = d.captured(1).toInt();
    } else {
        c.message = invalidText + crlf + QStringLiteral("Use one of these formats:") + crlf
                    + QStringLiteral("      ##d##h##m") + crlf + QStringLiteral("      ##h##m") + crlf
                    + QStringLiteral("      ##m");
        c.title = QStringLiteral("Invalid Format");
        return c;
    }
    // The test looks at the days value, not at the format: "48h0m" and "0d48h0m" both go on as
    // 2880 minutes, while "1d24h0m" is refused.
    if (days > 0 && hours > 23) {
        c.message = invalidText + crlf + QStringLiteral("If you specify days, then hours must be less than 24.");
        c.title = QStringLiteral("Invalid Hours Value");
        return c;
    }
    // Minutes standing alone may go up to 99, so "90m" gets past this step and "1h60m" does not.
    if ((days > 0 || hours > 0) && minutes > 59) {
        c.message = invalidText + crlf + QStringLiteral("If you specify days or hours, then minutes must be less than 60.");
        c.title = minutesTitle;
        return c;
    }
    const int total = days * 1440 + hours * 60 + minutes;
    if (total < minMinutes || total > maxMinutes) {
        c.message = invalidText + crlf + rangeText;
        c.title = QStringLiteral("Invalid Value");
        return c;
    }
    c.ok = true;
    // Rebuilding from the numbers drops leading zeros and leading zero parts: "00d05h07m" is
    // stored as "5h7m". A zero after a larger part stays, so "1d0h5m" still fits the three
    // formats.
    if (days > 0)
        c.value = QStringLiteral("%1d%2h%3m").arg(days).arg(hours).arg(minutes);
    else if (hours > 0)
        c.value = QStringLiteral("%1h%2m").arg(hours).arg(minutes);
    else
        c.value = QStringLiteral("%1m").arg(minutes);
    return c;
}

// Gives three outcomes: for 1..10, "abc" leaves number false, "7.5" sets number only, and "7.0"
// sets ok with value 7. A value of 0 counts only when ok is set.
UsageWholeNumber UsageTracking_WholeNumber(const QString& entry, qint64 lo, qint64 hi)
{
    UsageWholeNumber n;
    bool ok = false;
    const double v = entry.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return n;
    n.number = true;
    n.ok = v >= double(lo) && v <= double(hi) && v == std::floor(v);
    // Converted only after the range test, since casting a double beyond the range of qint64 is
    // undefined.
    n.value = n.ok ? qint64(v) : 0;
    return n;
}

} // namespace qv::admin
