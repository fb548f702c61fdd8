/*
 * Checks the analysis that turns a handler log into a readable report, from whole reports down to
 * single rules, faults and the handling of files. Cases held in memory build their log with
 * logLine and sendLine and collect the report in a StringSink, mostly through analyze(). Cases on
 * disk call analyzeFile, which writes the report beside the log with ".analysis.log" added to its
 * name. Those cases work in temporary folders and also cover progress, cancelling, the line limit
 * and memory use.
 */
#include "common/loganalysis/handlerlog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace qv::loganalysis;

namespace {

// QV_FIXTURES_DIR has to be a string literal supplied by the build, as it is joined to the rest of
// the path at compile time.
const QString kFixtures = QStringLiteral(QV_FIXTURES_DIR "/loganalysis/");

// A file that cannot be opened comes back as a message with its path, so a comparison fails with
// the reason in view instead of looking like an empty report. The size is passed on explicitly,
// which keeps NUL bytes.
std::string readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<cannot open " + path.toStdString() + ">";
    const QByteArray data = f.readAll();
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

// The file is opened without text mode, so CR LF pairs are written unchanged. A failed ASSERT_TRUE
// leaves this helper but not the test that called it.
void writeFile(const QString& path, const std::string& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data.data(), static_cast<qint64>(data.size()));
}

// Splits at CR LF and leaves a lone LF inside its line. The text after the last CR LF is added
// too, so "a\r\n" gives two entries, "a" and an empty one, and a missing final line end shows up
// as a different count.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t k; (k = text.find("\r\n", from)) != std::string::npos; from = k + 2)
        lines.push_back(text.substr(from, k - from));
    lines.push_back(text.substr(from));
    return lines;
}

// Compares report texts line by line, so a failure names the first line that differs.
void expectSameReport(const std::string& actual, const std::string& expected)
{
    const auto a = splitLines(actual), e = splitLines(expected);
    // The loop stops at the shorter report, so nothing is read past its end; missing or extra
    // lines are caught by the count check that follows.
    for (size_t i = 0; i < std::min(a.size(), e.size()); ++i)
        ASSERT_EQ(a[i], e[i]) << "report line " << i + 1;
    ASSERT_EQ(a.size(), e.size()) << "number of report lines";
    EXPECT_EQ(actual, expected);
}

// The stamp has 23 characters and logLine adds " - ", so a message starts after 26 characters. The
// short-line rule tested below rests on that number.
const std::string T = "2026-12-17 08:00:00.000";
std::string logLine(const std::string& message, const std::string& stamp = T)
{
    return stamp + " - " + message + "\r\n";
}
// The opening quote is written here, but the closing one must be part of rest, which is why the
// callers end their text with "~'". The count of 42 bytes stays the same whatever the length of
// rest.
std::string sendLine(const std::string& rest, const std::string& stamp = T)
{
    return logLine("SEND: (00042 bytes) '" + rest, stamp);
}

// The log is taken by value, so the analysis works on a copy and the caller's text stays as it
// was. The status and fault are handed back only if result is given.
std::string analyze(std::string log, Form form = Form::Administrator, AnalysisResult* result = nullptr)
{
    AnalysisOptions options;
    options.form = form;
    StringSink sink;
    const AnalysisResult r = analyzeText(log, options, sink);
    if (result)
        *result = r;
    return sink.text;
}

// ---------------------------------------------------------------- golden reports

struct Golden {
    const char* log;
    Form form;
    const char* expected;
};

// GoogleTest finds this function by argument-dependent lookup and uses it to name the parameter in
// failure messages, where it would otherwise print the raw bytes of the struct.
void PrintTo(const Golden& g, std::ostream* os)
{
    *os << g.log << (g.form == Form::Administrator ? " (administrator)" : " (logsift)");
}

class GoldenReport : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenReport, MatchesHandWrittenReport)
{
    const Golden g = GetParam();
    // The report is written beside the log, so the fixture is copied first; otherwise each run
    // would leave files in the fixtures folder.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath(QString::fromLatin1(g.log));
    ASSERT_TRUE(QFile::copy(kFixtures + QString::fromLatin1(g.log), log));

