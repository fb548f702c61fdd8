/*
 * Checks how a statistics log becomes a CSV summary, first one line at a time through summaryRow,
 * then for whole files through summarizeStatsFile. The file tests work in a temporary folder and
 * compare the written summary as raw bytes, line ends included. Status and file content are
 * checked apart, because a cancelled run still leaves a summary with the rows it got to.
 */
#include "common/loganalysis/statssummary.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::loganalysis;

namespace {

std::string readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<cannot open>";
    return f.readAll().toStdString();
}

void writeFile(const QString& path, const std::string& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data.data(), static_cast<qint64>(data.size()));
}

TEST(SummaryRow, SplitsHeadAndValues)
{
    // The count is the piece just before the marker, so a second blank there makes that piece
    // empty. The time is cut to five characters: 12:34:56 gives 12:34, while 1:2 is shorter and
    // stays whole.
    const struct { const char* why; const char* line; const char* row; } cases[] = {
        {"plain", "2026-12-17 08:00:00,001 INFO Sessions: 5 Session Total: 1 2 3", "2026-12-17,08:00,5,1,2,3"},
        {"two blanks before the marker leave the count empty", "2026-12-17 08:00:59 x 5  Session Total: 1",
         "2026-12-17,08:00,,1"},
        {"K is removed and double blanks add no column", "d 12:34:56 7 Session Total: 12K  3 K 4", "d,12:34,7,12,3,4"},
        {"short time piece", "d 1:2 3 Session Total: 9", "d,1:2,3,9"},
    };
    for (const auto& c : cases) {
        const auto row = summaryRow(c.line);
        ASSERT_TRUE(row.has_value()) << c.why;
        EXPECT_EQ(*row, c.row) << c.why;
    }
    EXPECT_FALSE(summaryRow("2026-12-17 08:00:00 heap 120M").has_value());
    EXPECT_THROW(summaryRow("Session Total: 1 2"), Fault);  // nothing to split before the marker
}

TEST(StatsSummary, FixtureGivesHeaderAndOneRowPerTotalLine)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("QuorvantisStats.log"));
    // The summary is written beside the log, so the test works on a copy and the fixtures folder
    // stays unchanged.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_FIXTURES_DIR "/loganalysis/stats.log"), log));
    const SummaryResult r = summarizeStatsFile(log);
    EXPECT_EQ(r.status, SummaryStatus::Completed);
    EXPECT_EQ(r.summaryPath, log + ".summary.csv");
    EXPECT_EQ(r.rows, 2);
    EXPECT_EQ(readAll(r.summaryPath), readAll(QStringLiteral(QV_FIXTURES_DIR "/loganalysis/stats.expected.csv")));
}

TEST(StatsSummary, OutcomesWithoutRows)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("s.log"));

    writeFile(log, "no totals here\r\nnor here\r\n");
    SummaryResult r = summarizeStatsFile(log);
    EXPECT_EQ(r.status, SummaryStatus::Completed);
    EXPECT_EQ(readAll(r.summaryPath), std::string(kSummaryHeader) + "\r\n");

    // The log name stays the same, so the summary of the first run would otherwise still be there
    // and fail the check that an empty log leaves none.
    QFile::remove(r.summaryPath);
    writeFile(log, "");
    EXPECT_EQ(summarizeStatsFile(log).status, SummaryStatus::Empty);
    EXPECT_FALSE(QFileInfo::exists(r.summaryPath));

    EXPECT_EQ(summarizeStatsFile(dir.filePath(QStringLiteral("missing.log"))).status, SummaryStatus::NotFound);
}

TEST(StatsSummary, CancelKeepsRowsWrittenSoFar)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("s.log"));
    writeFile(log, "d 08:00:00 1 Session Total: 1\r\nd 08:01:00 2 Session Total: 2\r\nd 08:02:00 3 Session Total: 3\r\n");
    int calls = 0;
    // The callback returns true to go on. Calls 1 and 2 do, call 3 stops the run, and two of the
    // three rows are then in the file.
    const SummaryResult r = summarizeStatsFile(
        log, [&](Phase, std::int64_t, std::int64_t) { return ++calls <= 2; }, std::chrono::milliseconds(0));
    EXPECT_EQ(r.status, SummaryStatus::Cancelled);
    EXPECT_EQ(readAll(r.summaryPath), std::string(kSummaryHeader) + "\r\nd,08:00,1,1\r\nd,08:01,2,2\r\n");
}

}  // namespace
