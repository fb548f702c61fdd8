/*
 * Appends stamped lines to a text log and prepares wire texts for it. WriteAuditLog neither masks
 * nor escapes, so callers must first pass requests and wire data through the formatting functions
 * here. The writers do nothing while auditLogEnabled is off, and StartAuditLog switches it off
 * when its banner cannot be written. Raw answer data draws on a shared allowance that
 * AuditLog_RawData spends and AuditLog_RawDataBegin refills, so the latter has to be called for
 * each new request.
 */
#include "admin/core/auditlog.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "common/wire/packet.h"
#include "platform/text/ansi.h"

#include <QFile>
#include <QFileInfo>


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
    const auto& fn = clockFn();
    return fn ? fn() : QDateTime::currentDateTime();
}

QString datePart(const QDateTime& when) { return when.date().toString(QStringLiteral("MM/dd/yyyy")); }
QString timePart(const QDateTime& when) { return when.time().toString(QStringLiteral("HH:mm:ss")); }

// Runs of control characters as "<0D 0A>".
void appendEscaped(QString& out, const QString& text)
{
    bool inRun = false;
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (u < 0x20 || u == 0x7F) {
            out += inRun ? QLatin1Char(' ') : QLatin1Char('<');
            out += QStringLiteral("%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
            inRun = true;
            continue;
        }
        if (inRun)
            out += QLatin1Char('>');
        inRun = false;
        out += ch;
    }
    // A text may end inside a run, and then no printable character follows to close the bracket:
    // without this, "a\r" would come out as "a<0D".
    if (inRun)
        out += QLatin1Char('>');
}

// Where the password stands in a request: the field after "A8~" + command + "~" that holds it,
// counted from 0; -1 for requests without a password.
int passwordField(const QString& command, const QString& fields)
{
    if (command.compare(QLatin1String("0E"), Qt::CaseInsensitive) == 0)
        return 0;
    if (command == QLatin1String("18"))
        return 2;   // "A~" user "~" password "~"
    if (command == QLatin1String("19")
        && fields.startsWith(QLatin1String("X~"), Qt::CaseInsensitive))
        return 2;   // "X~" user "~" password "~"
    return -1;
}

// Opens the log for appending and writes the lines; false when either fails.
bool appendLines(const QStringList& lines)
{
    QFile f(AuditLog_Path());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // All lines are gathered into one buffer, so a banner goes out in a single write and one size
    // comparison covers it.
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += qv::text::toAnsi(line);
        bytes += "\r\n";
    }
    const bool ok = f.write(bytes) == bytes.size();
    f.close();
    // The write may only have reached QFile's buffer, so a full disk can show up first when
    // closing flushes it. That is why the error is read after the close.
    return ok && f.error() == QFileDevice::NoError;
}

} // namespace

QString AuditLog_Path()
{
    QString base = dataPath;
    // With an empty dataPath no slash is added, which leaves the bare file name, relative to the
    // working directory.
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
    // A log of exactly 4194304 bytes is kept. The size is tested only here, so the file may grow
    // past the limit during a run.
    if (info.exists() && info.isFile() && info.size() > kAuditLogMaxBytes)
        QFile::remove(path);   // a failed removal just means the old log goes on
    // The banner doubles as a write test: after a failure the cleared flag makes later calls
    // return at once instead of trying the file again for every line.
    if (!appendLines(AuditLog_StartBannerLines(now())))
        auditLogEnabled = false;
}

void WriteAuditLog(const QString& text)
{
    if (!auditLogEnabled)
        return;
    appendLines({AuditLog_FormatLine(now(), text)});
}

namespace {

// What the current request may still write of raw data; below 0 once the left-out line is written.
qsizetype rawDataLeft = kAuditLogRawDataCap;

} // namespace

void AuditLog_RawDataBegin()
{
    rawDataLeft = kAuditLogRawDataCap;
}

QString AuditLog_RawDataLeftOutText()
{
    return QStringLiteral("Raw data of this request beyond %1 characters was left out of the log.")
        .arg(kAuditLogRawDataCap);
}

