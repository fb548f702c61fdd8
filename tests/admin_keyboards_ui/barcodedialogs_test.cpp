// The barcode rules dialog and rule editor as the user drives them: each command read back into
// the caller at the builds that change what a rule holds, what Exit and Save give the caller, and
// the menus' enabling (rules and expression lists).

#include "tests/admin_models/support.h"

#include "admin/keyboards/ui/frmbarcodemaint.h"
#include "admin/keyboards/ui/frmbarcodes.h"
#include "admin/keyboards/ui/keyboarddialogs.h"
#include "platform/ui/listview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>

using namespace qv::admin;
using qv::ui::Answer;

namespace {

// Fixture that plays the user. The test installs functions as drivers, which receive the rules
// dialog and the rule editor and work their controls. An editor opens from inside the rules
// dialog, so its driver has to be set before run() is called. The member owner is the caller's
// data, read on opening and written back on saving, and most checks are made on it afterwards.
class BarcodeDialogs : public qv::admin::test::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Needed although GoogleTest makes a new fixture for each test, because one test calls
        // SetUp again for each of its cases.
        owner = BarcodeOwner{};
        // Together these give the user the right to edit. Tests that need a view-only dialog turn
        // serverAuthenticated off again.
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        currentServer->serverUserAdminType = QStringLiteral("A");
        owner.name = QStringLiteral("Dock 1");
        clsBarcode stored;   // a 12/12 Code 128 rule as read back from a file
        // The type number is the symbology times 1000 plus the length when minimum and maximum are
        // equal: 64 and 12 give 64012, and the key in the collection is "CODE-64012".
        stored.barType = 64012;
        stored.minLength = stored.MaxLength = 12;
        stored.prefix = QStringLiteral("[pf1]");
        owner.barCodes.Add(stored, Barcodes_CollectionKey(stored.barType));
        owner.barcodePrefix = QStringLiteral("[tab]");
    }
    void TearDown() override
    {
        // The drivers refer to variables of the test that has just ended, so they must not remain
        // installed for the next one.
        setBarcodesDriver({});
        setBarcodeMaintDriver({});
        // The clipboard for expression lists is global, and what one test copies would enable
        // Paste in another.
        copiedRegEx.clear();
        ModelTest::TearDown();
    }
    // Runs the dialog; act works on it while it is shown.
    void run(const std::function<void(FrmBarcodes&)>& act)
    {
        // The driver holds act by reference, so it is of use only while this call to run() lasts;
        // the next call replaces it.
        setBarcodesDriver([&act](FrmBarcodes& d) {
            d.show();
            act(d);
        });
        Barcodes_Configure(owner);
    }
    // Setting the index from code does not emit activated, the signal for a choice made by the
    // user, so it is emitted by hand. A symbology that is not in the list gives index -1, which
    // clears the choice.
    static void chooseType(FrmBarcodeMaint& e, int symbology)
    {
        e.cbTypes->setCurrentIndex(e.cbTypes->findData(symbology));
        e.cbTypes->activated(e.cbTypes->currentIndex());
    }
    BarcodeOwner owner;
};

} // namespace

