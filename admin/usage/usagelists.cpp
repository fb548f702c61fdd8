/*
 * Builds the request strings for the usage-tracking lists and turns the server's replies into
 * rows, columns, captions and counts. A list kind and its filter run through all of it: together
 * they select a record type, which decides both how a reply is cut into cells and which columns
 * are laid out. Parser and layout must therefore get the same kind and filter, and a row's text
 * fills the first column while its cells fill the rest in order. The functions work on their
 * arguments alone and keep no state between calls. Edits and deletes follow the same pattern, with
 * one function that builds the request and, for deletes, one that reads the answer.
 */
#include "admin/usage/usagelists.h"

#include "platform/text/ansi.h"

#include <QSet>

#include <limits>

namespace qv::admin {

namespace {

// Used both as a list kind and as the saved Back kind that marks a list as reached through a user
// ID.
const QLatin1String kTrackedUserId("tracked_userid");

// These kinds hold devices once a filter names the group; without a filter they are treated as
// plain name lists.
bool isByKind(const QString& kind)
{
    return kind == QLatin1String("tracked_country_by") || kind == QLatin1String("tracked_division_by")
           || kind == QLatin1String("tracked_location_by");
}

QString field(const QStringList& f, int i)
{
    // Records may be shorter than the highest index read, so a missing field counts as empty. The
    // index must not be negative.
    return i < f.size() ? f.at(i) : QString();
}

// Only a field that is exactly "null" stands for no value: names that hold the letters keep them.
void dropNullFields(QStringList& f)
{
    // Values are emptied in place, not removed, because the parser finds fields by their position.
    for (QString& v : f)
        if (v == QLatin1String("null"))
            v.clear();
}

QString logLevel(const QString& v)
{
    if (v == QLatin1String("1"))
        return QStringLiteral("Session");
    if (v == QLatin1String("2"))
        return QStringLiteral("Handler");
    if (v == QLatin1String("3"))
        return QStringLiteral("Socket");
    // Any other value, an empty field included, ends up here.
    return QStringLiteral("No Logging");
}

// Adds without wrapping, so a huge counter cannot turn a total negative.
qint64 saturatedAdd(qint64 a, qint64 b)
{
    qint64 r = 0;
    // Overflow needs two operands of the same sign, so the sign of b alone tells which limit was
    // passed.
    if (qAddOverflow(a, b, &r))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}

UsageColumn col(const char* key, const char* caption, int width, bool right = false, const char* tag = "")
{
    // The members are filled by position, so this order must follow the declaration of
    // UsageColumn.
    return {QString::fromLatin1(key), QString::fromLatin1(caption), width, right, QString::fromLatin1(tag)};
}

} // namespace

// The match is exact and case-sensitive. The device lists by_uniqueid and tracked_devices do not
// count as drill-downs.
bool UsageTracking_IsDrillDown(const QString& kind)
{
    static const QStringList kinds = {QStringLiteral("session"), QStringLiteral("statistics"),
                                      QStringLiteral("activity"), QStringLiteral("userid"),
                                      QStringLiteral("user_devices"), QStringLiteral("logons")};
    return kinds.contains(kind);
}

// Decides how a reply is read and which columns it gets. A kind that matches no test,
// tracked_userid among them, is a plain name list.
UsageRecordType UsageTracking_RecordType(const QString& kind, const QString& filter)
{
    // The filter matters only for the three group kinds: tracked_country_by with "France" lists
    // devices, while with an empty filter it falls through to Name.
    if (kind == QLatin1String("tracked_devices") || kind == QLatin1String("by_uniqueid")
        || kind == QLatin1String("user_devices") || (isByKind(kind) && !filter.isEmpty()))
        return UsageRecordType::Device;
    if (kind == QLatin1String("session"))
        return UsageRecordType::Session;
    if (kind == QLatin1String("statistics"))
        return UsageRecordType::Statistics;
    if (kind == QLatin1String("activity"))
        return UsageRecordType::Activity;
    if (kind == QLatin1String("userid") || kind == QLatin1String("logons"))
        return UsageRecordType::User;
    if (kind.startsWith(QLatin1String("list_")))
        return UsageRecordType::ListName;
    return UsageRecordType::Name;
}

// Returns the message to show, or an empty string when the text can be used. A '~' is not refused,
// because UsageTracking_Escape and UsageTracking_PropertyValue replace it.
QString UsageTracking_FieldFault(const QString& text)
{
    for (const QChar c : text) {
        // '|' separates the parts of a filter, so inside a value it would shift the parts after
        // it.
        if (c == QLatin1Char('|'))
            return QStringLiteral("The character '|' cannot be used here.");
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("Control characters cannot be used here.");
    }
    if (qv::text::firstNonAnsi(text) >= 0)
        return QStringLiteral("The text holds characters that cannot be sent to the server.");
    return {};
}

// Since '~' ends a field of a request, it becomes '-', and single quotes are doubled: "O'Neil~A"
// gives "O''Neil-A". Apply it once only, as a second pass would double the quotes again.
QString UsageTracking_Escape(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    t.replace(QLatin1Char('~'), QLatin1Char('-'));
    return t;
}

// Returns no request when a filter part cannot be sent or the kind is unknown. For example,
// session with the parts "ABC" and byUserId false gives "A8~1C~L~SESSION|ABC~"; with byUserId true
// the L becomes U.
std::optional<QString> UsageTracking_ListRequest(const QString& kind, const QStringList& filterParts, bool byUserId)
{
    QStringList escaped;
    for (const QString& part : filterParts) {
        // Parts are checked before they are joined, because afterwards a '|' inside a part could
        // not be told from a separator.
        for (const QChar c : part)
            if (c == QLatin1Char('|') || c.unicode() < 0x20 || c.unicode() == 0x7F)
                return std::nullopt;
        escaped << UsageTracking_Escape(part);
    }
    const QString filter = escaped.join(QLatin1Char('|'));
    const QString head = QStringLiteral("A8~1C~");
    const QString list = head + QStringLiteral("L~");
    const QString user = head + QStringLiteral("U~");
    // The list_ kinds send the same request as their tracked_ partners; only the parser treats the
    // answer differently, collecting names instead of rows.
    if (kind == QLatin1String("tracked_country") || kind == QLatin1String("list_country"))
        return list + QStringLiteral("COUNTRY~");
    if (kind == QLatin1String("tracked_country_by"))
        return list + QStringLiteral("COUNTRY|") + filter + QLatin1Char('~');
    if (kind == QLatin1String("tracked_division") || kind == QLatin1String("list_division"))
        return list + QStringLiteral("DIVISION~");
    if (kind == QLatin1String("tracked_division_by"))
        return list + QStringLiteral("DIVISION|") + filter + QLatin1Char('~');
    if (kind == QLatin1String("tracked_location") || kind == QLatin1String("list_location"))
        return list + QStringLiteral("LOCATION~");
    if (kind == QLatin1String("tracked_location_by"))
        return list + QStringLiteral("LOCATION|") + filter + QLatin1Char('~');
    if (kind == kTrackedUserId)
        return user;
    if (kind == QLatin1String("tracked_devices"))
        return list;
    if (kind == QLatin1String("by_uniqueid"))
        return list + QStringLiteral("DEVICE|") + filter + QLatin1Char('~');
    if (kind == QLatin1String("user_devices"))
        return user + QStringLiteral("DEVICE|") + filter + QLatin1Char('~');
    if (kind == QLatin1String("logons"))
        return user + QStringLiteral("LOGONS|") + filter + QLatin1Char('~');
    // Only session and activity heed byUserId; the other kinds have a fixed branch.
    if (kind == QLatin1String("session"))
        return (byUserId ? user : list) + QStringLiteral("SESSION|") + filter + QLatin1Char('~');
    if (kind == QLatin1String("activity"))
        return (byUserId ? user : list) + QStringLiteral("ACTIVITY|") + filter + QLatin1Char('~');
    if (kind == QLatin1String("statistics"))
        return list + QStringLiteral("STATISTICS|") + filter + QLatin1Char('~');
    if (kind == QLatin1String("userid"))
        return list + QStringLiteral("USERID|") + filter + QLatin1Char('~');
    // An empty kind and "sessionback" also end here, so callers have to turn them into a real list
    // kind first.
    return std::nullopt;
}

// Expects 14 digits, year first: "20240131093005" becomes "2024-01-31 09:30:05". Two special
// values are handled before the digits are cut up.
QString UsageTracking_ConfigUpdated(const QString& v)
{
    if (v == QLatin1String("99999999999999"))
        return QStringLiteral("{pending}");
    if (v == QLatin1String("0"))
        return {};
    return v.mid(0, 4) + QLatin1Char('-') + v.mid(4, 2) + QLatin1Char('-') + v.mid(6, 2) + QLatin1Char(' ')
           + v.mid(8, 2) + QLatin1Char(':') + v.mid(10, 2) + QLatin1Char(':') + v.right(2);
}

// Reads the leading whole number after blanks and an optional sign, and stops at the first other
// character: " -12x" gives -12. Text without digits gives 0, and a number too large stops at the
// limit of its sign.
qint64 UsageTracking_Counter(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    // isDigit also accepts digits of other scripts; the test below 128 keeps d within 0 to 9.
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        const int d = text.at(i).unicode() - '0';
        // Tested before multiplying, so the product cannot overflow. At 922337203685477580 a next
        // digit of 7 still fits and gives exactly the maximum, while an 8 saturates.
        if (value > (std::numeric_limits<qint64>::max() - d) / 10)
            return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        value = value * 10 + d;
    }
    // The value never exceeds the positive maximum, so negating it cannot overflow.
    return negative ? -value : value;
}

