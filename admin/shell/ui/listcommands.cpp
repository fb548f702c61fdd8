/*
 * Turns mouse, key, drop and menu actions in the main list and the server tree into calls of the
 * features. A right click gathers a ListFacts snapshot, lets listPopup or treePopup choose a menu
 * with its entry states, and shows that menu. Double click, column click and refresh branch on the
 * global currentView, then where needed on the selected row's key or the list's tag. Many menu
 * entries just hand a verb to FrmAdmin::popupCommand, which runs it once the menu has closed.
 * Menus are looked up by object name, so the names given in createPopupMenus must agree with those
 * the rules return.
 */
#include "admin/core/ui/errorbox.h"
#include "admin/shell/ui/listcommands.h"

#include "admin/core/globals.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/sessionmodel.h"
#include "admin/core/startup.h"
#include "admin/core/textroutines.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/core/ui/popupmenu.h"
#include "admin/logon/authenticate.h"
#include "admin/logon/serverpasswords.h"
#include "admin/recognition/ui/quickaccess.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/lookup.h"
#include "admin/serverlink/replies.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/frmserverip.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/sessions/ui/sessionviews.h"
#include "admin/shell/features.h"
#include "admin/shell/mainframe.h"
#include "admin/shell/ui/adminviews.h"
#include "admin/shell/ui/frmadmin.h"
#include "platform/ini/profile.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/ui/treeview.h"

#include <QAction>
#include <QCursor>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QShortcut>
#include <QUrl>

#include <cmath>
#include <exception>

namespace qv::admin {

namespace {



bool may(int right)
{
    return rightAllowed(right);
}

// A row can be current without being selected, so both are required. With several rows selected
// this is the current one. The list owns the row, and a reload of the list may delete it, so take
// what is needed from it first.
ui::ListRow* selectedRow(FrmAdmin& w)
{
    ui::ListRow* row = w.lvAdmin->currentRow();
    return row && row->isSelected() ? row : nullptr;
}

// Column 0 is the row's own text and the sub-items start at column 1, hence the minus one. A null
// row or a column the row lacks gives an empty string.
QString subItem(const ui::ListRow* row, int column)
{
    return row ? row->subItems().value(column - 1) : QString();
}

// Without a current server the build is 0, so the tests against 129 in this file take the branch
// for older servers.
int currentBuild()
{
    return currentServer ? currentServer->serverBuild : 0;
}

bool loggedOn()
{
    return currentServer && currentServer->serverAuthenticated;
}

// Finds the session by the text of the row's first column. The result is null with no selected
// row, and callers also test it for a session the collection no longer holds.
std::shared_ptr<clsConnection> selectedSession(FrmAdmin& w)
{
    ui::ListRow* row = selectedRow(w);
    return row ? serverLink().currentConnections.Item(row->text(0)) : nullptr;
}

// kind names the list to show; the refresh paths pass an empty one. first and second narrow the
// list and stay empty when there is no filter.
void usageList(const char* kind, const QString& first = {}, const QString& second = {})
{
    UsageTracking_ListProcess(QString::fromLatin1(kind), first, second);
}

// Set-up comes before load, the same order in which lvAdmin_DblClick opens its other lists.
void showServerList()
{
    Servers_ListSetup();
    Servers_ListLoad(false);
}

// --- building the menus --------------------------------------------------------------------------

struct Builder {
    // The window is the context object of the connections made through on, so they end when it is
    // destroyed.
    FrmAdmin& w;