void AuditLog_RawData(const QString& head, const QString& shown, const QString& tail)
{
    // A remainder of exactly 0 is not yet the end: the next non-empty data still gets the left-out
    // line, and only then does -1 silence the rest.
    if (!auditLogEnabled || rawDataLeft < 0)
        return;
    const qsizetype size = head.size() + shown.size() + tail.size();
    if (size <= rawDataLeft) {
        rawDataLeft -= size;
        WriteAuditLog(head + shown + tail);
        return;
    }
    // With 100 characters left, a head of 20 and 500 of data, the first 80 of the data are written
    // and the tail is dropped. When the head alone would use up the remainder, just the left-out
    // line is written.
    if (rawDataLeft > head.size())
        WriteAuditLog(head + shown.left(rawDataLeft - head.size()));
    rawDataLeft = -1;
    WriteAuditLog(AuditLog_RawDataLeftOutText());
}

void EndAuditLog()
{
    if (!auditLogEnabled)
        return;
    appendLines(AuditLog_EndBannerLines(now()));
}

QString AuditLog_WireText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

QString AuditLog_RequestText(const QString& request)
{
    // A request is "A8~" + command + "~" + fields, each field closed by "~".
    if (!request.startsWith(QLatin1String("A8~")) || request.size() < 6)
        return AuditLog_WireText(request);
    // The fixed start takes six characters: "A8~", the two-character command at index 3, and its
    // "~".
    const QString fields = request.mid(6);
    const int field = passwordField(request.mid(3, 2), fields);
    if (field < 0)
        return AuditLog_WireText(request);
    // Each pass steps over one "~". For fields "A~JOE~pw~" and field 2, start goes from 0 to 2 to
    // 6, where the password begins; a missing "~" leaves -1 and ends the loop.
    qsizetype start = 0;
    for (int i = 0; i < field && start >= 0; ++i) {
        start = fields.indexOf(QLatin1Char('~'), start);
        if (start >= 0)
            ++start;
    }
    if (start < 0)
        return AuditLog_WireText(request);   // no password field at all
    // Everything from the password to the end of the request gives way to the mask, so a password
    // that itself holds a "~" cannot leave its remainder in the log.
    return AuditLog_WireText(request.left(6 + start)) + QLatin1String(kAuditLogPasswordMask) + QLatin1Char('~');
}

QString AuditLog_Datagram(const QByteArray& datagram)
{
    // The size is tested first so that at(0) is not read from an empty datagram. The cast matters
    // where char is signed: a byte from 0x80 up would otherwise compare as a negative number.
    const bool framed = datagram.size() >= wire::kHeaderSize
                        && static_cast<unsigned char>(datagram.at(0)) == wire::kSignature;
    if (!framed)
        return AuditLog_RequestText(qv::text::fromAnsi(datagram));
    // The header is written as codes whatever its bytes are, because AuditLog_WireText would show
    // a printable byte as its character.
    QString out = QStringLiteral("<");
    for (int i = 0; i < wire::kHeaderSize; ++i) {
        if (i > 0)
            out += QLatin1Char(' ');
        out += QStringLiteral("%1").arg(static_cast<unsigned char>(datagram.at(i)), 2, 16, QLatin1Char('0')).toUpper();
    }
    out += QLatin1Char('>');
    return out + AuditLog_RequestText(qv::text::fromAnsi(datagram.mid(wire::kHeaderSize)));
}

QStringList AuditLog_FindSecrets(const QString& logPath, const QStringList& secrets)
{
    QFile f(logPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Decoded as the counterpart of the toAnsi call that wrote the lines, so that characters
    // beyond ASCII can be found too.
    const QString text = qv::text::fromAnsi(f.readAll());
    QStringList found;
    for (const QString& s : secrets) {
        // An empty text occurs in every string and would always be reported, so it is left out.
        // The search is case-sensitive.
        if (!s.isEmpty() && text.contains(s) && !found.contains(s))
            found.append(s);
    }
    return found;
}

} // namespace qv::admin
