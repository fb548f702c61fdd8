// Packing and unpacking: bare names, byte-equal contents, an empty file, names that would leave
// the target folder, something that is no archive.

#include "platform/zip/zip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qv::zip {
namespace {

class Zip : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QDir(tmp.path()).mkpath(QStringLiteral("in/sub"));
        QDir(tmp.path()).mkpath(QStringLiteral("out"));
    }
    QString path(const QString& relative) const { return tmp.filePath(relative); }
    void write(const QString& relative, const QByteArray& data) const
    {
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QByteArray read(const QString& relative) const
    {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir tmp;
};

TEST_F(Zip, RoundTripKeepsBytesUnderBareNames)
{
    QByteArray big;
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
    EXPECT_EQ(listed.entries, (QStringList{"hosts.xml", "file-scan.cfg", "empty.xml"}));
    EXPECT_TRUE(QDir(path("out")).isEmpty());

    o.listOnly = false;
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

} // namespace
} // namespace qv::zip
