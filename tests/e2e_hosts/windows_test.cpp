// The host-group view and the host group and host entry dialogs against the stand-in server:
// what the list shows, what a save stores, and what a refusal keeps.

#include "../e2e_logon/support.h"

#include "admin/core/globals.h"
#include "admin/designer/ui/frmscreendesigner.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/hostmodel/hostmodel.h"
#include "admin/hosts/ui/frmhostmaint.h"
#include "admin/hosts/ui/frmhosts.h"
#include "admin/hosts/ui/hostgroupsview.h"
#include "admin/hosts/ui/hostlistview.h"
#include "admin/hosts/ui/hostmaint.h"
#include "admin/hosts/ui/hostneighbours.h"
#include "admin/keyboards/ui/frmbarcodes.h"
#include "admin/keyboards/ui/frmkeyboardselect.h"
#include "admin/keyboards/ui/keyboarddialogs.h"
#include "admin/recognition/elementops.h"
#include "admin/recognition/ui/frmscreenreco.h"
#include "admin/recognition/ui/frmscreenrecoelement.h"
#include "admin/recognition/ui/editorlinks.h"
#include "admin/recognition/ui/frmscreenrecomaint.h"
#include "admin/core/fieldscrambler.h"
#include "admin/core/ui/listeditor.h"
#include "admin/widgets/frmcolorpicker.h"
#include "admin/shell/dispatch.h"
#include "platform/ui/listview.h"
#include "platform/ui/treeview.h"
#include "platform/xml/dom.h"
#include "tests/support/viewwindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QAction>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QElapsedTimer>
#include <QWidget>

#include <deque>
#include <functional>

using namespace qv::admin;
namespace ui = qv::ui;
using qv::ui::Answer;
using qv::ui::Icon;

namespace {

// Names the file both in the server's start content and in the readings of what it stored.
const QString kHosts = QStringLiteral("hosts.xml");

using FakeMainWindow = qv::admin::test::ViewWindow;

// Typed as a user types, replacing what the box held.
void typeInto(QLineEdit* box, const QString& text)
{
    // Real key events make the box report user edits; QLineEdit::setText does not emit textEdited.
    // The tests use this where the window has to notice the change as typing.
    box->selectAll();
    QTest::keyClicks(box, text);
}

QStringList listTexts(ui::ListView& list)
{
    // First column only, in the order shown, so sorting and moves of rows can be checked with one
    // comparison.
    QStringList out;
    for (ui::ListRow* r : list.rows())
        out << r->text(0);
    return out;
}

// The `group` elements of a stored hosts.xml with their names and host names.
QStringList groupsOf(const QByteArray& file)
{
    // One text per group, such as "Warehouse:Picking,Receiving", with groups and hosts in file
    // order. Root entries of other kinds are passed over.
    qv::xml::Document doc;
    if (!doc.loadXml(file))
        return {QStringLiteral("unreadable")};
    QStringList out;
    for (const auto& g : doc.documentElement().childElements(QStringLiteral("group"))) {
        QStringList hosts;
        for (const auto& h : g.childElements(QStringLiteral("group_host")))
            hosts << h.ownText();
        out << g.attribute(QStringLiteral("name")) + QLatin1Char(':') + hosts.join(QLatin1Char(','));
    }
    return out;
}

// The groups of a file with the one named name (as stored) taken out, in their order; the saves
// here leave every other group of the sample as it was.
QStringList othersThan(const QByteArray& file, const QString& name)
{
    QStringList groups = groupsOf(file);
    // The colon is part of the prefix, so taking out "Group 1" would leave "Group 10" alone. The
    // name is compared with its case, hence "as stored".
    groups.removeIf([&](const QString& g) { return g.startsWith(name + QLatin1Char(':')); });
    return groups;
}

// Every text a window shows: its title, boxes, labels, buttons, choices and list cells.
QStringList windowTexts(const QWidget& window)
{
    // Children are searched at any depth and whether visible or not, so a text counts even on a
    // page that is not in front. The secret tests rely on this: a text that must not appear is
    // looked for in all of it.
    QStringList out{window.windowTitle()};
    for (const QLineEdit* w : window.findChildren<QLineEdit*>())
        out << w->text();
    for (const QPlainTextEdit* w : window.findChildren<QPlainTextEdit*>())
        out << w->toPlainText();
    for (const QLabel* w : window.findChildren<QLabel*>())
        out << w->text();
    for (const QAbstractButton* w : window.findChildren<QAbstractButton*>())
        out << w->text();
    // A box's whole choice list is taken, not just the entry it shows.
    for (const QComboBox* w : window.findChildren<QComboBox*>())
        for (int i = 0; i < w->count(); ++i)
            out << w->itemText(i);
    for (ui::ListView* list : window.findChildren<ui::ListView*>())
        for (ui::ListRow* r : list->rows())
            for (int c = 0; c < list->columnCount(); ++c)
                out << r->text(c);
    return out;
}

// Runs act on the modal window of type W once it is the active one (a nested dialog runs its own
// loop, so the test acts from a timer); gives up after two seconds, closing what is open.
template <typename W>
void whenModal(std::function<void(W&)> act, int triesLeft = 100)
{
    // Call this before the line that opens the window, as that line blocks until the window
    // closes. Each try comes 20 ms after the last, and 100 tries left make about two seconds.
    // Another window type on top counts as not there yet.
    QTimer::singleShot(20, [act = std::move(act), triesLeft]() mutable {
        if (auto* w = dynamic_cast<W*>(QApplication::activeModalWidget())) {
            // This runs inside the window's own event loop, so `act` has to end by closing the
            // window or the call that opened it does not return.
            act(*w);
            return;
        }
        if (triesLeft == 0) {
            ADD_FAILURE() << "the expected window never became the active one";
            // Only the topmost window is closed. That releases the blocked call, and the test ends
            // with a failure instead of hanging.
            if (QWidget* open = QApplication::activeModalWidget())
                open->close();
            return;
        }
        whenModal<W>(std::move(act), triesLeft - 1);
    });
}

// Counts the uploads the server was sent, refused ones included: a refused save followed by a good
// one gives 2.
int puts(const Sim& sim)
{
    int n = 0;
    for (const QString& r : sim.requests())
        n += r.startsWith(QLatin1String("A8~0B~P~")) ? 1 : 0;
    return n;
}

// The top-level entries of a hosts.xml by kind and name, each as its own bytes (the order of the
// entries left out: a saved group goes last).
QMap<QString, QString> entries(const QString& file)
{
    // Keys look like "group:Warehouse"; an entry without a name attribute is told apart by its
    // first text. Two entries with one key would fall together, so a caller also checks the number
    // of entries it expects. An unreadable file gives an empty map.
    QMap<QString, QString> out;
    qv::xml::Document doc;
    if (!doc.loadXml(file))
        return out;
    for (const qv::xml::Element& child : doc.documentElement().childElements()) {
        qv::xml::Document one;
        one.setIndented(false);
        one.setDocumentElement(one.createElement(QStringLiteral("x")));
        one.documentElement().appendChild(child);
        out.insert(child.tagName() + QLatin1Char(':') + child.attribute(QStringLiteral("name")) + child.firstText(),
                   QString::fromUtf8(one.toXml(false)));
    }
    return out;
}

// Every page of an editor's screen with its elements, field by field and in order.
QStringList pagesOf(const ScreenEditState& s)
{
    // An element reads like "  Row 01 Col 001|constant|1,1|ORDER|yellow/black|0000|h0w0|0,0|l0||":
    // key, type, place, value, colours, attributes, size, host place, length, input format and the
    // cursor mark. Pages come with their size, number, background and description.
    QStringList out;
    for (const auto& p : s.theseReformatScreens) {
        out << QStringLiteral("%1x%2 page %3 %4 %5")
                   .arg(p->screenDeviceRows)
                   .arg(p->screenDeviceCols)
                   .arg(p->screenPage)
                   .arg(p->screenBackground, p->screenDescription);
        for (const auto& e : p->screenElements)
            out << QStringLiteral("  %1|%2|%3,%4|%5|%6/%7|%8|h%9w%10|%11,%12|l%13|%14|%15")
                       .arg(e->key, e->elementType)
                       .arg(e->elementRow)
                       .arg(e->elementCol)
                       .arg(e->elementValue, e->elementForeGround, e->elementBackGround, e->elementAttributes)
                       .arg(e->elementHeight)
                       .arg(e->elementWidth)
                       .arg(e->elementHostRow)
                       .arg(e->elementHostCol)
                       .arg(e->elementLength)
                       .arg(e->elementInputFormat)
                       .arg(e->elementInitialCursorPos ? QStringLiteral("cursor") : QString());
    }
    return out;
}

// Drives the real dialogs without a user. Each dialog hands itself to a driver function set
// beforehand, the driver works its controls and calls its commands, and the test then looks at the
// file the server stored.
class HostWindows : public qv::admin::test::LogOnFixture {
protected:
    // The definition files go into the program folder before a test opens a host entry. The test
    // for missing property definitions removes one of them again.
    void SetUp() override
    {
        LogOnFixture::SetUp();
        for (const char* name : {"hostprops.xml", "halcyraapidefs.xml"})
            QFile::copy(QStringLiteral(QV_SOURCE_DIR "/data/") + QLatin1String(name),
                        tmp_.path() + QStringLiteral("/program/") + QLatin1String(name));
    }
    // The drivers are globals and mostly hold references to a test's local variables, so they are
    // emptied before the next test. The hosts, the copied entry and the selected names are global
    // too and would show up in the next test's windows.
    void TearDown() override
    {
        setHostsDialogDriver({});
        setHostMaintDriver({});
        setListEditorDriver({});
        setColorPickerDriver({});
        setElementDialogDriver({});
        setElementDialogRunner({});
        hostEntries = colHosts{};
        copiedHost.reset();
        editGroupName.clear();
        selectedGroupName.clear();
        selectedHostName.clear();
        LogOnFixture::TearDown();
    }
    // Logged on as a full administrator, or as one without the edit right.
    void logOn(quint16 port, bool editRight = true)
    {
        // The server is registered first, since the lines after it write to currentServer. The
        // build is 210 whatever build the Sim was started with; tests of other builds set
        // serverBuild after this call.
        addServer(port, 210);
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        // The edit right is carried by the administrator type alone; the user flags are the same
        // in both cases.
        currentServer->serverUserAdminType = editRight ? QStringLiteral("A") : QStringLiteral("U");
        QString flags(200, QLatin1Char('Y'));
        flags[25] = QLatin1Char('N');
        currentServer->serverUserFlags = flags;
    }
    void select(const QString& text)
    {
        // The text is compared with its case. Without a match the current row stays as it was.
        for (ui::ListRow* r : main.list.rows())
            if (r->text(0) == text)
                main.list.setCurrentRow(r);
    }
    // A host entry added through the entry dialog.
    static void addHost(FrmHosts& d, const QString& name)
    {
        // The driver takes the name by value and is set before the popup command opens the dialog.
        // It replaces any entry driver the test had set, and none is left afterwards.
        setHostMaintDriver([name](FrmHostMaint& m) {
            m.txtHostName->setText(name);
            m.txtAddress->setText(QStringLiteral("10.9.9.9"));
            m.lbTapSpotsCollection->setCurrentIndex(0);
            m.cmdOK_Click();
        });
        d.choose(QStringLiteral("Add"));
        d.runPopup();
        setHostMaintDriver({});
    }
    // The first screen of the group's first entry (PICK01 of Picking in Warehouse) opened in its
    // editor from the entry's screen list, with the designer installed; act works in the editor
    // and leaves it. Without saveAll the entry and its group are then saved by hand; with it the
    // editor's Save All saves them.
    void inEditor(const QString& group, const std::function<void(FrmScreenRecoMaint&)>& act, bool saveAll = false)
    {
        // The hooks that let the editor open its element dialog and the designer are put in place
        // before any window opens.
        installElementDialog();
        installScreenDesigner();
        HostGroups_Configure();
        select(group);
        // The windows nest: HostGroups_Edit opens the group, a double click its first entry, the
        // entry its screen list, and the list the editor in which `act` runs. Each inner step is
        // armed before the call that opens its window, and the calls return from the inside out.
        setHostsDialogDriver([&](FrmHosts& d) {
            setHostMaintDriver([&](FrmHostMaint& m) {
                whenModal<FrmScreenReco>([&](FrmScreenReco& list) {
                    list.lvScreens()->setCurrentRow(list.lvScreens()->rowAt(0));
                    whenModal<FrmScreenRecoMaint>([&](FrmScreenRecoMaint& editor) { act(editor); });
                    list.action(QStringLiteral("popEdit"))->trigger();
                });
                HostMaint_ScreenReco(m);
                // With saveAll the editor's command has already saved entry and group, so neither
                // OK nor Save is called here; a second save could add an upload to the count.
                if (!saveAll)
                    m.cmdOK_Click();
            });
            d.rowDoubleClicked();
            if (!saveAll)
                d.mnuSave_Click();
        });
        HostGroups_Edit();
        // The fixture's TearDown does not reset these designer hooks, so they are cleared here,
        // once the last window has closed.
        frmScreenDesigner::modalDriver() = {};
        frmScreenDesigner::menuDriver() = {};
        screenDesigner() = {};
        screenRecoPageDesigner() = {};
    }
    // Runs an editor command that opens the designer (from a timer), act doing what the user does
    // there, and waits until the designer is gone.
    static void inDesigner(FrmScreenRecoMaint& editor, const char* command, const std::function<void(frmScreenDesigner&)>& act)
    {
        // The designer opens from a timer, so trigger() returns before it is there. The flag is
        // set only after `act` has finished, which makes the wait cover the whole visit and not
        // just the opening.
        bool ran = false;
        frmScreenDesigner::modalDriver() = [&](frmScreenDesigner& w) {
            w.show();
            act(w);
            ran = true;
        };
        editor.action(QString::fromLatin1(command))->trigger();
        EXPECT_TRUE(waitUntil([&] { return ran; }, 5000)) << command;
        // Cleared because the driver refers to `ran` and `act`, which end with this call.
        frmScreenDesigner::modalDriver() = {};
    }
    // The editor saved, then the screen list.
    static void saveEditor(FrmScreenRecoMaint& editor)
    {
        // Armed while the editor is still the active window. The tries pass over it, as it is of
        // another type, until it has closed and the list is on top again.
        whenModal<FrmScreenReco>([](FrmScreenReco& list) { list.action(QStringLiteral("popSave"))->trigger(); });
        editor.action(QStringLiteral("popSave"))->trigger();
    }

