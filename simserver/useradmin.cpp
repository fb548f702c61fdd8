// User administration of the stand-in server (request 19, every letter but G, I and X): users,
// groups, their rights, origin addresses and connection filters, kept in users.xml.

#include "simserver/scrambler.h"
#include "simserver/simserver.h"

#include <QHostAddress>

namespace simserver {

namespace {

// Counts characters and limits user ids, group names and descriptions alike.
constexpr int kMaxName = 50;

// Rights a requester needs per letter (any one of them).
QList<int> rightsFor(char letter)
{
    // An empty list means that no right can grant the request. A letter added to fieldCount()
    // therefore needs an entry here too, or it is refused as not authorized.
    switch (letter) {
    case 'L': return {73};
    case 'M': return {78, 73};
    case 'O': return {73};
    case 'C': return {74};
    case 'E':
    case 'P':
    case 'J': return {75};
    case 'D': return {76};
    case 'S': return {77};
    case 'N': return {79};
    case 'U': return {80};
    case 'H': return {81};
    default: return {};
    }
}

// Fields after the letter each request carries (E depends on the build).
int fieldCount(char letter, int build)
{
    // The count includes the id or group name. From build 140 on, E carries a description between
    // the id and the group; -1 marks a letter the server does not know.
    switch (letter) {
    case 'L':
    case 'M': return 0;
    case 'C':
    case 'D':
    case 'H':
    case 'N':
    case 'O': return 1;
    case 'P':
    case 'S':
    case 'U': return 2;
    case 'J': return 4;
    case 'E': return build >= 140 ? 4 : 3;
    default: return -1;
    }
}

// The length must match exactly. 'G' is accepted only in a user's own rights (letter E), not in
// those of a group or a filter.
bool rightsString(const QString& text, bool users)
{
    if (text.size() != kRightsLength)
        return false;
    for (QChar c : text)
        if (c != u'Y' && c != u'N' && !(users && c == u'G'))
            return false;
    return true;
}

bool ipv4(const QString& text)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QString& p : parts) {
        bool ok = false;
        const int v = p.toInt(&ok);
        // The length limit refuses a part such as "0001", which toInt() alone would read as 1.
        if (!ok || p.isEmpty() || p.size() > 3 || v < 0 || v > 255)
            return false;
    }
    return true;
}

QString unescaped(const QByteArray& field)
{
    // Undoes the doubled apostrophes of the request: "O''Hare" becomes "O'Hare".
    return QString::fromLatin1(field).replace(QLatin1String("''"), QLatin1String("'"));
}

QByteArray refused(const QString& message)
{
    // "Not logged on." becomes "~0~ERROR:Not logged on.~".
    return "~0~ERROR:" + message.toLatin1() + '~';
}

} // namespace

