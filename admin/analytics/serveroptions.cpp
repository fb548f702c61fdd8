/*
 * Lists the analytics server's settings as rows for the settings view and judges the values typed
 * for them. A row's key is what the view later uses to pick the edit box and to find the row
 * again. The checks store nothing: they return an entry holding either the value to store or a
 * warning with the text for the next try, and the caller writes the value to the settings.
 * TamselServer_SmtpUpdate is the exception, as it changes the settings passed to it.
 */
#include "admin/analytics/serveroptions.h"

#include "admin/core/textroutines.h"

#include <cmath>

namespace qv::admin {

namespace {

QString enabledText(bool on)
{
    return on ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
}

struct SmtpName {
    const char* name;
    const char* label;
};
// Names are matched in exact case. A property that is not in this table still gets a row, but with
// an empty label.
const SmtpName kSmtpNames[] = {
    {"smtp_host", "SMTP Host Address"},     {"smtp_fromaddress", "SMTP From Address"},
    {"smtp_debug", "SMTP Debug Logging"},   {"smtp_auth", "SMTP Authentication"},
    {"smtp_user", "SMTP User Name"},        {"smtp_password", "SMTP Password"},
};

QString smtpShown(const SmtpProperty& p)
{
    // Only the exact text "true" shows as Enabled; any other value, an empty one included, shows
    // as Disabled.
    if (p.constant == QLatin1String("smtp_debug") || p.constant == QLatin1String("smtp_auth"))
        return enabledText(p.value == QLatin1String("true"));
    // One asterisk per character: "abc" shows as "***" and an empty password as an empty cell.
    if (p.constant == QLatin1String("smtp_password"))
        return QString(p.value.size(), QLatin1Char('*'));
    return p.value;
}

// QChar::isLetter would also accept letters outside ASCII, which the address rule does not allow.
bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

TamselEntry checkLength(const QString& typed, int longest, const char* emptyMessage, const char* longMessage)
{
    TamselEntry e;
    const QString t = typed.trimmed();
    if (t.isEmpty()) {
        e.message = QString::fromLatin1(emptyMessage);
        e.retry = typed;
        return e;
    }
    // The length is measured without the outer blanks. A text that is too long comes back cut to
    // the limit, so 70 letters against a limit of 60 return as the first 60, while an empty entry
    // comes back as typed.
    if (t.size() > longest) {
        e.message = QString::fromLatin1(longMessage);
        e.retry = typed.left(longest);
        return e;
    }
    e.ok = true;
    e.value = t;
    return e;
}

} // namespace

QString TamselServer_LoggingText(qint16 level)
{
    if (level == 2)
        return QStringLiteral("Requests and Queries");
    if (level == 1)
        return QStringLiteral("Requests");
    return QStringLiteral("Minimum");
}

QString TamselServer_ExpirationText(qint32 seconds)
{
    if (seconds == 0)
        return QStringLiteral("When the browser is closed");
    return QStringLiteral("After ") + QString::number(seconds) + QStringLiteral(" seconds of inactivity");
}

QString TamselServer_SmtpLabel(const QString& name)
{
    for (const SmtpName& n : kSmtpNames)
        if (name == QLatin1String(n.name))
            return QString::fromLatin1(n.label);
    return QString();
}

QList<TamselSettingRow> TamselServer_SettingRows(const ServerSettings& s)
{
    QList<TamselSettingRow> rows;
    // raw stays empty where the shown text is all the view needs.
    auto add = [&rows](const char* key, const char* label, const QString& shown, const QString& raw = {}) {
        rows.append({QString::fromLatin1(key), QString::fromLatin1(label), shown, raw});
    };
    add("tamselServerEnabled", "Tamsel Server Feature", enabledText(s.tamselServerEnabled));
    rows.last().bold = true;
    add("tamselServerName", "Tamsel Server Name", s.tamselServerName);
    add("tamselServerIP", "Tamsel Server IP", s.tamselServerIP);
    add("tamselServerPort", "Tamsel Server Port", s.tamselServerPort);
    add("tamselSSLEnabled", "Tamsel Server SSL Enabled", enabledText(s.tamselSSLEnabled));
    add("tamselLogging", "Tamsel Server Logging Level", TamselServer_LoggingText(s.tamselLogging));
    // The shown text is a sentence, so the plain number goes along as raw.
    add("tamselSessionExpiration", "Tamsel Server Session Expires", TamselServer_ExpirationText(s.tamselSessionExpiration),
        QString::number(s.tamselSessionExpiration));
    add("tamselActivity1", "Tamsel Activity Stream Name 1", s.tamselActivity1);
    add("tamselActivity2", "Tamsel Activity Stream Name 2", s.tamselActivity2);
    add("tamselActivity3", "Tamsel Activity Stream Name 3", s.tamselActivity3);
    add("tamselEmailAlerts", "Tamsel Alert Emails Feature", enabledText(s.tamselEmailAlerts));
    // With alerts off the recipients and mail properties stay in the settings; they just get no
    // rows.
    if (!s.tamselEmailAlerts)
        return rows;
    for (const QString& address : s.alertRecipients) {
        // The address is also the row's key, which is how deleting a recipient knows which one is
        // meant.
        rows.append({address, QStringLiteral("Tamsel Alert Recipient"), address, QString()});
        rows.last().recipient = true;
    }
    // These rows follow the order of the list, so a property that was just updated appears last.
    for (const SmtpProperty& p : s.smtpProperties)
        rows.append({p.constant, TamselServer_SmtpLabel(p.constant), smtpShown(p), p.value});
    return rows;
}

bool Settings_IsValidEmail(const QString& address)
{
    const QStringList parts = address.split(QLatin1Char('@'));
    // Exactly one "@" gives two parts; "a@b@c" gives three and is refused. 254 and, below, 64 and
    // 63 are the usual length limits of an address, its local part and a domain label.
    if (parts.size() != 2 || address.size() > 254)
        return false;
    const QString& local = parts.at(0);
    const QString& domain = parts.at(1);
    if (local.isEmpty() || local.size() > 64 || domain.isEmpty())
        return false;
    // A "+" is accepted as well, so a tagged local part such as "ops+alerts" passes.
    for (QChar c : local)
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'_' && c != u'-' && c != u'.' && c != u'+')
            return false;
    if (local.startsWith(QLatin1Char('.')) || local.endsWith(QLatin1Char('.')) || local.contains(QLatin1String("..")))
        return false;
    // The domain: two labels or more of letters, digits and inner hyphens; the last one letters.
    const QStringList labels = domain.split(QLatin1Char('.'));
    // Two dots in a row produce an empty label, which the loop below refuses.
    if (labels.size() < 2)
        return false;
    for (const QString& label : labels) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
            return false;
        for (QChar c : label)
            if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'-')
                return false;
    }
    const QString& top = labels.last();
    if (top.size() < 2)
        return false;
    // Letters only, so a domain written as a numeric IPv4 address fails on its last label.
    for (QChar c : top)
        if (!isAsciiLetter(c))
            return false;
    return true;
}

