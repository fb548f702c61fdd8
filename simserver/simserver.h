#pragma once
// The stand-in server: a UDP request port and one short-lived TCP listener per bulk transfer.
// Its data folder holds the configuration files it serves (any plain file), users.xml (its
// administrators, groups and rights) and kvradmin.xml (password policy, legacy passwords).

#include "simserver/heap.h"
#include "simserver/journal.h"
#include "simserver/livesessions.h"
#include "simserver/sessions.h"
#include "simserver/settings.h"
#include "simserver/usage.h"
#include "simserver/users.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

class QUdpSocket;

namespace simserver {

class TransferBase;
class PutTransfer;

struct Options {
    QHostAddress bindAddress = QHostAddress::LocalHost;
    quint16 port = 3006;
    QString dataDir;
    int build = 210;
    QString serial = QStringLiteral("SIM0000001");
    int dropFirst = 0;        // datagrams left unanswered before the first answer
    bool silent = false;      // never answer
    int delayMs = 0;          // answer this much later
    QString journalPath;
    bool badSignature = false; // answer with 0xEF instead of 0xEE
    bool noA9 = false;         // answer with a text that does not begin with "A9"
    int ackTimeoutMs = 10000;  // give up a transfer whose acknowledgement (or data) does not come
    int connectTimeoutMs = 30000; // give up a transfer nobody connects to
    QByteArray keyTable;       // field scrambler table shared with the administrator
    QByteArray legacyAlphabet; // legacy password code alphabet shared with the administrator
    QString heapScript;        // heap figures served in turn (empty: wandering figures)
    int heapLength = -1;       // heap replies cut to this many characters (-1: whole)
    int heapDropFrom = 0;      // heap datagrams heapDropFrom .. +heapDropCount-1 go unanswered
    int heapDropCount = 0;
    int heapStrayAt = 0;       // before the reply to this heap datagram a bad one goes out
    StrayKind heapStray = StrayKind::None;
    // Puts of these names (case-insensitive) are refused: the count of puts still to refuse, or
    // -1 for every put.
    QHash<QString, int> refusePuts;
    // Gets of these names (lower case) close after half the file's data.
    QSet<QString> cutGets;
    SessionOptions session;    // the console client's sessions
    // File downloads: at most this many bytes a second (0: as fast as acknowledged); stop
    // sending after this many bytes and keep the connection open (-1: never); announce a CRC-32
    // that does not match the data.
    qint64 xferRate = 0;
    qint64 stallAfter = -1;
    bool badFileCrc = false;
    // Uploads of client software: the CRC verification always refuses.
    bool rejectCrc = false;
    // User-administration letters answered with an error / left without any reply: the count
    // still to treat so, or -1 for all.
    QHash<QChar, int> refuseLetters;
    QHash<QChar, int> muteLetters;
    // Live sessions the administrator lists: sessions.xml, or this many generated (-1: the file).
    int generateSessions = -1;
    int recordLength = kFullRecordLength; // session records cut to 155, 236, 312 or 325
    int listStall = 0;         // session and group lists stop (socket left open) after K responses
    bool closeEarly = false;   // device-file transfers close before "XFER COMPLETE:"
    bool noLength = false;     // device files fetched with request 11 DG are announced with length 0
    QString deviceError;       // the device phase of a send ends with "WRITE ERROR: " and this text
    bool repeat08 = false;     // every 08 gets the first record again
    qint64 upSeconds = -1;     // a fixed up time in seconds (-1: the time since start)
    // The analytics agent's answer to 21: its status letter, the four figures (queue, milliseconds
    // since the last delivery, rejected, skipped), the failure reason and the length the answer
    // claims for it (-1: its own length); the answer cut to agentLength characters (-1: whole);
    // no answer at all to 21 (every other request is still answered).
    QString agentStatus = QStringLiteral("S");
    qint64 agentFigures[4] = {12, 90061001, 3, 0};
    QString agentReason;
    int agentReasonLength = -1;
    int agentLength = -1;
    bool agentSilent = false;
    // Client setting files (0B S, 0B R): uploads of these names (lower case) are cut after their
    // first piece of data; every upload takes at most 2048 bytes each slowPutMs; removals are
    // refused.
    QSet<QString> cutPuts;
    int slowPutMs = 0;
    bool refuseRemove = false;
    bool muteTime = false;     // "A8~15~" is left unanswered
    int generateUsage = 40;    // tracked devices of the usage-tracking sample
};

// The usage-tracking reply text as the transfer channel carries it: "A9~1C~", a two-digit
// message number, then at most chunk characters of the text (a record may run on into the next
// message); every message carries at least two characters of text.
QList<QByteArray> usagePackets(const QByteArray& text, int chunk);

// The password date of a user set to expire.
inline const QDate kExpiredMark{2001, 1, 1};

// "LETTERS" or "LETTERS:K" (only the first K of each) into letters; false for a malformed value.
bool addLetters(QHash<QChar, int>& letters, const QString& value);
// Whether letter is to be treated so now (counts one down).
bool takeLetter(QHash<QChar, int>& letters, QChar letter);

// "NAME" (every put refused) or "NAME:K" (the first K puts refused) into options; false for a
// malformed value.
bool addRefusePut(Options& options, const QString& value);

// Servers from this build keep administrator users (log-on 18, user administration 19); from
// kLegacyLogOnBuild up to it they take one of three access passwords (0E); below, no log-on.
inline constexpr int kUserAdminBuild = 138;
inline constexpr int kLegacyLogOnBuild = 128;

// A file name from a request is used only when it names a plain entry of the data folder.
bool isSafeFileName(const QString& name);
// Names served from the logs folder: the server's and the sessions' logs, screen dumps and maps.
bool isLogName(const QString& name);

// The agent status answer in its fixed layout: "A9~21~", the status letter at 7, the four
// figures right-aligned in 8 characters at 9, 18, 27 and 36, the reason's length in 3 at 45 and
// the reason from 49.
QByteArray agentReplyText(const Options& options);

// The statistics reply text (98 characters) for the given figures.
QByteArray statsReplyText(qint64 upSeconds, int build, const QString& serial, int sessions,
                          bool userAdmin = true);

class SimServer : public QObject {
    Q_OBJECT
public:
    explicit SimServer(const Options& options, QObject* parent = nullptr);
    bool start(QString* error);
    quint16 port() const;

private:
    void onDatagram();
    QByteArray handle(const QByteArray& text, const QHostAddress& from, const QString& source);
    QByteArray startFileGet(const QString& name, const QString& request);
    QByteArray startSettingFilePut(const QString& name, const QString& request);
    QByteArray removeSettingFile(const QString& name, const QString& request, const QString& source);
    // Logs live in DIR/logs: get (0B G) and delete (0B D) by name; rawName is the request's field
    // as it came (cut to 50 or padded to 55 by the sender).
    QByteArray startLogGet(const QString& rawName, const QString& request, const QString& source);
    QByteArray deleteLog(const QString& rawName, const QString& source);
    // A port that only says "done": nobody connects, and the listener closes after the time-out.
    QByteArray donePort();
    QByteArray startFilePut(const QString& name, const QString& request);
    QByteArray startAnswer(const QByteArray& packet, const QString& request, const QString& dedupeKey);
    QByteArray startList(const QList<QByteArray>& packets, const QString& request);
    QByteArray usage(const QByteArray& text, const QString& source);
    // Requests on the live sessions; an empty text for those without reply.
    QByteArray liveSessions(const QByteArray& code, const QList<QByteArray>& f, const QString& source, bool* handled);
    void sessionEvent(const QString& source, const QStringList& fields);
    qint64 upSeconds() const { return m_opt.upSeconds >= 0 ? m_opt.upSeconds : m_up.elapsed() / 1000; }
    void sendReply(const QHostAddress& to, quint16 port, QByteArray text);
    void sendDatagram(const QHostAddress& to, quint16 port, const QByteArray& datagram);
    // A safe name that is not one of the server's own files (its user store, its journal).
    bool isServedFile(const QString& name) const;
    // A8~11~00000~MG/MP~: the transfer of a file in deploy\files, or port 00000.
    QByteArray startProductTransfer(const QList<QByteArray>& fields, const QString& request);
    // A8~11~<session>~DP/DG~: a file put on or fetched from the device of a live session, or
    // port 00000 for an unknown session or a name that is not a plain file name.
    QByteArray startDeviceTransfer(const QList<QByteArray>& fields, const QString& request, const QString& source);
    // A8~0B~Z~: a deployment package (deploy.zip) stored in deploy/ when its CRC-32 holds.
    QByteArray startPackagePut(const QList<QByteArray>& fields, const QString& request);

