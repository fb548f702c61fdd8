// The CSV log: its name, its header and rows byte for byte, and when the header is written.
#include "fixture.h"

#include "tests/support/printing.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace hwtest;

namespace {

// Builds the expected header with CRLF line ends; the two separator lines hold a single blank and
// are not empty. The started text is a parameter because its wording depends on whether logging
// was on from the start of the run, and port and up-time differ from one test run to the next.
QByteArray header(const char* startedText, quint16 port, const QString& upTime)
{
    return QByteArray("Quorvantis JVM Heap Monitor Log ") + startedText + "\r\n"
           " \r\n"
           "Server IP:Port:,127.0.0.1:" + QByteArray::number(port) + "\r\n"
           "Server OS:,Linux (6.1)\r\n"
           "Server JVM:,17.0.9\r\n"
           "Server Version:,Build 210\r\n"
           "Server Up-Time:," + upTime.toLatin1() + "\r\n"
           " \r\n"
           "Time,Current,Used,Free,Sessions,Threads\r\n";
}

// Current 2 MiB + 1023 bytes, free 1 KiB less one byte: 2048 / 2048 / 0 in KB.
const QByteArray kScript = "2098175 1023 4 0\n3145728 1048576 5 60\n";

} // namespace

// The second row comes from the second script line: 3145728 bytes are 3072 KB, 1048576 free are
// 1024 KB, and the difference of 2048 is the used heap.
TEST_F(HeapwatchE2E, LogFromTheFirstStep)
{
    startServer({}, kScript);
    writeIni("[SYSTEM]\nLogToCSV=Y\n");
    open();
    pressStart();
    // Must be read before tick, because the header keeps the value of the first step while the
    // label moves on.
    const QString upTime = window->lblUptime->text();   // as the header took it at the first step
    tick();
    // The name carries the start of the run to the minute: 13:45:10 gives 1345.
    EXPECT_EQ(csvFile(), dir.filePath(QStringLiteral("jvmheaplog.2024-03-05-1345.csv")));
    EXPECT_EQ(csvBytes(), header("was started at 3/5/24 1:45:10 PM", sim->port(), upTime)
                              + "03/05/2024 13:45:10,2048,2048,0,4,0\r\n"
                                "03/05/2024 13:45:13,3072,2048,1024,5,60\r\n");
}

// The server goes back to the first script line after the last, so the two lines alternate: the
// first at 13:45:10, :16 and :22, the second at :13 and :19. That is why both logged rows show
// 2048,2048,0.
TEST_F(HeapwatchE2E, LoggingSwitchedOnMidRunWritesOneHeader)
{
    startServer({}, kScript);
    open();
    pressStart();
    tick();
    EXPECT_FALSE(QFile::exists(csvFile()));
    window->mnuLogToCSV->trigger();
    EXPECT_EQ(window->lblLogging->text(), QStringLiteral("True"));
    // Read after the switch and before the next step, since that step may change the label.
    const QString upTime = window->lblUptime->text();
    tick();   // 13:45:16
    window->mnuLogToCSV->trigger();
    EXPECT_EQ(window->lblLogging->text(), QStringLiteral("False"));
    tick();   // 13:45:19, not logged
    window->mnuLogToCSV->trigger();
    tick();   // 13:45:22
    // The header names the start of the run, 1:45:10, although the first row is from 13:45:16.
    // Steps taken with logging off leave no row, and switching it on again in the same run adds
    // rows without a second header.
    EXPECT_EQ(csvBytes(), header("starting at 3/5/24 1:45:10 PM", sim->port(), upTime)
                              + "03/05/2024 13:45:16,2048,2048,0,4,0\r\n"
                                "03/05/2024 13:45:22,2048,2048,0,4,0\r\n");
}

// The second run starts at 13:45:50, still in minute 1345, so it appends its own header and row to
// the first file. The third starts at 13:46:00 and gets a new name.
TEST_F(HeapwatchE2E, RunsWithinOneMinuteShareAFile)
{
    startServer({}, kScript);
    writeIni("[SYSTEM]\nLogToCSV=Y\n");
    open();
    pressStart();
    const QString firstFile = csvFile();
    QTest::mouseClick(window->cmdStart, Qt::LeftButton);   // Stop
    clock.advance(40);                                      // 13:45:50
    pressStart();
    EXPECT_EQ(csvFile(), firstFile);
    QTest::mouseClick(window->cmdStart, Qt::LeftButton);
    clock.advance(10);                                      // 13:46:00
    pressStart();
    EXPECT_EQ(csvFile(), dir.filePath(QStringLiteral("jvmheaplog.2024-03-05-1346.csv")));

    QFile f(firstFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Splitting at the line feed leaves the carriage return on each line, hence the \r at the end
    // of the expected texts.
    const QList<QByteArray> lines = f.readAll().split('\n');
    QList<QByteArray> firstLines;
    for (const QByteArray& l : lines) {
        // Keeps the title lines and the sample rows, which begin with the month. The header lines
        // between them, with port and up-time, are left out.
        if (l.startsWith("Quorvantis") || l.startsWith("03/"))
            firstLines << l;
    }
    EXPECT_EQ(firstLines, (QList<QByteArray>{"Quorvantis JVM Heap Monitor Log was started at 3/5/24 1:45:10 PM\r",
                                             "03/05/2024 13:45:10,2048,2048,0,4,0\r",
                                             "Quorvantis JVM Heap Monitor Log was started at 3/5/24 1:45:50 PM\r",
                                             "03/05/2024 13:45:50,3072,2048,1024,5,60\r"}));
}

TEST_F(HeapwatchE2E, AHeaderThatCannotBeWrittenEndsTheRun)
{
    startServer({}, kScript);
    writeIni("[SYSTEM]\nLogToCSV=Y\n");
    // A folder where the log file would go.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("jvmheaplog.2024-03-05-1345.csv")));
    open();
    pressStart();
    // The failed header undoes the start: one message, the button back on Start, the address field
    // open again and the timer stopped. No heap request went out, so the header is tried before
    // the first sample is asked for.
    ASSERT_EQ(p().calls.size(), 1);
    EXPECT_EQ(p().calls[0].title, QStringLiteral("monitorHeap"));
    EXPECT_EQ(p().calls[0].icon, qv::ui::Icon::Critical);
    EXPECT_EQ(window->cmdStart->text(), QStringLiteral("&Start"));
    EXPECT_TRUE(window->tServerIP->isEnabled());
    EXPECT_FALSE(window->monitor.timerMonitor->isActive());
    EXPECT_EQ(heapRequests(), 0);
    // The next Start is a new run in a new minute and works.
    clock.advance(60);
    // At 13:46:10 the log name ends in 1346, so the folder made above is no longer in the way.
    pressStart();
    EXPECT_EQ(window->cmdStart->text(), QStringLiteral("&Stop"));
    EXPECT_EQ(heapRequests(), 1);
}
