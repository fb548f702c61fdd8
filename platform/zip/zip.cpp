/*
 * Packs files with libzip and unpacks archives in successive passes over the same entries: names
 * first, then types and declared sizes, then the writing. The lists of names are filled in archive
 * order, so one index serves them and libzip alike. Packing reports a code, with 0 for success,
 * while unpacking fills a result with a message. Error codes and texts are read before
 * zip_discard, because they belong to the open archive.
 */
#include "platform/zip/zip.h"

#include "platform/text/ansi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <sys/stat.h>

#include <limits>

namespace qv::zip {

namespace {

QString libzipError(zip_t* archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

// An entry name that may be written below the target folder.
bool safeEntryName(const QString& name)
{
    // Refuses empty names, names starting with a slash or backslash, and those with a colon in
    // second place, as in "C:file".
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return false;
    // Backslashes count as separators too, so "a\..\b" is refused, while "a..b" passes because
    // only a whole part is compared.
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (const QString& p : parts)
        if (p == QLatin1String(".."))
            return false;
    return true;
}

bool isDirectoryEntry(const QString& name)
{
    return name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
}

// Symbolic links and other special files are marked in the Unix part of the attributes; a mode
// without type bits (only permissions, e.g. 0600) says nothing about the type: a plain file.
bool isRegularEntry(zip_t* z, zip_uint64_t index)
{
    zip_uint8_t os = 0;
    zip_uint32_t attributes = 0;
    // Attributes that cannot be read count as not regular, so the entry is refused.
    if (zip_file_get_external_attributes(z, index, 0, &os, &attributes) != 0)
        return false;
    if (os != ZIP_OPSYS_UNIX)
        return true;
    // The Unix mode sits in the upper 16 bits: 0x81A40000 gives 0100644, a regular file, and
    // 0xA1FF0000 gives 0120777, a symbolic link.
    const mode_t mode = mode_t(attributes >> 16);
    return (mode & S_IFMT) == 0 || S_ISREG(mode);
}

QString mib(qint64 bytes)
{
    // Whole values get no decimals: 1048576 gives "1", 1572864 gives "1.5".
    return QString::number(double(bytes) / (1 << 20), 'f', bytes % (1 << 20) ? 1 : 0);
}

} // namespace

int ZipIt(const QStringList& files, const QString& archivePath, int level, bool keepFolders,
          const std::function<void()>& perFile)
{
    try {
        QFile::remove(archivePath);
        int error = 0;
        zip_t* z = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!z)
            return error ? error : kUnexpected;
        for (const QString& file : files) {
            const QFileInfo info(file);
            QString entry = info.fileName();
            if (keepFolders) {
                entry = file;
                while (entry.startsWith(QLatin1Char('/')))
                    entry.remove(0, 1);
            }
            // The source only names the file; libzip reads and compresses it in zip_close, so the
            // files must stay in place until then. perFile accordingly reports files added, not
            // files compressed.
            zip_source_t* source = zip_source_file(z, QFile::encodeName(file).constData(), 0, -1);
            if (!source) {
                const int code = zip_error_code_zip(zip_get_error(z));
                zip_discard(z);
                QFile::remove(archivePath);
                return code ? code : kUnexpected;
            }
            // With ZIP_FL_OVERWRITE a later file of the same entry name takes the place of the
            // earlier one: without keepFolders, "a/x.txt" and "b/x.txt" leave only the second.
            const zip_int64_t index = zip_file_add(z, entry.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                // libzip takes over the source only when adding succeeds; after a failure it is
                // still ours to free.
                zip_source_free(source);
                const int code = zip_error_code_zip(zip_get_error(z));
                zip_discard(z);
                QFile::remove(archivePath);
                return code ? code : kUnexpected;
            }
            // Levels are clamped to 0 to 9; 0 leaves the choice of level to libzip.
            zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(qBound(0, level, 9)));
            if (perFile)
                perFile();
        }
        // This is where the archive is actually written. A failed zip_close leaves it open, so it
        // still has to be discarded.
        if (zip_close(z) != 0) {
            const int code = zip_error_code_zip(zip_get_error(z));
            zip_discard(z);
            QFile::remove(archivePath);
            return code ? code : kUnexpected;
        }
        return 0;
    } catch (...) {
        return kUnexpected;
    }
}

