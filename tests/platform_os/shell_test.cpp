#include "platform/os/shell.h"
#include "envguard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace qv::os;

// A stand-in xdg-open on PATH records how it was called.
TEST(ShellOpen, PassesTheTargetAsOneUntouchedArgument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString record = dir.filePath(QStringLiteral("called"));
    const QString marker = dir.filePath(QStringLiteral("injected"));
    {
        QFile script(dir.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + record.toUtf8() + ".tmp\"\nmv \""
                     + record.toUtf8() + ".tmp\" \"" + record.toUtf8() + "\"\n");
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    EnvGuard path("PATH", dir.path().toUtf8() + ":/usr/bin:/bin");

    const QString target = QStringLiteral("/tmp/my logs/a b.log; touch ") + marker + QStringLiteral(" $(touch ") + marker
                           + QStringLiteral(") 'q\"");
    ASSERT_TRUE(shellOpen(target));
    QDeadlineTimer deadline(5000);
    while (!QFile::exists(record) && !deadline.hasExpired())
        QThread::msleep(10);
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("1\n") + target + QStringLiteral("\n"));
    EXPECT_FALSE(QFile::exists(marker));

    EXPECT_FALSE(shellOpen(QString()));
}

TEST(ShellOpen, ReportsAMissingOpener)
{
    QTemporaryDir empty;
    EnvGuard path("PATH", empty.path().toUtf8());
    EXPECT_FALSE(shellOpen(QStringLiteral("https://example.invalid/")));
}

// A program gets its parameters as separate words and runs in the working folder; documents and
// folders go to the desktop's handler in that folder; unknown verbs start nothing.
TEST(ShellExecute, VerbParametersAndWorkingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString record = dir.filePath(QStringLiteral("called"));
    const QByteArray recorder = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$PWD\" \"$#\" \"$@\" > \"" + record.toUtf8()
                                + ".tmp\"\nmv \"" + record.toUtf8() + ".tmp\" \"" + record.toUtf8() + "\"\n";
    for (const char* name : {"xdg-open", "tool"}) {
        QFile script(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(recorder);
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    QFile document(dir.filePath(QStringLiteral("report.txt")));
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    document.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("work")));
    const QString work = dir.filePath(QStringLiteral("work"));
    EnvGuard path("PATH", dir.path().toUtf8() + ":/usr/bin:/bin");

    auto run = [&](const QString& verb, const QString& file, const QString& parameters) -> QString {
        QFile::remove(record);
        if (!shellExecute(verb, file, parameters, work))
            return QStringLiteral("<not started>");
        QDeadlineTimer deadline(5000);
        while (!QFile::exists(record) && !deadline.hasExpired())
            QThread::msleep(10);
        QFile f(record);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<no record>");
    };
    const QString tool = dir.filePath(QStringLiteral("tool"));
    const QString opener = dir.filePath(QStringLiteral("xdg-open"));
    EXPECT_EQ(run(QStringLiteral("Open"), tool, QStringLiteral("/h:25 \"My Title\" $(id)")),
              tool + "\n" + work + "\n3\n/h:25\nMy Title\n$(id)\n");
    EXPECT_EQ(run(QString(), document.fileName(), QStringLiteral("ignored")),
              opener + "\n" + work + "\n1\n" + document.fileName() + "\n");
    EXPECT_EQ(run(QStringLiteral("explore"), work, {}), opener + "\n" + work + "\n1\n" + work + "\n");
    EXPECT_EQ(run(QStringLiteral("print"), document.fileName(), {}), QStringLiteral("<not started>"));
}
