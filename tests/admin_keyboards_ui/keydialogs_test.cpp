// The key editor, the keyboard selection window and the create window as the user drives them:
// what OK refuses and where the focus goes, the changes question, typing completion, upper case.

#include "tests/admin_models/support.h"

#include "admin/core/startup.h"
#include "admin/keyboards/kbdefs.h"
#include "admin/keyboards/keymaps.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/keyboards/ui/frmkeyboardcreate.h"
#include "admin/keyboards/ui/frmkeyboardselect.h"
#include "admin/keyboards/ui/frmkeymaint.h"
#include "admin/widgets/frmcolorpicker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace qv::admin;
using qv::ui::Answer;

namespace {

// Gives the dialogs a selected 5250 mnemonic table and the source tree's data folder. The tests
// set the widgets' contents and then call the click handlers themselves, so each refusal can be
// checked between two steps without a modal loop.
class KeyDialogs : public qv::admin::test::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        code5250_Load();
        Keyboard_SelectMnemonicTable(QStringLiteral("5250"));
        setProgramFolder(QStringLiteral(QV_SOURCE_DIR "/data"));
    }
    void TearDown() override
    {
        setProgramFolder(QString());
        ModelTest::TearDown();
    }
    // Describes an Add Key window whose map already holds 00000D, which gives the tests a code
    // that is taken.
    KeyMaintSetup keyAdd() const
    {
        KeyMaintSetup s;
        s.mode = KeyMaintMode::KeyAdd;
        s.caption = QStringLiteral("Add Key Entry");
        s.keyLabel = QStringLiteral("Key Code:");
        s.showTapText = true;
        s.showModifierAndKey = true;
        s.mappingList = currentMnemonicTable.descriptions();
        s.context.leftCodes = {QStringLiteral("00000D")};
        return s;
    }
};

} // namespace

// One dialog goes through a refused OK, a Cancel that turns into a save, and an accepted OK. The
// recorded boxes add up over the steps, hence the counts 1 and then 3.
TEST_F(KeyDialogs, KeyEditorRefusesAndAsksBeforeLosingEdits)
{
    FrmKeyMaint dialog(keyAdd());
    dialog.show();
    // Differs from the taken code 00000D only in the case of the last letter, and is refused.
    dialog.tTapText->setText(QStringLiteral("00000d"));
    dialog.cmbMapping->setCurrentIndex(0);
    EXPECT_TRUE(dialog.ChangesMade);
    dialog.cmdOK_Click();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().first().title, QStringLiteral("Invalid Key Code"));
    EXPECT_TRUE(dialog.isVisible());
    // Cancel stays true until an OK is accepted, so a window closed in any other way counts as
    // cancelled.
    EXPECT_TRUE(dialog.Cancel);

    // Cancel with edits asks; Yes with invalid content keeps the window open with the check's box.
    prompts.p.answers << Answer::Yes;
    dialog.cmdCancel_Click();
    ASSERT_EQ(boxes().size(), 3);
    EXPECT_EQ(boxes().at(1).title, QStringLiteral("Changes Pending"));
    EXPECT_EQ(boxes().at(2).title, QStringLiteral("Invalid Key Code"));
    EXPECT_TRUE(dialog.isVisible());

    // Blanks around the code do not make it invalid. The result is trimmed before the comparison
    // below, so the test does not depend on whether they are kept.
    dialog.tTapText->setText(QStringLiteral(" 00001B "));
    // The mapping may be typed freely: two mnemonics in a row instead of one entry of the list.
    dialog.cmbMapping->setEditText(QStringLiteral("[pf3][enter]"));
    dialog.cmdOK_Click();
    EXPECT_FALSE(dialog.isVisible());
    const KeyMaintResult r = dialog.result();
    EXPECT_FALSE(r.cancel);
    EXPECT_EQ(r.mapping, QStringLiteral("[pf3][enter]"));
    EXPECT_EQ(r.fields.tapText.trimmed(), QStringLiteral("00001B"));
}

TEST_F(KeyDialogs, PropertyChoiceSwitchesBetweenValuesAndFreeText)
{
    KeyMaintSetup s;
    s.mode = KeyMaintMode::PropAdd;
    // The single value %ALPHA% marks a property that takes free text; a property with real code
    // and description pairs gets a list.
    KeyMaintProperty free{QStringLiteral("Answerback"), QStringLiteral("Text sent on ENQ"), {{"%ALPHA%", ""}}};
    KeyMaintProperty listed{QStringLiteral("Cursor"), QStringLiteral("Cursor shape"),
                            {{"B", "Block"}, {"U", "Underline"}}};
    s.properties = {free, listed};
    // Offered in the opposite order to the properties: Cursor is first here but second there. The
    // window therefore has to find the chosen property by its name, not by its position.
    s.offeredProperties = {QStringLiteral("Cursor"), QStringLiteral("Answerback")};
    FrmKeyMaint dialog(s);
    dialog.show();
    dialog.cmbProp->setCurrentIndex(dialog.cmbProp->findText(QStringLiteral("Cursor")));
    dialog.cmbProp_Click();
    EXPECT_TRUE(dialog.cmbMapping->isVisible());
    EXPECT_EQ(dialog.cmbMapping->count(), 2);
    // The two values are listed but none has been picked yet, so OK must refuse.
    dialog.cmdOK_Click();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().first().text, QStringLiteral("You must select a value for this Emulation Property."));

    // Put into the text box while a list property is selected; switching to Answerback has to
    // empty it, or the old text would be taken as the new value.
    dialog.tAlpha->setText(QStringLiteral("stale"));
    dialog.cmbProp->setCurrentIndex(dialog.cmbProp->findText(QStringLiteral("Answerback")));
    dialog.cmbProp_Click();
    EXPECT_TRUE(dialog.tAlpha->isVisible());
    EXPECT_FALSE(dialog.cmbMapping->isVisible());
    EXPECT_TRUE(dialog.tAlpha->text().isEmpty());
    EXPECT_EQ(dialog.cmbProp->toolTip(), QStringLiteral("Text sent on ENQ"));
}

