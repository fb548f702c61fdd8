// Start, the polling steps and what the window shows, against the stand-in server.
#include "fixture.h"

#include "common/wire/packet.h"
#include "tests/support/printing.h"
#include "tools/heapwatch/tablechart.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <QtCharts/QLineSeries>

using namespace hwtest;
using qv::heapwatch::ChartRow;

namespace {

constexpr qint64 MiB = 1 << 20;

// Line i: current (100 + i) MiB, free i MiB, i sessions, 10 + i threads.
QByteArray countingScript(int lines)
{
    QByteArray s;
    for (int i = 1; i <= lines; ++i)
        s += QByteArray::number((100 + i) * MiB) + ' ' + QByteArray::number(i * MiB) + ' ' + QByteArray::number(i)
             + ' ' + QByteArray::number(10 + i) + '\n';
    return s;
}

// Keeps the order of the points and drops x, so a series can be compared with a plain list of
// figures.
QList<qreal> yValues(const QLineSeries* s)
{
    QList<qreal> out;
    for (const QPointF& p : s->points())
        out << p.y();
    return out;
}

} // namespace

// The start takes the first sample itself and ten ticks take one each, which uses the eleven
// script lines exactly once.
TEST_F(HeapwatchE2E, StartFillsTheServerLabelsAndEachStepSamplesOnce)
{
    startServer({}, countingScript(11));
    // Ten is the smallest number of samples the settings accept, so one sample more already pushes
    // the oldest out.
    writeIni("[SYSTEM]\nSamplesToDisplay=10\n");
    open();
    pressStart();

    EXPECT_EQ(window->lblOS->text(), QStringLiteral("Linux (6.1)"));
    EXPECT_EQ(window->lblJVM->text(), QStringLiteral("17.0.9"));
    EXPECT_EQ(window->lblVersion->text(), QStringLiteral("Build 210"));   // newer than the table
    EXPECT_EQ(window->cmdStart->text(), QStringLiteral("&Stop"));
    EXPECT_FALSE(window->tServerIP->isEnabled());
    EXPECT_FALSE(window->tServerPort->isEnabled());
    // The ini text sets no interval, so this is the default of 3 seconds in milliseconds.
    EXPECT_EQ(window->monitor.timerMonitor->interval(), 3000);
    EXPECT_EQ(iniValue("SYSTEM", "LastServer"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(iniValue("SERVERS", "mru1"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(window->tServerIP->count(), 1);

    for (int i = 0; i < 10; ++i)
        tick();
    QStringList expected{QStringLiteral("A8~06~")};
    for (int i = 0; i < 11; ++i)
        expected << QStringLiteral("A8~1D~");
    // Server details are asked for once at the start, and each step sends a single heap request.
    EXPECT_EQ(requests(), expected);

    // Eleven samples in a ring of ten: the first has gone, the rest oldest first.
    QList<ChartRow> heapRows;
    QList<qreal> current;
    // Starts at 2 because sample 1 has dropped out. For i = 2 the row is 13:45:13 with 104448,
    // 102400 and 2048 KB; for i = 11 it is 13:45:40 with 113664, 102400 and 11264.
    for (int i = 2; i <= 11; ++i) {
        const QString time = QTime(13, 45, 10).addSecs(3 * (i - 1)).toString(QStringLiteral("HH:mm:ss"));
        heapRows << ChartRow{time, {(100 + i) * 1024, 100 * 1024, i * 1024}};
        current << (100 + i) * 1024;
    }
    EXPECT_EQ(window->chartHeap->table().rows, heapRows);
    EXPECT_EQ(yValues(window->chartHeap->series(0)), current);
    EXPECT_EQ(window->chartCount->table().rows.last(), (ChartRow{"13:45:40", {11, 21}}));
    EXPECT_EQ(window->chartCount->series(1)->count(), 10);
    EXPECT_EQ(window->lblHeap->text(), QStringLiteral("113,664 / 102,400 / 11,264"));
    EXPECT_EQ(window->lblSessions->text(), QStringLiteral("11"));
    EXPECT_EQ(window->lblThreads->text(), QStringLiteral("21"));
    EXPECT_EQ(window->lblUnits->text(), QStringLiteral("KB"));
    EXPECT_EQ(window->lblElapsedTime->text(), QStringLiteral("0000:00:00:30"));
    // Only the tens of seconds are compared, so 30 to 39 seconds pass; the exact second is left
    // open.
    EXPECT_TRUE(window->lblUptime->text().startsWith(QStringLiteral("0000:00:00:3"))) << window->lblUptime->text().toStdString();
    EXPECT_TRUE(p().calls.isEmpty());
}

// 145 is the last build refused and 146 the first accepted. 149 has no version name of its own and
// is shown as a plain build number. The blanks around the first address must be gone from what is
// stored.
TEST_F(HeapwatchE2E, BuildGate)
{
    struct Case { const char* build; const char* version; bool monitors; const char* server; };
    const Case cases[] = {
        {"145", "V11.0.0 (145)", false, " 127.0.0.1 "},
        {"146", "V12.0.0 (146)", true, "localhost"},   // a name is looked up before the send
        {"149", "Build 149", true, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build);
        p().calls.clear();
        // Empties the ini file, which outlives the window, so the remembered server must come from
        // this round.
        writeIni("");
        startServer({QStringLiteral("--build"), QString::fromLatin1(c.build)});
        open();
        pressStart(QString::fromLatin1(c.server));
        EXPECT_EQ(window->lblVersion->text(), QString::fromLatin1(c.version));
        // Refused or not, the server is remembered.
        const QString stored = QString::fromLatin1(c.server).trimmed();
        EXPECT_EQ(iniValue("SYSTEM", "LastServer"), stored);
        EXPECT_EQ(iniValue("SERVERS", "mru1"), stored);
        EXPECT_EQ(window->cmdStart->text(), c.monitors ? QStringLiteral("&Stop") : QStringLiteral("&Start"));
        // A refused server gets no heap request, and the timer is not armed either.
        EXPECT_EQ(heapRequests(), c.monitors ? 1 : 0);
        EXPECT_EQ(window->monitor.timerMonitor->isActive(), c.monitors);
        if (c.monitors) {
            EXPECT_TRUE(p().calls.isEmpty());
        } else {
            ASSERT_EQ(p().calls.size(), 1);
            EXPECT_EQ(p().calls[0].text, QStringLiteral("The selected server does not support JVM heap monitoring. "
                                                         "The server must be at least Version 12.0.0 Build 146."));
            EXPECT_EQ(p().calls[0].title, QStringLiteral("JVM Heap Monitor Not Supported"));
            EXPECT_EQ(p().calls[0].icon, qv::ui::Icon::Critical);
            EXPECT_TRUE(window->tServerIP->isEnabled());
        }
        // Closes this window before the next round replaces the server it talks to.
        window.reset();
    }
}

TEST_F(HeapwatchE2E, StartDoesNothingWithoutServerPortOrAnswer)
{
    startServer({QStringLiteral("--silent")});
    clock.speed = 5;   // four tries of a little over a second each
    open();
    // A blank server, port 0 and a port that is not a number each end the start before any
    // datagram is sent.
    pressStart(QStringLiteral("   "));
    pressStart(QStringLiteral("127.0.0.1"), QStringLiteral("0"));
    pressStart(QStringLiteral("127.0.0.1"), QStringLiteral("x"));
    EXPECT_TRUE(requests().isEmpty());

    pressStart();
    // Four identical requests are one request with its repeats. After the last one the start is
    // given up without a message, and LastServer stays unwritten, unlike with a server that
    // answers but is too old.
    EXPECT_EQ(requests(), QStringList(4, QStringLiteral("A8~06~")));
    EXPECT_EQ(window->cmdStart->text(), QStringLiteral("&Start"));
    EXPECT_TRUE(window->lblVersion->text().isEmpty());
    EXPECT_EQ(iniValue("SYSTEM", "LastServer"), QStringLiteral("<none>"));
    EXPECT_FALSE(window->monitor.timerMonitor->isActive());
    EXPECT_TRUE(p().calls.isEmpty());
}

TEST_F(HeapwatchE2E, UnansweredHeapTriesSkipTheSampleOnly)
{
    // secondStepDatagrams counts the requests sent during the second step, repeats included; kept
    // tells whether that step still yields a sample.
    struct Case {
        const char* name;
        QStringList args;
        QByteArray script;
        int secondStepDatagrams;
        bool kept;
    };
    // A current heap of 0 counts as no answer and is asked for again. The first line serves the
    // start, the four zero lines use up the four tries of the second step, and the last line
    // serves the third step.
    const QByteArray zeroAfterFirst = "1048576 0 1 1\n0 0 0 0\n0 0 0 0\n0 0 0 0\n0 0 0 0\n2097152 0 2 2\n";
    // The drop argument gives the first heap request to lose and how many: "2,1" loses one, so the
    // second step needs two datagrams; "2,4" loses all its tries.
    const Case cases[] = {
        {"one try dropped", {QStringLiteral("--heap-drop"), QStringLiteral("2,1")}, countingScript(4), 2, true},
        {"four tries dropped", {QStringLiteral("--heap-drop"), QStringLiteral("2,4")}, countingScript(4), 4, false},
        {"current heap 0", {}, zeroAfterFirst, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeIni("[SYSTEM]\nSamplesToDisplay=10\n");
        // The clock is shared by the rounds, so without this the second window would not start at
        // 13:45:10 and the expected texts would be wrong.
        clock.reset();
        startServer(c.args, c.script);
        clock.speed = 5;
        open();
        pressStart();
        ASSERT_EQ(heapRequests(), 1);
        const QString firstFigures = window->lblHeap->text();
        tick();
        // One request from the start plus those of the second step: 3 in the first case, 5 in the
        // other two.
        EXPECT_EQ(heapRequests(), 1 + c.secondStepDatagrams);
        EXPECT_EQ(window->monitor.ring().newest(), c.kept ? 2 : 1);
        // Elapsed time runs on even when the sample is skipped, and the operating system label
        // does not turn to ERROR.
        EXPECT_EQ(window->lblElapsedTime->text(), QStringLiteral("0000:00:00:03"));
        EXPECT_NE(window->lblOS->text(), QStringLiteral("ERROR"));
        // The clocks ran on while the figures stayed: the window says since when.
        EXPECT_EQ(window->lblAnswer->text(),
                  c.kept ? QString() : QStringLiteral("No answer from the server since 13:45:10"));
        if (!c.kept)
            EXPECT_EQ(window->lblHeap->text(), firstFigures);   // frozen while the clocks ran
        // The next step comes at the usual interval and samples again.
        tick();
        // The skipped step leaves no gap in the ring: the third step becomes sample 2 when the
        // second was lost. Its answer also clears the notice.
        EXPECT_EQ(window->monitor.ring().newest(), c.kept ? 3 : 2);
        EXPECT_EQ(window->lblElapsedTime->text(), QStringLiteral("0000:00:00:06"));
        EXPECT_EQ(window->lblAnswer->text(), QString());
        EXPECT_TRUE(p().calls.isEmpty());
        window.reset();
    }
}

// The stray comes with the second heap request. Taking it for the answer would put wrong figures
// in the chart; treating it as an error would set the marker or repeat the request.
TEST_F(HeapwatchE2E, AStrayDatagramIsPassedOverAndTheAnswerKept)
{
    for (const char* kind : {"sig", "a9", "short"}) {
        SCOPED_TRACE(kind);
        clock.reset();
        startServer({QStringLiteral("--heap-stray"), QStringLiteral("2,") + QString::fromLatin1(kind)}, countingScript(5));
        open();
        pressStart();
        tick();
        EXPECT_EQ(window->lblOS->text(), QStringLiteral("Linux (6.1)"));   // no error marker
        tick();
        tick();
        // The first entry is the request for the server details, the other four answered ones are
        // the heap requests. The stray stands next to the second of these.
        EXPECT_EQ(journalActions(),
                  (QStringList{"answered", "answered", "answered", "stray", "answered", "answered"}));
        EXPECT_EQ(heapRequests(), 4);   // one datagram per step
        EXPECT_EQ(window->monitor.ring().newest(), 4);
        // The second sample holds the answer's figures, not the stray's.
        const QList<ChartRow> rows = window->chartCount->table().rows;
        // Four samples give four rows, so size minus 3 is index 1, the second sample. Its script
        // line holds 2 sessions and 12 threads.
        EXPECT_EQ(rows.at(rows.size() - 3), (ChartRow{"13:45:13", {2, 12}}));
        window.reset();
    }
}

// 8589934592 bytes do not fit in 32 bits and must come out as 8388608 KB; 1048576 KB free leave
// 7340032 used. The reply cut at 59 characters still gives the sessions, while the threads are
// shown as n/a and not as 0.
TEST_F(HeapwatchE2E, ShortReplyAndHeapsAboveFourGigabytes)
{
    startServer({QStringLiteral("--heap-length"), QStringLiteral("59")}, "8589934592 1073741824 5 77\n");
    open();
    pressStart();
    EXPECT_EQ(window->lblHeap->text(), QStringLiteral("8,388,608 / 7,340,032 / 1,048,576"));
    EXPECT_EQ(window->lblSessions->text(), QStringLiteral("5"));
    EXPECT_EQ(window->lblThreads->text(), QStringLiteral("n/a"));
    EXPECT_EQ(window->chartHeap->table().rows.last().values, (QList<qint64>{8388608, 7340032, 1048576}));
}

TEST_F(HeapwatchE2E, AReplyCutInsideItsSessionsIsMalformedNotZeros)
{
    struct Case { int length; bool sample; };
    // 52 characters end inside the sessions field; 53 hold it whole (only the threads missing).
    for (const Case c : {Case{40, false}, Case{52, false}, Case{53, true}}) {
        SCOPED_TRACE(c.length);
        clock.reset();
        p().calls.clear();
        startServer({QStringLiteral("--heap-length"), QString::number(c.length)}, "8589934592 1073741824 5 77\n");
        open();
        pressStart();
        // A reply cut too early leaves the ring and the chart empty instead of adding a sample of
        // zeros.
        EXPECT_EQ(window->monitor.ring().newest(), c.sample ? 1 : 0);
        EXPECT_EQ(window->lblOS->text(), c.sample ? QStringLiteral("Linux (6.1)") : QStringLiteral("ERROR"));
        // A lost request is tried four times; a malformed reply is not asked for again within the
        // step.
        EXPECT_EQ(heapRequests(), 1);   // the error marker ends the request at once
        EXPECT_EQ(window->chartHeap->table().rows.size(), c.sample ? 1 : 0);
        EXPECT_EQ(window->lblSessions->text(), c.sample ? QStringLiteral("5") : QString());
        EXPECT_EQ(window->lblAnswer->text(), c.sample ? QString() : QStringLiteral("No answer from the server since 13:45:10"));
        // Even with the marker showing, the run goes on and the next step will ask again.
        EXPECT_TRUE(window->monitor.timerMonitor->isActive());
        window.reset();
    }
}

// Three steps of one run cost one look-up, so the address found at the start is reused. Stop and
// Start look the name up again, which picks up a changed address.
TEST_F(HeapwatchE2E, AHostNameIsLookedUpOncePerStart)
{
    startServer({}, countingScript(8));
    open();
    // Counted from here, so look-ups made while the window opened do not matter.
    const int before = window->monitor.query.lookups();
    pressStart(QStringLiteral("localhost"));
    ASSERT_EQ(window->cmdStart->text(), QStringLiteral("&Stop"));
    tick();
    tick();
    EXPECT_EQ(window->monitor.ring().newest(), 3);
    EXPECT_EQ(window->monitor.query.lookups(), before + 1);
    QTest::mouseClick(window->cmdStart, Qt::LeftButton);   // Stop
    pressStart(QStringLiteral("localhost"));
    tick();
    EXPECT_EQ(window->monitor.query.lookups(), before + 2);
    QTest::mouseClick(window->cmdStart, Qt::LeftButton);
    // An address needs no look-up.
    pressStart(QStringLiteral("127.0.0.1"));
    tick();
    EXPECT_EQ(window->monitor.query.lookups(), before + 2);
    EXPECT_EQ(window->cmdStart->text(), QStringLiteral("&Stop"));
    // Each start begins with an empty ring: the first sample and one tick make 2, whatever the
    // runs before had collected.
    EXPECT_EQ(window->monitor.ring().newest(), 2);
}

// The label names the folder while nothing runs and the file during a logged run, since the file
// name is known only once the start time is.
TEST_F(HeapwatchE2E, TheWindowShowsWhereTheCsvLogGoes)
{
    startServer({}, countingScript(3));
    open();
    EXPECT_EQ(window->lblCsv->text(), QStringLiteral("CSV logs go to: ") + dir.path());
    // Switched on before the start, so the first step already creates the file.
    window->mnuLogToCSV->trigger();
    pressStart();
    EXPECT_EQ(window->lblCsv->text(), QStringLiteral("CSV log: ") + csvFile());
    EXPECT_TRUE(QFile::exists(csvFile()));
    QTest::mouseClick(window->cmdStart, Qt::LeftButton);
    EXPECT_EQ(window->lblCsv->text(), QStringLiteral("CSV logs go to: ") + dir.path());
}

TEST_F(HeapwatchE2E, StopOrCloseDuringAWaitEndsTheRun)
{
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "close" : "stop");
        p().answers = {qv::ui::Answer::Yes};
        // 800 ms is shorter than one try, so the start succeeds with a single request, yet long
        // enough for the timer below to strike during the wait.
        startServer({QStringLiteral("--delay-ms"), QStringLiteral("800")});
        open();
        pressStart();
        ASSERT_EQ(window->monitor.ring().newest(), 1);
        ASSERT_EQ(heapRequests(), 1);
        // Fires 300 ms into the wait inside tick, which works only because that wait keeps
        // handling events. With the window as context, the call is dropped if the window is
        // destroyed first.
        QTimer::singleShot(300, window.get(), [this, closing] {
            if (closing)
                window->close();
            else
                QTest::mouseClick(window->cmdStart, Qt::LeftButton);
        });
        tick();   // returns once the wait has ended
        // The interrupted step must not add a sample, and the run has to be over by the time tick
        // returns.
        EXPECT_EQ(window->monitor.ring().newest(), 1);
        EXPECT_FALSE(window->monitor.monitoring());
        EXPECT_FALSE(window->monitor.timerMonitor->isActive());
        EXPECT_EQ(window->cmdStart->text(), QStringLiteral("&Start"));
        EXPECT_EQ(window->isVisible(), !closing);
        // The late answer lands on a closed port; nothing more goes out and no run begins.
        QTest::qWait(1300);
        // The pause of 1300 ms outlasts both the delayed answer and one try. The count of 2 is the
        // start's request and the interrupted one, so no repeat followed.
        EXPECT_EQ(heapRequests(), 2);
        EXPECT_FALSE(window->monitor.monitoring());
        EXPECT_EQ(window->monitor.ring().newest(), 1);
        if (closing) {
            // Closing during a wait still stores the window's entry in the ini file.
            EXPECT_NE(iniValue("PANELS", "PANEL_frmMain"), QStringLiteral("<none>"));
            pressStart();   // a closed window starts nothing
            EXPECT_EQ(heapRequests(), 2);
        }
        window.reset();
    }
}

// The reply is delayed by 300 ms and the decoy is sent after 100 ms, so the decoy arrives first,
// while the request is still open.
TEST_F(HeapwatchE2E, OnlyTheServerAskedCanAnswer)
{
    startServer({QStringLiteral("--delay-ms"), QStringLiteral("300")}, "3145728 1048576 2 9\n");
    open();
    pressStart();
    ASSERT_EQ(window->lblHeap->text(), QStringLiteral("3,072 / 2,048 / 1,024"));
    // While the next request waits, another socket on the same host sends a well-formed reply.
    QUdpSocket intruder;
    // Port 0 lets the system pick a free port. The decoy then comes from the server's address but
    // another port, so comparing addresses alone would let it in.
    ASSERT_TRUE(intruder.bind(QHostAddress::LocalHost, 0));
    QTimer::singleShot(100, window.get(), [&] {
        // Has the layout of a real reply: two byte counts right-aligned in 20 characters, then
        // sessions and threads in 5. Its 77 sessions would show in the label if it were accepted.
        const QByteArray decoy = "A9~1D~" + QByteArray("999999999").rightJustified(20, ' ') + '~'
                                 + QByteArray("1").rightJustified(20, ' ') + "~   77~   77~";
        intruder.writeDatagram(qv::wire::WrapBytes(decoy), QHostAddress::LocalHost,
                               window->monitor.query.sockQuery->localPort());
    });
    // The lambda above holds intruder by reference; it runs during this call, while the socket
    // still exists.
    tick();
    EXPECT_EQ(window->lblHeap->text(), QStringLiteral("3,072 / 2,048 / 1,024"));
    EXPECT_EQ(window->lblSessions->text(), QStringLiteral("2"));
    // One request for the start and one for the tick: the decoy neither ended the wait nor caused
    // a repeat.
    EXPECT_EQ(heapRequests(), 2);
}
