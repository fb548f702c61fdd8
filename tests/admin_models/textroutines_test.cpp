/*
 * Checks text, colour, caption and mnemonic helpers against fixed inputs and expected results.
 * Error boxes raised by a helper are collected in boxes(), so a test can show that bad input was
 * reported or passed silently; because the list adds up within a test, the silent cases run before
 * the failing one. The string builder, the current server and the mnemonic table are state that
 * outlives a call, so the tests reset, set or load them before relying on them.
 */
#include "admin/core/scriptmnemonics.h"
#include "admin/core/textroutines.h"

#include "support.h"

using namespace qv::admin;
using qv::admin::test::ModelTest;

namespace {
class TextRoutines : public ModelTest {};
}

TEST_F(TextRoutines, HexConversions)
{
    EXPECT_EQ(StrToHex(QStringLiteral("A1")), QStringLiteral("4131"));
    EXPECT_EQ(StrToHex(QString(QChar(0x0A)) + QChar(0x20AC)), QStringLiteral("0A80"));   // euro sign is 0x80
    // The closing zero byte does not appear in the hex text, so this input would not survive a
    // round trip through DeHex.
    EXPECT_EQ(EnHex(QByteArray::fromHex("01AB00")), QStringLiteral("01AB"));
    EXPECT_EQ(EnHex(QByteArray()), QString());

    struct Case { const char* hex; const char* bytes; };
    // Either letter case is accepted. An odd last digit is not treated uniformly: 7 becomes the
    // byte 07 and 12345 ends in 05, but 123 gives just 12.
    const Case cases[] = {
        {"0AFF", "0aff"}, {"0aff", "0aff"}, {"7", "07"}, {"123", "12"}, {"12345", "123405"}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeHex(QString::fromLatin1(c.hex)), QByteArray::fromHex(c.bytes)) << c.hex;
    // Odd lengths and empty input count as valid, so no box may have appeared before the 0G case
    // below.
    EXPECT_TRUE(boxes().isEmpty());

    EXPECT_TRUE(DeHex(QStringLiteral("0G")).isEmpty());
    // ASSERT rather than EXPECT, since the lines below index boxes()[0] and must not run on an
    // empty list.
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].title, QStringLiteral("DeHex(0G)"));
    EXPECT_EQ(boxes()[0].icon, qv::ui::Icon::Critical);
    EXPECT_TRUE(boxes()[0].text.startsWith(QStringLiteral("Error No. 13 Occurred - ")));
}

TEST_F(TextRoutines, BuilderGrowsInSteps)
{
    StrBuilder_Reset();
    EXPECT_EQ(StrBuilder_Capacity(), 1024);
    // A length of 3 takes just abc, while the length 0 on the next line means the whole string,
    // giving abcXY.
    StrBuilder_Append(QStringLiteral("abcdef"), 3);
    StrBuilder_Append(QStringLiteral("XY"), 0);
    EXPECT_EQ(StrBuilder_Text(), QStringLiteral("abcXY"));
    // 5 + 1500 = 1505 characters pass the first 1024, so the capacity moves to 2048 while the text
    // keeps its real size.
    StrBuilder_Append(QString(1500, u'z'));
    EXPECT_EQ(StrBuilder_Capacity(), 2048);
    EXPECT_EQ(StrBuilder_Text().size(), 1505);
    StrBuilder_Reset();
    EXPECT_EQ(StrBuilder_Text(), QString());
    EXPECT_EQ(StrBuilder_Capacity(), 1024);
    // The single byte E9 becomes U+00E9, so the input is read as one byte per character and not as
    // UTF-8.
    EXPECT_EQ(StrFromPointer("ab\xe9"), QStringLiteral("ab\u00e9"));
    EXPECT_EQ(StrFromPointer(nullptr), QString());
}

TEST_F(TextRoutines, Colours)
{
    // Red sits in the lowest byte of the number but comes first in the text: 0x0A0B0C is written
    // 0C, 0B, 0A.
    EXPECT_EQ(ColortoRGB(0x0000FF), QStringLiteral("FF0000"));
    EXPECT_EQ(ColortoRGB(0x0A0B0C), QStringLiteral("0C0B0A"));
    EXPECT_EQ(RGBtoColor(QStringLiteral("00FF00")), 0x00FF00);
    EXPECT_EQ(RGBtoColor(QStringLiteral("0C0B0A")), 0x0A0B0C);
    EXPECT_EQ(RGBtoColor(QStringLiteral("0C0BZZ")), 0x000B0C);   // blue part not hexadecimal
    // An unreadable red part or a too short text gives 255, which is 0x0000FF, pure red; a bad
    // blue part above only turns into 0.
    EXPECT_EQ(RGBtoColor(QStringLiteral("ZZ0B0A")), 255);
    EXPECT_EQ(RGBtoColor(QStringLiteral("0C")), 255);
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(ColortoRGB(-1), QStringLiteral("FF0000"));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].title, QStringLiteral("ColortoRGB(-1)"));

    EXPECT_EQ(getBrightness(255, 255, 255), 255);
    EXPECT_EQ(getBrightness(0, 0, 0), 0);
    EXPECT_EQ(getBrightness(255, 0, 0), 125);   // sqrt(0.241) * 255 = 125.18
    EXPECT_EQ(getBrightness(0, 0, 255), 66);    // sqrt(0.068) * 255 = 66.50 rounded down (66.496)
    EXPECT_EQ(BoolToCheckValue(true), 1);
    EXPECT_EQ(BoolToCheckValue(false), 0);
}

