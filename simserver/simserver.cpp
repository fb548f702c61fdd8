#include "simserver/simserver.h"

#include "common/wire/crc32.h"
#include "common/wire/packet.h"
#include "common/wire/requests.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

namespace simserver {

bool isSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    if (QDir::isAbsolutePath(name) || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return false;
    return true;
}

namespace {

void place(QByteArray& text, int column, int width, const QString& value)
{
    const QByteArray v = value.leftJustified(width, QLatin1Char(' '), true).toLatin1();
    text.replace(column - 1, width, v);
}

QString digits(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')).right(width);
}

} // namespace

QByteArray statsReplyText(qint64 upSeconds, int build, const QString& serial, int sessions)
{
    QByteArray t(98, '~');
    place(t, 1, 6, QStringLiteral("A9~06~"));
    place(t, 7, 4, digits(upSeconds / 86400, 4));
    place(t, 12, 2, digits((upSeconds / 3600) % 24, 2));
    place(t, 15, 2, digits((upSeconds / 60) % 60, 2));
    place(t, 18, 2, digits(upSeconds % 60, 2));
    place(t, 21, 3, digits(qMin(sessions, 999), 3));
    place(t, 25, 3, digits(build, 3));
    place(t, 29, 10, serial);
    place(t, 40, 1, QStringLiteral("N"));
    place(t, 42, 5, digits(sessions, 5));
    place(t, 48, 5, digits(0, 5));
    place(t, 54, 1, QStringLiteral("Y"));
    place(t, 56, 15, QStringLiteral("Linux"));
    place(t, 72, 10, QStringLiteral("6.1"));
    place(t, 83, 15, QStringLiteral("17.0.9"));
    return t;
}

// One file fetch: listens on a port of its own, sends the file to the first connection with an
// acknowledgement wait after every window, journals the outcome when the connection ends.
class GetTransfer : public QObject {
public:
    GetTransfer(SimServer& server, const QString& name, const QString& request)
        : QObject(&server), m_server(server), m_name(name), m_request(request)
    {
        m_window = server.m_opt.build < 136 ? 450 : 1024;
        m_ackTimer.setSingleShot(true);
        connect(&m_ackTimer, &QTimer::timeout, this, [this] { end(QStringLiteral("ack-timeout")); });
        connect(&m_listener, &QTcpServer::newConnection, this, &GetTransfer::onConnection);
        // Nobody connecting within the time-out ends the transfer.
        QTimer::singleShot(30000, this, [this] {
            if (!m_socket)
                end(QStringLiteral("no-connection"));
        });
    }

    bool listen() { return m_listener.listen(m_server.m_opt.bindAddress, 0); }
    quint16 port() const { return m_listener.serverPort(); }

private:
    void onConnection()
    {
        if (m_socket) {
            delete m_listener.nextPendingConnection();
            return;
        }
        m_socket = m_listener.nextPendingConnection();
        m_listener.close();
        m_peer = m_socket->peerAddress().toString() + QLatin1Char(':') + QString::number(m_socket->peerPort());
        connect(m_socket, &QTcpSocket::readyRead, this, &GetTransfer::onReadyRead);
        connect(m_socket, &QTcpSocket::disconnected, this, [this] {
            end(m_finished ? QStringLiteral("complete") : QStringLiteral("closed-early"));
        });

        QFile f(m_server.m_data.filePath(m_name));
        const bool safe = isSafeFileName(m_name);
        if (!safe || !QFileInfo(f.fileName()).isFile() || !f.open(QIODevice::ReadOnly)) {
            m_result = safe ? QStringLiteral("open-error") : QStringLiteral("refused-name");
            m_socket->write("A9~0B~OPEN ERROR: File does not exist.~");
            m_socket->disconnectFromHost();
            return;
        }
        m_data = f.readAll();
        m_socket->write("A9~0B~FILE LENGTH: " + QByteArray::number(m_data.size()) + '~');
        sendWindow();
    }

    void sendWindow()
    {
        if (m_pos >= m_data.size()) {
            finish();
            return;
        }
        const qint64 n = qMin<qint64>(m_window, m_data.size() - m_pos);
        m_socket->write(m_data.constData() + m_pos, n);
        m_pos += n;
        m_waiting = true;
        m_ackTimer.start(m_server.m_opt.ackTimeoutMs);
    }

    void onReadyRead()
    {
        const QByteArray bytes = m_socket->readAll();
        const int crs = int(bytes.count('\r'));
        m_acks += crs;
        if (crs > 0 && m_waiting) {
            m_waiting = false;
            m_ackTimer.stop();
            sendWindow();
        }
    }

    void finish()
    {
        m_finished = true;
        const quint32 crc = qv::wire::clsCRC32::compute(m_data);
        m_socket->write("A9~0B~FILE CRC:" + qv::wire::crcToSignedDecimal(crc).toLatin1() + '~');
        m_socket->write("A9~0B~XFER COMPLETE: 0~");
        // The administrator closes on "XFER COMPLETE:"; close from here too when it does not.
        QTimer::singleShot(5000, this, [this] {
            if (m_socket)
                m_socket->disconnectFromHost();
        });
    }

