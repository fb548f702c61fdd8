// The analytics server's settings without a window: the rows of the settings view, the checks of
// typed values at their limits, the e-mail address rule and the address of the web pages.

#include "admin/analytics/serveroptions.h"

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// Drives the analytics server's settings rules on plain values and a ServerSettings object, with
// no window. Typed text goes into a check function, which answers with an entry holding either the
// value to store or a message, a title and a text to offer again; tables of cases pin the limits
// of each check. The row test flattens the settings into key|label|shown strings, so one list
// comparison covers order, wording and masking. Settings are changed step by step inside a test,
// so later expectations rest on earlier assignments.
QStringList rowTexts(const ServerSettings& s)
{
    QStringList out;
    for (const TamselSettingRow& r : TamselServer_SettingRows(s))
        out << r.key + QLatin1Char('|') + r.label + QLatin1Char('|') + r.shown;
    return out;
}

} // namespace

// The address has to match as a whole: a single quote mark after an otherwise good address is
// enough to refuse it. The top-level domain needs at least two characters and no digit, so .c and
// .c0m fail while .info and .technology pass.
TEST(AnalyticsEmail, TodaysAddressFormsPassAndMalformedOnesFail)
{
    const struct {
        const char* address;
        bool valid;
    } cases[] = {
        {"ops@example.com", true},
        {"first.last@mail.floor.example.org", true},    // dots inside both parts, several labels
        {"ops+alerts@example.com", true},               // a plus tag
        {"ops@example.info", true},                     // a four-letter top-level domain
        {"ops@example.technology", true},
        {"o_p-s@ex-ample.de", true},
        {"OPS@EXAMPLE.COM", true},
        {"ops@example", false},                         // no dot after the "@"
        {".ops@example.com", false},                    // local part begins with a dot
        {"ops.@example.com", false},
        {"op..s@example.com", false},                   // two dots in a row
        {"ops@example..com", false},
        {"ops@.example.com", false},
        {"ops@example.com.", false},
        {"ops@@example.com", false},
        {"ops@ex@ample.com", false},
        {"@example.com", false},
        {"ops@", false},
        {"", false},
        {"ops example@example.com", false},
        {"ops@exa mple.com", false},
        {"ops@-example.com", false},
        {"ops@example.c", false},                       // a one-letter top-level domain
        {"ops@example.c0m", false},
        {"ops@example.com\"", false},
        {"\u00f6ps@example.com", false},
    };
    // The table holds narrow literals and its last address starts with a non-ASCII letter, so the
    // text is decoded as UTF-8; decoded as Latin-1, that letter would become two other characters.
    for (const auto& c : cases)
        EXPECT_EQ(Settings_IsValidEmail(QString::fromUtf8(c.address)), c.valid) << c.address;
}

TEST(AnalyticsChecks, NamesAtTheirLimits)
{
    // Exactly the longest server name accepted; one more character is refused. The activity stream
    // name has its own limit of 25.
    const QString sixty(60, QLatin1Char('n'));
    const struct {
        bool activity;
        QString typed;
        bool ok;
        QString value;     // stored when ok
        QString message;   // else
        QString retry;
    } cases[] = {
        {false, QStringLiteral("  Floor  "), true, QStringLiteral("Floor"), {}, {}},
        {false, sixty, true, sixty, {}, {}},
        {false, sixty + QLatin1Char('x'), false, {}, QStringLiteral("The Server Name cannot be longer than 60 characters."), sixty},
        {false, QStringLiteral("   "), false, {}, QStringLiteral("You must enter a Server Name."), QStringLiteral("   ")},
        {true, QString(25, QLatin1Char('a')), true, QString(25, QLatin1Char('a')), {}, {}},
        {true, QString(26, QLatin1Char('a')), false, {}, QStringLiteral("The Activity Stream Name cannot be longer than 25 characters."),
         QString(25, QLatin1Char('a'))},
        {true, QString(), false, {}, QStringLiteral("You must enter an Activity Stream Name."), QString()},
    };
    for (const auto& c : cases) {
        const TamselEntry e = c.activity ? TamselServer_CheckActivity(c.typed) : TamselServer_CheckName(c.typed);
        EXPECT_EQ(e.ok, c.ok) << c.typed.toStdString();
        // One comparison serves both outcomes: an accepted entry is judged by its stored value, a
        // refused one by its message.
        EXPECT_EQ(e.ok ? e.value : e.message, c.ok ? c.value : c.message) << c.typed.toStdString();
        if (!c.ok) {
            // The text offered again depends on the fault. A name that is too long comes back cut
            // to the limit, 61 characters to 60 or 26 to 25, while a blank one comes back just as
            // it was typed, spaces included.
            EXPECT_EQ(e.retry, c.retry) << c.typed.toStdString();
            EXPECT_EQ(e.title, QStringLiteral("Invalid Value"));
        }
    }
}

