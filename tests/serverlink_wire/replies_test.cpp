// Reply layouts of the request socket and the live-session records.

#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/replies.h"
#include "admin/serverlink/transfer.h"
#include "common/wire/packet.h"
#include "tests/support/printing.h"

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// A reply text of the given length: blanks with the values placed at 1-based columns.
QString layout(int length, std::initializer_list<std::pair<int, QString>> fields)
{
    // Columns are 1-based as in the record layouts, while QString counts from 0, hence the minus
    // one: column 7 starts at index 6. A value must end within the given length, because a replace
    // that runs past the end makes the text longer, and one that starts beyond it changes nothing.
    QString t(length, QLatin1Char(' '));
    for (const auto& [column, value] : fields)
        t.replace(column - 1, value.size(), value);
    return t;
}

// A full session record of the given length (at most 325) with every field set.
QString sessionRecord(int length, const QString& code = QStringLiteral("01"),
                      const QString& id = QStringLiteral("00042"), const QString& name = QStringLiteral("RF-GUN-07 "),
                      const QString& width = QStringLiteral("50"), const QString& status = QStringLiteral("TE-5250"))
{
    // The text is built at the full 325 characters whatever length is asked for, so each field
    // finds its column. The code fills columns 1 to 6 as "A9~01~", the id follows in 7 to 11, and
    // the columns between fields stay blank. Values such as the two-blank "  jsmith" show which
    // fields lose their padding in the parser.
    QString t = layout(325, {{1, QStringLiteral("A9~") + code + QLatin1Char('~')},
                             {7, id},
                             {13, name},
                             {24, QStringLiteral("  10.0.0.77")},
                             {40, QStringLiteral("2024-01-02 03:04:05")},
                             {60, QStringLiteral("2024-01-02 04:05:06")},
                             {80, QStringLiteral("CK3X")},
                             {91, QStringLiteral("5.1.2")},
                             {102, QStringLiteral("Awake")},
                             {113, QStringLiteral("00A0B1C2D3E4")},
                             {126, QStringLiteral("16")},
                             {129, width},
                             {132, QStringLiteral("N")},
                             {134, QStringLiteral("  jsmith")},
                             {155, QStringLiteral("N")},
                             {157, QStringLiteral("1")},
                             {159, QStringLiteral("1")},
                             {161, QStringLiteral("Dock Doors")},
                             {212, QStringLiteral("1A2B3C4D")},
                             {221, status},
                             {237, QStringLiteral("0042_20240102")},
                             {269, QStringLiteral("10.0.0.1")},
                             {285, QStringLiteral("203.0.113.9")},
                             {301, QStringLiteral("3006")},
                             {307, QStringLiteral("51000")},
                             {313, QStringLiteral("UID000000042")}});
    // Cutting comes last, so a short record is an exact prefix of the full one. Asking for more
    // than 325 would still give 325 characters.
    return t.left(length);
}

// Puts the six-byte signature header in front of the text, as the receiver expects it before it
// looks at any reply code.
QByteArray datagram(const QString& text)
{
    return qv::wire::WrapPacket(text);
}

// The receiver writes part of its results to shared link state such as replyArrived and
// transferPort, which outlives a test. It is therefore reset on both sides of each test, so values
// neither come in from an earlier test nor leak into a later one. The targets need no reset, since
// GoogleTest builds a new fixture object for each test.
class ReceiverTest : public ::testing::Test {
protected:
    void SetUp() override { resetLinkState(); }
    void TearDown() override { resetLinkState(); }
    ReplyTargets targets;
};

} // namespace

