/*
 * Runs simserver as a child process and lets tests plant files for it and read back what it did.
 * start hands it port 0 and learns the real port from its first line of output. Files are read and
 * written directly on disk, so the journal is what tells a test how far the server has come; the
 * waiting methods poll it while events run.
 */
#include "tests/support/simserver.h"

#include "tests/support/wait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace qv::test {

SimServer::SimServer(const QString& dataSubfolder)
    : dataDir_(dataSubfolder.isEmpty() ? dir_.path() : dir_.filePath(dataSubfolder))
{
    if (!dir_.isValid())
        ADD_FAILURE() << "no temporary folder for simserver";
    QDir().mkpath(dataDir_);
}

SimServer::~SimServer()
{
    // Gives the child a chance to end by itself; QProcess's own destructor would kill it outright.
    stop();
}

void SimServer::start(const QStringList& args)
{
    const QString program = QStringLiteral(QV_BIN_DIR) + QStringLiteral("/simserver");
    QStringList all{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataDir_,
                    QStringLiteral("--journal"), dir_.filePath(QStringLiteral("journal.txt"))};
    all << args;
    process_.start(program, all);
    if (!process_.waitForStarted(5000)) {
        ADD_FAILURE() << "simserver did not start: " << program.toStdString();
        return;
    }
    QDeadlineTimer deadline(5000);
    QByteArray out;
    // The line may arrive in pieces, so output is gathered up to a newline; five seconds passing
    // or the child ending also stops the loop.
    while (!deadline.hasExpired() && !out.contains('\n') && process_.state() == QProcess::Running) {
        process_.waitForReadyRead(100);
        out += process_.readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (!line.startsWith("listening ")) {
        ADD_FAILURE() << "simserver said: " << line.toStdString() << process_.readAllStandardError().toStdString();
        return;
    }
    // Takes the digits after the last colon, so "listening host:40123" gives 40123. Text that is
    // no number gives 0, which ok() reports as not running.
    port_ = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
}

void SimServer::stop()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
}

void SimServer::writeFile(const QString& name, const QByteArray& content) const
{
    QFile f(dataPath(name));
    // open does not create folders, so a name such as "a/b.txt" needs "a" made first.
    QDir().mkpath(QFileInfo(f.fileName()).path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << f.fileName().toStdString();
    f.write(content);
}

QByteArray SimServer::readFile(const QString& name) const
{
    QFile f(dataPath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray SimServer::readStored(const QString& name, int stores, int timeoutMs) const
{
    waitUntil(
        [&] {
            // Counts lines whose third field, with the kind as the first, is "stored"; value()
            // gives an empty text for shorter lines.
            int n = 0;
            for (const QStringList& line : journal(QStringLiteral("TCP")))
                n += line.value(2) == QLatin1String("stored");
            return n >= stores;
        },
        timeoutMs);
    return readFile(name);
}

QByteArray SimServer::journalBytes() const
{
    QFile f(dir_.filePath(QStringLiteral("journal.txt")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QStringList> SimServer::journal(const QString& kind) const
{
    QList<QStringList> lines;
    for (const QByteArray& raw : journalBytes().split('\n')) {
        QStringList parts = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        // The time stamp comes before the kind. The empty piece after the last newline has a
        // single part and drops out here.
        if (parts.size() > 1 && parts.at(1) == kind) {
            parts.removeFirst();
            lines << parts;
        }
    }
    return lines;
}

QList<QStringList> SimServer::waitJournal(const QString& kind, int count, int timeoutMs) const
{
    QList<QStringList> lines;
    waitUntil(
        [&] {
            lines = journal(kind);
            return lines.size() >= count;
        },
        timeoutMs);
    // After a timeout this holds the lines found so far, so the caller must check the count.
    return lines;
}

} // namespace qv::test
