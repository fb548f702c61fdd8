// Deferred commands: the (view, verb) tables, the verbs that ignore the view, and the timer path
// of the main window from a stored verb to the command.

#include "fixture.h"

#include <QRegularExpression>

#include "admin/core/rights.h"

#include "admin/core/designerlink.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/core/sessionmodel.h"
#include "admin/core/ui/modal.h"
#include "admin/designer/ui/frmscreendesigner.h"
#include "admin/keyboards/ui/frmkeyboardselect.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/keyboards/keymaps.h"
#include "admin/sessions/ui/frmadminmsg.h"
#include "admin/shell/dispatch.h"
#include "admin/shell/ui/frmadmin.h"
#include "admin/tiles/ui/tiledesigner.h"
#include "platform/ui/listview.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace qv::admin::test {
namespace {

struct Case {
    const char* view;
    const char* verb;
    QList<FeatureCall> calls;
    // Commands that are built: the confirmation they show for two selected sessions (declined).
    const char* confirmTitle = nullptr;
    const char* confirmStart = nullptr;
    // Commands that open the message dialog first: its mode (the dialog is cancelled).
    const char* dialog = nullptr;
    // Commands that open a window of their own: its caption.
    const char* window = nullptr;
    // Built commands that do nothing for two selected sessions.
    bool quiet = false;
};

const QList<Case>& cases()
{
    static const QList<Case> t = {
        // The fixture's administrator holds every right, so the manager may change maps.
        {"hosts", "ManageMaps", {call("ScreenReco_ScreenMaps_Browse", {"true", "", "0", "true"})}},
        // The client-settings commands refuse to add to settings the view has not read from this
        // server; Edit and Delete find no setting under a session's row.
        {"device_settings", "Add", {}, "Add Client Setting", "The file 'settings.xml' was not read completely"},
        {"device_settings", "SearchSettings", {}, "Add Client Setting", "The file 'settings.xml' was not read completely"},
        {"device_settings", "Edit", {}, nullptr, nullptr, nullptr, nullptr, true},
        {"device_settings", "Delete", {}, nullptr, nullptr, nullptr, nullptr, true},
        // The deployment and partnership commands: no package or partnership under the rows of
        // another view; adding refuses while partners.xml was not read from this server.
        {"deployment", "Edit", {}, nullptr, nullptr, nullptr, nullptr, true},
        {"session_partners", "Add", {}, "Add Session Partnership", "The file 'partners.xml' was not read completely"},
        {"session_partners", "Edit", {}, nullptr, nullptr, nullptr, nullptr, true},
        {"session_partners", "Delete", {}, nullptr, nullptr, nullptr, nullptr, true},
        // The tap-spot verbs run the built commands: below.
        // The tile commands are built: Add opens the designer (not built yet), Edit and Copy find no
        // collection under a session's row, Delete asks first (declined), Import asks for its file.
        {"briopanels", "Add", {}, nullptr, nullptr, nullptr, nullptr, true},
        {"briopanels", "Edit", {}, nullptr, nullptr, nullptr, nullptr, true},
        {"briopanels", "Copy", {}, nullptr, nullptr, nullptr, nullptr, true},
        {"briopanels", "Delete", {}, "Delete BrioPanels Collection", "Are you sure that you want to delete the BrioPanels Collection\r\nID 17 named ''?"},
        {"briopanels", "Import", {}, "Select Local File", "XML Files (*.xml)"},
        // The profile commands are built: Add stops on a server not logged on (below); Edit finds
        // no profile of the selected row's name; Delete asks first (declined).
        {"marrowset", "Add", {}, nullptr, nullptr, nullptr, nullptr, true},
        {"marrowset", "Edit", {}, "Edit Marrowset Profile", "Unable to load selected Marrowset Profile."},
        {"marrowset", "Delete", {}, "Delete Marrowset Profile", "Are you sure that you want to delete the '00017' Marrowset Profile?"},
        {"marrowcall", "Add", {}, nullptr, nullptr, nullptr, nullptr, true},
        {"marrowcall", "Edit", {}, "Edit Marrowset Profile", "Unable to load selected Marrowset Profile."},
        {"marrowcall", "Delete", {}, "Delete Marrowcall Profile", "Are you sure that you want to delete the '00017' Marrowcall Profile?"},
        // The analytics settings: Add asks for the address (cancelled); Edit finds no setting in
        // the selected session row; Delete and TestEmail ask first (declined).
        {"tamsel_settings", "Add", {}, "Quorvantis Tamsel Alert Email Recipient", "Enter Email Address for Alert Recipient."},
        {"tamsel_settings", "Edit", {}, nullptr, nullptr, nullptr, nullptr, true},
        {"tamsel_settings", "Delete", {}, "Quorvantis Tamsel Delete Email Alert Recipient", "Do you wish to delete this email address:"},
        {"tamsel_settings", "TestEmail", {}, "Quorvantis Tamsel Alert Email Test", "Do you want to send a test alert email?"},
        // The usage-tracking device and session lists: a log is for one device only.
        {"by_uniqueid", "ViewSession", {}, "Session Log", "You must select a specific device."},
        {"tracked_devices", "ViewProtocol", {}, "Handler Log", "You must select a specific device."},
        {"tracked_country_by", "ViewTraffic", {}, "Socket Log", "You must select a specific device."},
        {"tracked_division_by", "ViewSession", {}, "Session Log", "You must select a specific device."},
        {"tracked_location_by", "ViewProtocol", {}, "Handler Log", "You must select a specific device."},
        {"session", "ViewTraffic", {}, "Socket Log", "You must select a specific device."},
        // The session list.
        {"connections", "Details", {}, nullptr, nullptr, nullptr, "Connection Details for Session 00017"},
        {"connections", "Terminate", {}, "Terminate Sessions", "You have requested to teminate 2 sessions."},
        {"connections", "SendFileReliable", {}, "The Device is not awake", "The last time that we checked, the device at IP"},
        {"connections", "RecvFileReliable", {}, "The Device is not awake", "The last time that we checked, the device at IP"},
        {"connections", "ViewLog", {}, "The Device is not awake", "The last time that we checked, the device at IP"},
        {"connections", "ViewTamselAgent", {}, "The Device is not awake", "The last time that we checked, the device at IP"},
        {"connections", "ViewRadio", {}, "The Device is not awake", "The last time that we checked, the device at IP"},
        {"connections", "ViewNet", {}, "The Device is not awake", "The last time that we checked, the device at IP"},
        {"connections", "ViewDevice", {}, "The Device is not awake", "The last time that we checked, the device at IP"},
        {"connections", "ViewFile", {}, "The Device is not awake", "The last time that we checked, the device at IP"},
        {"connections", "EditINI", {}, "The Device is not awake", "The last time that we checked, the device at IP"},
        // The session logs are asked of the peer, which has none (the names: below).
        {"connections", "ViewSession", {}, nullptr, nullptr, nullptr, nullptr, true},
        {"connections", "ViewZARNSession", {}, nullptr, nullptr, nullptr, nullptr, true},
        {"connections", "ViewVTACLSession", {}, nullptr, nullptr, nullptr, nullptr, true},
        {"connections", "ViewProtocol", {}, nullptr, nullptr, nullptr, nullptr, true},
        {"connections", "ViewTraffic", {}, nullptr, nullptr, nullptr, nullptr, true},
        {"connections", "ViewDump", {}, nullptr, nullptr, nullptr, nullptr, true},
        {"connections", "ExportMap", {}, "Export Map", "You can use the Export Map option only while one session"},
        {"connections", "ClearLog", {}, "Send Multiple Commands", "You have requested to clear the client log file for 2 sessions."},
        {"connections", "ResendSettings", {}, "Send Multiple Commands", "You have requested to resend all client settings for 2 sessions."},
        {"connections", "RestartClient", {}, "Send Multiple Commands", "You have requested to restart the client application for 2 sessions."},
        {"connections", "RebootDevice", {}, "Send Multiple Commands", "You have requested to reboot the device for 2 sessions."},
        {"connections", "DisableScan", {}, "Send Multiple Commands", "You have requested to disable the scanner laser for 2 sessions."},
        {"connections", "EnableScan", {}, "Send Multiple Commands", "You have requested to enable the scanner laser for 2 sessions."},
        {"connections", "SoftScan", {}, "Send Multiple Commands", "You have requested to trigger the soft scan for 2 sessions."},
        {"connections", "RadioStats", {}, "Send Multiple Commands", "You have requested to display the radio stats for 2 sessions."},
        {"connections", "EchoTest", {}, "Send Multiple Commands", "You have requested to run an echo test for 2 sessions."},
        {"connections", "Disconnect", {}, "Send Multiple Commands", "You have requested to disconnect the device for 2 sessions."},
        {"connections", "SendMessage", {}, nullptr, nullptr, "Message"},
        {"connections", "SendMnemonic", {}, nullptr, nullptr, "Mnemonic"},
        {"connections", "Monitor", {}, "Quorvantis Administrator", "You have requested to monitor multiple (2) sessions."},
        {"connections", "Share", {}, "Share Session", "You can use the Share Session option only while one session"},
        {"connections", "Control", {}, "Take Control", "You can use the Take Control option only while one session"},
        {"connections", "ExecuteRemoteProgram", {}, nullptr, nullptr, nullptr, nullptr, true},
        {"connections", "Transfer", {}, "Transfer Session", "You can use the Transfer Session option only while one session"},
        {"connections", "LaunchMobi", {}, nullptr, nullptr, nullptr, nullptr, true},
        // Verbs of no view (Config_Export, Config_Import) open their file dialogs: below.
        // Pairs the tables do not hold, and verbs in another case.
        {"alerts", "Add", {}},
        {"devices", "Edit", {}},
        {"hosts", "Import", {}},
        {"deployment", "Delete", {}},
        {"keyboards", "add", {}},
        {"connections", "viewlog", {}},
        {"tracked_userid", "ViewSession", {}},
        {"Keyboards", "Add", {}},
        {"servers", "config_export", {}},
        // Last: these replace the list of sessions. The device's usage list (the peer announces
        // no transfer port), and the client settings view, which finds no definitions here.
        {"connections", "ViewUsage", {}, nullptr, nullptr, nullptr, nullptr, true},
        {"tracked_devices", "UsageTrackingClientSetting", {}, "Quorvantis Administrator", "Client Settings Definitions Load Error:"},
    };
    return t;
}

using Dispatch = NavFixture;

TEST_F(Dispatch, EveryPairRunsItsCommandAndNothingElse)
{
    DispatchContext context;
    context.hasSelection = true;
    context.selectedText = QStringLiteral("00017");
    context.selectedColumn4 = QStringLiteral("DEV42");
    // Two listed and selected sessions for the commands that are built.
    colConnections& sessions = serverLink().currentConnections;
    const auto listSessions = [&] {
        sessions.Clear();
        window->lvAdmin->clearRows();
        window->lvAdmin->clearColumns();
        window->lvAdmin->addColumn(QStringLiteral("Session ID"));
        for (const char* id : {"00017", "00018"}) {
            auto session = std::make_shared<clsConnection>();
            session->sessionID = QString::fromLatin1(id);
            session->logFileSuffix = QStringLiteral("_") + session->sessionID.right(3);
            sessions.AddEntry(session, session->sessionID);
            window->lvAdmin->addRow(session->sessionID + QStringLiteral("SESSION"), session->sessionID);
        }
        window->lvAdmin->setMultiSelect(true);
        for (ui::ListRow* row : window->lvAdmin->rows())
            window->lvAdmin->setRowSelected(row, true);
    };
    listSessions();
    // The commands that ask about the session first ask a loopback peer, which knows it.
    SessionPeer peer;
    serverA->serverIP = QStringLiteral("127.0.0.1");
    serverA->serverPort = QString::number(peer.socket.localPort());
    QStringList dialogs;
    setAdminMsgDialog([&](const AdminMsgPrompt& p) {
        dialogs << (p.mode == AdminMsgMode::Message ? QStringLiteral("Message") : QStringLiteral("Mnemonic"));
        return AdminMsgAnswer{};
    });
    for (const Case& c : cases()) {
        featureCalls().clear();
        // The screen-map fetch before the map manager would wait for the unreachable server; a
        // busy link skips it at once.
        commsBusy = QByteArray(c.verb) == "ManageMaps";
        prompts().calls.clear();
        dialogs.clear();
        prompts().answers = {ui::Answer::No};
        // The profile commands act on the kind on show; Add stops on a server not logged on
        // (a logged-on one opens the editor).
        const bool profiles = QByteArray(c.view).startsWith("marrow");
        if (profiles)
            currentView = QString::fromLatin1(c.view);
        const bool wasAuthenticated = currentServer && currentServer->serverAuthenticated;
        if (profiles && currentServer)
            currentServer->serverAuthenticated = false;
        const bool found = Popup_Dispatch(QString::fromLatin1(c.view), QString::fromLatin1(c.verb), context);
        if (currentServer)
            currentServer->serverAuthenticated = wasAuthenticated;
        EXPECT_EQ(featureCalls(), c.calls) << c.view << " / " << c.verb;
        EXPECT_EQ(found, !c.calls.isEmpty() || c.confirmTitle || c.dialog || c.window || c.quiet) << c.view << " / " << c.verb;
        if (c.quiet)
            EXPECT_TRUE(prompts().calls.isEmpty()) << c.verb;
        QWidget* opened = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != window && top->windowTitle().startsWith(QStringLiteral("Connection Details")))
                opened = top;
        EXPECT_EQ(opened ? opened->windowTitle() : QString(), QString::fromLatin1(c.window ? c.window : "")) << c.verb;
        if (opened)
            opened->close();
        EXPECT_EQ(dialogs, c.dialog ? QStringList{QString::fromLatin1(c.dialog)} : QStringList()) << c.verb;
        if (c.confirmTitle) {
            ASSERT_EQ(prompts().calls.size(), 1) << c.view << " / " << c.verb;
            EXPECT_EQ(prompts().calls[0].title, QString::fromLatin1(c.confirmTitle)) << c.verb;
            EXPECT_TRUE(prompts().calls[0].text.startsWith(QString::fromLatin1(c.confirmStart))) << c.verb;
        }
    }
    commsBusy = false;
    // The commands above that open views of their own replaced the session rows.
    currentView = QStringLiteral("connections");
    listSessions();
    // The session-log verbs ask for the selected session's log by its suffix (build 150).
    const QList<QPair<const char*, const char*>> logs = {
        {"ViewSession", "QuorvantisSession._017.log"}, {"ViewZARNSession", "QuorvantisZARN._017.log"},
        {"ViewVTACLSession", "QuorvantisVT._017.log"}, {"ViewProtocol", "QuorvantisHandler._017.log"},
        {"ViewTraffic", "QuorvantisSocket._017.log"},  {"ViewDump", "QuorvantisScreenDump.00017"}};
    for (const auto& [verb, name] : logs) {
        peer.requests.clear();
        Popup_Dispatch(QStringLiteral("connections"), QString::fromLatin1(verb), context);
        const QStringList fetches = peer.requests.filter(QRegularExpression(QStringLiteral("^A8~0B~G~")));
        ASSERT_EQ(fetches.size(), 1) << verb;
        EXPECT_TRUE(fetches.first().startsWith(QStringLiteral("A8~0B~G~") + QString::fromLatin1(name).leftJustified(55)
                                               + QLatin1Char('~'))) << verb;
    }
    setAdminMsgDialog({});
    sessions.Clear();
}

