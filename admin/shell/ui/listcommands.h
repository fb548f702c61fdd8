#pragma once
// What the main window's list and tree do on the mouse and the keyboard: the context menus with
// their entry commands, double-click and Enter, the column click, the refresh of the list shown,
// and dropped files. The rules live in admin/shell/popups.h; these apply them to the window.

#include "admin/shell/popups.h"

#include <QPoint>
#include <QStringList>
#include <Qt>

class QMenu;

namespace qv::admin {

class FrmAdmin;

// Builds the hidden context menus of the window and wires their entries.
void createPopupMenus(FrmAdmin& w);
// Connects the list's and the tree's mouse, keys, drops and header clicks, and Ctrl+Alt+U.
void installListEvents(FrmAdmin& w);

// What the rules read now of the list, the current server and the rights.
ListFacts currentListFacts(FrmAdmin& w);

// A press on the main list at pos (viewport coordinates) with the given buttons.
void lvAdmin_MouseDown(FrmAdmin& w, Qt::MouseButtons buttons, const QPoint& pos);
// Double-click and Enter on the main list.
void lvAdmin_DblClick(FrmAdmin& w);
// A click on the header of the 0-based column.
void lvAdmin_ColumnClick(FrmAdmin& w, int column);
// Files dropped on the main list at pos (viewport coordinates).
void lvAdmin_OLEDragDrop(FrmAdmin& w, const QStringList& files, const QPoint& pos);

// A press on the tree at pos (viewport coordinates).
void tvAdmin_MouseDown(FrmAdmin& w, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& pos);
void tvAdmin_DblClick(FrmAdmin& w);

// View > Refresh List and F5: reloads what the list shows.
void Admin_RefreshList(FrmAdmin& w);
// The session list's Refresh entry.
void popConnectionsRefresh_Click(FrmAdmin& w);

// The menu's object name is found below the window; nullptr when absent.
QMenu* findMenu(FrmAdmin& w, const QString& name);

} // namespace qv::admin
