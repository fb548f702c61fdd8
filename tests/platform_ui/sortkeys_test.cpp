/*
 * Pins down how list texts become sort keys, with one table of inputs and expected keys for each
 * kind of value. The rows go straight to the parsing functions, without a widget or an application
 * object. An expected value of {} means that the text has no key of that kind and the parser must
 * return an empty optional. Hex differs: its parser returns a bare number, so unusable text counts
 * as 0.
 */
#include "platform/ui/sortkeys.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace qv::ui;

TEST(SortKeys, TagsNameTheSortTypeInAnyCase)
{
    // A tag must match a whole name, whatever its case: NUM is not taken as short for number, and
    // it falls back to Text just as the empty tag does.
    const struct { const char* tag; SortType type; } cases[] = {
        {"DATE", SortType::Date}, {"date", SortType::Date}, {"Time", SortType::Time}, {"number", SortType::Number},
        {"HEX", SortType::Hex},   {"ip", SortType::IPAddress}, {"", SortType::Text}, {"NUM", SortType::Text},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sortTypeFromTag(QString::fromLatin1(c.tag)), c.type) << c.tag;
    for (SortType t : {SortType::Text, SortType::Number, SortType::Date, SortType::Time, SortType::Hex, SortType::IPAddress})
        EXPECT_EQ(sortTypeFromTag(tagFromSortType(t)), t);
}

TEST(SortKeys, Numbers)
{
    // The whole text has to be a number, so 12abc gives nothing instead of 12. Blanks around it
    // are dropped, and a comma counts only between digits: 1,000 is 1000, while a leading or
    // trailing comma spoils the text.
    const struct { const char* text; std::optional<double> value; } cases[] = {
        {"10", 10},    {" 9 ", 9},    {"-5", -5},    {"+2.5", 2.5},  {"1,000", 1000}, {"1,234,567.5", 1234567.5},
        {".5", 0.5},   {"1e3", 1000}, {"abc", {}},   {"", {}},       {"12abc", {}},   {"1,", {}},
        {",5", {}},    {"1e", {}},    {"--1", {}},   {"1 2", {}},    {".", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(SortKeys, HexValuesAreExactUpTo92Bits)
{
    // Both prefixes may come together: &H0Xff loses &H and then 0X, which leaves FF, or 255. In G1
    // the G adds 0 and the 1 adds 1.
    const struct { const char* text; unsigned long long value; } cases[] = {
        {"&hFF", 255}, {"0x100", 256}, {"1F", 31}, {"&H0Xff", 255}, {"", 0}, {"G1", 1},   // non-digit counts 0
        {"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFull},
        {"123456789012345678901234", 0},   // 24 digits: too long
    };
    // Compared inside EXPECT_TRUE because standard streams have no output operator for a 128-bit
    // integer, which EXPECT_EQ could need for its message.
    for (const auto& c : cases)
        EXPECT_TRUE(parseHex(QString::fromLatin1(c.text)) == c.value) << c.text;
    const unsigned __int128 big = parseHex(QStringLiteral("FFFFFFFFFFFFFFFFFFFFFFF"));   // 23 digits
    // 23 digits of 4 bits each fill 92 bits, so the largest value is 2 to the power 92, less 1.
    EXPECT_TRUE(big == ((unsigned __int128)1 << 92) - 1);
    // Neighbours this large would become equal in a double with its 53-bit mantissa; they must
    // stay distinct.
    EXPECT_TRUE(big - 1 == parseHex(QStringLiteral("0xFFFFFFFFFFFFFFFFFFFFFFE")));
}

TEST(SortKeys, TimesCountPartsFromTheRight)
{
    // Each step to the left weighs 60 times more, the fourth part included: 1:0:0:0.000 is 60 * 60
    // * 60 = 216000 seconds, not a day of 86400. Seconds written with one decimal, as in
    // 0:00:01.5, give nothing.
    const struct { const char* text; std::optional<double> seconds; } cases[] = {
        {"0:00:59.999", 59.999}, {"0:01:00.000", 60},  {"1:00:00.000", 3600}, {"10:00.500", 600.5},
        {"5.250", 5.25},         {"1:0:0:0.000", 216000}, {"9:1:0:0:0.000", 216000},   // fifth part ignored
        {"abc", {}},             {"1:xx:00.000", {}}, {"0:00:01.5", {}},
    };
    for (const auto& c : cases) {
        const auto v = parseTime(QString::fromLatin1(c.text));
        // Stops the test on a mismatch, so that an empty expected value is not dereferenced below.
        ASSERT_EQ(v.has_value(), c.seconds.has_value()) << c.text;
        if (v) {
            EXPECT_NEAR(*v, *c.seconds, 1e-9) << c.text;
        }
    }
}

namespace {
// Builds the expected key: the Julian day number times 86400000, plus the milliseconds since
// midnight. 10:30 adds 37800000.
std::int64_t at(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDate(y, m, d).toJulianDay() * 86400000LL + ((h * 60LL + mi) * 60 + s) * 1000 + ms;
}
}  // namespace

TEST(SortKeys, DatesInTheFormsListsShow)
{
    // Slashes put the month first and dots the day first, and 13/1/2020 is refused, not read the
    // other way round. Year 20 means 2020 and 99 means 1999. A time alone falls on 30 December
    // 1899.
    const struct { const char* text; std::optional<std::int64_t> when; } cases[] = {
        {"12/31/2019", at(2019, 12, 31)},
        {"1/2/2020", at(2020, 1, 2)},
        {"1/2/20", at(2020, 1, 2)},
        {"1/2/99", at(1999, 1, 2)},
        {"2019-12-31", at(2019, 12, 31)},
        {"2019-12-31 23:59:58", at(2019, 12, 31, 23, 59, 58)},
        {"2019-12-31T08:00:00.25", at(2019, 12, 31, 8, 0, 0, 250)},
        {"12/31/2019 7:05:09 PM", at(2019, 12, 31, 19, 5, 9)},
        {"12/31/2019 12:00 AM", at(2019, 12, 31, 0, 0)},
        {"31.12.2019 10:00", at(2019, 12, 31, 10, 0)},
        {"Dec 31, 2019", at(2019, 12, 31)},
        {"31-Dec-2019", at(2019, 12, 31)},
        {"31 December 2019 1:02:03", at(2019, 12, 31, 1, 2, 3)},
        {"10:30:00", at(1899, 12, 30, 10, 30)},
        {"n/a", {}},
        {"", {}},
        {"2/30/2020", {}},
        {"13/1/2020", {}},
        {"12/31/2019 24:00:00", {}},
        {"12/31/2019 13:00 PM", {}},
        {"12/31/2019 garbage", {}},
        {"Foo 3, 2019", {}},
        {"12345", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDateTime(QString::fromLatin1(c.text)), c.when) << c.text;
}

TEST(SortKeys, IPv4Addresses)
{
    // The first part lands in the top byte, so comparing keys as unsigned numbers orders the
    // addresses. Leading zeros do not mean octal: 010 is ten, 0x0A.
    const struct { const char* text; std::optional<std::uint32_t> value; } cases[] = {
        {"10.0.0.9", 0x0A000009u}, {" 192.168.1.255 ", 0xC0A801FFu}, {"010.001.1.5", 0x0A010105u},
        {"256.1.1.1", {}}, {"1.2.3", {}}, {"1.2.3.4.5", {}}, {"1..2.3", {}}, {"server1", {}}, {"1.2.3.1000", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseIPv4(QString::fromLatin1(c.text)), c.value) << c.text;
}