// The keyboard-map view's verbs run the built commands: the windows they open, the mode they
// set, the file they ask for; with nothing selected the others stop at once.
TEST_F(Dispatch, KeyboardVerbsRunTheMapCommands)
{
    shortLinkWaits();
    struct Verb { const char* verb; const char* window; const char* mode; };
    const Verb verbs[] = {{"Add", "Select a Keyboard", "Add"}, {"Create", "Create a Keyboard", "Create"},
                          {"Edit", nullptr, "Edit"},         {"Compare", nullptr, "Compare"},
                          {"Copy", nullptr, ""},              {"Delete", nullptr, ""},
                          {"Import", nullptr, ""}};
    DispatchContext context;
    for (const Verb& v : verbs) {
        keyboardWindows.clear();
        keyboardMode.clear();
        featureCalls().clear();
        EXPECT_TRUE(Popup_Dispatch(QStringLiteral("keyboards"), QString::fromLatin1(v.verb), context)) << v.verb;
        EXPECT_EQ(keyboardWindows, v.window ? QStringList{QString::fromLatin1(v.window)} : QStringList()) << v.verb;
        EXPECT_EQ(keyboardMode, QString::fromLatin1(v.mode)) << v.verb;
        EXPECT_TRUE(featureCalls().isEmpty()) << v.verb;
    }
    EXPECT_EQ(prompts().callsOf(QStringLiteral("openFile")).size(), 1);   // Import asked for its file
}

