#pragma once
// The heap monitor's state and commands without a window: start-up settings, Start and Stop,
// the polling step, the settings menu, the chart tables and the CSV log. The window shows what
// this holds and forwards its buttons and menu entries here.

#include "tools/heapwatch/heapdata.h"
#include "tools/heapwatch/heapquery.h"
#include "tools/heapwatch/heapsettings.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QTimer;

namespace qv::heapwatch {

// The texts of the window's own labels (the server labels live in HeapQuery::labels).
struct MonitorTexts {
    QString elapsed;
    QString logging;
    QString heap;
    QString sessions;
    QString threads;
    QString units;
    QString heapAxisTitle;
    // Empty while the server answers; after a step without an answer, since when it has not
    // answered (the figures shown are older than the clocks beside them).
    QString answer;
    // Where the CSV log goes: the file of the run, or the folder while no run logs.
    QString csv;
};

class HeapMonitor : public QObject {
    Q_OBJECT
    // First, so the query below can take the clock.
    std::unique_ptr<HeapClock> m_ownClock;
    HeapClock* m_clock;

public:
    // programFolder holds the CSV logs; iniPath is heapwatch.ini. Without a clock the system's.
    HeapMonitor(const QString& programFolder, const QString& iniPath, HeapClock* clock = nullptr,
                QObject* parent = nullptr);
    ~HeapMonitor() override;

    // Start-up: the version table (builds 116-148), the recently used servers and the settings
    // of the INI file; the line width read is written back as the line-width entry does.
    void load();

    // The Start/Stop button: Start while idle, Stop while monitoring.
    void cmdStart_Click(const QString& serverText, const QString& portText);
    void Start(const QString& serverText, const QString& portText);
    void Stop();
    // One polling step (Start's first sample and every tick of timerMonitor).
    void monitorHeap();
    // The window is closing: monitoring off, a wait under way ends, nothing starts again.
    void shutdown();

    // The settings menu.
    void setSampleUnit(SampleUnit unit);
    void chooseSampleInterval();
    void chooseSamplesToDisplay();
    void setLineWidth(int pixels);
    void toggleLogToCsv();

    bool active() const { return m_active; }          // the button shows "&Stop"
    bool monitoring() const { return m_monitoring; }
    const HeapSettings& settings() const { return m_settings; }
    const QStringList& recentServers() const { return m_recent; }
    const MonitorTexts& texts() const { return m_texts; }
    const ChartTable& heapChart() const { return m_heapTable; }
    const ChartTable& countChart() const { return m_countTable; }
    const SampleRing& ring() const { return m_ring; }
    QString csvFile() const { return m_csvPath; }
    QString iniPath() const { return m_iniPath; }
    HeapClock& clock() { return *m_clock; }

    // The locale of the CSV header's date and time (the system's by default).
    QLocale locale = QLocale::system();

    HeapQuery query;
    QTimer* timerMonitor;

signals:
    void labelsChanged();
    void chartsChanged();
    void stateChanged();
    void settingsChanged();
    // Start stored the server: the server box lists recentServers() and shows server.
    void recentServersChanged(const QString& server);

private:
    void writeCsvSample(const Sample& s);
    void showCsvPlace();
    CsvServer csvServer() const;

    QString m_programFolder;
    QString m_iniPath;
    HeapSettings m_settings;
    QStringList m_recent;
    MonitorTexts m_texts;
    ChartTable m_heapTable = emptyHeapTable();
    ChartTable m_countTable = emptyCountTable();

    bool m_active = false;
    bool m_monitoring = false;
    bool m_closing = false;
    int m_run = 0;
    QDateTime m_monitorStart;
    QDateTime m_lastAnswer;
    QString m_serverText;
    QString m_portText;
    SampleRing m_ring;
    QString m_csvPath;
    bool m_headerWritten = false;
    bool m_loggingActive = false;
};

} // namespace qv::heapwatch
