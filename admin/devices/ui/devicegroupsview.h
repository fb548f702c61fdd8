#pragma once
// The Device Groups view of the main window: the groups of the current server's devices.xml with
// Add, Edit, Copy, Paste and Delete, each through the group dialog and one save of the file.

#include "admin/devices/devicegroups.h"

#include <QString>

#include <memory>

namespace qv::admin {

class FrmDeviceMaint;

// The group last copied (the record itself); it outlives reloads and server changes.
extern std::shared_ptr<clsDevice> copiedDeviceGroup;
// The description the list selects after its next reload ("" after a delete).
extern QString deviceGroupToSelect;

// Opens the view; a description names a group whose dialog is then opened for editing.
void Devices_Configure(const QString& groupDescription);
void Devices_ListSetup();
void Devices_ListLoad();
void DeviceMaint_Add();
void DeviceMaint_Update();
void DeviceMaint_Copy();
void DeviceMaint_Paste();
void DeviceMaint_Delete();
// The paste buffer holds a group.
bool DeviceMaint_HasCopy();

// Fills the dialog from a group (the hand-off of edit, paste and delete) and reads a new record
// back from it (add, edit, paste).
void Devices_FillDialog(FrmDeviceMaint& dialog, const clsDevice& group, bool paste);
clsDevice Devices_ReadDialog(const FrmDeviceMaint& dialog, const clsDevice* original);

} // namespace qv::admin
