// The screen list window: what the editing right shows, the drops it takes, the deferred editor
// with its Save All, and what goes back to the host entry.

#include "recofixture.h"

#include "admin/recognition/ui/importpreview.h"
#include "admin/recognition/ui/frmscreenreco.h"
#include "admin/recognition/ui/frmscreenrecomaint.h"
#include "admin/serverlink/request.h"
#include "platform/ui/listview.h"
#include "tests/support/application.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

using namespace qv::admin;
using namespace qv::admin::test;
using qv::ui::Answer;

namespace {

// Puts the list window over the fixture's ScreenRecoList and checks both sides: what the window
// shows and what ends up in the list or the host entry. The screen editor, the map browser and the
// import window can be replaced by functions that play the user. These functions and the queued
// answers must be in place before the action that uses them.
class ScreenListWindow : public RecoListTest {
protected:
    void SetUp() override
    {
        qv::test::application<QApplication>("admin");
        RecoListTest::SetUp();
        list.hostName = QStringLiteral("Main");
    }
    // Saves a picture of the window when QV_SHOT_DIR names a folder (for looking at it).
    static void shot(QWidget& w, const char* name)
    {
        const QString dir = qEnvironmentVariable("QV_SHOT_DIR");
        if (dir.isEmpty())
            return;
        w.show();
        QApplication::processEvents();
        w.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
    }
    ServerLink link;
};

} // namespace

TEST_F(ScreenListWindow, WithoutTheRightOnlyLookingRemains)
{
    fill({"A", "B"});
    // Only A has a map, which lets the map column show both its forms, a name and {n/a}. The rows
    // are loaded after this change so that they include it.
    list.theseScreens.Item(QStringLiteral("A"))->mapFile = QStringLiteral("ord_screen");
    list.ListLoad();
    for (bool editable : {true, false}) {
        SCOPED_TRACE(editable);
        list.editable = editable;
        FrmScreenReco w(list, link);
        shot(w, editable ? "screenlist_editable" : "screenlist_readonly");
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Manage Screen Recognition for Telnet Host: Main (2 screens)"));
        EXPECT_EQ(w.lvScreens()->rowAt(0)->text(5), QStringLiteral("ord_screen"));
        EXPECT_EQ(w.lvScreens()->rowAt(1)->text(5), QStringLiteral("{n/a}"));
        EXPECT_EQ(w.screensMenu()->menuAction()->isVisible(), editable);
        for (const char* name : {"popSave", "popSaveAll", "popImport", "popExport"})
            EXPECT_EQ(w.action(QString::fromLatin1(name))->isVisible(), editable) << name;
        EXPECT_EQ(w.action(QStringLiteral("popRecoEnabled"))->isEnabled(), editable);
        EXPECT_TRUE(w.action(QStringLiteral("popManageMaps"))->isVisible());
        // The manager may change maps only with the right to edit.
        QList<bool> managed;
        // Takes the place of the map window. The function outlives this round and holds a
        // reference to managed, so it is emptied again before managed goes out of scope.
        screenMapsBrowser() = [&managed](bool manage, const QString&, qint16, bool mayChange) {
            EXPECT_TRUE(manage);
            managed << mayChange;
            return QString();
        };
        w.action(QStringLiteral("popManageMaps"))->trigger();
        screenMapsBrowser() = {};
        EXPECT_EQ(managed, QList<bool>{editable});
        // Closing with changes asks only when they could be saved.
        list.ChangesMade = true;
        prompts.p.calls.clear();
        // Queued in both rounds but used only in the editable one: without the right a changed
        // list closes silently.
        prompts.p.answers = {Answer::No};
        w.close();
        EXPECT_EQ(boxes().size(), editable ? 1 : 0);
        list.ChangesMade = false;
    }
}

