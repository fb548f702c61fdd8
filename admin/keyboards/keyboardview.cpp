/*
 * Checks the texts entered for a new or copied keyboard map against the definition index and the
 * view's rows. The tests of the texts alone run before the two lookups, and the first fault ends
 * the check with one box. The index should have been read beforehand, as Keyboard_GetMfgFile
 * answers "" for an unread index just as it does for an unknown type.
 */
#include "admin/keyboards/keyboardview.h"

#include "admin/keyboards/kbdefs.h"
#include "admin/keyboards/keymaps.h"
#include "platform/ui/prompt.h"

namespace qv::admin {

bool Keyboard_CreateValidate(const QString& title, const QString& description, const QString& deviceType,
                             const QString& emulation, KeyboardCreateFocus* focus)
{
    const QString name = description.trimmed();
    const QString type = deviceType.trimmed();
    const auto refuse = [&](const char* text, KeyboardCreateFocus where) {
        qv::ui::MsgBox(QString::fromLatin1(text), qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, title);
        if (focus)
            *focus = where;
        return false;
    };
    if (focus)
        *focus = KeyboardCreateFocus::None;
    if (name.isEmpty())
        return refuse("Enter a Device Description", KeyboardCreateFocus::Description);
    if (type.isEmpty())
        return refuse("Enter a Device Type Code", KeyboardCreateFocus::DeviceType);
    if (type.size() >= 11)
        return refuse("Device Type Code cannot be longer than 10 charaters", KeyboardCreateFocus::DeviceType);
    // Outer blanks are already trimmed off, so " VT1 " passes while "VT 1" is refused.
    if (type.contains(QLatin1Char(' ')))
        return refuse("Device Type Code cannot contain spaces", KeyboardCreateFocus::DeviceType);
    if (emulation.trimmed().isEmpty())
        return refuse("Select an Emulation Type", KeyboardCreateFocus::Emulation);
    if (!Keyboard_GetMfgFile(type).isEmpty())
        return refuse("The Device Type already has an existing definition.", KeyboardCreateFocus::None);
    // Both values must match a row, so a listed type passes this test with another emulation.
    if (keyboardList.rowOf(type, emulation.trimmed()) >= 0)
        return refuse("The Device Type and Emulation selected already exist.", KeyboardCreateFocus::None);
    return true;
}

} // namespace qv::admin
