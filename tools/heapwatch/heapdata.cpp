/*
 * Turns the heap monitor's fixed-column replies into figures, and figures into chart tables,
 * labels and CSV lines. Samples stay in the ring as raw bytes and are scaled only when a table or
 * CSV row is made, so the same samples can be shown in either unit. Both chart tables read the
 * ring oldest first and skip rows without a valid time.
 */
#include "tools/heapwatch/heapdata.h"

#include "platform/text/ansi.h"

#include <QFile>

#include <algorithm>
#include <limits>

namespace qv::heapwatch {

namespace {

const QString kHeapHeadings[] = {QStringLiteral("Heap"), QStringLiteral("Current"), QStringLiteral("Used"),
                                 QStringLiteral("Free")};

QString twoDigits(qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString rowLabel(const Sample& s) { return s.time.toString(QStringLiteral("HH:mm:ss")); }

} // namespace

qint64 leadingWhole(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 v = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        const int digit = text[i].unicode() - '0';
        // Checks before multiplying, because signed overflow is undefined. Once v is kMax, each
        // further digit keeps it there.
        v = v > (kMax - digit) / 10 ? kMax : v * 10 + digit;
    }
    return v;
}

QString formatDuration(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    // 93784 seconds give 0001:02:03:04: one day leaves 7384, two hours leave 184, three minutes
    // leave 4.
    return QStringLiteral("%1").arg(seconds / 86400, 4, 10, QLatin1Char('0')) + QLatin1Char(':')
           + twoDigits(seconds / 3600 % 24) + QLatin1Char(':') + twoDigits(seconds / 60 % 60) + QLatin1Char(':')
           + twoDigits(seconds % 60);
}

QString getElapsedTime(const QDateTime& from, const QDateTime& to)
{
    // Each moment is cut to whole seconds first, so 10:00:00.900 to 10:00:01.100 counts as one
    // second.
    return formatDuration(to.toSecsSinceEpoch() - from.toSecsSinceEpoch());
}

StatsReply parseStatsReply(const QString& text)
{
    const QStringView t(text);
    // Positions count from 0 here, so this is columns 7 to 10. A field beyond the end of a short
    // reply is empty and reads as 0.
    const qint64 days = leadingWhole(t.mid(6, 4));
    const qint64 hours = leadingWhole(t.mid(11, 2));
    const qint64 minutes = leadingWhole(t.mid(14, 2));
    const qint64 seconds = leadingWhole(t.mid(17, 2));
    StatsReply r;
    r.upSeconds = ((days * 24 + hours) * 60 + minutes) * 60 + seconds;
    // Built from the fields as sent, not from upSeconds: an hour field of 30 stays 30 here.
    r.upTime = QStringLiteral("%1").arg(days, 4, 10, QLatin1Char('0')) + QLatin1Char(':') + twoDigits(hours)
               + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds);
    r.build = text.mid(24, 3);
    r.hasSystem = text.size() >= 98;
    if (r.hasSystem) {
        r.os = text.mid(55, 15).trimmed() + QStringLiteral(" (") + text.mid(71, 10).trimmed() + QLatin1Char(')');
        r.jvm = text.mid(82, 15).trimmed();
    } else {
        r.os = r.jvm = QStringLiteral("n/a");
    }
    return r;
}

HeapReply parseHeapReply(const QString& text)
{
    const QStringView t(text);
    HeapReply r;
    r.current = leadingWhole(t.mid(6, 20));
    r.free = leadingWhole(t.mid(27, 20));
    r.sessions = int(std::min<qint64>(leadingWhole(t.mid(48, 5)), 99999));
    // The sessions field takes positions 48 to 52, so 53 characters hold it whole. A shorter reply
    // is still parsed, and the caller must look at cut before using the figures.
    r.cut = text.size() < 53;
    if (text.size() >= 60)
        r.threads = int(std::min<qint64>(leadingWhole(t.mid(54, 5)), 99999));
    return r;
}

qint64 unitDivisor(SampleUnit unit) { return unit == SampleUnit::Megabytes ? 1048576 : 1024; }

HeapFigures scaleHeap(qint64 currentBytes, qint64 freeBytes, SampleUnit unit)
{
    const qint64 u = unitDivisor(unit);
    HeapFigures f;
    f.current = currentBytes / u;
    f.free = freeBytes / u;
    // Subtracted after the divisions so that used and free add up to current as shown: 2048 and
    // 1023 bytes in kilobytes give 2 and 0, so used is 2, though 1025 bytes alone would scale to
    // 1.
    f.used = f.current - f.free;
    return f;
}

QString grouped(qint64 value, const QLocale& locale)
{
    QLocale l = locale;
    l.setNumberOptions(l.numberOptions() & ~QLocale::OmitGroupSeparator);
    return l.toString(value);
}

QString heapLabel(const HeapFigures& f, const QLocale& locale)
{
    return grouped(f.current, locale) + QStringLiteral(" / ") + grouped(f.used, locale) + QStringLiteral(" / ")
           + grouped(f.free, locale);
}

QString threadsLabel(int threads) { return threads < 1 ? QStringLiteral("n/a") : QString::number(threads); }

void SampleRing::reset(int rows)
{
    m_rows = QList<Sample>(std::max(rows, 0));
    m_newest = 0;
}

void SampleRing::add(const Sample& s)
{
    // With no rows, the step below would set m_newest to 1 and write outside the list.
    if (m_rows.isEmpty())
        return;
    // m_newest counts from 1, so with three rows it goes 1, 2, 3, 1; the write then replaces the
    // oldest sample.
    m_newest = m_newest >= size() ? 1 : m_newest + 1;
    m_rows[m_newest - 1] = s;
}

