/*
 * Keeps administrator users and groups in memory, moves them to and from an XML file, and answers
 * password and rights questions about them. load() fills the two lists that save() writes and that
 * the lookups and hasRight() search. A password is stored as one text holding the iteration count,
 * salt and derived key, so verifyPassword() can repeat the derivation of hashPassword() from that
 * text alone. Rights strings hold one character per right, and load() brings each to
 * kRightsLength, which hasRight() relies on when it indexes them.
 */
#include "simserver/users.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace simserver {

namespace {

// hashPassword() and verifyPassword() both derive through here, so a change of hash, text encoding
// or key length makes keys already stored fail to verify.
QByteArray deriveKey(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, 32);
}

// Collects the differing bits of all bytes instead of stopping at the first mismatch, so the time
// taken does not tell how many leading bytes agree. 0x41 against 0x43 leaves 0x02 in diff, and
// later equal bytes cannot clear it.
bool constantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

// A text of any other length, say 199 characters, becomes all N: it grants nothing, and indexing
// by right number stays in range. The characters themselves are not checked.
QString rightsOrNone(const QString& text)
{
    return text.size() == kRightsLength ? text : QString(kRightsLength, QLatin1Char('N'));
}

// A missing or blank attribute takes the caller's default, but other text is true only for y, Y or
// 1. So enabled="yes" reads as false although the default for enabled is true.
bool flag(const QXmlStreamAttributes& a, const char* name, bool absent)
{
    const QString v = a.value(QLatin1String(name)).toString().trimmed();
    if (v.isEmpty())
        return absent;
    return v.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}

} // namespace

// The salt becomes 32 hex digits and the key 64, neither of which can contain the separating
// colon. A fresh random salt makes two results for the same password differ, so compare through
// verifyPassword(), not as text. Keep iterations within 1 to 10000000, the range accepted there.
QString hashPassword(const QString& password, int iterations)
{
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return QStringLiteral("pbkdf2-sha256:%1:%2:%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(deriveKey(password, salt, iterations).toHex()));
}

bool verifyPassword(const QString& stored, const QString& password)
{
    const QStringList parts = stored.split(QLatin1Char(':'));
    if (parts.size() != 4 || parts.at(0) != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1 || iterations > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts.at(2).toLatin1());
    const QByteArray key = QByteArray::fromHex(parts.at(3).toLatin1());
    // fromHex() skips characters that are not hex digits, so damaged text can arrive here as an
    // empty salt or a key of the wrong length.
    if (salt.isEmpty() || key.size() != 32)
        return false;
    return constantTimeEqual(deriveKey(password, salt, iterations), key);
}

// Replaces the whole store in one pass over the XML. depth is 1 at the root, 2 at a group or user
// and 3 at a filter or origin; other elements are counted but ignored. Both lists are emptied
// first, so a failed load leaves an empty store and not the former content. error must point to a
// string.
bool UserStore::load(const QString& path, QString* error)
{
    m_users.clear();
    m_groups.clear();
    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + path;
        return false;
    }
    QXmlStreamReader x(&f);
    AdminUser* current = nullptr;
    int depth = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement()) {
            // Back at depth 1 a group or user has just closed, so a later filter or origin cannot
            // attach to the previous user.
            if (--depth == 1)
                current = nullptr;
            continue;
        }
        if (!x.isStartElement())
            continue;
        ++depth;
        const QXmlStreamAttributes a = x.attributes();
        const QStringView name = x.name();
        if (depth == 1 && name != QLatin1String("users")) {
            // raiseError() makes atEnd() true, which ends the loop and leads to the hasError()
            // branch.
            x.raiseError(QStringLiteral("root element is not users"));
        } else if (depth == 2 && name == QLatin1String("group")) {
            AdminGroup g;
            g.name = a.value(QLatin1String("name")).toString();
            g.rights = rightsOrNone(a.value(QLatin1String("rights")).toString());
            m_groups << g;
        } else if (depth == 2 && name == QLatin1String("user")) {
            AdminUser u;
            u.id = a.value(QLatin1String("id")).toString();
            const QString type = a.value(QLatin1String("type")).toString().trimmed();
            u.type = type.isEmpty() ? QStringLiteral("U") : type;
            const QString group = a.value(QLatin1String("group")).toString().trimmed();
            u.group = group.isEmpty() ? QStringLiteral("*NONE") : group;
            u.description = a.value(QLatin1String("description")).toString();
            u.enabled = flag(a, "enabled", true);
            u.expired = flag(a, "expired", false);
            u.passwordDate = QDate::fromString(a.value(QLatin1String("passworddate")).toString(), Qt::ISODate);
            u.failures = a.value(QLatin1String("failures")).toInt();
            u.rights = a.value(QLatin1String("rights")).toString();
            if (u.rights.size() != kRightsLength)
                u.rights = QString(kRightsLength, QLatin1Char('N'));
            u.passwordKey = a.value(QLatin1String("password")).toString();
            if (u.id.isEmpty())
                x.raiseError(QStringLiteral("a user without id"));
            m_users << u;
            // This pointer into the list stays valid while the user's children are read, because
            // the list next grows at another user element, which sets it anew.
            current = &m_users.last();
        } else if (depth == 3 && current && name == QLatin1String("filter")) {
            ConnectionFilter flt;
            flt.type = a.value(QLatin1String("type")).toString().trimmed();
            flt.value = a.value(QLatin1String("value")).toString();
            flt.rights = rightsOrNone(a.value(QLatin1String("rights")).toString());
            current->filters << flt;
        } else if (depth == 3 && current && name == QLatin1String("origin")) {
            current->origins << a.value(QLatin1String("address")).toString();
        }
    }
    // Errors raised in the loop and those of the XML reader itself both end here. An existing but
    // empty file is such an error, unlike a missing one.
    if (x.hasError()) {
        *error = QStringLiteral("%1 line %2: %3").arg(path).arg(x.lineNumber()).arg(x.errorString());
        m_users.clear();
        m_groups.clear();
        return false;
    }
    return true;
}