    // Stands for the main window; the views put their caption and list into it, and the tests
    // select rows here.
    FakeMainWindow main;
};

} // namespace

TEST_F(HostWindows, ViewListsDefaultAndTheGroupsSorted)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    HostGroups_Configure();
    EXPECT_EQ(currentView, QStringLiteral("hosts"));
    EXPECT_EQ(main.caption, QStringLiteral("Manage Telnet Host Groups"));
    EXPECT_EQ(main.list.columnText(0), QStringLiteral("Telnet Host Group"));
    QStringList names;
    // Cuts the host names off again: of "Warehouse:Picking,Receiving" only the part before the
    // colon stays.
    for (const QString& g : groupsOf(sim.readFile(kHosts)))
        names << g.section(QLatin1Char(':'), 0, 0);
    names.sort(Qt::CaseInsensitive);
    // Guards the comparison below, which would also pass for a file without any groups.
    ASSERT_TRUE(names.contains(QStringLiteral("Dock Doors")) && names.contains(QStringLiteral("Warehouse")));
    // Default stands ahead of the sorted names and is not sorted in with them. It is also the row
    // selected at the start.
    EXPECT_EQ(listTexts(main.list), QStringList{QStringLiteral("Default")} + names);
    ASSERT_NE(main.list.currentRow(), nullptr);
    EXPECT_EQ(main.list.currentRow()->text(0), QStringLiteral("Default"));
}

TEST_F(HostWindows, UnparsableFileListsDefaultAloneAndEditOpensNothing)
{
    // The server's file and the local copy agree, so the copy is current and read as it is.
    const QByteArray broken("<hosts><group name=\"A\">");
    Sim sim({}, {{kHosts, broken}});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    // The folder of the local copy need not exist yet, as nothing has been fetched from this
    // server.
    QDir().mkpath(QFileInfo(localCopy(kHosts)).path());
    QFile local(localCopy(kHosts));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write(broken);
    local.close();
    HostGroups_Configure();
    EXPECT_EQ(listTexts(main.list), QStringList{QStringLiteral("Default")});
    // Nothing is selected here, unlike with a readable file. The row is therefore selected by hand
    // below, so that Edit has one and still opens nothing.
    EXPECT_EQ(main.list.currentRow(), nullptr);
    ASSERT_FALSE(prompts().calls.isEmpty());
    EXPECT_TRUE(prompts().calls.first().text.startsWith(QStringLiteral("Hosts Load Error:\r\n\r\nURL: ")));
    bool opened = false;
    setHostsDialogDriver([&](FrmHosts&) { opened = true; });
    select(QStringLiteral("Default"));
    HostGroups_Edit();
    EXPECT_FALSE(opened);
}

TEST_F(HostWindows, NewGroupIsStoredTrimmedLastAndSelected)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    HostGroups_Configure();
    setHostsDialogDriver([](FrmHosts& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Add Host Group"));
        // Blanks stand around the group name here and around the host name in the next line. Both
        // must be gone from the stored "Stock:Scale".
        d.txtGroupName->setText(QStringLiteral(" Stock "));
        addHost(d, QStringLiteral("  Scale  "));
        EXPECT_EQ(d.lvHosts->rowCount(), 1);
        d.mnuSave_Click();
    });
    // Read before the dialog is run, so that "last" can be checked as the old groups plus one.
    const QStringList before = groupsOf(sim.readFile(kHosts));
    HostGroups_Add();
    EXPECT_EQ(puts(sim), 1);
    EXPECT_EQ(groupsOf(sim.readStored(kHosts)), before + QStringList{QStringLiteral("Stock:Scale")});
    ASSERT_NE(main.list.currentRow(), nullptr);
    EXPECT_EQ(main.list.currentRow()->text(0), QStringLiteral("Stock"));
}

TEST_F(HostWindows, RefusedGroupNamesShowTheirMessageAndStoreNothing)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    HostGroups_Configure();
    // Each case takes another way into the check: a reserved name in other letter case, a name
    // that is empty once trimmed, and an existing group written in lower case.
    const std::pair<const char*, const char*> cases[] = {
        {"DEFAULT", "'Default' is a reserved Host Group Name"},
        {"   ", "You must enter a Host Group Name"},
        {"dock doors", "'dock doors' is an existing Host Group Name"},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        prompts().calls.clear();
        bool stillOpen = false;
        setHostsDialogDriver([&, name = QString::fromLatin1(name)](FrmHosts& d) {
            // The dialog is shown for real, because whether it is still visible after Save is how
            // the test sees that the save was refused.
            d.show();
            d.txtGroupName->setText(name);
            addHost(d, QStringLiteral("Scale"));
            d.mnuSave_Click();
            stillOpen = d.isVisible();
        });
        HostGroups_Add();
        EXPECT_TRUE(stillOpen);
        // The calls were cleared at the start of the round, so one message means one for this
        // name.
        const auto shown = messagesTitled(QStringLiteral("Invalid Host Group"));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.first().text, QString::fromLatin1(message));
        EXPECT_EQ(shown.first().icon, Icon::Exclamation);
    }
    // Counted after all three names, so no refused name led to an upload.
    EXPECT_EQ(puts(sim), 0);
}

TEST_F(HostWindows, RenameInCaseOnlyAndDragKeepOneElement)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    const QByteArray before = sim.readFile(kHosts);
    HostGroups_Configure();
    select(QStringLiteral("Warehouse"));
    setHostsDialogDriver([](FrmHosts& d) {
        EXPECT_EQ(d.txtGroupName->text(), QStringLiteral("Warehouse"));
        EXPECT_TRUE(d.ckGroupMenuTitle->isChecked());
        addHost(d, QStringLiteral("Third"));
        addHost(d, QStringLiteral("Fourth"));
        // Positions count from 1. With Picking, Receiving, Third and Fourth listed, row 1 dropped
        // before row 3 lands second: Receiving, Picking, Third, Fourth. The moved row stays
        // selected, hence position 2.
        d.dropRow(1, 3);
        EXPECT_EQ(d.selectedPosition(), 2);
        typeInto(d.txtGroupName, QStringLiteral("WAREHOUSE"));
        d.mnuSave_Click();
    });
    HostGroups_Edit();
    const QStringList groups = groupsOf(sim.readStored(kHosts));
    EXPECT_EQ(groups, othersThan(before, QStringLiteral("Warehouse")) +
                          QStringList{QStringLiteral("WAREHOUSE:Receiving,Picking,Third,Fourth")});
    // The new name differs only in case, so a group looked up by its exact name could leave the
    // old element beside the new one.
    EXPECT_FALSE(sim.readFile(kHosts).contains("name=\"Warehouse\""));
    EXPECT_EQ(main.list.currentRow()->text(0), QStringLiteral("WAREHOUSE"));
}

TEST_F(HostWindows, RefusedUploadKeepsTheEditsAndTheSecondSaveWritesOneGroup)
{
    // Renamed, the refused upload must not leave the old name behind for the second save; kept,
    // the second save must not add the group again.
    const std::pair<const char*, const char*> cases[] = {
        {"Stockroom", "Stockroom:Picking,Receiving"},
        {nullptr, "Warehouse:Picking,Receiving,Scale"},
    };
    for (const auto& [rename, expected] : cases) {
        SCOPED_TRACE(rename ? rename : "kept");
        // ":1" has the server refuse only the first upload, so the same dialog can save again and
        // succeed.
        Sim sim({QStringLiteral("--refuse-put"), QStringLiteral("hosts.xml:1")});
        ASSERT_TRUE(sim.ok());
        logOn(sim.port());
        prompts().calls.clear();
        const QByteArray before = sim.readFile(kHosts);
        HostGroups_Configure();
        select(QStringLiteral("Warehouse"));
        const QString shownName = rename ? QString::fromLatin1(rename) : QStringLiteral("Warehouse");
        setHostsDialogDriver([&, rename = rename](FrmHosts& d) {
            d.show();
            if (rename)
                typeInto(d.txtGroupName, QString::fromLatin1(rename));
            else
                addHost(d, QStringLiteral("Scale"));
            // The first save is refused. The window must stay open with the name, the rows and the
            // pending change as they were, for otherwise the second save would have nothing left
            // to send.
            d.mnuSave_Click();
            EXPECT_TRUE(d.isVisible());
            EXPECT_TRUE(d.ChangesMade);
            EXPECT_EQ(d.txtGroupName->text(), shownName);
            // The renamed round keeps the two hosts of the sample; the other has the added Scale
            // as a third.
            EXPECT_EQ(d.lvHosts->rowCount(), rename ? 2 : 3);
            ASSERT_EQ(messagesTitled(QStringLiteral("Save Telnet Hosts File")).size(), 1);
            EXPECT_EQ(messagesTitled(QStringLiteral("Save Telnet Hosts File")).first().icon, Icon::Critical);
            d.mnuSave_Click();
            EXPECT_FALSE(d.isVisible());
        });
        HostGroups_Edit();
        // Both uploads count, the refused one and the stored one.
        EXPECT_EQ(puts(sim), 2);
        const QByteArray stored = sim.readStored(kHosts);
        EXPECT_EQ(groupsOf(stored), othersThan(before, QStringLiteral("Warehouse")) + QStringList{QString::fromLatin1(expected)});
        // The old name is in the file exactly when the group was not renamed.
        EXPECT_EQ(stored.contains("name=\"Warehouse\""), !rename);
    }
}

