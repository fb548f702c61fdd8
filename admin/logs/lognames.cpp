/*
 * Holds the tables of known server and session logs and the rules that read a file's role from its
 * name. Other code asks here where a log is stored, whether a name may be used as a file name, and
 * which zip, analysis or refresh actions it gets. The decisions are plain, case-sensitive
 * comparisons of prefixes, suffixes or whole names. Nothing here touches the disk or the server.
 */
#include "admin/logs/lognames.h"

#include "admin/core/globals.h"

namespace qv::admin {

const QList<LogName>& serverLogs()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const QList<LogName> logs = {
        {QStringLiteral("QuorvantisDM.log"), QStringLiteral("Device Management DB Log"), QStringLiteral("Transferring DM Log from Server")},
        {QStringLiteral("QuorvantisManager.log"), QStringLiteral("Manager Log"), QStringLiteral("Transferring Manager Log from Server")},
        {QStringLiteral("QuorvantisStats.log"), QStringLiteral("Server Statistics"), QStringLiteral("Transferring Server Stats Log from Server")},
        {QStringLiteral("QuorvantisStdOut.log"), QStringLiteral("Standard Out Log"), QStringLiteral("Transferring StdOut Log from Server")},
        {QStringLiteral("QuorvantisStdErr.log"), QStringLiteral("Standard Err Log"), QStringLiteral("Transferring StdErr Log from Server")},
        {QStringLiteral("QuorvantisUsage.log"), QStringLiteral("Usage Tracking DB Log"), QStringLiteral("Transferring Usage Log from Server")},
        {QStringLiteral("QuorvantisTamselServer.log"), QStringLiteral("Tamsel Server Log"), QStringLiteral("Transferring Tamsel Server Log from Server")},
        {QStringLiteral("QuorvantisTamselAgent.log"), QStringLiteral("Tamsel Agent Log"), QStringLiteral("Transferring Tamsel Agent Log from Server")},
        {QStringLiteral("QuorvantisAuthentication.log"), QStringLiteral("Authentication Log"), QStringLiteral("Transferring Authentication Log from Server")},
        {QStringLiteral("QuorvantisAdmin.log"), QStringLiteral("Administrator DB Log"), QStringLiteral("Transferring Admin Log from Server")},
        {kAlertsLog, QString(), QStringLiteral("Transferring Alerts Log from Server")},
    };
    return logs;
}

const QList<LogName>& sessionLogKinds()
{
    // The first field is only the start of a file name here, without suffix or extension;
    // sessionLogFile can complete it.
    static const QList<LogName> kinds = {
        {QStringLiteral("QuorvantisSession"), QStringLiteral("Session Log"), QStringLiteral("Transferring Session Log from Server")},
        {QStringLiteral("QuorvantisZARN"), QStringLiteral("ZARN Session Log"), QStringLiteral("Transferring ZARN Log from Server")},
        {QStringLiteral("QuorvantisVT"), QStringLiteral("VT-VELMORA Session Log"), QStringLiteral("Transferring VT-VELMORA Log from Server")},
        {QStringLiteral("QuorvantisHandler"), QStringLiteral("Handler Log"), QStringLiteral("Transferring Handler Log from Server")},
        {QStringLiteral("QuorvantisSocket"), QStringLiteral("Socket Log"), QStringLiteral("Transferring Socket Log from Server")},
    };
    return kinds;
}

QString logsFolderPath()
{
    // Put together at each call, so a later change of dataPath takes effect at once.
    return dataPath + QStringLiteral("/logs");
}

QString filesFolderPath()
{
    return dataPath + QStringLiteral("/files");
}

// Rejects whatever could lead out of the folder the name is appended to. The test for ".." is
// broad: "a..b" is refused as well. fetchLog and deleteLog both rely on it before building a path.
bool isPlainLogName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

// The prefix "QuorvantisVT" with suffix " 0012 " gives "QuorvantisVT.0012.log". A suffix that is
// blank or not a plain name gives an empty string, which the caller has to test for.
QString sessionLogFile(const QString& prefix, const QString& suffix)
{
    const QString s = suffix.trimmed();
    return isPlainLogName(s) ? prefix + QLatin1Char('.') + s + QStringLiteral(".log") : QString();
}

// fetchLog uses this to decide on the ".txt" ending, and isScreenMapName to choose the caller's
// own file over the logs folder.
bool isScreenDumpName(const QString& name)
{
    return name.startsWith(QLatin1String("QuorvantisScreenDump"));
}

bool isScreenMapName(const QString& name)
{
    return name.startsWith(QLatin1String("QuorvantisScreenMap"));
}

// The whole name must match an entry of serverLogs, so a name derived from one, such as a summary,
// gets false.
bool offersZipServerLogs(const QString& fileName)
{
    // Every server log but the analytics agent's.
    for (const LogName& l : serverLogs())
        if (l.name == fileName)
            return fileName != QLatin1String("QuorvantisTamselAgent.log");
    return false;
}

bool offersZipSessionLogs(const QString& fileName, const QString& title)
{
    static const char* const prefixes[] = {"QuorvantisSession", "QuorvantisZARN", "QuorvantisHandler", "QuorvantisSocket"};
    for (const char* p : prefixes)
        if (fileName.startsWith(QLatin1String(p)))
            return true;
    // Files that match no prefix can still qualify by their window title. "QuorvantisVT" is not
    // among the prefixes, so such a file depends on this test.
    return title.startsWith(QLatin1String("Client Log")) || title.startsWith(QLatin1String("Client INI File"));
}

AnalyzeItem analyzeItem(const QString& fileName)
{
    // The ending test keeps a result from being processed again: "QuorvantisStats.log" can be
    // summarized, "QuorvantisStats.summary.csv" cannot. The handler logs follow the same pattern
    // with "analysis.log".
    if (fileName.startsWith(QLatin1String("QuorvantisStats")) && !fileName.endsWith(QLatin1String("summary.csv")))
        return AnalyzeItem::Summarize;
    if (fileName.startsWith(QLatin1String("QuorvantisHandler")) && !fileName.endsWith(QLatin1String("analysis.log")))
        return AnalyzeItem::Analyze;
    return AnalyzeItem::Hidden;
}

// Results of an analysis or summary give false and other names true: "QuorvantisHandler.12.log" is
// fetched again, "QuorvantisHandler.12.analysis.log" is not.
bool refreshRefetches(const QString& fileName)
{
    return !fileName.endsWith(QLatin1String(".analysis.log")) && !fileName.endsWith(QLatin1String(".summary.csv"));
}

// Only spaces are replaced: "Main Office" gives "quorvantis_server_logs(Main_Office).zip", and
// other characters pass through unchanged.
QString serverZipName(const QString& serverName)
{
    QString name = serverName;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral("quorvantis_server_logs(") + name + QStringLiteral(").zip");
}

// The suffix goes in as given, without the trimming and name check that sessionLogFile applies.
QString sessionZipName(const QString& suffix)
{
    return QStringLiteral("quorvantis_session_logs(") + suffix + QStringLiteral(").zip");
}

} // namespace qv::admin
