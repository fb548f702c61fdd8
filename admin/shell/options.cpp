/*
 * Checks the three text fields of the options and, as a separate step, saves them with the Java
 * setting. Options_Check stops at the first problem and names the field to focus; Options_Store
 * checks nothing itself, so it relies on a passed check beforehand.
 */
#include "admin/shell/options.h"

#include "admin/core/globals.h"
#include "admin/core/startup.h"
#include "admin/core/textroutines.h"
#include "platform/ini/profile.h"

#include <cmath>

namespace qv::admin {

namespace {

OptionsVerdict refuse(const char* text, const char* title, OptionsVerdict::Field focus)
{
    OptionsVerdict v;
    v.ok = false;
    v.text = QString::fromLatin1(text);
    v.title = QString::fromLatin1(title);
    v.focus = focus;
    return v;
}

} // namespace

OptionsVerdict Options_Check(const OptionsFields& f)
{
    using Field = OptionsVerdict::Field;
    // Rounding comes before the range test, so 4.5 counts as 5 and passes, while 60.5 becomes 61
    // and is refused.
    const double timeout = std::round(Val(f.timeout));
    if (timeout < 5 || timeout > 60)
        return refuse("You must enter a valid Transaction Timeout in the range of 5 to 60 seconds.",
                      "Invalid Transaction Timeout", Field::Timeout);
    const double low = std::round(Val(f.portLow));
    const double high = std::round(Val(f.portHigh));
    if (low < 0 || low > 65535)
        return refuse("You must enter a valid Monitor Low Port in the range of 0 to 65535.",
                      "Invalid Monitor Local Port Range", Field::PortLow);
    if (high < 0 || high > 65535)
        return refuse("You must enter a valid Monitor High Port in the range of 0 to 65535.",
                      "Invalid Monitor Local Port Range", Field::PortHigh);
    OptionsVerdict v;
    // A zero on either side ends the check before the order test, so low 5000 with high 0 is
    // accepted.
    if (low == 0 || high == 0) {
        v.zeroPorts = true;
        return v;
    }
    if (high < low)
        return refuse("Monitor Low Port cannot be higher than Monitor High Port.", "Invalid Monitor Local Port Range",
                      Field::PortLow);
    return v;
}

// Keeps each global equal to the text written to the file. The trimmed text is stored, not the
// rounded number that was checked.
void Options_Store(const OptionsFields& f, bool java)
{
    const QString section = QStringLiteral("SYSTEM");
    transTimeout = f.timeout.trimmed();
    ini::writeString(iniPath(), section, QStringLiteral("TransTimeout"), transTimeout);
    javaConsole = java;
    ini::writeString(iniPath(), section, QStringLiteral("JavaConsole"), java ? QStringLiteral("Y") : QStringLiteral("N"));
    monitorPortLow = f.portLow.trimmed();
    ini::writeString(iniPath(), section, QStringLiteral("MonitorPortLow"), monitorPortLow);
    monitorPortHigh = f.portHigh.trimmed();
    ini::writeString(iniPath(), section, QStringLiteral("MonitorPortHigh"), monitorPortHigh);
}

} // namespace qv::admin