TEST(SessionRecord, FieldsByRecordLength)
{
    // Holds just the fields whose result depends on the record length. Those found in every record
    // are compared with fixed texts in the loop.
    struct Expect {
        int length;
        QString userID, isActive, sessionStatus, deviceGroup, deviceCRC, logFileSuffix, hostIP, publicIP,
            hostPort, clientPort, clientUID;
        qint16 dm, dmAllowed;
    };
    const QString na = QStringLiteral("n/a");
    // Each length switches on one more group of fields, and a field beyond the record gets its
    // default. At 155 the user is "[unsupported]" and the session counts as active, although
    // column 155 itself already holds "N". At 160 that "N" is read and the status becomes
    // "Inactive"; from 236 on the status text at column 221 replaces it. The client UID fills
    // columns 313 to 324, yet a record of 324 still gives none: the field counts only when the
    // record reaches 325.
    const Expect cases[] = {
        {155, QStringLiteral("[unsupported]"), QStringLiteral("Y"), QStringLiteral("Active"), na, na, {}, na, na, na, na, {}, 0, 0},
        {160, QStringLiteral("jsmith"), QStringLiteral("N"), QStringLiteral("Inactive"), na, na, {}, na, na, na, na, {}, 1, 1},
        {236, QStringLiteral("jsmith"), QStringLiteral("N"), QStringLiteral("TE-5250"), QStringLiteral("Dock Doors"),
         QStringLiteral("1A2B3C4D"), {}, na, na, na, na, {}, 1, 1},
        {312, QStringLiteral("jsmith"), QStringLiteral("N"), QStringLiteral("TE-5250"), QStringLiteral("Dock Doors"),
         QStringLiteral("1A2B3C4D"), QStringLiteral("0042_20240102"), QStringLiteral("10.0.0.1"),
         QStringLiteral("203.0.113.9"), QStringLiteral("3006"), QStringLiteral("51000"), {}, 1, 1},
        {324, QStringLiteral("jsmith"), QStringLiteral("N"), QStringLiteral("TE-5250"), QStringLiteral("Dock Doors"),
         QStringLiteral("1A2B3C4D"), QStringLiteral("0042_20240102"), QStringLiteral("10.0.0.1"),
         QStringLiteral("203.0.113.9"), QStringLiteral("3006"), QStringLiteral("51000"), {}, 1, 1},
        {325, QStringLiteral("jsmith"), QStringLiteral("N"), QStringLiteral("TE-5250"), QStringLiteral("Dock Doors"),
         QStringLiteral("1A2B3C4D"), QStringLiteral("0042_20240102"), QStringLiteral("10.0.0.1"),
         QStringLiteral("203.0.113.9"), QStringLiteral("3006"), QStringLiteral("51000"), QStringLiteral("UID000000042"), 1, 1},
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(e.length);
        // The same fields are cut at a different length on each pass, so a changed result can come
        // from the length alone.
        const auto c = ParseSessionRecord(sessionRecord(e.length));
        // Fields every record carries, blanks kept where the layout keeps them.
        EXPECT_EQ(c->sessionID, QStringLiteral("00042"));
        // The name field is ten characters wide and keeps its trailing blank, while the address
        // after it loses its two leading ones. A parser that trimmed every field would fail here.
        EXPECT_EQ(c->deviceName, QStringLiteral("RF-GUN-07 "));
        EXPECT_EQ(c->IPAddress, QStringLiteral("10.0.0.77"));
        EXPECT_EQ(c->sessionStarted, QStringLiteral("2024-01-02 03:04:05"));
        EXPECT_EQ(c->lastActivity, QStringLiteral("2024-01-02 04:05:06"));
        // "CK3X" comes back with six blanks because the whole ten-column field from 80 to 89 is
        // returned. Version and client status behave the same way.
        EXPECT_EQ(c->deviceType, QStringLiteral("CK3X      "));
        EXPECT_EQ(c->clientVersion, QStringLiteral("5.1.2     "));
        EXPECT_EQ(c->clientStatus, QStringLiteral("Awake     "));
        EXPECT_EQ(c->macAddress, QStringLiteral("00A0B1C2D3E4"));
        EXPECT_EQ(c->deviceHeight, QStringLiteral("16"));
        EXPECT_EQ(c->deviceWidth, QStringLiteral("50"));
        EXPECT_EQ(c->isMonitored, QStringLiteral("N"));
        EXPECT_EQ(c->userID, e.userID);
        EXPECT_EQ(c->isActive, e.isActive);
        // Both device management flags arrive as the text "1" in columns 157 and 159 but are kept
        // as numbers, with 0 for a record too short to carry them.
        EXPECT_EQ(c->deviceManagement, e.dm);
        EXPECT_EQ(c->deviceManagementAllowed, e.dmAllowed);
        EXPECT_EQ(c->deviceGroup, e.deviceGroup);
        EXPECT_EQ(c->deviceCRC, e.deviceCRC);
        EXPECT_EQ(c->sessionStatus, e.sessionStatus);
        EXPECT_EQ(c->logFileSuffix, e.logFileSuffix);
        EXPECT_EQ(c->hostIPAddress, e.hostIP);
        EXPECT_EQ(c->publicIPAddress, e.publicIP);
        EXPECT_EQ(c->hostPort, e.hostPort);
        EXPECT_EQ(c->clientPort, e.clientPort);
        EXPECT_EQ(c->clientUID, e.clientUID);
    }
}

