/*
 * Chooses which settings of an XML file apply to one device and packs them into request
 * parameters. Scopes are the elements at depth 2 and settings those at depth 3; each scope is
 * ranked against the device, and for each option id the setting from the closest scope is kept.
 * The chosen items then give the stamp of the push, and items and stamp together are cut into
 * batches that respect the client's limits.
 */
#include "simserver/settingspush.h"

#include "platform/text/ansi.h"

#include <QFile>
#include <QMap>
#include <QXmlStreamReader>

namespace simserver {

namespace {

// Both limits have to fit the fields pushParameters writes them into: two digits for the item
// count, three for the text length.
constexpr int kMaxItems = 99;
constexpr int kMaxText = 513;
const QString kNoStamp = QStringLiteral("00000000000000");

// Brings both sides of a comparison to one form, so separators and letter case in a hardware
// address make no difference.
QString plainMac(QString mac)
{
    return mac.remove(QLatin1Char(':')).remove(QLatin1Char('-')).trimmed().toUpper();
}

// How closely a scope names the device: 0 not at all; the narrower level wins (README).
struct Match {
    int rank = 0;
    quint64 width = 0;   // addresses in the range (a narrower range wins among ranges)
};

// Ranks rise from global (1) through device type (2), address range (3) and range with device type
// (4) to hardware address (5). Rank 0 means the settings under this scope are not for the device.
Match matchScope(const QXmlStreamAttributes& a, const PushDevice& d, int build)
{
    const QString level = a.value(QStringLiteral("level")).toString();
    const QString value = a.value(QStringLiteral("value")).toString();
    if (level == QLatin1String("global"))
        return {1, 0};
    if (level == QLatin1String("device"))
        return value.trimmed().compare(d.deviceType.trimmed(), Qt::CaseInsensitive) == 0 && !value.trimmed().isEmpty()
                   ? Match{2, 0}
                   : Match{};
    if (level == QLatin1String("iprange")) {
        const QString lowText = a.value(QStringLiteral("lowrange")).toString().trimmed();
        // Without a highrange attribute the range is the single address in lowrange. If the
        // attribute is present but empty, the address is null and the scope does not match.
        const QString highText = a.hasAttribute(QStringLiteral("highrange")) ? a.value(QStringLiteral("highrange")).toString().trimmed()
                                                                              : lowText;
        const QHostAddress low(lowText), high(highText);
        bool ok = false;
        // The range test compares IPv4 addresses as numbers, so a device address with no IPv4 form
        // matches no range.
        const quint32 at = d.address.toIPv4Address(&ok);
        if (!ok || low.isNull() || high.isNull() || at < low.toIPv4Address() || at > high.toIPv4Address())
            return {};
        const QString type = build >= 145 ? a.value(QStringLiteral("devicetype")).toString().trimmed() : QString();
        if (!type.isEmpty() && type.compare(d.deviceType.trimmed(), Qt::CaseInsensitive) != 0)
            return {};
        // The width is the distance between the ends: 0 for a single address, 255 for a range of
        // 256.
        return {type.isEmpty() ? 3 : 4, quint64(high.toIPv4Address()) - low.toIPv4Address()};
    }
    if (level == QLatin1String("mac"))
        return plainMac(value) == plainMac(d.mac) && !d.mac.isEmpty() ? Match{5, 0} : Match{};
    return {};
}

// Strictly better: on a tie the answer is false, so of two equally close scopes the one earlier in
// the file keeps its setting.
bool better(const Match& a, const Match& b)
{
    if (a.rank != b.rank)
        return a.rank > b.rank;
    return a.rank >= 3 && a.rank <= 4 && a.width < b.width;
}

} // namespace

QList<PushItem> pushItemsFor(const QString& path, const PushDevice& device, int build)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader x(&f);
    // Keyed by option id, which also puts the result in id order.
    QMap<int, std::pair<Match, PushItem>> chosen;
    int depth = 0;
    Match scope;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        if (depth == 2) {
            scope = matchScope(x.attributes(), device, build);
            continue;
        }
        if (depth != 3)
            continue;
        const QXmlStreamAttributes a = x.attributes();
        const int id = a.value(QStringLiteral("id")).toInt();
        const bool enabled = a.value(QStringLiteral("enabled")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        PushItem item{id, QString(), a.value(QStringLiteral("updated")).toString()};
        // The setting's own text, not its notes.
        while (!x.atEnd()) {
            // This inner loop collects the text up to the setting's own end tag. It swallows that
            // tag, so the outer loop never sees it and the depth has to be lowered by hand
            // afterwards.
            const auto t = x.readNext();
            if (t == QXmlStreamReader::Characters)
                item.value += x.text();
            else if (t == QXmlStreamReader::StartElement)
                x.skipCurrentElement();
            else if (t == QXmlStreamReader::EndElement)
                break;
        }
        --depth;
        item.value = item.value.trimmed();
        // Tested after the element was read to its end, so a skipped setting leaves reader and
        // depth in step.
        if (!enabled || scope.rank == 0 || id < 1 || id > 998)
            continue;
        const auto it = chosen.constFind(id);
        if (it == chosen.cend() || better(scope, it->first))
            chosen.insert(id, {scope, item});
    }
    // Iterating a QMap yields its values, so the pair unpacked below is the scope match and the
    // item.
    QList<PushItem> items;
    for (const auto& [match, item] : chosen)
        items.append(item);
    return items;
}

QString pushStamp(const QList<PushItem>& items)
{
    QString latest = kNoStamp;
    for (const PushItem& i : items) {
        bool digits = i.updated.size() == 14;
        for (const QChar c : i.updated)
            digits = digits && c.isDigit();
        // With exactly 14 digits on both sides, comparing as text orders the stamps as numbers
        // would.
        if (digits && i.updated > latest)
            latest = i.updated;
    }
    return latest;
}

QList<QByteArray> pushParameters(const QList<PushItem>& items, const QString& stamp)
{
    QList<QList<QByteArray>> batches(1);
    int length = 0;
    for (const PushItem& i : items) {
        // The tilde separates the items of a batch, so a value that holds one would be split on
        // arrival.
        if (i.value.contains(QLatin1Char('~')))
            continue;
        // Windows-1252, as every text on the wire ("€" is 0x80).
        const QByteArray item = QByteArray::number(i.id).rightJustified(3, '0') + qv::text::toAnsi(i.value);
        // The joining tilde counts towards the limit. After an item of 300 bytes, one of 212 still
        // fits (300 + 1 + 212 = 513), while one of 213 opens a new batch.
        const int added = int(item.size()) + (batches.last().isEmpty() ? 0 : 1);
        if (batches.last().size() == kMaxItems || length + added > kMaxText) {
            batches.append(QList<QByteArray>());
            length = 0;
        }
        // Worked out again because the item may just have become the first of a new batch, where
        // no separator precedes it.
        length += int(item.size()) + (batches.last().isEmpty() ? 0 : 1);
        batches.last().append(item);
    }
    QList<QByteArray> out;
    for (int b = 0; b < batches.size(); ++b) {
        // With nothing to send, the one initial batch is empty and the result is an empty list, so
        // no request is made.
        const QList<QByteArray>& batch = batches.at(b);
        if (batch.isEmpty())
            continue;
        const QByteArray text = batch.join('~');
        const QByteArray stampText = (b == batches.size() - 1 ? stamp : kNoStamp).toLatin1();
        out.append(QByteArray::number(batch.size()).rightJustified(2, '0') + '~' + stampText + '~'
                   + QByteArray::number(text.size()).rightJustified(3, '0') + '~' + text);
    }
    return out;
}

} // namespace simserver
