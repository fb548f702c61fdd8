#pragma once
// The client-setting dialog's rules without the window: the check of its boxes before OK stores
// them (messages through the prompt seam, the boxes handed back normalised, the field to focus),
// the level and value a setting is built from, and the names of file settings.

#include "admin/devices/clientsettings.h"
#include "admin/devices/settingdefs.h"

#include <QString>

namespace qv::admin {

// The level list's entries.
inline constexpr const char* kLevelGlobal = "Global";
inline constexpr const char* kLevelDevice = "Device Type";
inline constexpr const char* kLevelIpRange = "IP Range";
inline constexpr const char* kLevelMac = "MAC Address";
inline constexpr const char* kDeviceTypeSeparator = "----------";
inline constexpr int kServerFileNameMax = 50;

enum class SettingField {
    None, SettingList, DeviceType, LowRange, HighRange, Mac, Value, ValueChoice, ImportFile, ServerFile, DeviceFile, Notes
};

struct SettingDialogValues {
    bool adding = true;
    QString originalKey;          // editing: the setting's collection key
    bool settingChosen = false;   // a setting list has a selection
    const clsSettingDef* def = nullptr;
    QString level;                // the level list's text ("" when none)
    QString deviceType, lowRange, highRange, mac;
    QString value;                // the value box
    int valueChoice = -1;         // the selection list's entry
    QString valueCaption;
    QString importFile, serverFile, deviceFile;
    QString notes;
    bool notesUsed = true;        // the notes box is stored (build above 144)
    int build = 0;
};

// DeviceSettings_Validate over the boxes. True when they may be stored; otherwise the message was
// shown and focus names the field. Rewrites the addresses (cleaned), the MAC (twelve upper-case
// digits) and a range value (the validated integer).
bool DeviceSettings_Check(SettingDialogValues& v, const colSettings& settings, SettingField& focus);

// The level word and level value the boxes give. withType: an address range carries "~" + the
// device type whenever one is typed (the duplicate check); otherwise only above build 144.
std::pair<QString, QString> DeviceSettings_LevelOf(const SettingDialogValues& v, bool withType);
// The value stored: a selection's data, "[null]" as empty for a string, a file setting's server
// and device file names joined by "|", else the trimmed text.
QString DeviceSettings_ValueOf(const SettingDialogValues& v);

// Why a server or device file name of a file setting cannot be used ("" when it can): a folder
// part, "..", "|", blanks at either end, or no name.
QString SettingFile_NameProblem(const QString& name);
// The server file part of a file setting's value (before the first "|", the whole without one).
QString SettingFile_ServerPart(const QString& value);

} // namespace qv::admin