// The administrator lists' commands are built: Create asks for the name, Edit and Delete need a
// selected row (the requests themselves run against the stand-in server in e2e_useradmin).
TEST_F(Dispatch, AdministratorPairsRunTheUserAdministrationCommands)
{
    window->lvAdmin->clearRows();
    const struct {
        const char* view;
        const char* verb;
        const char* inputTitle;
    } rows[] = {
        {"administrator_users", "Create", "Create User ID"}, {"administrator_groups", "Create", "Create Group"},
        {"administrator_users", "Edit", nullptr},            {"administrator_users", "Delete", nullptr},
        {"administrator_groups", "Edit", nullptr},           {"administrator_groups", "Delete", nullptr},
    };
    for (const auto& r : rows) {
        prompts().calls.clear();
        featureCalls().clear();
        EXPECT_TRUE(Popup_Dispatch(QString::fromLatin1(r.view), QString::fromLatin1(r.verb), {})) << r.view << r.verb;
        EXPECT_TRUE(featureCalls().isEmpty()) << r.view << r.verb;
        if (!r.inputTitle) {
            EXPECT_TRUE(prompts().calls.isEmpty()) << r.view << r.verb;
            continue;
        }
        ASSERT_EQ(prompts().calls.size(), 1) << r.view << r.verb;
        EXPECT_EQ(prompts().calls[0].kind, QStringLiteral("input"));
        EXPECT_EQ(prompts().calls[0].title, QLatin1String(r.inputTitle));
    }
}

