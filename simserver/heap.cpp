/*
 * Produces the heap figures for the simulated server's replies and formats them as fixed-column
 * text. HeapFigures serves the lines loaded by loadScript(), or else a random walk kept between
 * bounds, and heapReplyText() turns one sample into the reply. The remaining functions make
 * malformed datagrams and split an "A,B" text.
 */
#include "simserver/heap.h"

#include "common/wire/packet.h"

#include <QFile>
#include <QStringList>

#include <algorithm>

namespace simserver {

namespace {

// A number that does not fit its field shows as the field's largest value.
QByteArray field(qint64 value, int width)
{
    // Negative values show as 0, and 100000 in a field of 5 shows as 99999, so the columns do not
    // shift.
    QByteArray digits = QByteArray::number(std::max<qint64>(value, 0));
    if (digits.size() > width)
        digits = QByteArray(width, '9');
    return digits.rightJustified(width, ' ');
}

// One step of a bounded walk: value moves by up to step either way and stays in [low, high].
qint64 wander(QRandomGenerator& r, qint64 value, qint64 step, qint64 low, qint64 high)
{
    // bounded() excludes its upper limit: a step of 3 draws 0 to 6, which less 3 gives -3 to 3.
    value += qint64(r.bounded(quint64(2 * step + 1))) - step;
    return std::clamp(value, low, high);
}

} // namespace

QByteArray heapReplyText(const HeapSample& s)
{
    return "A9~1D~" + field(s.current, 20) + '~' + field(s.free, 20) + '~' + field(s.sessions, 5) + '~'
           + field(s.threads, 5) + '~';
}

// The fixed seed makes the walk the same on each run.
HeapFigures::HeapFigures() : m_random(17)
{
    m_walk.current = qint64(512) << 20;
    m_walk.free = qint64(200) << 20;
    m_walk.sessions = 40;
    m_walk.threads = 120;
}

bool HeapFigures::loadScript(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read the heap script ") + path;
        return false;
    }
    QList<HeapSample> lines;
    int number = 0;
    while (!f.atEnd()) {
        // Skipped lines are counted too, so the number in an error matches the file.
        ++number;
        const QString line = QString::fromLatin1(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The flags start false, so a line without exactly four parts fails the same test as a bad
        // number.
        bool ok[4] = {};
        HeapSample s;
        if (parts.size() == 4) {
            s.current = parts[0].toLongLong(&ok[0]);
            s.free = parts[1].toLongLong(&ok[1]);
            s.sessions = parts[2].toInt(&ok[2]);
            s.threads = parts[3].toInt(&ok[3]);
        }
        if (!(ok[0] && ok[1] && ok[2] && ok[3])) {
            *error = QStringLiteral("heap script line %1: want \"current free sessions threads\"").arg(number);
            return false;
        }
        lines << s;
    }
    if (lines.isEmpty()) {
        *error = QStringLiteral("the heap script has no lines");
        return false;
    }
    // Stored only now, so a script that fails to load leaves the earlier figures in use.
    m_script = lines;
    m_next = 0;
    return true;
}

HeapSample HeapFigures::next()
{
    if (!m_script.isEmpty()) {
        const HeapSample s = m_script.at(m_next);
        m_next = (m_next + 1) % m_script.size();
        return s;
    }
    const qint64 mib = qint64(1) << 20;
    m_walk.current = wander(m_random, m_walk.current, 16 * mib, 256 * mib, 2048 * mib);
    // current moves first because it bounds free, which stays between 5% and 80% of it: at 512
    // MiB, between 25.6 and 409.6 MiB.
    m_walk.free = wander(m_random, m_walk.free, 24 * mib, m_walk.current / 20, m_walk.current * 4 / 5);
    m_walk.sessions = int(wander(m_random, m_walk.sessions, 3, 0, 400));
    m_walk.threads = int(wander(m_random, m_walk.threads, 5, 40, 600));
    return m_walk;
}

StrayKind strayKindFromText(const QString& text)
{
    if (text == QLatin1String("sig"))
        return StrayKind::Signature;
    if (text == QLatin1String("a9"))
        return StrayKind::NotA9;
    if (text == QLatin1String("short"))
        return StrayKind::Short;
    return StrayKind::None;
}

QByteArray strayDatagram(StrayKind kind)
{
    const QByteArray decoy = heapReplyText(HeapSample{1111111111, 111111, 11, 11});
    switch (kind) {
    case StrayKind::Signature: {
        QByteArray d = qv::wire::WrapBytes(decoy);
        // Changed after wrapping, so that the first byte alone differs from a regular reply.
        d[0] = char(0xEF);
        return d;
    }
    case StrayKind::NotA9:
        return qv::wire::WrapBytes("B9" + decoy.mid(2));
    case StrayKind::Short:
        return qv::wire::WrapBytes({}).left(3);
    case StrayKind::None:
        break;
    }
    return {};
}

// The split is at the first comma and b stays text: "3,4,5" gives 3 and "4,5". Nothing before the
// comma, or nothing after it, gives false.
bool parsePair(const QString& text, int* a, QString* b)
{
    const int comma = int(text.indexOf(QLatin1Char(',')));
    if (comma <= 0)
        return false;
    bool ok = false;
    *a = text.left(comma).toInt(&ok);
    *b = text.mid(comma + 1);
    return ok && !b->isEmpty();
}

} // namespace simserver