// Two values the parser rewrites instead of copying: the screen width, and a device name that is
// entirely blank.
TEST(SessionRecord, WidthAndAutomaticName)
{
    struct Case {
        QString width;
        QString expected;
    };
    // Some two-character widths are hexadecimal with 100 added, which lets them express
    // three-digit widths: C8 is 200 and gives 100, D0 is 208 and gives 108, FF is 255 and gives
    // 155. Plain decimal texts such as "80" pass through, and so does "A0", which is not converted
    // although it is valid hexadecimal.
    const Case widths[] = {{QStringLiteral("50"), QStringLiteral("50")}, {QStringLiteral("80"), QStringLiteral("80")},
                           {QStringLiteral("C8"), QStringLiteral("100")}, {QStringLiteral("D0"), QStringLiteral("108")},
                           {QStringLiteral("FF"), QStringLiteral("155")}, {QStringLiteral("A0"), QStringLiteral("A0")}};
    for (const Case& c : widths)
        EXPECT_EQ(ParseSessionRecord(sessionRecord(325, QStringLiteral("01"), QStringLiteral("00001"),
                                                   QStringLiteral("X"), c.width))->deviceWidth,
                  c.expected) << c.width.toStdString();

    struct NameCase {
        int length;
        QString status;
        QString expected;
    };
    // Ten blanks cover the whole name field, columns 13 to 22, so the parser sees a session
    // without a name.
    const QString blank(10, QLatin1Char(' '));
    // A blank name turns into "{Automatic}" when the record is too short to carry a status, as at
    // 155 and 235, or when the status is TE-5250 or TE-3270. With the last two status texts the
    // blanks stay as they are. 235 and 236 lie on either side of the length at which the status
    // field begins to count.
    const NameCase names[] = {
        {155, QString(), QStringLiteral("{Automatic}")},
        {235, QString(), QStringLiteral("{Automatic}")},
        {236, QStringLiteral("TE-5250"), QStringLiteral("{Automatic}")},
        {325, QStringLiteral("TE-3270"), QStringLiteral("{Automatic}")},
        {325, QStringLiteral("TE-VT-VELMORA"), blank},
        {325, QStringLiteral("kVR0003 5250"), blank},
    };
    for (const NameCase& n : names)
        EXPECT_EQ(ParseSessionRecord(sessionRecord(n.length, QStringLiteral("01"), QStringLiteral("00001"), blank,
                                                   QStringLiteral("50"), n.status))->deviceName,
                  n.expected) << n.length << " " << n.status.toStdString();
}

