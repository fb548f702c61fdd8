// The profile editor and its entry dialogs without a server: line spacing and delimiter answers,
// moves by menu and by drop (the post-configuration command stays last), the read-only editor,
// and the dialogs' group list, checks and questions.

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/ui/modal.h"
#include "admin/devices/settingdefs.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/profiles/barcodetext.h"
#include "admin/profiles/profiles.h"
#include "admin/profiles/ui/frmprofileentries.h"
#include "admin/profiles/ui/frmprofilesettings.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "tests/support/printing.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::admin;
namespace ui = qv::ui;

namespace {

// The entries differ in value type (range, selection, string, file), in the basic flag and in
// whether the name holds a hyphen. The dialog tests depend on these names, keys and flags, so an
// edit here changes the expected group and setting lists.
const QByteArray kDefs = R"(<settings>
  <setting id="1" name="Scanner - Aimer" basic="1"><description>Aimer time.</description><key>aimer</key>
    <values type="range"><value name="min">1</value><value name="max">10</value></values></setting>
  <setting id="2" name="Scan - Mode" basic="1"><key>scan_mode</key>
    <values type="selection"><value name="On">1</value><value name="Off">0</value></values></setting>
  <setting id="3" name="Display - Rows" basic="0"><key>rows</key><values type="string" length="4"/></setting>
  <setting id="999" name="Display - Config File" basic="1"><key>config_file</key><values type="file"/></setting>
  <setting id="5" name="NoHyphen" basic="1"><key>nohyphen</key><values type="string" length="5"/></setting>
</settings>)";

// Editor and dialogs work on globals such as settingDefs and profileEntries, so the fixture
// refills them before each test and empties them afterwards.
class Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile f(tmp.filePath(QStringLiteral("settingdefs.xml")));
        f.open(QIODevice::WriteOnly);
        f.write(kDefs);
        // Closing flushes the buffered text to disk; the definitions are then read back through
        // the file name, not through this object.
        f.close();
        DeviceSettingDefs_Read(f.fileName(), settingDefs);
        Marrowset_Commands_LoadClientSide();
        // The code table is global and TearDown leaves it alone, so it is loaded only while it is
        // still empty.
        if (code3270.isEmpty())
            code3270_Load();
        Keyboard_SelectMnemonicTable(QStringLiteral("3270"));
        currentView = QString::fromLatin1(kKindConfigure);
        profileEntries = colProSettings();
        openedProfileName.clear();
        // This is a static member that outlives any single dialog, so a group left by an earlier
        // test must not carry over.
        FrmProfileConfigMaint::lastGroup.clear();
    }
    void TearDown() override
    {
        setModalDriver(QStringLiteral("frmProfileConfigMaint"), {});
        setModalDriver(QStringLiteral("frmProfileCommandMaint"), {});
        settingDefs = colSettingDefs();
        profileEntries = colProSettings();
    }
    // Appends an entry whose name also serves as its caption. The number is taken before the
    // insertion, so the first call gives position 1 and the second gives 2; the same number is
    // passed again as text.
    void add(const char* id, const char* name, const char* value = "")
    {
        const int n = profileEntries.Count() + 1;
        profileEntries.Add(QString::fromLatin1(id), QString::fromLatin1(name), QString::fromLatin1(name),
                           QString::fromLatin1(value), qint16(n), QString::number(n));
    }
    // Reads column 0 of the visible rows from top to bottom, so it checks what the list shows
    // rather than the order within profileEntries.
    QStringList order(FrmProfileSettings& e) const
    {
        QStringList names;
        for (ui::ListRow* r : e.lvSettings->rows())
            names << r->text(0);
        return names;
    }
    // Fills the list from profileEntries, so a test has to add its entries first. The flag is
    // cleared last so that ChangesMade later reflects only what the test itself does.
    void load(FrmProfileSettings& e)
    {
        e.setWindowTitle(QStringLiteral("Edit Marrowset Profile"));
        e.Marrowset_Profile_ListSetup();
        e.Marrowset_Profile_ListLoad();
        e.ChangesMade = false;
    }

    QTemporaryDir tmp;
    // Stands in for the user: replies are queued in inputs and answers, and calls records what was
    // shown or asked.
    ui::ScopedScriptedPrompter prompts;
};

} // namespace

