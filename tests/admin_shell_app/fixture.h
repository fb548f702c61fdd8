#pragma once
// A program folder, data folders and key file in a temporary folder, so that no test touches the
// real home; helpers to write INI files and to tear down what start-up leaves behind.

#include "platform/ui/prompt.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace qv::admin::test {

class ShellFixture : public ::testing::Test {
public:
    // Writes text (lines joined with CR LF) to path, creating folders.
    static void writeFile(const QString& path, const QString& text);
    static QString readFile(const QString& path);

protected:
    void SetUp() override;
    void TearDown() override;

    QString programDir() const { return tmp_.path() + QStringLiteral("/program"); }
    QString userBase() const { return tmp_.path() + QStringLiteral("/xdg"); }
    QString commonBase() const { return tmp_.path() + QStringLiteral("/common"); }
    QString userDataDir() const { return userBase() + QStringLiteral("/Quorvantis/Quorvantis Administrator"); }
    QString commonDataDir() const { return commonBase() + QStringLiteral("/Quorvantis/Quorvantis Administrator"); }
    // The program folder's INI with the given [SYSTEM] lines (AuditLogEnabled=N unless given).
    void writeProgramIni(const QString& systemLines = {});

    QTemporaryDir tmp_;
    std::unique_ptr<ui::ScopedScriptedPrompter> prompts_;
    ui::ScriptedPrompter& prompts() { return prompts_->p; }
};

} // namespace qv::admin::test
