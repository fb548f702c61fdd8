/*
 * Gives the element tests a common starting point and a way to compare whole edit states. The
 * fixture loads and selects the 5250 key table, ties the edit state to an empty screen collection
 * and puts a build 149 server in place; a test calls build() again to switch servers midway. The
 * current server, copied host API, map size and designer log are globals, so they are reset after
 * each test to keep one from affecting the next. dump() turns a state into text that can be
 * compared before and after an operation.
 */
#pragma once
// A server of a chosen build as the current server, and the key tables, for the element tests.

#include "admin/core/designerlink.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/hostmodel/editstate.h"
#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

namespace qv::admin::test {

// Every element of the state in one text, so a test sees any change anywhere.
inline QString dump(const ScreenEditState& st)
{
    QStringList out;
    // Only the fields printed here are compared. Others, such as a host API's cursor and
    // onlyFullScreen or the elements inside a page, need checks of their own.
    for (const auto& s : st.theseStrings)
        out << QStringLiteral("S %1 %2 %3 %4").arg(s->stringKey).arg(s->stringRow).arg(s->stringCol).arg(s->stringValue);
    for (const auto& v : st.theseVariables)
        out << QStringLiteral("V %1 %2 %3 %4 %5").arg(v->variableID).arg(v->variableRow).arg(v->variableCursorRow,
                                                                                           v->variableCursorCol, v->staticValue);
    // The texts go through one multi-argument arg() call, which fills its markers in a single
    // pass, so data containing something like "%5" is not mistaken for a marker.
    for (const auto& a : st.theseHostAPIs)
        out << QStringLiteral("A %1 %2 %3 %4 %5 %6").arg(a->hostAPIKey).arg(a->screenIndex).arg(a->apiNumber).arg(a->apiData,
                                                                                                    a->screenInstance,
                                                                                                    a->transitionScreenID);
    for (const auto& r : st.theseResponses)
        out << QStringLiteral("R %1 %2 %3 %4 %5").arg(r->responseKey).arg(r->screenIndex).arg(r->responseScript,
                                                                                         r->responseCursorRow,
                                                                                         r->responseCursorCol);
    for (const auto& m : st.theseInputMods)
        out << QStringLiteral("M %1 %2 %3 %4/%5").arg(m->modifierKey, m->modifierType, m->modifierData,
                                                       m->modifierCursorRow, m->modifierCursorCol);
    for (const auto& p : st.theseReformatScreens)
        out << QStringLiteral("P %1x%2 %3 %4").arg(p->screenDeviceRows).arg(p->screenDeviceCols).arg(p->screenPage).arg(p->screenDescription);
    out << QStringLiteral("changed %1").arg(st.ChangesMade);
    return out.join(QLatin1Char('\n'));
}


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
    // Declared before `state`, which points to it, so it is destroyed after it.
    colRecoScreens screens;
    ScreenEditState state;
};

} // namespace qv::admin::test
