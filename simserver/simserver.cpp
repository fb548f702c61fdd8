/*
 * Answers the administrator's requests on one UDP socket, and hands session datagrams on the same
 * socket to the session hub. Each datagram is checked, counted against the configured faults,
 * offered to the hub and otherwise dispatched on its two-character code. Short answers go straight
 * back as a datagram; longer ones, and files, go through a transfer object listening on a port of
 * its own, which the reply names, with port 00000 meaning refusal. Log-on state is kept per host
 * address, so user administration depends on an earlier log-on from the same host. start() must
 * succeed before anything is received.
 */
#include "simserver/simserver.h"

#include "common/wire/crc32.h"
#include "common/wire/packet.h"
#include "common/wire/requests.h"
#include "simserver/scrambler.h"
#include "simserver/devicetransfers.h"
#include "simserver/transfers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QSaveFile>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>

namespace simserver {

// Accepts a plain file name only: no separators, no NUL, no ".." anywhere in it, no absolute path.
// Callers append the name to a folder path, so this check is what keeps the result inside that
// folder. A name such as "a..b" is refused too.
bool isSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    // The second test catches a drive prefix such as "C:x", which isAbsolutePath need not
    // recognise on every platform.
    if (QDir::isAbsolutePath(name) || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return false;
    return true;
}

namespace {

// Rights the server checks before it tells about or changes another administrator.
constexpr int kRightViewUsers = 73;
constexpr int kRightChangeUserPassword = 91;

// Overwrites a fixed-width field; column counts from 1. The value is padded or cut to exactly
// width characters, so the text keeps its length and the fields after it stay in place. Column 7
// with width 4 covers the bytes at index 6 to 9.
void place(QByteArray& text, int column, int width, const QString& value)
{
    const QByteArray v = value.leftJustified(width, QLatin1Char(' '), true).toLatin1();
    text.replace(column - 1, width, v);
}

// Pads with zeros on the left, and keeps the lowest digits of a number that is too long: 12345 in
// width 4 becomes "2345".
QString digits(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')).right(width);
}

// What the journal may show of a request: the head alone for those that carry credentials.
QByteArray journalText(const QByteArray& text)
{
    const QList<QByteArray> f = text.split('~');
    if (f.size() < 2 || f.at(0) != "A8")
        return text;
    // The log-on without user administration has its password in the next field, so everything
    // after the code is left out.
    if (f.at(1) == "0E")
        return "A8~0E~";
    // User ids travel scrambled and may be shown; passwords (18, 19 X) may not.
    if (f.at(1) == "18" || (f.at(1) == "19" && f.size() > 2 && f.at(2).startsWith('X')))
        return "A8~" + f.at(1) + '~' + (f.size() > 2 ? f.at(2).left(1) + '~' : QByteArray());
    return text;
}

} // namespace

// Starts from 98 tildes and writes the fields over them; the columns left untouched are the
// separators. An up time of 93784 seconds reads 0001~02~03~04: one day, two hours, three minutes
// and four seconds.
QByteArray statsReplyText(qint64 upSeconds, int build, const QString& serial, int sessions, bool userAdmin)
{
    QByteArray t(98, '~');
    place(t, 1, 6, QStringLiteral("A9~06~"));
    place(t, 7, 4, digits(upSeconds / 86400, 4));
    place(t, 12, 2, digits((upSeconds / 3600) % 24, 2));
    place(t, 15, 2, digits((upSeconds / 60) % 60, 2));
    place(t, 18, 2, digits(upSeconds % 60, 2));
    // Capped because digits() would drop the leading digit and turn 1000 sessions into "000". The
    // five-digit field at column 42 carries the larger counts.
    place(t, 21, 3, digits(qMin(sessions, 999), 3));
    place(t, 25, 3, digits(build, 3));
    place(t, 29, 10, serial);
    place(t, 40, 1, QStringLiteral("N"));
    place(t, 42, 5, digits(sessions, 5));
    place(t, 48, 5, digits(0, 5));
    place(t, 54, 1, userAdmin ? QStringLiteral("Y") : QStringLiteral("N"));
    place(t, 56, 15, QStringLiteral("Linux"));
    place(t, 72, 10, QStringLiteral("6.1"));
    place(t, 83, 15, QStringLiteral("17.0.9"));
    return t;
}

SimServer::SimServer(const Options& options, QObject* parent)
    : QObject(parent), m_opt(options), m_data(options.dataDir), m_udp(new QUdpSocket(this))
{
    // An empty table or alphabet in the options means the built-in one, so the decoding code
    // further down can rely on having a value.
    if (m_opt.keyTable.isEmpty())
        m_opt.keyTable = kDefaultKeyTable;
    if (m_opt.legacyAlphabet.isEmpty())
        m_opt.legacyAlphabet = kDefaultLegacyAlphabet;
    // The up time runs from construction, not from start(). It feeds the statistics reply and the
    // key digit in legacyLogOn.
    m_up.start();
}

// Loads everything that can fail before the socket is bound, and stops at the first failure with
// its text in error. The journal is opened first because later steps and the session hub write to
// it.
bool SimServer::start(QString* error)
{
    if (!m_journal.open(m_opt.journalPath)) {
        *error = QStringLiteral("cannot open the journal ") + m_opt.journalPath;
        return false;
    }
    if (!m_users.load(usersPath(), error))
        return false;
    if (!m_opt.heapScript.isEmpty() && !m_heap.loadScript(m_opt.heapScript, error))
        return false;
    QString settingsError;
    // A missing settings file is not an error here: the reader then returns the defaults. A file
    // that does not parse stops the start.
    if (!readServerSettings(settingsPath(), m_settings, &settingsError)) {
        *error = QStringLiteral("kvradmin.xml ") + settingsError;
        return false;
    }
    m_usage.generate(m_opt.generateUsage);
    // A count of 0 or more replaces the stored sessions with generated ones; a negative count
    // loads sessions.xml.
    if (m_opt.generateSessions >= 0)
        m_live.generate(m_opt.generateSessions);
    else if (!m_live.load(m_data.filePath(QStringLiteral("sessions.xml")), error))
        return false;
    if (!m_udp->bind(m_opt.bindAddress, m_opt.port)) {
        *error = m_udp->errorString();
        return false;
    }
    // The hub gets a copy of the session options, with the bind address and the build taken from
    // the server's own options so the two cannot differ.
    SessionOptions so = m_opt.session;
    so.bind = m_opt.bindAddress;
    so.build = m_opt.build;
    // The console clients' sessions are listed beside those of sessions.xml: never under one id.
    so.idTaken = [this](const QString& id) {
        // Evaluated when the hub asks, not now, so sessions added or removed later are taken into
        // account. Console sessions are excluded because they are the hub's own.
        const LiveSession* s = m_live.find(id);
        return s && !s->console;
    };
    // Created after the bind, since the hub is given the request socket to work with.
    m_sessions = new SessionHub(so, m_journal, m_udp, this);
    if (!m_sessions->start(error))
        return false;
    connect(m_udp, &QUdpSocket::readyRead, this, &SimServer::onDatagram);
    return true;
}

// The port really bound, which differs from the one in the options when that was 0.
quint16 SimServer::port() const
{
    return m_udp->localPort();
}

// Drains the socket, since one signal may stand for several waiting datagrams. Each passes the
// same stages in order: header check, silence, drops, the session hub, then the administrator's
// requests. A stage that settles the datagram journals it and continues with the next.
void SimServer::onDatagram()
{
    while (m_udp->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_udp->receiveDatagram();
        const QByteArray bytes = d.data();
        const QString source = d.senderAddress().toString() + QLatin1Char(':') + QString::number(d.senderPort());
        // The length is tested first, so the signature byte and the header fields read further
        // down are known to exist.
        if (bytes.size() < qv::wire::kHeaderSize || static_cast<unsigned char>(bytes.at(0)) != qv::wire::kSignature) {
            // Shown whole, header included, except what would carry credentials.
            const QByteArray shown = bytes.size() < qv::wire::kHeaderSize
                                         ? bytes
                                         : bytes.left(qv::wire::kHeaderSize) + journalText(bytes.mid(qv::wire::kHeaderSize));
            m_journal.datagram(source, QStringLiteral("ignored"), shown);
            continue;
        }
        const QByteArray text = bytes.mid(qv::wire::kHeaderSize);
        // Counted before the faults are applied, so dropFirst = 2 drops exactly the first two
        // datagrams with a valid header.
        ++m_received;
        if (m_opt.silent) {
            m_journal.datagram(source, QStringLiteral("silent"), journalText(text));
            continue;
        }
        const bool heap = text.startsWith("A8~1D~");
        if (heap)
            ++m_heapRequests;
        // A window over the running count of heap requests: heapDropFrom 3 with heapDropCount 2
        // drops the third and the fourth. Dropped requests count as well, so a client that repeats
        // its request gets out of the window.
        const bool heapDropped = heap && m_heapRequests >= m_opt.heapDropFrom
                                 && m_heapRequests < m_opt.heapDropFrom + m_opt.heapDropCount;
        if (m_received <= m_opt.dropFirst || heapDropped) {
            m_journal.datagram(source, QStringLiteral("dropped"), journalText(text));
            continue;
        }
        const auto* h = reinterpret_cast<const unsigned char*>(bytes.constData());
        // The administrator sees the console clients' sessions as they are now.
        m_live.setConsoleSessions(m_sessions->consoleSessions());
        // The status and monitor requests of a session of sessions.xml are answered from it;
        // those of the console clients' own sessions go to the hub.
        const QList<QByteArray> head = text.split('~');
        // Needed to choose the owner of a status or monitor request, because both kinds of session
        // are looked up in the same list.
        const LiveSession* named = head.size() > 2 ? m_live.find(QString::fromLatin1(head.at(2))) : nullptr;
        const bool listed = head.size() > 2 && head.at(0) == "A8" && (head.at(1) == "05" || head.at(1) == "09")
                            && named && !named->console;
        // Bytes 2 and 3 of the header hold the sequence number, low byte first: 0x34 0x12 is
        // 0x1234. An empty result means the datagram was not the hub's, or was kept from it, and
        // falls through to handle().
        const QString session = listed ? QString()
                                       : m_sessions->handle(text, quint16(h[2] | h[3] << 8), d.senderAddress(),
                                                            quint16(d.senderPort()));
        if (!session.isEmpty()) {
            m_journal.datagram(source, session, text);
            continue;
        }
        const QByteArray reply = handle(text, d.senderAddress(), source);
        m_journal.datagram(source, reply.isEmpty() ? QStringLiteral("unanswered") : QStringLiteral("answered"),
                           journalText(text));
        // The stray datagram goes out ahead of the real reply, so the client has to cope with
        // something unexpected while it waits. It uses the same counter as the drops, but a
        // dropped request never gets this far.
        if (heap && m_heapRequests == m_opt.heapStrayAt && m_opt.heapStray != StrayKind::None) {
            const QByteArray stray = strayDatagram(m_opt.heapStray);
            m_journal.datagram(source, QStringLiteral("stray"), stray);
            sendDatagram(d.senderAddress(), quint16(d.senderPort()), stray);
        }
        if (!reply.isEmpty())
            sendReply(d.senderAddress(), quint16(d.senderPort()), reply);
    }
}

// Applies the reply faults. The code is altered in the text before wrapping, the signature byte in
// the finished datagram. Stray datagrams go directly to sendDatagram and are not touched by
// either.
void SimServer::sendReply(const QHostAddress& to, quint16 port, QByteArray text)
{
    if (m_opt.noA9 && text.startsWith("A9"))
        text.replace(0, 2, "B9");
    QByteArray datagram = qv::wire::WrapBytes(text);
    if (m_opt.badSignature)
        datagram[0] = char(0xEF);
    sendDatagram(to, port, datagram);
}

// With a delay, the datagram is copied into the timer's callback, as the caller's data is gone by
// then. Having this object as context cancels pending sends when the server is destroyed.
void SimServer::sendDatagram(const QHostAddress& to, quint16 port, const QByteArray& datagram)
{
    if (m_opt.delayMs <= 0) {
        m_udp->writeDatagram(datagram, to, port);
        return;
    }
    QTimer::singleShot(m_opt.delayMs, this, [this, datagram, to, port] { m_udp->writeDatagram(datagram, to, port); });
}

// Dispatches on the code in the second field and returns the reply text; an empty result means
// nothing is sent. The order of the tests matters where one code serves several operations. A
// request with too few fields fails its test and usually ends unanswered.
QByteArray SimServer::handle(const QByteArray& text, const QHostAddress& from, const QString& source)
{
    const QList<QByteArray> f = text.split('~');
    if (f.size() < 2 || f.at(0) != "A8")
        return {};
    const QString host = from.toString();
    const QByteArray code = f.at(1);
    if (code == "06") {
        const qint64 up = upSeconds();
        // Remembered per host because the key digit of a legacy log-on is derived from the up time
        // this host was last told.
        m_reportedUp.insert(host, up);
        return statsReplyText(up, m_opt.build, m_opt.serial, m_live.count(), m_opt.build >= kUserAdminBuild);
    }
    if (code == "1D") {
        // Cutting the reply to heapLength lets a client be tested with a truncated answer; a
        // negative length leaves it whole.
        const QByteArray reply = heapReplyText(m_heap.next());
        return m_opt.heapLength >= 0 ? reply.left(m_opt.heapLength) : reply;
    }
    if (code == "1E" && f.size() >= 3) {
        const QString name = QString::fromLatin1(f.at(2)).trimmed();
        // Stays 0 when the file is missing, unreadable or not served, so the client cannot tell
        // these cases apart.
        quint32 crc = 0;
        if (isServedFile(name)) {
            QFile file(m_data.filePath(name));
            if (QFileInfo(file.fileName()).isFile() && file.open(QIODevice::ReadOnly))
                crc = qv::wire::clsCRC32::compute(file.readAll());
        }
        return "A9~1E~" + qv::wire::hex8(crc).toLatin1();
    }
    // Must come before the general "G" case below, which would look for the file in the data
    // folder instead of the logs folder. The name is passed on untrimmed so the journal shows it
    // as received.
    if (code == "0B" && f.size() >= 6 && f.at(2) == "G" && isLogName(QString::fromLatin1(f.at(3)).trimmed()))
        return startLogGet(QString::fromLatin1(f.at(3)), QString::fromLatin1(text), source);
    if (code == "0B" && f.size() >= 6 && f.at(2) == "D")
        return deleteLog(QString::fromLatin1(f.at(3)), source);
    if (code == "0B" && f.size() >= 6 && f.at(2) == "G")
        return startFileGet(QString::fromLatin1(f.at(3)).trimmed(), QString::fromLatin1(text));
    if (code == "0B" && f.size() >= 6 && f.at(2) == "P")
        return startFilePut(QString::fromLatin1(f.at(3)).trimmed(), QString::fromLatin1(text));
    if (code == "0B" && f.size() >= 6 && f.at(2) == "S")
        return startSettingFilePut(QString::fromLatin1(f.at(3)).trimmed(), QString::fromLatin1(text));
    if (code == "0B" && f.size() >= 6 && f.at(2) == "R")
        return removeSettingFile(QString::fromLatin1(f.at(3)).trimmed(), QString::fromLatin1(text), source);
    // Must come before liveSessions(), which would answer the time request.
    if (code == "15" && m_opt.muteTime)
        return {};
    // Product files use session "00000" and the operations MG and MP; device files share the code
    // but use DG and DP.
    if (code == "11" && f.size() >= 9 && f.at(2) == "00000" && (f.at(3) == "MG" || f.at(3) == "MP"))
        return startProductTransfer(f, QString::fromLatin1(text));
    if (code == "11" && f.size() >= 8 && (f.at(3) == "DP" || f.at(3) == "DG"))
        return startDeviceTransfer(f, QString::fromLatin1(text), source);
    if (code == "0B" && f.size() >= 7 && f.at(2) == "Z")
        return startPackagePut(f, QString::fromLatin1(text));
    if (code == "0E")
        return legacyLogOn(f, host, source);
    if (code == "18" && m_opt.build >= kUserAdminBuild) {
        // The key is the host plus the complete request, scrambled fields included, so just an
        // exact repeat from the same host matches.
        const QString key = host + QLatin1Char('\n') + QString::fromLatin1(text);
        // While nobody has connected to the earlier answer, a repeat is given the same port and
        // logOn() does not run again. Otherwise one wrong password sent twice would count as two
        // failures.
        if (TransferBase* waiting = m_answers.value(key); waiting && !waiting->connected())
            return "A9~0B~" + qv::wire::port5(waiting->port()).toLatin1() + '~';
        // The transfer gets the shortened request text, so the password field does not travel on
        // with it.
        return startAnswer(logOn(f, host, source), QString::fromLatin1(journalText(text)), key);
    }
    if (code == "19" && m_opt.build >= kUserAdminBuild && f.size() >= 3) {
        // Tested before the request is carried out, so a muted administration request changes
        // nothing, and the client just sees no answer.
        if (!f.at(2).isEmpty() && takeLetter(m_opt.muteLetters, QLatin1Char(f.at(2).at(0)))) {
            m_journal.event(QStringLiteral("ADMIN"), source, {QString::fromLatin1(f.at(2).left(1)), QStringLiteral("muted")});
            return {};
        }
        // Same guard as for the log-on: a repeated change must not be applied twice while its
        // first answer is still waiting.
        const QString key = host + QLatin1Char('\n') + QString::fromLatin1(text);
        if (TransferBase* waiting = m_answers.value(key); waiting && !waiting->connected())
            return "A9~0B~" + qv::wire::port5(waiting->port()).toLatin1() + '~';
        return startAnswer(userAdmin(f, host, source), QString::fromLatin1(journalText(text)), key);
    }
    if (code == "20") {
        reload(source);
        return {};
    }
    if (code == "21")
        return m_opt.agentSilent ? QByteArray() : agentReplyText(m_opt);
    if (code == "1C")
        return usage(text, source);
    // Anything not recognised so far is tried as a live-session request. The flag tells "handled
    // without a reply" from "unknown code", although both end in an empty answer here.
    bool handled = false;
    const QByteArray answer = liveSessions(code, f, source, &handled);
    return handled ? answer : QByteArray();
}

// Cuts a text into numbered packets; the two-digit number wraps to 00 after 99. With a chunk of
// 4000, a text of 8001 bytes gives packets of 4000 and 4001 bytes. An empty text gives no packets.
QList<QByteArray> usagePackets(const QByteArray& text, int chunk)
{
    QList<QByteArray> packets;
    int number = 0;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype take = qMin<qsizetype>(chunk, text.size() - at);
        // A last piece of one character would be dropped by the receiver: the one before keeps it.
        if (text.size() - at - take == 1)
            ++take;
        packets << "A9~1C~" + QByteArray::number(number++ % 100).rightJustified(2, '0') + text.mid(at, take);
        at += take;
    }
    return packets;
}

