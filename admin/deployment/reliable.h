#pragma once
// Files moved to and from the device behind a live session, through the server: a send is
// three connections (the data, the server's CRC check from build 133, the device phase with
// "DATA SENT:", "XFER COMPLETE:" and the administrator's "CANCEL"); a fetch is one connection
// fed by the server once it has the file from the device.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace qv::admin {

class ServerLink;
class clsServer;

// How a send or a fetch ended. Each failure has its own message (ReliableEndText).
enum class ReliableEnd {
    Complete,          // the transfer completed ("XFER COMPLETE:"; a fetch also whole and CRC-checked)
    Busy,              // another exchange runs; nothing was sent
    NoReply,           // the server is silent (reported by Servers_NotResponding)
    NoSession,         // port 00000: the session is gone
    NotConnected,      // the transfer connection did not come (reported by Servers_NotResponding)
    LocalFile,         // the local file could not be read or written
    Cancelled,         // the user cancelled (upload, CRC wait, fetch)
    UploadFailed,      // the data did not reach the server
    CrcUnavailable,    // the CRC check's connection failed or ended without an answer
    CrcError,          // the server found another CRC-32
    DeviceFailed,      // the server reported a failure of the device phase
    DeviceCancelled,   // "CANCEL" was sent in the device phase and the server ended the transfer
    Closed,            // the server closed before "XFER COMPLETE:"
    Reconnect,         // the device phase's connection could not be made
    Short,             // a fetch ended before the announced length arrived
    BadCrc,            // a fetched file does not match the CRC-32 the server announced
    TimedOut,          // nothing arrived for the transfer time-out
};

// The message shown for an end (empty: none), reason being the server's or the socket's text.
// send: a send's wording and title, else a fetch's.
QString ReliableEndText(ReliableEnd end, const QString& reason, bool send);
// "Send File to Device" or "Receive File from Device".
QString ReliableTitle(bool send);

// The whole send of localPath to the session's device as remoteName (trimmed). Shows its own
// messages (titled "Send File to Device"); end receives how it ended.
ReliableEnd Reliable_SendFileTo(ServerLink& link, clsServer& server, const QString& sessionId,
                                const QString& localPath, const QString& remoteName);
// The whole fetch of remoteName from the session's device into localPath: through localPath +
// ".tmp", which replaces localPath only when the transfer completed.
ReliableEnd Reliable_ReceiveFileFrom(ServerLink& link, clsServer& server, const QString& sessionId,
                                     const QString& localPath, const QString& remoteName);

// The transfer dialog's checks of the two names, in order; the first fault, or none.
struct ReliableNameFault {
    QString text;
    QString title;
    bool local = true;   // the focus goes to the local name (else the remote one)
};
std::optional<ReliableNameFault> Reliable_CheckNames(bool send, const QString& localName, const QString& remoteName);

} // namespace qv::admin
