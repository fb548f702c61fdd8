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
    // Caps on what is written (0: none): the bytes of one entry and of all entries together.
    // An archive that declares more is refused before anything is written; one whose data runs
    // past what it declared stops at the cap. Either way the entry is named in error.
    qint64 maxEntryBytes = 0;
    qint64 maxTotalBytes = 0;
    // When not empty: only the entries whose trimmed, lower-case name is one of these are
    // written, each under that lower-case name in folder (keepFolders aside); the others stay in
    // the archive and count for no cap.
    QStringList only;
    // The password goes to the archive in Windows-1252 rather than UTF-8 (archives made on
    // systems that keep that code page).
    bool ansiPassword = false;
};

struct UnzipResult {
    bool ok = false;
    QStringList entries;         // entry names, trimmed and lower-cased, in archive order
    bool passwordDeclined = false;
    QString error;               // why it failed, for the audit log
};

// Every entry, existing files overwritten without asking. An archive with an absolute or ".."
// entry, a link or other special file, an entry over a cap, or one that is no zip archive,
// fails before anything is written, error naming the entry. An entry whose Unix mode holds
// permission bits without a file type (as some zip writers make them) is a regular file.
UnzipResult UnzipArchive(const UnzipOptions& options);

} // namespace qv::zip
