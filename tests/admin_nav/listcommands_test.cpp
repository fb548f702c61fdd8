// The main window's list and tree on the mouse and the keyboard: refresh by view, Enter and
// double-click, Ctrl flag and Ctrl+Alt+U, context menus opened through the pop-up seam, header
// clicks kept in the INI file, dropped files and the pop-up entries with their own dialogs.

#include "fixture.h"

#include "admin/usage/backstate.h"

#include "admin/core/globals.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/sessionmodel.h"
#include "admin/core/startup.h"
#include "admin/core/ui/popupmenu.h"
#include "admin/core/readstate.h"
#include "admin/deployment/descriptors.h"
#include "admin/deployment/ui/reliabledialogs.h"
#include "admin/serverlink/configfiles.h"
#include "admin/hostmodel/hostmodel.h"
#include "admin/logon/authenticate.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/replies.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/sessions/monitor.h"
#include "admin/shell/ui/adminviews.h"
#include "admin/shell/ui/frmadmin.h"
#include "admin/shell/ui/listcommands.h"
#include "platform/ini/profile.h"
#include "platform/os/shell.h"
#include "platform/ui/listview.h"
#include "platform/ui/treeview.h"
#include "tests/support/simserver.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QMenu>
#include <QSet>
#include <QTest>

namespace qv::admin::test {
namespace {

// Adds to the base fixture a pop-up shower that notes menus instead of opening them, a rights
// check answered from a set, and a loopback peer. A test calls the window's handlers or sends
// keys, then looks at the menus, requests, feature calls and prompts that were noted.
class ListCommands : public NavFixture {
protected:
    // The base SetUp has to run first: it creates the window and empties the rights check, so in
    // the other order the check installed here would be lost.
    void SetUp() override
    {
        NavFixture::SetUp();
        setPopupMenuShower([this](QMenu* menu, const QPoint&) {
            // The menu is not really popped up, so the signal is sent by hand. Whatever is
            // connected to it still sets texts and enabled states before a test reads them.
            Q_EMIT menu->aboutToShow();
            shown.append(menu->objectName());
        });
        // A right counts as held only while it is in the set. The set starts empty, so a test that
        // grants nothing runs without rights.
        setRightsCheck([this](int r) { return granted.contains(r); });
    }
    // The current server becomes the loopback peer.
    void usePeer()
    {
        // The shared server object is changed in place, so currentServer, which points to the same
        // object, follows. The peer bound to port 0, which lets the system pick a free port;
        // localPort tells which one it was.
        serverA->serverIP = QStringLiteral("127.0.0.1");
        serverA->serverPort = QString::number(peer.socket.localPort());
    }
    void TearDown() override
    {
        // The shower captures this fixture, so it is dropped before the fixture ends. What the
        // tests here leave in shared state is cleared first, and the base TearDown then deletes
        // the window.
        setPopupMenuShower({});
        os::setProgramStarter({});
        clearFeatureAnswers();
        serverLink().currentConnections.Clear();
        usageLastList() = {};
        usageBackState() = {};
        NavFixture::TearDown();
    }

    // Fills the main list with rows keyed and labelled as given and shows view.
    void showRows(const char* view, const QList<QPair<QString, QStringList>>& rows)
    {
        // Only the view's name and the rows change; no view is loaded. Handlers that go by
        // currentView therefore meet exactly the rows given here.
        currentView = QString::fromLatin1(view);
        ui::ListView* list = window->lvAdmin;
        list->clearRows();
        list->clearColumns();
        for (int i = 0; i < 6; ++i)
            list->addColumn(QStringLiteral("C%1").arg(i + 1));
        // The first string is the row's label and the rest become its sub-items: {"x", "2"} shows
        // x in C1 and 2 in C2. The key is separate and is what row() looks up.
        for (const auto& r : rows)
            list->addRow(r.first, r.second.value(0), r.second.mid(1));
    }
    void select(const QString& key) { window->lvAdmin->setCurrentRow(window->lvAdmin->row(key)); }
    QAction* action(const char* name) { return window->findChild<QAction*>(QString::fromLatin1(name)); }
    void rightClickRow(const QString& key)
    {
        ui::ListView* list = window->lvAdmin;
        // The click point is taken from where the row is drawn, so the row has to be in the list
        // already and the handler finds it by position, as with a real mouse.
        const QRect r = list->visualItemRect(list->row(key));
        lvAdmin_MouseDown(*window, Qt::RightButton, r.center());
    }

    // Keys reach a shown window through its focus widget: the list.
    void activate()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        window->lvAdmin->setFocus();
    }