// Checks run from the general to the particular: known letter, number of fields, separators, name,
// log-on, rights. The cases below rely on this: they index f without testing its size and use self
// without a null test. Each case also makes its own refusals before its first change, so a refused
// request leaves the users and groups as they were. Changes are made in m_users and then written
// with saveUsers(). id is set only when the request carries a name that could be decoded.
QByteArray SimServer::manageUsers(char letter, const QList<QByteArray>& f, const QString& host, QString* result,
                                  QString* id)
{
    const QByteArray done = "~0~1~";
    const auto refuse = [result](const char* why, const QString& message) {
        *result = QString::fromLatin1(why);
        return refused(message);
    };
    if (takeLetter(m_opt.refuseLetters, QLatin1Char(letter)))
        return refuse("refused-option", QStringLiteral("The server refused this request."));
    // C has one field, so its request must split into five parts: "A8", "19", "C", the id and the
    // closing empty text.
    const int count = fieldCount(letter, m_opt.build);
    if (count < 0)
        return refuse("unsupported", QStringLiteral("This request is not supported by this server."));
    // "A8", "19", the letter, the fields, and the empty text after the closing "~".
    if (f.size() != 3 + count + 1)
        return refuse("bad-request", QStringLiteral("Invalid request."));
    // '|' separates the fields of a record in the answers, so a stored value holding one would
    // break the lists. Only the address list of P uses it as its own separator.
    for (int i = 3; i < 3 + count; ++i)
        if (f.at(i).contains('|') && !(letter == 'P' && i == 4))
            return refuse("bad-request", QStringLiteral("The character '|' is not allowed."));

    // The id or group name.
    QString name;
    if (count > 0) {
        const auto decoded = decodeId(f.at(3));
        if (!decoded)
            return refuse("bad-request", QStringLiteral("Invalid request."));
        name = *decoded;
        *id = name;
        // '|' is tested again because the loop above saw only the encoded form of the name.
        // Trimming serves the blank test alone; the name is used with its blanks.
        if (name.trimmed().isEmpty() || name.size() > kMaxName || name.contains(u'|'))
            return refuse("bad-name", QStringLiteral("The name must be 1 to 50 characters without '|'."));
    }

    // The requester is known by the host the request came from, not by anything in the request. No
    // case uses self after adding to or erasing from the user list.
    AdminUser* self = m_users.user(m_loggedOn.value(host));
    if (!self)
        return refuse("refused-not-logged-on", QStringLiteral("Not logged on."));
    const QList<int> needed = rightsFor(letter);
    // Users may read their own origin addresses without holding any right.
    const bool own = letter == 'O' && name == self->id;
    const bool allowed = own || std::any_of(needed.begin(), needed.end(), [&](int r) { return m_users.hasRight(*self, r); });
    if (!allowed)
        return refuse("refused-rights", QStringLiteral("Not authorized."));

    *result = QStringLiteral("done");
    switch (letter) {
    case 'L': {
        QStringList records;
        for (const AdminUser& u : m_users.users()) {
            // An expired password is shown by sending kExpiredMark in place of the date; the
            // stored date stays unchanged.
            QStringList r{u.id, u.type, u.group, u.enabled ? QStringLiteral("1") : QStringLiteral("0"),
                          (u.expired ? kExpiredMark : u.passwordDate).toString(Qt::ISODate)};
            // Older builds get records of five fields. Newer ones get a sixth, where the text
            // "null" stands for an empty description.
            if (m_opt.build >= 140)
                r << (u.description.isEmpty() ? QStringLiteral("null") : u.description);
            records << r.join(u'|');
        }
        if (records.isEmpty())
            return "~0~Success~";
        // The records are joined first and scrambled as one text, so the '~' between them is
        // inside the scrambled part. Only "~0~" and the last '~' are added in plain form.
        return "~0~" + scrambleField(records.join(u'~').toLatin1(), 1, m_opt.keyTable) + '~';
    }
    case 'M': {
        if (m_users.groups().isEmpty())
            return "~0~Success~";
        // Unlike the user list, groups go out unscrambled, each as name, '|', rights and a closing
        // '~'.
        QByteArray answer = "~0~";
        for (const AdminGroup& g : m_users.groups())
            answer += (g.name + u'|' + g.rights).toLatin1() + '~';
        return answer;
    }
    case 'O': {
        const AdminUser* u = m_users.user(name);
        if (!u)
            return refuse("refused-unknown", QStringLiteral("User ID not found."));
        if (u->origins.isEmpty())
            return "~0~Success~";
        // Each address is a record of its own here, although P receives them joined with '|'.
        QByteArray answer = "~0~";
        for (const QString& o : u->origins)
            answer += o.toLatin1() + '~';
        return answer;
    }
    case 'C': {
        if (m_users.userExists(name))
            return refuse("refused-exists", QStringLiteral("The user ID '") + name + QStringLiteral("' already exists."));
        AdminUser u;
        u.id = name;
        // The temporary password is the user id itself, so the key is made from the name.
        u.passwordKey = hashPassword(name);
        u.passwordDate = QDate::currentDate();
        u.expired = true;   // the temporary password must be changed at the first log-on
        m_users.users() << u;
        saveUsers();
        return done;
    }
    case 'N': {
        if (m_users.groupExists(name))
            return refuse("refused-exists", QStringLiteral("The group '") + name + QStringLiteral("' already exists."));
        // A new group starts with every right at 'N', at full length; a U request sets them later.
        m_users.groups() << AdminGroup{name, QString(kRightsLength, u'N')};
        saveUsers();
        return done;
    }
    case 'D': {
        // Comes before the search, so requesters cannot remove the account they are logged on
        // with.
        if (name == self->id)
            return refuse("refused-self", QStringLiteral("You cannot delete your own user ID."));
        QList<AdminUser>& users = m_users.users();
        const auto it = std::find_if(users.begin(), users.end(), [&](const AdminUser& u) { return u.id == name; });
        if (it == users.end())
            return refuse("refused-unknown", QStringLiteral("User ID not found."));
        users.erase(it);
        saveUsers();
        return done;
    }
    case 'H': {
        QList<AdminGroup>& groups = m_users.groups();
        const auto it = std::find_if(groups.begin(), groups.end(), [&](const AdminGroup& g) { return g.name == name; });
        if (it == groups.end())
            return refuse("refused-unknown", QStringLiteral("Group not found."));
        // Together with the group check in E, this keeps every assigned group name pointing to an
        // existing group.
        for (const AdminUser& u : m_users.users())
            if (u.group == name)
                return refuse("refused-members", QStringLiteral("The group '") + name + QStringLiteral("' still has members."));
        groups.erase(it);
        saveUsers();
        return done;
    }
    case 'U': {
        AdminGroup* g = m_users.group(name);
        if (!g)
            return refuse("refused-unknown", QStringLiteral("Group not found."));
        const QString rights = QString::fromLatin1(f.at(4));
        if (!rightsString(rights, false))
            return refuse("refused-rights-string", QStringLiteral("Invalid rights."));
        // The whole string is replaced, so the request must carry all rights, not just the changed
        // ones.
        g->rights = rights;
        saveUsers();
        return done;
    }
    case 'S': {
        AdminUser* u = m_users.user(name);
        if (!u)
            return refuse("refused-unknown", QStringLiteral("User ID not found."));
        const QByteArray word = f.at(4);
        // With other words refused here, the last branch below can only mean "expire".
        if (word != "enable" && word != "disable" && word != "expire")
            return refuse("bad-request", QStringLiteral("Invalid status."));
        // Comparing pointers is enough, as both come from the same lookup. Expiring one's own
        // password is allowed.
        if (u == self && word == "disable")
            return refuse("refused-self", QStringLiteral("You cannot disable your own user ID."));
        if (word == "enable") {
            u->enabled = true;
            // Enabling also starts the count of failures afresh, but leaves an expired password
            // expired.
            u->failures = 0;
        } else if (word == "disable") {
            u->enabled = false;
        } else {
            u->expired = true;
        }
        *result = QString::fromLatin1(word);
        saveUsers();
        return done;
    }
    case 'E': {
        AdminUser* u = m_users.user(name);
        if (!u)
            return refuse("refused-unknown", QStringLiteral("User ID not found."));
        // g is the index of the group field, with the rights right after it: parts 5 and 6 from
        // build 140 on, 4 and 5 before, where no description is sent.
        const int g = m_opt.build >= 140 ? 5 : 4;
        const QString group = unescaped(f.at(g));
        const QString rights = QString::fromLatin1(f.at(g + 1));
        // "*NONE" stands for no group and is stored as it is, without a lookup.
        if (group != QLatin1String("*NONE") && !m_users.group(group))
            return refuse("refused-group", QStringLiteral("Group '") + group + QStringLiteral("' not found."));
        if (!rightsString(rights, true))
            return refuse("refused-rights-string", QStringLiteral("Invalid rights."));
        if (m_opt.build >= 140) {
            const QString description = unescaped(f.at(4));
            if (description.size() > kMaxName)
                return refuse("bad-request", QStringLiteral("The description is too long."));
            u->description = description;
        }
        u->group = group;
        u->rights = rights;
        // J can only add filters, so E empties the list. To replace a user's filters, E must come
        // first, followed by one J for each filter.
        u->filters.clear();
        saveUsers();
        return done;
    }
    case 'J': {
        AdminUser* u = m_users.user(name);
        if (!u)
            return refuse("refused-unknown", QStringLiteral("User ID not found."));
        // The parts are type, value and rights, in that order.
        ConnectionFilter flt{QString::fromLatin1(f.at(4)), unescaped(f.at(5)), QString::fromLatin1(f.at(6))};
        if (!rightsString(flt.rights, false))
            return refuse("refused-rights-string", QStringLiteral("Invalid rights."));
        if (flt.type == QLatin1String("I")) {
            const QStringList range = flt.value.split(u'-');
            if (range.size() > 2 || !std::all_of(range.begin(), range.end(), ipv4))
                return refuse("refused-address", QStringLiteral("Invalid IP address: ") + flt.value);
        } else if (flt.type != QLatin1String("G") || flt.value.trimmed().isEmpty()) {
            return refuse("bad-request", QStringLiteral("Invalid filter."));
        }
        u->filters << flt;
        saveUsers();
        return done;
    }
    case 'P': {
        AdminUser* u = m_users.user(name);
        if (!u)
            return refuse("refused-unknown", QStringLiteral("User ID not found."));
        const QString field = QString::fromLatin1(f.at(4));
        // Splitting an empty text would give one empty address and so a refusal. Treated apart, an
        // empty field clears the list.
        const QStringList addresses = field.isEmpty() ? QStringList() : field.split(u'|');
        for (const QString& a : addresses)
            if (!ipv4(a))
                return refuse("refused-address", QStringLiteral("Invalid IP address: ") + a);
        // Replaces the whole list, and only after every address has passed.
        u->origins = addresses;
        saveUsers();
        return done;
    }
    // fieldCount() already turns away the letters without a case here, so this is reached only if
    // a letter is added there and not in this switch.
    default:
        return refuse("unsupported", QStringLiteral("This request is not supported by this server."));
    }
}

} // namespace simserver
