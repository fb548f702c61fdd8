/*
 * Turns a handler log into a readable report. analyzeFile and analyzeText both go through
 * runAnalysis, where LineFeeder cuts the text into lines and Analyzer::line picks the rule for
 * each by how its message begins. Report text gathers in the Analyzer and leaves for the
 * ReportSink in large chunks. The Analyzer carries the screen image, menu, printer data and busy
 * timer from line to line, so lines must come in log order. Bad data throws a RunFault, which
 * runAnalysis turns into the result's status, and Ticker reports progress and lets the caller
 * cancel.
 */
#include "common/loganalysis/handlerlog.h"

#include "common/loganalysis/fields_p.h"
#include "common/loganalysis/screenrender.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace qv::loganalysis {

using namespace detail;
using namespace std::string_view_literals;

namespace {

// Thrown inside the analysis; ends the run with the error box of the convention.
struct RunFault {
    int number;
    // Must be a string literal: only the pointer travels with the fault, and it is read after the
    // analysis has been unwound.
    const char* description;
};
const RunFault kTypeMismatch{13, "Type mismatch"};
const RunFault kSubscript{9, "Subscript out of range"};
const RunFault kInvalidCall{5, "Invalid procedure call or argument"};
const RunFault kOverflow{6, "Overflow"};

// 1 << 20 is 1,048,576 bytes. It is tested between lines, so a chunk can be larger by what the
// last line added.
constexpr size_t kFlushAt = 1 << 20;
constexpr std::string_view kSeparator =
    "--------------------------------------------------------------------------------"sv;
static_assert(kSeparator.size() == 80);

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && std::memcmp(s.data(), prefix.data(), prefix.size()) == 0;
}

bool endsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() &&
           std::memcmp(s.data() + s.size() - suffix.size(), suffix.data(), suffix.size()) == 0;
}

// Packs two characters into one number that can serve as a case label: '1', '2' gives 0x31 * 256 +
// 0x32 = 0x3132. A message too short for a command gives 0 from at() and so matches no label.
constexpr int code2(char a, char b)
{
    return (static_cast<unsigned char>(a) << 8) | static_cast<unsigned char>(b);
}

// The index is the command number as sent, so entries must keep their places and a number without
// a text needs a nullptr. Each text begins with "]" because put() writes "[" and the time stamp
// before it.
const char* const kDeviceCommands[] = {
    nullptr,
    "] DEVICE COMMAND - Reload Client INI File",
    "] DEVICE COMMAND - Restart Client",
    "] DEVICE COMMAND - Warm Boot Device",
    "] DEVICE COMMAND - Clear Client Log",
    "] DEVICE COMMAND - Display Radio Stats",
    "] DEVICE COMMAND - Process Echo Test",
    "] DEVICE COMMAND - Disconnect Device",
    nullptr,  // 08 has no entry
    "] DEVICE COMMAND - Disable Scanner Laser",
    "] DEVICE COMMAND - Enable Scanner Laser",
    "] DEVICE COMMAND - Trigger Soft Scan",
    "] DEVICE COMMAND - DM Agent Start",
    "] DEVICE COMMAND - DM Agent Stop",
    "] TTS COMMAND - Repeat Last Phrase",
    "] TTS COMMAND - Speak Louder",
    "] TTS COMMAND - Speak Softer",
    "] TTS COMMAND - Speak Faster",
    "] TTS COMMAND - Speak Slower",
    "] TTS COMMAND - Speak Higher",
    "] TTS COMMAND - Speak Lower",
    "] TTS COMMAND - Reset Defaults",
    "] DEVICE COMMAND - Show Keyboard QWERTY Style",
    "] DEVICE COMMAND - Hide Keyboard",
    "] DEVICE COMMAND - Enable One-Shot Scan",
    "] DEVICE COMMAND - Show Keyboard NumberSymbol Style",
    "] DEVICE COMMAND - Show Keyboard NumPad Style",
    "] DEVICE COMMAND - Show Keyboard Function Style",
    "] DEVICE COMMAND - Show Keyboard Control Style",
    "] DEVICE COMMAND - Show BrioMenu",
    "] DEVICE COMMAND - Show BrioPanel",
    "] DEVICE COMMAND - Hide BrioPanel",
    "] DEVICE COMMAND - Toggle BrioPanel",
    "] DEVICE COMMAND - Toggle Keyboard Qwerty Style",
    "] DEVICE COMMAND - Toggle Keyboard NumberSymbol Style",
    "] DEVICE COMMAND - Toggle Keyboard Numpad Style",
    "] DEVICE COMMAND - Toggle Keyboard Function Style",
    "] DEVICE COMMAND - Toggle Keyboard Control Style",
    "] DEVICE COMMAND - Cycle Keyboard",
};
constexpr int kLastAnalyzerCommand = 29;  // the older report knows commands up to 29 only

// Any character but 0 or 1, a missing one included, is a fault that ends the run. "No " is padded
// so both words take three columns.
const char* flagWord(char digit)
{
    if (digit == '0')
        return "No ";
    if (digit == '1')
        return "Yes";
    throw kSubscript;
}

// Unlike flagWord this never faults: whatever is not '1', even a missing character, counts as No.
const char* yesNo(char c) { return c == '1' ? "Yes" : "No"; }

const char* imageAlignment(std::int64_t n)
{
    switch (n) {
    case 0: return "Fill";
    case 1: return "Left";
    case 2: return "Right";
    default: return "Center";
    }
}

// Seconds since midnight of a "hh:mm:ss" time of day.
int timeOfDay(std::string_view t)
{
    auto two = [&](size_t i) {
        if (i + 1 >= t.size() || t[i] < '0' || t[i] > '9' || t[i + 1] < '0' || t[i + 1] > '9')
            throw kTypeMismatch;
        return (t[i] - '0') * 10 + (t[i + 1] - '0');
    };
    // The shape is checked before the digits, and the ranges after them, so "24:00:00" is a fault
    // just as "1:02:03" is. "01:02:03" gives 3600 + 120 + 3 = 3723.
    if (t.size() != 8 || t[2] != ':' || t[5] != ':')
        throw kTypeMismatch;
    const int h = two(0), m = two(3), s = two(6);
    if (h > 23 || m > 59 || s > 59)
        throw kTypeMismatch;
    return h * 3600 + m * 60 + s;
}

