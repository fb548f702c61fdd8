/*
 * Builds the monitor's window in code and keeps it in step with the HeapMonitor it owns. Clicks
 * and menu entries are passed to the monitor, whose signals come back to the show methods; these
 * hold no state of their own but read the monitor's current labels, tables and settings and write
 * them into the widgets. The constructor loads the monitor, makes the widgets, connects the
 * signals and then calls the show methods by hand for the first picture. Closing goes through
 * closeEvent, which may ask first, then shuts the monitor down and saves the window's placement.
 */
#include "tools/heapwatch/mainwindow.h"

#include "common/placement_widget.h"
#include "platform/ui/prompt.h"
#include "tools/heapwatch/tablechart.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolTip>
#include <QVBoxLayout>

namespace qv::heapwatch {

namespace {

// In pixels. The sessions and threads chart is fixed at this height, so extra window height goes
// to the heap chart.
constexpr int kCountChartHeight = 170;

// The bold font is set here, before the constructor measures the room for a usual text with the
// label's own font metrics; made bold later, a value could outgrow its minimum width.
QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// The entries belong to no QActionGroup, so Qt does not keep Kilobyte and Megabyte, or the two
// line widths, exclusive. showSettings sets the check of each entry.
QAction* checkable(QMenu* menu, const QString& text, const char* name)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(true);
    return a;
}

} // namespace

