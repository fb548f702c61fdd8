// The designer window driven as the user drives it: the element dialog answered through its
// driver, the window's modal run and its context menu through theirs, message boxes through the
// prompt seam (offscreen).

#include "tests/admin_models/support.h"
#include "tests/support/application.h"

#include "admin/core/designerlink.h"
#include "admin/designer/ui/frmscreendesigner.h"
#include "admin/designer/ui/spotspreview.h"
#include "admin/overlays/tapspots.h"
#include "admin/recognition/elementops.h"
#include "admin/recognition/screenmaps.h"
#include "admin/recognition/ui/editorlinks.h"
#include "admin/recognition/ui/frmscreenrecoelement.h"
#include "admin/recognition/ui/frmscreenrecomaint.h"
#include "admin/recognition/screenlist.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QRegion>
#include <QHelpEvent>
#include <QMenuBar>
#include <QToolTip>

namespace qv::admin::test {
namespace {

const auto* g_env = qv::test::addApplicationEnvironment<QApplication>("admin_designerui_test");

// A 24 x 80 host: row 3 has an input field at columns 11-20 holding ORDER12345, row 5 "  TOTAL  "
// from column 10.
clsScreenMap pickMap()
{
    clsScreenMap m;
    m.mapName = QStringLiteral("pickmap");
    m.mapEmulation = QStringLiteral("5250");
    m.mapHostRows = 24;
    m.mapHostCols = 80;
    QString text(24 * 80, QLatin1Char(' '));
    text.replace(2 * 80 + 10, 10, QStringLiteral("ORDER12345"));
    text.replace(4 * 80 + 9, 9, QStringLiteral("  TOTAL  "));
    m.mapTextLayer = text;
    m.mapColorLayer = QString(24 * 80, QChar(char16_t(0x02)));
    m.mapAttributeLayer = QString(24 * 80, QChar(char16_t(0)));
    m.mapInputFields = {QStringLiteral("START170END179")};
    return m;
}

QString dumpPage(const clsRefScreen& page)
{
    QStringList out;
    for (const auto& e : page.screenElements)
        out << QStringLiteral("%1|%2|%3,%4|%5|%6/%7|%8|h%9w%10|%11,%12|l%13")
                   .arg(e->key, e->elementType)
                   .arg(e->elementRow)
                   .arg(e->elementCol)
                   .arg(e->elementValue, e->elementForeGround, e->elementBackGround, e->elementAttributes)
                   .arg(e->elementHeight)
                   .arg(e->elementWidth)
                   .arg(e->elementHostRow)
                   .arg(e->elementHostCol)
                   .arg(e->elementLength);
    return out.join(QLatin1Char('\n'));
}

class Designer : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        currentServer->serverAdminUser = QStringLiteral("jsmith");
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        currentServer->serverUserAdminType = QStringLiteral("A");
        screenMaps = colScreenMaps{};
        screenMaps.Add(pickMap(), QStringLiteral("pickmap"));
        installElementDialog();
        installScreenDesigner();
        state.listMode = QStringLiteral("Reformatting");
        state.emulation = QStringLiteral("5250");
        state.originalID = state.screenID = QStringLiteral("PICK01");
        clsRecoVar v;
        v.variableID = QStringLiteral("TOT");
        v.variableRow = 5;
        v.variableCol = 10;
        v.variableLength = 9;
        state.theseVariables.Add(v, v.variableID);
        clsRefScreen page;
        page.screenDeviceRows = 16;
        page.screenDeviceCols = 20;
        page.screenPage = 1;
        state.theseReformatScreens.Add(page, kPage);
        state.selectedKey = kPage;
        mapFile = QStringLiteral("pickmap");
    }
    void TearDown() override
    {
        setElementDialogDriver({});
        setElementDialogRunner({});
        frmScreenDesigner::modalDriver() = {};
        frmScreenDesigner::menuDriver() = {};
        screenDesigner() = {};
        screenRecoPageDesigner() = {};
        elementClipboard.reset();
        for (const char* kind : {"constant", "variable", "copy", "input"})
            rememberedLook(QString::fromLatin1(kind)) = {};
        screenMaps = colScreenMaps{};
        ModelTest::TearDown();
    }
    std::shared_ptr<clsRefScreen> stored() const { return state.theseReformatScreens.Item(kPage); }
    void addStored(const clsRefElement& e) { stored()->screenElements.Add(e, RefElement_Key(e.elementRow, e.elementCol)); }
    // Runs the designer through the editor's entry; act does what the user does while it is open.
    PageDesignResult design(std::function<void(frmScreenDesigner&)> act, bool justAdded = false)
    {
        frmScreenDesigner::modalDriver() = [act](frmScreenDesigner& w) {
            w.show();
            act(w);
            w.hide();
        };
        return ScreenReco_Design_Open(state, mapFile, justAdded, state.listMode == QLatin1String("Reformatting") ? kPage : QString());
    }
    // The element dialog: act fills it, then OK is pressed; the dialog must have closed unless
    // refusals is not empty, in which case those boxes are expected and the dialog cancelled.
    void dialog(std::function<void(frmScreenRecoElement&)> act)
    {
        setElementDialogDriver([act](frmScreenRecoElement& d) {
            d.show();
            act(d);
            if (d.isVisible())
                d.OKButton_Click();
            d.hide();
        });
    }
    static clsRefElement constant(int row, int col, const char* text)
    {
        clsRefElement e;
        e.elementType = QStringLiteral("constant");
        e.elementRow = qint16(row);
        e.elementCol = qint16(col);
        e.elementValue = QString::fromLatin1(text);
        e.elementForeGround = QStringLiteral("green");
        e.elementBackGround = QStringLiteral("black");
        e.elementAttributes = QStringLiteral("0000");
        return e;
    }

