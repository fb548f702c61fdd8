/*
 * Builds a repeatable in-memory sample of devices with nested sessions and answers tilde-separated
 * text requests on it. UsageStore::generate() derives the records by arithmetic on the device
 * index, so the same count gives the same data each time. UsageStore::answer() splits a request,
 * chooses by its letter and hands lists to helpers that walk m_devices in stored order and wrap
 * their records with reply(). Deletes and property updates change m_devices in place, so later
 * lists show them until generate() runs again. Fields are addressed by fixed column numbers, which
 * generate() and the queries must agree on.
 */
#include "simserver/usage.h"

#include <QSet>

namespace simserver {

namespace {

const QString kAllSessions = QStringLiteral("00000");

// The width is a minimum: n(5, 2) gives "05", while a longer number keeps all its digits.
QString n(qint64 v, int width)
{
    return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
}

// The day wraps after 28, so the date is valid for any device index, and the hour wraps at 24
// without moving the day. stamp(1, 21613) gives "2025-11-02 06:00:13".
QString stamp(int day, int second)
{
    return QStringLiteral("2025-11-%1 %2:%3:%4")
        .arg(n(1 + day % 28, 2), n(second / 3600 % 24, 2), n(second / 60 % 60, 2), n(second % 60, 2));
}

// The administrator doubles apostrophes (its database quoting); the store keeps them single.
QString unquote(const QString& text)
{
    QString t = text;
    return t.replace(QLatin1String("''"), QLatin1String("'"));
}

QString reply(const QStringList& records)
{
    // Without this case an empty list would come out as "~~", which is also the reply for a single
    // empty record.
    if (records.isEmpty())
        return QStringLiteral("~Success~");
    return QLatin1Char('~') + records.join(QLatin1Char('~')) + QLatin1Char('~');
}

QString activityRecord(const QStringList& a, int build)
{
    // The user is the fourth text of an activity record, so keeping the first three drops just
    // that.
    return (build < 146 ? a.mid(0, 3) : a).join(QLatin1Char('|'));
}

} // namespace

void UsageStore::generate(int count)
{
    static const char* countries[] = {"United States", "Canada", "Germany", " ", "United States", ""};
    static const char* divisions[] = {"North", "South", "null", "East"};
    static const char* locations[] = {"Dock 1", "Dock 2", "Cold Store", "Yard"};
    // A second call replaces the sample, undoing earlier deletes and updates.
    m_devices.clear();
    m_devices.reserve(count);
    for (int i = 0; i < count; ++i) {
        Device d;
        QStringList& f = d.fields;
        // All 26 columns exist before any is set by index. Columns 10 to 16, 18 and 19 stay empty
        // but still take their place between the '|' separators.
        for (int k = 0; k < 26; ++k)
            f << QString();
        f[0] = QStringLiteral("UID") + n(i + 1, 9);
        f[1] = i % 2 ? QStringLiteral("RF-7000") : QStringLiteral("VC-5090");
        f[2] = i == 2 ? QStringLiteral("annulled-2") : i == 4 ? QStringLiteral("Nullbox") : QStringLiteral("RF") + n(i + 1, 4);
        // The index is written as six hex digits: i = 9 gives "0017A400000A".
        f[3] = QStringLiteral("0017A4%1").arg(i + 1, 6, 16, QLatin1Char('0')).toUpper();
        f[4] = QStringLiteral("10.1.%1.%2").arg(i / 250 % 250).arg(i % 250 + 1);
        f[5] = i % 7 == 3 ? QStringLiteral("10.1.%1.%2").arg(i / 250 % 250).arg(i % 250 + 3) : f[4];
        f[6] = QStringLiteral("12.1.%1").arg(i % 3);
        f[7] = QStringLiteral("x");
        f[8] = i % 2 ? QStringLiteral("20") : QStringLiteral("40");
        f[9] = i % 2 ? QStringLiteral("16") : QStringLiteral("25");
        // Two of every five devices get a fixed special value, the rest a 14-digit time: i = 7
        // gives 20251108070749.
        f[17] = i % 5 == 0 ? QStringLiteral("99999999999999")
              : i % 5 == 1 ? QStringLiteral("0")
                           : QStringLiteral("202511%1%2%3%4").arg(n(1 + i % 28, 2), n(i % 24, 2), n(i % 60, 2), n((i * 7) % 60, 2));
        f[20] = i % 3 ? QStringLiteral("YNY") : QStringLiteral("NNY");
        f[21] = QString::fromLatin1(countries[i % 6]);
        f[22] = QString::fromLatin1(divisions[i % 4]);
        // Halving the index changes the location at every second device, so it does not run in
        // step with the division.
        f[23] = QString::fromLatin1(locations[(i / 2) % 4]);
        f[24] = i % 4 ? QStringLiteral("AT-") + n(i + 1, 5) : QString();
        f[25] = QStringLiteral("T%1").arg(i % 10);
        // Every sixth device has no sessions: the only kind a delete removes.
        const int sessions = i < kSessionDevices && i % 6 != 5 ? 1 + i % 3 : 0;
        for (int s = 0; s < sessions; ++s) {
            Session x;
            // A device has at most three sessions, so stepping by three keeps the ids unique:
            // device 0 starts at 00001, device 1 at 00004. Counting from 1 keeps "00000" free for
            // its meaning of all sessions.
            const QString sid = n(i * 3 + s + 1, 5);
            // Sessions of a device start two hours apart and last 3000 seconds, so they do not
            // overlap.
            const int start = 3600 * 6 + s * 7200 + i * 13;
            // The last session of every fourth device has an empty end.
            const QString begin = stamp(i, start), end = s + 1 == sessions && i % 4 == 0 ? QString() : stamp(i, start + 3000);
            const QString name = f[2];
            // Device name, address and version are copied here. The P request changes only columns
            // 21 to 24, so these copies keep matching their device.
            x.fields = {begin, sid, QStringLiteral("Warehouse"), QStringLiteral("Main Hosts"), QStringLiteral("WMS"),
                        QStringLiteral("10.9.0.1"), QStringLiteral("23"), i % 2 ? QStringLiteral("VT") : QStringLiteral("5250"),
                        QStringLiteral("24x80"), QStringLiteral("16x20"), name, QString::number(s % 4),
                        QStringLiteral("10.9.0.2:3006"), f[4] + QStringLiteral(":%1").arg(40000 + s), f[6], end};
            for (int k = 0; k < 3; ++k) {
                QStringList st = {stamp(i, start + 600 * (k + 1)), sid};
                // The third number is lifted above two billion to give large values. The highest
                // is 2000003600, for i = 399 and k = 2, which still fits a 32-bit int.
                for (int c = 0; c < 12; ++c)
                    st << QString::number((i + 1) * (c + 1) * (k + 1) + (c == 2 ? 2000000000 : 0));
                x.statistics << st;
            }
            // Four user ids are shared by all devices, so a list for one user spans several
            // devices.
            const QString user = QStringLiteral("op") + QString::number(i % 4 + 1);
            x.activity << QStringList{stamp(i, start + 60), sid, QStringLiteral("Signed on to WMS"), user}
                       << QStringList{stamp(i, start + 2400), sid, QStringLiteral("Scanned pallet P-%1").arg(i), user};
            x.users << QStringList{stamp(i, start + 30), user, QStringLiteral("Logged On"), name, sid}
                    << QStringList{stamp(i, start + 2900), user, QStringLiteral("Logged Off"), name, sid};
            d.sessions << x;
        }
        m_devices << d;
    }
}

// The pointer leads into m_devices and must not be kept across a change of that list.
UsageStore::Device* UsageStore::find(const QString& uid)
{
    for (Device& d : m_devices)
        if (d.fields.at(0) == uid)
            return &d;
    return nullptr;
}

// An empty what selects every device. A what other than the three names compares the value with
// the unique id in column 0.
QString UsageStore::devices(const QString& what, const QString& value) const
{
    const int column = what == QLatin1String("COUNTRY")    ? 21
                       : what == QLatin1String("DIVISION") ? 22
                       : what == QLatin1String("LOCATION") ? 23
                                                           : 0;
    QStringList out;
    for (const Device& d : m_devices) {
        // A blank name is asked for as one blank and matches every blank name.
        if (!what.isEmpty() && d.fields.at(column).trimmed() != value.trimmed())
            continue;
        out << d.fields.join(QLatin1Char('|'));
    }
    return reply(out);
}

// Lists each distinct value once, in order of first appearance. Values are compared untrimmed, so
// " " and "" are separate entries: six or more devices give "~United States~Canada~Germany~ ~~"
// for the countries.
QString UsageStore::names(int column) const
{
    QStringList out;
    QSet<QString> seen;
    for (const Device& d : m_devices) {
        const QString v = d.fields.at(column);
        if (!seen.contains(v)) {
            seen.insert(v);
            out << v;
        }
    }
    return reply(out);
}

// Collects the ids from the user events, not from the activity records, each once in order of
// first appearance.
QString UsageStore::userIds() const
{
    QStringList out;
    QSet<QString> seen;
    for (const Device& d : m_devices)
        for (const Session& s : d.sessions)
            for (const QStringList& u : s.users)
                if (!seen.contains(u.at(1))) {
                    seen.insert(u.at(1));
                    out << u.at(1);
                }
    return reply(out);
}

// The filter holds the unique id and, optionally, a session id. "STATISTICS|UID000000001|00001"
// yields the three rows of that session. An unknown device or an unknown what leaves the list
// empty and so gives "~Success~".
QString UsageStore::ofDevice(const QString& what, const QStringList& filter, int build) const
{
    const QString uid = filter.value(0);
    const QString sid = filter.value(1, kAllSessions);
    QStringList out;
    for (const Device& d : m_devices) {
        if (d.fields.at(0) != uid)
            continue;
        if (what == QLatin1String("DEVICE"))
            out << d.fields.join(QLatin1Char('|'));
        for (const Session& s : d.sessions) {
            // Session lists skip the session filter below and show every session of the device.
            if (what == QLatin1String("SESSION")) {
                out << s.fields.join(QLatin1Char('|'));
                continue;
            }
            if (sid != kAllSessions && s.fields.at(1) != sid)
                continue;
            if (what == QLatin1String("STATISTICS"))
                for (const QStringList& r : s.statistics)
                    out << r.join(QLatin1Char('|'));
            if (what == QLatin1String("ACTIVITY"))
                for (const QStringList& r : s.activity)
                    out << activityRecord(r, build);
            if (what == QLatin1String("USERID"))
                for (const QStringList& r : s.users)
                    out << r.join(QLatin1Char('|'));
        }
    }
    return reply(out);
}

// A session counts as the user's when at least one of its user events names that user. Activity is
// matched on the record's own user instead, whatever the session's events say.
QString UsageStore::ofUser(const QString& what, const QString& user, int build) const
{
    QStringList out;
    for (const Device& d : m_devices) {
        bool used = false;
        for (const Session& s : d.sessions) {
            bool inSession = false;
            for (const QStringList& u : s.users) {
                if (u.at(1) != user)
                    continue;
                inSession = true;
                if (what == QLatin1String("LOGONS"))
                    out << u.join(QLatin1Char('|'));
            }
            used = used || inSession;
            if (inSession && what == QLatin1String("SESSION"))
                out << s.fields.join(QLatin1Char('|'));
            if (what == QLatin1String("ACTIVITY"))
                for (const QStringList& a : s.activity)
                    if (a.value(3) == user)
                        out << activityRecord(a, build);
        }
        // Written after the session loop, so a device appears once however many sessions the user
        // had on it.
        if (used && what == QLatin1String("DEVICE"))
            out << d.fields.join(QLatin1Char('|'));
    }
    return reply(out);
}

QString UsageStore::answer(const QString& request, int build, QString* result)
{
    // "A8~1C~" letter "~" [what "|" filter...] "~"
    const QStringList f = request.split(QLatin1Char('~'));
    // value() gives an empty text where a part is absent, so a request that is too short ends at
    // the refusal at the bottom.
    const QString letter = f.value(2);
    *result = QStringLiteral("listed");
    if (letter == QLatin1String("L") || letter == QLatin1String("U")) {
        const QStringList spec = f.value(3).split(QLatin1Char('|'));
        const QString what = spec.value(0);
        // Apostrophes are undoubled only after the split at '|', in each filter by itself.
        QStringList filter = spec.mid(1);
        for (QString& part : filter)
            part = unquote(part);
        if (letter == QLatin1String("U")) {
            if (what.isEmpty())
                return userIds();
            return ofUser(what, filter.value(0), build);
        }
        if (what.isEmpty())
            return devices({}, {});
        // The same word has two uses: "COUNTRY" alone lists the country names, "COUNTRY|Canada"
        // the devices of that country. A list of a device's records without its id ends as an
        // unknown list.
        if (filter.isEmpty()) {
            const int column = what == QLatin1String("COUNTRY") ? 21 : what == QLatin1String("DIVISION") ? 22
                             : what == QLatin1String("LOCATION") ? 23 : -1;
            if (column < 0) {
                *result = QStringLiteral("unknown");
                return QStringLiteral("~Error: unknown list ") + what + QLatin1Char('~');
            }
            return names(column);
        }
        if (what == QLatin1String("COUNTRY") || what == QLatin1String("DIVISION") || what == QLatin1String("LOCATION"))
            return devices(what, filter.value(0));
        return ofDevice(what, filter, build);
    }
    if (letter == QLatin1String("D")) {
        const QString uid = f.value(3).trimmed();
        for (qsizetype i = 0; i < m_devices.size(); ++i) {
            if (m_devices.at(i).fields.at(0) != uid)
                continue;
            // Only a device without sessions can go: UID000000006 is the first of them, while
            // UID000000001 is refused.
            if (!m_devices.at(i).sessions.isEmpty()) {
                *result = QStringLiteral("children");
                return QStringLiteral("~Error: Unique ID ") + uid + QStringLiteral(" has child records~");
            }
            // Removing shifts the later entries, which does no harm because the loop is left at
            // once.
            m_devices.removeAt(i);
            *result = QStringLiteral("deleted");
            return QStringLiteral("~1~");
        }
        *result = QStringLiteral("unknown");
        return QStringLiteral("~Error: Unique ID ") + uid + QStringLiteral(" is not tracked~");
    }
    // Parts 4 to 7 go to columns 21 to 24. The parts after them must be present but are not read,
    // and a shorter P request is refused as not understood.
    if (letter == QLatin1String("P") && f.size() >= 11) {
        Device* d = find(f.at(3));
        if (!d) {
            *result = QStringLiteral("unknown");
            return QStringLiteral("~Error: Unique ID ") + f.at(3) + QStringLiteral(" is not tracked~");
        }
        // A blank stands for no value.
        for (int k = 0; k < 4; ++k)
            d->fields[21 + k] = unquote(f.at(4 + k)).trimmed();
        *result = QStringLiteral("updated");
        return QStringLiteral("~Success~");
    }
    *result = QStringLiteral("refused");
    return QStringLiteral("~Error: request not understood~");
}

} // namespace simserver
