/*
 * Takes a file over successive connections to one listening port, checks its CRC, and plays the
 * device that stores it or hands it to a console client's session. m_phase tells what the next
 * connection is for; connections that arrive early wait in m_waiting, and next() starts one once
 * m_socket is clear. The data phase gathers the bytes in m_data, and the later phases work on that
 * copy. Outcomes lead to end(), which journals the transfer once, closes the sockets and schedules
 * the object's deletion.
 */
#include "simserver/devicetransfers.h"

#include "common/wire/crc32.h"
#include "common/wire/requests.h"
#include "simserver/sessions.h"
#include "simserver/simserver.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace simserver {

namespace {
constexpr qint64 kDeviceChunk = 2048;
}

// The timeout starts here, not in listen(), and covers the wait for the first connection: later
// phases fail its m_phase test.
DevicePutTransfer::DevicePutTransfer(SimServer& server, const QString& path, quint32 crc, bool crcPhase,
                                     const QString& request, const QString& console, const QString& name)
    : QObject(&server), m_server(server), m_path(path), m_crc(crc), m_crcPhase(crcPhase), m_request(request),
      m_console(console), m_name(name)
{
    connect(&m_listener, &QTcpServer::newConnection, this, &DevicePutTransfer::onConnection);
    m_step.setSingleShot(true);
    connect(&m_step, &QTimer::timeout, this, &DevicePutTransfer::deviceStep);
    QTimer::singleShot(server.m_opt.connectTimeoutMs, this, [this] {
        if (m_phase == Phase::Data && !m_socket)
            end(QStringLiteral("no-connection"));
    });
}

bool DevicePutTransfer::listen()
{
    // Port 0 lets the system pick a free port, which port() reports after success.
    return m_listener.listen(m_server.m_opt.bindAddress, 0);
}

void DevicePutTransfer::onConnection()
{
    while (QTcpSocket* s = m_listener.nextPendingConnection()) {
        // After end() the object lives on until the event loop deletes it, so a late connection is
        // dropped here.
        if (m_ended) {
            delete s;
            continue;
        }
        // The next connection may come before the end of the one before is seen here.
        m_waiting << s;
    }
    if (!m_socket)
        next();
}

void DevicePutTransfer::next()
{
    if (m_ended || m_socket || m_waiting.isEmpty())
        return;
    m_socket = m_waiting.takeFirst();
    if (!m_socket)
        return next();
    if (m_peer.isEmpty())
        m_peer = m_socket->peerAddress().toString() + QLatin1Char(':') + QString::number(m_socket->peerPort());
    switch (m_phase) {
    case Phase::Data: startData(); break;
    case Phase::Crc: startCrc(); break;
    case Phase::Device: startDevice(); break;
    case Phase::Done: break;
    }
}

void DevicePutTransfer::startData()
{
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        const QByteArray bytes = m_socket->readAll();
        if (bytes.isEmpty())
            return;
        // The answer carries the running total: reads of 1000 and 500 bytes are confirmed with
        // 1000 and 1500.
        m_data += bytes;
        m_socket->write("A9~0B~DATA SENT: " + QByteArray::number(m_data.size()) + '~');
    });
    // The close marks the end of the file, so bytes still buffered are taken first. m_socket must
    // be null before next(), which returns at once while a connection is in use.
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        m_data += m_socket->readAll();
        m_socket->deleteLater();
        m_socket = nullptr;
        m_phase = m_crcPhase ? Phase::Crc : Phase::Device;
        next();
    });
}

void DevicePutTransfer::startCrc()
{
    const quint32 actual = qv::wire::clsCRC32::compute(m_data);
    if (m_server.m_opt.rejectCrc || m_crc != actual) {
        m_socket->write("A9~0B~CRC ERROR: CRC32 mismatch~");
        m_socket->flush();
        end(QStringLiteral("crc-error"), QStringLiteral("crc=") + qv::wire::hex8(actual));
        return;
    }
    // Connected before disconnectFromHost(), which can emit disconnected() within the call when
    // nothing is left to write.
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        m_socket->deleteLater();
        m_socket = nullptr;
        m_phase = Phase::Device;
        next();
    });
    m_socket->disconnectFromHost();
}

void DevicePutTransfer::startDevice()
{
    connect(m_socket, &QTcpSocket::readyRead, this, &DevicePutTransfer::deviceRead);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        // A CANCEL that came just before the close is counted here and ends the transfer as
        // cancelled; the end() below then returns at its m_ended test.
        deviceRead();
        end(QStringLiteral("closed-by-admin"));
    });
    if (!m_console.isEmpty())
        startConsoleDevice();
    else
        deviceStep();
}

