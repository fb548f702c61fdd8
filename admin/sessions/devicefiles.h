#pragma once
// Files of a session's device and the server's logs of a session: the local names, the device-file
// request, the fetch over the transfer channel, and the remote-program request.

#include <QString>

namespace qv::admin {

class ServerLink;
class clsServer;
class clsConnection;

// A device address that becomes part of a local file name must be a dotted IPv4 address.
bool isDottedIPv4(const QString& address);
// base + "." + address + "." + extension.
QString deviceFileName(const QString& base, const QString& address, const QString& extension);
// The text after the last "\" or "/", the whole text without either.
QString Connections_GetFilename(const QString& path);

// The server log of a session: prefix + "." + logFileSuffix (build 139 on) or IPAddress (before);
// the screen dump always by session id. Empty when the part that names the file is not a plain
// name (an address that is not IPv4, a suffix or id with a separator or "..").
QString sessionLogName(const QString& prefix, const clsConnection& c, int build);

QString Req_DeviceFile(const QString& id, const QString& base, const QString& extension, const QString& localIp,
                       quint16 localPort);
// "A8~0F~" + sid5 + "~" + key + "~" + clear + "~" + length ("00" from 100 characters) + "~" + command + "~".
QString Req_RemoteProgram(const QString& id, bool pressAnyKey, bool clearScreen, const QString& command);

enum class DeviceFileOutcome {
    Done,         // the file replaced the local copy
    BadAddress,   // the device address is not a dotted IPv4 address: nothing asked, nothing written
    NoReply,      // the server did not answer (reported)
    NoSession,    // the server announced no port: the device session is gone
    Failed,       // the transfer failed, timed out or ended without its completion; transferFailReason
    Cancelled,    // the transfer window's Cancel
    LocalError,   // the local file could not be written or replaced; *error says why
};
// Fetches the device file into folder/<base>.<address>.<extension> through a ".tmp" file that
// replaces the local copy in one rename, only once the server said the transfer was complete.
DeviceFileOutcome DeviceFileGet(ServerLink& link, clsServer& server, const QString& id, const QString& address,
                                const QString& base, const QString& extension, const QString& folder,
                                QString* error = nullptr);
// The same fetch into folder/localName, for a file named by the session's log-file suffix;
// BadAddress when localName is not a plain name.
DeviceFileOutcome DeviceFileGetAs(ServerLink& link, clsServer& server, const QString& id, const QString& base,
                                  const QString& extension, const QString& localName, const QString& folder,
                                  QString* error = nullptr);

} // namespace qv::admin