TEST_F(Dispatch, TilePasteOpensTheDesignerOnTheCopiedCollectionOrANewOne)
{
    // What each opening of the designer shows: id, rows, columns, pages, changed; left by Exit.
    QStringList opened;
    frmScreenDesigner::modalDriver() = [&](frmScreenDesigner& w) {
        TileDesigner& d = *TileDesigner::current();
        opened << QStringLiteral("%1,%2,%3,%4,%5")
                      .arg(d.lblTileID->text(), d.txtTileRows->text(), d.txtTileCols->text())
                      .arg(d.lvPages->topLevelItemCount())
                      .arg(d.tileChangesMade ? QStringLiteral("true") : QStringLiteral("false"));
        prompts().answers = {qv::ui::Answer::No};
        w.mnuFileExit_Click();
    };
    Popup_Dispatch(QStringLiteral("briopanels"), QStringLiteral("Paste"), {});
    auto copied = std::make_shared<clsTileCol>();
    copied->tileRows = 4;
    copied->tileCols = 40;
    copied->tileName = QStringLiteral("Dock Tiles");
    copied->tilePages = std::make_shared<colTilePages>();
    copied->tilePages->Add(1, QStringLiteral("Main"), std::make_shared<colTileElems>(), QStringLiteral("Page 1Main"));
    copied->tilePages->Add(2, QStringLiteral("More"), std::make_shared<colTileElems>(), QStringLiteral("Page 2More"));
    copiedTileCol = copied;
    Popup_Dispatch(QStringLiteral("briopanels"), QStringLiteral("Paste"), {});
    Popup_Dispatch(QStringLiteral("briopanels"), QStringLiteral("Add"), {});
    // A new collection is 5 x 21 without pages, a pasted one has the copy's size and pages and
    // counts as changed; both take the lowest free id.
    EXPECT_EQ(opened, (QStringList{"1,5,21,0,false", "1,4,40,2,true", "1,5,21,0,false"}));
    EXPECT_TRUE(featureCalls().isEmpty());
    EXPECT_EQ(copiedTileCol, copied);
    EXPECT_EQ(copied->tileName, QStringLiteral("Dock Tiles"));
}

