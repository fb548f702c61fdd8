// Request texts, answer reading, the password rules and the CRC bookkeeping of the log-on and the
// configuration-file transfers, without any server.

#include "admin/admins/legacypassword.h"
#include "admin/admins/logon.h"
#include "admin/admins/passwordchange.h"
#include "admin/core/fieldscrambler.h"
#include "admin/core/filters.h"
#include "admin/logon/authenticate.h"
#include "admin/serverlink/configfiles.h"
#include "common/serverversions.h"
#include "tests/support/printing.h"

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// The expected message texts spell out their line breaks as CR LF.
const QString kCrLf = QStringLiteral("\r\n");

// "A8~cc~..." split at "~".
QStringList fieldsOf(const QString& request)
{
    // Empty parts are kept, so the closing "~" of a request adds an empty last field to the count.
    return request.split(QLatin1Char('~'));
}

} // namespace

// The user ID is trimmed, its apostrophes are doubled and its tilde, the field separator, becomes
// a dash: o'neil~x is sent as o''neil-x. The password is only trimmed, so it's~me keeps both
// characters.
TEST(LogOnRequest, ScramblesTrimmedEscapedUserIdAndTrimmedPasswordAsTyped)
{
    struct Case {
        const char* userId;
        const char* password;
        const char* sentUser;
        const char* sentPassword;
    };
    const Case cases[] = {
        {"admin", "secret", "admin", "secret"},
        {"  bob  ", "  pw  ", "bob", "pw"},
        {"o'neil~x", "it's~me", "o''neil-x", "it's~me"},
    };
    for (const Case& c : cases) {
        const QString text = UserAdmin_LogOnRequest(QString::fromUtf8(c.userId), QString::fromUtf8(c.password));
        SCOPED_TRACE(c.userId);
        ASSERT_TRUE(text.startsWith(QLatin1String("A8~18~A~")));
        ASSERT_TRUE(text.endsWith(QLatin1Char('~')));
        const QStringList f = fieldsOf(text);
        // Six fields also show that the scrambled texts bring in no "~" of their own, even for a
        // password that contains one.
        ASSERT_EQ(f.size(), 6);   // A8, 18, A, user, password, ""
        // Each field has its own key number: 1 for the user ID and 2 for the password.
        EXPECT_EQ(XOR_Decrypt(f.at(3), 1), QString::fromUtf8(c.sentUser));
        EXPECT_EQ(XOR_Decrypt(f.at(4), 2), QString::fromUtf8(c.sentPassword));
        EXPECT_FALSE(text.contains(QString::fromUtf8(c.sentPassword)));
    }
}

// The clear text always has ten characters: abc becomes ABC and seven Z, twelve letters lose the
// last two, and an empty password becomes ten Z.
TEST(LogOnRequest, LegacyPasswordIsUpperCasedPaddedOrCutToTenAndCoded)
{
    struct Case {
        const char* typed;
        const char* clear;
    };
    const Case cases[] = {{"abc", "ABCZZZZZZZ"}, {"ABCDEFGHIJKL", "ABCDEFGHIJ"}, {"", "ZZZZZZZZZZ"}};
    for (const Case& c : cases) {
        // Two different keys, so that a coding which ignored the key would be noticed.
        for (int k : {0, 7}) {
            EXPECT_EQ(Legacy_ScramblePassword(QString::fromUtf8(c.typed), k), enCode(QString::fromUtf8(c.clear), k))
                << c.typed << " key " << k;
        }
    }
    EXPECT_EQ(Legacy_LogOnRequest(QStringLiteral("xjz"), 3),
              QStringLiteral("A8~0E~") + enCode(QStringLiteral("XJZZZZZZZZ"), 3) + QLatin1Char('~'));
    // The key is the last digit of the up time in whole seconds.
    EXPECT_EQ(Legacy_KeyDigit(QStringLiteral("47")), 7);
    // Blanks around the number are ignored, and an empty up time gives key 0 instead of an error.
    EXPECT_EQ(Legacy_KeyDigit(QStringLiteral(" 0")), 0);
    EXPECT_EQ(Legacy_KeyDigit(QString()), 0);
}