// The answer can exceed one datagram, so it is cut up and sent through a list transfer. The
// journal entry records the size before cutting.
QByteArray SimServer::usage(const QByteArray& text, const QString& source)
{
    QString result;
    const QByteArray answer = m_usage.answer(QString::fromLatin1(text), m_opt.build, &result).toLatin1();
    const QString letter = QString::fromLatin1(text.split('~').value(2));
    m_journal.event(QStringLiteral("USAGE"), source, {letter, result, QStringLiteral("bytes=%1").arg(answer.size())});
    return startList(usagePackets(answer, 4000), QString::fromLatin1(journalText(text)));
}

// Builds the agent's status reply from the options. Status and figures are forced to fixed widths,
// so the reason's length field is found at the same column whatever their values.
QByteArray agentReplyText(const Options& o)
{
    QByteArray text = "A9~21~" + o.agentStatus.left(1).toLatin1().leftJustified(1, ' ') + '~';
    for (qint64 figure : o.agentFigures)
        text += QByteArray::number(figure).rightJustified(8, ' ', true) + '~';
    const QByteArray reason = o.agentReason.toLatin1();
    // The announced length may be set apart from the real one, to present a client with a
    // mismatch. A negative setting announces the true length.
    const int claimed = o.agentReasonLength >= 0 ? o.agentReasonLength : int(reason.size());
    text += QByteArray::number(claimed).rightJustified(3, '0', true) + '~' + reason;
    // Cuts the finished text, so a short agentLength can end it in the middle of a field.
    return o.agentLength >= 0 ? text.left(o.agentLength) : text;
}

