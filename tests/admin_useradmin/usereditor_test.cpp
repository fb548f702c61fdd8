// The editor's rules: rights grids, group choice, connection filters and origin addresses.

#include "admin/admins/useredit.h"
#include "admin/devices/devicegroups.h"
#include "admin/core/rights.h"

#include "tests/admin_models/support.h"

using namespace qv::admin;
using qv::admin::test::ModelTest;
using qv::ui::Icon;

namespace {

// Calls the user editor's functions directly and checks the strings, rows, filters and prompts
// they leave behind. Rights travel as fixed-length strings indexed by right number; flags() builds
// them from a few exceptions and a fill character, and rowOf() finds a right again among grid
// rows. The fixture gives each test a blank UserEditState and a scripted prompter, so a refusal is
// read from the recorded prompt calls instead of a window. The last test leaves that state aside
// and feeds devices.xml texts to Devices_Read.
QString flags(std::initializer_list<std::pair<int, char>> set, char rest)
{
    // The right number is used as a direct index, so it must stay below kRightsStringLength. With
    // {{3, 'Y'}} and rest 'N' the string reads N, N, N, Y and then N to the end.
    QString s(kRightsStringLength, QChar::fromLatin1(rest));
    for (const auto& [right, flag] : set)
        s[right] = QChar::fromLatin1(flag);
    return s;
}

// Searches by the ITEM key, so the tests do not depend on row order. The pointer refers into the
// caller's list and is nullptr when the grid has no row for that right.
const GridRow* rowOf(const QList<GridRow>& rows, int right)
{
    for (const GridRow& r : rows)
        if (r.key == QStringLiteral("ITEM%1").arg(right))
            return &r;
    return nullptr;
}

class Editor : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        s = UserEditState{};
        prompts = std::make_unique<qv::ui::ScopedScriptedPrompter>();
    }
    UserEditState s;
    // Held by pointer so that the prompter is built in SetUp, after the base class has finished
    // its own set-up.
    std::unique_ptr<qv::ui::ScopedScriptedPrompter> prompts;
};

// A row's setting shows what is stored, while its value shows what that comes to once the group
// has been consulted. The Group and Filter cases expect an empty value.
TEST_F(Editor, GridRowsPerKind)
{
    // Rights 74 and 75 both defer to the group, but the group string on the next line grants just
    // 74, so one resolves to *YES and the other to *NO.
    s.editUserFlags = flags({{73, 'Y'}, {74, 'G'}, {75, 'G'}, {3, 'N'}}, 'N');
    s.editUserGroupFlags = flags({{74, 'Y'}}, 'N');
    // Right 3 is N in the user's string and Y here, so the cases for right 3 reveal which string
    // each kind of grid reads.
    s.editFlags = flags({{3, 'Y'}}, 'N');
    struct Case {
        GridKind kind;
        bool groupNone;
        int right;
        const char* setting;
        const char* value;
    } cases[] = {
        {GridKind::User, false, 73, "*YES", "*YES"},
        {GridKind::User, false, 74, "*GROUP", "*YES"},
        {GridKind::User, false, 75, "*GROUP", "*NO"},
        {GridKind::User, true, 74, "*NO", "*NO"},     // "G" without a group is refused
        {GridKind::User, false, 3, "*NO", "*NO"},
        {GridKind::Group, false, 3, "*YES", ""},
        {GridKind::Filter, false, 3, "*YES", ""},
        {GridKind::Filter, false, 4, "*NO", ""},
    };
    for (const Case& c : cases) {
        const QList<GridRow> rows = UserAdmin_SecFlags_Rows(c.kind, s, c.groupNone);
        const GridRow* r = rowOf(rows, c.right);
        // Must be fatal: the checks below dereference the pointer.
        ASSERT_TRUE(r) << c.right;
        EXPECT_EQ(r->setting, QLatin1String(c.setting)) << int(c.kind) << " " << c.right;
        EXPECT_EQ(r->value, QLatin1String(c.value)) << int(c.kind) << " " << c.right;
    }
    EXPECT_EQ(UserAdmin_SecFlags_Rows(GridKind::User, s, false).size(), 84);
    EXPECT_EQ(UserAdmin_SecFlags_Rows(GridKind::Group, s, false).size(), 84);
    const QList<GridRow> filterRows = UserAdmin_SecFlags_Rows(GridKind::Filter, s, false);
    ASSERT_EQ(filterRows.size(), 18);
    for (const GridRow& r : filterRows)
        EXPECT_EQ(r.category, QLatin1String(kConnectionListCategory));
}

