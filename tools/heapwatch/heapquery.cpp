#include "tools/heapwatch/heapquery.h"

#include "common/serverversions.h"
#include "common/wire/packet.h"
#include "platform/text/ansi.h"
#include "platform/ui/prompt.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace qv::heapwatch {

namespace {

constexpr int kMaxSends = 4;
constexpr int kReplyMax = 500;
constexpr int kBatch = 8;
// While a request waits, a pulse wakes the event loop now and then, so the wait can sleep
// between events instead of spinning.
constexpr int kPulseMs = 10;

// The first IPv4 address of a look-up; null when there is none.
QHostAddress firstIPv4(const QHostInfo& info)
{
    for (const QHostAddress& a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
    }
    return {};
}

} // namespace

HeapQuery::HeapQuery(HeapClock& clock, QObject* parent)
    : QObject(parent), sockQuery(new QUdpSocket(this)), m_clock(clock), m_pulse(new QTimer(this))
{
    sockQuery->setObjectName(QStringLiteral("sockQuery"));
    m_pulse->setInterval(kPulseMs);
    connect(sockQuery, &QUdpSocket::readyRead, this, &HeapQuery::sockQuery_DataArrival);
}

HeapQuery::~HeapQuery() = default;

void HeapQuery::setServer(const QString& host, quint16 port)
{
    m_host = host.trimmed();
    m_port = port;
    m_peer.clear();
    m_resolved = false;
}

void HeapQuery::resolveServer()
{
    m_resolved = true;
    const QHostAddress literal(m_host);
    if (!literal.isNull() || m_host.isEmpty()) {
        m_peer = literal;
        return;
    }
    // Once per server: a name server that answers slowly must not hold every sample up. The
    // look-up runs outside this thread and reports back as an event, so the window keeps
    // painting and Stop still works while it runs.
    ++m_lookups;
    bool done = false;
    const QString host = m_host;
    const int id = QHostInfo::lookupHost(host, this, [this, &done](const QHostInfo& info) {
        m_peer = firstIPv4(info);
        done = true;
    });
    m_pulse->start();
    while (!done && !m_cancelled)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    m_pulse->stop();
    if (!done) {
        QHostInfo::abortHostLookup(id);
        m_resolved = false;   // cancelled: the next request looks the name up again
    }
}

void HeapQuery::udp_Bind()
{
    sockQuery->close();
    if (!sockQuery->bind(QHostAddress::AnyIPv4, 0)) {
        qv::ui::MsgBox(QStringLiteral("Error No. %1 Occurred - ").arg(int(sockQuery->error())) + sockQuery->errorString(),
                       qv::ui::Buttons::OK, qv::ui::Icon::Critical, QStringLiteral("udp_Bind"));
    }
}

void HeapQuery::setError()
{
    labels.error = true;
    emit labelsChanged();
}

bool HeapQuery::send(const QByteArray& datagram)
{
    if (!m_resolved)
        resolveServer();
    ++m_sends;
    return !m_peer.isNull() && sockQuery->state() == QAbstractSocket::BoundState
           && sockQuery->writeDatagram(datagram, m_peer, m_port) == datagram.size();
}

void HeapQuery::wait(const std::function<bool()>& answered)
{
    // Whole seconds of the monotonic clock: the wait ends once more than one has passed.
    const qint64 sentSecond = m_clock.monotonicMs() / 1000;
    const auto over = [&] {
        return m_clock.monotonicMs() / 1000 - sentSecond > 1 || answered() || labels.error || m_cancelled;
    };
    m_pulse->start();
    for (;;) {
        for (int i = 0; i < kBatch; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (over())
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    m_pulse->stop();
}

bool HeapQuery::request(const QString& text, const std::function<bool()>& answered)
{
    // A failure ends only its own request: each one starts with the marker clear.
    labels.error = false;
    m_sends = 0;
    m_waiting = true;
    udp_Bind();
    const QByteArray datagram = qv::wire::WrapPacket(text);
    do {
        if (!send(datagram) && !m_cancelled)
            setError();
        wait(answered);
    } while (!answered() && !labels.error && !m_cancelled && m_sends < kMaxSends);
    sockQuery->close();
    m_waiting = false;
    return answered();
}

bool HeapQuery::Servers_QueryStats()
{
    labels.jvm.clear();
    labels.os.clear();
    labels.version.clear();
    labels.upTime.clear();
    emit labelsChanged();
    const bool answered = request(QStringLiteral("A8~06~"), [this] { return !labels.version.isEmpty(); });
    emit labelsChanged();
    return answered;
}

bool HeapQuery::Servers_QueryHeap()
{
    latest = HeapReply{};
    const bool answered = request(QStringLiteral("A8~1D~"), [this] { return latest.current > 0; });
    if (labels.error)
        emit labelsChanged();
    return answered;
}

void HeapQuery::sockQuery_DataArrival()
{
    while (sockQuery->hasPendingDatagrams()) {
        const QNetworkDatagram d = sockQuery->receiveDatagram(kReplyMax);
        if (!d.isValid()) {
            setError();
            return;
        }
        // Only the server asked answers; a datagram from anywhere else, or one that is not a
        // reply, is passed over and the wait goes on.
        const bool fromPeer = d.senderPort() == m_port
                              && d.senderAddress().isEqual(m_peer, QHostAddress::TolerantConversion);
        const QByteArray bytes = d.data();
        if (!fromPeer || bytes.isEmpty() || quint8(bytes.at(0)) != qv::wire::kSignature)
            continue;
        const QString text = qv::text::fromAnsi(bytes.mid(qv::wire::kHeaderSize));
        if (!text.startsWith(QLatin1String("A9")))
            continue;
        const QStringView code = QStringView(text).mid(3, 2);
        if (code == QLatin1String("06")) {
            const StatsReply r = parseStatsReply(text);
            serverStart = m_clock.now().addSecs(-r.upSeconds);
            serverBuild = r.build;
            labels.upTime = r.upTime;
            labels.version = qv::common::Servers_VersionGet(r.build);
            labels.os = r.os;
            labels.jvm = r.jvm;
            emit labelsChanged();
        } else if (code == QLatin1String("1D")) {
            const HeapReply r = parseHeapReply(text);
            // Cut short: the figures are not there, which is a fault, not a sample of zeros.
            if (r.cut) {
                setError();
                return;
            }
            latest = r;
        }
    }
}

} // namespace qv::heapwatch
