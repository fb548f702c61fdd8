/*
 * Drives the log analyzer's main window as a user would: fills its boxes, clicks its buttons, then
 * reads the report file and the recorded message boxes. A scripted prompter stands in for real
 * dialogs, so a test sets the answers or paths before the click and looks at the calls after it.
 * The fixture also replaces the window's openReport with a recorder; the test of the desktop
 * opener builds a window of its own to get the real one. Reports land beside the log, in the
 * fixture's temporary folder.
 */
#include "platform/ui/prompt.h"
#include "tools/logsift/mainwindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using qv::logsift::MainWindow;
using namespace qv::ui;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<cannot open>");
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

class Logsift : public ::testing::Test {
protected:
    // Widgets need a QApplication, and a process can have just one, so it is made before the first
    // test of the suite and only if there is none yet.
    static void SetUpTestSuite()
    {
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // must outlast this function.
        static int argc = 1;
        static char name[] = "logsift_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Returning true reports success, so the window has no reason to show a failure box after
        // a Yes.
        window.openReport = [this](const QString& path) {
            opened << path;
            return true;
        };
        window.show();
    }

    // Works on a copy because the report is written beside the log. The check is an EXPECT since
    // ASSERT macros return without a value and cannot be used in a function that returns one.
    QString copyFixture(const char* name)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QFile::copy(QStringLiteral(QV_FIXTURES_DIR "/loganalysis/") + QString::fromLatin1(name), path));
        return path;
    }

    // The analysis and its boxes must be finished when the click returns: callers read the report
    // and the recorded calls straight away, without waiting.
    void analyze(const QString& pathText)
    {
        window.txtLogFile->setText(pathText);
        QTest::mouseClick(window.OKButton, Qt::LeftButton);
    }

    QTemporaryDir dir;
    // Declared before the window, so the prompter is in place while the window is built and is
    // still there when the window is destroyed.
    ScopedScriptedPrompter prompts;
    MainWindow window;
    QStringList opened;
};

TEST_F(Logsift, AnalyzeWritesTheReportBesideTheLogAndAsksToOpenIt)
{
    const QString log = copyFixture("basics.log");
    prompts.p.answers = {Answer::No};
    analyze(QStringLiteral("  ") + log + QStringLiteral(" "));  // blanks around the path are ignored

    const QString report = log + QStringLiteral(".analysis.log");
    EXPECT_EQ(readAll(report), readAll(QStringLiteral(QV_FIXTURES_DIR "/loganalysis/basics.logsift.expected")));
    ASSERT_EQ(prompts.p.calls.size(), 1);
    const auto& question = prompts.p.calls[0];
    EXPECT_EQ(question.title, QStringLiteral("Analysis Complete"));
    EXPECT_EQ(question.text, QStringLiteral("The analysis log is stored at\r\n") + report +
                                 QStringLiteral("\r\n\r\nDo you want to open the log with Notepad?"));
    EXPECT_EQ(question.icon, Icon::Question);
    EXPECT_EQ(question.buttons, Buttons::YesNo);
    EXPECT_TRUE(opened.isEmpty());
    // The bar is back at its start once the run is over, not left full.
    EXPECT_EQ(window.pbProgress->value(), 0);
}

TEST_F(Logsift, ALogNamedOnTheCommandLineIsAnalyzedAsItStands)
{
    const QString log = copyFixture("basics.log");
    // The first entry is the program's name, as in argv, so the log is the second one. The call
    // fills the box and the test still clicks the button itself.
    window.takeStartArguments({QStringLiteral("logsift"), log});
    EXPECT_EQ(window.txtLogFile->text(), log);
    prompts.p.answers = {Answer::No};
    QTest::mouseClick(window.OKButton, Qt::LeftButton);
    EXPECT_EQ(readAll(log + QStringLiteral(".analysis.log")),
              readAll(QStringLiteral(QV_FIXTURES_DIR "/loganalysis/basics.logsift.expected")));
    // Without one the box starts empty.
    MainWindow plain;
    plain.takeStartArguments({QStringLiteral("logsift")});
    EXPECT_TRUE(plain.txtLogFile->text().isEmpty());
}

TEST_F(Logsift, YesOpensTheReport)
{
    const QString log = copyFixture("graphics.log");
    prompts.p.answers = {Answer::Yes};
    analyze(log);
    // Comparing the whole list also shows that the report was opened just once.
    EXPECT_EQ(opened, QStringList{log + QStringLiteral(".analysis.log")});
}