TEST_F(Editor, CollectKeepsHiddenConnectionRightsAsGroup)
{
    s.editUserFlags = flags({{3, 'Y'}, {84, 'Y'}, {73, 'G'}, {74, 'Y'}}, 'N');
    // A single connection filter is enough to take the 18 connection rights out of the user's
    // grid, hence 84 - 18 rows below.
    s.editFilters.Add(QStringLiteral("I"), QStringLiteral("10.0.0.1-10.0.0.9"), flags({}, 'N'));
    const QList<GridRow> rows = UserAdmin_SecFlags_Rows(GridKind::User, s, true);
    EXPECT_EQ(rows.size(), 84 - 18);
    // Collecting sees the rows and not the stored string, so the Y held for rights 3 and 84 is
    // gone and a right without a row comes back as G.
    const QString collected = UserAdmin_SecFlags_CollectRows(rows);
    ASSERT_EQ(collected.size(), kRightsStringLength);
    // A G here also proves that the right had no row: a shown G would have collected as N, because
    // the grid was built without a group.
    for (int right : {3, 4, 17, 84, 86, 93})
        EXPECT_EQ(collected.at(right), u'G') << right;
    EXPECT_EQ(collected.at(73), u'N');   // "G" without a group collects as "N"
    EXPECT_EQ(collected.at(74), u'Y');
    EXPECT_EQ(collected.at(150), u'G');  // no row for it
}

// The grid kind selects the string that is written: User changes editUserFlags and Filter changes
// editFlags. Whole strings are compared, so a stray write to another right or to the other string
// fails the test.
TEST_F(Editor, SetSelectedWritesOnlyTheChosenRights)
{
    s.editUserFlags = flags({}, 'N');
    s.editFlags = flags({}, 'N');
    UserAdmin_SecFlags_Set(GridKind::User, s, {QStringLiteral("ITEM73"), QStringLiteral("ITEM74"), QStringLiteral("ITEM0")},
                           QLatin1Char('Y'));
    EXPECT_EQ(s.editUserFlags, flags({{73, 'Y'}, {74, 'Y'}, {0, 'Y'}}, 'N'));
    EXPECT_EQ(s.editFlags, flags({}, 'N'));
    UserAdmin_SecFlags_Set(GridKind::Filter, s, {QStringLiteral("ITEM3")}, QLatin1Char('Y'));
    EXPECT_EQ(s.editFlags, flags({{3, 'Y'}}, 'N'));
}

