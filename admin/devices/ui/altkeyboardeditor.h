#pragma once
// The alternate-keyboard editor that the device-group dialog and the host entry dialog share: the
// list editor on a working copy of the pairs, with Add New (the keyboard selection window and its
// check) and Delete.

#include "admin/devices/altkeyboards.h"

#include <QString>

class QWidget;

namespace qv::admin {

struct AltKeyboardEditorSetup {
    QString modeWord;   // "dev_keyboards" or "host_keyboards"
    QString caption;
    bool editable = false;   // off: the list can only be looked at (no pop-up editor, no Save)
};

// Shows the editor modally on a clone of pairs. True when it reported changes: pairs then holds a
// copy of every pair of the working copy, in order.
bool AltKeyboards_Edit(colAltKeybrds& pairs, const AltKeyboardEditorSetup& setup, QWidget* parent = nullptr);

} // namespace qv::admin