// An accepted answer replaces the spacing, while a refused or cancelled one leaves 300. Empty and
// non-numeric text count as 0 and are accepted without a message; 40000 is refused, being above
// the 32767 a qint16 can hold.
TEST_F(Editor, LineSpacingAnswers)
{
    FrmProfileSettings e;
    struct Case {
        // An empty optional means the prompt was cancelled, which differs from confirming an empty
        // text: the first keeps 300, the second stores 0.
        std::optional<QString> answer;
        qint16 stored;            // what the spacing is afterwards (it starts at 300)
        const char* message;      // the refusal, if any
    } cases[] = {
        {QStringLiteral("5000"), 5000, nullptr},
        {QStringLiteral("-301"), 300, "Barcode Line Spacing cannot be less than -300."},
        {QStringLiteral("40000"), 300, "Invalid value for Barcode Line Spacing."},
        {QStringLiteral(""), 0, nullptr},
        {QStringLiteral("abc"), 0, nullptr},
        {QStringLiteral("12.5"), 12, nullptr},
        {QStringLiteral("-300"), -300, nullptr},
        {std::nullopt, 300, nullptr},   // Cancel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value_or(QStringLiteral("(cancel)")).toStdString());
        // None of the accepted answers equals 300, so a value left unchanged can be told from one
        // that was stored.
        e.profileLineSpacing = 300;
        e.ChangesMade = false;
        prompts.p.calls.clear();
        prompts.p.inputs = {c.answer};
        e.lineSpacingClick();
        EXPECT_EQ(e.profileLineSpacing, c.stored);
        const auto messages = prompts.p.callsOf(QStringLiteral("message"));
        // This has to stop the test on a mismatch, because messages[0] is read next and must
        // exist.
        ASSERT_EQ(messages.size(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(messages[0].text, QString::fromLatin1(c.message));
            EXPECT_EQ(messages[0].title, QStringLiteral("Barcode Spacing"));
            EXPECT_EQ(messages[0].icon, ui::Icon::Critical);
        }
        // The optional is tested for holding an answer, not for its text: "" counts as a change,
        // while a cancel or a refused value does not.
        EXPECT_EQ(e.ChangesMade, c.answer && !c.message);
    }
}

TEST_F(Editor, DelimiterAnswersAndEntriesThatHoldTheNewOne)
{
    // The "#" inside the value 5#6 is what makes "#" unusable as the delimiter further down.
    add("1", "aimer", "5#6");
    FrmProfileSettings e;
    load(e);
    // Two characters, a letter, then "#" (held by an entry's value), then "@".
    prompts.p.inputs = {QStringLiteral("!!"), QStringLiteral("x"), QStringLiteral("#"), QStringLiteral("@")};
    // A refused answer leads to another question, so this one click uses up all four inputs: three
    // end in a message and the fourth, "@", is stored.
    e.delimiterClick();
    EXPECT_EQ(e.profileDelimiter, QStringLiteral("@"));
    EXPECT_TRUE(e.ChangesMade);
    const auto messages = prompts.p.callsOf(QStringLiteral("message"));
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0].text, QStringLiteral("Barcode Delimiter can be only one character."));
    EXPECT_EQ(messages[1].text, QStringLiteral("x is an invalid character for the Barcode Delimiter."));
    EXPECT_TRUE(messages[2].text.startsWith(QStringLiteral("The entry 'aimer' (aimer) cannot be printed")));
    // A space keeps the delimiter.
    e.ChangesMade = false;
    prompts.p.inputs = {QStringLiteral(" ")};
    e.delimiterClick();
    EXPECT_EQ(e.profileDelimiter, QStringLiteral("@"));
    EXPECT_FALSE(e.ChangesMade);
}

TEST_F(Editor, MovesKeepThePostConfigurationCommandLast)
{
    add("1", "a");
    add("2", "b");
    add("3", "c");
    add("1000", "[restart]");
    FrmProfileSettings e;
    load(e);
    // Menu: the row before the command cannot move down; the command cannot move at all.
    e.lvSettings->setCurrentRow(e.lvSettings->rowAt(2));
    // The menu state is worked out for the current row, so this is called after the row has been
    // chosen and before the actions are checked.
    e.enableEntryMenu();
    EXPECT_TRUE(e.popMoveUp->isEnabled());
    EXPECT_FALSE(e.popMoveDown->isEnabled());
    // The list already holds "[restart]", and adding a further post-configuration command is not
    // offered.
    EXPECT_FALSE(e.popAddPostConfig->isEnabled());
    e.lvSettings->setCurrentRow(e.lvSettings->rowAt(3));
    e.enableEntryMenu();
    EXPECT_FALSE(e.popMoveUp->isEnabled());
    EXPECT_FALSE(e.popEdit->isEnabled());
    EXPECT_TRUE(e.popDelete->isEnabled());
    e.lvSettings->setCurrentRow(e.lvSettings->rowAt(0));
    // Row 0 changes places with row 1, turning a, b, c into b, a, c, and the selection stays with
    // the moved entry "a".
    e.moveDown();
    EXPECT_EQ(order(e), (QStringList{"b", "a", "c", "[restart]"}));
    EXPECT_EQ(e.lvSettings->currentRow()->text(0), QStringLiteral("a"));
    EXPECT_TRUE(e.ChangesMade);

    // Drops: on the command goes just before it; the command dropped anywhere stays; nothing else moves.
    e.dropRow(0, 3);
    EXPECT_EQ(order(e), (QStringList{"a", "c", "b", "[restart]"}));
    e.dropRow(3, 0);
    EXPECT_EQ(order(e), (QStringList{"a", "c", "b", "[restart]"}));
    EXPECT_EQ(e.lvSettings->currentRow()->text(0), QStringLiteral("[restart]"));
    e.dropRow(2, 0);
    EXPECT_EQ(order(e), (QStringList{"b", "a", "c", "[restart]"}));
    // A target of -1 names no row, and the order stays as it was.
    e.dropRow(1, -1);
    EXPECT_EQ(order(e), (QStringList{"b", "a", "c", "[restart]"}));
    // The positions follow the rows.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(profileEntries.Item(e.lvSettings->rowAt(i)->tag())->settingIndex, i + 1);
}

