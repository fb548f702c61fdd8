// The map manager and selector windows: what the editing right and the open recognition list
// allow, the Delete key, and the selector's check of the chosen map with its question.

#include "recofixture.h"

#include "admin/hostmodel/editstate.h"
#include "admin/hostmodel/hostfile.h"
#include "admin/recognition/ui/frmmapmanager.h"
#include "admin/serverlink/request.h"
#include "platform/ui/listview.h"
#include "platform/ui/widgetprompter.h"
#include "tests/support/application.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace qv::admin;
using namespace qv::admin::test;
using qv::ui::Answer;

namespace {

// Runs the map windows over the shared screenMaps collection: the fixture's ord_screen plus
// ship_vt and user_order, added here. A test opens a window directly or through the blocking
// browse call, acts on its list, then compares the collection, the editor state and the recorded
// prompts. Answers must be queued before the call that asks, and a timer started before a modal
// call is what ends it.
class MapWindow : public RecoListTest {
protected:
    void SetUp() override
    {
        qv::test::application<QApplication>("admin");
        RecoListTest::SetUp();
        clsScreenMap vt = smallMap(QStringLiteral("ship_vt"));
        vt.mapEmulation = QStringLiteral("VT220");
        screenMaps.Add(vt, vt.mapName);
        // A full host screen, sorted after ord_screen, to look at.
        clsScreenMap full;
        full.mapName = QStringLiteral("user_order");
        full.mapEmulation = QStringLiteral("5250");
        full.mapHostRows = 24;
        full.mapHostCols = 80;
        // Cells lie row after row, so a cell is at row * 80 + column, both counted from zero: 2 *
        // 80 + 22 = 182 is column 23 of the third row.
        full.mapTextLayer = QString(24 * 80, QLatin1Char(' '));
        full.mapTextLayer.replace(30, 11, QStringLiteral("ORDER ENTRY"));
        full.mapTextLayer.replace(2 * 80 + 2, 19, QStringLiteral("Order number . . :"));
        full.mapTextLayer.replace(2 * 80 + 22, 8, QStringLiteral("________"));
        full.mapColorLayer = QString(24 * 80, QChar(0x02));
        // Colours offsets 182 to 189, the same eight cells that START182END189 names as the input
        // field, its end included.
        for (int i = 2 * 80 + 22; i < 2 * 80 + 30; ++i)
            full.mapColorLayer[i] = QChar(0x70);
        full.mapColorLayer.replace(30, 11, QString(11, QChar(0x07)));
        full.mapAttributeLayer = QString(24 * 80, QChar(0));
        full.mapInputFields = {QStringLiteral("START182END189")};
        screenMaps.Add(full, full.mapName);
        ServerFile_ReadStarted(QString::fromLatin1(kHostsFile));
        ServerFile_ReadComplete(QString::fromLatin1(kHostsFile));
        hosts = writeFile("hosts.xml", "<hosts><host name=\"H\"><recognition><screen id=\"S\">ord_screen</screen>"
                                       "</recognition></host></hosts>");
    }
    static void shot(QWidget& w, const char* name)
    {
        const QString dir = qEnvironmentVariable("QV_SHOT_DIR");
        if (dir.isEmpty())
            return;
        w.show();
        QApplication::processEvents();
        w.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
    }
    QAction* action(QWidget& w, const char* name) { return w.findChild<QAction*>(QString::fromLatin1(name)); }
    ServerLink link;
    QString hosts;
};

} // namespace

