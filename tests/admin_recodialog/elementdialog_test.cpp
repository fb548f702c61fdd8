// The element dialog as the user meets it, driven through the element operations (offscreen,
// message boxes answered through the prompt seam).

#include "tests/admin_recoelements/support.h"
#include "tests/admin_recodialog/layoutfaults.h"

#include "admin/recognition/elementops.h"
#include "admin/recognition/ui/frmscreenrecoelement.h"
#include "admin/keyboards/ui/regexeditor.h"
#include "platform/ui/listview.h"
#include "tests/support/application.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QAction>
#include <QMenu>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace qv::admin::test {
namespace {

// Runs the element dialog through the operations that open it: adding, updating and pasting an
// element. A test first installs a driver that plays the user, then calls the operation, which
// hands the open dialog to that driver; expectations inside it therefore run in the middle of the
// operation. Message boxes take their replies from a prepared list and are recorded, so answers
// must be in place before the operation starts. What was stored is checked afterwards on the
// shared edit state, often by comparing dumps.
const auto* g_env = qv::test::addApplicationEnvironment<QApplication>("admin_recodialog_test");

// Adds the dialog hooks and a temporary data directory to the element fixture and undoes both
// after each test, since the drivers and dataPath outlive the fixture object.
class ElementDialog : public ElementFixture {
protected:
    void SetUp() override
    {
        ElementFixture::SetUp();
        // Taken after the base set-up, so that tear-down can put back the value the base class
        // left before its own tear-down runs.
        savedDataPath = dataPath;
        dataPath = tmp.path();
        installElementDialog();
    }
    void TearDown() override
    {
        // Drivers hold references to locals of the finished test, so one left installed would
        // reach into a dead stack frame.
        setElementDialogDriver({});
        setElementDialogRunner({});
        dataPath = savedDataPath;
        ElementFixture::TearDown();
    }
    // Shows the dialog around the action because Qt reports a child as visible only while its
    // window is shown. The action is copied into the driver, but the locals it refers to must live
    // until the operation returns.
    void drive(std::function<void(frmScreenRecoElement&)> act)
    {
        setElementDialogDriver([act](frmScreenRecoElement& d) {
            d.show();
            act(d);
            d.hide();
        });
    }
    // Sends the event straight to the widget, so its handlers see a gain of focus without the
    // window having to be active.
    static void focusIn(QWidget* w)
    {
        QFocusEvent e(QEvent::FocusIn);
        QCoreApplication::sendEvent(w, &e);
    }
    QTemporaryDir tmp;
    QString savedDataPath;
};

TEST_F(ElementDialog, FaultyFieldKeepsTheDialogOpenWithFocusAndTexts)
{
    drive([&](frmScreenRecoElement& d) {
        EXPECT_TRUE(d.frElement[0]->isVisible());
        EXPECT_FALSE(d.frElement[3]->isVisible());
        // Row 0 lies outside 1 to 27, so the first click on OK must be refused.
        d.txtStringRow->setText(QStringLiteral("0"));
        d.txtStringCol->setText(QStringLiteral("5"));
        d.txtStringData->setText(QStringLiteral("blank(2.4)"));
        d.OKButton->click();
        EXPECT_TRUE(d.isVisible());
        // focusWidget() names the child that would have the focus, which holds even when the
        // offscreen window is not active.
        EXPECT_EQ(d.focusWidget(), d.txtStringRow);
        EXPECT_EQ(d.txtStringRow->text(), QStringLiteral("0"));
        // Only the faulty field is corrected; the column and the text must have survived the
        // refusal.
        d.txtStringRow->setText(QStringLiteral("3"));
        d.OKButton->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.txtStringData->text(), QStringLiteral("blank(2)"));   // rewritten before it is read
    });
    // The driver set above runs inside this call.
    ScreenRecoMaint_Add(state, 0, 0, QString());
    const auto boxes = prompts.p.callsOf(QStringLiteral("message"));
    // Two clicks on OK but one message box: the second check found no fault.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QStringLiteral("The string row must be a value between 1 and 27."));
    EXPECT_EQ(boxes[0].title, QStringLiteral("Invalid String Row"));
    EXPECT_EQ(dump(state), QStringLiteral("S KEY1 3 5 blank(2)\nchanged 1"));
}

