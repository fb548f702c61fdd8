/*
 * Turns a settings object into text lines in a fixed order and compares two such lists position by
 * position. The number of lines does not depend on the content, because lists of varying length
 * are joined into a single line, so the same index means the same field in both dumps. Tests take
 * one dump before a write and one after reading back, and expect differences() to return nothing.
 */
#pragma once
// Every field of the settings state as "name=value" lines, so that two states compare in one
// assertion and a difference names its field.

#include "admin/admins/serversettings.h"

#include <QStringList>

namespace qv::admin::test {

// A field that is not added here goes unnoticed by the tests that compare dumps, so a new member
// of ServerSettings needs a line of its own.
inline QStringList dump(const ServerSettings& s)
{
    QStringList out;
    auto add = [&out](const char* name, const QString& value) { out << QString::fromLatin1(name) + QLatin1Char('=') + value; };
    // Takes qint64 so that the integer fields can share one helper whatever their width.
    auto n = [](qint64 v) { return QString::number(v); };
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    add("firewallUsePortRange", b(s.firewallUsePortRange));
    add("firewallLowPort", n(s.firewallLowPort));
    add("firewallHighPort", n(s.firewallHighPort));
    // Entries become "inside>outside" joined by semicolons, so a lost, added or reordered entry
    // changes the line. Only these two values of an entry are compared.
    QStringList nats;
    for (const auto& nat : s.natEntries)
        nats << nat->inside + QLatin1String(">") + nat->outside;
    add("natEntries", nats.join(QLatin1Char(';')));
    add("logMode", n(s.logMode));
    add("logMaxSize", n(s.logMaxSize));
    add("logLowRange", s.logLowRange);
    add("logHighRange", s.logHighRange);
    add("logReconnectAlerts", b(s.logReconnectAlerts));
    add("logStdOutErr", b(s.logStdOutErr));
    add("logPurgeDays", n(s.logPurgeDays));
    add("usageStatisticsInterval", n(s.usageStatisticsInterval));
    add("usageStatisticsMaxLogSize", n(s.usageStatisticsMaxLogSize));
    add("usageStatisticsCountsOnly", b(s.usageStatisticsCountsOnly));
    add("sessionsOnePerIP", b(s.sessionsOnePerIP));
    add("sessionsEncryptLevel", n(s.sessionsEncryptLevel));
    add("sessionsOrphanDetect", b(s.sessionsOrphanDetect));
    add("sessionsMaximum", n(s.sessionsMaximum));
    add("deviceAuthentication", n(s.deviceAuthentication));
    add("authenticationTimeout", n(s.authenticationTimeout));
    add("natServerSupport", b(s.natServerSupport));
    add("natUsePublicIP", b(s.natUsePublicIP));
    add("jreEncoding", s.jreEncoding);
    add("keyRotationInterval", n(s.keyRotationInterval));
    add("allowUnencrypted", b(s.allowUnencrypted));
    // Each slot gets its own line, so a difference names the slot. An empty key still prints, as
    // "encryptKeys[1]=", which keeps the later lines aligned.
    for (int i = 0; i < 4; ++i)
        out << QStringLiteral("encryptKeys[%1]=").arg(i) + s.encryptKeys[i];
    add("adminExpireDays", n(s.adminExpireDays));
    add("adminMaxAttempts", n(s.adminMaxAttempts));
    add("adminPWMinLength", n(s.adminPWMinLength));
    add("adminPWMaxLength", n(s.adminPWMaxLength));
    add("adminPWDigits", b(s.adminPWDigits));
    add("adminFailAction", s.adminFailAction);
    add("advancedDeviceGroups", b(s.advancedDeviceGroups));
    add("usageTrackingEnabled", b(s.usageTrackingEnabled));
    add("usageTrackingLogging", b(s.usageTrackingLogging));
    add("usageSessionEnabled", b(s.usageSessionEnabled));
    add("usageSessionDays", s.usageSessionDays);
    add("usageActivityEnabled", b(s.usageActivityEnabled));
    add("usageActivityDays", s.usageActivityDays);
    add("usageStatisticsEnabled", s.usageStatisticsEnabled);
    add("usageStatisticsDays", s.usageStatisticsDays);
    add("usageUserIDEnabled", b(s.usageUserIDEnabled));
    add("usageUserIDDays", s.usageUserIDDays);
    add("usagePurgeInterval", s.usagePurgeInterval);
    add("usagePurgeBatchSize", n(s.usagePurgeBatchSize));
    add("usagePurgeExport", b(s.usagePurgeExport));
    add("tamselServerEnabled", b(s.tamselServerEnabled));
    add("tamselServerName", s.tamselServerName);
    add("tamselServerIP", s.tamselServerIP);
    add("tamselServerPort", s.tamselServerPort);
    add("tamselSSLEnabled", b(s.tamselSSLEnabled));
    add("tamselEmailAlerts", b(s.tamselEmailAlerts));
    add("tamselLogging", n(s.tamselLogging));
    add("tamselSessionExpiration", n(s.tamselSessionExpiration));
    // Joined in stored order, so the same properties in another sequence count as a difference.
    QStringList smtp;
    for (const SmtpProperty& p : s.smtpProperties)
        smtp << p.constant + QLatin1Char(':') + p.value;
    add("smtpProperties", smtp.join(QLatin1Char(';')));
    // A separate line shows when a property has moved from one list to the other.
    QStringList other;
    for (const SmtpProperty& p : s.otherSmtpProperties)
        other << p.constant + QLatin1Char(':') + p.value;
    add("otherSmtpProperties", other.join(QLatin1Char(';')));
    add("alertRecipients", s.alertRecipients.join(QLatin1Char(';')));
    add("tamselActivity1", s.tamselActivity1);
    add("tamselActivity2", s.tamselActivity2);
    add("tamselActivity3", s.tamselActivity3);
    return out;
}

// The lines of `actual` that differ from `expected`, as "name: expected -> actual".
inline QStringList differences(const QStringList& expected, const QStringList& actual)
{
    QStringList out;
    // Compares only up to the shorter length, so both arguments should come from dump(), which
    // gives lists of equal size.
    for (qsizetype i = 0; i < expected.size() && i < actual.size(); ++i) {
        // Both lines carry the field name, so a logMode of 3 read back as 1 reports "logMode=3  ->
        // logMode=1".
        if (expected[i] != actual[i])
            out << expected[i] + QStringLiteral("  ->  ") + actual[i];
    }
    return out;
}

} // namespace qv::admin::test
