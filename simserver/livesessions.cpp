/*
 * Keeps a list of terminal sessions, filled from an XML file, from generated test data or from
 * connected console clients, and answers lookups on it. One field table drives both the reading of
 * XML attributes and the layout of the fixed-column record, so the two stay in step. Ids are
 * compared in a normalised form throughout. The lookups hand out pointers into the list itself, so
 * those last only until the list is next changed.
 */
#include "simserver/livesessions.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>

namespace simserver {

namespace {

// Attribute names of sessions.xml, in record order.
struct Field {
    const char* name;
    // A pointer to member lets one loop read or write whichever string the table row names.
    QString LiveSession::*member;
    int column;   // 1-based column of the record
    int width;
};

// Each field starts one column after the previous one ends, leaving a separator between them:
// sessionID fills columns 7 to 11, column 12 is free, and deviceName starts at 13. Changing a
// width means moving every later column.
const Field kFields[] = {
    {"sessionID", &LiveSession::sessionID, 7, 5},
    {"deviceName", &LiveSession::deviceName, 13, 10},
    {"IPAddress", &LiveSession::IPAddress, 24, 15},
    {"sessionStarted", &LiveSession::sessionStarted, 40, 19},
    {"lastActivity", &LiveSession::lastActivity, 60, 19},
    {"deviceType", &LiveSession::deviceType, 80, 10},
    {"clientVersion", &LiveSession::clientVersion, 91, 10},
    {"clientStatus", &LiveSession::clientStatus, 102, 10},
    {"macAddress", &LiveSession::macAddress, 113, 12},
    {"deviceHeight", &LiveSession::deviceHeight, 126, 2},
    {"deviceWidth", &LiveSession::deviceWidth, 129, 2},
    {"isMonitored", &LiveSession::isMonitored, 132, 1},
    {"userID", &LiveSession::userID, 134, 20},
    {"isActive", &LiveSession::isActive, 155, 1},
    {"deviceManagement", &LiveSession::deviceManagement, 157, 1},
    {"deviceManagementAllowed", &LiveSession::deviceManagementAllowed, 159, 1},
    {"deviceGroup", &LiveSession::deviceGroup, 161, 50},
    {"deviceCRC", &LiveSession::deviceCRC, 212, 8},
    {"sessionStatus", &LiveSession::sessionStatus, 221, 15},
    {"logFileSuffix", &LiveSession::logFileSuffix, 237, 31},
    {"hostIPAddress", &LiveSession::hostIPAddress, 269, 15},
    {"publicIPAddress", &LiveSession::publicIPAddress, 285, 15},
    {"hostPort", &LiveSession::hostPort, 301, 5},
    {"clientPort", &LiveSession::clientPort, 307, 5},
    {"clientUID", &LiveSession::clientUID, 313, 12},
};

// Makes padded and unpadded ids compare equal: "00042" and " 42" both become "42". The last
// character is always kept, so "00000" becomes "0" and not an empty key, which the lookups treat
// differently.
QString idKey(const QString& id)
{
    QString t = id.trimmed();
    while (t.size() > 1 && t.startsWith(QLatin1Char('0')))
        t.remove(0, 1);
    return t;
}

// Expects a fresh session, because the ten user variables are appended, not assigned. load() then
// writes them by index and relies on all ten being there.
void defaults(LiveSession& s)
{
    s.isMonitored = QStringLiteral("N");
    s.isActive = QStringLiteral("Y");
    s.deviceManagement = s.deviceManagementAllowed = QStringLiteral("0");
    s.deviceHeight = QStringLiteral("16");
    s.deviceWidth = QStringLiteral("20");
    for (int i = 0; i < 10; ++i)
        s.userVariables << QString();
}

// The reader must stand on the screen's start element, whose attributes are taken before moving
// on. On return it stands on the matching end element, so the caller's loop can continue with the
// next sibling.
HostScreen readScreen(QXmlStreamReader& xml)
{
    HostScreen screen;
    const QXmlStreamAttributes a = xml.attributes();
    screen.emulation = a.value(QLatin1String("emulation")).toString();
    screen.rows = a.value(QLatin1String("rows")).toInt();
    screen.cols = a.value(QLatin1String("cols")).toInt();
    while (xml.readNextStartElement()) {
        const QXmlStreamAttributes e = xml.attributes();
        if (xml.name() == QLatin1String("row")) {
            screen.text << e.value(QLatin1String("text")).toString();
            screen.color << e.value(QLatin1String("color")).toString();
            screen.attr << e.value(QLatin1String("attr")).toString();
        } else if (xml.name() == QLatin1String("field")) {
            screen.fields.append({e.value(QLatin1String("start")).toInt(), e.value(QLatin1String("end")).toInt()});
        }
        // Moves to the end of this child. Without it the next readNextStartElement() would meet
        // the child's own end tag, return false and stop the loop after one row.
        xml.skipCurrentElement();
    }
    return screen;
}

QString xmlText(const QString& text)
{
    QString out = text;
    // The ampersand has to go first; replaced later, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return out;
}

} // namespace

// Flattens the screen into three layers without row breaks, so a position is found by counting
// alone. Each row is therefore cut or padded to exact size: one character per position in the
// text, two digits in colour and attribute. A 24 by 80 screen gives 1920 characters of text before
// escaping and 3840 digits in each of the other layers.
QByteArray captureFile(const HostScreen& screen)
{
    QString text;
    QByteArray color, attr;
    for (int r = 0; r < screen.rows; ++r) {
        // value() gives an empty string for a row that is absent, which then becomes all spaces.
        QString row = screen.text.value(r).left(screen.cols).leftJustified(screen.cols, QLatin1Char(' '));
        for (QChar& c : row)
            if (c.unicode() >= 0xE000 && c.unicode() < 0xE020)
                c = QChar(c.unicode() - 0xE000);
        text += row;
        color += screen.color.value(r).toLatin1().toUpper().left(screen.cols * 2).leftJustified(screen.cols * 2, '0');
        attr += screen.attr.value(r).toLatin1().toUpper().left(screen.cols * 2).leftJustified(screen.cols * 2, '0');
    }
    QByteArray out = "<screenmap host_emulation=\"" + xmlText(screen.emulation).toUtf8() + "\" host_rows=\""
                     + QByteArray::number(screen.rows) + "\" host_cols=\"" + QByteArray::number(screen.cols) + "\">";
    out += "<text_layer>\"" + xmlText(text).toUtf8() + "\"</text_layer>";
    out += "<color_layer>" + color + "</color_layer><attribute_layer>" + attr + "</attribute_layer>";
    out += "<input_fields>";
    for (const auto& [start, end] : screen.fields)
        out += "<field start_pos=\"" + QByteArray::number(start) + "\" end_pos=\"" + QByteArray::number(end) + "\"/>";
    out += "</input_fields></screenmap>";
    return out;
}

bool isRecordLength(int length)
{
    // The shorter lengths are prefixes of the full record, cut on field boundaries: 155 ends with
    // isActive, 236 with the separator after sessionStatus, 312 with the one after clientPort.
    return length == 155 || length == 236 || length == 312 || length == kFullRecordLength;
}

QString subnetOf(const QString& ip)
{
    const QStringList octets = ip.trimmed().split(QLatin1Char('.'));
    return octets.size() < 3 ? QString() : octets.mid(0, 3).join(QLatin1Char('.')) + QLatin1Char('.');
}

bool LiveSessions::load(const QString& path, QString* error)
{
    // The old list is dropped before anything is read. A file that does not exist is a success
    // with no sessions, while after a parse error the sessions read before it remain in the list.
    m_sessions.clear();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QXmlStreamReader xml(&file);
    if (xml.readNextStartElement() && xml.name() == QLatin1String("sessions")) {
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("session")) {
                xml.skipCurrentElement();
                continue;
            }
            LiveSession s;
            defaults(s);
            const QXmlStreamAttributes a = xml.attributes();
            // A default survives only where the attribute is absent; one that is present but empty
            // overwrites it.
            for (const Field& f : kFields)
                if (a.hasAttribute(QLatin1String(f.name)))
                    s.*(f.member) = a.value(QLatin1String(f.name)).toString();
            for (int i = 0; i < 10; ++i)
                s.userVariables[i] = a.value(QStringLiteral("var%1").arg(i + 1)).toString();
            s.transferResult = a.value(QLatin1String("transferResult")).toString();
            // Has to run even for a session without a screen, since it takes the reader to the
            // session's end tag, from where the outer loop finds the next session.
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("screen"))
                    s.screen = readScreen(xml);
                else
                    xml.skipCurrentElement();
            }
            m_sessions << s;
        }
    }
    // readNextStartElement() returns false both at a normal end and on malformed XML, so only this
    // check tells them apart.
    if (xml.hasError()) {
        *error = QStringLiteral("%1: line %2: %3").arg(path).arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    return true;
}

