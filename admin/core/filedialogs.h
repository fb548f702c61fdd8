#pragma once
// The administrator's open and save dialogs for local files, through the prompt seam: a filter
// chosen by the caller's pattern, the full path chosen (empty on cancel) and the bare file name
// handed back.

#include <QString>

namespace qv::admin {

// The filter of the open dialog for a pattern ("*.xml" -> "XML Files (*.xml)", ...); the package
// flag gives the deployment-package filter; an unknown pattern gives all files.
QString BrowseFilter(const QString& pattern, bool package = false);

// "Select Local File", requiring an existing file. On success pattern becomes the chosen file's
// name without its folder; on cancel the result is "" and pattern keeps its value.
QString BrowseOpenFile(const QString& initialFolder, QString& pattern, bool package = false);

// "Save Local File", proposing fileName in initialFolder. filter: a filter as BrowseFilter gives
// ("" for all files). On success fileName becomes the chosen name without its folder.
QString BrowseSaveFile(const QString& initialFolder, QString& fileName, const QString& filter = {});

// The path up to and including its last "/", "" when it has none.
QString PathOnly(const QString& path);
// The path exists and is a folder.
bool FolderExists(const QString& path);

} // namespace qv::admin
