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

class QIODevice;
class QTcpSocket;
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
    // system picks). False when the address does not resolve or the bind fails (reported).
    bool udp_Bind(const clsServer& server);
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
    // Receives into out from an already announced transferPort (after a reply).
    DownloadResult ReceiveFile(const clsServer& server, QIODevice& out);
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

    void setTransferWindow(TransferWindow* window) { m_transferWindow = window; }
    TransferWindow* transferWindow() const { return m_transferWindow; }
    bool transferWindowOpen() const { return m_transferWindow != nullptr; }
    qint64 transferProgressValue() const { return m_progressValue; }
    qint64 transferProgressMaximum() const { return m_progressMax; }
    QTcpSocket* transferSocket() const { return sockConfigFile; }
    void closeTransferSocket();

    // --- status queries -------------------------------------------------------------------------
    // The pairs of query timer and query socket; element 0 always exists.
    QueryPair* queryPair(int index) const;
    QueryPair* createQueryPair(int index);
    void unloadQueryPair(int index);
    QList<int> queryIndexes() const;
    // Sets both tags to the address and starts the pair's timer (1 ms).
    void startQuery(int index, const QString& address);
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
    void sockConfigFile_DataArrival();
    void sockConfigFile_Close();
    void processTransferBuffer(bool closed);
    void handleStatus(const QString& status);
    void handleTaggedResponse(const QByteArray& packet);
    void writeFileData(const QByteArray& data);
    void sendAck();
    void tmrAck_Timer();
    void setProgress(qint64 value, qint64 maximum);
    void beginTransferConnection(const clsServer& server);
    bool waitTransferEnd(qint64 timeoutMs);
    qint64 transTimeoutMs() const;

    QUdpSocket* sockConnections = nullptr;
    QTcpSocket* sockConfigFile = nullptr;
    QTimer* tmrAck = nullptr;
    QTimer* m_pumpTimer = nullptr;
    QHostAddress m_remoteAddress;
    quint16 m_remotePort = 0;
    int m_lastSends = 0;

    QIODevice* m_output = nullptr;
    QByteArray m_rx;
    qint64 m_dataRemaining = 0;   // bytes of file data still announced by "FILE LENGTH:"
    bool m_unknownLength = false; // "FILE LENGTH:" below 1: data until the next status
    qint64 unackedBytes = 0;
    qint64 m_progressValue = 0;
    qint64 m_progressMax = 0;
    bool m_transferDone = false;
    qint16 m_transferBuild = 0;   // build of the server of the running transfer (ack threshold)
    TransferWindow* m_transferWindow = nullptr;

    QMap<int, QueryPair*> m_queries;

    friend class QueryPair;
};

// Resolves a server address (dotted IPv4 or host name) to an IPv4 address; null when it does not.
QHostAddress resolveServerAddress(const QString& address);

} // namespace qv::admin