// Yes hands the report to the desktop through xdg-open; when xdg-open finds no program, a box
// says so instead of nothing happening.
TEST_F(Logsift, YesOpensTheReportThroughTheDesktopOrSaysWhatIsMissing)
{
    const QString log = copyFixture("basics.log");
    const QString report = log + QStringLiteral(".analysis.log");
    const QString record = dir.filePath(QStringLiteral("opened.txt"));
    const QByteArray path = qgetenv("PATH");
    // The exit code the stub will return: with 0 the question stays the only box, with 3 a second
    // box must say that no program opened the report.
    for (const int code : {0, 3}) {
        SCOPED_TRACE(code);
        // Both rounds use the same record file; one left from the first round would end the wait
        // of the second too early.
        QFile::remove(record);
        QTemporaryDir bin;
        QFile stub(bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        // The stub stores its first argument without a line end, so the record can be compared
        // directly with the report path, and then exits with the code of this round.
        stub.write("#!/bin/sh\nprintf '%s' \"$1\" > \"" + record.toUtf8() + "\"\nexit " + QByteArray::number(code) + "\n");
        stub.close();
        stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner);
        // The stub's folder comes first, so its xdg-open is found before one that may be installed
        // in /bin.
        qputenv("PATH", bin.path().toUtf8() + ":/bin");
        MainWindow desktop;   // the desktop's opener, as the program has it
        desktop.show();
        prompts.p.calls.clear();
        prompts.p.answers = {Answer::Yes};
        desktop.txtLogFile->setText(log);
        QTest::mouseClick(desktop.OKButton, Qt::LeftButton);
        const int expectedCalls = code == 0 ? 1 : 2;
        QDeadlineTimer deadline(5000);
        // The opener runs as a separate process, so both the boxes and the record can arrive after
        // the click. qWait keeps the event loop running meanwhile, and the deadline ends the wait
        // after five seconds if something never comes.
        while (!(int(prompts.p.calls.size()) >= expectedCalls && QFile::exists(record)) && !deadline.hasExpired())
            QTest::qWait(20);
        QTest::qWait(50);   // no further box comes
        // Put back before the ASSERT below, which would leave the test at once on failure and pass
        // the shortened PATH on to later tests.
        qputenv("PATH", path);
        EXPECT_EQ(readAll(record), report.toUtf8());
        ASSERT_EQ(int(prompts.p.calls.size()), expectedCalls);
        if (code != 0) {
            EXPECT_TRUE(prompts.p.calls[1].text.startsWith(QStringLiteral("No program could open ") + report))
                << prompts.p.calls[1].text.toStdString();
            EXPECT_TRUE(prompts.p.calls[1].text.contains(QStringLiteral("No program on this desktop opens it")));
        }
    }
}

TEST_F(Logsift, MissingLogShowsNotFoundAndNoQuestion)
{
    // No file chosen: the box asks for one instead of naming an empty path.
    const QString choose = QStringLiteral("Choose a log file first: type its path or press \"...\" to select it.");
    // A box with only blanks counts as empty, as the path is trimmed first. Only a real path is
    // named in the message.
    const struct { QString box; QString said; } cases[] = {
        {QString(), choose},
        {QStringLiteral("   "), choose},
        {dir.filePath(QStringLiteral("none.log")), QStringLiteral("The ") + dir.filePath(QStringLiteral("none.log")) + QStringLiteral(" was not found.")},
    };
    for (const auto& c : cases) {
        // The prompter collects calls across rounds, so without this the count of one would hold
        // for the first case only.
        prompts.p.calls.clear();
        analyze(c.box);
        ASSERT_EQ(prompts.p.calls.size(), 1) << c.box.toStdString();
        EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("Cannot open log file"));
        EXPECT_EQ(prompts.p.calls[0].text, c.said);
        EXPECT_EQ(prompts.p.calls[0].icon, Icon::Exclamation);
    }
    // A log that cannot be found must not leave an empty report behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.log.analysis.log"))));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Logsift, RowsAndColsGiveTheInitialScreen)
{
    const QString log = dir.filePath(QStringLiteral("h.log"));
    // One message that puts an X in the top left corner, so the frame drawn around it shows the
    // size of the screen.
    writeFile(log, "2026-12-17 08:00:00.000 - SEND: (00042 bytes) '14~00~00~0001~X~'\r\n");
    // The two sizes stand or fall together: with 0 rows the valid 132 columns are dropped too and
    // the screen is 25 by 80, and so it is with an empty box. Text after leading digits is
    // ignored, so 2x counts as 2.
    const struct { const char* rows; const char* cols; int wantRows; int wantCols; } cases[] = {
        {"0", "132", 25, 80}, {"24", "80", 24, 80}, {"3", "7", 3, 7}, {"2x", "5", 2, 5}, {"", "5", 25, 80},
    };
    for (const auto& c : cases) {
        window.tRows->setText(QString::fromLatin1(c.rows));
        window.tCols->setText(QString::fromLatin1(c.cols));
        analyze(log);
        // Splitting at the line feed leaves the carriage return on the pieces, which is why the
        // expected lines below end in one. For the 3 by 7 case there are 7 pieces.
        const QList<QByteArray> lines = readAll(log + ".analysis.log").split('\n');
        // announcement, top frame, the rows, bottom frame, and what follows the last line end
        ASSERT_EQ(lines.size(), c.wantRows + 4) << c.rows << "x" << c.cols;
        EXPECT_EQ(lines[1], "|" + QByteArray(c.wantCols, '-') + "|\r") << c.rows << "x" << c.cols;
        // The X takes one of the columns, so the blanks after it are one fewer than the width: 79
        // for 80 columns.
        EXPECT_EQ(lines[2], "|X" + QByteArray(c.wantCols - 1, ' ') + "|\r") << c.rows << "x" << c.cols;
    }
}

