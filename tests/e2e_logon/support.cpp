/*
 * Starts a simulated server over its own copy of the sample data and puts the administrator's
 * global state into a known condition around a test. Sim fills its data folder first and starts
 * the server last, so the server comes up with the test's files in place. LogOnFixture points the
 * globals at folders below one temporary directory, shortens the link waits and installs a
 * scripted prompter. A test then passes the simulator's port to addServer, which makes that server
 * current for the calls that follow.
 */
#include "support.h"

#include "admin/core/readstate.h"
#include "admin/admins/serversettings.h"
#include "admin/admins/ui/frmlogin.h"
#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/logon/authenticate.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "common/serverversions.h"
#include "tests/support/application.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace {

// Namespace-scope initialisation runs before main, so the environment is registered before the
// tests start. Nothing reads the variable itself.
const auto* g_env = qv::test::addApplicationEnvironment<QApplication>("e2e_logon_test");

} // namespace

Sim::Sim(const QStringList& extraArgs, const QList<std::pair<QString, QByteArray>>& files, const QString& address)
    : SimServer(QStringLiteral("data"))
{
    const QDir sample(QStringLiteral(QV_SOURCE_DIR "/simserver/sample"));
    for (const QString& name : sample.entryList(QDir::Files))
        QFile::copy(sample.filePath(name), dataPath(name));
    // QFile::copy does not create folders, so the nested target has to exist before its files are
    // copied.
    QDir().mkpath(dataPath(QStringLiteral("deploy/files")));
    const QDir deploy(sample.filePath(QStringLiteral("deploy/files")));
    for (const QString& name : deploy.entryList(QDir::Files))
        QFile::copy(deploy.filePath(name), dataPath(QStringLiteral("deploy/files/") + name));
    // These come after the sample, so a name that is also in the sample ends up with the test's
    // content.
    for (const auto& [name, content] : files)
        writeFile(name, content);
    start(QStringList{QStringLiteral("--bind"), address} << extraArgs);
}

QList<QStringList> Sim::journal(const QString& kind) const
{
    QList<QStringList> lines;
    for (QStringList parts : SimServer::journal(kind)) {
        // The base class leaves one leading field in place. Dropping it shifts the indexes by one:
        // the request text is field 3 of a SimServer line but field 2 here.
        parts.removeFirst();
        if (!parts.isEmpty())
            lines << parts;
    }
    return lines;
}

QStringList Sim::requests() const
{
    QStringList texts;
    // value() gives an empty string for a line with too few fields, where indexing would be out of
    // range.
    for (const QStringList& line : journal(QStringLiteral("UDP")))
        texts << line.value(2);
    return texts;
}

// The 16 random salt bytes make two entries for the same password differ. Salt and 32-byte key are
// written in hex, as 32 and 64 digits, with the iteration count in front so that the key can be
// derived again.
QString simUserXml(const QString& id, const QString& password, bool expired)
{
    QByteArray salt(16, '\0');
    for (char& c : salt)
        c = char(QRandomGenerator::global()->bounded(256));
    const int iterations = 1000;
    const QByteArray key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
    return QStringLiteral("<user id=\"%1\" type=\"A\" group=\"*NONE\" enabled=\"Y\" passworddate=\"2026-12-01\" expired=\"%2\" "
                          "failures=\"0\" description=\"\" rights=\"%3\" password=\"pbkdf2-sha256:%4:%5:%6\"/>")
        .arg(id, expired ? QStringLiteral("Y") : QStringLiteral("N"), QString(200, QLatin1Char('Y')))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(key.toHex()));
}

namespace qv::admin::test {

void LogOnFixture::SetUp()
{
    ASSERT_TRUE(tmp_.isValid());
    resetGlobals();
    resetLinkState();
    dataPath = tmp_.path() + QStringLiteral("/data");
    QDir().mkpath(dataPath);
    QDir().mkpath(tmp_.path() + QStringLiteral("/program"));
    useProgramFolder(tmp_.path() + QStringLiteral("/program"));
    adminBuild = QStringLiteral("210");
    auditLogEnabled = true;
    transTimeout = QStringLiteral("3");
    qputenv("QV_KEY_FILE", (tmp_.path() + QStringLiteral("/keys/autologon.key")).toUtf8());
    serverList = std::make_unique<colServers>();
    LinkTimings t;
    t.ordinaryWaitMs = 400;
    t.crcWaitMs = 400;
    t.queryWaitMs = 150;
    // Set both as the default and on the link object that already exists.
    setDefaultLinkTimings(t);
    serverLink().timings = t;
    configFilePutPauseMs = 50;
    ConfigFileLastCRCClear();
    ServerFile_ForgetReads();
    serverSettings = ServerSettings{};
    common::Servers_VersionsLoad();
    prompts_ = std::make_unique<ui::ScopedScriptedPrompter>();
}

void LogOnFixture::TearDown()
{
    setLogOnDialog({});
    setPasswordDialog({});
    setLogOnDialogDriver({});
    // A status query the road started ends before its server goes away.
    waitUntil([] { return !Servers_QueryRunning(); }, 2000);
    resetLinkState();
    currentServer.reset();
    serverList.reset();
    prompts_.reset();
    auditLogEnabled = false;
    autoUser.clear();
    autoPassword.clear();
    qunsetenv("QV_KEY_FILE");
}

void LogOnFixture::addServer(quint16 port, int build, const QString& address)
{
    // Clearing first keeps a second call from leaving two servers in the list. The list and
    // currentServer then share one object.
    serverList->Clear();
    auto s = serverList->Add(QStringLiteral("Sim"), address, QString::number(port), qint16(build), {}, {}, {}, {}, {}, 0,
                             false, {}, {}, {}, -1, false, false, serverKey(address, QString::number(port)));
    currentServer = s;
}

QString LogOnFixture::localCopy(const QString& name) const
{
    // Needs a current server, so addServer has to come first.
    return dataPath + QStringLiteral("/config/") + currentServer->serverIP + QLatin1Char('/') + name;
}

// A log that cannot be opened and an empty log both give an empty string.
QString LogOnFixture::auditLog() const
{
    QFile f(AuditLog_Path());
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

QList<ui::ScriptedPrompter::Call> LogOnFixture::messagesTitled(const QString& title) const
{
    QList<ui::ScriptedPrompter::Call> found;
    for (const auto& c : prompts_->p.calls)
        if (c.title == title)
            found << c;
    return found;
}

} // namespace qv::admin::test
