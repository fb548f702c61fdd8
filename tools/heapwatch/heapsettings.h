#pragma once
// heapwatch.ini [SYSTEM]: what the monitor reads at start-up (with its checks) and the texts the
// settings menu writes; the two input-box rules.

#include "tools/heapwatch/heapdata.h"

#include <QString>

#include <optional>

namespace qv::heapwatch {

struct HeapSettings {
    QString lastServer;
    SampleUnit unit = SampleUnit::Kilobytes;
    int interval = 3;      // seconds, 1-10
    int samples = 50;      // samples to display, 10-100
    int lineWidth = 1;     // pixels, 1 or 2
    bool logToCsv = false;
};

// Reads [SYSTEM] with the defaults and range checks; nothing is reported.
HeapSettings readHeapSettings(const QString& iniPath);

// Each writes its key of [SYSTEM]; false when the file cannot be written.
bool writeLastServer(const QString& iniPath, const QString& server);
bool writeSampleUnit(const QString& iniPath, SampleUnit unit);
bool writeSampleInterval(const QString& iniPath, int seconds);
bool writeSamplesToDisplay(const QString& iniPath, int samples);
bool writeLineWidth(const QString& iniPath, int pixels);
bool writeLogToCsv(const QString& iniPath, bool on);

// The input boxes: the whole part of the number entered must be 1 to 10 (interval); the number
// must be a whole number of 10 to 100 (samples). nullopt refuses the entry.
std::optional<int> sampleIntervalEntry(const QString& text);
std::optional<int> samplesToDisplayEntry(const QString& text);

} // namespace qv::heapwatch