TEST_F(Logsift, FaultShowsTheErrorBoxAndNoQuestion)
{
    const QString log = dir.filePath(QStringLiteral("h.log"));
    // This message makes the analysis fail partway, after its first button has been reported.
    writeFile(log, "2026-12-17 08:00:00.000 - SEND: (00042 bytes) '56~Title~Text~OK~'\r\n");
    analyze(log);
    // The error box is the only one: after a fault nobody is asked whether to open the report.
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("Process_LogFile"));
    EXPECT_EQ(prompts.p.calls[0].text, QStringLiteral("Error No. 9 Occurred - Subscript out of range"));
    EXPECT_EQ(prompts.p.calls[0].icon, Icon::Critical);
    // What was written before the fault stays in the report, down to a complete last line.
    EXPECT_TRUE(readAll(log + ".analysis.log").endsWith("]   Button 1: OK\r\n"));
}

TEST_F(Logsift, BrowseFillsThePathAndCancelEmptiesIt)
{
    const QString log = dir.filePath(QStringLiteral("picked.log"));
    window.txtLogFile->setText(QStringLiteral("old.log"));
    // Just one path is scripted. The first click uses it up, so the second finds none and acts as
    // a cancelled dialog.
    prompts.p.paths = {log};
    QTest::mouseClick(window.cmdBrowse, Qt::LeftButton);
    EXPECT_EQ(window.txtLogFile->text(), log);
    ASSERT_EQ(prompts.p.callsOf(QStringLiteral("openFile")).size(), 1);
    EXPECT_EQ(prompts.p.callsOf(QStringLiteral("openFile"))[0].title, QStringLiteral("Select Local File"));
    EXPECT_EQ(prompts.p.callsOf(QStringLiteral("openFile"))[0].text, QStringLiteral("All Files (*)"));
    // Folder and file name are remembered outside the window, and apart from each other, so they
    // are read through free functions.
    EXPECT_EQ(qv::logsift::lastBrowseFolder(), dir.path());
    EXPECT_EQ(qv::logsift::lastBrowseFileName(), QStringLiteral("picked.log"));

    QTest::mouseClick(window.cmdBrowse, Qt::LeftButton);  // no scripted path: cancelled
    // Cancelling clears the box rather than keeping the path picked before.
    EXPECT_EQ(window.txtLogFile->text(), QString());
}

TEST(BrowseOpenFile, FilterFollowsPackageFlagAndRegistryName)
{
    // The package flag picks the package filter, here with an empty name. Without it, the name
    // *.reg picks the registry filter and x.log falls through to all files.
    const struct { const char* name; bool package; const char* filter; } cases[] = {
        {"", true, "Deployment Package (*.sdp)"},
        {"*.reg", false, "Registry Files (*.reg)"},
        {"x.log", false, "All Files (*)"},
    };
    for (const auto& c : cases) {
        // A new prompter for each case keeps the count at one and leaves no path scripted, so the
        // dialog is cancelled and the result is empty.
        ScopedScriptedPrompter prompts;
        QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(qv::logsift::BrowseOpenFile(QString(), name, c.package), QString());
        ASSERT_EQ(prompts.p.calls.size(), 1);
        EXPECT_EQ(prompts.p.calls[0].text, QString::fromLatin1(c.filter));
    }
}

}  // namespace
