#pragma once
// The keyboard-map view's commands without their windows: the check of the create and copy
// window, and the lines of a map's printout.

#include <QList>
#include <QString>

namespace qv::admin {

// Where a failed create/copy check puts the focus (None: it stays where it is).
enum class KeyboardCreateFocus { None, Description, DeviceType, Emulation };

// The check of the create and copy window's OK on trimmed values, first fault first, each a
// warning box under title. emulation "" = none chosen. Reads the definition index and the view's
// rows (keyboardList).
bool Keyboard_CreateValidate(const QString& title, const QString& description, const QString& deviceType,
                             const QString& emulation, KeyboardCreateFocus* focus = nullptr);

} // namespace qv::admin