// Holds the report being built and everything one log line leaves for later ones. The time stamp
// and message are views into the text passed to line() and are valid only during that call;
// whatever must last longer is copied into strings.
class Analyzer {
public:
    // Can throw when the configured size is out of range, which is why runAnalysis constructs the
    // analyser inside its try block.
    Analyzer(const AnalysisOptions& options, ReportSink& sink)
        : admin_(options.form == Form::Administrator), sink_(sink)
    {
        setScreenSize(options.rows, options.cols);
    }

    void line(std::string_view ln);

    void flushIfFull()
    {
        if (out_.size() >= kFlushAt)
            flush();
    }
    void flush()
    {
        if (!out_.empty()) {
            sink_.write(out_);
            out_.clear();
        }
    }

private:
    // Report writing. A report line is "[" + time stamp + text beginning with "]".
    void begin()
    {
        out_ += '[';
        out_ += t_;
    }
    void end() { out_ += "\r\n"; }
    void put(std::string_view text)
    {
        begin();
        out_ += text;
        end();
    }
    void put(std::string_view text, std::string_view value)
    {
        begin();
        out_ += text;
        out_ += value;
        end();
    }
    void putNumber(std::string_view text, std::int64_t value)
    {
        begin();
        out_ += text;
        appendNumber(out_, value);
        end();
    }
    void lineItself() { put("] "sv, m_); }
    void separator()
    {
        out_ += kSeparator;
        end();
    }

    void setScreenSize(std::int64_t rows, std::int64_t cols)
    {
        // The sizes are 16-bit values and the image is rows x cols characters.
        if (rows < -32768 || rows > 32767 || cols < -32768 || cols > 32767)
            throw kOverflow;
        // Worked out in 64 bits so the product itself cannot overflow. 25 x 80 = 2000 is accepted;
        // 200 x 200 = 40000 is an overflow although both sides fit; one negative side is an
        // invalid call.
        const std::int64_t size = rows * cols;
        if (size < 0)
            throw kInvalidCall;
        if (size > 32767)
            throw kOverflow;
        rows_ = static_cast<int>(rows);
        cols_ = static_cast<int>(cols);
        clearScreen();
    }
    void clearScreen() { image_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(cols_), ' '); }

    // A closing "~'" marks the end of the printer data and is taken off. Without it the data was
    // broken by a line end in the log, so that line end is put back before the next part is added.
    void appendPrinter(std::string_view s)
    {
        if (endsWith(s, "~'"sv)) {
            printer_.append(s.substr(0, s.size() - 2));
        } else {
            printer_.append(s);
            printer_ += "\r\n";
        }
    }

    void deviceConfig();
    void deviceInput();
    void serverMessage();
    void screenUpdate(bool withCursor);
    void deviceCommand();
    void labels(bool buttons);
    void fields();
    std::string_view graphicList(std::string_view clearLabel, std::string_view countLabel);
    void beginPlacement(std::string_view item);
    void image();
    void dialog();
    void indicators();
    void busyStart(std::int64_t position);
    void busyWrite();

    const bool admin_;
    ReportSink& sink_;
    std::string out_;

    std::string_view t_;  // time stamp of the current line
    std::string_view m_;  // its message

    int rows_ = 25, cols_ = 80;
    std::string image_;
    std::string scratch_;
    // Set between a Start and an End line of the three processing blocks; while it is set every
    // message is copied to the report.
    bool block_ = false;
    std::string printer_;
    // Set by a printer data message: lines that follow without a time stamp mark belong to that
    // data.
    bool printerContinues_ = false;
    std::string menuTitle_, menuOptions_;
    std::int64_t busyPosition_ = 0;  // 0: not timing
    int busyStartTime_ = 0;
    std::int64_t busyStartMs_ = 0;
};

// A log line is 23 characters of time stamp, " - " and the message from position 27. Lines of 26
// characters or fewer are printer data or are dropped, so from here on the message has at least
// one character and m_[0] can be read.
void Analyzer::line(std::string_view ln)
{
    if (ln.size() <= 26) {
        if (printerContinues_)
            appendPrinter(ln);
        return;
    }
    // The mark ends printer data before this line could be added to it. A longer line without the
    // mark is added to running printer data and still goes through the rules below.
    if (ln[23] == ' ' && ln[24] == '-' && ln[25] == ' ')
        printerContinues_ = false;
    t_ = ln.substr(0, 23);
    m_ = ln.substr(26);
    if (printerContinues_)
        appendPrinter(ln);

    if (m_[0] == '*') {
        if (m_ == "*** Client Settings Processing End ***"sv ||
            m_ == "*** Software Deployment Processing End ***"sv ||
            m_ == "*** Software Provisioning Processing End ***"sv) {
            // The End line is written here and block_ cleared, so the test below does not write it
            // twice. A Start line only sets block_ and is written by that test.
            lineItself();
            block_ = false;
        } else if (m_ == "*** Client Settings Processing Start ***"sv ||
                   m_ == "*** Software Deployment Processing Start ***"sv ||
                   m_ == "*** Software Provisioning Processing Start ***"sv) {
            block_ = true;
        }
    }
    if (block_)
        lineItself();

    // The remaining rules look at how the message begins; their prefixes exclude one another.
    auto identification = [&](std::string_view prefix, std::string_view text) {
        if (startsWith(m_, prefix))
            put(text, trimBlanks(m_.substr(prefix.size())));
    };
    switch (m_[0]) {
    case 'Q':
        if (startsWith(m_, "Quorvantis Handler Starting Session"sv)) {
            separator();
            lineItself();
        } else if (startsWith(m_, "Quorvantis Handler Session terminated"sv)) {
            lineItself();
        } else {
            identification("Quorvantis Version "sv, "] Server Version: "sv);
        }
        break;
    case 'G': identification("Group Description = "sv, "] Selected Device Group: "sv); break;
    case 'H': identification("Host Group = "sv, "] Selected Host Group: "sv); break;
    case 'K': identification("KvrLinkDevice clientVersion = "sv, "] Client Version: "sv); break;
    case 'S':
        if (startsWith(m_, "SEND: ("sv))
            serverMessage();
        break;
    case 'k':
        if (startsWith(m_, "kvr_GetDeviceConfig() returns 'AB"sv)) {
            deviceConfig();
        } else if (startsWith(m_, "kvr_ProcessServiceResponse()"sv)) {
            if (span(m_, 53, 54) == "23"sv)
                put(admin_ ? "] MENU RESPONSE = Option "sv : "] kvr_MenuExec Response = Option "sv,
                    span(m_, 56, 57));
        } else if (startsWith(m_, "kvr_ProcessDeviceInput()"sv)) {
            deviceInput();
        }
        break;
    default: break;
    }
}