// The refusal text is what follows ERROR: up to the next "~". A number in the following field adds
// the sentence about attempts; without that field the message stands alone.
TEST(LogOnAnswer, RefusalShowsMessageAndAttemptsLeft)
{
    const QString attempts = kCrLf + kCrLf + QStringLiteral("You have %1 attempts remaining before the user is disabled.");
    struct Case {
        const char* answer;
        QString shown;
    };
    // The value 12 checks that the whole number is shown and not just one digit. An empty message
    // gives an empty text.
    const Case cases[] = {
        {"~E~ERROR:Bad password~3~", QStringLiteral("Bad password") + attempts.arg(3)},
        {"~E~ERROR:Bad password~12~", QStringLiteral("Bad password") + attempts.arg(12)},
        {"~E~ERROR:The user ID is disabled.~", QStringLiteral("The user ID is disabled.")},
        {"~E~ERROR:~", QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogOn_RefusalText(QString::fromUtf8(c.answer)), c.shown) << c.answer;
}

TEST(LogOnDialogRules, OkRefusesBlankEntries)
{
    bool focusUser = false;
    // A user ID of blanks counts as empty, and the out parameter tells the dialog to put the focus
    // on that box.
    EXPECT_EQ(LogOn_CheckEntries(true, QStringLiteral("  "), QStringLiteral("pw"), &focusUser),
              QStringLiteral("Invalid User ID, try again!"));
    EXPECT_TRUE(focusUser);
    // The flag is still true from the call before, so this also checks that it is actively set
    // back to false.
    EXPECT_EQ(LogOn_CheckEntries(true, QStringLiteral("bob"), QStringLiteral(" "), &focusUser),
              QStringLiteral("Invalid Password, try again!"));
    EXPECT_FALSE(focusUser);
    // A server without user administration asks for a password only.
    EXPECT_EQ(LogOn_CheckEntries(false, QString(), QStringLiteral("XJZ")), QString());
}

// The first rule that fails decides the message: empty, mismatch, same as the current password,
// too short, too long, no digit. The rows follow that order, so moving a rule can change which
// message a user sees.
TEST(PasswordRules, PolicyRefusalsInOrder)
{
    PasswordCheckContext c;
    c.thisUserID = QStringLiteral("bob");
    c.serverAdminUser = QStringLiteral("bob");
    c.serverAdminPassword = QStringLiteral("old1");
    // At least 4 and at most 20 characters, with a digit required.
    c.policy = {4, 20, true};
    struct Case {
        const char* pw1;
        const char* pw2;
        const char* refusal;
    };
    // Comparisons use trimmed text: " old1 " and old1 match each other and then equal the current
    // password. The long entry has 21 characters (a to s are 19, then 1 and x), one above the
    // maximum. In the last row abcd just meets the minimum and so reaches the digit rule.
    const Case cases[] = {
        {"   ", "", "You must enter a new password"},
        {"abcd1", "abcd2", "New and confirm password do not match"},
        {" old1 ", "old1", "New password must be different than your current password."},
        {"ab1", "ab1", "Password must be at least 4 characters long."},
        {"abcdefghijklmnopqrs1x", "abcdefghijklmnopqrs1x", "Password must be no more than 20 characters long."},
        {"abcdefgh", "abcdefgh", "Password must contain the digits 0 to 9."},
        {"abc5efgh", " abc5efgh ", ""},
        {"abcd", "abcd", "Password must contain the digits 0 to 9."},
    };
    for (const Case& k : cases)
        EXPECT_EQ(PasswordChange_Check(QString::fromUtf8(k.pw1), QString::fromUtf8(k.pw2), c), QString::fromUtf8(k.refusal))
            << k.pw1;

    // Another user may keep the administrator's password; the policy is not applied without user administration.
    c.thisUserID = QStringLiteral("ann");
    // old1 itself meets the policy with four characters and a digit, so only the rule about the
    // current password could have refused it, and that rule applies to the administrator's own
    // user ID.
    EXPECT_EQ(PasswordChange_Check(QStringLiteral("old1"), QStringLiteral("old1"), c), QString());
    c.adminAvailable = false;
    // AB is too short and has no digit, yet it passes once user administration is absent.
    EXPECT_EQ(PasswordChange_Check(QStringLiteral("AB"), QStringLiteral("AB"), c), QString());
}

// With user administration only the blank is refused here and case is kept; without it letters are
// raised to upper case and everything but letters and digits is refused. Control characters such
// as backspace and tab pass in either case.
TEST(PasswordRules, TypedKeys)
{
    struct Case {
        QChar typed;
        bool adminAvailable;
        QChar accepted;   // null = swallowed
        const char* message;
    };
    const Case cases[] = {
        {u' ', true, QChar(), "Spaces are not allowed in passwords."},
        {u'a', true, u'a', ""},
        {u'#', true, u'#', ""},
        {u'a', false, u'A', ""},
        {u'7', false, u'7', ""},
        {u'-', false, QChar(), "Only alpha-numeric characters are allowed for passwords."},
        {u' ', false, QChar(), "Only alpha-numeric characters are allowed for passwords."},
        {QChar(8), false, QChar(8), ""},   // backspace
        {QChar(9), true, QChar(9), ""},    // tab
    };
    for (const Case& c : cases) {
        const PasswordKey k = PasswordChange_FilterKey(c.typed, c.adminAvailable);
        EXPECT_EQ(k.accepted, c.accepted) << int(c.typed.unicode()) << " admin " << c.adminAvailable;
        // An accepted key must come with an empty message, since a text here would open a box
        // while typing.
        EXPECT_EQ(k.message, QString::fromUtf8(c.message));
    }
}

// Unlike the log-on request, this one doubles the apostrophes in the password too: n~w'pw is sent
// as n~w''pw. Blanks around both values are removed.
TEST(PasswordRules, ChangeRequestDoublesApostrophesAndKeepsTildes)
{
    const QString text = UserAdmin_ChangePasswordRequest(QStringLiteral(" o'neil "), QStringLiteral(" n~w'pw "));
    ASSERT_TRUE(text.startsWith(QLatin1String("A8~19~X~")));
    const QStringList f = fieldsOf(text);
    // The tilde in the password does not split the request, because the field is scrambled before
    // it is joined.
    ASSERT_EQ(f.size(), 6);
    EXPECT_EQ(XOR_Decrypt(f.at(3), 1), QStringLiteral("o''neil"));
    EXPECT_EQ(XOR_Decrypt(f.at(4), 2), QStringLiteral("n~w''pw"));
}

TEST(ConnectionFilters, EntriesFromTheAnswer)
{
    colFilters filters;
    QString error;
    // After the leading "~0~" each entry is a type, a filter and its flags, separated by "|". The
    // empty part behind the last "~" must not become a third entry.
    UserAdmin_ParseConnectionFilters(QStringLiteral("~0~I|10.0.0.1-10.0.0.20|NNNY~G|Dock Doors|NNNN~"), filters, &error);
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(filters.Count(), 2);
    // Items are counted from 1.
    EXPECT_EQ(filters.Item(1)->filterType, QStringLiteral("I"));
    EXPECT_EQ(filters.Item(1)->filterFilter, QStringLiteral("10.0.0.1-10.0.0.20"));
    EXPECT_EQ(filters.Item(1)->filterFlags, QStringLiteral("NNNY"));
    // An entry can also be found by its type letter and filter text joined together, so the same
    // text may occur under two types.
    EXPECT_TRUE(filters.Item(QStringLiteral("GDock Doors")));

    colFilters none;
    // A plain Success answer has no entries, and its word must not be taken for one.
    UserAdmin_ParseConnectionFilters(QStringLiteral("~0~Success~"), none, &error);
    EXPECT_EQ(none.Count(), 0);
    UserAdmin_ParseConnectionFilters(QStringLiteral("~0~ERROR:Not logged on.~"), none, &error);
    // The ERROR: prefix is removed and the rest is handed on as the message, without adding any
    // filter.
    EXPECT_EQ(error, QStringLiteral("Not logged on."));
    EXPECT_EQ(none.Count(), 0);
}

TEST(ConfigFileNames, LocalNamesFromOutsideAreChecked)
{
    // A blank inside a name is allowed.
    for (const char* good : {"hosts.xml", "kvradmin.xml", "a b.xml"})
        EXPECT_TRUE(ConfigFile_NameProblem(QString::fromUtf8(good)).isEmpty()) << good;
    // Refused are empty and blank names and whatever could lead out of the folder: parent steps,
    // either kind of slash, absolute paths and a drive letter.
    for (const char* bad : {"", "  ", "../hosts.xml", "..", "sub/hosts.xml", "sub\\hosts.xml", "/etc/passwd", "C:x.xml"})
        EXPECT_FALSE(ConfigFile_NameProblem(QString::fromUtf8(bad)).isEmpty()) << bad;
}

TEST(ConfigFileCrcSlots, KeptPerServerAndTrackedName)
{
    // The slots are shared by the whole process, so they are emptied before the test and again at
    // its end.
    ConfigFileLastCRCClear();
    const QString a = QStringLiteral("10.0.0.1");
    const QString b = QStringLiteral("10.0.0.2");
    // Zero means that no CRC is known for this server and file.
    EXPECT_EQ(ConfigFileLastCRCGet(a, QStringLiteral("hosts.xml")), 0u);
    ConfigFileLastCRCSet(a, QStringLiteral("hosts.xml"), 0xCBF43926u);
    ConfigFileLastCRCSet(b, QStringLiteral("hosts.xml"), 0x12345678u);
    // Storing the CRC of the second server has left the first one's value alone, although the file
    // name is the same.
    EXPECT_EQ(ConfigFileLastCRCGet(a, QStringLiteral("hosts.xml")), 0xCBF43926u);
    EXPECT_EQ(ConfigFileLastCRCGet(b, QStringLiteral("hosts.xml")), 0x12345678u);
    // Names outside the tracked twelve are not kept, and the match is case-sensitive.
    ConfigFileLastCRCSet(a, QStringLiteral("tamselserver.xml"), 7);
    EXPECT_EQ(ConfigFileLastCRCGet(a, QStringLiteral("tamselserver.xml")), 0u);
    ConfigFileLastCRCSet(a, QStringLiteral("HOSTS.XML"), 7);
    EXPECT_EQ(ConfigFileLastCRCGet(a, QStringLiteral("HOSTS.XML")), 0u);
    ConfigFileLastCRCClear();
    EXPECT_EQ(ConfigFileLastCRCGet(a, QStringLiteral("hosts.xml")), 0u);
}

TEST(ConfigFileRules, SilentFilesAndCrcBuilds)
{
    for (const char* name : {"kvrpool.xml", "screenmaps.xml", "tamselserver.xml"})
        EXPECT_TRUE(ConfigFile_IsSilent(QString::fromUtf8(name)));
    EXPECT_FALSE(ConfigFile_IsSilent(QStringLiteral("hosts.xml")));
    // 147 is the first build that can use CRCs, so the test takes the builds on both sides of the
    // limit.
    EXPECT_FALSE(ConfigFile_CrcCapable(146));
    EXPECT_TRUE(ConfigFile_CrcCapable(147));
}

TEST(Mismatch, NamesBothVersionsInWords)
{
    // The version list has to be loaded before a build number can be turned into a version text.
    qv::common::Servers_VersionsLoad();
    const QString text = Authenticate_MismatchText(QStringLiteral("210"), 999);
    const QString admin = qv::common::Servers_VersionGet(QStringLiteral("210"));
    QString adminWords = admin;
    // Rebuilds the wording from the list's short form, so the test need not repeat the version
    // itself: a text such as V1.0 (210) turns into Version 1.0 Build 210.
    adminWords.replace(QLatin1String("V"), QLatin1String("Version ")).replace(QLatin1String(" ("), QLatin1String(" Build "));
    adminWords.remove(QLatin1Char(')'));
    EXPECT_EQ(text, QStringLiteral("This Quorvantis Administrator is at ") + adminWords + QStringLiteral(".") + kCrLf
                        + QStringLiteral("The Quorvantis Server is at Build 999.") + kCrLf + kCrLf
                        + QStringLiteral("You must upgrade the Administrator to the latest version") + kCrLf
                        + QStringLiteral("before you can manage the newer Quorvantis Server."));
    // Guards against a lookup that finds nothing: the expected text is built from the same list,
    // so both sides would agree on an empty version.
    EXPECT_TRUE(adminWords.contains(QLatin1String("Build 210")));
}
