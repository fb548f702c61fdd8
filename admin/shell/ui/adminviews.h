#pragma once
// The four administration views of the main list: the manage overview and its three groups.

#include "admin/shell/mainframe.h"

namespace qv::admin {

// The rights check the views ask (the logged-on administrator's rights on currentServer).
// Until one is installed every right is refused.
void setRightsCheck(RightsCheck check);
bool rightAllowed(int right);

void Admin_Manage_ListSetup();
void Admin_Manage_ListLoad();
void Admin_ServerConfiguration_ListSetup();
void Admin_ServerConfiguration_ListLoad();
void Admin_EmulationSettings_ListSetup();
void Admin_EmulationSettings_ListLoad();
void Admin_ClientConfiguration_ListSetup();
void Admin_ClientConfiguration_ListLoad();

} // namespace qv::admin