void Analyzer::deviceConfig()
{
    const std::string_view type = span(m_, 46, 55);
    const std::int64_t rows = val(span(m_, 57, 58));
    // The text comparison works because digits sort before letters: "80" is below "C8" and means
    // 80 columns, while "E8" is 232 and so means 132.
    const std::string_view colsField = span(m_, 60, 61);
    // Two hexadecimal digits from "C8" up carry 100 + columns; below that the field is decimal.
    const std::int64_t cols = colsField < "C8"sv ? val(colsField) : hexVal(colsField) - 100;
    setScreenSize(rows, cols);
    put("] Device Type: "sv, type);
    putNumber("] Device Rows: "sv, rows);
    putNumber("] Device Cols: "sv, cols);
}

// The message quotes the device's text from position 41: the quote, a two-character kind at 42, a
// separator and the data from 45. Configuration texts (AB) are passed over here because
// deviceConfig reports them from their own line.
void Analyzer::deviceInput()
{
    if (span(m_, 41, 45) == "'...'"sv) {
        put("] UNSPECIFIED USER INPUT, CHECK SESSION OR SOCKET LOG."sv);
        return;
    }
    if (span(m_, 41, 44) == "'AB~"sv || at(m_, 41) != '\'')
        return;
    const std::string_view kind = span(m_, 42, 43);
    if (kind == "AC"sv) {
        begin();
        out_ += "] USER PRESSED KEYCODE: "sv;
        out_ += span(m_, 45, 50);
        out_ += " '"sv;
        out_ += static_cast<char>(hexVal(span(m_, 47, 48)));
        out_ += '\'';
        end();
    } else if (kind == "AD"sv) {
        // The length has two or three digits, told apart by the "~" behind it. With "012~" at
        // position 50 the data begins at 54, with "12~" at 53; both give a length of 12.
        std::int64_t n;
        std::string_view data;
        if (at(m_, 53) == '~') {
            n = val(span(m_, 50, 52));
            data = mid(m_, 54);
        } else {
            n = val(span(m_, 50, 51));
            data = mid(m_, 53);
        }
        begin();
        out_ += "] USER SCANNED BARCODE: "sv;
        // A carriage return as the last counted character is written as [0x0D], since the raw
        // character would disturb the report line.
        if (n >= 1 && at(data, n) == '\r') {
            out_ += mid(data, 1, n - 1);
            out_ += "[0x0D]"sv;
        } else {
            out_ += mid(data, 1, n);
        }
        end();
    } else if (kind == "AE"sv) {
        put("] DEVICE HAS POWERED DOWN"sv);
    } else if (kind == "AF"sv) {
        put("] DEVICE HAS POWERED UP"sv);
    } else if (kind == "AG"sv) {
        begin();
        out_ += "] USER TAPPED SCREEN: COL "sv;
        appendNumber(out_, hexVal(span(m_, 45, 46)));
        out_ += ", ROW "sv;
        appendNumber(out_, hexVal(span(m_, 48, 49)));
        end();
    } else if (kind == "AH"sv) {
        put("] COMMAND FROM DEVICE: "sv, mid(m_, 48, val(span(m_, 45, 46))));
    } else if (kind == "AI"sv) {
        put("] VOICE INPUT: "sv, mid(m_, 49, val(span(m_, 45, 47))));
    } else if (kind == "A3"sv) {
        separator();
        put("] USER RECONNECTING TO EXISTING SESSION "sv, span(m_, 45, 49));
    } else if (kind == "AT"sv) {
        put("] ECHO TEST PACKET"sv);
    } else {
        put("] UNKNOWN INPUT: "sv, m_);
    }
}

