#pragma once
// The names and kinds of the server's tap-spot collections (tapspots.xml), as the host entry
// dialog offers them.

#include <QList>
#include <QString>
#include <QStringList>

namespace qv::admin {

class ServerLink;

inline constexpr const char* kTapSpotsFile = "tapspots.xml";

// Fetches tapspots.xml and gives every collection's display name ("Default Tap Spots for " +
// host for "5250", "3270" and "VT") and whether it is graphical (empty delimiters), in file
// order. False when the file could not be fetched, or a collection lacks host or delimiters
// (reported); a file that does not parse is reported and gives true with empty lists.
bool Spots_Collections_Load(ServerLink& link, QStringList& names, QList<bool>& graphical);
// The same on a local copy, without fetching; fault (when given) tells why the copy was not read
// to its end ("" when it was).
bool Spots_Collections_Read(const QString& path, QStringList& names, QList<bool>& graphical,
                            QString* fault = nullptr);

} // namespace qv::admin
