#pragma once
// Bulk-transfer channel: types shared by the transfer socket's receiver and its requesters.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace qv::admin {

// The transfer progress window as the receiver and the requesters see it. The window itself
// (frmTransfer, admin/serverlink/ui) registers with ServerLink::setTransferWindow while it is
// open; tests use a plain object.
class TransferWindow {
public:
    virtual ~TransferWindow() = default;
    virtual QString caption() const = 0;
    virtual QString label() const = 0;
    virtual void setLabel(const QString& text) = 0;
    virtual void setProgress(qint64 value, qint64 maximum) = 0;
    // CancelTransfer: set by the window's Cancel button; requesters clear it before they start.
    virtual bool cancelTransfer() const { return false; }
    virtual void clearCancelTransfer() {}
};

// Opens the transfer window with a caption and gives it (registered with the link) until the
// pointer is dropped. The program installs frmTransfer; without an opener nothing is shown.
using TransferWindowOpener = std::function<std::unique_ptr<TransferWindow>(const QString& caption)>;

// How a transfer over the channel ended.
enum class DownloadResult {
    Done,           // the whole announced file (or answer) arrived and the server ended the channel
    Busy,           // another exchange runs (commsBusy); nothing was sent
    NoReply,        // the request went unanswered; the server was reported as not responding
    NoPort,         // the server answered but announced no transfer port
    Failed,         // transferFailed: the channel failed (reset, read error, cut short, surplus data)
    ServerError,    // the server sent an error status (OPEN, READ, WRITE or CRC ERROR): it answered,
                    // and transferFailReason holds its reason ("File does not exist." ...)
    TimedOut,       // no packet for longer than the transfer time-out
    LocalWriteError,// the received data could not be written here (transferFailReason says why)
    TooLarge,       // an answer gathered in memory, or a file received with a cap, passed
                    // [SYSTEM] MaxResponseMB
    Cancelled,      // the transfer window's Cancel ended it
};

// Label the progress window shows when a "FILE LENGTH:" status arrives; the current label when
// it stays.
QString transferLabelAfterLength(const QString& caption, const QString& currentLabel,
                                 bool zipRunning);

// Cancelled and TooLarge are stopped here and ServerError is the server's own answer: none of
// them says the server does not respond.
bool transferEndedByAnswer(DownloadResult result);

// The message a transfer that the administrator itself stopped shows: the answer grew past its
// limit ("... more than 64 MiB ...") or the user cancelled it.
QString transferStoppedText(DownloadResult result);

} // namespace qv::admin