// The stored text is rebuilt from the number that was read, not copied from the input: "080"
// becomes "80", "8080x" keeps its leading number 8080, and "443.6" is rounded to 444. The range is
// 1 to 65535 with both ends included.
TEST(AnalyticsChecks, PortIsStoredAsTheCheckedWholeNumber)
{
    const struct {
        const char* typed;
        const char* stored;   // nullptr: refused
    } cases[] = {
        {"1", "1"},         {"65535", "65535"}, {"0", nullptr},   {"65536", nullptr}, {"", nullptr},
        {"080", "80"},      {" 443 ", "443"},   {"8080x", "8080"}, {"443.6", "444"},   {"123456", nullptr},
        {"-1", nullptr},    {"abc", nullptr},
    };
    for (const auto& c : cases) {
        const TamselEntry e = TamselServer_CheckPort(QString::fromLatin1(c.typed));
        // A null pointer in the table means refusal. For refused input the first character then
        // picks the message: empty text gets the "must enter" wording, anything else the range
        // wording.
        EXPECT_EQ(e.ok, c.stored != nullptr) << c.typed;
        if (c.stored)
            EXPECT_EQ(e.value, QString::fromLatin1(c.stored)) << c.typed;
        else
            EXPECT_EQ(e.message, QString::fromLatin1(*c.typed ? "You must enter a valid Server Port in the range of 1 to 65535."
                                                              : "You must enter a Server Port."))
                << c.typed;
    }
}

// Expiry has three outcomes: an accepted number, a refused number, and text with no number in it.
// Zero is a valid choice of its own, so the accepted values are 0 and 60 to 86400, with 1 to 59
// refused between them.
TEST(AnalyticsChecks, SessionExpiryAndLoggingLevels)
{
    const struct {
        const char* typed;
        int result;   // -1 refused, -2 no number
    } cases[] = {{"0", 0},      {"60", 60},   {"86400", 86400}, {"59", -1},  {"86401", -1},
                 {"1", -1},     {"600.4", 600}, {" 120 ", 120}, {"abc", -2}, {"", -2}};
    for (const auto& c : cases) {
        const auto e = TamselServer_CheckExpiration(QString::fromLatin1(c.typed));
        // Text without a number gives an empty optional rather than a refused entry, so it has no
        // title or message to compare and the loop moves on.
        if (c.result == -2) {
            EXPECT_FALSE(e.has_value()) << c.typed;
            continue;
        }
        // Stops the test here, because the lines below dereference the optional.
        ASSERT_TRUE(e.has_value()) << c.typed;
        // Compared with 0 and not with 1, since a result of 0 is an accepted expiry.
        EXPECT_EQ(e->ok, c.result >= 0) << c.typed;
        if (c.result >= 0)
            EXPECT_EQ(e->value, QString::number(c.result)) << c.typed;
        else
            EXPECT_EQ(e->title, QStringLiteral("Invalid Session Expiration")) << c.typed;
    }
    // Zero has its own wording, because it ties the session to the browser instead of to a number
    // of seconds.
    EXPECT_EQ(TamselServer_ExpirationText(0), QStringLiteral("When the browser is closed"));
    EXPECT_EQ(TamselServer_ExpirationText(86400), QStringLiteral("After 86400 seconds of inactivity"));
    const struct {
        const char* typed;
        qint16 level;
        const char* shown;
    } levels[] = {{"2", 2, "Requests and Queries"}, {"1", 1, "Requests"}, {"0", 0, "Minimum"}, {"7", 0, "Minimum"}, {" 2", 0, "Minimum"}};
    for (const auto& l : levels) {
        // Only the exact texts "1" and "2" raise the level. Anything else falls back to 0, and
        // spaces are not trimmed here, so " 2" gives 0 although the port and expiry checks accept
        // surrounding spaces.
        EXPECT_EQ(TamselServer_LoggingFrom(QString::fromLatin1(l.typed)), l.level) << l.typed;
        EXPECT_EQ(TamselServer_LoggingText(TamselServer_LoggingFrom(QString::fromLatin1(l.typed))), QString::fromLatin1(l.shown));
    }
}