    static inline const QString kPage = QStringLiteral("DEVICE20X16PAGE1");
    ScreenEditState state;
    QString mapFile;
};

TEST_F(Designer, AddsAConstantThroughTheDialogAndSaveStoresTheWorkingCopy)
{
    const auto result = design([this](frmScreenDesigner& w) {
        dialog([](frmScreenRecoElement& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Add Reformatting Constant"));
            EXPECT_EQ(d.txtConstantRow->text(), QStringLiteral("2"));   // cell 21 of a 20-column page
            EXPECT_EQ(d.txtConstantCol->text(), QStringLiteral("2"));
            d.txtConstantValue->setText(QStringLiteral("  Qty  "));
            d.lbForeColor[0]->setCurrentIndex(1);
            d.lbBackColor[0]->setCurrentIndex(7);
            d.ckAttBold[0]->click();
        });
        w.pageDoubleClick(21);
        EXPECT_TRUE(w.ChangesMade);
        EXPECT_EQ(w.page.text.mid(21, 3), QStringLiteral("Qty"));
        // The stored page is untouched until Save.
        EXPECT_EQ(stored()->screenElements.Count(), 0);
        w.mnuFileSave_Click();
    });
    EXPECT_EQ(result, PageDesignResult::Saved);
    EXPECT_EQ(dumpPage(*stored()), QStringLiteral("Row 02 Col 002|constant|2,2|Qty|blue/white|1000|h0w0|0,0|l0"));
    EXPECT_TRUE(state.ChangesMade);
    // The next constant dialog of the run proposes the colours and attributes used last.
    design([this](frmScreenDesigner& w) {
        dialog([](frmScreenRecoElement& d) {
            EXPECT_EQ(d.lbForeColor[0]->currentIndex(), 1);
            EXPECT_EQ(d.lbBackColor[0]->currentIndex(), 7);
            EXPECT_TRUE(d.ckAttBold[0]->isChecked());
            d.CancelButton_Click();
        });
        w.pageDoubleClick(60);
        w.mnuFileExit_Click();
    });
}

TEST_F(Designer, RefusalKeepsTheDialogOpenAndUpdateNeverLosesTheElement)
{
    addStored(constant(1, 1, "ABC"));
    addStored(constant(1, 10, "XYZ"));
    design([this](frmScreenDesigner& w) {
        w.pagePress(0, Qt::LeftButton, QPoint(1, 1));
        w.pageRelease(QPoint(1, 1));
        ASSERT_TRUE(w.selectedReformatElement);
        bool stayedOpen = false;
        dialog([&](frmScreenRecoElement& d) {
            d.txtConstantCol->setText(QStringLiteral("9"));   // onto XYZ
            d.txtConstantValue->setText(QStringLiteral("ABC"));
            d.OKButton_Click();
            stayedOpen = d.isVisible();
            EXPECT_EQ(d.txtConstantCol->text(), QStringLiteral("9"));
            d.txtConstantRow->setText(QStringLiteral("1x"));   // normalised to 1
            d.txtConstantCol->setText(QStringLiteral("4"));
        });
        w.Element_Update();
        EXPECT_TRUE(stayedOpen);
        const auto msgs = prompts.p.callsOf(QStringLiteral("message"));
        ASSERT_EQ(msgs.size(), 1);
        EXPECT_EQ(msgs[0].title, QStringLiteral("Element Overlap Not Allowed"));
        // Updated: the new element is last under its new key, the old one gone.
        EXPECT_EQ(dumpPage(*w.thisRefScreen),
                  QStringLiteral("Row 01 Col 010|constant|1,10|XYZ|green/black|0000|h0w0|0,0|l0\n"
                                 "Row 01 Col 004|constant|1,4|ABC|green/black|0000|h0w0|0,0|l0"));
        w.mnuFileSave_Click();
    });
    EXPECT_EQ(stored()->screenElements.Count(), 2);
}

