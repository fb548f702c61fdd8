// Start-up reads the administrator's INI file many times; this measures 10,000 reads of a
// 200-key file through the cached reader.
#include "platform/ini/profile.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct IniFixture {
    QTemporaryDir dir;
    QString path;
    explicit IniFixture(bool aged) {
        path = dir.filePath(QStringLiteral("QUORVANTISADMIN.INI"));
        QByteArray text = "[SYSTEM]\r\n";
        for (int i = 0; i < 200; ++i) {
            if (i % 50 == 0 && i)
                text += "\r\n[SECTION" + QByteArray::number(i / 50) + "]\r\n";
            text += "Key" + QByteArray::number(i) + "=value number " + QByteArray::number(i) + "\r\n";
        }
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
        f.close();
        // A file last changed long ago is the usual case; a file changed a moment ago (just
        // copied into the data folder) is compared byte for byte on each read until it settles.
        if (aged && f.open(QIODevice::ReadWrite))
            f.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime);
    }
};

void BM_GetString10k(benchmark::State& state) {
    IniFixture fx(state.range(0) != 0);
    // Keys spread over every section, mixed case, plus misses that fall back to the default.
    QStringList sections, keys;
    for (int i = 0; i < 200; ++i) {
        sections << (i < 50 ? QStringLiteral("system") : QStringLiteral("Section%1").arg(i / 50));
        keys << (i % 7 == 0 ? QStringLiteral("Missing%1").arg(i) : QStringLiteral("KEY%1").arg(i));
    }
    for (auto _ : state) {
        qsizetype total = 0;
        for (int n = 0; n < 10000; ++n) {
            const int i = n % 200;
            total += qv::ini::getString(fx.path, sections[i], keys[i], QStringLiteral("dflt"), 256).size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_GetString10k)->ArgName("aged")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
