/*
 * Appends timestamped lines to the usage log and keeps known credentials out of them.
 * StartAuditLog comes first, since it trims an oversized log and switches logging off if the file
 * can't be written; WriteAuditLog and EndAuditLog then obey that flag. WriteAuditLog replaces
 * secrets by value, using live server data plus registered texts and sources, while
 * AuditLog_RequestText and AuditLog_FileData withhold by the shape of a request or the name of a
 * file.
 */
#include "admin/shell/auditlog.h"

#include "admin/serverlink/servers.h"
#include "admin/shell/globals.h"
#include "platform/text/ansi.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace qv::admin {

bool auditLog_DumpData = false;

namespace {

std::function<QDateTime()>& clockFn()
{
    static std::function<QDateTime()> fn;
    return fn;
}

QDateTime now()
{
    // With no clock set, or an empty one, the system time is used.
    const auto& fn = clockFn();
    return fn ? fn() : QDateTime::currentDateTime();
}

QStringList& secretList()
{
    static QStringList list;
    return list;
}

QString datePart(const QDateTime& when) { return when.date().toString(QStringLiteral("MM/dd/yyyy")); }
QString timePart(const QDateTime& when) { return when.time().toString(QStringLiteral("HH:mm:ss")); }

QList<std::function<QStringList()>>& secretSources()
{
    static QList<std::function<QStringList()>> sources;
    return sources;
}

void addServerSecrets(QStringList& out, const clsServer* s)
{
    if (!s)
        return;
    out << s->serverPassword << s->serverConnListPassword << s->serverSubnetListPassword
        << s->serverAdminPassword;
}

// Every credential the administrator holds right now: the automatic log-on password, the
// passwords of the listed and the current server, registered texts and what the sources give.
QStringList currentSecrets()
{
    // Works on a copy, so the passwords gathered below don't end up in the registered list.
    QStringList all = secretList();
    all << autoPassword;
    if (serverList) {
        for (const auto& s : *serverList)
            addServerSecrets(all, s.get());
    }
    addServerSecrets(all, currentServer.get());
    // Sources are asked again for every line written, so they can follow changing values. A source
    // must not write to the audit log itself, or the calls would recurse.
    for (const auto& source : secretSources())
        all << source();
    // An empty search text would match between all characters and fill the line with markers.
    all.removeAll(QString());
    all.removeDuplicates();
    return all;
}

QString withoutSecrets(QString text)
{
    // Longest first, so a secret that contains a shorter one is withheld whole.
    QStringList secrets = currentSecrets();
    // With "abc" and "abcdef" both secret, shortest first would turn "abcdef" into "[3 characters
    // withheld]def" and leave its tail readable.
    std::sort(secrets.begin(), secrets.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& s : secrets)
        text.replace(s, AuditLog_Withheld(s.size()));
    return text;
}

// Opens the log for appending and writes the lines; false when either fails.
bool appendLines(const QStringList& lines)
{
    QFile f(AuditLog_Path());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += qv::text::toAnsi(line);
        // The file is opened without text mode, so the line ending is written out in full.
        bytes += "\r\n";
    }
    const bool ok = f.write(bytes) == bytes.size();
    f.close();
    // Written bytes may still sit in the buffer until close flushes them, so the error is checked
    // only afterwards.
    return ok && f.error() == QFileDevice::NoError;
}

} // namespace

QString AuditLog_Path()
{
    // An empty dataPath stays empty, which gives a bare file name relative to the working
    // directory.
    QString base = dataPath;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QLatin1String(kAuditLogFileName);
}

QString AuditLog_FormatLine(const QDateTime& when, const QString& text)
{
    return QStringLiteral(" (") + datePart(when) + QStringLiteral(" at ") + timePart(when)
           + QStringLiteral(") ") + text;
}

QStringList AuditLog_StartBannerLines(const QDateTime& when)
{
    return {QStringLiteral("|") + QString(67, QLatin1Char('=')) + QStringLiteral("|"),
            QStringLiteral(" STARTED Quorvantis Admin Usage Log on ") + datePart(when)
                + QStringLiteral(" at ") + timePart(when)};
}