TEST_F(BarcodeDialogs, AddedRuleReadsBackPerBuild)
{
    struct Case { int build; qint32 key; qint16 trimBegin; const char* notes; };
    // From build 129 on, the length is part of the type, so 40 with length 5 gives 40005 instead
    // of 40000. From 140 on, "to fit Field" can be chosen and is stored as 9999. From 145 on,
    // notes are kept. The builds on either side of these steps show that nothing changes early.
    const Case cases[] = {{128, 40000, 2, ""}, {129, 40005, 2, ""}, {138, 40005, 2, ""},
                          {140, 40005, 9999, ""}, {144, 40005, 9999, ""}, {145, 40005, 9999, "dock scans"}};
    for (const Case& c : cases) {
        // Each case gets a fresh owner and server state. GoogleTest calls SetUp and TearDown
        // around the whole test as well, so both have to stand being run more than once.
        SetUp();
        currentServer->serverBuild = qint16(c.build);
        setBarcodeMaintDriver([&c](FrmBarcodeMaint& e) {
            EXPECT_EQ(e.windowTitle(), QStringLiteral("Add New Barcode"));
            EXPECT_EQ(e.lbTrimBegin->count(), c.build >= 140 ? 1 : 0) << c.build;
            // Where the server has no notes, the box shows a marker text, and the rule must not
            // store that marker as a note.
            EXPECT_EQ(e.txtNotes->toPlainText(), c.build >= 145 ? QString() : QStringLiteral("{n/a}"));
            chooseType(e, 40);
            e.tMinLength->setText(QStringLiteral("5"));
            e.tMaxLength->setText(QStringLiteral("5"));
            e.lbTrimBegin->setEditText(c.build >= 140 ? QStringLiteral("to fit Field") : QStringLiteral("2"));
            // Typed only where the box can be used. The spaces around the text are expected to be
            // gone in the stored rule.
            if (e.txtNotes->isEnabled())
                e.txtNotes->setPlainText(QStringLiteral(" dock scans "));
            e.cmbSuffix->setCurrentIndex(10);
            // Emitted by hand, as setting the index alone does not count as the user's choice. The
            // stored rule then holds the mnemonic "[fldext]" and not the caption.
            e.cmbSuffix->activated(10);   // "Field Exit"
            e.OKButton_Click();
        });
        run([](FrmBarcodes& d) {
            d.BarcodeMaint_Add();
            // Adding changes only the dialog's working copy; the owner gets the new rule through
            // this save.
            d.popSave_Click();
        });
        ASSERT_EQ(owner.barCodes.Count(), 2) << c.build;
        const auto rule = owner.barCodes.Item(Barcodes_CollectionKey(c.key));
        // Ends the test if the key was built differently, before the rule is dereferenced. The
        // TearDown at the end of the loop is then skipped, and the one from GoogleTest clears the
        // drivers.
        ASSERT_TRUE(rule) << c.build;
        EXPECT_EQ(rule->barType, c.key);
        EXPECT_EQ(rule->trimBegin, c.trimBegin) << c.build;
        EXPECT_EQ(rule->notes, QString::fromLatin1(c.notes)) << c.build;
        EXPECT_EQ(rule->suffix, QStringLiteral("[fldext]"));
        EXPECT_TRUE(owner.ChangesMade);
        EXPECT_TRUE(owner.barCodes.Item(QStringLiteral("CODE-64012"))) << "the stored rule stays";
        TearDown();
    }
}

TEST_F(BarcodeDialogs, TheRuleDialogOpensWholeOnTheScreen)
{
    currentServer->serverBuild = 145;
    QRect rule;
    setBarcodeMaintDriver([&rule](FrmBarcodeMaint& e) {
        // Shown as the user sees it; the test support also checks every shown dialog.
        e.show();
        // Lets the pending show and layout events run, so that the geometry read next is that of
        // the window as shown.
        QCoreApplication::processEvents();
        // The frame geometry includes the title bar and borders, which have to be on the screen
        // too.
        rule = e.frameGeometry();
        e.CancelButton_Click();
    });
    run([](FrmBarcodes& d) { d.BarcodeMaint_Add(); });
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The rectangle stays empty if the driver did not run, so this also proves that the editor was
    // opened.
    ASSERT_FALSE(rule.isEmpty());
    EXPECT_TRUE(screen.contains(rule)) << rule.x() << "," << rule.y() << " " << rule.width() << "x" << rule.height();
}

TEST_F(BarcodeDialogs, SecondCode128IsRefusedBelow129EvenThoughTheStoredKeyCarriesALength)
{
    // At this build a new Code 128 rule gets the type 64000, while the stored one has 64012. A
    // comparison of the keys would find no duplicate, so the symbology has to be compared.
    currentServer->serverBuild = 128;
    setBarcodeMaintDriver([](FrmBarcodeMaint& e) {
        chooseType(e, 64);
        e.tMinLength->setText(QStringLiteral("12"));
        e.tMaxLength->setText(QStringLiteral("12"));
        e.OKButton_Click();
        // The refused rule leaves the editor marked as cancelled, so the list behind it adds
        // nothing.
        EXPECT_TRUE(e.Cancel);
    });
    run([](FrmBarcodes& d) {
        d.BarcodeMaint_Add();
        d.popSave_Click();
    });
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().first().text, QStringLiteral("Duplicate Barcode Type. Please select a different symbology."));
    EXPECT_EQ(owner.barCodes.Count(), 1);
    EXPECT_FALSE(owner.ChangesMade);
}