// An open recognition list takes away only the renaming, while a missing editing right takes away
// deletion as well, by menu and by key.
TEST_F(MapWindow, RightsAndTheOpenListDecideWhatTheListOffers)
{
    struct Case {
        bool editable, listOpen;
        bool rename, remove, deleteKeyRemoves;
    } cases[] = {
        {true, false, true, true, true},
        {true, true, false, true, true},
        {false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.editable << c.listOpen);
        clsScreenMap spare = smallMap(QStringLiteral("spare"));
        screenMaps.Add(spare, spare.mapName);
        ScreenMapManager manager(link, hosts);
        manager.ListLoad(QString());
        // Set before the window is built, which then opens with this row current, ready for the
        // Delete key.
        manager.selected = QStringLiteral("spare");
        FrmMapManager w(manager, true, c.editable, c.listOpen);
        EXPECT_EQ(w.lvElements->currentRow()->text(0), QStringLiteral("spare"));
        EXPECT_EQ(action(w, "popRename")->isVisible(), c.rename);
        EXPECT_EQ(action(w, "popDelete")->isEnabled(), c.remove);
        EXPECT_EQ(action(w, "mnuFileSaveAll")->text(), QStringLiteral("&Import"));
        // Pressed on the list and on the window itself, so a handler in either place would show up
        // in the round that must not delete.
        QTest::keyClick(w.lvElements, Qt::Key_Delete);
        QTest::keyClick(&w, Qt::Key_Delete);
        EXPECT_EQ(screenMaps.Exists(QStringLiteral("spare")), !c.deleteKeyRemoves);
        EXPECT_EQ(manager.ChangesMade, c.deleteKeyRemoves);
        // Clears what the read-only round leaves behind. The two editable rounds have already
        // deleted spare by now, which is why it is added again at the top of the loop.
        screenMaps.Remove(QStringLiteral("spare"));
        if (c.editable && !c.listOpen) {
            w.lvElements->setCurrentRow(w.lvElements->row(QStringLiteral("MAP-user_order")));
            EXPECT_EQ(w.canvas->sizeHint().width(), 80 * 9);
            shot(w, "mapmanage");
        }
    }
}

// The same choice is made twice and only the second answer differs: No leaves the editor state as
// it was and returns an empty name, Yes drops the mismatches and returns the map's name.
TEST_F(MapWindow, SelectorChecksTheChosenMapAndAsksBeforeRemovingMismatches)
{
    // The editor's screen: one string found on ord_screen (" AB CD"), one not, one input off the
    // map's field (offsets 3-5).
    const auto editor = [] {
        // Built afresh for each case, since a Yes removes elements from the state it is given.
        ScreenEditState e;
        e.emulation = QStringLiteral("5250");
        clsRecoString good;
        // Row and column count from one: column 1 of the map is blank and AB starts in column 2.
        good.stringRow = 1;
        good.stringCol = 2;
        good.stringCaseSensitive = true;
        good.stringValue = QStringLiteral("AB");
        e.theseStrings.Add(good, QStringLiteral("KEY1"));
        // The copy keeps position and case sensitivity, so "ab" fails against "AB" by its case
        // alone.
        clsRecoString bad = good;
        bad.stringValue = QStringLiteral("ab");
        e.theseStrings.Add(bad, QStringLiteral("KEY2"));
        clsRefScreen page;
        clsRefElement input;
        input.elementType = QStringLiteral("input");
        input.elementHostRow = 1;
        input.elementHostCol = 1;
        input.elementLength = 2;
        page.screenElements.Add(input, QStringLiteral("Row 01 Col 001"));
        e.theseReformatScreens.Add(page, QStringLiteral("DEVICE20X16PAGE1"));
        return e;
    };
    struct Case {
        const char* name;
        Answer answer;
        const char* result;
        int strings;
    } cases[] = {{"No keeps the screen", Answer::No, "", 2}, {"Yes removes the mismatches", Answer::Yes, "ord_screen", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.p.calls.clear();
        // Used up in order: OK answers the opening message, the second answer goes to the mismatch
        // question.
        prompts.p.answers = {Answer::OK, c.answer};
        ScreenEditState e = editor();
        const ScreenMapsScope scope({&e, QStringLiteral("Pick"), QStringLiteral("5250"), false});
        QString shown;
        // The browse call below blocks in its own event loop. This timer is queued first and fires
        // inside that loop, while the captured locals still exist.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<FrmMapManager*>(QApplication::activeModalWidget());
            ASSERT_TRUE(w);
            shown = w->windowTitle();
            // The 5250 host lists the 5250 maps but not the VT map.
            EXPECT_EQ(w->lvElements->rowCount(), 2);
            EXPECT_FALSE(w->lvElements->row(QStringLiteral("MAP-ship_vt")));
            w->lvElements->setCurrentRow(w->lvElements->row(QStringLiteral("MAP-user_order")));
            shot(*w, "mapselect");
            // Row 0 is ord_screen, the map the strings were written for; the picture above had
            // moved the selection to user_order.
            w->lvElements->setCurrentRow(w->lvElements->rowAt(0));
            emit w->lvElements->rowDoubleClicked(w->lvElements->rowAt(0));
        });
        const QString chosen = ScreenReco_ScreenMaps_Browse(link, false, QString(), true, true);
        EXPECT_EQ(chosen, QString::fromLatin1(c.result));
        EXPECT_EQ(shown, QStringLiteral("Select a Screen Map for 'Pick'"));
        // Of the two strings Yes leaves KEY1. The unmatched input goes too, but its page stays, so
        // Item(1) below still finds it.
        EXPECT_EQ(e.theseStrings.Count(), c.strings);
        EXPECT_EQ(e.theseReformatScreens.Item(1)->screenElements.Count(), c.answer == Answer::Yes ? 0 : 1);
        const auto asked = boxes();
        ASSERT_EQ(asked.size(), 2);
        EXPECT_EQ(asked.at(0).title, QStringLiteral("Select a Screen Map"));
        EXPECT_EQ(asked.at(1).title, QStringLiteral("Screen Map Does Not Match"));
        EXPECT_EQ(asked.at(1).text,
                  QStringLiteral("The selected screen map has the following issues:\r\n\r\nRecognition Strings not matched "
                                 "are 1.\r\nReformatting Input Fields not matched are 1.\r\n\r\nIf you want to use this "
                                 "screen map, then all of the mismatched elements will be removed now.\r\n\r\nDo you want "
                                 "to use this screen map?"));
    }
}

