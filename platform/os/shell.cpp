#include "platform/os/shell.h"

#include <QProcess>

namespace qv::os {

bool shellOpen(const QString& fileOrUrl)
{
    if (fileOrUrl.isEmpty())
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {fileOrUrl});
}

}  // namespace qv::os
