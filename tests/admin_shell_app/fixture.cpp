#include "fixture.h"

#include "admin/app/startup.h"
#include "admin/shell/globals.h"
#include "admin/shell/mainframe.h"
#include "admin/shell/startup.h"
#include "admin/shell/ui/adminviews.h"
#include "admin/shell/ui/frmadmin.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Widgets need one application object for the whole run.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "admin_shell_app_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

namespace qv::admin::test {

void ShellFixture::SetUp()
{
    ASSERT_TRUE(tmp_.isValid());
    QDir().mkpath(programDir());
    qputenv("XDG_DATA_HOME", userBase().toUtf8());
    qputenv("QV_COMMON_DATA_DIR", commonBase().toUtf8());
    qputenv("XDG_CONFIG_HOME", (tmp_.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (tmp_.path() + QStringLiteral("/run")).toUtf8());
    qputenv("QV_KEY_FILE", (tmp_.path() + QStringLiteral("/config/autologon.key")).toUtf8());
    QDir().mkpath(tmp_.path() + QStringLiteral("/run"));
    setProgramFolder(programDir());
    resetGlobals();
    currentView.clear();
    prompts_ = std::make_unique<ui::ScopedScriptedPrompter>();
}

void ShellFixture::TearDown()
{
    if (FrmAdmin* w = frmAdmin()) {
        w->closeByCode();
        delete frmAdmin();
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->parentWidget())
            w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    releaseInstanceLock();
    setRightsCheck({});
    prompts_.reset();
    setProgramFolder(QString());
    resetGlobals();
    currentView.clear();
}

void ShellFixture::writeFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    f.write(t.toLatin1());
}

QString ShellFixture::readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll());
}

void ShellFixture::writeProgramIni(const QString& systemLines)
{
    QString lines = systemLines;
    if (!lines.contains(QLatin1String("AuditLogEnabled")))
        lines += QStringLiteral("\nAuditLogEnabled=N");
    writeFile(programDir() + QStringLiteral("/QUORVANTISADMIN.INI"), QStringLiteral("[SYSTEM]\n") + lines + QLatin1Char('\n'));
}

} // namespace qv::admin::test
