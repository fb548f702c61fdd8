/*
 * Turns the texts of typed list columns into plain values that compare directly: doubles, a
 * 128-bit integer, milliseconds or a 32-bit address. The parsers share no state. Those returning
 * std::optional report unreadable text as nullopt, while parseHex() has no failure value and falls
 * back to zeros. parseTime() splits its text and hands the pieces to parseNumber().
 * parseDateTime() first cuts the text into tokens, then recognises a date by the pattern of the
 * leading tokens and reads what is left as a time.
 */
#include "platform/ui/sortkeys.h"

#include <QDate>
#include <QVarLengthArray>
#include <cstdlib>

namespace qv::ui {

SortType sortTypeFromTag(const QString& tag)
{
    const QString t = tag.trimmed().toUpper();
    if (t == u"DATE")
        return SortType::Date;
    if (t == u"TIME")
        return SortType::Time;
    if (t == u"NUMBER")
        return SortType::Number;
    if (t == u"HEX")
        return SortType::Hex;
    if (t == u"IP")
        return SortType::IPAddress;
    return SortType::Text;
}

// Text has no tag of its own; what it returns here is read as Text again by sortTypeFromTag(), so
// a round trip keeps the type.
QString tagFromSortType(SortType t)
{
    switch (t) {
    case SortType::Date: return QStringLiteral("DATE");
    case SortType::Time: return QStringLiteral("TIME");
    case SortType::Number: return QStringLiteral("NUMBER");
    case SortType::Hex: return QStringLiteral("HEX");
    case SortType::IPAddress: return QStringLiteral("IP");
    case SortType::Text: break;
    }
    return {};
}

namespace {

// ASCII digits only, unlike QChar::isDigit(): the parsers narrow these characters to char or
// subtract u'0' from them.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

}  // namespace

std::optional<double> parseNumber(const QString& text)
{
    // Copied into a plain ASCII buffer without thousands separators, then read by strtod.
    QVarLengthArray<char, 64> buf;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    qsizetype end = n;
    while (end > i && isBlank(text[end - 1]))
        --end;
    if (i < end && (text[i] == u'+' || text[i] == u'-'))
        buf.append(char(text[i++].unicode()));
    int digits = 0;
    // A comma is skipped only between two digits. Group sizes are not checked, so "1,234" gives
    // 1234 and "1,2,3" gives 123, while "1,,2" and "12," leave a comma unread and fail at the end.
    bool lastWasDigit = false;
    for (; i < end; ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            buf.append(char(c.unicode()));
            ++digits;
            lastWasDigit = true;
        } else if (c == u',' && lastWasDigit && i + 1 < end && isDigit(text[i + 1])) {
            lastWasDigit = false;
        } else {
            break;
        }
    }
    if (i < end && text[i] == u'.') {
        buf.append('.');
        for (++i; i < end && isDigit(text[i]); ++i) {
            buf.append(char(text[i].unicode()));
            ++digits;
        }
    }
    // Digits before and after the point count together, so "5." and ".5" pass but "." and a lone
    // sign do not.
    if (digits == 0)
        return std::nullopt;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        buf.append('e');
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-'))
            buf.append(char(text[i++].unicode()));
        int expDigits = 0;
        for (; i < end && isDigit(text[i]); ++i, ++expDigits)
            buf.append(char(text[i].unicode()));
        // An exponent mark needs digits after it: "2e3" gives 2000, "2e" is no number.
        if (expDigits == 0)
            return std::nullopt;
    }
    // The scans above must have used up the whole text; "12 kg" is refused here rather than read
    // as 12.
    if (i != end)
        return std::nullopt;
    // strtod needs the terminator to know where to stop. A value too large for a double, such as
    // "1e999", comes back as infinity, not as nullopt.
    buf.append('\0');
    return std::strtod(buf.data(), nullptr);
}

unsigned __int128 parseHex(const QString& text)
{
    QStringView v(text);
    if (v.startsWith(u"&h", Qt::CaseInsensitive))
        v = v.mid(2);
    if (v.startsWith(u"0x", Qt::CaseInsensitive))
        v = v.mid(2);
    // 23 digits of 4 bits make 92 bits, so the shifts below cannot push a digit out of the 128-bit
    // value.
    if (v.size() > 23)
        return 0;
    unsigned __int128 value = 0;
    for (QChar c : v) {
        const char16_t u = c.unicode();
        unsigned digit = 0;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        // A character that is no hex digit still takes up a place: "1G" gives 0x10, that is 16.
        value = (value << 4) | digit;
    }
    return value;
}

