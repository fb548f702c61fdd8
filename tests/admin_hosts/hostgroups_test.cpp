// The host-group rules without a window: the check before a group is saved, reordering the host
// list, the host list's rows, the client-setting search and the device group's host-group choice.

#include "admin/hosts/hostgroups.h"
#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// The names already taken. Default is among them, yet typing it gives the message for a reserved
// name and not the one for an existing name.
const QStringList kGroups = {QStringLiteral("Default"), QStringLiteral("Warehouse"), QStringLiteral("Dock Doors")};

// One call of the check: what the name box holds and whether it is enabled, the group that was
// opened (empty for a new one), and the number of rows in the host list.
struct GroupCase {
    const char* name;
    bool nameEnabled;
    const char* opened;
    int hostRows;
    const char* message;   // nullptr: passes
    // Expected value of the output flag. It is true once an enabled name box has passed the name
    // checks, even if the check then fails for lack of hosts, as with " Stock " and 0 rows.
    bool nameIsNew;
};

} // namespace

TEST(HostGroupCheck, NamesAreComparedTrimmedAndWithoutCase)
{
    // The name is checked before the host rows. Messages quote it trimmed but in the case typed,
    // so " WAREHOUSE " is reported as 'WAREHOUSE'. A name equal to the opened group's passes; the
    // same name while another group is open does not.
    const GroupCase cases[] = {
        {"", true, "", 1, "You must enter a Host Group Name", false},
        {"   ", true, "", 1, "You must enter a Host Group Name", false},
        {"DEFAULT", true, "", 1, "'Default' is a reserved Host Group Name", false},
        {" Default ", true, "", 1, "'Default' is a reserved Host Group Name", false},
        {"default", true, "Warehouse", 1, "'Default' is a reserved Host Group Name", false},
        {"warehouse", true, "", 1, "'warehouse' is an existing Host Group Name", false},
        {" WAREHOUSE ", true, "Dock Doors", 1, "'WAREHOUSE' is an existing Host Group Name", false},
        // renaming a group in case only, or keeping its name
        {"WAREHOUSE", true, "Warehouse", 1, nullptr, true},
        {" Stock ", true, "", 1, nullptr, true},
        {" Stock ", true, "", 0, "You must create at least one host entry in a host group", true},
        // the Default group itself: name box disabled, still needs an entry
        {"Default", false, "Default", 1, nullptr, false},
        {"Default", false, "Default", 0, "You must create at least one host entry in a host group", false},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool isNew = false;
        const auto fault = HostGroups_Check(QString::fromLatin1(c.name), c.nameEnabled, QString::fromLatin1(c.opened),
                                            kGroups, c.hostRows, isNew);
        if (c.message) {
            ASSERT_TRUE(fault.has_value());
            EXPECT_EQ(fault->message, QString::fromLatin1(c.message));
            EXPECT_EQ(fault->title, QStringLiteral("Invalid Host Group"));
            // Focus goes to the name box for a name fault only. In this table those cases have 1
            // row and the missing-host cases have 0, so the row count tells the two apart.
            EXPECT_EQ(fault->focusName, c.hostRows != 0);
        } else {
            // The message is read only when this check fails, and then there is a fault to read it
            // from.
            EXPECT_FALSE(fault.has_value()) << fault->message.toStdString();
        }
        EXPECT_EQ(isNew, c.nameIsNew);
    }
}

// Rows count from 1. Moving 1 onto 3 takes it out and puts it before 3, giving 2,1,3,4 with the
// row now at 2, one less than the target. Moving up, 4 onto 2, it lands on the target's own
// number. Dropping on the last row therefore never makes a row the last one.
TEST(HostListOrder, DroppedRowEndsJustBeforeTheRowItWasDroppedOn)
{
    const QStringList four = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    struct Case {
        int from, to;
        const char* order;
        int selected;
    };
    const Case cases[] = {
        {1, 3, "2,1,3,4", 2}, {4, 2, "1,4,2,3", 2}, {2, 2, "1,2,3,4", 2}, {1, 4, "2,3,1,4", 3},
        {3, 1, "3,1,2,4", 1}, {1, 0, "1,2,3,4", 0}, {5, 1, "1,2,3,4", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "->" << c.to);
        EXPECT_EQ(Hosts_DropOrder(four, c.from, c.to).join(QLatin1Char(',')), QString::fromLatin1(c.order));
        // The selection is checked only for real moves. Dropping a row on itself, on 0 or from row
        // 5 of 4 leaves the order alone, and the selected value in those cases is not used.
        if (c.to >= 1 && c.from != c.to && c.from <= 4) {
            EXPECT_EQ(Hosts_DropSelection(c.from, c.to), c.selected);
        }
    }
}

