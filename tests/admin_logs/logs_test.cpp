// The logs feature's rules without a window or a server: the alerts log's records, the viewer's
// tail and text, the editor's write-back, and what the viewer offers for a file.

#include "admin/logs/alerts.h"
#include "admin/logs/lognames.h"
#include "admin/logs/logtext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// One alert flattened to plain strings, so that a failed comparison prints readable text.
struct AlertRow {
    QString key, dateTime, level, message, description;
};

// Walks the collection by its 1-based position and copies each alert out. On the way it looks the
// same alert up by alertKey(i) and expects the identical entry, so each test that calls it also
// checks that positions and keys agree.
QList<AlertRow> rows(const colAlerts& alerts)
{
    QList<AlertRow> out;
    for (int i = 1; i <= alerts.Count(); ++i) {
        const auto a = alerts.Item(i);
        out.append({alertKey(i), a->alertDateTime, a->alertLevel, a->alertMessage, a->alertDescription});
        EXPECT_EQ(alerts.Item(alertKey(i)), a) << "key " << alertKey(i).toStdString();
    }
    return out;
}

// ASSERT_TRUE needs a function returning void and leaves only this helper, so the calling test
// goes on after a failed open. The QFile closes when it goes out of scope, which puts the bytes on
// disk before the caller reads them back.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(AlertsLog, RecordsAreReadAsTheServerWroteThem)
{
    struct Case {
        const char* name;
        QByteArray log;
        QList<QStringList> want;   // date/time, level, message, description
    };
    // A description line normally starts with a blank and a quote and ends with a quote, which is
    // why two characters go in front and one behind: "abcd" becomes "c", while "ok." is too short
    // to be cut. In the Windows-1252 row the C of 40°C is spelled \x43, because a plain C after
    // \xb0 would be read as another hex digit of that escape.
    const QList<Case> cases = {
        {"quoted fields keep their commas, unquoted ones are trimmed",
         "\"2026-12-17 07:15:00\",critical,\"Host 10.9.9.9, port 23, refused\"\r\n \"Cannot reach the host.\"\r\n"
         "  2026-12-17 08:00:00 , warning ,  Disk low  \r\n \"Below 5 %.\"\r\n",
         {{"2026-12-17 07:15:00", "critical", "Host 10.9.9.9, port 23, refused", "Cannot reach the host."},
          {"2026-12-17 08:00:00", "warning", "Disk low", "Below 5 %."}}},
        {"a record short of three fields goes on on the next line",
         "2026-12-17 08:00:00,information\r\nNightly statistics written\r\n \"Rolled over.\"\r\n",
         {{"2026-12-17 08:00:00", "information", "Nightly statistics written", "Rolled over."}}},
        {"a description of 3 characters or fewer is taken whole, a longer one loses two and one",
         "d1,warning,m1\r\nok.\r\nd2,warning,m2\r\nabcd\r\nd3,warning,m3\r\n\r\n",
         {{"d1", "warning", "m1", "ok."}, {"d2", "warning", "m2", "c"}, {"d3", "warning", "m3", ""}}},
        {"bare line feeds end lines too; bytes above 0x7F are Windows-1252",
         "d1,critical,Temp 40\xb0\x43\n \"\x80 5\"\n",
         {{"d1", "critical", QString::fromUtf8("Temp 40\u00b0C"), QString::fromUtf8("\u20ac 5")}}},
        {"an empty log has no alerts", "", {}},
        {"a record cut off by the end of the log is not taken", "d1,warning\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<AlertRow> got = rows(readAlerts(c.log));
        // The sizes must match before the loop below indexes c.want by got's positions, so a
        // mismatch ends the test here.
        ASSERT_EQ(got.size(), c.want.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].key, alertKey(int(i + 1)));
            EXPECT_EQ((QStringList{got[i].dateTime, got[i].level, got[i].message, got[i].description}), c.want[i]);
        }
    }
    // Keys start at 00001 on every read.
    const QByteArray twice = "a,warning,b\r\n \"c\"\r\n";
    EXPECT_EQ(rows(readAlerts(twice)).first().key, QStringLiteral("ALERT-00001"));
    EXPECT_EQ(rows(readAlerts(twice)).first().key, QStringLiteral("ALERT-00001"));
}

