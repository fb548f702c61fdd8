#pragma once
// The session side of the stand-in server: the connect request A0 on the request port, one
// handler port per session (register A3/A4, then the reliable peer of the client's transport),
// the session status query, the host monitor and the acquire and share requests, faults on
// the session datagrams, and the host application behind every session.

#include "simserver/hostapp.h"
#include "simserver/journal.h"
#include "simserver/livesessions.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

class QUdpSocket;
class QTimer;

namespace simserver {

struct SessionOptions {
    QHostAddress bind = QHostAddress::LocalHost;
    QHostAddress handler;           // the handler address A1 names (--handler); null: where it listens
    QHostAddress replyFrom;         // A1 comes from this address (--reply-from); null: the request port's
    int replyPort = -1;             // A1 comes from this port (--reply-port); -1: the request port's
    int build = 210;
    bool noRegister = false;        // A3 is never answered
    bool sessionGone = false;       // the status query always answers "N"
    int syncMs = 200;               // a sync after this much silence
    quint16 firstSq = 1;            // the number of the first reliable packet of a session
    double lossPercent = 0, dupPercent = 0, reorderPercent = 0;
    quint32 seed = 1;
    HostScriptOptions script;       // requests sent after the sign-on screen
    int muteAfter = 0;              // silent for muteMs after the session's N-th datagram
    int muteMs = 0;
    bool badBlock = false;          // a payload that is no whole number of cipher blocks
    bool pushSettings = false;      // push settings.xml of dataDir to clients (--push-settings)
    QString dataDir;
    // Session ids the hub must not give (those of sessions.xml).
    std::function<bool(const QString&)> idTaken;
};

// A file on its way to a console client: progress gets the bytes the client has written so far,
// done an empty text when the client has the whole file, else why it has not.
using FileProgress = std::function<void(qint64)>;
using FileDone = std::function<void(const QString&)>;

// Loss, duplication and reordering of session datagrams, both ways, from one seeded generator.
class Faults {
public:
    Faults(const SessionOptions& o) : m_rng(o.seed), m_loss(o.lossPercent), m_dup(o.dupPercent), m_reorder(o.reorderPercent) {}
    bool lose() { return hit(m_loss); }
    bool duplicate() { return hit(m_dup); }
    bool reorder() { return hit(m_reorder); }
    bool any() const { return m_loss > 0 || m_dup > 0 || m_reorder > 0; }

private:
    bool hit(double percent) { return percent > 0 && m_rng.bounded(100000) < int(percent * 1000); }
    QRandomGenerator m_rng;
    double m_loss, m_dup, m_reorder;
};

class Session;
struct HostGroup;

class SessionHub : public QObject {
    Q_OBJECT
public:
    SessionHub(const SessionOptions& options, Journal& journal, QUdpSocket* requestSocket, QObject* parent = nullptr);
    ~SessionHub() override;
    bool start(QString* error);
    // A request-port datagram of the session side: its journal action ("answered",
    // "unanswered"), or an empty string when it is not one of them.
    QString handle(const QByteArray& text, quint16 sq, const QHostAddress& from, quint16 port);

    const SessionOptions& options() const { return m_opt; }
    // The registered console clients' sessions, by id, as the administrator lists them.
    QList<LiveSession> consoleSessions() const;
    // Writes data as name into the program folder of the client of session id; false when there
    // is no such session. cancelFile stops it (the part written is removed again).
    bool sendFile(const QString& id, const QByteArray& name, const QByteArray& data, FileProgress progress, FileDone done);
    void cancelFile(const QString& id);
    // Ends the session of id as the server's terminate does: the client is told (exit service,
    // mode 1) and the session ends a moment later. False when there is no such session.
    bool terminate(const QString& id);
    Journal& journal() { return m_journal; }
    Faults& faults() { return m_faults; }
    void ended(Session* session);

private:
    QString connectRequest(const QByteArray& text, quint16 sq, const QHostAddress& from, quint16 port);
    QString statusQuery(const QList<QByteArray>& f, const QHostAddress& from, quint16 port);
    QString monitorRequest(const QList<QByteArray>& f);
    QString acquireRequest(const QList<QByteArray>& f);
    void reply(const QHostAddress& to, quint16 port, quint16 ob, const QByteArray& text, bool fromReplyAddress);

    SessionOptions m_opt;
    Journal& m_journal;
    QUdpSocket* m_request;
    QUdpSocket* m_replyFrom = nullptr;
    Faults m_faults;
    QHash<QString, Session*> m_sessions;
    int m_nextId = 1;
    QString m_shareWith;            // the session the next new session shares ("10")
};

} // namespace simserver