TEST(HostListRows, ListedInIndexOrderWithPortAndSizeOnlyWhereTheKindHasThem)
{
    colHosts hosts;
    const auto add = [&](const char* name, const char* emulation, qint16 index) {
        clsHosts h;
        h.hostname = QString::fromLatin1(name);
        h.hostAddress = QStringLiteral("10.0.0.1");
        h.hostPort = QStringLiteral("23");
        h.hostEmulation = QString::fromLatin1(emulation);
        h.hostIndex = index;
        hosts.Add(h, Hosts_Key(h.hostname));
    };
    // Added out of index order, so that a list in order of adding would fail.
    add("Share", "SHARE-MAC", 2);
    add("Main", "5250", 1);
    add("Call", "PGMCALL", 3);
    add("Orphan", "VT100", 9);   // an index that matches no position is not listed
    const QList<HostRow> rows = Hosts_Rows(hosts);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].text, QStringLiteral("Main"));
    EXPECT_EQ(rows[0].cells, (QStringList{QStringLiteral("10.0.0.1"), QStringLiteral("23"), QStringLiteral("5250"), QStringLiteral("24x80")}));
    // The model holds port 23 for this host too, but its kind has neither port nor size, so both
    // cells stay empty.
    EXPECT_EQ(rows[1].cells, (QStringList{QStringLiteral("10.0.0.1"), QString(), QStringLiteral("SHARE-MAC"), QString()}));
    EXPECT_EQ(rows[2].cells.value(1), QString());

    // Each key gets its place in the list, counted from 1, as index. Keys are found whatever their
    // case. A host that is not named, like Orphan, keeps its old index.
    Hosts_Renumber(hosts, {QStringLiteral("HOST-Call"), QStringLiteral("HOST-main"), QStringLiteral("HOST-SHARE")});
    EXPECT_EQ(hosts.Item(QStringLiteral("HOST-call"))->hostIndex, 1);
    EXPECT_EQ(hosts.Item(QStringLiteral("HOST-main"))->hostIndex, 2);
    EXPECT_EQ(hosts.Item(QStringLiteral("HOST-share"))->hostIndex, 3);
    EXPECT_EQ(hosts.Item(QStringLiteral("HOST-orphan"))->hostIndex, 9);
}

TEST(SettingSearch, MatchesNameOrDescriptionAndSortsByGroupThenName)
{
    // "Group - Setting" is split at the hyphen. Setting 13 contains the word but has no hyphen, so
    // it is never a hit. Setting 11 matches through its description alone, in capitals.
    const QList<SettingDef> defs = {
        {10, QStringLiteral("Scanner - Beep Volume"), QStringLiteral("Loudness of the good-read beep")},
        {11, QStringLiteral("Display - Backlight"), QStringLiteral("Seconds before the VOLUME of light drops")},
        {12, QStringLiteral("Audio - Volume"), QStringLiteral("Speaker")},
        {13, QStringLiteral("NoHyphenVolume"), QStringLiteral("never listed")},
        {999, QStringLiteral("Audio - Master Volume"), QStringLiteral("only for the client settings")},
    };
    // The search text is trimmed and case is ignored. Sorting goes by group first, so both Audio
    // settings come before Display, and Master Volume before Volume.
    const QList<SettingHit> client = Hosts_SearchSettings(defs, QStringLiteral("  volume "), false);
    QStringList got;
    for (const SettingHit& h : client)
        got << h.group + QLatin1Char('/') + h.setting + QLatin1Char('/') + h.key;
    EXPECT_EQ(got, (QStringList{QStringLiteral("Audio/Master Volume/SETTING-999"), QStringLiteral("Audio/Volume/SETTING-12"),
                                QStringLiteral("Display/Backlight/SETTING-11"),
                                QStringLiteral("Scanner/Beep Volume/SETTING-10")}));
    // With true, setting 999 is left out, which leaves 10, 11 and 12.
    EXPECT_EQ(Hosts_SearchSettings(defs, QStringLiteral("volume"), true).size(), 3);
    // A blank search finds nothing instead of listing all settings.
    EXPECT_TRUE(Hosts_SearchSettings(defs, QStringLiteral("   "), false).isEmpty());
}

// Default stands at both ends so that the first and the last can be told apart. "stock" matches
// nothing exactly and falls back to index 3, not 0.
TEST(GroupListChoice, ExactNameThenDeviceManagementThenLastDefault)
{
    const QStringList entries = {QStringLiteral("Default"), QStringLiteral("Stock"), QStringLiteral("Device Management Only"),
                                 QStringLiteral("Default")};
    EXPECT_EQ(Hosts_GroupListIndex(entries, QStringLiteral("Stock")), 1);
    EXPECT_EQ(Hosts_GroupListIndex(entries, QStringLiteral("stock")), 3);   // exact only
    EXPECT_EQ(Hosts_GroupListIndex(entries, QStringLiteral("[DMONLY]")), 2);
    // With neither the name nor a Default in the list, the first entry is chosen.
    EXPECT_EQ(Hosts_GroupListIndex({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("gone")), 0);
}