TEST(AlertsLog, LevelsAreRecognisedAsWrittenInLowerCase)
{
    struct Case {
        const char* level;
        Rgb colour;
        AlertIcon icon;
    };
    // Levels are compared exactly. A capitalised, upper-case or empty level falls back to black
    // and the Information icon, and is not treated as an error.
    const Case cases[] = {
        {"information", {0, 235, 0}, AlertIcon::Information},
        {"warning", {235, 235, 0}, AlertIcon::Exclamation},
        {"critical", {235, 0, 0}, AlertIcon::Critical},
        {"Warning", {0, 0, 0}, AlertIcon::Information},
        {"CRITICAL", {0, 0, 0}, AlertIcon::Information},
        {"", {0, 0, 0}, AlertIcon::Information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(alertLevelColor(QString::fromLatin1(c.level)), c.colour);
        EXPECT_EQ(alertLevelIcon(QString::fromLatin1(c.level)), c.icon);
    }
    // The members are filled in the order date/time, level, message, description. The details text
    // leaves the level out and puts a blank line, two CR LF pairs, between the other three.
    clsAlert a{QStringLiteral("when"), QStringLiteral("warning"), QStringLiteral("what"), QStringLiteral("why")};
    EXPECT_EQ(alertDetails(a), QStringLiteral("when\r\n\r\nwhat\r\n\r\nwhy"));
}

TEST(LogViewerText, LongFilesShowTheirTailOnly)
{
    QTemporaryDir dir;
    struct Case {
        qint64 size;
        qint64 shown;
    };
    // The limit is 63001 bytes: a file of that size or less is shown whole, and one of 100000
    // bytes loses its first 36999. The sizes 63000 and 63001 sit right at the limit.
    for (const Case c : {Case{100000, 63001}, Case{63001, 63001}, Case{63000, 63000}, Case{10, 10}, Case{0, 0}}) {
        SCOPED_TRACE(c.size);
        QByteArray bytes(c.size, 'x');
        // A running alphabet instead of one repeated letter makes a tail cut at a slightly wrong
        // place differ from the expected one.
        for (qint64 i = 0; i < c.size; ++i)
            bytes[i] = char('a' + i % 26);
        const QString path = dir.filePath(QStringLiteral("l%1.log").arg(c.size));
        writeFile(path, bytes);
        const FileBytes read = readViewerBytes(path);
        ASSERT_TRUE(read.opened);
        EXPECT_EQ(read.bytes, bytes.right(c.shown));
        // readWholeFile has no such limit, so it gives back the full 100000 bytes where the
        // viewer's read gives only the tail.
        EXPECT_EQ(readWholeFile(path).bytes, bytes);
    }
    // The opened flag tells a missing file from an empty one: the zero-byte case above opens and
    // simply has no bytes.
    EXPECT_FALSE(readViewerBytes(dir.filePath(QStringLiteral("missing.log"))).opened);
}

TEST(LogViewerText, EveryLineEndEndsOneLineAndNulShowsAsZero)
{
    // The length 11 is given because the text holds a NUL; without it the array would end after
    // the d. LF, CR LF and a lone CR each become one LF, the NUL becomes the digit 0, and byte E9
    // becomes é.
    EXPECT_EQ(viewerText(QByteArray("a\nb\r\nc\rd\0e\xe9", 11)), QString::fromUtf8("a\nb\nc\nd0e\u00e9"));
}

TEST(FileEditor, UntouchedTextIsWrittenBackByteForByte)
{
    QByteArray bytes;
    // The counter is an int because an 8-bit one could never pass 0xFF and end the loop. The range
    // includes bytes to which Windows-1252 assigns no character, and these must survive the round
    // trip too.
    for (int b = 0x80; b <= 0xFF; ++b)
        bytes += char(b);
    bytes += "\nkey=value\r\nlast\rend\n";
    const EditorText t = editorText(bytes);
    // The line ends are recorded in file order beside the text. That list is what lets editedBytes
    // restore a mix of LF, CR LF and CR.
    EXPECT_EQ(t.lineEnds, (QList<QByteArray>{"\n", "\r\n", "\r", "\n"}));
    EXPECT_EQ(editedBytes(t, t.text), bytes);
}

TEST(FileEditor, AnEditKeepsEachLineItsOwnEnd)
{
    const QByteArray bytes = "[net]\nip=1\r\nport=2\r\n";
    const EditorText t = editorText(bytes);
    QString edited = t.text;
    edited.replace(QStringLiteral("ip=1"), QString::fromUtf8("ip=\u00e9"));
    // The é typed into the text goes back as the single byte E9, and the edited line keeps its CR
    // LF although the line before it ends in a bare LF.
    EXPECT_EQ(editedBytes(t, edited), QByteArray("[net]\nip=\xe9\r\nport=2\r\n"));
    // A line added takes the file's first line end.
    EXPECT_EQ(editedBytes(t, t.text + QStringLiteral("\nnew=3")), QByteArray("[net]\nip=1\r\nport=2\r\n\nnew=3"));
}

TEST(FileEditorPages, PagesEndAtLineEndsAndJoinToTheFile)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int pages;
    };
    // These bytes include 0x85, which some encodings treat as a line end. The expected count of 3
    // pages for the "high bytes" case shows that only CR and LF end a page.
    const QByteArray high = [] {
        QByteArray b;
        for (int c = 0x80; c <= 0xFF; ++c)
            b += char(c);
        return b;
    }();
    // Page size 8: each page ends at the first line end at or after its eighth byte.
    const Case cases[] = {
        {"bare LF", "aaaaaaa\nbbbbbbb\nccc\n", 3},
        {"CR LF straddling the cut", "aaaaaaa\r\nbbbbbb\r\ncc", 3},
        {"CR alone", "aaaaaaaa\rbbbbbbbb\rc", 3},
        {"line longer than a page", "aaaaaaaaaaaaaaaaaaaa\nb\n", 2},
        {"no line end", "aaaaaaaaaaaaaaaaaaaa", 1},
        {"line end is the last byte", "aaaaaaaaaaa\n", 1},
        {"short file", "a\r\n", 1},
        {"empty file", "", 1},
        {"high bytes", high + "\n" + high + "\r\n" + high, 3},
    };
    for (const Case& c : cases) {
        EditorPages p;
        p.load(c.bytes, 8);
        EXPECT_EQ(p.count(), c.pages) << c.name;
        QByteArray joined;
        for (int i = 0; i < p.count(); ++i) {
            const QByteArray page = p.page(i);
            // The last page is exempt, since a file need not end in a line end.
            if (i + 1 < p.count()) {
                EXPECT_TRUE(page.endsWith('\n') || page.endsWith('\r')) << c.name << " page " << i;
                // A CR LF split over two pages would count as a line end on each of them.
                EXPECT_FALSE(page.endsWith('\r') && p.page(i + 1).startsWith('\n')) << c.name << " page " << i;
            }
            joined += page;
        }
        EXPECT_EQ(joined, c.bytes) << c.name;
        // The pages joined by hand and the result of bytes() must both equal the input, so paging
        // alone never changes a file.
        EXPECT_EQ(p.bytes(), c.bytes) << c.name;
        EXPECT_FALSE(p.edited()) << c.name;
    }
}