TEST_F(Editor, ReadOnlyEditorHidesEveryChangeAndExitsWithoutAsking)
{
    add("1", "a");
    FrmProfileSettings e;
    load(e);
    // The actions' visibility is checked before the window is shown, which works because a QAction
    // keeps its own visible property.
    e.setEditable(false);
    EXPECT_FALSE(e.popEditorAction->isVisible());
    EXPECT_FALSE(e.mnuSave->isVisible());
    EXPECT_FALSE(e.mnuSettingsAction->isVisible());
    EXPECT_TRUE(e.mnuPrint->isVisible());
    EXPECT_TRUE(e.mnuPreview->isVisible());
    EXPECT_FALSE(e.txtProfileName->isEnabled());
    e.show();
    // Set on purpose: with changes pending, an exit without a question shows that the read-only
    // state suppresses it.
    e.ChangesMade = true;
    e.saveClick();   // Ctrl+S does nothing either
    e.exitClick();
    EXPECT_FALSE(e.isVisible());
    // Covers both calls above, since neither the save nor the exit may bring up a prompt.
    EXPECT_TRUE(prompts.p.calls.isEmpty());
}

TEST_F(Editor, ConfigurationDialogGroupsChecksAndQuestions)
{
    FrmProfileConfigMaint d;
    // The rule carries the kind, the delimiter "!" and the two-dimensional flag; the "5!" and "5~"
    // cases below are refused because of the last two.
    d.rule = {QString::fromLatin1(kKindConfigure), QStringLiteral("!"), true};
    d.setupAdd(QString());
    QStringList groups;
    for (int i = 0; i < d.lbGroup->count(); ++i)
        groups << d.lbGroup->itemText(i);
    // Scan is not listed after Scanner, which begins with it; a name without "-" gives no group.
    EXPECT_EQ(groups, (QStringList{"** Search Settings **", "Display", "Scanner"}));
    // The file setting is never offered.
    d.lbGroup->setCurrentIndex(d.lbGroup->findText(QStringLiteral("Display")));
    d.groupClick();
    EXPECT_EQ(d.lbSetting[1]->count(), 1);
    EXPECT_EQ(d.lbSetting[1]->itemText(0), QStringLiteral("Rows"));
    // Config File is marked basic in the definitions, so a count of 0 also shows that the file
    // setting was left out here.
    EXPECT_EQ(d.lbSetting[0]->count(), 0);   // Rows is no basic setting

    // Cancel right after the dialog opened asks, since it starts as changed.
    d.show();
    // Answering Cancel to the save question keeps the dialog open, as the visibility check below
    // confirms.
    prompts.p.answers = {ui::Answer::Cancel};
    d.cancelClick();
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls[0].text, QStringLiteral("Do you want to save your changes?"));
    EXPECT_TRUE(d.isVisible());

    // A range of 1 to 10 refuses 0 and 11, naming both ends, and takes 1, 10 and 5; "~" is refused
    // on a two-dimensional sheet.
    d.lbGroup->setCurrentIndex(d.lbGroup->findText(QStringLiteral("Scanner")));
    // Fills the setting lists for the chosen group, which must happen before index 0 can be
    // selected and clicked.
    d.groupClick();
    d.lbSetting[0]->setCurrentIndex(0);
    d.settingClick(0);
    // The caption is proposed from the part of the name after the hyphen: "Scanner - Aimer" gives
    // "Aimer". It stays filled during the cases below, so only the value can cause a refusal.
    EXPECT_EQ(d.tCaption->text(), QStringLiteral("Aimer"));
    struct Case {
        const char* value;
        const char* message;
    } cases[] = {{"0", "You must provide a valid setting value between 1 and 10."},
                 {"11", "You must provide a valid setting value between 1 and 10."},
                 {"1", nullptr},
                 {"10", nullptr},
                 {"5", nullptr},
                 {"5~", "The value holds \"~\", which separates the settings joined into one two-dimensional barcode."},
                 {"5!", "The value holds the barcode delimiter !, which would end the barcode's text early."}};
    for (const Case& c : cases) {
        prompts.p.calls.clear();
        d.tValue->setText(QString::fromLatin1(c.value));
        EXPECT_EQ(d.Marrowset_Config_Validate(), c.message == nullptr) << c.value;
        if (c.message) {
            ASSERT_EQ(prompts.p.calls.size(), 1) << c.value;
            EXPECT_EQ(prompts.p.calls[0].text, QString::fromLatin1(c.message));
        }
    }
    // The value was last set to "5!", itself refused above, yet the first message concerns the
    // caption, so the caption is checked before the value.
    d.tCaption->clear();
    prompts.p.calls.clear();
    EXPECT_FALSE(d.Marrowset_Config_Validate());
    // value(0) yields a default entry when nothing was recorded, so a missing message fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(prompts.p.calls.value(0).title, QStringLiteral("Invalid Caption"));
}

