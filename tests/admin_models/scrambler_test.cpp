/*
 * Checks the text helpers for stored fields and passwords: XOR_Encrypt and XOR_Decrypt, the key
 * table they draw on, UserAdmin_EscapeField and enCode. The scrambled form is a hex string whose
 * first byte is r; every later byte is a text byte XORed with a key character, its position, the
 * field number and r. Decrypting therefore needs the same field number and table, but takes r from
 * the text itself. Tests that need the INI file, the audit log or the recorded message boxes run
 * on the ModelTest fixture.
 */
#include "admin/admins/legacypassword.h"
#include "admin/core/fieldscrambler.h"
#include "admin/core/startup.h"
#include "platform/ini/profile.h"

#include "support.h"

#include <QSet>

using namespace qv::admin;
using qv::admin::test::ModelTest;

namespace {

class Scrambler : public ModelTest {
protected:
    const QByteArray table = QByteArray(kDefaultScramblerKeyTable);
};

} // namespace

TEST_F(Scrambler, KnownVectorsFollowTheByteRule)
{
    // Worked by hand: 'A' ^ '5' ^ 0 ^ field 1 ^ r 0x10 = 0x65.
    struct Case { const char* text; int field; quint8 r; const char* scrambled; };
    // Empty text still yields the two digits of r, so a scrambled value has 2 * (length + 1)
    // digits. For AB the first text byte is 0x41 ^ 0x35 ^ 0 ^ 2 ^ 0xFF = 0x89.
    const Case cases[] = {
        {"A", 1, 0x10, "1065"},
        {"AB", 2, 0xFF, "FF89F0"},
        {"", 1, 0x3C, "3C"},
        {"secret", 3, 0x42, "42076B13071200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(XOR_EncryptWithByte(text, c.field, c.r, table), QString::fromLatin1(c.scrambled));
        EXPECT_EQ(XOR_Decrypt(QString::fromLatin1(c.scrambled), c.field, table), text);
        EXPECT_EQ(XOR_Decrypt(QString::fromLatin1(c.scrambled).toLower(), c.field, table), text);
    }
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(Scrambler, RandomFirstByteFieldNumberAndLongTexts)
{
    const QString text = QStringLiteral("P@ss w\u00f6rd");
    QSet<QString> seen;
    for (int i = 0; i < 6; ++i) {
        const QString s = XOR_Encrypt(text, 2);
        // Nine characters plus r give 20 digits: the accented letter takes one byte, not the two
        // it would take in UTF-8.
        EXPECT_EQ(s.size(), 2 * (text.size() + 1));
        EXPECT_EQ(XOR_Decrypt(s, 2), text);
        const int r = s.left(2).toInt(nullptr, 16);
        EXPECT_GE(r, 1);
        EXPECT_LE(r, 255);
        seen.insert(s);
    }
    EXPECT_GT(seen.size(), 1);

    // Same r, fields 1 and 2: every text byte differs, the leading r does not.
    const QString f1 = XOR_EncryptWithByte(QStringLiteral("user01"), 1, 0x55, table);
    // Going from field 1 to field 2 changes each text byte by 1 ^ 2 = 3, so a value moved to
    // another field no longer decrypts to its text.
    const QString f2 = XOR_EncryptWithByte(QStringLiteral("user01"), 2, 0x55, table);
    EXPECT_EQ(f1.left(2), f2.left(2));
    for (int k = 1; k <= 6; ++k)
        EXPECT_NE(f1.mid(2 * k, 2), f2.mid(2 * k, 2)) << k;

    // 300 characters: the key term wraps at 36, the position term at 256.
    const QString longText(300, u'A');
    // Text byte i sits at hex offset 2 * (i + 1), because r takes the first pair; hence 257 for
    // byte 256 and 37 for byte 36 below.
    const QString s = XOR_EncryptWithByte(longText, 1, 0x10, table);
    EXPECT_EQ(XOR_Decrypt(s, 1, table), longText);
    // Byte 256: 'A' ^ key[256 mod 36 = 4] ('2') ^ (256 mod 256 = 0) ^ 1 ^ 0x10 = 0x62.
    EXPECT_EQ(s.mid(2 * 257, 2), QStringLiteral("62"));
    // Byte 36: 'A' ^ key[0] ('5') ^ 36 ^ 1 ^ 0x10 = 0x41.
    EXPECT_EQ(s.mid(2 * 37, 2), QStringLiteral("41"));
}

TEST_F(Scrambler, DecryptFaults)
{
    EXPECT_EQ(XOR_Decrypt(QString(), 1), QString());
    EXPECT_TRUE(boxes().isEmpty());
    // Text that is not hex comes back unchanged and raises one box; the empty text above is no
    // fault and raises none.
    EXPECT_EQ(XOR_Decrypt(QStringLiteral("10XY"), 1), QStringLiteral("10XY"));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].title, QStringLiteral("XOR_Decrypt"));
    EXPECT_EQ(boxes()[0].icon, qv::ui::Icon::Critical);
}