TEST_F(ElementDialog, OkWithoutChangesChecksNothing)
{
    clsRecoString bad;
    // The element is stored directly in the state, past the dialog's checks, to get an invalid one
    // into the list.
    bad.stringValue = QStringLiteral("X");   // row 0: would fail the check
    state.theseStrings.Add(bad, QStringLiteral("KEY1"));
    state.selectedKey = QStringLiteral("KEY1");
    const QString before = dump(state);
    drive([](frmScreenRecoElement& d) {
        EXPECT_FALSE(d.ChangesMade);
        // With ChangesMade false, OK closes without checking or storing, so the bad row raises no
        // message and the dump stays the same.
        d.OKButton->click();
    });
    ScreenRecoMaint_Update(state);
    EXPECT_TRUE(prompts.p.calls.isEmpty());
    EXPECT_EQ(dump(state), before);
}

TEST_F(ElementDialog, PendingChangesQuestionAndEveryExitButOkKeepsTheState)
{
    clsRecoHostAPI api;
    api.apiNumber = 4;
    api.apiData = QStringLiteral("hello");
    api.screenIndex = 1;
    state.theseHostAPIs.Add(api, QStringLiteral("KEY1"));
    // A separate copy, so that an edit made while pasting can be told apart from a change to the
    // copied element itself.
    copiedHostAPI = std::make_shared<clsRecoHostAPI>(api);
    state.listMode = QStringLiteral("HostAPIs");
    state.selectedKey = QStringLiteral("KEY1");
    const QString before = dump(state);
    // Changes the form, because without a pending change no exit would ask the question.
    const auto edit = [](frmScreenRecoElement& d) { d.txtAPIData->setPlainText(QStringLiteral("edited")); };
    // One way of leaving the dialog, with the answers its questions will use up in order.
    struct Exit { const char* name; std::function<void(frmScreenRecoElement&)> leave; QList<ui::Answer> answers; };
    const Exit exits[] = {
        {"Cancel, No", [](frmScreenRecoElement& d) { d.CancelButton->click(); }, {ui::Answer::No}},
        {"close box, No", [](frmScreenRecoElement& d) {
             QCloseEvent e;
             // Delivers the close event that the window's close box would cause.
             QCoreApplication::sendEvent(&d, &e);
         }, {ui::Answer::No}},
        {"Cancel, Cancel, then No", [](frmScreenRecoElement& d) {
             d.CancelButton->click();
             // Answering Cancel returns to the dialog with the edit intact, so the next click asks
             // again and takes the second answer.
             EXPECT_TRUE(d.isVisible());
             d.CancelButton->click();
         }, {ui::Answer::Cancel, ui::Answer::No}},
    };
    for (const Exit& x : exits) {
        drive([&](frmScreenRecoElement& d) {
            edit(d);
            x.leave(d);
            EXPECT_FALSE(d.isVisible()) << x.name;
        });
        // The plus turns the lambda into a plain function pointer, so that both items of the
        // braced list have one type. The same exits are thus tried for pasting and for updating.
        for (auto operation : {&ScreenRecoMaint_PasteHostAPI, +[](ScreenEditState& st) { ScreenRecoMaint_Update(st); }}) {
            // Cleared for each operation, so the checks on the first call after this loop look at
            // the last operation's question. The answers are refilled because the previous run
            // used them up.
            prompts.p.calls.clear();
            prompts.p.answers = x.answers;
            operation(state);
        }
        EXPECT_EQ(dump(state), before) << x.name;
        EXPECT_EQ(copiedHostAPI->apiData, QStringLiteral("hello"));
        ASSERT_FALSE(prompts.p.calls.isEmpty());
        EXPECT_EQ(prompts.p.calls[0].text, QStringLiteral("Do you want to save your changes?"));
        EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("Changes Pending"));
        EXPECT_EQ(prompts.p.calls[0].buttons, ui::Buttons::YesNoCancel);
    }
    // Yes stores through OK.
    prompts.p.answers = {ui::Answer::Yes};
    // After Yes, leaving by Cancel must store the edit just as OK does.
    drive([&](frmScreenRecoElement& d) {
        edit(d);
        d.CancelButton->click();
    });
    ScreenRecoMaint_Update(state);
    EXPECT_EQ(state.theseHostAPIs.Item(1)->apiData, QStringLiteral("edited"));
}

