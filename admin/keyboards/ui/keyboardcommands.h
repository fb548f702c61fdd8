#pragma once
// The keyboard-map view and its commands, as the main window's menus, tree and deferred dispatch
// start them.

#include <QString>

namespace qv::ui {
class ListView;
}

namespace qv::admin {

// Opens the view; with a device type and emulation, adds (addMap) or opens that map.
void KeyboardList_Configure(const QString& deviceType, const QString& emulation, bool addMap);
void KeyboardList_ListSetup();
void Keyboard_Add(const QString& deviceType, const QString& emulation);
void Keyboard_Create();
void Keyboard_Copy();
void Keyboard_Update();
void Keyboard_Compare();
void Keyboard_Delete();
void Keyboard_Import();

// The list the view shows: the main window's list, or one of this module's own without a window.
ui::ListView* keyboardListView();
// Shows keyboardList in the list: rows, selection, scroll.
void KeyboardList_Show();

} // namespace qv::admin
