// The analytics message host API against the stand-in server: hosts.xml fetched, the sample's
// message updated through the dialog (an item added through the item editor), pasted, a new one
// added, the group stored, and every message read back unchanged.

#include "../e2e_logon/support.h"

#include "admin/analytics/messagetext.h"
#include "admin/analytics/ui/frmtamselmessagemaint.h"
#include "admin/hosts/halcyramru.h"
#include "admin/hostmodel/hostfile.h"
#include "admin/hostmodel/hostmodel.h"
#include "admin/hosts/ui/frmextramaint.h"
#include "admin/hostmodel/editstate.h"
#include "admin/recognition/ui/editorlinks.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/ui/listview.h"
#include "platform/xml/dom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace qv::admin;

namespace {

const QString kHosts = QStringLiteral("hosts.xml");
// The form of a message: "com.", then customer, system and event joined by dots, a bar, and the
// items as a JSON object. Here these are acme, wms and shift_start with the items time and url.
const QString kStored = QStringLiteral("com.acme.wms.shift_start|{\"time\":\"06:30\",\"url\":\"http://wms.example.test:8080/shift\"}");

// The texts of the host APIs numbered 029 of screen HPMAIN in a hosts.xml.
QStringList storedMessages(const QByteArray& file)
{
    // Each entry of the result is the screen instance, a blank and the message text, such as "*ALL
    // com.acme.wms.shift_start|{...}", in file order.
    qv::xml::Document doc;
    QStringList out;
    // A file that does not parse gives a marker entry, so it cannot be mistaken for one without
    // messages.
    if (!doc.loadXml(file))
        return {QStringLiteral("unreadable")};
    for (const auto& screen : doc.documentElement().getElementsByTagName(QStringLiteral("screen")))
        if (screen.attribute(QStringLiteral("id")) == QLatin1String("HPMAIN"))
            for (const auto& api : screen.childElements(QStringLiteral("hostapi")))
                if (api.attribute(QStringLiteral("number")) == QLatin1String("029"))
                    out << api.attribute(QStringLiteral("screen")) + QLatin1Char(' ') + api.text();
    return out;
}

// Plays the part of the screen editor: state is the working copy that the add, update and paste
// commands change, and drivers act as the user in the two dialogs those commands open.
class MessageHostApi : public qv::admin::test::LogOnFixture {
protected:
    void SetUp() override
    {
        LogOnFixture::SetUp();
        // The commands and the recently-used lists are global, so both are put into a known state
        // before each test.
        TamselMessage_InstallCommands();
        mruCompanies.clear();
        mruSystems.clear();
        mruEvents.clear();
    }
    void TearDown() override
    {
        // The drivers capture variables of the test body by reference, so they are removed before
        // anything else is taken down.
        setTamselMessageDriver({});
        setExtraEditorDriver({});
        tamselMessageCommands() = {};
        copiedHostAPI.reset();
        LogOnFixture::TearDown();
    }
    // Opens the "Screens" group and the editor's working copy of screen HPMAIN.
    std::shared_ptr<clsRecoScreen> openScreen(const Sim& sim)
    {
        addServer(sim.port(), 210);
        editGroupName = QStringLiteral("Screens");
        // Fills hostEntries from the server's hosts.xml; the search below depends on it.
        HostGroups_LoadHosts(serverLink(), editGroupName, useName, showQuit);
        std::shared_ptr<clsRecoScreen> found;
        for (const auto& h : hostEntries)
            if (h->hostname == QLatin1String("Legacy HP"))
                found = h->hostRecoScreens.Item(QStringLiteral("HPMAIN"));
        // The caller has to check for null; in that case state is left as it was.
        if (!found)
            return nullptr;
        state = ScreenEditState();
        state.listMode = QStringLiteral("HostAPIs");
        // Clones, so edits in the dialogs do not reach the loaded screen until a test assigns the
        // list back to it.
        state.theseHostAPIs = found->hostAPIs.Clone();
        state.theseVariables = found->variables.Clone();
        for (const auto& h : hostEntries)
            if (h->hostname == QLatin1String("Legacy HP"))
                state.hostScreens = &h->hostRecoScreens;
        return found;
    }
    // The key of the first message host API in the working copy, or an empty text if there is
    // none. The collection counts from 1.
    QString messageKey() const
    {
        for (int i = 1; i <= state.theseHostAPIs.Count(); ++i)
            if (state.theseHostAPIs.Item(i)->apiNumber == kTamselMessageApi)
                return state.theseHostAPIs.keyAt(i);
        return QString();
    }
    // Each row of the item list as name=value, for example "time=06:30".
    static QStringList itemRows(const FrmTamselMessageMaint& d)
    {
        QStringList out;
        for (const auto* r : d.lvMessageItems->rows())
            out << r->text(0) + QLatin1Char('=') + r->text(1);
        return out;
    }

