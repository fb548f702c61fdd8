// The server views' rules without a window: row cells, tree nodes and the dialog's checks.

#include "support.h"

#include "admin/core/servers.h"
#include "admin/serverlink/ui/serverrules.h"
#include "common/serverversions.h"

#include <algorithm>

namespace qv::admin::test {
namespace {

// Builds a server with a fixed address, up time and connection count, leaving serial, skip flag
// and build to the caller. The row and tree tests pass it to serverRowCells, serverStatusCells and
// serverTreeNodes and compare the returned cells, flags and keys. The printout test fills a
// PrintInput and the dialog test a ServerFields instead. Results come back as plain values; the
// field check also raises messages, which a scripted prompter records.
clsServer server(const QString& sn, bool skip, int build = 0)
{
    clsServer s;
    s.serverName = QStringLiteral("Lab");
    s.serverIP = QStringLiteral("10.0.0.5");
    s.serverPort = QStringLiteral("3006");
    s.serverSN = sn;
    s.serverSkip = skip;
    // The build is narrowed to qint16, which holds up to 32767, far above the builds used here.
    s.serverBuild = qint16(build);
    // Up time is kept as text with its leading zeros; the row joins the four parts with colons to
    // 0001:02:03:04.
    s.serverUpDays = QStringLiteral("0001");
    s.serverUpHours = QStringLiteral("02");
    s.serverUpMinutes = QStringLiteral("03");
    s.serverUpSeconds = QStringLiteral("04");
    s.serverConnections = 7;
    return s;
}

TEST(ServerRows, SerialColumnByStatusAndSkip)
{
    struct Case {
        const char* sn;
        bool skip;
        bool checking;
        const char* serial;
    };
    // A skipped server shows "Skipped" as long as it has no real serial, that is, an empty one or
    // "[No response]", whether or not a check is running. With a real serial it follows the other
    // servers: "Checking..." during a check, afterwards the serial without surrounding spaces. A
    // server that is not skipped shows its stored text as it is, even when empty.
    const Case cases[] = {
        {"", false, true, "Checking..."},
        {"", true, true, "Skipped"},
        {"[No response]", true, true, "Skipped"},
        {"QV00000001", true, true, "Checking..."},   // a skipped server that answered before is asked again
        {"[No response]", false, false, "[No response]"},
        {"[No response]", true, false, "Skipped"},
        {"", true, false, "Skipped"},
        {" QV00000001 ", true, false, "QV00000001"},
        {"", false, false, ""},
    };
    for (const Case& c : cases) {
        const ServerRowCells r = serverRowCells(server(QString::fromLatin1(c.sn), c.skip), c.checking, 210);
        EXPECT_EQ(r.cells.value(3), QString::fromLatin1(c.serial)) << c.sn << " skip=" << c.skip << " checking=" << c.checking;
        EXPECT_EQ(r.cells.value(0), QStringLiteral("10.0.0.5"));
        EXPECT_EQ(r.cells.value(1), QStringLiteral("3006"));
    }
}

TEST(ServerRows, VersionUpTimeAndNewerBuild)
{
    // The version table has to be loaded first: it turns build 206 into "V15.0.0 (206)". A build
    // it does not list, such as 211 below, is shown as "Build 211".
    common::Servers_VersionsLoad();
    clsServer s = server(QStringLiteral("QV00000001"), false, 206);
    s.osPlatform = QStringLiteral("Linux");
    s.osVersion = QStringLiteral("6.1");
    s.javaVersion = QStringLiteral("17.0.2");
    ServerRowCells r = serverRowCells(s, false, 210);
    EXPECT_EQ(r.cells, (QStringList{"10.0.0.5", "3006", "V15.0.0 (206)", "QV00000001", "Linux (6.1)", "17.0.2",
                                    "0001:02:03:04", "7"}));
    EXPECT_FALSE(r.newerBuild);

    s.serverBuild = 211;
    // The last argument is the build to compare with: 211 is above 210 and is marked, 206 was not.
    r = serverRowCells(s, false, 210);
    EXPECT_EQ(r.cells.value(2), QStringLiteral("Build 211"));
    EXPECT_TRUE(r.newerBuild);
    EXPECT_TRUE(serverStatusCells(s, 210).newerBuild);
    // While checking only address and port stay.
    r = serverRowCells(s, true, 210);
    EXPECT_EQ(r.cells, (QStringList{"10.0.0.5", "3006", "", "Checking...", "", "", "", ""}));
    // The build is still 211 here, but the mark is held back together with the version cell it
    // belongs to.
    EXPECT_FALSE(r.newerBuild);

    // Unknown build: no version, up time or count, and no system cells after a reply.
    s.serverBuild = 0;
    // Platform, system version and Java version are still set from above, so the empty cells come
    // from build 0 alone.
    const StatusCells c = serverStatusCells(s, 210);
    EXPECT_TRUE(c.version.isEmpty() && c.system.isEmpty() && c.java.isEmpty() && c.upTime.isEmpty()
                && c.connections.isEmpty());
    EXPECT_FALSE(c.newerBuild);
}

TEST(ServerRows, ObsoleteJavaOnOs400IsFlagged)
{
    clsServer s = server(QStringLiteral("QV1"), false, 150);
    s.osPlatform = QStringLiteral("OS/400");
    s.osVersion = QStringLiteral("V6R1");
    s.javaVersion = QStringLiteral("1.4.2");
    EXPECT_TRUE(serverStatusCells(s, 210).unsupportedJava);
    const QString text = unsupportedJavaMessage(s, QStringLiteral("555-0100"));
    // Start and end are compared, which pins the server's name, its versions and the given phone
    // number but leaves the wording between them free.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Lab is running an unsupported Java Version 1.4.2 on OS/400 V6R1.\r\n\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("please contact Quorvantis Technical Support at 555-0100")));
    // Java 1.4.2 alone does not raise the flag: the same version is accepted on V5R4 and flagged
    // on V6R1.
    s.osVersion = QStringLiteral("V5R4");
    EXPECT_FALSE(serverStatusCells(s, 210).unsupportedJava);
}

// --- printout --------------------------------------------------------------------------------------

TEST(ServerListPrint, HeadingColumnsAndPageBreaks)
{
    PrintInput in;
    in.headers = QStringList{"Server Name", "Server IP", "Port*"};
    in.rows = {{"Alpha", "10.0.0.5", "3006"}, {"A much longer name", "10.0.0.7", "40001"}, {"C", "10.0.0.9", "1"}};
    // Counted from 0, so this is "Port*". The star marks the sorted column; it stays in the
    // "Sorted By" line and is dropped from the column header.
    in.sortColumn = 2;
    in.dateText = QStringLiteral("Thursday, December 17, 2026");
    in.timeText = QStringLiteral("09:30 AM");
    // 0.1 inch per character; underlining adds nothing.
    in.width = [](const QString& t, bool) { return t.size() * 0.1; };
    in.lineHeight = 0.25;
    in.printableHeight = 4.5;   // rows may reach y = 2.75 before a new page

    const QList<PrintItem> items = serverListPrintLayout(in);
    // Stops the test before a shorter list is indexed. Items 0 to 3 are the heading lines, 4 to 6
    // the column headers, and 7 is the first cell. At 0.25 inch a line the fourth heading line
    // stands at 0.75, the headers at 1.25 with 1.0 left empty, and the first row at 1.75 with 1.5
    // left empty.
    ASSERT_GE(items.size(), 8);
    EXPECT_EQ(items[0].text, QStringLiteral("Quorvantis Servers List"));
    EXPECT_EQ(items[1].text, QStringLiteral("Date: Thursday, December 17, 2026"));
    EXPECT_EQ(items[2].text, QStringLiteral("Time: 09:30 AM"));
    EXPECT_EQ(items[3].text, QStringLiteral("Sorted By: Port*"));
    EXPECT_DOUBLE_EQ(items[3].y, 0.75);
    // Header line after an empty line, underlined, the sort mark dropped; columns as wide as
    // their widest text plus 0.2 inch.
    EXPECT_EQ(items[4].text, QStringLiteral("Server Name"));
    EXPECT_TRUE(items[4].underline);
    EXPECT_DOUBLE_EQ(items[4].y, 1.25);
    // "A much longer name" has 18 characters, so the first column takes 1.8 plus 0.2 inch. "Server
    // IP" has 9 against 8 in its cells, which puts the third column at 2.0 + 1.1 = 3.1.
    EXPECT_DOUBLE_EQ(items[5].x, 1.8 + 0.2);
    EXPECT_EQ(items[6].text, QStringLiteral("Port"));
    EXPECT_DOUBLE_EQ(items[6].x, 1.8 + 0.2 + 0.9 + 0.2);   // "Server IP" is wider than its cells
    // Rows after one more empty line.
    EXPECT_EQ(items[7].text, QStringLiteral("Alpha"));
    EXPECT_FALSE(items[7].underline);
    EXPECT_DOUBLE_EQ(items[7].y, 1.75);

    // Rows stand 0.25 inch apart from 1.75; a row starting at 2.75 would reach 3.0 (4.5 less 1.5).
    EXPECT_TRUE(std::none_of(items.begin(), items.end(), [](const PrintItem& i) { return i.newPage; }));
    // Rows now start at 1.75, 2.0, 2.25 and 2.5 for D; E would start at 2.75 and is the one moved
    // to the next page.
    in.rows << QStringList{"D", "10.0.0.11", "2"} << QStringList{"E", "10.0.0.12", "3"};
    const QList<PrintItem> more = serverListPrintLayout(in);
    int breaks = 0;
    for (int i = 0; i < more.size(); ++i) {
        // The page break is an item of its own, followed by the first cell of the new page.
        // value() returns an empty item past the end, so a break at the very end fails the text
        // check instead of reading outside the list.
        if (more[i].newPage) {
            ++breaks;
            EXPECT_EQ(more.value(i + 1).text, QStringLiteral("E"));
            EXPECT_DOUBLE_EQ(more.value(i + 1).y, 0.0);
        }
    }
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(more.last().text, QStringLiteral("- End of List -"));
    // On the new page E stands at 0.0 and one line is left empty at 0.25.
    EXPECT_DOUBLE_EQ(more.last().y, 0.5);
}

// --- tree ------------------------------------------------------------------------------------------

QStringList keysOf(const ServerBranch& b)
{
    QStringList keys;
    for (const TreeNodeSpec& n : b.nodes)
        keys << n.key.section(QLatin1Char(':'), 0, 0);
    return keys;
}

TEST(ServerTree, PasswordNodesOfALegacyServerFollowTheBuild)
{
    // Grants each right asked for, so the differences between the cases come from the build.
    const auto all = [](int) { return true; };
    struct Case {
        int build;
        bool admin, connList, subnet;
    };
    // The cases bracket the points where nodes appear: the administrator and connection list
    // passwords come in between 128 and 130, the subnet list password between 131 and 133.
    const Case cases[] = {{127, false, false, false}, {130, true, true, false}, {133, true, true, true}};
    for (const Case& c : cases) {
        clsServer s = server(QStringLiteral("QV1"), false, c.build);
        const QStringList keys = keysOf(serverTreeNodes(s, all));
        EXPECT_EQ(keys.contains(QStringLiteral("change_admin_password")), c.admin) << c.build;
        EXPECT_EQ(keys.contains(QStringLiteral("change_connlist_password")), c.connList) << c.build;
        EXPECT_EQ(keys.contains(QStringLiteral("change_subnetlist_password")), c.subnet) << c.build;
        // server() does not set serverAdminAvailable, so the nodes that belong to user
        // administration must stay away whatever the build.
        EXPECT_FALSE(keys.contains(QStringLiteral("change_user_password")));
        EXPECT_FALSE(keys.contains(QStringLiteral("user_administration")));
    }
}

TEST(ServerTree, NodesByBuildAndRights)
{
    clsServer s = server(QStringLiteral("QV1"), false, 210);
    // Switches the server from its own passwords to user administration: change_user_password
    // takes the place of the three password nodes checked in the previous test.
    s.serverAdminAvailable = true;
    const ServerBranch full = serverTreeNodes(s, [](int) { return true; });
    // The comparison includes the order, so a node that is added, removed or moved in
    // serverTreeNodes has to be changed here too.
    EXPECT_EQ(keysOf(full),
              (QStringList{"connections", "by_subnet", "by_devicetype", "by_devicegroup", "all_connections",
                           "emulation_settings", "telnet_hosts", "device_groups", "keyboard_maps", "tap_spots",
                           "brio_panel", "session_partners", "client_configuration", "device_settings",
                           "software_deployment", "marrowcall", "marrowset", "tracked_groupings", "tracked_country",
                           "tracked_division", "tracked_location", "tracked_userid", "tracked_devices",
                           "usage_settings", "tamsel_server", "tamsel_launch", "tamsel_settings",
                           "user_administration", "list_users", "list_groups", "administration_settings",
                           "server_configuration", "alerts", "tamsel_agent", "settings_options", "terminate",
                           "change_user_password"}));
    // Keys name the server node; view nodes hang under their category and carry the view colour.
    const TreeNodeSpec& hosts = full.nodes.at(6);
    EXPECT_EQ(hosts.key, QStringLiteral("telnet_hosts:IP-10.0.0.5:3006"));
    EXPECT_EQ(hosts.parentKey, QStringLiteral("emulation_settings:IP-10.0.0.5:3006"));
    EXPECT_EQ(hosts.text, QStringLiteral("Telnet Host Groups"));
    EXPECT_TRUE(hosts.viewColour);
    // The last node, change_user_password, hangs directly under the server, whose key is the part
    // after the name in its children's keys.
    EXPECT_EQ(full.nodes.last().parentKey, QStringLiteral("IP-10.0.0.5:3006"));
    EXPECT_FALSE(full.nodes.last().viewColour);

    // Right 3 and right 87 refused: both categories stay, empty and left out of the expansion.
    const ServerBranch limited = serverTreeNodes(s, [](int r) { return r != 3 && r != 87; });
    const QStringList keys = keysOf(limited);
    EXPECT_TRUE(keys.contains(QStringLiteral("connections")));
    EXPECT_FALSE(keys.contains(QStringLiteral("by_subnet")));
    EXPECT_TRUE(keys.contains(QStringLiteral("tracked_groupings")));
    EXPECT_FALSE(keys.contains(QStringLiteral("tracked_country")));
    EXPECT_FALSE(limited.expandableCategories.contains(QStringLiteral("connections:IP-10.0.0.5:3006")));
    // A category whose views are still allowed stays in the expansion, so the refusals do not
    // spread to it.
    EXPECT_TRUE(limited.expandableCategories.contains(QStringLiteral("emulation_settings:IP-10.0.0.5:3006")));

    // An older server: no usage tracking before 143, no user id view before 146, no tamsel before 149.
    struct Case {
        int build;
        const char* present;
        const char* absent;
    };
    // Each row pairs a node that must exist with one that must not, so neither an empty tree nor a
    // full one can pass. The last three rows show that build 128 has no by_subnet, 156 no
    // brio_panel and 206 no tamsel_agent yet.
    const Case cases[] = {{142, "session_partners", "tracked_groupings"}, {145, "tracked_country", "tracked_userid"},
                          {148, "tracked_userid", "tamsel_server"}, {128, "marrowset", "by_subnet"},
                          {156, "tamsel_server", "brio_panel"}, {206, "brio_panel", "tamsel_agent"}};
    for (const Case& c : cases) {
        s.serverBuild = qint16(c.build);
        const QStringList k = keysOf(serverTreeNodes(s, [](int) { return true; }));
        EXPECT_TRUE(k.contains(QString::fromLatin1(c.present))) << c.build << " " << c.present;
        EXPECT_FALSE(k.contains(QString::fromLatin1(c.absent))) << c.build << " " << c.absent;
    }
}

// --- dialog checks ---------------------------------------------------------------------------------

TEST(ServerDialogChecks, EachFieldInItsOrder)
{
    // One listed server for the duplicate check. Its key, the last argument, is made of address
    // and port, and the duplicate rows below aim at exactly this pair.
    colServers list;
    list.Add(QStringLiteral("Old"), QStringLiteral("10.0.0.9"), QStringLiteral("3006"), 0, {}, {}, {}, {}, {}, 0,
             false, {}, {}, {}, -1, false, false, QStringLiteral("10.0.0.9:3006"));
    struct Case {
        const char* name;
        const char* address;
        const char* port;
        bool editing;
        bool ok;
        ServerField focus;
        const char* title;     // message shown, "" = none
        const char* cleaned;   // address as kept
        const char* mobi = "";
    };
    const Case cases[] = {
        {"  ", "10.0.0.5", "3006", false, false, ServerField::Name, "Invalid Server Name", ""},
        {"Lab", "", "", true, true, ServerField::None, "", ""},   // editing: address and port are not checked
        {"Lab", "10.0.0.9", "3006", true, true, ServerField::None, "", ""},
        {"Lab", "  ", "3006", false, false, ServerField::Address, "Invalid Server IP", ""},
        {"Lab", "10.0.5", "3006", false, false, ServerField::Address, "Invalid IP entered", ""},
        {"Lab", "10.0.0.5", "0", false, false, ServerField::Port, "Invalid Server Port", "10.0.0.5"},
        {"Lab", "10.0.0.5", "65536", false, false, ServerField::Port, "Invalid Server Port", "10.0.0.5"},
        {"Lab", "10.0.0.5", "abc", false, false, ServerField::Port, "Invalid Server Port", "10.0.0.5"},
        {"Lab", "10.0.0.5", "65535", false, true, ServerField::None, "", "10.0.0.5"},
        {"Lab", " 010.001.001.005 ", "3006", false, true, ServerField::None, "", "10.1.1.5"},
        {"Lab", "lab-host.example", "3006", false, true, ServerField::None, "", "lab-host.example"},
        {"Lab", "010.0.0.9", "3006", false, false, ServerField::Address, "Duplicate Server", "10.0.0.9"},
        {"Lab", "10.0.0.9", "03006", false, false, ServerField::Address, "Duplicate Server", "10.0.0.9"},
        // Another port on a listed address is another server (two stand-in servers on loopback).
        {"Lab", "10.0.0.9", "3100", false, true, ServerField::None, "", "10.0.0.9"},
        // Characters servers.xml cannot store are refused before anything is kept, also while editing.
        {"Dock\x0b" "Doors", "10.0.0.5", "3006", false, false, ServerField::Name, "Invalid Server Name", ""},
        {"Dock\x0b" "Doors", "", "", true, false, ServerField::Name, "Invalid Server Name", ""},
        {"Lab", "lab\x01host", "3006", false, false, ServerField::Address, "Invalid Server IP", ""},
        {"Lab", "", "", true, false, ServerField::DeploymentServer, "Invalid Deployment Server", "", "mdm\x1b"},
        {"Lab\tEast", "10.0.0.5", "3006", false, true, ServerField::None, "", "10.0.0.5", "mdm"},
    };
    for (const Case& c : cases) {
        // Created anew for each case, so the recorded calls belong to this case alone.
        ui::ScopedScriptedPrompter prompts;
        // The fourth member means a new server, the opposite of editing.
        ServerFields f{QString::fromLatin1(c.name), QString::fromLatin1(c.address), QString::fromLatin1(c.port),
                       !c.editing, QString::fromLatin1(c.mobi)};
        const ValidationResult r = validateServerFields(f, &list);
        const QString what = QStringLiteral("%1/%2/%3").arg(c.name, c.address, c.port);
        EXPECT_EQ(r.ok, c.ok) << what.toStdString();
        EXPECT_EQ(r.focus, c.focus) << what.toStdString();
        EXPECT_EQ(r.cleanedAddress, QString::fromLatin1(c.cleaned)) << what.toStdString();
        if (*c.title) {
            // An assertion and not an expectation, because the next lines read the first recorded
            // call.
            ASSERT_EQ(prompts.p.calls.size(), 1) << what.toStdString();
            EXPECT_EQ(prompts.p.calls[0].title, QString::fromLatin1(c.title));
            EXPECT_EQ(prompts.p.calls[0].icon, ui::Icon::Exclamation);
            // The position counts from 1: after the four letters of "Dock" the character 0x0B,
            // decimal 11, is the fifth. In the table the literal is split after \x0b because the D
            // of "Doors" would otherwise be read as another hex digit.
            if (QString::fromLatin1(c.name).contains(QChar(0x0B))) {
                EXPECT_EQ(prompts.p.calls[0].text, QStringLiteral("The Server Name contains a character that cannot be "
                                                                  "stored (code 11 at position 5). Please remove it."));
            }
        } else {
            EXPECT_TRUE(prompts.p.calls.isEmpty()) << what.toStdString();
        }
    }
}

} // namespace
} // namespace qv::admin::test
