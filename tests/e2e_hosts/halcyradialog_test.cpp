// The web-service Host API dialog on the screen editor's working host APIs: adding one, the checks
// before it is stored, switching an optional value on when updating, and the category kept
// between uses.

#include "admin/core/globals.h"
#include "admin/core/startup.h"
#include "admin/hostmodel/halcyraapi.h"
#include "admin/hostmodel/halcyradefs.h"
#include "admin/hosts/halcyramru.h"
#include "admin/hosts/ui/frmextramaint.h"
#include "admin/hosts/ui/frmhalcyraapimaint.h"
#include "admin/hosts/ui/halcyraextras_ui.h"
#include "admin/hostmodel/editstate.h"
#include "admin/recognition/ui/editorlinks.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <deque>

#include <gtest/gtest.h>

using namespace qv::admin;
namespace ui = qv::ui;

namespace {

// Runs the Host API dialog through its add and update entry points against a working
// ScreenEditState, with scripted answers in place of a user. A driver handles the dialog itself, a
// queue of steps handles the parameter editors it opens, and a scripted prompter records the
// messages. The parameter values being edited are in the global apiValues, which the dialog's
// lists are loaded from; on OK they end up in the apiData string of a record in
// screen.theseHostAPIs. Drivers, steps and prepared answers must be in place before the call that
// opens a window.
class HalcyraDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, while TearDown still runs.
        ASSERT_TRUE(tmp_.isValid());
        // A new temporary folder for each test, so that nothing stored under dataPath by one test
        // is found by another.
        dataPath = tmp_.path();
        // Set before the definitions are loaded. The tests depend on their content, for example
        // the category Inventory with the API Stock Lookup.
        setProgramFolder(QStringLiteral(QV_SOURCE_DIR "/data"));
        ASSERT_TRUE(HalcyraApiDefs_Load());
        screen.cursorRow = QStringLiteral("0");
        screen.cursorCol = QStringLiteral("0");
    }
    void TearDown() override
    {
        // The drivers refer to locals of the finished test and to this fixture, so both are
        // dropped before anything else.
        setHalcyraApiDriver({});
        setExtraEditorDriver({});
        setProgramFolder(QString());
        // Definitions and parameter values are globals that outlive the fixture; they are emptied
        // so that the next test starts without them.
        halcyraApiDefs = colHalcyraApis{};
        thisHalcyraApi.reset();
        apiValues = colValues{};
        inactiveApiValues = colValues{};
        dataPath.clear();
    }
    static void choose(QListWidget* list, const QString& text)
    {
        // Making the item current sends the list's selection signals, so the dialog reacts as it
        // does to a user's choice. A missing text ends this helper but not the test that called
        // it.
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(items.isEmpty()) << text.toStdString();
        list->setCurrentItem(items.first());
    }
    static QStringList rows(ui::ListView* list)
    {
        QStringList out;
        // One text per row: name, equals sign, value, and [x] if the row is ticked. Leading blanks
        // of the name are kept, so an optional row without a value reads "   Bins=".
        for (ui::ListRow* r : list->rows())
            out << r->text(0) + QLatin1Char('=') + r->text(1) + (list->checkBoxes() && r->isChecked() ? "[x]" : "");
        return out;
    }

    // The editors the next steps open, answered in turn.
    void editors(std::deque<std::function<void(ExtraEditor&)>> steps)
    {
        steps_ = std::move(steps);
        setExtraEditorDriver([this](ExtraEditor& e) {
            // An editor that opens with no step left is a failure, and naming it tells which one
            // came unexpectedly.
            ASSERT_FALSE(steps_.empty()) << "an editor nobody expected: " << e.objectName().toStdString();
            // The step is taken out of the queue before it runs. A step can open another editor,
            // which enters this driver again, and can put that editor's step at the front;
            // removing the step afterwards would take the wrong one.
            auto step = std::move(steps_.front());
            steps_.pop_front();
            // Shown first, so that isVisible() in a step tells whether the editor accepted the
            // input and closed.
            e.show();
            step(e);
        });
    }
    static void pick(ui::ListView* list, const QString& text)
    {
        for (ui::ListRow* r : list->rows()) {
            // Trimmed because rows of the optional list start with blanks: Reorder finds "
            // Reorder".
            if (r->text(0).trimmed() == text) {
                list->setCurrentRow(r);
                return;
            }
        }
        ADD_FAILURE() << "no row " << text.toStdString();
    }

    std::deque<std::function<void(ExtraEditor&)>> steps_;
    QTemporaryDir tmp_;
    ui::ScopedScriptedPrompter prompts_;
    ScreenEditState screen;
};

} // namespace

