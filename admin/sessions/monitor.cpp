/*
 * Prepares the start of a console client but starts no process itself. consoleArguments builds the
 * switches; consoleLaunch puts the program in front of them, and terminalSizeArguments reads the
 * size back out of the same list, so the "/h:" and "/w:" prefixes must match in both places. The
 * port search takes its test as a function, a role udpPortFree can fill. Functions that find
 * nothing usable answer with an empty value or a special number instead of throwing.
 */
#include "admin/sessions/monitor.h"

#include "admin/sessions/sessionlist.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUdpSocket>

namespace qv::admin {

QStringList consoleArguments(ConsoleMode mode, const ConsoleTarget& t)
{
    // Full-screen sharing always asks for 25 rows by 80 columns; the other modes use the target's
    // own measures, trimmed.
    const bool full = mode == ConsoleMode::ShareFullScreen;
    QStringList a{QStringLiteral("/h:") + (full ? QStringLiteral("25") : t.height.trimmed()),
                  QStringLiteral("/w:") + (full ? QStringLiteral("80") : t.width.trimmed())};
    switch (mode) {
    case ConsoleMode::Monitor:
        // Port 5010 gives "/m:5010"; 0 or less gives the bare "/m".
        a << (t.monitorPort > 0 ? QStringLiteral("/m:") + QString::number(t.monitorPort) : QStringLiteral("/m"))
          << QStringLiteral("/t:Monitor:") + t.sessionId;
        break;
    case ConsoleMode::TakeControl:
        a << QStringLiteral("/a") << QStringLiteral("/t:Session ") + t.sessionId;
        break;
    case ConsoleMode::Share:
    case ConsoleMode::ShareFullScreen:
        a << QStringLiteral("/s") << QStringLiteral("/t:Sharing:") + t.sessionId;
        break;
    }
    // The title switches above carry the session id as listed, while "/sid:" carries it in the
    // form sid5 gives it.
    a << QStringLiteral("/ha:") + t.host << QStringLiteral("/hp:") + t.port << QStringLiteral("/sid:") + sid5(t.sessionId);
    return a;
}

// Arguments stay separate list entries, so a title with blanks needs no quoting. The client's
// arguments come last, behind the program they belong to.
ProgramLaunch consoleLaunch(const QStringList& clientArguments, bool java, const QString& programFolder)
{
    if (java)
        return {QStringLiteral("java"), QStringList{QStringLiteral("-jar"), programFolder + QStringLiteral("/monitor.jar")}
                                            + clientArguments};
    // A console program needs a terminal of its own.
    return {QStringLiteral("x-terminal-emulator"),
            QStringList{QStringLiteral("-e"), programFolder + QStringLiteral("/monitor")} + clientArguments};
}

QString terminalProgram()
{
    // The order of the names is the order of preference; the first one found is returned with its
    // full path.
    for (const char* name : {"x-terminal-emulator", "xterm"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QStringList terminalSizeArguments(const QString& terminal, const QStringList& clientArguments)
{
    static const QStringList xtermLike = {QStringLiteral("xterm"), QStringLiteral("uxterm"), QStringLiteral("lxterm"),
                                          QStringLiteral("koi8rxterm"), QStringLiteral("rxvt"), QStringLiteral("urxvt"),
                                          QStringLiteral("rxvt-unicode")};
    const QFileInfo program(terminal);
    // canonicalFilePath follows links, so x-terminal-emulator pointing to xterm is recognised as
    // "xterm". It is empty for a file that does not exist, and then the given name is used.
    const QString name = QFileInfo(program.canonicalFilePath().isEmpty() ? terminal : program.canonicalFilePath()).fileName();
    if (!xtermLike.contains(name))
        return {};
    int rows = 0, cols = 0;
    for (const QString& a : clientArguments) {
        if (a.startsWith(QLatin1String("/h:")))
            rows = a.mid(3).toInt();
        else if (a.startsWith(QLatin1String("/w:")))
            cols = a.mid(3).toInt();
    }
    // A missing switch or one that is not a number leaves 0, and then no size is passed at all.
    if (rows <= 0 || cols <= 0)
        return {};
    // Columns come first here: "/h:25" and "/w:80" give "80x25".
    return {QStringLiteral("-geometry"), QStringLiteral("%1x%2").arg(cols).arg(rows)};
}

QString noTerminalText()
{
    return QStringLiteral("No terminal emulator was found to run the console client in.\r\n\r\n"
                          "Install one, for example xterm (sudo apt-get install xterm), or make "
                          "x-terminal-emulator start the one you use.");
}

// Tries the ports in ascending order and stops at the first hit: for "5000" to "5002" with 5000
// taken the result is 5001. Text that is not a number converts to 0 and, like an upper end above
// 65535, makes the range invalid. Callers must tell 0 and -1 apart from a port.
int firstFreePort(const QString& low, const QString& high, const std::function<bool(int)>& binds)
{
    const int lo = low.trimmed().toInt();
    const int hi = high.trimmed().toInt();
    if (lo <= 0 || hi < lo || hi > 65535)
        return 0;
    for (int p = lo; p <= hi; ++p)
        if (binds(p))
            return p;
    return -1;
}

// The probe's destructor releases the port on return, so the answer describes that moment only.
// The port must lie within 1 to 65535: the cast would wrap larger values, and 0 lets the system
// pick a port.
bool udpPortFree(int port)
{
    QUdpSocket probe;
    return probe.bind(QHostAddress::AnyIPv4, quint16(port));
}

QString deviceManagementAddress(const QString& mobiServer, const QString& macAddress)
{
    // Accepts bare digits only, so a MAC written with colons or dashes gives an empty result.
    // Upper and lower case are passed on as they are.
    static const QRegularExpression mac(QStringLiteral("^[0-9A-Fa-f]{12}$"));
    const QString m = macAddress.trimmed();
    if (!mac.match(m).hasMatch())
        return {};
    return QStringLiteral("https://") + mobiServer.trimmed() + QStringLiteral("/MobiControl/Devices.mvc/RemoteControl/mac:") + m;
}

} // namespace qv::admin
