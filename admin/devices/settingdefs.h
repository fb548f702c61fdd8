#pragma once
// The client-setting definitions of the program folder (settingdefs.xml).

#include <QString>

namespace qv::admin {

inline constexpr const char* kSettingDefsFile = "settingdefs.xml";

// The date attribute of the root element "settings", or "n/a" when the file is missing (told in
// a message box), does not parse (the parser's details) or has another root.
QString DeviceSettingDefs_GetFileDate();

} // namespace qv::admin
