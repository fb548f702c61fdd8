#pragma once
// The heap monitor's two requests over its own UDP socket: the statistics request "A8~06~" and
// the heap request "A8~1D~". Each binds a fresh local port, sends up to four times and waits a
// little over a second per try while window events run; the data-arrival handler stores what it
// reads and the waiting request looks at it after every batch of events.

#include "tools/heapwatch/heapdata.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;
class QUdpSocket;

namespace qv::heapwatch {

// Time as the monitor sees it: the time of day for samples, names and the elapsed time, and a
// monotonic count for the request waits. Tests put a simulated clock in its place.
class HeapClock {
public:
    virtual ~HeapClock() = default;
    virtual QDateTime now() const = 0;
    virtual qint64 monotonicMs() const = 0;
};

class SystemClock : public HeapClock {
public:
    SystemClock() { m_started.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 monotonicMs() const override { return m_started.elapsed(); }

private:
    QElapsedTimer m_started;
};

// What the statistics reply puts in the window's server labels. `error` is the error marker:
// while it is set the OS label shows "ERROR".
struct ServerLabels {
    QString os;
    QString jvm;
    QString version;
    QString upTime;
    bool error = false;
    QString shownOs() const { return error ? QStringLiteral("ERROR") : os; }
};

class HeapQuery : public QObject {
    Q_OBJECT
public:
    explicit HeapQuery(HeapClock& clock, QObject* parent = nullptr);
    ~HeapQuery() override;

    // The server the requests go to: host name or address (blanks trimmed) and port. A name is
    // looked up once, by the first request after this.
    void setServer(const QString& host, quint16 port);
    // Name look-ups started since the program began (an address needs none).
    int lookups() const { return m_lookups; }

    // True when the server answered; the labels, server start and build are set from the reply.
    bool Servers_QueryStats();
    // True when the server answered with a current heap above 0; the figures are in latest.
    bool Servers_QueryHeap();

    // Ends the wait under way at once and stops its further tries, until resume().
    void cancel() { m_cancelled = true; }
    void resume() { m_cancelled = false; }
    bool busy() const { return m_waiting; }

    ServerLabels labels;
    QDateTime serverStart;
    QString serverBuild;
    HeapReply latest;
    // Datagrams the last request sent.
    int sends() const { return m_sends; }

    QUdpSocket* sockQuery;

signals:
    // The data-arrival handler or a request changed the server labels.
    void labelsChanged();

private:
    void udp_Bind();
    void sockQuery_DataArrival();
    // Sends text up to four times, waiting after each, until answered() holds.
    bool request(const QString& text, const std::function<bool()>& answered);
    bool send(const QByteArray& datagram);
    void resolveServer();
    void wait(const std::function<bool()>& answered);
    void setError();

    HeapClock& m_clock;
    QTimer* m_pulse;
    QString m_host;
    quint16 m_port = 0;
    QHostAddress m_peer;   // where the last datagram went; only its answers count
    int m_sends = 0;
    int m_lookups = 0;
    bool m_resolved = false;
    bool m_cancelled = false;
    bool m_waiting = false;
};

} // namespace qv::heapwatch
