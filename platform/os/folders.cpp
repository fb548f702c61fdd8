/*
 * Finds the program's folder from the running process, and the data and configuration folders from
 * environment variables with fixed fallbacks. Nothing is cached, so a changed variable shows at
 * the next call, and no folder is created or checked for existence.
 */
#include "platform/os/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <climits>
#include <unistd.h>

namespace qv::os {

namespace {

// An XDG variable counts only when it holds an absolute path; otherwise the default applies.
QString xdgOr(const char* var, const QString& fallbackUnderHome)
{
    const QString v = qEnvironmentVariable(var);
    if (!v.isEmpty() && QDir::isAbsolutePath(v))
        return QDir::cleanPath(v);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + fallbackUnderHome);
}

}  // namespace

QString programFolder()
{
    char buf[PATH_MAX];
    // readlink adds no terminator, so one byte is held back for it.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        buf[n] = '\0';
        return QFileInfo(QString::fromLocal8Bit(buf)).absolutePath();
    }
    // applicationDirPath needs an application object; without one the current folder is the last
    // resort.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString userDataFolder() { return xdgOr("XDG_DATA_HOME", QStringLiteral(".local/share")); }

QString commonDataFolder()
{
    const QString v = qEnvironmentVariable("QV_COMMON_DATA_DIR");
    if (!v.isEmpty())
        return QDir::cleanPath(v);
    return QStringLiteral("/var/lib");
}

QString userConfigFolder() { return xdgOr("XDG_CONFIG_HOME", QStringLiteral(".config")); }

}  // namespace qv::os