TEST_F(Designer, ExitNoLeavesTheStoredPageAndTakesAJustAddedPageAway)
{
    addStored(constant(1, 1, "ABC"));
    const QString before = dumpPage(*stored());
    prompts.p.answers = {ui::Answer::Yes, ui::Answer::No};   // the delete, then "No" to saving
    const auto result = design([this](frmScreenDesigner& w) {
        dialog([](frmScreenRecoElement& d) { d.txtConstantValue->setText(QStringLiteral("NEW")); });
        w.pageDoubleClick(45);
        w.pagePress(0, Qt::LeftButton, QPoint(1, 1));
        w.Element_Remove();
        w.mnuFileExit_Click();
    });
    EXPECT_EQ(result, PageDesignResult::Cancelled);
    EXPECT_EQ(dumpPage(*stored()), before);
    EXPECT_FALSE(state.ChangesMade);

    // The editor's new-page command removes the page left with "No".
    prompts.p.answers = {ui::Answer::No};
    prompts.p.inputs = {QStringLiteral("16"), QStringLiteral("40")};
    frmScreenDesigner::modalDriver() = [](frmScreenDesigner& w) { w.mnuFileExit_Click(); };
    EXPECT_FALSE(ScreenRecoMaint_Reformat_Add(state, mapFile));
    EXPECT_FALSE(state.theseReformatScreens.Item(QStringLiteral("DEVICE40X16PAGE1")));
    // Save All from a just-added page is handed back to the editor.
    prompts.p.inputs = {QStringLiteral("16"), QStringLiteral("40")};
    frmScreenDesigner::modalDriver() = [](frmScreenDesigner& w) { w.mnuFileSaveAll_Click(); };
    EXPECT_TRUE(ScreenRecoMaint_Reformat_Add(state, mapFile));
    EXPECT_TRUE(state.theseReformatScreens.Item(QStringLiteral("DEVICE40X16PAGE1")));
}

TEST_F(Designer, ReadOnlyOffersNoStoringPath)
{
    currentServer->serverUserAdminType = QStringLiteral("U");
    addStored(constant(1, 1, "ABC"));
    design([this](frmScreenDesigner& w) {
        EXPECT_FALSE(w.mnuFileSave->isVisible());
        EXPECT_FALSE(w.mnuFileSave->isEnabled());
        EXPECT_FALSE(w.mnuFileSaveAll->isVisible());
        EXPECT_FALSE(w.mnuFileBackground->isVisible());
        w.pagePress(0, Qt::LeftButton, QPoint(1, 1));
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &del);
        w.pageDoubleClick(50);   // no dialog: the driver is not set and would cancel
        w.mnuFileSave_Click();
        EXPECT_TRUE(w.isVisible());
        w.mnuFileExit_Click();
    });
    EXPECT_TRUE(prompts.p.calls.isEmpty());   // neither a delete nor a save question
    EXPECT_EQ(stored()->screenElements.Count(), 1);
}

