/*
 * Turns ids, rights and lists into request texts, and answer texts back into entries, users and
 * groups. Going out, an id is escaped, scrambled and joined with the other fields under the letter
 * of its operation. Coming back, UserAdmin_AnswerForm sorts the text first, and the list readers
 * go on only when it holds entries. They return nothing for a refusal just as for an empty list,
 * so a caller that must tell the two apart asks for the form itself. No state is kept between
 * calls.
 */
#include "admin/admins/useradmin.h"

#include "admin/core/fieldscrambler.h"
#include "admin/core/filters.h"
#include "admin/core/textroutines.h"
#include "common/wire/requests.h"

namespace qv::admin {

namespace {

QString scrambled(const QString& text, quint8 r)
{
    return r ? XOR_EncryptWithByte(text, 1, r, scramblerKeyTable()) : XOR_Encrypt(text, 1);
}

const QDate kExpiredMark(2001, 1, 1);

} // namespace

QString UserAdmin_IdField(const QString& id, bool trim, quint8 r)
{
    // Escaping has to come first: once the text is scrambled, its apostrophes and tildes can no
    // longer be found.
    return scrambled(UserAdmin_EscapeField(trim ? id.trimmed() : id), r);
}

QString UserAdmin_IdRequest(QChar letter, const QString& id, quint8 r)
{
    const bool untrimmed = letter == QLatin1Char('O') || letter == QLatin1Char('I');
    return wire::Req_UserAdmin(letter, {UserAdmin_IdField(id, !untrimmed, r)});
}

QString UserAdmin_UpdateUserRequest(const QString& id, const QString& description, const QString& group,
                                    const QString& flags, int serverBuild, quint8 r)
{
    // The number of fields depends on the build: four from build 140 on (id, description, group,
    // rights), three for build 139 (id, group, rights).
    QStringList fields{UserAdmin_IdField(id, true, r)};
    if (serverBuild >= 140)
        fields << UserAdmin_EscapeField(description);
    fields << UserAdmin_EscapeField(group) << flags;
    return wire::Req_UserAdmin(QLatin1Char('E'), fields);
}

QString UserAdmin_FilterRequest(const QString& id, const clsFilter& filter, quint8 r)
{
    return wire::Req_UserAdmin(QLatin1Char('J'), {UserAdmin_IdField(id, true, r), filter.filterType.trimmed(),
                                                  UserAdmin_EscapeField(filter.filterFilter),
                                                  filter.filterFlags.trimmed()});
}

QString UserAdmin_OriginIPsRequest(const QString& id, const QStringList& origins, quint8 r)
{
    QStringList kept;
    // Blank slots are dropped, the others go untrimmed: "A", " ", "B" becomes "A|B".
    for (const QString& s : origins)
        if (!s.trimmed().isEmpty())
            kept << s;
    return wire::Req_UserAdmin(QLatin1Char('P'), {UserAdmin_IdField(id, true, r), kept.join(QLatin1Char('|'))});
}

QString UserAdmin_StatusRequest(const QString& id, const QString& statusWord, quint8 r)
{
    return wire::Req_UserAdmin(QLatin1Char('S'), {UserAdmin_IdField(id, true, r), statusWord});
}

QString UserAdmin_GroupUpdateRequest(const QString& name, const QString& flags, quint8 r)
{
    return wire::Req_UserAdmin(QLatin1Char('U'), {UserAdmin_IdField(name, true, r), flags});
}

QString UserAdmin_UsersListRequest()
{
    return wire::Req_UserAdmin(QLatin1Char('L'), {});
}

QString UserAdmin_GroupsListRequest()
{
    return wire::Req_UserAdmin(QLatin1Char('M'), {});
}

AdminAnswer UserAdmin_AnswerForm(const QString& response, QString* message)
{
    if (message)
        message->clear();
    // The prefix has nine characters: "~0~ERROR:No~" is 12 long, so mid(9, 2) gives "No".
    if (response.startsWith(QLatin1String("~0~ERROR:"))) {
        if (message)
            *message = response.mid(9, response.size() - 10);
        return AdminAnswer::Refused;
    }
    // This form and the next also fit the test for entries below, so they must be caught first, or
    // "1" and "Success" would be listed as entries.
    if (response == QLatin1String("~0~1~"))
        return AdminAnswer::Done;
    if (response == QLatin1String("~0~Success~"))
        return AdminAnswer::Empty;
    if (response.size() > 4 && response.startsWith(QLatin1String("~0~")) && response.endsWith(QLatin1Char('~')))
        return AdminAnswer::Entries;
    return AdminAnswer::Unexpected;
}

QStringList UserAdmin_AnswerEntries(const QString& response)
{
    if (UserAdmin_AnswerForm(response) != AdminAnswer::Entries)
        return {};
    const QStringList fields = response.split(QLatin1Char('~'));
    // "~0~a~b~" splits into "", "0", "a", "b" and "", five fields, so mid(2, 2) leaves "a" and
    // "b".
    return fields.mid(2, fields.size() - 3);
}

QString UserAdmin_DecodeUsers(const QString& response)
{
    if (UserAdmin_AnswerForm(response) != AdminAnswer::Entries)
        return {};
    const QString field = response.mid(3, response.size() - 4);
    bool hex = false;
    // Only the flag is wanted here; XOR_Decrypt gets the field still in hexadecimal.
    DeHexQuiet(field, &hex);
    if (!hex)
        return {};
    return XOR_Decrypt(field, 1);
}

UserExpiry UserAdmin_Expiry(const QString& passwordDate, bool enabled, int expireDays, const QDate& today)
{
    UserExpiry e;
    QDate d = QDate::fromString(passwordDate.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) {
        e.status = enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
        return e;
    }
    const bool marked = d == kExpiredMark;
    if (!marked)
        d = d.addDays(expireDays);
    // The last day still counts as valid: 2024-03-01 with 90 days gives 05-30-2024, and the user
    // is expired from 05-31 on. With an interval of 0 only the mark expires a user. A disabled
    // user shows "Disabled" even when expired.
    const bool expired = marked || (expireDays > 0 && today > d);
    e.status = expired ? QStringLiteral("Expired") : QStringLiteral("Enabled");
    if (!enabled)
        e.status = QStringLiteral("Disabled");
    e.expireDate = expireDays != 0 || marked ? d.toString(QStringLiteral("MM-dd-yyyy")) : QStringLiteral("n/a");
    return e;
}

QList<UserRow> UserAdmin_UserRows(const QString& plain, int serverBuild, int expireDays, const QDate& today)
{
    QList<UserRow> rows;
    if (plain.isEmpty())
        return rows;
    const QStringList records = plain.split(QLatin1Char('~'));
    rows.reserve(records.size());
    for (const QString& record : records) {
        // Fields by position: id, type, group, enabled flag, password date, description. value()
        // gives an empty text for a field a short record lacks, so a missing flag counts as
        // enabled.
        const QStringList f = record.split(QLatin1Char('|'));
        if (f.value(0).isEmpty())
            continue;
        UserRow r;
        r.id = f.at(0);
        r.key = QStringLiteral("USER-") + r.id;
        const bool admin = f.value(1) == QLatin1String("A");
        r.type = admin ? QStringLiteral("Administrator") : QStringLiteral("User");
        if (serverBuild < 140)
            r.description = QStringLiteral("n/a");
        else if (f.value(5) != QLatin1String("null"))
            r.description = f.value(5);
        r.group = admin ? QStringLiteral("n/a") : f.value(2);
        r.tag = f.value(3);
        const UserExpiry e = UserAdmin_Expiry(f.value(4), r.tag != QLatin1String("0"), expireDays, today);
        r.status = e.status;
        r.expireDate = e.expireDate;
        rows << r;
    }
    return rows;
}

GroupEntries UserAdmin_GroupEntries(const QString& response)
{
    GroupEntries g;
    for (const QString& entry : UserAdmin_AnswerEntries(response)) {
        const qsizetype bar = entry.indexOf(QLatin1Char('|'));
        g.names << (bar < 0 ? entry : entry.left(bar));
        // A name without a bar still gets an empty entry, which keeps both lists at the same
        // index.
        g.flags << (bar < 0 ? QString() : entry.mid(bar + 1));
    }
    return g;
}

QStringList UserAdmin_OriginSlots(const QString& response)
{
    QStringList origins = UserAdmin_AnswerEntries(response);
    if (origins.isEmpty())
        origins << QString();
    return origins;
}

} // namespace qv::admin
