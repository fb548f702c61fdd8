#pragma once
// What the session details window shows of one session: its label texts, the address the
// host-name look-up uses, and which keyboard-map and device-group buttons it offers.

#include "admin/core/sessionmodel.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qv::admin {

struct SessionDetails {
    QString caption;
    QString uniqueId, sessionId, deviceType, deviceName, macAddress, clientAddress, serverAddress, started,
        lastActivity, statusCaption, status, clientVersion, userId, rowsCols, deviceGroup;
    QString dnsAddress;   // the address the host-name look-up asks about
};
SessionDetails sessionDetails(const clsConnection& c, int build);

// The device's own address in a client-address label: after the first "-" up to the next blank,
// else before the first ":", else the whole label.
QString clientAddressCopyText(const QString& label);

struct DetailsButtons {
    bool keyboardMap = false;
    QString keyboardCaption, keyboardTip;
    QString emulationType;
    bool addMap = false;
    bool deviceGroup = false;
    QString groupCaption, groupTip, groupLabelTip;
};
// allowed(n): right n on keyboard maps and device groups.
DetailsButtons detailsButtons(const clsConnection& c, int build, const std::function<bool(int)>& allowed);

// The ten user-variable labels: the server's values, or the two lines of an old server.
QStringList userVariableLabels(int build, const QStringList& values);

} // namespace qv::admin