// An edit the server refused and the user then discarded never reaches the server with the next
// save of another group.
TEST_F(HostWindows, ADiscardedEditAfterARefusedUploadStaysOffTheServer)
{
    Sim sim({QStringLiteral("--refuse-put"), QStringLiteral("hosts.xml:1")});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    const QByteArray before = sim.readFile(kHosts);
    HostGroups_Configure();
    select(QStringLiteral("Warehouse"));
    setHostsDialogDriver([&](FrmHosts& d) {
        d.show();
        addHost(d, QStringLiteral("Weighbridge"));
        d.mnuSave_Click();
        ASSERT_TRUE(d.isVisible());
        // The answer is set only now, after the refused save, so that it goes to the question
        // asked on leaving.
        prompts().answers = {Answer::No};   // "save your changes?": no
        d.mnuExit_Click();
        EXPECT_FALSE(d.isVisible());
    });
    HostGroups_Edit();
    // This one is the refused attempt; leaving with No adds none.
    EXPECT_EQ(puts(sim), 1);
    select(QStringLiteral("Dock Doors"));
    setHostsDialogDriver([&](FrmHosts& d) {
        d.show();
        addHost(d, QStringLiteral("Ramp"));
        d.mnuSave_Click();
        EXPECT_FALSE(d.isVisible());
    });
    HostGroups_Edit();
    ASSERT_EQ(puts(sim), 2);
    const QByteArray stored = sim.readStored(kHosts);
    // A saved group goes last, so Dock Doors is taken out of its old place and added again at the
    // end with ",Ramp" after its hosts.
    QStringList expected = othersThan(before, QStringLiteral("Dock Doors"));
    for (const QString& g : groupsOf(before))
        if (g.startsWith(QStringLiteral("Dock Doors:")))
            expected << g + QStringLiteral(",Ramp");
    EXPECT_EQ(groupsOf(stored), expected);
    // Shows that the sample itself does not hold the name, without which the next check would say
    // nothing.
    ASSERT_FALSE(before.contains("Weighbridge"));
    EXPECT_FALSE(stored.contains("Weighbridge"));
}

TEST_F(HostWindows, UnreadableHostSurvivesItsGroupsSaveAndGoesWithItsGroup)
{
    // The sample's hosts with one made unreadable on purpose (no port) in "Dock Doors".
    QFile fixture(QStringLiteral(QV_FIXTURES_DIR "/simserver/hosts-faulty.xml"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    Sim sim({}, {{kHosts, fixture.readAll()}});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    // The host as it stands in the file, byte for byte. Looking for this exact text after the save
    // shows that it was carried over and not written anew.
    const QByteArray printer = "<group_host address=\"10.20.2.3\" emulation=\"VT100\" size=\"24x80\">Dock Printer<barcodes "
                               "enable_undefined=\"false\"/><recognition enabled=\"false\"/></group_host>";
    // The fixture must hold the text in the first place, or its survival could not be told from a
    // mismatch.
    ASSERT_TRUE(sim.readFile(kHosts).contains(printer));
    HostGroups_Configure();
    select(QStringLiteral("Dock Doors"));
    setHostsDialogDriver([](FrmHosts& d) {
        // The host without a port is not among the rows; the two listed are the readable ones.
        EXPECT_EQ(d.lvHosts->rowCount(), 2);
        // Moving a row is the change that gives the save something to do. The unlisted host must
        // survive the new order.
        d.moveDown();
        d.mnuSave_Click();
    });
    HostGroups_Edit();
    EXPECT_EQ(puts(sim), 1);
    const QByteArray stored = sim.readStored(kHosts);
    EXPECT_TRUE(stored.contains(printer));
    EXPECT_EQ(messagesTitled(QStringLiteral("HostGroups_HostAdd")).size(), 1);

    select(QStringLiteral("Dock Doors"));
    prompts().answers = {Answer::Yes};
    HostGroups_Delete();
    ASSERT_EQ(messagesTitled(QStringLiteral("Delete Host Group")).size(), 1);
    EXPECT_EQ(messagesTitled(QStringLiteral("Delete Host Group")).first().text,
              QStringLiteral("Are you sure that you want to delete the 'Dock Doors' Host Group?"));
    // The 2 asks for the file as stored by the second upload; the save above was the first.
    const QByteArray after = sim.readStored(kHosts, 2);
    EXPECT_FALSE(after.contains("Dock Printer"));
    EXPECT_EQ(groupsOf(after), othersThan(stored, QStringLiteral("Dock Doors")));
    EXPECT_FALSE(listTexts(main.list).contains(QStringLiteral("Dock Doors")));
    // One row more than the groups in the file, which is Default.
    EXPECT_EQ(listTexts(main.list).size(), groupsOf(after).size() + 1);
}

TEST_F(HostWindows, TheHostEntryDialogOpensWholeOnTheScreen)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    HostGroups_Configure();
    select(QStringLiteral("Warehouse"));
    QRect entry;
    setHostsDialogDriver([&entry](FrmHosts& d) {
        d.show();
        setHostMaintDriver([&entry](FrmHostMaint& m) {
            // Shown as the user sees it; the test support also checks every shown dialog.
            m.show();
            // The events of showing are worked off first, so that the frame rectangle read next
            // includes the window's borders and final place.
            QCoreApplication::processEvents();
            entry = m.frameGeometry();
            m.cmdCancel_Click();
        });
        d.rowDoubleClicked();
        setHostMaintDriver({});
    });
    HostGroups_Edit();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // An empty rectangle would mean that the entry dialog's driver did not run.
    ASSERT_FALSE(entry.isEmpty());
    EXPECT_TRUE(screen.contains(entry)) << entry.x() << "," << entry.y() << " " << entry.width() << "x" << entry.height();
}

// Cancel on a new host entry, and Exit of a new host group, ask "Do you want to save your
// changes?" only once something was entered: a new entry or group left untouched has nothing to lose.
TEST_F(HostWindows, LeavingAnUntouchedNewEntryOrGroupAsksNothing)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    HostGroups_Configure();
    select(QStringLiteral("Warehouse"));
    // The same two visits run once untouched and once with a name typed. Only the second round may
    // ask, once for the entry and once for the group.
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed);
        // A new entry of an existing group.
        int asked = int(messagesTitled(QStringLiteral("Changes Pending")).size());
        bool closed = false;
        // The two start values differ, so the comparison fails if the driver is not run.
        int rowsBefore = -1, rowsAfter = -2;
        setHostsDialogDriver([&](FrmHosts& d) {
            setHostMaintDriver([&](FrmHostMaint& m) {
                m.show();
                if (typed)
                    m.txtHostName->setText(QStringLiteral("NEWHOST"));
                // Queued in the untouched round too, where no question should use it. It is
                // assigned, not appended, so nothing left over piles up for the next visit.
                prompts().answers = {Answer::No};
                m.cmdCancel_Click();
                closed = !m.isVisible();
            });
            rowsBefore = d.lvHosts->rowCount();
            HostMaint_Add(d);
            rowsAfter = d.lvHosts->rowCount();
            setHostMaintDriver({});
            d.mnuExit_Click();
        });
        HostGroups_Edit();
        EXPECT_TRUE(closed);
        // An entry dialog left without saving must not leave a row behind.
        EXPECT_EQ(rowsAfter, rowsBefore);
        EXPECT_EQ(int(messagesTitled(QStringLiteral("Changes Pending")).size()) - asked, typed ? 1 : 0);

        // A new group.
        asked = int(messagesTitled(QStringLiteral("Changes Pending")).size());
        closed = false;
        setHostsDialogDriver([&](FrmHosts& d) {
            d.show();
            // Key events again, as the dialog has to see this as the user's input before it asks.
            if (typed)
                QTest::keyClicks(d.txtGroupName, QStringLiteral("Yard"));
            prompts().answers = {Answer::No};
            d.mnuExit_Click();
            closed = !d.isVisible();
        });
        HostGroups_Add();
        setHostsDialogDriver({});
        EXPECT_TRUE(closed);
        EXPECT_EQ(int(messagesTitled(QStringLiteral("Changes Pending")).size()) - asked, typed ? 1 : 0);
    }
    EXPECT_EQ(puts(sim), 0);
}

TEST_F(HostWindows, WithoutTheEditRightNothingCanBeChangedOrStored)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    // The second argument takes the edit right away; all else is as in the other tests.
    logOn(sim.port(), false);
    HostGroups_Configure();
    select(QStringLiteral("Warehouse"));
    setHostsDialogDriver([](FrmHosts& d) {
        EXPECT_FALSE(d.txtGroupName->isEnabled());
        EXPECT_FALSE(d.ckGroupMenuTitle->isEnabled());
        EXPECT_FALSE(d.ckGroupShowQuit->isEnabled());
        EXPECT_FALSE(d.popupVisible());
        EXPECT_FALSE(d.mnuSave->isVisible());
        bool entryOpened = false;
        // The entry still opens for reading. The flag shows that the checks inside the driver were
        // reached.
        setHostMaintDriver([&](FrmHostMaint& m) {
            entryOpened = true;
            EXPECT_FALSE(m.txtHostName->isEnabled());
            EXPECT_FALSE(m.cmbEmulation->isEnabled());
            EXPECT_FALSE(m.tHostScript->isEnabled());
            EXPECT_FALSE(m.lbTapSpotsCollection->isEnabled());
            m.cmdOK_Click();
        });
        d.rowDoubleClicked();
        EXPECT_TRUE(entryOpened);
        // The change mark is set by hand, so the save cannot stop merely because nothing was
        // changed; it is the missing right that must hold the upload back.
        d.ChangesMade = true;
        d.mnuSave_Click();
    });
    HostGroups_Edit();
    EXPECT_EQ(puts(sim), 0);
}

TEST_F(HostWindows, ScriptSecretsStayMaskedAndStoredScrambled)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    HostGroups_Configure();
    select(QStringLiteral("Default"));
    QStringList shownTexts;
    setHostsDialogDriver([&](FrmHosts& d) {
        setHostMaintDriver([&](FrmHostMaint& m) {
            shownTexts << m.tHostScript->toPlainText();
            // Changing only the address and the reconnect action makes the save rewrite the entry
            // while its start-up script is left alone.
            m.txtAddress->setText(QStringLiteral("10.20.1.6"));
            // A secret in clear, as a user types it. From here on it may appear in no message, log
            // or stored file.
            m.tReconnectAction->setPlainText(QStringLiteral("[encrypt 2,Hunter2]"));
            m.cmdOK_Click();
        });
        d.rowDoubleClicked();
        d.mnuSave_Click();
    });
    HostGroups_Edit();
    ASSERT_EQ(shownTexts.size(), 1);
    // The index before the comma stays readable; the secret after it must be nothing but stars.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[tab\\]\\[encrypt 1,\\*+\\]$")).match(shownTexts.first()).hasMatch())
        << shownTexts.first().toStdString();
    const QByteArray stored = sim.readStored(kHosts);
    EXPECT_TRUE(stored.contains("address=\"10.20.1.6\""));
    // The script was shown masked and saved with the entry, so the stored text must come back in
    // place of the stars.
    EXPECT_TRUE(stored.contains("<script>[tab][encrypt 1,4A1F33C2]</script>"));
    // Only the start is compared for the new secret; that it was not stored in clear is checked in
    // the next line.
    EXPECT_TRUE(stored.contains("<reconnect_action>[encrypt 2,"));
    EXPECT_FALSE(stored.contains("Hunter2"));
    // Messages, audit log and server journal are searched as well, for the stored form of the old
    // secret or the clear form of the new one.
    for (const auto& c : prompts().calls)
        EXPECT_FALSE(c.text.contains(QStringLiteral("Hunter2")) || c.text.contains(QStringLiteral("4A1F33C2")));
    EXPECT_FALSE(auditLog().contains(QStringLiteral("Hunter2")) || auditLog().contains(QStringLiteral("4A1F33C2")));
    EXPECT_FALSE(sim.journalBytes().contains("Hunter2"));
}