// Cuts a reply such as "~a|b~c|d~" into records at '~' and fields at '|'. from is a session id for
// statistics and the earliest time for activity, where to is the latest; other record types ignore
// both. Only activity looks at serverBuild.
UsageReply UsageTracking_ParseReply(const QString& kind, const QString& filter, const QString& text,
                                    const QString& from, const QString& to, int serverBuild)
{
    UsageReply reply;
    if (text.startsWith(QLatin1String("~Error"))) {
        reply.kind = UsageReplyKind::Error;
        // Drops the first and last character, taken to be the enclosing '~': "~Error: x~" gives
        // "Error: x".
        reply.errorText = text.mid(1, text.size() - 2);
        return reply;
    }
    // Must come before the split, or a name list would show a row called "Success".
    if (text == QLatin1String("~Success~")) {
        reply.kind = UsageReplyKind::Success;
        return reply;
    }
    // In the remaining lists, such as the unfiltered country names, a field "null" stays as text.
    const bool dropNulls = kind == QLatin1String("session") || kind == QLatin1String("tracked_devices")
                           || !filter.isEmpty();
    const UsageRecordType type = UsageTracking_RecordType(kind, filter);
    const QStringList parts = text.split(QLatin1Char('~'));
    QSet<QString> keys;
    qint64 sums[12] = {};
    // The first record with a key wins. A later one gets no row, though reply.records has already
    // counted it.
    auto add = [&](UsageRow row) {
        if (keys.contains(row.key))
            return;   // the list keeps one row per key
        keys.insert(row.key);
        reply.rows.append(std::move(row));
    };
    // The pieces before the first '~' and after the last one are not records: "~A~B~" splits into
    // four pieces, of which 1 and 2 are read. A text without '~' yields no records, while "~~"
    // yields one empty record.
    for (int r = 1; r + 1 < parts.size(); ++r) {
        const QString record = parts.at(r);
        ++reply.records;
        QStringList f = record.split(QLatin1Char('|'));
        if (dropNulls)
            dropNullFields(f);
        switch (type) {
        case UsageRecordType::Device: {
            // The two addresses are shown as one when equal, otherwise joined by '-'.
            const QString ip4 = field(f, 4), ip5 = field(f, 5);
            UsageRow row;
            row.text = field(f, 0);
            row.key = QStringLiteral("DEVICE-") + row.text;
            row.match = row.text;
            // The order must match the device columns after Unique ID in UsageTracking_Layout.
            // Field 9 goes before field 8 because Rows stands ahead of Columns.
            row.cells = {field(f, 1), field(f, 2), field(f, 3), ip4 == ip5 ? ip4 : ip4 + QLatin1Char('-') + ip5,
                         field(f, 6), field(f, 9), field(f, 8), UsageTracking_ConfigUpdated(field(f, 17)),
                         field(f, 18), field(f, 19), field(f, 21), field(f, 22), field(f, 23), field(f, 24)};
            // UsageTracking_PropertiesRequest splits a tag of this form: flags before the '|', one
            // more value after it.
            row.tag = field(f, 20) + QLatin1Char('|') + field(f, 25);
            add(row);
            break;
        }
        case UsageRecordType::Session: {
            UsageRow row;
            row.text = field(f, 1);
            // The start time is part of the key, so the same session id with another start time
            // keeps its own row.
            row.key = QStringLiteral("SESSION-") + row.text + field(f, 0);
            row.match = row.text;
            // Field 15, the end of the session, is moved up to stand next to the start.
            row.cells = {field(f, 0), field(f, 15), field(f, 2), field(f, 3), field(f, 4), field(f, 5), field(f, 6),
                         field(f, 7), field(f, 8), field(f, 9), field(f, 10), logLevel(field(f, 11)), field(f, 12),
                         field(f, 13), field(f, 14)};
            row.tag = filter;
            add(row);
            break;
        }
        case UsageRecordType::Statistics: {
            // An empty from keeps all sessions. Records of other sessions are left before the
            // sums, so the totals cover the chosen session only.
            if (!from.isEmpty() && field(f, 1) != from)
                break;
            UsageRow row;
            row.text = field(f, 1);
            row.key = QStringLiteral("STATS-") + row.text + field(f, 0);
            row.cells << field(f, 0);
            // Fields 2 to 13 are the counters. The count of 12 must agree with the size of sums
            // and with the number columns in the layout.
            for (int c = 0; c < 12; ++c) {
                row.cells << field(f, 2 + c);
                sums[c] = saturatedAdd(sums[c], UsageTracking_Counter(field(f, 2 + c)));
            }
            add(row);
            break;
        }
        case UsageRecordType::Activity: {
            const QString when = field(f, 0);
            // Times are compared as text, so the bounds must be written in the same format as the
            // records. Both ends are inclusive, a blank to leaves the end open, and an empty from
            // turns the whole test off.
            if (!from.isEmpty() && (when < from || (!to.trimmed().isEmpty() && when > to)))
                break;
            UsageRow row;
            row.text = field(f, 1);
            row.key = QStringLiteral("ACTIVITY-") + row.text + when;
            // The user name is taken only from build 146 on and only if the record has a fourth
            // field; the size test also guards f.at(3).
            const QString user = serverBuild < 146 || f.size() < 4 ? QStringLiteral("(n/a)") : f.at(3);
            row.cells = {when, user, field(f, 2)};
            add(row);
            break;
        }
        case UsageRecordType::User: {
            UsageRow row;
            row.text = field(f, 4);
            row.key = QStringLiteral("USERID-") + row.text + field(f, 0);
            row.cells = {field(f, 0), field(f, 3), field(f, 1), field(f, 2)};
            add(row);
            break;
        }
        case UsageRecordType::ListName:
            // Names go to reply.names, not to rows, so they skip the key check and repeated names
            // stay. Blank ones are dropped.
            if (!record.trimmed().isEmpty())
                reply.names << record;
            break;
        case UsageRecordType::Name: {
            UsageRow row;
            // Joins the fields again, since a '|' in a record of this type belongs to the name.
            const QString name = f.join(QLatin1Char('|'));
            if (name.trimmed().isEmpty()) {
                row.text = QStringLiteral("[unassigned]");
                // Blank names share this key and so collapse into one row. A real name is never
                // blank, so its key cannot clash with this one.
                row.key = kind + QStringLiteral("- ");
            } else {
                row.text = name;
                row.key = kind + QLatin1Char('-') + name;
            }
            row.match = row.text;
            add(row);
            break;
        }
        }
    }
    // A single record needs no totals row. This one is appended directly, past the key check, and
    // UsageTracking_CaptionCount takes it off again.
    if (type == UsageRecordType::Statistics && reply.records >= 2) {
        UsageRow totals;
        totals.key = QStringLiteral("STATS-TOTALS");
        totals.text = QStringLiteral("Totals:");
        // Compares above any real time, in the Recorded column.
        totals.cells << QStringLiteral("9999-12-31 23:59:59.999");
        for (qint64 s : sums)
            totals.cells << QString::number(s);
        totals.totals = true;
        reply.rows.append(totals);
    }
    return reply;
}

