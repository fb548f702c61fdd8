#pragma once
// heapwatch's window (offscreen) against the stand-in server, with a simulated clock: the time of
// day moves only when a test says so, and the request waits may run faster than real time.

#include "platform/ui/prompt.h"
#include "tests/support/simserver.h"
#include "tools/heapwatch/mainwindow.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace qv::heapwatch {
inline void PrintTo(const ChartRow& r, std::ostream* os)
{
    *os << '"' << r.label.toStdString() << "\" {";
    for (qint64 v : r.values)
        *os << v << ' ';
    *os << '}';
}
} // namespace qv::heapwatch

namespace hwtest {

class SimClock : public qv::heapwatch::HeapClock {
public:
    SimClock() { m_real.start(); }
    QDateTime now() const override { return start.addSecs(m_offset); }
    // Real time times speed, plus every advance.
    qint64 monotonicMs() const override { return m_real.elapsed() * speed + m_offset * 1000; }
    void advance(int seconds) { m_offset += seconds; }
    // Back to the start, for one more window in the same test.
    void reset()
    {
        m_offset = 0;
        m_real.restart();
    }

    QDateTime start{QDate(2024, 3, 5), QTime(13, 45, 10)};
    int speed = 1;

private:
    QElapsedTimer m_real;
    qint64 m_offset = 0;
};

class HeapwatchE2E : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the stand-in server with args (a heap script given as text is written to a file).
    void startServer(const QStringList& args, const QByteArray& heapScript = {});
    // Writes lines into heapwatch.ini before the window opens.
    void writeIni(const QByteArray& text);
    // Opens the window on the program folder.
    void open();
    // Types the server and port and presses the button.
    void pressStart(const QString& server = QStringLiteral("127.0.0.1"), const QString& port = {});
    // The armed timer's tick after `seconds` of simulated time.
    void tick(int seconds = 3);

    QString iniValue(const char* section, const char* key) const;
    // Journal texts of the UDP requests, in order ("A8~06~", "A8~1D~").
    QStringList requests() const;
    int heapRequests() const { return int(requests().count(QStringLiteral("A8~1D~"))); }
    QStringList journalActions() const;
    QString csvFile() const;
    QByteArray csvBytes() const;
    QString ini() const { return dir.filePath(QStringLiteral("heapwatch.ini")); }

    QTemporaryDir dir;
    std::unique_ptr<qv::test::SimServer> sim;
    SimClock clock;
    std::unique_ptr<qv::heapwatch::MainWindow> window;
    std::unique_ptr<qv::ui::ScopedScriptedPrompter> prompts;
    qv::ui::ScriptedPrompter& p() { return prompts->p; }
};

} // namespace hwtest
