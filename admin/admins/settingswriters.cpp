/*
 * Writes the settings held in memory into the local copy of the settings file, one section per
 * function. Each writer hands writeSection a lambda that fills a fresh element; writeSection loads
 * the file, drops the old section, appends the new one and saves. Since every writer loads and
 * saves for itself, a series of them builds up its result through the file on disk and not through
 * a shared document. The values come from the global serverSettings, while currentServer supplies
 * the build that gates some attributes and the passwords of the authenticate section.
 */
#include "admin/admins/settingswriters.h"

#include "admin/admins/serversettings.h"
#include "admin/admins/settingsio_p.h"
#include "admin/core/auditlog.h"
#include "admin/core/fieldscrambler.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "platform/xml/appendtext.h"

namespace qv::admin {

namespace {

using namespace settingsio;
using xml::Element;

// Gives 0 when no server is selected, so attributes that need a minimum build are then left out.
int currentBuild()
{
    return currentServer ? int(currentServer->serverBuild) : 0;
}

void setNumber(Element& e, const char* name, qint64 value)
{
    e.setAttribute(QString::fromLatin1(name), QString::number(value));
}

void setText(Element& e, const char* name, const QString& value)
{
    e.setAttribute(QString::fromLatin1(name), value);
}

void setFlag(Element& e, const char* name, bool value)
{
    e.setAttribute(QString::fromLatin1(name), yn(value));
}

// Takes parent by value because an Element is a handle: appending through the copy changes the
// same node in the document. The child must be created by the document it is added to, hence the
// doc argument.
Element appendTextChild(xml::Document& doc, Element parent, const char* tag, const QString& text)
{
    Element child = parent.appendChild(doc.createElement(QString::fromLatin1(tag)));
    xml::AppendText(child, text);
    return child;
}

// Replaces one section of the local copy with what write puts into a fresh element.
template <typename Write>
void writeSection(const char* routine, const char* section, const QString& path, Write write)
{
    xml::Document doc;
    const QString file = loadLocalCopy(path, doc);
    // loadLocalCopy has already logged a parse error, so there is nothing more to report, and
    // saving now would replace a file that was never read.
    if (file.isEmpty())
        return;
    Element root = doc.documentElement();
    if (!isSettingsRoot(root)) {
        // A second root cannot be added and the foreign one is not ours to replace.
        WriteAuditLog(QString::fromLatin1(routine) + QStringLiteral(": the root element of ") + file
                      + QStringLiteral(" is not kvradmin; the file was left unchanged."));
        return;
    }
    // Every earlier copy goes: a reader takes the first one it finds.
    for (const Element& old : root.childElements(QString::fromLatin1(section)))
        root.removeChild(old);
    Element e = doc.createElement(QString::fromLatin1(section));
    try {
        // The old section is already gone from the document here, but only in memory. A RunError
        // thrown by the lambda returns before doc.save, so the file on disk keeps its previous
        // section.
        write(doc, e);
    } catch (const RunError& error) {
        showRunError(error, routine);
        return;
    }
    // The file keeps its own layout: sections not written here stay byte for byte.
    root.appendChild(e);
    if (!doc.save(file))
        showRunError({75, QStringLiteral("Path/File access error")}, routine);
}

} // namespace

// The limit itself is excluded: build 148 gives false, 149 gives true. An unselected server,
// counted as build 0, would give false too.
bool Settings_ReloadDue(int serverBuild)
{
    return serverBuild > 148;
}

void Firewall_SaveSettings(const QString& path)
{
    const ServerSettings& s = serverSettings;
    writeSection("Firewall_SaveSettings", "firewall", path, [&s](xml::Document& doc, Element& e) {
        // The ports are written even when the range is switched off, so the numbers survive until
        // it is switched on again.
        setFlag(e, "useportrange", s.firewallUsePortRange);
        setNumber(e, "lowport", s.firewallLowPort);
        setNumber(e, "highport", s.firewallHighPort);
        // The list is written whole into a fresh element, so an entry deleted from natEntries
        // disappears from the file without any separate removal step.
        for (const auto& nat : s.natEntries) {
            Element child = e.appendChild(doc.createElement(QStringLiteral("nat")));
            setText(child, "outside", nat->outside);
            setText(child, "inside", nat->inside);
        }
    });
}

void Logging_SaveSettings(const QString& path)
{
    const ServerSettings& s = serverSettings;
    const int build = currentBuild();
    writeSection("Logging_SaveSettings", "logging", path, [&s, build](xml::Document&, Element& e) {
        setNumber(e, "mode", s.logMode);
        setNumber(e, "maxsize", s.logMaxSize);
        // Build 139 gets neither range attribute and build 140 gets both. As the section is
        // rebuilt from nothing, range values an older server's file may have held are dropped, not
        // kept.
        if (build > 139) {
            setText(e, "lowrange", s.logLowRange.trimmed());
            setText(e, "highrange", s.logHighRange.trimmed());
        }
        setFlag(e, "reconnectalerts", s.logReconnectAlerts);
        setFlag(e, "logstdouterr", s.logStdOutErr);
        setNumber(e, "purgedays", s.logPurgeDays);
    });
}

void Statistics_SaveSettings(const QString& path)
{
    const ServerSettings& s = serverSettings;
    writeSection("Statistics_SaveSettings", "statistics", path, [&s](xml::Document&, Element& e) {
        setNumber(e, "interval", s.usageStatisticsInterval);
        setNumber(e, "maxsize", s.usageStatisticsMaxLogSize);
        setFlag(e, "counts_only", s.usageStatisticsCountsOnly);
    });
}

void Sessions_SaveSettings(const QString& path)
{
    const ServerSettings& s = serverSettings;
    const int build = currentBuild();
    writeSection("Sessions_SaveSettings", "sessions", path, [&s, build](xml::Document&, Element& e) {
        setFlag(e, "oneperip", s.sessionsOnePerIP);
        setNumber(e, "encryptlevel", s.sessionsEncryptLevel);
        // Written from build 133 on; for build 132 or below the attribute is absent, which is not
        // the same as "N".
        if (build > 132)
            setFlag(e, "orphandetect", s.sessionsOrphanDetect);
        setNumber(e, "maximum", s.sessionsMaximum);
    });
}

void Authentication_SaveSettings(const QString& path)
{
    const ServerSettings& s = serverSettings;
    // Stands in when no server is selected, so the section is still written, with the passwords of
    // a default clsServer. It is declared outside the lambda because the reference below may bind
    // to it and has to stay valid while writeSection runs.
    const clsServer held;
    const clsServer& server = currentServer ? *currentServer : held;
    writeSection("Authentication_SaveSettings", "authenticate", path, [&s, &server](xml::Document&, Element& e) {
        setText(e, "admin_password", server.serverPassword);
        setText(e, "dmo_password", server.serverConnListPassword);
        setText(e, "sdmo_password", server.serverSubnetListPassword);
        setNumber(e, "device_authentication", s.deviceAuthentication);
        setNumber(e, "authentication_timeout", s.authenticationTimeout);
    });
}

void ServerNAT_SaveSettings(const QString& path)
{
    const ServerSettings& s = serverSettings;
    writeSection("ServerNAT_SaveSettings", "devicenat", path, [&s](xml::Document&, Element& e) {
        setFlag(e, "server_support", s.natServerSupport);
        setFlag(e, "use_public_ip", s.natUsePublicIP);
    });
}

void JRE_SaveSettings(const QString& path)
{
    const ServerSettings& s = serverSettings;
    writeSection("JRE_SaveSettings", "jre", path, [&s](xml::Document&, Element& e) {
        setText(e, "encoding", s.jreEncoding);
    });
}

void Blowfish_SaveSettings(const QString& path)
{
    const ServerSettings& s = serverSettings;
    writeSection("Blowfish_SaveSettings", "encrypt_keys", path, [&s](xml::Document& doc, Element& e) {
        setNumber(e, "rotation_interval", s.keyRotationInterval);
        setFlag(e, "allow_unencrypted", s.allowUnencrypted);
        // Keys and the SMTP password are scrambled as held, blanks included: the dialogs trim what
        // is typed, and a value read from the file with a blank at either end is what the server uses.
        for (int i = 0; i < 4; ++i) {
            const QString& key = s.encryptKeys[i];
            appendTextChild(doc, e, "encrypt_key", key.isEmpty() ? QStringLiteral(" ") : XOR_Encrypt(key, i));
        }
    });
}

void Administration_SaveSettings(const QString& path)
{
    const ServerSettings& s = serverSettings;
    writeSection("Administration_SaveSettings", "administration", path, [&s](xml::Document&, Element& e) {
        setNumber(e, "expire_days", s.adminExpireDays);
        setNumber(e, "max_attempts", s.adminMaxAttempts);
        setNumber(e, "pw_minlength", s.adminPWMinLength);
        setNumber(e, "pw_maxlength", s.adminPWMaxLength);
        setFlag(e, "pw_digits", s.adminPWDigits);
        // Normalised on the way out only: " Lock " is written as "lock", while serverSettings
        // keeps the text as it was.
        setText(e, "fail_action", s.adminFailAction.trimmed().toLower());
        // Present only when the setting is on. Switching it off removes the attribute, because the
        // fresh element carries nothing over from the old section.
        if (s.advancedDeviceGroups)
            setText(e, "advanced_device_groups", QStringLiteral("Y"));
    });
}

void UsageTracking_SaveSettings(const QString& path)
{
    const ServerSettings& s = serverSettings;
    writeSection("UsageTracking_SaveSettings", "usage_tracking", path, [&s](xml::Document&, Element& e) {
        setFlag(e, "usage_enabled", s.usageTrackingEnabled);
        setFlag(e, "usage_logging", s.usageTrackingLogging);
        setFlag(e, "session_enabled", s.usageSessionEnabled);
        // The day counts, the purge interval and statistics_enabled are held as text and written
        // exactly as held, without a number check or the Y/N conversion the neighbouring flags
        // get.
        setText(e, "session_days", s.usageSessionDays);
        setFlag(e, "activity_enabled", s.usageActivityEnabled);
        setText(e, "activity_days", s.usageActivityDays);
        setText(e, "statistics_enabled", s.usageStatisticsEnabled);
        setText(e, "statistics_days", s.usageStatisticsDays);
        setFlag(e, "userid_enabled", s.usageUserIDEnabled);
        setText(e, "userid_days", s.usageUserIDDays);
        setText(e, "purge_interval", s.usagePurgeInterval);
        setNumber(e, "purge_batch_size", s.usagePurgeBatchSize);
        setFlag(e, "purge_export", s.usagePurgeExport);
    });
}

void TamselServer_SaveSettings(const QString& path)
{
    const ServerSettings& s = serverSettings;
    writeSection("TamselServer_SaveSettings", "tamselserver", path, [&s](xml::Document& doc, Element& e) {
        setFlag(e, "enabled", s.tamselServerEnabled);
        // The server name is the element's own text, not an attribute, and is added before any
        // child element so that it comes first in the content.
        xml::AppendText(e, s.tamselServerName);
        setText(e, "ip", s.tamselServerIP);
        setText(e, "port", s.tamselServerPort);
        setFlag(e, "ssl_enabled", s.tamselSSLEnabled);
        setFlag(e, "email_alerts", s.tamselEmailAlerts);
        setNumber(e, "logging", s.tamselLogging);
        setNumber(e, "session_expiration", s.tamselSessionExpiration);
        for (const SmtpProperty& p : s.smtpProperties) {
            Element child = e.appendChild(doc.createElement(QStringLiteral("smtpproperty")));
            setText(child, "constant", p.constant);
            // Only the value whose constant is exactly "smtp_password", in lower case, is
            // scrambled; the rest go out as held. The second argument must match the one used when
            // the value is read back.
            setText(child, "value", p.constant == QLatin1String("smtp_password") ? XOR_Encrypt(p.value, 1)
                                                                                 : p.value);
        }
        // These share the tag smtpproperty with the list above and follow it, so in the file the
        // two lists differ only by their constants. Nothing in this list is scrambled.
        for (const SmtpProperty& p : s.otherSmtpProperties) {
            Element child = e.appendChild(doc.createElement(QStringLiteral("smtpproperty")));
            setText(child, "constant", p.constant);
            setText(child, "value", p.value);
        }
        for (const QString& recipient : s.alertRecipients)
            appendTextChild(doc, e, "recipient_alert", recipient);
        // All three elements are created even when their texts are empty, unlike recipients, which
        // get one element per list entry and none for an empty list.
        appendTextChild(doc, e, "activity1", s.tamselActivity1);
        appendTextChild(doc, e, "activity2", s.tamselActivity2);
        appendTextChild(doc, e, "activity3", s.tamselActivity3);
    });
}

// Each call reloads what the one before it saved, so path must name the same file throughout.
// Because every writer appends at the end, the rewritten sections finish in call order, from
// logging to jre. With keysChanged false, an existing encrypt_keys section is not touched and ends
// up ahead of them.
void Settings_WriteSections(bool keysChanged, const QString& path)
{
    Logging_SaveSettings(path);
    Statistics_SaveSettings(path);
    Authentication_SaveSettings(path);
    Sessions_SaveSettings(path);
    Firewall_SaveSettings(path);
    ServerNAT_SaveSettings(path);
    JRE_SaveSettings(path);
    if (keysChanged)
        Blowfish_SaveSettings(path);
}

} // namespace qv::admin