// Decides which names belong to the logs folder, for both fetching and deleting. The two capture
// prefixes accept any ending; other names need the Quorvantis prefix and the .log suffix.
bool isLogName(const QString& name)
{
    return name.startsWith(QLatin1String("QuorvantisScreenDump.")) || name.startsWith(QLatin1String("QuorvantisScreenMap."))
           || (name.startsWith(QLatin1String("Quorvantis")) && name.endsWith(QLatin1String(".log"), Qt::CaseInsensitive));
}

QByteArray SimServer::startLogGet(const QString& rawName, const QString& request, const QString& source)
{
    const QString name = rawName.trimmed();
    m_journal.event(QStringLiteral("LOG"), source, {QStringLiteral("get"), rawName});
    // A screen-map capture is made from the session's screen as it is asked for, into the logs
    // folder, and served from there; without a screen, whatever file is there is served.
    const QString mapPrefix = QStringLiteral("QuorvantisScreenMap.");
    if (name.startsWith(mapPrefix) && isSafeFileName(name)) {
        const QString id = name.mid(mapPrefix.size());
        const LiveSession* s = m_live.find(id);
        // An empty result means the capture can go ahead; otherwise it already holds the reason
        // for the journal.
        QString result = !s ? QStringLiteral("unknown") : !s->screen ? QStringLiteral("no-screen") : QString();
        if (result.isEmpty()) {
            QDir().mkpath(m_data.filePath(QStringLiteral("logs")));
            QSaveFile out(m_data.filePath(QStringLiteral("logs/") + name));
            const QByteArray capture = captureFile(*s->screen);
            // QSaveFile replaces the old capture on commit only, so a failed write leaves the
            // earlier file in place. It is then served below as it stands.
            result = out.open(QIODevice::WriteOnly) && out.write(capture) == capture.size() && out.commit()
                         ? QStringLiteral("rows=%1 cols=%2").arg(s->screen->rows).arg(s->screen->cols)
                         : QStringLiteral("write-error");
        }
        m_journal.event(QStringLiteral("LOG"), source, {QStringLiteral("capture"), id, result});
    }
    // The outcome of the name check is passed to the transfer as a flag, not answered here with
    // port 00000.
    auto* t = new GetTransfer(*this, m_data.filePath(QStringLiteral("logs/") + name), isSafeFileName(name), request);
    // The pattern of every transfer in this file: a transfer that cannot listen is deleted here
    // and port 00000 is sent. Once it listens, it outlives this call and nothing here deletes it.
    if (!t->listen()) {
        delete t;
        return "A9~0B~00000~";
    }
    return "A9~0B~" + qv::wire::port5(t->port()).toLatin1() + '~';
}

QByteArray SimServer::deleteLog(const QString& rawName, const QString& source)
{
    const QString name = rawName.trimmed();
    const QString path = m_data.filePath(QStringLiteral("logs/") + name);
    QString result;
    // Both tests are needed: one keeps the path inside the logs folder, the other limits deletion
    // to names that count as logs.
    if (!isSafeFileName(name) || !isLogName(name))
        result = QStringLiteral("refused");
    else if (!QFileInfo(path).isFile())
        result = QStringLiteral("missing");
    else
        result = QFile::remove(path) ? QStringLiteral("removed") : QStringLiteral("refused");
    m_journal.event(QStringLiteral("LOG"), source, {QStringLiteral("delete"), result, rawName});
    // A log that is not there is as deleted as one that was.
    return result == QLatin1String("refused") ? QByteArray("A9~0B~00000~") : donePort();
}

