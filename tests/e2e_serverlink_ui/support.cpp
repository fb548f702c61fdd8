#include "support.h"

#include "admin/app/startup.h"
#include "admin/serverlink/ui/frmserverip.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/shell/globals.h"
#include "admin/shell/mainframe.h"
#include "admin/shell/startup.h"
#include "admin/shell/ui/adminviews.h"
#include "admin/shell/ui/frmadmin.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "e2e_serverlink_ui_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

Sim::Sim(const QStringList& extraArgs, const QString& address)
{
    const QString program = QStringLiteral(QV_BIN_DIR) + QStringLiteral("/simserver");
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--bind"), address,
                     QStringLiteral("--data"), dir_.path(), QStringLiteral("--journal"),
                     dir_.filePath(QStringLiteral("journal.txt"))};
    process_.start(program, args << extraArgs);
    if (!process_.waitForStarted(5000)) {
        ADD_FAILURE() << "simserver did not start: " << program.toStdString();
        return;
    }
    QDeadlineTimer deadline(5000);
    QByteArray out;
    while (!deadline.hasExpired() && !out.contains('\n')) {
        process_.waitForReadyRead(100);
        out += process_.readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (!line.startsWith("listening ")) {
        ADD_FAILURE() << "simserver said: " << line.toStdString() << process_.readAllStandardError().toStdString();
        return;
    }
    port_ = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
}

Sim::~Sim()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
}

QList<QStringList> Sim::datagrams() const
{
    QList<QStringList> lines;
    QFile f(dir_.filePath(QStringLiteral("journal.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        QStringList parts = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        if (parts.size() > 1 && parts.at(1) == QLatin1String("UDP")) {
            parts.removeFirst();
            lines << parts;
        }
    }
    return lines;
}

bool waitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

namespace qv::admin::test {

void AdminFixture::SetUp()
{
    ASSERT_TRUE(tmp_.isValid());
    QDir().mkpath(programDir());
    qputenv("XDG_DATA_HOME", (tmp_.path() + QStringLiteral("/xdg")).toUtf8());
    qputenv("QV_COMMON_DATA_DIR", (tmp_.path() + QStringLiteral("/common")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (tmp_.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (tmp_.path() + QStringLiteral("/run")).toUtf8());
    qputenv("QV_KEY_FILE", (tmp_.path() + QStringLiteral("/config/autologon.key")).toUtf8());
    QDir().mkpath(tmp_.path() + QStringLiteral("/run"));
    setProgramFolder(programDir());
    resetGlobals();
    currentView.clear();
    // Short waits keep a silent server from costing seconds; the product's waits are the defaults.
    useShortQueryWaits(true);
    prompts_ = std::make_unique<ui::ScopedScriptedPrompter>();
}

void AdminFixture::TearDown()
{
    closeAdmin();
    setServerDialogDriver({});
    useShortQueryWaits(false);
    releaseInstanceLock();
    setRightsCheck({});
    prompts_.reset();
    setProgramFolder(QString());
    resetGlobals();
    currentView.clear();
}

void AdminFixture::writeFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

QString AdminFixture::readFile(const QString& path)
{
    QFile f(path);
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
    o.instanceName = QStringLiteral("qvadmin-sui-%1").arg(QCoreApplication::applicationPid());
    o.splashMilliseconds = 0;
    return Main(o) == MainOutcome::Running && frmAdmin();
}

void AdminFixture::closeAdmin()
{
    if (FrmAdmin* w = frmAdmin()) {
        // Let a running status query finish so that the window may close normally.
        waitUntil([] { return !Servers_QueryRunning(); }, 10000);
        w->closeByCode();
        delete frmAdmin();
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->parentWidget())
            w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    releaseInstanceLock();
}

QStringList AdminFixture::messageTitles() const
{
    QStringList t;
    for (const auto& c : prompts_->p.callsOf(QStringLiteral("message")))
        t << c.title;
    return t;
}

} // namespace qv::admin::test
