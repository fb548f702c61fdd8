#include "platform/text/ansi.h"

#include <gtest/gtest.h>

using qv::text::fromAnsi;
using qv::text::toAnsi;

TEST(Ansi, DecodesTheWindowsBlockAndTheUndefinedBytes) {
    struct Case { unsigned char byte; char16_t expected; };
    const Case cases[] = {
        {0x41, u'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D},
        {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019}, {0x96, 0x2013}, {0x9D, 0x009D},
        {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}, {0x00, 0x0000},
    };
    for (const Case& c : cases) {
        const QString s = fromAnsi(QByteArray(1, char(c.byte)));
        ASSERT_EQ(s.size(), 1) << int(c.byte);
        EXPECT_EQ(s[0].unicode(), c.expected) << "byte 0x" << std::hex << int(c.byte);
    }
}

TEST(Ansi, EveryByteSurvivesARoundTrip) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString decoded = fromAnsi(all);
    ASSERT_EQ(decoded.size(), 256);
    EXPECT_EQ(toAnsi(decoded), all);
}

TEST(Ansi, EncodesUnmappableCharactersAsOneQuestionMarkEach) {
    struct Case { QString text; QByteArray expected; };
    const Case cases[] = {
        {QStringLiteral("Caf\u00e9 \u20ac5"), QByteArray("Caf\xe9 \x80" "5")},
        {QString(QChar(0x0080)), QByteArray("?")},        // C1 control that 1252 gives a glyph
        {QString(QChar(0x0100)), QByteArray("?")},        // no best-fit guessing
        {QString::fromUcs4(U"a\U0001F600b"), QByteArray("a?b")},   // surrogate pair = one character
        {QString(QChar(0xD800)), QByteArray("?")},        // lone surrogate
        {QString(QChar(0x2122)), QByteArray("\x99")},
        {QString(), QByteArray()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toAnsi(c.text), c.expected) << c.text.toStdString();
}

// What toAnsi would turn into '?' is found before it is: the first such character and how many.
TEST(Ansi, FindsWhatTheCodePageCannotCarry) {
    struct Case { QString text; qsizetype first; qsizetype count; };
    const Case cases[] = {
        {QStringLiteral("Caf\u00e9 \u20ac5 \u2122?"), -1, 0},   // every character has its byte, '?' too
        {QStringLiteral("\u0141\u00f3d\u017a"), 0, 2},           // "Łódź": Ł and ź are not in 1252, ó is
        {QStringLiteral("ab\u03a9"), 2, 1},                      // "Ω"
        {QString::fromUcs4(U"x\U0001F600y\U0001F600"), 1, 2},   // emoji: one each
        {QString(QChar(0xD800)), 0, 1},                          // lone surrogate
        {QString(QChar(0x0081)), -1, 0},                         // an undefined byte still round-trips
        {QString(), -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qv::text::firstNonAnsi(c.text), c.first) << c.text.toStdString();
        EXPECT_EQ(qv::text::countNonAnsi(c.text), c.count) << c.text.toStdString();
        EXPECT_EQ(qv::text::firstNonAnsi(c.text) < 0, !toAnsi(c.text).contains('?') || c.text.contains(u'?'))
            << c.text.toStdString();
    }
}
