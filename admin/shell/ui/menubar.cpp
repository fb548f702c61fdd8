/*
 * Ties the entries of the main window's menu bar to the functions that carry them out. The wiring
 * looks each entry up by its object name once, so the window must have created its menus before.
 * The commands take no server from the menu: they read the shared current server at the moment of
 * the click, so a change of server needs no new wiring. Some commands run inside a small wrapper
 * that drops or shows their exceptions, and some ask for a logon or a right before they open a
 * view.
 */
#include "admin/core/ui/errorbox.h"
#include "admin/shell/ui/menubar.h"

#include "admin/core/globals.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/ui/shellroutines.h"
#include "admin/logon/authenticate.h"
#include "admin/logon/serverpasswords.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/frmserverip.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/shell/features.h"
#include "admin/shell/ui/adminviews.h"
#include "admin/shell/ui/frmaboutbox.h"
#include "admin/shell/ui/frmadmin.h"
#include "admin/shell/ui/frmoptions.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QAction>
#include <QMenu>

#include <exception>

namespace qv::admin {

namespace {


// Runs a command; title empty: errors are ignored, else shown in the common error box.
template <typename F>
void run(const char* title, F&& body)
{
    // Only exceptions derived from std::exception stop here; others pass on to the caller. The
    // title is also the switch: nullptr makes a failure silent.
    try {
        body();
    } catch (const std::exception& e) {
        if (title)
            ShowUnexpectedError(title, e);
    }
}

// Holds the window by reference, so it may live only as long as the wiring call; the connections
// it makes do not refer back to it.
struct Wiring {
    FrmAdmin& w;