TEST_F(Dispatch, ZipSessionLogsNeedsTheSelectedRowsSession)
{
    auto session = std::make_shared<clsConnection>();
    session->sessionID = QStringLiteral("00017");
    session->logFileSuffix = QStringLiteral("_017");
    colConnections& sessions = serverLink().currentConnections;
    sessions.Clear();
    ASSERT_TRUE(sessions.AddEntry(session, QStringLiteral("00017")));
    DispatchContext context;
    context.owner = window;
    context.hasSelection = true;
    context.selectedText = QStringLiteral("00099");   // a row whose session is gone
    Popup_Dispatch(QStringLiteral("connections"), QStringLiteral("ZipSessionLogs"), context);
    context.hasSelection = false;
    context.selectedText.clear();
    Popup_Dispatch(QStringLiteral("connections"), QStringLiteral("ZipSessionLogs"), context);
    EXPECT_TRUE(prompts().callsOf(QStringLiteral("saveFile")).isEmpty());

    // The session's set starts by asking where to write it (cancelled here: nothing is fetched).
    context.hasSelection = true;
    context.selectedText = QStringLiteral("00017");
    Popup_Dispatch(QStringLiteral("connections"), QStringLiteral("ZipSessionLogs"), context);
    const auto saves = prompts().callsOf(QStringLiteral("saveFile"));
    ASSERT_EQ(saves.size(), 1);
    EXPECT_TRUE(saves[0].extra.endsWith(QLatin1String("quorvantis_session_logs(_017).zip"))) << saves[0].extra.toStdString();
    EXPECT_FALSE(logZipRunning);
    sessions.Clear();
}

