#include "simserver/sessions.h"

#include "simserver/settingspush.h"

#include "crypt.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include <optional>
#include <vector>

namespace simserver {

namespace {

constexpr int kWindow = 16;

enum : quint8 { kSync = 1, kData = 2, kResync = 3, kSyncRequest = 4 };

int seqDiff(quint16 a, quint16 b) { return qint16(quint16(a - b)); }

QByteArray frame(quint8 flags, quint16 sq, quint16 ob, const QByteArray& payload = {})
{
    QByteArray d(6, '\0');
    d[0] = char(0xEE);
    d[1] = char(flags);
    d[2] = char(sq & 0xFF);
    d[3] = char(sq >> 8);
    d[4] = char(ob & 0xFF);
    d[5] = char(ob >> 8);
    return d + payload;
}

struct Header {
    quint8 flags = 0;
    quint16 sq = 0, ob = 0;
};
Header header(const QByteArray& d)
{
    const auto* p = reinterpret_cast<const unsigned char*>(d.constData());
    return {p[1], quint16(p[2] | p[3] << 8), quint16(p[4] | p[5] << 8)};
}

QString hex4(quint16 v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }

} // namespace

struct HostGroup {
    explicit HostGroup(SessionHub& hub);
    HostApp app;
    QList<Session*> members;
};

// One session: its handler socket, the reliable peer of the client's transport, and its place
// in a host group (two sessions share one application after a share request).
//
// The client takes our numbering from the first data packet it reads once it runs reliably,
// and what that packet acknowledges of its own as all we will ever ask for. So the first packet
// goes out only when the client has nothing on its way: after the register reply we take its
// data without answering until it has been quiet for a while (a full send window stops it),
// ask for what is missing, and then send the first packet, which acknowledges all of it.
// Until the client has acknowledged one of our packets no faults are made.
class Session : public QObject {
public:
    Session(SessionHub& hub, const QString& id, std::shared_ptr<HostGroup> group);
    ~Session() override;
    bool listen(QString* error);
    quint16 port() const { return m_socket->localPort(); }
    QString id() const { return m_id; }
    std::shared_ptr<HostGroup> group() const { return m_group; }
    // A connect request for this live session: the next register starts it afresh.
    void rejoin();
    void request(const QByteArray& text);     // a host-service request to the client
    void setMonitor(const QHostAddress& address, quint16 port);
    bool monitored() const { return !m_monitorAddress.isNull(); }
    bool monitoredBy(const QHostAddress& address, quint16 port) const
    {
        return m_monitorAddress == address && m_monitorPort == port;
    }
    void stopMonitor(bool tellEnd);
    void end();
    bool listed() const { return m_registered && !m_ended && !m_terminating; }
    // What the connect request tells of the client.
    void setConnect(const QByteArray& a0, const QHostAddress& from);
    ConsoleClient info() const;
    bool deliverFile(const QByteArray& name, const QByteArray& data, FileProgress progress, FileDone done);
    void cancelFile();
    void terminate();

private:
    // What a batch of datagrams asks of us: a sync at once (the client must resend, or asked),
    // or an acknowledgement soon unless data going back carries it.
    struct Acks {
        bool now = false;
        bool soon = false;
    };
    void onReadyRead();
    void take(const QByteArray& d, const QHostAddress& from, quint16 port);
    void handle(const QByteArray& d, const QHostAddress& from, quint16 port, Acks* acks);
    void registerClient(const QByteArray& d, const Header& h, const QHostAddress& from, quint16 port);
    void acknowledge(const Acks& acks);
    // Once per hole: the client resends its whole window on each sync that is behind.
    void askOnce(Acks* acks);
    void quiet();
    void sendFirst();
    void transmitNext();
    void transmit(quint16 sq, const QByteArray& payload, const QString& action);
    void goBack(quint16 upTo);
    void send(const QByteArray& datagram, const QString& action);
    void write(const QByteArray& datagram, const QString& action);
    void journal(const QString& dir, const QString& action, const QByteArray& d);
    void silence();
    void armSilence();
    // A sync (which also lets the client answer again) and a sync request.
    void ask(const QString& action);
    void startApplication();
    // The session's payload cipher: what the server sends goes out as the client will read it,
    // and what the client sends is read back (level 2: under any key the session has had).
    QByteArray encode(const QByteArray& request);
    QByteArray decode(const QByteArray& payload);
    void cipherState(const QByteArray& request);
    void cipherReset();
    void cipherJournal(const QString& dir, const QByteArray& plain, const QByteArray& wire);
    bool muted();
    // The settings push: a device-information request first (the client's MAC, name and stamp),
    // then the settings that apply when the client's stamp differs.
    // The device query runs for every registered client: its answer gives the rows and columns
    // the administrator lists (and, with the push, the settings that apply).
    void askForPush();
    bool takePushReply(const QByteArray& message);
    // A request to the client alone: the server's own, not the application's (no monitor sees it).
    void toClient(const QByteArray& text);
    // The file on its way to the client: each request after the reply to the one before.
    struct FileDelivery {
        QByteArray name;
        QList<std::pair<int, QByteArray>> chain;   // service, parameters
        int awaitKey = 0;
        qint64 written = 0;
        bool cancelled = false;
        FileProgress progress;
        FileDone done;
    };
    void fileNext();
    bool takeFileReply(const QByteArray& message);
    void fileEnded(const QString& error);
    // Closes the client's file and removes what of it was written (no answer awaited).
    void fileRemove(const QByteArray& name);