// Recipients and mail settings may be stored while alerts are off; the switch decides only whether
// their rows are listed.
TEST(AnalyticsRows, MailRowsOnlyWithAlertEmailsAndTheDefaultsWithoutASection)
{
    ServerSettings s;
    s.alertRecipients = {QStringLiteral("ops@example.test")};
    // Stored before alerts are switched on, so the short list below shows that the mail rows are
    // held back and not merely empty.
    TamselServer_SmtpUpdate(s, QStringLiteral("smtp_password"), QStringLiteral("pw12"));
    const QStringList off = rowTexts(s);
    // The later lookups by index need the full list, so a wrong size ends the test.
    ASSERT_EQ(off.size(), 11);
    EXPECT_EQ(off.first(), QStringLiteral("tamselServerEnabled|Tamsel Server Feature|Enabled"));
    EXPECT_EQ(off.at(1), QStringLiteral("tamselServerName|Tamsel Server Name|Quorvantis Server"));
    EXPECT_EQ(off.at(2), QStringLiteral("tamselServerIP|Tamsel Server IP|*ALL"));
    EXPECT_EQ(off.at(3), QStringLiteral("tamselServerPort|Tamsel Server Port|3006"));
    EXPECT_EQ(off.last(), QStringLiteral("tamselEmailAlerts|Tamsel Alert Emails Feature|Disabled"));
    EXPECT_TRUE(TamselServer_SettingRows(s).first().bold);

    s.tamselEmailAlerts = true;
    TamselServer_SmtpUpdate(s, QStringLiteral("smtp_debug"), QStringLiteral("true"));
    const QStringList on = rowTexts(s);
    // The 11 rows seen before stay in front, so the mail rows begin at index 11. Each recipient is
    // its own key, label aside, and the password sits at 11 + 5 = 16, the index read below.
    EXPECT_EQ(on.mid(11), (QStringList{QStringLiteral("ops@example.test|Tamsel Alert Recipient|ops@example.test"),
                                       QStringLiteral("smtp_host|SMTP Host Address|"),
                                       QStringLiteral("smtp_fromaddress|SMTP From Address|"),
                                       QStringLiteral("smtp_auth|SMTP Authentication|Disabled"),
                                       QStringLiteral("smtp_user|SMTP User Name|"),
                                       QStringLiteral("smtp_password|SMTP Password|****"),
                                       QStringLiteral("smtp_debug|SMTP Debug Logging|Enabled")}));
    // The raw value travels beside the masked text; an unknown name changes nothing.
    EXPECT_EQ(TamselServer_SettingRows(s).at(16).raw, QStringLiteral("pw12"));
    EXPECT_FALSE(TamselServer_SmtpUpdate(s, QStringLiteral("smtp_port"), QStringLiteral("25")));
    EXPECT_EQ(rowTexts(s), on);
}

// With the default binding the address passed in is used; a specific binding takes its place. SSL
// changes only the scheme, and the port is written out in each case.
TEST(AnalyticsLaunch, AddressFollowsBindingAndSsl)
{
    ServerSettings s;
    EXPECT_EQ(TamselServer_LaunchAddress(s, QStringLiteral("10.0.0.7")), QStringLiteral("http://10.0.0.7:3006"));
    s.tamselSSLEnabled = true;
    s.tamselServerPort = QStringLiteral("8443");
    EXPECT_EQ(TamselServer_LaunchAddress(s, QStringLiteral("10.0.0.7")), QStringLiteral("https://10.0.0.7:8443"));
    s.tamselServerIP = QStringLiteral("192.168.1.20");
    EXPECT_EQ(TamselServer_LaunchAddress(s, QStringLiteral("10.0.0.7")), QStringLiteral("https://192.168.1.20:8443"));
}