    // The name goes on both the menu and the action that stands for it in a parent menu, so either
    // can be found by it. A QMenu as parent makes this a submenu; with another parent the menu is
    // owned but attached nowhere, and has to be shown by hand.
    QMenu* menu(QWidget* parent, const char* name, const QString& caption) const
    {
        auto* m = new QMenu(caption, parent);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        if (auto* p = qobject_cast<QMenu*>(parent))
            p->addMenu(m);
        return m;
    }
    QAction* item(QMenu* m, const char* name, const QString& caption) const
    {
        auto* a = new QAction(caption, m);
        a->setObjectName(QString::fromLatin1(name));
        m->addAction(a);
        return a;
    }
    // Separators get names like the entries, so they too can be addressed and hidden one by one.
    QAction* sep(QMenu* m, const char* name) const
    {
        QAction* a = m->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    }
    // Returns the action it was given, so that item, on or verb and setVisible can be chained in
    // one statement.
    template <typename F>
    QAction* on(QAction* a, F&& f) const
    {
        QObject::connect(a, &QAction::triggered, &w, std::forward<F>(f));
        return a;
    }
    // The verb runs after the menu has closed, through the window's timer. The lambda copies the
    // window pointer and the text because the Builder is a local of createPopupMenus and is gone
    // by the time an entry is chosen.
    QAction* verb(QAction* a, const char* text) const
    {
        const QString v = QString::fromLatin1(text);
        FrmAdmin* win = &w;
        return on(a, [win, v] { win->popupCommand(v); });
    }
};

// The rows are removed only after the log file has been deleted, so after a failure the list still
// shows the alerts.
void clearAlerts(FrmAdmin& w)
{
    if (LogFileDelete(currentServer, QStringLiteral("QuorvantisAlerts.log"))) {
        w.lvAdmin->clearRows();
        ui::MsgBox(QStringLiteral("Server Alerts Cleared"), ui::Buttons::OK, ui::Icon::Information,
                   QStringLiteral("Server Alerts"));
    } else {
        ui::MsgBox(QStringLiteral("Server Alerts could not be cleared"), ui::Buttons::OK, ui::Icon::Exclamation,
                   QStringLiteral("Server Alerts"));
    }
}

void startConsoleSession()
{
    // Both are declared outside the guarded part because the console client is started after it. A
    // host that is still empty then means there is nothing to connect to.
    QString host;
    QString port;
    RunGuarded("popConnectionsConsoleSession_Click", [&] {
        host = currentServer->serverIP;
        port = currentServer->serverPort;
        // Cleanup is paired with a successful startup. If the name can't be resolved, the host
        // stays as the server entry gives it, and the console client gets that text.
        if (Winsock_Startup()) {
            const QString resolved = Winsock_ResolveHost(host);
            Winsock_Cleanup();
            if (!resolved.isEmpty())
                host = resolved;
        }
        ini::writeString(programFolder() + QStringLiteral("/quorvant.ini"), QStringLiteral("defaults"),
                         QStringLiteral("always_connect"), QStringLiteral("1"));
    });
    if (host.isEmpty())
        return;
    // The console client needs a terminal: started the way the session monitor starts it.
    Console_Start({QStringLiteral("/ha:") + host, QStringLiteral("/hp:") + port}, QStringLiteral("Start Console Session"));
}

void setMaxTransfers()
{
    // A deploy.xml that was not read whole takes no new limit either.
    if (!Deployment_MayWrite())
        return;
    // Kept as the first suggestion in the prompt and as the value that stands after a cancel.
    const int previous = deploymentMaxTransfers;
    QString shown = QString::number(previous);
    for (;;) {
        const std::optional<QString> answer = ui::prompter().input(
            QStringLiteral("Enter Maximum Concurrent Transfers"), QStringLiteral("Set Maximum Transfers"), shown);
        // Cancel and an empty answer are treated alike: the old limit stays and nothing is saved.
        if (!answer || answer->isEmpty()) {
            deploymentMaxTransfers = previous;
            return;
        }
        // Fractions are rounded before the range test, so 0.5 becomes 1 and 1000.4 becomes 1000,
        // and both are accepted.
        const double value = std::round(Val(*answer));
        // A value outside 16 bits ends the command through the caller's RunGuarded instead of
        // asking again. So 40000 throws here, while 5000 passes and gets the range message below.
        if (value < -32768 || value > 32767)
            throw std::overflow_error("Overflow");
        if (value < 1 || value > 1000) {
            ui::MsgBox(QStringLiteral("The maximum concurrent transfers must be at least one and no more than one thousand."),
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Set Max Transfers"));
            // The refused text is offered again, so the user can correct it rather than retype it.
            shown = *answer;
            continue;
        }
        // Deployment_Save takes no argument, so the global has to hold the new limit before the
        // call.
        deploymentMaxTransfers = int(value);
        Deployment_Save();
        return;
    }
}

// Serves both the menu entry and a double click in these lists, so view and right are checked here
// and not by the callers. Outside the five views, or without the right, nothing happens.
void editProperties()
{
    static const QStringList views = {QStringLiteral("by_uniqueid"), QStringLiteral("tracked_devices"),
                                      QStringLiteral("tracked_country_by"), QStringLiteral("tracked_division_by"),
                                      QStringLiteral("tracked_location_by")};
    if (!views.contains(currentView) || !may(RIGHT_USAGE_EDIT))
        return;
    if (UsageTracking_EditProperties())
        ui::MsgBox(QStringLiteral("Usage Tracking Properties have been updated."), ui::Buttons::OK,
                   ui::Icon::Information, QStringLiteral("Edit Properties"));
}

// Two menu entries share this function, and expireEntry tells which one was chosen. Both work out
// the new status from what is on screen. The user list is loaded again only if the change
// succeeded.
void userStatus(FrmAdmin& w, bool expireEntry)
{
    ui::ListRow* row = selectedRow(w);
    if (!row)
        return;
    QString status;
    if (expireEntry) {
        // This entry has two meanings, told apart by its caption at the time of the click:
        // "Disab&le" disables the user, anything else expires it. The ampersand is part of the
        // comparison, so a change of the caption has to be made here too.
        QAction* a = w.findChild<QAction*>(QStringLiteral("popAdminExpire"));
        status = a && a->text() == QLatin1String("Disab&le") ? QStringLiteral("disable") : QStringLiteral("expire");
    } else {
        // The other entry is a toggle on column 4: "Enabled" becomes disable, and any other text,
        // an empty one included, becomes enable.
        status = subItem(row, 4) == QLatin1String("Enabled") ? QStringLiteral("disable") : QStringLiteral("enable");
    }
    if (UserAdmin_ChangeUserStatus(row->text(0), status))
        UserAdmin_Users_ListProcess();
}

void subnetDescription(FrmAdmin& w)
{
    ui::ListRow* row = selectedRow(w);
    if (!row)
        return;
    const std::optional<QString> answer = ui::prompter().input(
        QStringLiteral("Enter Subnet Description for ") + row->text(0) + QStringLiteral(".000:"),
        QStringLiteral("Subnet Description"), subItem(row, 1));
    // Only a cancel stops here. An empty answer goes on and clears the description.
    if (!answer)
        return;
    const QString text = answer->trimmed();
    ini::writeString(iniPath(), QStringLiteral("SUBNETS"), row->text(0), text);
    // The description was stored under the row's text, so the row is patched in place and the list
    // needs no reload. The sub-items are changed in a copy and set back; the loop makes sure that
    // element 0, which is column 1, exists.
    QStringList sub = row->subItems();
    while (sub.size() < 1)
        sub.append(QString());
    sub[0] = text;
    row->setSubItems(sub);
}

// The session menu's first View entry: the user's devices in the user list, else the sessions
// of the selected user.
void managedViewFirst(FrmAdmin& w)
{
    // The panel caption tells the two uses of this entry apart, so the literal has to match the
    // caption set for the tracked devices' user list.
    if (w.lblManage->text() == QLatin1String("UserIDs for Tracked Devices")) {
        usageList("user_devices");
        return;
    }
    if (ui::ListRow* row = selectedRow(w))
        Connections_ByGroupSubnetSessions(QStringLiteral("U"), row->text(0), QString());
}

// Opens a usage list, narrowed to the selected row when the session list is showing. byText
// filters by the first column alone, otherwise columns 1 and 2 are passed. In other views, or with
// no row selected, the list comes unfiltered.
void managedViewFiltered(FrmAdmin& w, const char* kind, bool byText)
{
    ui::ListRow* row = selectedRow(w);
    if (currentView == QLatin1String("session") && row) {
        if (byText)
            usageList(kind, row->text(0));
        else
            usageList(kind, subItem(row, 1), subItem(row, 2));
        return;
    }
    usageList(kind);
}

// Does nothing in views outside this set. Admin_RefreshList holds the same twelve names, so a new
// usage view has to be added in both places.
void managedRefresh()
{
    static const QStringList views = {
        QStringLiteral("tracked_devices"), QStringLiteral("tracked_country"), QStringLiteral("tracked_country_by"),
        QStringLiteral("tracked_division"), QStringLiteral("tracked_division_by"), QStringLiteral("tracked_location"),
        QStringLiteral("tracked_location_by"), QStringLiteral("by_uniqueid"), QStringLiteral("session"),
        QStringLiteral("statistics"), QStringLiteral("activity"), QStringLiteral("userid")};
    if (views.contains(currentView))
        usageList("");
}

// Each showing sets its states first; menus with an opening rule apply it whenever they open.
void wireOpeningRules(FrmAdmin& w)
{
    // Each menu is tested before it is connected, so one that doesn't exist is passed over. The
    // popups among them are made by createPopupMenus, which is why it calls this function at its
    // end.
    FrmAdmin* win = &w;
    if (QMenu* m = findMenu(w, QStringLiteral("mnuServers")))
        QObject::connect(m, &QMenu::aboutToShow, win, [win] {
            RunGuarded("mnuServers_Click", [win] {
                applyMenuAccess(win, serversMenuOpening(currentBuild(), loggedOn(), rightAllowed));
            });
        });
    if (QMenu* m = findMenu(w, QStringLiteral("mnuLogs")))
        QObject::connect(m, &QMenu::aboutToShow, win, [win] {
            RunGuarded("mnuLogs_Click", [win] { applyMenuAccess(win, logsMenuOpening(currentBuild(), loggedOn())); });
        });
    if (QMenu* m = findMenu(w, QStringLiteral("popConnection")))
        QObject::connect(m, &QMenu::aboutToShow, win, [win] {
            RunGuarded("popConnection_Click", [win] {
                // The facts are gathered anew at each opening, since selection and session state
                // may have changed since the last one. When no session is found the fields keep
                // their defaults and found is not set.
                SessionFacts f;
                f.build = currentBuild();
                f.selectedCount = mListview_CountSelections(win->lvAdmin);
                if (const auto session = selectedSession(*win)) {
                    f.found = true;
                    f.isMonitored = session->isMonitored;
                    f.clientVersion = session->clientVersion;
                    f.sessionStatus = session->sessionStatus;
                }
                applyMenuAccess(win, sessionMenuOpening(f));
            });
        });
    if (QMenu* m = findMenu(w, QStringLiteral("popConnectionCommand")))
        QObject::connect(m, &QMenu::aboutToShow, win, [win] {
            RunGuarded("popConnectionCommand_Click", [win] {
                applyMenuAccess(win, commandsMenuOpening(currentBuild(), mListview_CountSelections(win->lvAdmin)));
            });
        });
    // The tile list's Edit reads "D&esign" only while its menu is open.
    if (QMenu* m = findMenu(w, QStringLiteral("popDevices")))
        QObject::connect(m, &QMenu::aboutToHide, win, [win] {
            if (QAction* a = win->findChild<QAction*>(QStringLiteral("popDeviceEdit")))
                a->setText(QStringLiteral("&Edit"));
        });
}

// The modifiers held with a key, the key itself included: a modifier key's own press may or may
// not report its own bit, by platform.
Qt::KeyboardModifiers shiftState(const QKeyEvent& k)
{
    // The mask drops other bits, such as the one for the numeric keypad, which would spoil an
    // exact comparison with ControlModifier.
    Qt::KeyboardModifiers m = k.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // A press of Ctrl alone gives ControlModifier whether or not the platform reported it.
    // Pressing Shift while Ctrl is held gives both bits, and then the caller's test for Ctrl alone
    // fails.
    switch (k.key()) {
    case Qt::Key_Control:
        return m | Qt::ControlModifier;
    case Qt::Key_Shift:
        return m | Qt::ShiftModifier;
    case Qt::Key_Alt:
        return m | Qt::AltModifier;
    default:
        return m;
    }
}

// Mouse, keys and drops of the list and the tree reach the handlers through this filter.
class Events : public QObject {
public:
    // The window is passed as parent and so owns the filter.
    explicit Events(FrmAdmin& w) : QObject(&w), w_(w) {}

protected:
    // Returning true ends the event here; false lets the widget handle it as usual.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // In a scrolling view, mouse and drag events arrive at the viewport but key events at the
        // widget itself. So the mouse and drop cases compare with the viewport, and the key cases
        // with lvAdmin.
        const bool listArea = watched == w_.lvAdmin->viewport();
        const bool treeArea = watched == w_.tvAdmin->viewport();
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            const QPoint pos = m->position().toPoint();
            if (listArea) {
                // The handler sees each press in the list before the list does. Just the right
                // button is consumed; a left press goes on, so normal selection and double clicks
                // still work.
                lvAdmin_MouseDown(w_, m->buttons() | m->button(), pos);
                return m->button() == Qt::RightButton;
            }
            // Left presses in the tree are left entirely to the tree.
            if (treeArea && m->button() == Qt::RightButton) {
                tvAdmin_MouseDown(w_, m->button(), m->modifiers(), pos);
                return true;
            }
            return false;
        }
        case QEvent::KeyPress:
            if (watched == w_.lvAdmin) {
                auto* k = static_cast<QKeyEvent*>(e);
                // True only while Ctrl is held without Shift or Alt.
                w_.ctlDown = shiftState(*k) == Qt::ControlModifier;
                // Return and the keypad's Enter open the row as a double click does. The event is
                // consumed so that the list doesn't react to the key as well.
                if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                    lvAdmin_DblClick(w_);
                    return true;
                }
            }
            return false;
        case QEvent::KeyRelease:
            // The release of any key clears the flag, not just that of Ctrl.
            if (watched == w_.lvAdmin)
                w_.ctlDown = false;
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove:
            if (listArea) {
                // The enter and move events both derive from QDropEvent, so one cast serves the
                // two. They are accepted for anything that carries URLs; whether the view and the
                // row can take a file is decided at the drop.
                auto* d = static_cast<QDropEvent*>(e);
                if (d->mimeData()->hasUrls()) {
                    d->acceptProposedAction();
                    return true;
                }
            }
            return false;
        case QEvent::Drop:
            if (listArea) {
                auto* d = static_cast<QDropEvent*>(e);
                // Only local files are collected, so a mix of one file and one web address counts
                // as a single file. With no local file at all the list stays empty and the handler
                // refuses it by its count.
                QStringList files;
                for (const QUrl& url : d->mimeData()->urls())
                    if (url.isLocalFile())
                        files.append(url.toLocalFile());
                d->acceptProposedAction();
                lvAdmin_OLEDragDrop(w_, files, d->position().toPoint());
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    FrmAdmin& w_;
};

} // namespace

// Needs lvAdmin and tvAdmin to exist. One filter object watches three widgets: the list's viewport
// for mouse and drops, the list for keys and the tree's viewport for the right button. Double
// clicks, column clicks and collapsing come as signals instead.
void installListEvents(FrmAdmin& w)
{
    auto* events = new Events(w);
    w.lvAdmin->viewport()->installEventFilter(events);
    w.lvAdmin->installEventFilter(events);
    w.tvAdmin->viewport()->installEventFilter(events);
    w.lvAdmin->setAcceptDrops(true);
    w.lvAdmin->viewport()->setAcceptDrops(true);
    FrmAdmin* win = &w;
    QObject::connect(w.lvAdmin, &ui::ListView::rowDoubleClicked, win, [win](ui::ListRow*) { lvAdmin_DblClick(*win); });
    QObject::connect(w.lvAdmin, &ui::ListView::columnClicked, win, [win](int column) { lvAdmin_ColumnClick(*win, column); });
    QObject::connect(w.tvAdmin, &ui::TreeView::nodeDoubleClicked, win, [win](ui::TreeNode*) { tvAdmin_DblClick(*win); });
    QObject::connect(w.tvAdmin, &QTreeWidget::itemCollapsed, win, [](QTreeWidgetItem* item) {
        auto* node = static_cast<ui::TreeNode*>(item);
        // The root node is opened again as soon as it is collapsed, so the server list can't be
        // folded away. Expanding emits a different signal, so this doesn't call itself.
        if (node->key() == QLatin1String("root"))
            node->setExpanded(true);
    });
    // The way out of a busy state an interrupted exchange left behind.
    auto* unstick = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_U), win);
    unstick->setObjectName(QStringLiteral("scUnstick"));
    // Works whichever control of the window has the focus.
    unstick->setContext(Qt::WindowShortcut);
    QObject::connect(unstick, &QShortcut::activated, win, [] {
        // Nothing may be thrown out of a slot into Qt's event loop, so a failure here is dropped.
        try {
            SetCommsBusy(false);
            ui::setHourglass(false);
        } catch (...) {
        }
    });
}

