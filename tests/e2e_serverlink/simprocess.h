#pragma once
// Starts the stand-in server on a free loopback port with a temporary data folder and reads its
// journal.

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

QCoreApplication& testApp();

class SimProcess {
public:
    explicit SimProcess(const QStringList& extraArgs = {});
    ~SimProcess();

    bool ok() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QString dataDir() const { return m_dir.path(); }
    void writeFile(const QString& name, const QByteArray& content) const;

    // Journal lines of the given kind ("UDP" or "TCP"), split at tabs (time stamp dropped).
    QList<QStringList> journal(const QString& kind) const;
    // Waits (letting events run) until the journal holds at least count lines of kind.
    QList<QStringList> waitJournal(const QString& kind, int count, int timeoutMs = 3000) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
