/*
 * Reads the server's XML settings in one streaming pass, counting element depth so that only
 * direct children of a kvradmin root are considered. Values gather in a local copy that reaches
 * the caller once the whole document has parsed, so a malformed file leaves the caller's values as
 * they were. A file that cannot be opened yields the defaults and still counts as success.
 */
#include "simserver/settings.h"

#include <QFile>
#include <QXmlStreamReader>

namespace simserver {

namespace {

// The leading decimal number of a text; 0 when there is none.
int leadingNumber(QStringView text)
{
    text = text.trimmed();
    qsizetype n = 0;
    if (n < text.size() && (text.at(n) == u'-' || text.at(n) == u'+'))
        ++n;
    while (n < text.size() && text.at(n).isDigit())
        ++n;
    // "30 days" gives 30. A lone sign, or a number too large for int, makes toInt fail and so
    // gives 0.
    return text.left(n).toInt();
}

} // namespace

bool readServerSettings(const QString& path, ServerSettings& out, QString* error)
{
    ServerSettings s;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        out = s;
        return true;
    }
    QXmlStreamReader x(&f);
    int depth = 0;
    bool rootOk = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement())
            --depth;
        if (!x.isStartElement())
            continue;
        ++depth;
        if (depth == 1)
            rootOk = x.name() == QLatin1String("kvradmin");
        if (depth != 2 || !rootOk)
            continue;
        const QXmlStreamAttributes a = x.attributes();
        if (x.name() == QLatin1String("administration")) {
            // Once the section is present, an attribute it lacks reads as 0, N or empty text here,
            // not as the default of the struct.
            s.expireDays = leadingNumber(a.value(QLatin1String("expire_days")));
            s.maxAttempts = leadingNumber(a.value(QLatin1String("max_attempts")));
            s.pwMinLength = leadingNumber(a.value(QLatin1String("pw_minlength")));
            s.pwMaxLength = leadingNumber(a.value(QLatin1String("pw_maxlength")));
            s.pwDigits = a.value(QLatin1String("pw_digits")).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
            s.failAction = a.value(QLatin1String("fail_action")).toString().trimmed().toLower();
        } else if (x.name() == QLatin1String("authenticate")) {
            s.legacyPasswords[0] = a.value(QLatin1String("admin_password")).toString().trimmed();
            s.legacyPasswords[1] = a.value(QLatin1String("dmo_password")).toString().trimmed();
            s.legacyPasswords[2] = a.value(QLatin1String("sdmo_password")).toString().trimmed();
        }
    }
    if (x.hasError()) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(x.lineNumber()).arg(x.errorString());
        return false;
    }
    out = s;
    return true;
}

} // namespace simserver
