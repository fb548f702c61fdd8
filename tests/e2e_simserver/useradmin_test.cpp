// The stand-in server's user administration: users, groups, rights, origin addresses and
// connection filters as request 19 changes them, its rules and its faults.

#include "harness.h"

#include "admin/core/fieldscrambler.h"
#include "common/wire/requests.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Whole reply to a change that was accepted. The cases compare complete strings, so the framing is
// checked along with the result.
const QString kDone = QStringLiteral("~0~1~");
// The mixed case and the apostrophe are both put to work: pick'ER-1 must count as the same id,
// while the listing and the store must keep the spelling and the quote given here.
const QString kPicker = QStringLiteral("Pick'er-1");

// Reads the stored file afresh on each call, so a string taken before a request does not show what
// that request changed.
QString usersXml(const Sim& sim)
{
    return QString::fromUtf8(sim.readFile(QStringLiteral("users.xml")));
}

// One Sim serves the whole test and the steps build on each other: the user and the group are
// created, joined, given filters and addresses, listed, looked up in the store and deleted again.
// Moving or dropping a step changes the answers of later ones.
TEST(SimUserAdmin, RequestsChangeUsersAndGroupsUnderTheRules)
{
    Sim sim({}, fixtureFiles());
    ASSERT_TRUE(sim.ok());
    // User ids travel scrambled, and so do the group names in N, U and H. The group name inside an
    // E request goes as plain text.
    const QString id = scrambledId(kPicker);
    // 200 positions: 199 times G and a final Y. A user's rights may hold G but a group's may not,
    // so E accepts this string and U refuses it. Cut to 199 characters it is refused for its
    // length.
    const QString userRights = QString(199, u'G') + u'Y';
    // Sent before the log on, with the same id that the first case creates. Had this request been
    // carried out, that case would be told that the id already exists.
    EXPECT_EQ(userAdmin(sim, u'C', {id}), QStringLiteral("~0~ERROR:Not logged on.~"));
    ASSERT_EQ(logOn(sim, QStringLiteral("admin"), QStringLiteral("admin")), QStringLiteral("~A~AUTHENTICATED~"));

    // One request and its exact reply; the text in what names the case when it fails. The array
    // runs from top to bottom on one server, so "update" needs the group made by "group", and
    // "group with members" needs the membership that "update" sets.
    struct Case {
        const char* what;
        QChar op;
        QStringList fields;
        QString answer;
    } cases[] = {
        {"create", u'C', {id}, kDone},
        {"same id in another case", u'C', {scrambledId(QStringLiteral("pick'ER-1"))},
         QStringLiteral("~0~ERROR:The user ID 'pick'ER-1' already exists.~")},
        {"empty id", u'C', {scrambledId(QString())}, QStringLiteral("~0~ERROR:The name must be 1 to 50 characters without '|'.~")},
        {"51 characters", u'C', {scrambledId(QString(51, u'x'))},
         QStringLiteral("~0~ERROR:The name must be 1 to 50 characters without '|'.~")},
        {"bar in an id", u'C', {scrambledId(QStringLiteral("a|b"))},
         QStringLiteral("~0~ERROR:The name must be 1 to 50 characters without '|'.~")},
        {"group", u'N', {scrambledId(QStringLiteral("Night"))}, kDone},
        {"group in another case", u'N', {scrambledId(QStringLiteral("NIGHT"))},
         QStringLiteral("~0~ERROR:The group 'NIGHT' already exists.~")},
        {"unknown group", u'E', {id, QStringLiteral("x"), QStringLiteral("Nope"), userRights},
         QStringLiteral("~0~ERROR:Group 'Nope' not found.~")},
        {"short rights", u'E', {id, QStringLiteral("x"), QStringLiteral("Night"), userRights.left(199)},
         QStringLiteral("~0~ERROR:Invalid rights.~")},
        {"bar in a description", u'E', {id, QStringLiteral("a|b"), QStringLiteral("Night"), userRights},
         QStringLiteral("~0~ERROR:The character '|' is not allowed.~")},
        {"update", u'E', {id, QStringLiteral("Desk''s"), QStringLiteral("Night"), userRights}, kDone},
        {"group rights take no G", u'U', {scrambledId(QStringLiteral("Night")), userRights},
         QStringLiteral("~0~ERROR:Invalid rights.~")},
        {"group rights", u'U', {scrambledId(QStringLiteral("Night")), rights({73})}, kDone},
        {"bad filter address", u'J', {id, QStringLiteral("I"), QStringLiteral("10.0.0.1-10.0.0.300"), rights({3})},
         QStringLiteral("~0~ERROR:Invalid IP address: 10.0.0.1-10.0.0.300~")},
        {"filter", u'J', {id, QStringLiteral("G"), QStringLiteral("Dock Doors"), rights({3})}, kDone},
        {"second filter", u'J', {id, QStringLiteral("I"), QStringLiteral("10.0.0.1-10.0.0.9"), rights({4})}, kDone},
        {"bad origin", u'P', {id, QStringLiteral("10.0.0.7|10.0.0")},
         QStringLiteral("~0~ERROR:Invalid IP address: 10.0.0~")},
        {"origins", u'P', {id, QStringLiteral("10.0.0.7|10.0.0.8")}, kDone},
        {"read origins", u'O', {id}, QStringLiteral("~0~10.0.0.7~10.0.0.8~")},
        {"group with members", u'H', {scrambledId(QStringLiteral("Night"))},
         QStringLiteral("~0~ERROR:The group 'Night' still has members.~")},
        {"disable oneself", u'S', {scrambledId(QStringLiteral("admin")), QStringLiteral("disable")},
         QStringLiteral("~0~ERROR:You cannot disable your own user ID.~")},
        {"delete oneself", u'D', {scrambledId(QStringLiteral("admin"))},
         QStringLiteral("~0~ERROR:You cannot delete your own user ID.~")},
        {"disable", u'S', {id, QStringLiteral("disable")}, kDone},
        {"unknown status", u'S', {id, QStringLiteral("lock")}, QStringLiteral("~0~ERROR:Invalid status.~")},
    };
    // EXPECT lets the loop run on after a mismatch, but a failed early case can make later ones
    // fail with it, so read the first failure first.
    for (const Case& c : cases)
        EXPECT_EQ(userAdmin(sim, c.op, c.fields), c.answer) << c.what;

    // Each group comes as its name, a bar and its rights. Night is last and holds the rights of
    // the accepted U request, so the refused one before it left nothing behind.
    const QString groups = userAdmin(sim, u'M', {});
    EXPECT_TRUE(groups.startsWith(QStringLiteral("~0~Operators|"))) << groups.toStdString();
    EXPECT_TRUE(groups.endsWith(QStringLiteral("~Night|") + rights({73}) + u'~')) << groups.toStdString();
    // The user list comes back scrambled as a whole and has to be turned into plain text before
    // its fields can be compared. The 0 in the new user's entry is the result of the disable
    // request; enabled users show 1. The doubled quote sent in Desk''s is listed as a single one.
    const QString users = unscrambledInfo(userAdmin(sim, u'L', {}));
    EXPECT_TRUE(users.startsWith(QStringLiteral("admin|A|*NONE|1|2026-12-01|Full administrator~"))) << users.toStdString();
    EXPECT_TRUE(users.contains(QStringLiteral("~olduser|U|Operators|1|2001-01-01|null~"))) << users.toStdString();
    // Created with its id as password, set to expire.
    EXPECT_TRUE(users.endsWith(QStringLiteral("~Pick'er-1|U|Night|0|2001-01-01|Desk's")))
        << users.toStdString();

    // The store keeps what was accepted: filters in order, addresses, rights.
    const QString xml = usersXml(sim);
    // Everything before the new user is cut off, so entries of users stored ahead of it cannot
    // satisfy the checks that follow.
    const qsizetype picker = xml.indexOf(QStringLiteral("id=\"Pick'er-1\""));
    ASSERT_GE(picker, 0);
    const QString entry = xml.mid(picker);
    EXPECT_LT(entry.indexOf(QStringLiteral("value=\"Dock Doors\"")), entry.indexOf(QStringLiteral("value=\"10.0.0.1-10.0.0.9\"")));
    EXPECT_TRUE(entry.contains(QStringLiteral("<origin address=\"10.0.0.8\"/>")));
    // The store writes as N the state that the listing shows as 0.
    EXPECT_TRUE(entry.contains(QStringLiteral("enabled=\"N\"")));

    // An update clears the filters; deleting the user frees its group.
    EXPECT_EQ(userAdmin(sim, u'E', {id, QString(), QStringLiteral("*NONE"), QString(200, u'N')}), kDone);
    EXPECT_FALSE(usersXml(sim).contains(QStringLiteral("value=\"Dock Doors\"/>\n    </user>\n    <user id=\"Pick")));
    EXPECT_EQ(userAdmin(sim, u'D', {id}), kDone);
    // The same request was refused while Pick'er-1 belonged to Night. The update to *NONE took the
    // user out of the group, and the user itself is gone by now too.
    EXPECT_EQ(userAdmin(sim, u'H', {scrambledId(QStringLiteral("Night"))}), kDone);
    EXPECT_FALSE(usersXml(sim).contains(QStringLiteral("Pick'er-1")));

    // A requester without the right is refused.
    ASSERT_EQ(logOn(sim, QStringLiteral("clerk"), QStringLiteral("clerk1")), QStringLiteral("~A~AUTHENTICATED~"));
    // All four get the same refusal whatever x may be, so the missing right decides the answer and
    // nothing is said about the id or group.
    for (QChar op : {u'C', u'D', u'N', u'H'})
        EXPECT_EQ(userAdmin(sim, op, {scrambledId(QStringLiteral("x"))}), QStringLiteral("~0~ERROR:Not authorized.~"))
            << op.toLatin1();
    EXPECT_EQ(userAdmin(sim, u'L', {}), QStringLiteral("~0~ERROR:Not authorized.~"));
    // Clerk may not list users but may read the addresses of its own id. The reply has the word
    // Success where the picker's had addresses.
    EXPECT_EQ(userAdmin(sim, u'O', {scrambledId(QStringLiteral("clerk"))}), QStringLiteral("~0~Success~"));   // its own
}