// The list can be reached by session id and by position, and positions start at 1.
TEST(SessionModel, DuplicateIdKeepsFirstEntry)
{
    colConnections sessions;
    auto first = AddSessionRecord(sessions, sessionRecord(325));
    // The second record has the same id but another name. The caller still gets a session object
    // back, so a non-null result does not prove that the list grew; only the count and the look-up
    // by id show which entry was kept.
    auto second = AddSessionRecord(sessions, sessionRecord(325, QStringLiteral("01"), QStringLiteral("00042"),
                                                            QStringLiteral("OTHER     ")));
    ASSERT_EQ(sessions.Count(), 1);
    EXPECT_EQ(sessions.Item(QStringLiteral("00042")), first);
    EXPECT_NE(second, nullptr);
    // An unknown id and a position past the end both give null, so callers have to test the result
    // before using it.
    EXPECT_EQ(sessions.Item(QStringLiteral("00043")), nullptr);
    EXPECT_EQ(sessions.Item(2), nullptr);

    // The "x" and "1" among the otherwise mostly empty arguments are the two device management
    // flags, one unreadable as a number and one valid.
    auto c = sessions.Add(QStringLiteral("n"), {}, {}, {}, {}, QStringLiteral("00007"), {}, {}, {}, {}, {}, {}, {}, {},
                          QStringLiteral("x"), QStringLiteral("1"), {}, {}, {}, {}, {}, {}, {}, {}, {},
                          QStringLiteral("00007"));
    EXPECT_EQ(c->deviceManagement, 0) << "a flag that is not a number stays 0";
    EXPECT_EQ(c->deviceManagementAllowed, 1);
    EXPECT_EQ(sessions.Item(2), c);
    // Removing an entry closes the gap: the session at position 2 moves to position 1. A position
    // remembered from before a removal may therefore point at another session.
    EXPECT_TRUE(sessions.Remove(QStringLiteral("00042")));
    EXPECT_EQ(sessions.Item(1), c);
}

