#pragma once
// The device-group dialog's check of its boxes before OK stores them, without the window: the
// dialog hands over the boxes' texts, gets them back normalised (addresses cleaned, blank timers
// "0", a VT alarm without position cleared) and, on a fault, the field to focus. Messages go
// through the prompt seam.

#include "admin/devices/devicegroups.h"

#include <QString>
#include <QStringList>

namespace qv::admin {

// The seven entries of the suffix-octets choice, in order; entry i stores octets value i + 1.
const QStringList& Devices_SuffixOctetsEntries();
// How many address octets an entry (0-based) puts into a device name.
int Devices_SuffixOctetCount(int entry);

enum class DeviceField {
    None, Description, LowRange, HighRange, DeviceType, ServerIP, MaxConnections, Backlight, KeyTimeout,
    Prefix, SuffixOctets, VTAlarmCol, VTAlarmRow, VTAlarmChar
};

struct DeviceDialogValues {
    QString mode;                 // "Add", "Update" or "Delete"
    QString originalDescription;
    QString description;
    QString lowRange, highRange;
    bool rangeLocked = false;     // the default group's range boxes
    QString deviceType;
    QString serverIP;
    bool serverIPInUse = false;   // build above 208 and advanced groups on
    QString maxConnections;
    QString backlight, keyTimeout;
    QString prefix;
    int suffixEntry = 2;          // 0-based entry of the suffix-octets choice
    bool useDecimal = false;
    bool allowDual = true;
    QString vtAlarmCol, vtAlarmRow, vtAlarmChar;
};

// The integer of the number a box's text begins with (blanks skipped; none gives 0), rounded.
qint64 Devices_NumericValue(const QString& text);
// a × 10^9 + b × 10^6 + c × 10^3 + d of "a.b.c.d"; a text that is not four dot-separated parts
// counts 0. 64-bit: 255.255.255.255 does not wrap.
qint64 Devices_RangeValue(const QString& text);

// DeviceMaint_Validate over the boxes' texts. True when they may be stored; otherwise the
// message was shown and focus names the field.
bool DeviceMaint_Check(DeviceDialogValues& v, const colDevices& groups, const DevicesFormat& format,
                       DeviceField& focus);

// The first text of a group (description, identifiers, scripts ...) that XML cannot hold or
// Windows-1252 cannot carry, with its field's name; empty when all can be stored.
struct TextProblem {
    QString field;
    QString text;
};
TextProblem Devices_FirstUnstorableText(const QList<std::pair<QString, QString>>& fields);
// "The <field> holds a character that cannot be stored in devices.xml.", titled "Invalid
// Character"; true when there was such a text.
bool Devices_RefuseUnstorableText(const QList<std::pair<QString, QString>>& fields);

} // namespace qv::admin