TEST_F(HalcyraDialog, AddedApiIsCheckedThenAppendedWithItsActionString)
{
    int reloads = 0;
    screen.reloadList = [&] { ++reloads; };
    setHalcyraApiDriver([&](FrmHalcyraApiMaint& d) {
        d.show();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Add Halcyra Host API"));
        // A new API counts as changed from the moment the dialog opens, whereas an update starts
        // unchanged.
        EXPECT_TRUE(d.ChangesMade);
        EXPECT_EQ(d.cmbHostAPIInstance->currentText(), QStringLiteral("*ALL"));
        EXPECT_EQ(d.lbTransitionScreenID->currentText(), QStringLiteral("*ANY"));
        ASSERT_EQ(d.lbAPICategory->count(), 2);
        // The handler is called directly. A refused OK leaves the dialog visible and adds a
        // message, which is compared by title after the dialog has closed.
        d.OKButton_Click();   // no API chosen
        EXPECT_TRUE(d.isVisible());
        choose(d.lbAPICategory, QStringLiteral("Inventory"));
        choose(d.lbHalcyraAPI, QStringLiteral("Stock Lookup"));
        EXPECT_FALSE(d.fraUser->isVisibleTo(&d));
        EXPECT_EQ(rows(d.lvRequiredExtras), (QStringList{"Item Number=", "Site="}));
        EXPECT_EQ(rows(d.lvOptionalExtras), (QStringList{"   Reorder=", "   Bins=", "   Note="}));
        d.OKButton_Click();   // required values missing
        EXPECT_TRUE(d.isVisible());
        // The values are put straight into the shared collection, without the editors, so
        // loadExtras() has to be called to bring the lists up to date.
        apiValues.Add(QStringLiteral("item"), QStringLiteral("%scan%"), QStringLiteral("item"));
        apiValues.Add(QStringLiteral("site"), QStringLiteral("MAIN"), QStringLiteral("site"));
        d.loadExtras();
        // A value that matches a predefined choice is shown by its label, %scan% as Scanned Item;
        // free text such as MAIN is shown as it is.
        EXPECT_EQ(rows(d.lvRequiredExtras), (QStringList{"Item Number=Scanned Item", "Site=MAIN"}));
        // The instance is reduced to its leading number: 3abc is stored as 3.
        d.cmbHostAPIInstance->setEditText(QStringLiteral("3abc"));
        d.OKButton_Click();
        EXPECT_FALSE(d.isVisible());
    });
    mHalcyraApi_Add(screen, nullptr);
    QStringList titles;
    for (const auto& c : prompts_.p.calls)
        titles << c.title;
    // Three clicks on OK give two messages: no API chosen, then required values missing. The third
    // is accepted without one.
    EXPECT_EQ(titles, (QStringList{"Invalid API", "Missing Required Extras"}));
    ASSERT_EQ(screen.theseHostAPIs.Count(), 1);
    // The collection counts from 1.
    const auto added = screen.theseHostAPIs.Item(1);
    EXPECT_EQ(added->hostAPIKey, QStringLiteral("KEY1"));
    EXPECT_EQ(added->apiNumber, 12);
    EXPECT_EQ(added->screenIndex, 1);
    EXPECT_EQ(added->screenInstance, QStringLiteral("3"));
    // Three parts separated by commas come first, then name=value pairs separated by semicolons.
    // service and format were not entered by the test; item and site follow them, and optional
    // values without content are left out. %scan% is stored, not its label.
    EXPECT_EQ(added->apiData, QStringLiteral("[broadcast],inventory,lookup,service=stock;format=short;item=%scan%;site=MAIN"));
    EXPECT_TRUE(screen.ChangesMade);
    EXPECT_EQ(reloads, 1);

    // The category chosen last is offered first next time.
    QString offered;
    setHalcyraApiDriver([&](FrmHalcyraApiMaint& d) {
        offered = d.lbAPICategory->currentItem() ? d.lbAPICategory->currentItem()->text() : QString();
        d.CancelButton_Click();
    });
    // Answers the question raised by cancelling a dialog that counts as changed. With No the list
    // keeps its single entry.
    prompts_.p.answers = {ui::Answer::No};
    mHalcyraApi_Add(screen, nullptr);
    EXPECT_EQ(offered, QStringLiteral("Inventory"));
    EXPECT_EQ(screen.theseHostAPIs.Count(), 1);
}

