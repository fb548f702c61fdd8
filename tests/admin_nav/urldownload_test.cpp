// The download control: bytes and saved file of a completed download, a failure, and a second
// start that cancels the first so that only the second completes.

#include "admin/core/ui/urldownload.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace qv::admin {
namespace {

// Every file is served through a local file URL, so the test needs no network. The signals arrive
// through the event loop, which is why completion and failure are waited for with QTRY_COMPARE.
TEST(UrlDownload, CompletesFailsAndCancels)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const auto write = [&tmp](const char* name, const QByteArray& data) {
        QFile f(tmp.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return QUrl::fromLocalFile(f.fileName()).toString();
    };
    const QString first = write("first.gif", QByteArray(5000, 'a'));
    const QString second = write("second.gif", "GIF89a");

    URLDownload d;
    QSignalSpy complete(&d, &URLDownload::DownloadComplete);
    QSignalSpy failed(&d, &URLDownload::DownloadFailed);
    // An empty address starts nothing, so Busy() is still false straight after the call.
    d.DownloadStart(QString());
    EXPECT_FALSE(d.Busy());

    // The first file has 5000 bytes and the second 6, so the length in the signal tells which one
    // completed. Both save to the same path, so the file's content shows it too.
    d.DownloadStart(first, tmp.filePath(QStringLiteral("saved.gif")), URLDownload::kNoCache);
    EXPECT_TRUE(d.Busy());
    d.DownloadStart(second, tmp.filePath(QStringLiteral("saved.gif")));
    QTRY_COMPARE(complete.size(), 1);
    // QTRY_COMPARE returns as soon as one signal is counted; the extra 50 ms give a late signal of
    // the first download time to show up.
    QTest::qWait(50);
    EXPECT_EQ(complete.size(), 1) << "the cancelled first download says nothing";
    EXPECT_EQ(complete[0][0].toLongLong(), 6);
    EXPECT_EQ(d.Bytes(), QByteArray("GIF89a"));
    EXPECT_FALSE(d.Busy());
    QFile saved(tmp.filePath(QStringLiteral("saved.gif")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("GIF89a"));

    // The count of completed downloads stays at 1 from the start before, and after the failure
    // there is nothing for SaveAs to write.
    d.DownloadStart(QUrl::fromLocalFile(tmp.filePath(QStringLiteral("missing.gif"))).toString());
    QTRY_COMPARE(failed.size(), 1);
    EXPECT_EQ(complete.size(), 1);
    EXPECT_FALSE(d.SaveAs(tmp.filePath(QStringLiteral("none.gif"))));
}

} // namespace
} // namespace qv::admin
