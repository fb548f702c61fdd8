#pragma once
// The stand-in server started on a loopback address with a temporary data folder, and a fixture
// that starts the administrator in temporary program and data folders.

#include "tests/support/adminfolders.h"
#include "tests/support/printing.h"
#include "tests/support/simserver.h"
#include "tests/support/wait.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

class Sim : public qv::test::SimServer {
public:
    // address: the loopback address to listen on.
    explicit Sim(const QStringList& extraArgs = {}, const QString& address = QStringLiteral("127.0.0.1"));
    // Datagram lines of the journal, each split at tabs (time stamp dropped).
    QList<QStringList> datagrams() const { return journal(QStringLiteral("UDP")); }
};

inline bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000)
{
    return qv::test::waitUntil(pred, timeoutMs);
}

namespace qv::admin::test {

// Status queries of links made from now on wait 150 ms per send (on), or the product's time (off).
// Its own file: the link's header and the shell's start-up header do not mix.
void useShortQueryWaits(bool on);

class AdminFixture : public AdminFolderFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    QString dataDir() const { return userDataDir(); }
    // The program folder's INI (audit log off) with extra [SYSTEM] lines.
    void writeProgramIni(const QString& systemLines = {});
    // servers.xml in the data folder with the given server elements.
    void writeServers(const QString& body);
    static void writeFile(const QString& path, const QString& text);
    static QString readFile(const QString& path);
    // Starts the administrator; true when its main window runs.
    bool startAdmin();
    // Closes the main window the way the program does and removes it.
    void closeAdmin();

    QStringList messageTitles() const;
};

} // namespace qv::admin::test