TEST(StatsReply, ByLength)
{
    // A statistics reply with every field set. Its last field, the Java version, takes columns 83
    // to 97, so the full text ends one column after it.
    const QString full = layout(98, {{1, QStringLiteral("A9~06~")},
                                     {7, QStringLiteral("0012")},
                                     {12, QStringLiteral("03")},
                                     {15, QStringLiteral("04")},
                                     {18, QStringLiteral("05")},
                                     {21, QStringLiteral("007")},
                                     {25, QStringLiteral("210")},
                                     {29, QStringLiteral("QV12345   ")},
                                     {42, QStringLiteral("01234")},
                                     {54, QStringLiteral("Y")},
                                     {56, QStringLiteral("Linux          ")},
                                     {72, QStringLiteral("6.1       ")},
                                     {83, QStringLiteral("17.0.9         ")}});
    struct Case {
        int length;
        QString connections, serial;
        bool admin;
        QString os;
    };
    // A field counts only when the reply is at least one character longer than the field's last
    // column. The serial ends at column 38, so a reply of 38 gives "{unsupported}" and one of 39
    // gives the serial. In the same way 47 brings the five-digit connection count, which replaces
    // the three-digit "007" from column 21, 55 brings the admin flag, and 98 brings the three
    // platform fields together.
    const Case cases[] = {
        {38, QStringLiteral("007"), QStringLiteral("{unsupported}"), false, {}},
        {39, QStringLiteral("007"), QStringLiteral("QV12345   "), false, {}},
        {47, QStringLiteral("01234"), QStringLiteral("QV12345   "), false, {}},
        {55, QStringLiteral("01234"), QStringLiteral("QV12345   "), true, {}},
        {97, QStringLiteral("01234"), QStringLiteral("QV12345   "), true, {}},
        {98, QStringLiteral("01234"), QStringLiteral("QV12345   "), true, QStringLiteral("Linux")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The parsed reply keeps counts as text with their leading zeros, and the serial with its
        // trailing blanks. Conversion to numbers happens on the server entry checked below.
        const ServerStatsReply r = ParseStatsReply(full.left(c.length));
        EXPECT_EQ(r.upDays, QStringLiteral("0012"));
        EXPECT_EQ(r.upSeconds, QStringLiteral("05"));
        EXPECT_EQ(r.build, QStringLiteral("210"));
        EXPECT_EQ(r.connections, c.connections);
        EXPECT_EQ(r.serial, c.serial);
        EXPECT_EQ(r.adminAvailable, c.admin);
        EXPECT_EQ(r.osPlatform, c.os);
        EXPECT_EQ(r.javaVersion, c.os.isEmpty() ? QString() : QStringLiteral("17.0.9"));

        clsServer s;
        // A value from an earlier reply must not survive a shorter one. Starting with "stale"
        // shows that the platform is overwritten even when the new reply has none.
        s.osPlatform = QStringLiteral("stale");
        ApplyStatsToServer(full.left(c.length), s);
        EXPECT_EQ(s.serverBuild, 210);
        // "007" becomes 7 and "01234" becomes 1234, so the leading zeros do not matter to the
        // number.
        EXPECT_EQ(s.serverConnections, c.connections == QLatin1String("007") ? 7 : 1234);
        // A seven-character serial gains an "S" on the server entry.
        EXPECT_EQ(s.serverSN, c.length < 39 ? QStringLiteral("{unsupported}") : QStringLiteral("QV12345S"));
        EXPECT_EQ(s.osPlatform, c.os);
        EXPECT_EQ(s.osVersion, c.os.isEmpty() ? QString() : QStringLiteral("6.1"));
    }
    // An eight-character serial gets no "S" and keeps the two blanks that fill its ten-column
    // field, unlike the seven-character one, which is trimmed before the letter is added.
    clsServer eight;
    ApplyStatsToServer(layout(98, {{1, QStringLiteral("A9~06~")}, {25, QStringLiteral("150")}, {29, QStringLiteral("QV123456")}}), eight);
    EXPECT_EQ(eight.serverSN, QStringLiteral("QV123456  "));
}

TEST_F(ReceiverTest, IgnoresWithoutSignatureOrMarker)
{
    // The three datagrams fail one check each, in the order signature, "A9" marker, code. All of
    // them carry 04242 where a port reply has its number, so a transferPort of 0 proves that
    // nothing was taken from a rejected datagram.
    QByteArray bad = datagram(QStringLiteral("A9~0B~04242~"));
    bad[0] = char(0x20);
    EXPECT_EQ(ReceiveRequestDatagram(bad, targets), ReplyDisposition::NoSignature);
    EXPECT_EQ(ReceiveRequestDatagram(datagram(QStringLiteral("B9~0B~04242~")), targets), ReplyDisposition::NotReply);
    EXPECT_EQ(ReceiveRequestDatagram(datagram(QStringLiteral("A9~77~04242~")), targets), ReplyDisposition::UnknownCode);
    EXPECT_FALSE(replyArrived);
    EXPECT_EQ(transferPort, 0);
}

// Replies go through one after another without a reset, so each expected value differs from what
// the previous reply left in the same store.
TEST_F(ReceiverTest, FillsStoreOfEachCode)
{
    ReceiveRequestDatagram(datagram(QStringLiteral("A9~05~00042~Y")), targets);
    EXPECT_EQ(targets.querySession, QStringLiteral("00042"));
    EXPECT_EQ(targets.queryResult, QStringLiteral("Y"));

    ReceiveRequestDatagram(datagram(layout(98, {{1, QStringLiteral("A9~06~")}, {25, QStringLiteral("136")}})), targets);
    EXPECT_EQ(serverStatsReply.build, QStringLiteral("136"));

    // Codes 0B and 12 both deliver a port into transferPort. The different numbers show that each
    // code writes it, and the unreadable text after them shows that a bad port replaces the old
    // 777 instead of leaving it in place.
    ReceiveRequestDatagram(datagram(QStringLiteral("A9~0B~04242~")), targets);
    EXPECT_EQ(transferPort, 4242);
    ReceiveRequestDatagram(datagram(QStringLiteral("A9~12~00777~")), targets);
    EXPECT_EQ(transferPort, 777);
    ReceiveRequestDatagram(datagram(QStringLiteral("A9~0B~xyz~")), targets);
    EXPECT_EQ(transferPort, 0) << "text that is not a number counts as 0";

    ReceiveRequestDatagram(datagram(QStringLiteral("A9~0E~2")), targets);
    EXPECT_EQ(accessModeReply, 2);
    ReceiveRequestDatagram(datagram(QStringLiteral("A9~15~20240102030405")), targets);
    EXPECT_EQ(targets.serverDateTime, QStringLiteral("20240102030405"));
    // Code 16 shares queryResult with code 05, so the "Y" stored above is replaced. A caller has
    // to read the result before it sends the next query of either kind.
    ReceiveRequestDatagram(datagram(QStringLiteral("A9~16~1")), targets);
    EXPECT_EQ(targets.queryResult, QStringLiteral("1"));

    // The CRC is read as unsigned hexadecimal: FFFFFFFF needs all 32 bits and would not fit a
    // signed number, and lower-case digits are accepted as well.
    ReceiveRequestDatagram(datagram(QStringLiteral("A9~1E~FFFFFFFF")), targets);
    EXPECT_EQ(serverFileCrc, 0xFFFFFFFFu);
    ReceiveRequestDatagram(datagram(QStringLiteral("A9~1E~cbf43926")), targets);
    EXPECT_EQ(serverFileCrc, 0xCBF43926u);

    // Code 0A uses the same record layout as the list codes but stores its session in
    // queriedSession.
    ReceiveRequestDatagram(datagram(sessionRecord(325, QStringLiteral("0A"))), targets);
    ASSERT_NE(queriedSession, nullptr);
    EXPECT_EQ(queriedSession->sessionID, QStringLiteral("00042"));
    EXPECT_EQ(targets.currentConnections.Count(), 0) << "the single-session reply leaves the list alone";
    EXPECT_TRUE(replyArrived);
}

TEST_F(ReceiverTest, UserVariablesAndAgentStats)
{
    // A reply without any variables does not give an empty list but ten empty entries with a lower
    // bound of 1. Once there are values, the bound is 0 and the final "~" ends the last value
    // without adding an empty one. Code that walks the entries must start from lowerBound, not
    // from a fixed index.
    ReceiveRequestDatagram(datagram(QStringLiteral("A9~1A~~")), targets);
    EXPECT_EQ(sessionUserVariables.lowerBound, 1);
    EXPECT_EQ(sessionUserVariables.entries, QStringList(10, QString()));

    ReceiveRequestDatagram(datagram(QStringLiteral("A9~1A~x~y~")), targets);
    EXPECT_EQ(sessionUserVariables.lowerBound, 0);
    EXPECT_EQ(sessionUserVariables.entries, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));

    // The three digits at column 45 give the length of the text that starts at column 49. With
    // "005" only "hello" is taken from "hello world", and the blanks that fill the reply up to 60
    // are never part of it.
    const QString agent = layout(60, {{1, QStringLiteral("A9~21~")}, {7, QStringLiteral("Y")},
                                      {9, QStringLiteral("00000001")}, {18, QStringLiteral("00000022")},
                                      {27, QStringLiteral("00000333")}, {36, QStringLiteral("00004444")},
                                      {45, QStringLiteral("005")}, {49, QStringLiteral("hello world")}});
    ReceiveRequestDatagram(datagram(agent), targets);
    EXPECT_EQ(agentStatsReply.flag, QStringLiteral("Y"));
    EXPECT_EQ(agentStatsReply.counters[0], 1);
    EXPECT_EQ(agentStatsReply.counters[3], 4444);
    EXPECT_EQ(agentStatsReply.text, QStringLiteral("hello"));

    QString noText = agent;
    // Index 44 is column 45, the length field. The text itself stays in the reply, so the empty
    // result comes from the length of 000 alone.
    noText.replace(44, 3, QStringLiteral("000"));
    ReceiveRequestDatagram(datagram(noText), targets);
    EXPECT_TRUE(agentStatsReply.text.isEmpty());
}

