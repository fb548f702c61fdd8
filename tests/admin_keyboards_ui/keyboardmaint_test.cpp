// The map editor's menus and local commands without a server: what the edit right and a
// comparison show, the Key Map menu's enabling, Load Defaults on hand keys, and the refusals of
// print, export and an empty save.

#include "tests/admin_models/support.h"

#include "admin/core/startup.h"
#include "admin/keyboards/kbdefs.h"
#include "admin/keyboards/keymaps.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/keyboards/ui/frmkeyboardmaint.h"
#include "platform/ui/listview.h"

#include <QAction>
#include <QMenu>

using namespace qv::admin;
using qv::ui::Answer;

namespace {

// Every test starts from the same OST40 map in the global leftMap: the definition is read, its
// defaults are applied, and one extra key is added by hand. Tests then open a real
// FrmKeyboardMaint on that global state and call its handlers directly, while message boxes are
// answered and recorded by the prompt seam of the base fixture.
class MapEditor : public qv::admin::test::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The definition file below is named without a folder, so the program folder is set before
        // anything is loaded.
        setProgramFolder(QStringLiteral(QV_SOURCE_DIR "/data"));
        code5250_Load();
        Keyboard_SelectMnemonicTable(QStringLiteral("5250"));
        leftMap = KeyboardMapInfo{};
        leftMap.rawDevice = QStringLiteral("OST40");
        leftMap.host = QStringLiteral("5250");
        leftMap.definitionFile = QStringLiteral("kbdefs_ostrel.xml");
        Keyboard_LoadDef(leftMap, false);
        Keyboard_LoadDefaults();
        // Code 0000AA gets a script instead of a single mnemonic, so a later Load Defaults has
        // something visible to wipe. Its list row is found under "CODE-" plus the code.
        leftMap.keys.Add(QStringLiteral("None"), QStringLiteral("Aux"), QStringLiteral("0000AA"),
                         QStringLiteral("LOGOFF[enter]"), QStringLiteral("0000AA"));
        lastKeyCode.clear();
        // The mode is a global that the menu test leaves at "Compare", so it has to be set again
        // for each test.
        keyboardMode = QStringLiteral("Edit");
    }
    void TearDown() override
    {
        setProgramFolder(QString());
        ModelTest::TearDown();
    }
    // Fills the list and labels from leftMap first and applies the edit right last; the tests read
    // the outcome in lvKeys[0].
    void load(FrmKeyboardMaint& e, bool editable)
    {
        e.Keyboard_ListSetup(false);
        e.Keyboard_ListLoad(false);
        e.fillLabels(0);
        e.setEditable(editable);
    }
    static bool visible(QAction* a) { return a->isVisible(); }
};

} // namespace

