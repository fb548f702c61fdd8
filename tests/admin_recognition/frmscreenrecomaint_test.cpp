// The screen editor window: what each tab and build shows, the Zarn entry, the read-only editor,
// a refused save, and the early apply whose later edits a cancel keeps out of the list.

#include "recofixture.h"

#include "admin/recognition/elementops.h"
#include "admin/recognition/ui/frmscreenrecomaint.h"
#include "platform/ui/listview.h"
#include "tests/support/application.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

using namespace qv::admin;
using namespace qv::admin::test;
using qv::ui::Answer;

namespace {

// Opens the screen editor on a hand-off built from a screen, acts on its controls and tabs, and
// reads the results in three places: w.state while it is open, the hand-off once it has closed,
// and the list after an apply. One list view serves the tabs, so a test selects the tab before it
// reads or picks rows. The element dialog is replaced by a counter that cancels at once.
class EditorWindow : public RecoListTest {
protected:
    void SetUp() override
    {
        qv::test::application<QApplication>("admin");
        RecoListTest::SetUp();
        // Every element operation that reaches the element dialog is counted here.
        setElementDialogRunner([this](ElementForm& f, const ScreenEditState&) {
            ++dialogsShown;
            f.Cancel = true;
        });
    }
    void TearDown() override
    {
        // The runner captures this, so it has to go before the fixture object does.
        setElementDialogRunner({});
        RecoListTest::TearDown();
    }
    int dialogsShown = 0;
    static void shot(QWidget& w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("QV_SHOT_DIR");
        if (dir.isEmpty())
            return;
        w.show();
        QApplication::processEvents();
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Sets the build on the current server and passes the same one to the hand-off, keeping the
    // two in step. hostScreens points at the live list, not at a copy.
    ScreenEditHandOff editOf(const clsRecoScreen& s, int build)
    {
        currentServer->serverBuild = build;
        ScreenEditHandOff e = ScreenEdit_ForEdit(s, build);
        e.hostScreens = &list.theseScreens;
        return e;
    }
    QStringList rowTexts(FrmScreenRecoMaint& w, int column) const
    {
        QStringList out;
        for (const auto* r : w.lvElements()->rows())
            out << r->text(column);
        return out;
    }
};

} // namespace

// Three runs separate build from emulation: 140 hides the event and upscale fields, 151 shows both
// for 5250, and ZARN on the same build loses the last tab and the upscale box. The stored SIP
// control is the same each time, yet its caption changes with the build.
TEST_F(EditorWindow, TabsCaptionsAndWhatTheBuildShows)
{
    clsRecoScreen s = orderEntry();
    clsRecoHostAPI api;
    api.apiNumber = 25;
    api.apiData = QStringLiteral("1");
    api.screenIndex = 1;
    s.hostAPIs.Add(api, QStringLiteral("KEY1"));
    struct Case {
        int build;
        const char* emulation;
        int tabs;
        bool eventShown, upscaleShown;
        const char* sip;
    } cases[] = {{140, "5250", 6, false, false, "Show SIP"}, {151, "5250", 6, true, true, "Show Qwerty SIP"},
                 {151, "ZARN", 5, true, false, "Show Qwerty SIP"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build);
        ScreenEditHandOff e = editOf(s, c.build);
        e.hostEmulation = QString::fromLatin1(c.emulation);
        FrmScreenRecoMaint w(e, &list);
        // isVisible is false for the children of a window not shown yet, so this must precede the
        // visibility checks.
        w.show();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Edit Screen Recognition Strings"));
        EXPECT_EQ(w.tabElements()->count(), c.tabs);
        EXPECT_EQ(w.control(QStringLiteral("txtEventStartPos"))->isVisible(), c.eventShown);
        EXPECT_EQ(w.control(QStringLiteral("ckUpscaleAllowed"))->isVisible(), c.upscaleShown);
        EXPECT_EQ(rowTexts(w, 0), QStringList{"ORDER"});
        const QString tag = QStringLiteral("editor_%1_%2").arg(c.build).arg(QString::fromLatin1(c.emulation));
        shot(w, tag + QStringLiteral("_strings"));
        w.tabElements()->setCurrentIndex(2);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Edit Screen Recognition Host APIs"));
        EXPECT_EQ(rowTexts(w, 2), QStringList{"SIP Control"});
        EXPECT_EQ(rowTexts(w, 3), QStringList{QString::fromLatin1(c.sip)});
        // Below build 146 this column has no value to show: 140 gives n/a and 151 gives 0.
        EXPECT_EQ(rowTexts(w, 5), QStringList{c.build < 146 ? "n/a" : "0"});
        shot(w, tag + QStringLiteral("_hostapis"));
        w.tabElements()->setCurrentIndex(4);
        // The modifier is listed only above build 140, though the screen has one in every run.
        EXPECT_EQ(rowTexts(w, 0), c.build > 140 ? QStringList{"Scan Suffix"} : QStringList{});
        if (c.tabs == 6) {
            w.tabElements()->setCurrentIndex(5);
            EXPECT_EQ(rowTexts(w, 0), (QStringList{"16 X 20 Page 1", "16 X 20 Page 2"}));
            EXPECT_EQ(w.action(QStringLiteral("popDesign"))->text(), QStringLiteral("&Design Screen"));
            shot(w, tag + QStringLiteral("_pages"));
        }
        w.close();
        EXPECT_FALSE(e.Cancel);   // no changes: no question
    }
}

// Three kinds of lock are checked: read-only text, a disabled check box and hidden actions. The
// double click must then open nothing, although a row is selected.
TEST_F(EditorWindow, ReadOnlyEditorLocksEverything)
{
    ScreenEditHandOff e = editOf(orderEntry(), 150);
    e.editable = false;
    FrmScreenRecoMaint w(e, &list);
    EXPECT_TRUE(static_cast<QLineEdit*>(w.control(QStringLiteral("txtScreenID")))->isReadOnly());
    EXPECT_FALSE(w.control(QStringLiteral("ckEnabled"))->isEnabled());
    for (const char* name : {"popSave", "popSaveAll", "popChooseMap"})
        EXPECT_FALSE(w.action(QString::fromLatin1(name))->isVisible()) << name;
    w.lvElements()->setCurrentRow(w.lvElements()->rowAt(0));
    emit w.lvElements()->rowDoubleClicked(w.lvElements()->rowAt(0));
    EXPECT_EQ(dialogsShown, 0);   // no element editing
}

TEST_F(EditorWindow, RefusedSaveStaysOpenWithTheFocus)
{
    ScreenEditHandOff e = editOf(orderEntry(), 150);
    FrmScreenRecoMaint w(e, &list);
    w.show();
    // A cursor row without a column is refused, and the focus goes to the row box, the one that
    // was filled. Giving column 7 completes the pair and the second save goes through.
    static_cast<QLineEdit*>(w.control(QStringLiteral("txtCursorRow")))->setText(QStringLiteral("5"));
    w.action(QStringLiteral("popSave"))->trigger();
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().first().title, QStringLiteral("Invalid Cursor Row/Column"));
    // A window remembers its focus child even when it is not the active one, so no activation is
    // needed here.
    EXPECT_EQ(w.focusWidget(), w.control(QStringLiteral("txtCursorRow")));