    // Object names of the menus in the order they opened. The list grows through a test unless the
    // test clears it.
    QStringList shown;
    QSet<int> granted;
    SessionPeer peer;
};

// Presses F5 once under each view name and checks what left the program: feature calls, and
// requests as the peer received them. The peer lives in the test's own thread, so it can note and
// answer a request only while the refresh itself lets events run.
TEST_F(ListCommands, RefreshByView)
{
    usePeer();
    struct Case {
        const char* view;
        QList<FeatureCall> calls;
        // Null means that the view must send nothing to the peer; otherwise exactly one request is
        // expected.
        const char* request = nullptr;   // the session request sent, up to the port
    };
    const QList<Case> cases = {
        {"alerts", {}, "A8~0B~G~QuorvantisAlerts.log"},
        {"groups_devicetype", {}, "A8~12~T~"},
        {"connections", {}, "A8~14~A~"},
        {"statistics", {}, "A8~1C~L~STATISTICS|UID000000001|00042~"},
        {"marrowcall", {}},   // the built profile view: below
        {"tapspots", {}},
        {"usage_settings", {}},
    };
    activate();
    // The statistics list on screen, repeated as it was asked for.
    usageLastList() = {QStringLiteral("statistics"), QStringLiteral("UID000000001|00042")};
    for (const Case& c : cases) {
        featureCalls().clear();
        // Cleared for each view, so that the count below covers this key press alone.
        peer.requests.clear();
        currentView = QString::fromLatin1(c.view);
        QTest::keyClick(window, Qt::Key_F5);
        EXPECT_EQ(featureCalls(), c.calls) << c.view;
        if (QByteArray(c.view) == "marrowcall") {
            // The profile view ran: it needs the definitions, which this program folder lacks.
            bool told = false;
            // The prompts are not cleared between the views, so the whole list is searched for the
            // message instead of looking at one position.
            for (const auto& p : prompts().calls)
                told = told || p.text.startsWith(QStringLiteral("Client Settings Definitions Load Error:"));
            EXPECT_TRUE(told);
        }
        EXPECT_EQ(peer.requests.size(), c.request ? 1 : 0) << c.view;
        if (c.request && !peer.requests.isEmpty())
            EXPECT_TRUE(peer.requests.first().startsWith(QString::fromLatin1(c.request))) << c.view;
    }
}

// The list's tag remembers how the sessions were asked for. A tag of exactly 66 characters is
// taken apart and sent again; 65 or 67 characters send nothing, and the single letter T asks for
// the device types.
TEST_F(ListCommands, SessionRefreshRepeatsTheTagOfSixtySixCharacters)
{
    usePeer();
    currentView = QStringLiteral("connections");
    // One letter for the kind, 50 characters of group name and 15 of subnet: 1 + 50 + 15 = 66. The
    // padding matters, because the parts are told apart by position and not by a separator.
    const QString tag = QStringLiteral("G") + QStringLiteral("Dock doors").leftJustified(50) + QStringLiteral("10.1.2").leftJustified(15);
    ASSERT_EQ(tag.size(), 66);
    for (const QString& t : {tag, tag + QStringLiteral("x"), tag.left(65), QStringLiteral("T")}) {
        peer.requests.clear();
        window->lvAdmin->setTag(t);
        popConnectionsRefresh_Click(*window);
        // The name keeps its 50 characters. The subnet gains a closing dot that takes the place of
        // one blank, so 10.1.2 goes out as 10.1.2. with eight blanks, still 15 wide.
        if (t.size() == 66)
            EXPECT_TRUE(peer.requests.value(0).startsWith(QStringLiteral("A8~14~G~") + QStringLiteral("Dock doors").leftJustified(50)
                                                          + QStringLiteral("~10.1.2.        ~")))
                << peer.requests.value(0).toStdString();
        else if (t == QLatin1String("T"))
            EXPECT_TRUE(peer.requests.value(0).startsWith(QStringLiteral("A8~12~T~")));
        else
            EXPECT_TRUE(peer.requests.isEmpty()) << t.size();
    }
    EXPECT_TRUE(featureCalls().isEmpty());
}

// Each case runs three times: Enter with no row selected, which must do nothing, then Enter and a
// double-click on the selected row, which must have the same effect.
TEST_F(ListCommands, DoubleClickAndEnterByView)
{
    usePeer();
    struct Case {
        const char* view;
        const char* key;
        QStringList row;
        QSet<int> rights;
        QList<FeatureCall> calls;
        const char* request = nullptr;   // the session request sent, up to the port
        // Null where the view afterwards is not checked.
        const char* viewAfter = nullptr;
    };
    // The row decides the command, by its key or by its text. In groups the key by_devicetype1
    // leads to the request A8~12~T~, while in tracked_location the label itself is sent, as
    // LOCATION|Berlin.
    const QList<Case> cases = {
        {"manage", "connections", {"Connections"}, {}, {}, nullptr, "groups"},
        {"groups", "by_devicetype1", {"Device Types"}, {}, {}, "A8~12~T~"},
        {"groups_subnet", "s", {"10.0.0"}, {}, {}, "A8~14~S~"},
        // "tap_spots" opens the built view, which fetches its file: e2e_overlays.
        {"hosts", "h", {"Main"}, {}, {}},
        {"tracked_groupings", "tracked_division7", {"Division"}, {}, {}, "A8~1C~L~DIVISION~", "tracked_division"},
        {"tracked_location", "l", {"Berlin"}, {}, {}, "A8~1C~L~LOCATION|Berlin~", "tracked_location_by"},
        // The details come from the alerts of the last load (e2e_logs): a row of none shows nothing.
        {"alerts", "a", {"Alert"}, {}, {}},
    };
    for (const Case& c : cases) {
        granted = c.rights;
        showRows(c.view, {{QString::fromLatin1(c.key), c.row}});
        featureCalls().clear();
        peer.requests.clear();
        // Filling the list anew leaves no row selected, which is the state wanted for this first
        // key press.
        QTest::keyClick(window->lvAdmin, Qt::Key_Return);
        EXPECT_TRUE(featureCalls().isEmpty()) << c.view << ": Enter without a selection";
        EXPECT_TRUE(peer.requests.isEmpty()) << c.view << ": Enter without a selection";
        for (const bool enter : {true, false}) {
            // The rows and the view are set again for each way, because the way before may have
            // moved on: Enter in manage leaves currentView at groups, and the double-click has to
            // start from manage again.
            showRows(c.view, {{QString::fromLatin1(c.key), c.row}});
            select(QString::fromLatin1(c.key));
            featureCalls().clear();
            peer.requests.clear();
            if (enter)
                QTest::keyClick(window->lvAdmin, Qt::Key_Return);
            else
                lvAdmin_DblClick(*window);
            const char* how = enter ? " Enter" : " double-click";
            EXPECT_EQ(featureCalls(), c.calls) << c.view << how;
            EXPECT_EQ(peer.requests.size(), c.request ? 1 : 0) << c.view << how;
            if (c.request && !peer.requests.isEmpty())
                EXPECT_TRUE(peer.requests.first().startsWith(QString::fromLatin1(c.request))) << c.view << how;
            if (c.viewAfter)
                EXPECT_EQ(currentView, QString::fromLatin1(c.viewAfter)) << c.view << how;
        }
    }
}

// The administrator views run the user administration itself (here against a server that does
// not answer; the requests are checked against the stand-in server in e2e_useradmin).
TEST_F(ListCommands, AdministratorViewsFetchFromTheCurrentServer)
{
    // Every request in this test runs out unanswered, so the waits are cut to 20 ms to keep it
    // quick.
    LinkTimings quick;
    quick.ordinaryWaitMs = 20;
    quick.crcWaitMs = 20;
    serverLink().timings = quick;
    serverA->serverIP = QStringLiteral("127.0.0.1");
    serverA->serverPort = QStringLiteral("9");
    currentServer = serverA;
    const QString silent = QStringLiteral("Failure to communicate with Server");
    // Counts the prompts that report a silent server. With nobody answering, such a prompt is the
    // sign that a command did try to reach the server.
    const auto silentCount = [&] {
        int n = 0;
        for (const auto& c : prompts().calls)
            n += c.title == silent ? 1 : 0;
        return n;
    };

    activate();
    currentView = QStringLiteral("administrator_groups");
    QTest::keyClick(window, Qt::Key_F5);
    EXPECT_EQ(silentCount(), 1);   // the group list was asked for

    // An administrator's row opens no editor; a user's asks for the user first.
    for (const char* type : {"Administrator", "User"}) {
        // The second column carries the kind of user, and it decides what a double-click does. The
        // label and the key are the same in both rounds, so nothing else can explain a difference.
        showRows("administrator_users", {{QStringLiteral("u"), {QStringLiteral("jdoe"), QString::fromLatin1(type)}}});
        select(QStringLiteral("u"));
        prompts().calls.clear();
        lvAdmin_DblClick(*window);
        EXPECT_EQ(silentCount(), QLatin1String(type) == QLatin1String("User") ? 1 : 0) << type;
    }
    // The timings belong to the shared link and not to the fixture, so the test puts the defaults
    // back itself.
    serverLink().timings = defaultLinkTimings();
}

// The host groups are built: a double-click with the view right opens the selected group (the
// command names it the group being edited before it fetches the host file, which fails here).
TEST_F(ListCommands, DoubleClickOnAHostGroupNeedsTheViewRight)
{
    const LinkTimings saved = serverLink().timings;
    LinkTimings quick;
    quick.ordinaryWaitMs = 50;
    quick.crcWaitMs = 50;
    quick.queryWaitMs = 50;
    serverLink().timings = quick;
    for (const bool allowed : {false, true}) {
        granted = allowed ? QSet<int>{RIGHT_HOSTS_VIEW} : QSet<int>{};
        // Emptied before each round. Without the right it must still be empty after the
        // double-click; with the right it must read Main, taken from the row's label and not from
        // its key GROUP-Main.
        editGroupName.clear();
        showRows("hosts", {{QStringLiteral("GROUP-Main"), {QStringLiteral("Main")}}});
        select(QStringLiteral("GROUP-Main"));
        lvAdmin_DblClick(*window);
        EXPECT_EQ(editGroupName, allowed ? QStringLiteral("Main") : QString()) << allowed;
    }
    editGroupName.clear();
    serverLink().timings = saved;
}

// Covers two key paths of the window: the flag that follows the Ctrl key, and the key combination
// that ends a busy state.
TEST_F(ListCommands, CtrlFlagAndTheBusyEscape)
{
    activate();
    QTest::keyPress(window->lvAdmin, Qt::Key_Control, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->ctlDown);
    QTest::keyRelease(window->lvAdmin, Qt::Key_Control);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->ctlDown);
    // The flag follows the Ctrl key itself and not the modifiers of an event: pressing Shift while
    // Ctrl is reported as held leaves it false.
    QTest::keyPress(window->lvAdmin, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->ctlDown);

