#pragma once
// Device files, server logs, remote programs and screen maps of a live session. The viewers, the
// log fetch, the reliable receive and the screen maps belong to other features: the shell sets
// them here.

#include <QString>

#include <functional>
#include <memory>

namespace qv::admin {

class clsServer;

struct SessionFileLinks {
    // Fetches a server log into a folder (or a file for screen maps); a dump name gets ".txt".
    std::function<bool(const std::shared_ptr<clsServer>&, QString& logName, const QString& localPath)> logFileGet;
    // Shows a file: server (may be none), folder, file name, caption, address, session id.
    std::function<void(const std::shared_ptr<clsServer>&, const QString&, const QString&, const QString&, const QString&,
                       const QString&)>
        loggingShow;
    // Edits a device file and sends it back: folder, file name, caption, session id.
    std::function<void(const QString&, const QString&, const QString&, const QString&)> loggingFileEdit;
    // Receives a file named by path over the reliable channel: server, session id, local file, path.
    std::function<bool(const std::shared_ptr<clsServer>&, const QString&, const QString&, const QString&)> reliableReceive;
    std::function<bool()> screenMapsLoad;
    std::function<bool(const QString& name)> screenMapExists;
    std::function<bool(const QString& name)> screenMapAdd;
    std::function<bool(const QString& file)> configFileGet;
    std::function<void(const QString& name)> screenMapsBrowse;
};
void setSessionFileLinks(SessionFileLinks links);

// The device-file folder ("files") and the logs folder of the data folder.
QString deviceFilesFolder();
QString logsFolder();

void Connections_DeviceFileView(const QString& baseName, const QString& extension, const QString& title);
void Connections_DeviceFileEdit(const QString& baseName, const QString& extension, const QString& title);
void Connections_ViewLog(const QString& logPrefix, const QString& title);
void Connections_ExecuteRemoteProgram();
void Connections_ExportMap();

} // namespace qv::admin
