#pragma once
// One running instance per user: an exclusive lock on a file in $XDG_RUNTIME_DIR (else /tmp,
// the file name carrying the user id). The lock ends with the process, however it ends.

#include <QString>

namespace qv::os {

class SingleInstance {
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // true when this object holds the lock now (also when it already held it); false when
    // another process (or another object) holds it, or the lock file cannot be opened.
    bool tryAcquire();
    bool held() const { return fd_ >= 0; }
    void release();
    QString lockFile() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
};

}  // namespace qv::os
