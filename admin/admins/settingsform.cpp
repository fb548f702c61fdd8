/*
 * Carries the server settings into the text and flags of a dialog, checks what the administrator
 * entered, and carries it back. Settings_Setup fills the form and switches boxes on or off by the
 * server's build; Settings_Validate refuses bad input with a box and the name of the field to
 * focus; Settings_ApplyForm converts the texts into ServerSettings and makes no checks of its own
 * beyond keeping some numbers within their type, so it belongs after a successful validation.
 * NATMaint_Validate does the same checking for a single NAT entry.
 */
#include "admin/admins/settingsform.h"

#include "admin/admins/serversettings.h"
#include "admin/core/addresses.h"
#include "platform/ui/prompt.h"

#include <QRegularExpression>

namespace qv::admin {

namespace {

// A box's text read as the settings reader reads numbers: the leading numeric part, blanks
// skipped, no number 0.
double boxNumber(const QString& text)
{
    // " 12.5KB" gives 12.5, "1e3" gives 1 because exponents are not read, and "abc" gives 0. A
    // caller cannot tell a typed 0 from a text without a number.
    static const QRegularExpression leading(QStringLiteral("^\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch m = leading.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

// The result is false in each case, so a check can show its message, name the box and leave the
// validation in one return statement. focus may be null.
bool refuse(const QString& text, const char* title, const char* box, QString* focus)
{
    ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Exclamation, QString::fromLatin1(title));
    if (focus)
        *focus = QString::fromLatin1(box);
    return false;
}

// Both limits belong to the range. Values are compared as doubles, so 16.5 passes and loses its
// fraction only in Settings_ApplyForm.
bool inRange(double v, double low, double high)
{
    return v >= low && v <= high;
}

} // namespace

// A setting that the build does not offer gets a fixed value here, not the stored one.
// Settings_ApplyForm writes the form back as it stands, so that fixed value then replaces the
// stored one.
SettingsForm Settings_Setup(const ServerSettings& s, const QString& serverName, int build, bool editable)
{
    SettingsForm f;
    f.editable = editable;
    f.caption = QStringLiteral("Quorvantis Settings for ") + serverName;
    // The reader already limits the mode, but s may have been filled elsewhere; the form needs a
    // choice from 0 to 3.
    f.logMode = qBound(0, int(s.logMode), 3);
    f.logSize = QString::number(s.logMaxSize);
    f.rangeVisible = build >= 140;
    if (f.rangeVisible) {
        f.lowRange = s.logLowRange;
        f.highRange = s.logHighRange;
    }
    f.stdOutErrEnabled = build >= 143 && editable;
    // Builds before 143 show this as on, whatever is stored.
    f.stdOutErr = build < 143 ? true : s.logStdOutErr;
    f.purgeVisible = build >= 149;
    f.purgeDays = f.purgeVisible ? QString::number(s.logPurgeDays) : QStringLiteral("0");

    f.statsInterval = QString::number(s.usageStatisticsInterval);
    f.statsSize = QString::number(s.usageStatisticsMaxLogSize);
    f.statsCountsOnly = s.usageStatisticsCountsOnly;
    f.countsOnlyVisible = build > 140;
    // The limit of 142 matches the check for builds below 143 in Settings_Validate; the two must
    // change together.
    f.statsEnabled = editable && build <= 142;
    f.statsFrameVisible = build <= 142;

    f.usePortRange = s.firewallUsePortRange;
    f.portLow = QString::number(s.firewallLowPort);
    f.portHigh = QString::number(s.firewallHighPort);

    f.encryptLevels = {QStringLiteral("None"), QStringLiteral("Level 1")};
    if (build >= 137)
        f.encryptLevels << QStringLiteral("Blowfish");
    // The list depends on the build, so a stored level may have no item: level 2 on build 136,
    // which has only two items, falls back to 0.
    f.encryptLevel = s.sessionsEncryptLevel >= 0 && s.sessionsEncryptLevel < f.encryptLevels.size() ? s.sessionsEncryptLevel : 0;

    f.deviceIdEnabled = build >= 128 && editable;
    f.deviceId = build >= 128 && s.deviceAuthentication != 0;
    f.authTimeout = QString::number(s.authenticationTimeout);
    f.authTimeoutEnabled = editable && build > 145;
    f.onePerIP = s.sessionsOnePerIP;
    f.orphanEnabled = build >= 133 && editable;
    f.orphan = build >= 133 && s.sessionsOrphanDetect;
    if (build < 130) {
        f.natSupport = f.natPublicIP = false;
        f.natEnabled = false;
        f.onePerIPEnabled = editable;
    } else {
        f.natSupport = s.natServerSupport;
        f.natPublicIP = s.natUsePublicIP;
        f.natEnabled = editable;
        // NAT support and one session per IP exclude each other: with NAT on, the box is cleared
        // and locked, even if the file has both set.
        if (f.natSupport)
            f.onePerIP = false;
        f.onePerIPEnabled = editable && !f.natSupport;
    }
    f.jreEncoding = s.jreEncoding;
    if (build > 140) {
        for (int n = 2; n <= 10; ++n)
            f.maxSessionsItems << QString::number(n);
        // The index is the number less 2, so a maximum of 5 selects item 3, which reads "5".
        // Settings_ApplyForm adds the 2 again; the item list must keep starting at 2.
        f.maxSessionsIndex = qBound(0, s.sessionsMaximum - 2, 8);
        f.maxSessionsEnabled = editable;
    } else {
        f.maxSessionsItems = {QStringLiteral("2")};
        f.maxSessionsIndex = 0;
        f.maxSessionsEnabled = false;
    }
    f.bfInterval = QString::number(s.keyRotationInterval);
    f.allowUnencrypted = s.allowUnencrypted;
    f.keys = s.encryptKeys;
    return f;
}

// Checks run from the top and stop at the first refusal. The form is not const, because addresses
// are rewritten in their cleaned form and the last question may change the encryption level.
bool Settings_Validate(SettingsForm& f, bool logSizeChanged, int build, QString* focus)
{
    // An unchanged size is not checked, so a value from the file outside the limits does not block
    // saving other settings.
    if (logSizeChanged && !inRange(boxNumber(f.logSize), 16, 10240))
        return refuse(QStringLiteral("You must enter a valid log file size in the range of 16 to 10240 KB."),
                      "Invalid Log File Size", "tLogSize", focus);
    // One filled box is enough to have both checked; only two blank boxes mean no range.
    if (build > 139 && (!f.lowRange.trimmed().isEmpty() || !f.highRange.trimmed().isEmpty())) {
        double low = 0;
        double high = 0;
        // No box is shown from here when the address fails; only the field to focus is named.
        if (!ValidateIP(f.lowRange, low, false)) {
            if (focus)
                *focus = QStringLiteral("tLowRange");
            return false;
        }
        f.lowRange = CleanIP(f.lowRange, false);
        if (!ValidateIP(f.highRange, high, false)) {
            if (focus)
                *focus = QStringLiteral("tHighRange");
            return false;
        }
        f.highRange = CleanIP(f.highRange, false);
        // Compares the numbers that ValidateIP delivered, not the texts. Equal addresses pass, as
        // a range of one address.
        if (low > high)
            return refuse(QStringLiteral("Low IP address must be less than High IP Address."), "Invalid IP Range",
                          "tLowRange", focus);
    }
    if (build < 143) {
        if (!inRange(boxNumber(f.statsInterval), 0, 120))
            return refuse(QStringLiteral("You must enter a valid statistics interval in the range of 0 to 120 minutes."),
                          "Invalid Statistics Interval", "tStatsInterval", focus);
        if (logSizeChanged && !inRange(boxNumber(f.statsSize), 16, 10240))
            return refuse(QStringLiteral("You must enter a valid statistics file size in the range of 16 to 10240 KB."),
                          "Invalid Statistics File Size", "tStatsSize", focus);
    }
    if (f.usePortRange) {
        const double low = boxNumber(f.portLow);
        const double high = boxNumber(f.portHigh);
        if (!inRange(low, 1, 65535))
            return refuse(QStringLiteral("You must enter a valid Low Port in the range of 1 to 65535."),
                          "Invalid Low Port", "tHostPortLow", focus);
        if (!inRange(high, 1, 65535))
            return refuse(QStringLiteral("You must enter a valid High Port in the range of 1 to 65535."),
                          "Invalid High Port", "tHostPortHigh", focus);
        if (low > high)
            return refuse(QStringLiteral("The High Port value must be greater than the Low Port value."),
                          "Invalid Port Values", "tHostPortHigh", focus);
    }
    // A disabled box keeps what the file held, which the administrator cannot change.
    if (f.authTimeoutEnabled) {
        const double t = boxNumber(f.authTimeout);
        // 0 lies outside the range but is allowed on its own, so it is tested separately.
        if (t != 0 && !inRange(t, 60, 2073600))
            return refuse(QStringLiteral("You must enter a valid number of inactive seconds as 0 or in the range of 60 "
                                         "to 2073600."),
                          "Invalid Pre-Telnet Timeout", "tAuthenticationTimeout", focus);
    }
    // Goes by the item's text because the list depends on the build. value() gives an empty text
    // for an index outside the list, so a bad index skips these checks.
    if (f.encryptLevels.value(f.encryptLevel) == QLatin1String("Blowfish")) {
        const double interval = boxNumber(f.bfInterval);
        if (interval != 0 && !inRange(interval, 5, 1440))
            return refuse(QStringLiteral("You must enter a valid key rotation interval of 0 or in the range of 5 to "
                                         "1440 minutes."),
                          "Invalid Key Rotation Interval", "tBFInterval", focus);
        // Key 1 is required with Blowfish; the other three may stay empty, but a key that is given
        // needs 8 characters after trimming.
        if (f.keys[0].trimmed().isEmpty())
            return refuse(QStringLiteral("You must enter a value for Key 1."), "Invalid Key Value", "tBFKey0", focus);
        for (int k = 0; k < 4; ++k) {
            const QString key = f.keys[k].trimmed();
            if (!key.isEmpty() && key.size() < 8) {
                const QByteArray box = "tBFKey" + QByteArray::number(k);
                return refuse(QStringLiteral("Key %1 must be at least 8 characters.").arg(k + 1), "Invalid Key Length",
                              box.constData(), focus);
            }
        }
    }
    // Asked last, so that the question appears only for a form that has passed the checks. Either
    // answer accepts the form; Yes sets the level to None.
    if (f.logMode >= 2 && f.encryptLevels.value(f.encryptLevel) == QLatin1String("Level 1")) {
        const ui::Answer a = ui::MsgBox(
            QStringLiteral("Quorvantis Handler and Socket logs will not be readable with Quorvantis Level 1 Encryption "
                           "enabled.\r\n\r\nWould you like to turn off Quorvantis Encryption so that these logs can be "
                           "read?"),
            ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Log Files Will Be Encrypted"));
        if (a == ui::Answer::Yes)
            f.encryptLevel = 0;
    }
    return true;
}

void Settings_ApplyForm(const SettingsForm& f, ServerSettings& s, bool keysChanged)
{
    s.logMode = qint16(f.logMode);
    // Limited before the cast, since converting a double beyond the range of qint16 is undefined
    // in C++. An unchanged size has not been checked, so 40000 can arrive here and is stored as
    // 32767.
    s.logMaxSize = qint16(qBound(-32768.0, boxNumber(f.logSize), 32767.0));
    s.logLowRange = f.lowRange.trimmed();
    s.logHighRange = f.highRange.trimmed();
    s.logStdOutErr = f.stdOutErr;
    s.logPurgeDays = qint16(boxNumber(f.purgeDays));
    s.usageStatisticsInterval = qint16(qBound(-32768.0, boxNumber(f.statsInterval), 32767.0));
    s.usageStatisticsMaxLogSize = qint16(qBound(-32768.0, boxNumber(f.statsSize), 32767.0));
    s.usageStatisticsCountsOnly = f.statsCountsOnly;
    s.deviceAuthentication = f.deviceId ? 1 : 0;
    s.authenticationTimeout = qint32(qBound(-2147483648.0, boxNumber(f.authTimeout), 2147483647.0));
    s.sessionsOnePerIP = f.onePerIP;
    s.sessionsOrphanDetect = f.orphan;
    s.sessionsEncryptLevel = qint16(f.encryptLevel);
    s.sessionsMaximum = qint16(f.maxSessionsIndex + 2);
    s.firewallUsePortRange = f.usePortRange;
    // Ports are stored as 0 when the range is off, the same rule as in Firewall_GetSettings. When
    // it is on, validation has held them to 1 to 65535.
    s.firewallLowPort = f.usePortRange ? qint32(boxNumber(f.portLow)) : 0;
    s.firewallHighPort = f.usePortRange ? qint32(boxNumber(f.portHigh)) : 0;
    s.natServerSupport = f.natSupport;
    s.natUsePublicIP = f.natPublicIP;
    s.jreEncoding = f.jreEncoding;
    // Without a change the interval, the flag and the keys in s stay as they were, whatever the
    // form holds.
    if (keysChanged) {
        s.keyRotationInterval = qint16(qBound(-32768.0, boxNumber(f.bfInterval), 32767.0));
        s.allowUnencrypted = f.allowUnencrypted;
        // Trimmed like in the length check, so the stored key is the text that was measured.
        for (int k = 0; k < 4; ++k)
            s.encryptKeys[k] = f.keys[k].trimmed();
    }
}

bool NATMaint_Validate(QString& publicAddress, QString& privateAddress, const colNATs& entries, QString* focus)
{
    // Both addresses take the same path: not blank, valid, then rewritten in cleaned form in the
    // caller's string. The number from ValidateIP is not used.
    const auto check = [focus](QString& box, const char* what, const char* title, const char* name) {
        if (box.trimmed().isEmpty())
            return refuse(QStringLiteral("You must enter a %1 NAT Address.").arg(QLatin1String(what)), title, name, focus);
        double value = 0;
        if (!ValidateIP(box, value, false))
            return refuse(QStringLiteral("You must enter a valid %1 NAT Address.").arg(QLatin1String(what)), title, name,
                          focus);
        box = CleanIP(box, false);
        return true;
    };
    if (!check(publicAddress, "Public", "Invalid Public NAT Address", "txtPublicAddress"))
        return false;
    if (!check(privateAddress, "Private", "Invalid Private NAT Address", "txtPrivateAddress"))
        return false;
    // Has to follow the checks, because the key is built from the cleaned address. An entry being
    // edited must not be in entries any more, or its own unchanged public address counts as a
    // duplicate.
    if (entries.Exists(QStringLiteral("NAT-") + publicAddress))
        return refuse(QStringLiteral("Duplicate NAT Entry. You may only have one entry per Public IP Address."),
                      "Duplicate NAT Entry", "txtPublicAddress", focus);
    return true;
}

} // namespace qv::admin
