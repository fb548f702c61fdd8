/*
 * Reads and writes the monitor's settings in the SYSTEM section of an INI file and checks numbers
 * typed by the user. Reading replaces out-of-range numbers with defaults, so callers get usable
 * settings even from an empty file. The writers store what they are given without a range check
 * and return the result of the write, so typed values must pass the entry rules first.
 */
#include "tools/heapwatch/heapsettings.h"

#include "platform/ini/profile.h"

#include <cmath>

namespace qv::heapwatch {

namespace {

const QString kSystem = QStringLiteral("SYSTEM");

// "room for n characters": the value is cut to n characters.
QString readKey(const QString& iniPath, const char* key, const char* defaultValue, int room)
{
    // The size passed on is one more than the characters kept: room 2 passes 3.
    return qv::ini::getString(iniPath, kSystem, QString::fromLatin1(key), QString::fromLatin1(defaultValue), room + 1);
}

bool writeKey(const QString& iniPath, const char* key, const QString& value)
{
    return qv::ini::writeString(iniPath, kSystem, QString::fromLatin1(key), value);
}

// The number at the start of an entry as a typed number reads: blanks, an optional sign, digits
// and a decimal fraction; 0 when there is none.
double enteredNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    // isDigit also accepts digits of other scripts; the test against 128 leaves only 0 to 9.
    while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128)
        ++end;
    if (end < t.size() && t[end] == QLatin1Char('.')) {
        ++end;
        while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128)
            ++end;
    }
    bool ok = false;
    // "2.9 s" gives 2.9 and "1e3" stops at the letter and gives 1. "abc" leaves an empty piece,
    // which fails to convert and gives 0, a value both entry rules refuse.
    const double v = t.left(end).toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace

HeapSettings readHeapSettings(const QString& iniPath)
{
    HeapSettings s;
    s.lastServer = readKey(iniPath, "LastServer", "", 499).trimmed();
    // Exact match: "m" or "MB" reads as kilobytes.
    s.unit = readKey(iniPath, "SampleUnit", "K", 2) == QLatin1String("M") ? SampleUnit::Megabytes
                                                                           : SampleUnit::Kilobytes;
    const qint64 interval = leadingWhole(readKey(iniPath, "SampleInterval", "3", 2));
    // A stored 0 or 15 falls back to 3; room 2 is just enough for "10".
    s.interval = interval >= 1 && interval <= 10 ? int(interval) : 3;
    const qint64 samples = leadingWhole(readKey(iniPath, "SamplesToDisplay", "50", 3));
    s.samples = samples >= 10 && samples <= 100 ? int(samples) : 50;
    s.lineWidth = leadingWhole(readKey(iniPath, "LineWidth", "1", 1)) == 1 ? 1 : 2;
    // One character is kept and case is ignored, so "yes" switches logging on.
    s.logToCsv = readKey(iniPath, "LogToCSV", "N", 1).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
    return s;
}

bool writeLastServer(const QString& iniPath, const QString& server) { return writeKey(iniPath, "LastServer", server); }

bool writeSampleUnit(const QString& iniPath, SampleUnit unit)
{
    return writeKey(iniPath, "SampleUnit", unit == SampleUnit::Megabytes ? QStringLiteral("M") : QStringLiteral("K"));
}

bool writeSampleInterval(const QString& iniPath, int seconds)
{
    return writeKey(iniPath, "SampleInterval", QString::number(seconds));
}

bool writeSamplesToDisplay(const QString& iniPath, int samples)
{
    return writeKey(iniPath, "SamplesToDisplay", QString::number(samples));
}

bool writeLineWidth(const QString& iniPath, int pixels) { return writeKey(iniPath, "LineWidth", QString::number(pixels)); }

bool writeLogToCsv(const QString& iniPath, bool on)
{
    return writeKey(iniPath, "LogToCSV", on ? QStringLiteral("Y") : QStringLiteral("N"));
}

// The fraction is dropped before the range check: 10.9 is accepted as 10, while 0.9 becomes 0 and
// is refused.
std::optional<int> sampleIntervalEntry(const QString& text)
{
    const double whole = std::trunc(enteredNumber(text));
    if (whole >= 1 && whole <= 10)
        return int(whole);
    return std::nullopt;
}

// Unlike the interval, a fraction is refused rather than dropped: 10.5 fails, 10.0 gives 10.
std::optional<int> samplesToDisplayEntry(const QString& text)
{
    const double v = enteredNumber(text);
    if (v == std::trunc(v) && v >= 10 && v <= 100)
        return int(v);
    return std::nullopt;
}

} // namespace qv::heapwatch
