#pragma once
// Plain-text pictures of the device screen and of host menus, drawn from the screen data that a
// handler log records. Texts are bytes of the log's single-byte code page; the values 249 to 254
// are screen-data control codes and are never converted to characters.
#include <string>
#include <string_view>

namespace qv::loganalysis {

// Six-character colour name: 0 "Trans.", 1 "Black ", 2 "Blue  ", 3 "Cyan  ", 4 "Gray  ",
// 5 "Green ", 6 "Red   ", 7 "Yellow", anything else "White ".
std::string ColorName(int number);

// Every byte 254 and the count byte after it become that many blanks (count 0: nothing).
std::string ExpandScreenBlanks(std::string_view text);

// Decodes screen data: escape sequences and attribute pairs dropped, blank runs expanded,
// U (Unicode) and DB (double-byte) sections shown as "U" and "DB" placeholders.
void decodeScreenData(std::string_view data, std::string& out);

// Decodes `data`, writes it into `image` (rows x cols bytes, changed in place) from row/col
// (both from 0) without ever lengthening it, and returns the image framed by "|" and "-"
// (the last frame line has no line end). With rows <= 0 the decoded text alone comes back and
// the image is untouched.
std::string Logging_FormatScreen(std::string& image, std::string_view data, int rows, int cols,
                                 int row, int col);

// A host menu as a framed block `cols` wide (rows != 0) or as a plain block (rows == 0). The
// title is cut or padded to the width, and with rows == 0 the options' "," become CR LF; both
// changes are kept in the caller's texts.
std::string Logging_FormatMenu(std::string& title, std::string& options, int rows, int cols);

// Appending forms of the two above, used by the analysis to avoid temporaries. `scratch` is any
// buffer the caller keeps between calls.
void appendFormatScreen(std::string& out, std::string& image, std::string_view data, int rows,
                        int cols, int row, int col, std::string& scratch);
void appendFormatMenu(std::string& out, std::string& title, std::string& options, int rows,
                      int cols);

}  // namespace qv::loganalysis