// The two drags differ only in their data: file URLs are refused, the list's own row type is
// taken. The move itself is then tried by calling dropRow directly.
TEST_F(ScreenListWindow, OnlyRowsOfTheListAreDropped)
{
    fill({"A", "B", "C", "D", "E"});
    FrmScreenReco w(list, link);
    w.show();
    w.lvScreens()->viewport()->setAcceptDrops(true);   // as while a row of the list is dragged
    QMimeData foreign;
    foreign.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/screens.xml"))});
    QDragEnterEvent refused(QPoint(5, 5), Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.lvScreens()->viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    QMimeData own;
    own.setData(QString::fromLatin1(kScreenRowMime), "2");
    QDragEnterEvent taken(QPoint(5, 5), Qt::MoveAction, &own, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.lvScreens()->viewport(), &taken);
    EXPECT_TRUE(taken.isAccepted());

    const QRect fifth = w.lvScreens()->visualItemRect(w.lvScreens()->rowAt(4));
    // Rows count from one here, so 2 is B. Dropped on the middle of E it lands before E: A B C D E
    // becomes A C D B E, and B, now at index 3, is the current row.
    w.dropRow(2, fifth.center());
    QStringList shown;
    for (const auto* r : w.lvScreens()->rows())
        shown << r->text(0);
    EXPECT_EQ(shown, (QStringList{"A", "C", "D", "B", "E"}));
    EXPECT_EQ(w.lvScreens()->currentRow(), w.lvScreens()->rowAt(3));
    EXPECT_TRUE(list.ChangesMade);
}

TEST_F(ScreenListWindow, EditorSaveAllClosesTheListSaved)
{
    fill({"A", "B"});
    // Replaces the editor window and fills the hand-off as a user would who renames the screen and
    // picks Save All.
    list.runEditor = [](ScreenEditHandOff& e) {
        e.txtScreenID = QStringLiteral("A2");
        e.ChangesMade = true;
        e.Cancel = false;
        e.SaveAllChanges = true;
    };
    FrmScreenReco w(list, link);
    w.show();
    w.action(QStringLiteral("popEdit"))->trigger();
    // The list may close only when the event loop runs again after the trigger, so the close is
    // waited for, not checked at once.
    QTRY_VERIFY(!w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(list.Cancel);
    EXPECT_TRUE(list.SaveAllChanges);
    EXPECT_TRUE(list.theseScreens.Exists(QStringLiteral("A2")));
}

// Opening trims the paths and copies the screens out of the entry; closing writes the results
// back. The first half checks what goes out, including the settings passed on to the editor, and
// the table checks the way back.
TEST_F(ScreenListWindow, WhatGoesBackToTheHostEntry)
{
    ScreenRecoHostEntry host;
    host.txtHostName = QStringLiteral("Main");
    host.recoScreens.Add(orderEntry(), QStringLiteral("OrderEntry"));
    host.guiSettings.Add(QStringLiteral("networkimagepathserver"), QStringLiteral(" //srv "), QStringLiteral("networkimagepathserver"));
    ScreenRecoList l;
    ScreenReco_OpenList(host, l);
    EXPECT_EQ(l.imageNetworkPathServer, QStringLiteral("//srv"));
    EXPECT_NE(l.theseScreens.Item(1), host.recoScreens.Item(1));   // a copy
    // The screen editor (and its designer) gets the entry's graphical settings and image folder.
    host.guiSettings.Add(QStringLiteral("fieldsVT"), QStringLiteral("2"), QStringLiteral("fieldsVT"));
    host.guiSettings.Add(QStringLiteral("networkimagepathdesigner"), QStringLiteral(" /srv/img "),
                         QStringLiteral("networkimagepathdesigner"));
    ScreenRecoList handing;
    ScreenReco_OpenList(host, handing);
    ScreenEditHandOff seen;
    // Keeps the hand-off and changes nothing. Add calls it before returning, so seen is filled for
    // the checks that follow.
    handing.runEditor = [&seen](ScreenEditHandOff& e) { seen = e; };
    handing.Add();
    EXPECT_EQ(seen.guiSettings.value(QStringLiteral("fieldsVT")), QStringLiteral("2"));
    EXPECT_EQ(seen.imagePath, QStringLiteral("/srv/img"));
    host.guiSettings.Remove(QStringLiteral("fieldsVT"));
    host.guiSettings.Remove(QStringLiteral("networkimagepathdesigner"));

    // Recognition ends up on only if there are screens. Screens with recognition off lead to one
    // question, whose answer decides; an empty list switches it off without asking, even when it
    // was on.
    struct Case {
        const char* name;
        bool empty;
        bool listEnabled;
        QList<Answer> answers;
        bool hostEnabled;
        int questions;
    } cases[] = {
        {"screens, off, Yes", false, false, {Answer::Yes}, true, 1},
        {"screens, off, No", false, false, {Answer::No}, false, 1},
        {"screens, on", false, true, {}, true, 0},
        {"no screens, on", true, true, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenRecoHostEntry back = host;
        // Gives the round settings of its own, because closing the list removes one entry and adds
        // another.
        back.guiSettings = host.guiSettings.Clone();
        ScreenRecoList saved;
        ScreenReco_OpenList(back, saved);
        if (c.empty)
            saved.theseScreens.Clear();
        saved.recoEnabled = c.listEnabled;
        // An empty path takes the setting out of the entry instead of storing it blank; the
        // designer path, not there before, is added.
        saved.imageNetworkPathServer.clear();
        saved.imageNetworkPathDesigner = QStringLiteral("//designer");
        prompts.p.calls.clear();
        prompts.p.answers = c.answers;
        ScreenReco_CloseList(saved, back);
        EXPECT_EQ(back.recoEnabled, c.hostEnabled);
        EXPECT_EQ(boxes().size(), c.questions);
        EXPECT_TRUE(back.ChangesMade);
        EXPECT_FALSE(back.guiSettings.Item(QStringLiteral("networkimagepathserver")));
        EXPECT_EQ(back.guiSettings.valueOf(QStringLiteral("networkimagepathdesigner")), QStringLiteral("//designer"));
    }
}

// Drives the import window through a warning, a refusal and two renames, then checks that the
// results are written back into p. The titles collected at the end give the order: the checked
// duplicate, the refused rename, the existing map.
TEST_F(ScreenListWindow, PreviewShowsColoursChecksDuplicatesAndTakesRenames)
{
    fill({"Dup", "Taken"});
    RecoImportPreview p;
    p.rows = {{QStringLiteral("ID:New"), QStringLiteral("New"), QStringLiteral("fresh_map"), true, false, RecoImportRow::Map::New},
              {QStringLiteral("ID:Dup"), QStringLiteral("Dup"), QStringLiteral("ord_screen"), false, true,
               RecoImportRow::Map::Matching},
              {QStringLiteral("ID:Plain"), QStringLiteral("Plain"), QString(), true, false, RecoImportRow::Map::Plain}};
    QStringList shownTitles;
    // Called with the window in place of a user. It is set before the preview is shown and cleared
    // afterwards, as it refers to locals of this test.
    setListEditorDriver([&](FrmNAT& w) {
        shot(w, "import_preview");
        w.hide();
        auto* lv = w.lvNAT;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Select Recognition Screens to Import"));
        // Column 0 is coloured by the screen name, column 1 by the map: red for a duplicate, green
        // for a new map, yellow for a matching one, no colour without a map.
        EXPECT_EQ(lv->rowAt(1)->cellForeColor(0), QColor(255, 0, 0));
        EXPECT_EQ(lv->rowAt(0)->cellForeColor(1), QColor(0, 255, 50));
        EXPECT_EQ(lv->rowAt(1)->cellForeColor(1), QColor(255, 220, 0));
        EXPECT_FALSE(lv->rowAt(2)->cellForeColor(1).isValid());
        EXPECT_FALSE(lv->rowAt(1)->isChecked());
        EXPECT_TRUE(lv->selectedRows().isEmpty());
        // Checking the duplicate warns and keeps it checked.
        w.checkRow(lv->rowAt(1), true);
        EXPECT_TRUE(lv->rowAt(1)->isChecked());
        // Renaming to a taken name is refused; to a free one clears the red.
        lv->setCurrentRow(lv->rowAt(1));
        // One entry for each of the three edits below. "taken" clashes with Taken although the
        // case differs, " Dup2 " is trimmed and free, and ord_screen answers the map edit on row
        // 0.
        prompts.p.inputs = {QStringLiteral("taken"), QStringLiteral(" Dup2 "), QStringLiteral("ord_screen")};
        w.mnuEditScreen->trigger();
        EXPECT_EQ(lv->rowAt(1)->text(0), QStringLiteral("Dup"));
        w.mnuEditScreen->trigger();
        EXPECT_EQ(lv->rowAt(1)->text(0), QStringLiteral("Dup2"));
        EXPECT_NE(lv->rowAt(1)->cellForeColor(0), QColor(255, 0, 0));
        lv->setCurrentRow(lv->rowAt(0));
        w.mnuEditMap->trigger();   // a name the server has: its map is used
        EXPECT_EQ(lv->rowAt(0)->cellForeColor(1), QColor(218, 165, 32));
        w.import();
    });
    EXPECT_TRUE(ScreenReco_ShowImportPreview(p, list.theseScreens));
    setListEditorDriver({});
    for (const auto& b : boxes())
        shownTitles << b.title;
    EXPECT_EQ(shownTitles, (QStringList{"Duplicate Screen Name", "Duplicate Screen Name", "Existing Screen Map Name"}));
    EXPECT_TRUE(p.rows[1].checked);
    EXPECT_EQ(p.rows[1].id, QStringLiteral("Dup2"));
    EXPECT_EQ(p.rows[0].mapName, QStringLiteral("ord_screen"));
}

// The editor is given the list, so answering Yes on a tab change applies the screen while both
// windows are open. The list window must then show the new row and count without being reloaded
// here.
TEST_F(ScreenListWindow, AScreenAppliedOnATabChangeShowsInTheListBeneath)
{
    fill({"A", "B"});
    currentServer->serverBuild = 150;
    FrmScreenReco w(list, link);
    ASSERT_EQ(w.lvScreens()->rowCount(), 2);

    // The order matters: the list is shared, so the second case finds A2 from the first and adds C
    // after B.
    struct Case {
        const char* name;
        const char* original;   // "" for a new screen
        QStringList rows;
    } cases[] = {
        {"edited screen renamed", "A", {"A2", "B"}},
        {"new screen", "", {"A2", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString original = QString::fromLatin1(c.original);
        ScreenEditHandOff e = original.isEmpty() ? ScreenEdit_ForAdd(int(list.rows.size()), 150)
                                                 : ScreenEdit_ForEdit(*list.theseScreens.Item(original), 150);
        e.hostScreens = &list.theseScreens;
        // A screen is applied only when it passes the check, which wants a recognition string.
        clsRecoString str;
        str.stringRow = 1;
        str.stringCol = 1;
        str.stringValue = QStringLiteral("SIGN ON");
        e.theseStrings.Add(str, QStringLiteral("KEY1"));
        FrmScreenRecoMaint editor(e, &list);
        editor.show();
        static_cast<QLineEdit*>(editor.control(QStringLiteral("txtScreenID")))
            ->setText(original.isEmpty() ? QStringLiteral("C") : QStringLiteral("A2"));
        prompts.p.calls.clear();
        prompts.p.answers = {Answer::Yes};
        editor.tabElements()->setCurrentIndex(1);
        ASSERT_EQ(prompts.p.calls.size(), 1);   // the question only: the screen passed the check
        QStringList shown;
        for (int i = 0; i < w.lvScreens()->rowCount(); ++i)
            shown << w.lvScreens()->rowAt(i)->text(0);
        EXPECT_EQ(shown, c.rows);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Manage Screen Recognition for Telnet Host: Main (%1 screens)")
                                       .arg(c.rows.size()));
        // With the flag cleared the close has no changes to ask about.
        editor.state.ChangesMade = false;
        editor.close();
    }
}