    ScreenEditState state;
    bool useName = false;
    bool showQuit = true;
};

} // namespace

TEST_F(MessageHostApi, UpdatedPastedAddedStoredAndReadBackUnchanged)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    // Kept to the end of the test, because the edited list is assigned back to this screen before
    // the group is saved.
    const auto screen = openScreen(sim);
    ASSERT_TRUE(screen);
    ASSERT_EQ(storedMessages(sim.readFile(kHosts)), QStringList{QStringLiteral("*ALL ") + kStored});

    // Update: the stored message opens with its ":"-holding values; an item is added.
    state.selectedKey = messageKey();
    // Update finds its entry by this key, so an empty one would make the rest meaningless.
    ASSERT_FALSE(state.selectedKey.isEmpty());
    QStringList opened;
    QString caption;
    // This driver runs inside the other one: mTamselMessage_Item_Add opens the item editor while
    // the message dialog is still open. Both must be set before the command starts.
    setExtraEditorDriver([](ExtraEditor& e) {
        auto& t = static_cast<FrmExtraMaintText&>(e);
        EXPECT_EQ(t.frame->title(), QStringLiteral("Tamsel Message Item"));
        QTest::keyClicks(t.txtExtraName, QStringLiteral("dock"));
        // A colon, a blank and braces inside a value must come through the JSON text unharmed.
        t.txtExtraValue->setPlainText(QStringLiteral("D4: north {x}"));
        t.OKButton_Click();
    });
    setTamselMessageDriver([&](FrmTamselMessageMaint& d) {
        caption = d.windowTitle();
        // Recorded before the item is added, so it shows the message as it was opened.
        opened << d.cmbMessageCustomer->currentText() << d.cmbMessageSystem->currentText()
               << d.cmbMessageEvent->currentText() << itemRows(d);
        d.mTamselMessage_Item_Add();
        d.OKButton_Click();
    });
    mTamselMessage_Update(state);
    EXPECT_EQ(caption, QStringLiteral("Update Tamsel Message Host API"));
    EXPECT_EQ(opened, (QStringList{"acme", "wms", "shift_start", "time=06:30", "url=http://wms.example.test:8080/shift"}));
    // The closing brace is cut off, the new item appended and the brace put back, so the new item
    // must come last.
    const QString updated = kStored.chopped(1) + QStringLiteral(",\"dock\":\"D4: north {x}\"}");
    EXPECT_EQ(state.theseHostAPIs.Item(state.selectedKey)->apiData, updated);
    EXPECT_TRUE(state.ChangesMade);
    // Update records the id parts in the recently-used lists.
    EXPECT_EQ(mruCompanies, QStringList{QStringLiteral("acme")});
    EXPECT_EQ(mruEvents, QStringList{QStringLiteral("shift_start")});

    // Paste: OK without a change appends a second message under a new key.
    copiedHostAPI = std::make_shared<clsRecoHostAPI>(*state.theseHostAPIs.Item(state.selectedKey));
    const int before = state.theseHostAPIs.Count();
    // No item is edited while pasting, so the driver of the update is taken away.
    setExtraEditorDriver({});
    setTamselMessageDriver([&](FrmTamselMessageMaint& d) {
        caption = d.windowTitle();
        d.OKButton_Click();
    });
    mTamselMessage_Paste(state);
    EXPECT_EQ(caption, QStringLiteral("Paste Tamsel Message Host API"));
    ASSERT_EQ(state.theseHostAPIs.Count(), before + 1);
    // Counting from 1, before + 1 is the entry just appended.
    const auto pasted = state.theseHostAPIs.Item(before + 1);
    EXPECT_EQ(pasted->apiData, updated);
    EXPECT_NE(state.theseHostAPIs.keyAt(before + 1), state.selectedKey);
    EXPECT_TRUE(state.theseHostAPIs.keyAt(before + 1).startsWith(QStringLiteral("KEY")));

    // Add: typed capitals arrive lower case, typed dots, blanks and digits are dropped; no items.
    mruCompanies.clear();
    setTamselMessageDriver([&](FrmTamselMessageMaint& d) {
        caption = d.windowTitle();
        // Customer and system are emptied first, so the result holds only what is typed next.
        d.cmbMessageCustomer->setEditText(QString());
        d.cmbMessageSystem->setEditText(QString());
        // Typed key by key, so the filter sees each character: "Acme.1" leaves "acme", "W M-S"
        // leaves "wm-s" and "Dock_Open" leaves "dock_open".
        QTest::keyClicks(d.cmbMessageCustomer->lineEdit(), QStringLiteral("Acme.1"));
        QTest::keyClicks(d.cmbMessageSystem->lineEdit(), QStringLiteral("W M-S"));
        QTest::keyClicks(d.cmbMessageEvent->lineEdit(), QStringLiteral("Dock_Open"));
        // A number typed with decimals is reduced to the whole number, so "3.0" is kept as "3".
        d.cmbHostAPIInstance->setEditText(QStringLiteral("3.0"));
        d.OKButton_Click();
    });
    mTamselMessage_Add(state);
    EXPECT_EQ(caption, QStringLiteral("Add Quorvantis Tamsel Message Host API"));
    ASSERT_EQ(state.theseHostAPIs.Count(), before + 2);
    const auto added = state.theseHostAPIs.Item(before + 2);
    EXPECT_EQ(added->apiData, QStringLiteral("com.acme.wm-s.dock_open|{}"));
    EXPECT_EQ(added->screenInstance, QStringLiteral("3"));
    EXPECT_EQ(added->apiNumber, kTamselMessageApi);
    EXPECT_TRUE(mruCompanies.isEmpty());   // Add records nothing

    // Stored in hosts.xml in the exact form, and read back unchanged.
    screen->hostAPIs = state.theseHostAPIs;
    ASSERT_TRUE(HostGroups_SaveGroup(serverLink(), editGroupName, useName, showQuit));
    // Waits until the transfer is in the journal, so that the stored file can be read next.
    ASSERT_FALSE(sim.waitJournal(QStringLiteral("TCP"), 2).isEmpty());
    // The order is that of the list: the updated message, its pasted twin, then the added one with
    // its instance 3 in front.
    const QStringList expected{QStringLiteral("*ALL ") + updated, QStringLiteral("*ALL ") + updated,
                               QStringLiteral("3 com.acme.wm-s.dock_open|{}")};
    EXPECT_EQ(storedMessages(sim.readStored(kHosts, 1)), expected);
    // Loads the group from the server again and resets state, so what follows comes from the
    // stored file and not from memory.
    const auto reread = openScreen(sim);
    ASSERT_TRUE(reread);
    QStringList readBack;
    for (const auto& api : reread->hostAPIs)
        if (api->apiNumber == kTamselMessageApi) {
            // Taking the text apart and building it again must give the same text; anything the
            // reader lost or the writer changed would show here.
            const TamselMessage m = TamselMessage_ReadText(api->apiData);
            readBack << TamselMessage_BuildText(m);
        }
    EXPECT_EQ(readBack, (QStringList{updated, updated, QStringLiteral("com.acme.wm-s.dock_open|{}")}));
}