// Gives the columns in the order in which the parser fills text and cells, so a change to one
// needs the same change to the other. Only the statistics columns carry a STRING or NUMBER tag.
UsageLayout UsageTracking_Layout(const QString& kind, const QString& filter, const QString& caption)
{
    UsageLayout l;
    switch (UsageTracking_RecordType(kind, filter)) {
    case UsageRecordType::Device:
        l.listName = QStringLiteral("lvUsageDevice");
        l.columns = {col("qvUID", "Unique ID", 1700),           col("deviceType", "Device Type", 1650),
                     col("deviceID", "Device ID", 1425),         col("macAddress", "MAC Address", 1700),
                     col("ipAddress", "Device IP Address", 2010), col("versionClient", "Client Version", 1515),
                     col("deviceRows", "Rows", 720, true),        col("deviceCols", "Columns", 1035, true),
                     col("configUpdated", "Config. Updated", 1650), col("lastSessionID", "Last Session ID", 1600),
                     col("lastConnection", "Last Connection", 2310), col("country", "Country", 1000),
                     col("division", "Division", 1000),           col("location", "Location", 1300),
                     col("assetTag", "Asset Tag", 1125)};
        break;
    case UsageRecordType::Session:
        l.listName = QStringLiteral("lvUsageSession");
        l.columns = {col("sessionID", "Session ID", 1215),     col("sessionStart", "Session Started", 2535),
                     col("sessionEnd", "Session Ended", 2535), col("deviceGroup", "Device Group", 2000),
                     col("hostGroup", "Host Group", 2000),     col("hostEntry", "Host Entry", 2000),
                     col("hostIP", "Host IP", 2000),           col("hostPort", "Host Port", 1200),
                     col("hostType", "Host Type", 1200),       col("hostSize", "Host Size", 1125),
                     col("deviceSize", "Device Size", 1450),   col("deviceName", "Device Name", 1650),
                     col("logLevel", "Log Level", 1275),       col("serverIPPort", "Server IP:Port", 1965),
                     col("clientIPPort", "Client IP:Port", 1965), col("clientVersion", "Client Version", 1500)};
        break;
    case UsageRecordType::Statistics:
        l.listName = QStringLiteral("lvUsageStats");
        l.columns = {col("sessionID", "Session ID", 1320, false, "STRING"), col("statsTime", "Recorded", 2400, false, "STRING")};
        // The order follows the counter fields of the reply, from field 2 onwards.
        for (const auto& [key, caption] : {std::pair{"pktSent", "Packets Sent"}, {"pktRecv", "Packets Recd"},
                                           {"kbSent", "Bytes Sent"}, {"kbRecv", "Bytes Recd"}, {"pktOOS", "Out of Seq"},
                                           {"pktRTX", "Retransmitted"}, {"pktDUP", "Duplicate"}, {"syncOK", "Sync OK"},
                                           {"txFull", "Tx Buffer Full"}, {"reConnects", "Reconnects"},
                                           {"scans", "Barcode Scans"}, {"keys", "Key Presses"}})
            l.columns << col(key, caption, 1500, true, "NUMBER");
        break;
    case UsageRecordType::Activity:
        l.listName = QStringLiteral("lvUsageActivity");
        l.columns = {col("sessionID", "Session ID", 1320), col("actTime", "Recorded", 2400),
                     col("actUser", "User Name", 3000), col("actText", "Activity Information", 6000)};
        break;
    case UsageRecordType::User:
        l.listName = QStringLiteral("lvUsageUserID");
        l.columns = {col("sessionID", "Session ID", 1320), col("userTime", "Recorded", 2400),
                     col("deviceName", "Device Name", 2000), col("userName", "User Name", 2000),
                     col("userStatus", "User Status", 3000)};
        break;
    case UsageRecordType::Name:
    case UsageRecordType::ListName:
        // Cuts "for Tracked Devices", 19 characters, off the caption made by UsageTracking_Header:
        // "Countries for Tracked Devices" leaves "Countries" and a blank. qMax is needed because
        // left() with a negative length returns the whole string.
        l.columns = {UsageColumn{kind, caption.left(qMax<qsizetype>(0, caption.size() - 19)), 0, false, {}}};
        break;
    }
    return l;
}

