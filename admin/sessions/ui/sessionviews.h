#pragma once
// The live-session views of the main list and the commands on the selected sessions. The shell's
// tree, list and deferred commands call these entry points directly.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace qv::ui {
class ListView;
}

namespace qv::admin {

class clsConnection;
class clsServer;

// --- lists ----------------------------------------------------------------------------------------
void Connections_DisplayAll();
void Connections_ListSetup();
void Connections_ListLoad();
void Connections_Group_ListSetup();
void Connections_Group_ListLoad(ui::ListView* list);
// kind "S" subnets, "T" device types, "G" device groups; true when the list arrived.
bool Connections_ByGroup(const QString& kind);
bool Connections_ByGroupSubnets(const QString& kind, const QString& name);
bool Connections_ByGroupSubnetSessions(const QString& kind, const QString& name, const QString& subnet);
// Below build 129 the record walk and the load; true when the whole list arrived.
bool Connections_Collect_Reliable();
// Refresh of the connection list: repeats the query its tag names.
void Connections_Refresh();
// True when the server still knows the session (also when the question could not be asked
// because a request runs); a gone session is reported and the list refreshed.
bool Connection_IsAlive(clsServer& server, const clsConnection& session);

// Writes the main list as CSV to a file the user picks (connections, servers, managed views).
void Connections_ListExport();

// --- commands on the selected sessions ---------------------------------------------------------------
void Connections_Terminate();
void Connections_SendDeviceCommand(const QString& code, const QString& description);
void Connections_SendAdminMsg();
void Connections_SendMnemonic();
void Connections_TransferSession();
// Alive on the server and, when last seen asleep, the user agrees to go on.
bool Connection_IsAwake(const std::shared_ptr<clsServer>& server, const clsConnection& session);
// What a transfer's one-character result tells the administrator (blank counts as not done).
QString transferResultText(const QString& result, const QString& id, const QString& target);

// The pacing waits of multi-session commands (tests shorten them); a wait ends early on Cancel.
struct CommandPacing {
    int terminateMs = 1000;
    int commandMs = 100;
};
void setCommandPacing(const CommandPacing& pacing);

} // namespace qv::admin

namespace qv::admin {

// Stops currentServer after a fresh log-on and two confirmations; true when the stop was sent.
bool Connections_TerminateServer();

} // namespace qv::admin

class QMenu;

namespace qv::admin {

// Shows or hides each entry of the session menu for the selected sessions and opens it at the
// pointer, or opens nothing when the sessions allow none of its commands.
void Connections_ProcessMenu(QMenu* sessionMenu);

} // namespace qv::admin

class QPrinter;

namespace qv::admin {

// Prints the connection list: shown first in a print preview; given a printer, printed on it at
// once. "Printing Completed" names the printer or the file once printed.
void Connections_ListPrint(QPrinter* printer = nullptr);

} // namespace qv::admin

namespace qv::admin {

void Connections_MonitorStart();
// Starts the console client with these switches the one way every console command does: the
// "monitor" program of the program folder in a terminal window, or its Java form. A failure is
// shown titled errorTitle; false then.
bool Console_Start(const QStringList& clientArguments, const QString& errorTitle);
void Connections_TakeControl();
void Connections_ShareSession();
void Connections_LaunchMobi();

} // namespace qv::admin