// Success is reported by naming a real port, as a transfer would, though no data follows. The
// listener therefore has to stay open long enough to be a valid answer, and is closed after the
// connect time-out.
QByteArray SimServer::donePort()
{
    auto* listener = new QTcpServer(this);
    if (!listener->listen(m_opt.bindAddress, 0)) {
        delete listener;
        return "A9~0B~00000~";
    }
    // The listener is the timer's context, so if the server is destroyed first, the callback does
    // not run on a deleted object.
    QTimer::singleShot(m_opt.connectTimeoutMs, listener, [listener] {
        listener->close();
        listener->deleteLater();
    });
    return "A9~0B~" + qv::wire::port5(listener->serverPort()).toLatin1() + '~';
}

// Decides which entries of the data folder may be read, written or checksummed by name. The user
// and session lists and the devices folder are held back whatever their letter case.
bool SimServer::isServedFile(const QString& name) const
{
    if (!isSafeFileName(name) || name.compare(QLatin1String("users.xml"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("sessions.xml"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("devices"), Qt::CaseInsensitive) == 0)
        return false;
    if (m_opt.journalPath.isEmpty())
        return true;
    // The journal may lie inside the data folder under a name of the user's choosing, so it is
    // recognised by comparing absolute paths.
    return QFileInfo(m_data.filePath(name)).absoluteFilePath() != QFileInfo(m_opt.journalPath).absoluteFilePath();
}

QByteArray SimServer::startProductTransfer(const QList<QByteArray>& f, const QString& request)
{
    // Only a plain name in deploy\files: kept in DIR/deploy/files.
    const QString prefix = QStringLiteral("deploy\\files\\");
    const QString name = QString::fromLatin1(f.at(8));
    const QString plain = name.startsWith(prefix) ? name.mid(prefix.size()) : QString();
    // The announced length covers the prefix too: for "deploy\files\a.cab" it must be 18, 13 for
    // the prefix and 5 for the name. A mismatch is refused like a bad name.
    const int announced = f.at(7).toInt();
    if (plain.isEmpty() || !isSafeFileName(plain) || announced != name.size()) {
        m_journal.transfer(QStringLiteral("-"), QStringLiteral("refused-name"), request, 0, 0);
        return "A9~0B~00000~";
    }
    const QString path = m_data.filePath(QStringLiteral("deploy/files/") + plain);
    // MG fetches the file. The caller lets through MG and MP alone, so what follows this block is
    // the upload.
    if (f.at(3) == "MG") {
        auto* t = new GetTransfer(*this, path, true, request);
        if (!t->listen()) {
            delete t;
            return "A9~0B~00000~";
        }
        return "A9~0B~" + qv::wire::port5(t->port()).toLatin1() + '~';
    }
    bool ok = false;
    // The checksum is hexadecimal text; one that cannot be read is passed on as 0.
    const quint32 crc = f.at(6).toUInt(&ok, 16);
    auto* t = new ManifestPutTransfer(*this, path, ok ? crc : 0, request);
    if (!t->listen()) {
        delete t;
        return "A9~0B~00000~";
    }
    return "A9~0B~" + qv::wire::port5(t->port()).toLatin1() + '~';
}

QByteArray SimServer::startDeviceTransfer(const QList<QByteArray>& f, const QString& request, const QString& source)
{
    // Fields: session, DP/DG, address, port, [CRC from build 133], name length, name.
    const bool crcField = m_opt.build >= 133;
    // The checksum field moves the rest by one: the name length is field 7 and the name field 8
    // with it, fields 6 and 7 without.
    const int lengthAt = crcField ? 7 : 6;
    const QString op = QString::fromLatin1(f.at(3));
    // A name may itself contain tildes, so the remaining fields are joined again and just the
    // closing tilde is removed.
    QByteArray rest = f.mid(lengthAt + 1).join('~');
    if (rest.endsWith('~'))
        rest.chop(1);
    const QString name = QString::fromLatin1(rest);
    bool lengthOk = false;
    const int announced = f.value(lengthAt).toInt(&lengthOk);
    const LiveSession* s = m_live.find(QString::fromLatin1(f.at(2)));
    // The length is compared modulo 1000: a name of 1005 characters must announce 5. Text that is
    // no number is refused.
    const bool nameOk = lengthOk && announced == name.size() % 1000 && isSafeFileName(name);
    // The session id becomes a folder name below devices, so it has to pass the same check as the
    // file name.
    if (!s || !nameOk || !isSafeFileName(s->sessionID.trimmed())) {
        sessionEvent(source, {QStringLiteral("11"), QString::fromLatin1(f.at(2)), op, name,
                              s ? QStringLiteral("refused-name") : QStringLiteral("unknown")});
        return "A9~0B~00000~";
    }
    sessionEvent(source, {QStringLiteral("11"), QString::fromLatin1(f.at(2)), op, name, QStringLiteral("known")});
    const QString path = QStringLiteral("devices/") + s->sessionID.trimmed() + QLatin1Char('/') + name;
    if (op == QLatin1String("DG")) {
        auto* t = GetTransfer::deviceFile(*this, path, request, true);
        if (!t->listen()) {
            delete t;
            return "A9~0B~00000~";
        }
        return "A9~0B~" + qv::wire::port5(t->port()).toLatin1() + '~';
    }
    bool crcOk = false;
    // Older builds send no checksum. The separate crcField argument tells the transfer so, because
    // a 0 here could also be an unreadable field.
    const quint32 crc = crcField ? f.at(6).toUInt(&crcOk, 16) : 0;
    // A console client's session takes the file itself; a listed one's lands in devices/.
    auto* t = new DevicePutTransfer(*this, m_data.filePath(path), crcOk ? crc : 0, crcField, request,
                                    s->console ? s->sessionID.trimmed() : QString(), name);
    if (!t->listen()) {
        delete t;
        return "A9~0B~00000~";
    }
    return "A9~0B~" + qv::wire::port5(t->port()).toLatin1() + '~';
}

QByteArray SimServer::startPackagePut(const QList<QByteArray>& f, const QString& request)
{
    // "A8~0B~Z~" + name (50, or 55 from build 139) + "~" + address + "~" + port + "~" + CRC + "~"
    const QString name = QString::fromLatin1(f.at(3)).trimmed();
    // A bad name is journalled and answered with port 00000 before a transfer exists, so nothing
    // is written.
    if (!isSafeFileName(name)) {
        m_journal.transfer(QStringLiteral("-"), QStringLiteral("refused-name"), request, 0, 0);
        return "A9~0B~00000~";
    }
    bool ok = false;
    const quint32 crc = f.at(6).toUInt(&ok, 16);
    // From build 133 on the transfer is asked to verify the checksum. This is the same limit from
    // which device transfers carry the field.
    const bool verify = m_opt.build > 132;
    auto* t = new ManifestPutTransfer(*this, m_data.filePath(QStringLiteral("deploy/") + name), ok ? crc : 0, request,
                                      verify);
    if (!t->listen()) {
        delete t;
        return "A9~0B~00000~";
    }
    return "A9~0B~" + qv::wire::port5(t->port()).toLatin1() + '~';
}

QByteArray SimServer::startFileGet(const QString& name, const QString& request)
{
    // Whether the file may be served is decided here and handed over as a flag, so a withheld file
    // still gets a port.
    auto* t = new GetTransfer(*this, m_data.filePath(name), isServedFile(name), request);
    if (!t->listen()) {
        delete t;
        return "A9~0B~00000~";
    }
    return "A9~0B~" + qv::wire::port5(t->port()).toLatin1() + '~';
}

bool addLetters(QHash<QChar, int>& letters, const QString& value)
{
    QString names = value.toUpper();
    int count = -1;
    const qsizetype colon = names.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        count = names.mid(colon + 1).toInt(&ok);
        if (!ok || count < 0)
            return false;
        names = names.left(colon);
    }
    if (names.isEmpty())
        return false;
    for (QChar c : names)
        letters.insert(c, count);
    return true;
}

// Answers whether the fault applies this time and uses up one of its turns. A count of 2 gives
// true twice and then false; -1 is never lowered and stays in force.
bool takeLetter(QHash<QChar, int>& letters, QChar letter)
{
    const auto it = letters.find(letter);
    if (it == letters.end() || it.value() == 0)
        return false;
    if (it.value() > 0)
        --it.value();
    return true;
}

// Takes "name" or "name:count", with the count after the last colon. A missing count becomes -1,
// which refuses without end, and a count of 0 refuses nothing.
bool addRefusePut(Options& options, const QString& value)
{
    QString name = value;
    int count = -1;
    const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        count = value.mid(colon + 1).toInt(&ok);
        if (!ok || count < 0)
            return false;
        name = value.left(colon);
    }
    if (name.isEmpty())
        return false;
    // Stored in lower case because the upload functions look the name up in lower case.
    options.refusePuts.insert(name.toLower(), count);
    return true;
}