TEST_F(HostWindows, ScriptSecretSurvivesScreenRecognitionShowingAResponseSecret)
{
    // Picking keeps one secret in its start-up script and another, under another index, in an
    // auto-response of its screen PICK01: each editor must put back its own. The sample's
    // scrambled texts and what they hide:
    const QString script = QStringLiteral("0B6C2F5B560B0E");
    const QString response = QStringLiteral("5E2C7D0F025C3875706C");
    // Ties the scrambled constants to their clear texts, so the search at the end looks for the
    // right words in both forms.
    ASSERT_EQ(XOR_Decrypt(script, 2), QStringLiteral("Pick42"));
    ASSERT_EQ(XOR_Decrypt(response, 3), QStringLiteral("Dock7Pass"));
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    const QByteArray before = sim.readFile(kHosts);
    const QByteArray scriptBytes = "<script>[enter][encrypt 2,0B6C2F5B560B0E]</script>";
    const QByteArray responseBytes = ">[encrypt 3,5E2C7D0F025C3875706C]</response>";
    // Both byte runs must be in the sample before the edit, or finding them afterwards would not
    // show that they were kept.
    ASSERT_TRUE(before.contains(scriptBytes));
    ASSERT_TRUE(before.contains(responseBytes));
    installElementDialog();
    HostGroups_Configure();
    select(QStringLiteral("Warehouse"));
    QStringList shown;
    QString scriptShown, responseShown;
    setHostsDialogDriver([&](FrmHosts& d) {
        shown << windowTexts(d);
        setHostMaintDriver([&](FrmHostMaint& m) {   // Picking, the first row
            scriptShown = m.tHostScript->toPlainText();
            // Armed before HostMaint_ScreenReco further down, which blocks while the list is open;
            // the editor is armed in the same way within it.
            whenModal<FrmScreenReco>([&](FrmScreenReco& list) {
                list.lvScreens()->setCurrentRow(list.lvScreens()->rowAt(0));
                shown << windowTexts(list);
                whenModal<FrmScreenRecoMaint>([&](FrmScreenRecoMaint& editor) {
                    editor.tabElements()->setCurrentIndex(3);   // Auto-Responses
                    ASSERT_EQ(editor.lvElements()->rowCount(), 1);
                    shown << windowTexts(editor);
                    setElementDialogDriver([&](frmScreenRecoElement& e) {
                        responseShown = e.txtResponseScript->toPlainText();
                        shown << windowTexts(e);
                        // OK without a change still writes the response back, which is the moment
                        // when the stars could replace the stored text.
                        e.OKButton_Click();
                    });
                    // The signal a double click in the list sends; it opens the element dialog,
                    // whose driver is set just above.
                    emit editor.lvElements()->rowDoubleClicked(editor.lvElements()->rowAt(0));
                    shown << windowTexts(editor);
                    // Saved back into the list and, from there, into the entry.
                    whenModal<FrmScreenReco>([](FrmScreenReco& again) { again.action(QStringLiteral("popSave"))->trigger(); });
                    editor.action(QStringLiteral("popSave"))->trigger();
                });
                list.action(QStringLiteral("popEdit"))->trigger();
            });
            HostMaint_ScreenReco(m);
            shown << windowTexts(m);
            // Gives the entry a change of its own. The new address in the stored file then shows
            // that it was really written again.
            m.txtAddress->setText(QStringLiteral("10.20.1.19"));
            m.cmdOK_Click();
        });
        d.rowDoubleClicked();
        d.mnuSave_Click();
    });
    HostGroups_Edit();

    // Each mask must carry its own index, 2 in the script and 3 in the response, which shows that
    // neither editor displayed the other's secret.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[enter\\]\\[encrypt 2,\\*+\\]$")).match(scriptShown).hasMatch())
        << scriptShown.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[encrypt 3,\\*+\\]$")).match(responseShown).hasMatch())
        << responseShown.toStdString();
    EXPECT_EQ(puts(sim), 1);
    const QByteArray stored = sim.readStored(kHosts);
    EXPECT_TRUE(stored.contains("address=\"10.20.1.19\""));
    EXPECT_TRUE(stored.contains(scriptBytes));
    EXPECT_TRUE(stored.contains(responseBytes));

    // Neither secret anywhere else, scrambled or in clear.
    const QStringList secrets{script, response, QStringLiteral("Pick42"), QStringLiteral("Dock7Pass")};
    // The messages are gathered once and then searched for each of the four texts, as are the
    // texts collected from every window visited.
    QStringList messages;
    for (const auto& c : prompts().calls)
        messages << c.text;
    const QString journal = QString::fromLatin1(sim.journalBytes());
    for (const QString& secret : secrets) {
        SCOPED_TRACE(secret.toStdString());
        for (const QString& text : shown)
            EXPECT_FALSE(text.contains(secret)) << text.toStdString();
        for (const QString& text : messages)
            EXPECT_FALSE(text.contains(secret)) << text.toStdString();
        EXPECT_FALSE(auditLog().contains(secret));
        EXPECT_FALSE(journal.contains(secret));
    }
}

TEST_F(HostWindows, WithoutPropertyDefinitionsTheHostsPropertiesAreKept)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    // SetUp has put the file there, so it is taken away again before an entry is opened.
    QFile::remove(tmp_.path() + QStringLiteral("/program/hostprops.xml"));
    HostGroups_Configure();
    select(QStringLiteral("Warehouse"));
    setHostsDialogDriver([&](FrmHosts& d) {
        setHostMaintDriver([&](FrmHostMaint& m) {
            m.txtAddress->setText(QStringLiteral("10.20.1.10"));
            m.cmdOK_Click();
        });
        d.rowDoubleClicked();   // Picking, the first row
        d.mnuSave_Click();
    });
    HostGroups_Edit();
    // Other messages may come as well, so all of them are looked through for the one that names
    // the missing file.
    const auto missing = prompts().callsOf(QStringLiteral("message"));
    bool told = false;
    for (const auto& c : missing)
        told = told || c.text.startsWith(QStringLiteral("HostProps Load Error:\r\n\r\nThe 'hostprops.xml' file was not found"));
    EXPECT_TRUE(told);
    const QByteArray stored = sim.readStored(kHosts);
    EXPECT_TRUE(stored.contains("address=\"10.20.1.10\""));
    // Without definitions the entry cannot describe its properties, yet saving it with a new
    // address must keep them as they were stored.
    EXPECT_TRUE(stored.contains("<property constant=\"msgline\" value=\"bottom\"/>"));
}

TEST_F(HostWindows, MainWindowCommandsReachTheHostGroups)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    HostGroups_Configure();
    select(QStringLiteral("Warehouse"));
    QStringList opened;
    // The driver only notes what opened, title and group name joined by a slash, and returns
    // without saving.
    setHostsDialogDriver([&](FrmHosts& d) { opened << d.windowTitle() + QLatin1Char('/') + d.txtGroupName->text(); });
    DispatchContext context;
    context.hasSelection = true;
    context.selectedText = QStringLiteral("Warehouse");
    EXPECT_TRUE(Popup_Dispatch(QStringLiteral("hosts"), QStringLiteral("Add"), context));
    // Selected again after Add, so that Edit works on Warehouse whatever row Add left current.
    select(QStringLiteral("Warehouse"));
    EXPECT_TRUE(Popup_Dispatch(QStringLiteral("hosts"), QStringLiteral("Edit"), context));
    // No to the question, so the Delete command is seen to arrive while the group stays and
    // nothing is uploaded.
    prompts().answers = {Answer::No};
    EXPECT_TRUE(Popup_Dispatch(QStringLiteral("hosts"), QStringLiteral("Delete"), context));
    // Nothing follows the slash for Add, as a new group starts without a name.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("Add Host Group/"), QStringLiteral("Manage Telnet Hosts/Warehouse")}));
    EXPECT_EQ(messagesTitled(QStringLiteral("Delete Host Group")).size(), 1);
    EXPECT_EQ(puts(sim), 0);
}

TEST_F(HostWindows, EveryControlReachesItsBytesAtEachBuild)
{
    // Each text is looked for as one unbroken run in the stored file. At 124 the closing tag
    // follows the name at once, so nothing else was written for the host; at 149 the collection
    // name comes in directly after the reconnect action.
    const std::pair<int, const char*> cases[] = {
        {124, "<group_host address=\"10.1.1.7\" port=\"2323\" emulation=\"3270\" size=\"32x80\" caps_lock=\"true\" "
              "clear_field=\"true\" scan_only=\"4\" keyboard_only=\"2\">All</group_host>"},
        {148, "<group_host address=\"10.1.1.7\" port=\"2323\" emulation=\"3270\" size=\"32x80\" caps_lock=\"true\" "
              "clear_field=\"true\" scan_only=\"4\" keyboard_only=\"2\">All<viewport locked=\"true\" col=\"6\" row=\"5\" "
              "follow_cursor=\"false\"/><hostapi separator=\"0x7C\" col=\"3\" row=\"2\" always_display=\"true\"/>"
              "<script>[enter]</script><reconnect_action>[attn]</reconnect_action>"},
        {149, "<hostapi separator=\"0x7C\" col=\"3\" row=\"2\" always_display=\"true\"/><script>[enter]</script>"
              "<reconnect_action>[attn]</reconnect_action><tap_spots>Dock Buttons</tap_spots>"},
        {210, "<reconnect_action>[attn]</reconnect_action><tap_spots>Dock Buttons</tap_spots>"},
    };
    for (const auto& [build, expected] : cases) {
        SCOPED_TRACE(build);
        Sim sim({QStringLiteral("--build"), QString::number(build)});
        ASSERT_TRUE(sim.ok());
        logOn(sim.port());
        // logOn registers the server as 210, so the build of this round has to be set after it and
        // before the view reads it.
        currentServer->serverBuild = qint16(build);
        HostGroups_Configure();
        setHostsDialogDriver([](FrmHosts& d) {
            typeInto(d.txtGroupName, QStringLiteral("Gate"));
            setHostMaintDriver([](FrmHostMaint& m) {
                m.show();
                m.txtHostName->setText(QStringLiteral("All"));
                m.txtAddress->setText(QStringLiteral("10.1.1.7"));
                m.cmbEmulation->setCurrentText(QStringLiteral("3270"));
                m.txtHostPort->setText(QStringLiteral("2323"));
                m.cmbSize->setCurrentText(QStringLiteral("32x80"));
                m.ckCapsLock->setChecked(true);
                m.ckClearField->setChecked(true);
                // The list positions are stored as they are: position 2 gives keyboard_only="2",
                // and position 4 in the next line gives scan_only="4".
                m.lbKeyboardOnly->setCurrentIndex(2);
                m.lbScanOnly->setCurrentIndex(4);
                // click() and not setChecked(), as only a click makes Qt emit clicked(). The
                // second click below turns following the cursor off, stored as
                // follow_cursor="false", and brings up the warning counted at the end.
                m.ckViewPortLocked->click();
                m.tViewPortRow->setText(QStringLiteral("5"));
                m.tViewPortCol->setText(QStringLiteral("6"));
                m.ckViewPortFollowCursor->click();
                m.tHostAPISeparator->setText(QStringLiteral("0x7C"));
                m.tHostAPIRow->setText(QStringLiteral("2"));
                m.tHostAPICol->setText(QStringLiteral("3"));
                m.ckHostAPIAlwaysDisplay->setChecked(true);
                m.tHostScript->setPlainText(QStringLiteral("[enter]"));
                m.tReconnectAction->setPlainText(QStringLiteral("[attn]"));
                // The list shows the collection with its kind in brackets; the file gets the name
                // alone, "Dock Buttons".
                m.lbTapSpotsCollection->setCurrentText(QStringLiteral("Dock Buttons (Velmora)"));
                m.cmdOK_Click();
            });
            d.choose(QStringLiteral("Add"));
            d.runPopup();
            d.mnuSave_Click();
        });
        HostGroups_Add();
        const QByteArray stored = sim.readStored(kHosts);
        EXPECT_TRUE(stored.contains(expected)) << stored.toStdString();
        // The follow-the-cursor warning (no viewport at 124) and the Velmora collection without
        // graphical tap spots (no collections below 149).
        EXPECT_EQ(messagesTitled(QStringLiteral("Follow the Cursor is turned off")).size(), build > 124 ? 1 : 0);
        EXPECT_EQ(messagesTitled(QStringLiteral("Warning!")).size(), build >= 149 ? 1 : 0);
        // Cleared at the end of the round, since the two counts above expect only this round's
        // messages.
        prompts().calls.clear();
        setHostsDialogDriver({});
    }
}

