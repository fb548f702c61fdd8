#pragma once
// The server link: the request socket and the transfer socket of the main window, the status
// query pairs, and the exchange every requester follows (send, let events run, resend, give up).
// The main window owns one ServerLink; dialogs and features call it, they never touch a socket.

#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/replies.h"
#include "admin/serverlink/transfer.h"

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QIODevice;
class QNetworkDatagram;
class QTcpSocket;
namespace qv::os {
class TcpEndWatch;
}
class QTimer;
class QUdpSocket;

namespace qv::admin {

class clsServer;
class QueryPair;

// Waits of the exchanges. The defaults are the product's; tests shorten them.
struct LinkTimings {
    int ordinaryWaitMs = 2500;   // "more than 2 whole seconds" per send
    int crcWaitMs = 1500;        // "more than 1 whole second" per CRC request
    int queryWaitMs = 1500;      // per status-query send
    int connectWaitMs = 5500;    // uploads wait for the transfer socket to connect
    int pollMs = 5;              // longest sleep between event passes of a wait
};

void Servers_NotResponding(clsServer& server);
void Servers_MarkNoResponse(clsServer& server);

class ServerLink : public QObject, public ReplyTargets {
    Q_OBJECT
public:
    explicit ServerLink(QObject* parent = nullptr);
    ~ServerLink() override;

    LinkTimings timings;

    // --- request socket -------------------------------------------------------------------------
    // Binds the request socket to the server (UDP, the entry's address and port, a local port the
    // system picks). False when the address does not resolve or the bind fails; both are shown
    // at once ("Error No. 11001 Occurred - Host not found", titled "udp_Bind"), and no datagram
    // is sent until the next successful bind.
    // Only datagrams from that address and port are taken; others are dropped, and one audit
    // line per exchange counts them.
    // The CRC request, which reports nothing, passes report = false.
    bool udp_Bind(const clsServer& server, bool report = true);
    void closeRequestSocket();
    // A free local TCP port for the transfer socket (0 after an error, reported).
    quint16 tcp_GetPort();
    // The local address the machine reaches the bound server from, as text.
    QString transferLocalIp() const;
    // Where the bound request socket sends (the resolved address and the port) and its own port.
    QString requestRemoteAddress() const { return m_remoteAddress.toString(); }
    quint16 requestRemotePort() const { return m_remotePort; }
    quint16 requestLocalPort() const;

    // Steps 4-7 of the exchange on the bound request socket: send up to maxSends times, each time
    // clearing replyArrived and requestFailed and waiting up to waitMs; close the socket. True when
    // a reply arrived and no read failed.
    bool sendAndWait(const QString& text, int maxSends, int waitMs);
    // One datagram without waiting (commands without reply); the socket is closed afterwards.
    bool sendOnce(const QString& text);
    // Datagrams sent by the last sendAndWait.
    int lastSendCount() const { return m_lastSends; }

    // The whole exchange of an ordinary request: refuses while commsBusy, sets and clears it,
    // binds, sends up to maxSends times, and reports silence with Servers_NotResponding. The
    // reply's values are in the stores when it gives true.
    bool Request(clsServer& server, const QString& text, int maxSends = 4, int waitMs = -1);

    // CRC-32 of a server configuration file (command 1E, 3 sends): true when answered, the CRC is
    // then in serverFileCrc. Leaves commsBusy alone and reports nothing on silence.
    bool ConfigFileCRCRequest(clsServer& server, const QString& name);

