#pragma once
// The server list in the main list, the server tree, the current server and the status queries
// of the managed servers, all in the main window.

#include <QString>

#include <memory>

class QPrinter;

namespace qv::ui {
class ListView;
}

namespace qv::admin {

class clsServer;
class ServerLink;
struct LinkTimings;

// --- the main window's server link ----------------------------------------------------------------
// The sockets and query pairs of the main window. Created with the main window's link hooks (tree
// and list follow commsBusy, status replies refresh their rows); without a main window a link of
// its own serves.
ServerLink& serverLink();
// Waits every link made from now on starts with (tests shorten them; the defaults are the product's).
void setDefaultLinkTimings(const LinkTimings& timings);
LinkTimings defaultLinkTimings();

// --- status queries -------------------------------------------------------------------------------
// Starts the query of every listed server unless one is running.
void Servers_QueryAll();
// Asks one server at once, also while the whole list is being asked.
void Servers_QueryServer(const std::shared_ptr<clsServer>& server);
// A status query of the servers is running.
bool Servers_QueryRunning();
// Closes the link's transfer and request sockets (the main window's last step); nothing when no
// link was made.
void Servers_CloseLink();

// --- server list ----------------------------------------------------------------------------------
void Servers_ListSetup();
// checking: a status query is about to start.
void Servers_ListLoad(bool checking);
// Writes the entry's status into its row of the server list.
void Servers_ListViewUpdate(clsServer& server);
// Prints the rows as the list shows them (the default printer when none is given).
void Servers_ListPrint(QPrinter* printer = nullptr);
// Prints a list laid out by serverListPrintLayout (date, time and measures filled in here) with
// the origin 0.75 inch in; throws when the printer cannot be opened.
struct PrintInput;
void Print_Layout(QPrinter& printer, PrintInput in);
// The headers and the cells of a list as it shows them, for Print_Layout.
PrintInput Print_ListInput(ui::ListView* list, int sortColumn);
// The sort column and order the server list applied last.
extern int serverSortColumn;
extern int serverSortOrder;
// Support telephone number named by the unsupported-Java warning ([SYSTEM] SupportTelephone).
QString supportTelephone();

// --- server tree and current server ---------------------------------------------------------------
void Servers_TreeLoad();
void Servers_TreeBuildNodes(const std::shared_ptr<clsServer>& server);
void Servers_TreeViewRemove(const std::shared_ptr<clsServer>& server);
void Servers_SetCurrentServer(const std::shared_ptr<clsServer>& server);
void Servers_ShowCurrentServer();

} // namespace qv::admin
