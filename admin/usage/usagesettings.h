#pragma once
// The usage-tracking settings view without a window: its rows as the settings and the server's
// build show them, and the checks of what is typed into its input boxes.

#include <QList>
#include <QString>
#include <QtGlobal>

namespace qv::admin {

struct ServerSettings;

struct UsageSettingRow {
    QString key;
    QString label;
    QString value;
    bool bold = false;
};
// The rows in their order. An unknown statistics mode with usage tracking on becomes "none" in
// settings, as the view shows it.
QList<UsageSettingRow> UsageTracking_SettingRows(ServerSettings& settings, int build);

// A data age or the export/cleanup interval as the view shows it.
QString UsageTracking_ShownAge(const QString& value, int build);
QString UsageTracking_ShownInterval(const QString& value, int build);

// A typed duration ("##d##h##m", "##h##m", "##m") checked against the range in minutes. ok: value
// is the stored form (no leading zeros, empty parts dropped). Else the warning's text and title.
struct UsageEntryCheck {
    bool ok = false;
    QString value;
    QString message;
    QString title;
};
// invalidText: the first line of every warning; rangeText: the line after it when the total is
// out of range; minutesTitle: the title of the minutes warning.
UsageEntryCheck UsageTracking_CheckDuration(const QString& entry, int minMinutes, int maxMinutes,
                                            const QString& invalidText, const QString& rangeText,
                                            const QString& minutesTitle);

// A whole number typed into an input box: number false when the entry does not read as a number
// at all (letters, nothing); ok when it is a whole number in lo..hi (blanks around it and "5.0"
// pass); value is then the number.
struct UsageWholeNumber {
    bool number = false;
    bool ok = false;
    qint64 value = 0;
};
UsageWholeNumber UsageTracking_WholeNumber(const QString& entry, qint64 lo, qint64 hi);

} // namespace qv::admin