// Enabling is worked out when a menu opens, so each change of selection or mode is followed by the
// show handler before an action is read.
TEST_F(MapEditor, MenusFollowTheRightAndTheSelection)
{
    FrmKeyboardMaint e;
    load(e, true);
    qv::ui::ListView* keys = e.lvKeys[0];
    // Ordered by modifier, then key name.
    EXPECT_EQ(keys->rowAt(0)->text(0), QStringLiteral("Alt"));
    // With no row selected only Add makes sense; Edit and Clear need a key to act on.
    keys->clearSelectedRows();
    e.popEditor_Show();
    EXPECT_TRUE(e.popAdd->isEnabled());
    EXPECT_FALSE(e.popEdit->isEnabled());
    EXPECT_FALSE(e.popClear->isEnabled());
    keys->setCurrentRow(keys->row(QStringLiteral("CODE-040058")));   // Alt-X: no default mnemonic
    e.popEditor_Show();
    EXPECT_TRUE(e.popEdit->isEnabled());
    EXPECT_FALSE(e.popClear->isEnabled());
    // Clear also needs a mapping to remove: Alt-X has none, while 00000D carries the default
    // [enter].
    keys->setCurrentRow(keys->row(QStringLiteral("CODE-00000D")));
    e.popEditor_Show();
    EXPECT_TRUE(e.popClear->isEnabled());

    keyboardMode = QStringLiteral("Create");
    // Emitting the signal runs the enabling code without opening a menu on screen.
    e.mnuFile->aboutToShow();
    EXPECT_FALSE(e.popDefaults->isEnabled());
    keyboardMode = QStringLiteral("Edit");
    e.mnuFile->aboutToShow();
    EXPECT_TRUE(e.popDefaults->isEnabled());

    // Only the view right: Print and Exit.
    FrmKeyboardMaint viewOnly;
    load(viewOnly, false);
    EXPECT_FALSE(visible(viewOnly.popSave));
    EXPECT_FALSE(visible(viewOnly.popDefaults));
    EXPECT_FALSE(visible(viewOnly.popExport));
    // popEditor is a whole menu, so its visibility is read from its menu action.
    EXPECT_FALSE(viewOnly.popEditor->menuAction()->isVisible());
    EXPECT_TRUE(visible(viewOnly.popPrint));
    EXPECT_TRUE(visible(viewOnly.popExit));

    // A comparison: Save, no Load Defaults, Print, Export or Key Map.
    keyboardMode = QStringLiteral("Compare");
    FrmKeyboardMaint compare;
    // The edit right is given here, so whatever is hidden is hidden by the Compare mode alone.
    compare.setEditable(true);
    EXPECT_TRUE(visible(compare.popSave));
    EXPECT_FALSE(visible(compare.popDefaults));
    EXPECT_FALSE(visible(compare.popPrint));
    EXPECT_FALSE(visible(compare.popExport));
    EXPECT_FALSE(compare.popEditor->menuAction()->isVisible());
}

TEST_F(MapEditor, LoadDefaultsKeepsHandKeysUnmappedAndPendingChangesBlockPrintAndExport)
{
    FrmKeyboardMaint e;
    load(e, true);
    // The answer is queued beforehand because Load Defaults asks before it replaces mappings; that
    // question is box 0.
    prompts.p.answers << Answer::Yes;
    e.popDefaults_Click();
    ASSERT_TRUE(e.lvKeys[0]->row(QStringLiteral("CODE-0000AA")));
    // The row survives but its mnemonic column, LOGOFF[enter] before, is now empty.
    EXPECT_TRUE(e.lvKeys[0]->row(QStringLiteral("CODE-0000AA"))->text(3).isEmpty());
    EXPECT_EQ(e.lvKeys[0]->row(QStringLiteral("CODE-00000D"))->text(3), QStringLiteral("[enter]"));
    EXPECT_TRUE(e.ChangesMade);

    e.popPrint_Click();
    e.popExport_Click();
    ASSERT_EQ(boxes().size(), 3);
    EXPECT_EQ(boxes().at(1).title, QStringLiteral("Changes Pending"));
    EXPECT_EQ(boxes().at(2).title, QStringLiteral("Export Keyboard Map"));
    // Export was refused before a file name was asked for.
    EXPECT_TRUE(prompts.p.callsOf(QStringLiteral("saveFile")).isEmpty());

    // Without a definition nothing can be restored.
    leftMap.definitionFile.clear();
    e.popDefaults_Click();
    EXPECT_EQ(boxes().last().title, QStringLiteral("Cannot Load Defaults"));
}

TEST_F(MapEditor, EmptyMapIsNotSavedAndExitAsksOnlyWithChanges)
{
    // Both the keys and the definition's keys are emptied, since SetUp has filled the map.
    leftMap.keys = colKeymaps{};
    leftMap.definitionKeys = colKeymaps{};
    FrmKeyboardMaint e;
    load(e, true);
    e.popExit_Click();
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_TRUE(e.Cancel);

    e.ChangesMade = true;
    e.popSave_Click();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().first().title, QStringLiteral("Empty Keyboard Map"));
    // Yes sends Exit through the same save as before, so the question (box 1) is followed by the
    // empty-map refusal again (box 2).
    prompts.p.answers << Answer::Yes;
    e.popExit_Click();
    ASSERT_EQ(boxes().size(), 3);
    EXPECT_EQ(boxes().at(1).title, QStringLiteral("Changes Pending"));
    EXPECT_EQ(boxes().at(2).title, QStringLiteral("Empty Keyboard Map"));
}
