#pragma once
// The stand-in server on a free loopback port with a temporary copy of its sample data folder,
// and a fixture that sets the administrator up in temporary folders with short waits.

#include "platform/ui/prompt.h"
#include "tests/support/printing.h"
#include "tests/support/simserver.h"
#include "tests/support/wait.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class Sim : public qv::test::SimServer {
public:
    // files: name -> content written into the data folder after the sample was copied.
    explicit Sim(const QStringList& extraArgs = {}, const QList<std::pair<QString, QByteArray>>& files = {},
                 const QString& address = QStringLiteral("127.0.0.1"));
    // Journal lines of one kind ("UDP", "TCP", "LOGON", "ADMIN", "LEGACY", "RELOAD"), split at
    // tabs, time stamp and kind dropped.
    QList<QStringList> journal(const QString& kind) const;
    // The request texts of the UDP lines that were answered or dropped, in order.
    QStringList requests() const;
};

// A users.xml entry for a user with this password (hashed as the stand-in server stores it).
QString simUserXml(const QString& id, const QString& password, bool expired = false);

inline bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 3000)
{
    return qv::test::waitUntil(pred, timeoutMs);
}

namespace qv::admin::test {

// Reads [SYSTEM] AutoUser/AutoPassword of an INI into the globals, as start-up does (its own file:
// the shell's start-up header and the link's header do not mix).
void loadAutoLogOn(const QString& iniFile);
// Writes an INI whose AutoPassword is protected under the key file QV_KEY_FILE names.
void writeAutoLogOnIni(const QString& iniFile, const QString& user, const QString& password);
// Points the program folder (where the configuration folders' images folder goes) at folder.
void useProgramFolder(const QString& folder);

class LogOnFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The one server of the list, made current.
    void addServer(quint16 port, int build = 0, const QString& address = QStringLiteral("127.0.0.1"));
    QString localCopy(const QString& name) const;
    QString auditLog() const;

    QTemporaryDir tmp_;
    std::unique_ptr<ui::ScopedScriptedPrompter> prompts_;
    ui::ScriptedPrompter& prompts() { return prompts_->p; }
    QList<ui::ScriptedPrompter::Call> messagesTitled(const QString& title) const;
};

} // namespace qv::admin::test