TEST_F(HalcyraDialog, UpdateSwitchesAnOptionalValueOnAndKeepsTheApi)
{
    clsRecoHostAPI stored;
    stored.screenIndex = 1;
    stored.apiNumber = 12;
    stored.screenInstance = QStringLiteral("*ALL");
    stored.transitionScreenID = QStringLiteral("*UNRECOGNIZED");
    stored.apiData = QStringLiteral("[broadcast],inventory,lookup,service=stock;format=short;item=%scan%;site=MAIN");
    // An optional value that is switched off is kept apart from apiData. Its comma is written as
    // [hex 2C] and appears as a comma in the list.
    stored.inactiveExtras = QStringLiteral("note=checked[hex 2C] ok");
    stored.hostAPIKey = QStringLiteral("KEY4");
    screen.theseHostAPIs.Add(stored, stored.hostAPIKey);
    // The update finds its record by this key, not by its position in the list.
    screen.selectedKey = QStringLiteral("KEY4");
    setHalcyraApiDriver([&](FrmHalcyraApiMaint& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Update Halcyra Host API"));
        EXPECT_FALSE(d.ChangesMade);
        EXPECT_FALSE(d.lbHalcyraAPI->isEnabled());
        EXPECT_EQ(d.lbTransitionScreenID->currentText(), QStringLiteral("*UNRECOGNIZED"));
        // Note shows its value but no [x]: it is remembered and not in use.
        EXPECT_EQ(rows(d.lvOptionalExtras), (QStringList{"   Reorder=", "   Bins=", "   Note=checked, ok"}));
        // Clicked as the user clicks a check box; a blank value cannot be switched on.
        d.lvOptionalExtras->rowAt(0)->setData(0, Qt::CheckStateRole, Qt::Checked);
        EXPECT_FALSE(d.lvOptionalExtras->rowAt(0)->isChecked());
        EXPECT_FALSE(d.ChangesMade);
        // Row 2 is Note, which has a value, so the tick stays and counts as a change; the refused
        // tick on row 0 did not.
        d.lvOptionalExtras->rowAt(2)->setData(0, Qt::CheckStateRole, Qt::Checked);
        EXPECT_TRUE(d.ChangesMade);
        d.cmbHostAPIInstance->setCurrentText(QStringLiteral("*API3"));
        // Called by hand because setCurrentText does not send the activated signal that a user's
        // choice does.
        d.chooseInstance();
        EXPECT_FALSE(d.lbTransitionScreenID->isVisibleTo(&d));
        EXPECT_FALSE(d.ckAPIOnlyFullScreen->isEnabled());
        d.OKButton_Click();
    });
    mHalcyraApi_Update(screen, nullptr);
    ASSERT_EQ(screen.theseHostAPIs.Count(), 1);
    const auto updated = screen.theseHostAPIs.Item(QStringLiteral("KEY4"));
    // Switching Note on moves it to the end of the pairs, with the comma still escaped, and
    // empties inactiveExtras. The value is thus held in one of the two strings.
    EXPECT_EQ(updated->apiData,
              QStringLiteral("[broadcast],inventory,lookup,service=stock;format=short;item=%scan%;site=MAIN;note=checked[hex 2C] ok"));
    EXPECT_EQ(updated->inactiveExtras, QString());
    EXPECT_EQ(updated->screenInstance, QStringLiteral("*API3"));
    EXPECT_EQ(updated->screenIndex, 1);

    // No record has this key, so the update ends with a message and the single record stays as it
    // is.
    screen.selectedKey = QStringLiteral("KEY9");
    mHalcyraApi_Update(screen, nullptr);
    ASSERT_FALSE(prompts_.p.calls.isEmpty());
    EXPECT_EQ(prompts_.p.calls.last().text, QStringLiteral("Could not access Host API."));
    EXPECT_EQ(prompts_.p.calls.last().title, QStringLiteral("Selection Error"));
}