    AnalysisOptions options;
    options.form = g.form;
    const RunResult run = analyzeFile(log, options);
    ASSERT_EQ(run.status, Status::Completed) << run.fault.description.toStdString();
    EXPECT_EQ(run.reportPath, log + ".analysis.log");
    const std::string expected = readAll(kFixtures + QString::fromLatin1(g.expected));
    expectSameReport(readAll(run.reportPath), expected);

    // Read in pieces that cut lines, CR LF pairs and runs of NULs anywhere: the same report.
    options.loadPieceSize = 7;
    // The second run writes to the same path, so run.reportPath from the first run still names the
    // report that is read next.
    ASSERT_EQ(analyzeFile(log, options).status, Status::Completed);
    expectSameReport(readAll(run.reportPath), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, GoldenReport,
    ::testing::Values(Golden{"basics.log", Form::Administrator, "basics.admin.expected"},
                      Golden{"basics.log", Form::Analyzer, "basics.logsift.expected"},
                      Golden{"screens.log", Form::Administrator, "screens.admin.expected"},
                      Golden{"screens.log", Form::Analyzer, "screens.logsift.expected"},
                      Golden{"commands.log", Form::Administrator, "commands.admin.expected"},
                      Golden{"commands.log", Form::Analyzer, "commands.logsift.expected"},
                      Golden{"graphics.log", Form::Administrator, "graphics.admin.expected"},
                      Golden{"graphics.log", Form::Analyzer, "graphics.logsift.expected"}),
    [](const auto& info) {
        // GoogleTest accepts letters, digits and underscores in test names, so the ".log" is cut
        // off. The suffix for the form keeps the names unique, as each log is listed twice:
        // "basics.log" becomes basics_admin and basics_logsift.
        std::string name = info.param.log;
        name = name.substr(0, name.find('.'));
        return name + (info.param.form == Form::Administrator ? "_admin" : "_logsift");
    });

// ---------------------------------------------------------------- single rules

TEST(HandlerLogLines, LineEndsAndShortLines)
{
    // Only CR LF ends a line; a last line without it is not analysed.
    EXPECT_EQ(analyze(logLine("Host Group = A") + T + " - Host Group = B"), "[" + T + "] Selected Host Group: A\r\n");
    // A lone LF does not end a line, so both parts are one message.
    EXPECT_EQ(analyze(T + " - Host Group = A\n" + T + " - X\r\n"),
              "[" + T + "] Selected Host Group: A\n" + T + " - X\r\n");
    // 26 characters or fewer carry no message, even inside a block.
    EXPECT_EQ(analyze(logLine("*** Client Settings Processing Start ***") + "12345678901234567890123456\r\n"),
              "[" + T + "] *** Client Settings Processing Start ***\r\n");
    // The length is given because a plain literal would end at the NUL: 13 characters, the NUL and
    // CR LF make 16. The line itself has 14 characters, too few to carry a message.
    EXPECT_EQ(analyze(std::string("Host Group = \0\r\n", 16)), "");
}

TEST(HandlerLogLines, NulBecomesZeroEverywhere)
{
    std::string log = logLine(std::string("Host Group = A\0B", 16));
    log[3] = '\0';  // inside the time stamp
    // Index 3 is the last digit of 2026, so the stamp reads 2020, and the NUL between A and B
    // gives A0B.
    EXPECT_EQ(analyze(log), "[2020-12-17 08:00:00.000] Selected Host Group: A0B\r\n");
}

TEST(HandlerLogLines, DeviceConfigurationColumns)
{
    const std::string head = "kvr_GetDeviceConfig() returns 'AB~0123456789~DEVICE0001~";
    // Leading zeros are dropped, so 08 rows become 8. Column values starting with a letter, in
    // either case, fit a hexadecimal reading less 100: C8 is 200 and gives 100, E8 is 232 and
    // gives 132. Plain digits such as 99 stay as they are.
    const struct { const char* rows; const char* cols; const char* wantRows; const char* wantCols; } cases[] = {
        {"25", "80", "25", "80"}, {"16", "C8", "16", "100"}, {"08", "E8", "8", "132"},
        {"24", "99", "24", "99"}, {"24", "c8", "24", "100"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(analyze(logLine(head + c.rows + "~" + c.cols + "~'")),
                  "[" + T + "] Device Type: DEVICE0001\r\n[" + T + "] Device Rows: " + c.wantRows + "\r\n[" + T +
                      "] Device Cols: " + c.wantCols + "\r\n")
            << c.cols;
    }
}

TEST(HandlerLogLines, DeviceConfigurationResetsTheScreenSize)
{
    // The configuration sets 2 rows by 3 columns, so the frame is three characters wide and two
    // lines high. Positions in the SEND text count from zero: 01~01 is reported as Row 2, Col 2.
    const std::string log = logLine("kvr_GetDeviceConfig() returns 'AB~0123456789~DEVICE0001~02~03~'") +
                            sendLine("14~01~01~0001~Q~'");
    const std::string report = analyze(log);
    EXPECT_NE(report.find("] SCREEN UPDATE at Row 2, Col 2, Length 1, Data 'Q'\r\n|---|\r\n|   |\r\n| Q |\r\n|---|\r\n"),
              std::string::npos)
        << report;
}

TEST(HandlerLogLines, InitialScreenSizeComesFromOptions)
{
    AnalysisOptions options;
    // With no device configuration in the log, the size comes from these options: one row of four
    // columns, where "ab" is followed by two blanks. This form also words the entry as
    // kvr_xyPrint, where the administrator form writes SCREEN UPDATE.
    options.form = Form::Analyzer;
    options.rows = 1;
    options.cols = 4;
    std::string log = sendLine("14~00~00~0002~ab~'");
    StringSink sink;
    analyzeText(log, options, sink);
    EXPECT_EQ(sink.text, "[" + T + "] kvr_xyPrint at Row 1, Col 1, Length 2, Data 'ab'\r\n|----|\r\n|ab  |\r\n|----|\r\n");
}

TEST(HandlerLogLines, BusyTimer)
{
    // The bytes FE 03 stand for three blanks, so the second text overwrites [INH] with an empty
    // pair of brackets at the same column. That is what stops the timer.
    const std::string on = "14~00~00~0007~xx[INH]~'", off = "14~00~00~0006~xx[\xFE\x03]~'";
    // In the first case the milliseconds of the stop are below those of the start, so a second has
    // to be borrowed: 3.100 - 1.900 = 1.200. The last case must not turn negative when the time of
    // day starts again at zero.
    const struct { const char* why; std::string start, stop, want; } cases[] = {
        {"same minute", "2026-12-17 08:00:01.900", "2026-12-17 08:00:03.100", "1.200"},
        {"milliseconds above the start", "2026-12-17 08:00:01.100", "2026-12-17 08:00:03.900", "2.800"},
        {"across midnight", "2026-12-17 23:59:59.900", "2026-12-18 00:00:00.100", "0.200"},
    };
    for (const auto& c : cases) {
        const std::string report = analyze(sendLine(on, c.start) + sendLine(off, c.stop));
        EXPECT_NE(report.find("[" + c.stop + "] Host system was busy for " + c.want + " seconds\r\n"), std::string::npos)
            << c.why << "\n" << report;
    }
    // The blanked indicator somewhere else does not stop the timer; a second [INH] does not restart it.
    const std::string report = analyze(sendLine(on, "2026-12-17 08:00:01.000") +
                                       sendLine("14~00~00~0005~[\xFE\x03]~'", "2026-12-17 08:00:02.000") +
                                       sendLine(on, "2026-12-17 08:00:03.000") +
                                       sendLine(off, "2026-12-17 08:00:04.500"));
    // The time runs from the first [INH] at 01.000 to 04.500. A restart at 03.000 would give
    // 1.500, and a stop at 02.000 would give 1.000.
    EXPECT_NE(report.find("[2026-12-17 08:00:04.500] Host system was busy for 3.500 seconds"), std::string::npos)
        << report;
    // The inner search finds the first "busy for" and the outer one starts just behind it, so npos
    // means that the time was reported once.
    EXPECT_EQ(report.find("busy for", report.find("busy for") + 1), std::string::npos) << report;
}

TEST(HandlerLogLines, MenuOptionsAreJoinedAndANewTitleEmptiesThem)
{
    // Code 21 sets the title, 22 adds an option and 23 writes the menu. Option x belongs to title
    // A and is gone once title B arrives, so the report shows B with y and z.
    const std::string log = sendLine("21~01~03~0010~00001~01~A~'") + sendLine("22~01~01~001~x~'") +
                            sendLine("21~01~03~0010~00001~01~B~'") + sendLine("22~01~01~001~y~'") +
                            sendLine("22~01~01~001~z~'") + sendLine("23~'");
    AnalysisOptions options;
    options.rows = 0;  // the plain block shows the options as held
    std::string text = log;
    StringSink sink;
    analyzeText(text, options, sink);
    EXPECT_EQ(sink.text, "[" + T + "] MENU DISPLAY\r\n\r\nB\r\n-\r\ny\r\nz\r\n\r\n\r\n");
}

// ---------------------------------------------------------------- faults

TEST(HandlerLogFaults, EndTheRunAndKeepEarlierLines)
{
    const std::string before = logLine("Host Group = kept");
    const std::string kept = "[" + T + "] Selected Host Group: kept\r\n";
    // alsoKept is what the faulty line itself had written before the fault: an entry is left half
    // finished in the report, not taken back.
    const struct { const char* why; std::string line; int number; std::string alsoKept; } cases[] = {
        {"image with too few fields", sendLine("58~1~2~3~4~5~6~7~~'"), 9,
         "[" + T + "] GRAPHIC IMAGE:\r\n[" + T + "] Row, Col: 02,001\r\n[" + T + "] Hgt, Wdt: 04,003\r\n[" + T +
             "] Bdr Colr: Green \r\n[" + T + "] File CRC: 6\r\n[" + T + "] Mnemonic: 7\r\n"},
        {"dialog with a button but no response", sendLine("56~Title~Text~OK~'"), 9,
         "[" + T + "] GRAPHIC DIALOG:\r\n[" + T + "]      Title: Title\r\n[" + T + "]    Message: Text\r\n[" + T +
             "]   Button 1: OK\r\n"},
        {"indicator digit other than 0 and 1", sendLine("54~1201A0100105010~'"), 9, ""},
        {"time stamp that is no time of day", sendLine("14~00~00~0005~[INH]~'", "2026-12-17 25:61:00.000"), 13,
         "[2026-12-17 25:61:00.000] SCREEN UPDATE at Row 1, Col 1, Length 5, Data '[INH]'\r\n" + std::string("|") +
             std::string(80, '-') + "|\r\n|[INH]" + std::string(75, ' ') + "|\r\n"},
        {"negative screen size", logLine("kvr_GetDeviceConfig() returns 'AB~0123456789~DEVICE0001~25~Cz~'"), 5, ""},
    };
    for (const auto& c : cases) {
        AnalysisResult result;
        // The line after the faulty one must not be analysed; its text "never" is searched for
        // below.
        std::string report = analyze(before + c.line + logLine("Host Group = never"), Form::Administrator, &result);
        EXPECT_EQ(result.status, Status::Fault) << c.why;
        EXPECT_EQ(result.fault.number, c.number) << c.why;
        // This has to be an ASSERT: substr(kept.size()) below would throw if the report were
        // shorter than the kept line.
        ASSERT_EQ(report.substr(0, kept.size()), kept) << c.why;
        if (c.number == 13) {
            // The screen picture was written before the timer read the time; only its start is checked.
            EXPECT_EQ(report.substr(kept.size(), c.alsoKept.size()), c.alsoKept) << c.why;
        } else {
            EXPECT_EQ(report.substr(kept.size()), c.alsoKept) << c.why;
        }
        EXPECT_EQ(report.find("never"), std::string::npos) << c.why;
    }
    // The initial size of the older form comes from the user; an image beyond 16 bits is refused.
    AnalysisOptions huge;
    // An image of 200 x 200 has 40,000 cells, more than the 32,767 of a signed 16-bit number. The
    // fault comes before the first line is analysed, so even the good line is missing from the
    // sink.
    huge.rows = 200;
    huge.cols = 200;
    std::string log = before;
    StringSink sink;
    const AnalysisResult result = analyzeText(log, huge, sink);
    EXPECT_EQ(result.status, Status::Fault);
    EXPECT_EQ(result.fault.number, 6);
    EXPECT_EQ(sink.text, "");

    EXPECT_EQ(text::faultMessage(Fault{9, QStringLiteral("Subscript out of range")}),
              QStringLiteral("Error No. 9 Occurred - Subscript out of range"));
}

// ---------------------------------------------------------------- the run on a file

// Analyses the log with no more than `allowed` bytes of memory beyond what the process holds and
// ends the process: 0 when the run completed.
[[noreturn]] void analyzeWithin(const QString& log, std::int64_t allowed)
{
    // The first number in statm is the size of the process's address space in pages. Multiplied by
    // the page size it gives the bytes in use, and the limit is set that many bytes plus the
    // allowance.
    std::ifstream statm("/proc/self/statm");
    std::int64_t pages = 0;
    statm >> pages;
    rlimit limit{};
    limit.rlim_cur = rlim_t(pages * sysconf(_SC_PAGESIZE) + allowed);
    limit.rlim_max = RLIM_INFINITY;
    setrlimit(RLIMIT_AS, &limit);
    const RunResult run = analyzeFile(log, AnalysisOptions{});
    // The line count guards against a run that completes without reading the whole log: 64 MB in
    // lines of 43 or 44 bytes is about 1.5 million lines. _Exit ends the process without running
    // destructors or exit handlers under the tight limit.
    std::_Exit(run.status == Status::Completed && run.linesAnalysed > 1000000 ? 0 : 1);
}

class HandlerLogRun : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString log;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        log = dir.filePath(QStringLiteral("QuorvantisHandler.10.0.0.15.log"));
        std::string text;
        for (int i = 0; i < 50; ++i)
            text += logLine("Host Group = G" + std::to_string(i));
        writeFile(log, text);
    }
    // With an interval of zero the progress callback is not held back by time, and pieces of 100
    // bytes split the 2,190 bytes of the standard log into 22 loading steps.
    static AnalysisOptions everyStep()
    {
        AnalysisOptions options;
        options.progressInterval = std::chrono::milliseconds(0);
        options.loadPieceSize = 100;
        return options;
    }
};

