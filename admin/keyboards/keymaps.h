#pragma once
// Keyboard maps: which host mnemonic each key of a device type sends in one emulation. The server
// keeps every map in keyboards.xml (one `keyboard` element per device type and emulation); the
// administrator edits one map at a time in memory (leftMap, and rightMap for a comparison) on top
// of the keys of the device type's keyboard definition (kbdefs.h).
//
// All file work here is on the local copy (the current server's configuration folder); only the
// import uploads.

#include "admin/core/keyedcollection.h"
#include "platform/xml/dom.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace qv::admin {

class ServerLink;

class clsKeymap {
public:
    QString modifier;   // "None", "Shift", "Ctl", "Alt", "Func" or any text a definition gave
    QString Char;       // the key's name
    QString code;       // six hexadecimal digits the device reports
    QString mnemonic;   // host mnemonic or script; "" = not mapped
};

// Keyed by the code itself; adding a code already present fails (nullptr).
class colKeymaps : public KeyedCollection<clsKeymap> {
public:
    std::shared_ptr<clsKeymap> Add(const QString& modifier, const QString& Char, const QString& code,
                                   const QString& mnemonic, const QString& key);
};

// The state of one map open in the administrator.
struct KeyboardMapInfo {
    QString name;            // display name ("Device Name")
    QString rawDevice;       // device type code
    QString basedOn;         // device type whose definition a custom type borrows; "" otherwise
    QString host;            // "5250", "3270", "VT" or "Zarn"
    QString definitionFile;  // definition file of the keys; "" for a custom map
    colKeymaps keys;
    colKeymaps definitionKeys;   // the definition's keys, mnemonics empty
};

extern KeyboardMapInfo leftMap;
extern KeyboardMapInfo rightMap;
extern QString keyboardMode;       // "Add", "Edit", "Create" or "Compare"
extern QString lastKeyCode;        // code of the key last edited or cleared
extern QString selectedKeyboard;   // lower-case rawDevice + host of the row to select

inline constexpr const char* kKeyboardsFile = "keyboards.xml";

// "Unable to save settings to server." and the route advice on two lines, critical, titled title.
void Keyboard_ShowUploadFailure(const QString& title);

// "modifier-char" split at its first hyphen; without one: modifier "None", the whole text as name.
void Keyboard_SplitKeyText(const QString& text, QString& modifier, QString& Char);

// The local copy of keyboards.xml ("" when no server is current).
QString Keyboard_LocalPath();

// Overlays the stored keys of the side's map (rawDevice + host, exact) from the local file on
// its keys: every `key` child, also those after a child of another name. False when the map is not stored (or the file does not parse: "Keyboards Load
// Error:" box); the left side then gets its definition's default mnemonics instead.
bool Keyboard_LoadMap(bool second);

// Whether keyboards.xml may be written whole: false, after telling the user, while the current
// server's file was not read completely (KeyboardList_Load notes that).
bool Keyboard_MayWrite();

// Writes one map into the local keyboards.xml (its old element removed, the new one last) and
// saves the file; does not upload. Refused (false) unless Keyboard_MayWrite. Keys go in two passes: those whose mnemonic is a row of
// currentMnemonicTable in table order, then every other key with a mnemonic in collection order.
// What the stored element held beyond the map (attributes, elements and comments this program
// does not know) is kept in the new one; an unchanged map is written back byte for byte.
bool Keyboard_SaveMap(const QString& name, const QString& rawDevice, const QString& host,
                      const QString& basedOn, const colKeymaps& keys);

// Removes every `keyboard` child of the root whose rawdevice and host equal the arguments
// (exact). "REMOVED", "NOTFOUND" (no root, no such element) or "ERROR" after an error box.
QString Keyboard_RemoveDeviceNode(xml::Document& doc, const QString& rawDevice, const QString& host);

// One row of the keyboard-map view: keyed rawdevice + host.
struct KeyboardListRow {
    QString key;
    QString name;
    QString rawDevice;
    QString host;
    QString basedOn;
    bool operator==(const KeyboardListRow&) const = default;
};

// The keyboard-map view's rows, the row to select and whether it should be scrolled into view.
struct KeyboardListModel {
    QList<KeyboardListRow> rows;
    int selected = -1;            // index into rows, -1 = none
    bool ensureVisible = false;   // the view scrolls the selected row into view
    // The row of a map (rawdevice and host, exact), -1 when not listed.
    int rowOf(const QString& rawDevice, const QString& host) const;
};
extern KeyboardListModel keyboardList;

// Fills keyboardList from the local file (after fetching it when fetch is set). A fetch that fails
// returns false with the list untouched; a file that does not parse leaves the list as it was.
// A `keyboard` element without name, rawdevice or host ends the listing with the error box titled
// "KeyboardList_Load" (rows listed so far stay) and false. Each way notes the file's read state.
bool KeyboardList_Load(ServerLink& link, bool fetch);

// Exports leftMap (as held in memory) to a file the user chooses; keys added in the same two
// passes as the save. deviceType and emulation: the editor's labels, for the proposed file name.
void Keyboard_Export(const QString& deviceType, const QString& emulation);

// Imports one map from a file the user chooses: refused when keyboardList already lists its
// device type and emulation, confirmed by the user, then saved into the local file, uploaded and
// listed.
void Keyboard_Import(ServerLink& link);

} // namespace qv::admin
