/*
 * Writes and reads back the Latin-1 INI files the shell tests work on, and registers the one
 * QApplication their widgets share. writeProgramIni goes through writeFile, so its lines get the
 * same line ends and its folder is created.
 */
#include "fixture.h"

#include "tests/support/application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Widgets need one application object for the whole run.
const auto* g_env = qv::test::addApplicationEnvironment<QApplication>("admin_shell_app_test");

} // namespace

namespace qv::admin::test {

void ShellFixture::writeFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed open ends this helper only; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString t = text;
    // CR LF is folded to LF first, so text that already has it does not become CR CR LF.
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
    // A substring test: the name anywhere in the lines, with whatever value, keeps the default
    // out.
    if (!lines.contains(QLatin1String("AuditLogEnabled")))
        lines += QStringLiteral("\nAuditLogEnabled=N");
    writeFile(programDir() + QStringLiteral("/QUORVANTISADMIN.INI"), QStringLiteral("[SYSTEM]\n") + lines + QLatin1Char('\n'));
}

} // namespace qv::admin::test