// Replaces the whole list, console sessions included. All values derive from the index, so the
// same count gives the same sessions again.
void LiveSessions::generate(int count)
{
    static const char* types[] = {"CK3X", "MC9200", "VC8300", "TC52"};
    static const char* groups[] = {"Dock", "Warehouse", "Base Device Defaults"};
    static const char* statuses[] = {"TE-5250", "TE-3270", "TE-VT-VELMORA", "kVR0003 5250"};
    m_sessions.clear();
    m_sessions.reserve(count);
    for (int i = 0; i < count; ++i) {
        LiveSession s;
        defaults(s);
        const int n = i + 1;
        // The modulo keeps the id within the five columns the record gives it; entry 42 gets
        // 00042.
        s.sessionID = QStringLiteral("%1").arg(n % 100000, 5, 10, QLatin1Char('0'));
        s.deviceName = QStringLiteral("DEV%1").arg(n, 5, 10, QLatin1Char('0'));
        s.IPAddress = QStringLiteral("10.1.%1.%2").arg(i / 250 % 256).arg(i % 250 + 1);
        // Last activity runs backwards through the day so a sort has work to do.
        const int secs = (i * 7919) % 86400;
        s.sessionStarted = QStringLiteral("12/17/2026 06:00:00");
        // Entry index 1 gives 7919 seconds, which is 02:11:59. Index 11 gives 87109, wraps past
        // the day's 86400 to 709 and becomes 00:11:49, so the list is not in time order.
        s.lastActivity = QStringLiteral("12/17/2026 %1:%2:%3")
                             .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                             .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(secs % 60, 2, 10, QLatin1Char('0'));
        s.deviceType = QLatin1String(types[i % 4]);
        s.clientVersion = QStringLiteral("2.10.4");
        s.clientStatus = i % 5 == 0 ? QStringLiteral("Asleep") : QStringLiteral("Awake");
        // Six hex digits complete the twelve characters of the field: number 255 gives
        // 0017A40000FF.
        s.macAddress = QStringLiteral("0017A4%1").arg(n, 6, 16, QLatin1Char('0')).toUpper();
        s.userID = QStringLiteral("USER%1").arg(n);
        s.deviceGroup = QLatin1String(groups[i % 3]);
        s.deviceCRC = QStringLiteral("1A2B3C4D");
        s.sessionStatus = QLatin1String(statuses[i % 4]);
        s.logFileSuffix = s.IPAddress;
        s.hostIPAddress = QStringLiteral("127.0.0.1");
        s.publicIPAddress = s.IPAddress;
        s.hostPort = QStringLiteral("3006");
        s.clientPort = QString::number(40000 + i % 20000);
        s.clientUID = QStringLiteral("UID%1").arg(n, 9, 10, QLatin1Char('0'));
        m_sessions << s;
    }
}