// With a group, the user's grid steps through three settings: G to Y, Y to N, N back to G. Without
// a group, and in the Group and Filter grids, G is left out and the setting flips between Y and N.
TEST_F(Editor, DoubleClickCyclesBySetting)
{
    struct Case {
        GridKind kind;
        const char* setting;
        bool groupNone;
        char next;
    } cases[] = {
        {GridKind::User, "*GROUP", false, 'Y'}, {GridKind::User, "*YES", false, 'N'}, {GridKind::User, "*NO", false, 'G'},
        {GridKind::User, "*YES", true, 'N'},    {GridKind::User, "*NO", true, 'Y'},   {GridKind::Group, "*YES", false, 'N'},
        {GridKind::Group, "*NO", false, 'Y'},   {GridKind::Filter, "*NO", false, 'Y'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UserAdmin_SecFlags_Toggle(c.kind, QLatin1String(c.setting), c.groupNone), QChar::fromLatin1(c.next))
            << c.setting;
}

TEST_F(Editor, GroupChoiceSetsAndClearsGroupRights)
{
    s.groupNames = {QStringLiteral("Ops"), QStringLiteral("Night")};
    // Parallel to groupNames: Night is at index 1, so its rights are the all-Y string at index 1
    // here.
    s.groupFlagsList = {flags({{73, 'Y'}}, 'N'), flags({}, 'Y')};
    s.editUserFlags = flags({{73, 'Y'}}, 'N');
    UserAdmin_ChooseGroup(s, QStringLiteral("Night"));
    EXPECT_EQ(s.editUserGroup, QStringLiteral("Night"));
    // Choosing a group discards the user's own settings, including the Y at right 73, and makes
    // the rights defer to the group.
    EXPECT_EQ(s.editUserFlags, QString(200, u'G'));
    EXPECT_EQ(s.editUserGroupFlags, flags({}, 'Y'));
    // A right set by hand after the choice has to survive dropping the group; the remaining G
    // entries become N, since there is no longer a group to ask.
    s.editUserFlags[5] = u'Y';
    UserAdmin_ChooseGroup(s, QStringLiteral("*NONE"));
    EXPECT_EQ(s.editUserGroup, QStringLiteral("*NONE"));
    EXPECT_EQ(s.editUserFlags, flags({{5, 'Y'}}, 'N'));
}

TEST_F(Editor, FilterEntryChecks)
{
    struct Case {
        bool byGroup;
        const char* group;
        const char* low;
        const char* high;
        bool ok;
        const char* focus;
        const char* message;
        const char* cleanLow;
    } cases[] = {
        {true, " ", "", "", false, "lbDeviceGroup", "You must select a Device Group for this connection filter.", ""},
        {true, "Dock Doors", "", "", true, "", nullptr, ""},
        {false, "", "", "", false, "tLowRange", "Invalid number of IP octets", ""},
        {false, "", "10.0.0.9", "10.0.0.1", false, "tLowRange", "Low IP address must be less than High IP Address.", ""},
        {false, "", "010.000.000.005", "10.0.0.5", true, "", nullptr, "10.0.0.5"},
        {false, "", "10.0.0.1", "10.0.0.0", false, "tHighRange", "Broadcast IPs are not allowed", ""},
    };
    for (const Case& c : cases) {
        // The prompter keeps its calls from case to case, so they are cleared to make the count
        // below belong to one entry.
        prompts->p.calls.clear();
        FilterEntry e{c.byGroup, QLatin1String(c.group), QLatin1String(c.low), QLatin1String(c.high)};
        QString focus;
        EXPECT_EQ(UserAdmin_Connections_Add(e, &focus), c.ok) << c.low;
        EXPECT_EQ(focus, QLatin1String(c.focus)) << c.low;
        if (c.message) {
            ASSERT_EQ(prompts->p.calls.size(), 1) << c.low;
            EXPECT_EQ(prompts->p.calls[0].text, QLatin1String(c.message));
        } else {
            EXPECT_TRUE(prompts->p.calls.isEmpty()) << c.low;
        }
        if (c.ok && !c.byGroup)
            EXPECT_EQ(e.low, QLatin1String(c.cleanLow));
    }
}

TEST_F(Editor, EditedFilterMovesLastUnlessItsNewKeyIsTaken)
{
    const QString f = flags({}, 'N');
    s.editFilters.Add(QStringLiteral("I"), QStringLiteral("10.0.0.5"), f);
    s.editFilters.Add(QStringLiteral("I"), QStringLiteral("10.0.0.5-10.0.0.5"), f);
    s.editFilters.Add(QStringLiteral("G"), QStringLiteral("Dock Doors"), f);

    // "10.0.0.5" comes back as "10.0.0.5-10.0.0.5", which the second filter holds: refused, nothing lost.
    QString low, high;
    UserAdmin_SplitRange(QStringLiteral("10.0.0.5"), low, high);
    FilterEntry e{false, {}, low, high};
    ASSERT_TRUE(UserAdmin_Connections_Add(e));
    const clsFilter edited = UserAdmin_FilterFromEntry(e, flags({{3, 'Y'}}, 'N'));
    EXPECT_FALSE(UserAdmin_Filter_Replace(s.editFilters, QStringLiteral("I10.0.0.5"), edited));
    EXPECT_EQ(s.editFilters.Count(), 3);
    EXPECT_TRUE(s.editFilters.Exists(QStringLiteral("I10.0.0.5")));
    ASSERT_EQ(prompts->p.calls.size(), 1);
    EXPECT_EQ(prompts->p.calls[0].title, QStringLiteral("UserAdmin_Connections_Edit"));

    clsFilter group = *s.editFilters.Item(QStringLiteral("GDock Doors"));
    group.filterFlags = flags({{4, 'Y'}}, 'N');
    // keyAt counts from 1, so with three filters keyAt(3) is the last place.
    const QString firstKey = s.editFilters.keyAt(1);
    // A filter that keeps its own key does not collide with itself. It still moves from second
    // place to the end, which leaves Dock Doors second for the row checks below.
    ASSERT_TRUE(UserAdmin_Filter_Replace(s.editFilters, QStringLiteral("I10.0.0.5-10.0.0.5"),
                                         *s.editFilters.Item(QStringLiteral("I10.0.0.5-10.0.0.5"))));
    EXPECT_EQ(s.editFilters.keyAt(3), QStringLiteral("I10.0.0.5-10.0.0.5"));
    EXPECT_EQ(s.editFilters.keyAt(1), firstKey);

    const QList<FilterRow> rows = UserAdmin_FilterRows(s.editFilters);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].text, QStringLiteral("Device Group"));
    // A row's key is the filter's key with CONNECTION- in front; UserAdmin_FilterKey gets the bare
    // key back from the row's text and filter.
    EXPECT_EQ(rows[1].key, QStringLiteral("CONNECTION-GDock Doors"));
    EXPECT_EQ(UserAdmin_FilterKey(rows[1].text, rows[1].filter), QStringLiteral("GDock Doors"));
    EXPECT_EQ(UserAdmin_FilterKey(rows[0].text, rows[0].filter), QStringLiteral("I10.0.0.5"));
}

