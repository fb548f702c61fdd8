// Handler-log analysis on any log text, in both report forms, with the statistics summary rows
// and the screen and menu pictures it draws from the log's screen data.
#include "check.h"

#include "common/loganalysis/handlerlog.h"
#include "common/loganalysis/screenrender.h"
#include "common/loganalysis/statssummary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace qv::loganalysis;
    fuzz::Input in(data, size);
    const uint8_t mode = in.byte();
    const int rows = in.range(0, 30);
    const int cols = in.range(1, 90);
    // Drawn apart from rows and cols, so the position can lie outside the picture, such as row 20
    // of a 5-row screen.
    const int row = in.range(0, 30);
    const int col = in.range(0, 90);
    const std::string_view log = in.rest();

    AnalysisOptions options;
    options.form = (mode & 1) ? Form::Analyzer : Form::Administrator;
    // The analysis gets its own copy, which must hold no NUL afterwards; log keeps the raw bytes
    // for the later steps.
    std::string text(log);
    StringSink sink;
    const AnalysisResult r = analyzeText(text, options, sink);
    FUZZ_CHECK(r.status == Status::Completed || r.status == Status::Fault);
    FUZZ_CHECK(text.find('\0') == std::string::npos);

    // With no newline left, find gives npos and min cuts it to the size, so the next start is past
    // the end and the loop stops: "a\nb" gives lines at 0 and 2, then at is 4. An empty log still
    // gives one empty line.
    for (std::size_t at = 0; at <= log.size();) {
        const std::size_t end = std::min(log.find('\n', at), log.size());
        try {
            summaryRow(log.substr(at, end - at));
        } catch (const Fault&) {
        }
        at = end + 1;
    }

    std::string image(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), ' ');
    const std::size_t imageSize = image.size();
    Logging_FormatScreen(image, log, rows, cols, row, col);
    FUZZ_CHECK(image.size() == imageSize);
    std::string title(log.substr(0, log.size() / 2));
    std::string menu(log.substr(log.size() / 2));
    Logging_FormatMenu(title, menu, (mode & 2) ? rows : 0, cols);
    ExpandScreenBlanks(log);
    return 0;
}
