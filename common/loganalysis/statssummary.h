#pragma once
// Statistics summary: one CSV row per periodic "Session Total:" line of the server statistics
// log, for a spreadsheet.
#include "common/loganalysis/handlerlog.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace qv::loganalysis {

inline constexpr std::string_view kSummaryHeader =
    "Date,Time,Sessions,PSNT,PRCV,KBSNT,KBRCV,OOS,RTX,DUP,SOK,AGD,TXF,RCO,KEYS,SCANS";

// The row for one log line, or nothing when the line has no "Session Total:". A line whose
// part before "Session Total:" has no blank to split at is a fault (thrown as Fault).
std::optional<std::string> summaryRow(std::string_view line);

enum class SummaryStatus { Completed, NotFound, Empty, Cancelled, Fault };

struct SummaryResult {
    SummaryStatus status = SummaryStatus::Completed;
    Fault fault;
    QString summaryPath;
    std::int64_t rows = 0;
};

// Writes `logPath` + ".summary.csv" (replacing an old one): the header line and a row per
// "Session Total:" line. An empty log creates no summary. Cancel and faults keep the rows
// written so far. Progress runs with Phase::Summarizing over the log's bytes.
SummaryResult summarizeStatsFile(const QString& logPath, const ProgressFn& progress = {},
                                 std::chrono::milliseconds progressInterval = std::chrono::milliseconds(8));

QString summaryPath(const QString& logPath);

namespace text {
inline const char* const kSummaryTitle = "Server Statistics Summary";  // window caption and box titles
inline const char* const kSummaryProgress = "Processing Statistics...";
inline const char* const kNoStatistics = "There are no statistics to summarize.";
inline const char* const kSummaryCancelled = "Summary cancelled.";
}  // namespace text

}  // namespace qv::loganalysis