// Works from the right end: "1:02:03.500" leaves "500" and "1:02:03", so the result is 3 + 2*60 +
// 1*3600 + 0.5 = 3723.5 seconds.
std::optional<double> parseTime(const QString& text)
{
    const QString t = text.trimmed();
    // Three millisecond digits, the character before them and at least one character for the rest.
    if (t.size() < 5)
        return std::nullopt;
    const QStringView ms = QStringView(t).right(3);
    for (QChar c : ms)
        if (!isDigit(c))
            return std::nullopt;
    const QStringView rest = QStringView(t).left(t.size() - 4);
    const auto parts = rest.split(u':');
    static constexpr double weights[] = {1, 60, 3600, 216000};
    double total = 0;
    // A fifth part from the right is not even parsed, so it cannot make the text fail.
    for (int k = 0; k < 4 && k < parts.size(); ++k) {
        const auto value = parseNumber(parts[parts.size() - 1 - k].toString());
        if (!value)
            return std::nullopt;
        total += *value * weights[k];
    }
    return total + ms.toInt() / 1000.0;
}

namespace {

// One piece of a date text; kind tells which of the other fields hold a value. word points into
// the tokenized text, so a token must not outlive that text.
struct Tok {
    enum Kind { Num, Word, Sep } kind = Num;
    int value = 0;     // Num
    int length = 0;    // Num: digit count
    QStringView word;  // Word
    char16_t sep = 0;  // Sep
};

// 1 to 12 for an English month name or a prefix of it with at least three letters, 0 for anything
// else. Three letters already tell the twelve names apart; "Sept" gives 9.
int monthFromWord(QStringView w)
{
    static const char* const names[] = {"january", "february", "march",     "april",   "may",      "june",
                                        "july",    "august",   "september", "october", "november", "december"};
    if (w.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        const QLatin1StringView full(names[m]);
        if (w.size() <= full.size() && full.startsWith(w, Qt::CaseInsensitive))
            return m + 1;
    }
    return 0;
}

// Blanks end a number or word but leave no token, so "12 / 31 / 2019" and "12/31/2019" give the
// same list. Returns false at the first character that fits no kind; out then holds the tokens
// before it.
bool tokenize(QStringView s, QVarLengthArray<Tok, 16>& out)
{
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (isBlank(c)) {
            ++i;
        } else if (isDigit(c)) {
            Tok t;
            t.kind = Tok::Num;
            while (i < s.size() && isDigit(s[i])) {
                // Only the first nine digits enter value, which keeps it within int. length counts
                // them all, so callers can still tell longer runs and leading zeros.
                if (t.length < 9)
                    t.value = t.value * 10 + (s[i].unicode() - u'0');
                ++t.length;
                ++i;
            }
            out.append(t);
        } else if (c.isLetter()) {
            const qsizetype start = i;
            while (i < s.size() && s[i].isLetter())
                ++i;
            Tok t;
            t.kind = Tok::Word;
            t.word = s.mid(start, i - start);
            out.append(t);
        } else if (c == u'/' || c == u'-' || c == u'.' || c == u':' || c == u',') {
            Tok t;
            t.kind = Tok::Sep;
            t.sep = c.unicode();
            out.append(t);
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// Four digits stand as they are; one or two pivot at 30, so 29 gives 2029 and 30 gives 1930. Other
// lengths give -1, which the y < 100 test in parseDateTime() refuses.
int fullYear(const Tok& t)
{
    if (t.length == 4)
        return t.value;
    if (t.length <= 2)
        return t.value < 30 ? 2000 + t.value : 1900 + t.value;
    return -1;
}

}  // namespace

std::optional<std::int64_t> parseDateTime(const QString& text)
{
    QVarLengthArray<Tok, 16> tk;
    if (!tokenize(QStringView(text), tk) || tk.isEmpty())
        return std::nullopt;
    const qsizetype n = tk.size();
    // These tests answer false past the last token, so the patterns below can look ahead without
    // comparing with n first.
    auto num = [&](qsizetype k) { return k < n && tk[k].kind == Tok::Num; };
    auto sep = [&](qsizetype k, char16_t c) { return k < n && tk[k].kind == Tok::Sep && tk[k].sep == c; };
    auto word = [&](qsizetype k) { return k < n && tk[k].kind == Tok::Word; };

    int y = 1899, m = 12, d = 30;
    qsizetype k = 0;
    bool haveDate = false;
    // Two equal separators other than ':' and ',' mark an all-number date; "10:20:30" therefore
    // falls through to the time part. A four-digit first number means year first whatever the
    // separator; otherwise '.' puts the day first, '/' and '-' the month.
    if (n >= 5 && num(0) && tk[1].kind == Tok::Sep && num(2) && tk[3].kind == Tok::Sep && num(4)
        && tk[1].sep == tk[3].sep && tk[1].sep != u':' && tk[1].sep != u',') {
        const char16_t s = tk[1].sep;
        if (tk[0].length == 4) {             // Y-M-D
            y = tk[0].value, m = tk[2].value, d = tk[4].value;
        } else if (s == u'.') {              // D.M.Y
            d = tk[0].value, m = tk[2].value, y = fullYear(tk[4]);
        } else {                             // M/D/Y
            m = tk[0].value, d = tk[2].value, y = fullYear(tk[4]);
        }
        if (tk[0].length > 4 || tk[2].length > 2 || (tk[0].length != 4 && tk[4].length > 4))
            return std::nullopt;
        k = 5;
        haveDate = true;
    } else if (num(0) && word(1 + (sep(1, u'-') || sep(1, u'/') ? 1 : 0))) {   // 31 Dec 2019, 31-Dec-2019
        // The condition above has made sure that tk[j] is a word, with or without a separator
        // before it.
        qsizetype j = 1 + (tk[1].kind == Tok::Sep ? 1 : 0);
        m = monthFromWord(tk[j].word);
        ++j;
        if (sep(j, u'-') || sep(j, u'/') || sep(j, u','))
            ++j;
        if (!m || !num(j) || tk[0].length > 2)
            return std::nullopt;
        d = tk[0].value;
        y = fullYear(tk[j]);
        k = j + 1;
        haveDate = true;
    } else if (word(0) && num(1)) {          // Dec 31, 2019
        m = monthFromWord(tk[0].word);
        qsizetype j = 2;
        if (sep(j, u','))
            ++j;
        if (!m || !num(j) || tk[1].length > 2)
            return std::nullopt;
        d = tk[1].value;
        y = fullYear(tk[j]);
        k = j + 1;
        haveDate = true;
    }
    // Catches the -1 from fullYear() and days the month does not have, such as February 30.
    if (haveDate && (y < 100 || !QDate::isValid(y, m, d)))
        return std::nullopt;

    int h = 0, mi = 0, s = 0, ms = 0;
    if (k < n) {
        // A "T" is skipped only after a date, as in "2019-12-31T10:20".
        if (haveDate && word(k) && tk[k].word.compare(u"T", Qt::CaseInsensitive) == 0)
            ++k;
        if (!(num(k) && sep(k + 1, u':') && num(k + 2)))
            return std::nullopt;
        h = tk[k].value;
        mi = tk[k + 2].value;
        if (tk[k].length > 2 || tk[k + 2].length != 2)
            return std::nullopt;
        k += 3;
        if (sep(k, u':') && num(k + 1)) {
            if (tk[k + 1].length != 2)
                return std::nullopt;
            s = tk[k + 1].value;
            k += 2;
            if (sep(k, u'.') && num(k + 1)) {
                const Tok& f = tk[k + 1];
                ms = f.value;
                // Scales the fraction to milliseconds by its digit count: "5" becomes 500 and "05"
                // becomes 50, while "123456" is cut to 123. value holds at most nine digits, hence
                // the qMin() below.
                for (int len = f.length; len < 3; ++len)
                    ms *= 10;
                for (int len = qMin(f.length, 9); len > 3; --len)
                    ms /= 10;
                k += 2;
            }
        }
        if (word(k)) {
            const QStringView ap = tk[k].word;
            const bool am = ap.compare(u"AM", Qt::CaseInsensitive) == 0;
            const bool pm = ap.compare(u"PM", Qt::CaseInsensitive) == 0;
            if ((!am && !pm) || h < 1 || h > 12)
                return std::nullopt;
            // 12 AM is hour 0 and 12 PM hour 12; 1 PM becomes 13.
            h = (h % 12) + (pm ? 12 : 0);
            ++k;
        }
        // k must have reached the end: a leftover token makes the whole text invalid.
        if (k != n || h > 23 || mi > 59 || s > 59)
            return std::nullopt;
    } else if (!haveDate) {
        return std::nullopt;
    }
    const std::int64_t day = QDate(y, m, d).toJulianDay();
    // Days times the milliseconds of a day, plus the time of day: 13:05:30.250 adds 47130250. The
    // product needs 64 bits.
    return day * 86400000LL + ((h * 60LL + mi) * 60 + s) * 1000 + ms;
}

std::optional<std::uint32_t> parseIPv4(const QString& text)
{
    const QStringView t = QStringView(text).trimmed();
    std::uint32_t value = 0;
    int parts = 0;
    qsizetype i = 0;
    while (true) {
        int digits = 0, octet = 0;
        while (i < t.size() && isDigit(t[i])) {
            octet = octet * 10 + (t[i].unicode() - u'0');
            ++digits;
            ++i;
        }
        if (digits < 1 || digits > 3 || octet > 255)
            return std::nullopt;
        value = (value << 8) | std::uint32_t(octet);
        ++parts;
        if (i == t.size())
            break;
        if (t[i] != u'.' || parts == 4)
            return std::nullopt;
        // After a dot the loop demands digits again, so a trailing dot fails.
        ++i;
    }
    if (parts != 4)
        return std::nullopt;
    return value;
}

}  // namespace qv::ui