    SessionHub& m_hub;
    QString m_id;
    std::shared_ptr<HostGroup> m_group;
    QUdpSocket* m_socket;
    QTimer* m_silence;
    QTimer* m_release;
    QTimer* m_ack;
    QTimer* m_quiet;
    QTimer* m_resend;                // our oldest packet waited too long for its acknowledgement
    QHostAddress m_client;
    quint16 m_clientPort = 0;
    bool m_registered = false;
    bool m_adopted = false;          // the client acknowledged one of our packets
    bool m_ended = false;
    // sq: our last numbered packet; oo: the client's acknowledgement of ours; in: the client's
    // last packet taken in order; clientMax: the highest number the client has shown.
    quint16 m_sq = 0, m_oo = 0, m_in = 0, m_clientMax = 0;
    bool m_clientSpoke = false;      // the client sent something since our last first packet
    quint16 m_lastSentOb = 0;        // the acknowledgement the client last got from us
    int m_askedAt = -1;              // m_in when we last asked for a resend
    std::deque<std::pair<quint16, QByteArray>> m_unacked;
    std::deque<QByteArray> m_waiting;        // messages not yet numbered
    int m_idleSyncs = 0;
    QByteArray m_heldIn, m_heldOut;          // a reordered datagram waits for the next one
    QHostAddress m_heldFrom;
    quint16 m_heldPort = 0;
    QHostAddress m_monitorAddress;
    quint16 m_monitorPort = 0;
    quint16 m_monitorSq = 0;
    PayloadCipher m_cipher;
    // Level-2 keys the client may still use, newest first: the session key, then each shared key.
    struct KeyState {
        uint32_t seed;
        std::size_t length;
        QByteArray shared;
    };
    std::vector<KeyState> m_keys;
    int m_received = 0;                   // datagrams from the client (--mute-after)
    int m_pushKey = 0;                    // the request key of the push's device query
    QDeadlineTimer m_mute{0};
    ConsoleClient m_info;
    std::optional<FileDelivery> m_file;
    bool m_terminating = false;           // told to end: no longer listed
};

HostGroup::HostGroup(SessionHub& hub)
    : app(
          hub.options().build, hub.options().script,
          [this](const QByteArray& r) {
              for (Session* s : members)
                  s->request(r);
          },
          [this, &hub](const QString& kind, const QStringList& fields) {
              hub.journal().event(kind, members.isEmpty() ? QStringLiteral("-") : members.first()->id(), fields);
          })
{
}

Session::Session(SessionHub& hub, const QString& id, std::shared_ptr<HostGroup> group)
    : m_hub(hub), m_id(id), m_group(std::move(group)), m_socket(new QUdpSocket(this)),
      m_silence(new QTimer(this)), m_release(new QTimer(this)), m_ack(new QTimer(this)), m_quiet(new QTimer(this)),
      m_resend(new QTimer(this))
{
    // Not put off by the client's datagrams: a client that keeps sending while it drops our
    // packets after a gap still gets them again.
    m_resend->setSingleShot(true);
    m_resend->setInterval(qMax(1, 3 * hub.options().syncMs));
    connect(m_resend, &QTimer::timeout, this, [this] {
        if (!m_adopted || m_unacked.empty() || m_ended)
            return;
        goBack(m_sq);
        ask(QStringLiteral("resend"));
        m_resend->start();
    });
    m_group->members.append(this);
    m_silence->setSingleShot(true);
    connect(m_silence, &QTimer::timeout, this, [this] { silence(); });
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(50);
    connect(m_quiet, &QTimer::timeout, this, [this] { quiet(); });
    m_ack->setSingleShot(true);
    m_ack->setInterval(qBound(1, hub.options().syncMs / 4, 5));
    connect(m_ack, &QTimer::timeout, this, [this] {
        if (m_adopted && m_lastSentOb != m_in)
            write(frame(kSync, m_sq, m_in), QStringLiteral("sent"));
    });
    m_release->setSingleShot(true);
    m_release->setInterval(20);
    connect(m_release, &QTimer::timeout, this, [this] {
        if (!m_heldIn.isEmpty()) {
            const QByteArray d = std::exchange(m_heldIn, {});
            Acks acks;
            handle(d, m_heldFrom, m_heldPort, &acks);
            acknowledge(acks);
        }
        if (!m_heldOut.isEmpty())
            write(std::exchange(m_heldOut, {}), QStringLiteral("sent-late"));
    });
    connect(m_socket, &QUdpSocket::readyRead, this, [this] { onReadyRead(); });
}

Session::~Session()
{
    m_group->members.removeAll(this);
}

bool Session::listen(QString* error)
{
    const SessionOptions& o = m_hub.options();
    const QHostAddress at = !o.replyFrom.isNull() ? o.replyFrom : !o.handler.isNull() ? o.handler : o.bind;
    if (!m_socket->bind(at, 0)) {
        *error = m_socket->errorString();
        return false;
    }
    return true;
}

void Session::rejoin()
{
    m_registered = false;
    m_adopted = false;
    m_unacked.clear();
    m_waiting.clear();
    m_silence->stop();
    m_quiet->stop();
    m_ack->stop();
    m_resend->stop();
}

void Session::journal(const QString& dir, const QString& action, const QByteArray& d)
{
    if (d.size() < 6) {
        m_hub.journal().event(QStringLiteral("SESSION"), m_id, {dir, action, QStringLiteral("len=%1").arg(d.size())});
        return;
    }
    const Header h = header(d);
    m_hub.journal().event(QStringLiteral("SESSION"), m_id,
                          {dir, action, QStringLiteral("flags=%1").arg(h.flags), QStringLiteral("sq=") + hex4(h.sq),
                           QStringLiteral("ob=") + hex4(h.ob), QString::fromLatin1(d.mid(6))});
}

void Session::onReadyRead()
{
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram n = m_socket->receiveDatagram();
        take(n.data(), n.senderAddress(), quint16(n.senderPort()));
    }
}

