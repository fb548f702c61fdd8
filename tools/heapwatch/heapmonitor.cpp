/*
 * Runs a monitoring session against one server and keeps the texts, chart tables and settings that
 * a window reads after each signal. Start first needs an answer to the statistics request, then
 * makes the first polling step; a step that completes while monitoring arms the timer for the
 * next. Both requests run window events while they wait, so Stop, shutdown or a settings command
 * can execute in the middle of Start or monitorHeap. After a wait, m_monitoring, m_run and
 * m_closing tell the resumed code whether to go on. Settings changes go to the INI file at once,
 * and the polling step reads them from m_settings.
 */
#include "tools/heapwatch/heapmonitor.h"

#include "common/mru.h"
#include "common/serverversions.h"
#include "platform/ui/prompt.h"

#include <QTimer>

namespace qv::heapwatch {

namespace {

// The builds this monitor knows by version; newer ones show as "Build " + number.
constexpr int kOldestBuild = 116;
constexpr int kNewestBuild = 148;
// Start turns away builds below this: 145 is refused, 146 goes on.
constexpr int kFirstHeapBuild = 146;

QString trueFalse(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

QString unitText(SampleUnit unit) { return unit == SampleUnit::Megabytes ? QStringLiteral("MB") : QStringLiteral("KB"); }

// An input box for a number: nothing on Cancel or an empty box, the warning box when the rule
// refuses the entry.
std::optional<int> askNumber(const QString& prompt, const QString& title, const QString& proposed,
                             std::optional<int> (*rule)(const QString&), const QString& refusal,
                             const QString& refusalTitle)
{
    const auto text = qv::ui::prompter().input(prompt, title, proposed);
    // A single space is not an empty box: it goes to the rule, which reads it as 0 and refuses it
    // with the warning.
    if (!text || text->isEmpty())
        return std::nullopt;
    const auto value = rule(*text);
    if (!value)
        qv::ui::MsgBox(refusal, qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, refusalTitle);
    return value;
}

QString axisTitle(SampleUnit unit)
{
    return unit == SampleUnit::Megabytes ? QStringLiteral("Megabytes") : QStringLiteral("Kilobytes");
}

} // namespace

// A clock passed in stays the caller's and must outlive this object, since only its pointer is
// kept and query holds a reference to it. Without one, m_ownClock owns the SystemClock.
HeapMonitor::HeapMonitor(const QString& programFolder, const QString& iniPath, HeapClock* clock, QObject* parent)
    : QObject(parent),
      m_ownClock(clock ? nullptr : new SystemClock),
      m_clock(clock ? clock : m_ownClock.get()),
      query(*m_clock),
      timerMonitor(new QTimer(this)),
      m_programFolder(programFolder),
      m_iniPath(iniPath)
{
    timerMonitor->setObjectName(QStringLiteral("timerMonitor"));
    // One tick per arming: monitorHeap starts the timer again only at the end of its step, so no
    // tick comes in while that step's request is running events.
    timerMonitor->setSingleShot(true);
    connect(timerMonitor, &QTimer::timeout, this, &HeapMonitor::monitorHeap);
    connect(&query, &HeapQuery::labelsChanged, this, &HeapMonitor::labelsChanged);
}

HeapMonitor::~HeapMonitor() = default;

void HeapMonitor::load()
{
    qv::common::Servers_VersionsLoad(kOldestBuild, kNewestBuild);
    m_recent = qv::common::mruLoad(m_iniPath);
    m_settings = readHeapSettings(m_iniPath);
    m_texts.logging = trueFalse(m_settings.logToCsv);
    m_texts.heapAxisTitle = axisTitle(m_settings.unit);
    setLineWidth(m_settings.lineWidth);
    showCsvPlace();
    emit labelsChanged();
    emit settingsChanged();
}

void HeapMonitor::cmdStart_Click(const QString& serverText, const QString& portText)
{
    if (m_active)
        Stop();
    else
        Start(serverText, portText);
}

void HeapMonitor::Start(const QString& serverText, const QString& portText)
{
    // A request still winding down (Stop pressed during its wait) finishes first.
    if (m_closing || query.busy())
        return;
    const QString server = serverText.trimmed();
    const qint64 port = leadingWhole(portText);
    if (server.isEmpty() || port == 0 || port > 65535)
        return;
    // Stop leaves the query cancelled; without this the statistics wait would end at once.
    query.resume();
    query.setServer(server, quint16(port));
    // Events run during this request, so shutdown may have been called by the time it returns; the
    // second test of m_closing keeps a closing window from storing the server or starting a run.
    if (!query.Servers_QueryStats() || m_closing)
        return;

    // The server is remembered before its build is checked, so one that answers with build 145
    // still enters the recent list although monitoring is then refused.
    writeLastServer(m_iniPath, server);
    qv::common::mruAdd(m_iniPath, m_recent, server);
    emit recentServersChanged(server);

    if (leadingWhole(query.serverBuild) < kFirstHeapBuild) {
        qv::ui::MsgBox(QStringLiteral("The selected server does not support JVM heap monitoring. The server must be "
                                      "at least Version 12.0.0 Build 146."),
                       qv::ui::Buttons::OK, qv::ui::Icon::Critical, QStringLiteral("JVM Heap Monitor Not Supported"));
        return;
    }
    m_serverText = server;
    m_portText = portText;
    // Set before the first step, so that a press of the button during that step's wait stops the
    // run instead of calling Start.
    m_active = true;
    emit stateChanged();
    monitorHeap();
}

// Reads m_monitoring, so callers change that flag first: Stop clears it and monitorHeap sets it
// before calling here.
void HeapMonitor::showCsvPlace()
{
    m_texts.csv = m_monitoring && m_settings.logToCsv ? QStringLiteral("CSV log: ") + m_csvPath
                                                       : QStringLiteral("CSV logs go to: ") + m_programFolder;
}

// cancel() only sets a flag; the wait ends when control returns to it, and monitorHeap then finds
// m_monitoring false and drops the result. The ring and chart tables are left alone, so the last
// figures stay readable until the next run. shutdown may call this while idle, hence stateChanged
// only if m_active was set.
void HeapMonitor::Stop()
{
    m_monitoring = false;
    m_headerWritten = false;
    timerMonitor->stop();
    query.cancel();
    showCsvPlace();
    emit labelsChanged();
    if (m_active) {
        m_active = false;
        emit stateChanged();
    }
}

void HeapMonitor::shutdown()
{
    // Set before Stop and not cleared again, so Start and monitorHeap return early from here on.
    m_closing = true;
    Stop();
}

// Server and port are the copies Start kept, so later edits in the window do not reach the CSV
// header of a run.
CsvServer HeapMonitor::csvServer() const
{
    return {m_serverText, m_portText, query.labels.shownOs(), query.labels.jvm, query.labels.version,
            query.labels.upTime};
}

void HeapMonitor::monitorHeap()
{
    timerMonitor->stop();
    if (m_closing)
        return;
    // First step of a run. The CSV path is built from the start time even with logging off, so
    // logging switched on later has its file name ready.
    if (!m_monitoring) {
        m_monitorStart = m_clock->now();
        m_csvPath = csvPath(m_programFolder, m_monitorStart);
        m_ring.reset(m_settings.samples);
        m_monitoring = true;
        m_lastAnswer = QDateTime();
        m_texts.answer.clear();
        ++m_run;
        showCsvPlace();
        if (m_settings.logToCsv) {
            // A header that cannot be written at the start ends the run, whereas a failed write in
            // writeCsvSample lets monitoring go on.
            if (!appendLines(m_csvPath, csvHeader(true, m_monitorStart, locale, csvServer()))) {
                qv::ui::MsgBox(QStringLiteral("Error No. 75 Occurred - Path/File access error"), qv::ui::Buttons::OK,
                               qv::ui::Icon::Critical, QStringLiteral("monitorHeap"));
                Stop();
                return;
            }
            m_headerWritten = true;
        }
        m_loggingActive = m_settings.logToCsv;
    }

    // Stop can execute inside the request below; the saved number also tells this step's run from
    // a later one.
    const int run = m_run;
    const bool answered = query.Servers_QueryHeap();
    // Stopped or closed during the wait: this step keeps nothing and arms nothing.
    if (!m_monitoring || run != m_run)
        return;

    const QDateTime now = m_clock->now();
    if (answered) {
        const Sample s{now, query.latest.current, query.latest.free, query.latest.sessions, query.latest.threads};
        m_ring.add(s);
        m_lastAnswer = now;
        m_texts.answer.clear();
        m_texts.heap = heapLabel(scaleHeap(s.current, s.free, m_settings.unit));
        m_texts.sessions = grouped(s.sessions);
        m_texts.threads = threadsLabel(s.threads);
        if (m_settings.logToCsv)
            writeCsvSample(s);
        m_texts.heapAxisTitle = axisTitle(m_settings.unit);
        m_texts.units = unitText(m_settings.unit);
        // Both tables are rebuilt from the ring at each answered step, which is when a new unit or
        // sample count reaches the charts.
        m_heapTable = heapTable(m_ring, m_settings.unit);
        m_countTable = countTable(m_ring);
        emit chartsChanged();
    } else {
        // The clocks below run on; the figures stay as last received, so say how old they are.
        const QDateTime since = m_lastAnswer.isValid() ? m_lastAnswer : m_monitorStart;
        // With a last answer at 10:00:06, each failed step shows 10:00:06; if the run has had no
        // answer yet, its start time is shown.
        m_texts.answer = QStringLiteral("No answer from the server since ") + since.toString(QStringLiteral("HH:mm:ss"));
    }
    if (!m_settings.logToCsv)
        m_loggingActive = false;
    m_texts.elapsed = getElapsedTime(m_monitorStart, now);
    // The statistics are not asked for again during a run, so the up time is counted on from the
    // server start worked out in Start.
    query.labels.upTime = getElapsedTime(query.serverStart, now);
    emit labelsChanged();
    // The delay begins after the step, so an interval of 3 means 3000 ms plus the time the request
    // took between samples.
    timerMonitor->start(m_settings.interval * 1000);
}

void HeapMonitor::writeCsvSample(const Sample& s)
{
    QStringList lines;
    // True when logging was switched on after the run began. If it is switched off and on again
    // later, m_headerWritten is still set and keeps a second header out of the same file.
    const bool header = !m_loggingActive && !m_headerWritten;
    if (header)
        lines = csvHeader(false, m_monitorStart, locale, csvServer());
    lines << csvRow(s, m_settings.unit);
    // A sample that cannot be logged still shows; the header is tried again with the next one.
    if (appendLines(m_csvPath, lines) && header)
        m_headerWritten = true;
    m_loggingActive = true;
}

void HeapMonitor::setSampleUnit(SampleUnit unit)
{
    if (m_settings.unit == unit)
        return;
    m_settings.unit = unit;
    writeSampleUnit(m_iniPath, unit);
    emit settingsChanged();
}

void HeapMonitor::chooseSampleInterval()
{
    const auto seconds = askNumber(QStringLiteral("Please enter the sample interval in seconds."),
                                   QStringLiteral("Sample Interval"), QString::number(m_settings.interval),
                                   &sampleIntervalEntry,
                                   QStringLiteral("Valid sample interval is from 1 to 10 seconds. Please try again."),
                                   QStringLiteral("Invalid Sample Interval"));
    if (!seconds)
        return;
    // A timer already running keeps its old delay; the new interval counts from the next arming.
    m_settings.interval = *seconds;
    writeSampleInterval(m_iniPath, *seconds);
    emit settingsChanged();
}

void HeapMonitor::chooseSamplesToDisplay()
{
    const auto samples = askNumber(QStringLiteral("Please enter the number of samples to display."),
                                   QStringLiteral("Samples to Display"), QString(), &samplesToDisplayEntry,
                                   QStringLiteral("Valid samples to display is from 10 to 100. Please try again."),
                                   QStringLiteral("Invalid Samples to Display"));
    if (!samples)
        return;
    m_settings.samples = *samples;
    // The ring takes its new size at once, even in mid-run, while the chart tables keep their old
    // content until the next answered step.
    m_ring.reset(*samples);
    writeSamplesToDisplay(m_iniPath, *samples);
    emit settingsChanged();
}

void HeapMonitor::setLineWidth(int pixels)
{
    // Widths other than 1 become 2, so 0 or 5 is stored as 2. load also passes the stored width
    // through here.
    m_settings.lineWidth = pixels == 1 ? 1 : 2;
    writeLineWidth(m_iniPath, m_settings.lineWidth);
    emit settingsChanged();
}

void HeapMonitor::toggleLogToCsv()
{
    const bool on = !m_settings.logToCsv;
    m_settings.logToCsv = on;
    m_texts.logging = trueFalse(on);
    writeLogToCsv(m_iniPath, on);
    showCsvPlace();
    emit labelsChanged();
    emit settingsChanged();
}

} // namespace qv::heapwatch
