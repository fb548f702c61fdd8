#pragma once
// heapwatch's one window: server and port, Start/Stop, the server and sample labels, the heap
// chart and the sessions/threads chart, and the File menu with the settings. It shows what the
// HeapMonitor holds and hands its buttons and menu entries to it.

#include "tools/heapwatch/heapmonitor.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv::heapwatch {

class TableChart;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // iniPath: heapwatch.ini; programFolder: where the CSV logs go. Without a clock the system's.
    MainWindow(const QString& programFolder, const QString& iniPath, HeapClock* clock = nullptr,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    HeapMonitor monitor;

    // The program's arguments (its own path first): a server and a port, each optional, fill the
    // boxes in place of the last server and the default port.
    void takeStartArguments(const QStringList& arguments);

    QGroupBox* frMain;
    QComboBox* tServerIP;
    QLineEdit* tServerPort;
    QPushButton* cmdStart;
    QLabel* lblOS;
    QLabel* lblJVM;
    QLabel* lblVersion;
    QLabel* lblUptime;
    QLabel* lblElapsedTime;
    QLabel* lblLogging;
    QLabel* lblHeap;
    QLabel* lblSessions;
    QLabel* lblThreads;
    QLabel* lblUnits;
    QLabel* lblAnswer;   // status bar: since when the server has not answered
    QLabel* lblCsv;      // status bar: where the CSV log goes
    TableChart* chartHeap;
    TableChart* chartCount;

    QAction* mnuKilobyte;
    QAction* mnuMegabyte;
    QAction* mnuSampleInterval;
    QAction* mnuSamplesToDisplay;
    QAction* mnu1Pixel;
    QAction* mnu2Pixels;
    QAction* mnuLogToCSV;
    QAction* mnuExit;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void showLabels();
    void showCharts();
    void showState();
    void showSettings();
    void showRecent(const QString& server);
    void chartHeap_PointSelected(int series, int point);

    QString m_iniPath;
    bool m_exitWithoutAsking = false;
};

} // namespace qv::heapwatch