bool Session::muted()
{
    return !m_mute.hasExpired();
}

void Session::take(const QByteArray& d, const QHostAddress& from, quint16 port)
{
    const SessionOptions& o = m_hub.options();
    ++m_received;
    m_info.lastActivity = QDateTime::currentDateTime();
    if (o.muteAfter > 0 && m_received == o.muteAfter) {
        m_mute.setRemainingTime(o.muteMs);
        m_hub.journal().event(QStringLiteral("SESSION"), m_id, {QStringLiteral("mute"), QStringLiteral("ms=%1").arg(o.muteMs)});
    }
    if (muted()) {
        journal(QStringLiteral("in"), QStringLiteral("muted"), d);
        return;
    }
    Faults& f = m_hub.faults();
    Acks acks;
    if (m_adopted && d.size() >= 6) {
        if (f.lose()) {
            journal(QStringLiteral("in"), QStringLiteral("lost"), d);
            return;
        }
        if (header(d).flags == kData && m_heldIn.isEmpty() && f.reorder()) {
            journal(QStringLiteral("in"), QStringLiteral("held"), d);
            m_heldIn = d;
            m_heldFrom = from;
            m_heldPort = port;
            m_release->start();
            return;
        }
        const bool twice = f.duplicate();
        handle(d, from, port, &acks);
        if (twice)
            handle(d, from, port, &acks);
        if (!m_heldIn.isEmpty())
            handle(std::exchange(m_heldIn, {}), m_heldFrom, m_heldPort, &acks);
    } else {
        handle(d, from, port, &acks);
    }
    acknowledge(acks);
}

void Session::askOnce(Acks* acks)
{
    if (m_askedAt == m_in)
        return;
    m_askedAt = m_in;
    acks->now = true;
}

void Session::acknowledge(const Acks& acks)
{
    if (!m_adopted)
        return;
    // Half the client's send window waiting for our acknowledgement: give it at once, before
    // the client has to refuse messages.
    if (acks.now || (acks.soon && seqDiff(m_in, m_lastSentOb) >= kWindow / 2))
        write(frame(kSync, m_sq, m_in), QStringLiteral("sent"));
    else if (acks.soon && m_lastSentOb != m_in)
        m_ack->start();
}

void Session::registerClient(const QByteArray& d, const Header& h, const QHostAddress& from, quint16 port)
{
    if (h.flags != kData || !d.mid(6).startsWith("A3~")) {
        journal(QStringLiteral("in"), QStringLiteral("ignored"), d);
        return;
    }
    if (m_hub.options().noRegister) {
        journal(QStringLiteral("in"), QStringLiteral("unanswered"), d);
        return;
    }
    journal(QStringLiteral("in"), QStringLiteral("register"), d);
    cipherReset();
    m_client = from;
    m_clientPort = port;
    m_in = m_clientMax = h.sq;
    m_sq = quint16(m_hub.options().firstSq - 1);
    m_oo = m_sq;
    m_adopted = false;
    m_askedAt = -1;
    m_idleSyncs = 0;
    m_registered = true;
    write(frame(kData, m_sq, m_in, "A4~" + m_id.toLatin1() + '~'), QStringLiteral("sent"));
    startApplication();
    askForPush();
    m_quiet->start();
}