    SetCommsBusy(true);
    ASSERT_TRUE(commsBusy);
    // The combination has to work while the program counts as busy. It only clears the flag; no
    // feature is called.
    QTest::keyClick(window, Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(commsBusy);
    EXPECT_TRUE(featureCalls().isEmpty());
}

// Checks that a right-click first settles the selection and that the menu then adapts to it: two
// selected rows offer Compare, a single one offers Copy.
TEST_F(ListCommands, RightClicksOpenTheMenuOfTheView)
{
    granted = {RIGHT_KEYMAPS_ADD, RIGHT_KEYMAPS_EDIT};
    showRows("keyboards", {{"k1", {"Map 1"}}, {"k2", {"Map 2"}}, {"k3", {"Map 3"}}});
    window->lvAdmin->setMultiSelect(true);
    select(QStringLiteral("k1"));
    // Adds k2 to the selection beside k1. The right-click on k2 then lands inside the selection
    // and must leave both rows selected, or the entry would read Copy.
    window->lvAdmin->setRowSelected(window->lvAdmin->row(QStringLiteral("k2")), true);
    rightClickRow(QStringLiteral("k2"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("popKeyboards")});
    EXPECT_EQ(action("popKeyboardCopy")->text(), QStringLiteral("&Compare"));
    EXPECT_TRUE(action("popKeyboardCopy")->isEnabled());
    // The one action serves both commands. Triggering it while two rows are selected has to record
    // Compare as the mode.
    action("popKeyboardCopy")->trigger();
    EXPECT_EQ(window->popMode, QStringLiteral("Compare"));

    // A right-click on an unselected row selects it alone.
    rightClickRow(QStringLiteral("k3"));
    EXPECT_EQ(window->lvAdmin->selectedCount(), 1);
    EXPECT_EQ(action("popKeyboardCopy")->text(), QStringLiteral("&Copy"));

    // The session list hands its menu to the live-sessions feature: a row whose session is gone
    // opens nothing, a listed session the session menu.
    shown.clear();
    // The row alone is not enough for a menu: the first click finds no entry for 00042 among the
    // current connections.
    showRows("connections", {{"00042", {"00042"}}});
    rightClickRow(QStringLiteral("00042"));
    EXPECT_TRUE(shown.isEmpty());
    auto session = std::make_shared<clsConnection>();
    session->sessionID = QStringLiteral("00042");
    // Entered under the same text as the row's key. Nothing else changes between the two clicks,
    // so this entry alone makes the session menu open.
    serverLink().currentConnections.AddEntry(session, session->sessionID);
    rightClickRow(QStringLiteral("00042"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("popConnection")});
}

TEST_F(ListCommands, ServerListClickMakesTheServerCurrentAndTheServersMenuSetsConfiguration)
{
    // The tree is loaded as well as the list, because a click on a listed server also selects its
    // node in the tree.
    Servers_TreeLoad();
    Servers_ListSetup();
    Servers_ListLoad(false);
    ui::ListView* list = window->lvAdmin;
    ui::ListRow* beta = nullptr;
    // The row is looked up by its address in the first sub-item, so the test does not depend on
    // how the list is sorted.
    for (ui::ListRow* r : list->rows())
        if (r->subItems().value(0) == QLatin1String("10.0.0.2"))
            beta = r;
    ASSERT_NE(beta, nullptr);
    lvAdmin_MouseDown(*window, Qt::LeftButton, list->visualItemRect(beta).center());
    EXPECT_EQ(currentServer, serverB);
    EXPECT_EQ(window->tvAdmin->selectedNode()->key(), QStringLiteral("IP-10.0.0.2:3006"));
    EXPECT_TRUE(shown.isEmpty());

    // Empty space: the Servers menu, whose opening rule wants both rights for Configuration.
    granted = {RIGHT_SERVER_SETTINGS_EDIT};
    // Two pixels above the lower edge of the viewport lies below the two server rows, so the click
    // meets no row.
    lvAdmin_MouseDown(*window, Qt::RightButton, QPoint(5, list->viewport()->height() - 2));
    EXPECT_EQ(shown, QStringList{QStringLiteral("mnuServers")});
    EXPECT_FALSE(action("mnuServerFiles")->isEnabled());
    // Beta, the current server since the click above, is logged on, so the entry offers to log
    // off.
    EXPECT_EQ(action("mnuServerLogOff")->text(), QStringLiteral("&Log Off"));
    granted = {RIGHT_SERVER_SETTINGS_EDIT, RIGHT_SERVER_IMPORT_EXPORT};
    // The menu has to be opened again after the rights change: its entries are set when it is
    // about to show and not when the set of rights changes.
    lvAdmin_MouseDown(*window, Qt::RightButton, QPoint(5, list->viewport()->height() - 2));
    EXPECT_TRUE(action("mnuServerFiles")->isEnabled());
}

// Three right-clicks at the same point: with Ctrl held and while communication is busy nothing may
// happen, and the plain click then switches the server and opens the menu.
TEST_F(ListCommands, TreeRightClickOnAnotherServerMakesItCurrentFirst)
{
    Servers_TreeLoad();
    ui::TreeView* tree = window->tvAdmin;
    ui::TreeNode* beta = tree->node(QStringLiteral("IP-10.0.0.2:3006"));
    ASSERT_NE(beta, nullptr);
    // A node under a collapsed parent has no visible rectangle, so the tree is opened before the
    // click point is worked out.
    tree->expandAll();
    const QPoint at = tree->visualItemRect(beta).center();
    tvAdmin_MouseDown(*window, Qt::RightButton, Qt::ControlModifier, at);
    EXPECT_EQ(currentServer, serverA);
    EXPECT_TRUE(shown.isEmpty());
    // The flag is raised for this one click. The current server is not checked until after the
    // next click, but no menu may open here.
    commsBusy = true;
    tvAdmin_MouseDown(*window, Qt::RightButton, Qt::NoModifier, at);
    commsBusy = false;
    EXPECT_TRUE(shown.isEmpty());
    tvAdmin_MouseDown(*window, Qt::RightButton, Qt::NoModifier, at);
    EXPECT_EQ(currentServer, serverB);
    EXPECT_EQ(shown, QStringList{QStringLiteral("mnuServers")});
    EXPECT_TRUE(action("mnuServerFiles")->isVisible());

    // The root stays expanded.
    ui::TreeNode* root = tree->node(QStringLiteral("root"));
    // The state is read straight after the collapse with no events run in between, so the root has
    // to be opened again within the same call.
    root->setExpanded(false);
    EXPECT_TRUE(root->isExpanded());
}

// A header click stores column and order as one text joined by a tilde. The two views use
// different INI sections and count the columns differently.
TEST_F(ListCommands, HeaderClicksKeepTheirSortPair)
{
    showRows("statistics", {{"a", {"x", "2"}}, {"b", {"y", "10"}}});
    window->lvAdmin->setSortKey(0);
    window->lvAdmin->setSortOrder(Qt::AscendingOrder);
    lvAdmin_ColumnClick(*window, 1);
    // This view stores the column counted from one: index 1 is written as 2.
    EXPECT_EQ(ini::getString(iniPath(), QStringLiteral("View_UsageStats"), QStringLiteral("sort_column"), {}),
              QStringLiteral("2~0"));
    EXPECT_EQ(window->lvAdmin->sortOrder(), Qt::DescendingOrder);

    showRows("servers", {{"a", {"Alpha", "10.0.0.1"}}, {"b", {"Beta", "10.0.0.2"}}});
    window->lvAdmin->sortBy(0, Qt::AscendingOrder);
    lvAdmin_ColumnClick(*window, 1);
    lvAdmin_ColumnClick(*window, 1);
    // The server list stores the column as it is, counted from zero, so index 1 stays 1. The
    // second click on the same header turns the order to 1, which is descending.
    EXPECT_EQ(ini::getString(iniPath(), QStringLiteral("SERVERS"), QStringLiteral("sort_column"), {}),
              QStringLiteral("1~1"));
    EXPECT_EQ(serverSortColumn, 1);
    EXPECT_EQ(serverSortOrder, 1);
    EXPECT_EQ(window->lvAdmin->rowAt(0)->key(), QStringLiteral("b"));
}

// Tries three drops: two files on a session, one file on empty space, and one file on a session.
// Only the last may open the send dialog.
TEST_F(ListCommands, DroppedFilesGoToTheSessionsSendDialog)
{
    usePeer();
    granted = {RIGHT_CONN_FILE_TRANSFER};
    const QString none;
    // The arguments go by position. The address, device type, session number and hardware address
    // given here are the ones expected in the dialog's labels at the end.
    ASSERT_TRUE(serverLink().currentConnections.Add(
        none, QStringLiteral("10.0.0.77"), none, none, QStringLiteral("CK65"), QStringLiteral("00042"), none, none,
        QStringLiteral("00A0F8123456"), none, none, none, none, none, none, none, none, none, none, none, none, none,
        none, none, none, QStringLiteral("00042")));
    showRows("connections", {{"00042", {"00042"}}});
    const QPoint at = window->lvAdmin->visualItemRect(window->lvAdmin->row(QStringLiteral("00042"))).center();

    // Two files are refused with a message, yet the row under the pointer is selected all the
    // same.
    lvAdmin_OLEDragDrop(*window, {QStringLiteral("/tmp/a"), QStringLiteral("/tmp/b")}, at);
    ASSERT_EQ(prompts().calls.size(), 1);
    EXPECT_EQ(prompts().calls[0].title, QStringLiteral("Drag and Drop File Transfer"));
    EXPECT_TRUE(window->lvAdmin->row(QStringLiteral("00042"))->isSelected());
    EXPECT_TRUE(featureCalls().isEmpty());

    lvAdmin_OLEDragDrop(*window, {QStringLiteral("/tmp/a")}, QPoint(5, window->lvAdmin->viewport()->height() - 2));
    EXPECT_TRUE(featureCalls().isEmpty());

    // The send dialog opens for the session with the dropped file and its name filled in; it is
    // closed without sending.
    QStringList shown;
    // The drop call does not return while the modal dialog is open, so the code that reads and
    // closes the dialog has to be queued before the call. It may already run while the session is
    // being asked about, when there is no dialog yet, and therefore it starts a repeated check
    // instead of looking once.
    QTimer::singleShot(0, [&shown] {
        QTimer* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [&shown, poll] {
            // The cast gives null when no modal window is open or when it is a different one; the
            // next tick then tries again.
            auto* d = dynamic_cast<FrmReliableTransfer*>(QApplication::activeModalWidget());
            if (!d)
                return;
            poll->stop();
            // The timer is running its own signal at this point, so it is handed to the event loop
            // for deletion instead of being deleted here.
            poll->deleteLater();
            shown = QStringList{d->windowTitle(), d->lblSessionID->text(), d->lblDeviceType->text(),
                                d->lblDeviceIP->text(), d->lblDeviceMAC->text(), d->txtLocalFileName->text(),
                                d->txtRemoteFileName->text()};
            // Ends the dialog and lets the drop call return. The texts are copied before this,
            // since the dialog cannot be relied on afterwards.
            d->cExit->click();
        });
        poll->start(10);
    });
    lvAdmin_OLEDragDrop(*window, {QStringLiteral("/tmp/a")}, at);
    // The session was asked about first; it is alive, and the user goes on although it was not
    // seen awake.
    EXPECT_EQ(peer.requests, QStringList{QStringLiteral("A8~05~00042~")});
    EXPECT_EQ(prompts().calls.last().title, QStringLiteral("The Device is not awake"));
    // The last two entries come from the dropped path: /tmp/a in full as the local file and only
    // its name, a, as the remote one.
    EXPECT_EQ(shown, (QStringList{"Transfer File to Device", "00042", "CK65", "10.0.0.77", "00A0F8123456", "/tmp/a", "a"}));
}

