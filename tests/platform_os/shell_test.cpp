#include "platform/os/shell.h"
#include "envguard.h"

#include <QDeadlineTimer>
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
