// The tile designer driven as the user drives it (offscreen): the window's modal run, its pop-ups
// and the element dialog answered through their drivers, boxes through the prompt seam, mouse
// events sent to the grid and the button controls. Saving goes to the stand-in server.

#include "../e2e_logon/support.h"

#include "admin/core/designerlink.h"
#include "admin/core/globals.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/designer/canvasedit.h"
#include "admin/designer/cells.h"
#include "admin/designer/ui/frmscreendesigner.h"
#include "admin/recognition/ui/frmscreenrecoelement.h"
#include "admin/tiles/briopanels.h"
#include "admin/tiles/tilechecks.h"
#include "admin/tiles/ui/briopanelsview.h"
#include "admin/tiles/ui/tiledesigner.h"
#include "platform/ui/listview.h"
#include "tests/support/viewwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>

using namespace qv::admin;
namespace ui = qv::ui;

namespace {

// The same name filters the upload requests in puts(), reads files back from the simulated server
// and tells it which transfer to refuse or cut, so these uses have to agree.
const QString kFile = QStringLiteral("briopanels.xml");

// Gives a button with valid values in the fields set here, so that a test names only position,
// size and caption. The key is not set here; it comes from keyOf when the button is added to a
// page. Row, column and sizes are narrowed to qint16.
clsTileElement button(int row, int col, int height, int width, const QString& caption)
{
    clsTileElement b;
    b.elementRow = qint16(row);
    b.elementCol = qint16(col);
    b.elementHeight = qint16(height);
    b.elementWidth = qint16(width);
    b.elementCaption = caption;
    b.elementFont = QStringLiteral("[designer]~Roboto");
    b.elementJustification = QStringLiteral("C");
    b.elementCaptionRGB = QStringLiteral("FFFFFF");
    b.elementBackgroundRGB = QStringLiteral("008000");
    b.elementBorderRGB = QStringLiteral("FFFFFF");
    b.elementScript = QStringLiteral("[enter]");
    return b;
}

// A collection of rows x cols with the named pages; buttons[i] go to page i + 1.
std::shared_ptr<clsTileCol> collection(int rows, int cols, const QStringList& pages,
                                       const QList<QList<clsTileElement>>& buttons = {})
{
    auto c = std::make_shared<clsTileCol>();
    c->tileID = 9;
    c->key = colTileCols::keyOf(9);
    c->tileRows = qint16(rows);
    c->tileCols = qint16(cols);
    c->tileName = QStringLiteral("Dock");
    c->tileHAlign = QStringLiteral("left");
    c->tileVAlign = QStringLiteral("bottom");
    c->tileHUpscale = c->tileVUpscale = true;
    c->tilePages = std::make_shared<colTilePages>();
    for (int i = 0; i < pages.size(); ++i) {
        auto elems = std::make_shared<colTileElems>();
        // value(i) yields an empty list when buttons has fewer entries than pages, so such a page
        // still gets an element collection with nothing in it rather than a null one. With four
        // pages and three button lists, the fourth page is simply empty.
        for (const clsTileElement& b : buttons.value(i))
            elems->Add(b, colTileElems::keyOf(b.elementRow, b.elementCol));
        // Page numbers count from 1 while i counts from 0. freeKey builds the key from number and
        // name, as in "Page 1P1", and the key stays as it is when the page is renamed or moved
        // later, so a test can still find the page by it.
        c->tilePages->Add(qint16(i + 1), pages.at(i), elems, c->tilePages->freeKey(i + 1, pages.at(i)));
    }
    return c;
}

QStringList pageRows(const TileDesigner& d)
{
    // Each row becomes number:name:button count, such as "1:Main:0", so that a single comparison
    // checks order, numbering and counts together.
    QStringList out;
    for (int i = 0; i < d.lvPages->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* r = d.lvPages->topLevelItem(i);
        out << r->text(0) + QLatin1Char(':') + r->text(1) + QLatin1Char(':') + r->text(2);
    }
    return out;
}

QStringList keys(const colTileElems& page)
{
    // The keys come in the order of the collection, not sorted. Tests rely on this to see that a
    // changed or moved button is put last.
    QStringList out;
    for (const auto& b : page)
        out << b->key;
    return out;
}

QList<TileButtonControl*> shown(const TileDesigner& d)
{
    // isHidden() looks only at the control's own flag. isVisible() would be false for every
    // control as long as the window is not on screen, and most tests never show it.
    QList<TileButtonControl*> out;
    for (TileButtonControl* c : d.tileButton)
        if (!c->isHidden())
            out << c;
    return out;
}

// The window fits the screen it is on; with QV_SCREENSHOT_DIR set it is also shown and saved
// there as name.png for a person to look at.
void fitsAndShot(QWidget& w, const char* name)
{
    // The size check runs on every call; only the picture depends on the environment variable, so
    // ordinary runs stop at the empty test below.
    const QRect screen = w.screen()->availableGeometry();
    EXPECT_LE(w.width(), screen.width()) << name;
    EXPECT_LE(w.height(), screen.height()) << name;
    const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    w.show();
    // Handling one event can post further ones, such as layout and paint requests, so several
    // rounds are run before the picture is taken.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    w.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// The argument button is the one that caused the event, held is the state after it: a press passes
// the button in both, a move passes NoButton with the button still held, a release passes the
// button with nothing held. sendEvent delivers at once, so the handlers have run when this
// returns.
void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Drags a button control by travel pixels with the left button.
void drag(QWidget* control, QPoint travel)
{
    // All points are in the control's own coordinates. Starting a few pixels inside the corner
    // makes the press hit the control, and only the difference to the release point counts as
    // travel. The half-way move gives the drag an intermediate position before its final one.
    const QPoint from(3, 3);
    send(control, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(control, QEvent::MouseMove, from + travel / 2, Qt::NoButton, Qt::LeftButton);
    send(control, QEvent::MouseMove, from + travel, Qt::NoButton, Qt::LeftButton);
    send(control, QEvent::MouseButtonRelease, from + travel, Qt::LeftButton, Qt::NoButton);
}

// Fixture for designer tests. The drivers it installs are process-wide hooks that answer menus,
// dialogs and the modal run synchronously, so a test must set the answers before it triggers the
// action. The designer's state and copy buffers are globals as well and are emptied after each
// test.
class TileDesignerWindow : public qv::admin::test::LogOnFixture {
protected:
    void SetUp() override
    {
        LogOnFixture::SetUp();
        // A server is added before rights() runs, because rights() writes through currentServer.
        addServer(3006, 210);
        rights(true);
        // A menu nobody asked for fails rather than waits.
        TileDesigner::menuDriver() = [](QMenu& m) {
            // ADD_FAILURE records the failure without leaving the function, so the driver still
            // returns an empty name, which stands for no entry chosen, and the test goes on.
            ADD_FAILURE() << "unexpected menu " << m.objectName().toStdString();
            return QString();
        };
        setElementDialogDriver([](frmScreenRecoElement&) { ADD_FAILURE() << "unexpected element dialog"; });
    }
    void TearDown() override
    {
        // The drivers are static and may hold lambdas that capture this fixture or locals of
        // design(), so they are cleared before the fixture goes away. The collections and copy
        // buffers are global too: a button left in one would change which pop-up entries the next
        // test is offered. The base class is torn down last.
        frmScreenDesigner::modalDriver() = {};
        TileDesigner::menuDriver() = {};
        setElementDialogDriver({});
        tileCollections.Clear();
        thisTileCol.reset();
        thisTilePage.reset();
        copiedTileCol.reset();
        copiedTilePage.reset();
        copiedTileElement.reset();
        copiedAttributes() = {};
        BrioPanels_Forget();
        LogOnFixture::TearDown();
    }
    // Every right, or only 97 (view).
    void rights(bool edit)
    {
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        currentServer->serverUserAdminType = edit ? QStringLiteral("A") : QStringLiteral("U");
        // The flags are the same in both cases: everything N except the view right. What separates
        // the two users is the type, "A" or "U", so a test with edit rights gets them from the
        // type and not from single flags.
        QString flags(200, QLatin1Char('N'));
        flags[RIGHT_BRIOPANELS_VIEW] = QLatin1Char('Y');
        currentServer->serverUserFlags = flags;
    }
    // Opens the designer on c (its first page working) and runs script in it; the answer of the
    // way in (saved).
    bool design(const std::shared_ptr<clsTileCol>& c, const std::function<void(TileDesigner&)>& script,
                bool changed = false)
    {
        // Shows that the window really ran. Without it, a designer that never opened would skip
        // the whole script, and the test would pass with none of its checks made.
        bool ran = false;
        // The lambda holds ran and script by reference, so it is valid only until design()
        // returns. The next call replaces it, and TearDown removes it.
        frmScreenDesigner::modalDriver() = [&](frmScreenDesigner&) {
            ran = true;
            // A fatal assertion leaves only the function it stands in. Here that is the lambda,
            // and inside a script it is the script; design() and the rest of the test body still
            // run after it.
            ASSERT_NE(TileDesigner::current(), nullptr);
            script(*TileDesigner::current());
        };
        // The designer works on a copy of the first page, so edits reach the collection only when
        // the page is stored. A collection without pages passes a null page, which is the state
        // where no button can be added.
        std::shared_ptr<clsTilePage> first;
        if (c->tilePages->Count() > 0)
            first = TilePage_Copy(*c->tilePages->Item(1));
        const bool saved = BrioPanels_DesignWindow(c, first, changed);
        EXPECT_TRUE(ran);
        return saved;
    }
    // The pop-ups answer name (and note what they offered).
    void choose(const QString& name)
    {
        // The name is captured by value and the driver stays installed, so each later menu gets
        // the same answer until choose() is called again.
        TileDesigner::menuDriver() = [this, name](QMenu& m) {
            offered.clear();
            // Hidden entries and separators are left out, and a disabled entry is noted with a
            // trailing minus: "popCopy-" means the entry is there but cannot be picked. The list
            // is rebuilt for each menu, so it describes the last one.
            for (QAction* a : m.actions())
                if (a->isVisible() && !a->isSeparator())
                    offered << a->objectName() + (a->isEnabled() ? QString() : QStringLiteral("-"));
            return name;
        };
    }
    // Right-clicks cell index of the grid.
    void rightClickCell(TileDesigner& d, int cell)
    {
        CellGrid* g = d.window.pageGrid;
        // Cells are numbered from 0 along the rows, so on a grid of 21 columns cell 23 is row 2,
        // column 3. The centre of the cell keeps the click clear of the borders it shares with its
        // neighbours.
        const QPoint at = g->cellRect(cell).center();
        send(g, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        send(g, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    }
    // The element dialog: fields typed over what it shows, then OK; a refused OK leaves it by Cancel.
    void dialogAnswers(const QMap<QString, QString>& typed)
    {
        setElementDialogDriver([this, typed](frmScreenRecoElement& dlg) {
            dialogTitle = dlg.windowTitle();
            if (dialogTitle == QLatin1String("Update Tile Button"))
                fitsAndShot(dlg, "tilebutton");
            // Taken before anything is typed, so it holds what the designer filled in: row,
            // column, height, width and caption, in that order.
            dialogShown = {dlg.txtTileButtonRow->text(), dlg.txtTileButtonCol->text(), dlg.txtTileButtonHeight->text(),
                           dlg.txtTileButtonWidth->text(), dlg.txtTileButtonCaption->text()};
            // The map's keys are the object names of the line edits. A key must match one exactly,
            // since the result of findChild is used directly.
            for (auto it = typed.begin(); it != typed.end(); ++it)
                dlg.findChild<QLineEdit*>(it.key())->setText(it.value());
            // Set by hand so that the dialog counts as changed even when typed is empty, as in the
            // paste test, where the values it opens with are accepted as they are.
            dlg.ChangesMade = true;
            // Whether OK was refused is read from the number of message boxes: one more after the
            // click than before means that a check failed.
            const qsizetype boxes = prompts().callsOf(QStringLiteral("message")).size();
            dlg.OKButton_Click();
            if (prompts().callsOf(QStringLiteral("message")).size() > boxes)
                dlg.Cancel = true;   // refused: the user gives up
        });
    }
    QStringList titles() const
    {
        // The cast is needed because prompts() is not const; the calls are only read. The list
        // covers input boxes as well as messages, in the order they came up.
        QStringList out;
        for (const auto& c : const_cast<TileDesignerWindow*>(this)->prompts().calls)
            out << c.title;
        return out;
    }

    // Written only when a menu opens. Tests put "untouched" in it first and look for that word
    // afterwards to prove that no menu came up.
    QStringList offered;
    QString dialogTitle;
    QStringList dialogShown;
};

} // namespace

TEST_F(TileDesignerWindow, LaysOutTheCollectionAndAddsAPageAndAButtonByRightClick)
{
    // No pages, so the script starts without a working page. The size gives 5 * 21 = 105 cells,
    // the number of characters expected in the colour layer.
    auto c = collection(5, 21, {});
    design(c, [&](TileDesigner& d) {
        EXPECT_EQ(d.window.windowTitle(), QStringLiteral("Design BrioPanels Collection"));
        EXPECT_EQ(d.window.mnuFileSaveAll->text(), QStringLiteral("&Export Collection"));
        EXPECT_TRUE(d.window.hostGrid->isHidden());
        EXPECT_EQ(d.window.pageGrid->rows(), 5);
        EXPECT_EQ(d.window.pageGrid->cols(), 21);
        // A chessboard whose first cell is gray.
        ASSERT_EQ(d.colourLayer.size(), 105);
        const int gray = ScreenReco_Design_Color_GetCode(QStringLiteral("white"), QStringLiteral("gray"));
        const int white = ScreenReco_Design_Color_GetCode(QStringLiteral("black"), QStringLiteral("white"));
        EXPECT_EQ(d.colourLayer.at(0).unicode(), gray);
        EXPECT_EQ(d.colourLayer.at(1).unicode(), white);
        EXPECT_EQ(d.colourLayer.at(21).unicode(), white);   // row 2 starts white
        EXPECT_EQ(d.colourLayer.at(22).unicode(), gray);
        EXPECT_EQ(d.txtTileName->text(), QStringLiteral("Dock"));
        EXPECT_EQ(d.cmbTileVAlign->currentText(), QStringLiteral("Bottom"));

        // No page yet: no buttons.
        choose(QStringLiteral("popAddGUIButton"));
        // The driver would accept a menu here, so the empty list afterwards shows that the click
        // ended in the message box before any menu was built.
        rightClickCell(d, 0);
        EXPECT_EQ(titles(), QStringList{"Cannot Add Elements"});
        EXPECT_TRUE(offered.isEmpty());

        // A page from the page list's pop-up on empty space; a taken name asks again.
        choose(QStringLiteral("popAddPage"));
        // The blanks around the name are expected to be cut off: the list below shows "Main".
        prompts().inputs = {QStringLiteral(" Main ")};
        // A null item stands for a click beside the rows. Only adding makes sense there, and the
        // other entries are expected to be offered disabled.
        d.lvPages_MouseDown(nullptr, Qt::RightButton, Qt::NoModifier);
        EXPECT_EQ(offered, (QStringList{"popEdit-", "popDeletePage-", "popAddPage", "popCopy-", "popPaste-",
                                        "popPageMoveUp-", "popPageMoveDown-"}));
        d.runPending();
        // The first name is taken and leads to a message box, which the queued OK answers; the
        // second input is then used. "main" next to "Main" is accepted, so names that differ only
        // in case count as different.
        prompts().inputs = {QStringLiteral("Main"), QStringLiteral("main")};
        prompts().answers = {ui::Answer::OK};
        d.BrioPanels_Design_Page_Add(nullptr);
        EXPECT_EQ(pageRows(d), (QStringList{"1:Main:0", "2:main:0"}));
        EXPECT_EQ(thisTilePage->pageName, QStringLiteral("main"));
        EXPECT_TRUE(d.tileChangesMade);

        // A right click on row 2, column 3 offers the button; the dialog opens on that cell.
        prompts().calls.clear();
        choose(QStringLiteral("popAddGUIButton"));
        dialogAnswers({{"txtTileButtonCaption", "Go"}, {"txtTileButtonScript", "[tile_next]"}, {"txtTileButtonWidth", "2"}});
        rightClickCell(d, 21 + 2);
        EXPECT_EQ(offered, QStringList{"popAddGUIButton"});
        // For this command the dialog's results are looked at only after runPending(), so the call
        // has to come between the click and the checks.
        d.runPending();
        EXPECT_EQ(dialogTitle, QStringLiteral("Add Tile Button"));
        // Cell 21 + 2 = 23 is row 2, column 3 counted from 1. Height and width start at 1 and the
        // caption is empty.
        EXPECT_EQ(dialogShown, (QStringList{"2", "3", "1", "1", ""}));
        EXPECT_TRUE(prompts().calls.isEmpty());
        // The key has a row of two digits and a column of three.
        EXPECT_EQ(keys(*thisTilePage->pageElements), QStringList{"Row 02 Col 003"});
        EXPECT_EQ(thisTilePage->pageElements->Item(1)->elementScript, QStringLiteral("[tile_next]"));
        EXPECT_TRUE(d.window.ChangesMade);
        EXPECT_EQ(pageRows(d).last(), QStringLiteral("2:main:1"));
        ASSERT_EQ(d.window.lvElements->count(), 1);
        EXPECT_EQ(d.window.lvElements->item(0)->text(), QStringLiteral("Row 02 Col 003 (Button)"));
        const QList<TileButtonControl*> controls = shown(d);
        ASSERT_EQ(controls.size(), 1);
        CellGrid* g = d.window.pageGrid;
        // The control starts at the corner of its cell and covers two cells in width, the value
        // typed into the dialog, and one in height. Its tag is the position as two digits for the
        // row and three for the column, hence "02003".
        EXPECT_EQ(controls[0]->geometry(), QRect(g->cellRect(23).topLeft(), QSize(2 * g->cellWidth(), g->cellHeight())));
        EXPECT_EQ(controls[0]->tag, QStringLiteral("02003"));
        // The stored page is not touched until the page is stored.
        EXPECT_EQ(c->tilePages->Item(2)->pageElements->Count(), 0);
        d.window.closeByCode(true);
    });
}

// The page list's three columns share its width but each shows its header whole.
TEST_F(TileDesignerWindow, PageListShowsEveryHeaderWhole)
{
    auto c = collection(5, 21, {QStringLiteral("Main"), QStringLiteral("Second")});
    design(c, [&](TileDesigner& d) {
        // The columns get their final widths when the window is laid out, so it has to be shown
        // and its events handled before any width is read.
        d.window.show();
        QApplication::processEvents();
        ASSERT_EQ(d.lvPages->columnCount(), 3);
        const QFontMetrics fm(d.lvPages->header()->font());
        for (int i = 0; i < 3; ++i) {
            const QString header = d.lvPages->headerItem()->text(i);
            // Two measures are used: the header's own size hint, which includes its margins, and
            // the bare width of the text in the header font, which the column must exceed.
            EXPECT_GE(d.lvPages->columnWidth(i), d.lvPages->header()->sectionSizeHint(i)) << qPrintable(header);
            EXPECT_GT(d.lvPages->columnWidth(i), fm.horizontalAdvance(header)) << qPrintable(header);
        }
        EXPECT_EQ(pageRows(d), (QStringList{"1:Main:0", "2:Second:0"}));
        fitsAndShot(d.window, "tile-page-list");
        d.window.closeByCode(true);
    });
}

TEST_F(TileDesignerWindow, ButtonChecksRefuseOverlapAndRangesButNotTheButtonItself)
{
    // A covers columns 1 and 2 of row 1. B covers columns 20 and 21 of row 5 and so touches the
    // last column without passing it.
    auto c = collection(5, 21, {QStringLiteral("Main")}, {{button(1, 1, 1, 2, "A"), button(5, 20, 1, 2, "B")}});
    design(c, [&](TileDesigner& d) {
        struct Case {
            int cell;
            QMap<QString, QString> typed;
            const char* title;
            const char* text;
        };
        // Each case starts from cell 5, which is row 1, column 6, and breaks one rule. Column 2
        // lands on the second cell of A. A width of 18 is over the limit of 16. A transparency of
        // 101 is one too many. A caption of blanks counts as empty.
        const Case cases[] = {
            {5, {{"txtTileButtonCaption", "X"}, {"txtTileButtonScript", "x"}, {"txtTileButtonCol", "2"}},
             "Element Overlap Not Allowed",
             "This element will overlap another element in this BrioPanel Page."},
            {5, {{"txtTileButtonCaption", "X"}, {"txtTileButtonScript", "x"}, {"txtTileButtonWidth", "18"}},
             "Invalid Width", "The Width must be between 1 and 16."},
            {5, {{"txtTileButtonCaption", "X"}, {"txtTileButtonScript", "x"}, {"txtTileButtonTransparency", "101"}},
             "BrioPanel Button Transparency",
             "Valid values for the BrioPanel Button Transparency are 0 (Opaque) to 100 (Transparent)."},
            {5, {{"txtTileButtonCaption", "  "}, {"txtTileButtonScript", "x"}}, "BrioPanel Button Caption",
             "A value for the BrioPanel Button Caption must be entered."},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(k.title);
            prompts().calls.clear();
            choose(QStringLiteral("popAddGUIButton"));
            dialogAnswers(k.typed);
            rightClickCell(d, k.cell);
            d.runPending();
            // Exactly one box: the first failed check is reported and the others are not. The
            // unchanged keys and flag below show that a refused button leaves no trace on the
            // page.
            ASSERT_EQ(prompts().calls.size(), 1);
            EXPECT_EQ(prompts().calls[0].title, QString::fromLatin1(k.title));
            EXPECT_EQ(prompts().calls[0].text, QString::fromLatin1(k.text));
            EXPECT_EQ(keys(*thisTilePage->pageElements), (QStringList{"Row 01 Col 001", "Row 05 Col 020"}));
            EXPECT_FALSE(d.window.ChangesMade);
        }

        // Editing A where it stands passes; 12.7 is stored as 12, and A goes last.
        prompts().calls.clear();
        // The update works on selectedTileElement, so it is set by hand here in place of a click
        // on the control.
        d.selectedTileElement = thisTilePage->pageElements->Item(QStringLiteral("Row 01 Col 001"));
        dialogAnswers({{"txtTileButtonCaption", "A2"}, {"txtTileButtonTransparency", "12.7"}});
        // Position and size stay as shown, so the new A covers the same cells as the stored one.
        // The overlap check has to leave out the button being edited, otherwise no button could be
        // changed in place.
        d.BrioPanels_Design_Element_Update();
        EXPECT_EQ(dialogTitle, QStringLiteral("Update Tile Button"));
        EXPECT_EQ(dialogShown, (QStringList{"1", "1", "1", "2", "A"}));
        EXPECT_TRUE(prompts().calls.isEmpty());
        EXPECT_EQ(keys(*thisTilePage->pageElements), (QStringList{"Row 05 Col 020", "Row 01 Col 001"}));
        // Item() counts from 1, so Item(2) is the last of the two buttons, where the updated A now
        // stands.
        EXPECT_EQ(thisTilePage->pageElements->Item(2)->elementCaption, QStringLiteral("A2"));
        EXPECT_EQ(thisTilePage->pageElements->Item(2)->elementTransparency, 12);
        EXPECT_TRUE(d.window.ChangesMade);
        d.window.closeByCode(true);
    });
}

TEST_F(TileDesignerWindow, ButtonMenuCopiesPastesAndDeletes)
{
    clsTileElement a = button(1, 1, 1, 4, "Fill me");
    a.elementJustification = QStringLiteral("F");
    a.elementBackgroundRGB = QStringLiteral("112233");
    a.elementTransparency = 40;
    auto c = collection(5, 21, {QStringLiteral("Main")}, {{a, button(3, 1, 1, 2, "B")}});
    design(c, [&](TileDesigner& d) {
        // Looks the control up by key each time instead of keeping a pointer, because the designer
        // may assign its controls anew after a change. A key that is not on the page gives null.
        auto controlOf = [&](const char* key) -> TileButtonControl* {
            const auto b = thisTilePage->pageElements->Item(QString::fromLatin1(key));
            return b ? d.controlOf(*b) : nullptr;
        };
        // A fill caption is drawn at the first even size from 10 up that reaches 98 % of the
        // button's inner width or height.
        TileButtonControl* fill = controlOf("Row 01 Col 001");
        ASSERT_NE(fill, nullptr);
        // Grabbing the control paints it, and the font size is read only after that.
        fill->grab();
        const int size = fill->fontSize;
        EXPECT_TRUE(size >= 10 && size % 2 == 0) << size;
        // Works out the rule on its own with the same font families, so the test does not depend
        // on the control's arithmetic. The 4 pixels taken off width and height leave the inner
        // area.
        auto reaches = [&](int points) {
            QFont f;
            f.setFamilies({fill->fontName, QStringLiteral("FontAwesome")});
            f.setPointSize(points);
            const QFontMetrics m(f);
            return m.horizontalAdvance(QStringLiteral("Fill me")) >= 0.98 * (fill->width() - 4)
                   || m.height() >= 0.98 * (fill->height() - 4);
        };
        EXPECT_TRUE(reaches(size));
        // At the smallest size there is no smaller one that should have failed. At 14, for
        // example, 12 must not reach the limit.
        if (size > 10) {
            EXPECT_FALSE(reaches(size - 2));
        }

        // Copy Attributes from A, Paste Attributes onto B; Copy Button from B.
        choose(QStringLiteral("popCopyColors"));
        send(fill, QEvent::MouseButtonPress, {2, 2}, Qt::RightButton, Qt::RightButton);
        // Nothing has been copied yet, so the menu offers no entry for pasting attributes; after
        // the copy the next menu does.
        EXPECT_EQ(offered, (QStringList{"popEdit", "popDelete", "popCopy", "popCopyColors"}));
        choose(QStringLiteral("popPasteColors"));
        send(controlOf("Row 03 Col 001"), QEvent::MouseButtonPress, {2, 2}, Qt::RightButton, Qt::RightButton);
        EXPECT_TRUE(offered.contains(QStringLiteral("popPasteColors")));
        const auto b = thisTilePage->pageElements->Item(QStringLiteral("Row 03 Col 001"));
        EXPECT_EQ(b->elementBackgroundRGB, QStringLiteral("112233"));
        EXPECT_EQ(b->elementJustification, QStringLiteral("F"));
        EXPECT_EQ(b->elementTransparency, 40);
        // The caption shows where the paste stops: colours, alignment and transparency come from
        // A, while the text remains B's own.
        EXPECT_EQ(b->elementCaption, QStringLiteral("B"));
        EXPECT_TRUE(d.window.ChangesMade);
        choose(QStringLiteral("popCopy"));
        send(controlOf("Row 03 Col 001"), QEvent::MouseButtonPress, {2, 2}, Qt::RightButton, Qt::RightButton);
        // This compares pointers: the buffer holds the very button that is on the page, not a
        // duplicate of it.
        EXPECT_EQ(copiedTileElement, b);

        // Paste at row 5, column 10: the dialog comes filled from the copied button.
        choose(QStringLiteral("popPasteElement"));
        dialogAnswers({});
        // 4 * 21 + 9 = 93, which is row 5, column 10 counted from 1. The dialog must show this
        // cell, not row 3, column 1, where the copied button stands.
        rightClickCell(d, 4 * 21 + 9);
        EXPECT_EQ(offered, (QStringList{"popAddGUIButton", "popPasteElement"}));
        d.runPending();
        EXPECT_EQ(dialogTitle, QStringLiteral("Paste Tile Button"));
        EXPECT_EQ(dialogShown, (QStringList{"5", "10", "1", "2", "B"}));
        const auto pasted = thisTilePage->pageElements->Item(QStringLiteral("Row 05 Col 010"));
        ASSERT_TRUE(pasted);
        // The colour that B took over from A goes along with the paste, since the copy was made
        // after the attributes had been pasted.
        EXPECT_EQ(pasted->elementBackgroundRGB, QStringLiteral("112233"));
        EXPECT_EQ(pasted->elementScript, QStringLiteral("[enter]"));

        // Delete asks; No keeps it, Yes removes it and selects the first row left.
        d.selectedTileElement = pasted;
        // The first pass answers No. The second can find the control again only because the button
        // is still there, so it checks the first pass as well.
        for (ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
            prompts().calls.clear();
            prompts().answers = {answer};
            choose(QStringLiteral("popDelete"));
            send(controlOf("Row 05 Col 010"), QEvent::MouseButtonPress, {2, 2}, Qt::RightButton, Qt::RightButton);
            ASSERT_EQ(prompts().calls.size(), 1);
            EXPECT_EQ(prompts().calls[0].title, QStringLiteral("Delete Tile Button"));
        }
        EXPECT_EQ(keys(*thisTilePage->pageElements), (QStringList{"Row 01 Col 001", "Row 03 Col 001"}));
        EXPECT_EQ(shown(d).size(), 2);
        EXPECT_EQ(d.window.lvElements->count(), 2);
        EXPECT_EQ(d.selectedTileElement->key, QStringLiteral("Row 01 Col 001"));
        d.window.closeByCode(true);
    });
}

TEST_F(TileDesignerWindow, AttributesCopiedOnAPageButtonPasteOntoATileButtonAndBack)
{
    clsTileElement a = button(1, 1, 1, 4, "A");
    a.elementTransparency = 40;
    auto c = collection(5, 21, {QStringLiteral("Main")}, {{a}});
    // Copied from a graphical button of a page: colours and alignment, the transparency left alone.
    Design_CopyAttributes(QStringLiteral("[rgb 101010,202020,303030,R]Go"));
    // The text copied above carries no transparency. A value set by hand shows that the paste
    // takes whatever the buffer holds, here 7 in place of the button's 40.
    copiedAttributes().transparency = 7;
    design(c, [&](TileDesigner& d) {
        const auto b = thisTilePage->pageElements->Item(QStringLiteral("Row 01 Col 001"));
        TileButtonControl* control = d.controlOf(*b);
        ASSERT_NE(control, nullptr);
        choose(QStringLiteral("popPasteColors"));
        send(control, QEvent::MouseButtonPress, {2, 2}, Qt::RightButton, Qt::RightButton);
        EXPECT_TRUE(offered.contains(QStringLiteral("popPasteColors")));
        EXPECT_EQ((QStringList{b->elementBackgroundRGB, b->elementCaptionRGB, b->elementBorderRGB, b->elementJustification}),
                  (QStringList{"101010", "202020", "303030", "R"}));
        EXPECT_EQ(b->elementTransparency, 7);
        EXPECT_EQ(b->elementCaption, QStringLiteral("A"));

        // Copied from a tile button, the page design's buffer holds all five.
        b->elementBackgroundRGB = QStringLiteral("ABCDEF");
        b->elementTransparency = 55;
        choose(QStringLiteral("popCopyColors"));
        send(control, QEvent::MouseButtonPress, {2, 2}, Qt::RightButton, Qt::RightButton);
        const CopiedAttributes& buffer = copiedAttributes();
        EXPECT_EQ((QStringList{buffer.background, buffer.caption, buffer.border, buffer.justification}),
                  (QStringList{"ABCDEF", "202020", "303030", "R"}));
        EXPECT_EQ(buffer.transparency, 55);
        d.window.closeByCode(true);
    });
    // A copy from a graphical button afterwards resets the colours but keeps the transparency.
    Design_CopyAttributes(QStringLiteral("Plain"));
    EXPECT_EQ(copiedAttributes().background, QStringLiteral("888888"));
    EXPECT_EQ(copiedAttributes().transparency, 55);
}

TEST_F(TileDesignerWindow, DraggedButtonsStayOnTheGridAndOffOtherButtons)
{
    auto c = collection(5, 21, {QStringLiteral("Main")}, {{button(1, 1, 1, 2, "A"), button(3, 10, 1, 1, "B")}});
    design(c, [&](TileDesigner& d) {
        CellGrid* g = d.window.pageGrid;
        auto controlOf = [&](const char* key) -> TileButtonControl* {
            const auto b = thisTilePage->pageElements->Item(QString::fromLatin1(key));
            return b ? d.controlOf(*b) : nullptr;
        };
        // Far past the right edge: its left edge lands on column 20.
        ASSERT_NE(controlOf("Row 01 Col 001"), nullptr);
        // The travel of 40 columns is far more than the grid has. A button two columns wide can
        // start at column 21 - 2 + 1 = 20 at most, so it is held there.
        drag(controlOf("Row 01 Col 001"), QPoint(40 * g->cellWidth(), 0));
        EXPECT_EQ(keys(*thisTilePage->pageElements), (QStringList{"Row 03 Col 010", "Row 01 Col 020"}));
        EXPECT_TRUE(prompts().calls.isEmpty());
        EXPECT_TRUE(d.window.ChangesMade);
        // A button's key follows its position, so after a move the control must be looked up under
        // the new key.
        TileButtonControl* moved = controlOf("Row 01 Col 020");
        ASSERT_NE(moved, nullptr);
        // Cell 19 counted from 0 is row 1, column 20.
        EXPECT_EQ(moved->geometry().topLeft(), g->cellRect(19).topLeft());
        EXPECT_EQ(d.selectedTileElement->key, QStringLiteral("Row 01 Col 020"));

        // Onto B: refused, B and the moved button stay.
        ASSERT_NE(controlOf("Row 03 Col 010"), nullptr);
        // Ten columns right and two rows up take B from row 3, column 10 to row 1, column 20,
        // where A now stands.
        drag(controlOf("Row 03 Col 010"), QPoint(10 * g->cellWidth(), -2 * g->cellHeight()));
        ASSERT_EQ(prompts().calls.size(), 1);
        EXPECT_EQ(prompts().calls[0].title, QStringLiteral("Tile Element Overlap Not Allowed"));
        EXPECT_EQ(keys(*thisTilePage->pageElements), (QStringList{"Row 03 Col 010", "Row 01 Col 020"}));
        // A refused drop must also take away the outline drawn during the drag, so an empty
        // rectangle is expected.
        EXPECT_EQ(g->dragOutline(), QRect());
        d.window.closeByCode(true);
    });
}

TEST_F(TileDesignerWindow, PagesAreRenamedMovedDroppedAndDeletedInTheCollection)
{
    auto c = collection(5, 21, {"P1", "P2", "P3", "P4"}, {{button(1, 1, 1, 1, "a")}, {}, {button(2, 2, 1, 1, "c")}});
    design(c, [&](TileDesigner& d) {
        EXPECT_EQ(pageRows(d), (QStringList{"1:P1:1", "2:P2:0", "3:P3:1", "4:P4:0"}));
        // Rename the working page (P1).
        choose(QStringLiteral("popEdit"));
        prompts().inputs = {QStringLiteral(" First ")};
        d.lvPages_MouseDown(d.lvPages->topLevelItem(0), Qt::RightButton, Qt::NoModifier);
        d.runPending();
        ASSERT_EQ(prompts().callsOf(QStringLiteral("input")).size(), 1);
        // The box opens with the present name filled in.
        EXPECT_EQ(prompts().callsOf(QStringLiteral("input"))[0].extra, QStringLiteral("P1"));
        EXPECT_EQ(pageRows(d).first(), QStringLiteral("1:First:1"));
        // Another row gets no menu.
        offered = {QStringLiteral("untouched")};
        // The menu belongs to the working page only. The third row is another page, so the click
        // there must not open one.
        d.lvPages_MouseDown(d.lvPages->topLevelItem(2), Qt::RightButton, Qt::NoModifier);
        EXPECT_EQ(offered, QStringList{"untouched"});

        // Move Down from the menu, then page 1 dropped on page 3, page 4 on page 2.
        choose(QStringLiteral("popPageMoveDown"));
        d.lvPages_MouseDown(d.lvPages->topLevelItem(0), Qt::RightButton, Qt::NoModifier);
        EXPECT_EQ(pageRows(d), (QStringList{"1:P2:0", "2:First:1", "3:P3:1", "4:P4:0"}));
        // A dropped page goes in front of the page it is dropped on. P2 from row 1 onto P3 in row
        // 3 therefore ends in row 2, after First has moved up. Then P4 from row 4 onto P2 takes
        // row 2 and pushes P2 and P3 down.
        d.lvPages_OLEDragDrop(1, 3);
        EXPECT_EQ(pageRows(d), (QStringList{"1:First:1", "2:P2:0", "3:P3:1", "4:P4:0"}));
        d.lvPages_OLEDragDrop(4, 2);
        EXPECT_EQ(pageRows(d), (QStringList{"1:First:1", "2:P4:0", "3:P2:0", "4:P3:1"}));
        d.lvPages_OLEDragDrop(2, 0);   // below the last row: nothing moves
        d.lvPages_OLEDragDrop(2, 2);
        EXPECT_EQ(pageRows(d), (QStringList{"1:First:1", "2:P4:0", "3:P2:0", "4:P3:1"}));
        // The selection went along with the page dropped last and stayed there through the two
        // drops that moved nothing.
        EXPECT_EQ(d.lvPages->currentItem()->text(1), QStringLiteral("P4"));

        // Delete the page of the third row after the question: numbers close up, page 1 works.
        d.lvPages->setCurrentItem(d.lvPages->topLevelItem(2));
        prompts().calls.clear();
        prompts().answers = {ui::Answer::Yes};
        // Removal takes the current row of the list, which was set without a click, so the
        // question must name P2 and not the working page.
        d.BrioPanels_Design_Page_Remove();
        ASSERT_EQ(prompts().calls.size(), 1);
        EXPECT_EQ(prompts().calls[0].text, QStringLiteral("Are you sure that you want to delete the Tile Page named 'P2'?"));
        EXPECT_EQ(pageRows(d), (QStringList{"1:First:1", "2:P4:0", "3:P3:1"}));
        EXPECT_EQ(thisTilePage->pageName, QStringLiteral("First"));
        EXPECT_TRUE(d.tileChangesMade);

        // Copy the working page and paste it under a new name: the copy has buttons of its own.
        choose(QStringLiteral("popCopy"));
        d.lvPages_MouseDown(d.lvPages->topLevelItem(0), Qt::RightButton, Qt::NoModifier);
        ASSERT_TRUE(copiedTilePage);
        choose(QStringLiteral("popPaste"));
        prompts().inputs = {QStringLiteral("Again")};
        d.lvPages_MouseDown(d.lvPages->topLevelItem(0), Qt::RightButton, Qt::NoModifier);
        EXPECT_EQ(pageRows(d), (QStringList{"1:First:1", "2:P4:0", "3:P3:1", "4:Again:1"}));
        EXPECT_EQ(thisTilePage->pageName, QStringLiteral("Again"));
        thisTilePage->pageElements->Item(1)->elementCaption = QStringLiteral("changed");
        // The key still carries the old name P1, although the page is now called First. The
        // unchanged captions here and in the buffer show that copying and pasting each duplicate
        // the buttons: sharing them would let an edit of the pasted page reach the original.
        EXPECT_EQ(c->tilePages->Item(QStringLiteral("Page 1P1"))->pageElements->Item(1)->elementCaption, QStringLiteral("a"));
        EXPECT_EQ(copiedTilePage->pageElements->Item(1)->elementCaption, QStringLiteral("a"));
        d.window.closeByCode(true);
    });
}

TEST_F(TileDesignerWindow, QuestionOnAPageSwitchRefusesTheNextDragStartOnce)
{
    auto c = collection(5, 21, {"P1", "P2"}, {{button(1, 1, 1, 1, "a")}, {button(3, 3, 1, 1, "b")}});
    design(c, [&](TileDesigner& d) {
        EXPECT_TRUE(d.lvPages_OLEStartDrag());
        // Set by hand so that the switch has something to ask about without a real edit.
        d.window.ChangesMade = true;
        prompts().answers = {ui::Answer::Cancel};
        // Moving the selection and switching the page are two steps: the click handler runs after
        // the list already shows the new row, so on Cancel it has to set the selection back.
        d.lvPages->setCurrentItem(d.lvPages->topLevelItem(1));
        d.lvPages_Click();
        EXPECT_EQ(thisTilePage->pageName, QStringLiteral("P1"));   // Cancel: the working page stays
        EXPECT_EQ(d.lvPages->currentItem()->text(1), QStringLiteral("P1"));
        EXPECT_TRUE(d.window.ChangesMade);
        // The question came up in the middle of a mouse click, so the drag start that follows it
        // is refused. The refusal is used up by one call; the second is allowed again.
        EXPECT_FALSE(d.lvPages_OLEStartDrag());
        EXPECT_TRUE(d.lvPages_OLEStartDrag());

        prompts().answers = {ui::Answer::No};
        d.lvPages->setCurrentItem(d.lvPages->topLevelItem(1));
        d.lvPages_Click();
        EXPECT_EQ(thisTilePage->pageName, QStringLiteral("P2"));
        EXPECT_EQ(keys(*thisTilePage->pageElements), QStringList{"Row 03 Col 003"});
        EXPECT_FALSE(d.window.ChangesMade);
        // No throws the page's changes away and loads P2. Nothing was stored, so the collection
        // does not count as changed either.
        EXPECT_FALSE(d.tileChangesMade);
        EXPECT_FALSE(d.lvPages_OLEStartDrag());
        d.window.closeByCode(true);
    });
}

TEST_F(TileDesignerWindow, LeavingASinglePageListAsksAndNoRevertsTheGrid)
{
    // The answer to the question, then the keys expected on the working page and in the stored
    // page, and whether the collection counts as changed. No brings the working page back to the
    // stored one; Yes brings the stored one up to the working page.
    struct Case {
        ui::Answer answer;
        QStringList working;
        QStringList stored;
        bool collectionChanged;
    };
    const Case cases[] = {
        {ui::Answer::No, {"Row 01 Col 001"}, {"Row 01 Col 001"}, false},
        {ui::Answer::Yes, {"Row 01 Col 001", "Row 04 Col 004"}, {"Row 01 Col 001", "Row 04 Col 004"}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.answer));
        // Built anew for each case, because the Yes case changes it.
        auto c = collection(5, 21, {"Only"}, {{button(1, 1, 1, 1, "a")}});
        design(c, [&](TileDesigner& d) {
            choose(QStringLiteral("popAddGUIButton"));
            dialogAnswers({{"txtTileButtonCaption", "N"}, {"txtTileButtonScript", "n"}});
            // 3 * 21 + 3 = 66 is row 4, column 4, clear of the button at row 1, column 1.
            rightClickCell(d, 3 * 21 + 3);
            d.runPending();
            ASSERT_EQ(shown(d).size(), 2);
            prompts().calls.clear();
            prompts().answers = {k.answer};
            // With a single page there is no other row to click, so leaving the list is what
            // brings up the question.
            d.lvPages_LostFocus();
            ASSERT_EQ(prompts().calls.size(), 1);
            EXPECT_EQ(prompts().calls[0].text, QStringLiteral("Do you want to save your changes?"));
            EXPECT_EQ(keys(*thisTilePage->pageElements), k.working);
            EXPECT_EQ(keys(*c->tilePages->Item(1)->pageElements), k.stored);
            EXPECT_EQ(shown(d).size(), k.working.size());
            EXPECT_FALSE(d.window.ChangesMade);
            EXPECT_EQ(d.tileChangesMade, k.collectionChanged);
            // Only the collection's own change is asked about at Exit.
            prompts().calls.clear();
            prompts().answers = {ui::Answer::No};
            d.window.mnuFileExit_Click();
            // After Yes the page is stored, but the collection itself still has to be saved, so
            // one question follows. After No nothing is left to ask.
            EXPECT_EQ(prompts().calls.size(), k.collectionChanged ? 1 : 0);
        });
    }
}

TEST_F(TileDesignerWindow, SizeFieldsAreCheckedAgainstRangesAndEveryPage)
{
    // The button on Wide covers columns 15 to 15 + 5 - 1 = 19. That is why 18 columns are refused,
    // although the page being worked on would fit.
    auto c = collection(5, 21, {"Main", "Wide"}, {{button(1, 1, 1, 1, "a")}, {button(2, 15, 1, 5, "w")}});
    design(c, [&](TileDesigner& d) {
        struct Case {
            bool rows;
            const char* typed;
            const char* title;
            const char* text;
        };
        const Case cases[] = {
            {true, "28", "Invalid Tile Rows", "Tile Collection Rows must be between 1 and 27."},
            {false, "133", "Invalid Tile Columns", "Tile Collection Columns must be between 1 and 132."},
            {false, "18", "Invalid Tile Columns",
             "Tile Elements in the Page named 'Wide' extend beyond 18 columns.\r\n\r\nYou must adjust tile elements "
             "before changing the column size of the collection."},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(k.typed);
            prompts().calls.clear();
            QLineEdit* field = k.rows ? d.txtTileRows : d.txtTileCols;
            field->setText(QString::fromLatin1(k.typed));
            // setText does not move the focus, so the check made on leaving a field is called
            // directly. The argument picks the field: true for rows, false for columns.
            d.sizeFieldLeft(k.rows);
            ASSERT_EQ(prompts().calls.size(), 1);
            EXPECT_EQ(prompts().calls[0].title, QString::fromLatin1(k.title));
            EXPECT_EQ(prompts().calls[0].text, QString::fromLatin1(k.text));
            EXPECT_EQ(prompts().calls[0].icon, ui::Icon::Critical);
            EXPECT_EQ(field->text(), k.rows ? QStringLiteral("5") : QStringLiteral("21"));
            // One number checks both sizes: 5 * 1000 + 21 = 5021. A refused entry must change
            // neither, and the field goes back to the stored value.
            EXPECT_EQ(c->tileRows * 1000 + c->tileCols, 5021);
        }
        EXPECT_FALSE(d.tileChangesMade);
        // 27 rows pass and lay the grid out again.
        prompts().calls.clear();
        d.txtTileRows->setText(QStringLiteral("27"));
        d.sizeFieldLeft(true);
        EXPECT_TRUE(prompts().calls.isEmpty());
        EXPECT_EQ(c->tileRows, 27);
        EXPECT_EQ(d.window.pageGrid->rows(), 27);
        EXPECT_EQ(d.colourLayer.size(), 27 * 21);
        EXPECT_TRUE(d.tileChangesMade);
        // Laying the grid out again must not leave controls behind or add any: the working page
        // has one button.
        EXPECT_EQ(shown(d).size(), 1);

        // A page reaching row 6 does not paste into 5 rows.
        d.txtTileRows->setText(QStringLiteral("5"));
        d.sizeFieldLeft(true);
        copiedTilePage = std::make_shared<clsTilePage>();
        copiedTilePage->pageElements = std::make_shared<colTileElems>();
        // From row 4 with height 3 the button ends in row 6, and from column 2 with width 4 it
        // ends in column 5. That is the 6x5 named in the message; the six rows do not fit into
        // five.
        copiedTilePage->pageElements->Add(button(4, 2, 3, 4, "tall"), QStringLiteral("Row 04 Col 002"));
        prompts().calls.clear();
        choose(QStringLiteral("popPaste"));
        d.lvPages_MouseDown(d.lvPages->topLevelItem(0), Qt::RightButton, Qt::NoModifier);
        ASSERT_EQ(prompts().calls.size(), 1);
        EXPECT_EQ(prompts().calls[0].text,
                  QStringLiteral("The 6x5 page is too large to paste into this 5x21 BrioPanel Collection."));
        EXPECT_EQ(c->tilePages->Count(), 2);
        d.window.closeByCode(true);
    });
}

TEST_F(TileDesignerWindow, WithoutRightsItOpensReadOnlyAndStoresNothing)
{
    // The rights have to be in place before the window opens, since the state of its fields is
    // checked from the first line of the script.
    rights(false);
    auto c = collection(5, 21, {"Main"}, {{button(1, 1, 1, 1, "a")}});
    const bool saved = design(c, [&](TileDesigner& d) {
        EXPECT_FALSE(d.editable);
        fitsAndShot(d.window, "tiledesigner_readonly");
        EXPECT_FALSE(d.window.mnuFileSave->isVisible());
        EXPECT_FALSE(d.window.mnuFileSaveAll->isVisible());
        // The casts give the list one common type; without them the compiler could not deduce it
        // from the different widget classes.
        for (QWidget* w : {static_cast<QWidget*>(d.txtTileName), static_cast<QWidget*>(d.txtTileRows),
                           static_cast<QWidget*>(d.ckTileHUpscale), static_cast<QWidget*>(d.cmbTileVAlign)})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // No pop-up anywhere, no drag, no dialog.
        choose(QStringLiteral("popAddGUIButton"));
        offered = {QStringLiteral("untouched")};
        // Cell 40 is row 2, column 20, an empty place where a user with edit rights would be
        // offered a new button.
        rightClickCell(d, 40);
        d.lvPages_MouseDown(d.lvPages->topLevelItem(0), Qt::RightButton, Qt::NoModifier);
        EXPECT_EQ(offered, QStringList{"untouched"});
        ASSERT_EQ(shown(d).size(), 1);
        drag(shown(d)[0], QPoint(5 * d.window.pageGrid->cellWidth(), 0));
        // Called directly, past the menus that are missing here, to show that the commands
        // themselves also refuse to work on a read-only designer.
        d.BrioPanels_Design_Element_Update();
        d.BrioPanels_Design_Page_Add(nullptr);
        EXPECT_EQ(keys(*thisTilePage->pageElements), QStringList{"Row 01 Col 001"});
        EXPECT_EQ(c->tilePages->Count(), 1);
        EXPECT_FALSE(d.window.ChangesMade);
        EXPECT_FALSE(d.tileChangesMade);
        // Saving is called although its menu entry is hidden, and must neither store anything nor
        // put up a box. Exit then asks nothing, as nothing was changed.
        d.window.mnuFileSave_Click();
        d.window.mnuFileExit_Click();
        EXPECT_TRUE(prompts().calls.isEmpty());
    });
    EXPECT_FALSE(saved);
}

// --- against the stand-in server ---------------------------------------------------------------------

namespace {

// The sample is read from the source tree as the text expected on the server before any save. If
// it cannot be opened the result is empty, and the comparisons with the server's file then fail.
QByteArray sampleFile()
{
    QFile f(QStringLiteral(QV_SOURCE_DIR "/simserver/sample/briopanels.xml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QByteArray> tilesOf(const QByteArray& file)
{
    QList<QByteArray> out;
    for (const QByteArray& line : file.split('\n')) {
        const QByteArray t = line.trimmed();
        // Relies on each collection standing on a line of its own. The blank after the name keeps
        // out other tags that begin with the same letters. The lines are trimmed, so indentation
        // and line ends do not count in comparisons.
        if (t.startsWith("<tile "))
            out << t;
    }
    return out;
}

// Counts the upload requests for the panels file. Attempts the server refused are counted too: a
// failed save followed by a good one gives 2.
int puts(const Sim& sim)
{
    int n = 0;
    for (const QString& r : sim.requests())
        n += r.startsWith(QLatin1String("A8~0B~P~")) && r.contains(kFile) ? 1 : 0;
    return n;
}

class TileDesignerSaves : public TileDesignerWindow {
protected:
    // Adds a server with the simulator's port, so the simulator has to be running before this is
    // called. The one added in SetUp is not the one used by these tests.
    void logOn(quint16 port)
    {
        addServer(port, 210);
        rights(true);
    }
    void select(const QString& key)
    {
        // The menu commands act on the current row of the list, so a test selects a collection
        // before it designs or copies one. A missing row ends only this helper.
        ui::ListRow* row = main.list.row(key);
        ASSERT_NE(row, nullptr);
        main.list.setCurrentRow(row);
    }
    // A button at cell through the grid's pop-up and the dialog.
    void addButton(TileDesigner& d, int cell, const QMap<QString, QString>& typed)
    {
        // Both answers are set before the click, because the menu opens during the click and the
        // dialog may follow at once in the same chain of calls.
        choose(QStringLiteral("popAddGUIButton"));
        dialogAnswers(typed);
        rightClickCell(d, cell);
        d.runPending();
    }
    qv::admin::test::ViewWindow main;
};

} // namespace

TEST_F(TileDesignerSaves, DesignedCollectionIsSavedInPlaceAndEveryOtherByteKept)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    BrioPanels_Configure();
    select(QStringLiteral("ID 1"));
    // Every later comparison is made against this text, so a change to the sample file moves the
    // expected values along, except for those written out below.
    const QByteArray before = sampleFile();
    frmScreenDesigner::modalDriver() = [&](frmScreenDesigner&) {
        TileDesigner& d = *TileDesigner::current();
        // Page 2 gets a button and a new name; the page order is turned round by a drop.
        d.lvPages->setCurrentItem(d.lvPages->topLevelItem(1));
        d.lvPages_Click();
        // The script begins with two blanks and the caption holds a bracketed code; both have to
        // arrive in the file unchanged. Font, colours and alignment are not typed, so the values
        // written for them are the dialog's own.
        addButton(d, 0, {{"txtTileButtonCaption", "[uni f0d1] Load"}, {"txtTileButtonScript", "  [tile_show 9,3]LOAD[tile_cycle]"},
                         {"txtTileButtonHeight", "1"}, {"txtTileButtonWidth", "1"}, {"txtTileButtonTransparency", "5"}});
        prompts().inputs = {QStringLiteral("Ship")};
        d.BrioPanels_Design_Page_Edit();
        d.lvPages_OLEDragDrop(3, 1);
        d.txtTileName->setText(QStringLiteral("Receiving 2"));
        ASSERT_TRUE(d.tileChangesMade);
        fitsAndShot(d.window, "tiledesigner");
        d.window.mnuFileSave_Click();
        EXPECT_EQ(d.window.result(), QDialog::Accepted);
    };
    BrioPanels_Design();
    // One save makes one upload, although a page, its order and the collection's name were all
    // changed.
    ASSERT_EQ(puts(sim), 1);
    const QByteArray after = sim.readStored(kFile, 1);
    const QList<QByteArray> old = tilesOf(before), now = tilesOf(after);
    ASSERT_EQ(now.size(), 3);
    // The two collections that were not designed move up one place and keep every byte.
    EXPECT_EQ(now.at(0), old.at(1));
    EXPECT_EQ(now.at(1), old.at(2));
    // Collection 1 stands last; its pages keep their places in the collection with their new
    // numbers, page 2 renamed with its new button last.
    const QByteArray expected =
        R"(<tile id="1" rows="5" cols="21" hupscale="true" halign="left" vupscale="true" valign="bottom">Receiving 2)"
        R"(<page number="2">Main<element type="button" row="1" col="1" height="1" width="4" caption="Enter" )";
    // Dropping Counts on Main changed only the numbers: Main is now 2, Ship 3 and Counts 1, while
    // the page elements stay in their former sequence. The number attribute is therefore what
    // fixes the order, and not the position in the file.
    EXPECT_TRUE(now.at(2).startsWith(expected)) << now.at(2).constData();
    EXPECT_TRUE(now.at(2).endsWith(
        R"(<page number="3">Ship<element type="button" row="2" col="2" height="3" width="10" caption="Ship &amp; Print" )"
        R"(font="CK75~Roboto|[designer]~FontAwesome" just="C" trans="0" caption_rgb="FFFFFF" background_rgb="404040" )"
        R"(border_rgb="FFFFFF" menu="true" keyboard="false"> [tile_hide]SHIP</element>)"
        R"(<element type="button" row="1" col="1" height="1" width="1" caption="[uni f0d1] Load" font="[designer]~Roboto" )"
        R"(just="C" trans="5" caption_rgb="FFFFFF" background_rgb="888888" border_rgb="FFFFFF" menu="false" )"
        R"(keyboard="false">  [tile_show 9,3]LOAD[tile_cycle]</element></page><page number="1">Counts</page></tile>)"))
        << now.at(2).constData();
    // Read back, the pages come in their new order.
    QStringList names;
    for (const auto& p : BrioPanels_PagesInOrder(*tileCollections.Item(QStringLiteral("ID 1"))))
        names << p->pageName;
    EXPECT_EQ(names, (QStringList{"Counts", "Main", "Ship"}));
    // Outside the tile lines the file is byte for byte what it was.
    QByteArray restBefore = before, restAfter = after;
    for (const QByteArray& t : old)
        restBefore.replace(t, "");
    for (const QByteArray& t : now)
        restAfter.replace(t, "");
    EXPECT_EQ(restAfter, restBefore);
    // The columns are name, rows, columns and number of pages; the list has to show the new name
    // without another fetch.
    EXPECT_EQ(main.list.row(QStringLiteral("ID 1"))->subItems(), (QStringList{"Receiving 2", "5", "21", "3"}));
}

TEST_F(TileDesignerSaves, AFailedUploadKeepsTheDesignerOpenWithItsChanges)
{
    // The simulator refuses the first upload of the file and accepts the next, so one test can
    // follow a failure and the retry.
    Sim sim({QStringLiteral("--refuse-put"), kFile + QStringLiteral(":1")});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    BrioPanels_Configure();
    select(QStringLiteral("ID 7"));
    frmScreenDesigner::modalDriver() = [&](frmScreenDesigner&) {
        TileDesigner& d = *TileDesigner::current();
        // Export runs only with nothing pending.
        const QString exported = tmp_.filePath(QStringLiteral("picking.xml"));
        prompts().paths = {exported};
        d.window.mnuFileSaveAll_Click();
        EXPECT_TRUE(QFile::exists(exported));
        // This collection has 40 columns, so 2 * 40 + 5 = 85 is row 3, column 6, the key expected
        // last on the page below.
        addButton(d, 2 * 40 + 5, {{"txtTileButtonCaption", "Kept"}, {"txtTileButtonScript", "K"}});
        prompts().calls.clear();
        d.window.mnuFileSaveAll_Click();
        ASSERT_EQ(prompts().calls.size(), 1);
        EXPECT_EQ(prompts().calls[0].text, QStringLiteral("You cannot export a BrioPanels Collection while changes are pending."));
        prompts().calls.clear();
        d.window.mnuFileSave_Click();
        ASSERT_EQ(prompts().calls.size(), 1);
        EXPECT_EQ(prompts().calls[0].title, QStringLiteral("Save BrioPanels File"));
        // A refused upload must not close the window as accepted. The new button and the changed
        // flag remain, which is what lets the second attempt send the same edit.
        EXPECT_NE(d.window.result(), QDialog::Accepted);
        EXPECT_FALSE(d.saved);
        EXPECT_TRUE(d.window.status->text().contains(QStringLiteral("not saved")));
        EXPECT_EQ(keys(*thisTilePage->pageElements), (QStringList{"Row 04 Col 038", "Row 01 Col 001", "Row 03 Col 006"}));
        EXPECT_TRUE(d.tileChangesMade);
        // The next try goes through.
        d.window.mnuFileSave_Click();
        EXPECT_EQ(d.window.result(), QDialog::Accepted);
        EXPECT_TRUE(d.saved);
    };
    BrioPanels_Design();
    ASSERT_EQ(puts(sim), 2);
    const QList<QByteArray> now = tilesOf(sim.readStored(kFile, 1));
    ASSERT_EQ(now.size(), 3);
    EXPECT_TRUE(now.at(2).startsWith(R"(<tile id="7" )"));
    EXPECT_TRUE(now.at(2).contains(R"(caption="Kept")"));
}

TEST_F(TileDesignerSaves, PageTwoEditedThenExitNoLeavesCollectionsAndBuffersAsTheyWere)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    BrioPanels_Configure();
    select(QStringLiteral("ID 1"));
    BrioPanels_Copy();
    ASSERT_TRUE(copiedTileCol);
    // Both collections are kept as text, so that any later difference in names, pages or buttons
    // shows up, even if the objects themselves stay the same.
    const QByteArray copiedBefore = BrioPanels_ExportText(*copiedTileCol);
    const QByteArray readBefore = BrioPanels_ExportText(*tileCollections.Item(QStringLiteral("ID 1")));
    frmScreenDesigner::modalDriver() = [&](frmScreenDesigner&) {
        TileDesigner& d = *TileDesigner::current();
        d.lvPages->setCurrentItem(d.lvPages->topLevelItem(1));
        d.lvPages_Click();
        ASSERT_EQ(thisTilePage->pageName, QStringLiteral("Shipping"));
        // The page is copied before it is edited. The checks at the end depend on this order: they
        // expect the buffer to hold the state from here.
        d.pageCopy();
        // Page 2 changed every way: a new button, attributes pasted onto its own, renamed, moved.
        addButton(d, 0, {{"txtTileButtonCaption", "New"}, {"txtTileButtonScript", "N"}});
        // Fills the attribute buffer from a graphical button's text, so that the pop-up on the
        // tile button has something to paste.
        Design_CopyAttributes(QStringLiteral("[rgb 101010,202020,303030,R]x"));
        choose(QStringLiteral("popPasteColors"));
        const auto ship = thisTilePage->pageElements->Item(QStringLiteral("Row 02 Col 002"));
        ASSERT_TRUE(ship);
        send(d.controlOf(*ship), QEvent::MouseButtonPress, {2, 2}, Qt::RightButton, Qt::RightButton);
        ASSERT_EQ(ship->elementBackgroundRGB, QStringLiteral("101010"));
        prompts().inputs = {QStringLiteral("Ship")};
        d.BrioPanels_Design_Page_Edit();
        d.lvPages_OLEDragDrop(2, 3);
        d.txtTileName->setText(QStringLiteral("Receiving 2"));
        prompts().calls.clear();
        prompts().answers = {ui::Answer::No};
        d.window.mnuFileExit_Click();
        ASSERT_EQ(prompts().calls.size(), 1);
        EXPECT_EQ(prompts().calls[0].title, QStringLiteral("Changes Pending"));
        EXPECT_FALSE(d.saved);
    };
    BrioPanels_Design();
    // After No, nothing may have been sent, and the list, the collection in memory and the two
    // copy buffers must all read as before. If the designer edited the original or shared its
    // pages or buttons, one of these would show the change.
    EXPECT_EQ(puts(sim), 0);
    EXPECT_EQ(sim.readFile(kFile), sampleFile());
    EXPECT_EQ(BrioPanels_ExportText(*tileCollections.Item(QStringLiteral("ID 1"))).toStdString(), readBefore.toStdString());
    EXPECT_EQ(BrioPanels_ExportText(*copiedTileCol).toStdString(), copiedBefore.toStdString());
    EXPECT_EQ(main.list.row(QStringLiteral("ID 1"))->subItems(), (QStringList{"Receiving", "5", "21", "3"}));
    // The copied page is page 2 as it was when copied.
    ASSERT_TRUE(copiedTilePage);
    EXPECT_EQ(copiedTilePage->pageName, QStringLiteral("Shipping"));
    EXPECT_EQ(keys(*copiedTilePage->pageElements), QStringList{"Row 02 Col 002"});
    // The button on the working page was changed to 101010, so 404040 here proves that the copied
    // page has buttons of its own.
    EXPECT_EQ(copiedTilePage->pageElements->Item(1)->elementBackgroundRGB, QStringLiteral("404040"));
}

TEST_F(TileDesignerSaves, ACollectionDesignedOverACutFetchIsRefusedAndKeptOpen)
{
    Sim sim({QStringLiteral("--cut-get"), kFile});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    BrioPanels_Configure();
    // Collections from a transfer that broke off are not taken over, not even the part that
    // arrived.
    EXPECT_EQ(tileCollections.Count(), 0);
    // The cut transfer is reported as a server not responding; the user logs on again.
    rights(true);
    frmScreenDesigner::modalDriver() = [&](frmScreenDesigner&) {
        TileDesigner& d = *TileDesigner::current();
        d.txtTileName->setText(QStringLiteral("Dock"));
        prompts().inputs = {QStringLiteral("Main")};
        d.BrioPanels_Design_Page_Add(nullptr);
        addButton(d, 0, {{"txtTileButtonCaption", "Go"}, {"txtTileButtonScript", "[enter]"}});
        ASSERT_TRUE(d.editable);
        prompts().calls.clear();
        d.window.mnuFileSave_Click();
        // Only the last box is looked at, so others may come before it; the last must name the
        // file that could not be saved.
        ASSERT_FALSE(prompts().calls.isEmpty());
        EXPECT_EQ(prompts().calls.last().title, QStringLiteral("Save BrioPanels File"));
        EXPECT_TRUE(prompts().calls.last().text.contains(kFile)) << prompts().calls.last().text.toStdString();
        EXPECT_NE(d.window.result(), QDialog::Accepted);
        EXPECT_FALSE(d.saved);
        // The refusal leaves the typed name and the new button in the designer, so the user's work
        // is not lost.
        EXPECT_EQ(thisTileCol->tileName, QStringLiteral("Dock"));
        EXPECT_EQ(keys(*thisTilePage->pageElements), QStringList{"Row 01 Col 001"});
        d.window.closeByCode(true);
    };
    // A null argument opens the designer on a new collection. The driver above has to be installed
    // first, as the window runs inside this call.
    BrioPanels_Add(nullptr);
    // A save built on the cut text would replace the whole file and drop the collections that were
    // never read, so no upload may be tried and the server's file must stay as it was.
    EXPECT_EQ(puts(sim), 0);
    EXPECT_EQ(sim.readFile(kFile), sampleFile());
    EXPECT_EQ(tileCollections.Count(), 0);
}
