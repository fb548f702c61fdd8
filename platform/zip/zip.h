#pragma once
// Zip archives: ZipIt packs a list of local files into a new archive, UnzipArchive unpacks (or
// lists) an archive into one folder. Names inside an archive come from outside and are checked
// before anything is written: no absolute path, no "..", regular files only.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qv::zip {

// Result codes of ZipIt: 0 success; libzip's error number; kUnexpected for anything else.
inline constexpr int kUnexpected = 100;

// Packs files (full local paths) into archivePath, replacing an existing archive, at level 0-9;
// entries keep their folder names only with keepFolders (else the bare file name). perFile runs
// after each file is taken. An unreadable file fails the whole archive, which is then not left
// behind.
int ZipIt(const QStringList& files, const QString& archivePath, int level, bool keepFolders,
          const std::function<void()>& perFile = {});

struct UnzipOptions {
    QString archive;
    QString folder;              // target folder; must exist
    bool listOnly = false;       // report the entries, write nothing
    bool keepFolders = false;    // recreate the entries' folders below folder
    // Asked once for the password of an encrypted archive; nullopt: the user declined.
    std::function<std::optional<QString>()> password;
};

struct UnzipResult {
    bool ok = false;
    QStringList entries;         // entry names, trimmed and lower-cased, in archive order
    bool passwordDeclined = false;
    QString error;               // why it failed, for the audit log
};

// Every entry, existing files overwritten without asking. An archive with an absolute or ".."
// entry, or one that is no zip archive, fails before anything is written.
UnzipResult UnzipArchive(const UnzipOptions& options);

} // namespace qv::zip
