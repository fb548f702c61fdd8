#pragma once
// The stand-in server started on a loopback address with a temporary data folder, and a fixture
// that starts the administrator in temporary program and data folders.

#include "platform/ui/prompt.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

class Sim {
public:
    // address: the loopback address to listen on.
    explicit Sim(const QStringList& extraArgs = {}, const QString& address = QStringLiteral("127.0.0.1"));
    ~Sim();
    bool ok() const { return port_ != 0; }
    quint16 port() const { return port_; }
    // Datagram lines of the journal, each split at tabs (time stamp dropped).
    QList<QStringList> datagrams() const;

private:
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
};

// Lets events run until pred holds or timeoutMs passed; gives pred's last value.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

namespace qv::admin::test {

// Status queries of links made from now on wait 150 ms per send (on), or the product's time (off).
// Its own file: the link's header and the shell's start-up header do not mix.
void useShortQueryWaits(bool on);

class AdminFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString programDir() const { return tmp_.path() + QStringLiteral("/program"); }
    QString dataDir() const { return tmp_.path() + QStringLiteral("/xdg/Quorvantis/Quorvantis Administrator"); }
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

    QTemporaryDir tmp_;
    std::unique_ptr<ui::ScopedScriptedPrompter> prompts_;
    ui::ScriptedPrompter& prompts() { return prompts_->p; }
    QStringList messageTitles() const;
};

} // namespace qv::admin::test