TEST_F(MessageHostApi, ChecksRefuseWithTheFocusOnTheField)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    ASSERT_TRUE(openScreen(sim));
    // The screen's own cursor position, against which the dialog compares the row and column typed
    // below.
    state.cursorRow = QStringLiteral("5");
    state.cursorCol = QStringLiteral("10");
    QStringList titles;
    int count = state.theseHostAPIs.Count();
    setTamselMessageDriver([&](FrmTamselMessageMaint& d) {
        // Shown because both the visibility and the focus checks need a window on the screen.
        d.show();
        QTest::keyClicks(d.cmbMessageEvent->lineEdit(), QStringLiteral("e"));
        d.cmbMessageCustomer->setEditText(QStringLiteral("a"));
        d.cmbMessageSystem->setEditText(QStringLiteral("b"));
        d.txtHostCursorRow->setText(QStringLiteral("5"));
        d.txtHostCursorCol->setText(QStringLiteral("11"));
        d.OKButton_Click();   // the conflict with the screen's cursor
        EXPECT_TRUE(d.isVisible());
        // Column 10 agrees with the screen's cursor, so the next OK gets past this check and on to
        // the instance.
        d.txtHostCursorCol->setText(QStringLiteral("10"));
        d.cmbHostAPIInstance->setEditText(QStringLiteral(">0"));
        d.OKButton_Click();
        QApplication::processEvents();
        // An editable combo box hands its focus to its line edit, so either widget counts as the
        // field.
        EXPECT_TRUE(QApplication::focusWidget() == d.cmbHostAPIInstance
                    || QApplication::focusWidget() == d.cmbHostAPIInstance->lineEdit());
        d.cmbHostAPIInstance->setEditText(QStringLiteral("*api2"));
        d.OKButton_Click();
        EXPECT_FALSE(d.isVisible());
    });
    mTamselMessage_Add(state);
    for (const auto& c : prompts().calls)
        titles << c.title;
    // Two refusals and nothing more: the third OK, with "*api2", went through without a prompt.
    EXPECT_EQ(titles, (QStringList{"Host Cursor Row/Column Conflict", "Invalid Screen Instance"}));
    ASSERT_EQ(state.theseHostAPIs.Count(), count + 1);
    // The instance is kept in the letter case in which it was typed.
    EXPECT_EQ(state.theseHostAPIs.Item(count + 1)->screenInstance, QStringLiteral("*api2"));

    // An item name that differs from one held only in letter case is refused.
    count = state.theseHostAPIs.Count();
    state.selectedKey = messageKey();
    titles.clear();
    // Drops the prompts of the first part, so that the first title found below belongs to the item
    // name.
    prompts().calls.clear();
    int attempts = 0;
    setExtraEditorDriver([&](ExtraEditor& e) {
        auto& t = static_cast<FrmExtraMaintText&>(e);
        QTest::keyClicks(t.txtExtraName, QStringLiteral("TIME"));
        t.txtExtraValue->setPlainText(QStringLiteral("07:00"));
        t.OKButton_Click();
        ++attempts;
        t.CancelButton_Click();   // then Cancel, answering No
    });
    // Taken in the order of the prompts: OK for the refused name, then No for the question that
    // Cancel asks.
    prompts().answers = {qv::ui::Answer::OK, qv::ui::Answer::No};
    setTamselMessageDriver([&](FrmTamselMessageMaint& d) {
        d.mTamselMessage_Item_Add();
        // Still only time and url; "TIME" was not added.
        EXPECT_EQ(d.items.size(), 2);
        d.CancelButton_Click();
    });
    mTamselMessage_Update(state);
    for (const auto& c : prompts().calls)
        titles << c.title;
    // value(0) gives an empty text if no prompt came, so the check fails without reading past the
    // end.
    EXPECT_EQ(titles.value(0), QStringLiteral("Item Name must be Unique"));
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(state.theseHostAPIs.Item(state.selectedKey)->apiData, kStored);
}