// Searches all descendants, so a submenu such as popConnectionCommand, which belongs to another
// menu, is found as well. Gives nullptr for an unknown name.
QMenu* findMenu(FrmAdmin& w, const QString& name)
{
    return w.findChild<QMenu*>(name);
}

// Needs to run before menus are looked up by name. Entries work in one of three ways: a direct
// call of a feature, a guarded call of a helper above, or a verb that runs after the menu has
// closed. Verbs such as "Edit" occur in several menus; currentView decides what they mean when
// they run.
void createPopupMenus(FrmAdmin& w)
{
    const Builder b{w};
    FrmAdmin* win = &w;

    QMenu* alerts = b.menu(&w, "popAlerts", QStringLiteral("&Alerts"));
    b.on(b.item(alerts, "popAlertsDisplay", QStringLiteral("&Details")), [] { Alerts_Description(); });
    b.sep(alerts, "popAlertsSep1");
    b.on(b.item(alerts, "popAlertsClear", QStringLiteral("&Clear Alerts")),
         [win] { RunGuarded("popAlertsClear_Click", [win] { clearAlerts(*win); }); });
    b.sep(alerts, "popAlertsSep2");
    b.on(b.item(alerts, "popAlertsRefresh", QStringLiteral("&Refresh")), [] { Alerts_Display(); });

    QMenu* conns = b.menu(&w, "popConnections", QStringLiteral("&Connections"));
    b.on(b.item(conns, "popConnectionsRefresh", QStringLiteral("&Refresh")), [win] { popConnectionsRefresh_Click(*win); });
    b.sep(conns, "popConnectionsSep2");
    b.on(b.item(conns, "popConnectionsPrintList", QStringLiteral("&Print List")), [] { Connections_ListPrint(); });
    b.on(b.item(conns, "popConnectionsExportList", QStringLiteral("&Export List")), [] { Connections_ListExport(); });
    b.sep(conns, "popConnectionsSep1");
    b.on(b.item(conns, "popConnectionsConsoleSession", QStringLiteral("Start &Console Session")),
         [] { startConsoleSession(); });

    QMenu* hosts = b.menu(&w, "popHosts", QStringLiteral("&HostGroups"));
    b.verb(b.item(hosts, "popHostGroupAdd", QStringLiteral("&Add")), "Add");
    b.verb(b.item(hosts, "popHostGroupEdit", QStringLiteral("&Edit")), "Edit");
    b.sep(hosts, "popHostSep");
    b.verb(b.item(hosts, "popHostGroupDelete", QStringLiteral("&Delete")), "Delete");
    b.sep(hosts, "popHostSep1");
    // Created hidden, so it stays out of sight until its visibility is changed by name.
    b.verb(b.item(hosts, "popHostManageScreenRecognition", QStringLiteral("Screen Recogniton &Quick Access")),
           "ManageScreenReco")
        ->setVisible(false);
    QAction* maps = b.item(hosts, "popHostManageScreenMaps", QStringLiteral("&Manage Screen Maps"));
    // One entry stands for three commands, chosen by its caption when it is clicked. An unknown
    // caption counts as managing maps, so a new wording for one of the other two must be added
    // here.
    b.on(maps, [win, maps] {
        const QString caption = maps->text();
        win->popupCommand(caption == QLatin1String("&Test Alert Email")   ? QStringLiteral("TestEmail")
                          : caption == QLatin1String("&Search Settings") ? QStringLiteral("SearchSettings")
                                                                          : QStringLiteral("ManageMaps"));
    });

    QMenu* devices = b.menu(&w, "popDevices", QStringLiteral("&Devices"));
    // The devices menu is shared with other views. In the devices view an entry calls its function
    // at once; elsewhere it sends the verb. The view is tested at the click, not when the menu is
    // built. The verb is copied into the handler, which outlives this function.
    const auto deviceEntry = [&](const char* name, const QString& caption, void (*direct)(), const char* verbText) {
        QAction* a = b.item(devices, name, caption);
        const QString v = QString::fromLatin1(verbText);
        b.on(a, [win, direct, v] {
            if (currentView == QLatin1String("devices"))
                direct();
            else
                win->popupCommand(v);
        });
        return a;
    };
    deviceEntry("popDeviceAdd", QStringLiteral("&Add"), DeviceMaint_Add, "Add");
    deviceEntry("popDeviceEdit", QStringLiteral("&Edit"), DeviceMaint_Update, "Edit");
    b.sep(devices, "popDeviceSep0");
    deviceEntry("popDeviceCopy", QStringLiteral("&Copy"), DeviceMaint_Copy, "Copy");
    deviceEntry("popDevicePaste", QStringLiteral("&Paste"), DeviceMaint_Paste, "Paste");
    b.sep(devices, "popDeviceSep1");
    deviceEntry("popDeviceDelete", QStringLiteral("&Delete"), DeviceMaint_Delete, "Delete");
    // This separator and the Import entry after it start hidden together, so the menu doesn't end
    // in a stray line.
    b.sep(devices, "popDeviceSep2")->setVisible(false);
    b.verb(b.item(devices, "popDeviceImport", QStringLiteral("&Import")), "Import")->setVisible(false);

    QMenu* keyboards = b.menu(&w, "popKeyboards", QStringLiteral("&Keyboard Maps"));
    b.verb(b.item(keyboards, "popKeyboardAdd", QStringLiteral("&Add")), "Add");
    b.verb(b.item(keyboards, "popKeyboardEdit", QStringLiteral("&Edit")), "Edit");
    b.verb(b.item(keyboards, "popKeyboardDelete", QStringLiteral("&Delete")), "Delete");
    b.sep(keyboards, "popKeyboardSep0");
    QAction* copy = b.item(keyboards, "popKeyboardCopy", QStringLiteral("&Copy"));
    // The caption selects the verb here too: "&Compare" compares, any other text copies.
    b.on(copy, [win, copy] {
        win->popupCommand(copy->text() == QLatin1String("&Compare") ? QStringLiteral("Compare") : QStringLiteral("Copy"));
    });
    b.sep(keyboards, "popKeyboardSep1");
    b.verb(b.item(keyboards, "popKeyboardCreate", QStringLiteral("C&reate")), "Create");
    b.verb(b.item(keyboards, "popKeyboardImport", QStringLiteral("&Import")), "Import");

    QMenu* deploy = b.menu(&w, "popDeploy", QStringLiteral("&Packages"));
    b.on(b.item(deploy, "popDeployImport", QStringLiteral("&Import")), [] { Deployment_Import(); });
    b.sep(deploy, "popDeploySep0");
    b.verb(b.item(deploy, "popDeployEdit", QStringLiteral("&Edit")), "Edit");
    b.on(b.item(deploy, "popDeployDelete", QStringLiteral("&Remove")), [] { Deployment_Remove(); });
    b.sep(deploy, "popDeploySep1");
    b.on(b.item(deploy, "popDeploySetMaxTransfers", QStringLiteral("&Set Max Transfers")),
         [] { RunGuarded("popSetMaxTransfers_Click", [] { setMaxTransfers(); }); });

    QMenu* managed = b.menu(&w, "popManaged", QStringLiteral("&Managed"));
    b.on(b.item(managed, "popManagedProperties", QStringLiteral("&Edit Properties")),
         [] { RunGuarded("popManagedProperties_Click", [] { editProperties(); }); });
    b.sep(managed, "popManagedSep2");
    QMenu* view = b.menu(managed, "popManagedView", QStringLiteral("&View"));
    // Despite its caption, this entry shows the users' devices instead when the header panel names
    // that list.
    b.on(b.item(view, "popManagedViewLiveSessions", QStringLiteral("&Live Connections")),
         [win] { managedViewFirst(*win); });
    b.on(b.item(view, "popManagedViewSession", QStringLiteral("&Session Tracking")), [] { usageList("session"); });
    b.on(b.item(view, "popManagedViewActivity", QStringLiteral("&Activity Tracking")),
         [win] { managedViewFiltered(*win, "activity", false); });
    // Statistics is narrowed by the first column alone, while the activity and user lists take
    // columns 1 and 2.
    b.on(b.item(view, "popManagedViewStats", QStringLiteral("&Statistics Tracking")),
         [win] { managedViewFiltered(*win, "statistics", true); });
    // In the grouping by user the entry leads to the logons list; in the other views it opens the
    // user list, filtered by the selected session if there is one.
    b.on(b.item(view, "popManagedViewUserID", QStringLiteral("&UserID Tracking")), [win] {
        if (currentView == QLatin1String("tracked_userid"))
            usageList("logons");
        else
            managedViewFiltered(*win, "userid", false);
    });
    b.sep(managed, "popManagedSep");
    QMenu* logs = b.menu(managed, "popManagedLogs", QStringLiteral("&Server Logs"));
    b.verb(b.item(logs, "popManagedLogsSession", QStringLiteral("&Session Log")), "ViewSession");
    b.verb(b.item(logs, "popManagedLogsProtocol", QStringLiteral("&Handler Log")), "ViewProtocol");
    b.verb(b.item(logs, "popManagedLogsSocket", QStringLiteral("S&ocket Log")), "ViewTraffic");
    // Accepts the same five views as editProperties, since their rows stand for single devices. In
    // other views a click does nothing.
    b.on(b.item(managed, "popManagedDelete", QStringLiteral("De&lete")), [] {
        static const QStringList views = {QStringLiteral("tracked_devices"), QStringLiteral("by_uniqueid"),
                                          QStringLiteral("tracked_country_by"), QStringLiteral("tracked_division_by"),
                                          QStringLiteral("tracked_location_by")};
        if (views.contains(currentView))
            UsageTracking_Delete();
    });
    b.sep(managed, "popManagedSep1");
    b.on(b.item(managed, "popManagedExport", QStringLiteral("E&xport List")), [] { Connections_ListExport(); });
    b.verb(b.item(managed, "popManagedRemoteControl", QStringLiteral("&Device Remote Control")),
           "UsageTrackingClientSetting");
    b.on(b.item(managed, "popManagedRefresh", QStringLiteral("&Refresh")), [] { managedRefresh(); });

    QMenu* admin = b.menu(&w, "popAdmin", QStringLiteral("Administrator"));
    b.verb(b.item(admin, "popAdminCreate", QStringLiteral("&Create")), "Create");
    b.verb(b.item(admin, "popAdminEdit", QStringLiteral("&Edit")), "Edit");
    b.verb(b.item(admin, "popAdminDelete", QStringLiteral("&Delete")), "Delete");
    b.on(b.item(admin, "popAdminActivate", QStringLiteral("Enab&le")),
         [win] { RunGuarded("popAdminActivate_Click", [win] { userStatus(*win, false); }); });
    b.on(b.item(admin, "popAdminExpire", QStringLiteral("Set to E&xpired")),
         [win] { RunGuarded("popAdminExpire_Click", [win] { userStatus(*win, true); }); });
    b.on(b.item(admin, "popAdminChangePassword", QStringLiteral("Change &Password")), [win] {
        RunGuarded("popAdminChangePassword_Click", [win] {
            if (ui::ListRow* row = selectedRow(*win))
                UserAdmin_ChangeExpiredPassword(row->text(0));
        });
    });

    // The session menu: the live-sessions feature sets which entries show; the verbs run deferred.
    QMenu* session = b.menu(&w, "popConnection", QStringLiteral("&Connections"));
    b.verb(b.item(session, "popConnectionDetails", QStringLiteral("&Details")), "Details");
    QMenu* file = b.menu(session, "popConnectionFile", QStringLiteral("&File"));
    b.verb(b.item(file, "popConnectionFileSend", QStringLiteral("&Send to Device")), "SendFileReliable");
    b.verb(b.item(file, "popConnectionFileReceive", QStringLiteral("&Receive from Device")), "RecvFileReliable");
    QMenu* commands = b.menu(session, "popConnectionCommand", QStringLiteral("&Commands"));
    b.verb(b.item(commands, "popConnectionCommandMessage", QStringLiteral("Send &Message")), "SendMessage");
    b.verb(b.item(commands, "popConnectionCommandMnemonic", QStringLiteral("Send M&nemonic Command")), "SendMnemonic");
    b.verb(b.item(commands, "popConnectionCommandClearLog", QStringLiteral("&Clear Client Log File")), "ClearLog");
    b.verb(b.item(commands, "popConnectionCommandEditINI", QStringLiteral("&Edit Client INI File")), "EditINI");
    b.verb(b.item(commands, "popConnectionCommandResendSettings", QStringLiteral("Resend &All Client Settings")),
           "ResendSettings");
    b.verb(b.item(commands, "popConnectionCommandExecute", QStringLiteral("E&xecute Remote Program/Command")),
           "ExecuteRemoteProgram");
    b.verb(b.item(commands, "popConnectionCommandRestart", QStringLiteral("Re&start Client")), "RestartClient");
    b.verb(b.item(commands, "popConnectionCommandReboot", QStringLiteral("Re&boot Device")), "RebootDevice");
    QMenu* scanner = b.menu(session, "popConnectionScanner", QStringLiteral("&Scanner"));
    b.verb(b.item(scanner, "popConnectionScannerSoftScan", QStringLiteral("&Trigger a Soft Scan")), "SoftScan");
    b.verb(b.item(scanner, "popConnectionScannerDisable", QStringLiteral("&Disable Scanner Laser")), "DisableScan");
    b.verb(b.item(scanner, "popConnectionScannerEnable", QStringLiteral("&Enable Scanner Laser")), "EnableScan");
    QMenu* diag = b.menu(session, "popConnectionDiagnostics", QStringLiteral("D&iagnostics"));
    b.verb(b.item(diag, "popConnectionDiagnosticsRadioStats", QStringLiteral("&Radio Stats")), "RadioStats");
    b.verb(b.item(diag, "popConnectionDiagnosticsEchoTest", QStringLiteral("&Echo Test")), "EchoTest");
    QMenu* sview = b.menu(session, "popConnectionView", QStringLiteral("&View"));
    b.verb(b.item(sview, "popConnectionViewRadio", QStringLiteral("&Radio Config")), "ViewRadio");
    b.verb(b.item(sview, "popConnectionViewNet", QStringLiteral("&Network Config")), "ViewNet");
    b.verb(b.item(sview, "popConnectionViewDevice", QStringLiteral("Client &INI File")), "ViewDevice");
    b.verb(b.item(sview, "popConnectionViewFile", QStringLiteral("Remote &File")), "ViewFile");
    b.verb(b.item(sview, "popConnectionViewLog", QStringLiteral("&Client Log")), "ViewLog");
    b.verb(b.item(sview, "popConnectionViewTamselAgent", QStringLiteral("&Tamsel Agent Log")), "ViewTamselAgent");
    b.verb(b.item(sview, "popConnectionViewSession", QStringLiteral("&Session Log")), "ViewSession");
    // Starts hidden, and its first caption has no command behind it. It works only once it has
    // been relabelled to one of the two log captions tested below.
    QAction* capture = b.item(sview, "popConnectionViewCapture", QStringLiteral("Device Screen C&apture"));
    capture->setVisible(false);
    b.on(capture, [win, capture] {
        if (capture->text() == QLatin1String("ZARN Session Log"))
            win->popupCommand(QStringLiteral("ViewZARNSession"));
        else if (capture->text() == QLatin1String("VT-VELMORA Session Log"))
            win->popupCommand(QStringLiteral("ViewVTACLSession"));
    });
    b.verb(b.item(sview, "popConnectionViewProtocol", QStringLiteral("&Handler Log")), "ViewProtocol");
    b.verb(b.item(sview, "popConnectionViewTraffic", QStringLiteral("S&ocket Log")), "ViewTraffic");
    b.verb(b.item(sview, "popConnectionsViewZipAllLogs", QStringLiteral("&Zip All Session Logs")), "ZipSessionLogs");
    b.verb(b.item(sview, "popConnectionViewUsage", QStringLiteral("&Usage Tracking")), "ViewUsage");
    b.verb(b.item(sview, "popConnectionViewDump", QStringLiteral("Session Screen &Dump")), "ViewDump");
    b.verb(b.item(sview, "popConnectionExportMap", QStringLiteral("Export Screen &Map")), "ExportMap");
    b.sep(session, "popConnectionSep6");
    b.verb(b.item(session, "popConnectionMonitor", QStringLiteral("&Monitor Session")), "Monitor");
    b.verb(b.item(session, "popConnectionShare", QStringLiteral("&Share Session")), "Share");
    b.verb(b.item(session, "popConnectionControl", QStringLiteral("Ta&ke Control")), "Control");
    b.verb(b.item(session, "popConnectionTransfer", QStringLiteral("T&ransfer Session")), "Transfer");
    b.sep(session, "popConnectionSep0");
    b.verb(b.item(session, "popConnectionDisconnect", QStringLiteral("Disco&nnect Device")), "Disconnect");
    b.verb(b.item(session, "popConnectionTerminate", QStringLiteral("&Terminate Session")), "Terminate");
    b.sep(session, "popConnectionSepManageDevice");
    b.verb(b.item(session, "popConnectionLaunchMobi", QStringLiteral("&Launch MobiControl")), "LaunchMobi");

    QMenu* subnet = b.menu(&w, "popSubnet", QStringLiteral("Subnet"));
    b.on(b.item(subnet, "popSubnetEdit", QStringLiteral("&Edit Description")),
         [win] { RunGuarded("popSubnetEdit_Click", [win] { subnetDescription(*win); }); });

    // Must stay last: the rules are attached to menus found by name, and one built after this call
    // would be skipped without notice.
    wireOpeningRules(w);
}