TEST_F(KeyDialogs, SelectionWindowCompletesTypedPrefixes)
{
    // The manufacturers are loaded before the window fills its list from them.
    ASSERT_TRUE(Keyboard_LoadMfgs(true));
    FrmKeyboardSelect window;
    window.loadManufacturers();
    window.cmbManufacturer->setCurrentIndex(window.cmbManufacturer->findText(QStringLiteral("Ostrel Devices")));
    window.cmbManufacturer_Click();
    ASSERT_GT(window.cmbKeyboard->count(), 0);

    window.typeCharacter(QLatin1Char('o'));   // either case
    QLineEdit* edit = window.cmbKeyboard->lineEdit();
    EXPECT_EQ(edit->text(), QStringLiteral("OST40  (3270)  Ostrel OST40 Handheld"));
    // The typed letter stays and the completed rest is selected, so the next letter replaces that
    // rest.
    EXPECT_EQ(edit->selectedText(), edit->text().mid(1));
    window.typeCharacter(QLatin1Char('S'));
    window.typeCharacter(QLatin1Char('T'));
    window.typeCharacter(QLatin1Char('7'));
    EXPECT_TRUE(edit->text().startsWith(QLatin1String("OST72  (")));
    // Four characters, OST7, have been typed by now, so the selection starts at position 4. The 7
    // moved the match from OST40 to OST72.
    EXPECT_EQ(edit->selectionStart(), 4);
    const QString before = edit->text();
    window.typeCharacter(QLatin1Char('#'));   // continues no entry: ignored
    EXPECT_EQ(edit->text(), before);
    // Completion also makes the choice: the global map already has the new device before OK is
    // pressed.
    EXPECT_EQ(leftMap.rawDevice, QStringLiteral("OST72"));
    EXPECT_GT(window.chosenType(), 0);

    window.cmdOK_Click();
    EXPECT_FALSE(window.Cancel);
    EXPECT_TRUE(boxes().isEmpty());
    // Index -1 takes the choice away again, which OK must notice although it accepted the window a
    // moment ago.
    window.cmbKeyboard->setCurrentIndex(-1);
    window.cmdOK_Click();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().first().text, QStringLiteral("You must select a keyboard from the list."));
}

TEST_F(KeyDialogs, CreateWindowTypesUpperCase)
{
    FrmKeyboardCreate window;
    window.show();
    // Sends real key events, because the conversion under test happens while typing.
    QTest::keyClicks(window.txtDeviceType, QStringLiteral("dock7a"));
    EXPECT_EQ(window.txtDeviceType->text(), QStringLiteral("DOCK7A"));
}

// The driver stands in for the user in the colour picker: the first picker is accepted with a new
// colour, the second is cancelled. The result must show one changed and one unchanged colour.
TEST_F(KeyDialogs, SampleButtonTakesPickedColoursAndAlignment)
{
    KeyMaintSetup s;
    s.mode = KeyMaintMode::SpotUpdate;
    s.showSample = true;
    s.showCaption = true;
    FrmKeyMaint dialog(s);
    QStringList captions;
    setColorPickerDriver([&captions](frmColorPicker& p) {
        captions << p.windowTitle();
        // The captions gathered so far double as the call counter.
        if (captions.size() == 1) {
            p.setRGBValue(QStringLiteral("112233"));
            p.cmdOK_Click();
        } else {
            p.cmdCancel_Click();
        }
    });
    dialog.pickColour(0);
    dialog.pickColour(2);   // cancelled: the border keeps its colour
    // The driver holds a reference to the local captions list, so it is removed before that list
    // goes out of scope.
    setColorPickerDriver({});
    dialog.setAlignment(QStringLiteral("R"));
    const KeyMaintResult r = dialog.result();
    EXPECT_EQ(captions, (QStringList{"Background Color Picker", "Border Color Picker"}));
    EXPECT_EQ(r.buttonBackgroundColor, QStringLiteral("112233"));
    EXPECT_EQ(r.buttonBorderColor, QStringLiteral("FFFFFF"));
    EXPECT_EQ(r.buttonCaptionAlignment, QStringLiteral("R"));
    EXPECT_TRUE(r.changesMade);
    // Goes back to the window's own defaults, background 888888 and centred, dropping the picked
    // colour and the alignment R.
    dialog.restoreDefaults();
    EXPECT_EQ(dialog.result().buttonBackgroundColor, QStringLiteral("888888"));
    EXPECT_EQ(dialog.result().buttonCaptionAlignment, QStringLiteral("C"));
}