// The screen editor hands the designer whether it offers Save All: the quick-access view saves one
// screen at a time, so there the designer offers Save Changes only.
TEST_F(Designer, SaveAllOnlyWhereTheScreenEditorOffersIt)
{
    addStored(constant(1, 1, "ABC"));
    const struct {
        const char* road;
        bool saveAllShown;
        bool offered;
    } cases[] = {{"host screen list", true, true}, {"quick-access view", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        ScreenEditHandOff edit;
        edit.listMode = QStringLiteral("Reformatting");
        edit.originalID = edit.txtScreenID = QStringLiteral("PICK01");
        edit.hostEmulation = QStringLiteral("5250");
        edit.mapFile = mapFile;
        edit.theseReformatScreens = state.theseReformatScreens.Clone();
        edit.saveAllShown = c.saveAllShown;
        FrmScreenRecoMaint editor(edit, nullptr);
        editor.state.listMode = QStringLiteral("Reformatting");
        editor.state.selectedKey = kPage;
        bool seen = false, stillOpen = false;
        frmScreenDesigner::modalDriver() = [&](frmScreenDesigner& w) {
            w.show();
            seen = true;
            EXPECT_TRUE(w.mnuFileSave->isVisible());
            EXPECT_EQ(w.mnuFileSaveAll->isVisible(), c.offered);
            EXPECT_EQ(w.mnuFileSaveAll->isEnabled(), c.offered);
            w.mnuFileSaveAll_Click();
            stillOpen = w.isVisible();
            if (stillOpen)
                w.mnuFileExit_Click();
            w.hide();
        };
        QString map = mapFile;
        // The editor saves everything when the designer comes back through Save All.
        EXPECT_EQ(ScreenReco_Design(editor.state, map, false), c.offered);
        EXPECT_TRUE(seen);
        EXPECT_EQ(stillOpen, !c.offered);
    }
}

TEST_F(Designer, DragMovesTheElementToTheSnappedCellAndPutsItLast)
{
    addStored(constant(1, 1, "ABCDEFGHIJ"));   // 10 columns on a 20-column page
    addStored(constant(5, 1, "Q"));
    design([this](frmScreenDesigner& w) {
        const int cw = w.pageGrid->cellWidth(), ch = w.pageGrid->cellHeight();
        w.pagePress(0, Qt::LeftButton, QPoint(cw / 2, ch / 2));
        // Moved right step by step: the outline stops at the last column where the element fits
        // (column 11) and stays there further right.
        for (int c = 1; c < 20; ++c)
            w.pageMove(2 * 20 + c, QPoint(c * cw + 1, 2 * ch + ch / 2));
        EXPECT_EQ(w.pageGrid->dragOutline(), QRect(10 * cw, 2 * ch, 10 * cw, ch));
        w.pageRelease(QPoint(19 * cw + cw / 2, 2 * ch + ch / 2));
        EXPECT_TRUE(w.pageGrid->dragOutline().isNull());
        EXPECT_TRUE(w.ChangesMade);
        EXPECT_EQ(w.thisRefScreen->screenElements.Item(2)->key, QStringLiteral("Row 03 Col 011"));
        EXPECT_EQ(w.page.text.mid(2 * 20 + 10, 10), QStringLiteral("ABCDEFGHIJ"));
        EXPECT_EQ(w.page.text.left(10), QString(10, QLatin1Char(' ')));
        // A drop onto another element is refused and nothing moves.
        w.pagePress(2 * 20 + 10, Qt::LeftButton, QPoint(10 * cw + 1, 2 * ch + 1));
        w.pageMove(4 * 20, QPoint(1, 4 * ch + 1));
        w.pageRelease(QPoint(1, 4 * ch + 1));
        EXPECT_EQ(prompts.p.callsOf(QStringLiteral("message")).last().title, QStringLiteral("Element Overlap Not Allowed"));
        EXPECT_EQ(w.thisRefScreen->screenElements.Item(2)->key, QStringLiteral("Row 03 Col 011"));
        w.mnuFileExit_Click();
    });
}

TEST_F(Designer, ContextMenuIsRebuiltPerOpeningAndCommandsRunAfterItClosed)
{
    clsRefElement in;
    in.elementType = QStringLiteral("input");
    in.elementRow = 4;
    in.elementCol = 1;
    in.elementHostRow = 3;
    in.elementHostCol = 11;
    in.elementLength = 5;
    in.elementHeight = 1;
    in.elementForeGround = QStringLiteral("green");
    in.elementBackGround = QStringLiteral("black");
    in.elementAttributes = QStringLiteral("0100");
    addStored(in);
    currentServer->serverBuild = 146;
    QList<QStringList> shown;
    frmScreenDesigner::menuDriver() = [&shown](frmScreenDesigner& w) -> std::optional<MenuItem> {
        QStringList captions;
        for (const MenuEntry& e : w.menuShown)
            captions << e.caption;
        shown << captions;
        // A picture of each menu when QV_SHOT_DIR names a folder (for looking at it).
        if (const QString dir = qEnvironmentVariable("QV_SHOT_DIR"); !dir.isEmpty()) {
            w.popEditor->popup(w.mapToGlobal(QPoint(40, 40)));
            QApplication::processEvents();
            w.popEditor->grab().save(dir + QStringLiteral("/designer-menu-%1.png").arg(shown.size()));
            w.popEditor->hide();
        }
        if (shown.size() > 3)
            return std::nullopt;
        for (const MenuEntry& e : w.menuShown)
            if (e.item == MenuItem::InitialCursor)
                return MenuItem::InitialCursor;
        return std::nullopt;
    };
    prompts.p.answers = {ui::Answer::No};   // to saving on Exit
    design([&](frmScreenDesigner& w) {
        w.pagePress(5, Qt::RightButton, QPoint(0, 0));          // empty cell
        w.pagePress(3 * 20, Qt::RightButton, QPoint(0, 0));     // the input field: marks it
        EXPECT_TRUE(w.ChangesMade);
        EXPECT_TRUE(w.thisRefScreen->screenElements.Item(1)->elementInitialCursorPos);
        EXPECT_EQ(w.page.attributes.at(60).unicode() & 1, 1);
        w.hostPress(2 * 80 + 12, Qt::RightButton);              // feeds the input: selects it, no menu
        EXPECT_EQ(shown.size(), 2);
        w.hostPress(2 * 80 + 17, Qt::RightButton);              // elsewhere in the host field
        EXPECT_EQ(w.fieldStartPos, 170);
        EXPECT_EQ(w.fieldEndPos, 179);
        w.listPress(w.lvElements->item(0), Qt::RightButton);    // the input's row
        w.listPress(nullptr, Qt::RightButton);                  // below the rows
        w.mnuFileExit_Click();
    });
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[3], (QStringList{"&Edit", "&Delete", "&Initial Cursor Position"}));
    EXPECT_EQ(shown[4], (QStringList{"&Constant", "&Variable"}));
    EXPECT_EQ(shown[0], (QStringList{"&Constant", "&Variable", "Remember &Position"}));
    EXPECT_EQ(shown[1], (QStringList{"&Edit", "&Delete", "&Initial Cursor Position"}));
    EXPECT_EQ(shown[2], (QStringList{"&Input Field"}));
    // "No": the mark never reached the stored page.
    EXPECT_FALSE(stored()->screenElements.Item(1)->elementInitialCursorPos);
}