// A message on an API instance opens without the screen options; choosing a screen instance
// brings them back.
TEST_F(MessageHostApi, ApiInstanceHidesTheScreenOptions)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    ASSERT_TRUE(openScreen(sim));
    state.selectedKey = messageKey();
    // Set on the working copy before the dialog opens, so the dialog has to start in the state for
    // an API instance.
    state.theseHostAPIs.Item(state.selectedKey)->screenInstance = QStringLiteral("*API3");
    QStringList seen;
    setTamselMessageDriver([&](FrmTamselMessageMaint& d) {
        // isHidden tells whether the label itself was hidden, even if the dialog is not on the
        // screen, where isVisible would be false in either case.
        seen << (d.ckAPIOnlyFullScreen->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"))
             << (d.lblTransition->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"))
             << (d.lbTransitionScreenID->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"));
        d.cmbHostAPIInstance->setCurrentIndex(d.cmbHostAPIInstance->findText(QStringLiteral(">2")));
        // Setting the index in code does not emit the activated signal that a user's choice does,
        // so the handler is called directly.
        d.chooseInstance();
        seen << (d.ckAPIOnlyFullScreen->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"))
             << (d.lblTransition->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"));
        d.OKButton_Click();
    });
    mTamselMessage_Update(state);
    // The first three entries are the state on opening with "*API3", the last two the state after
    // choosing ">2".
    EXPECT_EQ(seen, (QStringList{"disabled", "hidden", "hidden", "enabled", "shown"}));
    EXPECT_EQ(state.theseHostAPIs.Item(state.selectedKey)->screenInstance, QStringLiteral(">2"));
    // Changing the instance must leave the message text itself untouched.
    EXPECT_EQ(state.theseHostAPIs.Item(state.selectedKey)->apiData, kStored);
}