// The command number stands at positions 22 and 23 and its parameters begin at 25. Commands
// without a case are passed over in silence.
void Analyzer::serverMessage()
{
    // Signed on purpose: on a short message L - 2 falls below the start position, and span() then
    // gives nothing instead of a huge length.
    const std::int64_t L = static_cast<std::int64_t>(m_.size());
    switch (code2(at(m_, 22), at(m_, 23))) {
    case code2('1', '2'):
        put("] CLEAR SCREEN"sv);
        clearScreen();
        break;
    case code2('1', '4'): screenUpdate(false); break;
    case code2('2', '8'): screenUpdate(true); break;
    // A menu comes in parts: 21 sets the title and drops old options, each 22 adds one option
    // after a comma, and 23 writes the menu from what has gathered.
    case code2('2', '1'):
        menuTitle_.assign(mid(m_, 45, val(span(m_, 42, 43))));
        menuOptions_.clear();
        break;
    case code2('2', '2'):
        if (!menuOptions_.empty())
            menuOptions_ += ',';
        menuOptions_.append(mid(m_, 35, val(span(m_, 31, 33))));
        break;
    case code2('2', '3'):
        begin();
        out_ += admin_ ? "] MENU DISPLAY"sv : "] kvr_MenuExec"sv;
        out_ += "\r\n"sv;
        appendFormatMenu(out_, menuTitle_, menuOptions_, rows_, cols_);
        end();
        break;
    case code2('1', '7'):
        begin();
        out_ += "] CURSOR MOVED: COL "sv;
        appendNumber(out_, val(span(m_, 25, 26)));
        out_ += ", ROW "sv;
        appendNumber(out_, val(span(m_, 28, 29)));
        end();
        break;
    case code2('6', '0'):
        if (admin_)
            put("] SCREEN BUFFER UPDATE: "sv, span(m_, 25, L - 2));
        break;
    case code2('6', '1'):
        if (admin_)
            put("] TILE BUTTONS: "sv, span(m_, 25, L - 2));
        break;
    case code2('2', '5'): deviceCommand(); break;
    case code2('1', '5'):
        switch (at(m_, 25)) {
        case '1': put("] DEVICE SHORT BEEP"sv); break;
        case '2': put("] DEVICE LONG BEEP"sv); break;
        case '3': put("] DEVICE DOUBLE BEEP"sv); break;
        case '4': put("] DEVICE VIBRATE"sv); break;
        default: put("] DEVICE BEEP (UNKNOWN TYPE)"sv); break;
        }
        break;
    case code2('4', '8'): {
        const std::string_view sub = span(m_, 24, 25);
        const char* head = sub == "~1"sv ? "] TEXT-TO-SPEECH '" : sub == "~2"sv ? "] ASR RULES '" : nullptr;
        if (head) {
            begin();
            out_ += head;
            out_ += mid(m_, 31, val(span(m_, 27, 29)));
            out_ += '\'';
            end();
        }
        break;
    }
    case code2('3', '8'):
        put("] OPENING PRINTER - COM: "sv, span(m_, 25, 30));
        put("] BAUD: "sv, span(m_, 32, 37));
        put("] DATA: "sv, span(m_, 39, 39));
        put("] PRTY: "sv, span(m_, 41, 41));
        put("] STOP: "sv, span(m_, 43, 43));
        put("] FLOW: "sv, span(m_, 45, 45));
        put("] TOUT: "sv, span(m_, 47, 49));
        put("] MODL: "sv, span(m_, 51, 51));
        printer_.clear();
        break;
    case code2('3', '9'): {
        const std::int64_t n = val(span(m_, 25, 28));
        begin();
        out_ += "] PRINTER SENDING "sv;
        appendNumber(out_, n);
        out_ += " DATA BYTES."sv;
        end();
        appendPrinter(mid(m_, 30, n));
        // Set even when all the data was on this line; the next stamped line clears it before
        // anything is added.
        printerContinues_ = true;
        break;
    }
    case code2('4', '0'):
        put("] PRINTER CLOSED, SENT THIS DATA:"sv);
        // Everything gathered since the port was opened. It is cleared by the next open and not
        // here.
        out_ += printer_;
        end();
        break;
    case code2('5', '0'): {
        put("] GRAPHIC SETUP:"sv);
        if (at(m_, 25) == '0') {
            put("] Graphical Color Scheme: Host Colors"sv);
        } else {
            begin();
            out_ += "] Graphical Color Scheme: Graphical Colors, Foreground="sv;
            out_ += span(m_, 29, 34);
            out_ += ", Background="sv;
            out_ += span(m_, 36, 41);
            end();
        }
        const char kind = at(m_, 27);
        put("] Graphical OIA: "sv, kind == '0'   ? "None"sv
                                  : kind == '1' ? "Standard 5250"sv
                                  : kind == '2' ? "Advanced 5250"sv
                                                : "Advanced VT"sv);
        break;
    }
    case code2('5', '7'): {
        put("] GRAPHIC BACKGROUND:"sv);
        put("] Persistent: "sv, span(m_, 25, 25));
        put("]    Opacity: "sv, span(m_, 27, 29));
        const char style = at(m_, 31);
        put("]      Style: "sv, style == '0' ? "Center"sv : style == '1' ? "Stretch"sv : "Tile"sv);
        put("]   File CRC: "sv, span(m_, 33, 40));
        put("]   Name/URL: "sv, span(m_, 42, L - 2));
        break;
    }
    case code2('5', '9'): labels(false); break;
    case code2('5', '1'): labels(true); break;
    case code2('5', '2'): fields(); break;
    case code2('5', '3'): {
        // The numbers follow one another without separators, column first. "00512007" is column 5,
        // row 12 and cursor position 7, written as "12,005" and "007".
        put("] GRAPHIC FIELD UPDATE:"sv);
        begin();
        out_ += "] Row, Col: "sv;
        appendNumber(out_, val(span(m_, 28, 29)), 2);
        out_ += ',';
        appendNumber(out_, val(span(m_, 25, 27)), 3);
        end();
        begin();
        out_ += "] Cusr Pos: "sv;
        appendNumber(out_, val(span(m_, 30, 32)), 3);
        end();
        begin();
        out_ += "] Fld Text: '"sv;
        out_ += ExpandScreenBlanks(span(m_, 33, L - 2));
        out_ += '\'';
        end();
        break;
    }
    case code2('5', '8'): image(); break;
    case code2('5', '6'): dialog(); break;
    case code2('5', '5'): {
        std::string list;
        // Each element is five digits, three for the column and two for the row. The bound L - 6
        // leaves out the last two characters of the message: "0050201012" gives (2,5)(12,10).
        for (std::int64_t start = 25; start <= L - 6; start += 5) {
            list += '(';
            appendNumber(list, val(mid(m_, start + 3, 2)));
            list += ',';
            appendNumber(list, val(mid(m_, start, 3)));
            list += ')';
        }
        put("] GRAPHIC REMOVE:"sv);
        put("] Elements: "sv, list);
        break;
    }
    case code2('5', '4'): indicators(); break;
    default: break;
    }
}