QByteArray SimServer::startFilePut(const QString& name, const QString& request)
{
    // A name that is not a plain entry of the data folder gets no port: nothing is written.
    if (!isServedFile(name)) {
        m_journal.transfer(QStringLiteral("-"), QStringLiteral("refused-name"), request, 0, 0);
        return "A9~0B~00000~";
    }
    // A put the options refuse gets no port either, as a busy or failing server answers.
    const auto refusal = m_opt.refusePuts.find(name.toLower());
    // A positive count is used up by each refusal, so with "name:1" the first upload fails and the
    // retry goes through. A negative count is left alone.
    if (refusal != m_opt.refusePuts.end() && refusal.value() != 0) {
        if (refusal.value() > 0)
            --refusal.value();
        m_journal.transfer(QStringLiteral("-"), QStringLiteral("refused-put"), request, 0, 0);
        return "A9~0B~00000~";
    }
    auto* t = new PutTransfer(*this, name, request);
    if (!t->listen()) {
        delete t;
        return "A9~0B~00000~";
    }
    return "A9~0B~" + qv::wire::port5(t->port()).toLatin1() + '~';
}

QByteArray SimServer::startSettingFilePut(const QString& name, const QString& request)
{
    // Setting files go where the configuration export fetches them, never among the
    // configuration files themselves (a setting file named "settings.xml" would replace them).
    if (!isSafeFileName(name)) {
        m_journal.transfer(QStringLiteral("-"), QStringLiteral("refused-name"), request, 0, 0);
        return "A9~0B~00000~";
    }
    const auto refusal = m_opt.refusePuts.find(name.toLower());
    if (refusal != m_opt.refusePuts.end() && refusal.value() != 0) {
        if (refusal.value() > 0)
            --refusal.value();
        m_journal.transfer(QStringLiteral("-"), QStringLiteral("refused-put"), request, 0, 0);
        return "A9~0B~00000~";
    }
    // The folder may not exist yet in a fresh data directory, and the upload is to be stored in
    // it.
    m_data.mkpath(QStringLiteral("deploy/files"));
    auto* t = new PutTransfer(*this, QStringLiteral("deploy/files/") + name, request);
    // Set before listen(), so the faults are in place by the time a client can connect.
    t->setFaults(m_opt.cutPuts.contains(name.toLower()), m_opt.slowPutMs);
    if (!t->listen()) {
        delete t;
        return "A9~0B~00000~";
    }
    // Remembered so that removeSettingFile can stop an upload still in progress. Recorded after a
    // successful listen, so a transfer deleted above never enters the table.
    m_settingPuts.insert(name.toLower(), t);
    return "A9~0B~" + qv::wire::port5(t->port()).toLatin1() + '~';
}

QByteArray SimServer::removeSettingFile(const QString& name, const QString& request, const QString& source)
{
    const QString path = m_data.filePath(QStringLiteral("deploy/files/") + name);
    QString result;
    // An upload of the file that still runs (its sender gave up) stores nothing.
    bool discarded = false;
    // take() drops the entry as it reads it, and the QPointer is null if the upload has already
    // been destroyed.
    if (const QPointer<PutTransfer> running = m_settingPuts.take(name.toLower()); running && !m_opt.refuseRemove) {
        running->discard();
        discarded = true;
    }
    if (!isSafeFileName(name) || m_opt.refuseRemove)
        result = QStringLiteral("refused");
    else if (!QFileInfo(path).isFile())
        result = discarded ? QStringLiteral("removed") : QStringLiteral("missing");
    else
        result = QFile::remove(path) ? QStringLiteral("removed") : QStringLiteral("refused");
    m_journal.event(QStringLiteral("SETFILE"), source, {result, name});
    (void)request;
    if (result != QLatin1String("removed"))
        return "A9~0B~00000~";
    // The port only says "done": nobody connects, and the listener closes after the time-out.
    auto* listener = new QTcpServer(this);
    if (!listener->listen(m_opt.bindAddress, 0)) {
        delete listener;
        return "A9~0B~00000~";
    }
    QTimer::singleShot(m_opt.connectTimeoutMs, listener, [listener] {
        listener->close();
        listener->deleteLater();
    });
    return "A9~0B~" + qv::wire::port5(listener->serverPort()).toLatin1() + '~';
}

// Offers a finished answer on a port of its own. The request has been carried out by now, so if
// listen() fails the client gets port 00000 although the change may have been made.
QByteArray SimServer::startAnswer(const QByteArray& packet, const QString& request, const QString& dedupeKey)
{
    auto* t = new AnswerTransfer(*this, packet, request);
    if (!t->listen()) {
        delete t;
        return "A9~0B~00000~";
    }
    // A resent request (its reply was late or lost) gets the same answer, not a second one.
    for (auto it = m_answers.begin(); it != m_answers.end();)
        it = it.value().isNull() ? m_answers.erase(it) : std::next(it);
    // Entries whose transfer is gone were swept out just above, so the table does not grow with
    // every request. handle() looks here before it carries out a repeat.
    m_answers.insert(dedupeKey, t);
    return "A9~0B~" + qv::wire::port5(t->port()).toLatin1() + '~';
}

// Sends several packets over one transfer; the listStall option is handed to it. An empty list
// still gets a port, so "no entries" differs from a refusal.
QByteArray SimServer::startList(const QList<QByteArray>& packets, const QString& request)
{
    auto* t = new ListTransfer(*this, packets, request, m_opt.listStall);
    if (!t->listen()) {
        delete t;
        return "A9~0B~00000~";
    }
    return "A9~0B~" + qv::wire::port5(t->port()).toLatin1() + '~';
}

// --- live sessions ----------------------------------------------------------------------------

void SimServer::sessionEvent(const QString& source, const QStringList& fields)
{
    m_journal.event(QStringLiteral("LIVE"), source, fields);
}

