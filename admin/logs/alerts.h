#pragma once
// The server's alerts log as records: date/time, level, message and description, keyed
// "ALERT-00001" on in file order.

#include "admin/core/keyedcollection.h"

#include <QByteArray>
#include <QString>

namespace qv::admin {

class clsAlert {
public:
    QString alertDateTime;
    QString alertLevel;         // as the server wrote it; "information", "warning", "critical"
    QString alertMessage;
    QString alertDescription;
};

using colAlerts = KeyedCollection<clsAlert>;

// "ALERT-" + number as five digits.
QString alertKey(int number);

// Reads the records of an alerts log (Windows-1252). Each record is three comma-separated fields
// (a quoted field keeps its commas; an unquoted one is trimmed; a record short of three fields
// goes on on the next line) and one description line, which loses its first two characters and
// its last when longer than 3 characters.
colAlerts readAlerts(const QByteArray& log);

// The list colour of a level (RGB), and the icon its details carry; levels are compared as
// written (lower case).
struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
Rgb alertLevelColor(const QString& level);
enum class AlertIcon { Information, Exclamation, Critical };
AlertIcon alertLevelIcon(const QString& level);

// The details text: date/time, message and description, a blank line between.
QString alertDetails(const clsAlert& alert);

} // namespace qv::admin
