/*
 * Runs the device-group dialog's checks one after another and stops at the first fault, so one
 * call shows at most one message. DeviceMaint_Check goes from the description through the address
 * range, server address and clashes with other groups to timers, device name length, VT alarm and
 * connection count. It normalises texts in the caller's record along the way, so a refused call
 * can leave some boxes already rewritten. Box texts and stored ranges pass through the same number
 * helpers, which makes them comparable. The test for unstorable characters stands apart:
 * DeviceMaint_Check does not run it, so it needs its own call.
 */
#include "admin/devices/devicevalidate.h"

#include "admin/core/addresses.h"
#include "platform/text/ansi.h"
#include "platform/ui/prompt.h"
#include "platform/xml/dom.h"

#include <QRegularExpression>

#include <cmath>

namespace qv::admin {

namespace {

// Returns false in every case, so that a check can show its message, set the focus and fail in one
// return statement.
bool refuse(const QString& message, const char* title, DeviceField field, DeviceField& focus)
{
    ui::MsgBox(message, ui::Buttons::OK, ui::Icon::Exclamation, QString::fromLatin1(title));
    focus = field;
    return false;
}

bool isDefaultName(const QString& description)
{
    return description.trimmed().toLower() == QLatin1String("default device group");
}

// Low or high address: required, then ValidateIP (its own messages), then cleaned in place.
bool checkAddress(QString& box, bool locked, const char* missing, const char* title, DeviceField field,
                  qint64& value, DeviceField& focus)
{
    // A locked range keeps the value 0. With both boxes locked low equals high, so the order test
    // and the single-address test for fixed suffixes both pass.
    value = 0;
    if (locked)
        return true;
    if (box.trimmed().isEmpty())
        return refuse(QString::fromLatin1(missing), title, field, focus);
    double ignored = 0;
    // ValidateIP has shown its own message by now, so only the focus is set. Its numeric result is
    // dropped because stored groups are compared on the scale of Devices_RangeValue.
    if (!ValidateIP(box, ignored, false)) {
        focus = field;
        return false;
    }
    box = CleanIP(box, false);
    value = Devices_RangeValue(box);
    return true;
}

} // namespace

const QStringList& Devices_SuffixOctetsEntries()
{
    // The order is fixed: Devices_SuffixOctetCount and the test for entry 3 ("0-Fixed") in
    // DeviceMaint_Check go by position, not by text.
    static const QStringList entries{QStringLiteral("1-Private"), QStringLiteral("2-Private"), QStringLiteral("3-Private"),
                                     QStringLiteral("0-Fixed"),   QStringLiteral("1-Public"),  QStringLiteral("2-Public"),
                                     QStringLiteral("3-Public")};
    return entries;
}

int Devices_SuffixOctetCount(int entry)
{
    // Parallel to the entry texts: entries 0 to 2 and 4 to 6 both give 1 to 3, entry 3 gives 0. An
    // index outside the list also gives 0.
    static const int counts[7] = {1, 2, 3, 0, 1, 2, 3};
    return entry >= 0 && entry < 7 ? counts[entry] : 0;
}

qint64 Devices_NumericValue(const QString& text)
{
    // Matches only the leading number and knows no exponent: "12abc" gives 12, ".5" is accepted
    // and "1e5" gives 1.
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?(\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    const double v = m.captured(1).toDouble();
    // Limits huge input to 10^15 either way, because converting a double beyond the range of
    // qint64 is undefined.
    if (!std::isfinite(v) || std::fabs(v) > 1e15)
        return v < 0 ? -qint64(1e15) : qint64(1e15);
    // In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return qint64(std::nearbyint(v));
}

qint64 Devices_RangeValue(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return 0;
    qint64 value = 0;
    for (const QString& p : parts)
        value = value * 1000 + p.trimmed().toLongLong();
    return value;
}

bool DeviceMaint_Check(DeviceDialogValues& v, const colDevices& groups, const DevicesFormat& format,
                       DeviceField& focus)
{
    focus = DeviceField::None;
    // Deleting passes without any check and leaves the record as it came.
    if (v.mode == QLatin1String("Delete"))
        return true;

    const QString description = v.description.trimmed();
    if (description.isEmpty())
        return refuse(QStringLiteral("You must enter a description."), "Invalid Description", DeviceField::Description, focus);
    // An updated group may keep its own key, so that key is left out of both clash tests. For
    // "Add" ownKey is empty and each existing group counts as another one.
    const QString ownKey = v.mode == QLatin1String("Update") ? colDevices::keyOf(v.originalDescription) : QString();
    auto isOther = [&ownKey](const QString& key) { return ownKey.isEmpty() || key.compare(ownKey, Qt::CaseInsensitive) != 0; };
    const QString key = colDevices::keyOf(description);
    if (groups.Exists(key) && isOther(key))
        return refuse(QStringLiteral("Duplicate Device Group. Use a different group description."), "Duplicate Device Group",
                      DeviceField::Description, focus);

    qint64 low = 0, high = 0;
    if (!checkAddress(v.lowRange, v.rangeLocked, "You must enter a Low IP Address.", "Invalid Low IP Address",
                      DeviceField::LowRange, low, focus))
        return false;
    if (!checkAddress(v.highRange, v.rangeLocked, "You must enter a High IP Address.", "Invalid High IP Address",
                      DeviceField::HighRange, high, focus))
        return false;
    // Equal addresses pass, which allows a group for a single address.
    if (low > high)
        return refuse(QStringLiteral("Low IP address must be less than High IP Address."), "Invalid IP Range",
                      DeviceField::LowRange, focus);

    // A server address typed as a filter must be an address; blank means any.
    if (v.serverIPInUse && !v.serverIP.trimmed().isEmpty()) {
        double ignored = 0;
        if (!ValidateIP(v.serverIP.trimmed(), ignored, false)) {
            focus = DeviceField::ServerIP;
            return false;
        }
        v.serverIP = CleanIP(v.serverIP.trimmed(), false);
    }

    // Without the server filter both sides of the comparison below are empty, so range and device
    // type alone decide.
    const QString serverIP = v.serverIPInUse ? v.serverIP.trimmed() : QString();
    for (int i = 1; i <= groups.Count(); ++i) {
        const auto g = groups.Item(i);
        if (!isOther(groups.keyAt(i)))
            continue;
        const QString otherIP = v.serverIPInUse ? g->serverIP.trimmed() : QString();
        if (Devices_RangeValue(g->lowRange) == low && Devices_RangeValue(g->highRange) == high &&
            g->deviceType.trimmed().compare(v.deviceType.trimmed(), Qt::CaseInsensitive) == 0 && otherIP == serverIP) {
            const QString last = format.build > 208 && format.advanced
                                     ? QStringLiteral("Device Groups cannot have matching Group IP Address Range, Device "
                                                      "Type Filter and Server IP Filter.")
                                     : QStringLiteral("Device Groups cannot have matching Group IP Address Range and "
                                                      "Device Type Filter.");
            return refuse(QStringLiteral("This Device Group has a selection criteria that matches\r\n'") + g->Description +
                              QStringLiteral("'.\r\n\r\n") + last,
                          "Duplicate Device Group", DeviceField::LowRange, focus);
        }
    }

    // A blank box or one without a leading number counts as 0 and is rewritten to "0".
    const qint64 backlight = Devices_NumericValue(v.backlight);
    if (backlight == 0)
        v.backlight = QStringLiteral("0");
    if (backlight < 0)
        return refuse(QStringLiteral("Backlight Timeout must be greater than or equal to zero."), "Invalid Backlight Timeout",
                      DeviceField::Backlight, focus);
    if (backlight > 999)
        return refuse(QStringLiteral("Backlight Timeout must not be greater than 999."), "Invalid Backlight Timeout",
                      DeviceField::Backlight, focus);
    const qint64 keyTimeout = Devices_NumericValue(v.keyTimeout);
    if (keyTimeout == 0)
        v.keyTimeout = QStringLiteral("0");
    if (keyTimeout < 0)
        return refuse(QStringLiteral("Keyboard Timeout must be be greater than or equal to zero."), "Invalid Keyboard Timeout",
                      DeviceField::KeyTimeout, focus);
    if (keyTimeout > 3600)
        return refuse(QStringLiteral("Keyboard Timeout must not be greater than 3600."), "Invalid Keyboard Timeout",
                      DeviceField::KeyTimeout, focus);
    // Applies only when both timers are on. Equal values are refused too: 120 and 120 fails, 119
    // and 120 passes.
    if (backlight > 0 && keyTimeout > 0 && keyTimeout <= backlight)
        return refuse(QStringLiteral("Backlight Timeout must be less than the Keyboard Timeout.\r\n\r\nIf you want the "
                                     "backlight to stay on until the device goes to sleep, then set the Backlight Timeout "
                                     "to Zero (0)."),
                      "Invalid Backlight Timeout", DeviceField::Backlight, focus);

    const QString prefix = v.prefix.trimmed();
    const bool fixed = v.suffixEntry == 3;
    // The prefix "[deviceid]", in any case, skips all the suffix and length rules.
    if (prefix.toLower() != QLatin1String("[deviceid]")) {
        // The default group needs its own test: its locked range gives low and high 0, so the
        // comparison of the two below would let it through.
        if (isDefaultName(description) && !prefix.isEmpty() && fixed)
            return refuse(QStringLiteral("You may not specify a Device Name Prefix and Suffix Octets = 0 for the Default "
                                         "Device Group."),
                          "Invalid Suffix Octets", DeviceField::SuffixOctets, focus);
        // With 0 octets nothing of the address enters the name, so a wider range would give
        // several devices the same one.
        if (!prefix.isEmpty() && fixed && low != high)
            return refuse(QStringLiteral("You may only select Suffix Octets = 0 if the Low and High IP addresses are the same."),
                          "Invalid Suffix Octets", DeviceField::SuffixOctets, focus);
        const int limit = format.build < 141 && v.allowDual ? 9 : 10;
        // An octet takes three characters in decimal, otherwise two. Prefix "WH" with three octets
        // gives 2 + 6 = 8 and passes, but in decimal 2 + 9 = 11 and is refused.
        const int length = int(prefix.size()) + Devices_SuffixOctetCount(v.suffixEntry) * (v.useDecimal ? 3 : 2);
        if (length > limit) {
            const QString sentence =
                limit == 9 ? QStringLiteral("With 'Allow Dual Sessions', the total length of device names may not exceed 9 characters.")
                           : QStringLiteral("The total length of device names may not exceed 10 characters.");
            return refuse(QStringLiteral("Device Names for this group will be longer than the allowed number of characters.\r\n") +
                              sentence +
                              QStringLiteral("\r\n\r\nYou can correct this problem by reducing the length of the Device Name "
                                             "Prefix\r\nor by lowering the 'Suffix Octets' value or by unchecking the "
                                             "'Decimal Suffix' option."),
                          "Invalid Device Name Length", DeviceField::Prefix, focus);
        }
    }

    const qint64 col = Devices_NumericValue(v.vtAlarmCol);
    if (col < 0 || col > 132)
        return refuse(QStringLiteral("VT Alarm ID Column must be between 0 and 132."), "Invalid VT Alarm ID Column",
                      DeviceField::VTAlarmCol, focus);
    const qint64 row = Devices_NumericValue(v.vtAlarmRow);
    if (row < 0 || row > 27)
        return refuse(QStringLiteral("VT Alarm ID Row must be between 0 and 27."), "Invalid VT Alarm ID Row",
                      DeviceField::VTAlarmRow, focus);
    // A position needs both numbers: column 5 with row 0 becomes 0 and 0, and the character is
    // cleared. The next test still uses the numbers read before, so no character is demanded then.
    if (col == 0 || row == 0) {
        v.vtAlarmCol = v.vtAlarmRow = QStringLiteral("0");
        v.vtAlarmChar.clear();
    }
    if (col > 0 && row > 0 && v.vtAlarmChar.trimmed().isEmpty())
        return refuse(QStringLiteral("VT Alarm Character is required."), "Invalid VT Alarm Character",
                      DeviceField::VTAlarmChar, focus);

    // Maximum connections are stored as a whole number; anything else would be read as 0.
    const QString maxConnections = v.maxConnections.trimmed();
    // Stricter than the timers: toInt must accept the whole text, so "12abc" fails here. A blank
    // box passes and stays blank.
    if (!maxConnections.isEmpty()) {
        bool ok = false;
        const int n = maxConnections.toInt(&ok);
        if (!ok || n < 0)
            return refuse(QStringLiteral("Maximum Connections must be a whole number (0 = unlimited)."),
                          "Invalid Maximum Connections", DeviceField::MaxConnections, focus);
    }
    return true;
}

TextProblem Devices_FirstUnstorableText(const QList<std::pair<QString, QString>>& fields)
{
    for (const auto& [field, text] : fields) {
        // The round trip through the ANSI code page finds characters it cannot carry, since they
        // come back changed.
        if (xml::firstInvalidCharacter(text) >= 0 || text::fromAnsi(text::toAnsi(text)) != text)
            return {field, text};
    }
    return {};
}

bool Devices_RefuseUnstorableText(const QList<std::pair<QString, QString>>& fields)
{
    const TextProblem p = Devices_FirstUnstorableText(fields);
    // An empty field name means that no problem was found, so callers must give each text a
    // non-empty name.
    if (p.field.isEmpty())
        return false;
    ui::MsgBox(QStringLiteral("The ") + p.field + QStringLiteral(" holds a character that cannot be stored in devices.xml."),
               ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Invalid Character"));
    return true;
}

} // namespace qv::admin