QByteArray SimServer::liveSessions(const QByteArray& code, const QList<QByteArray>& f, const QString& source,
                                   bool* handled)
{
    *handled = true;
    // A field the request lacks reads as empty text, so the branches below need no length checks
    // of their own.
    const auto field = [&](int i) { return i < f.size() ? QString::fromLatin1(f.at(i)) : QString(); };
    const int len = m_opt.recordLength;
    // The client walks the list by sending the id it received last. The session after that one is
    // returned, and a blank record marks the end.
    if (code == "08") {
        // With repeat08 the first session is returned whatever id was sent, so a client that waits
        // for the blank record would never see it.
        const LiveSession* next = m_opt.repeat08 ? (m_live.count() ? &m_live.all().first() : nullptr)
                                                 : m_live.after(field(2));
        return next ? LiveSessions::record("A9~08~", *next, len) : LiveSessions::blankRecord("A9~08~", len);
    }
    if (code == "05") {
        const bool known = m_live.find(field(2)) != nullptr;
        return "A9~05~" + field(2).leftJustified(5, QLatin1Char(' '), true).toLatin1() + '~' + (known ? "Y" : "N") + '~';
    }
    if (code == "0A") {
        const LiveSession* s = m_live.find(field(2));
        return s ? LiveSessions::record("A9~0A~", *s, len) : LiveSessions::blankRecord("A9~0A~", len);
    }
    // Sends the session's user variables one after the other, each closed by a tilde. An unknown
    // session gives one empty field.
    if (code == "1A") {
        const LiveSession* s = m_live.find(field(2));
        if (!s)
            return "A9~1A~~";
        QByteArray t = "A9~1A~";
        for (const QString& v : s->userVariables)
            t += v.toLatin1() + '~';
        return t;
    }
    if (code == "15")
        return "A9~15~" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    if (code == "16") {
        // "A8~16~I~" + target + "~" + source + "~00000~00000~"
        LiveSession* target = m_live.find(field(3));
        const LiveSession* from = m_live.find(field(4));
        QString result = QStringLiteral("N");
        // Forced to exactly one character: an empty transferResult becomes a blank, which counts
        // as "not moved" below.
        if (target && from)
            result = from->transferResult.left(1).leftJustified(1, QLatin1Char(' '));
        // The results N, S, K and blank leave the target in the list; with any other letter the
        // target session is removed. N is also the result when either session is unknown.
        const bool moved = target && from && !QStringLiteral("NSK ").contains(result);
        if (moved)
            m_live.remove(field(3));
        sessionEvent(source, {QStringLiteral("16"), field(4), field(3), QStringLiteral("result=") + result,
                              moved ? QStringLiteral("removed") : QStringLiteral("kept")});
        return "A9~16~" + result.toLatin1();
    }
    if (code == "02") {
        // A console client's session ends for real (the listing shows it until then).
        const LiveSession* s = m_live.find(field(2));
        // A session from sessions.xml is just taken off the list, while one of the hub's is ended
        // through the hub.
        const bool removed = s && s->console ? m_sessions->terminate(s->sessionID) : m_live.remove(field(2));
        sessionEvent(source, {QStringLiteral("02"), field(2), removed ? QStringLiteral("removed") : QStringLiteral("unknown")});
        return {};
    }
    if (code == "03" || code == "1B" || code == "04") {
        // 03: code, id; 04 and 1B: id, text (the text may hold "~").
        const bool command = code == "03";
        // The id and the text change places between these requests: 03 sends its code first and
        // the id after it, the other two start with the id.
        const QString id = command ? field(3) : field(2);
        const QString text = command ? field(2) : QString::fromLatin1(f.mid(3).join('~'));
        sessionEvent(source, {QString::fromLatin1(code), id, text,
                              m_live.find(id) ? QStringLiteral("known") : QStringLiteral("unknown")});
        return {};
    }
    // Reached for sessions of sessions.xml, and for other monitor requests the hub did not take.
    if (code == "09") {
        LiveSession* s = m_live.find(field(2));
        // The port field decides: "00000" or an empty field switches monitoring off, anything else
        // switches it on.
        const bool on = field(4).trimmed() != QLatin1String("00000") && !field(4).trimmed().isEmpty();
        if (s)
            s->isMonitored = on ? QStringLiteral("Y") : QStringLiteral("N");
        sessionEvent(source, {QStringLiteral("09"), field(2), on ? QStringLiteral("monitored=Y") : QStringLiteral("monitored=N"),
                              s ? QStringLiteral("known") : QStringLiteral("unknown")});
        return {};
    }
    if (code == "07") {
        sessionEvent(source, {QStringLiteral("07"), field(2), QStringLiteral("up=%1").arg(upSeconds() * 1000)});
        // Simulates the shutdown: the process keeps running, but onDatagram from now on journals
        // datagrams as silent and answers none of them.
        m_opt.silent = true;
        return {};
    }
    if (code == "0C") {
        // "A8~0C~" + sid + "~DG~" + base (8) + "~" + extension (3) + "~" + address + "~" + port + "~"
        const LiveSession* s = m_live.find(field(2));
        // The name is put together from two padded fields, base and extension, so both are trimmed
        // before the check.
        const QString name = field(4).trimmed() + QLatin1Char('.') + field(5).trimmed();
        if (!s || field(3) != QLatin1String("DG") || !isSafeFileName(name) || !isSafeFileName(s->sessionID.trimmed())) {
            sessionEvent(source, {QStringLiteral("0C"), field(2), name, QStringLiteral("unknown")});
            return "A9~0B~00000~";
        }
        sessionEvent(source, {QStringLiteral("0C"), field(2), name, QStringLiteral("known")});
        auto* t = GetTransfer::deviceFile(*this, QStringLiteral("devices/") + s->sessionID.trimmed() + QLatin1Char('/') + name,
                                          QString::fromLatin1(f.join('~')));
        if (!t->listen()) {
            delete t;
            return "A9~0B~00000~";
        }
        return "A9~0B~" + qv::wire::port5(t->port()).toLatin1() + '~';
    }
    if (code == "0F") {
        // "A8~0F~" + sid + "~" + press-any-key + "~" + clear + "~" + length + "~" + command + "~"
        const QString command = QString::fromLatin1(f.mid(6).join('~'));
        // The command may contain tildes, so it was joined again from the sixth field on; just the
        // closing one is cut off here.
        sessionEvent(source, {QStringLiteral("0F"), field(2), field(3), field(4), field(5), command.chopped(command.endsWith(QLatin1Char('~')) ? 1 : 0),
                              m_live.find(field(2)) ? QStringLiteral("known") : QStringLiteral("unknown")});
        return {};
    }
    // The three list requests differ in what makes up a packet: a group name, a subnet, or a full
    // session record. All go out through startList, even when nothing matched.
    if (code == "12" || code == "13" || code == "14") {
        const QString kind = field(2).left(1);
        QList<QByteArray> packets;
        if (code == "12") {
            for (const QString& n : m_live.groups(kind))
                packets << "A9~12~" + n.toLatin1() + '~';
        } else if (code == "13") {
            for (const QString& n : m_live.subnets(kind, field(3)))
                packets << "A9~13~" + n.toLatin1() + '~';
        } else {
            for (const LiveSession* s : m_live.matching(kind, field(3), field(4)))
                packets << LiveSessions::record("A9~14~", *s, len);
        }
        return startList(packets, QString::fromLatin1(f.join('~')));
    }
    *handled = false;
    return {};
}

// --- log-on -----------------------------------------------------------------------------------

std::optional<QString> SimServer::decodeId(const QByteArray& field) const
{
    // Nothing is returned when the field cannot be unscrambled; callers report that as a malformed
    // request, not as an unknown user.
    const auto bytes = unscrambleField(field, 1, m_opt.keyTable);
    if (!bytes)
        return std::nullopt;
    // The administrator doubles apostrophes before it scrambles an id.
    return QString::fromLatin1(*bytes).replace(QLatin1String("''"), QLatin1String("'"));
}

// An account is expired by its flag, by the marker date or by age. With expireDays 30 the password
// still works on the 30th day after its change and is expired on the 31st; 0 turns the age test
// off.
bool SimServer::passwordExpired(const AdminUser& u) const
{
    if (u.expired || u.passwordDate == kExpiredMark)
        return true;
    return m_settings.expireDays > 0 && u.passwordDate.isValid()
           && QDate::currentDate() > u.passwordDate.addDays(m_settings.expireDays);
}

void SimServer::saveUsers()
{
    QString error;
    // A failed save is journalled and nothing more: the change stays in force in memory, and the
    // client's answer is not affected.
    if (!m_users.save(usersPath(), &error))
        m_journal.event(QStringLiteral("ERROR"), QStringLiteral("-"), {error});
}

