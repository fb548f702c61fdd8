/*
 * Turns test calls into an administrator's network traffic and hands the raw replies back for
 * comparison. request() sends one framed datagram over the loopback address; exchange() and put()
 * build on it, taking a TCP port from the reply and connecting there. The free functions after
 * them build request texts and take answers apart, and logOn() and userAdmin() join both halves.
 * Each call opens its own sockets, so what carries over between calls is held by the server.
 */
#include "harness.h"

#include "admin/core/fieldscrambler.h"
#include "common/wire/packet.h"
#include "common/wire/requests.h"
#include "tests/support/application.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>

#include <gtest/gtest.h>

Sim::Sim(const QStringList& args, const QStringList& files)
{
    qv::test::application<QCoreApplication>("e2e_simserver_test");
    for (const QString& f : files) {
        const QString target = dataPath(f.section(QLatin1Char('/'), -1));
        // A failed copy, for instance onto a name that already exists, fails the test and returns
        // before start() is reached.
        if (!QFile::copy(f, target)) {
            ADD_FAILURE() << "cannot copy " << f.toStdString();
            return;
        }
        // QFile::copy carries the source's permissions over, so a read-only fixture would give a
        // copy the server could not update when it stores users.xml.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    start(args);
}

std::optional<QByteArray> Sim::request(const QString& text, int waitMs) const
{
    QUdpSocket udp;
    udp.bind(QHostAddress::LocalHost, 0);
    udp.writeDatagram(qv::wire::WrapPacket(text), QHostAddress::LocalHost, port());
    QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        if (udp.hasPendingDatagrams() || udp.waitForReadyRead(50)) {
            const QByteArray d = udp.receiveDatagram().data();
            // A datagram shorter than the header is skipped and the wait goes on. A bare header
            // counts as a reply and gives an empty array, which is not the same as nullopt.
            if (d.size() >= qv::wire::kHeaderSize)
                return d.mid(qv::wire::kHeaderSize);
        }
    }
    return std::nullopt;
}

namespace {

quint16 announcedPort(const QByteArray& reply)
{
    if (!reply.startsWith("A9~0B~"))
        return 0;
    // The port is five digits after the six-character head: "A9~0B~40123~" gives 40123, while
    // "A9~0B~00000~" and text that is no number give 0.
    return quint16(reply.mid(6, 5).toUInt());
}

} // namespace

std::optional<QByteArray> Sim::exchange(const QString& text) const
{
    const auto reply = request(text);
    if (!reply || announcedPort(*reply) == 0)
        return std::nullopt;
    QTcpSocket tcp;
    tcp.connectToHost(QHostAddress::LocalHost, announcedPort(*reply));
    if (!tcp.waitForConnected(10000))
        return std::nullopt;
    QByteArray got;
    // Ends when the server hangs up; the deadline only stops a server that never does.
    QDeadlineTimer deadline(10000);
    while (tcp.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        if (tcp.waitForReadyRead(50)) {
            got += tcp.readAll();
            tcp.write("\r", 1);
            tcp.flush();
            // A file transfer ends with this status; the administrator closes on it.
            if (got.contains("A9~0B~XFER COMPLETE:"))
                tcp.disconnectFromHost();
        }
    }
    // Picks up bytes still buffered when the connection left the connected state inside the loop.
    // At the deadline the caller gets whatever has arrived so far.
    got += tcp.readAll();
    return got;
}

QByteArray Sim::put(const QString& name, const QByteArray& data, const QList<int>& chunks, QByteArray* answer,
                    QChar op) const
{
    const auto reply = request(qv::wire::Req_FileTransfer(op, name, 210, QStringLiteral("127.0.0.1"), 40000));
    if (!reply)
        return {};
    const quint16 port = announcedPort(*reply);
    if (port == 0)
        return *reply;
    QTcpSocket tcp;
    tcp.connectToHost(QHostAddress::LocalHost, port);
    if (!tcp.waitForConnected(2000))
        return *reply;
    qsizetype pos = 0;
    // The sizes should add up to at least data.size(), or the confirmation awaited below cannot
    // come. mid() shortens a last chunk that is too long.
    for (int n : chunks) {
        tcp.write(data.mid(pos, n));
        pos += n;
        while (tcp.bytesToWrite() > 0)
            tcp.waitForBytesWritten(1000);
        QThread::msleep(30);   // separate segments, as a chunked sender produces
    }
    // The administrator closes once the server has confirmed every byte.
    QByteArray got;
    QDeadlineTimer deadline(2000);
    const QByteArray confirmed = "A9~0B~DATA SENT: " + QByteArray::number(data.size()) + '~';
    while (!got.contains(confirmed) && !got.contains("ERROR:") && tcp.state() == QAbstractSocket::ConnectedState
           && !deadline.hasExpired())
        if (tcp.waitForReadyRead(50))
            got += tcp.readAll();
    got += tcp.readAll();
    // Filled only after a completed connection; the earlier returns leave it untouched.
    if (answer)
        *answer = got;
    tcp.disconnectFromHost();
    if (tcp.state() != QAbstractSocket::UnconnectedState)
        tcp.waitForDisconnected(2000);
    return *reply;
}

QString logOnRequest(const QString& user, const QString& password)
{
    const QByteArray table(qv::admin::kDefaultScramblerKeyTable);
    // The user id is field 1 and has its apostrophes doubled; the password is field 2 and is only
    // trimmed.
    return qv::wire::Req_LogOn(qv::admin::XOR_Encrypt(qv::admin::UserAdmin_EscapeField(user.trimmed()), 1, table),
                               qv::admin::XOR_Encrypt(password.trimmed(), 2, table));
}

QString adminAnswer(const QByteArray& packet)
{
    // As the transfer socket gathers it: the text from its sixth character on.
    return QString::fromLatin1(packet.mid(5));
}

const QByteArray kTable(qv::admin::kDefaultScramblerKeyTable);

QStringList fixtureFiles()
{
    const QString dir = QStringLiteral(QV_FIXTURES_DIR "/simserver/");
    return {dir + QStringLiteral("users.xml"), dir + QStringLiteral("kvradmin.xml")};
}

QString logOn(const Sim& sim, const QString& user, const QString& password)
{
    const auto got = sim.exchange(logOnRequest(user, password));
    return got ? adminAnswer(*got) : QStringLiteral("<no answer>");
}

QString userAdmin(const Sim& sim, QChar op, const QStringList& fields)
{
    const auto got = sim.exchange(qv::wire::Req_UserAdmin(op, fields));
    return got ? adminAnswer(*got) : QStringLiteral("<no answer>");
}

QString scrambledId(const QString& id)
{
    return qv::admin::XOR_Encrypt(qv::admin::UserAdmin_EscapeField(id), 1, kTable);
}

QString unscrambledInfo(const QString& answer)
{
    // Five characters are the least that hold "~0~", one scrambled character and the closing "~";
    // the size minus 4 below leaves just the scrambled part.
    if (answer.size() < 5 || !answer.startsWith(QLatin1String("~0~")))
        return QStringLiteral("<malformed> ") + answer;
    return qv::admin::XOR_Decrypt(answer.mid(3, answer.size() - 4), 1, kTable);
}

QString rights(std::initializer_list<int> granted, QChar base)
{
    // Right numbers index from zero and must stay below 200: rights({3}) puts "Y" in the fourth
    // place.
    QString r(200, base);
    for (int n : granted)
        r[n] = QLatin1Char('Y');
    return r;
}
