#pragma once
// The console client started on a live session: the argument lists of monitor, take control and
// share, the program that runs them, the free monitor port, and the device-management address.

#include <QString>
#include <QStringList>

#include <functional>

namespace qv::admin {

enum class ConsoleMode { Monitor, TakeControl, Share, ShareFullScreen };

struct ConsoleTarget {
    QString height, width;   // the device's rows and columns
    QString sessionId;       // as listed (the title)
    QString host, port;      // the server
    int monitorPort = 0;     // Monitor: 0 = "/m" without a port
};
// One argument per switch; a title is one argument however many blanks it holds.
QStringList consoleArguments(ConsoleMode mode, const ConsoleTarget& t);

// The program and arguments that run the console client: the "monitor" program of the program
// folder in a terminal window, or its Java form.
struct ProgramLaunch {
    QString program;
    QStringList arguments;
};
ProgramLaunch consoleLaunch(const QStringList& clientArguments, bool java, const QString& programFolder);

// The terminal the console client runs in: the desktop's choice (x-terminal-emulator), else
// xterm, as found on PATH; empty when neither is installed. Both take "-e program args".
QString terminalProgram();
// The switch that opens terminal at the console client's rows and columns ("/h:" and "/w:" of its
// arguments), so the device's whole screen shows: "-geometry COLSxROWS" for the terminals that
// take xterm's switches (the program's own name, links followed), nothing for the others.
QStringList terminalSizeArguments(const QString& terminal, const QStringList& clientArguments);
// What the user is told when terminalProgram() finds none: what to install.
QString noTerminalText();

// The first port from low to high that binds(port) accepts; -1 when none does; 0 when the range
// is not valid (low 0, or high below low): no port is given then.
int firstFreePort(const QString& low, const QString& high, const std::function<bool(int)>& binds);
// Whether a local UDP port can be bound now (the socket is closed again at once).
bool udpPortFree(int port);

// "https://" + server + "/MobiControl/Devices.mvc/RemoteControl/mac:" + MAC; empty when the MAC is
// not 12 hexadecimal digits (it becomes part of an address).
QString deviceManagementAddress(const QString& mobiServer, const QString& macAddress);

} // namespace qv::admin
