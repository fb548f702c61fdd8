/*
 * Runs the local open and save dialogs through the shared prompter and hands back two results: the
 * full path as the return value and the bare file name through the reference parameter. Opening
 * derives its filter from a pattern, while saving takes finished filter text. A blank path counts
 * as a cancel and leaves the reference parameter untouched.
 */
#include "admin/core/filedialogs.h"

#include "platform/ui/prompt.h"

#include <QDir>
#include <QFileInfo>

namespace qv::admin {

namespace {

// The dialog itself lets "*.*" match names without a dot too.
const QString kAllFiles = QStringLiteral("All Files (*.*)");

} // namespace

QString BrowseFilter(const QString& pattern, bool package)
{
    if (package)
        return QStringLiteral("Deployment Package (*.sdp)");
    static const std::pair<const char*, const char*> kFilters[] = {
        {"*.xml", "XML Files (*.xml)"},
        {"*.reg", "Registry Files (*.reg)"},
        {"*.rgx", "RegEx Files (*.rgx)"},
        {"*.spm", "Software Provisioning Manifest Files (*.spm)"},
        {"*.qvc", "Server Configuration Files (*.qvc)"},
        {"*.map", "Screen Map Files (*.map)"},
    };
    // The comparison is exact and case-sensitive, so "*.XML" falls through to all files.
    for (const auto& [p, filter] : kFilters) {
        if (pattern == QLatin1String(p))
            return QString::fromLatin1(filter);
    }
    return kAllFiles;
}

QString BrowseOpenFile(const QString& initialFolder, QString& pattern, bool package)
{
    const QString path = qv::ui::prompter().openFile(QStringLiteral("Select Local File"),
                                                     BrowseFilter(pattern, package), initialFolder);
    if (path.trimmed().isEmpty())
        return QString();
    // The pattern is replaced by a name such as "hosts.xml"; passed in again as it stands, it
    // matches no entry of BrowseFilter and gives all files.
    pattern = QFileInfo(path).fileName();
    return path;
}

QString BrowseSaveFile(const QString& initialFolder, QString& fileName, const QString& filter)
{
    QString start = fileName;
    // filePath returns an absolute fileName unchanged, so the folder applies only to relative
    // names.
    if (!initialFolder.isEmpty())
        start = QDir(initialFolder).filePath(fileName);
    const QString path = qv::ui::prompter().saveFile(QStringLiteral("Save Local File"),
                                                     filter.isEmpty() ? kAllFiles : filter, start);
    if (path.trimmed().isEmpty())
        return QString();
    fileName = QFileInfo(path).fileName();
    return path;
}

QString PathOnly(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // The slash is kept: "C:/a/b.xml" gives "C:/a/". Only "/" counts as a separator here.
    return slash < 0 ? QString() : path.left(slash + 1);
}

bool FolderExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace qv::admin