    void end(const QString& why)
    {
        if (m_ended)
            return;
        m_ended = true;
        m_ackTimer.stop();
        if (m_socket) {
            const QByteArray rest = m_socket->readAll();
            m_acks += int(rest.count('\r'));
        }
        const QString result = m_result.isEmpty() ? why : m_result;
        m_server.m_journal.transfer(m_peer.isEmpty() ? QStringLiteral("-") : m_peer, result, m_request,
                                    m_pos, m_acks);
        if (m_socket)
            m_socket->abort();
        deleteLater();
    }

    SimServer& m_server;
    QString m_name;
    QString m_request;
    QString m_peer;
    QString m_result;
    QTcpServer m_listener;
    QPointer<QTcpSocket> m_socket;
    QTimer m_ackTimer;
    QByteArray m_data;
    qint64 m_pos = 0;
    qint64 m_window = 1024;
    int m_acks = 0;
    bool m_waiting = false;
    bool m_finished = false;
    bool m_ended = false;
};

SimServer::SimServer(const Options& options, QObject* parent)
    : QObject(parent), m_opt(options), m_data(options.dataDir), m_udp(new QUdpSocket(this))
{
    m_up.start();
}

bool SimServer::start(QString* error)
{
    if (!m_journal.open(m_opt.journalPath)) {
        *error = QStringLiteral("cannot open the journal ") + m_opt.journalPath;
        return false;
    }
    if (!m_udp->bind(m_opt.bindAddress, m_opt.port)) {
        *error = m_udp->errorString();
        return false;
    }
    connect(m_udp, &QUdpSocket::readyRead, this, &SimServer::onDatagram);
    return true;
}

quint16 SimServer::port() const
{
    return m_udp->localPort();
}

void SimServer::onDatagram()
{
    while (m_udp->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_udp->receiveDatagram();
        const QByteArray bytes = d.data();
        const QString source = d.senderAddress().toString() + QLatin1Char(':') + QString::number(d.senderPort());
        if (bytes.size() < qv::wire::kHeaderSize || static_cast<unsigned char>(bytes.at(0)) != qv::wire::kSignature) {
            m_journal.datagram(source, QStringLiteral("ignored"), bytes);
            continue;
        }
        const QByteArray text = bytes.mid(qv::wire::kHeaderSize);
        ++m_received;
        if (m_opt.silent) {
            m_journal.datagram(source, QStringLiteral("silent"), text);
            continue;
        }
        if (m_received <= m_opt.dropFirst) {
            m_journal.datagram(source, QStringLiteral("dropped"), text);
            continue;
        }
        const QByteArray reply = handle(text, source);
        m_journal.datagram(source, reply.isEmpty() ? QStringLiteral("unanswered") : QStringLiteral("answered"), text);
        if (!reply.isEmpty())
            sendReply(d.senderAddress(), quint16(d.senderPort()), reply);
    }
}

void SimServer::sendReply(const QHostAddress& to, quint16 port, QByteArray text)
{
    if (m_opt.noA9 && text.startsWith("A9"))
        text.replace(0, 2, "B9");
    QByteArray datagram = qv::wire::WrapBytes(text);
    if (m_opt.badSignature)
        datagram[0] = char(0xEF);
    if (m_opt.delayMs <= 0) {
        m_udp->writeDatagram(datagram, to, port);
        return;
    }
    QTimer::singleShot(m_opt.delayMs, this, [this, datagram, to, port] { m_udp->writeDatagram(datagram, to, port); });
}

QByteArray SimServer::handle(const QByteArray& text, const QString& source)
{
    const QList<QByteArray> f = text.split('~');
    if (f.size() < 2 || f.at(0) != "A8")
        return {};
    const QByteArray code = f.at(1);
    if (code == "06")
        return statsReplyText(m_up.elapsed() / 1000, m_opt.build, m_opt.serial, 0);
    if (code == "1E" && f.size() >= 3) {
        const QString name = QString::fromLatin1(f.at(2)).trimmed();
        quint32 crc = 0;
        if (isSafeFileName(name)) {
            QFile file(m_data.filePath(name));
            if (QFileInfo(file.fileName()).isFile() && file.open(QIODevice::ReadOnly))
                crc = qv::wire::clsCRC32::compute(file.readAll());
        }
        return "A9~1E~" + qv::wire::hex8(crc).toLatin1();
    }
    if (code == "0B" && f.size() >= 6 && f.at(2) == "G")
        return startFileGet(QString::fromLatin1(f.at(3)).trimmed(), QString::fromLatin1(text));
    return {};
}

QByteArray SimServer::startFileGet(const QString& name, const QString& request)
{
    auto* t = new GetTransfer(*this, name, request);
    if (!t->listen()) {
        delete t;
        return "A9~0B~00000~";
    }
    return "A9~0B~" + qv::wire::port5(t->port()).toLatin1() + '~';
}

} // namespace simserver