    static_cast<QLineEdit*>(w.control(QStringLiteral("txtCursorCol")))->setText(QStringLiteral("7"));
    w.action(QStringLiteral("popSave"))->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(e.Cancel);
    EXPECT_TRUE(e.ChangesMade);
    EXPECT_EQ(ScreenEdit_Build(e).cursor_col, QStringLiteral("7"));
}

// Ctrl+S on a new screen with nothing typed: the validation message, the editor stays open with
// the focus on the id; once an id is there, the id no longer stops the save.
TEST_F(EditorWindow, SaveWithAnEmptyScreenIdIsRefusedChangedOrNot)
{
    currentServer->serverBuild = 150;
    ScreenEditHandOff e = ScreenEdit_ForAdd(list.theseScreens.Count(), 150);
    e.hostScreens = &list.theseScreens;
    FrmScreenRecoMaint w(e, &list);
    w.show();
    // Shortcuts are matched in the active window, so without this Ctrl+S might not reach the save
    // action.
    QApplication::setActiveWindow(&w);
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().first().text, QStringLiteral("You must enter a Screen ID"));
    EXPECT_EQ(boxes().first().title, QStringLiteral("Invalid Screen ID"));
    EXPECT_EQ(w.focusWidget(), w.control(QStringLiteral("txtScreenID")));

    // With an id the save gets past the id and on to the screen's other rules.
    static_cast<QLineEdit*>(w.control(QStringLiteral("txtScreenID")))->setText(QStringLiteral("NEWSCREEN"));
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_NE(boxes().at(1).title, QStringLiteral("Invalid Screen ID"));
}

