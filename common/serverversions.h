#pragma once
// The known server builds and the product version each belongs to. A server reports only its
// build number; whatever shows a version to the user turns the build into text here.

#include <QList>
#include <QString>

#include <climits>
#include <utility>

namespace qv::common {

// Fills the table with the known builds from oldestBuild to newestBuild (start-up does it once;
// calling again replaces the rows). The heap monitor knows only builds 116 to 148, so newer ones
// show there as "Build " + number.
void Servers_VersionsLoad(int oldestBuild = 0, int newestBuild = INT_MAX);

// build is the build number as decimal text. "V" + version + " (" + build + ")" for a known
// build, otherwise "Build " + build. The match is on the text: "0204" is not build 204.
QString Servers_VersionGet(const QString& build);
QString Servers_VersionGet(int build);

// The rows (build, version) newest first; empty before Servers_VersionsLoad.
const QList<std::pair<QString, QString>>& Servers_VersionRows();

} // namespace qv::common