TEST_F(Editor, OriginSlots)
{
    // The list starts with an empty slot at index 0, and the first address goes in after it.
    QStringList slotList{QString()};
    EXPECT_TRUE(UserAdmin_OriginAdd(slotList, QStringLiteral("010.001.001.007")));
    EXPECT_EQ(slotList, (QStringList{QString(), QStringLiteral("10.1.1.7")}));
    // Refused as a duplicate because the earlier address was stored without its leading zeros, as
    // 10.1.1.7.
    EXPECT_FALSE(UserAdmin_OriginAdd(slotList, QStringLiteral("10.1.1.7")));
    EXPECT_EQ(prompts->p.calls.last().title, QStringLiteral("Duplicate IP"));
    EXPECT_FALSE(UserAdmin_OriginAdd(slotList, QStringLiteral("10.1.1.0")));
    EXPECT_EQ(prompts->p.calls.last().text, QStringLiteral("Broadcast IPs are not allowed"));
    EXPECT_FALSE(UserAdmin_OriginAdd(slotList, QString()));
    EXPECT_EQ(slotList.size(), 2);

    EXPECT_TRUE(UserAdmin_OriginDelete(slotList, QStringLiteral("10.1.1.7")));
    EXPECT_TRUE(UserAdmin_OriginAdd(slotList, QStringLiteral("10.1.1.7")));
    EXPECT_EQ(slotList, (QStringList{QString(), QString(), QStringLiteral("10.1.1.7")}));
    EXPECT_EQ(UserAdmin_OriginRows(slotList), QStringList{QStringLiteral("10.1.1.7")});
}

