// The heap monitor's figures: reply layouts, heap units, time texts, the ring and the chart
// tables.
#include "tests/support/printing.h"
#include "tools/heapwatch/heapdata.h"

#include <gtest/gtest.h>

using namespace qv::heapwatch;

namespace {

const QDateTime kMorning(QDate(2024, 3, 5), QTime(9, 15, 0));

// A statistics reply as the server lays it out (98 characters).
QString statsText(const char* days, const char* h, const char* m, const char* s, const char* build)
{
    QString t(98, QLatin1Char('~'));
    const auto put = [&t](int column, const QString& v) { t.replace(column - 1, v.size(), v); };
    put(1, QStringLiteral("A9~06~"));
    put(7, QString::fromLatin1(days));
    put(12, QString::fromLatin1(h));
    put(15, QString::fromLatin1(m));
    put(18, QString::fromLatin1(s));
    put(25, QString::fromLatin1(build));
    put(56, QStringLiteral("Linux          "));
    put(72, QStringLiteral("6.1       "));
    put(83, QStringLiteral("17.0.9         "));
    return t;
}

Sample sample(int second, qint64 current, qint64 free, int sessions, int threads)
{
    return Sample{kMorning.addSecs(second), current, free, sessions, threads};
}

} // namespace

TEST(HeapReplies, StatisticsReplyGivesUpTimeBuildSystemAndJvm)
{
    const StatsReply r = parseStatsReply(statsText("0002", "03", "04", "05", "146"));
    EXPECT_EQ(r.upTime, QStringLiteral("0002:03:04:05"));
    EXPECT_EQ(r.upSeconds, ((2 * 24 + 3) * 60 + 4) * 60 + 5);
    EXPECT_EQ(r.build, QStringLiteral("146"));
    EXPECT_EQ(r.os, QStringLiteral("Linux (6.1)"));
    EXPECT_EQ(r.jvm, QStringLiteral("17.0.9"));

    // One character short of the system fields: up-time and build stay, system and JVM "n/a".
    const StatsReply shortReply = parseStatsReply(statsText("0000", "00", "00", "09", "210").left(97));
    EXPECT_EQ(shortReply.upTime, QStringLiteral("0000:00:00:09"));
    EXPECT_EQ(shortReply.build, QStringLiteral("210"));
    EXPECT_EQ(shortReply.os, QStringLiteral("n/a"));
    EXPECT_EQ(shortReply.jvm, QStringLiteral("n/a"));
}

TEST(HeapReplies, HeapReplyFieldsByColumn)
{
    const QString full = QStringLiteral("A9~1D~") + QStringLiteral("8589934592").rightJustified(20) + QLatin1Char('~')
                         + QStringLiteral("1024").rightJustified(20) + QLatin1Char('~') + QStringLiteral("   12~")
                         + QStringLiteral("  345~");
    ASSERT_EQ(full.size(), 60);
    const HeapReply r = parseHeapReply(full);
    EXPECT_EQ(r.current, Q_INT64_C(8589934592));   // above 4 GiB, no wrap
    EXPECT_EQ(r.free, 1024);
    EXPECT_EQ(r.sessions, 12);
    EXPECT_EQ(r.threads, 345);
    // 59 characters: the threads are not read, even though their digits are there.
    EXPECT_EQ(parseHeapReply(full.left(59)).threads, 0);
    EXPECT_EQ(parseHeapReply(full.left(59)).sessions, 12);
    // The sessions field ends at character 53: a reply cut before that is malformed, while one
    // that holds the whole field is not (it only lacks the threads).
    for (const qsizetype n : {0, 6, 26, 47, 52})
        EXPECT_TRUE(parseHeapReply(full.left(n)).cut) << n;
    for (const qsizetype n : {53, 59, 60})
        EXPECT_FALSE(parseHeapReply(full.left(n)).cut) << n;
}

