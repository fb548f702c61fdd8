/*
 * Turns recorded screen data and host menus into framed plain text. For a screen, decodeScreenData
 * strips the control codes into a scratch buffer, and appendFormatScreen lays the result over the
 * caller's image before drawing the whole image, so successive calls build up one picture. Menus
 * need no image, but their formatting changes the caller's title or options. The functions that
 * return a string wrap the appending ones with fresh buffers.
 */
#include "common/loganalysis/screenrender.h"

#include "common/loganalysis/fields_p.h"

#include <algorithm>

namespace qv::loganalysis {

using namespace detail;

namespace {
constexpr unsigned char kEscape = 27;
constexpr unsigned char kAttribute = 249;
constexpr unsigned char kUStart = 250;
constexpr unsigned char kAttribute2 = 251;
constexpr unsigned char kSectionEnd = 252;
constexpr unsigned char kDbStart = 253;
constexpr unsigned char kBlankRun = 254;

void appendFrameLine(std::string& out, int width)
{
    // The clamp comes before the cast because a negative width would turn into a huge unsigned
    // count.
    out += '|';
    out.append(static_cast<size_t>(std::max(width, 0)), '-');
    out += '|';
}
}  // namespace

std::string ColorName(int number)
{
    switch (number) {
    case 0: return "Trans.";
    case 1: return "Black ";
    case 2: return "Blue  ";
    case 3: return "Cyan  ";
    case 4: return "Gray  ";
    case 5: return "Green ";
    case 6: return "Red   ";
    case 7: return "Yellow";
    default: return "White ";
    }
}

std::string ExpandScreenBlanks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // The count byte is consumed with its code, so the bytes A, 254, 3, B become A, three
        // blanks, B. A 254 that ends the text has no count and is dropped.
        if (c == kBlankRun) {
            if (i + 1 < text.size())
                out.append(static_cast<unsigned char>(text[++i]), ' ');
            continue;
        }
        out += static_cast<char>(c);
    }
    return out;
}

void decodeScreenData(std::string_view data, std::string& out)
{
    // Sections nest at most two deep (a U section inside a DB section or the other way round);
    // 252 closes the innermost one. Section data comes in pairs; `half` is set between the two
    // bytes of a pair, where a 252 is data and not an end.
    enum Kind : unsigned char { None, U, DB };
    // Entry 0 is the outer section and entry 1 the inner one; depth says how many of them are
    // valid, so entries at or above it are stale and must not be read.
    Kind stack[2] = {None, None};
    int depth = 0;
    bool half = false;
    auto inU = [&] { return (depth > 0 && stack[0] == U) || (depth > 1 && stack[1] == U); };
    auto inDB = [&] { return (depth > 0 && stack[0] == DB) || (depth > 1 && stack[1] == DB); };
    auto open = [&](Kind k) {
        if (depth < 2)
            stack[depth++] = k;
        // A section opens on a pair boundary, so its first byte counts as the first of a pair.
        half = false;
    };

    const size_t n = data.size();
    for (size_t i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(data[i]);
        if (depth == 0) {
            switch (c) {
            // Together with the loop's own step this passes over four bytes, the escape and the
            // three after it. Near the end of the data i may run past n, which just ends the loop.
            case kEscape: i += 3; break;
            case kAttribute:
            case kAttribute2: i += 1; break;
            case kUStart: open(U); break;
            case kDbStart: open(DB); break;
            case kBlankRun:
                if (i + 1 < n)
                    out.append(static_cast<unsigned char>(data[++i]), ' ');
                break;
            default: out += static_cast<char>(c); break;
            }
            continue;
        }
        // An attribute pair is dropped even between the two bytes of a data pair; half stays as it
        // was, so the interrupted pair goes on afterwards.
        if (c == kAttribute) {
            i += 1;
            continue;
        }
        // Closing needs a pair boundary, so half is already false and the outer section, if there
        // is one, resumes cleanly.
        if (c == kSectionEnd && !half) {
            --depth;
            continue;
        }
        if (!half && c == kUStart && !inU()) {
            open(U);
            continue;
        }
        if (!half && c == kDbStart && inU() && !inDB()) {
            open(DB);
            continue;
        }
        // A U pair leaves one character and a pair in a plain DB section leaves two: 250, x, y,
        // 252 gives "U", while 253, x, y, 252 gives "DB".
        if (inU()) {
            if (!half)
                out += 'U';
        } else {
            out += half ? 'B' : 'D';
        }
        half = !half;
    }
}

