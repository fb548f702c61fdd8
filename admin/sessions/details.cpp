/*
 * Turns one session record into texts and button states, without touching a widget. The functions
 * keep no state between calls; what varies comes in as the server build, which selects wording and
 * features at 139 and 140, and as a callback that answers questions about rights.
 * clientAddressCopyText works on the label text that sessionDetails composes, so the " - " and ":"
 * separators have to stay in step between the two.
 */
#include "admin/sessions/details.h"

#include "admin/core/rights.h"

namespace qv::admin {

namespace {

// Normalises a port by way of a number: " 05010 " becomes "5010", and text that is not a number
// becomes "0".
QString number(const QString& text)
{
    return QString::number(text.trimmed().toLongLong());
}

} // namespace

SessionDetails sessionDetails(const clsConnection& c, int build)
{
    SessionDetails d;
    d.caption = QStringLiteral("Connection Details for Session ") + c.sessionID;
    d.uniqueId = c.clientUID.trimmed().isEmpty() ? QStringLiteral("n/a") : c.clientUID;
    d.sessionId = c.sessionID;
    d.deviceType = c.deviceType;
    d.deviceName = c.deviceName;
    d.macAddress = c.macAddress;
    // The public address counts only when it is known and differs from the device's own. The label
    // then reads public address, port, " - ", own address, and the host-name look-up gets the
    // public one.
    const bool translated = c.publicIPAddress != QLatin1String("n/a") && c.publicIPAddress != c.IPAddress;
    if (translated) {
        d.clientAddress = c.publicIPAddress + QLatin1Char(':') + number(c.clientPort) + QStringLiteral(" - ") + c.IPAddress;
        d.dnsAddress = c.publicIPAddress;
    } else {
        // "n/a" is tested before number() is called, which would otherwise show it as port 0.
        d.clientAddress = c.clientPort == QLatin1String("n/a") ? c.IPAddress : c.IPAddress + QLatin1Char(':') + number(c.clientPort);
        d.dnsAddress = c.IPAddress;
    }
    d.serverAddress = c.hostIPAddress == QLatin1String("n/a") ? QStringLiteral("n/a")
                                                              : c.hostIPAddress + QLatin1Char(':') + number(c.hostPort);
    d.started = c.sessionStarted;
    d.lastActivity = c.lastActivity;
    d.statusCaption = build < 139 ? QStringLiteral("Device Status:") : QStringLiteral("Session Status:");
    // Builds before 139 show the client status alone; later ones show the session status with the
    // client status in brackets.
    d.status = build < 139 ? c.clientStatus : c.sessionStatus + QStringLiteral(" (") + c.clientStatus.trimmed() + QLatin1Char(')');
    d.clientVersion = c.clientVersion + QStringLiteral(" (") + c.deviceCRC + QLatin1Char(')');
    d.userId = c.userID;
    d.rowsCols = c.deviceHeight + QStringLiteral(" x ") + c.deviceWidth;
    d.deviceGroup = c.deviceGroup.trimmed();
    return d;
}

// Undoes the label made by sessionDetails. In the form with " - " the text after the dash is the
// device's own address; without a dash, cutting at the first colon drops the port. "n/a" has
// neither and comes back whole.
QString clientAddressCopyText(const QString& label)
{
    const qsizetype dash = label.indexOf(QLatin1Char('-'));
    if (dash >= 0) {
        const QString after = label.mid(dash + 1).trimmed();
        const qsizetype blank = after.indexOf(QLatin1Char(' '));
        return (blank < 0 ? after : after.left(blank)).trimmed();
    }
    const qsizetype colon = label.indexOf(QLatin1Char(':'));
    return (colon >= 0 ? label.left(colon) : label).trimmed();
}

// Starts with everything off and empty and switches on what applies. The keyboard part depends on
// the build and the session status, the device-group part on rights and group name, so the two are
// decided independently.
DetailsButtons detailsButtons(const clsConnection& c, int build, const std::function<bool(int)>& allowed)
{
    DetailsButtons b;
    if (build >= 139) {
        if (c.sessionStatus.startsWith(QLatin1String("kVR0003"))) {
            // Skips the seven characters of "kVR0003" and one separator, so "kVR0003 ABC" gives
            // "ABC". addMap is set whatever the rights are; only keyboardMap depends on the right
            // to add.
            b.emulationType = c.sessionStatus.mid(8);
            b.addMap = true;
            b.keyboardMap = allowed(RIGHT_KEYMAPS_ADD);
            b.keyboardCaption = QStringLiteral("&Add Keyboard Map");
            b.keyboardTip = QStringLiteral("Add a keyboard map for this device.");
        } else if (c.sessionStatus.startsWith(QLatin1String("TE-"))
                   && (allowed(RIGHT_KEYMAPS_VIEW) || allowed(RIGHT_KEYMAPS_EDIT))) {
            // The type follows the three-character prefix: "TE-ABC" gives "ABC". Either right
            // enables the button, and the edit right decides whether it says Edit or View.
            b.emulationType = c.sessionStatus.mid(3);
            b.keyboardMap = true;
            const bool edit = allowed(RIGHT_KEYMAPS_EDIT);
            b.keyboardCaption = edit ? QStringLiteral("&Edit Keyboard Map") : QStringLiteral("&View Keyboard Map");
            b.keyboardTip = edit ? QStringLiteral("Edit the keyboard map for this device.")
                                 : QStringLiteral("View the keyboard map for this device.");
        }
    }
    const QString group = c.deviceGroup.trimmed();
    const bool pseudo = group == QLatin1String("[Confirming or Upgrading]") || group == QLatin1String("Base Device Defaults");
    const bool edit = allowed(RIGHT_DEVGROUPS_EDIT);
    if (edit || allowed(RIGHT_DEVGROUPS_VIEW)) {
        // The two names compared above keep the button off, yet its texts are still filled in.
        // Without the edit or the view right all of them stay empty.
        b.deviceGroup = !pseudo;
        b.groupCaption = edit ? QStringLiteral("Edit &Device Group") : QStringLiteral("View &Device Group");
        b.groupTip = edit ? QStringLiteral("Edit the device group for this device.")
                          : QStringLiteral("View the device group for this device.");
        b.groupLabelTip = edit ? QStringLiteral("Double-click to edit the device group.")
                               : QStringLiteral("Double-click to view the device group.");
    }
    return b;
}

QStringList userVariableLabels(int build, const QStringList& values)
{
    QStringList labels(10);
    if (build < 140) {
        labels[0] = QStringLiteral("Not Supported for Server Build ") + QString::number(build) + QLatin1Char('.');
        labels[1] = QStringLiteral("User Variables require Server Build 140 minimum.");
        return labels;
    }
    // values.value(i) gives an empty string past the end, so a short list is padded to ten labels;
    // entries beyond the tenth are ignored.
    for (int i = 0; i < 10; ++i)
        labels[i] = values.value(i);
    return labels;
}

} // namespace qv::admin