TEST_F(HandlerLogRun, CancelWhileLoadingCreatesNoReport)
{
    // The earlier report must survive, which shows that the report file is not opened before
    // loading has finished.
    writeFile(log + ".analysis.log", "earlier report");
    int calls = 0;
    const RunResult run = analyzeFile(log, everyStep(), [&](Phase phase, std::int64_t, std::int64_t) {
        EXPECT_EQ(phase, Phase::Loading);
        // The first call already makes calls 1, so the callback returns false and cancels at once.
        return ++calls < 1;
    });
    EXPECT_EQ(run.status, Status::Cancelled);
    EXPECT_FALSE(run.reportCreated);
    EXPECT_EQ(readAll(log + ".analysis.log"), "earlier report");
}

TEST_F(HandlerLogRun, CancelWhileAnalysingKeepsLinesWrittenSoFar)
{
    int analysing = 0;
    const RunResult run = analyzeFile(log, everyStep(), [&](Phase phase, std::int64_t, std::int64_t) {
        if (phase != Phase::Analyzing)
            return true;
        return ++analysing <= 3;  // the start call, then one call after each line
    });
    EXPECT_EQ(run.status, Status::Cancelled);
    EXPECT_TRUE(run.reportCreated);
    // The fourth analysing call comes after the line G2 and returns false, so exactly three lines
    // are in the report.
    EXPECT_EQ(readAll(run.reportPath), "[" + T + "] Selected Host Group: G0\r\n[" + T + "] Selected Host Group: G1\r\n[" +
                                           T + "] Selected Host Group: G2\r\n");
}