void Analyzer::screenUpdate(bool withCursor)
{
    const std::int64_t L = static_cast<std::int64_t>(m_.size());
    const std::int64_t c = val(span(m_, 25, 26));
    const std::int64_t r = val(span(m_, 28, 29));
    const std::int64_t n = val(span(m_, 31, 34));
    // When the log holds fewer than n characters the data is what is there, while the length
    // written below is still the n that was sent.
    const std::string_view data = mid(m_, 36, n);

    begin();
    if (withCursor) {
        // Row and column count from 0 in the message and from 1 in the report: row 0, column 4 is
        // written as Row 1, Col 5. The screen formatter below gets them as sent.
        out_ += admin_ ? "] SCREEN UPDATE at Row "sv : "] kvr_xyPrintC at Row "sv;
        appendNumber(out_, r + 1);
        out_ += ", Col "sv;
        appendNumber(out_, c + 1);
        out_ += ", Cursor at Row "sv;
        // The cursor follows data of varying length, so it is read back from the end of the
        // message: row at L - 5, column at L - 8.
        appendNumber(out_, val(span(m_, L - 5, L - 4)) + 1);
        out_ += ", Col "sv;
        appendNumber(out_, val(span(m_, L - 8, L - 7)) + 1);
        out_ += " with Length "sv;
    } else {
        out_ += admin_ ? "] SCREEN UPDATE at Row "sv : "] kvr_xyPrint at Row "sv;
        appendNumber(out_, r + 1);
        out_ += ", Col "sv;
        appendNumber(out_, c + 1);
        out_ += ", Length "sv;
    }
    appendNumber(out_, n);
    out_ += ", Data '"sv;
    out_ += data;
    out_ += "'\r\n"sv;
    appendFormatScreen(out_, image_, data, rows_, cols_, static_cast<int>(r), static_cast<int>(c),
                       scratch_);
    end();

    // Busy timer: "[INH]" on the screen starts it; the indicator blanked out by a run of three
    // blanks at the same place stops it.
    if (busyPosition_ == 0) {
        // The place is kept counted from 1, because 0 means not timing: "[INH]" at index 10 is
        // kept as 11. Only a later update whose own data has the blanked indicator at 11 stops the
        // timer, and another "[INH]" before that does not restart it.
        const size_t k = data.find("[INH]"sv);
        if (k != std::string_view::npos)
            busyStart(static_cast<std::int64_t>(k) + 1);
    } else if (mid(data, busyPosition_, 4) == "[\xFE\x03]"sv) {
        busyWrite();
        busyPosition_ = 0;
    }
}

void Analyzer::busyStart(std::int64_t position)
{
    // In the 23-character stamp the time of day is at 12 to 19 and the milliseconds at 21 to 23. A
    // malformed time faults before the timer is marked as running.
    busyStartTime_ = timeOfDay(span(t_, 12, 19));
    busyStartMs_ = val(span(t_, 21, 23));
    busyPosition_ = position;
}

void Analyzer::busyWrite()
{
    // Seconds and milliseconds are subtracted apart, with a borrow. From 23:59:58.900 to
    // 00:00:01.250: 1 - 86398 = -86397, plus 86400 is 3; 250 is below 900, so 2 seconds and 1250 -
    // 900 = 350, written as 2.350.
    std::int64_t s = timeOfDay(span(t_, 12, 19)) - busyStartTime_;
    if (s < 0)
        s += 24 * 3600;  // the busy time ran past midnight
    std::int64_t m = val(span(t_, 21, 23));
    if (m < busyStartMs_) {
        s -= 1;
        m += 1000;
    }
    begin();
    out_ += "] Host system was busy for "sv;
    appendNumber(out_, s);
    out_ += '.';
    appendNumber(out_, m - busyStartMs_, 3);
    out_ += " seconds"sv;
    end();
}

void Analyzer::deviceCommand()
{
    const std::string_view number = span(m_, 25, 26);
    int k = -1;
    if (number.size() == 2 && number[0] >= '0' && number[0] <= '9' && number[1] >= '0' &&
        number[1] <= '9')
        k = (number[0] - '0') * 10 + (number[1] - '0');
    // The administrator's form knows the whole table, up to 38; the other form reports 30 to 38 as
    // unknown. Number 08 has a nullptr and is unknown in both, as is anything that is not two
    // digits.
    const int last = admin_ ? static_cast<int>(std::size(kDeviceCommands)) - 1 : kLastAnalyzerCommand;
    if (k >= 1 && k <= last && kDeviceCommands[k]) {
        put(kDeviceCommands[k]);
        return;
    }
    begin();
    out_ += "] UNKNOWN DEVICE COMMAND ("sv;
    out_ += number;
    out_ += ") SENT TO DEVICE"sv;
    end();
}

// The "|" list of a graphic command, after lines that say whether the old ones go first and how
// many follow.
std::string_view Analyzer::graphicList(std::string_view clearLabel, std::string_view countLabel)
{
    put(clearLabel, yesNo(at(m_, 25)));
    // Stops one character before the end of the message, so a "~" that closes the list stays with
    // the last item. The list is walked once to count, because the count is written before the
    // items.
    const std::string_view list = span(m_, 27, static_cast<std::int64_t>(m_.size()) - 1);
    std::int64_t count = 0;
    splitEach(list, '|', [&](std::string_view) { ++count; });
    putNumber(countLabel, count);
    return list;
}

// Starts an item's line with its row, column and width.
void Analyzer::beginPlacement(std::string_view item)
{
    // An item begins with the column in three digits, the row in two and the width in three, while
    // the report puts the row first: "00512020" gives "12 005 020". The line is left open for the
    // caller to finish.
    begin();
    out_ += "]  "sv;
    appendNumber(out_, val(mid(item, 4, 2)), 2);
    out_ += ' ';
    appendNumber(out_, val(mid(item, 1, 3)), 3);
    out_ += ' ';
    appendNumber(out_, val(mid(item, 6, 3)), 3);
    out_ += "  "sv;
}