TEST_F(HostWindows, PastedEntryNeedsANewNameAndDeleteRenumbers)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    HostGroups_Configure();
    select(QStringLiteral("Warehouse"));
    setHostsDialogDriver([&](FrmHosts& d) {
        d.updatePopupState();
        // Nothing has been copied yet, so there is nothing to paste, and the first row cannot move
        // further up.
        EXPECT_FALSE(d.popPaste->isEnabled());
        EXPECT_FALSE(d.popMoveUp->isEnabled());
        d.choose(QStringLiteral("Copy"));
        d.runPopup();
        d.updatePopupState();
        EXPECT_TRUE(d.popPaste->isEnabled());
        QStringList ports;
        setHostMaintDriver([&](FrmHostMaint& m) {
            EXPECT_EQ(m.windowTitle(), QStringLiteral("Paste Host Entry"));
            m.show();
            // OK with the copied name unchanged is refused because the group already has a
            // Picking, and the dialog has to stay open for another name.
            m.cmdOK_Click();   // still named "Picking"
            EXPECT_TRUE(m.isVisible());
            typeInto(m.txtHostName, QStringLiteral("Picking 2"));
            // Choosing an emulation puts its usual port into the box: 22, 23 and 9999 in this
            // order.
            for (const char* e : {"VT-SSHv2", "5250", "ZARN"}) {
                m.cmbEmulation->setCurrentText(QString::fromLatin1(e));
                ports << m.txtHostPort->text();
            }
            // Set back to 5250 so that the pasted entry is not left on the last emulation tried.
            m.cmbEmulation->setCurrentText(QStringLiteral("5250"));
            m.cmdOK_Click();
            EXPECT_FALSE(m.isVisible());
        });
        d.choose(QStringLiteral("Paste"));
        d.runPopup();
        EXPECT_EQ(ports, (QStringList{QStringLiteral("22"), QStringLiteral("23"), QStringLiteral("9999")}));
        EXPECT_EQ(messagesTitled(QStringLiteral("Duplicate Host Entry")).size(), 1);
        ASSERT_EQ(d.lvHosts->rowCount(), 3);
        EXPECT_EQ(d.lvHosts->currentRow()->text(0), QStringLiteral("Picking 2"));
        // The paste has moved the selection to the new row, so the first one, Picking, is selected
        // again before the delete.
        d.lvHosts->setCurrentRow(d.lvHosts->rowAt(0));
        prompts().answers = {Answer::Yes};
        d.choose(QStringLiteral("Delete"));
        d.runPopup();
        EXPECT_EQ(listTexts(*d.lvHosts), (QStringList{QStringLiteral("Receiving"), QStringLiteral("Picking 2")}));
        // The entries are looked up by "HOST-" and the name in lower case. Their index counts from
        // 1 and has to close the gap Picking left: Receiving moves to 1 and the pasted entry to 2.
        EXPECT_EQ(hostEntries.Item(QStringLiteral("HOST-receiving"))->hostIndex, 1);
        EXPECT_EQ(hostEntries.Item(QStringLiteral("HOST-picking 2"))->hostIndex, 2);
        d.mnuSave_Click();
    });
    HostGroups_Edit();
    const QByteArray stored = sim.readStored(kHosts);
    EXPECT_EQ(groupsOf(stored).last(), QStringLiteral("Warehouse:Receiving,Picking 2"));
    // The pasted entry keeps the copied one's settings, its recognition screens included.
    EXPECT_TRUE(stored.contains("<screen id=\"PICK01\""));
}

TEST_F(HostWindows, GeneratedFileSpreadsItsHostsOverItsGroups)
{
    // 25 hosts over 4 groups, with 2 screens for each host. The hosts are dealt out in runs of 7,
    // 6, 6 and 6.
    Sim sim({QStringLiteral("--hosts"), QStringLiteral("25,4,2")});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    HostGroups_Configure();
    EXPECT_EQ(listTexts(main.list), (QStringList{QStringLiteral("Default"), QStringLiteral("Group 1"), QStringLiteral("Group 2"),
                                                QStringLiteral("Group 3"), QStringLiteral("Group 4")}));
    QList<int> counts;
    for (const char* g : {"Group 1", "Group 4"}) {
        select(QString::fromLatin1(g));
        setHostsDialogDriver([&](FrmHosts& d) { counts << d.lvHosts->rowCount(); });
        HostGroups_Edit();
    }
    EXPECT_EQ(counts, (QList<int>{7, 6}));
    // hostEntries still holds the group opened last, Group 4. The three groups before it take 7 +
    // 6 + 6 = 19 hosts, so it begins with Host 20.
    EXPECT_EQ(hostEntries.Item(1)->hostname, QStringLiteral("Host 20"));
    EXPECT_EQ(hostEntries.Item(1)->hostRecoScreens.Count(), 2);
}

TEST_F(HostWindows, ListEditorsChangeTheEntrysKeyboardsAndScreenSettings)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    HostGroups_Configure();
    select(QStringLiteral("Warehouse"));
    QStringList shownSettings;
    QString pickerCaption;
    setHostsDialogDriver([&](FrmHosts& d) {
        setHostMaintDriver([&](FrmHostMaint& m) {   // Picking
            // One editor window serves both lists, so its driver is set anew before each of the
            // two commands. The colour picker opens from inside the first and gets its own driver
            // there.
            setListEditorDriver([&](FrmNAT& nat) {
                EXPECT_EQ(nat.windowTitle(), QStringLiteral("Manage Dynamic Screen Settings for Telnet Host: Picking"));
                // Noted before the first change, so the list compared below shows the entry's
                // stored settings.
                for (ui::ListRow* r : nat.lvNAT->rows())
                    shownSettings << r->text(0) + QLatin1Char('=') + r->text(1);
                setColorPickerDriver([&](frmColorPicker& p) {
                    pickerCaption = p.windowTitle();
                    p.setRGBValue(QStringLiteral("ABCDEF"));
                    p.cmdOK_Click();
                });
                // One answer for each of the two double clicks that ask. The third opens the
                // colour picker instead and takes none.
                prompts().answers = {Answer::No, Answer::Yes};
                nat.lvNAT->setCurrentRow(nat.lvNAT->row(QStringLiteral("tapSpots")));
                nat.doubleClick();   // No: graphical tap spots off
                nat.lvNAT->setCurrentRow(nat.lvNAT->row(QStringLiteral("guiColors")));
                nat.doubleClick();   // Yes: the scheme stays graphical
                nat.lvNAT->setCurrentRow(nat.lvNAT->row(QStringLiteral("guiColorForeground")));
                nat.doubleClick();
                EXPECT_EQ(nat.lvNAT->row(QStringLiteral("guiColorForeground"))->text(1), QStringLiteral("ABCDEF"));
                nat.save();
            });
            Hosts_GUITelnetMaint(m);
            setListEditorDriver([&](FrmNAT& nat) {
                EXPECT_EQ(nat.popEditor->title(), QStringLiteral("&Keyboard"));
                ASSERT_EQ(nat.lvNAT->rowCount(), 1);
                EXPECT_EQ(nat.lvNAT->rowAt(0)->text(1), QStringLiteral("VX9 - 5250"));
                nat.lvNAT->setCurrentRow(nat.lvNAT->rowAt(0));
                nat.popDelete->trigger();
                // The row does not go within trigger() itself, so the test waits for the list to
                // be empty before it saves.
                EXPECT_TRUE(waitUntil([&] { return nat.lvNAT->rowCount() == 0; }));
                nat.save();
            });
            Hosts_KeyboardMaint(m);
            // Saving in a list editor must mark the entry as changed, or its OK would have nothing
            // to pass on.
            EXPECT_TRUE(m.ChangesMade);
            m.cmdOK_Click();
        });
        d.rowDoubleClicked();
        d.mnuSave_Click();
    });
    HostGroups_Edit();
    EXPECT_EQ(shownSettings, (QStringList{"Tap Spots=Enabled", "Fields for 5250/ZARN=Disabled", "Virtual Fields for VT=Disabled",
                                          "Operator Indicator Area (OIA)=Disabled", "Color Scheme for Telnet Text=Graphical Colors",
                                          "Telnet Text Graphical Foreground Color=5FBA46",
                                          "Telnet Text Graphical Background Color=5C5C5A", "Background Image=",
                                          "Background Image Style=Center"}));
    EXPECT_EQ(pickerCaption, QStringLiteral("Graphical Foreground Color Picker"));
    const QByteArray stored = sim.readStored(kHosts);
    // Cuts out Picking's part of the file, from its name up to its barcode settings, so keyboards
    // or settings of other hosts cannot disturb the checks.
    const QByteArray picking = stored.mid(stored.indexOf(">Picking<"), stored.indexOf("<barcode_prefix>") - stored.indexOf(">Picking<"));
    EXPECT_FALSE(picking.contains("<keyboard "));
    // Tap spots switched off are stored by leaving the setting out, not by writing a value for
    // off.
    EXPECT_FALSE(picking.contains("constant=\"tapspots\""));
    EXPECT_TRUE(picking.contains("<gui_telnet constant=\"colorscheme\" value=\"gui\"/><gui_telnet constant=\"colorforeground\" value=\"ABCDEF\"/>"));
}

TEST_F(HostWindows, ReadOnlyEntryListEditorsChangeNothing)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port(), false);
    HostGroups_Configure();
    select(QStringLiteral("Warehouse"));
    int editors = 0;
    setHostsDialogDriver([&](FrmHosts& d) {
        setHostMaintDriver([&](FrmHostMaint& m) {
            setListEditorDriver([&](FrmNAT& nat) {
                ++editors;
                EXPECT_FALSE(nat.mnuSave->isVisible());
                // The same driver runs for both editors and tells them apart by formMode: the
                // settings are tried with a double click, the keyboards with a right click.
                if (nat.formMode == QLatin1String("gui_telnet")) {
                    nat.lvNAT->setCurrentRow(nat.lvNAT->row(QStringLiteral("tapSpots")));
                    nat.doubleClick();
                    // A double click would change the value if the entry could be edited; here the
                    // text has to stay.
                    EXPECT_EQ(nat.lvNAT->row(QStringLiteral("tapSpots"))->text(1), QStringLiteral("Enabled"));
                } else {
                    nat.rightClick(nat.lvNAT->rowAt(0));
                    // No menu may open at all, since its commands are how the keyboard list is
                    // changed.
                    EXPECT_EQ(nat.lastPopup(), nullptr);
                }
                EXPECT_FALSE(nat.ChangesMade);
                nat.exit();
            });
            Hosts_GUITelnetMaint(m);
            Hosts_KeyboardMaint(m);
            EXPECT_FALSE(m.ChangesMade);
            m.cmdOK_Click();
        });
        d.rowDoubleClicked();
    });
    HostGroups_Edit();
    // Both editors must have opened, or the checks in the driver would have been passed over
    // unnoticed.
    EXPECT_EQ(editors, 2);
    // Any message at all is a failure, and its title and text are put into the report.
    for (const auto& c : prompts().callsOf(QStringLiteral("message")))
        ADD_FAILURE() << c.title.toStdString() << ": " << c.text.toStdString();
}

