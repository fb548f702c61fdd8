// The window itself: start-up from the INI file, the settings menu, the tooltip and closing.
#include "fixture.h"

#include "tests/support/printing.h"
#include "tools/heapwatch/tablechart.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

using namespace hwtest;
using qv::heapwatch::ChartRow;
using qv::heapwatch::TableChart;

namespace {

// Series go by index: on the heap chart 0, 1 and 2 are total, used and free heap; on the count
// chart 1 is the threads series.
qreal penWidth(const TableChart* chart, int series) { return chart->series(series)->pen().widthF(); }

} // namespace

TEST_F(HeapwatchE2E, StartUpTakesServersAndSettingsFromTheIni)
{
    // The name beta is written with blanks around it and must show in the box without them. The
    // INI names no port, so the port box shows the default 3006.
    writeIni("[SYSTEM]\nLastServer=  beta  \nLineWidth=2\nSampleUnit=M\n[SERVERS]\nmru1=alpha\nmru2=beta\n");
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorvantis Server JVM Heap Monitor"));
    EXPECT_EQ(window->tServerIP->count(), 2);
    EXPECT_EQ(window->tServerIP->itemText(0), QStringLiteral("alpha"));
    EXPECT_EQ(window->tServerIP->currentText(), QStringLiteral("beta"));
    EXPECT_EQ(window->tServerPort->text(), QStringLiteral("3006"));
    EXPECT_TRUE(window->mnuMegabyte->isChecked());
    EXPECT_FALSE(window->mnuKilobyte->isChecked());
    EXPECT_TRUE(window->mnu2Pixels->isChecked());
    EXPECT_EQ(penWidth(window->chartHeap, 2), 2.0);
    EXPECT_EQ(penWidth(window->chartCount, 1), 2.0);
    EXPECT_EQ(window->lblLogging->text(), QStringLiteral("False"));
    // Before the first sample: nothing plotted; the count chart has no threads series yet.
    EXPECT_TRUE(window->chartHeap->table().rows.isEmpty());
    EXPECT_EQ(window->chartHeap->series(0)->count(), 0);
    EXPECT_TRUE(window->chartCount->series(0)->isVisible());
    EXPECT_FALSE(window->chartCount->series(1)->isVisible());
}

