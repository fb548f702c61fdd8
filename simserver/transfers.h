#pragma once
// Bulk transfers of the stand-in server: each listens on a port of its own, serves the first
// connection and writes one TCP journal line when it ends.
//   GetTransfer     a file of the data folder to the administrator, acknowledgement-paced
//   PutTransfer     a file from the administrator into the data folder: every read is confirmed
//                   with "DATA SENT: <bytes so far>~", the file is stored when the sender closes
//                   the connection; a file that cannot be written gets "WRITE ERROR:"
//   ManifestPutTransfer  client software from the administrator: the data on a first connection,
//                   the CRC-32 verification on a second; stored only when the CRC matches
//   AnswerTransfer  one tagged response text ("A9~18~...", "A9~19~...") for the log-on and
//                   user-administration requests
//   ListTransfer    tagged responses one at a time ("A9~12~", "A9~13~", "A9~14~"), each sent after
//                   the CR of the one before; closes after the last CR

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace simserver {

class SimServer;

class TransferBase : public QObject {
public:
    TransferBase(SimServer& server, const QString& request);
    bool listen();
    quint16 port() const { return m_listener.serverPort(); }
    bool connected() const { return !m_socket.isNull(); }

protected:
    virtual void started() = 0;                  // the administrator has connected
    virtual void readyRead() = 0;
    virtual void disconnected() = 0;
    void end(const QString& result, qint64 bytes, const QString& extra = {});

    SimServer& m_server;
    QString m_request;
    QString m_peer;
    QPointer<QTcpSocket> m_socket;
    int m_acks = 0;

private:
    void onConnection();
    QTcpServer m_listener;
    bool m_ended = false;
};

class GetTransfer : public TransferBase {
public:
    // path: the file sent; served false: the name was refused ("OPEN ERROR").
    GetTransfer(SimServer& server, const QString& path, bool served, const QString& request);
    // A device file of a live session (--close-early applies to it). twoPhase: the server first
    // reports the length it takes from the device, then the length it sends (request 11 DG);
    // with --no-length both reports say 0.
    static GetTransfer* deviceFile(SimServer& server, const QString& path, const QString& request,
                                   bool twoPhase = false);

private:
    void started() override;
    void readyRead() override;
    void disconnected() override;
    void sendWindow();
    void finish();
    void announce();

    QString m_path;
    bool m_served = true;
    bool m_device = false;
    bool m_twoPhase = false;
    QString m_result;
    QTimer m_ackTimer;
    QByteArray m_data;
    qint64 m_pos = 0;
    qint64 m_window = 1024;
    qint64 m_cutAt = -1;   // the get closes once this much was sent (-1: never)
    bool m_waiting = false;
    bool m_finished = false;
};

class PutTransfer : public TransferBase {
public:
    PutTransfer(SimServer& server, const QString& name, const QString& request);
    static constexpr qint64 kMaxBytes = 32 * 1024 * 1024;
    // cut: the connection is cut after the first piece of data (nothing stored, journal "cut");
    // slowMs: at most 2048 bytes are taken every slowMs.
    void setFaults(bool cut, int slowMs);
    // Ends the upload without storing anything (its file is being removed).
    void discard();

private:
    void started() override;
    void readyRead() override;
    void disconnected() override;
    void take();
    void refuse();

    QString m_name;
    QByteArray m_data;
    QTimer m_idle;
    QTimer m_slow;
    bool m_failed = false;
    bool m_cut = false;
    int m_slowMs = 0;
    std::unique_ptr<QSaveFile> m_file;
};

class ManifestPutTransfer : public QObject {
public:
    // crc: the request's CRC field (0: not checked); path: where the file is stored. verify
    // false: no CRC connection follows, the file is stored when the data connection ends (the
    // package upload to servers of build 132 and lower).
    ManifestPutTransfer(SimServer& server, const QString& path, quint32 crc, const QString& request,
                        bool verify = true);
    bool listen();
    quint16 port() const { return m_listener.serverPort(); }

private:
    void onConnection();
    void verify();
    void store();
    void end(const QString& result, const QString& extra = {});

    SimServer& m_server;
    QString m_path;
    quint32 m_crc = 0;
    QString m_request;
    QString m_peer;
    QTcpServer m_listener;
    QPointer<QTcpSocket> m_socket;
    QPointer<QTcpSocket> m_verifier;
    QByteArray m_data;
    bool m_verify = true;
    bool m_dataDone = false;
    bool m_ended = false;
};

class AnswerTransfer : public TransferBase {
public:
    // text: the whole packet, tag included.
    AnswerTransfer(SimServer& server, const QByteArray& text, const QString& request);

private:
    void started() override;
    void readyRead() override;
    void disconnected() override;

    QByteArray m_text;
    QTimer m_ackTimer;
};

class ListTransfer : public TransferBase {
public:
    // stallAfter > 0: after that many responses nothing more is sent and the socket stays open.
    ListTransfer(SimServer& server, QList<QByteArray> packets, const QString& request, int stallAfter);

private:
    void started() override;
    void readyRead() override;
    void disconnected() override;
    void sendNext();

    QList<QByteArray> m_packets;
    qsizetype m_next = 0;
    qint64 m_bytes = 0;
    int m_stallAfter = 0;
    QTimer m_ackTimer;
};

} // namespace simserver