QString TamselServer_LaunchAddress(const ServerSettings& s, const QString& serverAddress)
{
    // "*ALL" is a setting for binding, not a host a browser could open, so the server's own
    // address takes its place.
    const QString host = s.tamselServerIP == QLatin1String("*ALL") ? serverAddress : s.tamselServerIP;
    return (s.tamselSSLEnabled ? QStringLiteral("https://") : QStringLiteral("http://")) + host + QLatin1Char(':')
           + s.tamselServerPort;
}

TamselEntry TamselServer_CheckName(const QString& typed)
{
    return checkLength(typed, 60, "You must enter a Server Name.", "The Server Name cannot be longer than 60 characters.");
}

TamselEntry TamselServer_CheckActivity(const QString& typed)
{
    return checkLength(typed, 25, "You must enter an Activity Stream Name.",
                       "The Activity Stream Name cannot be longer than 25 characters.");
}

TamselEntry TamselServer_CheckPort(const QString& typed)
{
    TamselEntry e;
    // Set before the tests so that every refusal hands the typed text back unchanged.
    e.retry = typed;
    const QString t = typed.trimmed();
    if (t.isEmpty()) {
        e.message = QStringLiteral("You must enter a Server Port.");
        return e;
    }
    // Rounding comes before the range test: 0.5 counts as 1 and is accepted, 0.4 counts as 0 and
    // is refused.
    const double port = std::round(Val(t));
    if (t.size() > 5 || port < 1 || port > 65535) {
        e.message = QStringLiteral("You must enter a valid Server Port in the range of 1 to 65535.");
        return e;
    }
    e.ok = true;
    e.value = QString::number(qint32(port));
    return e;
}

qint16 TamselServer_LoggingFrom(const QString& typed)
{
    if (typed == QLatin1String("2"))
        return 2;
    if (typed == QLatin1String("1"))
        return 1;
    return 0;
}

std::optional<TamselEntry> TamselServer_CheckExpiration(const QString& typed)
{
    const QString t = typed.trimmed();
    bool isNumber = false;
    const double v = t.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(v))
        return std::nullopt;
    TamselEntry e;
    const double seconds = std::round(v);
    // The rounded value is judged: 59.5 becomes 60 and passes, 59.4 becomes 59 and is refused, and
    // 0.4 becomes 0, the expiry when the browser closes.
    if (seconds != 0 && (seconds < 60 || seconds > 86400)) {
        e.message = QStringLiteral("Session Expires must be either 0 or a value between 60 and 86400 seconds.");
        e.title = QStringLiteral("Invalid Session Expiration");
        return e;
    }
    e.ok = true;
    e.value = QString::number(qint32(seconds));
    return e;
}

bool TamselServer_SmtpUpdate(ServerSettings& s, const QString& name, const QString& value)
{
    for (qsizetype i = 0; i < s.smtpProperties.size(); ++i) {
        if (s.smtpProperties.at(i).constant != name)
            continue;
        s.smtpProperties.removeAt(i);
        // Updating the first of host, user, password leaves user, password, host. The loop returns
        // at once, so it never runs on over the changed list, and only the first match is touched.
        s.smtpProperties.append({name, value});
        return true;
    }
    return false;
}

QString TamselServer_SmtpValue(const ServerSettings& s, const QString& name)
{
    for (const SmtpProperty& p : s.smtpProperties)
        if (p.constant == name)
            return p.value;
    // An unknown name and a property with an empty value look the same to the caller.
    return QString();
}

} // namespace qv::admin