void Session::handle(const QByteArray& d, const QHostAddress& from, quint16 port, Acks* acks)
{
    if (d.size() < 6) {
        journal(QStringLiteral("in"), QStringLiteral("short"), d);
        return;
    }
    const Header h = header(d);
    if (!m_registered) {
        registerClient(d, h, from, port);
        return;
    }
    if (h.flags == kSync && h.sq == 0xFFFF && h.ob == 0xFFFF) {
        // A client re-attaches: it takes our numbers from the answer and counts what we sent
        // as received; its renegotiation then has the application paint its screen again.
        journal(QStringLiteral("in"), QStringLiteral("reattach"), d);
        m_client = from;
        m_clientPort = port;
        m_unacked.clear();
        m_resend->stop();
        m_oo = m_sq;
        m_adopted = true;
        m_quiet->stop();
        write(frame(kSync, m_sq, m_in), QStringLiteral("sent"));
        armSilence();
        return;
    }
    if (h.flags == kData || h.flags == kSync)
        m_clientSpoke = true;
    // Packets sent while this datagram was on its way are not missing yet.
    const quint16 sentBefore = m_sq;
    // Every datagram carries the client's acknowledgement of our packets.
    if (seqDiff(h.ob, m_oo) > 0 && seqDiff(h.ob, m_sq) <= 0) {
        m_oo = h.ob;
        while (!m_unacked.empty() && seqDiff(m_unacked.front().first, m_oo) <= 0)
            m_unacked.pop_front();
        if (!m_adopted) {
            m_adopted = true;
            m_quiet->stop();
        }
        transmitNext();
        if (m_unacked.empty())
            m_resend->stop();
        else
            m_resend->start();
    }
    if (m_adopted)
        armSilence();
    else
        m_quiet->start();
    switch (h.flags) {
    case kData: {
        const QByteArray text = d.mid(6);
        if (seqDiff(h.sq, m_clientMax) > 0)
            m_clientMax = h.sq;
        if (h.sq == quint16(m_in + 1)) {
            m_in = h.sq;
            journal(QStringLiteral("in"), QStringLiteral("taken"), d);
            const QByteArray plain = decode(text);
            m_hub.journal().event(QStringLiteral("DELIVER"), m_id, {QString::fromLatin1(plain)});
            if (!takePushReply(plain) && !takeFileReply(plain))
                m_group->app.deliver(plain);
            if (m_group->app.ended())
                QTimer::singleShot(1000, this, [this] { end(); });
            acks->soon = true;
        } else if (seqDiff(h.sq, m_in) <= 0) {
            journal(QStringLiteral("in"), QStringLiteral("duplicate"), d);
            acks->soon = true;
        } else {
            journal(QStringLiteral("in"), QStringLiteral("gap"), d);
            askOnce(acks);
        }
        break;
    }
    case kSync:
        journal(QStringLiteral("in"), QStringLiteral("sync"), d);
        if (seqDiff(h.sq, m_clientMax) > 0)
            m_clientMax = h.sq;
        // The client lacks what it has not acknowledged (an acknowledgement outside our
        // window acknowledges nothing).
        if (m_adopted && h.ob != sentBefore && !m_unacked.empty())
            goBack(sentBefore);
        // Every sync is answered. When the client has sent more than we took, our numbers make
        // it resend; the client syncs once per time-out, so a lost answer must not leave the
        // next sync for the same hole unanswered. Otherwise they acknowledge all it sent, which
        // lets it send again (it holds new packets back while its sync waits for an answer).
        acks->now = true;
        break;
    case kResync:
        journal(QStringLiteral("in"), QStringLiteral("resync"), d);
        m_in = h.sq;
        acks->now = true;
        break;
    case kSyncRequest:
        journal(QStringLiteral("in"), QStringLiteral("sync-request"), d);
        acks->now = true;
        break;
    default:
        journal(QStringLiteral("in"), QStringLiteral("ignored"), d);
        break;
    }
}

void Session::quiet()
{
    if (!m_registered || m_adopted || m_ended)
        return;
    m_quiet->start();
    // The client waits with packets we lack: our numbers make it send them again.
    if (seqDiff(m_clientMax, m_in) > 0) {
        write(frame(kSync, m_sq, m_in), QStringLiteral("quiet"));
        return;
    }
    if (m_unacked.empty()) {
        sendFirst();
        return;
    }
    if (m_clientSpoke) {
        // It spoke without acknowledging: it read our packet during its handshake, kept it
        // and still waits for the one that gives it our numbering.
        journal(QStringLiteral("out"), QStringLiteral("kept"), frame(kData, m_unacked.front().first, m_in));
        m_oo = m_unacked.front().first;
        m_unacked.pop_front();
        sendFirst();
        return;
    }
    ask(QStringLiteral("probe"));
    m_clientSpoke = false;
}

void Session::sendFirst()
{
    if (m_waiting.empty())
        return;
    const QByteArray text = m_waiting.front();
    m_waiting.pop_front();
    ++m_sq;
    m_unacked.emplace_back(m_sq, text);
    write(frame(kData, m_sq, m_in, text), QStringLiteral("first"));
    m_clientSpoke = false;
}

void Session::request(const QByteArray& text)
{
    if (monitored())
        m_socket->writeDatagram(frame(kData, ++m_monitorSq, 0, text), m_monitorAddress, m_monitorPort);
    toClient(text);
}

void Session::toClient(const QByteArray& text)
{
    if (!m_registered || m_ended)
        return;
    const QByteArray wire = encode(text);
    cipherState(text);
    if (!wire.isEmpty())
        m_waiting.push_back(wire);
    if (m_hub.options().badBlock && m_cipher.level() == 2 && m_cipher.key_present() && (text.mid(7, 2) == "18" || text.mid(7, 2) == "36")) {
        // A payload that is no whole number of cipher blocks: the client gives it up and goes on.
        const QByteArray bad = QByteArray(1, char(0x5A)) + QByteArray(13, char(0xA5));
        m_hub.journal().event(QStringLiteral("CIPHER"), m_id, {QStringLiteral("out"), QStringLiteral("bad-block"),
                                                                QStringLiteral("cipher=%1").arg(bad.size())});
        m_waiting.push_back(bad);
    }
    if (m_adopted)
        transmitNext();
}

void Session::cipherJournal(const QString& dir, const QByteArray& plain, const QByteArray& wire)
{
    m_hub.journal().event(QStringLiteral("CIPHER"), m_id,
                          {dir, QStringLiteral("plain=%1").arg(plain.size()), QStringLiteral("cipher=%1").arg(wire.size()),
                           crcField(wire)});
}

