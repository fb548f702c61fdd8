/*
 * Carries the bulk data of the server's requests over TCP: a transfer object listens on a port of
 * its own, talks to the administrator that connects, and leaves one journal line when it ends. The
 * shared base accepts the connection and passes control to started(), readyRead() and
 * disconnected() of the derived transfer, until end() records the result and schedules deletion.
 * Sending transfers are paced by the peer, whose carriage returns count as acknowledgements;
 * receiving ones confirm the running byte total instead. The client software upload stands apart
 * from that base because it can need a second connection, which asks for the CRC verification.
 * Timers bound the waits for a connection, an acknowledgement or data, and the server's options
 * inject faults at fixed points.
 */
#include "simserver/transfers.h"

#include "common/wire/crc32.h"
#include "common/wire/requests.h"
#include "simserver/simserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>

namespace simserver {

// The server becomes the QObject parent, so a transfer still waiting goes away with it. The timer
// uses this object as its context, so it cannot fire once the transfer has been deleted.
TransferBase::TransferBase(SimServer& server, const QString& request)
    : QObject(&server), m_server(server), m_request(request)
{
    connect(&m_listener, &QTcpServer::newConnection, this, &TransferBase::onConnection);
    // Nobody connecting within the time-out ends the transfer.
    QTimer::singleShot(server.m_opt.connectTimeoutMs, this, [this] {
        if (!m_socket)
            end(QStringLiteral("no-connection"), 0);
    });
}

bool TransferBase::listen()
{
    // Port 0 lets the system pick a free port, so several transfers can wait side by side.
    return m_listener.listen(m_server.m_opt.bindAddress, 0);
}

// Takes the first connection only. The listener closes once it has its peer, and a further
// connection that was already queued is deleted at once.
void TransferBase::onConnection()
{
    if (m_socket || m_ended) {
        delete m_listener.nextPendingConnection();
        return;
    }
    m_socket = m_listener.nextPendingConnection();
    m_listener.close();
    // Kept as text now, because the socket no longer knows its peer after the disconnect, when the
    // journal line is usually written.
    m_peer = m_socket->peerAddress().toString() + QLatin1Char(':') + QString::number(m_socket->peerPort());
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { readyRead(); });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { disconnected(); });
    // Comes last, since started() may already write or close and the handlers above must be in
    // place by then.
    started();
}

// The single way out: the first result wins and later calls return at once, so a timer and a close
// that coincide still leave one journal line. A peer that never connected is recorded as "-".
void TransferBase::end(const QString& result, qint64 bytes, const QString& extra)
{
    if (m_ended)
        return;
    m_ended = true;
    m_server.m_journal.transfer(m_peer.isEmpty() ? QStringLiteral("-") : m_peer, result, m_request, bytes, m_acks,
                                extra);
    m_listener.close();
    if (m_socket) {
        // The handlers are cut off before abort(), which would otherwise lead back into
        // disconnected(). Aborting also drops unsent bytes, so a caller whose last data must
        // arrive has to flush first.
        m_socket->disconnect(this);
        m_socket->abort();
    }
    // Deferred, because end() is often reached from a signal of the socket or timer that this
    // object owns.
    deleteLater();
}

// --- file to the administrator ----------------------------------------------------------------

GetTransfer::GetTransfer(SimServer& server, const QString& path, bool served, const QString& request)
    : TransferBase(server, request), m_path(path), m_served(served)
{
    // The number of bytes sent per acknowledgement: 450 for builds up to 135, 1024 from build 136.
    m_window = server.m_opt.build < 136 ? 450 : 1024;
    m_ackTimer.setSingleShot(true);
    connect(&m_ackTimer, &QTimer::timeout, this, [this] { end(QStringLiteral("ack-timeout"), m_pos); });
}

// Makes a transfer for a device file, with path taken relative to the data folder. It is passed as
// served, so started() will not refuse the name; whether the name is acceptable has to be settled
// before this call.
GetTransfer* GetTransfer::deviceFile(SimServer& server, const QString& path, const QString& request, bool twoPhase)
{
    auto* t = new GetTransfer(server, server.m_data.filePath(path), true, request);
    t->m_device = true;
    t->m_twoPhase = twoPhase;
    return t;
}

void GetTransfer::announce()
{
    // The length is hidden only in a two-phase transfer; the data and the CRC that follow are the
    // same either way.
    const qint64 length = m_twoPhase && m_server.m_opt.noLength ? 0 : m_data.size();
    m_socket->write("A9~0B~FILE LENGTH: " + QByteArray::number(length) + '~');
}