TEST(FileEditorPages, AnEditedPageTakesItsPlaceAndOnlyItsPlace)
{
    EditorPages p;
    // The pages are 8, 9 and 8 bytes long: the second has its CR as eighth byte and takes the LF
    // with it.
    p.load("one....\ntwo....\r\nthree..\n", 8);
    ASSERT_EQ(p.count(), 3);
    // The new page is shorter than the old one, so the neighbours must be joined by content and
    // not by their old offsets.
    p.setPage(1, "2\xe9\r\n");
    EXPECT_TRUE(p.edited());
    EXPECT_EQ(p.bytes(), QByteArray("one....\n2\xe9\r\nthree..\n"));
    // Put back as read, the page is no longer an edit.
    p.setPage(1, "two....\r\n");
    EXPECT_FALSE(p.edited());
    EXPECT_EQ(p.bytes(), QByteArray("one....\ntwo....\r\nthree..\n"));
}

TEST(FileEditorPages, SearchAndBlankLookAtEveryPage)
{
    EditorPages p;
    p.load("alpha..\nbeta\xe9..\r\ngamma..\nbeta\xe9\n", 8);
    ASSERT_EQ(p.count(), 4);
    // pageWith gives the index of the first matching page at or after the start page, or -1. The
    // four pages start with alpha, beta, gamma and beta, so a search from 0 finds page 1 and one
    // from 2 finds page 3.
    EXPECT_EQ(p.pageWith(QString::fromUtf8("beta\u00e9"), 0), 1);
    EXPECT_EQ(p.pageWith(QString::fromUtf8("beta\u00e9"), 2), 3);
    EXPECT_EQ(p.pageWith(QStringLiteral("Beta"), 0), -1);          // case counts
    EXPECT_EQ(p.pageWith(QString::fromUtf8("\u03a9"), 0), -1);     // not in the code page
    // With a line end the page's text is searched, where CR LF is one line end.
    EXPECT_EQ(p.pageWith(QString::fromUtf8("\u00e9..\n"), 0), 1);
    EXPECT_FALSE(p.blank());

    EditorPages blanks;
    blanks.load("        \r\n\t       \n   \xa0   \n", 8);
    // More than one page is needed here, or blank() could pass by looking at the first page alone.
    // Spaces, tabs, line ends and the no-break space A0 all count as blank.
    ASSERT_GT(blanks.count(), 1);
    EXPECT_TRUE(blanks.blank());
    // Loading again replaces the former pages. The only visible character now stands at the very
    // end, on the last page.
    blanks.load("        \r\n\t       \n       x", 8);
    EXPECT_FALSE(blanks.blank());
}