    // --- transfer socket ------------------------------------------------------------------------
    // Fetches a server file over the transfer channel (command 0B G) into out, byte-exact.
    // Runs the whole exchange (commsBusy, silence report) but shows no other message; the caller
    // reports failures in its own words.
    DownloadResult DownloadServerFile(clsServer& server, const QString& name, QIODevice& out);
    // Receives into out from an already announced transferPort (after a reply). Only the
    // announced length is ever written; a channel that ends short, bytes past the length, a
    // server status text of failure, a reset or a read error end it as Failed; a write error of
    // out ends it as LocalWriteError; a server's error status as ServerError. Shows only the receiver's own boxes (reset, read error).
    // With maxBytes above 0 a file announced or received longer than that ends as TooLarge (for
    // files read into memory whole afterwards).
    DownloadResult ReceiveFile(const clsServer& server, QIODevice& out, qint64 maxBytes = 0);
    // Receives an answer (tagged responses) from an already announced transferPort into the
    // response stores, at most [SYSTEM] MaxResponseMB of it.
    DownloadResult ReceiveAnswer(const clsServer& server);
    // List and text responses after a reply (commands 12, 13, 14, 18, 19, 1C): connects, gathers
    // into the response stores, reports failure or time-out in the requester's words and under
    // its name. True when the transfer ended without failure.
    bool ReceiveResponses(const clsServer& server, const QString& words, const QString& requesterName,
                          bool dumpData);

    // Uploads: connects the transfer socket to transferPort and waits for the connection (at
    // most connectWaitMs); false when it does not come.
    bool ConnectTransfer(const clsServer& server);
    // Sends one chunk on the connected transfer socket and waits until it has gone (sendComplete)
    // or the transfer failed; true when sent.
    bool SendChunk(const QByteArray& chunk);
    // After the last chunk: waits until the server confirms every byte ("DATA SENT: n" with n at
    // least length, or "XFER COMPLETE:"), a failure or the transfer time-out. A channel that
    // closes unconfirmed is a failed upload.
    bool WaitUploadConfirmed(qint64 length);
    // How the last transfer on the channel ended (an upload's Cancel, a server's error status...).
    DownloadResult lastTransferEnd() const { return transferResult(true); }

    // After ConnectTransfer of a verification: waits until the server closes the channel, the
    // transfer fails, the transfer window's Cancel is pressed, or nothing arrives for the
    // transfer time-out (then false).
    bool WaitTransferEnd();
    // The transfer progress (the open transfer window's bar and transferProgress).
    void setProgress(qint64 value, qint64 maximum);

    // The transfer window: opened through the opener the program installs, registered while open.
    void setTransferWindowOpener(TransferWindowOpener opener) { m_windowOpener = std::move(opener); }
    std::unique_ptr<TransferWindow> openTransferWindow(const QString& caption);
    void setTransferWindow(TransferWindow* window) { m_transferWindow = window; }
    TransferWindow* transferWindow() const { return m_transferWindow; }
    bool transferWindowOpen() const { return m_transferWindow != nullptr; }
    qint64 transferProgressValue() const { return m_progressValue; }
    qint64 transferProgressMaximum() const { return m_progressMax; }
    QTcpSocket* transferSocket() const { return sockConfigFile; }
    void closeTransferSocket();
    // The transfer receiver without a socket (tests, fuzzing): a download into out begins as in
    // ReceiveFile, each of reads arrives as one read of the channel, then the server closes the
    // channel when closed is set.
    void feedTransferReads(const clsServer& server, QIODevice* out, const QList<QByteArray>& reads,
                           bool closed);

    // --- status queries -------------------------------------------------------------------------
    // The pairs of query timer and query socket; element 0 always exists.
    QueryPair* queryPair(int index) const;
    QueryPair* createQueryPair(int index);
    void unloadQueryPair(int index);
    QList<int> queryIndexes() const;
    // Sets both tags to the address and starts the pair's timer (1 ms).
    // key: the server's collection key (address and port).
    void startQuery(int index, const QString& key);
    // Binds the pair's socket to the server, sends "A8~06~" up to 4 times and waits for the
    // receiver to set a non-zero serverBuild; true when it did.
    bool Servers_QueryStats(QueryPair& pair, clsServer& server);
    // The timer event of a pair and the arrival of one datagram on its socket.
    void tmrQuery_Timer(int index);
    void sockQuery_DataArrival(int index, const QByteArray& datagram);