// QSaveFile collects the text in a temporary file and replaces path only in commit(), so a failed
// save leaves the former file as it was.
bool UserStore::save(const QString& path, QString* error) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("cannot write ") + path;
        return false;
    }
    QXmlStreamWriter x(&f);
    x.setAutoFormatting(true);
    x.writeStartDocument();
    x.writeStartElement(QStringLiteral("users"));
    for (const AdminGroup& g : m_groups) {
        x.writeEmptyElement(QStringLiteral("group"));
        x.writeAttribute(QStringLiteral("name"), g.name);
        x.writeAttribute(QStringLiteral("rights"), g.rights);
    }
    for (const AdminUser& u : m_users) {
        x.writeStartElement(QStringLiteral("user"));
        x.writeAttribute(QStringLiteral("id"), u.id);
        x.writeAttribute(QStringLiteral("type"), u.type);
        x.writeAttribute(QStringLiteral("group"), u.group);
        x.writeAttribute(QStringLiteral("enabled"), u.enabled ? QStringLiteral("Y") : QStringLiteral("N"));
        x.writeAttribute(QStringLiteral("passworddate"), u.passwordDate.toString(Qt::ISODate));
        x.writeAttribute(QStringLiteral("expired"), u.expired ? QStringLiteral("Y") : QStringLiteral("N"));
        x.writeAttribute(QStringLiteral("failures"), QString::number(u.failures));
        x.writeAttribute(QStringLiteral("description"), u.description);
        x.writeAttribute(QStringLiteral("rights"), u.rights);
        x.writeAttribute(QStringLiteral("password"), u.passwordKey);
        for (const ConnectionFilter& flt : u.filters) {
            x.writeEmptyElement(QStringLiteral("filter"));
            x.writeAttribute(QStringLiteral("type"), flt.type);
            x.writeAttribute(QStringLiteral("value"), flt.value);
            x.writeAttribute(QStringLiteral("rights"), flt.rights);
        }
        for (const QString& origin : u.origins) {
            x.writeEmptyElement(QStringLiteral("origin"));
            x.writeAttribute(QStringLiteral("address"), origin);
        }
        x.writeEndElement();
    }
    x.writeEndElement();
    x.writeEndDocument();
    if (!f.commit()) {
        if (error)
            *error = QStringLiteral("cannot write ") + path;
        return false;
    }
    return true;
}

// Matches the exact letter case, unlike userExists(). The pointer leads into the store's own list,
// so changes through it are kept, but load() or adding and removing users can invalidate it.
AdminUser* UserStore::user(const QString& id)
{
    for (AdminUser& u : m_users)
        if (u.id == id)
            return &u;
    return nullptr;
}

const AdminGroup* UserStore::group(const QString& name) const
{
    for (const AdminGroup& g : m_groups)
        if (g.name == name)
            return &g;
    return nullptr;
}

AdminGroup* UserStore::group(const QString& name)
{
    for (AdminGroup& g : m_groups)
        if (g.name == name)
            return &g;
    return nullptr;
}

bool UserStore::userExists(const QString& id) const
{
    return std::any_of(m_users.begin(), m_users.end(),
                       [&](const AdminUser& u) { return u.id.compare(id, Qt::CaseInsensitive) == 0; });
}

bool UserStore::groupExists(const QString& name) const
{
    return std::any_of(m_groups.begin(), m_groups.end(),
                       [&](const AdminGroup& g) { return g.name.compare(name, Qt::CaseInsensitive) == 0; });
}

// Type A is answered before the range test, so it holds for any number. For others an own Y or N
// decides alone, and G asks the group, where only Y counts: G at 5 with the group's Y at 5 is
// true, but G in both is false. A group name without an entry, such as *NONE when no group bears
// it, gives false.
bool UserStore::hasRight(const AdminUser& u, int right) const
{
    if (u.type == QLatin1String("A"))
        return true;
    if (right < 0 || right >= kRightsLength)
        return false;
    const QChar own = u.rights.at(right);
    if (own != QLatin1Char('G'))
        return own == QLatin1Char('Y');
    const AdminGroup* g = group(u.group);
    return g && g->rights.at(right) == QLatin1Char('Y');
}

} // namespace simserver