TEST_F(HostWindows, SearchModeListsMatchingSettingsAndHandsTheChoiceOn)
{
    // The part before " - " names the group and the part after it the setting. Two of the three
    // belong to Audio, so the result shows whether a group is listed once.
    const QList<SettingDef> defs = {{10, QStringLiteral("Scanner - Beep Volume"), QStringLiteral("Good-read beep")},
                                    {11, QStringLiteral("Audio - Volume"), QStringLiteral("Speaker")},
                                    {999, QStringLiteral("Audio - Master Volume"), QStringLiteral("All sound")}};
    QList<SettingHit> chosen;
    bool stillShown = true;
    setHostsDialogDriver([&](FrmHosts& d) {
        d.show();
        // The host group dialog doubles as the search window: the name box takes the search term,
        // the group options are hidden, and the host list holds the results.
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Search Client Settings"));
        EXPECT_EQ(d.lblGroupName->text(), QStringLiteral("Search Term:"));
        EXPECT_FALSE(d.ckGroupMenuTitle->isVisible());
        QTest::keyClicks(d.txtGroupName, QStringLiteral("volume"));
        // Return starts the search. Typing a term is not an edit, so the change mark must stay
        // off, or closing the window would ask about saving.
        QTest::keyClick(d.txtGroupName, Qt::Key_Return);
        EXPECT_FALSE(d.ChangesMade);
        // "volume" is found in any letter case. The two Audio hits share one row, and the rows are
        // sorted.
        EXPECT_EQ(listTexts(*d.lvHosts), (QStringList{QStringLiteral("Audio"), QStringLiteral("Scanner")}));
        d.lvHosts->setCurrentRow(d.lvHosts->rowAt(1));
        // The double click hands the chosen hit to the callback and closes the window.
        d.rowDoubleClicked();
        stillShown = d.isVisible();
    });
    Hosts_SearchSettingsDialog(QStringLiteral("SearchConfigureSettings"), defs,
                               [&](const SettingHit& hit) { chosen << hit; });
    EXPECT_FALSE(stillShown);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().group, QStringLiteral("Scanner"));
    EXPECT_EQ(chosen.first().setting, QStringLiteral("Beep Volume"));
    EXPECT_TRUE(prompts().calls.isEmpty());
}

TEST_F(HostWindows, ManageMenuAndTapSpotsFollowTheServersBuild)
{
    struct Case {
        int build;
        const char* shown;   // Keyboards, Barcodes, Screen Recognition, Dynamic Screen Settings
        bool tapSpots;
        bool velmora;
    };
    // Read in order, the rows show what each build adds: nothing at 124, keyboards and barcodes at
    // 130, screen recognition at 140, dynamic settings at 148, tap spots at 149, and the
    // VT-VELMORA emulation in the row for 210.
    const Case cases[] = {{124, "----", false, false}, {130, "KB--", false, false}, {140, "KBS-", false, false},
                          {148, "KBSD", false, false}, {149, "KBSD", true, false},  {210, "KBSD", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build);
        Sim sim({QStringLiteral("--build"), QString::number(c.build)});
        ASSERT_TRUE(sim.ok());
        logOn(sim.port());
        // Replaces the 210 that logOn registers, before the entry dialog builds its menu.
        currentServer->serverBuild = qint16(c.build);
        HostGroups_Configure();
        setHostsDialogDriver([&](FrmHosts& d) {
            setHostMaintDriver([&](FrmHostMaint& m) {
                // One letter for each visible menu item and a dash for each hidden one, so a wrong
                // menu shows up as, say, "KB--" against "KBS-".
                QString shown;
                shown += m.mnuKeyboards->isVisible() ? 'K' : '-';
                shown += m.mnuBarcodes->isVisible() ? 'B' : '-';
                shown += m.mnuScreenReco->isVisible() ? 'S' : '-';
                shown += m.mnuGUITelnet->isVisible() ? 'D' : '-';
                EXPECT_EQ(shown, QString::fromLatin1(c.shown));
                EXPECT_EQ(m.lbTapSpotsCollection->isEnabled(), c.tapSpots);
                if (!c.tapSpots)
                    EXPECT_EQ(m.lbTapSpotsCollection->currentText(), QStringLiteral("(Not Available)"));
                EXPECT_EQ(m.cmbEmulation->findText(QStringLiteral("VT-VELMORA")) >= 0, c.velmora);
                m.cmdCancel_Click();
            });
            prompts().answers = {Answer::No};
            HostMaint_Add(d);
        });
        HostGroups_Add();
        setHostsDialogDriver({});
    }
}

TEST_F(HostWindows, PropertyCommandsThroughTheKeyEditor)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    HostGroups_Configure();
    QList<PropertyEditRequest> requests;
    std::deque<PropertyEditResult> answers;
    // Takes the place of the property dialog: it records what it was asked and returns the next
    // queued answer. An answer has to be queued before each command that reaches it, since front()
    // needs a non-empty queue.
    setPropertyEditor([&](const PropertyEditRequest& r) {
        requests << r;
        PropertyEditResult a = answers.front();
        answers.pop_front();
        return a;
    });
    select(QStringLiteral("Dock Doors"));
    QStringList ports;
    setHostsDialogDriver([&](FrmHosts& d) {
        setHostMaintDriver([&](FrmHostMaint& m) {   // Dock Terminal, VT-VELMORA over SSH on port 22
            m.show();
            m.lvProperties->setCurrentRow(m.lvProperties->row(QStringLiteral("SSHSession")));
            PropertyEditResult off;
            off.cancelled = false;
            // Position 1 in the labels Enabled and Disabled. Switching the SSH session off also
            // moves the port from 22 to 23, which is noted right after the command.
            off.labelIndex = 1;   // "Disabled"
            answers.push_back(off);
            PropMaint_Update(m);
            ports << m.txtHostPort->text();
            EXPECT_EQ(m.lvProperties->row(QStringLiteral("SSHSession"))->text(1), QStringLiteral("Disabled"));
            m.cmdOK_Click();
        });
        d.rowDoubleClicked();
        d.mnuSave_Click();
    });
    HostGroups_Edit();
    select(QStringLiteral("Warehouse"));
    setHostsDialogDriver([&](FrmHosts& d) {
        d.lvHosts->setCurrentRow(d.lvHosts->row(QStringLiteral("HOST-Receiving")));
        setHostMaintDriver([&](FrmHostMaint& m) {   // Receiving, VT220_7 with an SSHSession left from elsewhere
            m.lvProperties->setCurrentRow(m.lvProperties->row(QStringLiteral("SSHSession")));
            // No answer is queued for this one. The property does not fit the entry's emulation,
            // so a message comes up and the editor is not reached; that is why three requests are
            // counted for four commands.
            PropMaint_Update(m);
            m.lvProperties->setCurrentRow(m.lvProperties->row(QStringLiteral("bskey")));
            EXPECT_EQ(m.lvProperties->currentRow()->text(1), QStringLiteral("del"));   // no label: the raw value
            PropertyEditResult keep;
            keep.cancelled = false;   // OK with no label chosen keeps the value
            answers.push_back(keep);
            PropMaint_Update(m);
            PropertyEditResult add;
            add.cancelled = false;
            // Added under its display name and stored under its constant, "answerback"; the blanks
            // around the text are trimmed off.
            add.name = QStringLiteral("Answerback");
            add.text = QStringLiteral("  RF01  ");
            answers.push_back(add);
            PropMaint_Add(m);
            m.cmdOK_Click();
        });
        d.rowDoubleClicked();
        d.mnuSave_Click();
    });
    HostGroups_Edit();
    // The fixture's TearDown does not reset this editor, and it refers to the local queues of this
    // test.
    setPropertyEditor({});
    EXPECT_EQ(ports, QStringList{QStringLiteral("23")});
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].labels, (QStringList{QStringLiteral("Enabled"), QStringLiteral("Disabled")}));
    EXPECT_EQ(requests[0].shown, QStringLiteral("Enabled"));
    EXPECT_EQ(requests[2].mode, QStringLiteral("PropAdd"));
    EXPECT_EQ(requests[2].names, QStringList{QStringLiteral("Answerback")});
    const auto invalid = messagesTitled(QStringLiteral("Invalid Emulation Property"));
    ASSERT_EQ(invalid.size(), 1);
    EXPECT_EQ(invalid.first().text, QStringLiteral("The property 'SSHSession' is not valid for the VT220_7 Emulation Type.\r\n\r\n"
                                                   "You can leave this property in the list or delete it."));
    const QByteArray stored = sim.readStored(kHosts, 2);
    EXPECT_TRUE(stored.contains("<property constant=\"SSHSession\" value=\"false\"/>"));
    EXPECT_TRUE(stored.contains("port=\"23\" emulation=\"VT-VELMORA\""));
    EXPECT_TRUE(stored.contains("<property constant=\"bskey\" value=\"del\"/><property constant=\"SSHSession\" value=\"true\"/>"
                                "<property constant=\"answerback\" value=\"RF01\"/>"));
}

TEST_F(HostWindows, CloseBoxAsksBeforeChangesAreDropped)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    HostGroups_Configure();
    select(QStringLiteral("Warehouse"));
    setHostsDialogDriver([&](FrmHosts& d) {
        d.show();
        // Any change will do; moving a row is enough to make leaving ask.
        d.moveDown();
        prompts().answers = {Answer::Cancel};
        d.close();   // the close box: Cancel keeps the window
        EXPECT_TRUE(d.isVisible());
        prompts().answers = {Answer::No};
        QTest::keyClick(&d, Qt::Key_Escape);   // Escape: No drops the changes
        // After No the window closes and the change mark is gone, so leaving cannot ask a third
        // time.
        EXPECT_FALSE(d.isVisible());
        EXPECT_FALSE(d.ChangesMade);
    });
    HostGroups_Edit();
    EXPECT_EQ(messagesTitled(QStringLiteral("Changes Pending")).size(), 2);
    EXPECT_EQ(puts(sim), 0);
}

TEST_F(HostWindows, KeyboardWindowsServeTheHostEntry)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    // The fixture copies only the property and API definitions; the keyboard choices of this test
    // need this file too.
    QFile::copy(QStringLiteral(QV_SOURCE_DIR "/data/kbdefsv2_admin.xml"), tmp_.path() + QStringLiteral("/program/kbdefsv2_admin.xml"));
    HostGroups_Configure();
    select(QStringLiteral("Warehouse"));
    KeyMaintSetup shownSetup;
    // Stands in for the dialog that edits a property: it keeps the setup it was given and answers
    // with a name and a text with blanks around it.
    setKeyMaintDriver([&](const KeyMaintSetup& s) {
        shownSetup = s;
        KeyMaintResult r;
        r.cancel = false;
        r.fields.propText = QStringLiteral("Device Name");
        r.fields.alphaText = QStringLiteral(" RF-07 ");
        return r;
    });
    QStringList deviceTypes;
    setKeyboardSelectDriver([&](FrmKeyboardSelect& k) {
        for (int i = 0; i < k.cmbManufacturer->count(); ++i)
            deviceTypes << k.cmbManufacturer->itemText(i);
        // This map is already replaced in the entry, so the first OK is refused with a message.
        // The window stays open, and the second choice, VX9 with VT, is the one added.
        k.cmbManufacturer->setCurrentText(QStringLiteral("OST40 - 5250"));   // already replaced
        k.cmbKeyboard->setCurrentIndex(0);
        k.cmdOK_Click();
        k.cmbManufacturer->setCurrentText(QStringLiteral("VX9 - VT"));
        k.cmdOK_Click();
    });
    setBarcodesDriver([](FrmBarcodes& b) { b.popExit_Click(); });
    setHostsDialogDriver([&](FrmHosts& d) {
        setHostMaintDriver([&](FrmHostMaint& m) {   // Picking
            PropMaint_Add(m);
            setListEditorDriver([](FrmNAT& nat) {
                nat.popAdd->trigger();
                // The new row arrives after trigger() has returned, so the save waits until there
                // are two.
                EXPECT_TRUE(waitUntil([&] { return nat.lvNAT->rowCount() == 2; }));
                nat.save();
            });
            Hosts_KeyboardMaint(m);
            HostMaint_BarcodeMaint(m);   // left by Exit: nothing changes
            m.cmdOK_Click();
        });
        d.rowDoubleClicked();
        d.mnuSave_Click();
    });
    HostGroups_Edit();
    // These three drivers are not reset by TearDown, and two of them refer to locals of this test.
    setKeyMaintDriver({});
    setKeyboardSelectDriver({});
    setBarcodesDriver({});
    EXPECT_EQ(shownSetup.mode, KeyMaintMode::PropAdd);
    EXPECT_EQ(shownSetup.offeredProperties, QStringList{QStringLiteral("Device Name")});
    EXPECT_TRUE(deviceTypes.contains(QStringLiteral("OST40 - 5250")));
    EXPECT_EQ(messagesTitled(QStringLiteral("Add an Alternate Map")).value(0).text,
              QStringLiteral("The selected Original Map is already in the list"));
    const QByteArray stored = sim.readStored(kHosts);
    EXPECT_TRUE(stored.contains("<property constant=\"msgline\" value=\"bottom\"/><property constant=\"devname\" value=\"RF-07\"/>"));
    EXPECT_TRUE(stored.contains("<keyboard from_device=\"VX9\" from_emulation=\"VT\""));
    // The barcode settings are unchanged, because their window was left by Exit.
    EXPECT_TRUE(stored.contains("<barcode_prefix>[erinp]</barcode_prefix><fill_short_scan>true</fill_short_scan>"));
}