    QByteArray logOn(const QList<QByteArray>& f, const QString& host, const QString& source);
    QByteArray userAdmin(const QList<QByteArray>& f, const QString& host, const QString& source);
    QByteArray userInfo(const QList<QByteArray>& f, const QString& host, QString* result, QString* id);
    QByteArray connectionFilters(const QList<QByteArray>& f, const QString& host, QString* result, QString* id);
    QByteArray manageUsers(char letter, const QList<QByteArray>& f, const QString& host, QString* result, QString* id);
    QByteArray changePassword(const QList<QByteArray>& f, const QString& host, QString* result, QString* id);
    QByteArray legacyLogOn(const QList<QByteArray>& f, const QString& host, const QString& source);
    void reload(const QString& source);

    std::optional<QString> decodeId(const QByteArray& field) const;
    bool passwordExpired(const AdminUser& u) const;
    QString policyRefusal(const QString& password) const;
    void saveUsers();
    QString usersPath() const { return m_data.filePath(QStringLiteral("users.xml")); }
    QString settingsPath() const { return m_data.filePath(QStringLiteral("kvradmin.xml")); }

    Options m_opt;
    QDir m_data;
    // Uploads of client setting files still running, by lower-case name: a removal ends them.
    QHash<QString, QPointer<PutTransfer>> m_settingPuts;
    QUdpSocket* m_udp = nullptr;
    Journal m_journal;
    SessionHub* m_sessions = nullptr;
    QElapsedTimer m_up;
    int m_received = 0;
    int m_reloads = 0;
    int m_heapRequests = 0;
    HeapFigures m_heap;
    LiveSessions m_live;
    UserStore m_users;
    ServerSettings m_settings;
    UsageStore m_usage;
    QHash<QString, QString> m_loggedOn;      // host address -> user id
    QHash<QString, QString> m_mustChange;    // host address -> user id whose password expired
    QHash<QString, qint64> m_reportedUp;     // host address -> up seconds of its last statistics
    QHash<QString, QPointer<TransferBase>> m_answers; // repeated request -> its waiting answer

    friend class TransferBase;
    friend class GetTransfer;
    friend class PutTransfer;
    friend class AnswerTransfer;
    friend class ManifestPutTransfer;
    friend class ListTransfer;
    friend class DevicePutTransfer;
};

} // namespace simserver
