/*
 * Runs the simserver program as a child process for the length of a test. The constructor lets it
 * choose a free port and learns that port from its first line of output; the destructor ends it.
 * Tests put files in its data folder beforehand and read its journal afterwards to see what
 * reached it.
 */
#include "simprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

QCoreApplication& testApp()
{
    // Static, because QCoreApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "e2e_serverlink_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

SimProcess::SimProcess(const QStringList& extraArgs)
{
    testApp();
    const QString program = QStringLiteral(QV_BIN_DIR) + QStringLiteral("/simserver");
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), m_dir.path(),
                     QStringLiteral("--journal"), m_dir.filePath(QStringLiteral("journal.txt"))};
    args << extraArgs;
    m_process.start(program, args);
    if (!m_process.waitForStarted(5000)) {
        ADD_FAILURE() << "simserver did not start: " << program.toStdString();
        return;
    }
    // Output may come in pieces, so it is collected up to the first line end. A line ending in
    // ":40123" gives port 40123.
    QDeadlineTimer deadline(5000);
    QByteArray out;
    while (!deadline.hasExpired() && !out.contains('\n')) {
        m_process.waitForReadyRead(100);
        out += m_process.readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (!line.startsWith("listening ")) {
        ADD_FAILURE() << "simserver said: " << line.toStdString() << m_process.readAllStandardError().toStdString();
        return;
    }
    m_port = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
}

SimProcess::~SimProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Asks first and kills after three seconds, so no child outlives the test.
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

void SimProcess::writeFile(const QString& name, const QByteArray& content) const
{
    QFile f(m_dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QList<QStringList> SimProcess::journal(const QString& kind) const
{
    QList<QStringList> lines;
    QFile f(m_dir.filePath(QStringLiteral("journal.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        QStringList parts = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        if (parts.size() > 1 && parts.at(1) == kind) {
            // The first field is dropped, which puts the kind at index 0.
            parts.removeFirst();
            lines << parts;
        }
    }
    return lines;
}

QList<QStringList> SimProcess::waitJournal(const QString& kind, int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QList<QStringList> lines = journal(kind);
    while (lines.size() < count && !deadline.hasExpired()) {
        // Events are processed while waiting, so the test's own sockets keep working.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
        lines = journal(kind);
    }
    return lines;
}
