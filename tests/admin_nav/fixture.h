#pragma once
// A main window in a temporary data folder with two listed servers, every feature call noted and
// every log-on dialog noted and cancelled.

#include "admin/admins/logon.h"
#include "admin/shell/features.h"
#include "platform/ui/prompt.h"
#include "tests/support/printing.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace qv::admin {
inline void PrintTo(const FeatureCall& c, std::ostream* os)
{
    *os << c.name.toStdString() << "(" << c.args.join(QStringLiteral(", ")).toStdString() << ")";
}
class FrmAdmin;
class clsServer;
} // namespace qv::admin

namespace qv::admin::test {

// Shorthand for an expected call.
FeatureCall call(const char* name, QStringList args = {});

class NavFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QTemporaryDir tmp_;
    std::unique_ptr<ui::ScopedScriptedPrompter> prompts_;
    ui::ScriptedPrompter& prompts() { return prompts_->p; }
    FrmAdmin* window = nullptr;
    std::shared_ptr<clsServer> serverA;   // 10.0.0.1, build 150, logged on, current at start
    std::shared_ptr<clsServer> serverB;   // 10.0.0.2, build 150, logged on
    // The log-on dialogs shown; each was cancelled, so only a server already logged on opens.
    QList<LogOnPrompt> logOnPrompts;
    // The keyboard windows the commands opened (each cancelled at once), by caption.
    QStringList keyboardWindows;
    // Requests to a server that is not there give up at once.
    void shortLinkWaits();
};

} // namespace qv::admin::test