QByteArray Session::encode(const QByteArray& request)
{
    QByteArray out = request;
    const int service = request.mid(7, 2).toInt();
    const uint32_t key = request.mid(3, 3).toUInt();
    if (m_cipher.level() == 1 && (service == 14 || service == 28 || service == 41)) {
        // The host text (or the settings) behind its length field.
        const int lenAt = service == 41 ? 28 : 16, textAt = service == 41 ? 32 : 21;
        const int len = qMin(int(out.mid(lenAt, service == 41 ? 3 : 4).toInt()), int(out.size()) - textAt);
        if (len > 0)
            m_cipher.scramble_host_text(reinterpret_cast<uint8_t*>(out.data()) + textAt, std::size_t(len), key);
    }
    if (m_cipher.level() != 2 || !m_cipher.key_present())
        return out;
    QByteArray wire = out + QByteArray(16, '\0');
    std::size_t len = std::size_t(out.size());
    if (!m_cipher.encrypt(reinterpret_cast<uint8_t*>(wire.data()), &len, std::size_t(wire.size()))) {
        m_hub.journal().event(QStringLiteral("CIPHER"), m_id, {QStringLiteral("out"), QStringLiteral("refused"),
                                                                QStringLiteral("plain=%1").arg(out.size())});
        return {};
    }
    wire.truncate(qsizetype(len));
    cipherJournal(QStringLiteral("out"), out, wire);
    return wire;
}

void Session::cipherState(const QByteArray& request)
{
    const int service = request.mid(7, 2).toInt();
    if (service == 20) {
        const int level = request.mid(19, 1).toInt();
        m_cipher.set_level(level < 3 ? level : 0);
        if (m_cipher.level() != 2)
            m_keys.clear();
    } else if (service == 18 || service == 36) {
        const uint32_t seed = request.mid(21, 2).toUInt() * 3600 + request.mid(24, 2).toUInt() * 60 + request.mid(27, 2).toUInt();
        const std::size_t length = service == 18 ? 16 : 8;
        m_cipher.session_key_make(seed, length);
        m_keys.clear();
        if (m_cipher.key_present())
            m_keys.push_back({seed, length, {}});
    } else if (service == 47 && m_cipher.level() == 2 && m_cipher.key_present() && !m_keys.empty()) {
        QByteArray text = request.mid(10);
        if (text.endsWith('~'))
            text.chop(1);
        m_cipher.set_shared_key(reinterpret_cast<const uint8_t*>(text.constData()), std::size_t(text.size()));
        m_keys.insert(m_keys.begin(), {m_keys.front().seed, m_keys.front().length, text});
    }
}

void Session::cipherReset()
{
    m_cipher.reset();
    m_keys.clear();
}

QByteArray Session::decode(const QByteArray& payload)
{
    if (m_cipher.level() == 1 && payload.size() >= 12 && payload.startsWith("AC~")) {
        QByteArray plain = payload;
        m_cipher.unscramble_key_report(reinterpret_cast<uint8_t*>(plain.data()), std::size_t(plain.size()));
        return plain;
    }
    if (m_cipher.level() == 1 && payload.startsWith("AD~")) {
        // A script's barcode "AD~tt~f~nn~data~s~": the data scrambled, the salt before the end.
        const QList<QByteArray> f = payload.split('~');
        const int count = f.value(3).toInt();
        const int start = int(f.value(0).size() + f.value(1).size() + f.value(2).size() + f.value(3).size()) + 4;
        if (payload.size() == start + count + 3) {
            QByteArray plain = payload;
            m_cipher.unscramble_barcode(reinterpret_cast<uint8_t*>(plain.data()), std::size_t(plain.size()),
                                        std::size_t(count), std::size_t(start));
            return plain;
        }
        return payload;
    }
    if (m_cipher.level() != 2 || m_keys.empty() || payload.size() < 9 || (payload.size() - 1) % 8 != 0)
        return payload;
    // What the client sent before it took a key, or that the cipher gave up, is plain.
    for (const KeyState& k : m_keys) {
        PayloadCipher c;
        c.set_level(2);
        c.session_key_make(k.seed, k.length);
        if (!k.shared.isEmpty())
            c.set_shared_key(reinterpret_cast<const uint8_t*>(k.shared.constData()), std::size_t(k.shared.size()));
        QByteArray buf = payload;
        std::size_t len = std::size_t(buf.size());
        if (!c.decrypt(reinterpret_cast<uint8_t*>(buf.data()), &len) || len < 3)
            continue;
        buf.truncate(qsizetype(len));
        const auto upper = [](char ch) { return ch >= 'A' && ch <= 'Z'; };
        if (upper(buf.at(0)) && upper(buf.at(1)) && buf.at(2) == '~') {
            cipherJournal(QStringLiteral("in"), buf, payload);
            return buf;
        }
    }
    return payload;
}

void Session::transmitNext()
{
    while (!m_waiting.empty() && m_unacked.size() < std::size_t(kWindow)) {
        const QByteArray text = m_waiting.front();
        m_waiting.pop_front();
        ++m_sq;
        m_unacked.emplace_back(m_sq, text);
        transmit(m_sq, text, QStringLiteral("sent"));
        if (!m_resend->isActive())
            m_resend->start();
    }
}

void Session::transmit(quint16 sq, const QByteArray& payload, const QString& action)
{
    send(frame(kData, sq, m_in, payload), action);
    armSilence();
}

void Session::goBack(quint16 upTo)
{
    for (const auto& [sq, text] : m_unacked) {
        if (seqDiff(sq, upTo) > 0)
            break;
        transmit(sq, text, QStringLiteral("resent"));
    }
}

