#pragma once
// The client-setting definitions of the program folder (settingdefs.xml): which settings exist,
// their names, groups and descriptions, the levels they may be set at and the values they take.
// Read only; the client-settings view and the profile list read it again each time they open.

#include "admin/core/keyedcollection.h"
#include "admin/devices/propvalues.h"
#include "platform/xml/dom.h"

#include <QString>

namespace qv::admin {

inline constexpr const char* kSettingDefsFile = "settingdefs.xml";
// The file setting: a file handed to the devices instead of a value.
inline constexpr qint16 kFileSettingId = 999;

class clsSettingDef {
public:
    qint16 defID = 0;
    QString defName;          // group + " - " + setting name
    QString defDescription;
    QString defKey;           // stored in settings.xml as the setting's name
    colPropValues defScopes;  // valueDescription = level word, valueData = text (a device type)
    QString defValueType;     // "string", "range" or "selection"
    qint16 defValueLength = 0;
    colPropValues defValues;  // selection: caption -> value; range: minimum, maximum
    qint16 defBasic = 0;      // 1 = listed among the basic settings
};

// Keyed "ID:" + defID.
class colSettingDefs : public KeyedCollection<clsSettingDef> {
public:
    // Adds def under key; nullptr when the key is present.
    std::shared_ptr<clsSettingDef> Add(std::shared_ptr<clsSettingDef> def, const QString& key);
    static QString keyOf(qint16 id) { return QStringLiteral("ID:") + QString::number(id); }
};

// Replaced by every DeviceSettingDefs_Load.
extern colSettingDefs settingDefs;

// Reads a definitions file into defs (emptied first), showing no message: whether it was missing
// or did not parse (then defs stays empty and error holds the parser's details).
struct SettingDefsRead {
    bool missing = false;
    bool unparsed = false;
    xml::ParseError error;
};
SettingDefsRead DeviceSettingDefs_Read(const QString& path, colSettingDefs& defs);

// settingdefs.xml of the program folder into settingDefs. False only when it is missing (after
// the message); a file that does not parse is shown and gives true without definitions.
bool DeviceSettingDefs_Load();

// The definition's defName under "ID:" + settingID, else settingName unchanged.
QString DeviceSettingDefs_GetName(const QString& settingID, const QString& settingName);
// The caption of the first choice whose value equals value exactly, else "[unknown]".
QString DeviceSettingDefs_GetValueDescription(const clsSettingDef& def, const QString& value);
// The value of the first choice whose caption equals caption exactly, else "".
QString DeviceSettingDefs_GetDescriptionValue(const clsSettingDef& def, const QString& caption);

// The date attribute of the root element "settings", or "n/a" when the file is missing (told in
// a message box), does not parse (the parser's details) or has another root.
QString DeviceSettingDefs_GetFileDate();

// A definition name's settings group: the text before the first "-", trimmed ("" without "-").
QString SettingDef_Group(const QString& defName);
// The rest after the group and the two characters that follow it, trimmed.
QString SettingDef_ShortName(const QString& defName);

} // namespace qv::admin
