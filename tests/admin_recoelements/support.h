#pragma once
// A server of a chosen build as the current server, and the key tables, for the element tests.

#include "admin/core/designerlink.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/recognition/editstate.h"
#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

namespace qv::admin::test {

class ElementFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        code5250_Load();
        Keyboard_SelectMnemonicTable(QStringLiteral("5250"));
        state.emulation = QStringLiteral("5250");
        state.hostScreens = &screens;
        build(149);
        mapHostRows = 0;
        mapHostCols = 0;
    }
    void TearDown() override
    {
        currentServer.reset();
        copiedHostAPI.reset();
        mapHostRows = 0;
        mapHostCols = 0;
        designerCalls().clear();
    }
    void build(int b)
    {
        currentServer = std::make_shared<clsServer>();
        currentServer->serverBuild = qint16(b);
    }
    ui::ScopedScriptedPrompter prompts;
    colRecoScreens screens;
    ScreenEditState state;
};

} // namespace qv::admin::test
