#pragma once
// Client settings of the current server and their file settings.xml: one definition's value at
// one level (every device, a device type, an address range, a MAC address).
//
// The reader keeps the loaded document. What it does not take is written back as it was read:
// unknown attributes and child elements of a setting, unknown attributes of a scope, root-level
// comments, and settings whose key repeats an earlier one (the first is the one in force). Settings
// of a level this program does not know are listed and written back under their own scope.

#include "admin/core/keyedcollection.h"
#include "admin/devices/settingdefs.h"
#include "platform/xml/dom.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv::admin {

class ServerLink;

inline constexpr const char* kClientSettingsFile = "settings.xml";

class clsSetting {
public:
    QString settingLevel;        // "global", "device", "iprange" or "mac"
    QString settingLevelValue;   // device type, MAC, low[-high][~device type]; "" for global
    qint16 settingID = 0;
    QString settingName;         // the definition's key when it was written
    bool settingEnabled = false;
    QString settingUpdated;      // yyyyMMddHHmmss
    QString settingValue;        // file setting: server file + "|" + device file
    QString settingNotes;

    // The element of the loaded settings.xml it was read from (null for a new setting): what the
    // reader did not take stays with it.
    xml::Element source;
};

// Keyed level + "-" + level value + "-" + id (+ "-" + value for the file setting).
class colSettings : public KeyedCollection<clsSetting> {
public:
    std::shared_ptr<clsSetting> Add(const QString& level, const QString& levelValue, qint16 id, const QString& name,
                                    bool enabled, const QString& updated, const QString& value, const QString& key);
    static QString keyOf(const QString& level, const QString& levelValue, qint16 id, const QString& value);
    static QString keyOf(const clsSetting& s);
};

// The settings of the current server, replaced by every DeviceSettings_Load.
extern colSettings clientSettings;

// The four levels the program knows, in the order they are written.
bool DeviceSettings_IsKnownLevel(const QString& level);

// What a read left aside and the document it came from (the writer rewrites it in place).
struct ClientSettingsFile {
    xml::Document document;
    // Settings whose key repeats an earlier one: level, level value and element, in file order.
    struct Kept {
        QString level;
        QString levelValue;
        xml::Element element;
    };
    QList<Kept> repeated;
    // The first scope element read for each level and level value (its unknown attributes).
    QList<std::pair<QString, xml::Element>> scopes;   // key: level + "\n" + level value
};

struct ClientSettingsRead {
    bool unparsed = false;
    xml::ParseError error;
    bool rootFound = false;
};
// Rebuilds settings from a local settings.xml as a server of build reads it (no message shown).
ClientSettingsRead DeviceSettings_Read(const QString& path, int build, colSettings& settings, ClientSettingsFile& file);

// The file's text for settings: the root alone, no declaration, no white space between elements.
// Throws RunError when a text cannot stand in XML.
QByteArray DeviceSettings_Write(colSettings& settings, int build, ClientSettingsFile& file);

// The distinct level values of the settings of that level, in order of first occurrence, exact.
QStringList DeviceSettings_CollectLevelValues(const QString& level, const colSettings& settings);
QStringList DeviceSettings_CollectLevelValues(const QString& level);

// The current local date and time as a stamp.
QString DeviceSettings_Stamp(const QDateTime& when = QDateTime::currentDateTime());

// One row of the list.
struct SettingRow {
    QString key;           // "SETTING" + the collection key
    QStringList cells;     // name, value, level, level value, enabled, updated, notes
    bool disabled = false; // the Enabled cell in red
    bool notesOwn = false; // the Notes cell holds the setting's notes (blue), not a description
};
SettingRow DeviceSettings_Row(const clsSetting& s, const colSettingDefs& defs,
                              const QDateTime& now = QDateTime::currentDateTime());
// "From 'server' to 'device'" for a value with "|", else the value.
QString DeviceSettings_FileValueText(const QString& value);

// --- the read state -----------------------------------------------------------------------------
// clientSettings may be written only while it holds the current server's complete file: not after
// a failed fetch, a file that did not parse or lacks its root, a missing settingdefs.xml, or a
// change of server. True when it may; otherwise the reason is shown under title.
bool DeviceSettings_MayWrite(const QString& title);
// Forgets which server clientSettings came from (a view that did not load).
void DeviceSettings_Forget();

// Fetches settings.xml of the current server and rebuilds clientSettings. False when the fetch
// failed; a file that does not parse is shown under "Client Settings Load Error:" (true).
bool DeviceSettings_Load(ServerLink& link);
// Writes clientSettings to the local copy and puts it to the server. A refused upload puts the
// local copy and clientSettings back as the server has them and says so. False when nothing was
// stored on the server.
bool DeviceSettings_Save(ServerLink& link);

} // namespace qv::admin