// Gathers in one place what the popup rules need, so they can decide from values alone. Take it
// after the click has been applied to the selection, because row count, selection and row texts
// are read from the list as it stands now.
ListFacts currentListFacts(FrmAdmin& w)
{
    ListFacts f;
    f.view = currentView;
    f.build = currentBuild();
    f.loggedOn = loggedOn();
    f.allowed = rightAllowed;
    f.rowCount = w.lvAdmin->rowCount();
    f.selectedCount = mListview_CountSelections(w.lvAdmin);
    // With no selected row these fields keep their defaults. Type and status are columns 1 and 4,
    // whatever the current view puts there; userStatus reads the same column 4 for its toggle.
    if (ui::ListRow* row = selectedRow(w)) {
        f.hasSelection = true;
        f.selectedText = row->text(0);
        f.selectedKey = row->key();
        f.selectedType = subItem(row, 1);
        f.selectedStatus = subItem(row, 4);
        f.accountActive = row->tag() == QLatin1String("1");
    }
    f.deviceGroupCopied = DeviceMaint_HasCopy();
    f.tapSpotsCopied = Spots_HasCopy();
    f.tilesCopied = copiedTileCol != nullptr;
    f.lastListType = usageBackState().lastListKind;
    return f;
}

// Runs for each press in the list, before the list handles it. In the servers view any button
// makes the row's server the current one; after that only the right button goes on to a popup.
void lvAdmin_MouseDown(FrmAdmin& w, Qt::MouseButtons buttons, const QPoint& pos)
{
    RunGuarded("lvAdmin_MouseDown", [&] {
        ui::ListView* list = w.lvAdmin;
        // Applies the press to the row under the pointer and returns it, or null over empty space.
        // NoUpdate makes the row current without dropping the other selected rows, so a menu can
        // act on a multiple selection.
        const auto pick = [list, pos] {
            ListView_ProcessRightClick(list, pos);
            auto* row = static_cast<ui::ListRow*>(list->itemAt(pos));
            if (row) {
                list->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
                row->setSelected(true);
            }
            return row;
        };
        if (currentView == QLatin1String("servers")) {
            ui::ListRow* row = pick();
            if (row && row->isSelected()) {
                // The row's key is the server's node key: address and port.
                const QString key = row->key().mid(3);
                // serverList is searched without the three leading characters, while the tree
                // knows its node by the full key, so the two look-ups use different forms of it. A
                // server that isn't found leaves the current one in place.
                if (auto server = serverList ? serverList->Item(key) : nullptr) {
                    Servers_SetCurrentServer(server);
                    w.tvAdmin->selectNode(row->key());
                }
            }
        }
        if (!(buttons & Qt::RightButton))
            return;
        // Has to come before currentListFacts, or the menu would be chosen for the row selected
        // before the click.
        pick();
        const PopupChoice choice = listPopup(currentListFacts(w));
        // The states are applied even when no menu was chosen, unlike in tvAdmin_MouseDown, which
        // returns first.
        applyMenuAccess(&w, choice.entries);
        if (choice.menu.isEmpty())
            return;
        QMenu* menu = findMenu(w, choice.menu);
        // The session menu is handed over whole: Connections_ProcessMenu takes care of it from
        // here, and the common way of showing a popup is left out.
        if (choice.menu == QLatin1String("popConnection")) {
            Connections_ProcessMenu(menu);
            return;
        }
        showPopupMenu(menu, QCursor::pos());
    });
}