void appendFormatScreen(std::string& out, std::string& image, std::string_view data, int rows,
                        int cols, int row, int col, std::string& scratch)
{
    // Clearing instead of building a new string lets the caller's buffer be reused from call to
    // call.
    scratch.clear();
    decodeScreenData(data, scratch);
    if (rows <= 0) {
        out += scratch;
        return;
    }
    // Worked out in 64 bits so that large row and column values cannot overflow an int. Row 2,
    // column 5 on an 80-column screen gives 165.
    const std::int64_t start = static_cast<std::int64_t>(row) * cols + col;
    if (start >= 0 && static_cast<std::uint64_t>(start) < image.size()) {
        // Cuts the text at the end of the image: with 2000 bytes and a start of 1990, only 10 of
        // 30 decoded bytes are written. A start outside the image writes nothing, but the frame is
        // still drawn.
        const size_t count = std::min(scratch.size(), image.size() - static_cast<size_t>(start));
        image.replace(static_cast<size_t>(start), count, scratch, 0, count);
    }
    const int width = std::max(cols, 0);
    // Room for the rows and two frame lines, each as wide as the screen plus two bars and CR LF.
    out.reserve(out.size() + static_cast<size_t>(rows + 2) * static_cast<size_t>(width + 4));
    appendFrameLine(out, width);
    out += "\r\n";
    for (int r = 0; r < rows; ++r) {
        out += '|';
        // Positions count from 1 here, unlike start above, hence the added 1.
        out += mid(image, static_cast<std::int64_t>(r) * width + 1, width);
        out += "|\r\n";
    }
    appendFrameLine(out, width);
}

std::string Logging_FormatScreen(std::string& image, std::string_view data, int rows, int cols,
                                 int row, int col)
{
    std::string out, scratch;
    appendFormatScreen(out, image, data, rows, cols, row, col, scratch);
    return out;
}

void appendFormatMenu(std::string& out, std::string& title, std::string& options, int rows,
                      int cols)
{
    if (rows == 0) {
        std::string plain;
        for (char c : options) {
            if (c == ',')
                plain += "\r\n";
            else
                plain += c;
        }
        // Handed back to the caller with the line ends in place; the framed form below leaves the
        // options unchanged.
        options = std::move(plain);
        out += "\r\n";
        out += title;
        out += "\r\n";
        out.append(title.size(), '-');
        out += "\r\n";
        out += options;
        out += "\r\n\r\n";
        return;
    }
    const size_t width = static_cast<size_t>(std::max(cols, 0));
    // Measured before the title is padded, otherwise the dashes would fill the whole width. The
    // title "Main" at width 10 gets four dashes and six blanks.
    const size_t underline = std::min(title.size(), width);
    if (title.size() > width)
        title.resize(width);
    else
        title.append(width - title.size(), ' ');

    appendFrameLine(out, static_cast<int>(width));
    out += "\r\n|";
    out += title;
    out += "|\r\n|";
    out.append(underline, '-');
    out.append(width - underline, ' ');
    out += "|\r\n";
    splitEach(options, ',', [&](std::string_view option) {
        out += '|';
        // The cut also keeps the padding count below from going under zero, which would wrap round
        // as an unsigned number.
        option = option.substr(0, std::min(option.size(), width));
        out += option;
        out.append(width - option.size(), ' ');
        out += "|\r\n";
    });
    appendFrameLine(out, static_cast<int>(width));
}

std::string Logging_FormatMenu(std::string& title, std::string& options, int rows, int cols)
{
    std::string out;
    appendFormatMenu(out, title, options, rows, cols);
    return out;
}

}  // namespace qv::loganalysis
