/*
 * Reads the local copy of a server file, lets the caller's writer turn it into new text, replaces
 * the local copy with that text and uploads it. Each step runs only when the one before it
 * succeeded, so a writer that throws leaves both copies as they were.
 */
#include "admin/deployment/savefile_p.h"

#include "admin/core/globals.h"
#include "admin/core/readstate.h"
#include "admin/core/runerror.h"
#include "admin/core/servers.h"
#include "admin/serverlink/configfiles.h"
#include "platform/ui/prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qv::admin {

bool Deployment_SaveServerFile(ServerLink& link, const QString& name, const QString& title, const QString& routine,
                               const std::function<QByteArray(const QByteArray& stored)>& write)
{
    if (!currentServer || !ServerFile_MayWrite(name, title))
        return false;
    const QString path = ConfigFile_LocalPath(*currentServer, name);
    if (path.isEmpty())
        return false;
    // Stays empty when the local copy cannot be opened, so the writer must cope with empty input.
    QByteArray stored;
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            stored = f.readAll();
    }
    QByteArray text;
    try {
        text = write(stored);
    } catch (const RunError& e) {
        ShowRunError(e, routine);
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    // Unbuffered: a buffered QSaveFile commits a short write (a full disk) as if it were whole.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || out.write(text) != text.size() || !out.commit()) {
        ShowRunError(RunError{75, QStringLiteral("Path/File access error")}, routine);
        return false;
    }
    // The upload comes after the commit, so a failure here returns false with the local copy
    // already replaced.
    if (!ConfigFilePut(link, name)) {
        ui::MsgBox(QStringLiteral("Unable to save settings to server.\r\nMake sure the server is running and that a "
                                  "valid IP route exists."),
                   ui::Buttons::OK, ui::Icon::Critical, title);
        return false;
    }
    return true;
}

} // namespace qv::admin
