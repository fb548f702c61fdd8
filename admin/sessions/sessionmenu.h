#pragma once
// Which entries of the session pop-up menu the selected sessions allow: each entry follows the
// administrator's right on every selected session, as the connection filters decide it.

#include "admin/core/sessionmodel.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace qv::admin {

struct SessionMenuFacts {
    int selectedRows = 0;
    // The sessions of the selected rows (rows whose session is gone are left out).
    QList<std::shared_ptr<clsConnection>> sessions;
    // May the administrator use this right on this session?
    std::function<bool(const clsConnection&, int)> allowedOn;
    bool usageAllowed = false;   // RIGHT_USAGE_VIEW
    int build = 0;
    bool mobiOffered = false;    // the server names a device-management server, always available
    bool mobiAllowed = false;    // RIGHT_CONN_LAUNCH_MOBICONTROL
};

struct SessionMenuChoice {
    QHash<QString, bool> visible;   // by the entry's object name
    QString captureCaption;         // the capture entry's caption when it shows
    bool show = false;              // false: no entry of Details .. Terminate is allowed
};

SessionMenuChoice sessionMenuChoice(const SessionMenuFacts& facts);

} // namespace qv::admin
