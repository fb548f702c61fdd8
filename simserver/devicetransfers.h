#pragma once
// A file the administrator puts on the device of a live session (request 11 DP). Three
// connections on one port, in turn:
//   1. the data: every read confirmed with "DATA SENT: <bytes so far>~", ended by the sender;
//   2. the CRC check (servers of build 133 and later): "CRC ERROR:" on a mismatch (or always with
//      --reject-crc), else the server closes;
//   3. the device phase: "DATA SENT:" as the device takes the file, then the file is stored in
//      devices/<session>/ and "XFER COMPLETE: 0~" ends it. "CANCEL" from the administrator stops
//      it (journalled as a DEVICE line per "CANCEL" received); --device-error ends it with a
//      "WRITE ERROR:", --close-early with a bare close, --stall-after leaves it silent,
//      --xfer-rate paces it.
// Nothing is stored unless the device phase completed. The session of a console client takes the
// file itself: the device phase writes it into the client's folder ("DATA SENT:" as the client
// confirms each part), and ends with "XFER COMPLETE:" once the client has it whole, or with
// "WRITE ERROR:" and the client's failure; "CANCEL" stops it there and removes the part written.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace simserver {

class SimServer;

class DevicePutTransfer : public QObject {
public:
    // path: where the file lands; crc: the request's CRC field (none below build 133); console:
    // the console client's session that takes the file as name (empty: stored under path).
    DevicePutTransfer(SimServer& server, const QString& path, quint32 crc, bool crcPhase, const QString& request,
                      const QString& console = {}, const QString& name = {});
    bool listen();
    quint16 port() const { return m_listener.serverPort(); }

private:
    enum class Phase { Data, Crc, Device, Done };
    void onConnection();
    void next();
    void startData();
    void startCrc();
    void startDevice();
    void deviceStep();
    void deviceRead();
    void startConsoleDevice();
    void deviceDone(const QString& error);
    // The device phase's last status text ("A9~0B~" + status + "~"), then the end.
    void finish(const QByteArray& status, const QString& result);
    void end(const QString& result, const QString& extra = {});

    SimServer& m_server;
    QString m_path;
    quint32 m_crc = 0;
    bool m_crcPhase = true;
    QString m_request;
    QString m_console, m_name;
    bool m_delivering = false;   // the console client is taking the file
    QString m_peer;
    QTcpServer m_listener;
    QPointer<QTcpSocket> m_socket;
    QList<QPointer<QTcpSocket>> m_waiting;
    Phase m_phase = Phase::Data;
    QByteArray m_data;
    qint64 m_delivered = 0;
    int m_cancels = 0;
    QTimer m_step;
    bool m_ended = false;
};

} // namespace simserver