// Puts a connected console client into the same form as the other sessions, so that lookups and
// records need no special case for it.
LiveSession consoleSession(const ConsoleClient& c)
{
    LiveSession s;
    defaults(s);
    const QString time = QStringLiteral("MM/dd/yyyy HH:mm:ss");
    // setConsoleSessions() recognises the entries it has to replace by this flag.
    s.console = true;
    s.sessionID = c.id;
    // The console client reports no device type of its own: its name stands for it.
    s.deviceName = s.deviceType = c.deviceName;
    s.IPAddress = c.address;
    s.publicIPAddress = c.publicAddress;
    s.sessionStarted = c.started.toString(time);
    s.lastActivity = c.lastActivity.toString(time);
    s.clientVersion = c.version;
    s.clientStatus = QStringLiteral("Awake");
    s.macAddress = c.macAddress;
    s.deviceCRC = c.crc;
    // Until the client has answered the device query, the size it shows by default.
    s.deviceHeight = c.rows.isEmpty() ? QStringLiteral("25") : c.rows;
    s.deviceWidth = c.cols.isEmpty() ? QStringLiteral("80") : c.cols;
    s.isMonitored = c.monitored ? QStringLiteral("Y") : QStringLiteral("N");
    s.deviceGroup = QStringLiteral("Base Device Defaults");
    s.sessionStatus = QStringLiteral("TE-VT220");
    s.logFileSuffix = c.id;
    s.hostIPAddress = c.hostAddress;
    s.hostPort = QString::number(c.hostPort);
    s.clientPort = QString::number(c.clientPort);
    s.clientUID = c.macAddress;
    return s;
}

// Swaps the earlier console entries for the given ones and leaves the others in place and in
// order, with the new ones at the end. The sessions passed in need their console flag set, or the
// next call would keep them and add them a second time.
void LiveSessions::setConsoleSessions(const QList<LiveSession>& sessions)
{
    m_sessions.removeIf([](const LiveSession& s) { return s.console; });
    m_sessions << sessions;
}

