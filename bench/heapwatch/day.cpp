// heapwatch_day --simserver PATH [--steps N] [--samples N] [--unit K|M] [--width 1|2] [--csv]
//               [--shot FILE.png] [--size WxH|max]
// Runs heapwatch's window against a fresh stand-in server with a clock that moves one second per
// step, so a day of sampling takes minutes. Without --shot it reports the time per step next to
// a bare "A8~1D~" exchange measured in the same run, and the resident memory after 1,000 steps
// and at the end. With --shot it saves the window as a PNG after the last step (--steps 0: before
// Start).

#include "common/wire/packet.h"
#include "tools/heapwatch/mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <cstdio>

namespace {

// The time of day moves only by step(); the waits see real time.
class SteppedClock : public qv::heapwatch::HeapClock {
public:
    // The timer must run before the first monotonicMs(), as elapsed() has no meaning on a timer
    // that was not started.
    SteppedClock() { m_real.start(); }
    QDateTime now() const override { return m_start.addSecs(m_offset); }
    // Real time plus the stepped time: 40 ms after construction and with three steps of one second
    // it gives 3,040. A wait measured with it therefore still runs out when nobody calls step().
    qint64 monotonicMs() const override { return m_real.elapsed() + m_offset * 1000; }
    void step(int seconds) { m_offset += seconds; }

private:
    // A fixed start makes the time stamps the same in each run. The default 86,400 steps move the
    // clock 86,399 times, to 07:59:59 on the next day, so a full run also crosses midnight.
    QDateTime m_start = QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0));
    QElapsedTimer m_real;
    qint64 m_offset = 0;
};

// Reads the resident memory of this process from Linux's /proc. The result is -1 where that file
// cannot be opened or has no VmRSS line.
long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // A line such as "VmRSS:   51200 kB" loses its six-character label, then the surrounding
        // blanks, and the first word left is 51200.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Microseconds per bare heap exchange over the same loopback.
