#pragma once
// The alternate-keyboard editor's rules that need no window: its rows, the two choices of the add
// dialog, the check of a chosen pair (messages and the custom device type through the prompt
// seam) and removal of the selected pair.

#include "admin/devices/altkeyboards.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv::admin {

inline constexpr const char* kCustomDeviceType = "** Enter a Custom Device Type **";

struct AltKeyboardRow {
    QString key;      // "ALT-" + from device type + " - " + from emulation
    QString text;     // from device type + " - " + from emulation
    QString mapText;  // to device type + " - " + to emulation
};
QList<AltKeyboardRow> Devices_KeyboardRows(const colAltKeybrds& pairs);

// The device-type choice: the custom entry, then "rawdevice - 5250", "- 3270" and "- VT" for every
// device of kbdefsv2_admin.xml in the program folder. nullopt after the missing-file or parse-error
// box (the choice keeps what it held).
std::optional<QStringList> Devices_KeyboardLoadOriginals();
// The keyboard-map choice from a local keyboards.xml: "rawdevice - host" per map. nullopt after the
// parse-error box.
std::optional<QStringList> Devices_KeyboardAlternates(const QString& keyboardsPath);

// Which choice a refusal puts the focus on.
enum class AltKeyboardFocus { None, DeviceType, KeyboardMap };

struct AltKeyboardChoice {
    clsAltKeyboard pair;                // set when accepted
    AltKeyboardFocus focus = AltKeyboardFocus::None;
    bool accepted = false;
};
// The check of the add dialog for the two choices' texts against the working copy.
AltKeyboardChoice Devices_KeyboardCheck(const QString& original, const QString& alternate, const colAltKeybrds& pairs);

// Removes the pair of the selected row's text; "There is nothing to delete." without one. True
// when a pair was removed.
bool Devices_KeyboardRemovePair(colAltKeybrds& pairs, const QString& selectedText);

} // namespace qv::admin