QList<Sample> SampleRing::oldestFirst() const
{
    QList<Sample> out;
    out.reserve(m_rows.size());
    // Counted from 1, m_newest is also the index from 0 of the row after the newest. With four
    // rows and m_newest 2 the order is 2, 3, 0, 1.
    for (int i = 0; i < size(); ++i)
        out << m_rows.at((m_newest + i) % size());
    return out;
}

ChartTable emptyHeapTable()
{
    return {{std::begin(kHeapHeadings), std::end(kHeapHeadings)}, {}};
}

ChartTable emptyCountTable()
{
    return {{QStringLiteral("Sessions"), QStringLiteral("Sessions")}, {}};
}

ChartTable heapTable(const SampleRing& ring, SampleUnit unit)
{
    ChartTable t{{std::begin(kHeapHeadings), std::end(kHeapHeadings)}, {}};
    for (const Sample& s : ring.oldestFirst()) {
        if (!s.time.isValid())
            continue;
        const HeapFigures f = scaleHeap(s.current, s.free, unit);
        // The order must match kHeapHeadings and the names in heapTooltip, which picks a value by
        // its position.
        t.rows << ChartRow{rowLabel(s), {f.current, f.used, f.free}};
    }
    return t;
}

ChartTable countTable(const SampleRing& ring)
{
    ChartTable t{{QStringLiteral("Sessions"), QStringLiteral("Sessions"), QStringLiteral("Threads")}, {}};
    for (const Sample& s : ring.oldestFirst()) {
        if (s.time.isValid())
            t.rows << ChartRow{rowLabel(s), {s.sessions, s.threads}};
    }
    return t;
}

QString heapTooltip(const ChartTable& table, int series, int point, const QLocale& locale)
{
    static const QString names[] = {QStringLiteral("Current Heap"), QStringLiteral("Used Heap"),
                                    QStringLiteral("FreeHeap")};
    if (series < 1 || series > 3 || point < 1 || point > table.rows.size())
        return {};
    const ChartRow& row = table.rows.at(point - 1);
    // A row can hold fewer values than there are names, as the two-value rows of countTable do.
    if (series > row.values.size())
        return {};
    return QStringLiteral("At ") + row.label + QStringLiteral(", ") + names[series - 1] + QStringLiteral(" = ")
           + grouped(row.values.at(series - 1), locale);
}

QString csvPath(const QString& folder, const QDateTime& start)
{
    // The name goes down to the minute only, so two starts within one minute share a file, and
    // appendLines adds to it.
    return folder + QStringLiteral("/jvmheaplog.") + start.toString(QStringLiteral("yyyy-MM-dd-HHmm"))
           + QStringLiteral(".csv");
}

QString generalDateTime(const QDateTime& t, const QLocale& locale)
{
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    if (!timeFormat.contains(QLatin1Char('s'))) {
        // Seconds go after the minutes, with the separator the locale puts before them.
        const qsizetype minutes = timeFormat.indexOf(QLatin1String("mm"));
        if (minutes >= 0) {
            const QChar sep = minutes > 0 && !timeFormat.at(minutes - 1).isLetter() ? timeFormat.at(minutes - 1)
                                                                                      : QLatin1Char(':');
            // "h:mm AP" becomes "h:mm:ss AP" and "HH.mm" becomes "HH.mm.ss"; the 2 steps over
            // "mm". A format without "mm" stays as it is.
            timeFormat.insert(minutes + 2, sep + QStringLiteral("ss"));
        }
    }
    return locale.toString(t.date(), QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(t.time(), timeFormat);
}

QStringList csvHeader(bool atRunStart, const QDateTime& start, const QLocale& locale, const CsvServer& server)
{
    const QString first = atRunStart ? QStringLiteral("Quorvantis JVM Heap Monitor Log was started at ")
                                     : QStringLiteral("Quorvantis JVM Heap Monitor Log starting at ");
    // The comma after each label puts the value in the second CSV column. The last line names the
    // columns in the order csvRow writes them.
    return {first + generalDateTime(start, locale),
            QStringLiteral(" "),
            QStringLiteral("Server IP:Port:,") + server.server + QLatin1Char(':') + server.port,
            QStringLiteral("Server OS:,") + server.os,
            QStringLiteral("Server JVM:,") + server.jvm,
            QStringLiteral("Server Version:,") + server.version,
            QStringLiteral("Server Up-Time:,") + server.upTime,
            QStringLiteral(" "),
            QStringLiteral("Time,Current,Used,Free,Sessions,Threads")};
}

QString csvRow(const Sample& s, SampleUnit unit)
{
    const HeapFigures f = scaleHeap(s.current, s.free, unit);
    // Plain numbers instead of grouped ones, since a thousands comma would split a figure into two
    // columns.
    return s.time.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")) + QLatin1Char(',') + QString::number(f.current)
           + QLatin1Char(',') + QString::number(f.used) + QLatin1Char(',') + QString::number(f.free)
           + QLatin1Char(',') + QString::number(s.sessions) + QLatin1Char(',') + QString::number(s.threads);
}

bool appendLines(const QString& path, const QStringList& lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // join puts line ends only between lines; the added one makes the next append start on a new
    // line.
    const QByteArray bytes = qv::text::toAnsi(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // QFile buffers what it writes, so a full disk may show only at the flush.
    return f.write(bytes) == bytes.size() && f.flush();
}

} // namespace qv::heapwatch
