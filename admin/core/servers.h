#pragma once
// The managed servers: one clsServer per server, kept in colServers, stored in servers.xml in the
// data folder. Only names, addresses, ports, the two flags, the device-management pair and the
// remembered user id are stored; status, rights and passwords start empty on every run.

#include "admin/core/filters.h"
#include "admin/core/keyedcollection.h"

#include <QString>
#include <QtGlobal>

#include <memory>

namespace qv::admin {

class clsServer {
public:
    QString serverName;            // friendly name shown in tree and list
    QString serverIP;              // host name or dotted IPv4 address
    QString serverPort;            // UDP port as decimal text, "3006" by default
    // The collection key: address and port, so that two servers on one address (stand-in
    // servers on loopback, say) are two entries.
    QString key() const;
    qint16 serverBuild = 0;        // build from the last statistics reply; 0 = unknown
    QString serverSN;              // serial number, or "Checking...", "Skipped", "[No response]", "{unsupported}"
    QString serverUpDays;
    QString serverUpHours;
    QString serverUpMinutes;
    QString serverUpSeconds;
    qint16 serverConnections = 0;  // live sessions on the server
    bool serverAuthenticated = false;
    // Access-mode passwords of a server without user administration; memory only.
    QString serverPassword;
    QString serverConnListPassword;
    QString serverSubnetListPassword;
    qint16 serverAccessMode = -1;  // -1 = not yet known
    bool serverSkip = false;       // left out of the status query of the whole list
    bool serverAutoExpand = false; // expand the server's category nodes when the tree is built
    bool serverAdminAvailable = false;
    QString serverAdminUser;       // logged-on administrator, also the remembered user id
    QString serverAdminPassword;   // memory only, for the session
    QString serverUserAdminType;   // "A" = every right
    QString serverUserFlags;       // 200-character rights string
    QString serverUserGroupFlags;  // 200-character rights string of the group
    colFilters serverUserConnectionFilters;
    QString osPlatform;
    QString osVersion;
    QString javaVersion;
    QString mobiServer;            // device-management server used from the session list; empty = none
    bool mobiAlwaysAvailable = false;
    bool serverQuickConnect = false; // temporary entry; never written to servers.xml
    bool rememberMe = false;       // store serverAdminUser in servers.xml
};

// The key of a server at address and port (both trimmed, the port as a number): "address:port".
QString serverKey(const QString& address, const QString& port);

class colServers : public KeyedCollection<clsServer> {
public:
    // Creates an entry from fields 1-17 with the other fields at their defaults and adds it under
    // key (no key when empty). A key already present fails the add and gives nullptr.
    std::shared_ptr<clsServer> Add(const QString& serverName, const QString& serverIP,
                                   const QString& serverPort, qint16 serverBuild,
                                   const QString& serverSN, const QString& serverUpDays,
                                   const QString& serverUpHours, const QString& serverUpMinutes,
                                   const QString& serverUpSeconds, qint16 serverConnections,
                                   bool serverAuthenticated, const QString& serverPassword,
                                   const QString& serverConnListPassword,
                                   const QString& serverSubnetListPassword,
                                   qint16 serverAccessMode, bool serverSkip,
                                   bool serverAutoExpand, const QString& key);
};

// File name of the server list inside the data folder.
inline constexpr const char* kServersFileName = "servers.xml";

// Clears serverList and fills it from dataPath/servers.xml. A missing file leaves the list empty
// without a message. A file that does not parse, or whose root is another element than
// "servers", is never taken for an empty list that the next save would overwrite: it is renamed
// aside (servers.xml.unreadable, or .unreadable-2 ... when that exists) and the user is told;
// when it cannot be renamed, saving refuses to write over it.
void Servers_Load();
// Writes serverList (Quick Connect entries left out) over dataPath/servers.xml.
void Servers_Save();

// The same two operations on a given list and file, for callers and tests that do not use the
// globals. Errors are shown through the prompt seam titled "Servers_Load" / "Servers_Save".
// Servers_SaveTo answers false when the file was not written.
void Servers_LoadFrom(colServers& list, const QString& path);
bool Servers_SaveTo(const colServers& list, const QString& path);

} // namespace qv::admin