TEST_F(HandlerLogRun, ProgressRunsThroughBothPhasesWithinTheirMaximum)
{
    const std::int64_t size = QFileInfo(log).size();
    std::vector<std::tuple<Phase, std::int64_t, std::int64_t>> seen;
    const RunResult run = analyzeFile(log, everyStep(), [&](Phase p, std::int64_t v, std::int64_t m) {
        seen.emplace_back(p, v, m);
        return true;
    });
    ASSERT_EQ(run.status, Status::Completed);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), std::make_tuple(Phase::Loading, std::int64_t{0}, size));
    bool analysing = false;
    std::int64_t last = -1;
    // Once analysing has begun, loading must not come back. Within a phase the value may stand
    // still but not fall; last goes back to -1 at the change because the second phase counts from
    // the start again.
    for (const auto& [p, v, m] : seen) {
        if (p == Phase::Analyzing && !analysing) {
            analysing = true;
            last = -1;
        }
        EXPECT_EQ(p, analysing ? Phase::Analyzing : Phase::Loading);
        EXPECT_EQ(m, size);
        EXPECT_GE(v, last);
        EXPECT_LE(v, m);
        last = v;
    }
    EXPECT_TRUE(analysing);
    // The last call must reach the full size, so a progress display does not stop short of its
    // end.
    EXPECT_EQ(last, size);
    EXPECT_EQ(run.linesAnalysed, 50);
}