TEST_F(HalcyraDialog, ParameterEditorsStoreWhatTheirTypeAsks)
{
    // A variable of the screen is offered among the choices as Local Screen Variable: QTY and is
    // stored as %QTY%.
    clsRecoVar qty;
    qty.variableID = QStringLiteral("QTY");
    screen.theseVariables.Add(qty, qty.variableID);
    setHalcyraApiDriver([&](FrmHalcyraApiMaint& d) {
        choose(d.lbAPICategory, QStringLiteral("Inventory"));
        choose(d.lbHalcyraAPI, QStringLiteral("Stock Lookup"));
        editors({
            [](ExtraEditor& e) {   // Item Number: one choice or a screen variable
                // A cast to a reference throws if another kind of editor opens, so the cast also
                // checks that the parameter's type led to the right one.
                auto& m = dynamic_cast<FrmExtraMaintMulti&>(e);
                QStringList texts;
                for (ui::ListRow* r : m.lvExtraValues->rows())
                    texts << r->text(0);
                EXPECT_EQ(texts, (QStringList{"Scanned Item", "Last Item", "Local Screen Variable: QTY"}));
                m.lvExtraValues->rowAt(0)->setData(0, Qt::CheckStateRole, Qt::Checked);
                m.lvExtraValues->rowAt(2)->setData(0, Qt::CheckStateRole, Qt::Checked);   // single: unchecks the first
                EXPECT_FALSE(m.lvExtraValues->rowAt(0)->isChecked());
                m.OKButton_Click();
            },
            [](ExtraEditor& e) {   // Site: a required text cannot be blank
                auto& t = dynamic_cast<FrmExtraMaintText&>(e);
                EXPECT_TRUE(t.txtExtraName->isReadOnly());
                // Blanks alone count as no value, so OK gives a message and the editor stays open.
                t.txtExtraValue->setPlainText(QStringLiteral("  "));
                t.OKButton_Click();
                EXPECT_TRUE(t.isVisible());
                t.txtExtraValue->setPlainText(QStringLiteral("MAIN"));
                t.OKButton_Click();
                EXPECT_FALSE(t.isVisible());
            },
            [&](ExtraEditor& e) {   // Reorder: once a member has a value, the required ones need theirs
                auto& g = dynamic_cast<FrmExtraMaintGroup&>(e);
                // The editor of the group member opens while this step is still running, so its
                // step must be the next in the queue.
                steps_.push_front([](ExtraEditor& member) {
                    auto& t = dynamic_cast<FrmExtraMaintText&>(member);
                    t.txtExtraValue->setPlainText(QStringLiteral("Northwind"));
                    t.OKButton_Click();
                });
                pick(g.lvGroupExtras, QStringLiteral("Reorder Vendor"));
                // The signal stands in for a double click. The member's editor opens and is
                // answered within this line, so the new value can be checked on the next.
                emit g.lvGroupExtras->rowDoubleClicked(g.lvGroupExtras->currentRow());
                EXPECT_EQ(g.lvGroupExtras->row(QStringLiteral("reorder_vendor"))->text(1), QStringLiteral("Northwind"));
                g.OKButton_Click();   // the quantity is missing
                EXPECT_TRUE(g.isVisible());
                // Clearing closes the group editor and drops the vendor just entered, so no part
                // of Reorder reaches the stored string.
                g.ClearButton_Click();
                EXPECT_FALSE(g.isVisible());
            },
        });
        pick(d.lvRequiredExtras, QStringLiteral("Item Number"));
        mHalcyraApi_Extra_Edit(d, d.lvRequiredExtras);
        pick(d.lvRequiredExtras, QStringLiteral("Site"));
        mHalcyraApi_Extra_Edit(d, d.lvRequiredExtras);
        EXPECT_EQ(rows(d.lvRequiredExtras), (QStringList{"Item Number=Local Screen Variable: QTY", "Site=MAIN"}));
        pick(d.lvOptionalExtras, QStringLiteral("Reorder"));
        mHalcyraApi_Extra_Edit(d, d.lvOptionalExtras);
        EXPECT_FALSE(apiValues.Item(QStringLiteral("reorder_qty")));
        d.OKButton_Click();
    });
    mHalcyraApi_Add(screen, nullptr);
    // A step left over would mean that an editor did not open.
    EXPECT_TRUE(steps_.empty());
    QStringList titles;
    for (const auto& c : prompts_.p.calls)
        titles << c.title;
    EXPECT_EQ(titles, (QStringList{"Parameter Value is Required", "Required Parameter"}));
    ASSERT_EQ(screen.theseHostAPIs.Count(), 1);
    EXPECT_EQ(screen.theseHostAPIs.Item(1)->apiData,
              QStringLiteral("[broadcast],inventory,lookup,service=stock;format=short;item=%QTY%;site=MAIN"));
}

