/*
 * Runs the desktop launchers against small shell scripts that stand in for xdg-open and for a
 * program, so nothing real is started. A test that needs a launch writes an executable script into
 * a temporary folder, points PATH at that folder through EnvGuard, and only then makes the call.
 * For shellOpen and shellExecute the evidence is a record file the script leaves behind, which the
 * test polls for. For desktopOpen it is the text handed to a callback while the test keeps the Qt
 * event loop turning.
 */
#include "platform/os/shell.h"
#include "envguard.h"
#include "tests/support/application.h"

#include <QCoreApplication>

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
        // The block closes the file before it is run: the script's text must be flushed, and Linux
        // refuses to execute a file that is still open for writing.
        QFile script(dir.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Writes the argument count and the first argument to a .tmp file, then renames it. The
        // rename makes the record appear complete, so the polling loop can't read a half-written
        // one.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + record.toUtf8() + ".tmp\"\nmv \""
                     + record.toUtf8() + ".tmp\" \"" + record.toUtf8() + "\"\n");
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    // The temporary folder comes first so that its xdg-open wins over an installed one; the system
    // folders stay because the script needs mv.
    EnvGuard path("PATH", dir.path().toUtf8() + ":/usr/bin:/bin");

    // Spaces, a semicolon, $(...) and unbalanced quotes: if a shell ever parsed this target, one
    // of the touch commands could create the marker file.
    const QString target = QStringLiteral("/tmp/my logs/a b.log; touch ") + marker + QStringLiteral(" $(touch ") + marker
                           + QStringLiteral(") 'q\"");
    ASSERT_TRUE(shellOpen(target));
    // The script may still be running when shellOpen returns, so the record gets up to five
    // seconds to appear.
    QDeadlineTimer deadline(5000);
    while (!QFile::exists(record) && !deadline.hasExpired())
        QThread::msleep(10);
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The count 1 proves that the spaces did not split the target.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("1\n") + target + QStringLiteral("\n"));
    EXPECT_FALSE(QFile::exists(marker));

    EXPECT_FALSE(shellOpen(QString()));
}

// PATH holds just an empty folder, so the lookup of the opener fails and shellOpen has to return
// false instead of claiming a start.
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
    // Records one item per line: the path the script was run as, its working folder, the argument
    // count, then each argument.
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
        // A record left by the previous run would end the wait at once and be read as this run's
        // result.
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
    // The quotes group "My Title" into one word and are dropped, while $(id) arrives literally
    // because no shell expands it: three words in all. The capital in "Open" shows that the verb's
    // case does not matter.
    EXPECT_EQ(run(QStringLiteral("Open"), tool, QStringLiteral("/h:25 \"My Title\" $(id)")),
              tool + "\n" + work + "\n3\n/h:25\nMy Title\n$(id)\n");
    // An empty verb opens the document, and the parameters are dropped: the opener gets the file
    // name as its single argument.
    EXPECT_EQ(run(QString(), document.fileName(), QStringLiteral("ignored")),
              opener + "\n" + work + "\n1\n" + document.fileName() + "\n");
    EXPECT_EQ(run(QStringLiteral("explore"), work, {}), opener + "\n" + work + "\n1\n" + work + "\n");
    EXPECT_EQ(run(QStringLiteral("print"), document.fileName(), {}), QStringLiteral("<not started>"));
}

// What the user is told when nothing opens the target: xdg-open missing, or xdg-open's verdict
// once it has looked (no program, or the chosen program failed); nothing when it opened.
TEST(DesktopOpen, SaysWhatIsMissingWhenNoProgramOpensTheTarget)
{
    // desktopOpen's reports are awaited through processEvents below, which needs an application
    // object.
    qv::test::application<QCoreApplication>("platform_os_test");
    struct Case {
        const char* name;
        const char* script;   // the stand-in xdg-open; none: not installed
        const char* said;     // the start of the report; empty: none
    };
    const Case cases[] = {
        {"opened", "exit 0", ""},
        {"no opener installed", nullptr, "The desktop's opener xdg-open is not installed (package xdg-utils)."},
        {"no program for it", "echo 'xdg-open: no method available' >&2; exit 3", "No program on this desktop opens it"},
        {"chosen program failed", "exit 4", "The program the desktop chose to open it failed (xdg-open exit code 4)."},
        {"file missing", "exit 2", "The file does not exist: /tmp/x y.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // A null script leaves the folder empty, which is the "not installed" case.
        if (c.script) {
            QFile script(dir.filePath(QStringLiteral("xdg-open")));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(QByteArray("#!/bin/sh\n") + c.script + "\n");
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        // Only the stand-in (or none) is found; /bin keeps sh for the script.
        EnvGuard path("PATH", dir.path().toUtf8() + (c.script ? ":/bin" : ""));
        QStringList said;
        desktopOpen(QStringLiteral("/tmp/x y.html"), [&](const QString& missing) { said << missing; });
        // A report, or (for the case that opens) the time xdg-open needs to end.
        QDeadlineTimer settle(c.said[0] ? 5000 : 1000);
        // Stops at the first report. The case that opens has none to wait for, so it uses its full
        // second to show that silence lasts.
        while (said.isEmpty() && !settle.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        if (c.said[0] == '\0') {
            EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('|')).toStdString();
        } else {
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said[0].startsWith(QString::fromLatin1(c.said))) << said[0].toStdString();
        }
    }
    // Nothing to open starts nothing and says so.
    QStringList said;
    // Checked without turning the event loop, so this report must be made before desktopOpen
    // returns.
    desktopOpen(QString(), [&](const QString& missing) { said << missing; });
    EXPECT_EQ(said, QStringList{QStringLiteral("Nothing was given to open.")});
}