void Session::send(const QByteArray& datagram, const QString& action)
{
    Faults& f = m_hub.faults();
    if (f.lose()) {
        journal(QStringLiteral("out"), QStringLiteral("lost"), datagram);
        return;
    }
    if (m_heldOut.isEmpty() && f.reorder()) {
        journal(QStringLiteral("out"), QStringLiteral("held"), datagram);
        m_heldOut = datagram;
        m_release->start();
        return;
    }
    write(datagram, action);
    if (f.duplicate())
        write(datagram, QStringLiteral("duplicate"));
    if (!m_heldOut.isEmpty())
        write(std::exchange(m_heldOut, {}), QStringLiteral("sent-late"));
}

void Session::write(const QByteArray& datagram, const QString& action)
{
    if (muted()) {
        journal(QStringLiteral("out"), QStringLiteral("muted"), datagram);
        return;
    }
    m_lastSentOb = header(datagram).ob;
    if (m_lastSentOb == m_in)
        m_ack->stop();
    journal(QStringLiteral("out"), action, datagram);
    m_socket->writeDatagram(datagram, m_client, m_clientPort);
}

void Session::armSilence()
{
    const int ms = m_hub.options().syncMs;
    const int wait = m_unacked.empty() ? qMin(ms << qMin(m_idleSyncs, 5), 5000) : ms;
    m_silence->start(qMax(wait, 1));
}

void Session::silence()
{
    if (!m_registered || !m_adopted || m_ended)
        return;
    // The client may lack our acknowledgement (it resends when ours is behind, and a full one
    // lets it answer sync requests again) and we may lack its: ask for its numbers; its answer
    // brings back what it misses.
    if (!m_unacked.empty()) {
        m_idleSyncs = 0;
        ask(QStringLiteral("silence"));
    } else {
        write(frame(kSync, m_sq, m_in), QStringLiteral("silence"));
        ++m_idleSyncs;
    }
    armSilence();
}

void Session::ask(const QString& action)
{
    write(frame(kSync, m_sq, m_in), action);
    write(frame(kSyncRequest, m_sq, m_in), action);
}

void Session::askForPush()
{
    const QByteArray r = m_group->app.request(19, {});
    m_pushKey = r.mid(3, 3).toInt();
    request(r);
}

bool Session::takePushReply(const QByteArray& message)
{
    if (m_pushKey == 0 || message.size() < 10 || message.at(1) != 'B' || message.mid(7, 2) != "19"
        || message.mid(3, 3).toInt() != m_pushKey)
        return false;
    m_pushKey = 0;
    // "SB~kkk~19~result~name~rows~cols~12~01~0126~kbd~light~MAC~640~6007~colour~stamp~..."
    const QList<QByteArray> f = message.split('~');
    m_info.rows = QString::fromLatin1(f.value(5)).trimmed();
    m_info.cols = QString::fromLatin1(f.value(6)).trimmed();
    if (!m_hub.options().pushSettings)
        return true;
    PushDevice device;
    device.deviceType = QString::fromLatin1(f.value(4)).trimmed();
    device.mac = QString::fromLatin1(f.value(12)).trimmed();
    device.address = m_client;
    const QString clientStamp = QString::fromLatin1(f.value(16)).trimmed();
    const SessionOptions& o = m_hub.options();
    const QList<PushItem> items = pushItemsFor(QDir(o.dataDir).filePath(QStringLiteral("settings.xml")), device, o.build);
    const QString stamp = pushStamp(items);
    QString result;
    if (items.isEmpty())
        result = QStringLiteral("none");
    else if (clientStamp == stamp)
        result = QStringLiteral("current");
    else
        result = QStringLiteral("sent");
    m_hub.journal().event(QStringLiteral("PUSH"), m_id,
                          {result, QStringLiteral("mac=") + device.mac, QStringLiteral("type=") + device.deviceType,
                           QStringLiteral("items=%1").arg(items.size()), QStringLiteral("stamp=") + stamp,
                           QStringLiteral("client=") + clientStamp});
    if (result == QLatin1String("sent")) {
        for (const QByteArray& params : pushParameters(items, stamp))
            request(m_group->app.request(41, params));
    }
    return true;
}

void Session::startApplication()
{
    if (m_group->members.size() > 1 || !m_group->app.screen().isEmpty())
        m_group->app.repaint();
    else
        m_group->app.start();
}

void Session::setMonitor(const QHostAddress& address, quint16 port)
{
    m_monitorAddress = address;
    m_monitorPort = port;
    m_monitorSq = 0;
    for (const QByteArray& r : m_group->app.screen())
        m_socket->writeDatagram(frame(kData, ++m_monitorSq, 0, r), m_monitorAddress, m_monitorPort);
}

void Session::stopMonitor(bool tellEnd)
{
    if (!monitored())
        return;
    if (tellEnd)
        m_socket->writeDatagram(frame(kData, ++m_monitorSq, 0, m_group->app.request(16, "2~")), m_monitorAddress,
                                m_monitorPort);
    m_monitorAddress = QHostAddress();
    m_monitorPort = 0;
}

void Session::end()
{
    if (m_ended)
        return;
    m_ended = true;
    fileEnded(QStringLiteral("The device session ended."));
    stopMonitor(true);
    m_hub.journal().event(QStringLiteral("SESSION"), m_id, {QStringLiteral("end")});
    m_hub.ended(this);
}

