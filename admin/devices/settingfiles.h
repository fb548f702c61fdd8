#pragma once
// The files of file settings: uploaded to the current server under a server file name (request
// 0B S, then the file over the transfer socket in chunks of 2048 bytes) and removed from a server
// again (request 0B R). The server keeps them where the devices fetch them.

#include <QString>
#include <QtGlobal>

#include <functional>

namespace qv::admin {

class ServerLink;
class clsServer;

inline constexpr int kSettingFileChunk = 2048;

struct SettingFileUpload {
    // Called with the bytes read so far and the file's length (1000 for an empty file).
    std::function<void(qint64 value, qint64 maximum)> progress;
    // Read before and after every chunk: set by the dialog's Cancel while the upload runs.
    const bool* cancel = nullptr;
};

// Uploads localPath to the current server as serverFile. True when the whole file was sent and
// the server confirmed it. Refuses (false, nothing sent) a blank or missing path or while another
// request runs. A server that does not answer, a transfer connection that is not made and a failed
// chunk are reported (Servers_NotResponding); a server that refuses the file is not.
bool DeviceSettings_Import(ServerLink& link, const QString& localPath, const QString& serverFile,
                           const SettingFileUpload& upload = {});

// Asks server to remove serverFile. True when it answered with a transfer port (it removed the
// file); false when it answered without one (missing or refused) or did not answer (reported).
bool DeviceSettingsDeleteFile(ServerLink& link, clsServer& server, const QString& serverFile);

} // namespace qv::admin