// ship_vt is in the collection but has another emulation, so for a 5250 host it counts as not
// found and the user is told before choosing anew. With no map left for the emulation, the call
// ends after its message.
TEST_F(MapWindow, SelectorForAnotherFamilyTellsAndAVtHostWithoutMapsGetsNone)
{
    ScreenEditState e;
    const ScreenMapsScope scope({&e, QStringLiteral("Pick"), QStringLiteral("5250"), false});
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<FrmMapManager*>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        w->close();   // the close box acts as Exit: nothing chosen
    });
    EXPECT_EQ(ScreenReco_ScreenMaps_Browse(link, false, QStringLiteral("SHIP_VT"), false, true), QString());
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().first().text, QStringLiteral("The current screen map named 'SHIP_VT' for '5250' emulation is not found "
                                                   "in the screen maps collection. You must choose a new Screen Map."));

    prompts.p.calls.clear();
    // What remains is ord_screen, a 5250 map, so a VT100 host has nothing to choose from.
    screenMaps.Remove(QStringLiteral("ship_vt"));
    screenMaps.Remove(QStringLiteral("user_order"));
    const ScreenMapsScope vt({&e, QStringLiteral("Pick"), QStringLiteral("VT100"), false});
    // No timer is set for this call: no window may open, as nothing here would close it.
    EXPECT_EQ(ScreenReco_ScreenMaps_Browse(link, false, QString(), false, true), QString());
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().first().text,
              QStringLiteral("There are no 'VT100' screen maps in the collection. You must Export Screen Maps first."));
}

TEST_F(MapWindow, MismatchQuestionAsTheUserSeesIt)
{
    // Only for looking at: the real message box of the question.
    const QString dir = qEnvironmentVariable("QV_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "QV_SHOT_DIR not set";
    qv::ui::WidgetPrompter real;
    qv::ui::setPrompter(&real);
    // The wait gives the box time to appear and be painted; closing it lets the blocked question
    // below return.
    QTimer::singleShot(200, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_TRUE(box);
        box->grab().save(dir + QStringLiteral("/mismatch.png"));
        box->close();
    });
    MapMismatches counts;
    counts.strings = 2;
    counts.fields = 1;
    ScreenMap_AskMismatches(counts);
    // Done before real goes out of scope, so no pointer to a destroyed prompter stays behind.
    qv::ui::setPrompter(nullptr);
}