void Session::setConnect(const QByteArray& a0, const QHostAddress& from)
{
    // "A0~id~host~MAC~CRC~name~12~01~0126~6007~own address~"
    const QList<QByteArray> f = a0.split('~');
    const auto field = [&f](int i) { return QString::fromLatin1(f.value(i)).trimmed(); };
    m_info.id = m_id;
    m_info.macAddress = field(3);
    m_info.crc = field(4);
    m_info.deviceName = field(5);
    m_info.version = field(6) + QLatin1Char('.') + field(7) + QLatin1Char('.') + field(8);
    m_info.address = field(10);
    m_info.publicAddress = from.toString();
    if (!m_info.started.isValid())
        m_info.started = QDateTime::currentDateTime();
    m_info.lastActivity = QDateTime::currentDateTime();
}

ConsoleClient Session::info() const
{
    ConsoleClient c = m_info;
    c.monitored = monitored();
    c.clientPort = m_clientPort;
    return c;
}

bool Session::deliverFile(const QByteArray& name, const QByteArray& data, FileProgress progress, FileDone done)
{
    if (!listed())
        return false;
    if (m_file || name.isEmpty() || name.size() > 99) {
        // One file at a time; the open request carries the name's length in two digits.
        done(m_file ? QStringLiteral("The device is taking another file.")
                    : QStringLiteral("The device cannot take a file of that name."));
        return true;
    }
    FileDelivery f;
    f.name = name;
    f.progress = std::move(progress);
    f.done = std::move(done);
    f.chain.append({30, "0~" + QByteArray::number(name.size()).rightJustified(2, '0') + '~' + name});
    for (qsizetype at = 0; at < data.size(); at += 512) {
        const QByteArray part = data.mid(at, 512);
        f.chain.append({32, QByteArray::number(part.size()).rightJustified(4, '0') + '~' + part});
    }
    f.chain.append({31, "0~"});
    m_file = std::move(f);
    m_hub.journal().event(QStringLiteral("FILE"), m_id, {QStringLiteral("device"), QString::fromLatin1(name),
                                                         QStringLiteral("size=%1").arg(data.size()), crcField(data)});
    fileNext();
    return true;
}

void Session::fileNext()
{
    const auto [service, params] = m_file->chain.takeFirst();
    const QByteArray r = m_group->app.request(service, params);
    m_file->awaitKey = r.mid(3, 3).toInt();
    toClient(r);
}

bool Session::takeFileReply(const QByteArray& message)
{
    if (!m_file || message.size() < 10 || (message.at(1) != 'B' && message.at(1) != 'U')
        || message.mid(3, 3).toInt() != m_file->awaitKey)
        return false;
    const int service = message.mid(7, 2).toInt();
    const int result = message.at(1) == 'U' ? -1 : message.mid(10).split('~').value(0).trimmed().toInt();
    if (m_file->cancelled) {
        fileRemove(m_file->name);
        m_file.reset();
        return true;
    }
    if (result < 0) {
        const char* what = service == 30 ? "open" : service == 32 ? "write" : "close";
        if (service != 30)
            fileRemove(m_file->name);
        fileEnded(QStringLiteral("The device could not %1 the file (result %2).").arg(QLatin1String(what)).arg(result));
        return true;
    }
    if (service == 32) {
        m_file->written += result;
        if (m_file->progress)
            m_file->progress(m_file->written);
    }
    if (m_file->chain.isEmpty())
        fileEnded(QString());
    else
        fileNext();
    return true;
}

void Session::fileEnded(const QString& error)
{
    if (!m_file)
        return;
    const FileDone done = std::move(m_file->done);
    const QByteArray name = m_file->name;
    m_file.reset();
    m_hub.journal().event(QStringLiteral("FILE"), m_id, {QStringLiteral("device"), QString::fromLatin1(name),
                                                         error.isEmpty() ? QStringLiteral("delivered") : error});
    if (done)
        done(error);
}

void Session::cancelFile()
{
    if (!m_file)
        return;
    // What the client answers next ends it; nobody waits for the outcome any more.
    m_file->cancelled = true;
    m_file->progress = {};
    m_file->done = {};
}

void Session::terminate()
{
    m_terminating = true;
    toClient(m_group->app.request(16, "1~"));
    QTimer::singleShot(1000, this, [this] { end(); });
}

void Session::fileRemove(const QByteArray& name)
{
    toClient(m_group->app.request(31, "0~"));
    toClient(m_group->app.request(33, QByteArray::number(name.size()).rightJustified(2, '0') + '~' + name));
}

// ---- the hub ----------------------------------------------------------------------------------

SessionHub::SessionHub(const SessionOptions& options, Journal& journal, QUdpSocket* requestSocket, QObject* parent)
    : QObject(parent), m_opt(options), m_journal(journal), m_request(requestSocket), m_faults(options)
{
}

SessionHub::~SessionHub()
{
    qDeleteAll(m_sessions);
}

bool SessionHub::start(QString* error)
{
    if (m_opt.replyFrom.isNull() && m_opt.replyPort < 0)
        return true;
    // Another address answers from the request port's number unless another port is named.
    const QHostAddress at = m_opt.replyFrom.isNull() ? m_request->localAddress() : m_opt.replyFrom;
    const quint16 port = m_opt.replyPort >= 0 ? quint16(m_opt.replyPort) : m_request->localPort();
    m_replyFrom = new QUdpSocket(this);
    if (!m_replyFrom->bind(at, port)) {
        *error = QStringLiteral("--reply-from/--reply-port: ") + m_replyFrom->errorString();
        return false;
    }
    return true;
}