void GetTransfer::started()
{
    QFile f(m_path);
    const bool safe = m_served;
    if (!safe || !QFileInfo(f.fileName()).isFile() || !f.open(QIODevice::ReadOnly)) {
        // Stored so that disconnected() reports this reason; without it the close below would be
        // recorded as "closed-early".
        m_result = safe ? QStringLiteral("open-error") : QStringLiteral("refused-name");
        m_socket->write("A9~0B~OPEN ERROR: File does not exist.~");
        m_socket->disconnectFromHost();
        return;
    }
    // The whole file is held in memory, so the announced length, the windows and the CRC agree
    // even if the file changes on disk meanwhile.
    m_data = f.readAll();
    m_cutAt = m_server.m_opt.cutGets.contains(QFileInfo(m_path).fileName().toLower()) ? m_data.size() / 2 : -1;
    announce();
    if (m_twoPhase) {
        // The device's file reaches the server first; then the server sends it on.
        m_socket->flush();
        // The length is announced a second time after the pause, and only then does the first
        // window go out.
        QTimer::singleShot(100, this, [this] {
            if (!m_socket)
                return;
            announce();
            sendWindow();
        });
        return;
    }
    sendWindow();
}

// Sends one window and then waits for readyRead() to call again. An empty file, or one sent
// completely, goes straight to finish().
void GetTransfer::sendWindow()
{
    if (m_pos >= m_data.size()) {
        finish();
        return;
    }
    const Options& o = m_server.m_opt;
    // A stalled server keeps the connection open and sends nothing more.
    if (o.stallAfter >= 0 && m_pos >= o.stallAfter)
        return;
    // The window shrinks to end exactly at the fault point. A file of 3000 bytes that is to be cut
    // has its limit at 1500: with a window of 1024, the sends are 1024 and 476 bytes, then the
    // connection ends.
    const qint64 limit = m_cutAt >= 0 ? m_cutAt : m_data.size();
    qint64 n = qMin<qint64>(m_window, limit - m_pos);
    if (o.stallAfter >= 0)
        n = qMin<qint64>(n, o.stallAfter - m_pos);
    // n is fixed now but the write may happen later. That holds because m_waiting stays false
    // until the data is out, so an acknowledgement arriving in between cannot start a second
    // window or move m_pos.
    const auto send = [this, n] {
        if (!m_socket)
            return;
        m_socket->write(m_data.constData() + m_pos, n);
        m_pos += n;
        if (m_cutAt >= 0 && m_pos >= m_cutAt) {
            // A connection lost mid-transfer: what was sent arrives, then the close.
            m_socket->flush();
            end(QStringLiteral("cut"), m_pos);
            return;
        }
        m_waiting = true;
        m_ackTimer.start(m_server.m_opt.ackTimeoutMs);
    };
    // The delay is the time the window would take at the set rate: 1024 bytes at 2048 bytes a
    // second wait 500 ms before they are sent.
    if (o.xferRate > 0)
        QTimer::singleShot(int(n * 1000 / o.xferRate), this, send);
    else
        send();
}

// Any number of carriage returns in one read releases a single window, and those arriving while
// nothing is outstanding are only counted for the journal.
void GetTransfer::readyRead()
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

void GetTransfer::disconnected()
{
    // Acknowledgements that arrived together with the close are still counted.
    m_acks += int(m_socket->readAll().count('\r'));
    const QString why = m_finished ? QStringLiteral("complete") : QStringLiteral("closed-early");
    end(m_result.isEmpty() ? why : m_result, m_pos);
}

void GetTransfer::finish()
{
    // Set before the closing texts go out, so a peer that hangs up as soon as it has read them is
    // recorded as "complete".
    m_finished = true;
    quint32 crc = qv::wire::clsCRC32::compute(m_data);
    // Flipping two bits guarantees a mismatch: 0x12345678 would be announced as the value of
    // 0x12355679.
    if (m_server.m_opt.badFileCrc)
        crc ^= 0x00010001u;
    m_socket->write("A9~0B~FILE CRC:" + qv::wire::crcToSignedDecimal(crc).toLatin1() + '~');
    if (m_device && m_server.m_opt.closeEarly) {
        // The fault: the channel ends before the completion is said.
        m_result = QStringLiteral("closed-early");
        m_socket->flush();
        m_socket->disconnectFromHost();
        return;
    }
    m_socket->write("A9~0B~XFER COMPLETE: 0~");
    // The administrator closes on "XFER COMPLETE:"; close from here too when it does not.
    QTimer::singleShot(5000, this, [this] {
        if (m_socket)
            m_socket->disconnectFromHost();
    });
}