TEST_F(BarcodeDialogs, UpdateCopyAndDeleteActOnTheSelectedRule)
{
    currentServer->serverBuild = 145;
    int opened = 0;
    // One driver serves all three commands and tells them apart by the window title. Each opening
    // ends with OK, so an unexpected title also reaches the check in the last branch.
    setBarcodeMaintDriver([&opened](FrmBarcodeMaint& e) {
        ++opened;
        if (e.windowTitle() == QLatin1String("Update Barcode")) {
            EXPECT_FALSE(e.cbTypes->isEnabled());
            EXPECT_FALSE(e.tMinLength->isEnabled()) << "a one-length rule keeps its length";
            // Changed here and looked for in the copy, which shows that Copy starts from the
            // updated rule and not from the stored one.
            e.cmbPrefix->setEditText(QStringLiteral("[pf2]"));
        } else if (e.windowTitle() == QLatin1String("Copy Barcode")) {
            EXPECT_TRUE(e.cbTypes->isEnabled());
            EXPECT_EQ(e.cmbPrefix->currentText(), QStringLiteral("[pf2]"));
            // Without a length the copy becomes type 64000, which differs from 64012 and so can
            // stand beside the original.
            e.tMinLength->setText(QStringLiteral("0"));
            e.tMaxLength->setText(QStringLiteral("0"));
        } else {
            EXPECT_EQ(e.windowTitle(), QStringLiteral("Delete Barcode"));
            EXPECT_FALSE(e.ckDecode->isEnabled());
        }
        e.OKButton_Click();
    });
    run([](FrmBarcodes& d) {
        d.BarcodeMaint_Update();
        d.BarcodeMaint_Copy();   // Code 128 without a length: a new general rule
        ASSERT_EQ(d.lvBarcodes->rowCount(), 2);
        // Delete works on the selected row, so the original is picked by its key and the copy is
        // the one that remains.
        d.lvBarcodes->setCurrentRow(d.lvBarcodes->row(QStringLiteral("CODE-64012")));
        d.BarcodeMaint_Delete();
        // The remaining rule has to be selected after the deletion, so that the next command has a
        // row to act on.
        EXPECT_EQ(d.lvBarcodes->selectedRows().first()->key(), QStringLiteral("CODE-64000"));
        d.popSave_Click();
    });
    EXPECT_EQ(opened, 3);
    ASSERT_EQ(owner.barCodes.Count(), 1);
    // Item takes a position counted from 1 as well as a key, so this is the only rule left.
    EXPECT_EQ(owner.barCodes.Item(1)->barType, 64000);
    EXPECT_EQ(owner.barCodes.Item(1)->prefix, QStringLiteral("[pf2]"));
}

TEST_F(BarcodeDialogs, ExitAndSaveWithoutChanges)
{
    // Exit after nothing changed writes nothing back, not even the working copy.
    run([](FrmBarcodes& d) {
        // Taken out of the working copy directly, past the commands that note a change. Exit
        // therefore sees nothing pending, asks nothing, and the owner keeps its rule.
        d.theseBarcodes.Remove(1);
        d.popExit_Click();
    });
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(owner.barCodes.Count(), 1);

    // Save without changes writes the values but keeps the caller's flag as it was.
    for (const bool before : {false, true}) {
        owner.ChangesMade = before;
        owner.barcodePrefix = QStringLiteral("[tab]");
        run([](FrmBarcodes& d) { d.popSave_Click(); });
        EXPECT_EQ(owner.ChangesMade, before);
        EXPECT_EQ(owner.barcodePrefix, QStringLiteral("[tab]"));
    }

    // An edit of a shown box counts; Exit asks, and No leaves the caller untouched.
    prompts.p.answers << Answer::No;
    run([](FrmBarcodes& d) {
        // A click goes through the box's signals as a user's would, which is how the dialog learns
        // of the change.
        d.ckFillShortScan->click();
        d.popExit_Click();
    });
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().first().title, QStringLiteral("Changes Pending"));
    EXPECT_FALSE(owner.fillShortScan);
}

