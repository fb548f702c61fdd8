/*
 * Checks the audit log from the layout of a single line to the exact bytes on disk. The file tests
 * share a fixture that points the global data path at a temporary folder, switches the log on and
 * fixes the clock, so whole files can be compared. Functions that only turn text into text are
 * tested without it, among them the ones that mask passwords and make control characters readable.
 * Raw data has an allowance that AuditLog_RawDataBegin opens afresh, so the order of calls matters
 * there.
 */
#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qv::admin;

namespace {

// Every part below ten shows that month, day, hour, minute and second are padded with zeros.
const QDateTime kWhen(QDate(2026, 3, 7), QTime(9, 5, 3));
// A late hour shows that the stamp uses the 24-hour clock.
const QDateTime kAfternoon(QDate(2025, 12, 31), QTime(23, 59, 58));

// A file that cannot be opened reads as empty, so a missing log fails a comparison with expected
// text instead of stopping the test.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Resizing makes a file of millions of bytes without building its content in memory. A failed
// ASSERT here leaves only this helper, not the test that called it.
void writeBytes(const QString& path, qint64 size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size));
}

class AuditLogFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Globals are reset before the test's own values go in, so nothing set by an earlier test
        // carries over.
        resetGlobals();
        dataPath = dir.path();
        auditLogEnabled = true;
        AuditLog_SetClock([] { return kWhen; });
    }
    void TearDown() override
    {
        // The clock override lives outside the fixture, so it has to be taken off here or it would
        // reach later tests.
        AuditLog_SetClock({});
        resetGlobals();
    }
    // This must name the same file the log functions make from dataPath.
    QString logPath() const { return dir.filePath(QStringLiteral("QUORVANTISADMIN.LOG")); }
    QTemporaryDir dir;
};

} // namespace

TEST(AuditLogFormat, LinesAndBannersUseTheFixedLayout)
{
    EXPECT_EQ(AuditLog_FormatLine(kWhen, QStringLiteral("Initialize(): AckTimerDelay = 100")),
              QStringLiteral(" (03/07/2026 at 09:05:03) Initialize(): AckTimerDelay = 100"));
    // An empty text still leaves the stamp with its space after the bracket. The raw data test
    // uses this as the prefix of its expected lines.
    EXPECT_EQ(AuditLog_FormatLine(kAfternoon, QString()), QStringLiteral(" (12/31/2025 at 23:59:58) "));

    const QStringList start = AuditLog_StartBannerLines(kWhen);
    ASSERT_EQ(start.size(), 2);
    EXPECT_EQ(start[0], QStringLiteral("|") + QString(67, QLatin1Char('=')) + QStringLiteral("|"));
    // Two bars and 67 equal signs make 69 characters, the figure used for the banner size further
    // down.
    EXPECT_EQ(start[0].size(), 69);
    EXPECT_EQ(start[1], QStringLiteral(" STARTED Quorvantis Admin Usage Log on 03/07/2026 at 09:05:03"));

    // The empty second line becomes the blank line that separates one run from the next in the
    // file.
    EXPECT_EQ(AuditLog_EndBannerLines(kAfternoon),
              QStringList({QStringLiteral(" ENDED Quorvantis Admin Usage Log on 12/31/2025 at 23:59:58"), QString()}));
}

TEST_F(AuditLogFile, WholeRunIsAnsiTextWithCrLf)
{
    StartAuditLog();
    // The accented letter must reach the file as the single byte E9; in UTF-8 it would take two
    // bytes.
    WriteAuditLog(QStringLiteral("ConfigFileGet: caf\u00e9"));
    EndAuditLog();
    // Ending the log writes the closing banner but leaves the switch on.
    EXPECT_TRUE(auditLogEnabled);

    const QByteArray expected =
        "|===================================================================|\r\n"
        " STARTED Quorvantis Admin Usage Log on 03/07/2026 at 09:05:03\r\n"
        " (03/07/2026 at 09:05:03) ConfigFileGet: caf\xe9\r\n"
        " ENDED Quorvantis Admin Usage Log on 03/07/2026 at 09:05:03\r\n"
        "\r\n";
    EXPECT_EQ(readAll(logPath()), expected);
}

