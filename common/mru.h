#pragma once
// The recently used server addresses, most recent first, kept in an INI file under [SERVERS]
// as mru1 .. mru100. The administrator and the heap monitor each keep their own list in their
// own INI file.

#include <QString>
#include <QStringList>

namespace qv::common {

inline constexpr int kMruMax = 100;

// Reads mru1, mru2, ... up to mru100 (at most 99 characters each) and stops at the first key that
// is missing or empty; an address already read (compared without case) is skipped.
QStringList mruLoad(const QString& iniPath);

// Removes every entry equal to server (blanks trimmed, case ignored), puts server as given at the
// front, removes every mru key of [SERVERS] (other keys stay) and writes the list in order, at
// most 100 keys. A failed write shows
// the error box titled " mruAdd " and keeps the list in memory.
void mruAdd(const QString& iniPath, QStringList& list, const QString& server);

} // namespace qv::common