TEST_F(ElementDialog, VariableGoesOnlyIntoTheFocusedVisibleBox)
{
    clsRecoScreen other;
    // The variable belongs to another screen, yet the list of this dialog has to offer it.
    other.id = QStringLiteral("OTHER");
    clsRecoVar total;
    total.variableID = QStringLiteral("TOTAL$");
    other.variables.Add(total, total.variableID);
    screens.Add(other, other.id);
    state.listMode = QStringLiteral("Responses");
    drive([&](frmScreenRecoElement& d) {
        ASSERT_TRUE(d.cmbVariable->isVisible());
        const int i = d.cmbVariable->findText(QStringLiteral("TOTAL$"));
        ASSERT_GE(i, 0);
        // With no box focused so far the pick has no target, and the script must stay empty.
        d.cmbVariable_Click(i);   // no box focused yet
        EXPECT_EQ(d.txtResponseScript->toPlainText(), QString());
        d.txtResponseScript->setPlainText(QStringLiteral("ab"));
        focusIn(d.txtResponseScript);
        QTextCursor c = d.txtResponseScript->textCursor();
        // textCursor() returns a copy, so the new position counts only after setTextCursor.
        // Position 1 lies between a and b, and the name goes in there between percent signs:
        // a%TOTAL$%b.
        c.setPosition(1);
        d.txtResponseScript->setTextCursor(c);
        d.cmbVariable_Click(i);
        EXPECT_EQ(d.txtResponseScript->toPlainText(), QStringLiteral("a%TOTAL$%b"));
        // The selection is cleared after the insertion, so the same variable can be picked again.
        EXPECT_EQ(d.cmbVariable->currentIndex(), -1);
        // The box was the last one focused, but while it is hidden a pick must not change its
        // text.
        d.txtResponseScript->hide();
        d.cmbVariable_Click(i);
        EXPECT_EQ(d.txtResponseScript->toPlainText(), QStringLiteral("a%TOTAL$%b"));
        d.txtResponseScript->show();
        d.OKButton->click();
    });
    ScreenRecoMaint_Add(state, 0, 0, QString());
    ASSERT_EQ(state.theseResponses.Count(), 1);
    EXPECT_EQ(state.theseResponses.Item(1)->responseScript, QStringLiteral("a%TOTAL$%b"));
}

TEST_F(ElementDialog, HostApiArgumentsFollowTheChosenApi)
{
    clsRecoHostAPI beep;
    beep.apiNumber = 14;
    // For API 14 the data 3 is shown as Double Beep and 4 as Vibration; the list and the data box
    // are two views of one value.
    beep.apiData = QStringLiteral("3");
    beep.screenIndex = 1;
    state.theseHostAPIs.Add(beep, QStringLiteral("KEY1"));
    state.listMode = QStringLiteral("HostAPIs");
    state.selectedKey = QStringLiteral("KEY1");
    drive([&](frmScreenRecoElement& d) {
        EXPECT_EQ(d.cmbHostAPIArguments->currentText(), QStringLiteral("Double Beep"));
        d.cmbHostAPI->setCurrentIndex(d.cmbHostAPI->findData(13));
        EXPECT_TRUE(d.cmbHostAPIArguments->isVisible());
        // API 13 has an argument list too, but the data left over from API 14 matches none of its
        // choices, so nothing is selected.
        EXPECT_EQ(d.cmbHostAPIArguments->currentIndex(), -1);
        d.cmbHostAPI->setCurrentIndex(d.cmbHostAPI->findData(14));
        // The data still holds 3, so going back to API 14 finds the old choice again.
        EXPECT_EQ(d.cmbHostAPIArguments->currentText(), QStringLiteral("Double Beep"));
        d.txtAPIData->setPlainText(QStringLiteral("4"));
        // Typing in the data box moves the list along, without a pick in the list.
        EXPECT_EQ(d.cmbHostAPIArguments->currentText(), QStringLiteral("Vibration"));
        // An "*API" instance waits for no screen event.
        d.ckAPIOnlyFullScreen->setChecked(true);
        d.cmbHostAPIInstance->setCurrentIndex(d.cmbHostAPIInstance->findText(QStringLiteral("*API3")));
        d.cmbHostAPIInstance_Click();
        EXPECT_FALSE(d.ckAPIOnlyFullScreen->isChecked());
        EXPECT_FALSE(d.ckAPIOnlyFullScreen->isEnabled());
        EXPECT_FALSE(d.lbTransitionScreenID3->isVisible());
        d.cmbHostAPIInstance->setCurrentIndex(0);
        d.cmbHostAPIInstance_Click();
        EXPECT_TRUE(d.ckAPIOnlyFullScreen->isEnabled());
        // Leaving the *API instance enables the box again but does not bring back the tick that
        // was cleared.
        EXPECT_FALSE(d.ckAPIOnlyFullScreen->isChecked());
        EXPECT_TRUE(d.lbTransitionScreenID3->isVisible());
        d.OKButton->click();
    });
    ScreenRecoMaint_Update(state);
    EXPECT_EQ(state.theseHostAPIs.Item(1)->apiData, QStringLiteral("4"));
}