    // Lets pending events run for at most pollMs (used by every wait of the link).
    void pumpEvents();

signals:
    void transferProgress(qint64 value, qint64 maximum);

private:
    void sockConnections_DataArrival();
    void noteDroppedDatagram(const QHostAddress& from, quint16 port);
    void logDroppedDatagrams();
    void sockConfigFile_DataArrival();
    void transferBytesArrived(const QByteArray& bytes);
    void sockConfigFile_Close();
    void sockConfigFile_Error(int error);
    void processTransferBuffer(bool closed, bool packetStart);
    bool takeStatus(bool closed);
    void handleStatus(const QString& status);
    void startResponse();
    void applyPendingResponse();
    void takeSurplus();
    void stopTooLarge();
    void failTransfer(const QString& reason);
    void writeFileData(const QByteArray& data);
    void sendAck();
    void tmrAck_Timer();
    void beginTransferConnection(const clsServer& server);
    void resetTransferReceiver(const clsServer& server);
    bool waitTransferEnd(qint64 timeoutMs);
    DownloadResult receive(const clsServer& server, QIODevice* out, qint64 maxBytes = 0);
    DownloadResult transferResult(bool inTime) const;
    qint64 transTimeoutMs() const;

    QUdpSocket* sockConnections = nullptr;
    QTcpSocket* sockConfigFile = nullptr;
    QTimer* tmrAck = nullptr;
    QTimer* m_pumpTimer = nullptr;
    QHostAddress m_remoteAddress;
    quint16 m_remotePort = 0;
    int m_lastSends = 0;
    int m_droppedDatagrams = 0;   // from other senders during the exchange
    QString m_lastDroppedFrom;

    // --- the running transfer -------------------------------------------------------------------
    QIODevice* m_output = nullptr;   // file data goes here; null: an answer is expected
    QByteArray m_rx;                 // bytes not yet understood
    qint64 m_dataRemaining = 0;      // bytes of file data still announced by "FILE LENGTH:"
    qint64 m_announced = 0;          // the announced length (0: none, or unknown)
    bool m_lengthKnown = false;      // "FILE LENGTH:" of 1 or more came
    QByteArray m_dataTail;           // the last file bytes, where a failing server's status may hide
    QByteArray m_pending;            // the tagged response being gathered (it may come in pieces)
    qint64 m_answerBytes = 0;        // bytes of an answer gathered in memory
    qint64 m_confirmedBytes = -1;    // "DATA SENT:" of an upload
    qint64 unackedBytes = 0;
    qint64 m_progressValue = 0;
    qint64 m_progressMax = 0;
    bool m_transferDone = false;
    bool m_connected = false;
    bool m_closingByUs = false;
    bool m_peerReset = false;
    DownloadResult m_stopped = DownloadResult::Done;   // LocalWriteError, TooLarge or Cancelled
    bool m_serverError = false;      // the failure is the server's error status
    qint64 m_fileCap = 0;            // ReceiveFile's maxBytes (0: none)
    QString m_transferPeerIp;
    quint16 m_transferPeerPort = 0;
    qint16 m_transferBuild = 0;   // build of the server of the running transfer (ack threshold)
    std::unique_ptr<qv::os::TcpEndWatch> m_endWatch;
    TransferWindow* m_transferWindow = nullptr;
    TransferWindowOpener m_windowOpener;

    QMap<int, QueryPair*> m_queries;

    friend class QueryPair;
};

// Resolves a server address (dotted IPv4 or host name) to an IPv4 address; null when it does not.
QHostAddress resolveServerAddress(const QString& address);
// Whether a datagram came from address and port (a mapped IPv4 sender counts as the IPv4 one).
bool isFrom(const QNetworkDatagram& datagram, const QHostAddress& address, quint16 port);

} // namespace qv::admin