// A create request carries no password, so the first one is the id itself. A wrong password gets
// the E reply; the right one gets X in place of AUTHENTICATED, as the password has expired.
TEST(SimUserAdmin, CreatedUserLogsOnWithItsIdAndMustChangeIt)
{
    Sim sim({}, fixtureFiles());
    ASSERT_TRUE(sim.ok());
    ASSERT_EQ(logOn(sim, QStringLiteral("admin"), QStringLiteral("admin")), QStringLiteral("~A~AUTHENTICATED~"));
    ASSERT_EQ(userAdmin(sim, u'C', {scrambledId(kPicker)}), kDone);
    EXPECT_FALSE(usersXml(sim).contains(QStringLiteral("password=\"Pick")));   // only its key is kept
    EXPECT_EQ(logOn(sim, kPicker, QStringLiteral("wrong")), QStringLiteral("~E~ERROR:Invalid user ID or password.~2~"));
    EXPECT_EQ(logOn(sim, kPicker, kPicker), QStringLiteral("~X~"));
}

TEST(SimUserAdmin, OldBuildsAndFaults)
{
    // Under build 139 an E request has three fields, without a description, and the list ends each
    // user after the date. The other options make the server refuse the first P request and leave
    // D unanswered.
    Sim sim({QStringLiteral("--build"), QStringLiteral("139"), QStringLiteral("--refuse"), QStringLiteral("p:1"),
             QStringLiteral("--mute"), QStringLiteral("D")},
            fixtureFiles());
    ASSERT_TRUE(sim.ok());
    ASSERT_EQ(logOn(sim, QStringLiteral("admin"), QStringLiteral("admin")), QStringLiteral("~A~AUTHENTICATED~"));
    const QString id = scrambledId(QStringLiteral("clerk"));
    EXPECT_EQ(userAdmin(sim, u'E', {id, QStringLiteral("d"), QStringLiteral("*NONE"), QString(200, u'N')}),
              QStringLiteral("~0~ERROR:Invalid request.~"));   // four fields are one too many
    EXPECT_EQ(userAdmin(sim, u'E', {id, QStringLiteral("*NONE"), QString(200, u'N')}), kDone);
    const QString users = unscrambledInfo(userAdmin(sim, u'L', {}));
    EXPECT_TRUE(users.startsWith(QStringLiteral("admin|A|*NONE|1|2026-12-01~"))) << users.toStdString();
    EXPECT_EQ(userAdmin(sim, u'P', {id, QString()}), QStringLiteral("~0~ERROR:The server refused this request.~"));
    EXPECT_EQ(userAdmin(sim, u'P', {id, QString()}), kDone);   // only the first was to be refused
    // No value means that no reply came within the wait. The check after it shows that the
    // unanswered delete was not carried out either.
    EXPECT_FALSE(sim.request(qv::wire::Req_UserAdmin(u'D', {id}), 600).has_value());
    EXPECT_TRUE(usersXml(sim).contains(QStringLiteral("id=\"clerk\"")));
}

} // namespace

