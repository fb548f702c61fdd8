// The client settings file: the reader on any settings.xml, and the settings it read come back
// unchanged (keys and every field; the order of levels is the writer's) after the writer has
// stored them and the file is read again.
#include "qtsupport.h"

#include "admin/devices/clientsettings.h"

#include <QFile>

namespace {

QStringList dump(const qv::admin::colSettings& settings) {
    QStringList out;
    for (int i = 1; i <= settings.Count(); ++i) {
        const auto s = settings.Item(i);
        out << settings.keyAt(i) + QLatin1Char('|') + s->settingLevel + QLatin1Char('|') + s->settingLevelValue
                   + QLatin1Char('|') + QString::number(s->settingID) + QLatin1Char('|') + s->settingName
                   + QLatin1Char('|') + (s->settingEnabled ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char('|')
                   + s->settingUpdated + QLatin1Char('|') + s->settingValue + QLatin1Char('|') + s->settingNotes;
    }
    // The writer puts the levels in its own order: compared as a set.
    out.sort();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ensureCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace qv::admin;
    const QString file = fuzz::inputFile("settings.xml", data, size);
    colSettings settings;
    ClientSettingsFile read;
    if (!DeviceSettings_Read(file, 210, settings, read).rootFound)
        return 0;
    const QStringList first = dump(settings);
    QByteArray bytes;
    try {
        bytes = DeviceSettings_Write(settings, 210, read);
    } catch (...) {
        FUZZ_CHECK(false);   // what was read can always be written
    }
    QFile out(file);
    FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size());
    out.close();
    colSettings again;
    ClientSettingsFile reread;
    FUZZ_CHECK(DeviceSettings_Read(file, 210, again, reread).rootFound);
    const QStringList second = dump(again);
    for (qsizetype i = 0; i < first.size(); ++i)
        if (first.at(i) != second.value(i))
            std::fprintf(stderr, "changed: %s -> %s\n", qPrintable(first.at(i)), qPrintable(second.value(i)));
    FUZZ_CHECK(second == first);
    return 0;
}