TEST_F(HeapwatchE2E, ServerAndPortFromTheCommandLineAreTheOnesStarted)
{
    // The reply gives total and free heap in bytes: 3145728 / 1024 = 3,072 KB and 1048576 / 1024 =
    // 1,024 KB. Used heap is the difference, 2,048 KB, and the label shows total, used and free in
    // that order.
    startServer({}, "3145728 1048576 2 9\n");
    writeIni("[SYSTEM]\nLastServer=beta\n");
    open();
    // The list starts with the program's name, then server and port. It is handed over after
    // open(), because it overrides the server that the INI put in the box.
    window->takeStartArguments({QStringLiteral("heapwatch"), QStringLiteral("127.0.0.1"), QString::number(sim->port())});
    EXPECT_EQ(window->tServerIP->currentText(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(window->tServerPort->text(), QString::number(sim->port()));
    // Started as the boxes stand.
    QTest::mouseClick(window->cmdStart, Qt::LeftButton);
    tick();
    EXPECT_EQ(window->lblHeap->text(), QStringLiteral("3,072 / 2,048 / 1,024"));
    // Only the program's name: the last server and the default port stay.
    writeIni("[SYSTEM]\nLastServer=beta\n");
    open();
    window->takeStartArguments({QStringLiteral("heapwatch")});
    EXPECT_EQ(window->tServerIP->currentText(), QStringLiteral("beta"));
    EXPECT_EQ(window->tServerPort->text(), QStringLiteral("3006"));
}

// Choosing a unit or a line width changes the check mark and the INI at once, but the unit, sample
// count and interval reach the running monitor with the next tick. Line width is the exception:
// the pens change straight away.
TEST_F(HeapwatchE2E, SettingsMenuAppliesFromTheNextStep)
{
    startServer({}, "3145728 1048576 2 9\n");
    writeIni("[SYSTEM]\nSamplesToDisplay=10\n");
    open();
    pressStart();
    tick();
    EXPECT_EQ(window->lblHeap->text(), QStringLiteral("3,072 / 2,048 / 1,024"));

    window->mnuMegabyte->trigger();
    EXPECT_TRUE(window->mnuMegabyte->isChecked());
    EXPECT_FALSE(window->mnuKilobyte->isChecked());
    EXPECT_EQ(iniValue("SYSTEM", "SampleUnit"), QStringLiteral("M"));
    EXPECT_EQ(window->lblUnits->text(), QStringLiteral("KB"));   // until the next step
    window->mnuMegabyte->trigger();                               // the checked entry does nothing
    EXPECT_TRUE(window->mnuMegabyte->isChecked());

    window->mnu2Pixels->trigger();
    EXPECT_TRUE(window->mnu2Pixels->isChecked());
    EXPECT_FALSE(window->mnu1Pixel->isChecked());
    EXPECT_EQ(iniValue("SYSTEM", "LineWidth"), QStringLiteral("2"));
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(penWidth(window->chartHeap, s), 2.0) << s;
    EXPECT_EQ(penWidth(window->chartCount, 1), 2.0);

    // The answer is queued before the entry is triggered, since the entry asks for its number
    // while it runs.
    p().inputs = {QStringLiteral("12")};
    window->mnuSamplesToDisplay->trigger();
    p().inputs = {QStringLiteral("7")};
    window->mnuSampleInterval->trigger();
    tick();
    EXPECT_EQ(window->lblUnits->text(), QStringLiteral("MB"));
    EXPECT_EQ(window->chartHeap->valueAxis()->titleText(), QStringLiteral("Megabytes"));
    EXPECT_EQ(window->lblHeap->text(), QStringLiteral("3 / 2 / 1"));
    // The ring was made anew (twelve slots): only the new sample is plotted.
    EXPECT_EQ(window->monitor.ring().size(), 12);
    // Start takes the sample of 13:45:10 and the two ticks those of 13:45:13 and 13:45:16; the
    // first two went with the old ring.
    EXPECT_EQ(window->chartHeap->table().rows, (QList<ChartRow>{{"13:45:16", {3, 2, 1}}}));
    EXPECT_EQ(window->chartHeap->series(0)->count(), 1);
    // The interval is typed in seconds and the timer holds milliseconds, so 7 becomes 7000.
    EXPECT_EQ(window->monitor.timerMonitor->interval(), 7000);
}

TEST_F(HeapwatchE2E, PointerOnAPointShowsItsTooltip)
{
    startServer({}, "3145728 1048576 2 9\n6291456 1048576 3 9\n");
    writeIni("[SYSTEM]\nSamplesToDisplay=10\n");
    open();
    window->resize(800, 600);
    pressStart();
    tick();
    // Pending layout work must run first, or the positions mapped below could belong to a chart
    // that does not have its final size yet.
    QCoreApplication::processEvents();
    TableChart* chart = window->chartHeap;
    // The used heap of the newest sample: 5120 KB at 13:45:13.
    const QPointF inChart = chart->chart()->mapToPosition(chart->series(1)->at(1), chart->series(1));
    // The data point is turned into chart, then scene, then view coordinates, because the mouse
    // event is sent to the viewport.
    const QPoint onView = chart->mapFromScene(chart->chart()->mapToScene(inChart));
    QTest::mouseMove(chart->viewport(), onView);
    EXPECT_EQ(chart->toolTip(), QStringLiteral("At 13:45:13, Used Heap = 5,120"));
    // Sixty pixels lower the pointer is off the point, and the tooltip must be emptied rather than
    // keep its last text.
    QTest::mouseMove(chart->viewport(), onView + QPoint(0, 60));
    EXPECT_EQ(chart->toolTip(), QString());
    // A click on a line selects its point too.
    emit chart->series(2)->clicked(chart->series(2)->at(0));
    EXPECT_EQ(chart->toolTip(), QStringLiteral("At 13:45:10, FreeHeap = 1,024"));
}

TEST_F(HeapwatchE2E, ClosingAsksUnlessExitChosenAndKeepsThePlacement)
{
    open();
    window->resize(900, 700);
    p().answers = {qv::ui::Answer::No};
    window->close();
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(p().calls.size(), 1);
    EXPECT_EQ(p().calls[0].text, QStringLiteral("Are you sure you want to exit?"));
    EXPECT_EQ(p().calls[0].title, QStringLiteral("Quorvantis JVM Heap Monitor"));
    EXPECT_EQ(p().calls[0].icon, qv::ui::Icon::Question);
    EXPECT_EQ(p().calls[0].buttons, qv::ui::Buttons::YesNo);

    // Exit closes without asking: the number of recorded questions stays at one.
    window->mnuExit->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(p().calls.size(), 1);
    EXPECT_NE(iniValue("PANELS", "PANEL_frmMain"), QStringLiteral("<none>"));
    // The first window is destroyed before the next one opens, so the size checked below has to
    // come from the stored placement.
    window.reset();
    open();
    // Reopens at the size it had, not the designed 800 x 600 (within the frame the platform adds).
    EXPECT_NEAR(window->width(), 900, 8);
    EXPECT_NEAR(window->height(), 700, 8);
}
