#pragma once
// Where the programs find their files.

#include <QString>

namespace qv::os {

QString programFolder();      // folder of the running executable
QString userDataFolder();     // $XDG_DATA_HOME, else ~/.local/share
QString commonDataFolder();   // $QV_COMMON_DATA_DIR, else /var/lib
QString userConfigFolder();   // $XDG_CONFIG_HOME, else ~/.config

}  // namespace qv::os
