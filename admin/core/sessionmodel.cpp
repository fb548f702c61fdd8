/*
 * Holds session entries in the order they were added and finds them by position or by optional
 * key. Three containers work together: the entries, a list of keys running parallel to them, and a
 * map from key to entry. Add builds an entry and hands it to AddEntry, where all three are filled;
 * both removals end in the positional one, where all three shrink together. Item and Remove count
 * positions from 1, indexOf and the lists from 0.
 */
#include "admin/core/sessionmodel.h"

namespace qv::admin {

namespace {
// " 1 " gives 1; an empty or non-numeric text gives 0 instead of an error.
qint16 flagValue(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? qint16(v) : qint16(0);
}
} // namespace

colConnections::Ptr colConnections::Add(
    const QString& deviceName, const QString& IPAddress, const QString& sessionStarted,
    const QString& lastActivity, const QString& deviceType, const QString& sessionID,
    const QString& clientVersion, const QString& clientStatus, const QString& macAddress,
    const QString& deviceHeight, const QString& deviceWidth, const QString& isMonitored,
    const QString& userID, const QString& isActive, const QString& deviceManagement,
    const QString& deviceManagementAllowed, const QString& deviceGroup, const QString& deviceCRC,
    const QString& sessionStatus, const QString& logFileSuffix, const QString& hostIPAddress,
    const QString& publicIPAddress, const QString& hostPort, const QString& clientPort,
    const QString& clientUID, const QString& key)
{
    auto c = std::make_shared<clsConnection>();
    c->deviceName = deviceName;
    c->IPAddress = IPAddress;
    c->sessionStarted = sessionStarted;
    c->lastActivity = lastActivity;
    c->deviceType = deviceType;
    c->sessionID = sessionID;
    c->clientVersion = clientVersion;
    c->clientStatus = clientStatus;
    c->macAddress = macAddress;
    c->deviceHeight = deviceHeight;
    c->deviceWidth = deviceWidth;
    c->isMonitored = isMonitored;
    c->userID = userID;
    c->isActive = isActive;
    c->deviceManagement = flagValue(deviceManagement);
    c->deviceManagementAllowed = flagValue(deviceManagementAllowed);
    c->deviceGroup = deviceGroup;
    c->deviceCRC = deviceCRC;
    c->sessionStatus = sessionStatus;
    c->logFileSuffix = logFileSuffix;
    c->hostIPAddress = hostIPAddress;
    c->publicIPAddress = publicIPAddress;
    c->hostPort = hostPort;
    c->clientPort = clientPort;
    c->clientUID = clientUID;
    AddEntry(c, key);
    return c;
}

bool colConnections::AddEntry(Ptr entry, const QString& key)
{
    if (!entry)
        return false;
    // An entry without a key skips the map but still gets an empty string in m_keys, which keeps
    // both lists the same length. It can be reached by position alone.
    if (!key.isEmpty()) {
        if (m_byKey.contains(key))
            return false;
        // Copies the pointer into the map first; entry is empty once it is moved into m_items
        // below.
        m_byKey.insert(key, entry);
    }
    m_items.append(std::move(entry));
    m_keys.append(key);
    return true;
}

int colConnections::indexOf(const QString& key) const
{
    if (key.isEmpty())
        return -1;
    const Ptr entry = m_byKey.value(key);
    return entry ? int(m_items.indexOf(entry)) : -1;
}

colConnections::Ptr colConnections::Item(int position) const
{
    if (position < 1 || position > m_items.size())
        return nullptr;
    return m_items.at(position - 1);
}

colConnections::Ptr colConnections::Item(const QString& key) const
{
    return key.isEmpty() ? nullptr : m_byKey.value(key);
}

bool colConnections::Remove(int position)
{
    if (position < 1 || position > m_items.size())
        return false;
    // The key must be read before m_keys shrinks. For an entry without a key this removes nothing,
    // as the map never holds an empty key.
    m_byKey.remove(m_keys.at(position - 1));
    m_items.removeAt(position - 1);
    m_keys.removeAt(position - 1);
    return true;
}

bool colConnections::Remove(const QString& key)
{
    const int i = indexOf(key);
    if (i < 0)
        return false;
    return Remove(i + 1);
}

void colConnections::Clear()
{
    m_items.clear();
    m_keys.clear();
    m_byKey.clear();
}

} // namespace qv::admin
