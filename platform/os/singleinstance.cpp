#include "platform/os/singleinstance.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::os {

namespace {

QString lockPathFor(const QString& name)
{
    QString safe;
    for (QChar c : name)
        safe.append(c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.' ? c : QChar(u'_'));
    if (safe.isEmpty() || safe.startsWith(u'.'))
        safe.prepend(u"qv");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QDir(runtime).exists())
        return runtime + QLatin1Char('/') + safe + QStringLiteral(".lock");
    // /tmp is shared by every user: the user id keeps the locks of different users apart.
    return QStringLiteral("/tmp/%1-%2.lock").arg(safe).arg(::getuid());
}

}  // namespace

SingleInstance::SingleInstance(const QString& name) : path_(lockPathFor(name)) {}

SingleInstance::~SingleInstance() { release(); }

bool SingleInstance::tryAcquire()
{
    if (fd_ >= 0)
        return true;
    // Close-on-exec: a program we start (the session monitor) must not inherit the lock.
    // No-follow: a link planted in /tmp must not make us create or lock another file.
    const int fd = ::open(path_.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void SingleInstance::release()
{
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace qv::os