void SessionHub::reply(const QHostAddress& to, quint16 port, quint16 ob, const QByteArray& text, bool fromReplyAddress)
{
    QUdpSocket* s = fromReplyAddress && m_replyFrom ? m_replyFrom : m_request;
    s->writeDatagram(frame(kData, 1, ob, text), to, port);
}

QString SessionHub::handle(const QByteArray& text, quint16 sq, const QHostAddress& from, quint16 port)
{
    if (text.startsWith("A0~"))
        return connectRequest(text, sq, from, port);
    const QList<QByteArray> f = text.split('~');
    if (f.size() < 3 || f.at(0) != "A8")
        return {};
    if (f.at(1) == "05")
        return statusQuery(f, from, port);
    if (f.at(1) == "09")
        return monitorRequest(f);
    if (f.at(1) == "0D" || f.at(1) == "10")
        return acquireRequest(f);
    return {};
}

QString SessionHub::connectRequest(const QByteArray& text, quint16 sq, const QHostAddress& from, quint16 port)
{
    const QString asked = QString::fromLatin1(text.mid(3, 5)).trimmed();
    Session* s = m_sessions.value(asked);
    if (s) {
        s->rejoin();
    } else {
        QString id;
        do
            id = QStringLiteral("%1").arg(m_nextId++, 5, 10, QLatin1Char('0'));
        while (m_opt.idTaken && m_opt.idTaken(id));
        Session* sharedWith = m_sessions.value(m_shareWith);
        m_shareWith.clear();
        s = new Session(*this, id, sharedWith ? sharedWith->group() : std::make_shared<HostGroup>(*this));
        QString error;
        if (!s->listen(&error)) {
            m_journal.event(QStringLiteral("SESSION"), id, {QStringLiteral("no-port"), error});
            delete s;
            return QStringLiteral("unanswered");
        }
        m_sessions.insert(id, s);
    }
    s->setConnect(text, from);
    const QHostAddress handler = !m_opt.handler.isNull() ? m_opt.handler : !m_opt.replyFrom.isNull() ? m_opt.replyFrom : m_opt.bind;
    const QByteArray a1 = QStringLiteral("A1~%1~%2~%3~%4~%5~%6~")
                              .arg(s->id(), -5)
                              .arg(handler.toString(), -15)
                              .arg(s->port(), 5, 10, QLatin1Char('0'))
                              .arg(17, 2, 10, QLatin1Char('0'))
                              .arg(0, 2, 10, QLatin1Char('0'))
                              .arg(m_opt.build, 4, 10, QLatin1Char('0'))
                              .toLatin1();
    reply(from, port, sq, a1, true);
    return QStringLiteral("answered");
}

QString SessionHub::statusQuery(const QList<QByteArray>& f, const QHostAddress& from, quint16 port)
{
    const QString id = QString::fromLatin1(f.at(2)).trimmed();
    const bool alive = !m_opt.sessionGone && m_sessions.contains(id);
    const QByteArray text = "A9~05~" + id.toLatin1().leftJustified(5, ' ', true) + (alive ? "~Y~" : "~N~");
    reply(from, port, 0, text, false);
    return QStringLiteral("answered");
}

QString SessionHub::monitorRequest(const QList<QByteArray>& f)
{
    if (f.size() < 5)
        return QStringLiteral("unanswered");
    Session* s = m_sessions.value(QString::fromLatin1(f.at(2)).trimmed());
    const QHostAddress address(QString::fromLatin1(f.at(3)).trimmed());
    const quint16 port = quint16(f.at(4).toUInt());
    if (!s)
        return QStringLiteral("unanswered");
    // A second request from the same monitor, or an empty address, ends the monitoring.
    if (address.isNull() || port == 0 || s->monitoredBy(address, port))
        s->stopMonitor(false);
    else
        s->setMonitor(address, port);
    return QStringLiteral("unanswered");
}

QString SessionHub::acquireRequest(const QList<QByteArray>& f)
{
    const QString id = QString::fromLatin1(f.at(2)).trimmed();
    if (!m_sessions.contains(id))
        return QStringLiteral("unanswered");
    // "0D": the next connect with this id takes the session over (a live id rejoins it);
    // "10": the next new session shares its application.
    if (f.at(1) == "10")
        m_shareWith = id;
    return QStringLiteral("unanswered");
}

QList<LiveSession> SessionHub::consoleSessions() const
{
    QList<LiveSession> out;
    QStringList ids = m_sessions.keys();
    ids.sort();
    for (const QString& id : ids) {
        const Session* s = m_sessions.value(id);
        if (!s->listed())
            continue;
        ConsoleClient c = s->info();
        c.hostAddress = m_opt.bind.toString();
        c.hostPort = m_request->localPort();
        out << consoleSession(c);
    }
    return out;
}

bool SessionHub::sendFile(const QString& id, const QByteArray& name, const QByteArray& data, FileProgress progress,
                          FileDone done)
{
    Session* s = m_sessions.value(id.trimmed());
    return s && s->deliverFile(name, data, std::move(progress), std::move(done));
}

bool SessionHub::terminate(const QString& id)
{
    Session* s = m_sessions.value(id.trimmed());
    if (!s || !s->listed())
        return false;
    s->terminate();
    return true;
}

void SessionHub::cancelFile(const QString& id)
{
    if (Session* s = m_sessions.value(id.trimmed()))
        s->cancelFile();
}

void SessionHub::ended(Session* session)
{
    m_sessions.remove(session->id());
    session->deleteLater();
}

} // namespace simserver