TEST_F(Dispatch, EnsureVisibleScrollsOnlyWithASelectedRow)
{
    int scrolled = 0;
    DispatchContext context;
    context.ensureVisible = [&scrolled] { ++scrolled; };
    EXPECT_TRUE(Popup_Dispatch(QStringLiteral("hosts"), QStringLiteral("ensureVisible"), context));
    EXPECT_EQ(scrolled, 0);
    context.hasSelection = true;
    Popup_Dispatch(QStringLiteral("hosts"), QStringLiteral("ensureVisible"), context);
    EXPECT_EQ(scrolled, 1);
    // A failing scroll is swallowed.
    context.ensureVisible = [] { throw std::runtime_error("gone"); };
    EXPECT_NO_THROW(Popup_Dispatch(QStringLiteral("hosts"), QStringLiteral("ensureVisible"), context));
    EXPECT_TRUE(featureCalls().isEmpty());
    EXPECT_TRUE(prompts().calls.isEmpty());
}

// --- the main window's timer ------------------------------------------------------------------

bool waitForTimer(FrmAdmin* w)
{
    for (int i = 0; i < 100 && w->tmrPopup->isActive(); ++i)
        QTest::qWait(5);
    return !w->tmrPopup->isActive();
}

TEST_F(Dispatch, StoredVerbRunsOnceAfterTheClickForTheViewShownThen)
{
    EXPECT_EQ(window->tmrPopup->interval(), 10);
    EXPECT_FALSE(window->tmrPopup->isActive());
    currentView = QStringLiteral("hosts");
    window->popupCommand(QStringLiteral("Add"));
    EXPECT_EQ(window->popMode, QStringLiteral("Add"));
    EXPECT_TRUE(window->tmrPopup->isActive());
    keyboardWindows.clear();
    EXPECT_TRUE(keyboardWindows.isEmpty());   // nothing runs inside the click
    currentView = QStringLiteral("keyboards");   // the view changed before the timer fired
    ASSERT_TRUE(waitForTimer(window));
    EXPECT_EQ(keyboardWindows, QStringList{QStringLiteral("Select a Keyboard")});   // the keyboard Add ran
    EXPECT_EQ(window->popMode, QStringLiteral("Add"));   // kept until the next entry
    QTest::qWait(30);
    EXPECT_EQ(keyboardWindows.size(), 1);   // one shot

    keyboardWindows.clear();
    window->popupCommand(QStringLiteral("Add"));
    currentView = QStringLiteral("alerts");
    ASSERT_TRUE(waitForTimer(window));
    EXPECT_TRUE(keyboardWindows.isEmpty());
}

