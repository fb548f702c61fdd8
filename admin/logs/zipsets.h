#pragma once
// The zipped log sets: every server log of a server, or every log of one device session (its five
// server-side logs and the client's log and INI file from the device), fetched quietly into the
// logs and files folders and packed into one archive the user names.

#include <QString>

#include <functional>

namespace qv::admin {

class ServerLink;
class clsServer;

struct ZipSetLinks {
    // Gives the focus back to the window the run started from.
    std::function<void()> focusBack;
    // Shows the finished archive in the desktop's file manager.
    std::function<void(const QString& archive)> reveal;
};

void zipServerLogs(ServerLink& link, clsServer& server, const ZipSetLinks& links);
void zipSessionLogs(ServerLink& link, clsServer& server, const QString& logFileSuffix, const QString& sessionId,
                    const ZipSetLinks& links);

} // namespace qv::admin
