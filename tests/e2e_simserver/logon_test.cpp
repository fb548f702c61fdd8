// The stand-in server's log-on road: log-on answers, user information, connection filters,
// password changes and the legacy access passwords, as the administrator's requests reach it.

#include "harness.h"

#include "admin/admins/legacypassword.h"
#include "admin/core/fieldscrambler.h"
#include "common/wire/requests.h"
#include "tests/support/printing.h"

#include <gtest/gtest.h>

using qv::admin::XOR_Decrypt;
using qv::admin::XOR_Encrypt;

namespace {

TEST(SimLogOn, AnswersByUserAndPassword)
{
    // All cases run against one server, so attempts and journal lines add up from row to row. The
    // wrong password for "admin" comes after its good log-ons and is that user's only failure
    // here, hence 2 tries left out of 3.
    Sim sim({}, fixtureFiles());
    ASSERT_TRUE(sim.ok());
    // The number after the error text appears only for a user that exists: "Admin" as password
    // gives "~2~", while the id "ADMIN" is unknown, since ids are case-sensitive, and gets no
    // count. An expired user with the right password gets "~X~" instead of an error.
    struct Case {
        const char* user;
        const char* password;
        const char* answer;
        const char* journal;
    } cases[] = {
        {"admin", "admin", "~A~AUTHENTICATED~", "accepted"},
        {"  admin  ", "admin", "~A~AUTHENTICATED~", "accepted"},           // trimmed by the sender
        {"admin", "Admin", "~E~ERROR:Invalid user ID or password.~2~", "refused-password"},
        {"ADMIN", "admin", "~E~ERROR:Invalid user ID or password.~", "refused-unknown"},
        {"olduser", "oldpass1", "~X~", "expired"},                         // set to expire
        {"staleuser", "stale1", "~X~", "expired"},                         // past the expiry days
        {"o'brien", "irish1", "~A~AUTHENTICATED~", "accepted"},            // id sent as o''brien
        {"clerk", "clerk1", "~A~AUTHENTICATED~", "accepted"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        EXPECT_EQ(logOn(sim, QString::fromLatin1(c.user), QString::fromLatin1(c.password)), QString::fromLatin1(c.answer));
        // Each attempt must add exactly one line, so the running count is both what to wait for
        // and what to find. Waiting allows for a line that is written after the answer has gone
        // out.
        const auto lines = sim.waitJournal(QStringLiteral("LOGON"), ++n);
        ASSERT_EQ(lines.size(), n);
        EXPECT_EQ(lines.last().value(2), QString::fromLatin1(c.journal));
        // The id is logged as typed, trimmed and with its apostrophe single again, although
        // "o'brien" travels with two.
        EXPECT_EQ(lines.last().value(3), QStringLiteral("user=") + QString::fromLatin1(c.user).trimmed());
    }
    // The journal names requests by their head only and never holds a password.
    const QByteArray journal = sim.journalBytes();
    // The wrong password "Admin" is searched for as well. The good one, "admin", cannot be,
    // because the same text is legitimately there as a user id.
    for (const char* secret : {"oldpass1", "stale1", "irish1", "clerk1", "Admin"})
        EXPECT_FALSE(journal.contains(secret)) << secret;
    for (const QStringList& udp : sim.journal(QStringLiteral("UDP")))
        EXPECT_EQ(udp.value(3), QStringLiteral("A8~18~A~"));
}

TEST(SimLogOn, WireTextCannotForgeJournalLines)
{
    Sim sim({}, fixtureFiles());
    ASSERT_TRUE(sim.ok());
    // The line break and tabs imitate a complete accepted log-on; written raw, this would read as
    // a second LOGON line.
    const QString forged = QStringLiteral("\n2026-01-01T00:00:00.000\tLOGON\t10.0.0.1:1\taccepted\tuser=admin");
    // In a user id (the LOGON line names it) and in a file name (the UDP and TCP lines show it).
    EXPECT_EQ(logOn(sim, QStringLiteral("ghost") + forged, QStringLiteral("x")),
              QStringLiteral("~E~ERROR:Invalid user ID or password.~"));
    // The result is ignored, because only the journal entries this request leaves behind matter.
    sim.exchange(qv::wire::Req_FileTransfer(QLatin1Char('G'), QStringLiteral("x") + forged, 210,
                                            QStringLiteral("127.0.0.1"), 40000));
    // One TCP line comes from the log-on answer and one from the file request; waiting for both
    // ensures that the checks below see the forged file name.
    sim.waitJournal(QStringLiteral("TCP"), 2);
    const auto logons = sim.journal(QStringLiteral("LOGON"));
    // A count of one shows that the forged text did not become an entry of its own.
    ASSERT_EQ(logons.size(), 1);
    EXPECT_EQ(logons.first().value(2), QStringLiteral("refused-unknown"));
    // Line breaks and tabs are written out as \x0a and \x09, so the whole forged text stays inside
    // the one user field.
    EXPECT_EQ(logons.first().value(3), QStringLiteral("user=ghost\\x0a2026-01-01T00:00:00.000\\x09LOGON\\x0910.0.0.1:1"
                                                      "\\x09accepted\\x09user=admin"));
    // Every line of the file is a whole journal line.
    for (const QByteArray& line : sim.journalBytes().split('\n'))
        EXPECT_TRUE(line.isEmpty() || line.startsWith("20")) << line.constData();
    // A raw tab in the file name would split its field and give more than six.
    for (const QStringList& tcp : sim.journal(QStringLiteral("TCP")))
        EXPECT_EQ(tcp.size(), 6) << tcp.join(QLatin1Char('|')).toStdString();
}

TEST(SimLogOn, CountsAttemptsAndDisablesAtTheLimit)
{
    Sim sim({}, fixtureFiles());   // max_attempts 3
    ASSERT_TRUE(sim.ok());
    // The limit of 3 leaves 2 tries after the first failure and 1 after the second; the third
    // disables the user instead of reporting 0.
    EXPECT_EQ(logOn(sim, QStringLiteral("clerk"), QStringLiteral("nope")), QStringLiteral("~E~ERROR:Invalid user ID or password.~2~"));
    EXPECT_EQ(logOn(sim, QStringLiteral("clerk"), QStringLiteral("nope")), QStringLiteral("~E~ERROR:Invalid user ID or password.~1~"));
    EXPECT_EQ(logOn(sim, QStringLiteral("clerk"), QStringLiteral("nope")),
              QStringLiteral("~E~ERROR:Invalid user ID or password. The user ID has been disabled.~"));
    // Once disabled, even the right password is refused, and with a different text.
    EXPECT_EQ(logOn(sim, QStringLiteral("clerk"), QStringLiteral("clerk1")), QStringLiteral("~E~ERROR:The user ID is disabled.~"));
    const auto lines = sim.waitJournal(QStringLiteral("LOGON"), 4);
    ASSERT_EQ(lines.size(), 4);
    // Index 2 is the third attempt. The journal names the remaining 0 that the answer leaves out.
    EXPECT_EQ(lines.at(2).mid(2), (QStringList{QStringLiteral("disabled"), QStringLiteral("user=clerk"), QStringLiteral("remaining=0")}));
    // Kept across a restart: the store on disk says so.
    EXPECT_TRUE(sim.readFile(QStringLiteral("users.xml")).contains("id=\"clerk\" type=\"U\" group=\"Operators\" enabled=\"N\""));

    // A good log-on clears the count: admin fails twice, succeeds, and has three tries again.
    EXPECT_EQ(logOn(sim, QStringLiteral("admin"), QStringLiteral("x")), QStringLiteral("~E~ERROR:Invalid user ID or password.~2~"));
    // Without the reset here the next failure would be admin's second and would answer "~1~".
    EXPECT_EQ(logOn(sim, QStringLiteral("admin"), QStringLiteral("admin")), QStringLiteral("~A~AUTHENTICATED~"));
    EXPECT_EQ(logOn(sim, QStringLiteral("admin"), QStringLiteral("x")), QStringLiteral("~E~ERROR:Invalid user ID or password.~2~"));
}

TEST(SimLogOn, ResentRequestIsAnsweredOnce)
{
    Sim sim({}, fixtureFiles());
    ASSERT_TRUE(sim.ok());
    // The administrator resends the same text when the reply is late: one attempt, one answer.
    const QString text = logOnRequest(QStringLiteral("clerk"), QStringLiteral("wrong"));
    // Only the datagram is exchanged and the announced port is left unused. Each request() call
    // binds a socket of its own, so the repeat may come from another source port and must still be
    // recognized.
    const auto first = sim.request(text);
    const auto again = sim.request(text);
    ASSERT_TRUE(first && again);
    EXPECT_TRUE(first->startsWith("A9~0B~")) << first->constData();
    // The same reply means the same announced port, so no second answer was set up for the repeat.
    EXPECT_EQ(*again, *first);
    const auto answer = sim.exchange(logOnRequest(QStringLiteral("clerk"), QStringLiteral("wrong")));
    ASSERT_TRUE(answer.has_value());
    // Two attempts counted out of 3 leave 1. Had the repeat counted as well, this would be the
    // third failure and the user would be disabled.
    EXPECT_EQ(adminAnswer(*answer), QStringLiteral("~E~ERROR:Invalid user ID or password.~1~"));
    EXPECT_EQ(sim.waitJournal(QStringLiteral("LOGON"), 2).size(), 2);
}

TEST(SimLogOn, UserInformationAndFilters)
{
    Sim sim({}, fixtureFiles());
    ASSERT_TRUE(sim.ok());
    const QString operators = rights({3, 4, 23, 27, 31});
    // "G" leaves a right to the group, while "Y" and "N" decide it for the user. Right 23 is thus
    // refused to the clerk although the group grants it, and 92 is granted although the group does
    // not.
    QString clerkRights(200, QLatin1Char('G'));
    clerkRights[23] = QLatin1Char('N');
    clerkRights[92] = QLatin1Char('Y');

    // Before any log-on from this address: refused, inside the scrambled answer.
    EXPECT_EQ(unscrambledInfo(userAdmin(sim, QLatin1Char('G'), {scrambledId(QStringLiteral("clerk"))})),
              QStringLiteral("ERROR: Not logged on."));

    // The log-on holds for the address and not for a connection: the requests that follow come
    // from new sockets and are still taken as the clerk's.
    ASSERT_EQ(logOn(sim, QStringLiteral("clerk"), QStringLiteral("clerk1")), QStringLiteral("~A~AUTHENTICATED~"));
    // The answer joins type, group, a flag, a date, the user's own rights, the group's rights and
    // a description with "~".
    EXPECT_EQ(unscrambledInfo(userAdmin(sim, QLatin1Char('G'), {scrambledId(QStringLiteral("clerk"))})),
              (QStringList{QStringLiteral("U"), QStringLiteral("Operators"), QStringLiteral("1"), QStringLiteral("2026-12-01"),
                           clerkRights, operators, QStringLiteral("Connection list of dock 1")})
                  .join(QLatin1Char('~')));
    // The clerk may not look at other administrators (no right 73 by itself or its group).
    EXPECT_EQ(unscrambledInfo(userAdmin(sim, QLatin1Char('G'), {scrambledId(QStringLiteral("admin"))})),
              QStringLiteral("ERROR: Not authorized."));
    // Filters come back unscrambled, so this answer is compared directly. Each entry is a kind, an
    // address range or group name, and 200 rights.
    EXPECT_EQ(userAdmin(sim, QLatin1Char('I'), {scrambledId(QStringLiteral("clerk"))}),
              QStringLiteral("~0~I|10.0.0.1-10.0.0.20|") + rights({3, 4, 17}) + QStringLiteral("~G|Dock Doors|")
                  + rights({3}) + QLatin1Char('~'));

    // From here on this address acts as admin in place of the clerk, which is why the same kind of
    // request is now allowed for other users.
    ASSERT_EQ(logOn(sim, QStringLiteral("admin"), QStringLiteral("admin")), QStringLiteral("~A~AUTHENTICATED~"));
    const QString adminInfo = unscrambledInfo(userAdmin(sim, QLatin1Char('G'), {scrambledId(QStringLiteral("admin"))}));
    EXPECT_EQ(adminInfo.section(QLatin1Char('~'), 0, 3), QStringLiteral("A~*NONE~1~2026-12-01"));
    EXPECT_EQ(adminInfo.section(QLatin1Char('~'), 4, 4), QString(200, QLatin1Char('Y')));
    // A user without filters gets "Success" where the list would be.
    EXPECT_EQ(userAdmin(sim, QLatin1Char('I'), {scrambledId(QStringLiteral("admin"))}), QStringLiteral("~0~Success~"));
    // An administrator may read others; an expired user shows the expiry mark date.
    EXPECT_EQ(unscrambledInfo(userAdmin(sim, QLatin1Char('G'), {scrambledId(QStringLiteral("olduser"))})).section(QLatin1Char('~'), 3, 3),
              QStringLiteral("2001-01-01"));
    // An unknown id is reported as such only because admin may read other users.
    EXPECT_EQ(unscrambledInfo(userAdmin(sim, QLatin1Char('G'), {scrambledId(QStringLiteral("ghost"))})),
              QStringLiteral("ERROR: User ID not found."));
    // Requests it does not serve get a refusal rather than silence.
    EXPECT_EQ(userAdmin(sim, QLatin1Char('Z'), {}), QStringLiteral("~0~ERROR:This request is not supported by this server.~"));

    // The nine are every userAdmin() call above: four before admin's log-on and five after it,
    // with the refused and the unsupported ones included.
    const auto admin = sim.waitJournal(QStringLiteral("ADMIN"), 9);
    ASSERT_EQ(admin.size(), 9);
    EXPECT_EQ(admin.at(1).mid(2), (QStringList{QStringLiteral("G"), QStringLiteral("answered"), QStringLiteral("user=clerk")}));
    // The user named is the one asked about, not the one asking: here the clerk asked for admin.
    EXPECT_EQ(admin.at(2).mid(2), (QStringList{QStringLiteral("G"), QStringLiteral("refused-rights"), QStringLiteral("user=admin")}));
}

TEST(SimLogOn, PasswordChangeFollowsThePolicy)
{
    Sim sim({}, fixtureFiles());   // at least 6 characters with a digit
    ASSERT_TRUE(sim.ok());
    // Doubles apostrophes by hand before scrambling, for the password as well as the id, so
    // "it's7new" travels as "it''s7new". The id is scrambled as field 1 and the password as field
    // 2.
    const auto change = [&](const QString& user, const QString& password) {
        const QString escaped = QString(password).replace(QLatin1String("'"), QLatin1String("''"));
        return userAdmin(sim, QLatin1Char('X'), {XOR_Encrypt(QString(user).replace(QLatin1String("'"), QLatin1String("''")), 1, kTable),
                                                 XOR_Encrypt(escaped, 2, kTable)});
    };
    // "abc1" would break the length rule too; the answer shows that the log-on is checked before
    // the policy.
    EXPECT_EQ(change(QStringLiteral("olduser"), QStringLiteral("abc1")), QStringLiteral("~0~ERROR:Not logged on.~"));
    // This "~X~" is what permits the password change below, though it does not count as a log-on
    // for reading information.
    ASSERT_EQ(logOn(sim, QStringLiteral("olduser"), QStringLiteral("oldpass1")), QStringLiteral("~X~"));
    // Expired but not logged on: no information yet.
    EXPECT_EQ(unscrambledInfo(userAdmin(sim, QLatin1Char('G'), {scrambledId(QStringLiteral("olduser"))})),
              QStringLiteral("ERROR: Not logged on."));
    // Each refused password breaks just the rule its answer names: the second has 21 characters,
    // and "has space1" is long enough and has a digit. Order matters, because "oldpass1" must
    // still be the current password when it is offered as new, so the accepted change comes last.
    struct Case {
        const char* password;
        const char* answer;
    } cases[] = {
        {"abc1", "~0~ERROR:Password must be at least 6 characters long.~"},
        {"abcdefghij0123456789x", "~0~ERROR:Password must be no more than 20 characters long.~"},
        {"abcdefg", "~0~ERROR:Password must contain the digits 0 to 9.~"},
        {"has space1", "~0~ERROR:Spaces are not allowed in passwords.~"},
        {"oldpass1", "~0~ERROR:New password must be different than your current password.~"},
        {"it's7new", "~0~1~"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(change(QStringLiteral("olduser"), QString::fromLatin1(c.password)), QString::fromLatin1(c.answer)) << c.password;
    // The change completed the log-on; the new password (apostrophe and all) works from now on.
    EXPECT_EQ(unscrambledInfo(userAdmin(sim, QLatin1Char('G'), {scrambledId(QStringLiteral("olduser"))})).section(QLatin1Char('~'), 3, 3),
              QDate::currentDate().toString(Qt::ISODate));
    // The old password now counts as an ordinary failure, leaving 2 of 3 tries, and the account is
    // no longer reported as expired.
    EXPECT_EQ(logOn(sim, QStringLiteral("olduser"), QStringLiteral("oldpass1")), QStringLiteral("~E~ERROR:Invalid user ID or password.~2~"));
    EXPECT_EQ(logOn(sim, QStringLiteral("olduser"), QStringLiteral("it's7new")), QStringLiteral("~A~AUTHENTICATED~"));

    // Another user's password needs right 91; the clerk lacks it, the administrator has it.
    ASSERT_EQ(logOn(sim, QStringLiteral("clerk"), QStringLiteral("clerk1")), QStringLiteral("~A~AUTHENTICATED~"));
    // Nothing is changed by the refusal; admin makes the same change further down and succeeds.
    EXPECT_EQ(change(QStringLiteral("o'brien"), QStringLiteral("green77")), QStringLiteral("~0~ERROR:Not authorized.~"));
    // A user's own password needs no such right.
    EXPECT_EQ(change(QStringLiteral("clerk"), QStringLiteral("clerk22")), QStringLiteral("~0~1~"));
    // Logging on as admin replaces the clerk for this address, so the change just refused now goes
    // through.
    ASSERT_EQ(logOn(sim, QStringLiteral("admin"), QStringLiteral("admin")), QStringLiteral("~A~AUTHENTICATED~"));
    EXPECT_EQ(change(QStringLiteral("o'brien"), QStringLiteral("green77")), QStringLiteral("~0~1~"));
    EXPECT_EQ(logOn(sim, QStringLiteral("o'brien"), QStringLiteral("green77")), QStringLiteral("~A~AUTHENTICATED~"));

    const QByteArray journal = sim.journalBytes();
    // Covers passwords sent through log-ons and through changes alike.
    for (const char* secret : {"it's7new", "green77", "clerk22", "oldpass1"})
        EXPECT_FALSE(journal.contains(secret)) << secret;
    // The store must not hold the new password as plain text either.
    EXPECT_FALSE(sim.readFile(QStringLiteral("users.xml")).contains("green77"));
}

TEST(SimLogOn, SampleFolderLetsTheAdministratorIn)
{
    const QString dir = QStringLiteral(QV_SIMSERVER_SAMPLE_DIR "/");
    // Uses the sample data folder instead of the test fixtures, so an edit to the samples that
    // breaks these two log-ons shows up here.
    Sim sim({}, {dir + QStringLiteral("users.xml"), dir + QStringLiteral("kvradmin.xml")});
    ASSERT_TRUE(sim.ok());
    EXPECT_EQ(logOn(sim, QStringLiteral("admin"), QStringLiteral("admin")), QStringLiteral("~A~AUTHENTICATED~"));
    EXPECT_EQ(logOn(sim, QStringLiteral("clerk"), QStringLiteral("clerk1")), QStringLiteral("~A~AUTHENTICATED~"));
}

// "A8~0E~" + the code of the typed password with the last digit of the up time just reported.
QString legacyRequest(const Sim& sim, const QString& typed, bool* userAdmin)
{
    // The statistics must be fetched right before the code is built, as the code depends on the up
    // time they report. Without a reply the request stays empty and userAdmin is not set.
    const auto stats = sim.request(qv::wire::Req_ServerStats());
    if (!stats)
        return {};
    *userAdmin = stats->mid(53, 1) == "Y";
    const int k = stats->mid(18, 1).toInt();   // seconds field, columns 18-19
    // The password is put in capitals and filled with "Z" to exactly ten characters: "conn"
    // becomes "CONNZZZZZZ". Longer input is cut.
    const QString padded = (typed.toUpper() + QString(10, QLatin1Char('Z'))).left(10);
    return qv::wire::Req_LegacyPassword(qv::admin::enCode(padded, k));
}

TEST(SimLogOn, LegacyPasswordsByBuild)
{
    // Builds 130 and 137 take legacy passwords, 127 and 138 do not. A wrong password and an
    // unsuitable build both answer mode 0, and only the journal tells "refused" from "not-legacy".
    // The userAdmin flag is expected at 138 but not at 137.
    struct Case {
        int build;
        bool userAdmin;
        const char* password;
        const char* mode;
        const char* journal;
    } cases[] = {
        {130, false, "admin", "1", "accepted"},
        {130, false, "conn", "2", "accepted"},
        {130, false, "Subnet", "3", "accepted"},
        {130, false, "wrong", "0", "refused"},
        {137, false, "admin", "1", "accepted"},
        {127, false, "admin", "0", "not-legacy"},
        {138, true, "admin", "0", "not-legacy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("build %1 %2").arg(c.build).arg(QString::fromLatin1(c.password)).toStdString());
        // Each case needs a server of its own because the build is fixed at start.
        Sim sim({QStringLiteral("--build"), QString::number(c.build)}, fixtureFiles());
        ASSERT_TRUE(sim.ok());
        bool userAdmin = false;
        const QString text = legacyRequest(sim, QString::fromLatin1(c.password), &userAdmin);
        EXPECT_EQ(userAdmin, c.userAdmin);
        const auto reply = sim.request(text);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(*reply, QByteArray("A9~0E~") + c.mode + '~');
        const auto lines = sim.waitJournal(QStringLiteral("LEGACY"), 1);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines.first().mid(2), (QStringList{QString::fromLatin1(c.journal), QStringLiteral("mode=") + QString::fromLatin1(c.mode)}));
        // The journal keeps the head of the request and leaves out the password code after it.
        EXPECT_EQ(sim.journal(QStringLiteral("UDP")).last().value(3), QStringLiteral("A8~0E~"));
    }
    // A legacy server does not know the user log-on.
    Sim legacy({QStringLiteral("--build"), QStringLiteral("130")}, fixtureFiles());
    ASSERT_TRUE(legacy.ok());
    // Silence is the expected result, so a short wait replaces the default of ten seconds.
    EXPECT_FALSE(legacy.request(logOnRequest(QStringLiteral("admin"), QStringLiteral("admin")), 300).has_value());
}

TEST(SimLogOn, KeyTableIsASetting)
{
    const QByteArray other = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    Sim sim({QStringLiteral("--key-table"), QString::fromLatin1(other)}, fixtureFiles());
    // The error carries no count of remaining tries, which marks an unknown user: already the id
    // was misread, not just the password.
    ASSERT_TRUE(sim.ok());
    // Scrambled with the default table: the server reads another id and refuses.
    EXPECT_EQ(logOn(sim, QStringLiteral("admin"), QStringLiteral("admin")), QStringLiteral("~E~ERROR:Invalid user ID or password.~"));
    // Built by hand because logOnRequest() uses the default table. Escaping can be left out, as
    // "admin" has no apostrophe.
    const QString request = qv::wire::Req_LogOn(XOR_Encrypt(QStringLiteral("admin"), 1, other), XOR_Encrypt(QStringLiteral("admin"), 2, other));
    const auto got = sim.exchange(request);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(adminAnswer(*got), QStringLiteral("~A~AUTHENTICATED~"));

    // A table that is not 36 distinct letters and digits stops the server at once.
    QProcess bad;
    // Run directly as a process, since the exit code is what is tested. The table has the right
    // length of 36 but holds "A" twice and lacks "9", so the repeated letter alone must be enough
    // to refuse it.
    bad.start(QStringLiteral(QV_BIN_DIR "/simserver"),
              {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--key-table"), QStringLiteral("AABCDEFGHIJKLMNOPQRSTUVWXYZ012345678")});
    ASSERT_TRUE(bad.waitForFinished(5000));
    EXPECT_EQ(bad.exitCode(), 2);
}

} // namespace
