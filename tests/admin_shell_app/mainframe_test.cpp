// The main window: header panels, splitter, stored splitter field, administration views and the
// close rules.

#include "fixture.h"

#include "admin/core/globals.h"
#include "admin/core/listsettings.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/shell/features.h"
#include "admin/shell/mainframe.h"
#include "admin/shell/ui/adminviews.h"
#include "admin/shell/ui/frmadmin.h"
#include "platform/ini/profile.h"
#include "platform/ui/listview.h"
#include "platform/ui/treeview.h"
#include "platform/ui/twips.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace qv::admin::test {
namespace {

// The two panels are decided independently: tracked_devices shows both, an empty view neither.
// View names are case-sensitive, so "Servers" shows no panel although "servers" does.
TEST(HeaderPanels, ByView)
{
    struct Case { const char* view; bool connections; bool manage; };
    const Case cases[] = {
        {"connections", true, false},     {"tracked_devices", true, true},
        {"tracked_country_by", true, true}, {"tracked_country", false, true},
        {"servers", false, true},         {"manage", false, true},
        {"alerts", false, true},          {"group_subnets", false, true},
        {"tracked_by", true, false},      {"", false, false},
        {"Servers", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(viewShowsConnectionsPanel(QString::fromLatin1(c.view)), c.connections) << c.view;
        EXPECT_EQ(viewShowsManagePanel(QString::fromLatin1(c.view)), c.manage) << c.view;
    }
}

TEST(FirstStart, WindowSizeFromTheScreen)
{
    // Each side is 80 percent of the available one, rounded down, then raised to the designed size
    // and finally cut to the screen. For 1366 x 738 that is 1092.8 and 590.4, giving 1092 x 590.
    // The sides are settled separately: on 640 x 480 the width 512 is raised to 622 while the
    // height stays at 384.
    const struct {
        QSize designed, available, expected;
    } cases[] = {
        {{622, 304}, {1366, 738}, {1092, 590}},    // a small laptop: most of it
        {{622, 304}, {1920, 1050}, {1536, 840}},
        {{622, 304}, {700, 330}, {622, 304}},      // never below the design while it fits
        {{622, 304}, {600, 300}, {600, 300}},      // nor beyond the screen
        {{622, 304}, {640, 480}, {622, 384}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstWindowSize(c.designed, c.available), c.expected) << c.available.width() << "x" << c.available.height();
}

TEST(BackButton, ListToShowByWhatTheUsageListsRemember)
{
    // The list on screen appends its count to the caption: the ids are read by position and
    // length, never to the caption's end.
    const QString statsTitle = QStringLiteral("Tracked Statistics for Unique ID UID000004711 and Session ID 00042 (3 items)");
    UsageBackState none;
    // Also has a last list kind, so the first case proves that the remembered session list wins
    // over both that and the ids in the title.
    UsageBackState session;
    session.sessionListRemembered = true;
    session.sessionListKey = QStringLiteral("S-key");
    session.lastListKind = QStringLiteral("userid");
    UsageBackState last;
    last.lastListKind = QStringLiteral("tracked_country");
    // The order of choice is the remembered session list, then the two ids in the title, then the
    // last list kind, and otherwise an empty target. A title with a unique ID but no session ID
    // does not count as having ids, so it falls through to the last kind.
    struct Case { const char* view; QString title; UsageBackState state; BackTarget target; };
    const Case cases[] = {
        // A remembered session list comes first, whatever the title.
        {"statistics", statsTitle, session, {"session", "S-key", ""}},
        {"statistics", statsTitle, none, {"sessionback", "UID000004711", "00042"}},
        {"activity", QStringLiteral("Tracked Activity for Unique ID UID000004711 and Session ID 00042 (12 items)"), none,
         {"sessionback", "UID000004711", "00042"}},
        {"userid", QStringLiteral("Tracked UserIDs for Unique ID UID000004711 and Session ID 00042 (0 items)"), last,
         {"sessionback", "UID000004711", "00042"}},
        {"statistics", QStringLiteral("Tracked Statistics for Unique ID 4711 (2 items)"), last, {"tracked_country", "", ""}},
        {"statistics", QStringLiteral("Tracked Statistics for Unique ID 4711"), none, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Admin_BackTarget(QString::fromLatin1(c.view), c.title, c.state), c.target) << c.title.toStdString();
}

TEST(Splitter, BarStaysInsideItsMargins)
{
    // The bar stays at least 500 from either edge, the tree is as wide as the bar's left, and the
    // list begins 30 further on. Thus 3500 + 200 = 3700, the list starts at 3730 and gets 9000 -
    // 3730 = 5270. With an inner width of 900 the right limit, 900 - 500 = 400, lies below the
    // left one and is applied last. With the tree hidden the bar keeps 3500 and the offset is not
    // added.
    struct Case { int bar; int offset; int inner; bool visible; PaneLayout expected; };
    const Case cases[] = {
        {3500, 200, 9000, true, {3700, 3700, 3730, 5270}},
        {3500, -3400, 9000, true, {500, 500, 530, 8470}},      // past the left edge
        {3500, 9000, 9000, true, {8500, 8500, 8530, 470}},     // past the right edge
        {600, 0, 900, true, {400, 400, 430, 470}},             // too narrow: the right limit wins
        {3500, 100, 9000, false, {3500, 0, 0, 9000}},          // tree hidden: the list takes it all
    };
    for (const Case& c : cases) {
        const PaneLayout l = grabberLayout(c.bar, c.offset, 30, c.inner, c.visible);
        EXPECT_EQ(l.barLeft, c.expected.barLeft) << c.bar << "+" << c.offset;
        EXPECT_EQ(l.treeWidth, c.expected.treeWidth) << c.bar << "+" << c.offset;
        EXPECT_EQ(l.listLeft, c.expected.listLeft) << c.bar << "+" << c.offset;
        EXPECT_EQ(l.listWidth, c.expected.listWidth) << c.bar << "+" << c.offset;
    }
}

TEST(Splitter, StoredField)
{
    // Six digits filled with zeros, then Y or N for the tree. The fixed length lets the field sit
    // at the end of the stored placement.
    EXPECT_EQ(splitterExtra(3500, true), QStringLiteral("003500Y"));
    EXPECT_EQ(splitterExtra(12, false), QStringLiteral("000012N"));
    struct Case { QString extra; int bar; bool shown; };
    const Case cases[] = {
        {"", kDefaultBarLeft, true},
        {"004000N", 4000, false},
        {"002500Y  ", 2500, true},
        {"000000Y", 4260, true},   // 0 keeps the design-time place
    };
    for (const Case& c : cases) {
        // The second argument is the design-time place, used when a stored bar is 0. An empty
        // field gives kDefaultBarLeft instead. Blanks after the letter do no harm.
        const SplitterState s = parseSplitterExtra(c.extra, 4260);
        EXPECT_EQ(s.barLeft, c.bar) << c.extra.toStdString();
        EXPECT_EQ(s.treeShown, c.shown) << c.extra.toStdString();
    }
}

TEST(CloseRules, Refusals)
{
    // Reduces the refusals to their titles, in the order in which they would be shown.
    auto titles = [](const CloseRequest& r) {
        QStringList t;
        for (const Refusal& x : closeRefusals(r))
            t << x.title;
        return t;
    };
    EXPECT_TRUE(titles({false, 1, false, false}).isEmpty());
    // The window count includes the main window, so 1 is fine and 2 means another is open. That
    // refusal stands alone: the query and the request are both running here and are not mentioned.
    EXPECT_EQ(titles({false, 2, true, true}), QStringList{"You Have Open Forms Pending"});
    EXPECT_EQ(titles({true, 2, false, false}), QStringList());   // the program's own close
    // With no other window open both reasons are reported, the query first. The extra parentheses
    // are needed because the preprocessor would take the comma inside the braces as separating
    // macro arguments.
    EXPECT_EQ(titles({false, 1, true, true}), (QStringList{"Please wait...", "Please wait..."}));
    const QList<Refusal> both = closeRefusals({false, 1, true, true});
    EXPECT_EQ(both[0].text, QStringLiteral("Servers are being queried, one moment please..."));
    EXPECT_EQ(both[1].text, QStringLiteral("Communications transactions are being processed, one moment please..."));
}

// Several views can lead to a list whose name differs from theirs, such as logons to
// lvUsageUserID. An empty result means that the view has no list name.
TEST(ListNames, ByView)
{
    EXPECT_EQ(listNameForView(QStringLiteral("connections")), QStringLiteral("lvConnections"));
    EXPECT_EQ(listNameForView(QStringLiteral("logons")), QStringLiteral("lvUsageUserID"));
    EXPECT_EQ(listNameForView(QStringLiteral("deployment")), QStringLiteral("lvPackages"));
    EXPECT_TRUE(listNameForView(QStringLiteral("manage")).isEmpty());
    EXPECT_TRUE(listNameForView(QStringLiteral("hosts")).isEmpty());
}

// Keeps only the row keys, so one comparison covers which rows are there and in what order.
QStringList keys(const QList<ViewRow>& rows)
{
    QStringList k;
    for (const ViewRow& r : rows)
        k << r.key;
    return k;
}

TEST(AdminViews, ManageRowsByBuildAndRights)
{
    const RightsCheck all = [](int) { return true; };
    // Grants everything but right 92, the one change_user_password depends on in the last case.
    const RightsCheck noPassword = [](int r) { return r != 92; };
    const QStringList base = {"connections", "emulation_settings", "client_configuration"};
    // The extra rows follow the three base rows. Build 127 has no password rows, 128 brings the
    // admin and connection list ones, and 133 adds the one for the subnet list. The cases with
    // user administration list none of these three; they have change_user_password, and only with
    // its right.
    struct Case { qint16 build; bool userAdmin; RightsCheck rights; QStringList extra; };
    const Case cases[] = {
        {127, false, all, {"server_configuration"}},
        {128, false, all, {"server_configuration", "change_admin_password", "change_connlist_password"}},
        {133, false, all, {"server_configuration", "change_admin_password", "change_connlist_password",
                           "change_subnetlist_password"}},
        {150, true, all, {"tracked_devices", "tamsel_server", "user_administration", "server_configuration",
                          "change_user_password"}},
        {150, true, noPassword, {"tracked_devices", "tamsel_server", "user_administration", "server_configuration"}},
    };
    for (const Case& c : cases) {
        // A new server for each case, so no build or flag carries over from the case before.
        clsServer s;
        s.serverBuild = c.build;
        s.serverAdminAvailable = c.userAdmin;
        EXPECT_EQ(keys(manageRows(s, c.rights)), base + c.extra) << c.build << " " << c.userAdmin;
    }
}

TEST(AdminViews, GroupViewsByRights)
{
    clsServer s;
    s.serverBuild = 210;
    const RightsCheck none = [](int) { return false; };
    const RightsCheck all = [](int) { return true; };
    EXPECT_TRUE(emulationSettingsRows(s, none).isEmpty());
    EXPECT_EQ(keys(emulationSettingsRows(s, all)),
              (QStringList{"telnet_hosts", "device_groups", "keyboard_maps", "tap_spots", "brio_panels", "session_partners"}));
    // Without any right this view still offers one row, unlike the emulation settings above, which
    // become empty.
    EXPECT_EQ(keys(serverConfigurationRows(s, none)), QStringList{"tamsel_agent"});
    // The same server with an older build: tamsel_agent is gone even though all rights are
    // granted, so that row depends on the build.
    s.serverBuild = 128;
    EXPECT_EQ(keys(clientConfigurationRows(s, all)), (QStringList{"marrowcall", "marrowset"}));
    EXPECT_EQ(keys(serverConfigurationRows(s, all)), (QStringList{"server_alerts", "server_settings", "server_terminate"}));
}

// --- the window ------------------------------------------------------------------------------

class MainWindow : public ShellFixture {
protected:
    // The folder and the INI file have to be in place before the window is made, because its
    // constructor already reads the stored placement.
    void SetUp() override
    {
        ShellFixture::SetUp();
        dataPath = tmp_.path() + QStringLiteral("/data");
        writeFile(ini(), QStringLiteral("[SYSTEM]\n"));
        window = new FrmAdmin();
    }
    QString ini() const { return dataPath + QStringLiteral("/QUORVANTISADMIN.INI"); }
    // Tests that look at a second start delete this window and assign a new one, which then reads
    // the same INI file.
    FrmAdmin* window = nullptr;
};

TEST_F(MainWindow, StartsWithDesignLayoutAndNoServer)
{
    // isVisible() is false for any child of a window that is not shown, so without this the checks
    // on the hidden panel and button would prove nothing.
    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorvantis Administrator"));
    EXPECT_EQ(window->lbCurrentServer->text(), QStringLiteral("n/a"));
    EXPECT_EQ(window->statusText(1), QStringLiteral("Current Server: n/a "));
    // Only some text is expected in these two panels; the test does not fix what it says.
    EXPECT_FALSE(window->statusText(5).isEmpty());
    EXPECT_FALSE(window->statusText(6).isEmpty());
    EXPECT_TRUE(window->treeShown());
    EXPECT_EQ(window->barLeftTwips(), kDefaultBarLeft);
    EXPECT_FALSE(window->pbManage->isVisible());
    EXPECT_FALSE(window->cBack->isVisible());
}

TEST_F(MainWindow, FirstStartOpensAtAUsableSizeAndLaterAtTheStoredOne)
{
    // No stored placement: most of the 1366 x 768 screen, on it whole, with the heading shown.
    window->show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // First size aims at 80 percent of the screen; three quarters leaves room for the frame and
    // for rounding.
    EXPECT_GE(window->width(), screen.width() * 3 / 4);
    EXPECT_GE(window->height(), screen.height() * 3 / 4);
    EXPECT_TRUE(screen.contains(window->frameGeometry())) << window->frameGeometry().width() << "x"
                                                          << window->frameGeometry().height();
    // The header panel has to hold a long caption in the label's own font, so the needed width is
    // measured instead of written as a number.
    EXPECT_GE(window->pbConnections->width(), window->lblManage->fontMetrics().horizontalAdvance(QStringLiteral("Total Tracked Devices by Country for [unassigned]")));
    // A size the user left the window at is kept.
    window->resize(700, 400);
    EXPECT_TRUE(window->close());
    // Closing only hides the window, so its size and frame can still be read until the delete
    // below.
    const QSize kept = window->size();
    // (Stored with its frame, which a window not yet shown does not know: within the frame.)
    const QSize frame = window->frameGeometry().size() - kept;
    delete window;
    window = new FrmAdmin();
    window->show();
    EXPECT_NEAR(window->width(), kept.width(), frame.width() + 1);
    EXPECT_NEAR(window->height(), kept.height(), frame.height() + 1);
}

TEST_F(MainWindow, ViewHeaderFollowsTheView)
{
    window->show();
    // The message and the Back button are set beforehand so that their disappearance can be seen;
    // on a fresh window both checks would pass anyway.
    window->setStatusText(4, QStringLiteral("Saved."));
    window->cBack->show();
    currentView = QStringLiteral("connections");
    // The header is worked out from currentView, which therefore has to be set before each call.
    window->Admin_ShowViewHeader();
    EXPECT_TRUE(window->pbConnections->isVisible());
    EXPECT_FALSE(window->pbManage->isVisible());
    EXPECT_FALSE(window->cBack->isVisible());
    EXPECT_TRUE(window->statusText(4).isEmpty());
    currentView = QStringLiteral("manage");
    window->Admin_ShowViewHeader();
    EXPECT_FALSE(window->pbConnections->isVisible());
    EXPECT_TRUE(window->pbManage->isVisible());
}

TEST_F(MainWindow, CountHeaderHidesTheCaptionOfTheViewBefore)
{
    window->show();
    // The header row as drawn, with the manage caption the view before left there.
    const auto header = [this](const QString& staleCaption, const QString& count) {
        window->lblManage->setText(staleCaption);
        window->lbConnections->setText(count);
        QCoreApplication::processEvents();   // the header row lays its labels out again
        return window->centralWidget()->grab(window->pbConnections->geometry()).toImage();
    };
    // Starts from a view with the manage caption, so that the views below take over a header that
    // is already filled.
    currentView = QStringLiteral("tracked_groupings");
    window->Admin_ShowViewHeader();
    window->lblManage->setText(QStringLiteral("Usage Tracking Groupings"));
    // These two views show both panels at once, so the count lies over the manage panel.
    for (const char* view : {"tracked_devices", "tracked_country_by"}) {
        SCOPED_TRACE(view);
        currentView = QString::fromLatin1(view);
        window->Admin_ShowViewHeader();
        window->setConnectionsType(QStringLiteral("Total Tracked Devices"));
        ASSERT_TRUE(window->pbConnections->isVisible());
        // The reference image has both the old caption and the count. Each later image changes
        // just one of them: removing the caption must change nothing, removing the count must
        // change something. The second check keeps an empty image from passing the first.
        const QImage shown = header(QStringLiteral("Usage Tracking Groupings"), QStringLiteral("12000"));
        // Nothing of the caption beneath shows through ...
        EXPECT_EQ(shown, header(QString(), QStringLiteral("12000")));
        // ... while the count itself is drawn there.
        EXPECT_NE(shown, header(QStringLiteral("Usage Tracking Groupings"), QString()));
    }
    // With QV_SHOTS set, the window as it stands, to look at.
    if (const QByteArray shots = qgetenv("QV_SHOTS"); !shots.isEmpty()) {
        // The last grab of the loop left the count empty, so both labels are set again before the
        // picture is saved.
        header(QStringLiteral("Usage Tracking Groupings"), QStringLiteral("12000"));
        window->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/count-header.png"));
    }
}

TEST_F(MainWindow, BackForgetsTheRememberedSessionListOnceUsed)
{
    // No server is logged on, so no list is asked for; the mark is still used up.
    usageBackState() = {true, QStringLiteral("UID000000077"), QStringLiteral("tracked_devices")};
    currentView = QStringLiteral("activity");
    window->lblManage->setText(QStringLiteral("Tracked Activity for Unique ID UID000000077 and Session ID 00005"));
    window->cBack->show();
    QTest::mouseClick(window->cBack, Qt::LeftButton);
    // Only the session list mark and its key are used up. The last list kind stays, so that a
    // later step back still has somewhere to go.
    EXPECT_FALSE(usageBackState().sessionListRemembered);
    EXPECT_TRUE(usageBackState().sessionListKey.isEmpty());
    EXPECT_EQ(usageBackState().lastListKind, QStringLiteral("tracked_devices"));
    // This state lives outside the window, so it is cleared for the tests that follow. The checks
    // above are EXPECTs, which let the test reach this line even when one fails.
    usageBackState() = {};
}

TEST_F(MainWindow, TerminateUnloadsTheOtherWindowsLastLoadedFirst)
{
    window->show();
    QStringList closed;
    struct Window : QWidget {
        // With a parent the window is a dialog of the main window, without one it stands on its
        // own; both kinds have to take part in the closing order.
        Window(const QString& name, QStringList& closed, QWidget* parent = nullptr)
            : QWidget(parent, parent ? Qt::Dialog : Qt::Window), name(name), closed(closed)
        {
        }
        void closeEvent(QCloseEvent* e) override
        {
            // The name is noted before the base class handles the event, so the list shows the
            // order in which the windows were asked to close.
            closed << name;
            QWidget::closeEvent(e);
        }
        QString name;
        // Refers to the test's own list, which is declared before the windows and so outlives
        // them.
        QStringList& closed;
    };
    // The vector owns the windows, including those with the main window as parent. Qt takes a
    // child off its parent when the child is deleted first, so the main window has to outlive the
    // vector or the dialogs would be deleted twice.
    std::vector<std::unique_ptr<Window>> windows;
    const QStringList names{"A", "B", "C", "D", "E", "F"};
    for (const QString& name : names) {
        // Every other one a dialog of the main window.
        windows.push_back(std::make_unique<Window>(name, closed, windows.size() % 2 ? window : nullptr));
        windows.back()->show();
    }
    Terminate();
    // Strictly the reverse of the order of showing, with dialogs and independent windows mixed, so
    // having a parent gives no precedence.
    EXPECT_EQ(closed, (QStringList{"F", "E", "D", "C", "B", "A"}));
}

TEST_F(MainWindow, CloseRefusedWhileAnotherWindowIsOpen)
{
    window->show();
    // Any other visible window counts, even a plain dialog with no connection to the main window.
    QDialog other;
    other.show();
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    // The prompt is recorded instead of waiting for a user. The ASSERT stops the test here if
    // there is none, since calls[0] would then read past the end.
    ASSERT_EQ(prompts().calls.size(), 1);
    EXPECT_EQ(prompts().calls[0].text, QStringLiteral("Please close any open forms before exiting."));
    EXPECT_EQ(prompts().calls[0].title, QStringLiteral("You Have Open Forms Pending"));
    EXPECT_EQ(prompts().calls[0].icon, ui::Icon::Exclamation);
}

TEST_F(MainWindow, CloseRefusedWhileQueryAndRequestRun)
{
    window->show();
    // The window asks these two hooks when it is closed. Both are busy, so two prompts come from a
    // single attempt.
    window->queryRunning = [] { return true; };
    window->commsBusy = [] { return true; };
    EXPECT_FALSE(window->close());
    ASSERT_EQ(prompts().calls.size(), 2);
    EXPECT_EQ(prompts().calls[0].title, QStringLiteral("Please wait..."));
    EXPECT_EQ(prompts().calls[1].title, QStringLiteral("Please wait..."));
    // Empty hooks count as idle, so the same window now closes.
    window->queryRunning = {};
    window->commsBusy = {};
    EXPECT_TRUE(window->close());
}

TEST_F(MainWindow, CloseKeepsPlacementSplitterAndColumns)
{
    window->show();
    // The move is relative: 3500 - 500 = 3000, which with the hidden tree makes the field 003000N
    // checked below.
    window->grabber_move(-500);
    window->setTreeShown(false);
    // The view decides which section the columns are stored in, so it has to be set before the
    // window closes.
    currentView = QStringLiteral("connections");
    window->lvAdmin->addColumn(QStringLiteral("Session"), 1800);
    window->lvAdmin->addColumn(QStringLiteral("User"), 1200);
    EXPECT_TRUE(window->close());
    const QString placement = ini::getString(ini(), QStringLiteral("PANELS"), QStringLiteral("PANEL_frmAdmin"));
    // Only the end is compared, because the part before it depends on where the window stood and
    // how large it was.
    EXPECT_TRUE(placement.endsWith(QStringLiteral("003000N"))) << placement.toStdString();
    EXPECT_FALSE(ini::getString(ini(), QStringLiteral("View_Connections"), QStringLiteral("ColumnWidth1")).isEmpty());
    EXPECT_EQ(ini::getString(ini(), QStringLiteral("View_Connections"), QStringLiteral("ColumnPosition2")), QStringLiteral("2"));

    // The next window restores the bar and the hidden tree from the stored field.
    delete window;
    window = new FrmAdmin();
    // The new window has not been shown yet, so the restoring is done by its constructor.
    EXPECT_FALSE(window->treeShown());
    EXPECT_EQ(window->barLeftTwips(), 3000);
}

TEST_F(MainWindow, StoredBarBeyondTheWidthMovesToTheMiddle)
{
    // The window from SetUp has already read an INI file without a placement, so it is replaced
    // once the value is written.
    delete window;
    ini::writeString(ini(), QStringLiteral("PANELS"), QStringLiteral("PANEL_frmAdmin"),
                     QStringLiteral("000500045000050009330020000Y"));
    window = new FrmAdmin();
    window->show();
    // The bar is kept in twips and the widget measures in pixels, so the width is converted first.
    // The stored bar of 20000 lies beyond it, and half the inner width is used instead, give or
    // take a pixel.
    const int inner = int(qv::ui::pixelsToTwipsX(window->centralWidget()->width(), window));
    EXPECT_NEAR(window->barLeftTwips(), inner / 2, 20);
    EXPECT_EQ(window->tvAdmin->x(), 0);
    EXPECT_NEAR(window->lvAdmin->x(), window->pbGrabber->x() + window->pbGrabber->width(), 1);
}

TEST_F(MainWindow, HiddenTreeGivesTheListTheWholeWidth)
{
    window->show();
    window->grabber_move(300);
    // Read after the move, so the last part compares with the moved place and not the default one.
    const int bar = window->barLeftTwips();
    window->setTreeShown(false);
    EXPECT_FALSE(window->tvAdmin->isVisible());
    EXPECT_EQ(window->lvAdmin->x(), 0);
    EXPECT_EQ(window->lvAdmin->width(), window->centralWidget()->width());
    window->setTreeShown(true);
    // Hiding the tree does not forget the bar: showing it again brings back the same place.
    EXPECT_EQ(window->barLeftTwips(), bar);
    EXPECT_GT(window->lvAdmin->x(), 0);
}

TEST_F(MainWindow, AdminViewsSaveTheColumnsOfTheViewLeft)
{
    currentServer = std::make_shared<clsServer>();
    // Lies between the builds 128 and 133, so the admin and connection list passwords are offered
    // but not the subnet list one.
    currentServer->serverBuild = 130;
    setRightsCheck([](int) { return true; });
    window->show();

    currentView = QStringLiteral("connections");
    window->lvAdmin->addColumn(QStringLiteral("Session"), 1800);
    // The set-up stores the columns of the view being left, so it has to run while currentView and
    // the list still belong to that view. Loading then fills the rows.
    Admin_Manage_ListSetup();
    Admin_Manage_ListLoad();
    EXPECT_EQ(currentView, QStringLiteral("manage"));
    EXPECT_EQ(window->lblManage->text(), QStringLiteral("Manage Server"));
    EXPECT_FALSE(ini::getString(ini(), QStringLiteral("View_Connections"), QStringLiteral("ColumnWidth1")).isEmpty());
    ASSERT_EQ(window->lvAdmin->columnCount(), 1);
    EXPECT_EQ(window->lvAdmin->columnText(0), QStringLiteral("Manage Server"));
    // Three base rows, server_configuration and the two password rows of build 130 make six, so
    // index 5 is the last of them.
    EXPECT_EQ(window->lvAdmin->rowCount(), 6);
    EXPECT_EQ(window->lvAdmin->rowAt(5)->key(), QStringLiteral("change_connlist_password"));

    const QStringList sectionsBefore = ini::sections(ini());
    // A leftover from an earlier list, set so that the check below can show the set-up clearing
    // it.
    window->listTag = QStringLiteral("S");
    Admin_EmulationSettings_ListSetup();
    Admin_EmulationSettings_ListLoad();
    EXPECT_EQ(ini::sections(ini()), sectionsBefore);   // leaving the manage view keeps nothing
    EXPECT_TRUE(window->listTag.isEmpty());
    EXPECT_EQ(window->lvAdmin->columnText(0), QStringLiteral("Settings"));
    // An ASSERT, because rowAt(0) is used straight away and needs a row to exist.
    ASSERT_GT(window->lvAdmin->rowCount(), 0);
    EXPECT_EQ(window->lvAdmin->rowAt(0)->cellForeColor(0), QColor(0x00, 0x62, 0xC8));
}

} // namespace
} // namespace qv::admin::test