// Checks an id and password and records the outcome for the host. The order is fixed: request
// form, user known, user enabled, password, expiry. Each step answers and returns on failure, so
// failed attempts are counted for enabled users alone.
QByteArray SimServer::logOn(const QList<QByteArray>& f, const QString& host, const QString& source)
{
    const auto journal = [&](const QString& result, const QString& id, int remaining = -1) {
        QStringList fields{result, QStringLiteral("user=") + id};
        if (remaining >= 0)
            fields << QStringLiteral("remaining=%1").arg(remaining);
        m_journal.event(QStringLiteral("LOGON"), source, fields);
    };
    const QByteArray tag = "A9~18";
    const auto id = f.size() >= 5 ? decodeId(f.at(3)) : std::nullopt;
    const auto password = f.size() >= 5 ? unscrambleField(f.at(4), 2, m_opt.keyTable) : std::nullopt;
    if (!id || !password || f.at(2) != "A") {
        journal(QStringLiteral("bad-request"), QString());
        return tag + "~E~ERROR:Invalid log-on request.~";
    }
    // A new attempt ends whatever this host had before, so a failed log-on also logs the host off.
    // Malformed requests return earlier and leave the state alone.
    m_loggedOn.remove(host);
    m_mustChange.remove(host);
    AdminUser* u = m_users.user(*id);
    if (!u) {
        journal(QStringLiteral("refused-unknown"), *id);
        return tag + "~E~ERROR:Invalid user ID or password.~";
    }
    if (!u->enabled) {
        journal(QStringLiteral("refused-disabled"), *id);
        return tag + "~E~ERROR:The user ID is disabled.~";
    }
    if (!verifyPassword(u->passwordKey, QString::fromLatin1(*password))) {
        ++u->failures;
        // A limit of 0 or less means no limit. The failures are still counted, but no remaining
        // number is sent.
        const int max = m_settings.maxAttempts;
        QByteArray answer;
        if (max <= 0) {
            journal(QStringLiteral("refused-password"), *id);
            answer = tag + "~E~ERROR:Invalid user ID or password.~";
        } else if (u->failures >= max) {
            // At the limit the account is disabled only when failAction says so; with another
            // action the attempts go on being refused and counted.
            const bool disable = m_settings.failAction == QLatin1String("disable");
            if (disable)
                u->enabled = false;
            journal(disable ? QStringLiteral("disabled") : QStringLiteral("refused-password"), *id, 0);
            answer = disable ? tag + "~E~ERROR:Invalid user ID or password. The user ID has been disabled.~"
                             : tag + "~E~ERROR:Invalid user ID or password.~";
        } else {
            // With a limit of 5, the second failure in a row leaves 3.
            const int remaining = max - u->failures;
            journal(QStringLiteral("refused-password"), *id, remaining);
            answer = tag + "~E~ERROR:Invalid user ID or password.~" + QByteArray::number(remaining) + '~';
        }
        // Saved on failure too, so the count and a disabled account survive a restart.
        saveUsers();
        return answer;
    }
    if (u->failures != 0) {
        u->failures = 0;
        saveUsers();
    }
    if (passwordExpired(*u)) {
        // The host is not logged on yet. This entry allows changePassword to run for this one
        // user, and a successful change completes the log-on.
        m_mustChange.insert(host, u->id);
        journal(QStringLiteral("expired"), *id);
        return tag + "~X~";
    }
    // Later administration requests carry no credentials of their own: they are matched to this
    // entry by host address.
    m_loggedOn.insert(host, u->id);
    journal(QStringLiteral("accepted"), *id);
    return tag + "~A~AUTHENTICATED~";
}

// --- user administration ----------------------------------------------------------------------

QByteArray SimServer::userAdmin(const QList<QByteArray>& f, const QString& host, const QString& source)
{
    // Picks the operation from the first character of the field. Letters without a function of
    // their own go to manageUsers, with a NUL standing for an empty field.
    const QByteArray letter = f.at(2).left(1);
    QString result;
    QString id;
    QByteArray answer;
    if (letter == "G")
        answer = userInfo(f, host, &result, &id);
    else if (letter == "I")
        answer = connectionFilters(f, host, &result, &id);
    else if (letter == "X")
        answer = changePassword(f, host, &result, &id);
    else
        answer = manageUsers(letter.isEmpty() ? '\0' : letter.at(0), f, host, &result, &id);
    m_journal.event(QStringLiteral("ADMIN"), source,
                    {QString::fromLatin1(letter), result, QStringLiteral("user=") + id});
    // The parts return their answer starting with a tilde, so the code can simply be put in front.
    return "A9~19" + answer;
}

QByteArray SimServer::userInfo(const QList<QByteArray>& f, const QString& host, QString* result, QString* id)
{
    // The whole answer travels scrambled, errors included.
    const auto scrambled = [this](const QString& plain) {
        return "~0~" + scrambleField(plain.toLatin1(), 1, m_opt.keyTable) + '~';
    };
    const auto decoded = f.size() >= 4 ? decodeId(f.at(3)) : std::nullopt;
    if (!decoded) {
        *result = QStringLiteral("bad-request");
        return scrambled(QStringLiteral("ERROR: Invalid request."));
    }
    *id = decoded->trimmed();
    // A host that never logged on gives an empty id, and the lookup is expected to find no user
    // for it.
    AdminUser* self = m_users.user(m_loggedOn.value(host));
    if (!self) {
        *result = QStringLiteral("refused-not-logged-on");
        return scrambled(QStringLiteral("ERROR: Not logged on."));
    }
    const AdminUser* u = m_users.user(*id);
    if (!u) {
        *result = QStringLiteral("refused-unknown");
        return scrambled(QStringLiteral("ERROR: User ID not found."));
    }
    // Users may see their own entry without the right. Comparing pointers works because both come
    // from the same user table.
    if (u != self && !m_users.hasRight(*self, kRightViewUsers)) {
        *result = QStringLiteral("refused-rights");
        return scrambled(QStringLiteral("ERROR: Not authorized."));
    }
    const AdminGroup* g = m_users.group(u->group);
    // A user marked as expired is shown with the marker date in place of the stored one, so the
    // client recognises the state from the date field.
    const QString date = (u->expired ? kExpiredMark : u->passwordDate).toString(Qt::ISODate);
    // The client reads these by position, so their order is fixed. A user whose group does not
    // exist gets group rights of N throughout.
    const QStringList fields{u->type,
                             u->group,
                             u->enabled ? QStringLiteral("1") : QStringLiteral("0"),
                             date,
                             u->rights,
                             g ? g->rights : QString(kRightsLength, QLatin1Char('N')),
                             u->description};
    *result = QStringLiteral("answered");
    return scrambled(fields.join(QLatin1Char('~')));
}

// Follows the same checks as userInfo, in the same order, but the answer travels unscrambled.
QByteArray SimServer::connectionFilters(const QList<QByteArray>& f, const QString& host, QString* result, QString* id)
{
    const auto decoded = f.size() >= 4 ? decodeId(f.at(3)) : std::nullopt;
    if (!decoded) {
        *result = QStringLiteral("bad-request");
        return "~0~ERROR:Invalid request.~";
    }
    *id = decoded->trimmed();
    AdminUser* self = m_users.user(m_loggedOn.value(host));
    if (!self) {
        *result = QStringLiteral("refused-not-logged-on");
        return "~0~ERROR:Not logged on.~";
    }
    const AdminUser* u = m_users.user(*id);
    if (!u) {
        *result = QStringLiteral("refused-unknown");
        return "~0~ERROR:User ID not found.~";
    }
    if (u != self && !m_users.hasRight(*self, kRightViewUsers)) {
        *result = QStringLiteral("refused-rights");
        return "~0~ERROR:Not authorized.~";
    }
    *result = QStringLiteral("answered");
    // A user without filters gets the word Success in place of a list, so the answer is never just
    // empty.
    if (u->filters.isEmpty())
        return "~0~Success~";
    QByteArray answer = "~0~";
    // One entry per filter in the form type|value|rights, each closed by a tilde.
    for (const ConnectionFilter& flt : u->filters)
        answer += (flt.type + QLatin1Char('|') + flt.value + QLatin1Char('|') + flt.rights).toLatin1() + '~';
    return answer;
}

