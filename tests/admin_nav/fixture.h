#pragma once
// A main window in a temporary data folder with two listed servers, every feature call noted, and
// the procedures of the server link and the administrators subsystem replaced by recorders.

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

    // Replaces the named procedures with ones that note their call like the feature entry points.
    static void recordProcedures(const QStringList& names);

    QTemporaryDir tmp_;
    std::unique_ptr<ui::ScopedScriptedPrompter> prompts_;
    ui::ScriptedPrompter& prompts() { return prompts_->p; }
    FrmAdmin* window = nullptr;
    std::shared_ptr<clsServer> serverA;   // 10.0.0.1, build 150, current at start
    std::shared_ptr<clsServer> serverB;   // 10.0.0.2, build 150
};

} // namespace qv::admin::test