void Analyzer::labels(bool buttons)
{
    put(buttons ? "] GRAPHIC BUTTONS:"sv : "] GRAPHIC LABELS:"sv);
    if (admin_ && endsWith(m_, "~~'"sv)) {
        put("] Malformed API Ignored: "sv, m_);
        return;
    }
    const std::string_view list = graphicList(buttons ? "] Clear Old Buttons First: "sv : "] Clear Old Labels First: "sv,
                                              buttons ? "] Number of Buttons: "sv : "] Number of Labels: "sv);
    put(buttons ? "] Row Col Wdt Hgt Caption~Mnemonic"sv
                : "] Row Col Wdt Hgt Algnmt ForClr BckClr Style  Font~Caption~Mnemonic"sv);
    splitEach(list, '|', [&](std::string_view item) {
        const std::int64_t len = static_cast<std::int64_t>(item.size());
        beginPlacement(item);
        appendNumber(out_, val(mid(item, 9, 2)), 2);
        out_ += ' ';
        if (buttons) {
            out_ += trimTildes(mid(item, 11));
        } else {
            const std::int64_t alignment = val(mid(item, 11, 1));
            // The words are padded to six characters to stay under the column heads. A missing
            // digit reads as 0 and so gives Center here and Plain below.
            out_ += alignment == 0 ? "Center"sv : alignment == 1 ? "Left  "sv : "Right "sv;
            out_ += ' ';
            out_ += ColorName(static_cast<int>(val(mid(item, 12, 1))));
            out_ += ' ';
            out_ += ColorName(static_cast<int>(val(mid(item, 13, 1))));
            out_ += ' ';
            const std::int64_t style = val(mid(item, 14, 1));
            out_ += style == 0 ? "Plain "sv : style == 1 ? "Bold  "sv : "Italic"sv;
            out_ += ' ';
            out_ += trimTildes(mid(item, 15, len - 15));
        }
        end();
    });
}

void Analyzer::fields()
{
    put("] GRAPHIC FIELDS:"sv);
    const std::string_view list = graphicList("] Clear Old Fields First: "sv, "] Number of Fields: "sv);
    put("] Row Col Wdt Cur FieldText"sv);
    splitEach(list, '|', [&](std::string_view item) {
        beginPlacement(item);
        appendNumber(out_, val(mid(item, 9, 3)), 3);
        out_ += " '"sv;
        out_ += ExpandScreenBlanks(trimTildes(mid(item, 12)));
        out_ += '\'';
        end();
    });
}

// A "~" list whose missing fields are a run-time fault when read.
class TildeFields {
public:
    // Stores views, not copies: the text passed in has to outlive this object and stay unchanged.
    explicit TildeFields(std::string_view text)
    {
        splitEach(text, '~', [&](std::string_view f) { fields_.push_back(f); });
    }
    std::string_view operator[](size_t i) const
    {
        if (i >= fields_.size())
            throw kSubscript;
        return fields_[i];
    }
    size_t size() const { return fields_.size(); }

private:
    std::vector<std::string_view> fields_;
};

void Analyzer::image()
{
    const std::int64_t L = static_cast<std::int64_t>(m_.size());
    const TildeFields f(span(m_, 25, L - 3));
    put("] GRAPHIC IMAGE:"sv);
    // Every field is read before its line is begun, so a fault never leaves half a line.
    const std::int64_t row = val(f[1]), col = val(f[0]);
    begin();
    out_ += "] Row, Col: "sv;
    appendNumber(out_, row, 2);
    out_ += ',';
    appendNumber(out_, col, 3);
    end();
    const std::int64_t height = val(f[3]), width = val(f[2]);
    begin();
    out_ += "] Hgt, Wdt: "sv;
    appendNumber(out_, height, 2);
    out_ += ',';
    appendNumber(out_, width, 3);
    end();
    // The fields given to put() are read before put() begins its line, so the rule above holds for
    // these lines too.
    put("] Bdr Colr: "sv, ColorName(static_cast<int>(val(f[4]))));
    put("] File CRC: "sv, f[5]);
    put("] Mnemonic: "sv, f[6]);
    put("] Name/URL: "sv, f[7]);
    if (f.size() > 8)
        put("] Hrz Algn: "sv, imageAlignment(val(f[8])));
    if (f.size() > 9)
        put("] Ver Algn: "sv, imageAlignment(val(f[9])));
}

void Analyzer::dialog()
{
    const std::int64_t L = static_cast<std::int64_t>(m_.size());
    // A copy, because the text may be lengthened below. It must not change once the fields have
    // been split from it.
    std::string text(span(m_, 25, L - 2));
    // The server cuts this one message short; the log shows it whole.
    if (text == "Quorvantis~Second Session Faile"sv)
        text += "d Code: kVR0009 Multi-Sessions Denied~OK~[key=003100]"sv;
    const TildeFields f(text);
    put("] GRAPHIC DIALOG:"sv);
    put("]      Title: "sv, f[0]);
    put("]    Message: "sv, f[1]);
    // The title and message are required and each button needs its response. With three fields the
    // Button 1 line is written and the read of the fourth then faults, leaving the lines so far in
    // the report.
    if (f.size() > 2) {
        put("]   Button 1: "sv, f[2]);
        put("] Response 1: "sv, f[3]);
    }
    if (f.size() > 4) {
        put("]   Button 2: "sv, f[4]);
        put("] Response 2: "sv, f[5]);
    }
}

void Analyzer::indicators()
{
    // All four flags are looked up before the line is begun, so a fault on a bad one writes
    // nothing of it.
    const char* inh = flagWord(at(m_, 25));
    const char* lck = flagWord(at(m_, 26));
    const char* msg = flagWord(at(m_, 27));
    const char* ins = flagWord(at(m_, 28));
    begin();
    out_ += "] GRAPHIC OIA: INH="sv;
    out_ += inh;
    out_ += " LCK="sv;
    out_ += lck;
    out_ += " MSG="sv;
    out_ += msg;
    out_ += " INS="sv;
    out_ += ins;
    out_ += " ALP="sv;
    out_ += span(m_, 29, 29);
    out_ += " VIEW="sv;
    out_ += span(m_, 30, 31);
    out_ += ',';
    out_ += span(m_, 32, 34);
    out_ += " CUR="sv;
    out_ += span(m_, 35, 36);
    out_ += ',';
    out_ += span(m_, 37, 39);
    end();
    // Shares the one timer with the "[INH]" text of screenUpdate: whichever comes first starts it,
    // and INH=0 here stops it however it was started. There is no screen position in this message,
    // so 1 stands for running.
    if (at(m_, 25) == '1' && busyPosition_ == 0) {
        busyStart(1);
    } else if (busyPosition_ != 0 && at(m_, 25) == '0') {
        busyWrite();
        busyPosition_ = 0;
    }
}

