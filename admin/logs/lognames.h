#pragma once
// The names of the server's logs and of a session's logs, their titles and zip labels, the local
// folders they are fetched into, and what the log viewer offers for a file by its name.

#include <QList>
#include <QString>

namespace qv::admin {

struct LogName {
    QString name;       // the server log's file name, or the session log's kind prefix
    QString title;      // the viewer's title
    QString zipLabel;   // the progress text of a zip set
};

// The eleven server logs, in the order a server-log zip set fetches them.
const QList<LogName>& serverLogs();
// The five server-side logs of a session, by kind prefix, in zip-set order.
const QList<LogName>& sessionLogKinds();

inline const QString kAlertsLog = QStringLiteral("QuorvantisAlerts.log");

// dataPath + "/logs" and dataPath + "/files".
QString logsFolderPath();
QString filesFolderPath();

// A name that can become a local file name: not empty, no separator, no "..", no NUL.
bool isPlainLogName(const QString& name);

// The session log of a kind: prefix + "." + suffix + ".log" (the suffix trimmed); empty when the
// suffix is not a plain name.
QString sessionLogFile(const QString& prefix, const QString& suffix);

bool isScreenDumpName(const QString& name);
bool isScreenMapName(const QString& name);

// What the viewer offers for a file.
bool offersZipServerLogs(const QString& fileName);
bool offersZipSessionLogs(const QString& fileName, const QString& title);
enum class AnalyzeItem { Hidden, Analyze, Summarize };
AnalyzeItem analyzeItem(const QString& fileName);
// Refresh fetches the file again only for a log, not for a report made from one.
bool refreshRefetches(const QString& fileName);

// Default archive names of the zip sets (blanks of the server name as "_").
QString serverZipName(const QString& serverName);
QString sessionZipName(const QString& suffix);

} // namespace qv::admin
