// The usage-tracking requests and replies: every kind's request text with its escapes, what a
// typed text may not add to a request, each reply kind turned into rows, the totals, and the
// requests of the device actions.

#include "admin/usage/usagelists.h"

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// Checks the text exchanged for usage tracking using literal strings alone, without a connection.
// A kind word and its filter parts become a request, and the same kind word is passed again with
// the reply, because it decides how the records are read. Records stand between tildes and their
// fields between bars, which is why so much here concerns characters that would shift those
// boundaries. Parsed replies become rows with a key, text, cells and tag, or a name list, a
// success or an error. Other tests cover the captions and columns that go with a kind, and the
// requests for changing and deleting a device.
QString req(const char* kind, const QStringList& parts = {}, bool byUser = false)
{
    return UsageTracking_ListRequest(QString::fromLatin1(kind), parts, byUser).value_or(QStringLiteral("<none>"));
}

// A device record with the fields the rows use; others numbered so a wrong index shows.
QString device(const QString& uid, const QString& ip4, const QString& ip5, const QString& updated,
               const QString& country, const QString& name = QStringLiteral("Dock"))
{
    QStringList f;
    // Places 0 to 25 are filled with their own index first, so a cell holding "f9" tells which
    // field it was read from.
    for (int i = 0; i < 26; ++i)
        f << QStringLiteral("f%1").arg(i);
    f[0] = uid;
    f[2] = name;
    f[4] = ip4;
    f[5] = ip5;
    f[17] = updated;
    f[20] = QStringLiteral("YNY");
    f[21] = country;
    f[25] = QStringLiteral(" tail ");
    // The surrounding tildes are left to the caller, which lets several records share the one
    // between them.
    return f.join(QLatin1Char('|'));
}

} // namespace