// Progress by elapsed time, so the callback runs often enough for a prompt Cancel without
// costing time on every line.
class Ticker {
public:
    // Keeps a reference to the callback, which must outlive the ticker. An empty callback means no
    // progress and no cancelling.
    Ticker(const ProgressFn& fn, std::chrono::milliseconds interval) : fn_(fn), interval_(interval) {}
    bool start(Phase phase, std::int64_t maximum)
    {
        last_ = std::chrono::steady_clock::now();
        return fn_ ? fn_(phase, 0, maximum) : true;
    }
    // false when the callback asked to cancel.
    bool tick(Phase phase, std::int64_t value, std::int64_t maximum)
    {
        if (!fn_)
            return true;
        if (interval_.count() > 0) {
            // Reads the clock on each 64th call only (64, 128 and so on), to keep the cost per
            // line low. With an interval of 0 this is skipped and the callback runs on every call.
            if ((++calls_ & 63) != 0)
                return true;
            const auto now = std::chrono::steady_clock::now();
            if (now - last_ < interval_)
                return true;
            last_ = now;
        }
        return fn_(phase, value, maximum);
    }
    // For coarse steps (pieces of a file): look at the clock every time.
    bool tickNow(Phase phase, std::int64_t value, std::int64_t maximum)
    {
        if (!fn_)
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (interval_.count() > 0 && now - last_ < interval_)
            return true;
        last_ = now;
        return fn_(phase, value, maximum);
    }

private:
    const ProgressFn& fn_;
    std::chrono::milliseconds interval_;
    std::chrono::steady_clock::time_point last_;
    unsigned calls_ = 0;
};

class FileSink : public ReportSink {
public:
    explicit FileSink(QFile& file) : file_(file) {}
    void write(std::string_view chunk) override
    {
        // After the first failed or short write the later chunks are dropped, so the report has no
        // gap in the middle. The analysis runs on, and analyzeFile looks at ok when it has ended.
        if (ok && file_.write(chunk.data(), static_cast<qint64>(chunk.size())) !=
                      static_cast<qint64>(chunk.size()))
            ok = false;
    }
    bool ok = true;

private:
    QFile& file_;
};

}  // namespace

namespace {

const RunFault kOutOfMemory{7, "Out of memory"};

// Cuts text into the analyser's lines: each ends at the next CR LF after its first character;
// what follows the last CR LF waits for more text (and is never analysed when none comes).
class LineFeeder {
public:
    LineFeeder(Analyzer& analyzer, Ticker& ticker, std::int64_t total, AnalysisResult& result)
        : analyzer_(analyzer), ticker_(ticker), total_(total), result_(result)
    {
    }
    // Analyses the complete lines of text[0..size), whose first byte is byte `offset` of the
    // log. Gives how many bytes were used, or -1 after a cancel.
    std::int64_t feed(const char* base, size_t size, std::int64_t offset)
    {
        size_t p = 0;
        size_t from = p + 1;   // where the search for this line's end goes on
        // A line that was unfinished in the last call starts at the same log offset now, so the
        // search goes on where it stopped. Without this a long line spread over many pieces would
        // be searched from its start each time. The held bytes are still in base, so a CR LF split
        // between two pieces is found.
        if (offset == scannedOffset_)
            from = std::max(from, scanned_);
        while (p < size) {
            size_t lf = from;
            const char* hit = nullptr;
            // A line feed without a carriage return before it belongs to the line and the search
            // goes on. hit is set back to nullptr so that running out of text is not taken for a
            // line end.
            while (lf < size &&
                   (hit = static_cast<const char*>(std::memchr(base + lf, '\n', size - lf))) != nullptr) {
                lf = static_cast<size_t>(hit - base);
                if (base[lf - 1] == '\r')
                    break;
                hit = nullptr;
                ++lf;
            }
            if (!hit) {
                // The line goes on in the next piece: its start so far need not be searched again.
                scannedOffset_ = offset + static_cast<std::int64_t>(p);
                scanned_ = size > p ? size - p : 0;
                return static_cast<std::int64_t>(p);
            }
            // The view leaves out both end characters. For "abc" followed by CR LF, lf is 4, the
            // line has 4 - 1 = 3 characters and the next one starts at 5.
            analyzer_.line(std::string_view(base + p, lf - 1 - p));
            ++result_.linesAnalysed;
            p = lf + 1;
            from = p + 1;
            analyzer_.flushIfFull();
            const std::int64_t done = offset + static_cast<std::int64_t>(p);
            // The value is held to the total, which was fixed before reading began. The line just
            // analysed stays in the report after a cancel.
            if (!ticker_.tick(Phase::Analyzing, std::min<std::int64_t>(done + 1, total_), total_)) {
                result_.status = Status::Cancelled;
                return -1;
            }
        }
        return static_cast<std::int64_t>(p);
    }

private:
    Analyzer& analyzer_;
    Ticker& ticker_;
    std::int64_t total_;
    AnalysisResult& result_;
    std::int64_t scannedOffset_ = -1;
    size_t scanned_ = 0;
};

// Turns each NUL byte into the digit '0', in place. After that a 0 from at() can only mean that
// the text was too short.
void replaceNuls(char* p, char* e)
{
    while ((p = static_cast<char*>(std::memchr(p, '\0', static_cast<size_t>(e - p)))) != nullptr)
        *p++ = '0';
}

// Runs body on a fresh analyser and ends the run as the convention says: a run-time fault (or
// memory running out) stops it, the report keeping the lines written so far.
template <typename Body>
void runAnalysis(const AnalysisOptions& options, ReportSink& sink, AnalysisResult& result, Body body)
{
    // Declared outside the try so the handlers can still flush what was written. It is empty there
    // only when the constructor itself threw, and then there is nothing to flush.
    std::optional<Analyzer> analyzer;
    try {
        analyzer.emplace(options, sink);
        body(*analyzer);
        analyzer->flush();
    } catch (const RunFault& fault) {
        if (analyzer)
            analyzer->flush();
        result.status = Status::Fault;
        result.fault = {fault.number, QString::fromLatin1(fault.description)};
    } catch (const std::bad_alloc&) {
        if (analyzer)
            analyzer->flush();
        result.status = Status::Fault;
        result.fault = {kOutOfMemory.number, QString::fromLatin1(kOutOfMemory.description)};
    }
}

// Runs the analysis with read(buffer, max) giving the log's next bytes (0 at the end, -1 on an
// error). Only the line being read and one piece are held at any time.
template <typename Read>
AnalysisResult analyzeStream(Read read, std::int64_t total, const AnalysisOptions& options, ReportSink& sink,
                             const ProgressFn& progress, bool* readFailed)
{
    AnalysisResult result;
    Ticker ticker(progress, options.progressInterval);
    if (!ticker.start(Phase::Analyzing, total)) {
        result.status = Status::Cancelled;
        return result;
    }
    // At least 1, because a read of zero bytes would look like the end of the log.
    const size_t piece = static_cast<size_t>(std::max<std::int64_t>(options.loadPieceSize, 1));
    runAnalysis(options, sink, result, [&](Analyzer& analyzer) {
        LineFeeder feeder(analyzer, ticker, total, result);
        std::string buffer;
        std::int64_t offset = 0;   // of buffer's first byte in the log
        for (;;) {
            const size_t held = buffer.size();
            // What is held here is one unfinished line, so this limits the length of a line. It is
            // tested before reading, so the buffer can exceed the limit by up to one piece. The
            // fault keeps the report written so far.
            if (static_cast<std::int64_t>(held) > options.maxLineBytes)
                throw kOutOfMemory;
            buffer.resize(held + piece);
            const std::int64_t got = read(buffer.data() + held, static_cast<std::int64_t>(piece));
            if (got < 0) {
                *readFailed = true;
                return;
            }
            buffer.resize(held + static_cast<size_t>(got));
            if (got == 0)
                return;
            replaceNuls(buffer.data() + held, buffer.data() + buffer.size());
            const std::int64_t used = feeder.feed(buffer.data(), buffer.size(), offset);
            if (used < 0)
                return;
            // The unfinished line moves to the front and offset moves with it. If 5 of 7 bytes
            // were used, 2 stay, offset grows by 5, and the feeder knows the line by that offset.
            // Views into the buffer are invalid from here on.
            buffer.erase(0, static_cast<size_t>(used));
            offset += used;
        }
    });
    return result;
}

}  // namespace

