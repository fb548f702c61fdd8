#pragma once
// Field access on log text, counted the way the log layout is described: positions from 1,
// a start past the end gives nothing, a length running past the end gives what is there.
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::loganalysis::detail {

inline std::string_view mid(std::string_view s, std::int64_t start, std::int64_t len)
{
    if (start < 1 || len <= 0 || static_cast<std::uint64_t>(start) > s.size())
        return {};
    return s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(len));
}

inline std::string_view mid(std::string_view s, std::int64_t start)
{
    if (start < 1 || static_cast<std::uint64_t>(start) > s.size())
        return {};
    return s.substr(static_cast<size_t>(start - 1));
}

// Positions a to b inclusive.
inline std::string_view span(std::string_view s, std::int64_t a, std::int64_t b)
{
    return mid(s, a, b - a + 1);
}

// Character at position n, or 0 when the text is shorter.
inline char at(std::string_view s, std::int64_t n)
{
    return (n >= 1 && static_cast<std::uint64_t>(n) <= s.size()) ? s[static_cast<size_t>(n - 1)] : '\0';
}

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The decimal number at the start of a field: blanks skipped, stops at the first non-digit,
// 0 when there is none. Large inputs saturate instead of overflowing.
inline std::int64_t val(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    std::int64_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        if (v < 100000000000000LL)
            v = v * 10 + (s[i] - '0');
    return v;
}

inline int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The same, in base 16.
inline std::int64_t hexVal(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    std::int64_t v = 0;
    for (int d; i < s.size() && (d = hexDigit(s[i])) >= 0; ++i)
        if (v < 100000000000000LL)
            v = v * 16 + d;
    return v;
}

inline std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// One leading and one trailing "~" removed where present.
inline std::string_view trimTildes(std::string_view s)
{
    if (!s.empty() && s.front() == '~')
        s.remove_prefix(1);
    if (!s.empty() && s.back() == '~')
        s.remove_suffix(1);
    return s;
}

inline void appendNumber(std::string& out, std::int64_t v, int minDigits = 1)
{
    char buf[24];
    int n = 0;
    bool neg = v < 0;
    std::uint64_t u = neg ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
    do {
        buf[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    while (n < minDigits)
        buf[n++] = '0';
    if (neg)
        out += '-';
    while (n)
        out += buf[--n];
}

// Splits at every separator; an empty text gives no items (so an empty list counts 0).
template <typename F>
inline void splitEach(std::string_view s, char sep, F&& f)
{
    if (s.empty())
        return;
    size_t from = 0;
    for (;;) {
        size_t k = s.find(sep, from);
        if (k == std::string_view::npos) {
            f(s.substr(from));
            return;
        }
        f(s.substr(from, k - from));
        from = k + 1;
    }
}

}  // namespace qv::loganalysis::detail