// --- file from the administrator --------------------------------------------------------------

PutTransfer::PutTransfer(SimServer& server, const QString& name, const QString& request)
    : TransferBase(server, request), m_name(name)
{
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] { end(QStringLiteral("idle-timeout"), m_data.size()); });
}

// Has to be called before the peer connects, because started() uses the slow setting to limit the
// read buffer.
void PutTransfer::setFaults(bool cut, int slowMs)
{
    m_cut = cut;
    m_slowMs = slowMs;
    m_slow.setSingleShot(true);
    connect(&m_slow, &QTimer::timeout, this, [this] { take(); });
}

// Ends an upload from outside without storing it. The file exists only once a peer has connected,
// hence the check; cancelling it leaves an existing file of that name untouched.
void PutTransfer::discard()
{
    m_failed = true;
    if (m_file)
        m_file->cancelWriting();
    end(QStringLiteral("discarded"), m_data.size());
}

void PutTransfer::started()
{
    if (m_slowMs > 0)
        m_socket->setReadBufferSize(2048);   // the sender waits while nothing is taken
    m_idle.start(m_server.m_opt.ackTimeoutMs);
    // Opened at once, so a file that cannot be written is refused before any data is sent.
    m_file = std::make_unique<QSaveFile>(m_server.m_data.filePath(m_name));
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        refuse();
        return;
    }
    take();
}

// Does not call end() itself: aborting the socket could lose the status text. disconnected() finds
// m_failed set and records "write-error".
void PutTransfer::refuse()
{
    // Said in a status text, then the connection closes in order; the journal line follows the close.
    m_failed = true;
    // A tilde ends a field in these texts, so one inside the system's message would cut it short.
    m_socket->write("A9~0B~WRITE ERROR: " + m_file->errorString().toLatin1().replace('~', '-') + '~');
    m_socket->flush();
    m_socket->disconnectFromHost();
}

// Takes what has arrived, or at most 2048 bytes when slowed, appends it to the file and to m_data,
// and confirms the running total. Pieces of 2048 and 1000 bytes are confirmed as 2048 and then
// 3048.
void PutTransfer::take()
{
    const QByteArray bytes = m_socket->read(m_slowMs > 0 ? 2048 : m_socket->bytesAvailable());
    if (bytes.isEmpty())
        return;
    if (m_cut) {
        // The connection is lost with the first data: nothing is stored.
        m_failed = true;
        m_file->cancelWriting();
        end(QStringLiteral("cut"), bytes.size());
        return;
    }
    // Data restarts the idle time-out, so it limits the gap between pieces and not the length of
    // the upload.
    m_idle.start(m_server.m_opt.ackTimeoutMs);
    // After a refusal, data still on its way is read and dropped while the connection closes.
    if (m_failed)
        return;
    // Checked before anything is appended, so m_data never grows beyond kMaxBytes. The peer gets
    // no status text here; the connection is simply aborted.
    if (m_data.size() + bytes.size() > kMaxBytes) {
        m_failed = true;
        end(QStringLiteral("too-large"), m_data.size() + bytes.size());
        return;
    }
    m_data += bytes;
    if (m_file->write(bytes) != bytes.size()) {
        refuse();
        return;
    }
    m_socket->write("A9~0B~DATA SENT: " + QByteArray::number(m_data.size()) + '~');
    m_socket->flush();
}

void PutTransfer::readyRead()
{
    if (m_slowMs > 0) {
        // A running timer is left alone; restarting it on new data would let a steady sender
        // postpone the next take() again and again.
        if (!m_slow.isActive())
            m_slow.start(m_slowMs);
        return;
    }
    take();
}

