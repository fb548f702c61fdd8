#pragma once
// Handler-log analysis: turns a session handler log (lines of "time stamp - message", CR LF)
// into a readable report of sessions, settings blocks, device input, screens, menus, device
// commands, printer traffic and graphical messages.
//
// The administrator's log viewer and the logsift program both run it; logsift runs the older
// form of the report (Form::Analyzer). No widgets here: the caller drives its own progress
// display through the callback and shows the messages that the outcome calls for.
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qv::loganalysis {

enum class Form {
    Administrator,  // the log viewer's analysis
    Analyzer        // logsift's older report
};

enum class Phase { Loading, Analyzing, Summarizing };

// Called at the start of each phase with value 0, then every `progressInterval` or so with the
// bytes done so far. Return false to cancel. Not called when nothing was asked for.
using ProgressFn = std::function<bool(Phase phase, std::int64_t value, std::int64_t maximum)>;

// Receives the report in large chunks, in order.
class ReportSink {
public:
    virtual ~ReportSink() = default;
    virtual void write(std::string_view chunk) = 0;
};

class StringSink : public ReportSink {
public:
    std::string text;
    void write(std::string_view chunk) override { text.append(chunk); }
};

struct AnalysisOptions {
    Form form = Form::Administrator;
    int rows = 25;  // initial screen size, until a device-configuration line gives another
    int cols = 80;
    // How often the progress callback runs; zero means after every line (tests).
    std::chrono::milliseconds progressInterval{8};
    // Bytes per read of the log file.
    std::int64_t loadPieceSize = 1 << 20;
    // The longest line the analysis holds; a longer one ends the run with error 7 ("Out of
    // memory"), the report keeping the lines written so far.
    std::int64_t maxLineBytes = std::int64_t(64) << 20;
};

// A run-time fault stops the run; number and description follow the error-box convention
// ("Error No. " + number + " Occurred - " + description).
struct Fault {
    int number = 0;
    QString description;
};

enum class Status { Completed, NotFound, Cancelled, Fault };

struct AnalysisResult {
    Status status = Status::Completed;
    Fault fault;                  // for Status::Fault
    std::int64_t linesAnalysed = 0;
};

// Analyses log text already in memory. NUL bytes are replaced by "0" in place first. The
// report goes to `sink` (whatever was written before a cancel or a fault stays written).
AnalysisResult analyzeText(std::string& logText, const AnalysisOptions& options, ReportSink& sink,
                           const ProgressFn& progress = {});

// The whole run on a file: create the report `logPath` + ".analysis.log" (replacing an old one)
// and analyse the log into it piece by piece, so memory stays the same whatever the log's size.
// The Loading phase is reported once, before the report is created (a cancel there creates no
// report); the Analyzing phase follows the bytes read.
// Administrator form: NotFound when no such file exists. Analyzer form: NotFound when the file
// cannot be opened for any reason.
struct RunResult {
    Status status = Status::Completed;
    Fault fault;
    QString reportPath;
    bool reportCreated = false;
    std::int64_t linesAnalysed = 0;
};
RunResult analyzeFile(const QString& logPath, const AnalysisOptions& options,
                      const ProgressFn& progress = {});

// The report's path beside the log.
QString analysisReportPath(const QString& logPath);

// The texts the callers show.
namespace text {
inline const char* const kNotFoundTitle = "Cannot open log file";
QString notFound(const QString& logPath);                       // "The <path> was not found."
inline const char* const kProgressCaption = "Analyzing Handler Log";
inline const char* const kLoading = "Loading log...";
inline const char* const kAnalyzing = "Analyzing log...";
inline const char* const kCancelled = "Analysis cancelled.";
inline const char* const kReportTitle = "Handler Log Analysis";  // also the cancel box's title
// The viewer title of the report: "Handler Log Analysis" + the log viewer's caption less its
// first 28 characters.
QString reportViewerTitle(const QString& viewerCaption);
// The error box of a fault: "Error No. <n> Occurred - <description>".
QString faultMessage(const Fault& fault);
}  // namespace text

}  // namespace qv::loganalysis
