// The heap monitor's replies: the statistics and heap layouts on any datagram text, and what
// their figures go through: the version table, the sample ring, the chart tables, the tooltip
// and the CSV row.
#include "check.h"

#include "common/serverversions.h"
#include "common/wire/packet.h"
#include "tools/heapwatch/heapdata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace qv::heapwatch;
    const QString text = qv::wire::UnwrapPacket(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))).text;

    const StatsReply stats = parseStatsReply(text);
    FUZZ_CHECK(stats.upSeconds >= 0);
    qv::common::Servers_VersionGet(stats.build);
    FUZZ_CHECK(QDateTime::currentDateTime().addSecs(-stats.upSeconds).isValid());

    const HeapReply heap = parseHeapReply(text);
    FUZZ_CHECK(heap.current >= 0 && heap.free >= 0 && heap.sessions >= 0 && heap.threads >= 0);
    SampleRing ring(3);
    const QDateTime at(QDate(2024, 1, 2), QTime(3, 4, 5));
    for (int i = 0; i < 4; ++i)
        ring.add(Sample{at.addSecs(i), heap.current, heap.free, heap.sessions, heap.threads});
    for (const SampleUnit unit : {SampleUnit::Kilobytes, SampleUnit::Megabytes}) {
        const HeapFigures f = scaleHeap(heap.current, heap.free, unit);
        heapLabel(f);
        const ChartTable table = heapTable(ring, unit);
        FUZZ_CHECK(table.rows.size() == 3);
        for (int series = 0; series <= 4; ++series) heapTooltip(table, series, 2);
        csvRow(ring.oldestFirst().last(), unit);
    }
    countTable(ring);
    threadsLabel(heap.threads);
    return 0;
}