TEST(FileEditor, AFailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quorvant.x.ini"));
    writeFile(path, "old");
    QString error;
    // An existing file is replaced and its bytes are written as given, FF included.
    EXPECT_TRUE(writeFileReplacing(path, "new\xff", &error));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("new\xff"));
    // The folder "gone" does not exist and is not created for the caller: the write returns false,
    // fills in the error text and leaves no file behind.
    const QString gone = dir.filePath(QStringLiteral("gone/quorvant.x.ini"));
    EXPECT_FALSE(writeFileReplacing(gone, "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(gone));
}

TEST(LogNames, TheViewerOffersByFileName)
{
    struct Case {
        const char* file;
        const char* title;
        bool zipServer, zipSession;
        AnalyzeItem analyze;
        bool refetch;
    };
    // Near-identical names differ in what they offer: the Handler log can be analysed, but its
    // .analysis.log cannot. That file and the .summary.csv, both named after another log, are the
    // two rows that are not fetched again on refresh. Only the session zip check takes the window
    // title as well as the file name.
    const Case cases[] = {
        {"QuorvantisManager.log", "Manager Log", true, false, AnalyzeItem::Hidden, true},
        {"QuorvantisAlerts.log", "", true, false, AnalyzeItem::Hidden, true},
        {"QuorvantisTamselAgent.log", "Tamsel Agent Log", false, false, AnalyzeItem::Hidden, true},
        {"QuorvantisStats.log", "Server Statistics", true, false, AnalyzeItem::Summarize, true},
        {"QuorvantisStats.log.summary.csv", "Server Statistics Summary", false, false, AnalyzeItem::Hidden, false},
        {"QuorvantisHandler._017.log", "Handler Log (_017)", false, true, AnalyzeItem::Analyze, true},
        {"QuorvantisHandler._017.log.analysis.log", "Handler Log Analysis", false, true, AnalyzeItem::Hidden, false},
        {"QuorvantisVT.10.1.1.5.log", "VT-VELMORA Session Log", false, false, AnalyzeItem::Hidden, true},
        {"QuorvantisZARN.10.1.1.5.log", "ZARN Session Log", false, true, AnalyzeItem::Hidden, true},
        {"quorvant.10.1.1.5.log", "Client Log (10.1.1.5)", false, true, AnalyzeItem::Hidden, true},
        {"quorvant.10.1.1.5.ini", "Client INI File (10.1.1.5)", false, true, AnalyzeItem::Hidden, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = QString::fromLatin1(c.file);
        EXPECT_EQ(offersZipServerLogs(file), c.zipServer);
        EXPECT_EQ(offersZipSessionLogs(file, QString::fromLatin1(c.title)), c.zipSession);
        EXPECT_EQ(analyzeItem(file), c.analyze);
        EXPECT_EQ(refreshRefetches(file), c.refetch);
    }
}

TEST(LogNames, ArchiveAndSessionNames)
{
    // Each space becomes an underscore of its own, so two spaces give two underscores.
    EXPECT_EQ(serverZipName(QStringLiteral("Dock Server  2")), QStringLiteral("quorvantis_server_logs(Dock_Server__2).zip"));
    EXPECT_EQ(sessionZipName(QStringLiteral("_017")), QStringLiteral("quorvantis_session_logs(_017).zip"));
    EXPECT_EQ(sessionLogFile(QStringLiteral("QuorvantisSocket"), QStringLiteral(" _017 ")), QStringLiteral("QuorvantisSocket._017.log"));
    // The session id becomes part of a file name, so an empty id or one with a slash or backslash
    // gives an empty string, which callers must check for. Blanks around a good id are trimmed, as
    // in the line above.
    for (const char* bad : {"", "../x", "a/b", "a\\b"})
        EXPECT_TRUE(sessionLogFile(QStringLiteral("QuorvantisSocket"), QString::fromLatin1(bad)).isEmpty()) << bad;
    // Fixing the size first also keeps first() and last() below from being called on an empty
    // list.
    ASSERT_EQ(serverLogs().size(), 11);
    EXPECT_EQ(serverLogs().first().name, QStringLiteral("QuorvantisDM.log"));
    EXPECT_EQ(serverLogs().last().name, kAlertsLog);
    EXPECT_EQ(sessionLogKinds().size(), 5);
}