void DevicePutTransfer::startConsoleDevice()
{
    // The callbacks could run after the transfer is deleted, so they hold a guarded pointer.
    QPointer<DevicePutTransfer> self(this);
    const auto progress = [self](qint64 written) {
        if (self && self->m_socket && self->m_phase == Phase::Device) {
            self->m_delivered = written;
            self->m_socket->write("A9~0B~DATA SENT: " + QByteArray::number(written) + '~');
            self->m_socket->flush();
        }
    };
    const auto done = [self](const QString& error) {
        if (self)
            self->deviceDone(error);
    };
    m_delivering = true;
    if (!m_server.m_sessions->sendFile(m_console, m_name.toLatin1(), m_data, progress, done))
        deviceDone(QStringLiteral("The device session is no longer available."));
}

void DevicePutTransfer::deviceDone(const QString& error)
{
    // Cleared first, so that end() does not cancel a delivery that is already over. A result that
    // comes after a cancel or a close is dropped by the test below.
    m_delivering = false;
    if (!m_socket || m_phase != Phase::Device)
        return;
    m_phase = Phase::Done;
    if (!error.isEmpty())
        finish("WRITE ERROR: " + error.toLatin1().replace('~', '-'), QStringLiteral("device-error"));
    else
        finish("XFER COMPLETE: 0", QStringLiteral("delivered"));
}

void DevicePutTransfer::deviceRead()
{
    if (!m_socket)
        return;
    const QByteArray bytes = m_socket->readAll();
    for (qsizetype at = bytes.indexOf("CANCEL"); at >= 0; at = bytes.indexOf("CANCEL", at + 6)) {
        ++m_cancels;
        m_server.m_journal.event(QStringLiteral("DEVICE"), m_peer, {QStringLiteral("CANCEL"), m_request});
    }
    if (m_cancels > 0 && m_phase == Phase::Device) {
        // The device stops taking the file; the server ends the transfer without completing it.
        m_phase = Phase::Done;
        m_step.stop();
        end(QStringLiteral("cancelled"));
    }
}

// A call delivers one chunk and restarts the timer; the call that finds nothing left settles the
// outcome. 5000 bytes are reported as 2048, 4096 and 5000, and the fourth call stores the file.
void DevicePutTransfer::deviceStep()
{
    if (!m_socket || m_phase != Phase::Device)
        return;
    const Options& o = m_server.m_opt;
    if (o.stallAfter >= 0 && m_delivered >= o.stallAfter)
        return;   // silent, the connection left open
    if (m_delivered < m_data.size()) {
        qint64 n = qMin<qint64>(kDeviceChunk, m_data.size() - m_delivered);
        // The chunk is cut to land exactly on the limit: with stallAfter 3000 the totals are 2048
        // and 3000, then silence.
        if (o.stallAfter >= 0)
            n = qMin<qint64>(n, o.stallAfter - m_delivered);
        m_delivered += n;
        m_socket->write("A9~0B~DATA SENT: " + QByteArray::number(m_delivered) + '~');
        m_socket->flush();
        // The pause follows the chunk's size: 2048 bytes at a rate of 1024 give 2000 ms. Without a
        // rate, 0 ms still returns to the event loop, where a CANCEL can be read.
        m_step.start(o.xferRate > 0 ? int(n * 1000 / o.xferRate) : 0);
        return;
    }
    m_phase = Phase::Done;
    if (!o.deviceError.isEmpty()) {
        finish("WRITE ERROR: " + o.deviceError.toLatin1().replace('~', '-'), QStringLiteral("device-error"));
        return;
    }
    if (o.closeEarly) {
        end(QStringLiteral("closed-early"));
        return;
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file and replaces m_path on commit(), so a failed write
    // leaves no partial file there.
    QSaveFile out(m_path);
    const bool stored = out.open(QIODevice::WriteOnly) && out.write(m_data) == m_data.size() && out.commit();
    if (!stored) {
        finish("WRITE ERROR: The device could not store the file.", QStringLiteral("write-error"));
        return;
    }
    finish("XFER COMPLETE: 0", QStringLiteral("stored"));
}

void DevicePutTransfer::finish(const QByteArray& status, const QString& result)
{
    m_socket->write("A9~0B~" + status + '~');
    m_socket->flush();
    end(result);
}

void DevicePutTransfer::end(const QString& result, const QString& extra)
{
    if (m_ended)
        return;
    m_ended = true;
    m_phase = Phase::Done;
    m_step.stop();
    // A console client still taking the file stops, and what it has of it is removed.
    if (m_delivering)
        m_server.m_sessions->cancelFile(m_console);
    QString more = QStringLiteral("cancels=%1").arg(m_cancels);
    if (!extra.isEmpty())
        more = extra + QLatin1Char(' ') + more;
    m_server.m_journal.transfer(m_peer.isEmpty() ? QStringLiteral("-") : m_peer, result, m_request, m_data.size(), 0,
                                more);
    m_listener.close();
    if (m_socket) {
        // Signals are cut before closing, or the disconnected() handlers would run for a finished
        // transfer.
        m_socket->disconnect(this);
        m_socket->flush();
        m_socket->disconnectFromHost();
    }
    for (const QPointer<QTcpSocket>& s : m_waiting)
        if (s)
            s->abort();
    // end() can run inside a socket's signal, so the deletion waits for the event loop.
    deleteLater();
}

} // namespace simserver
