#pragma once
// Fetching one server or session log into the logs folder (or a screen-map capture into the
// caller's file), and asking the server to delete one. Quiet mode (logZipRunning, set by the zip
// sets) shows no message and no window of its own.

#include <QString>

namespace qv::admin {

class ServerLink;
class clsServer;

struct LogFetch {
    bool received = false;     // a non-empty file replaced the local copy
    bool incomplete = false;   // the alerts log arrived in part (the transfer failed after data)
    QString localPath;         // where the copy is
};

// The fetch. name: the requested file name; a screen dump's gets ".txt" appended (the local
// name). localTarget: the file a screen-map capture goes to; empty for every other name.
// The local copy of an earlier fetch is replaced only by a new, non-empty file: a failed,
// cancelled or empty transfer leaves it as it was.
LogFetch fetchLog(ServerLink& link, clsServer& server, QString& name, const QString& localTarget);

// True when the server answered the delete with a transfer port; the local copy then goes too.
bool deleteLog(ServerLink& link, clsServer& server, const QString& name);

} // namespace qv::admin