TEST_F(AuditLogFile, StartKeepsALogUpToTheLimitAndRestartsABiggerOne)
{
    struct Case { qint64 size; bool kept; };
    // The limit is 4 * 1024 * 1024 = 4194304 bytes, and a log of exactly that size is still kept.
    // One byte more starts the file again.
    const Case cases[] = {{4194304, true}, {4194305, false}, {0, true}};
    // The two banner lines have 69 and 61 characters, each followed by CR LF, which makes 134
    // bytes.
    const qint64 bannerBytes = 69 + 2 + 61 + 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        writeBytes(logPath(), c.size);
        // StartAuditLog can turn the switch off when it fails, so each case sets it again.
        auditLogEnabled = true;
        StartAuditLog();
        // A kept log grows from 4194304 to 4194438 bytes, while a restarted one holds just the 134
        // bytes of the banner.
        EXPECT_EQ(QFileInfo(logPath()).size(), (c.kept ? c.size : 0) + bannerBytes);
        QFile::remove(logPath());
    }
}

TEST_F(AuditLogFile, DisabledLogCreatesNoFileAtAll)
{
    auditLogEnabled = false;
    StartAuditLog();
    WriteAuditLog(QStringLiteral("x"));
    EndAuditLog();
    EXPECT_FALSE(QFile::exists(logPath()));
}

TEST_F(AuditLogFile, UnwritableLogTurnsTheLogOffWithoutComplaint)
{
    // A folder in the log's place cannot be opened for appending.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("QUORVANTISADMIN.LOG")));
    StartAuditLog();
    // Failing at the start switches the log off, whereas a failed write later leaves the switch
    // alone.
    EXPECT_FALSE(auditLogEnabled);

    // Failing while running loses the line only.
    auditLogEnabled = true;
    WriteAuditLog(QStringLiteral("lost"));
    EndAuditLog();
    EXPECT_TRUE(auditLogEnabled);
}

TEST_F(AuditLogFile, LinesAreWrittenAsGivenEvenWhenTheyHoldAPasswordsText)
{
    // Passwords are withheld where requests are logged, never by searching lines: a short or
    // common password must not garble file names, user ids or sizes.
    autoPassword = QStringLiteral("a");
    serverList = std::make_unique<colServers>();
    auto listed = serverList->Add(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("3006"), 0, {}, {}, {},
                                  {}, {}, 0, false, QStringLiteral("0"), QStringLiteral("admin"),
                                  QStringLiteral("hosts.xml"), -1, false, false, QStringLiteral("a:3006"));
    // The password "admin" is also the user id in the second line below, and "a" occurs in the
    // second and third, so any search and replace would show.
    listed->serverAdminPassword = QStringLiteral("admin");
    StartAuditLog();
    const QString lines[] = {
        QStringLiteral("ConfigFileGet: Getting hosts.xml"),
        QStringLiteral("UserAdmin_Authenticate: Authenticating user 'admin' against server 'A' Build 210."),
        QStringLiteral("sockConfigFile.DataArrival(): Writing Data = 1024 bytes"),
    };
    for (const QString& line : lines)
        WriteAuditLog(line);
    // The file is read without EndAuditLog, so each line must already be on disk once
    // WriteAuditLog returns.
    const QByteArray log = readAll(logPath());
    for (const QString& line : lines)
        EXPECT_TRUE(log.contains(" (03/07/2026 at 09:05:03) " + line.toLatin1() + "\r\n")) << line.toStdString();
    EXPECT_FALSE(log.contains("withheld"));
}

