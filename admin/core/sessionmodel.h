#pragma once
// Live sessions of a server: one clsConnection per session record the server reports, kept in
// colConnections under the session id exactly as received.

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace qv::admin {

class clsConnection {
public:
    QString deviceName;          // 10 characters as received, or "{Automatic}"
    QString IPAddress;           // trimmed
    QString sessionStarted;      // 19 characters
    QString lastActivity;        // 19 characters
    QString deviceType;          // 10 characters
    QString sessionID;           // 5 characters as received; the collection key
    QString clientVersion;       // 10 characters
    QString clientStatus;        // 10 characters; "Awake" once trimmed for an awake device
    QString macAddress;          // 12 hexadecimal digits
    QString deviceHeight;        // 2 characters
    QString deviceWidth;         // 2 characters, or "100".."155" decoded from "C8".."FF"
    QString isMonitored;         // "Y" / "N"
    QString userID;              // trimmed, or "[unsupported]"
    QString isActive;            // "Y" / "N"
    qint16 deviceManagement = 0;
    qint16 deviceManagementAllowed = 0;
    QString deviceGroup;         // trimmed, or "n/a"
    QString deviceCRC;           // trimmed, or "n/a"
    QString sessionStatus;       // "TE-5250", "kVR0003 ...", or "Active"/"Inactive"
    QString logFileSuffix;
    QString hostIPAddress;
    QString publicIPAddress;
    QString hostPort;
    QString clientPort;
    QString clientUID;
};

class colConnections {
public:
    using Ptr = std::shared_ptr<clsConnection>;

    // Creates an entry from the 25 field values (flags as text, converted to numbers; a flag that
    // is not a number stays 0) and adds it under key, or unkeyed when key is empty. A key already
    // present adds nothing: the first entry of a session id stays. Gives the new entry either way.
    Ptr Add(const QString& deviceName, const QString& IPAddress, const QString& sessionStarted,
            const QString& lastActivity, const QString& deviceType, const QString& sessionID,
            const QString& clientVersion, const QString& clientStatus, const QString& macAddress,
            const QString& deviceHeight, const QString& deviceWidth, const QString& isMonitored,
            const QString& userID, const QString& isActive, const QString& deviceManagement,
            const QString& deviceManagementAllowed, const QString& deviceGroup,
            const QString& deviceCRC, const QString& sessionStatus, const QString& logFileSuffix,
            const QString& hostIPAddress, const QString& publicIPAddress, const QString& hostPort,
            const QString& clientPort, const QString& clientUID, const QString& key);
    // Adds an entry built elsewhere under key (same duplicate rule); true when it was added.
    bool AddEntry(Ptr entry, const QString& key);

    // 1-based position or key; nullptr when absent.
    Ptr Item(int position) const;
    Ptr Item(const QString& key) const;
    int Count() const { return int(m_items.size()); }
    bool Remove(int position);
    bool Remove(const QString& key);
    void Clear();

    auto begin() const { return m_items.cbegin(); }
    auto end() const { return m_items.cend(); }

private:
    int indexOf(const QString& key) const;
    QList<Ptr> m_items;
    QList<QString> m_keys;          // parallel to m_items; empty for unkeyed entries
    QHash<QString, Ptr> m_byKey;    // lists of many thousand sessions stay linear to fill
};

} // namespace qv::admin
