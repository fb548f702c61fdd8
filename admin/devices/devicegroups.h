#pragma once
// Device groups of the current server as far as the connection-filter editor needs them: their
// ranges and descriptions, read from the local copy of devices.xml. The rest of a group's
// settings come with the device-group editor.

#include "admin/core/keyedcollection.h"

#include <QString>

namespace qv::admin {

class ServerLink;

inline constexpr const char* kDevicesFileName = "devices.xml";
inline constexpr const char* kDefaultDeviceGroup = "Default Device Group";

class clsDevice {
public:
    QString lowRange;
    QString highRange;
    QString deviceType;
    QString Description;
};

// Keyed "DESC-" + the trimmed lower-case description.
class colDevices : public KeyedCollection<clsDevice> {
public:
    std::shared_ptr<clsDevice> Add(const QString& lowRange, const QString& highRange, const QString& deviceType,
                                   const QString& description);
    static QString keyOf(const QString& description);
};

// The groups of the current server, replaced by every Devices_Load.
extern colDevices deviceGroups;

// Rebuilds groups from a local devices.xml: the groups in file order (a default-named group with
// a range and a repeated description skipped), the default group added when none without a range
// was read. A file that does not parse is shown under "Devices Load Error:" and gives the default
// group alone. False when a device lacks lowrange or highrange (the groups before it stay).
bool Devices_Read(const QString& path, colDevices& groups);

// Fetches devices.xml of currentServer and reads it into deviceGroups. False when the fetch or
// the reading failed (a failed fetch leaves the default group alone).
bool Devices_Load(ServerLink& link);

} // namespace qv::admin
