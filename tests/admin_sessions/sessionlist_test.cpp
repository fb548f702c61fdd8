// Live sessions without a window: wire texts, the session query's tag, the connection list's
// cells, the export text and the confirmation texts of paced commands.

#include "admin/sessions/sessionlist.h"
#include "admin/sessions/sessionmenu.h"
#include "admin/sessions/details.h"
#include "admin/sessions/monitor.h"
#include "admin/sessions/devicefiles.h"
#include "admin/core/rights.h"
#include "admin/serverlink/replies.h"
#include "tests/support/printing.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv::admin;

// Compares whole request texts, because padding and field widths are part of them. They start with
// A8 and a command code, and tildes part the fields. Names and addresses are filled with blanks on
// the right.
TEST(SessionWire, RequestTexts)
{
    // How a session number is filled depends on the command: Req_SessionAlive pads 12 with blanks
    // to five places, Req_Terminate with zeros. Req_AdminMessage and Req_Mnemonic trim their text
    // and put no tilde after it. Req_StopServer writes 10 digits for build 145 and 11 for build
    // 146, so 86400000 gets two or three leading zeros.
    const struct {
        QString got, want;
    } cases[] = {
        {Req_SessionAfter(QStringLiteral("00000")), QStringLiteral("A8~08~00000~")},
        {Req_SessionAlive(QStringLiteral("12")), QStringLiteral("A8~05~12   ~")},
        {Req_Groups(QStringLiteral("S"), 4321), QStringLiteral("A8~12~S~04321~")},
        {Req_GroupSubnets(QStringLiteral("G"), QStringLiteral("Dock"), 7), QStringLiteral("A8~13~G~") + QStringLiteral("Dock").leftJustified(50) + QStringLiteral("~00007~")},
        // The subnet gets its dot and is padded to 15; a name longer than 50 is cut.
        {Req_Sessions(QStringLiteral("T"), QString(60, u'x'), QStringLiteral("10.1.1"), 5000),
         QStringLiteral("A8~14~T~") + QString(50, u'x') + QStringLiteral("~10.1.1.        ~05000~")},
        {Req_Sessions(QStringLiteral("A"), {}, {}, 5000), QStringLiteral("A8~14~A~") + QString(50, u' ') + QLatin1Char('~') + QString(15, u' ') + QStringLiteral("~05000~")},
        {Req_Terminate(QStringLiteral("12")), QStringLiteral("A8~02~00012~")},
        {Req_DeviceCommand(QStringLiteral("3"), QStringLiteral("00012")), QStringLiteral("A8~03~3 ~00012~")},
        {Req_AdminMessage(QStringLiteral("7"), QStringLiteral("  go to dock 4 ")), QStringLiteral("A8~04~00007~go to dock 4")},
        {Req_Mnemonic(QStringLiteral("00007"), QStringLiteral("[enter] ")), QStringLiteral("A8~1B~00007~[enter]")},
        {Req_TransferSession(QStringLiteral("00013"), QStringLiteral("11")), QStringLiteral("A8~16~I~00013~00011~00000~00000~")},
        {Req_StopServer(86400000, 145), QStringLiteral("A8~07~0086400000~")},
        {Req_StopServer(86400000, 146), QStringLiteral("A8~07~00086400000~")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(SessionWire, QueryTagRoundTripsAndOtherTagsListAll)
{
    const SessionQuery q{QStringLiteral("G"), QStringLiteral("Dock"), QStringLiteral("10.1.1.")};
    const QString tag = sessionQueryTag(q);
    // The 66 characters equal the widths of type, name and subnet in a session request: 1 + 50 +
    // 15. Reading the tag back must remove the padding, or the result would not compare equal to
    // q.
    EXPECT_EQ(tag.size(), 66);
    EXPECT_EQ(sessionQueryFromTag(tag), q);
    const SessionQuery all{QStringLiteral("A"), {}, {}};
    // One character short is enough for the tag not to count as a query. Instead of failing, the
    // reading falls back to type A without name or subnet, as it does for the bare S.
    EXPECT_EQ(sessionQueryFromTag(tag.left(65)), all);
    EXPECT_EQ(sessionQueryFromTag(QStringLiteral("S")), all);
}

TEST(SessionWire, ListCaptions)
{
    // The subnet is shown with one closing dot whether or not the query has it: 10.1.1 and 10.1.1.
    // read the same. A group name stands in quotes, a device type or unique ID does not.
    const struct {
        SessionQuery q;
        const char* want;
    } cases[] = {
        {{"A", "", ""}, "Total Connections"},
        {{"S", "", "10.1.1"}, "Connections for Subnet 10.1.1."},
        {{"T", "CK3X", "10.1.1."}, "Connections for Device Type CK3X for Subnet 10.1.1."},
        {{"G", "Dock", "10.1.2"}, "Connections for Device Group 'Dock' for Subnet 10.1.2."},
        {{"U", "UID000000011", ""}, "Connections for Unique ID UID000000011"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sessionListCaption(c.q), QString::fromLatin1(c.want));
}

namespace {

clsConnection session(const QString& status, const QString& clientStatus, const QString& ip, const QString& publicIp)
{
    clsConnection c;
    c.sessionID = QStringLiteral("00011");
    c.sessionStatus = status;
    c.clientStatus = clientStatus;
    c.IPAddress = ip;
    c.publicIPAddress = publicIp;
    return c;
}

} // namespace

TEST(ConnectionRow, AddressAndStatusColour)
{
    // The public address is put before the device's own only when it is known and different; n/a
    // or an equal address leaves just one. At build 139 the cell takes the session status, and
    // kVR0003 decides the colour before the client status does, which otherwise gives black for
    // awake and blue for asleep. At build 138 the cell holds the client status with its padding.
    const struct {
        clsConnection c;
        int build;
        QString address, status;
        StatusColour colour;
    } cases[] = {
        // A missing map is red even when the device is awake.
        {session("kVR0003 5250", "Awake     ", "10.1.1.5", "n/a"), 139, "10.1.1.5", "kVR0003 5250", StatusColour::Red},
        {session("TE-5250", "Awake     ", "10.1.1.5", "10.1.1.5"), 139, "10.1.1.5", "TE-5250", StatusColour::Black},
        {session("TE-5250", "Asleep    ", "10.1.1.5", "192.168.5.5"), 139, "192.168.5.5 - 10.1.1.5", "TE-5250", StatusColour::Blue},
        // Older servers: the device status and the list's own colour.
        {session("kVR0003", "Asleep    ", "10.1.1.5", "n/a"), 138, "10.1.1.5", "Asleep    ", StatusColour::List},
    };
    for (const auto& c : cases) {
        const ConnectionRowCells r = connectionRow(c.c, c.build);
        EXPECT_EQ(r.key, QStringLiteral("00011SESSION"));
        EXPECT_EQ(r.text, QStringLiteral("00011"));
        ASSERT_EQ(r.subItems.size(), 9);
        // The row's text fills the first column, so cell n of subItems belongs to column n + 1.
        // The status in cell 6 therefore stands under column 7, whose caption is checked below and
        // changes at the same build.
        EXPECT_EQ(r.subItems.at(3), c.address);
        EXPECT_EQ(r.subItems.at(6), c.status);
        EXPECT_EQ(r.status, c.colour) << c.c.sessionStatus.toStdString();
    }
    EXPECT_EQ(connectionColumns(138).at(7).caption, QStringLiteral("Device Status"));
    EXPECT_EQ(connectionColumns(139).at(7).caption, QStringLiteral("Session Status"));
    EXPECT_TRUE(connectionColumns(139).at(5).date && connectionColumns(139).at(6).date);
}

TEST(ExportCsv, Bytes)
{
    // A snapshot holds the headings, a right-aligned flag for each column, the sorted column and
    // the rows. With sorted column 2, "Device Name*" loses its star, while "Star*" in column 3
    // keeps it. The value -1 matches no column.
    const struct {
        const char* name;
        ListSnapshot list;
        QByteArray want;
    } cases[] = {
        {"sort mark dropped from its column only, CRLF, all quoted",
         {{"Session ID", "Device Type", "Device Name*", "Star*"}, {false, false, false, false}, 2, {{"00011", "CK3X", "DOCK-1", "x"}}},
         "\"Session ID\",\"Device Type\",\"Device Name\",\"Star*\"\r\n\"00011\",\"CK3X\",\"DOCK-1\",\"x\"\r\n"},
        {"quotes doubled",
         {{"Name"}, {false}, -1, {{"12\" pallet"}}},
         "\"Name\"\r\n\"12\"\" pallet\"\r\n"},
        {"right-aligned plain unless it holds a comma, quote or line break",
         {{"Name", "Count", "Note"}, {false, true, true}, 0, {{"a", "42", "1,5"}, {"b", "7", "two\nlines"}, {"c", "3\"", ""}}},
         "\"Name\",\"Count\",\"Note\"\r\n\"a\",42,\"1,5\"\r\n\"b\",7,\"two\nlines\"\r\n\"c\",\"3\"\"\",\r\n"},
    };
    // In the right-aligned columns 42 stays bare, 1,5 is quoted, and an empty cell leaves nothing
    // after the comma. An LF inside a cell is kept as it is, while the lines themselves end in CR
    // LF.
    for (const auto& c : cases)
        EXPECT_EQ(exportCsv(c.list), c.want) << c.name;
}

TEST(PacedCommands, EstimatedTimes)
{
    // Commands and messages are reckoned at ten a second, and a whole result has no decimals: 15
    // gives 1.5 and 20 gives 2. Terminating is reckoned at one second per session, so the same 15
    // take 15 seconds.
    const struct {
        int n;
        const char* tenths;
    } cases[] = {{15, "1.5"}, {20, "2"}, {3, "0.3"}, {123, "12.3"}};
    for (const auto& c : cases) {
        EXPECT_EQ(tenPerSecond(c.n), QString::fromLatin1(c.tenths));
        EXPECT_TRUE(commandManyText(QStringLiteral("reboot the device"), c.n)
                        .contains(QStringLiteral("Estimated time: ") + QString::fromLatin1(c.tenths) + QStringLiteral(" second(s).")));
        EXPECT_TRUE(messageManyText(c.n).contains(QStringLiteral("Estimated time: ") + QString::fromLatin1(c.tenths)
                                                  + QStringLiteral(" second(s).")));
    }
    EXPECT_TRUE(terminateManyText(15).contains(QStringLiteral("Estimated time: 15 seconds.")));
    EXPECT_TRUE(terminateManyText(15).startsWith(QStringLiteral("You have requested to teminate 15 sessions.")));
}

namespace {

std::shared_ptr<clsConnection> listed(const char* id, const char* status = "TE-5250")
{
    auto c = std::make_shared<clsConnection>();
    c->sessionID = QString::fromLatin1(id);
    c->sessionStatus = QString::fromLatin1(status);
    return c;
}

} // namespace

TEST(SessionMenu, EntriesFollowTheRightsOfEverySelectedSession)
{
    using Refusals = QList<QPair<QString, int>>;   // session id, right it refuses
    // allowedOn turns down only the pairs listed in refused. In the first case, with two sessions
    // selected, the details, view and monitor entries are hidden too, while the second case shows
    // them for a single one. selectedRows is given apart from sessions, since a row can stay
    // selected after its session has gone.
    const struct {
        const char* name;
        QList<std::shared_ptr<clsConnection>> sessions;
        int selectedRows;
        Refusals refused;
        QStringList shown, hidden;
        bool show;
        const char* capture;
    } cases[] = {
        {"one session refusing terminate hides it for both",
         {listed("00011"), listed("00012")}, 2, {{"00012", RIGHT_CONN_TERMINATE}},
         {"popConnectionCommand", "popConnectionCommandReboot", "popConnectionDisconnect", "popConnectionSep0"},
         {"popConnectionTerminate", "popConnectionDetails", "popConnectionView", "popConnectionMonitor",
          "popConnectionScanner", "popConnectionCommandEditINI", "popConnectionCommandMnemonic", "popConnectionSep6"},
         true, ""},
        {"a ZARN session without the logs right keeps the capture hidden",
         {listed("00011", "TE-ZARN")}, 1, {{"00011", RIGHT_CONN_VIEW_LOGS}},
         {"popConnectionDetails", "popConnectionView", "popConnectionViewRadio", "popConnectionMonitor", "popConnectionSep6"},
         {"popConnectionViewCapture", "popConnectionViewLog"}, true, ""},
        {"a VT session with the logs right gets its capture caption",
         {listed("00011", "TE-VT-VELMORA 2")}, 1, {}, {"popConnectionViewCapture"}, {}, true, "VT-VELMORA Session Log"},
        {"a selected row whose session is gone opens nothing", {}, 1, {}, {}, {"popConnectionDetails", "popConnectionTerminate"}, false, ""},
    };
    for (const auto& c : cases) {
        SessionMenuFacts f;
        f.selectedRows = c.selectedRows;
        f.sessions = c.sessions;
        f.allowedOn = [&](const clsConnection& s, int right) { return !c.refused.contains({s.sessionID, right}); };
        const SessionMenuChoice choice = sessionMenuChoice(f);
        EXPECT_EQ(choice.show, c.show) << c.name;
        for (const QString& n : c.shown)
            EXPECT_TRUE(choice.visible.value(n)) << c.name << ": " << n.toStdString();
        // The default of true makes an entry that is missing from visible count as shown, so a
        // hidden entry has to be listed as false. For the shown ones above, a missing entry fails
        // through the default of false.
        for (const QString& n : c.hidden)
            EXPECT_FALSE(choice.visible.value(n, true)) << c.name << ": " << n.toStdString();
        // The caption is built from the session status without the TE- in front and the 2 behind:
        // "TE-VT-VELMORA 2" gives "VT-VELMORA Session Log".
        EXPECT_EQ(choice.captureCaption, QString::fromLatin1(c.capture)) << c.name;
    }
}

TEST(SessionDetails, AddressesStatusAndButtons)
{
    clsConnection c;
    c.sessionID = QStringLiteral("00014");
    c.IPAddress = QStringLiteral("10.1.1.8");
    c.publicIPAddress = QStringLiteral("192.168.5.5");
    c.clientPort = QStringLiteral("04004");
    c.hostIPAddress = QStringLiteral("127.0.0.1");
    c.hostPort = QStringLiteral("3006 ");
    c.sessionStatus = QStringLiteral("kVR0003 5250");
    c.clientStatus = QStringLiteral("Awake     ");
    c.deviceGroup = QStringLiteral("Base Device Defaults");
    const SessionDetails d = sessionDetails(c, 139);
    EXPECT_EQ(d.caption, QStringLiteral("Connection Details for Session 00014"));
    // The port goes with the public address and loses its leading zero, 04004 becoming 4004. The
    // device's own address follows without a port.
    EXPECT_EQ(d.clientAddress, QStringLiteral("192.168.5.5:4004 - 10.1.1.8"));
    EXPECT_EQ(d.dnsAddress, QStringLiteral("192.168.5.5"));
    EXPECT_EQ(d.serverAddress, QStringLiteral("127.0.0.1:3006"));
    // The client status arrives padded with blanks and must be trimmed before it goes into the
    // brackets.
    EXPECT_EQ(d.status, QStringLiteral("kVR0003 5250 (Awake)"));
    EXPECT_EQ(d.uniqueId, QStringLiteral("n/a"));
    // Copying the address copies the device's own address, however the label reads.
    const struct {
        const char* label;
        const char* copied;
    } copies[] = {{"192.168.5.5:4004 - 10.1.1.8 (dock8.example)", "10.1.1.8"}, {"10.1.1.8:4004", "10.1.1.8"}, {"10.1.1.8", "10.1.1.8"}};
    for (const auto& k : copies)
        EXPECT_EQ(clientAddressCopyText(QString::fromLatin1(k.label)), QString::fromLatin1(k.copied));

    const auto rights = [](std::initializer_list<int> granted) {
        // The returned function holds only a view of the braced list, whose array lives until the
        // end of the full expression. It may therefore be used inside the calls below but must not
        // be kept in a variable.
        return [granted](int r) { return std::find(granted.begin(), granted.end(), r) != granted.end(); };
    };
    // The status names a missing map, so the add right is enough for the button, the caption says
    // Add, and the emulation is read from the text after the code.
    DetailsButtons b = detailsButtons(c, 139, rights({RIGHT_KEYMAPS_ADD, RIGHT_DEVGROUPS_EDIT}));
    EXPECT_TRUE(b.keyboardMap);
    EXPECT_EQ(b.keyboardCaption, QStringLiteral("&Add Keyboard Map"));
    EXPECT_EQ(b.emulationType, QStringLiteral("5250"));
    EXPECT_TRUE(b.addMap);
    EXPECT_FALSE(b.deviceGroup);   // never for the pseudo group
    c.sessionStatus = QStringLiteral("TE-5250");
    c.deviceGroup = QStringLiteral("Dock");
    // With an ordinary status the view right gives a View caption and no adding. The group button
    // appears now that the group is Dock, although only viewing is granted.
    b = detailsButtons(c, 139, rights({RIGHT_KEYMAPS_VIEW, RIGHT_DEVGROUPS_VIEW}));
    EXPECT_EQ(b.keyboardCaption, QStringLiteral("&View Keyboard Map"));
    EXPECT_FALSE(b.addMap);
    EXPECT_TRUE(b.deviceGroup);
    EXPECT_EQ(b.groupCaption, QStringLiteral("View &Device Group"));
    b = detailsButtons(c, 138, rights({RIGHT_KEYMAPS_EDIT}));
    EXPECT_FALSE(b.keyboardMap);
    EXPECT_FALSE(b.deviceGroup);

    // At build 139 an explanation takes the place of the variables, so "a" must not come first;
    // from 140 on the values themselves are shown.
    EXPECT_EQ(userVariableLabels(139, {"a"}).mid(0, 3),
              (QStringList{"Not Supported for Server Build 139.", "User Variables require Server Build 140 minimum.", ""}));
    EXPECT_EQ(userVariableLabels(140, {"LANE 4"}).first(), QStringLiteral("LANE 4"));
}

TEST(ConsoleClient, ArgumentListsAndLaunch)
{
    ConsoleTarget t;
    t.height = QStringLiteral("16");
    t.width = QStringLiteral("20");
    t.sessionId = QStringLiteral("00011");
    t.host = QStringLiteral("127.0.0.1");
    t.port = QStringLiteral("3006");
    const QStringList tail = {"/ha:127.0.0.1", "/hp:3006", "/sid:00011"};
    t.monitorPort = 5002;
    EXPECT_EQ(consoleArguments(ConsoleMode::Monitor, t), QStringList({"/h:16", "/w:20", "/m:5002", "/t:Monitor:00011"}) + tail);
    // A port of 0 means that none was chosen: /m then stands without a number.
    t.monitorPort = 0;
    EXPECT_EQ(consoleArguments(ConsoleMode::Monitor, t).at(2), QStringLiteral("/m"));
    // The title is one argument, blanks and all, without quotes.
    EXPECT_EQ(consoleArguments(ConsoleMode::TakeControl, t), QStringList({"/h:16", "/w:20", "/a", "/t:Session 00011"}) + tail);
    // Full-screen sharing ignores the target's 16 x 20 and asks for 25 rows by 80 columns.
    EXPECT_EQ(consoleArguments(ConsoleMode::ShareFullScreen, t), QStringList({"/h:25", "/w:80", "/s", "/t:Sharing:00011"}) + tail);

    // The native monitor runs inside a terminal emulator, which gets the program and its arguments
    // after -e. The Java one is started directly, without a terminal.
    const ProgramLaunch native = consoleLaunch({"/a"}, false, QStringLiteral("/opt/qv"));
    EXPECT_EQ(native.program, QStringLiteral("x-terminal-emulator"));
    EXPECT_EQ(native.arguments, QStringList({"-e", "/opt/qv/monitor", "/a"}));
    const ProgramLaunch java = consoleLaunch({"/a"}, true, QStringLiteral("/opt/qv"));
    EXPECT_EQ(java.program, QStringLiteral("java"));
    EXPECT_EQ(java.arguments, QStringList({"-jar", "/opt/qv/monitor.jar", "/a"}));
}

TEST(ConsoleClient, TerminalOpensAtTheSessionsSize)
{
    // Terminals as installed: xterm itself, the desktop's choice linked to one of its kind, and
    // one whose switches are unknown.
    QTemporaryDir bin;
    // Empty files are enough, because nothing is started here. The temporary folder keeps the
    // result independent of the terminals installed on the machine.
    for (const char* name : {"xterm", "lxterm", "konsole"}) {
        QFile f(bin.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The name x-terminal-emulator does not tell which program it is, so the link has to be
    // followed to lxterm to learn that -geometry is understood.
    ASSERT_TRUE(QFile::link(bin.filePath(QStringLiteral("lxterm")), bin.filePath(QStringLiteral("x-terminal-emulator"))));
    const QStringList monitor = {"/h:16", "/w:100", "/m", "/t:Monitor:00011", "/ha:127.0.0.1", "/hp:3006", "/sid:00011"};
    // The geometry is width by height, the reverse of the argument order: /h:16 and /w:100 become
    // 100x16. Both need a value; with /h: left empty, the width 80 alone gives no size.
    const struct {
        const char* terminal;
        QStringList arguments;
        QStringList size;
    } cases[] = {
        {"xterm", monitor, {"-geometry", "100x16"}},
        {"x-terminal-emulator", monitor, {"-geometry", "100x16"}},
        {"konsole", monitor, {}},
        // No size given (the console session of the menu): the terminal keeps its own.
        {"xterm", {"/ha:127.0.0.1", "/hp:3006"}, {}},
        {"xterm", {"/h:", "/w:80"}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(terminalSizeArguments(bin.filePath(QString::fromLatin1(c.terminal)), c.arguments), c.size)
            << c.terminal << " " << c.arguments.join(' ').toStdString();
}

TEST(ConsoleClient, MonitorPortsAndDeviceManagementAddress)
{
    const auto taken = [](QList<int> ports) { return [ports](int p) { return !ports.contains(p); }; };
    // The range includes its last port, so 5002 is found when only 5000 and 5001 are taken, and -1
    // means that the range is used up. 0 means that there is no usable range, because it starts at
    // 0 or its start lies above its end; it is also the port for which consoleArguments writes a
    // bare /m.
    EXPECT_EQ(firstFreePort("5000", "5002", taken({5000, 5001})), 5002);
    EXPECT_EQ(firstFreePort("5000", "5002", taken({5000, 5001, 5002})), -1);
    EXPECT_EQ(firstFreePort("0", "5002", taken({})), 0);
    EXPECT_EQ(firstFreePort("5003", "5002", taken({})), 0);

    // Blanks around the host and the device ID are removed first. An ID of 11 or 13 digits or one
    // with colons gives an empty address. The last entry is 12 characters long and still fails, so
    // the characters are checked as well as the length.
    EXPECT_EQ(deviceManagementAddress(QStringLiteral(" mdm.example "), QStringLiteral("0017A4000011 ")),
              QStringLiteral("https://mdm.example/MobiControl/Devices.mvc/RemoteControl/mac:0017A4000011"));
    for (const char* bad : {"0017A400001", "0017A40000111", "00:17:A4:00:00:11", "0017A4/../x1"})
        EXPECT_TRUE(deviceManagementAddress(QStringLiteral("mdm.example"), QString::fromLatin1(bad)).isEmpty()) << bad;
}

TEST(DeviceFiles, RequestFieldsAndNames)
{
    // Fields are cut as well as padded: tamselagent is shortened to 8 characters and conf to 3, so
    // the fields behind them keep their positions. In the next request pkt and i are filled with
    // blanks to the same widths.
    EXPECT_EQ(Req_DeviceFile(QStringLiteral("11"), QStringLiteral("tamselagent"), QStringLiteral("conf"), QStringLiteral("10.0.0.2"), 4321),
              QStringLiteral("A8~0C~00011~DG~tamselag~con~10.0.0.2       ~04321~"));
    EXPECT_EQ(Req_DeviceFile(QStringLiteral("00011"), QStringLiteral("pkt"), QStringLiteral("i"), QStringLiteral("10.0.0.2"), 7),
              QStringLiteral("A8~0C~00011~DG~pkt     ~i  ~10.0.0.2       ~00007~"));
    // The length field has only two digits. 99 still fits, while 100 and 400 are written as 00 and
    // the text is sent in full all the same.
    const struct {
        int length;
        const char* field;
    } lengths[] = {{5, "05"}, {99, "99"}, {100, "00"}, {400, "00"}};
    for (const auto& l : lengths)
        EXPECT_EQ(Req_RemoteProgram(QStringLiteral("7"), true, false, QString(l.length, u'x')),
                  QStringLiteral("A8~0F~00007~1~0~") + QString::fromLatin1(l.field) + QLatin1Char('~') + QString(l.length, u'x')
                      + QLatin1Char('~'))
            << l.length;
    EXPECT_EQ(Connections_GetFilename(QStringLiteral("c:\\dir/sub\\file.txt")), QStringLiteral("file.txt"));
    EXPECT_EQ(Connections_GetFilename(QStringLiteral("file.txt")), QStringLiteral("file.txt"));
    // Refused are three parts instead of four, a part above 255, and anything before or after the
    // address, even a single blank.
    for (const char* bad : {"../x", "10.1.1", "10.1.1.256", "10.1.1.5/", " 10.1.1.5"})
        EXPECT_FALSE(isDottedIPv4(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(isDottedIPv4(QStringLiteral("10.1.1.5")));

    clsConnection c;
    c.sessionID = QStringLiteral("00012");
    c.IPAddress = QStringLiteral("10.1.1.5");
    c.logFileSuffix = QStringLiteral("10.1.1.5_3 ");
    // Build 138 names the log by the device address, build 139 by the log suffix without its
    // trailing blank. The screen dump goes by the session ID and gets no .log ending.
    EXPECT_EQ(sessionLogName(QStringLiteral("QuorvantisSession"), c, 138), QStringLiteral("QuorvantisSession.10.1.1.5.log"));
    EXPECT_EQ(sessionLogName(QStringLiteral("QuorvantisSession"), c, 139), QStringLiteral("QuorvantisSession.10.1.1.5_3.log"));
    EXPECT_EQ(sessionLogName(QStringLiteral("QuorvantisScreenDump"), c, 139), QStringLiteral("QuorvantisScreenDump.00012"));
    c.logFileSuffix = QStringLiteral("../../etc/x");
    EXPECT_TRUE(sessionLogName(QStringLiteral("QuorvantisSession"), c, 139).isEmpty());
    // Build 138 takes the name from the address and not from the suffix, so the address has to be
    // changed as well to get an empty name there.
    c.IPAddress = QStringLiteral("../x");
    EXPECT_TRUE(sessionLogName(QStringLiteral("QuorvantisSession"), c, 138).isEmpty());
}