TEST_F(Designer, HostDesignBandOffersTheTrimmedStringAndMarksIt)
{
    state.listMode = QStringLiteral("Strings");
    QStringList offered;
    setElementDialogRunner([&offered](ElementForm& form, const ScreenEditState&) {
        offered << form.caption + QLatin1Char(':') + form.stringRow + QLatin1Char(',') + form.stringCol + QLatin1Char(',')
                       + form.stringData;
        form.ChangesMade = true;
        form.Cancel = false;
    });
    design([&](frmScreenDesigner& w) {
        EXPECT_FALSE(w.mnuFileSave->isVisible());
        EXPECT_FALSE(w.pageGrid->isVisible());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Design Recognition Strings"));
        const int a = 4 * 80 + 9, b = 4 * 80 + 17;
        w.hostPress(a, Qt::LeftButton);
        w.hostMove(b + 80, QPoint(), true);   // a row below: the band stays on the anchor's row
        w.hostRelease(b + 80);
        w.hostPress(a, Qt::LeftButton);   // a click adds nothing
        w.hostRelease(a);
        EXPECT_TRUE(w.hostGrid->hasMark(4 * 80 + 11));
        EXPECT_FALSE(w.hostGrid->hasMark(4 * 80 + 10));
        w.mnuFileExit_Click();
    });
    EXPECT_EQ(offered, QStringList{QStringLiteral("Add Recognition String:5,12,TOTAL")});
    ASSERT_EQ(state.theseStrings.Count(), 1);
    EXPECT_EQ(state.theseStrings.Item(1)->stringValue, QStringLiteral("TOTAL"));
}

} // namespace
} // namespace qv::admin::test

namespace qv::admin::test {
namespace {

// A drag step repaints the outline's old and new place, not the grid.
TEST(DesignerCanvas, DragOutlineRepaintsOnlyWhatChanged)
{
    QString text(20 * 40, QLatin1Char('x')), colour(20 * 40, QChar(char16_t(7))), attributes(20 * 40, QChar(char16_t(0)));
    CellGrid grid;
    grid.setLayers(&text, &colour, &attributes, 20, 40);
    grid.show();
    QCoreApplication::processEvents();
    struct Spy : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } spy;
    grid.installEventFilter(&spy);
    const int w = grid.cellWidth(), h = grid.cellHeight();
    const QRect first(0, 0, 5 * w, h), second(w, h, 5 * w, h);
    grid.setDragOutline(first);
    QCoreApplication::processEvents();
    spy.painted = {};
    grid.setDragOutline(second);
    QCoreApplication::processEvents();
    ASSERT_FALSE(spy.painted.isEmpty());
    const QRegion allowed = QRegion(first.adjusted(-1, -1, 2, 2)) + QRegion(second.adjusted(-1, -1, 2, 2));
    EXPECT_TRUE((spy.painted - allowed).isEmpty());
    EXPECT_LT(spy.painted.boundingRect().width(), grid.width() / 2);
    // The same outline again paints nothing.
    spy.painted = {};
    grid.setDragOutline(second);
    QCoreApplication::processEvents();
    EXPECT_TRUE(spy.painted.isEmpty());
}

} // namespace
} // namespace qv::admin::test