TEST_F(ReceiverTest, SessionStreams)
{
    // Code 01: records only add; the empty record ends the list and alone sets replyArrived.
    EXPECT_EQ(ReceiveRequestDatagram(datagram(sessionRecord(325, QStringLiteral("01"), QStringLiteral("00001"))), targets),
              ReplyDisposition::Streamed);
    EXPECT_FALSE(replyArrived);
    ReceiveRequestDatagram(datagram(sessionRecord(325, QStringLiteral("01"), QStringLiteral("00002"))), targets);
    // The repeated 00002 is still accepted as part of the stream but adds no second entry, which
    // is why the count below is 2 after three records.
    ReceiveRequestDatagram(datagram(sessionRecord(325, QStringLiteral("01"), QStringLiteral("00002"))), targets);
    EXPECT_FALSE(replyArrived);
    // Five blanks in place of the id make this the empty record. It is reported as Handled, not
    // Streamed, which tells the caller that the list is complete.
    EXPECT_EQ(ReceiveRequestDatagram(datagram(QStringLiteral("A9~01~     ~")), targets), ReplyDisposition::Handled);
    EXPECT_TRUE(replyArrived);
    EXPECT_EQ(targets.currentConnections.Count(), 2);

    // Code 08: one record per reply, each answers; an empty one marks the end instead of adding.
    replyArrived = false;
    // The flag was cleared by hand just before, because the end of the code 01 list had left it
    // set and the check below would otherwise prove nothing.
    ReceiveRequestDatagram(datagram(sessionRecord(155, QStringLiteral("08"), QStringLiteral("00003"))), targets);
    EXPECT_TRUE(replyArrived);
    EXPECT_FALSE(endOfSessionList);
    // Here the text stops right after the code, with no id field at all, and this too counts as
    // the empty record.
    ReceiveRequestDatagram(datagram(QStringLiteral("A9~08~")), targets);
    EXPECT_TRUE(endOfSessionList);
    // Both codes fill the same list: 00001 and 00002 from the stream and 00003 from the single
    // reply.
    EXPECT_EQ(targets.currentConnections.Count(), 3);
}