TEST_F(HalcyraDialog, EventNamesNestedPairsAndUserParameters)
{
    // The lists of recent names are globals that TearDown does not reset, so the test sets its own
    // starting point: one company and nothing else.
    mruCompanies = QStringList{QStringLiteral("globex")};
    mruSystems.clear();
    mruEvents.clear();
    setHalcyraApiDriver([&](FrmHalcyraApiMaint& d) {
        choose(d.lbAPICategory, QStringLiteral("Messaging"));
        choose(d.lbHalcyraAPI, QStringLiteral("Raise Event"));
        editors({
            [](ExtraEditor& e) {
                auto& ev = dynamic_cast<FrmExtraMaintEventID&>(e);
                ev.cmbCompany->setCurrentIndex(0);   // a recently-used name, then Ctrl+D drops it
                QTest::keyClick(ev.cmbCompany->lineEdit(), Qt::Key_D, Qt::ControlModifier);
                EXPECT_EQ(ev.cmbCompany->count(), 0);
                // The name is cleaned while it is typed: capitals become small, and the blank, the
                // digits and the dot are dropped, which leaves acme. A dot would clash with the
                // one that joins company, system and event.
                QTest::keyClicks(ev.cmbCompany->lineEdit(), QStringLiteral("Acme 2.0"));
                EXPECT_EQ(ev.cmbCompany->currentText(), QStringLiteral("acme"));
                ev.cmbEvent->setEditText(QStringLiteral("pick"));
                ev.OKButton_Click();   // no system
                EXPECT_TRUE(ev.isVisible());
                ev.cmbSystem->setEditText(QStringLiteral("wms"));
                ev.OKButton_Click();
            },
            [&](ExtraEditor& e) {
                auto& u = dynamic_cast<FrmExtraMaintUserExtras&>(e);
                // Needed at the front: the step for the user parameter is still waiting in the
                // queue and would otherwise answer this editor.
                steps_.push_front([](ExtraEditor& add) {
                    auto& t = dynamic_cast<FrmExtraMaintText&>(add);
                    EXPECT_FALSE(t.txtExtraName->isReadOnly());
                    // The blanks around the name are removed, so the pair is stored under depth.
                    t.txtExtraName->setText(QStringLiteral(" depth "));
                    // The semicolon also separates pairs, so inside a value it has to be escaped
                    // as [hex 3B].
                    t.txtExtraValue->setPlainText(QStringLiteral("x;y"));
                    t.OKButton_Click();
                });
                u.addEntry();
                u.OKButton_Click();
            },
            [](ExtraEditor& e) {
                auto& t = dynamic_cast<FrmExtraMaintText&>(e);
                t.txtExtraName->setText(QStringLiteral("colour"));
                t.txtExtraValue->setPlainText(QStringLiteral("red"));
                t.OKButton_Click();
            },
        });
        pick(d.lvRequiredExtras, QStringLiteral("Event"));
        mHalcyraApi_Extra_Edit(d, d.lvRequiredExtras);
        pick(d.lvOptionalExtras, QStringLiteral("Details"));
        mHalcyraApi_Extra_Edit(d, d.lvOptionalExtras);
        d.btnAdd->click();
        // Added without an editor, just to have an entry that can be removed; the lists are then
        // reloaded so that its row exists.
        apiValues.Add(QStringLiteral("shade"), QStringLiteral("dark"), QStringLiteral("shade"));
        d.loadExtras();
        d.lvUserExtras->setCurrentRow(d.lvUserExtras->row(QStringLiteral("KEY:shade")));
        d.btnRemove->click();
        EXPECT_FALSE(apiValues.Item(QStringLiteral("shade")));
        EXPECT_EQ(rows(d.lvUserExtras), QStringList{"colour=red"});
        // The first equals sign ends the parameter's name, the second belongs to the nested pair,
        // and the last [x] is the tick: a value entered in an editor is switched on at once.
        EXPECT_EQ(rows(d.lvOptionalExtras), QStringList{"   Details=depth=x[hex 3B]y[x]"});
        d.OKButton_Click();
    });
    mHalcyraApi_Add(screen, nullptr);
    EXPECT_TRUE(steps_.empty());
    ASSERT_EQ(screen.theseHostAPIs.Count(), 1);
    // Event joins its three names with dots. In details the nested equals sign is escaped as [hex
    // 3D] and the semicolon as [hex 3B], so splitting at semicolons and equals signs keeps the
    // value whole. The user parameter comes last.
    EXPECT_EQ(screen.theseHostAPIs.Item(1)->apiData,
              QStringLiteral("[broadcast],events,raise,service=desk;event=acme.wms.pick;details=depth[hex 3D]x[hex 3B]y;colour=red"));
    // globex was dropped with Ctrl+D, and the company accepted with OK took its place.
    EXPECT_EQ(mruCompanies, QStringList{"acme"});
    EXPECT_EQ(mruEvents, QStringList{"pick"});
}

TEST_F(HalcyraDialog, TheScreenEditorsCommandsOpenTheDialogOnceInstalled)
{
    // A copy, because installing changes the commands shared by the whole program.
    HalcyraApiCommands saved = halcyraApiCommands();
    HalcyraApi_InstallCommands();
    QString opened;
    setHalcyraApiDriver([&](FrmHalcyraApiMaint& d) {
        opened = d.windowTitle();
        d.CancelButton_Click();
    });
    prompts_.p.answers = {ui::Answer::No};
    // Called without a parent argument, unlike in the other tests; this form reaches the dialog
    // through the installed commands.
    mHalcyraApi_Add(screen);   // the editor's own entry point
    // Put back before the results are checked, so that other tests find the commands as they were.
    halcyraApiCommands() = saved;
    EXPECT_EQ(opened, QStringLiteral("Add Halcyra Host API"));
    EXPECT_EQ(screen.theseHostAPIs.Count(), 0);
}
