/*
 * Turns a snapshot of one server and a rights check into a list of entry states, and then puts
 * that list onto live menu actions. The first two steps read and decide without touching any
 * action, so the decision can be made with no window present; only the last step changes the user
 * interface. An empty optional passes through all of it and means that the state is left alone.
 * Nothing here watches the server, so the steps have to run again after its build, log-on or
 * rights change.
 */
#include "admin/shell/menuaccess.h"

#include "admin/core/rights.h"
#include "admin/core/servers.h"

#include <QAction>
#include <QObject>

namespace qv::admin {

// Copies the three server facts by value and takes over the rights check, so the result does not
// refer to the server object afterwards.
MenuAccessInput menuAccessInput(const clsServer& server, std::function<bool(int right)> allowed)
{
    MenuAccessInput in;
    in.build = server.serverBuild;
    in.loggedOn = server.serverAuthenticated;
    in.userAdmin = server.serverAdminAvailable;
    in.allowed = std::move(allowed);
    return in;
}

QList<MenuItemAccess> menuAccess(const MenuAccessInput& in)
{
    // An unset rights check counts as a refusal; calling an empty std::function would throw
    // instead.
    const auto may = [&in](int right) { return in.allowed && in.allowed(right); };
    const int build = in.build;
    QList<MenuItemAccess> out;
    const auto set = [&out](const char* name, std::optional<bool> visible, std::optional<bool> enabled) {
        out.append(MenuItemAccess{QString::fromLatin1(name), visible, enabled});
    };
    // Stands for "do not touch" in the calls below, unlike false, which hides or disables.
    const std::optional<bool> keep;

    set("mnuLogs", may(RIGHT_SERVER_LOGS_VIEW), keep);

    set("mnuConnections", true, in.loggedOn);
    set("mnuConnectionsAllConnections", true, may(RIGHT_CONN_ACCESS));
    // The build decides only whether these are shown; the enabled state is set in either case.
    for (const char* name : {"mnuConnectionsBySubnet", "mnuConnectionsByDeviceType", "mnuConnectionsByDeviceGroup"})
        set(name, build >= 129, may(RIGHT_CONN_ACCESS));

    set("mnuEmulationSettings", true, in.loggedOn);
    set("mnuConfigureHosts", true, may(RIGHT_HOSTS_VIEW));
    set("mnuConfigureDevices", true, may(RIGHT_DEVGROUPS_VIEW));
    set("mnuConfigureKeyboards", true, may(RIGHT_KEYMAPS_VIEW));
    set("mnuConfigureSpots", true, may(RIGHT_TAPSPOTS_VIEW));
    set("mnuConfigureBrioPanels", build >= 157, may(RIGHT_BRIOPANELS_VIEW));
    set("mnuSessionPartners", true, may(RIGHT_PARTNERS_VIEW));

    set("mnuClientConfiguration", true, in.loggedOn);
    set("mnuConfigureSettings", true, may(RIGHT_CLIENTSETTINGS_VIEW));
    set("mnuConfigureSoftware", true, may(RIGHT_DEPLOY_VIEW));
    set("mnuMarrowcall", true, may(RIGHT_MARROWCALL_VIEW));
    set("mnuMarrowset", true, may(RIGHT_MARROWSET_VIEW));

    // Below build 143 the usage-tracking entries cannot be reached and keep what they had.
    set("mnuUsageTracking", build >= 143, in.loggedOn);
    const bool usage = build >= 143;
    for (const char* name : {"mnuUsageTrackingByCountry", "mnuUsageTrackingByDivision", "mnuUsageTrackingByLocation",
                             "mnuUsageTrackingAllDevices", "mnuUsageTrackingChangeSettings"})
        set(name, keep, usage ? std::optional<bool>(may(RIGHT_USAGE_VIEW)) : keep);
    set("mnuUsageTrackingByUserID", usage ? std::optional<bool>(build >= 146) : keep, may(RIGHT_USAGE_VIEW));

    // Either right is enough to show the parent entry, and each child then follows its own right.
    // At build 149 with only the settings right, the parent shows, launch is disabled and change
    // settings is enabled.
    const bool tamsel = build >= 149 && (may(RIGHT_TAMSEL_VIEW) || may(RIGHT_TAMSEL_SETTINGS));
    set("mnuTamselTechPreview", tamsel, keep);
    set("mnuTamselTechPreviewLaunch", keep, tamsel ? std::optional<bool>(may(RIGHT_TAMSEL_VIEW)) : keep);
    set("mnuTamselTechPreviewChangeSettings", keep,
        tamsel ? std::optional<bool>(may(RIGHT_TAMSEL_SETTINGS)) : keep);

    const bool adminUsers = build >= 138 && in.userAdmin;
    set("mnuAdminUsers", adminUsers, adminUsers);
    set("mnuAdminListUsers", keep, may(RIGHT_ADMIN_USERS_VIEW));
    set("mnuAdminListGroups", keep, may(RIGHT_ADMIN_GROUPS_VIEW));
    set("mnuAdminChangeSettings", keep, may(RIGHT_ADMIN_SETTINGS_VIEW));

    set("mnuServerConfiguration", true, in.loggedOn);
    set("mnuAlerts", true, may(RIGHT_ALERTS_VIEW));
    set("mnuTamselAgent", build >= 207, may(RIGHT_SERVER_SETTINGS_VIEW));
    set("mnuFileSettings", true, may(RIGHT_SERVER_SETTINGS_VIEW));
    set("mnuServerTerminate", true, may(RIGHT_SERVER_TERMINATE));
    set("mnuLogsViewTamselAgent", build >= 207, keep);

    set("mnuFileChgPW", !in.userAdmin, !in.userAdmin && may(RIGHT_USER_CHANGE_PASSWORD));
    set("mnuFileChgUserPW", in.userAdmin, in.userAdmin && in.loggedOn && may(RIGHT_USER_CHANGE_PASSWORD));
    return out;
}

void applyMenuAccess(QObject* root, const QList<MenuItemAccess>& items)
{
    // Without a root there is nothing to search, so the call does nothing.
    if (!root)
        return;
    for (const MenuItemAccess& item : items) {
        // The search covers all descendants by object name, not root itself.
        QAction* action = root->findChild<QAction*>(item.name);
        if (!action)
            continue;
        // This tests whether a value is present, not what it is, so a stored false is still
        // applied.
        if (item.visible)
            action->setVisible(*item.visible);
        if (item.enabled)
            action->setEnabled(*item.enabled);
        if (item.caption)
            action->setText(*item.caption);
        if (item.checked) {
            // Has to come before setChecked, because only a checkable action can be checked.
            action->setCheckable(true);
            action->setChecked(*item.checked);
        }
    }
}

} // namespace qv::admin