TEST(HeapReplies, TruncatedOrGarbledRepliesReadAsZero)
{
    const QString stats = statsText("0012", "23", "59", "58", "148");
    for (qsizetype n = 0; n < stats.size(); ++n) {
        const StatsReply r = parseStatsReply(stats.left(n));
        EXPECT_GE(r.upSeconds, 0) << n;
        EXPECT_EQ(r.build, stats.mid(24, 3).left(std::max<qsizetype>(0, n - 24))) << n;
    }
    const QString heap = QStringLiteral("A9~1D~        123456789012~         99~   10~   20~");
    for (qsizetype n = 0; n <= heap.size(); ++n) {
        const HeapReply r = parseHeapReply(heap.left(n));
        EXPECT_LE(r.current, Q_INT64_C(123456789012)) << n;
        EXPECT_EQ(r.threads, 0) << n;   // never 60 characters
    }
    // Letters, signs and a number too long for 64 bits.
    EXPECT_EQ(parseHeapReply(QStringLiteral("A9~1D~    -5")).current, 0);
    EXPECT_EQ(parseHeapReply(QStringLiteral("A9~1D~  x123")).current, 0);
    EXPECT_EQ(parseHeapReply(QStringLiteral("A9~1D~99999999999999999999~")).current,
              std::numeric_limits<qint64>::max());
}