TEST_F(HandlerLogRun, ALineLongerThanTheLimitEndsTheRunAndTheReportKeepsItsLines)
{
    AnalysisOptions options = everyStep();
    options.maxLineBytes = 1000;
    std::string text;
    for (int i = 0; i < 3; ++i)
        text += logLine("Host Group = G" + std::to_string(i));
    // This line has 5,041 bytes against a limit of 1,000 and spans more than fifty loading pieces.
    text += logLine("Host Group = " + std::string(5000, 'x'));
    text += logLine("Host Group = never");
    writeFile(log, text);
    const RunResult run = analyzeFile(log, options);
    EXPECT_EQ(run.status, Status::Fault);
    EXPECT_EQ(run.fault.number, 7);
    EXPECT_EQ(text::faultMessage(run.fault), QStringLiteral("Error No. 7 Occurred - Out of memory"));
    EXPECT_EQ(readAll(run.reportPath), "[" + T + "] Selected Host Group: G0\r\n[" + T + "] Selected Host Group: G1\r\n[" +
                                           T + "] Selected Host Group: G2\r\n");
}

TEST_F(HandlerLogRun, MemoryStaysTheSameWhateverTheLogsSize)
{
    // A log four times the memory the run may take beyond what it holds already.
    constexpr std::int64_t kAllowed = std::int64_t(16) << 20;
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // One block of about 1 MB is built and written again and again, so the test itself never holds
    // the whole log in memory.
    std::string block;
    while (block.size() < (1u << 20))
        block += logLine("Host Group = G" + std::to_string(block.size() % 97));
    for (std::int64_t written = 0; written < 4 * kAllowed; written += static_cast<std::int64_t>(block.size()))
        f.write(block.data(), static_cast<qint64>(block.size()));
    f.close();
    // EXPECT_EXIT runs the call in a child process, so neither the memory limit nor the _Exit
    // touches the test program.
    EXPECT_EXIT(analyzeWithin(log, kAllowed), ::testing::ExitedWithCode(0), "");
}