namespace qv::admin::test {
namespace {

// A 27 x 132 host whose row 27 ends in a function-key line.
clsScreenMap wideMap()
{
    clsScreenMap m;
    m.mapName = QStringLiteral("dock wide");
    m.mapEmulation = QStringLiteral("VT220");
    m.mapHostRows = 27;
    m.mapHostCols = 132;
    QString text(27 * 132, QLatin1Char(' '));
    text.replace(26 * 132, 17, QStringLiteral("F3=Exit  F5=TOTAL"));
    m.mapTextLayer = text;
    m.mapColorLayer = QString(27 * 132, QChar(char16_t(0x02)));
    m.mapAttributeLayer = QString(27 * 132, QChar(char16_t(0)));
    return m;
}

class Preview : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        screenMaps = colScreenMaps{};
        screenMaps.Add(wideMap(), QStringLiteral("dock wide"));
        screenMaps.Add(pickMap(), QStringLiteral("pickmap"));
        Spots_ResetState();
        add("TOTAL", "[pf5]", "[rgb 000080,FFFF00,,L]Sum");
        add("[regex]order\\d+", "[enter]", "");
        add("[regex]F(\\d)=", "[pf$1]", "");
    }
    void TearDown() override
    {
        Spots_ResetState();
        screenMaps = colScreenMaps{};
        ModelTest::TearDown();
    }
    static void add(const char* from, const char* to, const char* caption)
    {
        tapSpots.Add(QString::fromUtf8(from), QString::fromUtf8(to), QString::fromUtf8(caption), {}, 0, 0,
                     colSpots::keyOf(QString::fromUtf8(from)));
    }
    // A picture of the window when QV_SHOT_DIR names a folder (for looking at it).
    static void shot(frmScreenDesigner& w, const char* name)
    {
        const QString dir = qEnvironmentVariable("QV_SHOT_DIR");
        if (dir.isEmpty())
            return;
        QApplication::processEvents();
        w.grab().save(dir + QStringLiteral("/preview-") + QLatin1String(name) + QStringLiteral(".png"));
    }
    static QStringList buttons(const SpotsPreviewMode& p)
    {
        QStringList out;
        for (const SpotButton& b : p.layer->buttons())
            out << QStringLiteral("%1,%2,%3").arg(b.row).arg(b.col).arg(b.width);
        return out;
    }
    ScreenEditState state;
};