void PutTransfer::disconnected()
{
    // Data may still sit in the buffer when the close is seen, above all in slow mode. It has to
    // be taken before the commit, or the stored file would lack its end.
    while (m_socket && m_socket->bytesAvailable() > 0 && !m_failed)
        take();
    if (!m_socket)
        return;   // ended while taking (cut)
    if (m_failed) {
        end(QStringLiteral("write-error"), m_data.size());
        return;
    }
    m_idle.stop();
    // The sender closes after its last chunk was confirmed: what arrived is the whole file. It
    // replaces the old one in one step, so a reader never sees half a file.
    if (!m_file->commit()) {
        end(QStringLiteral("write-error"), m_data.size());
        return;
    }
    // Tests read whether a stored XML file is well-formed, as the real server would need it.
    QString extra;
    if (m_name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) {
        // Only this copy is altered for the check; the stored file keeps its bytes as they came.
        QByteArray text = m_data;
        // The server writes the layers of its screen maps with every code as it is, controls
        // that XML 1.0 refuses included; they stand in for one ordinary character each here.
        if (m_name.compare(QLatin1String("screenmaps.xml"), Qt::CaseInsensitive) == 0) {
            for (char& c : text) {
                if (uchar(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    c = '.';
            }
        }
        QXmlStreamReader reader(text);
        // atEnd() also becomes true on an error, so the loop stops at the first malformed place.
        while (!reader.atEnd())
            reader.readNext();
        extra = reader.hasError() ? QStringLiteral("xml=parse-error") : QStringLiteral("xml=ok");
    }
    end(QStringLiteral("stored"), m_data.size(), extra);
}

// --- client software from the administrator ------------------------------------------------------

ManifestPutTransfer::ManifestPutTransfer(SimServer& server, const QString& path, quint32 crc, const QString& request,
                                         bool verify)
    : QObject(&server), m_server(server), m_path(path), m_crc(crc), m_request(request), m_verify(verify)
{
    connect(&m_listener, &QTcpServer::newConnection, this, &ManifestPutTransfer::onConnection);
    QTimer::singleShot(server.m_opt.connectTimeoutMs, this, [this] {
        if (!m_dataDone)
            end(QStringLiteral("no-connection"));
    });
}

bool ManifestPutTransfer::listen()
{
    return m_listener.listen(m_server.m_opt.bindAddress, 0);
}

// Sorts connections by phase: the first carries data, and the next is the verification. One that
// arrives while the data connection still counts as open is parked in m_verifier; once the data is
// done it is served immediately. Connections after a parked one are dropped.
void ManifestPutTransfer::onConnection()
{
    QTcpSocket* s = m_listener.nextPendingConnection();
    if (m_ended || m_verifier) {
        delete s;
        return;
    }
    if (m_socket) {
        // The verification may come before the end of the data connection is seen here.
        m_verifier = s;
        return;
    }
    m_socket = s;
    m_peer = s->peerAddress().toString() + QLatin1Char(':') + QString::number(s->peerPort());
    if (m_dataDone) {
        // The second connection asks for the verification.
        m_listener.close();
        verify();
        return;
    }
    connect(s, &QTcpSocket::readyRead, this, [this] {
        const QByteArray bytes = m_socket->readAll();
        if (bytes.isEmpty())
            return;
        m_data += bytes;
        m_socket->write("A9~0B~DATA SENT: " + QByteArray::number(m_data.size()) + '~');
    });
    // Data until the sender closes.
    connect(s, &QTcpSocket::disconnected, this, [this] {
        // Reads what came with the close, so the CRC and the stored file cover the last bytes too.
        m_data += m_socket->readAll();
        m_socket->deleteLater();
        m_socket = nullptr;
        m_dataDone = true;
        if (!m_verify) {
            store();
            return;
        }
        // The parked connection takes over as m_socket, so verify() and end() answer the peer that
        // is waiting for the result.
        if (m_verifier) {
            m_socket = m_verifier;
            m_listener.close();
            verify();
        }
    });
}

// An expected CRC of 0 turns the comparison off, while rejectCrc refuses whatever arrived. Only a
// refusal is put into words; after a match the file is stored and the connection closes without a
// text.
void ManifestPutTransfer::verify()
{
    const quint32 actual = qv::wire::clsCRC32::compute(m_data);
    if (m_server.m_opt.rejectCrc || (m_crc != 0 && m_crc != actual)) {
        m_socket->write("A9~0B~CRC ERROR: CRC32 mismatch~");
        m_socket->flush();
        end(QStringLiteral("crc-error"), QStringLiteral("crc=") + qv::wire::hex8(actual));
        return;
    }
    store();
}

void ManifestPutTransfer::store()
{
    const quint32 actual = qv::wire::clsCRC32::compute(m_data);
    // QSaveFile does not create missing folders, so the target's folder is made first.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile out(m_path);
    // The steps stop at the first failure, so a short write never reaches commit() and an existing
    // file stays in place.
    const bool stored = out.open(QIODevice::WriteOnly) && out.write(m_data) == m_data.size() && out.commit();
    end(stored ? QStringLiteral("stored") : QStringLiteral("write-error"), QStringLiteral("crc=") + qv::wire::hex8(actual));
}

// Unlike the base transfer's end(), this closes the socket in order after a flush, since a CRC
// error text may just have been written. No acknowledgements are used here, so the journal gets 0
// for them.
void ManifestPutTransfer::end(const QString& result, const QString& extra)
{
    if (m_ended)
        return;
    m_ended = true;
    m_server.m_journal.transfer(m_peer.isEmpty() ? QStringLiteral("-") : m_peer, result, m_request, m_data.size(), 0,
                                extra);
    m_listener.close();
    if (m_socket) {
        m_socket->flush();
        m_socket->disconnectFromHost();
    }
    deleteLater();
}

// --- one tagged response ----------------------------------------------------------------------

AnswerTransfer::AnswerTransfer(SimServer& server, const QByteArray& text, const QString& request)
    : TransferBase(server, request), m_text(text)
{
    m_ackTimer.setSingleShot(true);
    connect(&m_ackTimer, &QTimer::timeout, this, [this] { end(QStringLiteral("ack-timeout"), m_text.size()); });
}

// The whole text goes out in one write and a single carriage return answers it; without one the
// timer ends the transfer.
void AnswerTransfer::started()
{
    m_socket->write(m_text);
    m_ackTimer.start(m_server.m_opt.ackTimeoutMs);
}

void AnswerTransfer::readyRead()
{
    const int crs = int(m_socket->readAll().count('\r'));
    m_acks += crs;
    if (crs > 0) {
        // Answered and acknowledged: closing tells the administrator that nothing follows.
        m_ackTimer.stop();
        m_socket->disconnectFromHost();
    }
}

void AnswerTransfer::disconnected()
{
    m_acks += int(m_socket->readAll().count('\r'));
    // One acknowledgement is enough for "complete", even if it is only found in the buffer at the
    // close.
    end(m_acks > 0 ? QStringLiteral("complete") : QStringLiteral("closed-early"), m_text.size());
}

// --- a list, one response per acknowledgement --------------------------------------------------

ListTransfer::ListTransfer(SimServer& server, QList<QByteArray> packets, const QString& request, int stallAfter)
    : TransferBase(server, request), m_packets(std::move(packets)), m_stallAfter(stallAfter)
{
    m_ackTimer.setSingleShot(true);
    connect(&m_ackTimer, &QTimer::timeout, this, [this] { end(QStringLiteral("ack-timeout"), m_bytes); });
}

void ListTransfer::started()
{
    sendNext();
}

// Sends the next response, or closes once the list is used up. With three responses, the first
// goes out on connecting, the first two acknowledgements release the others, and the third closes
// the connection. An empty list closes at once and still counts as complete.
void ListTransfer::sendNext()
{
    // With a stall after 2, two responses are sent and the acknowledgement of the second gets
    // nothing back; 0 turns the stall off.
    if (m_stallAfter > 0 && m_next >= m_stallAfter) {
        // Stalled: the socket stays open and silent until the administrator gives up.
        m_ackTimer.stop();
        connect(&m_ackTimer, &QTimer::timeout, this, [this] { end(QStringLiteral("stalled"), m_bytes); });
        m_ackTimer.start(m_server.m_opt.ackTimeoutMs);
        return;
    }
    if (m_next >= m_packets.size()) {
        m_ackTimer.stop();
        m_socket->disconnectFromHost();
        return;
    }
    const QByteArray& p = m_packets.at(m_next++);
    m_bytes += p.size();
    m_socket->write(p);
    m_ackTimer.start(m_server.m_opt.ackTimeoutMs);
}

void ListTransfer::readyRead()
{
    const int crs = int(m_socket->readAll().count('\r'));
    // Here each carriage return releases a response of its own, so two arriving in one read send
    // two.
    for (int i = 0; i < crs; ++i) {
        ++m_acks;
        sendNext();
    }
}

void ListTransfer::disconnected()
{
    // The last acknowledgement may arrive together with the close; counting it here keeps a fully
    // confirmed list from being recorded as "closed-early".
    m_acks += int(m_socket->readAll().count('\r'));
    const bool all = m_next >= m_packets.size() && m_acks >= m_packets.size();
    end(all ? QStringLiteral("complete") : QStringLiteral("closed-early"), m_bytes,
        QStringLiteral("responses=%1").arg(m_next));
}

} // namespace simserver
