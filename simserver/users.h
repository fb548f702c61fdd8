#pragma once
// Administrator users and groups of the stand-in server, kept in users.xml of its data folder:
//   <users>
//     <group name="Operators" rights="200 x Y/N"/>
//     <user id="admin" type="A" group="*NONE" enabled="Y" passworddate="2026-12-01" expired="N"
//           failures="0" description="..." rights="200 x Y/N/G"
//           password="pbkdf2-sha256:<iterations>:<salt hex>:<key hex>">
//       <filter type="I" value="10.0.0.1-10.0.0.20" rights="200 x Y/N"/>
//       <origin address="10.0.0.7"/>
//     </user>
//   </users>
// Passwords are kept only as salted PBKDF2 keys.

#include <QDate>
#include <QList>
#include <QStringList>
#include <QString>

#include <optional>

namespace simserver {

inline constexpr int kRightsLength = 200;

struct ConnectionFilter {
    QString type;     // "G" device group, "I" address range
    QString value;    // group description, or low-high addresses
    QString rights;   // 200 x "Y"/"N"
};

struct AdminUser {
    QString id;
    QString type = QStringLiteral("U");   // "A": every right
    QString group = QStringLiteral("*NONE");
    QString description;
    bool enabled = true;
    QDate passwordDate;
    bool expired = false;                 // set to expire by an administrator
    int failures = 0;                     // failed log-ons since the last good one
    QString rights = QString(kRightsLength, QLatin1Char('N'));
    QString passwordKey;                  // pbkdf2-sha256:iterations:salt:key
    QList<ConnectionFilter> filters;
    QStringList origins;                  // addresses the user may log on from
};

struct AdminGroup {
    QString name;
    QString rights = QString(kRightsLength, QLatin1Char('N'));
};

// The stored form of a password and its check.
QString hashPassword(const QString& password, int iterations = 20000);
bool verifyPassword(const QString& stored, const QString& password);

class UserStore {
public:
    // A missing file is an empty store; a malformed one is an error.
    bool load(const QString& path, QString* error);
    bool save(const QString& path, QString* error = nullptr) const;

    AdminUser* user(const QString& id);
    const AdminGroup* group(const QString& name) const;
    AdminGroup* group(const QString& name);
    // The user or group whose id or name equals this one in any letter case.
    bool userExists(const QString& id) const;
    bool groupExists(const QString& name) const;
    QList<AdminUser>& users() { return m_users; }
    QList<AdminGroup>& groups() { return m_groups; }

    // Right n of a user: "Y" in its own string, or "G" there and "Y" in its group's; type "A"
    // has every right.
    bool hasRight(const AdminUser& u, int right) const;

private:
    QList<AdminUser> m_users;
    QList<AdminGroup> m_groups;
};

} // namespace simserver