TEST_F(HostWindows, ScreenRecognitionOpensOnTheEntrysScreens)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    HostGroups_Configure();
    select(QStringLiteral("Warehouse"));
    QStringList screens;
    bool disabledMeanwhile = false;
    setHostsDialogDriver([&](FrmHosts& d) {
        setHostMaintDriver([&](FrmHostMaint& m) {   // Picking, two screens
            // The window opens after the screens were fetched, which may take a while on a loaded
            // machine: look until it is there.
            auto* poll = new QTimer(&m);
            poll->setInterval(20);
            QObject::connect(poll, &QTimer::timeout, [&, poll] {
                auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!window)
                    return;
                poll->stop();
                // While the screens are open the entry behind them must not take input; it is
                // enabled again once the call has returned.
                disabledMeanwhile = !m.isEnabled();
                for (ui::ListView* list : window->findChildren<ui::ListView*>())
                    for (ui::ListRow* r : list->rows())
                        screens << r->text(0);
                window->close();
            });
            poll->start();
            HostMaint_ScreenReco(m);
            EXPECT_TRUE(m.isEnabled());
            EXPECT_FALSE(m.ChangesMade);
            m.cmdOK_Click();
        });
        d.rowDoubleClicked();
    });
    HostGroups_Edit();
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_EQ(screens, (QStringList{QStringLiteral("PICK01"), QStringLiteral("PICK02")}));
    // Screens that were only looked at leave the entry unchanged, so OK leads to no upload.
    EXPECT_EQ(puts(sim), 0);
}

TEST_F(HostWindows, APageDesignedFromTheEditorReachesHostsXmlAndNothingElseChanges)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    const QByteArray before = sim.readFile(kHosts);
    installElementDialog();
    installScreenDesigner();
    HostGroups_Configure();
    select(QStringLiteral("Warehouse"));
    QString designed;
    QString mapShown;
    setHostsDialogDriver([&](FrmHosts& d) {
        setHostMaintDriver([&](FrmHostMaint& m) {   // Picking: PICK01 names the sample's pickmap
            whenModal<FrmScreenReco>([&](FrmScreenReco& list) {
                list.lvScreens()->setCurrentRow(list.lvScreens()->rowAt(0));
                whenModal<FrmScreenRecoMaint>([&](FrmScreenRecoMaint& editor) {
                    editor.tabElements()->setCurrentIndex(5);   // Reformatting
                    ASSERT_EQ(editor.lvElements()->rowCount(), 2);
                    editor.lvElements()->setCurrentRow(editor.lvElements()->rowAt(0));
                    // Set before the design command, which opens the designer from a timer. The
                    // driver then runs inside the event loop further down.
                    frmScreenDesigner::modalDriver() = [&](frmScreenDesigner& w) {
                        w.show();
                        mapShown = w.host.mapName;
                        setElementDialogDriver([](frmScreenRecoElement& e) {
                            e.txtConstantValue->setText(QStringLiteral("Qty & Bin"));
                            e.OKButton_Click();
                        });
                        w.pageDoubleClick(9 * 20);   // row 10, column 1 of the 16 x 20 page
                        // The page text is one run of characters, 20 to a row, so row 10 starts at
                        // 9 * 20 = 180. "Qty & Bin" is 9 characters long.
                        designed = w.page.text.mid(9 * 20, 9);
                        w.mnuFileSave_Click();
                    };
                    editor.action(QStringLiteral("popDesign"))->trigger();
                    // The design command returns before the designer has opened, so events are run
                    // until the driver has noted the text, for five seconds at most.
                    QElapsedTimer clock;
                    clock.start();
                    while (designed.isEmpty() && clock.elapsed() < 5000)
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                    // The driver refers to variables of the enclosing calls, so it goes before the
                    // editor is closed.
                    frmScreenDesigner::modalDriver() = {};
                    whenModal<FrmScreenReco>([](FrmScreenReco& again) { again.action(QStringLiteral("popSave"))->trigger(); });
                    editor.action(QStringLiteral("popSave"))->trigger();
                });
                list.action(QStringLiteral("popEdit"))->trigger();
            });
            HostMaint_ScreenReco(m);
            m.cmdOK_Click();
        });
        d.rowDoubleClicked();
        d.mnuSave_Click();
    });
    HostGroups_Edit();
    screenDesigner() = {};
    screenRecoPageDesigner() = {};

    EXPECT_EQ(mapShown, QStringLiteral("pickmap"));
    EXPECT_EQ(designed, QStringLiteral("Qty & Bin"));
    EXPECT_EQ(puts(sim), 1);
    ASSERT_FALSE(sim.waitJournal(QStringLiteral("TCP"), 2).isEmpty());
    // The page holds the constant last; without it the file is the one the server had.
    const QString stored = QString::fromUtf8(sim.readStored(kHosts));
    // Ending the pattern with the closing tag makes it match only if the new constant is the last
    // element of its page. The ampersand is looked for in its XML form.
    static const QRegularExpression added(
        QStringLiteral("<element type=\"constant\" row=\"10\" col=\"1\" [^>]*>Qty &amp; Bin</element></reformat>"));
    const QRegularExpressionMatch m = added.match(stored);
    ASSERT_TRUE(m.hasMatch()) << stored.toStdString();
    // The second page begins with this text, so a match before it lies in the first page, the one
    // that was opened.
    EXPECT_LT(m.capturedStart(), stored.indexOf(QStringLiteral("Pick order, page two")));
    QString without = stored;
    // Removes the added element but leaves the closing tag, which the pattern also matched; 11
    // characters are therefore taken off the length.
    without.remove(m.capturedStart(), m.capturedLength() - int(qstrlen("</reformat>")));
    // The saved group goes last in the file; every entry is as the server had it.
    const auto expected = entries(QString::fromUtf8(before));
    EXPECT_EQ(expected.size(), 6);
    EXPECT_EQ(entries(without), expected);
}

TEST_F(HostWindows, HostDesignBandsAreStoredIntoTheScreen)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    const QByteArray before = sim.readFile(kHosts);
    QStringList offered;
    // Accepts each element dialog the bands open. A variable needs a name first; a recognition
    // string is taken as the dialog offers it.
    setElementDialogDriver([&](frmScreenRecoElement& e) {
        offered << e.windowTitle();
        if (e.windowTitle() == QLatin1String("Add Screen Variable"))
            e.txtVariableID->setText(QStringLiteral("DOOR"));
        e.OKButton_Click();
    });
    // A band from the blank before a text to the blank after it, dragged a row down.
    const auto band = [](frmScreenDesigner& w, const QString& text) {
        // Host positions count through the screen row by row, so adding `cols` means one row
        // further down. The band thus covers a blank on each side and a second row, and the stored
        // string must still be "1=Pick" alone.
        const int at = int(w.host.text.indexOf(text));
        ASSERT_GT(at, 0) << text.toStdString();
        w.hostPress(at - 1, Qt::LeftButton);
        w.hostMove(at + int(text.size()) + w.host.cols, QPoint(), true);
        w.hostRelease(at + int(text.size()) + w.host.cols);
    };
    inEditor(QStringLiteral("Warehouse"), [&](FrmScreenRecoMaint& editor) {
        editor.tabElements()->setCurrentIndex(0);   // Recognition Strings
        inDesigner(editor, "popDesign", [&](frmScreenDesigner& w) {
            EXPECT_EQ(w.windowTitle(), QStringLiteral("Design Recognition Strings"));
            band(w, QStringLiteral("1=Pick"));
            w.mnuFileExit_Click();
        });
        editor.tabElements()->setCurrentIndex(1);   // Variables
        inDesigner(editor, "popDesign", [&](frmScreenDesigner& w) {
            EXPECT_EQ(w.windowTitle(), QStringLiteral("Design Screen Variables"));
            const int door = int(w.host.text.indexOf(QStringLiteral("Door 12")));
            ASSERT_GT(door, 0);
            // "Door " is five characters, so the band runs from the 1 at +5 to the 2 at +6. That
            // gives the stored length 2, and column 7 for a text that starts in column 2.
            w.hostPress(door + 5, Qt::LeftButton);   // "12"
            w.hostMove(door + 6, QPoint(), true);
            w.hostRelease(door + 6);
            w.mnuFileExit_Click();
        });
        saveEditor(editor);
    });
    setElementDialogDriver({});
    EXPECT_EQ(offered, (QStringList{"Add Recognition String", "Add Screen Variable"}));
    EXPECT_EQ(puts(sim), 1);
    ASSERT_FALSE(sim.waitJournal(QStringLiteral("TCP"), 2).isEmpty());
    // Each goes last among its kind in PICK01; without them the file is the one the server had.
    QString stored = QString::fromUtf8(sim.readStored(kHosts));
    // The look-ahead makes sure that the variables follow at once, so the string is the last of
    // its kind, and keeps ORDER out of the match. The second pattern looks back in the same way
    // for the variable before it.
    static const QRegularExpression string(
        QStringLiteral("<string row=\"10\" col=\"2\" [^>]*>1=Pick</string>(?=<variable id=\"ORDER\")"));
    static const QRegularExpression variable(
        QStringLiteral("(?<=>MAIN</variable>)<variable id=\"DOOR\" row=\"22\" col=\"7\" len=\"2\"/>"));
    for (const QRegularExpression* re : {&string, &variable}) {
        const QRegularExpressionMatch m = re->match(stored);
        ASSERT_TRUE(m.hasMatch()) << re->pattern().toStdString() << "\n" << stored.toStdString();
        // PICK02 is the next screen, so a match ahead of it belongs to PICK01.
        EXPECT_LT(m.capturedStart(), stored.indexOf(QStringLiteral("PICK02")));
        // Each match is cut out before the next is sought; what is left must equal the file the
        // server had, entry by entry.
        stored.remove(m.capturedStart(), m.capturedLength());
    }
    EXPECT_EQ(entries(stored), entries(QString::fromUtf8(before)));
}

