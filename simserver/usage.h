#pragma once
// The stand-in server's usage-tracking database: tracked devices, and under each its sessions,
// statistics, activity events and user-ID events. It answers the text of the administrator's
// "A8~1C~" requests (L list, U user lists, D delete, P properties) with the reply text
// ("~record~record~", "~Success~", "~1~" or "~Error...~") that the transfer channel carries.
//
// The sample (generate(40)) holds a few hundred records with the cases a browser must cope
// with: blank country names, a division stored as null, "null" inside a device id, address ranges,
// pending and empty configuration dates, and devices without sessions (the only ones a delete
// takes; the others have child records).

#include <QList>
#include <QString>
#include <QStringList>

namespace simserver {

class UsageStore {
public:
    // n devices; the first kSessionDevices of them get sessions and their records.
    void generate(int devices);
    static constexpr int kSessionDevices = 400;

    // The reply text to a request ("A8~1C~..."); build: the server's build (below 146 activity
    // records have no user name). result: a word for the journal ("listed", "deleted",
    // "children", "updated", "unknown", "refused").
    QString answer(const QString& request, int build, QString* result);

    int deviceCount() const { return int(m_devices.size()); }

private:
    struct Session {
        QStringList fields;            // 16
        QList<QStringList> statistics;
        QList<QStringList> activity;   // time, session, text, user
        QList<QStringList> users;      // time, user, status, device name, session
    };
    struct Device {
        QStringList fields;            // 26
        QList<Session> sessions;
    };
    Device* find(const QString& uid);
    QString devices(const QString& what, const QString& value) const;
    QString names(int field) const;
    QString userIds() const;
    QString ofDevice(const QString& what, const QStringList& filter, int build) const;
    QString ofUser(const QString& what, const QString& user, int build) const;

    QList<Device> m_devices;
};

} // namespace simserver
