/*
 * Converts between the text that a list shows or stores and the values used to work with it: INI
 * section and key names, column widths, sort settings, and hexadecimal and time cells. Storage is
 * touched only by the read in storedColumnWidth; the other functions depend on their arguments
 * alone. Malformed numbers do not raise errors but are read as far as leadingNumber gets, or digit
 * by digit in Hex2Dec.
 */
#include "admin/core/listsettings.h"

#include "admin/core/startup.h"
#include "platform/ini/profile.h"

#include <QHash>
#include <QStringList>

namespace qv::admin {

QString listSection(const QString& listName)
{
    return QStringLiteral("View_") + listName.mid(2);
}

QString columnWidthKey(int index1)
{
    return QStringLiteral("ColumnWidth") + QString::number(index1);
}

QString columnPositionKey(int index1)
{
    return QStringLiteral("ColumnPosition") + QString::number(index1);
}

bool listKeepsPositions(const QString& listName)
{
    return listName == QLatin1String("lvConnections") || listName == QLatin1String("lvManagedDevices")
           || listName.startsWith(QLatin1String("lvUsage"));
}

double storedColumnWidth(const QString& iniFile, const QString& listName, int index1, double defaultWidth)
{
    // A control character serves as the fallback so that a missing key can be told from one stored
    // with an empty or non-numeric value; only the missing key yields defaultWidth.
    const QString absent = QStringLiteral("\x01");
    const QString text = ini::getString(iniFile, listSection(listName), columnWidthKey(index1), absent, 1024);
    if (text == absent)
        return defaultWidth;
    return leadingNumber(text);
}

bool widthNeedsSaving(double currentWidth, double storedWidth)
{
    // Both sides are rounded first, so 1499.8 against 1500.2 counts as unchanged and causes no
    // write.
    return roundHalfEven(currentWidth) != roundHalfEven(storedWidth);
}

SortSetting parseSortSetting(const QString& text)
{
    SortSetting s;
    if (text.isEmpty())
        return s;
    const int tilde = text.indexOf(QLatin1Char('~'));
    // Without a "~" the order keeps its default: "3" is column 3 ascending, "3~1" is column 3
    // descending.
    if (tilde < 0) {
        s.column = int(roundHalfEven(leadingNumber(text)));
    } else {
        s.column = int(roundHalfEven(leadingNumber(text.left(tilde))));
        s.order = int(roundHalfEven(leadingNumber(text.mid(tilde + 1))));
    }
    return s;
}

QString formatSortSetting(int column, int order)
{
    return QString::number(column) + QLatin1Char('~') + QString::number(order);
}

QString Hex2Dec(const QString& text)
{
    QString t = text;
    if (t.startsWith(QLatin1String("&h"), Qt::CaseInsensitive))
        t = t.mid(2);
    // Tested after "&h" has been removed, so a text carrying both prefixes in that order loses
    // both. The length limit below then counts digits only.
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        t = t.mid(2);
    if (t.size() > 23)
        return QStringLiteral("0");
    // 23 hexadecimal digits are 92 bits: a 128-bit integer keeps them exact.
    unsigned __int128 value = 0;
    // Each character takes up one hex place even when it is not a digit: "1F" gives 1 * 16 + 15 =
    // 31, "1G" gives 1 * 16 + 0 = 16.
    for (const QChar c : t) {
        bool ok = false;
        const uint nibble = QString(c).toUInt(&ok, 16);
        value = (value << 4) | (ok ? nibble : 0u);
    }
    if (value == 0)
        return QStringLiteral("0");
    QString digits;
    // Remainders come out lowest digit first, so each is put in front: 31 yields 1, then 3, giving
    // "31".
    while (value > 0) {
        digits.prepend(QChar(u'0' + int(value % 10)));
        value /= 10;
    }
    return digits;
}

double Time2Dec(const QString& text)
{
    const double millis = leadingNumber(text.right(3));
    // Drops the three millisecond digits and the separator before them. A text of four characters
    // or fewer has no such part and counts as milliseconds alone.
    const QString rest = text.size() > 4 ? text.left(text.size() - 4) : QString();
    const QStringList parts = rest.split(QLatin1Char(':'));
    static const double worth[] = {1, 60, 3600, 216000};
    double seconds = 0;
    // Parts are weighted from the right, so hours or minutes may be missing. "1:02:03.500" gives 3
    // + 2 * 60 + 1 * 3600 = 3723, plus 0.5. Parts beyond the fourth from the right are ignored.
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        seconds += leadingNumber(parts.at(parts.size() - 1 - i)) * worth[i];
    return seconds + millis / 1000.0;
}

QString headerWithoutMark(const QString& header)
{
    return header.endsWith(QLatin1Char('*')) ? header.chopped(1) : header;
}

QString listNameForView(const QString& view)
{
    // Built once, on the first call. "userid" and "logons" map to the same list name and so share
    // their stored columns.
    static const QHash<QString, QString> names = {
        {"servers", "lvServers"},
        {"alerts", "lvAlerts"},
        {"connections", "lvConnections"},
        {"devices", "lvDevices"},
        {"keyboards", "lvKeyboards"},
        {"briopanels", "lvBrioPanels"},
        {"device_settings", "lvDeviceSettings"},
        {"deployment", "lvPackages"},
        {"software_provisioning", "lvManifests"},
        {"session_partners", "lvPartners"},
        {"marrowcall", "lvMarrowcall"},
        {"marrowset", "lvMarrowset"},
        {"managed_devices", "lvManagedDevices"},
        {"session", "lvUsageSession"},
        {"statistics", "lvUsageStats"},
        {"activity", "lvUsageActivity"},
        {"userid", "lvUsageUserID"},
        {"logons", "lvUsageUserID"},
        {"administrator_users", "lvUsers"},
        {"manage_screenreco", "lvScreenRecoQuickAccess"},
    };
    return names.value(view);
}

} // namespace qv::admin