TEST_F(HostWindows, ExitNoUndoesEveryChangeAndSaveAllFromANewPageSavesIt)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    // The delete, "No" to saving after the changes, "No" to saving the first page added.
    prompts().answers = {Answer::Yes, Answer::No, Answer::No};
    // Rows and columns for the two pages added below, 16 by 40 each time.
    prompts().inputs = {QStringLiteral("16"), QStringLiteral("40"), QStringLiteral("16"), QStringLiteral("40")};
    setElementDialogDriver([](frmScreenRecoElement& e) {
        e.txtConstantValue->setText(QStringLiteral("Bin"));
        e.OKButton_Click();
    });
    // Chooses the cursor item where the menu offers it and otherwise closes the menu without a
    // choice.
    frmScreenDesigner::menuDriver() = [](frmScreenDesigner& w) -> std::optional<MenuItem> {
        for (const MenuEntry& e : w.menuShown)
            if (e.item == MenuItem::InitialCursor)
                return MenuItem::InitialCursor;
        return std::nullopt;
    };
    QStringList pagesBefore, pagesAfterNo, pagesAfterNewNo, inDesignerAfterChanges;
    bool newPageShown = false;
    inEditor(
        QStringLiteral("Warehouse"),
        [&](FrmScreenRecoMaint& editor) {
            editor.tabElements()->setCurrentIndex(5);   // Screen Designer
            editor.lvElements()->setCurrentRow(editor.lvElements()->rowAt(0));
            // The state of all pages before the first change, against which both ways of leaving
            // with No are compared.
            pagesBefore = pagesOf(editor.state);
            inDesigner(editor, "popDesign", [&](frmScreenDesigner& w) {
                // Mouse presses need a point as well as a cell. Half a cell added to the cell's
                // corner gives its middle, so a drag cannot end in a neighbouring cell by
                // rounding.
                const int cw = w.pageGrid->cellWidth(), ch = w.pageGrid->cellHeight();
                w.pageDoubleClick(9 * 20);   // an add at row 10
                // A drag of PICK from row 1 to row 12.
                w.pagePress(0, Qt::LeftButton, QPoint(cw / 2, ch / 2));
                // Cell 11 * 20 is row 12, column 1; the point is the middle of the same cell.
                w.pageMove(11 * 20, QPoint(cw / 2, 11 * ch + ch / 2));
                w.pageRelease(QPoint(cw / 2, 11 * ch + ch / 2));
                // The delete of the variable ORDER at row 1, column 8.
                w.pagePress(7, Qt::LeftButton, QPoint(7 * cw + cw / 2, ch / 2));
                w.pageRelease(QPoint(7 * cw + cw / 2, ch / 2));
                w.Element_Remove();
                // The initial-cursor mark taken off the input at row 3.
                w.pagePress(2 * 20, Qt::RightButton, QPoint(cw / 2, 2 * ch + ch / 2));
                // Noted while the designer is still open. Without this, pages that compare equal
                // after No could also mean that no change was ever made.
                for (const auto& e : w.thisRefScreen->screenElements)
                    inDesignerAfterChanges << e->key + QLatin1Char(' ') + e->elementValue
                                                  + (e->elementInitialCursorPos ? QStringLiteral(" cursor") : QString());
                w.mnuFileExit_Click();
            });
            pagesAfterNo = pagesOf(editor.state);
            // "No" on a page just added takes it away.
            inDesigner(editor, "popAdd", [&](frmScreenDesigner& w) {
                // The 40 columns tell the new page from the sample's page of 20.
                newPageShown = w.thisRefScreen && w.thisRefScreen->screenDeviceCols == 40;
                w.pageDoubleClick(0);
                w.mnuFileExit_Click();
            });
            pagesAfterNewNo = pagesOf(editor.state);
            // Save All from the next page added saves the editor, the list, the entry and the group.
            inDesigner(editor, "popAdd", [&](frmScreenDesigner& w) {
                w.pageDoubleClick(0);
                // Saves through all open levels at once, which is why inEditor is told not to save
                // the entry and the group itself.
                w.mnuFileSaveAll_Click();
            });
        },
        true);
    setElementDialogDriver({});
    EXPECT_TRUE(newPageShown);
    ASSERT_TRUE(pagesBefore.join(QLatin1Char('\n')).contains(QStringLiteral("Row 01 Col 008|variable|1,8|ORDER|")));
    EXPECT_EQ(pagesAfterNo, pagesBefore);
    EXPECT_EQ(pagesAfterNewNo, pagesBefore);
    // All three answers must be used up, which shows that the delete and both exits did ask.
    EXPECT_TRUE(prompts().answers.isEmpty());
    // Every change had reached the designer's working copy: the add and the drop last, ORDER
    // gone, the input without its mark.
    EXPECT_EQ(inDesignerAfterChanges,
              (QStringList{"Row 03 Col 001 ", "Row 05 Col 001 ", "Row 10 Col 001 Bin", "Row 12 Col 001 PICK"}));
    EXPECT_EQ(puts(sim), 1);
    ASSERT_FALSE(sim.waitJournal(QStringLiteral("TCP"), 2).isEmpty());
    const QString stored = QString::fromUtf8(sim.readStored(kHosts));
    // The new page must be the last of its screen and hold just the one constant, as the pattern
    // allows nothing between that element and the closing tags.
    static const QRegularExpression added(QStringLiteral(
        "<reformat device_rows=\"16\" device_cols=\"40\" [^>]*>Screen added by user[^<]*"
        "<element type=\"constant\" row=\"1\" col=\"1\" [^>]*>Bin</element></reformat></screen>"));
    EXPECT_TRUE(added.match(stored).hasMatch()) << stored.toStdString();
    // The page left with "No" is stored as the server had it.
    EXPECT_TRUE(stored.contains(QStringLiteral(
        "<element type=\"constant\" row=\"1\" col=\"1\" forecolor=\"yellow\" backcolor=\"black\" attributes=\"1000\">PICK</element>"
        "<element type=\"variable\" row=\"1\" col=\"8\"")));
    EXPECT_TRUE(stored.contains(QStringLiteral("initial_cursor=\"true\"")));
}

TEST_F(HostWindows, APageOfEveryKindAddedWithTheMouseIsSavedFieldByField)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    // One driver serves all four kinds and goes by the window title, filling in only what each
    // kind lacks. A title it does not know is reported as a failure.
    setElementDialogDriver([](frmScreenRecoElement& e) {
        e.show();
        const QString title = e.windowTitle();
        if (title == QLatin1String("Add Reformatting Constant")) {
            e.txtConstantValue->setText(QStringLiteral("Qty"));
        } else if (title == QLatin1String("Add Reformatting Variable")) {
            // Chosen as the user chooses: the list's activation marks the dialog changed.
            const int i = e.lbReformatVariable->findText(QStringLiteral("ORDNO"));
            e.lbReformatVariable->setCurrentIndex(i);
            emit e.lbReformatVariable->activated(i);
        } else if (title == QLatin1String("Add Reformatting Copy Block")) {
            e.txtCopyRow->setText(QStringLiteral("8"));
            e.txtCopyCol->setText(QStringLiteral("1"));
        } else if (title == QLatin1String("Add Reformatting Input Field")) {
            e.txtInputRow->setText(QStringLiteral("10"));
            e.txtInputCol->setText(QStringLiteral("1"));
        } else {
            ADD_FAILURE() << title.toStdString();
        }
        e.OKButton_Click();
        // A dialog still visible after OK has refused its input; it is then hidden so that the
        // test can go on to its other checks.
        EXPECT_FALSE(e.isVisible()) << title.toStdString() << " refused";
        e.hide();
    });
    // Set before each right click to the item the menu driver is to choose. The driver fails the
    // test if the menu does not offer it.
    std::optional<MenuItem> wanted;
    frmScreenDesigner::menuDriver() = [&wanted](frmScreenDesigner& w) -> std::optional<MenuItem> {
        for (const MenuEntry& e : w.menuShown)
            if (e.item == wanted)
                return wanted;
        ADD_FAILURE() << "no such item in the menu";
        return std::nullopt;
    };
    QStringList saved;
    inEditor(QStringLiteral("Screens"), [&](FrmScreenRecoMaint& editor) {
        editor.tabElements()->setCurrentIndex(5);   // Screen Designer
        editor.lvElements()->setCurrentRow(editor.lvElements()->rowAt(0));
        inDesigner(editor, "popDesign", [&](frmScreenDesigner& w) {
            ASSERT_EQ(w.host.mapName, QStringLiteral("ord_screen"));
            const int cw = w.pageGrid->cellWidth(), ch = w.pageGrid->cellHeight();
            w.pageDoubleClick(4 * 20);   // a constant at row 5
            wanted = MenuItem::AddVariable;
            // Cell 6 * 20 + 2 is row 7, column 3 of the 20-column page, and the point lies one
            // pixel inside that cell.
            w.pagePress(6 * 20 + 2, Qt::RightButton, QPoint(2 * cw + 1, 6 * ch + 1));   // a variable at row 7, column 3
            // A copy block: "ORDER ENTRY" banded on the host screen.
            const int title = int(w.host.text.indexOf(QStringLiteral("ORDER ENTRY")));
            // The title has 11 characters, so the band ends at +10. This gives the copy block its
            // width of 11 and height of 1, and its host place is where the title starts, row 1,
            // column 30.
            w.hostPress(title, Qt::LeftButton);
            w.hostMove(title + 10, QPoint(), true);
            w.hostRelease(title + 10);
            // An input field on the host's Customer field.
            wanted = MenuItem::AddInput;
            // Cell 4 * 80 + 25 is row 5, column 26 of the host screen. The press falls inside the
            // field, and the stored element has the field's start, column 23, and its length of
            // 10.
            w.hostPress(4 * 80 + 25, Qt::RightButton);
            // Two elements were on the page and four are added, which makes six. The drag must
            // wait for the last of them.
            EXPECT_TRUE(waitUntil([&] { return w.thisRefScreen->screenElements.Count() == 6; }));   // added from a timer
            // The constant dragged from row 5 to row 12.
            w.pagePress(4 * 20, Qt::LeftButton, QPoint(cw / 2, 4 * ch + ch / 2));
            w.pageMove(11 * 20, QPoint(cw / 2, 11 * ch + ch / 2));
            w.pageRelease(QPoint(cw / 2, 11 * ch + ch / 2));
            w.mnuFileSave_Click();
        });
        // Read after the designer has saved and before the editor closes, so this is what the
        // designer handed back to the editor.
        saved = pagesOf(editor.state);
        saveEditor(editor);
    });
    setElementDialogDriver({});
    // Each added element goes last, the dropped one after them. The input field's value is the
    // colour tag of the dialog's sample colours as they load, its script the allowed-input index.
    EXPECT_EQ(saved, (QStringList{"16x20 page 1 black Order",
                                  "  Row 01 Col 001|constant|1,1|ORDER|yellow/black|0000|h0w0|0,0|l0||",
                                  "  Row 02 Col 001|input|2,1||white/black|0000|h1w0|3,23|l8||",
                                  "  Row 07 Col 003|variable|7,3|ORDNO|green/black|0000|h0w0|0,0|l0||",
                                  "  Row 08 Col 001|copy|8,1||green/black|0000|h1w11|1,30|l0||",
                                  "  Row 10 Col 001|input|10,1|[rgb 888888,FFFFFF,FFFFFF]|green/black|0100|h1w0|5,23|l10||",
                                  "  Row 12 Col 001|constant|12,1|Qty|green/black|0000|h0w0|0,0|l0||"}));
    EXPECT_EQ(puts(sim), 1);
    ASSERT_FALSE(sim.waitJournal(QStringLiteral("TCP"), 2).isEmpty());
    const QString stored = QString::fromUtf8(sim.readStored(kHosts));
    // The description stands directly before the first element, so this finds the page itself and
    // not another use of the word.
    const int page = int(stored.indexOf(QStringLiteral(">Order<element")));
    ASSERT_GT(page, 0) << stored.toStdString();
    // Cut at the page's closing tag, so the whole page is compared: the elements and their order,
    // and for each kind which attributes are written.
    EXPECT_EQ(stored.mid(page, stored.indexOf(QStringLiteral("</reformat>"), page) - page),
              QStringLiteral(
                  ">Order"
                  "<element type=\"constant\" row=\"1\" col=\"1\" forecolor=\"yellow\" backcolor=\"black\" attributes=\"0000\">ORDER</element>"
                  "<element type=\"input\" row=\"2\" col=\"1\" len=\"8\" host_row=\"3\" host_col=\"23\" forecolor=\"white\" backcolor=\"black\" attributes=\"0000\"/>"
                  "<element type=\"variable\" row=\"7\" col=\"3\" forecolor=\"green\" backcolor=\"black\" attributes=\"0000\">ORDNO</element>"
                  "<element type=\"copy\" row=\"8\" col=\"1\" width=\"11\" height=\"1\" host_row=\"1\" host_col=\"30\" forecolor=\"green\" backcolor=\"black\" attributes=\"0000\"/>"
                  "<element type=\"input\" row=\"10\" col=\"1\" len=\"10\" host_row=\"5\" host_col=\"23\" forecolor=\"green\" backcolor=\"black\" attributes=\"0100\" tap_script=\"0\">[rgb 888888,FFFFFF,FFFFFF]</element>"
                  "<element type=\"constant\" row=\"12\" col=\"1\" forecolor=\"green\" backcolor=\"black\" attributes=\"0000\">Qty</element>"));
}