TEST_F(ElementDialog, InputModifierFrameByType)
{
    build(147);
    state.listMode = QStringLiteral("Modifiers");
    drive([&](frmScreenRecoElement& d) {
        EXPECT_EQ(d.lbModifierType->currentText(), QStringLiteral("Key Remapping"));
        EXPECT_EQ(d.cmbFromModifier->itemText(d.cmbFromModifier->count() - 1), QStringLiteral("[*all]"));
        // A group such as [*cursor] can be remapped like a single key; it is stored by name,
        // followed by => and the target.
        d.cmbFromModifier->setCurrentIndex(d.cmbFromModifier->findText(QStringLiteral("[*cursor]")));
        d.cmbToModifier->setCurrentIndex(0);
        d.OKButton->click();
    });
    ScreenRecoMaint_Add(state, 0, 0, QString());
    ASSERT_EQ(state.theseInputMods.Count(), 1);
    EXPECT_EQ(state.theseInputMods.Item(1)->modifierData, QStringLiteral("[*cursor]=>") + currentMnemonicTable.mnemonic(0));

    drive([&](frmScreenRecoElement& d) {
        d.lbModifierType->setCurrentIndex(1);
        // The handler is called directly after the index is set, to stand in for the user's click
        // on the type.
        d.lbModifierType_Click();
        EXPECT_FALSE(d.cmbFromModifier->isVisible());
        EXPECT_FALSE(d.cmbToModifier->isVisible());
        EXPECT_TRUE(d.lbModifierSelection->isVisible());
        EXPECT_EQ(d.lbModifierSelection->currentText(), QStringLiteral("*ORIGINAL"));
        EXPECT_EQ(d.lbModifierType->count(), 9);
        d.CancelButton->click();
    });
    // Changing the type counts as a pending change, so Cancel asks. No discards the new modifier,
    // and the count stays at the 1 stored before.
    prompts.p.answers = {ui::Answer::No};
    ScreenRecoMaint_Add(state, 0, 0, QString());
    EXPECT_EQ(state.theseInputMods.Count(), 1);
}

TEST_F(ElementDialog, ExpressionListCommandsAndARunawayExpressionUnderTest)
{
    clsRecoInpMod m;
    m.modifierType = QStringLiteral("regular_expressions");
    // Two expressions parted by a semicolon, each a pattern and its replacement around =>. The
    // second can split a run of a's in a huge number of ways, which makes a backtracking matcher
    // run away when the match fails.
    m.modifierData = QStringLiteral("^0+=>[null];(a+)+$=>x");
    state.theseInputMods.Add(m, QStringLiteral("KEY1"));
    state.listMode = QStringLiteral("Modifiers");
    state.selectedKey = QStringLiteral("KEY1");
    QString result;
    qint64 elapsed = -1;
    // Drives the nested test window, which opens only when the Test Expressions action is
    // triggered below.
    setRegExTestDriver([&](FrmRegExTest& t) {
        QElapsedTimer clock;
        clock.start();
        // Forty a's and an exclamation mark: the final $ cannot match, so the pattern would try
        // split after split. The expressions are evaluated while the text is being set, so the
        // clock around this call measures them.
        t.txtSample->setPlainText(QString(40, QLatin1Char('a')) + QStringLiteral("!"));
        elapsed = clock.elapsed();
        result = t.lvRegEx->rowAt(1)->text(3);
    });
    drive([&](frmScreenRecoElement& d) {
        // Finds a menu command by its exact text, with the ampersand of the shortcut included.
        const auto action = [&](const char* text) -> QAction* {
            for (QAction* a : d.popEditor->actions()) {
                if (a->text() == QLatin1String(text))
                    return a;
            }
            ADD_FAILURE() << text;
            return nullptr;
        };
        auto* list = d.findChild<qv::ui::ListView*>(QStringLiteral("lvRegEx"));
        ASSERT_TRUE(list);
        ASSERT_EQ(list->rowCount(), 2);
        EXPECT_TRUE(list->isVisible());
        // Filling the list from the stored data must not count as a change.
        EXPECT_FALSE(d.ChangesMade);
        action("&Test Expressions")->trigger();
        list->setCurrentRow(list->rowAt(0));
        // The signal is raised by hand, because the commands are enabled or disabled for the
        // current row when the menu is about to open. Row 0 cannot move up.
        d.popEditor->aboutToShow();
        EXPECT_FALSE(action("Move &Up")->isEnabled());
        action("&Move Down")->trigger();
        EXPECT_TRUE(d.ChangesMade);
        d.OKButton->click();
    });
    ScreenRecoMaint_Update(state);
    // The fixture's tear-down resets only the element dialog's hooks, and this driver refers to
    // locals of the test.
    setRegExTestDriver({});
    // The runaway match has to end as an error in its own row, within a second, and not hang the
    // window.
    EXPECT_TRUE(result.startsWith(QStringLiteral("Error No. "))) << result.toStdString();
    EXPECT_LT(elapsed, 1000);
    // Moving the first expression down swaps the two, and the joined text follows the new order.
    EXPECT_EQ(state.theseInputMods.Item(1)->modifierData, QStringLiteral("(a+)+$=>x;^0+=>[null]"));
}

