#pragma once
// Profiles of both kinds ("marrowset" configure profiles, "marrowcall" command profiles) and
// their file profiles.xml: one `profile` element per profile, one `setting` element per entry.
//
// The profile a list row shows is the first `profile` element of its name (letter case ignored);
// later ones of the same name are not listed, and the editor reads and replaces that first
// element only. What the reader does not take (other attributes, other child elements, comments)
// goes back with the profile when it is saved.

#include "admin/core/keyedcollection.h"
#include "platform/xml/dom.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace qv::admin {

class ServerLink;

inline constexpr const char* kProfilesFile = "profiles.xml";
inline constexpr qint16 kDefaultLineSpacing = 300;
inline constexpr qint16 kLowestLineSpacing = -300;
// The post-configuration command's id and key.
inline constexpr const char* kPostConfigId = "1000";

class clsProfile {
public:
    QString profileName;
    QString profileType;        // "marrowset" or "marrowcall"
    QString profileSymbology;   // display name as stored
    QString profileDelimiter = QStringLiteral("!");
    qint16 profileLineSpacing = kDefaultLineSpacing;
};

// Keyed by the lower-case name.
class colProfiles : public KeyedCollection<clsProfile> {
public:
    std::shared_ptr<clsProfile> Add(const QString& name, const QString& type, const QString& symbology,
                                    const QString& delimiter, qint16 lineSpacing, const QString& key);
};

class clsProSetting {
public:
    QString settingID;        // configure entry by id: the id; by key: ""; post-config: "1000"; command: ""
    QString settingName;      // setting key, "[restart]"/"[save_to_flash]", or the command text
    QString settingCaption;
    QString settingValue;
    qint16 settingIndex = 0;  // 1-based position
    QString settingKey;

    // Which `setting` child of its profile element it was read from (-1: a new entry): what the
    // reader did not take there goes back with it, wherever the entry has moved.
    int sourceOrdinal = -1;
};

class colProSettings : public KeyedCollection<clsProSetting> {
public:
    std::shared_ptr<clsProSetting> Add(const QString& id, const QString& name, const QString& caption,
                                       const QString& value, qint16 index, const QString& key);
    // The entries ordered by settingIndex.
    QList<std::shared_ptr<clsProSetting>> inOrder() const;
};

// Shared by the profile windows.
extern colProfiles profileList;
extern colProSettings profileEntries;
extern QString openedProfileName;
extern QString selectedProfileKey;

// A stored linespacing attribute (nullopt: missing): the leading number rounded half to even;
// 300 when missing or outside 16 bits, -300 when lower.
qint16 Profile_ReadLineSpacing(const std::optional<QString>& text);

// --- reading a local copy (no message shown) -------------------------------------------------------
struct ProfilesRead {
    bool unparsed = false;
    xml::ParseError error;
    bool rootFound = false;
    // Profiles whose delimiter is not one character, as "'name' (delimiter "x")", in file order.
    QStringList badDelimiters;
};
// Rebuilds profiles from the file at path (emptied only when the root is found).
ProfilesRead Profiles_Read(const QString& path, colProfiles& profiles);
// The element the list shows for name (the first `profile` whose name equals it, case ignored).
xml::Element Profiles_Find(const xml::Element& root, const QString& name);
// The entries of a profile element: its `setting` children, numbered and keyed 1..n.
void Profiles_ReadEntries(const xml::Element& profile, colProSettings& entries);

// The header the editor saves.
struct ProfileHeader {
    QString name;
    QString type;
    QString symbology;
    QString delimiter;
    qint16 lineSpacing = kDefaultLineSpacing;
};
// Replaces in doc the element of openedName (none when empty or absent) by one built from header
// and entries, appended as the root's last child; with removeOnly the element is only removed.
// False (nothing changed) when doc has no `profiles` root. Throws RunError for text that cannot
// stand in XML.
bool Profiles_Replace(xml::Document& doc, const QString& openedName, const ProfileHeader* header,
                      colProSettings* entries);

// --- the current server -----------------------------------------------------------------------------
// Fetches profiles.xml and rebuilds profileList. False when the fetch failed (profileList as the
// caller left it); a file that does not parse is shown under "Marrowset Profiles Load Error:".
// Delimiters that are not one character are reported.
bool Marrowset_Load(ServerLink& link);
// Reads the entries of the profile the list shows under name from the local copy into a new
// profileEntries.
bool Marrowset_Load_Profile(const QString& name);
// Writes (or with removeOnly removes) the profile openedProfileName names and uploads the file.
// True when the server took it. Refused (with a message, nothing written) when the file was not
// read completely or has no `profiles` root; a refused upload puts the local copy back as the
// server has it.
bool Marrowset_Profile_Save(ServerLink& link, const ProfileHeader& header, bool removeOnly);
// Position for a new entry (moves the post-configuration command one down) and a free key.
qint16 Marrowset_Profile_GetNextIndex(colProSettings& entries);
qint16 Marrowset_Profile_GetNextKey(const colProSettings& entries);
bool Marrowset_Config_ContainsPostConfigCommand(const colProSettings& entries);

} // namespace qv::admin