TEST(UsageRequests, EveryKindAndItsFilter)
{
    struct Case { QString got; const char* want; };
    // A single quote is doubled and a tilde becomes a hyphen, so "O'Hara~West" goes out as
    // "O''Hara-West" and cannot end the request early. A filter of one blank is sent as it is, not
    // dropped. For sessions and activity, the by-user flag changes the L in the request to U.
    const Case cases[] = {
        {req("tracked_country"), "A8~1C~L~COUNTRY~"},
        {req("list_country"), "A8~1C~L~COUNTRY~"},
        {req("tracked_country_by", {"O'Hara~West"}), "A8~1C~L~COUNTRY|O''Hara-West~"},
        {req("tracked_division"), "A8~1C~L~DIVISION~"},
        {req("tracked_division_by", {"North"}), "A8~1C~L~DIVISION|North~"},
        {req("list_location"), "A8~1C~L~LOCATION~"},
        {req("tracked_location_by", {" "}), "A8~1C~L~LOCATION| ~"},
        {req("tracked_userid"), "A8~1C~U~"},
        {req("tracked_devices"), "A8~1C~L~"},
        {req("by_uniqueid", {"ABC123456789"}), "A8~1C~L~DEVICE|ABC123456789~"},
        {req("user_devices", {"jo'e"}), "A8~1C~U~DEVICE|jo''e~"},
        {req("logons", {"a~b"}), "A8~1C~U~LOGONS|a-b~"},
        {req("session", {"ABC123456789"}), "A8~1C~L~SESSION|ABC123456789~"},
        {req("session", {"op~1"}, true), "A8~1C~U~SESSION|op-1~"},
        {req("activity", {"ABC123456789", "00000"}), "A8~1C~L~ACTIVITY|ABC123456789|00000~"},
        {req("activity", {"o'p"}, true), "A8~1C~U~ACTIVITY|o''p~"},
        {req("statistics", {"ABC123456789", "00042"}), "A8~1C~L~STATISTICS|ABC123456789|00042~"},
        {req("userid", {"ABC~23456789", "00042"}), "A8~1C~L~USERID|ABC-23456789|00042~"},
        {req("groupings"), "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, QString::fromLatin1(c.want));
}

TEST(UsageRequests, NoFilterPartCanAddOrBreakAField)
{
    // "|" would make a second filter field; control characters break the text on the wire.
    for (const QString& bad : {QStringLiteral("US|x"), QStringLiteral("a\tb"), QStringLiteral("a\r\nb"),
                               QStringLiteral("\x7f")}) {
        // An unset result means no request is built at all; unlike the tilde, these characters are
        // refused and not replaced.
        EXPECT_FALSE(UsageTracking_ListRequest(QStringLiteral("tracked_country_by"), {bad}, false)) << bad.toStdString();
        // The bad text is now the second of two parts, so checking just the first part would not
        // be enough.
        EXPECT_FALSE(UsageTracking_ListRequest(QStringLiteral("statistics"), {QStringLiteral("UID"), bad}, false));
    }
    // What is typed into a property is refused before it is stored or sent.
    struct Case { QString text; bool refused; };
    // The tilde and the quote pass here because UsageTracking_PropertyValue rewrites them later.
    // The bar and the tab are refused, and so is text with letters such as Ł, while ü and the euro
    // sign are accepted.
    const Case typed[] = {{QStringLiteral("Dock 4 - O'Hara~"), false}, {QStringLiteral("Zürich"), false},
                          {QStringLiteral("A|B"), true},              {QStringLiteral("tab\there"), true},
                          {QStringLiteral("Łódź"), true},           {QString(QChar(0x20AC)), false}};
    // An empty fault text means the value is accepted.
    for (const Case& c : typed)
        EXPECT_EQ(!UsageTracking_FieldFault(c.text).isEmpty(), c.refused) << c.text.toStdString();
}

TEST(UsageReplies, DeviceRecordsFillTheDeviceColumns)
{
    // The three devices differ in the fields that need converting: equal or different addresses,
    // an update time of all nines, a real one and "0", and a country that is given, "null" or
    // blank.
    const QString text = QLatin1Char('~') + device("UID000000001", "10.0.0.5", "10.0.0.5", "99999999999999", "US") + QLatin1Char('~')
                         + device("UID000000002", "10.0.0.6", "10.0.0.9", "20251231235958", "null") + QLatin1Char('~')
                         + device("UID000000003", "1.1.1.1", "1.1.1.1", "0", " ", QStringLiteral("annulled null box")) + QLatin1Char('~');
    const UsageReply r = UsageTracking_ParseReply(QStringLiteral("tracked_devices"), {}, text, {}, {}, 210);
    // The kind and the row count are asserted, not just expected, since the lines below index into
    // rows.
    ASSERT_EQ(r.kind, UsageReplyKind::Records);
    ASSERT_EQ(r.rows.size(), 3);
    const UsageRow& a = r.rows.at(0);
    // The unique ID serves both as the row's text and, behind a prefix, as its key, so it is not
    // repeated among the cells.
    EXPECT_EQ(a.key, QStringLiteral("DEVICE-UID000000001"));
    EXPECT_EQ(a.text, QStringLiteral("UID000000001"));
    // Type, id, MAC, address, version, Rows (field 9), Columns (field 8), updated, session,
    // connection, country, division, location, asset tag.
    EXPECT_EQ(a.cells, (QStringList{"f1", "Dock", "f3", "10.0.0.5", "f6", "f9", "f8", "{pending}", "f18", "f19",
                                    "US", "f22", "f23", "f24"}));
    // The tag joins fields 20 and 25 with a bar and keeps the blanks.
    // UsageTracking_PropertiesRequest takes a string of this same shape as its second argument.
    EXPECT_EQ(a.tag, QStringLiteral("YNY| tail "));
    const UsageRow& b = r.rows.at(1);
    // Two different addresses are joined with a hyphen; the first device has the same one twice
    // and shows it once.
    EXPECT_EQ(b.cells.at(3), QStringLiteral("10.0.0.6-10.0.0.9"));
    // The 14 digits are split into date and time. All nines became "{pending}" for the first
    // device, and "0" gives an empty cell for the third.
    EXPECT_EQ(b.cells.at(7), QStringLiteral("2025-12-31 23:59:58"));
    EXPECT_EQ(b.cells.at(10), QString());   // a field that is "null" is no value
    const UsageRow& c = r.rows.at(2);
    EXPECT_EQ(c.cells.at(7), QString());
    // Only the whole field "null" is no value: names holding the letters keep them.
    EXPECT_EQ(c.cells.at(1), QStringLiteral("annulled null box"));
}

TEST(UsageReplies, NameListsSessionsActivityAndUserEvents)
{
    {
        const UsageReply r = UsageTracking_ParseReply(QStringLiteral("tracked_country"), {},
                                                      QStringLiteral("~US~  ~nullbox~US~"), {}, {}, 210);
        // Four records arrive, US, two blanks, nullbox and US, and the repeated key leaves three
        // rows.
        ASSERT_EQ(r.rows.size(), 3);   // the second "US" has the same key
        EXPECT_EQ(r.rows.at(0).key, QStringLiteral("tracked_country-US"));
        // Two blanks in the reply are reduced to one in the key, while the row's text says
        // "[unassigned]".
        EXPECT_EQ(r.rows.at(1).key, QStringLiteral("tracked_country- "));
        EXPECT_EQ(r.rows.at(1).text, QStringLiteral("[unassigned]"));
        EXPECT_EQ(r.rows.at(2).text, QStringLiteral("nullbox"));
        // Counts the records received, including the duplicate that got no row.
        EXPECT_EQ(r.records, 4);
    }
    {
        const UsageReply r = UsageTracking_ParseReply(QStringLiteral("list_division"), {},
                                                      QStringLiteral("~North~ ~South~"), {}, {}, 210);
        // The list_ kinds fill names and leave rows empty. The blank record between the two tildes
        // is left out here, whereas a tracked_ kind shows it as unassigned.
        EXPECT_TRUE(r.rows.isEmpty());
        EXPECT_EQ(r.names, (QStringList{"North", "South"}));
    }
    {
        // Sixteen fields give fifteen cells: the session ID, 00042, goes into the key instead, and
        // the 2 in the twelfth field is shown as "Handler". The "null" at the end is no value.
        const QString rec = QStringLiteral("2025-01-02 10:00:00|00042|DG|HG|HE|10.1.1.1|23|VT|24x80|16x20|RF01|2|srv:3006|cli:1|5.1|null");
        const UsageReply r = UsageTracking_ParseReply(QStringLiteral("session"), QStringLiteral("UID000000001"),
                                                      QLatin1Char('~') + rec + QLatin1Char('~'), {}, {}, 210);
        ASSERT_EQ(r.rows.size(), 1);
        const UsageRow& s = r.rows.at(0);
        // The key is the session ID followed directly by the start time, so two records with the
        // same ID but different times stay separate rows.
        EXPECT_EQ(s.key, QStringLiteral("SESSION-000422025-01-02 10:00:00"));
        // The filter the reply was requested with is kept on the row, so the device is still known
        // from a session row.
        EXPECT_EQ(s.tag, QStringLiteral("UID000000001"));
        EXPECT_EQ(s.cells, (QStringList{"2025-01-02 10:00:00", "", "DG", "HG", "HE", "10.1.1.1", "23", "VT", "24x80",
                                        "16x20", "RF01", "Handler", "srv:3006", "cli:1", "5.1"}));
    }
    {
        // Three events an hour apart, each as time, session, text and an optional user name; just
        // the middle one has a user.
        const QString text = QStringLiteral("~2025-01-02 09:00:00|00042|before~2025-01-02 10:00:00|00042|at start|ann~"
                                            "2025-01-02 11:00:00|00042|late~");
        const UsageReply r = UsageTracking_ParseReply(QStringLiteral("activity"), QStringLiteral("UID|00042"), text,
                                                      QStringLiteral("2025-01-02 10:00:00"), QStringLiteral("2025-01-02 10:30:00"), 210);
        // The range runs from 10:00 to 10:30. The event at exactly 10:00 stays, so the start is
        // inclusive; 09:00 and 11:00 fall outside.
        ASSERT_EQ(r.rows.size(), 1);
        EXPECT_EQ(r.rows.at(0).key, QStringLiteral("ACTIVITY-000422025-01-02 10:00:00"));
        // The user name comes last in the record but is placed before the event text in the cells.
        EXPECT_EQ(r.rows.at(0).cells, (QStringList{"2025-01-02 10:00:00", "ann", "at start"}));
        // A blank end keeps everything from the start on; build 145 has no user names.
        const UsageReply open = UsageTracking_ParseReply(QStringLiteral("activity"), QStringLiteral("UID|00042"), text,
                                                         QStringLiteral("2025-01-02 10:00:00"), QStringLiteral(" "), 145);
        ASSERT_EQ(open.rows.size(), 2);
        // The record does hold "ann", yet the build number passed last decides: for 145 the column
        // reads "(n/a)" whatever the record contains.
        EXPECT_EQ(open.rows.at(0).cells.at(1), QStringLiteral("(n/a)"));
    }
    {
        const UsageReply r = UsageTracking_ParseReply(QStringLiteral("logons"), QStringLiteral("op1"),
                                                      QStringLiteral("~2025-01-02 10:00:00|op1|Logged On|RF01|00042~"), {}, {}, 210);
        ASSERT_EQ(r.rows.size(), 1);
        // Logon rows use the USERID- prefix, and their cells are reordered: the fourth field,
        // RF01, moves to second place, while the session ID becomes the row's text.
        EXPECT_EQ(r.rows.at(0).key, QStringLiteral("USERID-000422025-01-02 10:00:00"));
        EXPECT_EQ(r.rows.at(0).text, QStringLiteral("00042"));
        EXPECT_EQ(r.rows.at(0).cells, (QStringList{"2025-01-02 10:00:00", "RF01", "op1", "Logged On"}));
    }
}

TEST(UsageReplies, StatisticsTotalsAre64BitAndNeedTwoRecords)
{
    const QString big = QStringLiteral("3000000000");   // beyond 32 bits on its own
    // Builds a time, a session ID and twelve counters. The counters are 1x, 2x and so on, except
    // the third, which is the large number.
    auto record = [&](const char* session, const char* when) {
        QStringList f = {QString::fromLatin1(when), QString::fromLatin1(session)};
        for (int c = 0; c < 12; ++c)
            f << (c == 2 ? big : QString::number(c + 1) + QStringLiteral("x"));
        return f.join(QLatin1Char('|'));
    };
    const QString two = QLatin1Char('~') + record("00001", "2025-01-01 10:00") + QLatin1Char('~')
                        + record("00002", "2025-01-01 11:00") + QLatin1Char('~');
    const UsageReply r = UsageTracking_ParseReply(QStringLiteral("statistics"), QStringLiteral("U|00000"), two, {}, {}, 210);
    // Two records plus the totals row, which comes last.
    ASSERT_EQ(r.rows.size(), 3);
    const UsageRow& totals = r.rows.last();
    EXPECT_TRUE(totals.totals);
    EXPECT_EQ(totals.key, QStringLiteral("STATS-TOTALS"));
    EXPECT_EQ(totals.text, QStringLiteral("Totals:"));
    // This date sorts after any real one, so the totals stay at the end when rows are ordered by
    // time ascending.
    EXPECT_EQ(totals.cells.at(0), QStringLiteral("9999-12-31 23:59:59.999"));
    EXPECT_EQ(totals.cells.at(1), QStringLiteral("2"));            // "1x" twice: the leading number
    // Cell 0 is the time and cell 1 the first counter, so the large third counter is summed in
    // cell 3: 3000000000 twice is 6000000000, more than 32 bits can hold even unsigned.
    EXPECT_EQ(totals.cells.at(3), QStringLiteral("6000000000"));
    // The totals row is not counted as an item, so three rows give "2 items".
    EXPECT_EQ(UsageTracking_CaptionCount(QStringLiteral("statistics"), r.rows.size()), QStringLiteral(" (2 items)"));

    // One record: no totals row. A session filter that hides both still leaves the totals.
    const UsageReply one = UsageTracking_ParseReply(QStringLiteral("statistics"), QStringLiteral("U|00000"),
                                                    QLatin1Char('~') + record("00001", "t") + QLatin1Char('~'), {}, {}, 210);
    EXPECT_EQ(one.rows.size(), 1);
    // For statistics the fourth argument is a session to keep; for activity the same place holds
    // the start time. Neither record belongs to 00009.
    const UsageReply hidden = UsageTracking_ParseReply(QStringLiteral("statistics"), QStringLiteral("U|00009"), two,
                                                       QStringLiteral("00009"), {}, 210);
    ASSERT_EQ(hidden.rows.size(), 1);
    // Two records came in, so the totals row is made, but it sums just the rows that passed the
    // filter, and here there are none.
    EXPECT_EQ(hidden.rows.at(0).cells.at(3), QStringLiteral("0"));
    // The leading blank is skipped, and a number too large for 64 bits stops at the maximum
    // instead of wrapping round to a wrong or negative total.
    EXPECT_EQ(UsageTracking_Counter(QStringLiteral(" 9223372036854775807999")), std::numeric_limits<qint64>::max());
}

TEST(UsageReplies, SuccessErrorAndTextOutsideTheTildes)
{
    // The word Success on its own is a reply kind; without that, it would be read as a device
    // record with a single field.
    EXPECT_EQ(UsageTracking_ParseReply(QStringLiteral("tracked_devices"), {}, QStringLiteral("~Success~"), {}, {}, 210).kind,
              UsageReplyKind::Success);
    const UsageReply e = UsageTracking_ParseReply(QStringLiteral("session"), QStringLiteral("X"),
                                                  QStringLiteral("~Error: database offline~"), {}, {}, 210);
    EXPECT_EQ(e.kind, UsageReplyKind::Error);
    // The "Error:" prefix stays in the text here, while UsageTracking_DeleteOutcome removes it
    // from its message.
    EXPECT_EQ(e.errorText, QStringLiteral("Error: database offline"));
    // Before the first "~" and after the last nothing is read.
    const UsageReply cut = UsageTracking_ParseReply(QStringLiteral("tracked_location"), {}, QStringLiteral("A~B~C"), {}, {}, 210);
    ASSERT_EQ(cut.rows.size(), 1);
    EXPECT_EQ(cut.rows.at(0).text, QStringLiteral("B"));
}

TEST(UsageViews, HeadersAndBackButton)
{
    struct Case { const char* kind; const char* filter; const char* back; const char* caption; bool count; bool backShown; };
    // The back kind also picks the wording: after tracked_userid the filter is a UserID in quotes,
    // after tracked_devices a Unique ID. Session 00000 stands for no particular session and is
    // left out of the caption. With an empty filter, tracked_division_by falls back to the caption
    // of the division list, without a count.
    const Case cases[] = {
        {"tracked_country_by", "[unassigned]", "", "Total Tracked Devices by Country for [unassigned]", true, false},
        {"tracked_division_by", "", "", "Divisions for Tracked Devices", false, false},
        {"tracked_devices", "", "", "Total Tracked Devices", true, false},
        {"session", "UID000000001", "tracked_devices", "Tracked Sessions for Unique ID UID000000001", false, true},
        {"session", "op1", "tracked_userid", "Tracked Sessions for UserID 'op1'", false, true},
        {"statistics", "UID000000001|00000", "", "Tracked Statistics for Unique ID UID000000001", false, false},
        {"statistics", "UID000000001|00042", "", "Tracked Statistics for Unique ID UID000000001 and Session ID 00042", false, true},
        {"activity", "op1", "tracked_userid", "Tracked Activity for UserID 'op1'", false, true},
        {"userid", "UID000000001|00000", "tracked_devices", "Tracked UserIDs for Unique ID UID000000001", false, true},
        {"logons", "op1", "tracked_userid", "Logon Events for UserID 'op1'", false, true},
    };
    for (const Case& c : cases) {
        const UsageHeader h = UsageTracking_Header(QString::fromLatin1(c.kind), QString::fromLatin1(c.filter),
                                                   QString::fromLatin1(c.back));
        EXPECT_EQ(h.caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(h.countHeader, c.count) << c.kind;
        // The button shows whenever a back kind is given. Statistics for one session show it
        // without one, but statistics for 00000 do not.
        EXPECT_EQ(h.backShown, c.backShown) << c.kind << " " << c.filter;
    }
    // The name layout's column is named by the caption less " for Tracked Devices".
    const UsageLayout names = UsageTracking_Layout(QStringLiteral("tracked_country"), {}, QStringLiteral("Countries for Tracked Devices"));
    EXPECT_TRUE(names.listName.isEmpty());
    ASSERT_EQ(names.columns.size(), 1);
    // The blank before "for" is not cut off with the rest, so the column caption ends in a space.
    EXPECT_EQ(names.columns.at(0).caption, QStringLiteral("Countries "));
    const UsageLayout devices = UsageTracking_Layout(QStringLiteral("tracked_location_by"), QStringLiteral("Dock"), {});
    EXPECT_EQ(devices.listName, QStringLiteral("lvUsageDevice"));
    // Fifteen columns match a device row: the unique ID as its text plus the fourteen cells
    // checked above.
    EXPECT_EQ(devices.columns.size(), 15);
    EXPECT_EQ(UsageTracking_CountLabel(QStringLiteral("tracked_country_by"), 0), QStringLiteral("0 "));
    // For kinds without a totals row the row count is used unchanged, so 3 stays 3.
    EXPECT_EQ(UsageTracking_CaptionCount(QStringLiteral("session"), 3), QStringLiteral(" (3 items)"));
}

TEST(UsageActions, PropertiesAndDeleteRequests)
{
    // Outer blanks and double quotes are removed, the tilde becomes a hyphen and the single quote
    // is doubled, so the result can stand between tildes in a request.
    EXPECT_EQ(UsageTracking_PropertyValue(QStringLiteral("  Dock~4 \"O'Hara\" ")), QStringLiteral("Dock-4 O''Hara"));
    // A blank value becomes one space, not an empty string, so the field still has content when it
    // is sent.
    EXPECT_EQ(UsageTracking_PropertyValue(QStringLiteral("   ")), QStringLiteral(" "));
    EXPECT_EQ(UsageTracking_PropertiesRequest(QStringLiteral("UID000000001"), QStringLiteral("YN|  T9 "),
                                              QStringLiteral("US"), QStringLiteral(" "), QStringLiteral("Dock-4"),
                                              QStringLiteral("A1")),
              QStringLiteral("A8~1C~P~UID000000001~US~ ~Dock-4~A1~Y~N~T9~"));
    // Just the first two letters before the bar are sent, as Y and N; the third is not. The part
    // behind the bar is trimmed, and when nothing is left a single space takes its place.
    EXPECT_EQ(UsageTracking_PropertiesRequest(QStringLiteral("U"), QStringLiteral("YNY|"), QStringLiteral("a"),
                                              QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")),
              QStringLiteral("A8~1C~P~U~a~b~c~d~Y~N~ ~"));

    // The ID is trimmed and then padded to twelve characters: SHORT has five, so seven blanks
    // follow.
    EXPECT_EQ(UsageTracking_DeleteRequest(QStringLiteral(" SHORT ")).value_or(QString()), QStringLiteral("A8~1C~D~SHORT       ~"));
    // Exactly twelve characters need no padding. The thirteen-character ID below starts with these
    // same twelve, so shortening it would request the deletion of this device.
    EXPECT_EQ(UsageTracking_DeleteRequest(QStringLiteral("UID000000001")).value_or(QString()), QStringLiteral("A8~1C~D~UID000000001~"));
    // Cut to 12 it would name another device.
    EXPECT_FALSE(UsageTracking_DeleteRequest(QStringLiteral("UID0000000012")));

    QString why;
    EXPECT_EQ(UsageTracking_DeleteOutcome(QStringLiteral("~1~"), &why), UsageDeleteOutcome::Deleted);
    // Only "1" confirms a deletion. Success, which the list replies accept, must not be taken as
    // proof that the device is gone.
    EXPECT_EQ(UsageTracking_DeleteOutcome(QStringLiteral("~Success~"), &why), UsageDeleteOutcome::Unexpected);
    // This refusal gets its own outcome, apart from other server errors, so a caller can react to
    // a device that still has records.
    EXPECT_EQ(UsageTracking_DeleteOutcome(QStringLiteral("~Error: device has child records~"), &why), UsageDeleteOutcome::HasChildren);
    EXPECT_EQ(UsageTracking_DeleteOutcome(QStringLiteral("~Error: locked by cleanup ~"), &why), UsageDeleteOutcome::ServerError);
    // The message comes back without the tildes, the "Error:" prefix and the outer blanks.
    EXPECT_EQ(why, QStringLiteral("locked by cleanup"));
}
