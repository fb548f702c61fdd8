#pragma once
// A server file's local copy as it was before an edit was written into it. The local copy is
// what every later save uploads whole, so when the server refuses an upload the copy goes back to
// what the server holds, and with it whatever in memory was read from it: a window that stays
// open keeps what the user typed (a second try writes it again), and a Cancel, or a save of
// something else, then carries nothing the server never took.

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace qv::admin {

class FetchedCopy {
public:
    // Keeps the file at localPath as it is now ("" keeps nothing; restore then does nothing).
    explicit FetchedCopy(const QString& localPath);

    // Run by restore after the file is back, in the order given: re-read the state in memory
    // that came from the file.
    void onRestore(std::function<void()> reread);

    // Puts the kept bytes back (removes a file that did not exist), unless the file already
    // holds them, then runs the re-readers. False when the file could not be written back.
    bool restore() const;

    const QString& path() const { return path_; }

private:
    QString path_;
    QByteArray bytes_;
    bool existed_ = false;
    std::vector<std::function<void()>> rereaders_;
};

} // namespace qv::admin
