#pragma once
// The heap monitor's figures without any window or socket: reply layouts, the sample ring, the
// two chart tables, the time texts and the CSV lines. Everything here is plain data in, text out.

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace qv::heapwatch {

// The number at the start of a fixed-column field: leading blanks skipped, then digits; 0 when
// there are none. Values beyond 64 bits stay at the largest one.
qint64 leadingWhole(QStringView text);

// Whole seconds between two moments (second boundaries crossed) as DDDD:HH:MM:SS, days at least
// four digits. A moment before `from` counts as no time at all.
QString getElapsedTime(const QDateTime& from, const QDateTime& to);
QString formatDuration(qint64 seconds);

// Statistics reply "06" (the text after the header; columns from 1).
struct StatsReply {
    qint64 upSeconds = 0;
    QString upTime;         // days four digits, then hours, minutes, seconds two digits each
    QString build;          // characters 25-27 as they are
    bool hasSystem = false; // at least 98 characters: system and JVM fields present
    QString os;             // trimmed name + " (" + trimmed version + ")", or "n/a"
    QString jvm;            // trimmed, or "n/a"
};
StatsReply parseStatsReply(const QString& text);

// Heap reply "1D".
struct HeapReply {
    qint64 current = 0;   // bytes
    qint64 free = 0;      // bytes
    int sessions = 0;
    int threads = 0;      // 0 when the reply is shorter than 60 characters
    // Cut before the end of the sessions field (fewer than 53 characters): a malformed reply,
    // not a sample of zeros.
    bool cut = false;
};
HeapReply parseHeapReply(const QString& text);

// Sample unit: 1024 (kilobytes) or 1048576 (megabytes).
enum class SampleUnit { Kilobytes, Megabytes };
qint64 unitDivisor(SampleUnit unit);

// Heap sizes in the unit: whole parts of current and free; used = current - free.
struct HeapFigures {
    qint64 current = 0;
    qint64 used = 0;
    qint64 free = 0;
};
HeapFigures scaleHeap(qint64 currentBytes, qint64 freeBytes, SampleUnit unit);
// A figure with the locale's thousands separators (also where the locale leaves them out by
// default, as the C locale does): heap sizes run to millions of kilobytes.
QString grouped(qint64 value, const QLocale& locale = QLocale());
// current + " / " + used + " / " + free, each with thousands separators
QString heapLabel(const HeapFigures& f, const QLocale& locale = QLocale());
// The threads as shown: the number, or "n/a" when fewer than 1.
QString threadsLabel(int threads);

// One row of the ring: the raw figures as received.
struct Sample {
    QDateTime time;
    qint64 current = 0;
    qint64 free = 0;
    int sessions = 0;
    int threads = 0;
};

// N rows; the newest row moves on by one per sample and wraps after N.
class SampleRing {
public:
    explicit SampleRing(int rows = 0) { reset(rows); }
    // N empty rows and no newest one.
    void reset(int rows);
    void add(const Sample& s);
    int size() const { return int(m_rows.size()); }
    int newest() const { return m_newest; }   // 1..N, 0 before the first sample
    // The N rows from the one after the newest round to the newest: oldest first, rows never
    // filled as empty samples.
    QList<Sample> oldestFirst() const;

private:
    QList<Sample> m_rows;
    int m_newest = 0;
};

// A chart's whole content: the first heading names the label column, the others one series each.
struct ChartRow {
    QString label;
    QList<qint64> values;
    bool operator==(const ChartRow&) const = default;
};
struct ChartTable {
    QStringList headings;
    QList<ChartRow> rows;
    bool operator==(const ChartTable&) const = default;
};
// Before the first sample: the headings and no rows, so nothing is plotted.
ChartTable emptyHeapTable();
ChartTable emptyCountTable();
// One row per sample taken, oldest first, time as "hh:mm:ss"; slots never filled are left out
// (a zero point at "00:00:00" would be a sample that never was). Heap figures in the unit.
ChartTable heapTable(const SampleRing& ring, SampleUnit unit);
ChartTable countTable(const SampleRing& ring);

// "At " + row label + ", " + series name + " = " + value (thousands separated) for a selected
// point of the heap chart (series and point from 1); empty when they lie outside the table.
QString heapTooltip(const ChartTable& table, int series, int point, const QLocale& locale = QLocale());

// The CSV log ------------------------------------------------------------------------------------

// folder + "/jvmheaplog." + start as yyyy-mm-dd-hhmm + ".csv"
QString csvPath(const QString& folder, const QDateTime& start);
// The locale's short date and its time with seconds.
QString generalDateTime(const QDateTime& t, const QLocale& locale);

// What the header reports of the server.
struct CsvServer {
    QString server;
    QString port;
    QString os;
    QString jvm;
    QString version;
    QString upTime;
};
// Lines 1-9; atRunStart chooses "was started at" (logging on at the run's first step) over
// "starting at" (switched on later).
QStringList csvHeader(bool atRunStart, const QDateTime& start, const QLocale& locale, const CsvServer& server);
// "mm/dd/yyyy hh:mm:ss,current,used,free,sessions,threads"
QString csvRow(const Sample& s, SampleUnit unit);
// Appends each line with CR LF in Windows-1252; false when the file cannot be opened or written.
bool appendLines(const QString& path, const QStringList& lines);

} // namespace qv::heapwatch