TEST_F(ListCommands, StartConsoleSessionRunsTheClientAsTheMonitorCommandsDo)
{
    serverA->serverIP = QStringLiteral("127.0.0.1");
    serverA->serverPort = QStringLiteral("3999");
    // This INI lies in the program folder and not in the temporary data folder. The command writes
    // to it, so its contents, or the fact that it was not there, are noted now and restored at the
    // end.
    const QString clientIni = programFolder() + QStringLiteral("/quorvant.ini");
    const bool hadIni = QFile::exists(clientIni);
    QByteArray before;
    if (hadIni) {
        QFile f(clientIni);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }
    const QStringList client = {QStringLiteral("/ha:127.0.0.1"), QStringLiteral("/hp:3999")};
    const struct {
        bool java;
        bool starts;
    } cases[] = {{false, true}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "java " << c.java << ", starts " << c.starts);
        javaConsole = c.java;
        prompts().calls.clear();
        QString program;
        QStringList args;
        // Set anew in each round because it refers to that round's own variables. Its result tells
        // the command whether the start succeeded.
        os::setProgramStarter([&](const QString& p, const QStringList& a) {
            program = p;
            args = a;
            return c.starts;
        });
        action("popConnectionsConsoleSession")->trigger();
        // One road with Monitor, Share and Take Control: the console program in a terminal window.
        const ProgramLaunch expected = consoleLaunch(client, c.java, programFolder());
        EXPECT_EQ(program, c.java ? expected.program : terminalProgram());
        EXPECT_EQ(args, expected.arguments);
        const QString runs = programFolder() + (c.java ? QStringLiteral("/monitor.jar") : QStringLiteral("/monitor"));
        EXPECT_NE(program, runs) << "started on its own, without a terminal";
        // Whatever the terminal needs comes first. From the console program's path onwards the
        // arguments must be exactly that path, /ha with the address and /hp with the port.
        EXPECT_EQ(args.mid(args.indexOf(runs)), QStringList{runs} + client);
        // The command must have set this in the client's INI in each round, even when the start
        // failed.
        EXPECT_EQ(ini::getString(clientIni, QStringLiteral("defaults"), QStringLiteral("always_connect"), {}),
                  QStringLiteral("1"));
        if (c.starts) {
            EXPECT_TRUE(prompts().calls.isEmpty());
        } else {
            ASSERT_EQ(prompts().calls.size(), 1);
            EXPECT_EQ(prompts().calls[0].title, QStringLiteral("Start Console Session"));
            EXPECT_TRUE(prompts().calls[0].text.startsWith(QStringLiteral("Error No. 53 Occurred - ")));
        }
    }
    // A global switch that the loop left at its last value; it is put back to false by hand.
    javaConsole = false;
    if (hadIni) {
        QFile f(clientIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    } else {
        // There was no file before the test, so the one the command created is removed.
        QFile::remove(clientIni);
    }
}

