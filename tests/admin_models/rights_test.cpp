/*
 * Checks what the logged-on user may do on a server, from the grid of rights to the answer that
 * delivers them. A user's rights are a string with one character per right number: Y grants, N
 * refuses and G passes the question to the group's string. The fixture puts these strings on the
 * global currentServer, and UserAdmin_IsAllowed and UserAdmin_IsAllowedConnection read them from
 * there, so each test sets the server up before it asks. The last test decodes a server answer,
 * stores it in the same strings and asks again.
 */
#include "admin/admins/userinfo.h"
#include "admin/core/addresses.h"
#include "admin/core/fieldscrambler.h"
#include "admin/core/rights.h"
#include "admin/core/sessionmodel.h"

#include "support.h"

#include <QSet>

using namespace qv::admin;
using qv::admin::test::ModelTest;

namespace {

// Builds a rights string of full length in which the position is the right's number: flags({{24,
// 'G'}}) has G at index 24 and N elsewhere, and flags({}) refuses everything.
QString flags(std::initializer_list<std::pair<int, char>> set, char rest = 'N')
{
    QString s(kRightsStringLength, QChar::fromLatin1(rest));
    for (const auto& [right, flag] : set)
        s[right] = QChar::fromLatin1(flag);
    return s;
}

// The default group matches none of the group filters used here, so a session made from an address
// alone is judged by address or by the user's flags.
clsConnection session(const char* ip, const char* group = "n/a")
{
    clsConnection c;
    c.IPAddress = QString::fromLatin1(ip);
    c.deviceGroup = QString::fromLatin1(group);
    return c;
}

class Rights : public ModelTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the values below are the ones each test starts from: an
        // authenticated user of type U with no rights. Type U depends on the flags, while the
        // tests below show type A being allowed regardless of them.
        ModelTest::SetUp();
        server().serverAuthenticated = true;
        server().serverAdminAvailable = true;
        server().serverUserAdminType = QStringLiteral("U");
        server().serverUserFlags = flags({});
        server().serverUserGroupFlags = flags({});
    }
    clsServer& server() { return *currentServer; }
    void addFilter(const char* type, const char* text, const QString& filterFlags)
    {
        ASSERT_TRUE(server().serverUserConnectionFilters.Add(QString::fromLatin1(type), QString::fromLatin1(text), filterFlags));
    }
};

} // namespace