// backListType is the kind of the list saved for Back, empty if there is none. An unknown kind
// leaves the caption empty.
UsageHeader UsageTracking_Header(const QString& kind, const QString& filter, const QString& backListType)
{
    UsageHeader h;
    const bool saved = !backListType.isEmpty();
    const bool byUser = backListType == kTrackedUserId;
    auto byName = [&](const char* noun, const char* plural) {
        if (!filter.isEmpty()) {
            h.caption = QStringLiteral("Total Tracked Devices by ") + QLatin1String(noun) + QStringLiteral(" for ") + filter;
            h.countHeader = true;
            h.multiSelect = true;
        } else {
            // UsageTracking_Layout cuts a fixed length off the end of this caption, so the two
            // must change together.
            h.caption = QLatin1String(plural) + QStringLiteral(" for Tracked Devices");
        }
    };
    // Statistics, activity and user-ID lists of a device: "00000" stands for all its sessions.
    auto ofDevice = [&](const char* head) {
        // The filter is "unique id|session": "ABC|00042" gives a caption ending in "ABC and
        // Session ID 00042" and shows Back in any case. For all sessions, Back depends on a saved
        // list.
        const qsizetype bar = filter.indexOf(QLatin1Char('|'));
        const QString uid = bar < 0 ? filter : filter.left(bar);
        const QString session = bar < 0 ? QString() : filter.mid(bar + 1);
        h.caption = QLatin1String(head) + uid;
        if (session == QLatin1String("00000")) {
            h.backShown = saved;
        } else {
            h.caption += QStringLiteral(" and Session ID ") + session;
            h.backShown = true;
        }
    };
    if (kind == QLatin1String("tracked_country") || kind == QLatin1String("tracked_country_by"))
        byName("Country", "Countries");
    else if (kind == QLatin1String("tracked_division") || kind == QLatin1String("tracked_division_by"))
        byName("Division", "Divisions");
    else if (kind == QLatin1String("tracked_location") || kind == QLatin1String("tracked_location_by"))
        byName("Location", "Locations");
    else if (kind == kTrackedUserId)
        h.caption = QStringLiteral("UserIDs for Tracked Devices");
    else if (kind == QLatin1String("by_uniqueid"))
        h.caption = QStringLiteral("Usage Tracking for Unique ID ") + filter;
    else if (kind == QLatin1String("tracked_devices")) {
        h.caption = QStringLiteral("Total Tracked Devices");
        h.countHeader = true;
        h.multiSelect = true;
    } else if (kind == QLatin1String("user_devices")) {
        h.caption = QStringLiteral("Unique Devices for UserID '") + filter + QLatin1Char('\'');
        h.backShown = true;
    } else if (kind == QLatin1String("session")) {
        h.caption = byUser ? QStringLiteral("Tracked Sessions for UserID '") + filter + QLatin1Char('\'')
                           : QStringLiteral("Tracked Sessions for Unique ID ") + filter;
        h.backShown = saved;
    } else if (kind == QLatin1String("statistics")) {
        ofDevice("Tracked Statistics for Unique ID ");
    } else if (kind == QLatin1String("activity")) {
        // Here the filter is a user ID without a session part, so it must not go through ofDevice.
        if (byUser) {
            h.caption = QStringLiteral("Tracked Activity for UserID '") + filter + QLatin1Char('\'');
            h.backShown = true;
        } else {
            ofDevice("Tracked Activity for Unique ID ");
        }
    } else if (kind == QLatin1String("userid")) {
        ofDevice("Tracked UserIDs for Unique ID ");
    } else if (kind == QLatin1String("logons")) {
        h.caption = QStringLiteral("Logon Events for UserID '") + filter + QLatin1Char('\'');
        h.backShown = true;
    }
    return h;
}

