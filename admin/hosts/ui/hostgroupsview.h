#pragma once
// The host-group view of the main window: "Default" and the named groups of the current server's
// hosts.xml, with Add, Edit and Delete; the host group dialog checks a group here before saving.

#include "admin/hosts/hostgroups.h"

#include <QString>

#include <functional>

class QListWidget;

namespace qv::admin {

class FrmHosts;

void HostGroups_Configure();
void HostGroups_ListSetup();
void HostGroups_ListLoad();
void HostGroups_Add();
void HostGroups_Edit();
void HostGroups_Delete();
// The dialog's group may be saved; otherwise its message was shown and the focus moved.
bool HostGroups_Validate(FrmHosts& dialog);

// Selects, in a list already filled with host-group names, the entry that stands for a device
// group's stored host group (Hosts_GroupListIndex). Fills nothing.
void Hosts_GroupListSetup(QListWidget* list, const QString& hostGroup);

// The setting dialogs' search: the host group dialog in search mode ("SearchClientSettings" or
// "SearchConfigureSettings") over their definitions; chosen receives the double-clicked row.
void Hosts_SearchSettingsDialog(const QString& mode, const QList<SettingDef>& defs,
                                const std::function<void(const SettingHit&)>& chosen);

} // namespace qv::admin
