// Packing and unpacking: bare names, byte-equal contents, an empty file, names that would leave
// the target folder, something that is no archive.

#include "platform/zip/zip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zip.h>

namespace qv::zip {
namespace {

// Each test gets a new fixture, and so its own temporary folder with in/sub and out, which is
// deleted when the fixture goes. Relative names passed to the helpers are resolved inside that
// folder.
class Zip : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QDir(tmp.path()).mkpath(QStringLiteral("in/sub"));
        QDir(tmp.path()).mkpath(QStringLiteral("out"));
    }
    QString path(const QString& relative) const { return tmp.filePath(relative); }
    // ASSERT_TRUE returns from the function it stands in, which is why this one returns void. The
    // file is closed when f goes out of scope, so its data is on disk before the caller packs it.
    void write(const QString& relative, const QByteArray& data) const
    {
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QByteArray read(const QString& relative) const
    {
        QFile f(path(relative));
        // The marker tells a missing file from an empty one, which matters for empty.xml, expected
        // to read back as no bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir tmp;
};

TEST_F(Zip, RoundTripKeepsBytesUnderBareNames)
{
    QByteArray big;
    // The pattern runs through all values from 0 to 250, starting 0, 7, 14, so the data holds zero
    // bytes and bytes above 127.
    for (int i = 0; i < 200000; ++i)
        big.append(char(i * 7 % 251));
    write(QStringLiteral("in/hosts.xml"), "<hosts/>");
    write(QStringLiteral("in/sub/FILE-scan.cfg"), big);
    write(QStringLiteral("in/empty.xml"), QByteArray());
    int taken = 0;
    ASSERT_EQ(ZipIt({path("in/hosts.xml"), path("in/sub/FILE-scan.cfg"), path("in/empty.xml")}, path("a.qvc"), 9, false,
                    [&taken] { ++taken; }),
              0);
    EXPECT_EQ(taken, 3);

    UnzipOptions o;
    o.archive = path(QStringLiteral("a.qvc"));
    o.folder = path(QStringLiteral("out"));
    o.listOnly = true;
    UnzipResult listed = UnzipArchive(o);
    ASSERT_TRUE(listed.ok) << listed.error.toStdString();
    // Listed names are expected in lower case, while the unpacking below must still write
    // FILE-scan.cfg as it was spelled.
    EXPECT_EQ(listed.entries, (QStringList{"hosts.xml", "file-scan.cfg", "empty.xml"}));
    EXPECT_TRUE(QDir(path("out")).isEmpty());

    o.listOnly = false;
    // The old content is 14 bytes and the new one 8, so a file overwritten without being cut would
    // show a leftover tail.
    write(QStringLiteral("out/hosts.xml"), "old and longer");
    ASSERT_TRUE(UnzipArchive(o).ok);
    EXPECT_EQ(read(QStringLiteral("out/hosts.xml")), QByteArray("<hosts/>"));
    EXPECT_EQ(read(QStringLiteral("out/FILE-scan.cfg")), big);
    EXPECT_EQ(read(QStringLiteral("out/empty.xml")), QByteArray());

    // A new archive over an old one holds only the new files.
    ASSERT_EQ(ZipIt({path("in/hosts.xml")}, path("a.qvc"), 9, false), 0);
    o.listOnly = true;
    EXPECT_EQ(UnzipArchive(o).entries, QStringList{"hosts.xml"});
}

TEST_F(Zip, EntriesThatWouldLeaveTheFolderAreRefusedBeforeAnythingIsWritten)
{
    // The harmless entry is packed first, so an empty target folder shows that the refusal came
    // before any writing.
    write(QStringLiteral("in/good.xml"), "good");
    write(QStringLiteral("evil.txt"), "evil");
    // Kept folders turn "in/../evil.txt" into an entry that climbs out.
    ASSERT_EQ(ZipIt({path("in/good.xml"), path("in/../evil.txt")}, path("bad.zip"), 9, true), 0);
    UnzipOptions o;
    o.archive = path(QStringLiteral("bad.zip"));
    o.folder = path(QStringLiteral("out"));
    o.keepFolders = true;
    const UnzipResult r = UnzipArchive(o);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("outside"))) << r.error.toStdString();
    EXPECT_TRUE(QDir(path("out")).isEmpty());
}