TEST_F(Preview, ShowsTheRememberedMapWithTheCollectionsButtonsAndSwitchesMaps)
{
    frmScreenDesigner w(state);
    w.rememberedPreviewScreen = QStringLiteral("pickmap");
    SpotsPreviewMode p(w, state, QStringLiteral("Dock Buttons"));
    ASSERT_TRUE(p.start());
    w.show();
    EXPECT_EQ(designerMode, QStringLiteral("preview"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Previewing Velmora Tap Spot Collection 'Dock Buttons'"));
    EXPECT_EQ(w.lvElements->toolTip(), QStringLiteral("Click a screen map to preview tap spots. Double-click to toggle."));
    EXPECT_FALSE(w.mnuFile->menuAction()->isVisible());
    EXPECT_FALSE(w.mnuView->menuAction()->isVisible());
    ASSERT_EQ(w.lvElements->count(), 2);
    EXPECT_EQ(w.lvElements->item(0)->text(), QStringLiteral("dock wide"));
    EXPECT_EQ(w.lvElements->currentItem()->text(), QStringLiteral("pickmap"));
    EXPECT_EQ(w.host.mapName, QStringLiteral("pickmap"));
    // The map list at the top left, the host screen right of it, the page not shown.
    EXPECT_EQ(w.lvElements->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(w.lvElements->width(), 267);
    EXPECT_EQ(w.hostGrid->x(), 267);
    EXPECT_FALSE(w.pageGrid->isVisible());
    EXPECT_TRUE(w.previewShowButtons);
    EXPECT_EQ(w.previewLoadTimestamp, 0);

    // ORDER12345 at row 3, column 11; TOTAL at row 5, column 12 (its caption's visible text is 3 wide).
    EXPECT_EQ(buttons(p), (QStringList{"3,11,10", "5,12,3"}));
    shot(w, "24x80");
    ASSERT_TRUE(w.thisRefScreen);
    EXPECT_EQ(w.thisRefScreen->screenDeviceRows, 24);
    EXPECT_EQ(w.thisRefScreen->screenDeviceCols, 80);
    EXPECT_EQ(dumpPage(*w.thisRefScreen),
              QStringLiteral("Row 03 Col 011|guibutton|3,11||/||h1w10|3,11|l10\n"
                             "Row 05 Col 012|guibutton|5,12|[rgb 000080,FFFF00,,L]Sum|/||h1w3|0,0|l0"));
    // The buttons sit on their cells; the rest of the grid still takes the pointer.
    const QRect first = w.hostGrid->cellRect(2 * 80 + 10);
    EXPECT_EQ(w.hostGrid->childAt(first.center()), p.layer);
    EXPECT_EQ(w.hostGrid->childAt(w.hostGrid->cellRect(0).center()), nullptr);
    QHelpEvent tip(QEvent::ToolTip, first.center(), w.hostGrid->mapToGlobal(first.center()));
    QApplication::sendEvent(p.layer, &tip);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Tap Spot=order\\d+,  Mnemonic=[enter]"));
    QToolTip::hideText();
    // The host screen takes no presses in preview.
    w.hostPress(0, Qt::LeftButton);
    w.hostRelease(5);
    EXPECT_TRUE(w.hostGrid->band().isNull());

    // A spot added since shows with the next map loaded; the double click that loaded it toggles nothing.
    add("Exit", "[pf3]", "");
    w.lvElements->setCurrentRow(0);
    EXPECT_EQ(w.host.mapName, QStringLiteral("dock wide"));
    EXPECT_EQ(w.thisRefScreen->screenDeviceRows, 27);
    EXPECT_EQ(w.thisRefScreen->screenDeviceCols, 132);
    EXPECT_EQ(buttons(p), (QStringList{"27,13,3", "27,1,3", "27,10,3", "27,4,4"}));
    shot(w, "27x132");
    EXPECT_GT(w.previewLoadTimestamp, 0);
    w.previewDoubleClick(w.lvElements->currentItem());
    EXPECT_TRUE(p.layer->isVisible());
    // Later double clicks on the loaded map hide and show the buttons.
    w.previewLoadTimestamp -= 1000;
    w.previewDoubleClick(w.lvElements->currentItem());
    EXPECT_FALSE(w.previewShowButtons);
    EXPECT_FALSE(p.layer->isVisible());
    w.previewDoubleClick(w.lvElements->currentItem());
    EXPECT_TRUE(p.layer->isVisible());
    // A double click on a row that is not the loaded map does nothing.
    w.previewDoubleClick(w.lvElements->item(1));
    EXPECT_TRUE(p.layer->isVisible());
    // Choosing a map shows the buttons again.
    w.previewDoubleClick(w.lvElements->currentItem());
    w.lvElements->setCurrentRow(1);
    EXPECT_TRUE(w.previewShowButtons);
    EXPECT_TRUE(p.layer->isVisible());
    EXPECT_TRUE(boxes().isEmpty());

    // The close box ends the preview; the map chosen is remembered for the next one.
    w.lvElements->setCurrentRow(0);
    w.close();
    EXPECT_FALSE(w.isVisible());
    w.saveLayout();
    frmScreenDesigner next(state);
    EXPECT_EQ(next.rememberedPreviewScreen, QStringLiteral("dock wide"));
}

// A caption directive is not text: it sets the button's width, and with no caption text after it the
// button shows the host text that follows the match; text after it is the caption.
TEST_F(Preview, CaptionDirectivesSetTheWidthAndAreNeverPainted)
{
    tapSpots.Clear();
    add("[regex]ORDER", "[enter]", "[caption 5]");
    add("[regex]TOTAL", "[pf5]", "[rgb 000080,FFFF00,,L][caption 0,6]Sum");
    frmScreenDesigner w(state);
    w.rememberedPreviewScreen = QStringLiteral("pickmap");
    SpotsPreviewMode p(w, state, QStringLiteral("Dock Buttons"));
    ASSERT_TRUE(p.start());
    w.show();
    shot(w, "captions");
    // ORDER at row 3, column 11 (the five digits after it shown); TOTAL at row 5, column 12.
    EXPECT_EQ(buttons(p), (QStringList{"3,11,5", "5,12,6"}));
    QStringList captions;
    for (const SpotButton& b : p.layer->buttons()) {
        const ButtonFace face = p.layer->face(b);
        EXPECT_FALSE(face.noMatch) << qPrintable(b.value);
        captions << face.caption;
    }
    EXPECT_EQ(captions, (QStringList{"12345", "Sum"}));
    // The tag's colours still apply: the second button is navy with its caption in yellow.
    const SpotButton& sum = p.layer->buttons().at(1);
    EXPECT_EQ(p.layer->face(sum).background, QStringLiteral("000080"));
    EXPECT_EQ(p.layer->face(sum).captionColour, QStringLiteral("FFFF00"));
    const QImage painted = p.layer->grab(p.layer->buttonRect(sum)).toImage();
    EXPECT_EQ(painted.pixelColor(painted.width() - 4, painted.height() / 2), QColor(0x00, 0x00, 0x80));

    // Each button stands for its own match: a spot found twice on a row shows both matches.
    add("[regex]F(\\d)=", "[pf$1]", "");
    w.lvElements->setCurrentRow(0);
    ASSERT_EQ(w.host.mapName, QStringLiteral("dock wide"));
    captions.clear();
    for (const SpotButton& b : p.layer->buttons()) {
        const ButtonFace face = p.layer->face(b);
        EXPECT_FALSE(face.noMatch) << qPrintable(b.value);
        captions << face.caption;
    }
    EXPECT_EQ(captions, (QStringList{"Sum", "F3=", "F5="}));
    shot(w, "captions-27x132");
    EXPECT_TRUE(boxes().isEmpty());
    w.close();
}

// A page designed on a 27 x 132 host: the window stays on the screen, and the canvas scrolls to
// the host's last cell.
TEST_F(Designer, OnAWideHostTheWindowFitsTheScreenAndScrollsToTheLastCell)
{
    screenMaps.Add(wideMap(), QStringLiteral("dock wide"));
    mapFile = QStringLiteral("dock wide");
    state.emulation = QStringLiteral("VT220");
    addStored(constant(1, 1, "TOTAL"));
    bool ran = false;
    design([&](frmScreenDesigner& w) {
        ran = true;
        QApplication::processEvents();
        EXPECT_EQ(w.host.rows, 27);
        EXPECT_EQ(w.host.cols, 132);
        const QRect screen = w.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(w.frameGeometry())) << w.frameGeometry().width() << "x" << w.frameGeometry().height();
        auto* scroll = w.findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        const QRect last = w.hostGrid->cellRect(27 * 132 - 1);
        const QPoint centre = w.hostGrid->mapTo(w.canvas(), last.center());
        scroll->ensureVisible(centre.x(), centre.y());
        const QPoint seen = w.hostGrid->mapTo(scroll->viewport(), last.center());
        EXPECT_TRUE(scroll->viewport()->rect().contains(seen)) << seen.x() << "," << seen.y();
        // Pictures of the scrolled-to end and of the top when QV_SHOT_DIR names a folder.
        if (const QString dir = qEnvironmentVariable("QV_SHOT_DIR"); !dir.isEmpty()) {
            QApplication::processEvents();
            w.grab().save(dir + QStringLiteral("/designer-27x132-end.png"));
            scroll->ensureVisible(0, 0);
            QApplication::processEvents();
            w.grab().save(dir + QStringLiteral("/designer-27x132.png"));
        }
        w.mnuFileExit_Click();
    });
    EXPECT_TRUE(ran);
}

TEST_F(Preview, StartsOnTheFirstMapWhenTheRememberedOneIsGoneAndReportsAFaultyCaption)
{
    tapSpots.Clear();
    add("[regex]ORDER", "[enter]", "[caption 4 wide");
    frmScreenDesigner w(state);
    w.rememberedPreviewScreen = QStringLiteral("removed map");
    SpotsPreviewMode p(w, state, QStringLiteral("Picking Spots"));
    ASSERT_TRUE(p.start());
    EXPECT_EQ(w.host.mapName, QStringLiteral("dock wide"));
    EXPECT_TRUE(buttons(p).isEmpty());
    w.lvElements->setCurrentRow(1);
    EXPECT_TRUE(buttons(p).isEmpty());
    // Each map loaded reports it.
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 2);
    for (const auto& box : shown) {
        EXPECT_EQ(box.title, QStringLiteral("ScreenReco_Design_LoadDynamicContentTapSpots"));
        EXPECT_TRUE(box.text.startsWith(QLatin1String("Error No. 5 ")));
        EXPECT_TRUE(box.text.endsWith(
            QStringLiteral("\r\n\r\nPlease review your Regular Expression [regex] for syntax errors and try again.")));
        EXPECT_EQ(box.icon, ui::Icon::Critical);
    }
}

} // namespace
} // namespace qv::admin::test