TEST(RightsTableRows, EightyFourRowsInGridOrder)
{
    UserAdmin_SecData_Load();
    UserAdmin_SecData_Load();   // reloading rewrites, never appends
    // Also guards the indexing below, which goes up to row 83.
    ASSERT_EQ(RightsTable.size(), 84);
    struct Row { int index; const char* number; const char* category; const char* name; };
    // The row index is not the right's number: row 5 holds right 84. Code that works from the grid
    // has to go through the number column before it looks at a rights string.
    const Row rows[] = {
        {0, "3", "Connection List", "Access"},
        {5, "84", "Connection List", "Create Partners"},
        {17, "93", "Connection List", "Launch MobiControl"},
        {18, "23", "Telnet Host Groups", "View"},
        {62, "95", "Quorvantis Tamsel Tech Preview", "View"},
        {78, "0", "Server Logs", "Viewing"},
        {83, "92", "User Settings", "Change Password"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(RightsTable[r.index].number, QString::fromLatin1(r.number));
        EXPECT_EQ(RightsTable[r.index].category, QString::fromLatin1(r.category));
        EXPECT_EQ(RightsTable[r.index].name, QString::fromLatin1(r.name));
    }
    // A set drops repeats, so 84 numbers in it prove that no two rows share a right. The numbers
    // lie between 0 and 100 and therefore have gaps.
    QSet<int> numbers;
    int connectionRows = 0;
    for (const RightsRow& r : RightsTable) {
        const int n = r.number.toInt();
        EXPECT_TRUE(n >= 0 && n <= 100);
        numbers.insert(n);
        // The comparison adds 1 for each match. The total of 18 agrees with rows 0 to 17 above,
        // after which Telnet Host Groups begins.
        connectionRows += r.category == QLatin1String(kConnectionListCategory);
    }
    EXPECT_EQ(numbers.size(), 84);
    EXPECT_EQ(connectionRows, 18);
    // These constants are right numbers, used as positions in the rights strings, and not row
    // indexes.
    EXPECT_EQ(RIGHT_HOSTS_EDIT, 25);
    EXPECT_EQ(RIGHT_SERVER_SETTINGS_EDIT, 71);
}

TEST(RightsStrings, WrongLengthCountsAsAllRefused)
{
    EXPECT_EQ(UserAdmin_CheckFlags(QString(150, u'Y')), QString(200, u'N'));
    // A string that is too long is refused outright, not cut to 200: 201 grants turn into 200
    // refusals.
    EXPECT_EQ(UserAdmin_CheckFlags(QString(201, u'Y')), QString(200, u'N'));
    EXPECT_EQ(UserAdmin_CheckFlags(QString()), QString(200, u'N'));
    // A string of the right length passes through unchanged, and its G is not resolved at this
    // point.
    const QString good = flags({{5, 'Y'}, {6, 'G'}});
    EXPECT_EQ(UserAdmin_CheckFlags(good), good);
}

TEST_F(Rights, NotAuthenticatedRefusesEverything)
{
    server().serverAuthenticated = false;
    // Type A would otherwise be allowed everything, so this shows that the log-on is checked
    // before the type.
    server().serverUserAdminType = QStringLiteral("A");
    for (int right : {0, 3, 11, 71})
        EXPECT_FALSE(UserAdmin_IsAllowed(right)) << right;
    EXPECT_FALSE(UserAdmin_IsAllowedConnection(session("10.0.0.5"), 0));
    server().serverAdminAvailable = false;
    // Access mode 1 grants everything after log-on, and it does not help here either.
    server().serverAccessMode = 1;
    EXPECT_FALSE(UserAdmin_IsAllowed(0));
    EXPECT_FALSE(UserAdmin_IsAllowedConnection(session("10.0.0.5"), 0));
}

TEST_F(Rights, LegacyAccessModes)
{
    // Without user administration on the server the flag strings play no part and serverAccessMode
    // decides.
    server().serverAdminAvailable = false;
    struct Case { qint16 mode; int right; bool allowed; };
    // Mode 1 grants all the rights tried. Mode 2 grants the connection rights listed but refuses
    // 23 and 71. Right 84 is refused too, although the table files it under Connection List, so
    // the category does not decide.
    const Case cases[] = {
        {1, 0, true}, {1, 23, true}, {1, 71, true}, {1, 100, true},
        {2, 0, true}, {2, 1, true}, {2, 2, true}, {2, 11, true}, {2, 17, true}, {2, 22, true}, {2, 86, true},
        {2, 23, false}, {2, 71, false}, {2, 84, false},
        {3, 11, true}, {3, 17, true}, {3, 23, false},
    };
    for (const Case& c : cases) {
        server().serverAccessMode = c.mode;
        EXPECT_EQ(UserAdmin_IsAllowed(c.right), c.allowed) << "mode " << c.mode << " right " << c.right;
    }

    qv::os::LocalSubnet lan;
    lan.addressValue = 0xC0A80105;   // 192.168.1.5/24
    lan.maskValue = 0xFFFFFF00;
    LoadLocalSubnetsFrom({lan});
    struct ConnCase { qint16 mode; const char* ip; int right; bool allowed; };
    const ConnCase conn[] = {
        {1, "172.16.0.9", 0, true}, {2, "172.16.0.9", 0, true},
        {3, "172.16.0.9", 0, false}, {3, "192.168.1.77", 0, true},
        {3, "172.16.0.9", 7, true}, {3, "172.16.0.9", 11, true},
    };
    for (const ConnCase& c : conn) {
        server().serverAccessMode = c.mode;
        EXPECT_EQ(UserAdmin_IsAllowedConnection(session(c.ip), c.right), c.allowed)
            << "mode " << c.mode << " " << c.ip << " right " << c.right;
    }
    // The subnet list is global, so it is emptied here to keep this network from reaching later
    // tests.
    LoadLocalSubnetsFrom({});
}

TEST_F(Rights, UserAndGroupFlags)
{
    server().serverUserFlags = flags({{23, 'Y'}, {24, 'G'}, {25, 'G'}, {26, 'N'}});
    server().serverUserGroupFlags = flags({{24, 'Y'}, {25, 'N'}, {26, 'Y'}, {27, 'Y'}});
    struct Case { int right; bool allowed; };
    // Right 24 is G and the group says Y, so it is granted; 25 is G and the group says N. For 26
    // and 27 the user's own N stands, whatever the group says. 199 is the last valid position, and
    // -1 and 200 are refused without an index fault.
    const Case cases[] = {{23, true}, {24, true}, {25, false}, {26, false}, {27, false}, {199, false}, {-1, false}, {200, false}};
    for (const Case& c : cases)
        EXPECT_EQ(UserAdmin_IsAllowed(c.right), c.allowed) << c.right;

    // A flag string that the log-on replaced refuses everything; a short one never reads past its end.
    server().serverUserFlags = UserAdmin_CheckFlags(QString(150, u'Y'));
    EXPECT_FALSE(UserAdmin_IsAllowed(23));
    server().serverUserFlags = QStringLiteral("YYYY");
    EXPECT_FALSE(UserAdmin_IsAllowed(23));

    // Type A is granted although the flag string is still only four characters long.
    server().serverUserAdminType = QStringLiteral("A");
    EXPECT_TRUE(UserAdmin_IsAllowed(23));
    EXPECT_TRUE(UserAdmin_IsAllowedConnection(session("1.2.3.4"), 17));
}

TEST_F(Rights, AccessRightFollowsTheFiltersOnly)
{
    server().serverUserFlags = flags({{RIGHT_CONN_ACCESS, 'N'}, {RIGHT_CONN_MONITOR, 'Y'}});
    addFilter("G", "Dock", flags({}));
    // A filter that refuses Access leaves the right refused; the next one grants it, and one
    // granting filter among several is enough.
    EXPECT_FALSE(UserAdmin_IsAllowed(RIGHT_CONN_ACCESS));
    addFilter("I", "10.0.0.1-10.0.0.9", flags({{RIGHT_CONN_ACCESS, 'Y'}}));
    EXPECT_TRUE(UserAdmin_IsAllowed(RIGHT_CONN_ACCESS));
    EXPECT_TRUE(UserAdmin_IsAllowed(RIGHT_CONN_MONITOR));   // other rights keep the user's flags

    server().serverUserConnectionFilters.Clear();
    server().serverUserFlags = flags({{RIGHT_CONN_ACCESS, 'Y'}});
    addFilter("G", "Dock", flags({}));
    // The user's own Y no longer counts for Access once there are filters and none of them grants
    // it.
    EXPECT_FALSE(UserAdmin_IsAllowed(RIGHT_CONN_ACCESS));
}

TEST_F(Rights, ConnectionWithoutFiltersUsesTheUserFlags)
{
    server().serverUserFlags = flags({{RIGHT_CONN_TERMINATE, 'G'}, {RIGHT_CONN_MONITOR, 'Y'}});
    server().serverUserGroupFlags = flags({{RIGHT_CONN_TERMINATE, 'Y'}});
    const clsConnection s = session("10.0.0.5");
    // Right 0 is granted although its flag is N: without filters no session is hidden from the
    // list. Terminate goes through G to the group's Y, and Share stays refused.
    EXPECT_TRUE(UserAdmin_IsAllowedConnection(s, 0));
    EXPECT_TRUE(UserAdmin_IsAllowedConnection(s, RIGHT_CONN_TERMINATE));
    EXPECT_TRUE(UserAdmin_IsAllowedConnection(s, RIGHT_CONN_MONITOR));
    EXPECT_FALSE(UserAdmin_IsAllowedConnection(s, RIGHT_CONN_SHARE));
}

TEST_F(Rights, ConnectionFiltersPickTheNarrowestRangeThenTheGroup)
{
    // Each filter grants a different right, so the deciding filter shows in the answers.
    addFilter("I", "10.0.0.1-10.0.0.254", flags({{RIGHT_CONN_ACCESS, 'Y'}, {RIGHT_CONN_MONITOR, 'Y'}}));
    addFilter("I", "10.0.0.1-10.0.0.20", flags({{RIGHT_CONN_ACCESS, 'Y'}, {RIGHT_CONN_SHARE, 'Y'}}));
    addFilter("I", "10.0.0.11-10.0.0.30", flags({{RIGHT_CONN_ACCESS, 'Y'}, {RIGHT_CONN_TERMINATE, 'Y'}}));
    addFilter("I", "10.0.1.50", flags({{RIGHT_CONN_COMMANDS, 'Y'}}));
    addFilter("I", "10.0.2.0-10.0.2.9", flags({{RIGHT_CONN_ACCESS, 'Y'}}));
    addFilter("G", "Dock", flags({{RIGHT_CONN_ACCESS, 'Y'}, {RIGHT_CONN_DIAGNOSTICS, 'Y'}}));

    struct Case { const char* ip; const char* group; int right; bool allowed; };
    const Case cases[] = {
        {"10.0.0.5", "Dock", RIGHT_CONN_SHARE, true},        // the narrower range decides
        {"10.0.0.5", "Dock", RIGHT_CONN_MONITOR, false},
        {"10.0.0.15", "x", RIGHT_CONN_SHARE, true},          // equally wide (19): the earlier one decides
        {"10.0.0.15", "x", RIGHT_CONN_TERMINATE, false},
        {"10.0.0.25", "x", RIGHT_CONN_TERMINATE, true},
        {"10.0.0.100", "x", RIGHT_CONN_MONITOR, true},
        {"10.0.0.100", "x", 0, true},                        // right 0 asks the Access flag
        {"10.0.1.50", "x", RIGHT_CONN_COMMANDS, true},       // a one-address filter
        {"10.0.1.50", "x", 0, false},
        {"10.0.2.5", "Dock", 0, true},                       // range ending in .0 matches nothing: group decides
        {"10.0.2.5", "Dock", RIGHT_CONN_DIAGNOSTICS, true},
        {"10.9.9.9", "Dock", RIGHT_CONN_DIAGNOSTICS, true},
        {"10.9.9.9", "dock", 0, false},                      // group names compare exactly
        {"10.9.9.9", "dock", RIGHT_CONN_DIAGNOSTICS, false},
        {"10.9.9.9", "Yard", 0, false},                      // no filter: not listed
        {"10.9.9.9", "Yard", RIGHT_CONN_MONITOR, false},
    };
    for (const Case& c : cases) {
        // A session gets the filters' answer even when none of them fits; the fixture's user flags
        // are not a fallback here.
        EXPECT_EQ(UserAdmin_IsAllowedConnection(session(c.ip, c.group), c.right), c.allowed)
            << c.ip << " " << c.group << " right " << c.right;
    }
}

TEST_F(Rights, UserInfoRequestAndAnswer)
{
    // The name is trimmed, its quote is doubled and its tilde becomes a hyphen, since the tilde
    // separates the fields of the message.
    const QString request = UserAdmin_GetUserInfoRequest(QStringLiteral(" O'Neil~x "));
    ASSERT_TRUE(request.startsWith(QStringLiteral("A8~19~G~")) && request.endsWith(u'~'));
    // The prefix is 8 characters long and one tilde closes the message, so the scrambled name is
    // what remains after taking 9 from the size.
    EXPECT_EQ(XOR_Decrypt(request.mid(8, request.size() - 9), 1), QStringLiteral("O''Neil-x"));

    const QByteArray table(kDefaultScramblerKeyTable);
    // Wraps a plain text the way the server's answer arrives: the A9~ prefix, the scrambled fields
    // and a closing byte 04.
    auto response = [&table](const QString& decoded) {
        return QStringLiteral("A9~") + XOR_EncryptWithByte(decoded, 1, 0x5D, table) + QStringLiteral("\x04");
    };
    const QString user = flags({{23, 'Y'}, {24, 'G'}});
    const QString group = flags({{24, 'Y'}});

    struct Case { QString decoded; bool stored; QString type; QString userFlags; QString groupFlags; };
    const QString allN(200, u'N');
    // Counting from 0, field 0 is the type, 4 the user's flags and 5 the group's. Five fields are
    // enough, and a missing group string becomes all N, as does one of the wrong length. With four
    // fields nothing is stored.
    const Case cases[] = {
        {"U~Ops~1~2026-01-01 10:00~" + user + "~" + group + "~Night shift", true, "U", user, group},
        {"A~Ops~1~2026-01-01~" + user, true, "A", user, allN},                      // no field 5
        {"U~Ops~1~2026-01-01~" + QString(150, u'Y') + "~" + QString(199, u'Y'), true, "U", allN, allN},
        {"U~Ops~1~2026-01-01", false, "keep", "keep", "keep"},                      // too few fields
        {"ERROR: No such user", false, "keep", "keep", "keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decoded.left(30).toStdString());
        // All three members get a marker first, so an answer that is not stored shows by leaving
        // "keep" in each of them.
        server().serverUserAdminType = server().serverUserFlags = server().serverUserGroupFlags = QStringLiteral("keep");
        const UserInfoAnswer answer = UserAdmin_DecodeUserInfo(response(c.decoded));
        EXPECT_EQ(answer.decoded, c.decoded);
        EXPECT_EQ(UserAdmin_StoreCurrentUserInfo(server(), answer), c.stored);
        EXPECT_EQ(server().serverUserAdminType, c.type);
        EXPECT_EQ(server().serverUserFlags, c.userFlags);
        EXPECT_EQ(server().serverUserGroupFlags, c.groupFlags);
    }
    const UserInfoAnswer error = UserAdmin_DecodeUserInfo(response(QStringLiteral("ERROR: No such user")));
    // The error text comes without its "ERROR: " prefix, while decoded keeps the whole answer.
    EXPECT_TRUE(error.isError);
    EXPECT_EQ(error.errorMessage, QStringLiteral("No such user"));

    // A payload that is not hex sets no error and shows no box; it only leaves the fields empty,
    // so isError alone does not tell whether an answer was usable.
    const UserInfoAnswer unreadable = UserAdmin_DecodeUserInfo(QStringLiteral("A9~not hex\x04"));
    EXPECT_FALSE(unreadable.isError);
    EXPECT_TRUE(unreadable.fields.isEmpty());
    EXPECT_TRUE(boxes().isEmpty());

    // After a stored answer the checks read the new strings.
    server().serverUserConnectionFilters.Clear();
    ASSERT_TRUE(UserAdmin_StoreCurrentUserInfo(server(), UserAdmin_DecodeUserInfo(response("U~g~1~d~" + user + "~" + group))));
    EXPECT_TRUE(UserAdmin_IsAllowed(23));
    // Right 24 is G in the user's string and Y in the group's, so this passes only if both strings
    // were stored.
    EXPECT_TRUE(UserAdmin_IsAllowed(24));
    EXPECT_FALSE(UserAdmin_IsAllowed(25));
}
