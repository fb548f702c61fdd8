/*
 * Keeps a whole file in memory when constructed and writes it back on restore, then has the
 * registered callbacks re-read it.
 */
#include "admin/serverlink/fetchedcopy.h"

#include <QFile>
#include <QSaveFile>

namespace qv::admin {

FetchedCopy::FetchedCopy(const QString& localPath) : path_(localPath)
{
    QFile f(path_);
    existed_ = !path_.isEmpty() && f.exists();
    if (existed_ && f.open(QIODevice::ReadOnly))
        bytes_ = f.readAll();
}

void FetchedCopy::onRestore(std::function<void()> reread)
{
    rereaders_.push_back(std::move(reread));
}

bool FetchedCopy::restore() const
{
    if (path_.isEmpty())
        return false;
    bool back = true;
    if (!existed_) {
        back = !QFile::exists(path_) || QFile::remove(path_);
    } else {
        QFile current(path_);
        const bool same = current.open(QIODevice::ReadOnly) && current.size() == bytes_.size()
                          && current.readAll() == bytes_;
        current.close();
        if (!same) {
            // QSaveFile writes to a temporary file and replaces the target at commit, so a write
            // that fails halfway leaves the present file whole.
            QSaveFile f(path_);
            back = f.open(QIODevice::WriteOnly) && f.write(bytes_) == bytes_.size() && f.commit();
        }
    }
    // The re-readers run even when writing back failed, so memory follows whatever the file now
    // holds.
    for (const auto& reread : rereaders_)
        reread();
    return back;
}

} // namespace qv::admin