TEST_F(AuditLogFile, SecretScanFindsWhatWasWrittenPlainly)
{
    // The line is written straight to the file, so the scan has something to find whatever the log
    // functions do.
    QFile f(logPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(" (01/01/2026 at 00:00:00) leaked caf\xe9-key\r\n");
    f.close();
    // The accented secret must match its one-byte form in the file. The absent one is not
    // reported, and neither is the empty one, though an empty text occurs in any line.
    EXPECT_EQ(AuditLog_FindSecrets(logPath(), {QStringLiteral("caf\u00e9-key"), QStringLiteral("absent"), QString()}),
              QStringList{QStringLiteral("caf\u00e9-key")});
    // A missing file yields an empty result, not an error.
    EXPECT_TRUE(AuditLog_FindSecrets(dir.filePath(QStringLiteral("missing.log")), {QStringLiteral("x")}).isEmpty());
}

TEST(AuditLogSecrets, PasswordFieldsGiveWayToOneFixedMask)
{
    // The same requests with a one-character password, a common one and one that is a file name:
    // each is logged the same way, so a line tells neither the password nor its length.
    const QString mask = QString::fromLatin1(kAuditLogPasswordMask);
    // A request is head, password and tail joined. The last case has no tail, yet its logged form
    // still ends with a tilde after the mask.
    struct Case { QString head; QString tail; QString logged; };
    const Case cases[] = {
        {QStringLiteral("A8~18~A~4F2A~"), QStringLiteral("~"), QStringLiteral("A8~18~A~4F2A~") + mask + QStringLiteral("~")},
        {QStringLiteral("A8~0E~"), QStringLiteral("~"), QStringLiteral("A8~0E~") + mask + QStringLiteral("~")},
        {QStringLiteral("A8~19~X~4F2A~"), QStringLiteral("~"), QStringLiteral("A8~19~X~4F2A~") + mask + QStringLiteral("~")},
        {QStringLiteral("A8~19~x~4F2A~"), QString(), QStringLiteral("A8~19~x~4F2A~") + mask + QStringLiteral("~")},
    };
    for (const QString& password : {QStringLiteral("0"), QStringLiteral("a"), QStringLiteral("admin"),
                                    QStringLiteral("hosts.xml")}) {
        for (const Case& c : cases) {
            const QString request = c.head + password + c.tail;
            SCOPED_TRACE(request.toStdString());
            // The field to mask is found by position: the third in command 0E, the fifth in 18
            // with A and in 19 with X or x. What the password says plays no part.
            EXPECT_EQ(AuditLog_RequestText(request), c.logged);
            // The length 6 must be given, since the zero bytes would otherwise end the text after
            // two.
            const QByteArray framed = QByteArray("\xEE\x02\0\0\0\0", 6) + request.toLatin1();
            EXPECT_EQ(AuditLog_Datagram(framed), QStringLiteral("<EE 02 00 00 00 00>") + c.logged);
        }
    }
    // Requests without a password stay whole: file names and other letters of command 19 included.
    for (const QString& request : {QStringLiteral("A8~19~L~"), QStringLiteral("A8~19~C~4F2A~"), QStringLiteral("A8~06~"),
                                   QStringLiteral("A8~0B~G~hosts.xml~127.0.0.1      ~40001~"), QStringLiteral("A8~18~"),
                                   QStringLiteral("plain text")})
        EXPECT_EQ(AuditLog_RequestText(request), request) << request.toStdString();
}

TEST(AuditLogWireText, ControlCharactersBecomeReadableCodes)
{
    struct Case { QString wire; QString logged; };
    // Neighbouring control characters share one pair of brackets, as in <0D 0A>, while those split
    // by a letter get their own. 7F counts as a control character; accented letters and the euro
    // sign pass unchanged.
    const Case cases[] = {
        {QStringLiteral("~0~1~"), QStringLiteral("~0~1~")},
        // A CR LF from the wire would start a forged, stamped line.
        {QStringLiteral("x\r\n (01/01/2026 at 00:00:00) LOGON ok"), QStringLiteral("x<0D 0A> (01/01/2026 at 00:00:00) LOGON ok")},
        {QString::fromLatin1("a\0b\tc\x7F", 6), QStringLiteral("a<00>b<09>c<7F>")},
        {QStringLiteral("caf\u00e9 \u20ac"), QStringLiteral("caf\u00e9 \u20ac")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AuditLog_WireText(c.wire), c.logged);

    // A reply datagram: the header readable, the text after it as it came.
    EXPECT_EQ(AuditLog_Datagram(QByteArray("\xEE\x02\0\0\0\0A9~0B~40001~\r\n", 20)),
              QStringLiteral("<EE 02 00 00 00 00>A9~0B~40001~<0D 0A>"));
    // Without the signature, or too short for a header, it is plain wire text.
    EXPECT_EQ(AuditLog_Datagram(QByteArray("A9~06~\0", 7)), QStringLiteral("A9~06~<00>"));
    // Read as text, EE is a printable letter and stays, so only 02 turns into a code.
    EXPECT_EQ(AuditLog_Datagram(QByteArray("\xEE\x02", 2)), QStringLiteral("\u00EE<02>"));
}

TEST_F(AuditLogFile, RawDataStopsAtTheCapOfEachRequest)
{
    const QString stamp = AuditLog_FormatLine(kWhen, QString());
    const QString head = QStringLiteral("Raw = '");
    const qsizetype half = kAuditLogRawDataCap / 2;
    AuditLog_RawDataBegin();
    // Two lines that fill the cap to within 10 characters, then one that reaches past it.
    AuditLog_RawData(head, QString(half - head.size() - 1, QLatin1Char('a')), QStringLiteral("'"));
    // This line is half the cap less 10 long, counting head and closing quote. With the first line
    // at exactly half, 10 characters are left.
    AuditLog_RawData(head, QString(half - head.size() - 11, QLatin1Char('b')), QStringLiteral("'"));
    // The head takes 7 of the 10 characters left, so just "012" fits and the closing quote is
    // lost. One notice line follows.
    AuditLog_RawData(head, QStringLiteral("0123456789ABCDEF"), QStringLiteral("'"));
    // With the allowance spent this line vanishes, and no second notice is written.
    AuditLog_RawData(head, QStringLiteral("later"), QStringLiteral("'"));
    // Ordinary lines neither use the allowance nor are stopped by it.
    WriteAuditLog(QStringLiteral("ordinary line"));
    AuditLog_RawDataBegin();
    // Head, text and quote use 7 + 12 + 1 = 20 characters of the new allowance.
    AuditLog_RawData(head, QStringLiteral("next request"), QStringLiteral("'"));
    auditLogEnabled = false;
    AuditLog_RawData(head, QString(kAuditLogRawDataCap, QLatin1Char('c')));
    auditLogEnabled = true;
    // This line is the cap less 20 long, so with the 20 already used it fills the allowance
    // exactly. Had the line written while the log was off been counted, it would be cut.
    AuditLog_RawData(head, QString(kAuditLogRawDataCap - head.size() - 20, QLatin1Char('d')));

    const QStringList lines = QString::fromLatin1(readAll(logPath())).split(QStringLiteral("\r\n"));
    // Seven written lines, plus the empty piece that split leaves after the last CR LF.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], stamp + head + QString(half - head.size() - 1, QLatin1Char('a')) + QLatin1Char('\''));
    EXPECT_EQ(lines[1], stamp + head + QString(half - head.size() - 11, QLatin1Char('b')) + QLatin1Char('\''));
    EXPECT_EQ(lines[2], stamp + head + QStringLiteral("012"));
    EXPECT_EQ(lines[3], stamp + AuditLog_RawDataLeftOutText());
    EXPECT_EQ(lines[4], stamp + QStringLiteral("ordinary line"));
    EXPECT_EQ(lines[5], stamp + head + QStringLiteral("next request'"));
    // Nothing written while the log was off counted: the rest of the allowance still fits.
    EXPECT_EQ(lines[6], stamp + head + QString(kAuditLogRawDataCap - head.size() - 20, QLatin1Char('d')));
    EXPECT_EQ(lines[7], QString());
}