TEST_F(Scrambler, KeyTableComesFromTheSettingWhenValid)
{
    EXPECT_EQ(scramblerKeyTable(), table);
    EXPECT_TRUE(isValidScramblerKeyTable(QString::fromLatin1(kDefaultScramblerKeyTable)));

    const QString other = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    ASSERT_TRUE(qv::ini::writeString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("ScramblerKeyTable"), other));
    EXPECT_EQ(scramblerKeyTable(), other.toLatin1());
    // 'A' ^ 'A' ^ 0 ^ 1 ^ 0x10 = 0x11 with the setting's table.
    const QString s = XOR_Encrypt(QStringLiteral("A"), 1);
    // r is random here, so the expected byte is worked out from the r that the result carries.
    const int r = s.left(2).toInt(nullptr, 16);
    EXPECT_EQ(s.mid(2).toInt(nullptr, 16), 0x41 ^ 0x41 ^ 1 ^ r);

    // One character short, 36 characters with 8 twice, and lower-case letters are refused; a
    // refused setting falls back to the default table.
    const char* invalid[] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456788",
                             "abcdefghijklmnopqrstuvwxyz0123456789", ""};
    for (const char* bad : invalid) {
        EXPECT_FALSE(isValidScramblerKeyTable(QString::fromLatin1(bad))) << bad;
        ASSERT_TRUE(qv::ini::writeString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("ScramblerKeyTable"),
                                         QString::fromLatin1(bad)));
        EXPECT_EQ(scramblerKeyTable(), table) << bad;
    }
    EXPECT_TRUE(auditLog().contains(QStringLiteral("ScramblerKeyTable is not 36 distinct")));
    // The log entry names the setting but must not reveal the table. This 35-character text is
    // also the start of the second invalid table, so the check covers both.
    EXPECT_FALSE(auditLog().contains(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678")));
}

TEST(EscapeField, ApostrophesDoubledTildesDashed)
{
    struct Case { const char* in; const char* out; };
    // Existing pairs are doubled again, '' becoming '''', so a text must be escaped exactly once.
    const Case cases[] = {
        {"", ""}, {"plain", "plain"}, {"O'Neil", "O''Neil"}, {"a~b~", "a-b-"}, {"'~'", "''-''"}, {"''", "''''"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UserAdmin_EscapeField(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(EnCode, AlphabetPositionsAndWrap)
{
    const QString alphabet = QString::fromLatin1(kEnCodeAlphabet);
    ASSERT_EQ(alphabet.size(), 36);
    struct Case { const char* text; int k; const char* out; };
    // The output character stands at position i + p + k of the alphabet, counted from 1 and
    // wrapped at 36, where i is the character's place in the text and p its place in the alphabet,
    // 0 if absent.
    const Case cases[] = {
        {"", 5, ""},
        {"R", 0, "O"},      // R is first: 1 + 1 + 0 = 2
        {"RR", 1, "E4"},    // 1+1+1 = 3, 2+1+1 = 4
        {"r", 0, "R"},      // lower case is outside the alphabet: 1 + 0 + 0 = 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(enCode(QString::fromLatin1(c.text), c.k), QString::fromLatin1(c.out)) << c.text;

    // A sum of 36 selects the last character: the first character at position 35 with k = 0.
    const QString text = QString(34, u'#') + alphabet.at(0);
    // The filler # only moves the index: i = 35 and p = 1 give 36, whose remainder 0 must mean
    // position 36.
    EXPECT_EQ(enCode(text, 0).at(34), alphabet.at(35));
    // i + p + k = 72: position 36, the alphabet's last character (p = 36), k = 0.
    const QString text72 = QString(35, u'#') + alphabet.at(35);
    EXPECT_EQ(enCode(text72, 0).at(35), alphabet.at(35));

    const QString mixed = QStringLiteral("PASSWORD1 ~x\u00e9");
    for (int k = 0; k <= 9; ++k) {
        const QString out = enCode(mixed, k);
        ASSERT_EQ(out.size(), mixed.size());
        for (QChar c : out)
            EXPECT_TRUE(alphabet.contains(c));
    }
    EXPECT_NE(enCode(QStringLiteral("AAAA"), 1), enCode(QStringLiteral("AAAA"), 2));
    EXPECT_EQ(enCode(QStringLiteral("AB"), 2, QStringLiteral("AB")), QStringLiteral("BB"));   // sums 4 and 6: remainder 0 counts as 2
}