TEST(TransferWindowLabel, AfterFileLength)
{
    struct Case {
        QString caption, current;
        bool zip;
        QString expected;
    };
    const QString acquiring = QStringLiteral("Server is acquiring file from device...");
    // The two configuration captions keep whatever label is showing, while the manifest and log
    // captions always get their own text here. For a file from a device the current label decides
    // too: "acquiring" moves on to the administrator's step, "Opening File..." without zip moves
    // to "acquiring", and "Zipping..." with zip stays.
    const Case cases[] = {
        {QStringLiteral("Export Configuration"), QStringLiteral("Exporting..."), false, QStringLiteral("Exporting...")},
        {QStringLiteral("Import Configuration"), QStringLiteral("x"), false, QStringLiteral("x")},
        {QStringLiteral("Export Manifest"), QStringLiteral("x"), false, QStringLiteral("Transferring export file from server....")},
        {QStringLiteral("Transfer Log from Server"), QStringLiteral("x"), true, QStringLiteral("Transferring log from server...")},
        {QStringLiteral("Transfer File from Device"), acquiring, true, QStringLiteral("Administrator is acquiring file from server...")},
        {QStringLiteral("Transfer File from Device"), QStringLiteral("Opening File..."), false, acquiring},
        {QStringLiteral("Transfer File from Device"), QStringLiteral("Zipping..."), true, QStringLiteral("Zipping...")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(transferLabelAfterLength(c.caption, c.current, c.zip), c.expected) << c.caption.toStdString();
}