// The show methods use the widget and action pointers without testing them, so each widget and the
// menu must exist before the monitor's signals are connected and before the first calls at the
// end.
MainWindow::MainWindow(const QString& programFolder, const QString& iniPath, HeapClock* clock, QWidget* parent)
    : QMainWindow(parent), monitor(programFolder, iniPath, clock), m_iniPath(iniPath)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quorvantis Server JVM Heap Monitor"));
    // Runs while nothing is connected to the monitor yet, so no signal from it can reach a show
    // method whose widgets are still to be made. What was loaded is shown by the calls at the end
    // of the constructor.
    monitor.load();

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(8, 6, 8, 8);

    frMain = new QGroupBox(central);
    frMain->setObjectName(QStringLiteral("frMain"));
    // The frame keeps the height its rows need, and the stretch of the window goes to the charts
    // below.
    frMain->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* frame = new QVBoxLayout(frMain);

    auto* serverRow = new QHBoxLayout;
    tServerIP = new QComboBox(frMain);
    tServerIP->setObjectName(QStringLiteral("tServerIP"));
    tServerIP->setEditable(true);
    // Without this, Enter in the editable box would add the typed text to the list. The list is
    // filled from the monitor's recent servers alone, in showRecent.
    tServerIP->setInsertPolicy(QComboBox::NoInsert);
    tServerIP->setMinimumWidth(220);
    tServerIP->setToolTip(QStringLiteral("Enter the Host Name or IP Address of the Quorvantis Server."));
    tServerPort = new QLineEdit(QStringLiteral("3006"), frMain);
    tServerPort->setObjectName(QStringLiteral("tServerPort"));
    tServerPort->setMaxLength(5);
    tServerPort->setFixedWidth(tServerPort->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    tServerPort->setToolTip(QStringLiteral("Enter the connection port of the Quorvantis Server."));
    cmdStart = new QPushButton(QStringLiteral("&Start"), frMain);
    cmdStart->setObjectName(QStringLiteral("cmdStart"));
    // Qt lets a default button answer Enter by itself in a QDialog; in this main window the
    // returnPressed connections further down do it.
    cmdStart->setDefault(true);
    cmdStart->setMinimumWidth(cmdStart->fontMetrics().horizontalAdvance(QStringLiteral("Stop")) + 48);
    serverRow->addWidget(new QLabel(QStringLiteral("Server IP:"), frMain));
    serverRow->addWidget(tServerIP, 1);
    serverRow->addSpacing(12);
    serverRow->addWidget(new QLabel(QStringLiteral("Server Port:"), frMain));
    serverRow->addWidget(tServerPort);
    serverRow->addSpacing(12);
    serverRow->addWidget(cmdStart);
    frame->addLayout(serverRow);

    lblOS = valueLabel(frMain, "lblOS");
    lblJVM = valueLabel(frMain, "lblJVM");
    lblVersion = valueLabel(frMain, "lblVersion");
    lblUptime = valueLabel(frMain, "lblUptime");
    lblElapsedTime = valueLabel(frMain, "lblElapsedTime");
    lblLogging = valueLabel(frMain, "lblLogging");
    lblHeap = valueLabel(frMain, "lblHeap");
    lblSessions = valueLabel(frMain, "lblSessions");
    lblThreads = valueLabel(frMain, "lblThreads");
    lblUnits = valueLabel(frMain, "lblUnits");
    // Three columns: the server, the run, the latest sample. Each value keeps room for a usual
    // text, so the window's minimum size does not move with every sample.
    const struct {
        const char* caption;
        QLabel* value;
        int row;
        int column;
        const char* room;
    } cells[] = {
        {"Server OS:", lblOS, 0, 0, "Windows (10.0)"},
        {"Server JVM:", lblJVM, 1, 0, "1.8.0_391"},
        {"Server Version:", lblVersion, 2, 0, "V12.1.0 (148)"},
        {"Up-Time:", lblUptime, 3, 0, "0000:00:00:00"},
        {"Elapsed:", lblElapsedTime, 0, 1, "0000:00:00:00"},
        {"Logging to CSV:", lblLogging, 1, 1, "False"},
        {"Current/Used/Free:", lblHeap, 0, 2, "0,000,000 / 0,000,000 / 0,000,000"},
        {"Sessions:", lblSessions, 1, 2, "00000"},
        {"Threads:", lblThreads, 2, 2, "00000"},
        {"Units:", lblUnits, 3, 2, "MB"},
    };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    for (const auto& c : cells) {
        // Each logical column takes two grid columns, caption then value: logical column 2 puts
        // its captions in grid column 4 and its values in 5.
        grid->addWidget(new QLabel(QString::fromLatin1(c.caption), frMain), c.row, c.column * 2, Qt::AlignRight);
        grid->addWidget(c.value, c.row, c.column * 2 + 1);
        c.value->setMinimumWidth(c.value->fontMetrics().horizontalAdvance(QString::fromLatin1(c.room)));
    }
    // Grid columns 1, 3 and 5 hold the values and share the spare width; the captions stay as
    // narrow as their text.
    for (int column = 1; column < 6; column += 2)
        grid->setColumnStretch(column, 1);
    frame->addLayout(grid);
    outer->addWidget(frMain);

    chartHeap = new TableChart(3, central);
    chartHeap->setObjectName(QStringLiteral("chartHeap"));
    chartCount = new TableChart(2, central);
    chartCount->setObjectName(QStringLiteral("chartCount"));
    chartCount->setFixedHeight(kCountChartHeight);
    outer->addWidget(chartHeap, 1);
    outer->addWidget(chartCount);
    setCentralWidget(central);
    // Below the charts: whether the server still answers, and where the CSV log goes.
    lblAnswer = new QLabel(this);
    lblAnswer->setObjectName(QStringLiteral("lblAnswer"));
    lblCsv = new QLabel(this);
    lblCsv->setObjectName(QStringLiteral("lblCsv"));
    lblCsv->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An ordinary status bar widget can be covered by a temporary message, a permanent one cannot,
    // so the place of the CSV log stays readable.
    statusBar()->addWidget(lblAnswer, 1);
    statusBar()->addPermanentWidget(lblCsv);
    buildMenu();

    // One button serves both Start and Stop. The texts are read at the moment of the click and
    // passed on as typed, with no check here.
    connect(cmdStart, &QPushButton::clicked, this,
            [this] { monitor.cmdStart_Click(tServerIP->currentText(), tServerPort->text()); });
    // The button is the window's default: Enter in either box presses it.
    connect(tServerIP->lineEdit(), &QLineEdit::returnPressed, cmdStart, &QPushButton::click);
    connect(tServerPort, &QLineEdit::returnPressed, cmdStart, &QPushButton::click);
    connect(&monitor, &HeapMonitor::labelsChanged, this, &MainWindow::showLabels);
    connect(&monitor, &HeapMonitor::chartsChanged, this, &MainWindow::showCharts);
    connect(&monitor, &HeapMonitor::stateChanged, this, &MainWindow::showState);
    connect(&monitor, &HeapMonitor::settingsChanged, this, &MainWindow::showSettings);
    connect(&monitor, &HeapMonitor::recentServersChanged, this, &MainWindow::showRecent);
    connect(chartHeap, &TableChart::pointSelected, this, &MainWindow::chartHeap_PointSelected);
    // Both steps are needed: hiding the text removes the tip now on screen, and clearing the
    // chart's tooltip keeps Qt from showing the old point's text again while the pointer rests
    // elsewhere on the chart.
    connect(chartHeap, &TableChart::pointLeft, this, [this] {
        chartHeap->setToolTip(QString());
        QToolTip::hideText();
    });

    // Set ahead of Form_Setup, so a size which that call applies wins over this one.
    resize(800, 600);
    qv::common::Form_Setup(this, m_iniPath, false, qv::common::Form_DesktopWidthTwips(),
                           qv::common::Form_DesktopHeightTwips());
    // The tables are set directly here; the heap axis title and the pen widths follow from
    // showSettings below.
    chartHeap->setTable(monitor.heapChart());
    chartCount->setTable(monitor.countChart());
    showRecent(monitor.settings().lastServer);
    showSettings();
    showLabels();
    showState();
}