// Opens the popup for the node under the pointer, making its server current first so that the menu
// describes the right one.
void tvAdmin_MouseDown(FrmAdmin& w, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& pos)
{
    RunGuarded("tvAdmin_MouseDown", [&] {
        // While an exchange with a server is running the click is ignored, so the current server
        // can't be switched underneath it. A click with Shift, Ctrl or Alt held is ignored as
        // well.
        if (commsBusy || button != Qt::RightButton
            || (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            return;
        auto* node = static_cast<ui::TreeNode*>(w.tvAdmin->itemAt(pos));
        if (!node)
            return;
        {
            // Making the node current would otherwise raise the tree's selection signals and run
            // whatever listens to them. The inner block ends the silence before the server is
            // switched.
            const QSignalBlocker quiet(w.tvAdmin);
            w.tvAdmin->setCurrentItem(node);
        }
        const QString key = node->key();
        if (key.startsWith(QLatin1String("IP-"))) {
            const QString address = key.mid(3);
            auto server = serverList ? serverList->Item(address) : nullptr;
            // A right click on the server that is already current leaves it alone rather than
            // setting it again.
            if (server && (!currentServer || currentServer->key() != server->key()))
                Servers_SetCurrentServer(server);
        }
        // Evaluated after the switch, so the key of the current server and the list facts, build
        // and logon state included, belong to the clicked server.
        const PopupChoice choice = treePopup(key, currentServer ? currentServer->key() : QString(), currentListFacts(w));
        if (choice.menu.isEmpty())
            return;
        applyMenuAccess(&w, choice.entries);
        showPopupMenu(findMenu(w, choice.menu), QCursor::pos());
    });
}

void tvAdmin_DblClick(FrmAdmin& w)
{
    RunGuarded("tvAdmin_DblClick", [&] {
        ui::TreeNode* node = w.tvAdmin->selectedNode();
        // Only server nodes are opened; other nodes are left as they are.
        if (node && node->key().startsWith(QLatin1String("IP-")))
            node->setExpanded(true);
    });
}

// Opens what the selected row stands for; double click, Return and Enter all end here. The outer
// chain tests the view, and the menu-like views then test the row's key. A view or key without a
// branch does nothing, so a new view needs an entry here.
void lvAdmin_DblClick(FrmAdmin& w)
{
    RunGuarded("lvAdmin_DblClick", [&] {
        ui::ListRow* row = selectedRow(w);
        if (!row)
            return;
        const QString& v = currentView;
        // Copied now because most branches put another list in place of this one, which may delete
        // the row.
        const QString key = row->key();
        const QString text = row->text(0);
        const int build = currentBuild();
        const auto is = [&v](const char* name) { return v == QLatin1String(name); };
        const auto keyIs = [&key](const char* name) { return key == QLatin1String(name); };

        if (is("servers")) {
            // A refused logon returns to a freshly built server list. On success the management
            // list is filled first and the server's tree nodes after it.
            if (Authenticate(false)) {
                ui::setHourglass(true);
                Admin_Manage_ListSetup();
                Admin_Manage_ListLoad();
                Servers_TreeBuildNodes(currentServer);
                ui::setHourglass(false);
            } else {
                showServerList();
            }
        } else if (is("manage")) {
            if (keyIs("connections")) {
                // Servers below build 129 go straight to the list of all sessions; from 129 on the
                // user first picks a grouping. So 128 shows sessions and 129 shows groups.
                if (build < 129) {
                    Connections_DisplayAll();
                } else {
                    Connections_Group_ListSetup();
                    Connections_Group_ListLoad(w.lvAdmin);
                }
            } else if (keyIs("emulation_settings")) {
                Admin_EmulationSettings_ListSetup();
                Admin_EmulationSettings_ListLoad();
            } else if (keyIs("client_configuration")) {
                Admin_ClientConfiguration_ListSetup();
                Admin_ClientConfiguration_ListLoad();
            } else if (keyIs("server_configuration")) {
                Admin_ServerConfiguration_ListSetup();
                Admin_ServerConfiguration_ListLoad();
            } else if (keyIs("tracked_devices")) {
                UsageTracking_Groupings_ListSetup();
                UsageTracking_Groupings_ListLoad();
            } else if (keyIs("tamsel_server")) {
                TamselServer_ListSetup();
                TamselServer_ListLoad();
            } else if (keyIs("user_administration")) {
                UserAdmin_UserAdmin_ListSetup();
                UserAdmin_UserAdmin_ListLoad();
            } else if (keyIs("change_user_password")) {
                // The argument says which of the four passwords is changed: 0 user, 1
                // administrator, 2 connection list, 3 subnet list.
                Servers_ChangePassword_Click(0);
            } else if (keyIs("change_admin_password")) {
                Servers_ChangePassword_Click(1);
            } else if (keyIs("change_connlist_password")) {
                Servers_ChangePassword_Click(2);
            } else if (keyIs("change_subnetlist_password")) {
                Servers_ChangePassword_Click(3);
            }
        } else if (is("groups")) {
            // Compared by prefix, so a key may carry more text after the name. The last branch
            // takes everything left over as the grouping by device group.
            if (key.startsWith(QLatin1String("all_connections")))
                Connections_DisplayAll();
            else if (key.startsWith(QLatin1String("by_subnet")))
                Connections_ByGroup(QStringLiteral("S"));
            else if (key.startsWith(QLatin1String("by_devicetype")))
                Connections_ByGroup(QStringLiteral("T"));
            else
                Connections_ByGroup(QStringLiteral("G"));
        } else if (is("groups_subnet")) {
            // Subnets have no second level: the sessions follow at once, with an empty group name.
            // Device types and device groups first lead to their subnets below.
            Connections_ByGroupSubnetSessions(QStringLiteral("S"), QString(), text);
        } else if (is("groups_devicetype") || is("groups_devicegroup")) {
            Connections_ByGroupSubnets(is("groups_devicetype") ? QStringLiteral("T") : QStringLiteral("G"), text);
        } else if (is("group_subnets")) {
            // The tag holds the kind of grouping in its first character and the group's name after
            // it: "GWarehouse" splits into "G" and "Warehouse". It is read before the call because
            // the list is about to show something else.
            const QString tag = w.lvAdmin->tag();
            Connections_ByGroupSubnetSessions(tag.left(1), tag.mid(1), text);
        } else if (is("connections")) {
            // The session may have ended since the list was filled; then nothing happens. The
            // right is checked against this session, not just in general.
            const auto session = serverLink().currentConnections.Item(text);
            if (session && UserAdmin_IsAllowedConnection(*session, RIGHT_CONN_VIEW_DETAILS))
                Connections_Details();
        } else if (is("emulation_settings")) {
            if (keyIs("telnet_hosts"))
                HostGroups_Configure();
            else if (keyIs("device_groups"))
                Devices_Configure(QString());
            else if (keyIs("keyboard_maps"))
                KeyboardList_Configure(QString(), QString(), false);
            else if (keyIs("tap_spots"))
                Spots_Configure();
            else if (keyIs("brio_panels"))
                BrioPanels_Configure();
            else if (keyIs("session_partners"))
                Partners_Configure();
        } else if (is("client_configuration")) {
            if (keyIs("device_settings"))
                DeviceSettings_Configure();
            else if (keyIs("software_deployment"))
                Deployment_Configure();
            else if (keyIs("marrowset") || keyIs("marrowcall"))
                Marrowset_Configure(key);
        } else if (is("server_configuration")) {
            if (keyIs("server_alerts"))
                Alerts_Display();
            else if (keyIs("tamsel_agent"))
                TamselAgent_Configure();
            else if (keyIs("server_settings"))
                Settings_Configure();
            else if (keyIs("server_terminate"))
                Connections_TerminateServer();
        } else if (is("hosts")) {
            // From here to the deployment view a right is asked for first, and without it the
            // double click is silently ignored. Several of them need only the right to view,
            // although the function called is named for editing.
            if (may(RIGHT_HOSTS_VIEW))
                HostGroups_Edit();
        } else if (is("devices")) {
            if (may(RIGHT_DEVGROUPS_VIEW))
                DeviceMaint_Update();
        } else if (is("keyboards")) {
            if (may(RIGHT_KEYMAPS_VIEW))
                Keyboard_Update();
        } else if (is("tapspots")) {
            if (may(RIGHT_TAPSPOTS_VIEW))
                Spots_Collection_Update();
        } else if (is("briopanels")) {
            if (may(RIGHT_BRIOPANELS_VIEW))
                BrioPanels_Design();
        } else if (is("session_partners")) {
            if (may(RIGHT_PARTNERS_EDIT))
                Partner_Update();
        } else if (is("manage_screenreco")) {
            if (may(RIGHT_HOSTS_VIEW))
                ScreenReco_ManageScreenReco_Update(serverLink());
        } else if (is("device_settings")) {
            if (may(RIGHT_CLIENTSETTINGS_EDIT))
                DeviceSettings_Edit();
        } else if (is("deployment")) {
            if (may(RIGHT_DEPLOY_VIEW))
                Deployment_Update();
        } else if (is("marrowset") || is("marrowcall")) {
            Marrowset_Profile_Edit();
        } else if (is("tracked_groupings")) {
            bool done = false;
            // The matching prefix is passed on, not the row's whole key, so extra text after the
            // name is dropped. If none fits, the row is either the usage settings or, failing
            // that, the list of tracked devices.
            for (const char* prefix : {"tracked_country", "tracked_division", "tracked_location", "tracked_userid"}) {
                if (key.startsWith(QLatin1String(prefix))) {
                    usageList(prefix);
                    done = true;
                    break;
                }
            }
            if (!done) {
                if (key.startsWith(QLatin1String("usage_settings")))
                    UsageTracking_Settings_ListLoad(true);
                else
                    usageList("tracked_devices");
            }
        } else if (is("tracked_country") || is("tracked_division") || is("tracked_location")) {
            // One level down has the same name with "_by" added, so "tracked_country" opens
            // "tracked_country_by". The temporary byte array lives until the call returns, which
            // is as long as the pointer is needed.
            usageList((v + QStringLiteral("_by")).toLatin1().constData());
        } else if (is("by_uniqueid") || is("tracked_devices") || is("tracked_country_by") || is("tracked_division_by")
                   || is("tracked_location_by")) {
            editProperties();
        } else if (is("usage_settings")) {
            if (may(RIGHT_USAGE_SETTINGS))
                UsageTracking_Setting_Edit();
        } else if (is("tamsel_server")) {
            if (keyIs("tamsel_launch") && may(RIGHT_TAMSEL_VIEW))
                TamselServer_Launch();
            else if (keyIs("tamsel_settings") && may(RIGHT_TAMSEL_SETTINGS))
                TamselServer_Settings_ListLoad(true);
        } else if (is("tamsel_settings")) {
            if (may(RIGHT_TAMSEL_SETTINGS))
                TamselServer_Setting_Edit();
        } else if (is("users")) {
            if (keyIs("list_users"))
                UserAdmin_Users_ListProcess();
            else if (keyIs("list_groups"))
                UserAdmin_Groups_ListProcess(true);
            else if (keyIs("administration_settings"))
                UserAdmin_Settings_ListLoad(true);
        } else if (is("administrator_users")) {
            // Rows whose column 1 reads "Administrator" can't be opened for editing.
            if (subItem(row, 1) != QLatin1String("Administrator"))
                UserAdmin_User_Edit();
        } else if (is("administrator_groups")) {
            UserAdmin_Group_Edit();
        } else if (is("administrator_settings")) {
            if (may(RIGHT_ADMIN_SETTINGS_EDIT))
                UserAdmin_Setting_Edit();
        } else if (is("alerts")) {
            Alerts_Description();
        }
    });
}

// Carries out the plan that columnClick makes from view, column and present order. Besides
// sorting, a plan can ask for the choice to be stored in the ini file and for the globals of the
// server sort to follow.
void lvAdmin_ColumnClick(FrmAdmin& w, int column)
{
    RunGuarded("lvAdmin_ColumnClick", [&] {
        using How = ColumnClickPlan::How;
        ui::ListView* list = w.lvAdmin;
        // The order is coded as 0 for ascending and 1 for descending; the lambda below turns it
        // back.
        const SortState cur{list->sortKey(), list->sortOrder() == Qt::DescendingOrder ? 1 : 0};
        // Qt counts columns from 0, columnClick and ListView_SuperSort from 1: the first column
        // arrives as 0 and is passed on as 1.
        const int k = column + 1;
        const ColumnClickPlan plan = columnClick(currentView, k, cur, currentBuild());
        const auto order = [](int o) { return o == 0 ? Qt::AscendingOrder : Qt::DescendingOrder; };
        // The statistics list stores before it sorts.
        if (plan.how == How::TypedToggle && !plan.section.isEmpty())
            ini::writeString(iniPath(), plan.section, QStringLiteral("sort_column"), plan.stored);
        switch (plan.how) {
        case How::Nothing:
            // Leaves the whole handler, so nothing is mirrored or stored either.
            return;
        case How::Text:
            list->sortBy(plan.next.column, order(plan.next.order));
            ListView_IndicateSortColumn(list);
            break;
        case How::Reverse:
            // Only the direction changes; the list keeps the key it is sorted by.
            list->setSortOrder(order(plan.next.order));
            break;
        case How::Typed:
            // The direction comes from the plan and has to be set before the sort. In the toggling
            // case below it isn't set here at all.
            list->setSortOrder(order(plan.next.order));
            ListView_SuperSort(list, k, false);
            break;
        case How::TypedToggle:
            ListView_SuperSort(list, k);
            ListView_IndicateSortColumn(list);
            break;
        case How::ThenBy:
            // Sorts by the lesser key first and the main key second, so rows that are equal in 2
            // stay in the order of 3. Rows (b,2), (a,2), (a,1) become (a,1), (b,2), (a,2) and then
            // (a,1), (a,2), (b,2). Without sortNow the first order might not have been carried out
            // before the second is set.
            list->sortBy(3, Qt::AscendingOrder);
            list->sortNow();
            list->sortBy(2, Qt::AscendingOrder);
            ListView_IndicateSortColumn(list);
            break;
        }
        // Keeps the shared globals in step with the order now on screen.
        if (plan.mirrorServerSort) {
            serverSortColumn = plan.next.column;
            serverSortOrder = plan.next.order;
        }
        // The other kinds store after sorting, so an exception in the sort leaves the stored
        // column unchanged.
        if (plan.how != How::TypedToggle && !plan.section.isEmpty())
            ini::writeString(iniPath(), plan.section, QStringLiteral("sort_column"), plan.stored);
    });
}

// Works in two parts: the checks on view, row and file count may show messages, while everything
// from the session look-up on fails quietly. go carries the result of the first part to the
// second.
void lvAdmin_OLEDragDrop(FrmAdmin& w, const QStringList& files, const QPoint& pos)
{
    std::shared_ptr<clsConnection> session;
    QString sessionId;
    bool go = false;
    RunGuarded("lvAdmin_OLEDragDrop", [&] {
        if (currentView != QLatin1String("connections"))
            return;
        auto* row = static_cast<ui::ListRow*>(w.lvAdmin->itemAt(pos));
        if (!row)
            return;
        // The drop target becomes the current row, so the user sees which device the file is meant
        // for.
        w.lvAdmin->setCurrentRow(row);
        // An empty list gets the same message as several files, for instance after a drop of
        // nothing but web addresses.
        if (files.size() != 1) {
            ui::MsgBox(QStringLiteral("You can only transfer one file at a time to a device."), ui::Buttons::OK,
                       ui::Icon::Exclamation, QStringLiteral("Drag and Drop File Transfer"));
            return;
        }
        sessionId = row->text(0);
        go = true;
    });
    if (!go)
        return;
    try {
        session = serverLink().currentConnections.Item(sessionId);
        if (!session)
            return;
        // The drag usually starts in another program, so the window is brought forward before a
        // dialog can appear.
        w.activateWindow();
        // The right is tested before the device is, and both before the send dialog opens; if
        // either test fails the drop ends there.
        if (!UserAdmin_IsAllowedConnection(*session, RIGHT_CONN_FILE_TRANSFER))
            return;
        if (!Connection_IsAwake(currentServer, *session))
            return;
        Reliable_SendDialog(currentServer, session->sessionID, session->deviceType, session->IPAddress,
                            session->macAddress, files.first());
    } catch (...) {
        // From the look-up on, a failure ends the drop quietly.
    }
}

void popConnectionsRefresh_Click(FrmAdmin& w)
{
    RunGuarded("popConnectionsRefresh_Click", [&] {
        if (currentBuild() >= 129) {
            const QString tag = w.lvAdmin->tag();
            // A tag of 66 characters describes a session list: 1 for the kind of grouping, 50 for
            // the group's name and 15 for the subnet, the last two padded. "G", "Warehouse" and
            // "10.1.2" come back out after trimming. A single letter S, T or G stands for a list
            // of groups instead.
            if (tag.size() == 66)
                Connections_ByGroupSubnetSessions(tag.left(1), tag.mid(1, 50).trimmed(), tag.right(15).trimmed());
            else if (tag == QLatin1String("S") || tag == QLatin1String("T") || tag == QLatin1String("G"))
                Connections_ByGroup(tag);
            return;
        }
        // Older servers have no groupings. The list is filled again only if the sessions could be
        // collected, so after a failure the old rows stay.
        if (!commsBusy && Connections_Collect_Reliable())
            Connections_ListLoad();
    });
}

// Shows the current view again, mostly through the call that opened it. Views without a branch,
// such as "manage", are left as they are. Unlike the handlers that use RunGuarded, this one drops
// errors without a report.
void Admin_RefreshList(FrmAdmin& w)
{
    try {
        const QString& v = currentView;
        const auto is = [&v](const char* name) { return v == QLatin1String(name); };
        static const QStringList usage = {
            QStringLiteral("tracked_devices"), QStringLiteral("tracked_country"), QStringLiteral("tracked_country_by"),
            QStringLiteral("tracked_division"), QStringLiteral("tracked_division_by"), QStringLiteral("tracked_location"),
            QStringLiteral("tracked_location_by"), QStringLiteral("by_uniqueid"), QStringLiteral("session"),
            QStringLiteral("statistics"), QStringLiteral("activity"), QStringLiteral("userid")};
        if (is("alerts")) {
            Alerts_Display();
        } else if (is("connections")) {
            if (currentBuild() < 129) {
                if (!commsBusy && Connections_Collect_Reliable())
                    Connections_ListLoad();
            } else {
                const QString tag = w.lvAdmin->tag();
                // The same 66-character layout as in popConnectionsRefresh_Click. Any other tag
                // means the list isn't narrowed to a group, so all sessions are fetched with "A".
                if (tag.size() == 66)
                    Connections_ByGroupSubnetSessions(tag.left(1), tag.mid(1, 50).trimmed(), tag.right(15).trimmed());
                else
                    Connections_ByGroupSubnetSessions(QStringLiteral("A"), QString(), QString());
            }
        } else if (is("groups_subnet")) {
            Connections_ByGroup(QStringLiteral("S"));
        } else if (is("groups_devicetype")) {
            Connections_ByGroup(QStringLiteral("T"));
        } else if (is("groups_devicegroup")) {
            Connections_ByGroup(QStringLiteral("G"));
        } else if (is("group_subnets")) {
            // Split as in lvAdmin_DblClick: the first character is the kind, the rest the group's
            // name.
            const QString tag = w.lvAdmin->tag();
            Connections_ByGroupSubnets(tag.left(1), tag.mid(1));
        } else if (is("servers")) {
            Servers_QueryAll();
        } else if (usage.contains(v)) {
            usageList("");
        } else if (is("hosts")) {
            HostGroups_Configure();
        } else if (is("devices")) {
            Devices_Configure(QString());
        } else if (is("keyboards")) {
            KeyboardList_Configure(QString(), QString(), false);
        } else if (is("device_settings")) {
            DeviceSettings_Configure();
        } else if (is("deployment")) {
            Deployment_Configure();
        } else if (is("session_partners")) {
            Partners_Configure();
        } else if (is("marrowset") || is("marrowcall")) {
            // The name of the view doubles as the key that lvAdmin_DblClick passes to this
            // function.
            Marrowset_Configure(v);
        } else if (is("administrator_users")) {
            UserAdmin_Users_ListProcess();
        } else if (is("administrator_groups")) {
            UserAdmin_Groups_ListProcess(true);
        } else if (is("administrator_settings")) {
            UserAdmin_Settings_ListLoad(true);
        }
    } catch (...) {
        // The refresh command ignores errors.
    }
}

} // namespace qv::admin
