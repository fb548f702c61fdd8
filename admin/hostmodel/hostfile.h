#pragma once
// hosts.xml, the server's one store of host groups and their host entries. Loads bring the local
// copy up to date first and read one group into a new hostEntries; saves parse the local copy
// again, replace one group, save it and upload it. What a host element carries beyond its
// attributes depends on the connected server's build.
//
// A host element that cannot be read is left out with its error box, but kept in
// hostEntries.kept: the next save of its group puts it back unchanged after the readable host it
// followed, so nothing stored on the server is lost by opening and saving a group. In the same
// way a saved host or group keeps what its stored element held beyond what this program reads
// (attributes, elements and comments it does not know), and one saved unchanged is written back
// byte for byte.

#include "platform/xml/dom.h"

#include <QString>
#include <QStringList>

namespace qv::admin {

class ServerLink;

inline constexpr const char* kHostsFile = "hosts.xml";
// The three default tap-spot collections, never written into a host.
bool Hosts_IsDefaultTapSpots(const QString& collection);

// The local copy of hosts.xml ("" when no server is current).
QString Hosts_LocalPath();

// The Default group (the `host` children of the root) into a new hostEntries.
void HostGroups_LoadDefault(ServerLink& link);
// The first `group` whose name equals groupName exactly into a new hostEntries. useName becomes
// the group's use_name; showQuit its show_quit, but only when both attributes are present (else
// it keeps the caller's value). No such group: hostEntries empty, flags as they were.
void HostGroups_LoadHosts(ServerLink& link, const QString& groupName, bool& useName, bool& showQuit);
// The names of the named groups in file order, untrimmed. False when the local copy could not be
// brought up to date; a copy that does not parse is reported and gives true with no names.
bool HostGroups_LoadGroups(ServerLink& link, QStringList& names);

// The loads note the file's read state; the saves are refused (reported, nothing written) while
// the current server's hosts.xml was not read completely: its fetch failed, it did not parse, or
// its root is another element.
//
// Writes hostEntries as the Default group (after every `group`), saves and uploads. False when
// nothing was saved or the upload failed (each reported).
bool HostGroups_SaveDefault(ServerLink& link);
// Replaces the group opened as editGroupName by hostEntries under groupName (trimmed) at the end
// of the root, saves and uploads. A group with no entries is removed and not written again.
bool HostGroups_SaveGroup(ServerLink& link, const QString& groupName, bool useName, bool showQuit);

// The same work on a local file, without fetching or uploading (false: reported, nothing read or
// saved).
bool HostGroups_ReadDefault(const QString& path);
bool HostGroups_ReadGroup(const QString& path, const QString& groupName, bool& useName, bool& showQuit);
bool HostGroups_ReadGroupNames(const QString& path, QStringList& names);
bool HostGroups_WriteDefault(const QString& path);
bool HostGroups_WriteGroup(const QString& path, const QString& groupName, bool useName, bool showQuit);

// Removes the first `group` child of the root whose name equals groupName exactly.
void HostGroups_RemoveGroup(xml::Document& doc, const QString& groupName);

// Writes currentHost into element (an empty `host` or `group_host`) and appends it to parent.
// False after the "HostGroups_HostSave" error box (a text that cannot stand in XML).
bool HostGroups_HostSave(xml::Element element, xml::Element parent);

// Reads one `host` or `group_host` element into hostEntries (index Count + 1). False when the
// host is left out: the "HostGroups_HostAdd" box for an unreadable host, "Add" for a name
// already in the group.
bool HostGroups_HostAdd(const xml::Element& element);

} // namespace qv::admin
