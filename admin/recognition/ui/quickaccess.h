#pragma once
// The main window's quick-access view of the recognition screens of one host group: one row per
// screen of every 5250, 3270, Zarn or VT entry; a double-click edits the screen, and a saved edit
// writes and uploads the whole group at once.

#include "admin/hostmodel/hostmodel.h"
#include "admin/hostmodel/recomodel.h"

#include <QString>

#include <memory>

namespace qv::admin {

class ServerLink;

// The host entry whose screen is being edited (only while an edit runs) and its working screens.
extern std::shared_ptr<clsHosts> recoHost;
extern colRecoScreens recoHostScreens;

// Opens the view for the host group selected in the main list (with RIGHT_HOSTS_EDIT on an
// authenticated server only).
void ScreenReco_ManageScreenReco(ServerLink& link);
void ScreenReco_ManageScreenReco_ListSetup(const QString& groupName);
void ScreenReco_ManageScreenReco_ListLoad();
// Edits the screen of the selected row; a saved edit saves the group.
void ScreenReco_ManageScreenReco_Update(ServerLink& link);

// The last-edited marker: host name + emulation + screen id of the last screen saved here.
QString& ScreenReco_QuickAccessMarker();

} // namespace qv::admin