TEST(HeapFigures, ScaledIntoTheSampleUnit)
{
    struct Case { qint64 current; qint64 free; SampleUnit unit; QString label; };
    const Case cases[] = {
        {1048575, 1024, SampleUnit::Kilobytes, "1,023 / 1,022 / 1"},
        {1048575, 1024, SampleUnit::Megabytes, "0 / 0 / 0"},
        {Q_INT64_C(8589934592), Q_INT64_C(1073741824), SampleUnit::Kilobytes, "8,388,608 / 7,340,032 / 1,048,576"},
        {Q_INT64_C(8589934592), Q_INT64_C(1073741824), SampleUnit::Megabytes, "8,192 / 7,168 / 1,024"},
        {999, 0, SampleUnit::Kilobytes, "0 / 0 / 0"},
        {1023 * 1024, 0, SampleUnit::Kilobytes, "1,023 / 1,023 / 0"},
        // Used comes from the whole units: 2047 and 1023 bytes are 1 and 0 KB.
        {2047, 1023, SampleUnit::Kilobytes, "1 / 1 / 0"},
    };
    // The C locale leaves its separator out by default; large figures still get it.
    for (const Case& c : cases)
        EXPECT_EQ(heapLabel(scaleHeap(c.current, c.free, c.unit), QLocale::c()), c.label) << c.current << "/" << c.free;
    EXPECT_EQ(heapLabel(scaleHeap(Q_INT64_C(8589934592), 0, SampleUnit::Kilobytes), QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("8.388.608 / 8.388.608 / 0"));
    EXPECT_EQ(grouped(-1234567, QLocale::c()), QStringLiteral("-1,234,567"));
    EXPECT_EQ(threadsLabel(0), QStringLiteral("n/a"));
    EXPECT_EQ(threadsLabel(-3), QStringLiteral("n/a"));
    EXPECT_EQ(threadsLabel(1), QStringLiteral("1"));
}

TEST(HeapTimes, ElapsedTimeCountsSecondBoundaries)
{
    struct Case { QDateTime from; QDateTime to; QString text; };
    const Case cases[] = {
        {kMorning, kMorning.addSecs(((1 * 24 + 1) * 60 + 1) * 60 + 1), "0001:01:01:01"},
        {kMorning, kMorning, "0000:00:00:00"},
        // 0.9 s apart but across a second boundary: one second.
        {kMorning.addMSecs(900), kMorning.addMSecs(1800), "0000:00:00:01"},
        // 0.9 s apart within one second: none.
        {kMorning.addMSecs(50), kMorning.addMSecs(950), "0000:00:00:00"},
        {kMorning, kMorning.addDays(12345), "12345:00:00:00"},
        // A clock set back shows no time rather than a negative one.
        {kMorning, kMorning.addSecs(-30), "0000:00:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getElapsedTime(c.from, c.to), c.text) << c.text.toStdString();
}

TEST(HeapRing, ChartTablesRunOldestFirstAndWrap)
{
    // Nothing is plotted before the first sample: no zero point at 00:00:00.
    EXPECT_EQ(emptyHeapTable(), (ChartTable{{"Heap", "Current", "Used", "Free"}, {}}));
    EXPECT_EQ(emptyCountTable(), (ChartTable{{"Sessions", "Sessions"}, {}}));

    SampleRing ring(3);
    // Allocated, nothing yet: three unfilled slots and no row.
    EXPECT_TRUE(heapTable(ring, SampleUnit::Kilobytes).rows.isEmpty());
    EXPECT_TRUE(countTable(ring).rows.isEmpty());

    ring.add(sample(1, 10240, 2048, 5, 50));
    EXPECT_EQ(ring.newest(), 1);
    EXPECT_EQ(heapTable(ring, SampleUnit::Kilobytes).rows, (QList<ChartRow>{{"09:15:01", {10, 8, 2}}}));
    // A sample taken at midnight is a sample: its row stays.
    SampleRing midnight(3);
    midnight.add(sample(1, 10240, 2048, 5, 50));
    midnight.add(Sample{QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0)), 0, 0, 0, 0});
    EXPECT_EQ(countTable(midnight).rows, (QList<ChartRow>{{"09:15:01", {5, 50}}, {"00:00:00", {0, 0}}}));

    for (int i = 2; i <= 4; ++i)
        ring.add(sample(i, 1024 * 10 * i, 1024 * i, i, 100 + i));
    EXPECT_EQ(ring.newest(), 1);   // wrapped after the third
    const ChartTable heap = heapTable(ring, SampleUnit::Kilobytes);
    EXPECT_EQ(heap.headings, (QStringList{"Heap", "Current", "Used", "Free"}));
    EXPECT_EQ(heap.rows, (QList<ChartRow>{{"09:15:02", {20, 18, 2}}, {"09:15:03", {30, 27, 3}},
                                          {"09:15:04", {40, 36, 4}}}));
    const ChartTable count = countTable(ring);
    EXPECT_EQ(count.headings, (QStringList{"Sessions", "Sessions", "Threads"}));
    EXPECT_EQ(count.rows, (QList<ChartRow>{{"09:15:02", {2, 102}}, {"09:15:03", {3, 103}}, {"09:15:04", {4, 104}}}));

    // A new number of samples drops every kept sample.
    ring.reset(4);
    ring.add(sample(9, 4096, 1024, 1, 1));
    EXPECT_EQ(countTable(ring).rows, (QList<ChartRow>{{"09:15:09", {1, 1}}}));
}

TEST(HeapRing, TooltipNamesTheSeriesAndTheRow)
{
    SampleRing ring(3);
    ring.add(sample(6, 5 * 1024, 1024, 1, 2));
    ring.add(sample(7, 3 * 1024 * 1024, 1024 * 1024, 1, 2));
    const ChartTable t = heapTable(ring, SampleUnit::Kilobytes);
    EXPECT_EQ(heapTooltip(t, 2, 2, QLocale::c()), QStringLiteral("At 09:15:07, Used Heap = 2,048"));
    EXPECT_EQ(heapTooltip(t, 1, 2, QLocale::c()), QStringLiteral("At 09:15:07, Current Heap = 3,072"));
    EXPECT_EQ(heapTooltip(t, 3, 1, QLocale::c()), QStringLiteral("At 09:15:06, FreeHeap = 1"));
    for (const auto& [series, point] : {std::pair{0, 1}, {4, 1}, {1, 0}, {1, 3}})
        EXPECT_EQ(heapTooltip(t, series, point), QString()) << series << "," << point;
}

TEST(HeapCsv, LinesAndFileName)
{
    const QDateTime start(QDate(2024, 3, 5), QTime(7, 4, 9));
    EXPECT_EQ(csvPath(QStringLiteral("/opt/hw"), start), QStringLiteral("/opt/hw/jvmheaplog.2024-03-05-0704.csv"));
    EXPECT_EQ(csvRow(Sample{QDateTime(QDate(2024, 11, 28), QTime(17, 8, 3)), 1048575, 1024, 0, 0},
                     SampleUnit::Kilobytes),
              QStringLiteral("11/28/2024 17:08:03,1023,1022,1,0,0"));
    // The locale's short date and its time with seconds added where it has none.
    const QDateTime t(QDate(2024, 11, 28), QTime(17, 8, 3));
    EXPECT_EQ(generalDateTime(t, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("11/28/24 5:08:03 PM"));
    EXPECT_EQ(generalDateTime(t, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("28.11.24 17:08:03"));
    EXPECT_EQ(generalDateTime(t, QLocale::c()), QStringLiteral("28 Nov 2024 17:08:03"));
}
