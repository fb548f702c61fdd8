/*
 * Turns the administration part of the server settings into display rows, and checks and stores an
 * edited number. A row's key ties the steps together: it finds the prompt and limits in a fixed
 * table, selects the stored value, and selects the field to write. Checking an answer changes
 * nothing; the caller stores the checked value in a separate step. The minimum and maximum
 * password lengths are also checked against each other, so that check needs the current settings
 * as well as the table.
 */
#include "admin/admins/adminsettings.h"

#include "admin/admins/serversettings.h"

#include <cmath>

namespace qv::admin {

namespace {

#define CRLF "\r\n"

// Both limits are inclusive. A minimum of 0 admits the "no expiration" and "no maximum" choices,
// while the two password lengths start at 1.
const AdminNumberSetting kNumbers[] = {
    {"adminExpireDays",
     "Enter the new password expiration interval." CRLF "(0 = No Expiration, 366 days maximum)" CRLF CRLF
     "Specifies the number of days for which passwords are valid. This provides password security by requiring "
     "users to change their passwords after a specified number of days. If the password is not changed within the "
     "specified number of days, the user cannot sign-on until the password is changed.",
     "Password Expiration Interval", "Invalid Password Expiration Interval." CRLF "Valid values are 0 or 1 to 366.", 0,
     366},
    {"adminMaxAttempts",
     "Enter the new maximum log on attempts allowed." CRLF "(0 = No Maximum, 1 to 25 attempts maximum)" CRLF CRLF
     "Incorrect logon attempts occur when a correct user ID is entered with an incorrect password." CRLF CRLF
     "If this maximum is reached, the 'Action to take for Failed Log On' is performed. If a user ID is disabled, it "
     "must be enabled again before the user can log on.",
     "Maximum Log On Attempts Allowed", "Invalid Maximum Log On Attempts Allowed." CRLF "Valid values are 0 or 1 to 25.",
     0, 25},
    {"adminPWMinLength",
     "Enter the new minimum password length." CRLF "(1 to 50 maximum characters)" CRLF CRLF
     "Specifies the minimum number of characters in a password.",
     "Minimum Password Length", "Invalid Minimum Password Length." CRLF "Valid values are 1 to 50.", 1, 50},
    {"adminPWMaxLength",
     "Enter the new maximum password length." CRLF "(1 to 50 maximum characters)" CRLF CRLF
     "Specifies the maximum number of characters in a password.",
     "Maximum Password Length", "Invalid Maximum Password Length." CRLF "Valid values are 1 to 50.", 1, 50},
};

#undef CRLF

} // namespace

QList<AdminSettingRow> UserAdmin_Settings_Rows(const ServerSettings& s)
{
    // Any fail action other than exactly "disable", an empty one included, is shown as "Take No
    // Action". The fail action and digit rows have no entry in kNumbers, so looking up their keys
    // gives nullptr.
    return {
        {QStringLiteral("adminMaxAttempts"), QStringLiteral("Maximum Log On Attempts Allowed"),
         QString::number(s.adminMaxAttempts)},
        {QStringLiteral("adminFailAction"), QStringLiteral("Action to take for Failed Log On"),
         s.adminFailAction == QLatin1String("disable") ? QStringLiteral("Disable User Profile")
                                                       : QStringLiteral("Take No Action")},
        {QStringLiteral("adminExpireDays"), QStringLiteral("Password Expiration Interval"),
         QString::number(s.adminExpireDays)},
        {QStringLiteral("adminPWMinLength"), QStringLiteral("Minimum Password Length"), QString::number(s.adminPWMinLength)},
        {QStringLiteral("adminPWMaxLength"), QStringLiteral("Maximum Password Length"), QString::number(s.adminPWMaxLength)},
        {QStringLiteral("adminPWDigits"), QStringLiteral("Require Digit in Password"),
         s.adminPWDigits ? QStringLiteral("Enabled") : QStringLiteral("Disabled")},
    };
}

// The result points into the static table, so it stays valid and the caller must not free it. The
// comparison is case-sensitive.
const AdminNumberSetting* UserAdmin_NumberSetting(const QString& key)
{
    for (const AdminNumberSetting& n : kNumbers)
        if (key == QLatin1String(n.key))
            return &n;
    return nullptr;
}

int UserAdmin_NumberValue(const ServerSettings& s, const QString& key)
{
    if (key == QLatin1String("adminExpireDays"))
        return s.adminExpireDays;
    if (key == QLatin1String("adminMaxAttempts"))
        return s.adminMaxAttempts;
    if (key == QLatin1String("adminPWMinLength"))
        return s.adminPWMinLength;
    if (key == QLatin1String("adminPWMaxLength"))
        return s.adminPWMaxLength;
    // An unknown key also reads as 0, which for two of the settings is a real value; use
    // UserAdmin_NumberSetting to tell them apart.
    return 0;
}

// Does no range check of its own. The narrowing to qint16 keeps the value because checked numbers
// are at most 366. An unknown key changes nothing.
void UserAdmin_SetNumber(ServerSettings& s, const QString& key, int value)
{
    if (key == QLatin1String("adminExpireDays"))
        s.adminExpireDays = qint16(value);
    else if (key == QLatin1String("adminMaxAttempts"))
        s.adminMaxAttempts = qint16(value);
    else if (key == QLatin1String("adminPWMinLength"))
        s.adminPWMinLength = qint16(value);
    else if (key == QLatin1String("adminPWMaxLength"))
        s.adminPWMaxLength = qint16(value);
}

AdminNumberCheck UserAdmin_CheckNumber(const ServerSettings& s, const QString& key, const QString& answer)
{
    AdminNumberCheck c;
    const AdminNumberSetting* n = UserAdmin_NumberSetting(key);
    bool ok = false;
    const double v = answer.trimmed().toDouble(&ok);
    // The outcome is still the default NotANumber here. An empty answer, "abc", "inf" or a key
    // without a table entry leaves with it and with no message.
    if (!n || !ok || !std::isfinite(v))
        return c;
    c.outcome = AdminNumberCheck::AskAgain;
    // Reading the answer as a double lets "12.5" be refused with the range message instead of
    // being cut to 12; "12.0" passes.
    if (v != std::floor(v) || v < n->minimum || v > n->maximum) {
        c.message = QString::fromLatin1(n->rangeMessage);
        return c;
    }
    // The range test has already bounded v, so the conversion to int cannot overflow.
    c.value = int(v);
    // With a stored maximum of 12, an answer of 15 is refused here although it lies within 1 to
    // 50. An answer of 12 passes, since the two lengths may be equal. To raise both beyond the old
    // maximum, the maximum must be stored first.
    if (key == QLatin1String("adminPWMinLength") && c.value > s.adminPWMaxLength) {
        c.message = QStringLiteral("Invalid Minimum Password Length.\r\nMinimum password length cannot be greater than "
                                   "the current maximum length of %1.")
                        .arg(s.adminPWMaxLength);
        return c;
    }
    if (key == QLatin1String("adminPWMaxLength") && c.value < s.adminPWMinLength) {
        c.message = QStringLiteral("Invalid Maximum Password Length.\r\nMaximum password length cannot be less than "
                                   "the current minimum length of %1.")
                        .arg(s.adminPWMinLength);
        return c;
    }
    c.outcome = AdminNumberCheck::Accepted;
    return c;
}

} // namespace qv::admin
