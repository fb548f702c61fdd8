/*
 * Reads the settings file of the current server, section by section, into the one global
 * serverSettings. Each reader sets its own fields to defaults and then gives readSection a lambda;
 * readSection parses the file afresh, finds the section and runs the lambda on it, turning a
 * RunError into a box and a noted fault. The readers share a fault text that keeps the first
 * problem: Settings_ReadAll clears it, runs the readers and returns it. Statistics must be read
 * before usage tracking, which derives a default from the statistics interval.
 */
#include "admin/admins/serversettings.h"

#include "admin/admins/settingsio_p.h"
#include "admin/core/auditlog.h"
#include "admin/core/fieldscrambler.h"
#include "admin/core/globals.h"
#include "admin/core/readstate.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/textroutines.h"
#include "admin/serverlink/configpaths.h"
#include "platform/ini/profile.h"
#include "platform/ui/prompt.h"

#include <cmath>
#include <limits>

namespace qv::admin {

// Its initializer calls defaultSmtpProperties() during static initialization, so that function
// must not come to depend on another global.
ServerSettings serverSettings;

std::shared_ptr<clsNAT> colNATs::Add(const QString& inside, const QString& outside, const QString& key)
{
    auto n = std::make_shared<clsNAT>();
    n->inside = inside;
    n->outside = outside;
    return addItem(std::move(n), key);
}

// The names listed here decide which properties TamselServer_GetSettings treats as known. A name
// that is not in this list goes to otherSmtpProperties instead, and its value is not unscrambled.
QList<SmtpProperty> defaultSmtpProperties()
{
    return {
        {QStringLiteral("smtp_host"), QString()},
        {QStringLiteral("smtp_fromaddress"), QString()},
        {QStringLiteral("smtp_debug"), QStringLiteral("false")},
        {QStringLiteral("smtp_auth"), QStringLiteral("false")},
        {QStringLiteral("smtp_user"), QString()},
        {QStringLiteral("smtp_password"), QString()},
    };
}

QString legacyPasswordDefault(int accessMode)
{
    const char* key = nullptr;
    const char* value = nullptr;
    switch (accessMode) {
    case 1: key = kFactoryAdminPasswordKey; value = kFactoryAdminPassword; break;
    case 2: key = kFactoryConnListPasswordKey; value = kFactoryConnListPassword; break;
    case 3: key = kFactorySubnetListPasswordKey; value = kFactorySubnetListPassword; break;
    default: return QString();
    }
    // The factory value is only the fallback of the INI lookup, so an entry under [SYSTEM] wins.
    // The INI is asked on each call; nothing is cached.
    return ini::getString(iniPath(), QStringLiteral("SYSTEM"), QString::fromLatin1(key), QString::fromLatin1(value));
}

QString Settings_LocalCopyPath()
{
    const QString folder = Server_GetConfigPath();
    // An empty folder must give an empty path. The bare file name would otherwise be looked up in
    // the working directory.
    return folder.isEmpty() ? QString() : folder + QString::fromLatin1(kSettingsFileName);
}

QString Settings_ParseErrorText(const QString& url, long code, const QString& reason, int line, int linePos)
{
    // The braces fill xml::ParseError by position, so the order of these arguments must follow the
    // order of its fields.
    return ParseErrorText(xml::ParseError{url, code, reason, line, linePos});
}

namespace settingsio {

// Returns the path that was loaded, or "" on failure. Without any path doc stays untouched and
// nothing is logged; a failed load writes the parse error to the audit log and leaves it in doc,
// where readSection looks for it.
QString loadLocalCopy(const QString& path, xml::Document& doc)
{
    const QString file = path.isEmpty() ? Settings_LocalCopyPath() : path;
    if (file.isEmpty())
        return QString();
    if (doc.load(file))
        return file;
    const xml::ParseError& e = doc.parseError();
    WriteAuditLog(Settings_ParseErrorText(e.url, e.errorCode, e.reason, e.line, e.linePos));
    return QString();
}

bool isSettingsRoot(const xml::Element& root)
{
    return !root.isNull() && root.tagName() == QLatin1String(kSettingsRoot);
}

void showRunError(const RunError& e, const char* routine)
{
    ShowRunError(e, QString::fromLatin1(routine));
}

// wide selects the 32-bit reading. A value such as 40000 is too large for the 16-bit one but fits
// the wide one, which is why ports and timeouts are read wide.
qint32 number(const QString& text, bool wide)
{
    return wide ? readInt32(text) : qint32(readInt16(text));
}

// A small "y" counts as no here, unlike in yAnyCase. Neither function trims, so " Y" is no for
// both unless the caller trims first.
bool yExact(const QString& text)
{
    return text == QLatin1String("Y");
}

bool yAnyCase(const QString& text)
{
    return text.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

QString yn(bool flag)
{
    return flag ? QStringLiteral("Y") : QStringLiteral("N");
}

} // namespace settingsio

namespace {

using namespace settingsio;
using xml::Element;

// A scrambled value kept in the file, read back. A text that is not in scrambled form (not
// hexadecimal) is refused with a box naming the value and reads as empty: taken as the value
// itself, it would be scrambled on the next save through the ANSI code page and come back as
// something else (a character that page lacks becomes "?").
QString unscrambleStored(const QString& stored, int fieldNumber, const char* routine, const QString& what)
{
    // An unset value is normal and must not bring up the box below.
    if (stored.isEmpty())
        return QString();
    bool ok = true;
    // A decoding that yields nothing is refused as well, even when ok stays true.
    if (DeHexQuiet(stored, &ok).isEmpty() || !ok) {
        ui::MsgBox(what + QStringLiteral(" in kvradmin.xml is not in scrambled form; it was not read."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QString::fromLatin1(routine));
        return QString();
    }
    return XOR_Decrypt(stored, fieldNumber);
}

qint16 num16(const Element& e, const char* name)
{
    // The cast loses nothing, because number() without wide has already read the text as a 16-bit
    // value.
    return qint16(number(e.attribute(QString::fromLatin1(name))));
}

qint32 num32(const Element& e, const char* name)
{
    return number(e.attribute(QString::fromLatin1(name)), true);
}

QString text(const Element& e, const char* name)
{
    return e.attribute(QString::fromLatin1(name));
}

// The first reason why the sections read since Settings_ReadAll began did not all come through.
QString& readFault()
{
    static QString fault;
    return fault;
}

// Later faults are dropped, so the answer names the first section that failed and not the last.
void noteFault(const QString& fault)
{
    if (readFault().isEmpty())
        readFault() = fault;
}

// Loads the local copy and hands its section to read; a missing root or section leaves the
// defaults that the caller has set.
template <typename Read>
void readSection(const char* routine, const char* section, const QString& path, Read read)
{
    // Each call parses the file again. When Settings_ReadAll meets a malformed file, the audit log
    // therefore gets one entry from each reader, while only the first fault is kept.
    xml::Document doc;
    if (loadLocalCopy(path, doc).isEmpty()) {
        // An error code of 0 means that no parse error was recorded, as when there was no path to
        // load from.
        noteFault(doc.parseError().errorCode != 0 ? ReadFault_Parse(doc.parseError())
                                                  : QStringLiteral("there is no local copy"));
        return;
    }
    const Element root = doc.documentElement();
    if (!isSettingsRoot(root)) {
        noteFault(ReadFault_Root(root.isNull() ? QString() : root.tagName(), QString::fromLatin1(kSettingsRoot)));
        return;
    }
    const Element e = root.firstChildElement(QString::fromLatin1(section));
    // A missing section is not a fault: the defaults stand and Settings_ReadAll can still answer
    // "".
    if (e.isNull())
        return;
    // A RunError ends the lambda at the failing value. With maxsize 40000 in the logging section,
    // logMode already holds the file's value, while logMaxSize stays 1024 and the fields after it
    // keep their defaults. The order of assignments in a reader thus decides what survives.
    try {
        read(e);
    } catch (const RunError& error) {
        showRunError(error, routine);
        noteFault(ReadFault_Element(QString::fromLatin1(section) + QStringLiteral(": ") + error.description));
    }
}

} // namespace

void Firewall_GetSettings(const QString& path)
{
    ServerSettings& s = serverSettings;
    s.firewallUsePortRange = false;
    s.firewallLowPort = 0;
    s.firewallHighPort = 0;
    // A new collection drops the entries of the file read before; the loop below only adds.
    s.natEntries = colNATs();
    readSection("Firewall_GetSettings", "firewall", path, [&s](const Element& e) {
        s.firewallUsePortRange = yExact(text(e, "useportrange"));
        s.firewallLowPort = num32(e, "lowport");
        s.firewallHighPort = num32(e, "highport");
        auto badPort = [](qint32 p) { return p < 1 || p > 65535; };
        // A range counts only when both ports lie in 1 to 65535 and high is not below low. Ports
        // 5000 and 4000 switch it off, whereas 5000 and 5000 pass as a range of one port.
        if (s.firewallUsePortRange
            && (badPort(s.firewallLowPort) || badPort(s.firewallHighPort) || s.firewallHighPort < s.firewallLowPort))
            s.firewallUsePortRange = false;
        // With the range off, whether by the file or by the check above, both ports become 0
        // whatever the file held.
        if (!s.firewallUsePortRange)
            s.firewallLowPort = s.firewallHighPort = 0;
        for (const Element& nat : e.childElements(QStringLiteral("nat"))) {
            // The public address forms the key of the entry, so an element without that attribute
            // is passed over. An attribute that is present but empty gets through, under the key
            // "NAT-".
            if (!nat.hasAttribute(QStringLiteral("outside")))
                continue;
            const QString outside = nat.attribute(QStringLiteral("outside"));
            // A second element with the same public address fails in Add, and the result is
            // ignored, so the first entry stays.
            s.natEntries.Add(nat.attribute(QStringLiteral("inside")), outside, QStringLiteral("NAT-") + outside);
        }
    });
}

void Logging_GetSettings(const QString& path)
{
    ServerSettings& s = serverSettings;
    s.logMode = 0;
    s.logMaxSize = 1024;
    s.logLowRange.clear();
    s.logHighRange.clear();
    s.logReconnectAlerts = false;
    s.logStdOutErr = true;
    s.logPurgeDays = 0;
    readSection("Logging_GetSettings", "logging", path, [&s](const Element& e) {
        const qint16 mode = num16(e, "mode");
        // A mode outside 1 to 3 means no logging; it is not moved to the nearest mode.
        s.logMode = (mode >= 1 && mode <= 3) ? mode : 0;
        s.logMaxSize = num16(e, "maxsize");
        s.logLowRange = text(e, "lowrange");
        s.logHighRange = text(e, "highrange");
        s.logReconnectAlerts = yAnyCase(text(e, "reconnectalerts"));
        // Tested against "N" because the default is on: a missing attribute or another text keeps
        // it true.
        s.logStdOutErr = text(e, "logstdouterr").compare(QLatin1String("N"), Qt::CaseInsensitive) != 0;
        s.logPurgeDays = num16(e, "purgedays");
    });
}

// UsageTracking_GetSettings looks at usageStatisticsInterval, so this reader has to run before it
// on the same file.
void Statistics_GetSettings(const QString& path)
{
    ServerSettings& s = serverSettings;
    s.usageStatisticsInterval = 0;
    s.usageStatisticsMaxLogSize = 1024;
    s.usageStatisticsCountsOnly = false;
    readSection("Statistics_GetSettings", "statistics", path, [&s](const Element& e) {
        s.usageStatisticsInterval = num16(e, "interval");
        s.usageStatisticsMaxLogSize = num16(e, "maxsize");
        s.usageStatisticsCountsOnly = yExact(text(e, "counts_only"));
    });
}

void Sessions_GetSettings(const QString& path)
{
    ServerSettings& s = serverSettings;
    s.sessionsOnePerIP = true;
    s.sessionsEncryptLevel = 0;
    s.sessionsOrphanDetect = false;
    s.sessionsMaximum = 2;
    readSection("Sessions_GetSettings", "sessions", path, [&s](const Element& e) {
        // Once the section exists, a missing attribute reads as false, although the default
        // without the section is true.
        s.sessionsOnePerIP = yExact(text(e, "oneperip"));
        s.sessionsEncryptLevel = num16(e, "encryptlevel");
        s.sessionsOrphanDetect = yExact(text(e, "orphandetect"));
        // Moved to the nearest limit: 1 becomes 2 and 25 becomes 10. The casts give the three
        // arguments of qBound one type.
        s.sessionsMaximum = qBound(qint16(2), num16(e, "maximum"), qint16(10));
    });
}

// Fills two places: the device and timeout fields go to serverSettings, the three passwords to the
// current server's entry. With no current server the passwords are skipped and the rest is still
// read.
void Authentication_GetSettings(const QString& path)
{
    ServerSettings& s = serverSettings;
    clsServer* server = currentServer.get();
    s.deviceAuthentication = 0;
    s.authenticationTimeout = 0;
    // Set before the file is opened, so that the server has usable defaults even when the file or
    // the section is missing.
    if (server) {
        server->serverPassword = legacyPasswordDefault(1);
        server->serverConnListPassword = legacyPasswordDefault(2);
        server->serverSubnetListPassword = legacyPasswordDefault(3);
    }
    readSection("Authentication_GetSettings", "authenticate", path, [&s, server](const Element& e) {
        if (server) {
            server->serverPassword = text(e, "admin_password");
            const QString dmo = text(e, "dmo_password");
            // Trimming serves only the test for blank. A password that is not blank is stored with
            // its spaces.
            server->serverConnListPassword = dmo.trimmed().isEmpty() ? legacyPasswordDefault(2) : dmo;
            const QString sdmo = text(e, "sdmo_password");
            server->serverSubnetListPassword = sdmo.trimmed().isEmpty() ? legacyPasswordDefault(3) : sdmo;
        }
        const qint16 device = num16(e, "device_authentication");
        s.deviceAuthentication = (device >= 0 && device <= 1) ? device : 0;
        const qint32 timeout = num32(e, "authentication_timeout");
        // The upper limit is 24 days in seconds, too large for 16 bits, hence num32. A value
        // outside the limits becomes 0.
        s.authenticationTimeout = (timeout >= 0 && timeout <= 2073600) ? timeout : 0;
    });
}

void ServerNAT_GetSettings(const QString& path)
{
    ServerSettings& s = serverSettings;
    s.natServerSupport = false;
    s.natUsePublicIP = false;
    readSection("ServerNAT_GetSettings", "devicenat", path, [&s](const Element& e) {
        s.natServerSupport = yAnyCase(text(e, "server_support"));
        s.natUsePublicIP = yAnyCase(text(e, "use_public_ip"));
    });
}

void JRE_GetSettings(const QString& path)
{
    ServerSettings& s = serverSettings;
    s.jreEncoding.clear();
    readSection("JRE_GetSettings", "jre", path, [&s](const Element& e) { s.jreEncoding = text(e, "encoding"); });
}

void Blowfish_GetSettings(const QString& path)
{
    ServerSettings& s = serverSettings;
    s.keyRotationInterval = 0;
    s.allowUnencrypted = true;
    // Clears all four keys first, since a file with fewer keys would otherwise leave keys of the
    // server read before.
    for (QString& key : s.encryptKeys)
        key.clear();
    readSection("Blowfish_GetSettings", "encrypt_keys", path, [&s](const Element& e) {
        s.keyRotationInterval = num16(e, "rotation_interval");
        // The default is true, but in a section that exists only a Y in either case keeps it so.
        s.allowUnencrypted = yAnyCase(text(e, "allow_unencrypted").trimmed());
        const QList<Element> keys = e.childElements(QStringLiteral("encrypt_key"));
        // Keys go by position: an empty element keeps its place, elements after the fourth are
        // ignored, and places without an element stay empty.
        for (int i = 0; i < 4 && i < keys.size(); ++i) {
            const QString stored = keys.at(i).text().trimmed();
            // The field number counts from 0 and the name in the box from 1: the second key is
            // unscrambled as field 1 and called Key 2.
            s.encryptKeys[i] = unscrambleStored(stored, i, "Blowfish_GetSettings", QStringLiteral("Key %1").arg(i + 1));
        }
    });
}

void Administration_GetSettings(const QString& path)
{
    ServerSettings& s = serverSettings;
    s.adminExpireDays = 30;
    s.adminMaxAttempts = 5;
    s.adminPWMinLength = 4;
    s.adminPWMaxLength = 20;
    s.adminPWDigits = false;
    s.adminFailAction = QStringLiteral("disable");
    s.advancedDeviceGroups = false;
    // The values are taken as they stand, without a range check. An existing section replaces all
    // the defaults above, so a missing fail_action gives an empty text and not "disable".
    readSection("Administration_GetSettings", "administration", path, [&s](const Element& e) {
        s.adminExpireDays = num16(e, "expire_days");
        s.adminMaxAttempts = num16(e, "max_attempts");
        s.adminPWMinLength = num16(e, "pw_minlength");
        s.adminPWMaxLength = num16(e, "pw_maxlength");
        s.adminPWDigits = yAnyCase(text(e, "pw_digits"));
        s.adminFailAction = text(e, "fail_action");
        s.advancedDeviceGroups = yAnyCase(text(e, "advanced_device_groups"));
    });
}

void UsageTracking_GetSettings(const QString& path)
{
    ServerSettings& s = serverSettings;
    // Taken from the global that Statistics_GetSettings has filled: an interval of 15 gives "log",
    // 0 gives "none".
    const QString statisticsDefault = s.usageStatisticsInterval > 0 ? QStringLiteral("log") : QStringLiteral("none");
    const QString age = QStringLiteral("3d0h0m");
    s.usageTrackingEnabled = false;
    s.usageTrackingLogging = false;
    s.usageSessionEnabled = false;
    s.usageSessionDays = age;
    s.usageActivityEnabled = false;
    s.usageActivityDays = age;
    s.usageStatisticsEnabled = statisticsDefault;
    s.usageStatisticsDays = age;
    s.usageUserIDEnabled = false;
    s.usageUserIDDays = age;
    s.usagePurgeInterval = QStringLiteral("24h0m");
    s.usagePurgeBatchSize = 2000;
    s.usagePurgeExport = false;
    readSection("UsageTracking_GetSettings", "usage_tracking", path, [&s](const Element& e) {
        // Durations stay text: " 3D0H0M " becomes "3d0h0m". Their form is not checked here.
        auto duration = [&e](const char* name) { return text(e, name).trimmed().toLower(); };
        s.usageTrackingEnabled = yAnyCase(text(e, "usage_enabled"));
        s.usageTrackingLogging = yAnyCase(text(e, "usage_logging"));
        s.usageSessionEnabled = yAnyCase(text(e, "session_enabled"));
        s.usageSessionDays = duration("session_days");
        s.usageActivityEnabled = yAnyCase(text(e, "activity_enabled"));
        s.usageActivityDays = duration("activity_days");
        s.usageStatisticsEnabled = text(e, "statistics_enabled").toLower();
        s.usageStatisticsDays = duration("statistics_days");
        s.usageUserIDEnabled = yAnyCase(text(e, "userid_enabled"));
        s.usageUserIDDays = duration("userid_days");
        s.usagePurgeInterval = duration("purge_interval");
        const qint16 batch = num16(e, "purge_batch_size");
        // A size outside the limits goes back to 2000 and not to the nearest limit, so both 500
        // and 20000 give 2000.
        s.usagePurgeBatchSize = (batch >= 1000 && batch <= 10000) ? batch : 2000;
        s.usagePurgeExport = yAnyCase(text(e, "purge_export"));
        // The assignment above has overwritten the default with an empty text when the attribute
        // is missing. This restores "log" for a server that does collect statistics.
        if (s.usageStatisticsEnabled.isEmpty() && s.usageStatisticsInterval > 0)
            s.usageStatisticsEnabled = QStringLiteral("log");
    });
}

void TamselServer_GetSettings(const QString& path)
{
    ServerSettings& s = serverSettings;
    // A fresh object supplies the defaults, so their texts are written only in the struct. The
    // lambda may hold it by reference because readSection runs the lambda before it returns.
    const ServerSettings defaults;
    s.tamselServerEnabled = defaults.tamselServerEnabled;
    s.tamselServerName = defaults.tamselServerName;
    s.tamselServerIP = defaults.tamselServerIP;
    s.tamselServerPort = defaults.tamselServerPort;
    s.tamselSSLEnabled = false;
    s.tamselEmailAlerts = false;
    s.tamselLogging = 0;
    s.tamselSessionExpiration = 0;
    s.smtpProperties = defaultSmtpProperties();
    s.otherSmtpProperties.clear();
    s.alertRecipients.clear();
    s.tamselActivity1 = defaults.tamselActivity1;
    s.tamselActivity2 = defaults.tamselActivity2;
    s.tamselActivity3 = defaults.tamselActivity3;
    readSection("TamselServer_GetSettings", "tamselserver", path, [&s, &defaults](const Element& e) {
        // Only an empty attribute takes whenEmpty. With "Y" as that value, enabled="" is true but
        // enabled="X" is false.
        auto flag = [&e](const char* name, const char* whenEmpty) {
            QString v = text(e, name).trimmed();
            if (v.isEmpty())
                v = QString::fromLatin1(whenEmpty);
            return yAnyCase(v);
        };
        auto orDefault = [](const QString& v, const QString& fallback) { return v.isEmpty() ? fallback : v; };
        s.tamselServerEnabled = flag("enabled", "Y");
        // The element's own text: its children carry texts of their own.
        s.tamselServerName = orDefault(e.ownText().trimmed(), defaults.tamselServerName);
        s.tamselServerIP = orDefault(text(e, "ip").trimmed(), defaults.tamselServerIP);
        s.tamselServerPort = orDefault(text(e, "port").trimmed(), defaults.tamselServerPort);
        s.tamselSSLEnabled = flag("ssl_enabled", "N");
        s.tamselEmailAlerts = flag("email_alerts", "N");
        const qint16 logging = num16(e, "logging");
        s.tamselLogging = (logging == 1 || logging == 2) ? logging : 0;
        const qint32 expiration = num32(e, "session_expiration");
        // 0 is kept, as is 60 up to a day of 86400 seconds; 30 or 90000 becomes 0.
        s.tamselSessionExpiration = (expiration != 0 && (expiration < 60 || expiration > 86400)) ? 0 : expiration;

        for (const Element& child : e.childElements()) {
            const QString tag = child.tagName();
            if (tag == QLatin1String("smtpproperty")) {
                const QString constant = child.attribute(QStringLiteral("constant"));
                bool known = false;
                for (const SmtpProperty& p : std::as_const(s.smtpProperties))
                    known = known || p.constant == constant;
                if (!known) {
                    // A newer server's property: kept as it stands, so a save does not drop it.
                    s.otherSmtpProperties.append({constant, child.attribute(QStringLiteral("value"))});
                    continue;
                }
                for (qsizetype i = 0; i < s.smtpProperties.size(); ++i) {
                    if (s.smtpProperties.at(i).constant != constant)
                        continue;
                    QString value = child.attribute(QStringLiteral("value"));
                    // Only the password is kept scrambled in the file. If it is refused, the
                    // property remains in the list with an empty value.
                    if (constant == QLatin1String("smtp_password"))
                        value = unscrambleStored(value.trimmed(), 1, "TamselServer_GetSettings",
                                                 QStringLiteral("The SMTP password"));
                    // The property moves to the end, so properties given by the file come last in
                    // file order, behind those it does not name. A repeated name overwrites the
                    // earlier value.
                    s.smtpProperties.removeAt(i);
                    s.smtpProperties.append({constant, value});
                    // The loop must stop here: the entry just appended has the same name and would
                    // be met again.
                    break;
                }
            } else if (tag == QLatin1String("recipient_alert")) {
                const QString address = child.text();
                // Addresses that differ only in case count as one; the first spelling stays.
                if (!address.isEmpty() && !s.alertRecipients.contains(address, Qt::CaseInsensitive))
                    s.alertRecipients.append(address);
            } else if (tag == QLatin1String("activity1")) {
                // An element that is present but empty clears the name; the default holds only
                // when the element is absent.
                s.tamselActivity1 = child.text().trimmed();
            } else if (tag == QLatin1String("activity2")) {
                s.tamselActivity2 = child.text().trimmed();
            } else if (tag == QLatin1String("activity3")) {
                s.tamselActivity3 = child.text().trimmed();
            }
        }
    });
}

QString Settings_ReadAll(const QString& path)
{
    // Must come first, because an old fault would block noteFault and be returned for this file.
    readFault().clear();
    Firewall_GetSettings(path);
    Logging_GetSettings(path);
    Statistics_GetSettings(path);
    Sessions_GetSettings(path);
    Authentication_GetSettings(path);
    ServerNAT_GetSettings(path);
    JRE_GetSettings(path);
    Blowfish_GetSettings(path);
    Administration_GetSettings(path);
    UsageTracking_GetSettings(path);
    TamselServer_GetSettings(path);
    // A fault stops only its own section, so the remaining readers have run by now and
    // serverSettings may be a mix of file values and defaults.
    return readFault();
}

} // namespace qv::admin
