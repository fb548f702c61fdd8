#pragma once
// The Client Settings view of the main window: the settings of the current server's settings.xml
// at every level, with Add, Edit, Delete and Search Settings, each through the setting dialog
// and one save of the file.

#include <QString>

namespace qv::admin {

class FrmSettingMaint;

// Opens the view. True when the definitions and the server's settings were loaded (the list
// then holds this server's settings and the commands may save them).
bool DeviceSettings_Configure();
void DeviceSettings_ListSetup();
void DeviceSettings_ListLoad();
// mode "": a plain add; "SEARCHSETTINGS": an add that opens the search first; any other text: an
// add for that MAC address (the level fixed at "MAC Address").
void DeviceSettings_Add(const QString& mode);
void DeviceSettings_Edit();
void DeviceSettings_Delete();

// The upload the dialog runs when a file setting is added (the dialog's progress bar and Cancel).
bool DeviceSettings_UploadFromDialog(FrmSettingMaint& dialog);

} // namespace qv::admin
