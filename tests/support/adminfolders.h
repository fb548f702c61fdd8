#pragma once
// The administrator's program folder, data folders, configuration and runtime folders and key
// file inside one temporary folder, so that no test touches the real home; message boxes are
// answered by a scripted prompter.

#include "platform/ui/prompt.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qv::admin::test {

class AdminFolderFixture : public ::testing::Test {
protected:
    // Points the environment and the program folder into tmp_, resets the globals and installs
    // the prompter.
    void SetUp() override;
    // Closes what start-up left open and undoes SetUp.
    void TearDown() override;

    // Closes the main window by code and every other top-level window, deletes them and frees
    // the single-instance lock.
    static void closeWindows();

    QString programDir() const { return tmp_.path() + QStringLiteral("/program"); }
    QString userBase() const { return tmp_.path() + QStringLiteral("/xdg"); }
    QString commonBase() const { return tmp_.path() + QStringLiteral("/common"); }
    QString userDataDir() const { return userBase() + QStringLiteral("/Quorvantis/Quorvantis Administrator"); }
    QString commonDataDir() const { return commonBase() + QStringLiteral("/Quorvantis/Quorvantis Administrator"); }

    QTemporaryDir tmp_;
    std::unique_ptr<ui::ScopedScriptedPrompter> prompts_;
    ui::ScriptedPrompter& prompts() { return prompts_->p; }
};

} // namespace qv::admin::test
