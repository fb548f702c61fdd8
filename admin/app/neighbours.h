#pragma once
// Procedures of neighbouring parts of the administrator that start-up calls. Each does the
// simple job start-up needs today and keeps its final name and signature, so that the full
// version replaces it here without touching its callers.

#include <QList>
#include <QStringList>

#include <memory>

namespace qv::admin {

class clsServer;

// Recently used server addresses, most recent first ([SERVERS] mru1..mru100).
extern QStringList mruServers;
void mruLoad();

// Recently used host-API companies, systems and events ([HALCYRA_COMPANIES] companies1..100,
// [HALCYRA_SYSTEMS] systems1..100, [HALCYRA_EVENTS] events1 onward).
extern QStringList halcyraCompanies;
extern QStringList halcyraSystems;
extern QStringList halcyraEvents;
void mHalcyraApi_mruLoad();

// Current server and its indications in the main window.
void Servers_SetCurrentServer(const std::shared_ptr<clsServer>& server);
void Servers_ShowCurrentServer();

// The server tree: the root "Server List" and one node "IP-" + address per server.
void Servers_TreeLoad();
// The main list as the server list; checking = a status query is about to start.
void Servers_ListSetup();
void Servers_ListLoad(bool checking);
// Starts the status query of every listed server.
void Servers_QueryAll();
// Adds a server (asks for its name and address) and saves servers.xml.
void Servers_Add();

// The sort column and order the server list applied last.
extern int serverSortColumn;
extern int serverSortOrder;

} // namespace qv::admin
