#pragma once
// Keyboard definition files of the program folder (read only): the index kbdefsv2_admin.xml names
// the manufacturers, their definition files and the device types each defines; a definition file
// lists per device type its keys (modifier, name, code) and, per emulation, each key's default
// mnemonic. A device type may include the keys and defaults of another (one level only).

#include "admin/keyboards/keymaps.h"

#include <QList>
#include <QString>

namespace qv::admin {

inline constexpr const char* kKeyboardIndexFile = "kbdefsv2_admin.xml";

struct DefinitionIndexEntry {
    QString rawDevice;
    QString file;
};

// One choice of the keyboard selection window: a device type in one emulation.
struct KeyboardTypeEntry {
    QString name;
    QString rawDevice;
    QString host;
    QString include;
    // rawdevice + "  (" + emulation + ")  " + name
    QString text() const;
};

// 1-based in the procedures that read them; index 0 of these lists is entry 1.
extern QStringList manufacturerNames;     // the selection window's manufacturer list
extern QStringList manufacturerFiles;     // parallel: each manufacturer's definition file
extern QList<DefinitionIndexEntry> definitionIndex;
extern bool definitionIndexLoaded;        // false until the index was read once
extern QList<KeyboardTypeEntry> keyboardTypes;

// Reads the index. forWindow: rebuilds manufacturerNames and manufacturerFiles; otherwise
// definitionIndex (one entry per device type across all manufacturers, in document order). A
// missing index ("Keyboard Types Load Error:" and the update advice) or one that does not parse
// leaves the lists unchanged and answers false.
bool Keyboard_LoadMfgs(bool forWindow);

// Fills keyboardTypes from one definition file: per device element "5250", "3270", "VT" and, for
// zarn "Y", "Zarn". Answers the positions (1-based into keyboardTypes) in the order the window
// lists them: sorted by entry text.
QList<int> Keyboard_LoadTypes(const QString& definitionFile);

// The definition file of the first index entry of a device type (exact), "" when none. With the
// index never read: the "no Version 2 Keyboard Definitions" box and "".
QString Keyboard_GetMfgFile(const QString& rawDevice);

// Fills the side's definitionKeys and keys from its definitionFile (the device element of
// basedOn, else of rawDevice), then the keys of its include. Unless keepName or basedOn is set,
// the map takes the definition's name.
void Keyboard_LoadDef(KeyboardMapInfo& side, bool keepName);
void Keyboard_LoadDef_Include(const QString& include, colKeymaps& definitionKeys, colKeymaps& keys);

// leftMap's mnemonics become its definition's defaults for its host (every mnemonic cleared
// first); the include's defaults follow and win.
void Keyboard_LoadDefaults();
void Keyboard_LoadDefaults_Include(const QString& include);

// The index file's date for the About box; "n/a" when missing, unreadable or without one.
QString Keyboard_GetFileDate();

} // namespace qv::admin