// Returns the first rule the password breaks, as text for the client; an empty text means it is
// accepted.
QString SimServer::policyRefusal(const QString& password) const
{
    if (password.isEmpty())
        return QStringLiteral("A new password is required.");
    if (password.contains(QLatin1Char(' ')))
        return QStringLiteral("Spaces are not allowed in passwords.");
    if (password.size() < m_settings.pwMinLength)
        return QStringLiteral("Password must be at least %1 characters long.").arg(m_settings.pwMinLength);
    // A maximum of 0 or less switches this rule off.
    if (m_settings.pwMaxLength > 0 && password.size() > m_settings.pwMaxLength)
        return QStringLiteral("Password must be no more than %1 characters long.").arg(m_settings.pwMaxLength);
    // One digit anywhere is enough to satisfy this rule, whatever the wording of the message
    // suggests.
    if (m_settings.pwDigits && !std::any_of(password.begin(), password.end(), [](QChar c) { return c.isDigit(); }))
        return QStringLiteral("Password must contain the digits 0 to 9.");
    return {};
}

// Allows three cases: users changing their own password, a user whose log-on stopped at an expired
// password, and a logged-on user with the right to change others. The new password must pass the
// policy in each case.
QByteArray SimServer::changePassword(const QList<QByteArray>& f, const QString& host, QString* result, QString* id)
{
    const auto decoded = f.size() >= 5 ? decodeId(f.at(3)) : std::nullopt;
    const auto raw = f.size() >= 5 ? unscrambleField(f.at(4), 2, m_opt.keyTable) : std::nullopt;
    if (!decoded || !raw) {
        *result = QStringLiteral("bad-request");
        return "~0~ERROR:Invalid request.~";
    }
    *id = decoded->trimmed();
    const QString password = QString::fromLatin1(*raw).replace(QLatin1String("''"), QLatin1String("'"));
    AdminUser* u = m_users.user(*id);
    const AdminUser* self = m_users.user(m_loggedOn.value(host));
    // True when this host's last log-on got as far as the expired password of this same user; no
    // completed log-on is needed then.
    const bool ownExpired = m_mustChange.value(host) == *id;
    const bool own = self && self == u;
    if (!self && !ownExpired) {
        *result = QStringLiteral("refused-not-logged-on");
        return "~0~ERROR:Not logged on.~";
    }
    if (!u) {
        *result = QStringLiteral("refused-unknown");
        return "~0~ERROR:User ID not found.~";
    }
    // self cannot be null when it is dereferenced: without a log-on, the earlier check lets only
    // the expired case through, and that skips hasRight.
    if (!own && !ownExpired && !m_users.hasRight(*self, kRightChangeUserPassword)) {
        *result = QStringLiteral("refused-rights");
        return "~0~ERROR:Not authorized.~";
    }
    const QString refusal = policyRefusal(password);
    if (!refusal.isEmpty()) {
        *result = QStringLiteral("refused-policy");
        return "~0~ERROR:" + refusal.toLatin1() + '~';
    }
    // Only a forced change compares with the old password, as repeating it would defeat the
    // expiry.
    if (ownExpired && verifyPassword(u->passwordKey, password)) {
        *result = QStringLiteral("refused-policy");
        return "~0~ERROR:New password must be different than your current password.~";
    }
    // Besides the new hash, the date, the expired flag and the failure count are reset. Leaving
    // one of the first two as it was could make the new password expire at once.
    u->passwordKey = hashPassword(password);
    u->passwordDate = QDate::currentDate();
    u->expired = false;
    u->failures = 0;
    saveUsers();
    if (ownExpired) {
        // The forced change completes the log-on.
        m_mustChange.remove(host);
        m_loggedOn.insert(host, u->id);
    }
    *result = QStringLiteral("changed");
    return "~0~1~";
}

// --- servers without user administration ------------------------------------------------------

QByteArray SimServer::legacyLogOn(const QList<QByteArray>& f, const QString& host, const QString& source)
{
    int mode = 0;
    QString result = QStringLiteral("refused");
    // This kind of log-on exists in a range of builds only; outside it the reply is mode 0, the
    // same as a refusal, and the journal alone tells them apart.
    if (m_opt.build < kLegacyLogOnBuild || m_opt.build >= kUserAdminBuild) {
        result = QStringLiteral("not-legacy");
    } else if (f.size() >= 3) {
        // The key digit is the last digit of the up time the administrator last saw: the one
        // reported to this host, or the current one (and the second before) for a host that asked
        // elsewhere.
        const qint64 now = m_up.elapsed() / 1000;
        // At 120 seconds the candidate digits are 0 and 9, which covers a request that crossed a
        // second boundary.
        QList<int> keys{int(now % 10), int((now + 9) % 10)};
        // The digit reported to this host is the likeliest, so it is tried first.
        if (m_reportedUp.contains(host))
            keys.prepend(int(m_reportedUp.value(host) % 10));
        // The number of the matching password is the access mode: 1 to 3 in the order admin, dmo,
        // sdmo. The first match wins, so equal passwords give the lowest mode.
        for (int m = 1; m <= 3 && mode == 0; ++m) {
            const QByteArray stored = m_settings.legacyPasswords[m - 1].toLatin1();
            // A stored password is one key digit and ten coded characters. An empty or malformed
            // entry is skipped, so that mode cannot be reached.
            if (stored.size() != 11 || stored.at(0) < '0' || stored.at(0) > '9')
                continue;
            const auto expected = legacyDecode(stored.mid(1), stored.at(0) - '0', m_opt.legacyAlphabet);
            for (int k : keys) {
                const auto given = legacyDecode(f.at(2), k, m_opt.legacyAlphabet);
                // Both sides are decoded with their own key and compared as plain text, as the
                // same password is coded differently under different digits. A failed decoding
                // never matches.
                if (expected && given && *expected == *given) {
                    mode = m;
                    break;
                }
            }
        }
        if (mode > 0)
            result = QStringLiteral("accepted");
    }
    m_journal.event(QStringLiteral("LEGACY"), source, {result, QStringLiteral("mode=%1").arg(mode)});
    return "A9~0E~" + QByteArray::number(mode) + '~';
}

void SimServer::reload(const QString& source)
{
    ++m_reloads;
    QString error;
    // Starts as a copy of the settings in force, which the reader leaves untouched when the file
    // does not parse.
    ServerSettings read = m_settings;
    const bool ok = readServerSettings(settingsPath(), read, &error);
    // A policy value outside the administrator's limits is not adopted: the one in force stays
    // (a value that was already in force when read at start is left as it is).
    bool policyKept = false;
    // Puts the former value back when the new one is out of range, and notes it for the journal.
    // An out-of-range value equal to the former one passes without a note.
    const auto keep = [&](auto& value, auto former, bool inLimits) {
        if (!inLimits && value != former) {
            value = former;
            policyKept = true;
        }
    };
    keep(read.expireDays, m_settings.expireDays, read.expireDays >= 0 && read.expireDays <= 366);
    keep(read.maxAttempts, m_settings.maxAttempts, read.maxAttempts >= 0 && read.maxAttempts <= 25);
    keep(read.pwMinLength, m_settings.pwMinLength, read.pwMinLength >= 1 && read.pwMinLength <= 50);
    keep(read.pwMaxLength, m_settings.pwMaxLength, read.pwMaxLength >= 1 && read.pwMaxLength <= 50);
    // Two values can each be within limits and still clash, such as a minimum of 10 with a maximum
    // of 8. Both are then put back together, since restoring one alone could leave another clash.
    if (read.pwMinLength > read.pwMaxLength) {
        read.pwMinLength = m_settings.pwMinLength;
        read.pwMaxLength = m_settings.pwMaxLength;
        policyKept = true;
    }
    keep(read.failAction, m_settings.failAction,
         read.failAction == QLatin1String("disable") || read.failAction == QLatin1String("none"));
    // Adopted in one assignment after the checks, so the server never runs with half of a new
    // file.
    if (ok)
        m_settings = read;
    // Reload requests get no reply, so this entry, with its running count, is where the outcome
    // can be seen.
    m_journal.event(QStringLiteral("RELOAD"), source,
                    {QStringLiteral("count=%1").arg(m_reloads),
                     !ok ? QStringLiteral("parse-error") : policyKept ? QStringLiteral("policy-kept") : QStringLiteral("ok")});
}

} // namespace simserver
