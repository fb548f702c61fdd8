#pragma once
// The stand-in server as a child process: a free loopback port, a temporary data folder and a
// journal that the tests read back.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace qv::test {

class SimServer {
public:
    // dataSubfolder: the data folder inside the temporary folder (empty: the temporary folder
    // itself). The journal always lies in the temporary folder.
    explicit SimServer(const QString& dataSubfolder = {});
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Runs simserver with "--port 0", the data folder, the journal and args, and waits until it
    // says where it listens. A failure is recorded in the running test and leaves port() 0.
    void start(const QStringList& args);
    // Ends the process (terminate, then kill).
    void stop();

    bool ok() const { return port_ != 0; }
    quint16 port() const { return port_; }
    QString dataDir() const { return dataDir_; }
    QString dataPath(const QString& name) const { return dataDir_ + QLatin1Char('/') + name; }
    void writeFile(const QString& name, const QByteArray& content) const;
    // The file's bytes, empty when it cannot be read.
    QByteArray readFile(const QString& name) const;
    // The file once the journal tells that the server has stored `stores` uploads: the sender
    // is done when its last chunk is confirmed, the server commits the file when it hangs up.
    QByteArray readStored(const QString& name, int stores = 1, int timeoutMs = 3000) const;

    QByteArray journalBytes() const;
    // Journal lines of one kind ("UDP", "TCP", "LOGON", ...), split at tabs, time stamp dropped
    // (the kind comes first).
    QList<QStringList> journal(const QString& kind) const;
    // Lets events run until the journal holds at least count lines of kind, or timeoutMs passed.
    QList<QStringList> waitJournal(const QString& kind, int count, int timeoutMs = 3000) const;

private:
    QTemporaryDir dir_;
    QString dataDir_;
    QProcess process_;
    quint16 port_ = 0;
};

} // namespace qv::test