    template <typename F>
    void on(const char* name, F&& f) const
    {
        // An entry the window does not have is skipped without a message, so a misspelt name shows
        // up only as a dead menu entry. With the window as context object, Qt drops the connection
        // when the window is destroyed.
        if (QAction* a = w.findChild<QAction*>(QString::fromLatin1(name)))
            QObject::connect(a, &QAction::triggered, &w, std::forward<F>(f));
    }
};

// The kinds are the same names that begin the tree's usage nodes, so the menu and the tree open
// the same lists.
void usage(const char* kind)
{
    UsageTracking_ListProcess(QString::fromLatin1(kind), QString(), QString());
}

} // namespace

void mnuServerLogOff_Click()
{
    run(nullptr, [] {
        if (!currentServer)
            return;
        // Log off: the server is marked as not responding first and the servers are queried
        // afterwards. The logon branch below is not reached.
        if (currentServer->serverAuthenticated) {
            Servers_MarkNoResponse(*currentServer);
            Servers_QueryAll();
            return;
        }
        // Log on: success opens the manage view and builds the server's tree nodes; a refused
        // logon falls back to the server list.
        if (Authenticate(false)) {
            Admin_Manage_ListSetup();
            Admin_Manage_ListLoad();
            Servers_TreeBuildNodes(currentServer);
        } else {
            Servers_ListSetup();
            Servers_ListLoad(false);
        }
    });
}

void Admin_ViewServerLog(const char* fileName, const char* title, bool logOnFirst)
{
    run("mnuLogsView_Click", [&] {
        // While another exchange with a server is running the click is dropped, not queued.
        if (commsBusy)
            return;
        // The logon comes before the fetch, and a refused one ends the command without a further
        // message from here.
        if (logOnFirst && !Authenticate(false))
            return;
        logZipRunning = false;
        QString name = QString::fromLatin1(fileName);
        // The log is shown only after the fetch succeeded, from the logs folder below the data
        // path.
        if (LogFileGet(currentServer, name, QString()))
            Logging_Show(currentServer, dataPath + QStringLiteral("/logs/"), name, QString::fromLatin1(title), QString(),
                         QString());
    });
}

// To be called once per window: a second call would connect each entry again and run its command
// twice per click.
void wireMenuBar(FrmAdmin& w)
{
    const Wiring m{w};
    FrmAdmin* win = &w;

    m.on("mnuFileOptions", [] { Options_Configure(); });
    m.on("mnuFileExit", [win] { win->close(); });

    m.on("mnuServerAdd", [] { Servers_Add(); });
    m.on("mnuServerEdit", [] { Servers_Edit(); });
    m.on("mnuServerQuickAdd", [] { Servers_QuickConnect(); });
    m.on("mnuServerDelete", [win] {
        run(nullptr, [win] {
            // The shared pointer is a copy, so the server object stays alive here even if the
            // deletion changes the current server.
            std::shared_ptr<clsServer> target = currentServer;
            if (currentView == QLatin1String("servers")) {
                // In the server list the selected row decides, not the current server. A row can
                // be current without being selected; then the current server remains the target.
                ui::ListRow* row = win->lvAdmin->currentRow();
                // The first three characters of the row key are a prefix to the list key:
                // IP-hostA:4000 looks up hostA:4000.
                if (row && row->isSelected() && serverList)
                    target = serverList->Item(row->key().mid(3));
            }
            Servers_Delete(target);
        });
    });
    m.on("mnuServerPrintList", [] { Servers_ListPrint(); });
    m.on("mnuServerExportList", [] { Connections_ListExport(); });
    m.on("mnuServerLogOff", [] { mnuServerLogOff_Click(); });

    // The letter picks the grouping: S by subnet, T by device type, G by device group. The tree's
    // nodes pass the same letters.
    m.on("mnuConnectionsBySubnet", [] { Connections_ByGroup(QStringLiteral("S")); });
    m.on("mnuConnectionsByDeviceType", [] { Connections_ByGroup(QStringLiteral("T")); });
    m.on("mnuConnectionsByDeviceGroup", [] { Connections_ByGroup(QStringLiteral("G")); });
    m.on("mnuConnectionsAllConnections", [] { Connections_DisplayAll(); });
    m.on("mnuConfigureHosts", [] { HostGroups_Configure(); });
    m.on("mnuConfigureDevices", [] { Devices_Configure(QString()); });
    m.on("mnuConfigureKeyboards", [] { KeyboardList_Configure(QString(), QString(), false); });
    m.on("mnuConfigureSpots", [] {
        if (Authenticate(false)) {
            Spots_Collections_ListSetup();
            Spots_Collections_ListLoad();
        }
    });
    m.on("mnuConfigureBrioPanels", [] { run(nullptr, [] { BrioPanels_Configure(); }); });
    m.on("mnuSessionPartners", [] { Partners_Configure(); });
    m.on("mnuConfigureSettings", [] { DeviceSettings_Configure(); });
    m.on("mnuConfigureSoftware", [] { Deployment_Configure(); });
    m.on("mnuMarrowcall", [] { Marrowset_Configure(QStringLiteral("marrowcall")); });
    m.on("mnuMarrowset", [] { Marrowset_Configure(QStringLiteral("marrowset")); });
    m.on("mnuUsageTrackingByCountry", [] { usage("tracked_country"); });
    m.on("mnuUsageTrackingByDivision", [] { usage("tracked_division"); });
    m.on("mnuUsageTrackingByLocation", [] { usage("tracked_location"); });
    m.on("mnuUsageTrackingAllDevices", [] { usage("tracked_devices"); });
    m.on("mnuUsageTrackingChangeSettings", [] { UsageTracking_Settings_ListLoad(true); });
    m.on("mnuTamselTechPreviewLaunch", [] {
        // The right is tested at the click, so a change of rights takes effect without wiring the
        // menu again.
        if (rightAllowed(RIGHT_TAMSEL_VIEW))
            TamselServer_Launch();
    });
    m.on("mnuTamselTechPreviewChangeSettings", [] {
        if (rightAllowed(RIGHT_TAMSEL_SETTINGS))
            TamselServer_Settings_ListLoad(true);
    });
    m.on("mnuAdminListUsers", [] { UserAdmin_Users_ListProcess(); });
    m.on("mnuAdminListGroups", [] { UserAdmin_Groups_ListProcess(true); });
    m.on("mnuAdminChangeSettings", [] { UserAdmin_Settings_ListLoad(true); });
    m.on("mnuAlerts", [] { Alerts_Display(); });
    m.on("mnuTamselAgent", [] { TamselAgent_Configure(); });
    m.on("mnuFileSettings", [] { Settings_Configure(); });
    m.on("mnuServerTerminate", [] {
        run("mnuServerTerminate_Click", [] {
            // The query and the removal from the tree follow only a termination that reports
            // success; otherwise the tree stays as it is.
            if (Connections_TerminateServer()) {
                Servers_QueryServer(currentServer);
                Servers_TreeViewRemove(currentServer);
            }
        });
    });
    // The number picks the password: 1 administrator, 2 connection list, 3 subnet list, 0 user.
    // The tree's password nodes use the same numbers.
    m.on("mnuFileChgPWFull", [] { Servers_ChangePassword_Click(1); });
    m.on("mnuFileChgPWConnList", [] { Servers_ChangePassword_Click(2); });
    m.on("mnuFileChgPWSubnetList", [] { Servers_ChangePassword_Click(3); });
    m.on("mnuFileChgUserPW", [] { Servers_ChangePassword_Click(0); });
    if (QMenu* chg = w.findChild<QMenu*>(QStringLiteral("mnuFileChgPW")))
        QObject::connect(chg, &QMenu::aboutToShow, win, [] {
            // Merely opening this submenu starts the user password change when the server has its
            // administration flag set; otherwise the submenu just opens with its entries.
            run("mnuFileChgPW_Click", [] {
                if (currentServer && currentServer->serverAdminAvailable)
                    Servers_ChangePassword_Click(0);
            });
        });

    // One log entry; the last field says whether a logon is asked for before the fetch. The
    // statistics and the two Tamsel logs are fetched without one.
    struct Log {
        const char* entry;
        const char* file;
        const char* title;
        bool logOn;
    };
    static const Log logs[] = {
        {"mnuLogsViewManager", "QuorvantisManager.log", "Manager Log", true},
        {"mnuLogsViewAuthentication", "QuorvantisAuthentication.log", "Authentication Log", true},
        {"mnuLogsViewStatistics", "QuorvantisStats.log", "Server Statistics", false},
        {"mnuLogsViewTamsel", "QuorvantisTamselServer.log", "Tamsel Server Log", false},
        {"mnuLogsViewTamselAgent", "QuorvantisTamselAgent.log", "Tamsel Agent Log", false},
        {"mnuLogsViewDMDB", "QuorvantisDM.log", "Device Management DB Log", true},
        {"mnuLogsViewAdminDB", "QuorvantisAdmin.log", "Administrator DB Log", true},
        {"mnuLogsViewUsageDB", "QuorvantisUsage.log", "Usage Tracking DB Log", true},
        {"mnuLogsViewStdOut", "QuorvantisStdOut.log", "Standard Out Log", true},
        {"mnuLogsViewStdErr", "QuorvantisStdErr.log", "Standard Err Log", true},
    };
    // The row is captured by value; its text pointers refer to string literals, so they stay valid
    // for as long as the connection exists.
    for (const Log& l : logs)
        m.on(l.entry, [l] { Admin_ViewServerLog(l.file, l.title, l.logOn); });
    m.on("mnuLogsZipAllLogs", [win] { Logging_ZIP_Server_Logs(win, currentServer); });
    m.on("mnuHelpContents", [win] { Get_Help(win, kHelpWebSite); });
    m.on("mnuHelp", [] { Admin_ShowAbout(); });
}

} // namespace qv::admin