// The number carries a trailing blank; kinds without a count get an empty string, not a zero.
QString UsageTracking_CountLabel(const QString& kind, int rows)
{
    if (kind == QLatin1String("tracked_devices") || kind == kTrackedUserId || isByKind(kind))
        return QString::number(rows) + QLatin1Char(' ');
    return {};
}

QString UsageTracking_CaptionCount(const QString& kind, int rows)
{
    if (kind == QLatin1String("session") || kind == QLatin1String("activity") || kind == QLatin1String("userid"))
        return QStringLiteral(" (%1 items)").arg(rows);
    // With more than one row the last is the totals row and is not counted: 5 rows give " (4
    // items)". A lone row counts as it is.
    if (kind == QLatin1String("statistics"))
        return QStringLiteral(" (%1 items)").arg(rows > 1 ? rows - 1 : rows);
    return {};
}

// Makes typed text fit for one request field. Double quotes are removed, and a value left empty
// becomes a single blank, so the field is never empty.
QString UsageTracking_PropertyValue(const QString& typed)
{
    QString v = typed.trimmed();
    v.replace(QLatin1Char('~'), QLatin1Char('-'));
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    v.remove(QLatin1Char('"'));
    return v.isEmpty() ? QStringLiteral(" ") : v;
}

// The four property values are inserted as they are, so they must have been through
// UsageTracking_PropertyValue first; a '~' in one would shift the fields behind it. A row tag
// "10|X" ends the request with "~1~0~X~".
QString UsageTracking_PropertiesRequest(const QString& uniqueId, const QString& rowTag, const QString& country,
                                        const QString& division, const QString& location, const QString& assetTag)
{
    const qsizetype bar = rowTag.indexOf(QLatin1Char('|'));
    const QString flags = bar < 0 ? rowTag : rowTag.left(bar);
    QString tail = bar < 0 ? QString() : rowTag.mid(bar + 1).trimmed();
    // A missing or blank tail is sent as one blank, just like an empty property value.
    if (tail.isEmpty())
        tail = QStringLiteral(" ");
    return QStringLiteral("A8~1C~P~") + uniqueId + QLatin1Char('~') + country + QLatin1Char('~') + division
           + QLatin1Char('~') + location + QLatin1Char('~') + assetTag + QLatin1Char('~') + flags.mid(0, 1)
           + QLatin1Char('~') + flags.mid(1, 1) + QLatin1Char('~') + tail + QLatin1Char('~');
}

