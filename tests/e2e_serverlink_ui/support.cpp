#include "support.h"

#include "admin/app/startup.h"
#include "admin/serverlink/ui/frmserverip.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/shell/ui/frmadmin.h"
#include "tests/support/application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const auto* g_env = qv::test::addApplicationEnvironment<QApplication>("e2e_serverlink_ui_test");

} // namespace

Sim::Sim(const QStringList& extraArgs, const QString& address)
{
    start(QStringList{QStringLiteral("--bind"), address} << extraArgs);
}

namespace qv::admin::test {

void AdminFixture::SetUp()
{
    AdminFolderFixture::SetUp();
    // Short waits keep a silent server from costing seconds; the product's waits are the defaults.
    useShortQueryWaits(true);
}

void AdminFixture::TearDown()
{
    // Closed while the dialog driver and the short waits still apply.
    closeAdmin();
    setServerDialogDriver({});
    useShortQueryWaits(false);
    AdminFolderFixture::TearDown();
}

void AdminFixture::writeFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Works here because the function returns void; a failure ends writeFile but not its caller.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

QString AdminFixture::readFile(const QString& path)
{
    QFile f(path);
    // A missing file and an empty one both give an empty string.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void AdminFixture::writeProgramIni(const QString& systemLines)
{
    writeFile(programDir() + QStringLiteral("/QUORVANTISADMIN.INI"),
              QStringLiteral("[SYSTEM]\r\nAuditLogEnabled=N\r\n") + systemLines + QStringLiteral("\r\n"));
}

void AdminFixture::writeServers(const QString& body)
{
    writeFile(dataDir() + QStringLiteral("/servers.xml"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<servers>") + body + QStringLiteral("</servers>"));
}

bool AdminFixture::startAdmin()
{
    MainOptions o;
    // The process ID gives test processes running side by side different instance names.
    o.instanceName = QStringLiteral("qvadmin-sui-%1").arg(QCoreApplication::applicationPid());
    o.splashMilliseconds = 0;
    return Main(o) == MainOutcome::Running && frmAdmin();
}

void AdminFixture::closeAdmin()
{
    // Let a running status query finish so that the window may close normally.
    if (frmAdmin())
        waitUntil([] { return !Servers_QueryRunning(); }, 10000);
    closeWindows();
}

QStringList AdminFixture::messageTitles() const
{
    QStringList t;
    for (const auto& c : prompts_->p.callsOf(QStringLiteral("message")))
        t << c.title;
    return t;
}

} // namespace qv::admin::test