double bareExchangeMicros(quint16 port, int count)
{
    QUdpSocket udp;
    // Port 0 lets the system choose a free port, to which the server's reply comes back.
    udp.bind(QHostAddress::LocalHost, 0);
    // Wrapped once before the timer starts, so the figure covers sending, waiting and receiving
    // but not building the packet.
    const QByteArray request = qv::wire::WrapPacket(QStringLiteral("A8~1D~"));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i) {
        udp.writeDatagram(request, QHostAddress::LocalHost, port);
        // A reply missing for two seconds ends the measurement with -1 instead of a time.
        if (!udp.waitForReadyRead(2000))
            return -1;
        // Each reply is taken off the socket before the next request, so the next wait is for a
        // new datagram.
        udp.receiveDatagram();
    }
    // Nanoseconds to microseconds, then per exchange: 250,000,000 ns for 5,000 exchanges is 50 us.
    return double(t.nsecsElapsed()) / 1000.0 / count;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QCommandLineParser p;
    const QCommandLineOption simOpt(QStringLiteral("simserver"), QStringLiteral("simserver program"), QStringLiteral("PATH"));
    const QCommandLineOption stepsOpt(QStringLiteral("steps"), QStringLiteral("steps"), QStringLiteral("N"), QStringLiteral("86400"));
    const QCommandLineOption samplesOpt(QStringLiteral("samples"), QStringLiteral("samples to display"), QStringLiteral("N"), QStringLiteral("100"));
    const QCommandLineOption unitOpt(QStringLiteral("unit"), QStringLiteral("K or M"), QStringLiteral("U"), QStringLiteral("K"));
    const QCommandLineOption widthOpt(QStringLiteral("width"), QStringLiteral("line width"), QStringLiteral("W"), QStringLiteral("1"));
    const QCommandLineOption csvOpt(QStringLiteral("csv"), QStringLiteral("log to CSV"));
    const QCommandLineOption shotOpt(QStringLiteral("shot"), QStringLiteral("PNG to save"), QStringLiteral("FILE"));
    const QCommandLineOption sizeOpt(QStringLiteral("size"), QStringLiteral("WxH or max"), QStringLiteral("S"), QStringLiteral("800x600"));
    p.addOptions({simOpt, stepsOpt, samplesOpt, unitOpt, widthOpt, csvOpt, shotOpt, sizeOpt});
    p.process(app);
    const int steps = p.value(stepsOpt).toInt();

    // Declared before sim and window and so destroyed after them: the directory holds the server's
    // data and the ini file while either may use them.
    QTemporaryDir dir;
    QProcess sim;
    sim.start(p.value(simOpt), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dir.path()});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "heapwatch_day: simserver did not start\n");
        return 1;
    }
    const QByteArray said = sim.readAllStandardOutput().trimmed();
    const quint16 port = quint16(said.mid(said.lastIndexOf(':') + 1).toUInt());

    const QString ini = dir.filePath(QStringLiteral("heapwatch.ini"));
    {
        // The inner block closes the file, so its contents are on disk before the window is given
        // the path. SampleInterval=1 matches the one second per step below.
        QFile f(ini);
        f.open(QIODevice::WriteOnly);
        f.write("[SYSTEM]\r\nSampleInterval=1\r\nSamplesToDisplay=" + p.value(samplesOpt).toLatin1() + "\r\nSampleUnit="
                + p.value(unitOpt).toLatin1() + "\r\nLineWidth=" + p.value(widthOpt).toLatin1() + "\r\nLogToCSV="
                + (p.isSet(csvOpt) ? "Y" : "N") + "\r\n");
    }
    // The window keeps working with this clock's address, so the clock is declared first and
    // outlives it.
    SteppedClock clock;
    qv::heapwatch::MainWindow window(dir.path(), ini, &clock);
    if (p.value(sizeOpt) == QLatin1String("max")) {
        window.showMaximized();
        // Without a window manager nobody maximises: take the screen.
        window.setGeometry(window.screen()->availableGeometry());
    } else {
        const QStringList wh = p.value(sizeOpt).split(QLatin1Char('x'));
        window.resize(wh.value(0).toInt(), wh.value(1).toInt());
        window.show();
    }
    // There is no app.exec() here, so the events of showing and laying out the window are
    // processed by hand.
    QCoreApplication::processEvents();

    // Measured before monitoring starts, so the window's own exchanges do not mix with it. A
    // screenshot run prints no times and skips it.
    const double bare = p.isSet(shotOpt) ? 0 : bareExchangeMicros(port, 5000);
    window.tServerIP->setEditText(QStringLiteral("127.0.0.1"));
    window.tServerPort->setText(QString::number(port));
    if (steps > 0)
        window.cmdStart->click();
    if (steps > 0 && !window.monitor.active()) {
        std::fprintf(stderr, "heapwatch_day: monitoring did not start\n");
        return 1;
    }
    const long rssStart = residentKiB();
    long rss1000 = -1;
    QElapsedTimer t;
    t.start();
    // Starts at 2 because the click on Start counts as the first step. With --steps 1000 the body
    // runs 999 times, and i == 1000 marks the memory after the thousandth step.
    for (int i = 2; i <= steps; ++i) {
        // Stopped in each pass rather than once, so that a timer started again during
        // monitorHeap() cannot add samples of its own. The clock then moves before the sample is
        // taken, giving each one a new time.
        window.monitor.timerMonitor->stop();
        clock.step(1);
        window.monitor.monitorHeap();
        if (i == 1000)
            rss1000 = residentKiB();
    }
    // Divides by the passes of the loop, one fewer than steps; max() avoids dividing by zero for
    // --steps 1 and gives a plain value for 0.
    const double perStep = double(t.nsecsElapsed()) / 1000.0 / std::max(1, steps - 1);
    // Lets pending repaints happen after the timing but before the window is grabbed.
    QCoreApplication::processEvents();

    if (p.isSet(shotOpt)) {
        window.grab().save(p.value(shotOpt));
        std::printf("saved %s (%dx%d)\n", qPrintable(p.value(shotOpt)), window.width(), window.height());
    } else {
        std::printf("bare A8~1D~ exchange       %10.1f us\n", bare);
        std::printf("heapwatch step (N %s, CSV %s) %6.1f us  (%.1fx bare)\n", qPrintable(p.value(samplesOpt)),
                    p.isSet(csvOpt) ? "on" : "off", perStep, perStep / bare);
        std::printf("RSS at start %ld KiB, after 1,000 steps %ld KiB, after %d steps %ld KiB\n", rssStart, rss1000,
                    steps, residentKiB());
        std::printf("CSV file %lld bytes, %d rows expected\n",
                    QFileInfo(window.monitor.csvFile()).size(), steps);
    }
    // Monitoring ends while the server still runs; only then is the server stopped, and waited for
    // so that it has let go of its data directory before that is removed.
    window.monitor.shutdown();
    sim.terminate();
    sim.waitForFinished(3000);
    return 0;
}