TEST_F(TextRoutines, CaptionTags)
{
    struct Case { const char* bg; const char* fg; const char* border; const char* align; const char* caption; int build; const char* expected; };
    // Values equal to the defaults 888888, FFFFFF, FFFFFF and C are left out, and trailing commas
    // go with them. An old tag is removed first, even an unclosed one. At build 150 only the
    // background is written, so the last row ends up with no tag.
    const Case cases[] = {
        {"888888", "FFFFFF", "FFFFFF", "C", "Go", 200, "Go"},
        {"112233", "FFFFFF", "FFFFFF", "C", "Go", 200, "[rgb 112233]Go"},
        {"888888", "FFFFFF", "FFFFFF", "L", "Go", 200, "[rgb ,,,L]Go"},
        {"888888", "000000", "FFFFFF", "C", "Go", 200, "[rgb ,000000]Go"},
        {"112233", "000000", "445566", "R", "Go", 200, "[rgb 112233,000000,445566,R]Go"},
        {"888888", "FFFFFF", "FFFFFF", "C", "[rgb 112233,,,L]Go", 200, "Go"},
        {"ABCDEF", "FFFFFF", "FFFFFF", "C", "[rgb no close", 200, "[rgb ABCDEF]no close"},
        {"112233", "000000", "445566", "R", "Go", 150, "[rgb 112233]Go"},
        {"888888", "000000", "445566", "R", "[rgb 1]Go", 150, "Go"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Caption_AddRgbTag(QString::fromLatin1(c.bg), QString::fromLatin1(c.fg), QString::fromLatin1(c.border),
                                    QString::fromLatin1(c.align), QString::fromLatin1(c.caption), c.build),
                  QString::fromLatin1(c.expected))
            << c.caption << " build " << c.build;
    }
    // Without a build argument the function takes the build of the current server, so 150 drops
    // the foreground here too.
    currentServer->serverBuild = 150;
    EXPECT_EQ(Caption_AddRgbTag(QStringLiteral("112233"), QStringLiteral("000000"), QStringLiteral("FFFFFF"),
                                QStringLiteral("C"), QStringLiteral("Go")),
              QStringLiteral("[rgb 112233]Go"));

    // This variant has other defaults: white background, black foreground and black border give no
    // tag.
    EXPECT_EQ(Caption_AddRgbTag3(QStringLiteral("FFFFFF"), QStringLiteral("000000"), QStringLiteral("000000"), QStringLiteral("T")),
              QStringLiteral("T"));
    EXPECT_EQ(Caption_AddRgbTag3(QStringLiteral("FFFFFF"), QStringLiteral("FF0000"), QStringLiteral("000000"), QStringLiteral("T")),
              QStringLiteral("[rgb ,FF0000]T"));
    EXPECT_EQ(Caption_AddRgbTag3(QStringLiteral("FFFFFF"), QStringLiteral("000000"), QStringLiteral("00FF00"), QStringLiteral("T")),
              QStringLiteral("[rgb ,,00FF00]T"));
}

TEST(ScriptMnemonics, TableRowsAndReload)
{
    Mnemonic_Load();
    // The mnemonic comes first here, but the table keeps the description in column 0 and the
    // mnemonic in column 1.
    struct Row { int row; const char* mnemonic; const char* description; };
    const Row rows[] = {
        {0, "[attn]", "Attention"},   {2, "[char backspace]", "Character Backspace"},
        {20, "[field-]", "Field-"},   {21, "[pf1]", "F1"},
        {44, "[pf24]", "F24"},        {45, "[help]", "Help"},
        {51, "[screen_print]", "Print Screen"}, {55, "[delay]", ".1 sec. delay"},
        {61, "[deviceid]", "Device ID"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(scriptMnemonics[r.row][1], QString::fromLatin1(r.mnemonic)) << r.row;
        EXPECT_EQ(scriptMnemonics[r.row][0], QString::fromLatin1(r.description)) << r.row;
    }
    for (const auto& row : scriptMnemonics)
        EXPECT_TRUE(row[1].startsWith(u'[') && row[1].endsWith(u']') && !row[0].isEmpty()) << row[1].toStdString();
    const auto first = scriptMnemonics;
    // Blanking one cell shows that a second load writes the rows again instead of skipping a table
    // already filled.
    scriptMnemonics[5][1].clear();
    Mnemonic_Load();
    EXPECT_EQ(scriptMnemonics, first);
}