TEST_F(HandlerLogRun, ReportReplacesAnEarlierOne)
{
    // The old text is longer than the new report of about 2,600 bytes, so a file that was
    // overwritten without being cut would still end in x.
    writeFile(log + ".analysis.log", std::string(10000, 'x'));
    const RunResult run = analyzeFile(log, AnalysisOptions{});
    ASSERT_EQ(run.status, Status::Completed);
    // The 29 characters are the bracket, the 23 of the stamp and the 5 of "] Sel".
    EXPECT_EQ(readAll(run.reportPath).substr(0, 29), "[" + T + "] Sel");
    EXPECT_EQ(readAll(run.reportPath).find('x'), std::string::npos);
}

TEST_F(HandlerLogRun, MissingLogIsNotFoundInBothForms)
{
    AnalysisOptions analyzer;
    analyzer.form = Form::Analyzer;
    // An empty path and a folder count as not found too, just like a missing file, and no report
    // may appear beside them.
    const struct { QString path; AnalysisOptions options; } cases[] = {
        {dir.filePath(QStringLiteral("missing.log")), AnalysisOptions{}},
        {dir.filePath(QStringLiteral("missing.log")), analyzer},
        {QString(), analyzer},
        {dir.path(), AnalysisOptions{}},
        {dir.path(), analyzer},
    };
    for (const auto& c : cases) {
        const RunResult run = analyzeFile(c.path, c.options);
        EXPECT_EQ(run.status, Status::NotFound) << c.path.toStdString();
        EXPECT_FALSE(run.reportCreated);
        EXPECT_FALSE(QFileInfo::exists(c.path + ".analysis.log"));
    }
    EXPECT_EQ(text::notFound(QStringLiteral("/x/y.log")), QStringLiteral("The /x/y.log was not found."));
}

TEST(HandlerLogTexts, ViewerTitleDropsTheCaptionHead)
{
    // The first 28 characters of the caption are dropped whatever they are, and the rest, " on
    // SRV1", follows the new head.
    EXPECT_EQ(text::reportViewerTitle(QString(28, QLatin1Char('x')) + QStringLiteral(" on SRV1")),
              QStringLiteral("Handler Log Analysis on SRV1"));
}

}  // namespace
