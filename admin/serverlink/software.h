#pragma once
// Files the server hands to devices (its folder deploy\files): fetched into a local file and sent
// from one with the product-manifest request and a transfer of its own, the upload checked by
// the server against its CRC-32.

#include <QString>

#include <functional>

class QIODevice;

namespace qv::admin {

class ServerLink;
class clsServer;

// The data phase every upload shares: the open file sent in 2048-byte chunks on the connected
// transfer socket, each waited for, the progress moved once per chunk, then the server's
// confirmation of every byte awaited. cancelled is asked after each chunk.
enum class ChunkUpload { Sent, Cancelled, SendFailed, NotConfirmed };
ChunkUpload Upload_SendChunks(ServerLink& link, QIODevice& in, const std::function<bool()>& cancelled);

// The CRC check after an upload, on a new connection to the same port: the server closes it when
// the CRC holds and says "CRC ERROR:" when it does not.
enum class CrcVerdict { Good, NoConnection, CrcError, ServerError, Cancelled, Failed };
CrcVerdict Upload_WaitCrcVerdict(ServerLink& link, const clsServer& server);

// The server folder of configuration-file-transfer files; the server's own separator stays on
// the wire.
inline constexpr const char* kDeployFilesFolder = "deploy\\files\\";
// Longest server-side name the request's 3-digit length field can carry.
inline constexpr int kProductNameMax = 999;

// Empty when name (a configuration-file-transfer file named in settings.xml) may become the
// local FILE- file and the server-side name under deploy\files, else why not.
QString ProductFile_NameProblem(const QString& name);

// Fetches the server-side file serverName into localPath. True when it arrived whole and, when
// the server announced a CRC-32, matches it. Failures are shown under "Export Manifest"; a file
// that did not arrive whole is removed.
bool Software_Product_Download(ServerLink& link, clsServer& server, const QString& localPath,
                               const QString& serverName);

// Sends localPath as serverName, then lets the server check its CRC-32 on a second connection.
// caption: the transfer window's. True when the server took it; a CRC refusal sets
// packageCrcError.
bool Software_Product_Upload(ServerLink& link, clsServer& server, const QString& localPath,
                             const QString& serverName, const QString& caption);

} // namespace qv::admin