TEST_F(Editor, StoresAnotherUsersInformation)
{
    // Fields are read by position: the third, "0", makes the user disabled, the sixth holds the
    // rights and the seventh the description.
    const QStringList fields{QStringLiteral("U"), QStringLiteral("Ops"), QStringLiteral("0"), QStringLiteral("2026-12-01"),
                             QStringLiteral("short"), QString(200, u'N'), QStringLiteral("Desk")};
    UserAdmin_StoreEditUserInfo(s, QStringLiteral("bob"), fields, 140);
    EXPECT_EQ(s.editUserName, QStringLiteral("bob"));
    EXPECT_FALSE(s.editUserEnabled);
    EXPECT_EQ(s.editUserFlags, QString(200, u'N'));
    EXPECT_EQ(s.editUserDescription, QStringLiteral("Desk"));
    // Without the seventh field the description becomes empty, so Desk from the call before does
    // not linger.
    UserAdmin_StoreEditUserInfo(s, QStringLiteral("bob"), fields.mid(0, 6), 140);
    EXPECT_EQ(s.editUserDescription, QString());
    // At 139 the description reads n/a even though the field is present; at 140 the field is used.
    UserAdmin_StoreEditUserInfo(s, QStringLiteral("bob"), fields, 139);
    EXPECT_EQ(s.editUserDescription, QStringLiteral("n/a"));
}

} // namespace

namespace {

// The device groups the filter window offers, read from devices.xml.
TEST_F(Editor, DeviceGroupDescriptionsForFilters)
{
    struct Case {
        const char* what;
        QByteArray xml;
        // The expected return value, which is separate from the number of prompts: text that is
        // not XML shows one box and still returns true with the default group.
        bool read;
        // Names are compared without regard to case or outer blanks, so " DOCK " repeats Dock. The
        // default group is added at the end if it was not accepted earlier, except when reading
        // breaks off: the last case yields just Dock.
        QStringList descriptions;
        int boxes;
    } cases[] = {
        {"empty root", "<devices/>", true, {"Default Device Group"}, 0},
        {"groups in order, the default kept where it stands",
         "<devices><device lowrange=\"10.0.0.1\" highrange=\"10.0.0.9\"><description>Dock Doors</description></device>"
         "<device lowrange=\"\" highrange=\"\"><description>Default Device Group</description></device>"
         "<device lowrange=\"10.0.1.1\" highrange=\"10.0.1.9\"><description>Cold Store</description></device></devices>",
         true, {"Dock Doors", "Default Device Group", "Cold Store"}, 0},
        {"a repeated description and a default name with a range are skipped",
         "<devices><device lowrange=\"1.1.1.1\" highrange=\"1.1.1.2\"><description>Dock</description></device>"
         "<device lowrange=\"1.1.1.3\" highrange=\"1.1.1.4\"><description> DOCK </description></device>"
         "<device lowrange=\"1.1.1.5\" highrange=\"1.1.1.6\"><description>default device group</description></device></devices>",
         true, {"Dock", "Default Device Group"}, 0},
        {"not XML", "<devices><device>", true, {"Default Device Group"}, 1},
        {"a device without its range ends the reading",
         "<devices><device lowrange=\"1.1.1.1\" highrange=\"1.1.1.2\"><description>Dock</description></device>"
         "<device><description>Broken</description></device></devices>",
         false, {"Dock"}, 1},
    };
    for (const Case& c : cases) {
        prompts->p.calls.clear();
        // A new collection for each case; the list is checked after a failed read too, because
        // groups read before the break stay in it.
        colDevices groups;
        EXPECT_EQ(Devices_Read(writeFile("devices.xml", c.xml), groups), c.read) << c.what;
        QStringList got;
        for (const auto& d : groups)
            got << d->Description;
        EXPECT_EQ(got, c.descriptions) << c.what;
        EXPECT_EQ(prompts->p.calls.size(), c.boxes) << c.what;
    }
}

} // namespace
