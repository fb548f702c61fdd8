/*
 * Condenses a statistics log into CSV. summarizeStatsFile reads the log line by line, passes each
 * line to summaryRow and collects the rows in memory, then writes them in a single call at the
 * end. The log is checked before the summary file is opened, so a missing, unreadable or empty log
 * leaves an earlier summary untouched. Once the summary is open, a cancel or a bad line ends the
 * reading but not the final write.
 */
#include "common/loganalysis/statssummary.h"

#include "common/loganalysis/fields_p.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

namespace qv::loganalysis {

using namespace std::string_view_literals;

// For "D 10:15:30 12 Session Total: 5 7K" the row is "D,10:15,12,5,7": the first two words, the
// word before the marker, then the values after it.
std::optional<std::string> summaryRow(std::string_view line)
{
    constexpr std::string_view marker = "Session Total:"sv;
    const size_t k = line.find(marker);
    if (k == std::string_view::npos)
        return std::nullopt;

    std::vector<std::string_view> head;
    // The extra character is the marker's own "S". It forms the last piece when a blank stands
    // before it, which makes the last but one piece the session count.
    detail::splitEach(line.substr(0, k + 1), ' ', [&](std::string_view piece) { head.push_back(piece); });
    // Both head[1] and the last but one piece need at least two pieces; a marker at the very start
    // of the line gives only one.
    if (head.size() < 2)
        throw Fault{9, QStringLiteral("Subscript out of range")};

    std::string row;
    row += head[0];
    row += ',';
    row += head[1].substr(0, 5);
    row += ',';
    row += head[head.size() - 2];

    std::string tail(line.substr(k + marker.size()));
    // Needs its own copy of the text, since a view cannot be edited. Every "K" after the marker
    // goes, so 7K becomes the plain number 7.
    std::erase(tail, 'K');
    detail::splitEach(tail, ' ', [&](std::string_view value) {
        // Runs of blanks must not produce empty CSV columns, which would push later values under
        // the wrong heading.
        if (!value.empty()) {
            row += ',';
            row += value;
        }
    });
    return row;
}

QString summaryPath(const QString& logPath) { return logPath + QStringLiteral(".summary.csv"); }

SummaryResult summarizeStatsFile(const QString& logPath, const ProgressFn& progress,
                                 std::chrono::milliseconds progressInterval)
{
    SummaryResult result;
    result.summaryPath = summaryPath(logPath);
    const Fault accessError{75, QStringLiteral("Path/File access error")};

    const QFileInfo info(logPath);
    if (!info.exists() || info.isDir()) {
        result.status = SummaryStatus::NotFound;
        return result;
    }
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly)) {
        result.status = SummaryStatus::Fault;
        result.fault = accessError;
        return result;
    }
    const std::int64_t length = log.size();
    if (length == 0) {
        result.status = SummaryStatus::Empty;
        return result;
    }
    QFile summary(result.summaryPath);
    if (!summary.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        result.status = SummaryStatus::Fault;
        result.fault = accessError;
        return result;
    }
    std::string out(kSummaryHeader);
    out += "\r\n";

    auto last = std::chrono::steady_clock::now();
    // A cancel at this point skips the loop, yet the header line is still written.
    if (progress && !progress(Phase::Summarizing, 0, length))
        result.status = SummaryStatus::Cancelled;
    QByteArray line;
    try {
        while (result.status == SummaryStatus::Completed && !log.atEnd()) {
            line = log.readLine();
            // This view points into line's buffer and is valid only until the next read.
            std::string_view text(line.constData(), static_cast<size_t>(line.size()));
            // The line feed has to go first, because the carriage return stands before it.
            if (!text.empty() && text.back() == '\n')
                text.remove_suffix(1);
            if (!text.empty() && text.back() == '\r')
                text.remove_suffix(1);
            if (auto row = summaryRow(text)) {
                out += *row;
                out += "\r\n";
                ++result.rows;
            }
            if (progress) {
                const auto now = std::chrono::steady_clock::now();
                // An interval of zero reports after every line.
                if (progressInterval.count() == 0 || now - last >= progressInterval) {
                    last = now;
                    if (!progress(Phase::Summarizing, log.pos(), length))
                        result.status = SummaryStatus::Cancelled;
                }
            }
        }
    } catch (const Fault& fault) {
        // The fault comes from summaryRow; rows collected before it remain in out and are written
        // below.
        result.status = SummaryStatus::Fault;
        result.fault = fault;
    }
    // A short write turns a completed or cancelled run into an access error, but an earlier fault
    // keeps its own number and text.
    if (summary.write(out.data(), static_cast<qint64>(out.size())) != static_cast<qint64>(out.size()) &&
        result.status != SummaryStatus::Fault) {
        result.status = SummaryStatus::Fault;
        result.fault = accessError;
    }
    return result;
}

}  // namespace qv::loganalysis