TEST_F(Zip, NotAnArchiveFailsAndAMissingInputLeavesNoArchive)
{
    write(QStringLiteral("plain.qvc"), "this is no zip archive");
    UnzipOptions o;
    o.archive = path(QStringLiteral("plain.qvc"));
    o.folder = path(QStringLiteral("out"));
    EXPECT_FALSE(UnzipArchive(o).ok);

    EXPECT_NE(ZipIt({path("in/missing.xml")}, path("none.qvc"), 9, false), 0);
    EXPECT_FALSE(QFile::exists(path("none.qvc")));
}

struct Entry {
    const char* name;
    QByteArray data;
    zip_uint32_t mode;   // Unix mode in the external attributes
};

// An archive made the way other zip writers make them: Unix attributes as given.
void makeArchive(const QString& path, const QList<Entry>& entries)
{
    int error = 0;
    // Each row of the table test reuses the same path, so ZIP_TRUNCATE discards the archive left
    // by the previous one.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const Entry& e : entries) {
        // With 0 as the last argument libzip does not free the buffer. It reads the data only in
        // zip_close, so the entries must live until then.
        zip_source_t* src = zip_source_buffer(z, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const zip_int64_t i = zip_file_add(z, e.name, src, ZIP_FL_OVERWRITE);
        ASSERT_GE(i, 0);
        // The Unix mode sits in the upper 16 bits of the external attributes: 0120777 is 0xA1FF
        // and becomes 0xA1FF0000.
        zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, e.mode << 16);
    }
    ASSERT_EQ(zip_close(z), 0);
}

// Which entries are plain files by their Unix mode, and the caps on one entry and on all: a
// refused archive names the entry and writes nothing.
TEST_F(Zip, EntryTypesAndSizeCaps)
{
    const QByteArray k1000(1000, 'a');
    struct Case {
        const char* name;
        QList<Entry> entries;
        // A cap of 0 sets no limit, as the first rows unpack 8 bytes under it.
        qint64 entryCap, totalCap;
        QStringList written;     // files in the folder afterwards
        const char* refused;     // entry named in the error ("" when the archive is taken)
    };
    // In the last row each entry just meets its cap of 1000, but together they make 2000, over the
    // total of 1500. The error names b.xml, and a.xml must not be written either.
    const Case cases[] = {
        {"permission bits without a type (0600)", {{"hosts.xml", "<hosts/>", 0600}}, 0, 0, {"hosts.xml"}, ""},
        {"regular file with its type", {{"hosts.xml", "<hosts/>", 0100644}}, 0, 0, {"hosts.xml"}, ""},
        {"no Unix mode at all", {{"hosts.xml", "<hosts/>", 0}}, 0, 0, {"hosts.xml"}, ""},
        {"symbolic link", {{"hosts.xml", "<hosts/>", 0600}, {"link.xml", "/etc/passwd", 0120777}}, 0, 0, {}, "link.xml"},
        {"entry at its cap", {{"a.xml", k1000, 0600}}, 1000, 0, {"a.xml"}, ""},
        {"entry over its cap", {{"a.xml", "<a/>", 0600}, {"big.xml", k1000 + 'b', 0600}}, 1000, 0, {}, "big.xml"},
        {"entries over the total", {{"a.xml", k1000, 0600}, {"b.xml", k1000, 0600}}, 1000, 1500, {}, "b.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir out(path(QStringLiteral("out")));
        // All rows share one target folder, so files from the row before are removed first;
        // otherwise they would turn up in the list compared below.
        for (const QString& f : out.entryList(QDir::Files))
            out.remove(f);
        makeArchive(path(QStringLiteral("made.zip")), c.entries);
        UnzipOptions o;
        o.archive = path(QStringLiteral("made.zip"));
        o.folder = out.path();
        o.maxEntryBytes = c.entryCap;
        o.maxTotalBytes = c.totalCap;
        const UnzipResult r = UnzipArchive(o);
        // The first character of refused is zero for an empty string, so such a row expects
        // success.
        EXPECT_EQ(r.ok, !*c.refused) << r.error.toStdString();
        if (*c.refused) {
            // The quotes are part of the search, so the error must give the entry's name exactly
            // and in full.
            EXPECT_TRUE(r.error.contains(QLatin1Char('\'') + QString::fromLatin1(c.refused) + QLatin1Char('\'')))
                << r.error.toStdString();
        }
        EXPECT_EQ(out.entryList(QDir::Files), c.written);
        for (const Entry& e : c.entries)
            if (c.written.contains(QString::fromLatin1(e.name))) {
                EXPECT_EQ(read(QStringLiteral("out/") + QString::fromLatin1(e.name)), e.data);
            }
    }
}

} // namespace
} // namespace qv::zip