QStringList AuditLog_EndBannerLines(const QDateTime& when)
{
    // The empty second entry becomes a blank line that separates this session from the next.
    return {QStringLiteral(" ENDED Quorvantis Admin Usage Log on ") + datePart(when)
                + QStringLiteral(" at ") + timePart(when),
            QString()};
}

void AuditLog_SetClock(std::function<QDateTime()> clock) { clockFn() = std::move(clock); }

void StartAuditLog()
{
    if (!auditLogEnabled)
        return;
    const QString path = AuditLog_Path();
    const QFileInfo info(path);
    // The size is checked only here, so a log can outgrow the limit during a session and is
    // dropped at the next start.
    if (info.exists() && info.isFile() && info.size() > kAuditLogMaxBytes)
        QFile::remove(path);   // a failed removal just means the old log goes on
    // The banner doubles as a write test: if it fails, later writes return at once.
    if (!appendLines(AuditLog_StartBannerLines(now())))
        auditLogEnabled = false;
}

void WriteAuditLog(const QString& text)
{
    if (!auditLogEnabled)
        return;
    // The result is ignored, so one failed line neither reaches the caller nor turns logging off.
    appendLines({AuditLog_FormatLine(now(), withoutSecrets(text))});
}

void EndAuditLog()
{
    if (!auditLogEnabled)
        return;
    appendLines(AuditLog_EndBannerLines(now()));
}

void AuditLog_AddSecret(const QString& secret)
{
    if (secret.isEmpty() || secretList().contains(secret))
        return;
    secretList().append(secret);
}

// Forgets registered texts and sources only; the automatic log-on password and server passwords
// are still withheld, as they are read afresh for each line.
void AuditLog_ClearSecrets()
{
    secretList().clear();
    secretSources().clear();
}

void AuditLog_AddSecretSource(std::function<QStringList()> source)
{
    // Calling an empty std::function would throw while a line is being written, so it is never
    // stored.
    if (source)
        secretSources().append(std::move(source));
}

QString AuditLog_Withheld(qsizetype length)
{
    return QStringLiteral("[%1 characters withheld]").arg(length);
}

QString AuditLog_RequestText(const QString& request)
{
    // A request is "A8~" + command + "~" + fields, possibly behind the framing byte.
    const qsizetype start = request.indexOf(QLatin1String("A8~"));
    // The marker may stand only at position 0 or 1; anything else isn't treated as a request and
    // comes back unchanged.
    if (start < 0 || start > 1)
        return request;
    const QString command = request.mid(start + 3, 3).toUpper();   // "0E~", "18~", "19~"
    qsizetype keep = -1;
    if (command == QLatin1String("0E~") || command == QLatin1String("18~")) {
        // Keeps the marker and command. For "A8~0E~rest", start is 0 and keep is 6, giving
        // "A8~0E~[4 characters withheld]".
        keep = start + 6;
    } else if (command == QLatin1String("19~")
               && request.mid(start + 6, 2).compare(QLatin1String("X~"), Qt::CaseInsensitive) == 0) {
        keep = start + 8;
    }
    if (keep < 0)
        return request;
    return request.left(keep) + AuditLog_Withheld(request.size() - keep);
}

bool AuditLog_FileHoldsSecrets(const QString& fileName)
{
    // Only the last part of the path counts, so the file is recognised in whatever directory it
    // lies.
    const QString bare = QFileInfo(fileName).fileName();
    return bare.compare(QLatin1String("kvradmin.xml"), Qt::CaseInsensitive) == 0;
}

QString AuditLog_FileData(const QString& fileName, const QString& data)
{
    return AuditLog_FileHoldsSecrets(fileName) ? AuditLog_Withheld(data.size()) : data;
}

// Returns the given secrets that occur in the log, matched with exact case and listed once. An
// unreadable file also gives an empty list, the same as a log without matches.
QStringList AuditLog_FindSecrets(const QString& logPath, const QStringList& secrets)
{
    QFile f(logPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = qv::text::fromAnsi(f.readAll());
    QStringList found;
    for (const QString& s : secrets) {
        if (!s.isEmpty() && text.contains(s) && !found.contains(s))
            found.append(s);
    }
    return found;
}

} // namespace qv::admin