UnzipResult UnzipArchive(const UnzipOptions& o)
{
    UnzipResult r;
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(o.archive).constData(), ZIP_RDONLY, &error);
    if (!z) {
        // A failed open leaves no archive to ask for a message, so the text is made from the bare
        // code.
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        r.error = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        return r;
    }
    const zip_int64_t count = zip_get_num_entries(z, 0);
    QStringList names;
    // Every name is checked before the first byte is written.
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        if (!safeEntryName(name)) {
            r.error = QStringLiteral("The archive holds the entry '%1', which would be written outside its folder.").arg(name);
            zip_discard(z);
            return r;
        }
        names << name;
        // o.only is compared with this form, so its names must be trimmed and in lower case to
        // match.
        r.entries << name.trimmed().toLower();
    }
    // Links and special files, and sizes over the caps, are refused before anything is written.
    qint64 declaredTotal = 0;
    const auto wanted = [&o, &r](zip_int64_t i) { return o.only.isEmpty() || o.only.contains(r.entries.at(int(i))); };
    for (zip_int64_t i = 0; i < count && !o.listOnly; ++i) {
        const QString& name = names.at(int(i));
        if (isDirectoryEntry(name) || !wanted(i))
            continue;
        if (!isRegularEntry(z, zip_uint64_t(i))) {
            r.error = QStringLiteral("The archive holds the entry '%1', which is a link or a special file.").arg(name);
            zip_discard(z);
            return r;
        }
        zip_stat_t st;
        // An entry without a declared size cannot be judged here; the count kept while reading
        // covers it.
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            continue;
        // The size is unsigned: converted directly, a value above the qint64 range could turn
        // negative and slip under the caps.
        const qint64 size = st.size > zip_uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                                       : qint64(st.size);
        if (o.maxEntryBytes > 0 && size > o.maxEntryBytes) {
            r.error = QStringLiteral("The archive entry '%1' holds %2 MiB, more than the %3 MiB an entry may hold.")
                          .arg(name, mib(size), mib(o.maxEntryBytes));
            zip_discard(z);
            return r;
        }
        // The sum stops at the largest qint64 instead of overflowing. With a total cap of 10 MiB,
        // two entries of 6 MiB are refused at the second.
        declaredTotal = size > std::numeric_limits<qint64>::max() - declaredTotal ? std::numeric_limits<qint64>::max()
                                                                                   : declaredTotal + size;
        if (o.maxTotalBytes > 0 && declaredTotal > o.maxTotalBytes) {
            r.error = QStringLiteral("The archive holds more than the %1 MiB its entries may hold together (at the "
                                     "entry '%2').")
                          .arg(mib(o.maxTotalBytes), name);
            zip_discard(z);
            return r;
        }
    }
    // Listing ends here with the names checked and r.entries filled; types and sizes were not
    // looked at.
    if (o.listOnly) {
        zip_discard(z);
        r.ok = true;
        return r;
    }
    const QDir folder(o.folder);
    bool passwordAsked = false;
    qint64 written = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString& name = names.at(int(i));
        if (isDirectoryEntry(name) || !wanted(i) || !isRegularEntry(z, zip_uint64_t(i)))
            continue;
        // For "Dir/File.TXT" a selection by o.only gives "dir/file.txt", keepFolders gives
        // "Dir/File.TXT", and otherwise only "File.TXT" remains.
        const QString relative = !o.only.isEmpty() ? r.entries.at(int(i))
                                 : o.keepFolders ? QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))
                                               : QFileInfo(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
        if (relative.isEmpty())
            continue;
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        // The password is asked for at the first encrypted entry to be written, and once only; as
        // the archive's default it then serves the later ones. A missing callback counts as
        // declining.
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE && !passwordAsked) {
            passwordAsked = true;
            const std::optional<QString> pw = o.password ? o.password() : std::nullopt;
            if (!pw) {
                r.passwordDeclined = true;
                r.error = QStringLiteral("No password was given for the archive.");
                zip_discard(z);
                return r;
            }
            // The password works as bytes, so the encoding must be the one used when packing.
            zip_set_default_password(z, (o.ansiPassword ? qv::text::toAnsi(*pw) : pw->toUtf8()).constData());
        }
        zip_file_t* in = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!in) {
            r.error = libzipError(z);
            zip_discard(z);
            return r;
        }
        const QString target = folder.filePath(relative);
        if (o.keepFolders)
            QDir().mkpath(QFileInfo(target).absolutePath());
        // QSaveFile writes to a temporary file and replaces the target on commit, so an existing
        // file stays as it was until its entry has been read in full.
        QSaveFile out(target);
        bool fine = out.open(QIODevice::WriteOnly);
        char buffer[65536];
        zip_int64_t n = 0;
        qint64 entryBytes = 0;
        QString overCap;
        while (fine && (n = zip_fread(in, buffer, sizeof buffer)) > 0) {
            // The data may run past what the directory declared: counted as it comes.
            entryBytes += n;
            written += n;
            if (o.maxEntryBytes > 0 && entryBytes > o.maxEntryBytes)
                overCap = QStringLiteral("The archive entry '%1' holds more than the %2 MiB an entry may hold.")
                              .arg(name, mib(o.maxEntryBytes));
            else if (o.maxTotalBytes > 0 && written > o.maxTotalBytes)
                overCap = QStringLiteral("The archive holds more than the %1 MiB its entries may hold together (at "
                                         "the entry '%2').")
                              .arg(mib(o.maxTotalBytes), name);
            // The caps are tested before the write, so the block that crosses one is not written.
            fine = overCap.isEmpty() && out.write(buffer, n) == n;
        }
        // The cap goes first because n is still positive then. A negative n is a read error, which
        // leaves fine true, so it is cleared here to stop the commit.
        if (!overCap.isEmpty()) {
            r.error = overCap;
        } else if (n < 0) {
            fine = false;
            r.error = QString::fromLocal8Bit(zip_file_strerror(in));
        } else if (!fine) {
            r.error = out.errorString();
        }
        zip_fclose(in);
        if (!fine)
            out.cancelWriting();
        // Entries committed in earlier rounds stay in the folder when a later one fails.
        if (!fine || !out.commit()) {
            if (r.error.isEmpty())
                r.error = out.errorString();
            zip_discard(z);
            return r;
        }
    }
    zip_discard(z);
    r.ok = true;
    return r;
}

} // namespace qv::zip
