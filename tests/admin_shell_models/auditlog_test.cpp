#include "admin/serverlink/servers.h"
#include "admin/shell/auditlog.h"
#include "admin/shell/globals.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qv::admin;

namespace {

const QDateTime kWhen(QDate(2026, 3, 7), QTime(9, 5, 3));
const QDateTime kAfternoon(QDate(2025, 12, 31), QTime(23, 59, 58));

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
        resetGlobals();
        dataPath = dir.path();
        auditLogEnabled = true;
        AuditLog_SetClock([] { return kWhen; });
        AuditLog_ClearSecrets();
    }
    void TearDown() override
    {
        AuditLog_SetClock({});
        AuditLog_ClearSecrets();
        resetGlobals();
    }
    QString logPath() const { return dir.filePath(QStringLiteral("QUORVANTISADMIN.LOG")); }
    QTemporaryDir dir;
};

} // namespace

TEST(AuditLogFormat, LinesAndBannersUseTheFixedLayout)
{
    EXPECT_EQ(AuditLog_FormatLine(kWhen, QStringLiteral("Initialize(): AckTimerDelay = 100")),
              QStringLiteral(" (03/07/2026 at 09:05:03) Initialize(): AckTimerDelay = 100"));
    EXPECT_EQ(AuditLog_FormatLine(kAfternoon, QString()), QStringLiteral(" (12/31/2025 at 23:59:58) "));

    const QStringList start = AuditLog_StartBannerLines(kWhen);
    ASSERT_EQ(start.size(), 2);
    EXPECT_EQ(start[0], QStringLiteral("|") + QString(67, QLatin1Char('=')) + QStringLiteral("|"));
    EXPECT_EQ(start[0].size(), 69);
    EXPECT_EQ(start[1], QStringLiteral(" STARTED Quorvantis Admin Usage Log on 03/07/2026 at 09:05:03"));

    EXPECT_EQ(AuditLog_EndBannerLines(kAfternoon),
              QStringList({QStringLiteral(" ENDED Quorvantis Admin Usage Log on 12/31/2025 at 23:59:58"), QString()}));
}

TEST_F(AuditLogFile, WholeRunIsAnsiTextWithCrLf)
{
    StartAuditLog();
    WriteAuditLog(QStringLiteral("ConfigFileGet: caf\u00e9"));
    EndAuditLog();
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
    const Case cases[] = {{4194304, true}, {4194305, false}, {0, true}};
    const qint64 bannerBytes = 69 + 2 + 61 + 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        writeBytes(logPath(), c.size);
        auditLogEnabled = true;
        StartAuditLog();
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
    EXPECT_FALSE(auditLogEnabled);

    // Failing while running loses the line only.
    auditLogEnabled = true;
    WriteAuditLog(QStringLiteral("lost"));
    EndAuditLog();
    EXPECT_TRUE(auditLogEnabled);
}

TEST_F(AuditLogFile, RegisteredSecretsNeverReachTheFile)
{
    AuditLog_AddSecret(QStringLiteral("Pa55word"));
    AuditLog_AddSecret(QStringLiteral("5!x9Qz"));          // its scrambled form
    AuditLog_AddSecret(QString());                         // ignored
    StartAuditLog();
    WriteAuditLog(QStringLiteral("UserAdmin_Authenticate: user 'bob' password 'Pa55word' sent as 5!x9Qz"));
    EndAuditLog();

    const QStringList secrets = {QStringLiteral("Pa55word"), QStringLiteral("5!x9Qz")};
    EXPECT_TRUE(AuditLog_FindSecrets(logPath(), secrets).isEmpty());
    const QByteArray log = readAll(logPath());
    EXPECT_TRUE(log.contains("password '[8 characters withheld]' sent as [6 characters withheld]")) << log.constData();
}

TEST_F(AuditLogFile, CredentialsHeldInTheGlobalsAreWithheldWithoutRegistration)
{
    autoPassword = QStringLiteral("autoPw!");
    serverList = std::make_unique<colServers>();
    auto listed = serverList->Add(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("3006"), 0, {}, {}, {},
                                  {}, {}, 0, false, QStringLiteral("legacyPw"), QStringLiteral("connPw"),
                                  QStringLiteral("subnetPw"), -1, false, false, QStringLiteral("a"));
    listed->serverAdminPassword = QStringLiteral("adminPw");
    currentServer = std::make_shared<clsServer>();   // not in the list
    currentServer->serverAdminPassword = QStringLiteral("currentPw");
    AuditLog_AddSecretSource([] { return QStringList{QStringLiteral("SCRAMBLED")}; });

    const QStringList secrets = {"autoPw!", "legacyPw", "connPw", "subnetPw", "adminPw", "currentPw", "SCRAMBLED"};
    StartAuditLog();
    WriteAuditLog(QStringLiteral("Authenticate: ") + secrets.join(QLatin1Char(' ')));
    EXPECT_TRUE(AuditLog_FindSecrets(logPath(), secrets).isEmpty()) << readAll(logPath()).constData();
    EXPECT_TRUE(readAll(logPath()).contains("Authenticate: [7 characters withheld] [8 characters withheld]"));
}

TEST_F(AuditLogFile, SecretScanFindsWhatWasWrittenPlainly)
{
    QFile f(logPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(" (01/01/2026 at 00:00:00) leaked caf\xe9-key\r\n");
    f.close();
    EXPECT_EQ(AuditLog_FindSecrets(logPath(), {QStringLiteral("caf\u00e9-key"), QStringLiteral("absent"), QString()}),
              QStringList{QStringLiteral("caf\u00e9-key")});
    EXPECT_TRUE(AuditLog_FindSecrets(dir.filePath(QStringLiteral("missing.log")), {QStringLiteral("x")}).isEmpty());
}

TEST(AuditLogSecrets, CredentialRequestsKeepOnlyTheirCommand)
{
    struct Case { QString request; QString logged; };
    const QString ee = QString(QChar(0xEE));
    const Case cases[] = {
        {QStringLiteral("A8~18~A~k3Jd~p9Xq~"), QStringLiteral("A8~18~[12 characters withheld]")},
        {ee + QStringLiteral("A8~0E~zz91~"), ee + QStringLiteral("A8~0E~[5 characters withheld]")},
        {QStringLiteral("A8~19~X~abc~def~ghi~"), QStringLiteral("A8~19~X~[12 characters withheld]")},
        {QStringLiteral("A8~19~x~abc~"), QStringLiteral("A8~19~x~[4 characters withheld]")},
        // Requests without credentials stay readable.
        {QStringLiteral("A8~19~L~"), QStringLiteral("A8~19~L~")},
        {QStringLiteral("A8~06~"), QStringLiteral("A8~06~")},
        {QStringLiteral("A8~0B~G~hosts.xml~"), QStringLiteral("A8~0B~G~hosts.xml~")},
        {QStringLiteral("plain text"), QStringLiteral("plain text")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AuditLog_RequestText(c.request), c.logged) << c.request.toStdString();
}

TEST(AuditLogSecrets, DataOfCredentialFilesIsReducedToItsLength)
{
    const QString data = QStringLiteral("<kvradmin password=\"x\"/>");
    EXPECT_EQ(AuditLog_FileData(QStringLiteral("kvradmin.xml"), data), QStringLiteral("[24 characters withheld]"));
    EXPECT_EQ(AuditLog_FileData(QStringLiteral("/data/config/10.0.0.1/KVRADMIN.XML"), data),
              QStringLiteral("[24 characters withheld]"));
    EXPECT_EQ(AuditLog_FileData(QStringLiteral("hosts.xml"), data), data);
}