// The id is sent 12 characters wide: "ABC" is followed by nine blanks. A longer one is refused,
// since leftJustified would not shorten it.
std::optional<QString> UsageTracking_DeleteRequest(const QString& uniqueId)
{
    const QString id = uniqueId.trimmed();
    if (id.size() > 12)
        return std::nullopt;
    return QStringLiteral("A8~1C~D~") + id.leftJustified(12, QLatin1Char(' ')) + QLatin1Char('~');
}

// Only the exact reply "~1~" counts as deleted. message may be null and is written only for
// ServerError.
UsageDeleteOutcome UsageTracking_DeleteOutcome(const QString& reply, QString* message)
{
    if (!reply.startsWith(QLatin1String("~Error")))
        return reply == QLatin1String("~1~") ? UsageDeleteOutcome::Deleted : UsageDeleteOutcome::Unexpected;
    if (reply.contains(QLatin1String("has child records")))
        return UsageDeleteOutcome::HasChildren;
    // Skips the 8 characters of "~Error: " and drops the closing '~', so "~Error: Locked~" gives
    // "Locked". With 8 characters or fewer nothing is left, and chopping one more would be out of
    // range.
    if (message)
        *message = reply.mid(8).chopped(reply.size() > 8 ? 1 : 0).trimmed();
    return UsageDeleteOutcome::ServerError;
}

} // namespace qv::admin