TEST_F(EditorWindow, AppliedOnATabChangeThenCancelledKeepsTheLaterEditOut)
{
    fill({"A"});
    // The screen needs a recognition string to pass the check on the tab change. The string is
    // copied out of a temporary entry within this one expression, while the temporary still
    // exists.
    list.theseScreens.Item(QStringLiteral("A"))->strings.Add(orderEntry().strings.Item(1) ? *orderEntry().strings.Item(1)
                                                                                           : clsRecoString{},
                                                            QStringLiteral("KEY1"));
    ScreenEditHandOff e = editOf(*list.theseScreens.Item(QStringLiteral("A")), 150);
    FrmScreenRecoMaint w(e, &list);
    w.show();
    static_cast<QLineEdit*>(w.control(QStringLiteral("txtScreenID")))->setText(QStringLiteral("A2"));
    prompts.p.answers = {Answer::Yes};
    w.tabElements()->setCurrentIndex(1);
    EXPECT_EQ(order(), QStringList{"A2"});
    EXPECT_TRUE(list.ChangesMade);
    // A string the element dialog adds after the apply; then Exit, No.
    clsRecoString later;
    later.stringRow = 2;
    later.stringCol = 2;
    later.stringValue = QStringLiteral("LATER");
    // Goes into the editor's own state. The applied screen has its own strings, so the final count
    // of 1 shows that this one did not get through.
    w.state.theseStrings.Add(later, QStringLiteral("KEY2"));
    w.state.ChangesMade = true;
    prompts.p.answers = {Answer::No};
    w.close();
    // The hand-off reports a cancel although the list keeps the earlier apply.
    EXPECT_TRUE(e.Cancel);
    EXPECT_EQ(list.theseScreens.Item(QStringLiteral("A2"))->strings.Count(), 1);
}

TEST_F(EditorWindow, ElementOperationsSeeTheSelectedRowAndTheScreensCursor)
{
    ScreenEditHandOff e = editOf(orderEntry(), 150);
    FrmScreenRecoMaint w(e, &list);
    // Text set in the box reaches the state at once, without a save, which is where the element
    // operations look.
    static_cast<QLineEdit*>(w.control(QStringLiteral("txtCursorCol")))->setText(QStringLiteral("10-20"));
    EXPECT_EQ(w.state.cursorCol, QStringLiteral("10-20"));
    w.tabElements()->setCurrentIndex(4);
    ASSERT_EQ(w.state.listMode, QStringLiteral("Modifiers"));
    // The delete acts on the selected row, so one has to be current first.
    w.lvElements()->setCurrentRow(w.lvElements()->rowAt(0));
    prompts.p.answers = {Answer::Yes};
    w.action(QStringLiteral("popDelete"))->trigger();
    ASSERT_FALSE(prompts.p.calls.isEmpty());
    EXPECT_EQ(prompts.p.calls.last().text,
              QStringLiteral("Are you sure that you want to delete this input modifier?\r\n\r\nScan Suffix = [fldext]"));
    EXPECT_EQ(w.state.theseInputMods.Count(), 0);
    EXPECT_EQ(w.lvElements()->rowCount(), 0);
    // A removed element must not stay selected: key and row are emptied, leaving nothing for the
    // next operation to act on.
    EXPECT_TRUE(w.state.selectedKey.isEmpty());
    EXPECT_TRUE(w.state.selectedRow.isEmpty());
}
