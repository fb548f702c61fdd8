#pragma once
// Typed sort keys: the texts of date, time, number, hexadecimal and address columns turned into
// values once, so that sorting compares values and never parses text per comparison.

#include <QString>
#include <cstdint>
#include <optional>

namespace qv::ui {

enum class SortType { Text, Number, Date, Time, Hex, IPAddress };

// Column tag to sort type: "DATE", "TIME", "NUMBER", "HEX", "IP" in any case; anything else Text.
SortType sortTypeFromTag(const QString& tag);
QString tagFromSortType(SortType t);   // "" for Text

// A number as a user would type it: optional blanks, sign, digits with optional thousands
// separators ",", a decimal point, an exponent. nullopt when the text is not a number.
std::optional<double> parseNumber(const QString& text);

// Hexadecimal text with an optional "&h"/"&H" then "0x"/"0X" prefix. After the prefixes a text
// of more than 23 characters gives 0; a character that is not a hex digit counts as 0.
// Exact up to 92 bits.
unsigned __int128 parseHex(const QString& text);

// "h:mm:ss.fff" style time: the last three characters are milliseconds, the four last are cut
// before the rest is split at ":"; from the right the parts count 1, 60, 3600 and 216000
// seconds; further parts are ignored. nullopt when a part is not a number.
std::optional<double> parseTime(const QString& text);

// A date and/or time in the forms the lists show: M/D/Y (2 or 4 digit year), Y-M-D, D.M.Y,
// month names ("Dec 31, 2019", "31-Dec-2019"), each with an optional time "h:mm[:ss[.fff]]
// [AM|PM]", or a time alone (which falls on 12/30/1899). Milliseconds since an arbitrary epoch;
// nullopt when the text is not a valid date.
std::optional<std::int64_t> parseDateTime(const QString& text);

// Dotted IPv4 address "a.b.c.d" (each 0-255, 1 to 3 digits, blanks around allowed).
std::optional<std::uint32_t> parseIPv4(const QString& text);

}  // namespace qv::ui