TEST_F(Editor, ChangingAnEntryTheDefinitionsDoNotKnowIsRefused)
{
    FrmProfileConfigMaint d;
    clsProSetting unknown;
    unknown.settingName = QStringLiteral("gone");
    EXPECT_FALSE(d.setupEdit(unknown));
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("Cannot Manage Unknown Setting"));
    // A known one by key: its definition chosen, "Print ID" cleared, the value shown.
    FrmProfileConfigMaint known;
    // Only the key, value and caption are filled in, so the definition has to be found through
    // settingName.
    clsProSetting byKey;
    byKey.settingName = QStringLiteral("scan_mode");
    // The stored value is "0", and the list shows its label from the definition, "Off".
    byKey.settingValue = QStringLiteral("0");
    // The surrounding blanks are trimmed when the caption is shown.
    byKey.settingCaption = QStringLiteral(" Mode ");
    ASSERT_TRUE(known.setupEdit(byKey));
    EXPECT_EQ(known.lblSetting->text(), QStringLiteral("Scan - Mode"));
    EXPECT_FALSE(known.ckPrintID->isChecked());
    EXPECT_EQ(known.cmbValue->currentText(), QStringLiteral("Off"));
    EXPECT_EQ(known.tCaption->text(), QStringLiteral("Mode"));
    // Unlike a dialog opened for adding, one opened for editing starts as unchanged.
    EXPECT_FALSE(known.ChangesMade);
}

TEST_F(Editor, CommandDialogListsAndChecks)
{
    FrmProfileCommandMaint d;
    d.rule = {QString::fromLatin1(kKindCommand), QStringLiteral("!"), false};
    d.Mode = QStringLiteral("Add");
    // In add mode some mnemonics are held back, here "[null]" and "[soft_trigger]"; findText
    // returns -1 for a text that is not listed.
    d.setupCommands(true);
    EXPECT_EQ(d.cmbCommand->findText(QStringLiteral("[null]")), -1);
    EXPECT_EQ(d.cmbCommand->findText(QStringLiteral("[soft_trigger]")), -1);
    EXPECT_GE(d.cmbCommand->findText(QStringLiteral("[save_to_flash]")), 0);
    EXPECT_GE(d.cmbCommand->findText(QStringLiteral("[enter]")), 0);
    // The typed command contains the rule's delimiter "!" and is refused; "[key=1]" below passes
    // with the same caption, so the delimiter alone makes the difference.
    d.cmbCommand->setEditText(QStringLiteral("[key=!]"));
    d.tCaption->setText(QStringLiteral("Bang"));
    EXPECT_FALSE(d.Marrowset_Command_Validate());
    EXPECT_EQ(prompts.p.calls.value(0).title, QStringLiteral("Invalid Command"));
    d.cmbCommand->setEditText(QStringLiteral("[key=1]"));
    EXPECT_TRUE(d.Marrowset_Command_Validate());

    FrmProfileCommandMaint edit;
    // "[null]" can be preselected here although adding leaves it out, and the disabled box keeps
    // the command from being swapped during an edit.
    edit.setupCommands(false, QStringLiteral("[null]"));   // editing lists every mnemonic
    EXPECT_EQ(edit.cmbCommand->currentText(), QStringLiteral("[null]"));
    EXPECT_FALSE(edit.cmbCommand->isEnabled());
}
