// The list-editor window's frame: the red-row rule in every way a row can be checked, the
// pop-ups a right-click opens by mode, the deferred Add/Delete verbs and the closing rules.

#include "admin/core/ui/listeditor.h"
#include "admin/core/ui/popupmenu.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace qv::admin {
namespace {

// Test fixture that keeps the list editor from waiting on a user. Pop-up menus are noted by object
// name instead of opened, and the scripted prompter answers the closing questions from a list.
// Each test describes the window with a ListEditorMode, builds a FrmNAT from it and calls the
// window's handlers directly, then reads back row state, menu state or ChangesMade.
class ListEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The signal is emitted by hand because the menu is not really popped up; whatever
        // prepares the menu on aboutToShow still gets its turn before the name is noted.
        setPopupMenuShower([this](QMenu* m, const QPoint&) {
            Q_EMIT m->aboutToShow();
            shown.append(m->objectName());
        });
    }
    void TearDown() override
    {
        // The shower captures this fixture and is installed outside it, so it has to be taken out
        // before the fixture is destroyed. The driver is cleared as well, so that one test's
        // driver cannot run in the next.
        setPopupMenuShower({});
        setListEditorDriver({});
    }

    // A choosing mode as the configuration import uses it: check boxes, red rows locked.
    static ListEditorMode choosing()
    {
        ListEditorMode m;
        m.word = QStringLiteral("config_import");
        m.redRowsLocked = true;
        return m;
    }

    static void fill(FrmNAT& w)
    {
        w.lvNAT->addColumn(QStringLiteral("Configuration File"));
        w.lvNAT->setCheckBoxes(true);
        // Row a starts checked, so its first toggle switches it off. Row b starts unchecked and is
        // turned red only after it has been added.
        w.lvNAT->addRow(QStringLiteral("a"), QStringLiteral("Telnet Host Groups"))->setChecked(true);
        setRowRed(w.lvNAT->addRow(QStringLiteral("b"), QStringLiteral("Keyboard Maps")), true);
    }

    ui::ScopedScriptedPrompter prompts_;
    QStringList shown;
};

TEST_F(ListEditor, ARedRowCannotBeCheckedAnyWay)
{
    FrmNAT w(choosing());
    fill(w);
    ui::ListRow* red = w.lvNAT->row(QStringLiteral("b"));
    w.checkRow(red, true);
    EXPECT_FALSE(red->isChecked()) << "click";
    w.lvNAT->setCurrentRow(red);
    w.select();
    EXPECT_FALSE(red->isChecked()) << "Select";
    w.doubleClick();
    EXPECT_FALSE(red->isChecked()) << "double-click";
    // The Edit menu still opens on a red row; only its Select entry is disabled. The list holds
    // exactly one name, so neither Select nor the double-click above opened a menu.
    w.rightClick(red);
    EXPECT_EQ(shown, QStringList{QStringLiteral("mnuEdit")});
    EXPECT_FALSE(w.mnuSelect->isEnabled());

    // An ordinary row toggles and the Edit menu says which way.
    ui::ListRow* plain = w.lvNAT->row(QStringLiteral("a"));
    w.rightClick(plain);
    EXPECT_TRUE(w.mnuSelect->isEnabled());
    EXPECT_EQ(w.mnuSelect->text(), QStringLiteral("&Deselect"));
    // The test does not make the plain row current itself. The red row was current before, so the
    // right-click has to have moved the selection for this double-click to uncheck row a.
    w.doubleClick();
    EXPECT_FALSE(plain->isChecked());

    // Empty space opens nothing in a choosing mode.
    shown.clear();
    w.rightClick(nullptr);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ListEditor, EditorModeRunsItsVerbsAfterTheMenuClosed)
{
    int adds = 0;
    int removes = 0;
    bool allowed = false;
    ListEditorMode m;
    m.word = QStringLiteral("nat");
    m.rightClick = ListEditorMode::RightClick::Editor;
    // The permission is a callback over a local variable, so the same window can be refused on one
    // right-click and allowed on the next.
    m.editorAllowed = [&allowed] { return allowed; };
    m.add = [&adds](FrmNAT&) { ++adds; };
    m.remove = [&removes](FrmNAT&) { ++removes; };
    FrmNAT w(m);
    w.lvNAT->addColumn(QStringLiteral("Public Address"));
    w.lvNAT->addRow(QStringLiteral("NAT-1.2.3.4"), QStringLiteral("1.2.3.4"));

    w.rightClick(nullptr);
    EXPECT_TRUE(shown.isEmpty()) << "without the right";
    allowed = true;
    w.rightClick(nullptr);
    // The list was not cleared after the refused click, so a single name also shows that the click
    // added nothing. Delete stays disabled because the click hit no row.
    EXPECT_EQ(shown, QStringList{QStringLiteral("popEditor")});
    EXPECT_FALSE(w.popDelete->isEnabled());
    w.rightClick(w.lvNAT->row(QStringLiteral("NAT-1.2.3.4")));
    EXPECT_TRUE(w.popDelete->isEnabled());

    w.popAdd->trigger();
    // The counter is still 0 when trigger() returns, as the verb is deferred. QTRY_COMPARE then
    // runs the event loop until it reaches 1 or the wait runs out.
    EXPECT_EQ(adds, 0) << "not inside the click";
    QTRY_COMPARE(adds, 1);
    w.popDelete->trigger();
    QTRY_COMPARE(removes, 1);
}