// The tap-spot verbs run the collection commands: Add opens the editor on a new collection, Paste
// needs a copied one, Delete asks about the selected row, Import asks for its file.
TEST_F(Dispatch, TapSpotVerbsRunTheCollectionCommands)
{
    shortLinkWaits();
    QStringList editors;
    setModalDriver(QStringLiteral("frmSpots"), [&editors](QDialog& d) {
        editors << d.windowTitle();
        d.hide();
    });
    window->lvAdmin->clearRows();
    window->lvAdmin->addColumn(QStringLiteral("Collection Name"));
    window->lvAdmin->setCurrentRow(window->lvAdmin->addRow(QStringLiteral("COLLECTION-Dock"), QStringLiteral("Dock")));
    DispatchContext context;
    context.hasSelection = true;
    context.selectedText = QStringLiteral("Dock");
    prompts().answers = {ui::Answer::No};
    for (const char* verb : {"Delete", "Paste", "Import", "Add"})
        EXPECT_TRUE(Popup_Dispatch(QStringLiteral("tapspots"), QString::fromLatin1(verb), context)) << verb;
    EXPECT_EQ(editors, QStringList{QStringLiteral("Add Classic Tap Spot Collection")});
    const auto asked = prompts().callsOf(QStringLiteral("message"));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.first().title, QStringLiteral("Delete Tap Spot Collection"));
    EXPECT_EQ(prompts().callsOf(QStringLiteral("openFile")).size(), 1);
    EXPECT_TRUE(featureCalls().isEmpty());
    setModalDriver(QStringLiteral("frmSpots"), {});
}