AnalysisResult analyzeText(std::string& logText, const AnalysisOptions& options, ReportSink& sink,
                           const ProgressFn& progress)
{
    // Changes the caller's text. Since the line views point straight into it, the text needs no
    // second copy.
    replaceNuls(logText.data(), logText.data() + logText.size());
    const std::int64_t total = static_cast<std::int64_t>(logText.size());
    Ticker ticker(progress, options.progressInterval);
    AnalysisResult result;
    if (!ticker.start(Phase::Analyzing, total)) {
        result.status = Status::Cancelled;
        return result;
    }
    runAnalysis(options, sink, result, [&](Analyzer& analyzer) {
        LineFeeder(analyzer, ticker, total, result).feed(logText.data(), logText.size(), 0);
    });
    return result;
}

QString analysisReportPath(const QString& logPath) { return logPath + QStringLiteral(".analysis.log"); }

RunResult analyzeFile(const QString& logPath, const AnalysisOptions& options, const ProgressFn& progress)
{
    RunResult run;
    run.reportPath = analysisReportPath(logPath);
    const Fault accessError{75, QStringLiteral("Path/File access error")};

    QFile log(logPath);
    const QFileInfo info(logPath);
    // The administrator's form tells a missing log from one that cannot be opened, giving not
    // found for the first and an access error for the second. The other form gives not found for
    // both.
    if (options.form == Form::Administrator) {
        if (!info.exists() || info.isDir()) {
            run.status = Status::NotFound;
            return run;
        }
        if (!log.open(QIODevice::ReadOnly)) {
            run.status = Status::Fault;
            run.fault = accessError;
            return run;
        }
    } else if (logPath.isEmpty() || info.isDir() || !log.open(QIODevice::ReadOnly)) {
        run.status = Status::NotFound;
        return run;
    }

    const std::int64_t length = log.size();
    {
        Ticker ticker(progress, options.progressInterval);
        // Asked before the report is opened, so a cancel at this point leaves an earlier report
        // untouched.
        if (!ticker.start(Phase::Loading, length)) {
            run.status = Status::Cancelled;
            return run;
        }
    }

    QFile report(run.reportPath);
    // The report leaves in chunks of about a megabyte; no second buffer is needed.
    if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        run.status = Status::Fault;
        run.fault = accessError;
        return run;
    }
    // Stays set when the run is cancelled or faults later, so the caller can tell that a partial
    // report exists.
    run.reportCreated = true;
    FileSink sink(report);
    bool readFailed = false;
    const AnalysisResult analysed = analyzeStream(
        [&log](char* buffer, std::int64_t max) { return static_cast<std::int64_t>(log.read(buffer, max)); }, length,
        options, sink, progress, &readFailed);
    report.close();
    run.status = analysed.status;
    run.fault = analysed.fault;
    run.linesAnalysed = analysed.linesAnalysed;
    // A fault from the analysis keeps its own number and text. A failed read or write replaces any
    // other status, a cancel included.
    if ((readFailed || !sink.ok) && run.status != Status::Fault) {
        run.status = Status::Fault;
        run.fault = accessError;
    }
    return run;
}

namespace text {
QString notFound(const QString& logPath)
{
    return QStringLiteral("The ") + logPath + QStringLiteral(" was not found.");
}

QString reportViewerTitle(const QString& viewerCaption)
{
    // The first 28 characters of the caption give way to the report title; a caption no longer
    // than that adds nothing.
    return QString::fromLatin1(kReportTitle) + viewerCaption.mid(28);
}

QString faultMessage(const Fault& fault)
{
    // Fault 13 reads "Error No. 13 Occurred - Type mismatch".
    return QStringLiteral("Error No. ") + QString::number(fault.number) + QStringLiteral(" Occurred - ") +
           fault.description;
}
}  // namespace text

}  // namespace qv::loganalysis
