#pragma once
// Bulk-transfer channel: types shared by the transfer socket's receiver and its requesters.

#include <QString>
#include <QtGlobal>

namespace qv::admin {

// The transfer progress window as the receiver sees it; the window registers itself with
// ServerLink::setTransferWindow while it is open.
class TransferWindow {
public:
    virtual ~TransferWindow() = default;
    virtual QString caption() const = 0;
    virtual QString label() const = 0;
    virtual void setLabel(const QString& text) = 0;
    virtual void setProgress(qint64 value, qint64 maximum) = 0;
};

// How a file download over the transfer channel ended.
enum class DownloadResult {
    Done,           // the server closed the channel (or said "XFER COMPLETE:") without a failure
    Busy,           // another exchange runs (commsBusy); nothing was sent
    NoReply,        // the request went unanswered; the server was reported as not responding
    NoPort,         // the server answered but announced no transfer port
    Failed,         // transferFailed: transferFailReason says why ("File does not exist." ...)
    TimedOut,       // no packet for longer than the transfer time-out
};

// Label the progress window shows when a "FILE LENGTH:" status arrives; the current label when
// it stays.
QString transferLabelAfterLength(const QString& caption, const QString& currentLabel,
                                 bool zipRunning);

} // namespace qv::admin