TEST_F(ElementDialog, ScanPrefixOffersTheScanKeys)
{
    state.listMode = QStringLiteral("Modifiers");
    drive([&](frmScreenRecoElement& d) {
        d.lbModifierType->setCurrentIndex(3);
        d.lbModifierType_Click();
        // For this type the box offers the scan keys in place of the mnemonics used for remapping.
        ASSERT_EQ(d.cmbFromModifier->count(), elementScanKeys().count());
        EXPECT_EQ(d.cmbFromModifier->count(), 41);
        d.cmbFromModifier->setCurrentIndex(0);
        d.OKButton->click();
    });
    ScreenRecoMaint_Add(state, 0, 0, QString());
    ASSERT_EQ(state.theseInputMods.Count(), 1);
    EXPECT_EQ(state.theseInputMods.Item(1)->modifierType, QStringLiteral("scan_prefix"));
    // A prefix is stored as a single mnemonic, without the => and target of a remapping.
    EXPECT_EQ(state.theseInputMods.Item(1)->modifierData, elementScanKeys().mnemonic(0));
}

TEST_F(ElementDialog, EveryFrameHoldsItsControlsAtTheSmallestSize)
{
    struct Case {
        const char* mode;
        // May be empty, in which case the driver skips it; calling an empty std::function would
        // throw.
        std::function<void(frmScreenRecoElement&)> act;   // brings up the frame's optional rows
    };
    const Case cases[] = {
        {"Strings", {}},
        {"Variables", {}},
        {"Responses", {}},
        {"HostAPIs", [](frmScreenRecoElement& d) {   // a text argument and the activity row
             d.cmbHostAPI->setCurrentIndex(d.cmbHostAPI->findData(24));
         }},
        {"Modifiers", [](frmScreenRecoElement& d) {   // the expression list
             d.lbModifierType->setCurrentIndex(6);
             d.lbModifierType_Click();
         }},
    };
    for (const Case& c : cases) {
        state.listMode = QString::fromLatin1(c.mode);
        QStringList faults;
        setElementDialogDriver([&](frmScreenRecoElement& d) {
            d.show();
            if (c.act)
                c.act(d);
            // The minimum size of the layout stops the window from really becoming 1 by 1, so this
            // gives the tightest allowed arrangement.
            d.resize(1, 1);   // as small as the window lets itself be made
            // Pending resize and layout events have to be handled first, or the controls would be
            // measured at their old places.
            QCoreApplication::processEvents();
            faults = layoutFaults(d);
            d.CancelButton->click();
            d.hide();
        });
        // Some of the actions change the form, so Cancel may ask; No lets the dialog close without
        // storing anything.
        prompts.p.answers = {ui::Answer::No};
        ScreenRecoMaint_Add(state, 0, 0, QString());
        // Comparing the joined faults with an empty text makes a failure list each of them, along
        // with the mode.
        EXPECT_EQ(faults.join(QStringLiteral("; ")), QString()) << c.mode;
    }
}

} // namespace
} // namespace qv::admin::test