TEST_F(ListEditor, ClosingRules)
{
    struct Case {
        const char* what;
        std::function<void(FrmNAT&)> act;
        QList<ui::Answer> answers;
        bool changes;   // ChangesMade before
        bool visible;   // afterwards
        bool changesAfter;
        int questions;
    };
    // ChangesMade is also the result after closing. Starting from true, Exit with Yes closes and
    // leaves it true, No closes and clears it, and Cancel keeps both the window and the flag.
    // Import sets it without a question, and Cancel drops it without one.
    const QList<Case> cases = {
        {"Import", [](FrmNAT& w) { w.import(); }, {}, false, false, true, 0},
        {"Cancel", [](FrmNAT& w) { w.cancel(); }, {}, true, false, false, 0},
        {"Exit unchanged", [](FrmNAT& w) { w.exit(); }, {}, false, false, false, 0},
        {"Exit, Yes", [](FrmNAT& w) { w.exit(); }, {ui::Answer::Yes}, true, false, true, 1},
        {"Exit, No", [](FrmNAT& w) { w.exit(); }, {ui::Answer::No}, true, false, false, 1},
        {"Exit, Cancel", [](FrmNAT& w) { w.exit(); }, {ui::Answer::Cancel}, true, true, true, 1},
        {"close box, Cancel", [](FrmNAT& w) { w.close(); }, {ui::Answer::Cancel}, true, true, true, 1},
    };
    for (const Case& c : cases) {
        FrmNAT w(choosing());
        w.show();
        w.ChangesMade = c.changes;
        // The prompter is shared by all cases, so its calls and answers are reset here; otherwise
        // the question counts would add up from row to row.
        prompts_.p.calls.clear();
        prompts_.p.answers = c.answers;
        c.act(w);
        EXPECT_EQ(w.isVisible(), c.visible) << c.what;
        EXPECT_EQ(w.ChangesMade, c.changesAfter) << c.what;
        EXPECT_EQ(prompts_.p.calls.size(), c.questions) << c.what;
    }
    // A save the mode refuses takes nothing.
    ListEditorMode refusing = choosing();
    refusing.saveAllowed = [] { return false; };
    FrmNAT w(refusing);
    w.ChangesMade = true;
    w.save();
    EXPECT_FALSE(w.ChangesMade);
}

TEST_F(ListEditor, TheDriverTakesThePlaceOfTheModalLoop)
{
    setListEditorDriver([](FrmNAT& w) {
        w.lvNAT->row(QStringLiteral("a"))->setChecked(false);
        w.import();
    });
    FrmNAT w(choosing());
    fill(w);
    // The driver runs inside showModal() and finishes through import(). It unchecks row a, the one
    // row that fill() checked, which is why no checked row remains.
    w.showModal();
    EXPECT_TRUE(w.ChangesMade);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.lvNAT->checkedRows().isEmpty());
}

} // namespace
} // namespace qv::admin