TEST_F(Dispatch, TimerReadsTheSelectedRowOfTheMainList)
{
    ui::ListView* list = window->lvAdmin;
    for (const char* header : {"Device", "Type", "Address", "Identifier"})
        list->addColumn(QString::fromLatin1(header));
    list->addRow(QStringLiteral("r1"), QStringLiteral("HH-01"), {QStringLiteral("CK65"), QStringLiteral("10.1.1.5"),
                                                                 QStringLiteral("ID-0001")});
    ui::ListRow* row = list->addRow(QStringLiteral("r2"), QStringLiteral("HH-02"),
                                    {QStringLiteral("CK65"), QStringLiteral("10.1.1.6"), QStringLiteral("ID-0002")});
    currentView = QStringLiteral("by_uniqueid");

    window->popupCommand(QStringLiteral("UsageTrackingClientSetting"));   // nothing selected
    ASSERT_TRUE(waitForTimer(window));
    EXPECT_EQ(currentView, QStringLiteral("by_uniqueid"));
    EXPECT_TRUE(prompts().calls.isEmpty());

    // With a row the client settings view opens (its add dialog for the row's address needs the
    // definitions: e2e_usage).
    list->setCurrentRow(row);
    window->popupCommand(QStringLiteral("UsageTrackingClientSetting"));
    ASSERT_TRUE(waitForTimer(window));
    EXPECT_EQ(currentView, QStringLiteral("device_settings"));
}

TEST_F(Dispatch, FailureOfACommandShowsTheTimersErrorBox)
{
    // The keyboard window the stored command opens fails unexpectedly.
    setKeyboardSelectDriver([](FrmKeyboardSelect&) { throw std::runtime_error("boom"); });
    currentView = QStringLiteral("keyboards");
    window->popupCommand(QStringLiteral("Add"));
    ASSERT_TRUE(waitForTimer(window));
    // The window first reports the keyboard types it could not load (no data here), then fails.
    ASSERT_FALSE(prompts().calls.isEmpty());
    const auto& box = prompts().calls.last();
    EXPECT_EQ(box.title, QStringLiteral("tmrPopup_Timer"));
    EXPECT_EQ(box.icon, ui::Icon::Critical);
    EXPECT_TRUE(box.text.contains(QStringLiteral("boom")));
}

TEST_F(Dispatch, ConfigurationMenuEntriesStoreTheirVerbs)
{
    // In any view; the exchange needs both rights, which legacy access mode 1 (full
    // administration) holds.
    currentView = QStringLiteral("alerts");
    ASSERT_EQ(serverA->serverAccessMode, 1);
    const struct {
        const char* action;
        const char* verb;
        const char* dialog;
    } entries[] = {{"mnuServerExport", "Config_Export", "saveFile"}, {"mnuServerImport", "Config_Import", "openFile"}};
    for (const auto& e : entries) {
        prompts().calls.clear();
        auto* action = window->findChild<QAction*>(QString::fromLatin1(e.action));
        ASSERT_NE(action, nullptr) << e.action;
        action->trigger();
        EXPECT_EQ(window->popMode, QString::fromLatin1(e.verb));
        EXPECT_TRUE(prompts().calls.isEmpty()) << "nothing inside the click";
        ASSERT_TRUE(waitForTimer(window));
        ASSERT_EQ(prompts().calls.size(), 1) << e.action;
        EXPECT_EQ(prompts().calls[0].kind, QString::fromLatin1(e.dialog));
        EXPECT_EQ(prompts().calls[0].text, QStringLiteral("Server Configuration Files (*.qvc)"));
    }
    // A user of a server with user administration but without the import/export right: nothing.
    serverA->serverAdminAvailable = true;
    serverA->serverUserAdminType = QStringLiteral("U");
    serverA->serverUserFlags = QString(200, QLatin1Char('Y'));
    serverA->serverUserFlags[RIGHT_SERVER_IMPORT_EXPORT] = QLatin1Char('N');   // right n at 1-based n + 1
    prompts().calls.clear();
    window->findChild<QAction*>(QStringLiteral("mnuServerExport"))->trigger();
    ASSERT_TRUE(waitForTimer(window));
    EXPECT_TRUE(prompts().calls.isEmpty());
}

} // namespace
} // namespace qv::admin::test