MainWindow::~MainWindow() = default;

// Only fills the boxes; the watch still waits for Start. A blank argument keeps its place but
// changes nothing, so an empty first argument followed by 4000 sets just the port. The port box
// cuts a longer text to its five characters. Call it after the constructor, which puts the last
// server into the box.
void MainWindow::takeStartArguments(const QStringList& arguments)
{
    if (arguments.size() > 1 && !arguments.at(1).trimmed().isEmpty())
        tServerIP->setCurrentText(arguments.at(1).trimmed());
    if (arguments.size() > 2 && !arguments.at(2).trimmed().isEmpty())
        tServerPort->setText(arguments.at(2).trimmed());
}

void MainWindow::buildMenu()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QMenu* settings = file->addMenu(QStringLiteral("&Settings"));
    QMenu* units = settings->addMenu(QStringLiteral("Sample &Units"));
    mnuKilobyte = checkable(units, QStringLiteral("&Kilobyte"), "mnuKilobyte");
    mnuMegabyte = checkable(units, QStringLiteral("&Megabyte"), "mnuMegabyte");
    mnuSampleInterval = settings->addAction(QStringLiteral("Sample &Interval"));
    mnuSamplesToDisplay = settings->addAction(QStringLiteral("Samples to &Display"));
    QMenu* width = settings->addMenu(QStringLiteral("Line &Width"));
    mnu1Pixel = checkable(width, QStringLiteral("&1 Pixel"), "mnu1Pixel");
    mnu2Pixels = checkable(width, QStringLiteral("&2 Pixels"), "mnu2Pixels");
    mnuLogToCSV = checkable(file, QStringLiteral("Log Results to CSV"), "mnuLogToCSV");
    file->addSeparator();
    mnuExit = file->addAction(QStringLiteral("&Exit"));

    // Each entry's own check follows the monitor's setting, whatever the click toggled.
    connect(mnuKilobyte, &QAction::triggered, this, [this] {
        monitor.setSampleUnit(SampleUnit::Kilobytes);
        // Clicking the unit already in use makes Qt take its check off; this puts it back at once.
        showSettings();
    });
    connect(mnuMegabyte, &QAction::triggered, this, [this] {
        monitor.setSampleUnit(SampleUnit::Megabytes);
        showSettings();
    });
    connect(mnuSampleInterval, &QAction::triggered, &monitor, &HeapMonitor::chooseSampleInterval);
    connect(mnuSamplesToDisplay, &QAction::triggered, &monitor, &HeapMonitor::chooseSamplesToDisplay);
    connect(mnu1Pixel, &QAction::triggered, this, [this] { monitor.setLineWidth(1); });
    connect(mnu2Pixels, &QAction::triggered, this, [this] { monitor.setLineWidth(2); });
    connect(mnuLogToCSV, &QAction::triggered, &monitor, &HeapMonitor::toggleLogToCsv);
    connect(mnuExit, &QAction::triggered, this, [this] {
        // Must be set before close(), which runs closeEvent before it returns. Closing by the
        // window frame leaves the flag false and so asks.
        m_exitWithoutAsking = true;
        close();
    });
}