// Runs the password change against a simulated server from start to end, then logs on as that user
// to show that the server itself holds the new password.
TEST_F(ListCommands, ChangePasswordOfTheListedUserGoesToTheServer)
{
    qv::test::SimServer sim;
    // The user files are put in place before the server starts, so its accounts are known: admin,
    // who makes the change, and clerk, whose password is changed.
    for (const char* name : {"users.xml", "kvradmin.xml"}) {
        QFile f(QStringLiteral(QV_SOURCE_DIR "/simserver/sample/") + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        sim.writeFile(QString::fromLatin1(name), f.readAll());
    }
    sim.start({QStringLiteral("--build"), QStringLiteral("210")});
    ASSERT_TRUE(sim.ok());
    serverA->serverIP = QStringLiteral("127.0.0.1");
    serverA->serverPort = QString::number(sim.port());
    // The listed server is given the same build as the simulator was started with, so both sides
    // agree on it.
    serverA->serverBuild = 210;
    serverA->serverAdminAvailable = true;
    // The administrator's log-on is tried first, so that a refusal because of wrong account data
    // shows here and not as a failed password change.
    ASSERT_EQ(UserAdmin_Authenticate(serverLink(), *serverA, QStringLiteral("admin"), QStringLiteral("admin")),
              QLatin1String(kAuthenticated));
    // The log-on state is filled in by hand, because the fixture cancels log-on dialogs and the
    // command could not get it that way.
    serverA->serverAuthenticated = true;
    serverA->serverAdminUser = QStringLiteral("admin");
    serverA->serverAdminPassword = QStringLiteral("admin");

    showRows("users", {{QStringLiteral("clerk"), {QStringLiteral("clerk"), QStringLiteral("Enabled")}}});
    select(QStringLiteral("clerk"));
    QStringList captions;
    // Stands in for the dialog and answers with blanks around the password. The log-on at the end
    // uses Dock1234 without them, so the blanks must have been removed on the way.
    setPasswordDialog([&](const PasswordDialogPrompt& p) {
        captions << p.caption;
        return std::optional<QString>(QStringLiteral(" Dock1234 "));
    });
    action("popAdminChangePassword")->trigger();
    // The callback refers to the local list of captions, so it is taken out before that list goes
    // away.
    setPasswordDialog({});

    EXPECT_TRUE(featureCalls().isEmpty());
    EXPECT_EQ(captions, QStringList{QStringLiteral("Change Password for user 'clerk' on Alpha")});
    ASSERT_FALSE(prompts().calls.isEmpty());
    EXPECT_EQ(prompts().calls.last().text, QStringLiteral("The password has been changed."));
    // The server took it: the user logs on with the new password, trimmed, and no longer with the old.
    EXPECT_EQ(UserAdmin_Authenticate(serverLink(), *serverA, QStringLiteral("clerk"), QStringLiteral("Dock1234")),
              QLatin1String(kAuthenticated));
}

// Feeds the command scripted answers and compares three results: the warnings shown, the limit in
// the local deploy.xml and the limit kept in memory.
TEST_F(ListCommands, SetMaxTransfersAsksUntilTheNumberIsInRange)
{
    shortLinkWaits();
    // deploy.xml was read from this server: a new limit may be written into it.
    ServerFile_ReadStarted(QStringLiteral("deploy.xml"));
    // Started and complete belong together: only a file read to its end counts as read from this
    // server.
    ServerFile_ReadComplete(QStringLiteral("deploy.xml"));
    const QString local = ConfigFile_LocalPath(*currentServer, QStringLiteral("deploy.xml"));
    ASSERT_FALSE(local.isEmpty());
    // Reads the limit back from the file itself. No file gives 0 and a file that cannot be parsed
    // gives -1, so a damaged file is not mistaken for an unwritten one.
    const auto limitWritten = [&local]() -> int {
        QFile f(local);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        colDescriptors d;
        int limit = 0;
        return Descriptors_Parse(f.readAll(), true, d, limit) == DescriptorsRead::Read ? limit : -1;
    };
    // Counts only messages with this title; the input prompts are noted separately and do not add
    // to it.
    const auto warnings = [this] {
        int n = 0;
        for (const auto& c : prompts().callsOf(QStringLiteral("message")))
            n += c.title == QLatin1String("Set Max Transfers");
        return n;
    };
    struct Case {
        QList<std::optional<QString>> answers;
        int warnings;
        int written;   // the limit in the local deploy.xml afterwards, 0 for none written
        int kept;
    };
    // The range is 1 to 1000. An answer of 0 warns and asks again, and 1 is then taken; 1000
    // passes at once. After 1001 the second question is cancelled, so nothing is written and the
    // old 5 stays. From 12ab the leading digits count, which gives 12.
    const QList<Case> cases = {
        {{QStringLiteral("0"), QStringLiteral("1")}, 1, 1, 1},
        {{QStringLiteral("1000")}, 0, 1000, 1000},
        {{QStringLiteral("1001"), std::nullopt}, 1, 0, 5},
        {{QStringLiteral("12ab")}, 0, 12, 12},
        {{QString()}, 0, 0, 5},
    };
    for (const Case& c : cases) {
        // Each case starts from a limit of 5 and without a local file, so a kept 5 and a written 0
        // show that the command changed nothing.
        deploymentMaxTransfers = 5;
        QFile::remove(local);
        prompts().calls.clear();
        // The answers are used up in order, one for each question; an answer without a value
        // stands for Cancel.
        prompts().inputs = c.answers;
        action("popDeploySetMaxTransfers")->trigger();
        EXPECT_EQ(warnings(), c.warnings);
        EXPECT_EQ(limitWritten(), c.written);
        EXPECT_EQ(deploymentMaxTransfers, c.kept);
    }
    // The rejected answer is offered again.
    deploymentMaxTransfers = 5;
    prompts().calls.clear();
    prompts().inputs = {QStringLiteral("1001"), std::nullopt};
    action("popDeploySetMaxTransfers")->trigger();
    ASSERT_EQ(prompts().callsOf(QStringLiteral("input")).size(), 2);
    // The second question carries the refused text as its starting value, so the user can correct
    // it.
    EXPECT_EQ(prompts().callsOf(QStringLiteral("input"))[1].extra, QStringLiteral("1001"));

    // A deploy.xml not read from this server takes no limit: nothing is asked or written.
    ServerFile_ForgetReads();
    // The file from the cases above is removed, so that its absence at the end proves that this
    // attempt wrote nothing.
    QFile::remove(local);
    prompts().calls.clear();
    // An acceptable answer lies ready, so it is the check on the file, and not a missing answer,
    // that stops the command.
    prompts().inputs = {QStringLiteral("7")};
    action("popDeploySetMaxTransfers")->trigger();
    EXPECT_TRUE(prompts().callsOf(QStringLiteral("input")).isEmpty());
    ASSERT_EQ(prompts().calls.size(), 1);
    EXPECT_TRUE(prompts().calls[0].text.startsWith(QStringLiteral("The file 'deploy.xml' was not read completely")));
    EXPECT_EQ(deploymentMaxTransfers, 5);
    EXPECT_FALSE(QFile::exists(local));
}

// The edited description has to reach two places, the INI file and the list row, and both without
// the surrounding blanks.
TEST_F(ListCommands, SubnetDescriptionIsStoredTrimmed)
{
    showRows("groups_subnet", {{"s", {"10.1.2", "old"}}});
    select(QStringLiteral("s"));
    prompts().inputs = {QStringLiteral("  Dock doors  ")};
    action("popSubnetEdit")->trigger();
    // The INI entry is named after the row's label, the subnet 10.1.2, and not after its key s.
    EXPECT_EQ(ini::getString(iniPath(), QStringLiteral("SUBNETS"), QStringLiteral("10.1.2"), {}), QStringLiteral("Dock doors"));
    EXPECT_EQ(window->lvAdmin->row(QStringLiteral("s"))->subItems().value(0), QStringLiteral("Dock doors"));
}

// Clears the alerts twice, once with the server refusing and once with it agreeing. The rows may
// go only after the server has confirmed.
TEST_F(ListCommands, ClearAlertsEmptiesTheListOnlyWhenTheServerDeleted)
{
    usePeer();
    showRows("alerts", {{"a", {"Alert"}}});
    action("popAlertsClear")->trigger();
    // The peer starts out answering a delete with 00000, which counts as a refusal, so the row has
    // to stay.
    EXPECT_EQ(window->lvAdmin->rowCount(), 1);
    EXPECT_EQ(prompts().calls.last().text, QStringLiteral("Server Alerts could not be cleared"));
    // From here on the peer answers a delete with 01234, and the same command succeeds.
    peer.logDeletes = true;
    peer.requests.clear();
    action("popAlertsClear")->trigger();
    EXPECT_EQ(window->lvAdmin->rowCount(), 0);
    EXPECT_EQ(prompts().calls.last().text, QStringLiteral("Server Alerts Cleared"));
    // Only the delete itself is sent; the list is emptied locally and not fetched again.
    ASSERT_EQ(peer.requests.size(), 1);
    // The log's name fills a field of 55 characters, padded with blanks, before the closing tilde.
    EXPECT_TRUE(peer.requests.first().startsWith(QStringLiteral("A8~0B~D~") + QStringLiteral("QuorvantisAlerts.log").leftJustified(55) + QLatin1Char('~')));
}

} // namespace
} // namespace qv::admin::test