LiveSession* LiveSessions::find(const QString& id)
{
    const QString key = idKey(id);
    // A blank id matches nothing, even if some session has a blank id itself.
    if (key.isEmpty())
        return nullptr;
    for (LiveSession& s : m_sessions)
        if (idKey(s.sessionID) == key)
            return &s;
    return nullptr;
}

bool LiveSessions::remove(const QString& id)
{
    const QString key = idKey(id);
    for (qsizetype i = 0; i < m_sessions.size(); ++i)
        if (!key.isEmpty() && idKey(m_sessions.at(i).sessionID) == key) {
            // Returning right after the removal matters, as the later entries have moved down by
            // one. Only the first match goes.
            m_sessions.removeAt(i);
            return true;
        }
    return false;
}

// Starts from a line of "~" and overwrites the tag and the fields, so what is left between them
// serves as separators. The tag has the six columns before sessionID; a longer one would be partly
// overwritten.
QByteArray LiveSessions::record(const QByteArray& tag, const LiveSession& s, int length)
{
    QByteArray t(kFullRecordLength, '~');
    t.replace(0, tag.size(), tag);
    // Values are padded and also cut to the field's width. A replacement of another length would
    // shift all the columns behind it.
    for (const Field& f : kFields)
        t.replace(f.column - 1, f.width, (s.*(f.member)).leftJustified(f.width, QLatin1Char(' '), true).toLatin1());
    return t.left(length);
}

QByteArray LiveSessions::blankRecord(const QByteArray& tag, int length)
{
    LiveSession none;
    return record(tag, none, length);
}

// Lets a caller walk the list one session at a time: id "0", or "00000", gives the first, and each
// id after that gives its successor. Null means the end, but also an id that is no longer in the
// list, so removing the current session ends a walk.
const LiveSession* LiveSessions::after(const QString& id) const
{
    const QString key = idKey(id);
    if (key == QLatin1String("0"))
        return m_sessions.isEmpty() ? nullptr : &m_sessions.first();
    for (qsizetype i = 0; i < m_sessions.size(); ++i)
        if (idKey(m_sessions.at(i).sessionID) == key)
            return i + 1 < m_sessions.size() ? &m_sessions.at(i + 1) : nullptr;
    return nullptr;
}

QStringList LiveSessions::groups(const QString& kind) const
{
    QSet<QString> seen;
    QStringList names;
    for (const LiveSession& s : m_sessions) {
        // Kinds other than "S" and "T" list the device groups.
        const QString n = kind == QLatin1String("S")   ? subnetOf(s.IPAddress)
                          : kind == QLatin1String("T") ? s.deviceType.trimmed()
                                                       : s.deviceGroup.trimmed();
        if (!n.isEmpty() && !seen.contains(n)) {
            seen.insert(n);
            names << n;
        }
    }
    // Sorted as text, not by number: "10.1.10." comes before "10.1.2.".
    std::sort(names.begin(), names.end());
    return names;
}

// The level below groups(): the distinct subnets in which a device type ("T") or, for other kinds,
// a device group has sessions.
QStringList LiveSessions::subnets(const QString& kind, const QString& name) const
{
    QSet<QString> seen;
    QStringList names;
    for (const LiveSession& s : m_sessions) {
        const QString own = kind == QLatin1String("T") ? s.deviceType.trimmed() : s.deviceGroup.trimmed();
        const QString n = subnetOf(s.IPAddress);
        if (own == name.trimmed() && !n.isEmpty() && !seen.contains(n)) {
            seen.insert(n);
            names << n;
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Selects the sessions behind a choice made from groups() and subnets(). "A" ignores both name and
// subnet, "S" uses only the subnet, "U" compares the name with the client UID, and "T" and "G"
// need both to match. An unknown kind selects nothing, unlike in groups(). The subnet must be in
// the form subnetOf() returns, so "10.1.2" without its final dot finds no session.
QList<const LiveSession*> LiveSessions::matching(const QString& kind, const QString& name, const QString& subnet) const
{
    QList<const LiveSession*> out;
    const QString n = name.trimmed();
    const QString sub = subnet.trimmed();
    for (const LiveSession& s : m_sessions) {
        bool take = false;
        if (kind == QLatin1String("A"))
            take = true;
        else if (kind == QLatin1String("S"))
            take = subnetOf(s.IPAddress) == sub;
        else if (kind == QLatin1String("T"))
            take = s.deviceType.trimmed() == n && subnetOf(s.IPAddress) == sub;
        else if (kind == QLatin1String("G"))
            take = s.deviceGroup.trimmed() == n && subnetOf(s.IPAddress) == sub;
        else if (kind == QLatin1String("U"))
            take = s.clientUID.trimmed() == n;
        if (take)
            out << &s;
    }
    return out;
}

} // namespace simserver