// The server's own facts are read from the monitor's query, the rest are finished texts that are
// shown as they are.
void MainWindow::showLabels()
{
    const ServerLabels& server = monitor.query.labels;
    const MonitorTexts& t = monitor.texts();
    lblOS->setText(server.shownOs());
    lblJVM->setText(server.jvm);
    lblVersion->setText(server.version);
    lblUptime->setText(server.upTime);
    lblElapsedTime->setText(t.elapsed);
    lblLogging->setText(t.logging);
    lblHeap->setText(t.heap);
    lblSessions->setText(t.sessions);
    lblThreads->setText(t.threads);
    lblUnits->setText(t.units);
    lblAnswer->setText(t.answer);
    lblCsv->setText(t.csv);
}

void MainWindow::showCharts()
{
    chartHeap->setValueAxisTitle(monitor.texts().heapAxisTitle);
    chartHeap->setTable(monitor.heapChart());
    chartCount->setTable(monitor.countChart());
}

// While the monitor is active both boxes are disabled. The server and port on view therefore stay
// those of the run, and Enter in a box cannot press the button while it means Stop.
void MainWindow::showState()
{
    const bool active = monitor.active();
    cmdStart->setText(active ? QStringLiteral("&Stop") : QStringLiteral("&Start"));
    tServerIP->setEnabled(!active);
    tServerPort->setEnabled(!active);
}

// Safe to call from the menu handlers: setChecked emits toggled but not triggered, and the entries
// are connected to triggered, so no setting is written back from here.
void MainWindow::showSettings()
{
    const HeapSettings& s = monitor.settings();
    mnuKilobyte->setChecked(s.unit == SampleUnit::Kilobytes);
    mnuMegabyte->setChecked(s.unit == SampleUnit::Megabytes);
    mnu1Pixel->setChecked(s.lineWidth == 1);
    mnu2Pixels->setChecked(s.lineWidth == 2);
    mnuLogToCSV->setChecked(s.logToCsv);
    chartHeap->setValueAxisTitle(monitor.texts().heapAxisTitle);
    // Converted to the chart's unit of 20 to a pixel: a line width of 2 is passed as 40.
    chartHeap->setPenWidth(s.lineWidth * 20);
    chartCount->setPenWidth(s.lineWidth * 20);
}

// The order matters. Clearing also empties the edit box, and adding items to an empty combo box
// selects the first one, which would show up as the server. The selection is therefore taken off
// and the wanted text set last.
void MainWindow::showRecent(const QString& server)
{
    tServerIP->clear();
    tServerIP->addItems(monitor.recentServers());
    tServerIP->setCurrentIndex(-1);
    tServerIP->setEditText(server);
}

// Series and point count from 1. The text becomes the chart's tooltip and is also shown at once,
// without the usual hover delay, provided the pointer is over the chart and there is a text to
// show.
void MainWindow::chartHeap_PointSelected(int series, int point)
{
    const QString text = heapTooltip(chartHeap->table(), series, point);
    chartHeap->setToolTip(text);
    if (chartHeap->underMouse() && !text.isEmpty())
        QToolTip::showText(QCursor::pos(), text, chartHeap);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_exitWithoutAsking
        && qv::ui::MsgBox(QStringLiteral("Are you sure you want to exit?"), qv::ui::Buttons::YesNo,
                          qv::ui::Icon::Question, QStringLiteral("Quorvantis JVM Heap Monitor"))
               == qv::ui::Answer::No) {
        // Ignoring the event keeps the window open, and since this comes before the shutdown, a
        // watch that is running goes on undisturbed.
        event->ignore();
        return;
    }
    // Reached once the closing is settled, either by the Exit entry or by an answer other than No.
    monitor.shutdown();
    qv::common::Form_SaveWindow(this, m_iniPath, false);
    event->accept();
}

} // namespace qv::heapwatch