namespace {

// Uploads settings with two changed password rules, reloads them, and then tries two passwords to
// find out which rules are in force. The length of 0 must be turned down while the digit rule is
// taken over.
TEST(SimUserAdmin, ReloadKeepsAPolicyOutsideTheLimits)
{
    Sim sim({}, fixtureFiles());   // at least 6 characters with a digit
    ASSERT_TRUE(sim.ok());
    // Edits the server's own file, so that the two password rules are all that differs at the
    // reload.
    QByteArray settings = sim.readFile(QStringLiteral("kvradmin.xml"));
    settings.replace("pw_minlength=\"6\"", "pw_minlength=\"0\"");
    settings.replace("pw_digits=\"Y\"", "pw_digits=\"N\"");
    sim.put(QStringLiteral("kvradmin.xml"), settings, {4096});
    // The upload must be in the journal before the reload is asked for; otherwise the server could
    // still read the old settings.
    ASSERT_EQ(sim.waitJournal(QStringLiteral("TCP"), 1).size(), 1);
    sim.request(qv::wire::Req_ReloadSettings(), 300);
    const auto reloads = sim.waitJournal(QStringLiteral("RELOAD"), 1);
    ASSERT_EQ(reloads.size(), 1);
    // The first two fields of the journal entry are skipped; what follows them must say that a
    // policy was kept.
    EXPECT_EQ(reloads.at(0).mid(2), (QStringList{QStringLiteral("count=1"), QStringLiteral("policy-kept")}));

    ASSERT_EQ(logOn(sim, QStringLiteral("admin"), QStringLiteral("admin")), QStringLiteral("~A~AUTHENTICATED~"));
    const auto change = [&](const char* password) {
        return userAdmin(sim, u'X', {scrambledId(QStringLiteral("admin")),
                                     qv::admin::XOR_Encrypt(QString::fromLatin1(password), 2, kTable)});
    };
    // Five characters are one short of the old minimum of 6. With the uploaded minimum of 0 this
    // password would have passed.
    EXPECT_EQ(change("abcde"), QStringLiteral("~0~ERROR:Password must be at least 6 characters long.~"));
    // Six characters meet the kept minimum, and having no digit they would have failed the earlier
    // digit rule.
    EXPECT_EQ(change("abcdef"), kDone);   // the digit rule within the limits was adopted
}

} // namespace
