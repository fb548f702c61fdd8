// The user-administration requests, the forms of their answers and the rows of the user list.

#include "admin/admins/useradmin.h"
#include "admin/core/fieldscrambler.h"
#include "admin/core/filters.h"

#include "tests/admin_models/support.h"

using namespace qv::admin;
using qv::admin::test::ModelTest;

namespace {

// Checks the text of the user-administration requests, the sorting of their answers into forms,
// and the user list from its scrambled reply to finished rows. Requests are compared with literal
// text except for the id field, which is scrambled again here with this same fixed byte so that
// the result can be repeated. Replies are framed by tildes, with bars between the parts of an
// entry. The expiry tests pass in their own date for today, so their results do not depend on the
// clock.
constexpr quint8 kR = 0x5A;
// A string of 200 flags whose last one differs, so a request that cut the string short or shifted
// it would not match.
const QString kFlags = QString(199, QLatin1Char('N')) + QLatin1Char('Y');

// Expects text that is already trimmed and escaped, since it just scrambles. It uses the same
// scrambler as the requests, so these tests pin what goes into the field and not the scrambling
// itself.
QString idField(const QString& escaped)
{
    return XOR_EncryptWithByte(escaped, 1, kR, scramblerKeyTable());
}

class Requests : public ModelTest {};

TEST_F(Requests, EveryOperationHasItsFieldsInOrder)
{
    // The blanks around the type and after the flags must disappear from the request. In the
    // filter text the quote is doubled and the tilde becomes a hyphen, giving "Dock''s-Doors".
    clsFilter filter;
    filter.filterType = QStringLiteral(" G ");
    filter.filterFilter = QStringLiteral("Dock's~Doors");
    filter.filterFlags = kFlags + QLatin1Char(' ');
    struct Case {
        const char* what;
        QString text;
        QString expected;   // "<ID>" stands for the scrambled id field
        QString id;         // the escaped id inside it
    } cases[] = {
        {"C trims and escapes", UserAdmin_IdRequest(QLatin1Char('C'), QStringLiteral("  Pick'er~1 "), kR),
         QStringLiteral("A8~19~C~<ID>~"), QStringLiteral("Pick''er-1")},
        {"D", UserAdmin_IdRequest(QLatin1Char('D'), QStringLiteral("bob"), kR), QStringLiteral("A8~19~D~<ID>~"),
         QStringLiteral("bob")},
        {"H", UserAdmin_IdRequest(QLatin1Char('H'), QStringLiteral(" Night "), kR), QStringLiteral("A8~19~H~<ID>~"),
         QStringLiteral("Night")},
        {"N", UserAdmin_IdRequest(QLatin1Char('N'), QStringLiteral("Day~Shift"), kR), QStringLiteral("A8~19~N~<ID>~"),
         QStringLiteral("Day-Shift")},
        {"O keeps blanks", UserAdmin_IdRequest(QLatin1Char('O'), QStringLiteral(" bob "), kR),
         QStringLiteral("A8~19~O~<ID>~"), QStringLiteral(" bob ")},
        {"I keeps blanks", UserAdmin_IdRequest(QLatin1Char('I'), QStringLiteral(" bob"), kR),
         QStringLiteral("A8~19~I~<ID>~"), QStringLiteral(" bob")},
        {"E at 139: three fields",
         UserAdmin_UpdateUserRequest(QStringLiteral("bob"), QStringLiteral("x"), QStringLiteral("*NONE"), kFlags, 139, kR),
         QStringLiteral("A8~19~E~<ID>~*NONE~") + kFlags + QLatin1Char('~'), QStringLiteral("bob")},
        {"E at 140: description escaped",
         UserAdmin_UpdateUserRequest(QStringLiteral("bob"), QStringLiteral("Bob's~desk"), QStringLiteral("Ops'"), kFlags,
                                     140, kR),
         QStringLiteral("A8~19~E~<ID>~Bob''s-desk~Ops''~") + kFlags + QLatin1Char('~'), QStringLiteral("bob")},
        {"J trims type and rights", UserAdmin_FilterRequest(QStringLiteral("bob"), filter, kR),
         QStringLiteral("A8~19~J~<ID>~G~Dock''s-Doors~") + kFlags + QLatin1Char('~'), QStringLiteral("bob")},
        {"P joins the non-blank slots",
         UserAdmin_OriginIPsRequest(QStringLiteral("bob"), {QString(), QStringLiteral("10.0.0.1"), QStringLiteral(" "),
                                                            QStringLiteral("10.0.0.9")},
                                    kR),
         QStringLiteral("A8~19~P~<ID>~10.0.0.1|10.0.0.9~"), QStringLiteral("bob")},
        {"P with none left", UserAdmin_OriginIPsRequest(QStringLiteral("bob"), {QString()}, kR),
         QStringLiteral("A8~19~P~<ID>~~"), QStringLiteral("bob")},
        {"S", UserAdmin_StatusRequest(QStringLiteral("bob"), QStringLiteral("disable"), kR),
         QStringLiteral("A8~19~S~<ID>~disable~"), QStringLiteral("bob")},
        {"U", UserAdmin_GroupUpdateRequest(QStringLiteral("Ops"), kFlags, kR),
         QStringLiteral("A8~19~U~<ID>~") + kFlags + QLatin1Char('~'), QStringLiteral("Ops")},
        {"L", UserAdmin_UsersListRequest(), QStringLiteral("A8~19~L~"), {}},
        {"M", UserAdmin_GroupsListRequest(), QStringLiteral("A8~19~M~"), {}},
    };
    for (const Case& c : cases) {
        QString expected = c.expected;
        // The list requests L and M contain no placeholder, so for them the replacement changes
        // nothing.
        expected.replace(QStringLiteral("<ID>"), idField(c.id));
        EXPECT_EQ(c.text, expected) << c.what;
    }
}

TEST(Answers, FormsAndMessages)
{
    // The entries field is filled just for the Entries form; the other forms must give an empty
    // list. A reply needs both its "~0~" start and its closing tilde, so "~0~1~" means Done but
    // "~0~1" is Unexpected.
    struct Case {
        const char* answer;
        AdminAnswer form;
        const char* message;
        QStringList entries;
    } cases[] = {
        {"~0~1~", AdminAnswer::Done, "", {}},
        {"~0~ERROR:The user ID already exists.~", AdminAnswer::Refused, "The user ID already exists.", {}},
        {"~0~ERROR:~", AdminAnswer::Refused, "", {}},
        {"~0~Success~", AdminAnswer::Empty, "", {}},
        {"~0~10.0.0.1~10.0.0.2~", AdminAnswer::Entries, "", {"10.0.0.1", "10.0.0.2"}},
        {"~0~Ops|YYN~", AdminAnswer::Entries, "", {"Ops|YYN"}},
        {"", AdminAnswer::Unexpected, "", {}},
        {"~0~", AdminAnswer::Unexpected, "", {}},
        {"~1~1~", AdminAnswer::Unexpected, "", {}},
        {"~0~1", AdminAnswer::Unexpected, "", {}},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that the text of one refusal cannot remain and satisfy a
        // later row.
        QString message;
        EXPECT_EQ(UserAdmin_AnswerForm(QString::fromLatin1(c.answer), &message), c.form) << c.answer;
        EXPECT_EQ(message, QString::fromLatin1(c.message)) << c.answer;
        EXPECT_EQ(UserAdmin_AnswerEntries(QString::fromLatin1(c.answer)), c.entries) << c.answer;
    }
}

TEST(Answers, GroupsAndOriginSlots)
{
    const GroupEntries g = UserAdmin_GroupEntries(QStringLiteral("~0~Ops|YN~Night Shift|NY~"));
    // The two lists run in parallel: the name at an index belongs to the flags at the same index,
    // here "Night Shift" to "NY".
    EXPECT_EQ(g.names, (QStringList{QStringLiteral("Ops"), QStringLiteral("Night Shift")}));
    EXPECT_EQ(g.flags, (QStringList{QStringLiteral("YN"), QStringLiteral("NY")}));
    EXPECT_TRUE(UserAdmin_GroupEntries(QStringLiteral("~0~Success~")).names.isEmpty());
    // An empty or refused answer still yields one blank slot, not an empty list.
    EXPECT_EQ(UserAdmin_OriginSlots(QStringLiteral("~0~Success~")), QStringList{QString()});
    EXPECT_EQ(UserAdmin_OriginSlots(QStringLiteral("~0~ERROR:No.~")), QStringList{QString()});
    EXPECT_EQ(UserAdmin_OriginSlots(QStringLiteral("~0~10.1.1.1~10.1.1.2~")),
              (QStringList{QStringLiteral("10.1.1.1"), QStringLiteral("10.1.1.2")}));
}

class UserRows : public ModelTest {};

TEST_F(UserRows, DecodesTheScrambledListIntoColumns)
{
    // A fixed date, chosen so that bob's password runs out exactly today and eve's one day
    // earlier.
    const QDate today(2026, 12, 17);
    // Fields are id, type, group, enabled flag, password date and description. The records cover
    // the literal text null as a description, a missing date, and the date 2001-01-01, which marks
    // a password as set to expire.
    const QString plain = QStringLiteral(
        "admin|A|Ops|1|2026-12-01|Full administrator~"
        "bob|U|Ops|1|2026-11-17|null~"
        "eve|U|*NONE|1|2026-11-16|Eve's~"
        "old|U|Ops|1|2001-01-01|null~"
        "off|U|Ops|0|2001-01-01|null~"
        "nodate|U|Ops|1||null");
    // The list is scrambled as a whole, including the tildes between its records; the tildes of
    // the reply's frame are added outside it.
    const QString response = QStringLiteral("~0~") + XOR_EncryptWithByte(plain, 1, kR, scramblerKeyTable()) + u'~';
    // Stops here if decoding fails, since the checks below work from the plain text.
    ASSERT_EQ(UserAdmin_DecodeUsers(response), plain);

    struct Expect {
        const char* id;
        const char* type;
        const char* description;
        const char* group;
        const char* status;
        const char* expire;
        const char* tag;
    };
    // With an interval of 30 days, 2026-11-17 gives 12-17-2026 and 2026-11-16 gives 12-16-2026. A
    // disabled account is shown as Disabled even when its date has passed. The tag follows the
    // enabled flag and not the status, so an expired user still has "1".
    const Expect at140[] = {
        {"admin", "Administrator", "Full administrator", "n/a", "Enabled", "12-31-2026", "1"},
        {"bob", "User", "", "Ops", "Enabled", "12-17-2026", "1"},     // expires today: still enabled
        {"eve", "User", "Eve's", "*NONE", "Expired", "12-16-2026", "1"},
        {"old", "User", "", "Ops", "Expired", "01-01-2001", "1"},     // set to expire: no interval added
        {"off", "User", "", "Ops", "Disabled", "01-01-2001", "0"},
        {"nodate", "User", "", "Ops", "Enabled", "", "1"},
    };
    const QList<UserRow> rows = UserAdmin_UserRows(plain, 140, 30, today);
    // The size must be right before the loop indexes the rows.
    ASSERT_EQ(rows.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const Expect& e = at140[i];
        EXPECT_EQ(rows[i].key, QStringLiteral("USER-") + QLatin1String(e.id));
        EXPECT_EQ(rows[i].type, QLatin1String(e.type)) << e.id;
        EXPECT_EQ(rows[i].description, QLatin1String(e.description)) << e.id;
        EXPECT_EQ(rows[i].group, QLatin1String(e.group)) << e.id;
        EXPECT_EQ(rows[i].status, QLatin1String(e.status)) << e.id;
        EXPECT_EQ(rows[i].expireDate, QLatin1String(e.expire)) << e.id;
        EXPECT_EQ(rows[i].tag, QLatin1String(e.tag)) << e.id;
    }
    // One build earlier there are no descriptions, so even admin and eve, who have one in the
    // list, show "n/a".
    for (const UserRow& r : UserAdmin_UserRows(plain, 139, 30, today))
        EXPECT_EQ(r.description, QStringLiteral("n/a")) << qPrintable(r.id);
}

TEST(UserExpiryTable, IntervalZeroAndTheMark)
{
    const QDate today(2026, 12, 17);
    struct Case {
        const char* date;
        bool enabled;
        int days;
        const char* status;
        const char* expire;
    } cases[] = {
        {"2026-12-17", true, 0, "Enabled", "n/a"},
        {"2020-01-01", true, 0, "Enabled", "n/a"},
        {"2001-01-01", true, 0, "Expired", "01-01-2001"},
        {"2026-12-16", true, 1, "Enabled", "12-17-2026"},
        {"2026-12-15", true, 1, "Expired", "12-16-2026"},
        {"2026-12-15", false, 1, "Disabled", "12-16-2026"},
        {"2026-12-18 08:00", true, 0, "Enabled", "n/a"},
        {"", false, 30, "Disabled", ""},
        {"garbage", true, 30, "Enabled", ""},
    };
    for (const Case& c : cases) {
        const UserExpiry e = UserAdmin_Expiry(QString::fromLatin1(c.date), c.enabled, c.days, today);
        EXPECT_EQ(e.status, QLatin1String(c.status)) << c.date << " " << c.days;
        EXPECT_EQ(e.expireDate, QLatin1String(c.expire)) << c.date << " " << c.days;
    }
}

} // namespace