// Cancel asks "Do you want to save your changes?" only when the editor holds something of the
// user's: not on a new rule left untouched, once something was entered, and on a copy at once.
TEST_F(BarcodeDialogs, CancelAsksOnlyWhenThereIsSomethingToLose)
{
    currentServer->serverBuild = 145;
    const struct {
        const char* what;
        bool copy;
        bool touch;   // a minimum length typed before Cancel
        bool asked;
    } cases[] = {
        {"new rule, untouched", false, false, false},
        {"new rule, length typed", false, true, true},
        {"copy, untouched", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.p.calls.clear();
        // Assigned, not appended: the untouched rule asks nothing, and its unused answer would
        // otherwise be left for the next case.
        prompts.p.answers = {Answer::No};
        bool closed = false;
        setBarcodeMaintDriver([&](FrmBarcodeMaint& e) {
            // Shown first, so that being invisible after Cancel means that the editor closed and
            // not that it was never open.
            e.show();
            QCoreApplication::processEvents();
            if (c.touch)
                e.tMinLength->setText(QStringLiteral("4"));
            e.CancelButton_Click();
            closed = !e.isVisible();
        });
        run([&](FrmBarcodes& d) {
            // Copy needs a selected rule to start from; Add does not depend on it.
            d.lvBarcodes->setCurrentRow(d.lvBarcodes->row(QStringLiteral("CODE-64012")));
            if (c.copy)
                d.BarcodeMaint_Copy();
            else
                d.BarcodeMaint_Add();
            EXPECT_EQ(d.lvBarcodes->rowCount(), 1);
            // No rule was added, so Exit has nothing to ask. A question here would carry the same
            // title as the editor's and spoil the list compared below.
            d.popExit_Click();
        });
        EXPECT_TRUE(closed);
        QStringList titles;
        for (const auto& box : boxes())
            titles << box.title;
        EXPECT_EQ(titles, c.asked ? QStringList{QStringLiteral("Changes Pending")} : QStringList{});
        EXPECT_EQ(owner.barCodes.Count(), 1);
    }
}

TEST_F(BarcodeDialogs, RightsAndMenuEnabling)
{
    struct Case { BarcodeOwnerKind kind; const char* mode; int right; };
    // The right depends on the kind of owner and on the mode: "Add" asks for 24 or 28, and the
    // other modes tried ask for 25 or 29, the empty mode included.
    const Case cases[] = {{BarcodeOwnerKind::HostEntry, "Add", 24}, {BarcodeOwnerKind::HostEntry, "Edit", 25},
                          {BarcodeOwnerKind::DeviceGroup, "Add", 28}, {BarcodeOwnerKind::DeviceGroup, "", 29}};
    for (const Case& c : cases) {
        BarcodeOwner o;
        o.kind = c.kind;
        o.Mode = QString::fromLatin1(c.mode);
        EXPECT_EQ(Barcodes_EditRight(o), c.right);
    }
    run([](FrmBarcodes& d) {
        d.lvBarcodes->clearSelectedRows();
        // The menu's enabling is worked out when it is about to show, so this has to be called
        // again after each change of the selection.
        d.popEditor_Show();
        EXPECT_TRUE(d.popAdd->isEnabled());
        EXPECT_FALSE(d.popEdit->isEnabled());
        EXPECT_FALSE(d.popCopy->isEnabled());
        EXPECT_FALSE(d.popDelete->isEnabled());
        d.lvBarcodes->setCurrentRow(d.lvBarcodes->rowAt(0));
        d.popEditor_Show();
        EXPECT_TRUE(d.popEdit->isEnabled());
        EXPECT_TRUE(d.popDelete->isEnabled());
        d.popExit_Click();
    });
    // Set before the dialog opens. Without the right the menu and Save are hidden, the boxes are
    // locked, and only Exit is left to the user.
    currentServer->serverAuthenticated = false;   // no right: view only
    run([](FrmBarcodes& d) {
        EXPECT_FALSE(d.popEditor->menuAction()->isVisible());
        EXPECT_FALSE(d.popSave->isVisible());
        EXPECT_FALSE(d.ckEnableUndefined->isEnabled());
        d.popExit_Click();
    });
}

TEST_F(BarcodeDialogs, ExpressionListMenuEnabling)
{
    RegExListEditor editor;
    QMenu* menu = editor.menu();
    // Captions are compared with their "&" marks. An unknown caption is reported as a failure,
    // because returning only false would let a mistyped name pass as a disabled command.
    const auto enabled = [menu](const char* caption) {
        for (QAction* a : menu->actions()) {
            if (a->text() == QLatin1String(caption))
                return a->isEnabled();
        }
        ADD_FAILURE() << caption;
        return false;
    };
    // Emitted by hand to run the enabling without opening the menu on the screen.
    menu->aboutToShow();
    EXPECT_TRUE(enabled("&Add"));
    EXPECT_TRUE(enabled("&Import"));
    EXPECT_FALSE(enabled("E&xport"));
    EXPECT_FALSE(enabled("&Test Expressions"));
    EXPECT_FALSE(enabled("&Paste"));
    EXPECT_FALSE(enabled("&Edit"));

    editor.setRows({{"^0", "x"}, {"a", "[null]"}});
    // Paste depends on this shared text and not on the list's own rows, so it has to be filled
    // before the menu is asked again.
    copiedRegEx = QStringLiteral("b=>c");
    auto* list = editor.findChild<qv::ui::ListView*>(QStringLiteral("lvRegEx"));
    ASSERT_TRUE(list);
    list->setCurrentRow(list->rowAt(0));
    menu->aboutToShow();
    EXPECT_TRUE(enabled("E&xport"));
    EXPECT_TRUE(enabled("&Paste"));
    EXPECT_TRUE(enabled("&Copy"));
    // The first of two rows can only move down and the last only up; with row 1 selected the two
    // swap.
    EXPECT_FALSE(enabled("Move &Up"));
    EXPECT_TRUE(enabled("&Move Down"));
    list->setCurrentRow(list->rowAt(1));
    menu->aboutToShow();
    EXPECT_TRUE(enabled("Move &Up"));
    EXPECT_FALSE(enabled("&Move Down"));
    EXPECT_EQ(editor.text(), QStringLiteral("^0=>x;a=>[null]"));
}

TEST_F(BarcodeDialogs, ExpandFollowsTheFirstTypeAndAReadOnlyUpdateChangesNothing)
{
    currentServer->serverBuild = 145;
    // No lengths are entered, so the types are 48000 and 40000. The owner is not reset between the
    // rounds, and the keys differ, so the second rule does not count as a duplicate.
    for (const int symbology : {48, 40}) {   // "All Code 2 of 5" is the sorted list's first entry
        setBarcodeMaintDriver([symbology](FrmBarcodeMaint& e) {
            chooseType(e, symbology);
            e.OKButton_Click();
        });
        run([](FrmBarcodes& d) {
            d.BarcodeMaint_Add();
            d.popSave_Click();
        });
        const auto rule = owner.barCodes.Item(Barcodes_CollectionKey(symbology * 1000));
        ASSERT_TRUE(rule) << symbology;
        // Expand is set only for the type at the head of the list. The second round shows that it
        // does not stay on for another type.
        EXPECT_EQ(rule->expand, symbology == 48) << symbology;
    }

    currentServer->serverAuthenticated = false;   // no right: the rule opens read-only
    // Starts as false, so the check at the end also fails if the double click opens no editor.
    bool allLocked = false;
    setBarcodeMaintDriver([&allLocked](FrmBarcodeMaint& e) {
        allLocked = !e.cbTypes->isEnabled() && !e.ckDecode->isEnabled() && !e.tCtlTo->isEnabled()
                    && !e.cmbPrefix->isEnabled() && !e.mnuRegEx->menuAction()->isEnabled();
        // Text can be set from code even in a locked box. OK therefore has to discard the change
        // itself, which the Cancel flag and the unchanged prefix below confirm.
        e.cmbPrefix->setEditText(QStringLiteral("[pf9]"));
        e.OKButton_Click();
        EXPECT_TRUE(e.Cancel);
    });
    run([](FrmBarcodes& d) {
        d.lvBarcodes->setCurrentRow(d.lvBarcodes->row(QStringLiteral("CODE-64012")));
        // Emitting the signal stands for the user's double click, which opens the rule for viewing
        // although the edit commands are not offered.
        d.lvBarcodes->rowDoubleClicked(d.lvBarcodes->row(QStringLiteral("CODE-64012")));
        EXPECT_FALSE(d.ChangesMade);
        d.popExit_Click();
    });
    EXPECT_TRUE(allLocked);
    EXPECT_EQ(owner.barCodes.Item(QStringLiteral("CODE-64012"))->prefix, QStringLiteral("[pf1]"));
}
