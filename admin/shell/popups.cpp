/*
 * Decides which popup belongs to a list or a tree node, and what state its entries have, from
 * plain facts about the view, selection, build and rights. listPopup and treePopup choose a menu
 * name and let a helper for that menu fill a States builder, whose list ends up in the
 * PopupChoice; if no rule applies, the menu name stays unset. The other functions give the states
 * for menus that are about to open and plan the sort after a click on a column header. No widget
 * is touched, so callers have to apply the results themselves.
 */
#include "admin/shell/popups.h"

#include "admin/core/rights.h"
#include "admin/core/textroutines.h"

#include <QStringList>

namespace qv::admin {

namespace {

// Builds a list of entry states; the setters read as the rules are written.
class States {
public:
    // Keeps a reference to the facts, so a builder must not outlive the ListFacts it was given.
    // Both popup functions hold it as a local for the length of one call.
    explicit States(const ListFacts& f) : f_(f) {}

    // An unset rights check refuses every right, so entries tied to rights are then hidden or
    // disabled.
    bool may(int right) const { return f_.allowed && f_.allowed(right); }
    // Stops at the first right that is held; an empty list gives false.
    bool any(std::initializer_list<int> rights) const
    {
        for (int r : rights)
            if (may(r))
                return true;
        return false;
    }

    // The setters pass an empty optional for each state they do not decide, so show says nothing
    // about whether an entry is enabled.
    States& show(const char* name, bool visible) { return put(name, visible, {}, {}); }
    States& showEnable(const char* name, bool visible, bool enabled) { return put(name, visible, enabled, {}); }
    States& enable(const char* name, bool enabled) { return put(name, {}, enabled, {}); }
    States& put(const char* name, std::optional<bool> visible, std::optional<bool> enabled,
                std::optional<QString> caption, std::optional<bool> checked = {})
    {
        // Appends without looking for an earlier record of the same name. A helper may therefore
        // put an entry twice, and the order of the calls decides which record is the last.
        out.append(EntryState{QString::fromLatin1(name), visible, enabled, std::move(caption), checked});
        return *this;
    }

    QList<EntryState> out;

private:
    const ListFacts& f_;
};

// Compared with the whole text of the selected row, case included, to keep Delete disabled on
// these rows.
const QStringList kDefaultTapSpots = {QStringLiteral("Default Tap Spots for 3270"),
                                      QStringLiteral("Default Tap Spots for 5250"),
                                      QStringLiteral("Default Tap Spots for VT")};

// Shared by the popup rules and by columnClick, so a view added here changes both the menu and the
// sorting by header.
const QStringList kUsageDeviceLists = {QStringLiteral("by_uniqueid"), QStringLiteral("tracked_devices"),
                                       QStringLiteral("tracked_country_by"), QStringLiteral("tracked_division_by"),
                                       QStringLiteral("tracked_location_by")};

// The rights that govern adding, editing and deleting in one view.
struct ViewRights {
    int add;
    int edit;
    int del;
};

// Serves as a lookup and as a test: an empty result tells listPopup that the view does not belong
// here. tamsel_settings uses the same menu but has no row in this table, so it must be handled
// before the result is used.
std::optional<ViewRights> popHostsRights(const QString& view)
{
    if (view == QLatin1String("hosts"))
        return ViewRights{RIGHT_HOSTS_ADD, RIGHT_HOSTS_EDIT, RIGHT_HOSTS_DELETE};
    if (view == QLatin1String("device_settings"))
        return ViewRights{RIGHT_CLIENTSETTINGS_ADD, RIGHT_CLIENTSETTINGS_EDIT, RIGHT_CLIENTSETTINGS_DELETE};
    if (view == QLatin1String("session_partners"))
        return ViewRights{RIGHT_PARTNERS_ADD, RIGHT_PARTNERS_EDIT, RIGHT_PARTNERS_DELETE};
    if (view == QLatin1String("marrowcall"))
        return ViewRights{RIGHT_MARROWCALL_ADD, RIGHT_MARROWCALL_EDIT, RIGHT_MARROWCALL_DELETE};
    if (view == QLatin1String("marrowset"))
        return ViewRights{RIGHT_MARROWSET_ADD, RIGHT_MARROWSET_EDIT, RIGHT_MARROWSET_DELETE};
    return std::nullopt;
}

// The same lookup for the views that share the popDevices menu; an empty result again means that
// the view is not one of them.
std::optional<ViewRights> popDevicesRights(const QString& view)
{
    if (view == QLatin1String("devices"))
        return ViewRights{RIGHT_DEVGROUPS_ADD, RIGHT_DEVGROUPS_EDIT, RIGHT_DEVGROUPS_DELETE};
    if (view == QLatin1String("tapspots"))
        return ViewRights{RIGHT_TAPSPOTS_ADD, RIGHT_TAPSPOTS_EDIT, RIGHT_TAPSPOTS_DELETE};
    if (view == QLatin1String("briopanels"))
        return ViewRights{RIGHT_BRIOPANELS_ADD, RIGHT_BRIOPANELS_EDIT, RIGHT_BRIOPANELS_DELETE};
    return std::nullopt;
}

// The view must be tamsel_settings or one that popHostsRights knows. The callers make sure of this
// before they come here.
void hostsEntries(States& s, const ListFacts& f)
{
    const bool sel = f.hasSelection;
    if (f.view == QLatin1String("tamsel_settings")) {
        // Edit and Delete exclude each other in this view: a recipient row can be deleted but not
        // edited, any other selected row can be edited but not deleted, and without a selection
        // both are disabled.
        const bool recipient = sel && f.selectedText == QLatin1String("Tamsel Alert Recipient");
        // No right is asked for here because listPopup has already required RIGHT_TAMSEL_SETTINGS
        // before it calls this helper.
        s.put("popHostGroupAdd", true, {}, QStringLiteral("&Add Alert Recipient"))
            .showEnable("popHostGroupEdit", true, sel && !recipient)
            .show("popHostSep", true)
            .showEnable("popHostGroupDelete", true, recipient)
            .show("popHostSep1", true)
            .show("popHostManageScreenRecognition", false)
            .put("popHostManageScreenMaps", true, {}, QStringLiteral("&Test Alert Email"));
        return;
    }
    // Dereferences without a test, which is undefined for a view that popHostsRights does not
    // know. The branch above returns early for tamsel_settings for this reason too.
    const ViewRights r = *popHostsRights(f.view);
    const bool hosts = f.view == QLatin1String("hosts");
    const bool settings = f.view == QLatin1String("device_settings");
    // The caption has to be set back to the plain one, since tamsel_settings puts another text on
    // the same entry. The separator needs Delete below it and Add or Edit above it, so a user with
    // only the delete right gets no stray line at the top. The hosts row named "Default" cannot be
    // deleted.
    s.put("popHostGroupAdd", s.may(r.add), {}, QStringLiteral("&Add"))
        .showEnable("popHostGroupEdit", s.may(r.edit), sel)
        .show("popHostSep", s.may(r.del) && (s.may(r.add) || s.may(r.edit)))
        .showEnable("popHostGroupDelete", s.may(r.del), sel && !(hosts && f.selectedText == QLatin1String("Default")));
    if (hosts) {
        // Manage Screen Maps depends on the build alone, not on a right. If it is the only entry
        // left, the separator above it is hidden, because that one also needs one of the three
        // rights.
        s.show("popHostSep1", f.build >= 140 && s.any({r.add, r.edit, r.del}))
            .show("popHostManageScreenRecognition", sel && s.may(RIGHT_HOSTS_EDIT))
            .put("popHostManageScreenMaps", f.build >= 140, {}, QStringLiteral("&Manage Screen Maps"));
    } else if (settings) {
        // The maps entry is reused here under another caption and follows the right to add
        // settings, not the build.
        s.show("popHostSep1", true)
            .show("popHostManageScreenRecognition", false)
            .put("popHostManageScreenMaps", s.may(RIGHT_CLIENTSETTINGS_ADD), {}, QStringLiteral("&Search Settings"));
    } else {
        s.show("popHostSep1", false).show("popHostManageScreenRecognition", false).show("popHostManageScreenMaps", false);
    }
}

// The view must be one that popDevicesRights knows, as its result is dereferenced without a test.
void devicesEntries(States& s, const ListFacts& f)
{
    const ViewRights r = *popDevicesRights(f.view);
    const bool sel = f.hasSelection;
    const bool groups = f.view == QLatin1String("devices");
    const bool spots = f.view == QLatin1String("tapspots");
    // Paste depends on what was copied in this same kind of view, so copied tap spots do not
    // enable Paste for device groups. With the first two views ruled out, the remaining one is
    // briopanels.
    const bool copied = groups ? f.deviceGroupCopied : spots ? f.tapSpotsCopied : f.tilesCopied;
    s.show("popDeviceAdd", s.may(r.add));
    if (f.view == QLatin1String("briopanels"))
        s.put("popDeviceEdit", s.may(r.edit), sel, QStringLiteral("D&esign"));
    else
        s.showEnable("popDeviceEdit", s.may(r.edit), sel);
    // Copy and Paste both follow the add right, since each leads to a new item; Copy also needs a
    // row and Paste needs something copied. Import and the separator before it are not offered for
    // device groups.
    s.show("popDeviceSep0", s.may(r.add) || s.may(r.edit))
        .showEnable("popDeviceCopy", s.may(r.add), sel)
        .showEnable("popDevicePaste", s.may(r.add), copied)
        .show("popDeviceSep1", groups ? s.may(r.add) : s.may(r.del) && (s.may(r.add) || s.may(r.edit)))
        .showEnable("popDeviceDelete", s.may(r.del), sel && !(spots && kDefaultTapSpots.contains(f.selectedText)))
        .show("popDeviceSep2", !groups && s.may(r.add))
        .show("popDeviceImport", !groups && s.may(r.add));
}

void keyboardsEntries(States& s, const ListFacts& f)
{
    const bool sel = f.hasSelection;
    const int n = f.selectedCount;
    const bool add = s.may(RIGHT_KEYMAPS_ADD);
    s.show("popKeyboardAdd", add)
        .show("popKeyboardSep0", add)
        .show("popKeyboardSep1", add)
        .show("popKeyboardCreate", add)
        .show("popKeyboardImport", add)
        .showEnable("popKeyboardEdit", s.may(RIGHT_KEYMAPS_EDIT), sel && n == 1)
        .showEnable("popKeyboardDelete", s.may(RIGHT_KEYMAPS_DELETE), sel);
    // Two selected rows turn Copy into Compare, which asks for the edit right instead of the add
    // right. With three rows the entry is Copy again but disabled, as is Edit, while Delete stays
    // available for any selection.
    if (n == 2)
        s.put("popKeyboardCopy", s.may(RIGHT_KEYMAPS_EDIT), true, QStringLiteral("&Compare"));
    else
        s.put("popKeyboardCopy", add, sel && n == 1, QStringLiteral("&Copy"));
}

void deployEntries(States& s, const ListFacts& f)
{
    const bool imp = s.may(RIGHT_DEPLOY_IMPORT);
    const bool edit = s.may(RIGHT_DEPLOY_EDIT);
    const bool rem = s.may(RIGHT_DEPLOY_REMOVE);
    // Setting the maximum transfers needs no selected row, so it is enabled whenever the edit
    // right shows it. Its separator follows the same right, so the two appear and vanish together.
    s.show("popDeployImport", imp)
        .showEnable("popDeployEdit", edit, f.hasSelection)
        .show("popDeploySep0", imp && (edit || rem))
        .showEnable("popDeployDelete", rem, f.hasSelection)
        .show("popDeploySep1", edit)
        .showEnable("popDeploySetMaxTransfers", edit, true);
}

// Clearing is the only alert entry that needs a right, and its separator goes with it. Display
// needs a selected row; Refresh is shown in every case.
void alertsEntries(States& s, const ListFacts& f)
{
    const bool clear = s.may(RIGHT_ALERTS_CLEAR);
    s.showEnable("popAlertsDisplay", true, f.hasSelection)
        .show("popAlertsSep1", clear)
        .show("popAlertsClear", clear)
        .show("popAlertsSep2", true)
        .show("popAlertsRefresh", true);
}

// Fills the popup shared by administrator users and groups. fromTree matters only for the expire
// entry of the users view.
void adminEntries(States& s, const ListFacts& f, bool fromTree)
{
    const bool sel = f.hasSelection;
    if (f.view == QLatin1String("administrator_groups")) {
        // Groups have no status or password entries, so these are hidden explicitly; the users
        // view shows them in the same menu.
        s.show("popAdminCreate", s.may(RIGHT_ADMIN_GROUPS_CREATE))
            .showEnable("popAdminEdit", s.may(RIGHT_ADMIN_GROUPS_EDIT), sel)
            .showEnable("popAdminDelete", s.may(RIGHT_ADMIN_GROUPS_DELETE), sel)
            .show("popAdminActivate", false)
            .show("popAdminExpire", false)
            .show("popAdminChangePassword", false);
        return;
    }
    // Rows of this type can be neither edited nor deleted, whatever the rights. The status and
    // password entries do not look at it.
    const bool builtIn = f.selectedType == QLatin1String("Administrator");
    const bool status = s.may(RIGHT_ADMIN_USERS_STATUS);
    // The caption of the activate entry names the change it would make: an enabled account offers
    // Disable, and any other status, an empty one included, offers Enable.
    s.show("popAdminCreate", s.may(RIGHT_ADMIN_USERS_CREATE))
        .showEnable("popAdminEdit", s.may(RIGHT_ADMIN_USERS_EDIT), sel && !builtIn)
        .showEnable("popAdminDelete", s.may(RIGHT_ADMIN_USERS_DELETE), sel && !builtIn)
        .put("popAdminActivate", status, sel,
             f.selectedStatus == QLatin1String("Enabled") ? QStringLiteral("Disab&le") : QStringLiteral("Enab&le"));
    const bool expiredOrDisabled = f.selectedStatus == QLatin1String("Expired")
                                   || f.selectedStatus == QLatin1String("Disabled");
    // From the tree the caption is fixed, and the entry is disabled without a selection or when
    // the account has already expired.
    if (fromTree)
        s.put("popAdminExpire", status, sel && f.selectedStatus != QLatin1String("Expired"),
              QStringLiteral("Set to E&xpired"));
    else if (sel && expiredOrDisabled && f.accountActive)
        s.put("popAdminExpire", status, true, QStringLiteral("Disab&le"));
    else if (sel && expiredOrDisabled)
        s.put("popAdminExpire", status, false, QStringLiteral("Set to E&xpired"));
    else
        s.put("popAdminExpire", status, sel, QStringLiteral("Set to E&xpired"));
    s.showEnable("popAdminChangePassword", s.may(RIGHT_ADMIN_USERS_PASSWORD), sel);
}

// Reduces view and selection to one form first, and then sets the entries form by form. Each form
// states every entry outside the View submenu, shown or hidden, so that nothing carries over from
// the previous opening; a new form has to do the same.
void managedEntries(States& s, const ListFacts& f)
{
    enum class Form { Device1, DeviceMany, ExportOnly, UserList, Session };
    // The fallback covers activity, statistics and userid, as well as a session or device list
    // without a selection.
    Form form = Form::ExportOnly;
    // In tracked_devices, three selected rows give DeviceMany, one gives Device1 and none gives
    // ExportOnly. The count is tested first, so several rows never reach the form for one device.
    if (kUsageDeviceLists.contains(f.view))
        form = f.selectedCount >= 2 ? Form::DeviceMany : f.hasSelection ? Form::Device1 : Form::ExportOnly;
    else if (f.view == QLatin1String("tracked_userid"))
        form = Form::UserList;
    else if (f.view == QLatin1String("session") && f.hasSelection)
        form = Form::Session;

    const bool edit = s.may(RIGHT_USAGE_EDIT);
    const bool del = s.may(RIGHT_USAGE_DELETE);
    const bool logs = s.may(RIGHT_CONN_VIEW_LOGS);
    // Gives the five entries of the View submenu their captions by position; a null caption hides
    // the entry. The same entry can thus carry different texts: the first one reads "&Live
    // Connections" for a device and "User &Unique Devices" for a user.
    const auto sub = [&s](const char* first, const char* second, const char* third, const char* fourth,
                          const char* fifth) {
        const auto one = [&s](const char* name, const char* caption) {
            if (caption)
                s.put(name, true, {}, QString::fromLatin1(caption));
            else
                s.show(name, false);
        };
        one("popManagedViewLiveSessions", first);
        one("popManagedViewSession", second);
        one("popManagedViewActivity", third);
        one("popManagedViewStats", fourth);
        one("popManagedViewUserID", fifth);
    };
    s.show("popManagedRefresh", true);
    switch (form) {
    case Form::Device1:
        s.show("popManagedProperties", edit).show("popManagedSep2", edit).show("popManagedView", true);
        sub("&Live Connections", "&Session Tracking", "&Activity Tracking", "&Statistics Tracking", "&UserID Tracking");
        // Delete can be enabled outright, because this form is chosen only when a row is selected.
        // The separators depend on the rights around them, so a user with neither edit nor delete
        // rights does not see the second one.
        s.show("popManagedSep", edit && logs)
            .show("popManagedLogs", logs)
            .showEnable("popManagedDelete", del, true)
            .show("popManagedSep1", edit || del)
            .show("popManagedExport", true)
            .put("popManagedRemoteControl", true, {}, QStringLiteral("&Create Client Setting"));
        break;
    case Form::DeviceMany:
        s.show("popManagedProperties", false).show("popManagedSep2", false).show("popManagedView", false)
            .show("popManagedSep", false).show("popManagedLogs", false)
            .showEnable("popManagedDelete", del, true)
            .show("popManagedSep1", del)
            .show("popManagedExport", true)
            .show("popManagedRemoteControl", false);
        break;
    case Form::ExportOnly:
        s.show("popManagedProperties", false).show("popManagedSep2", false).show("popManagedView", false)
            .show("popManagedSep", false).show("popManagedLogs", false).show("popManagedDelete", false)
            .show("popManagedSep1", false).show("popManagedExport", true).show("popManagedRemoteControl", false);
        break;
    case Form::UserList:
        s.show("popManagedProperties", false).show("popManagedSep2", false).show("popManagedView", true);
        sub("User &Unique Devices", "User &Sessions", "User &Activity", nullptr, "User &Logon Events");
        // Export is hidden here although listPopup has already put it in as shown; this later
        // record is the one that counts.
        s.show("popManagedSep", false).show("popManagedLogs", false).show("popManagedDelete", false)
            .show("popManagedSep1", false).show("popManagedExport", false).show("popManagedRemoteControl", false);
        break;
    case Form::Session:
        // The submenu is hidden when the session list was reached from tracked_userid. Its entries
        // still get their captions below, which has no visible effect while the parent is hidden.
        s.show("popManagedProperties", false).show("popManagedSep2", false)
            .show("popManagedView", f.lastListType != QLatin1String("tracked_userid"));
        sub(nullptr, nullptr, "&Activity Tracking", "&Statistics Tracking", "&UserID Tracking");
        s.show("popManagedSep", false).show("popManagedLogs", logs).show("popManagedDelete", false)
            .show("popManagedSep1", true).show("popManagedExport", true).show("popManagedRemoteControl", false);
        break;
    }
}

// printable controls only whether Print and Export are enabled; they are shown either way.
void connectionsEntries(States& s, bool printable)
{
    const bool console = s.may(RIGHT_CONN_START_CONSOLE);
    s.showEnable("popConnectionsRefresh", true, true)
        .showEnable("popConnectionsPrintList", true, printable)
        .showEnable("popConnectionsExportList", true, printable)
        .show("popConnectionsConsoleSession", console)
        .show("popConnectionsSep1", console);
}

void serverEntries(States& s, bool serverNode)
{
    s.show("mnuServerAdd", true).show("mnuServerDelete", true).show("mnuServerEdit", true)
        .show("mnuServerQuickAdd", true).show("mnuServerSep", true);
    // For the root these two entries are not listed at all, which differs from listing them as
    // hidden: their state is left undecided.
    if (serverNode)
        s.show("mnuServerSep1", true).show("mnuServerFiles", true);
}

} // namespace

// Searches from the end, so the last record of a name wins. Records are not merged: a state left
// empty in the last one is not filled in from an earlier one. The pointer leads into the given
// list and is valid only while that list lives unchanged; an unknown name gives null.
const EntryState* findEntry(const QList<EntryState>& entries, const QString& name)
{
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        if (it->name == name)
            return &*it;
    return nullptr;
}

// Tests the view names from top to bottom and takes the first match. Each branch checks the rights
// before it names a menu, so that no popup opens with all of its entries hidden for lack of
// rights.
PopupChoice listPopup(const ListFacts& f)
{
    States s(f);
    PopupChoice c;
    // Put in first for every view, even where another menu or none is chosen. The entry list is
    // therefore never empty, and whether there is a popup can be told only from the menu name.
    s.show("popManagedExport", true);
    const QString& v = f.view;
    if (v == QLatin1String("servers")) {
        // An empty server list gets no popup at all.
        if (f.rowCount > 0) {
            // Only a selected server that is logged on leads to the manage menu. The entries
            // filled in next belong to the server menu and are listed in both cases.
            c.menu = f.hasSelection && f.loggedOn ? QStringLiteral("mnuManage") : QStringLiteral("mnuServers");
            serverEntries(s, true);
            s.show("mnuServerSepRefresh", true).show("mnuServerPopRefresh", true);
        }
    } else if (v == QLatin1String("connections")) {
        // A selected connection opens a menu whose entry states are not decided here;
        // sessionMenuOpening works those out.
        if (f.hasSelection) {
            c.menu = QStringLiteral("popConnection");
        } else {
            c.menu = QStringLiteral("popConnections");
            connectionsEntries(s, true);
        }
    } else if (v == QLatin1String("alerts")) {
        c.menu = QStringLiteral("popAlerts");
        alertsEntries(s, f);
    } else if (v == QLatin1String("tamsel_settings")) {
        if (s.may(RIGHT_TAMSEL_SETTINGS)) {
            c.menu = QStringLiteral("popHosts");
            hostsEntries(s, f);
        }
    } else if (const auto r = popHostsRights(v)) {
        // From build 140 the hosts popup opens even without any of the three rights, since Manage
        // Screen Maps is still offered. At build 139 the same user gets no popup.
        const bool shown = s.any({r->add, r->edit, r->del}) || (v == QLatin1String("hosts") && f.build >= 140);
        if (shown) {
            c.menu = QStringLiteral("popHosts");
            hostsEntries(s, f);
        }
    } else if (const auto r = popDevicesRights(v)) {
        // Tap spots need build 149 on top of a right, so at build 148 even a user with every right
        // gets no popup for them.
        const bool shown = s.any({r->add, r->edit, r->del}) && (v != QLatin1String("tapspots") || f.build >= 149);
        if (shown) {
            c.menu = QStringLiteral("popDevices");
            devicesEntries(s, f);
        }
    } else if (v == QLatin1String("keyboards")) {
        if (s.any({RIGHT_KEYMAPS_ADD, RIGHT_KEYMAPS_EDIT, RIGHT_KEYMAPS_DELETE})) {
            c.menu = QStringLiteral("popKeyboards");
            keyboardsEntries(s, f);
        }
    } else if (v == QLatin1String("deployment")) {
        if (s.any({RIGHT_DEPLOY_IMPORT, RIGHT_DEPLOY_EDIT, RIGHT_DEPLOY_REMOVE})) {
            c.menu = QStringLiteral("popDeploy");
            deployEntries(s, f);
        }
    } else if (kUsageDeviceLists.contains(v) || v == QLatin1String("activity") || v == QLatin1String("statistics")
               || v == QLatin1String("userid") || v == QLatin1String("session")
               || (v == QLatin1String("tracked_userid") && f.hasSelection && f.selectedCount == 1)) {
        // For tracked_userid the condition above asks for exactly one selected row, which is why
        // the form for users does not check the selection again.
        c.menu = QStringLiteral("popManaged");
        managedEntries(s, f);
    } else if (v == QLatin1String("administrator_users")) {
        if (s.any({RIGHT_ADMIN_USERS_CREATE, RIGHT_ADMIN_USERS_EDIT, RIGHT_ADMIN_USERS_DELETE, RIGHT_ADMIN_USERS_STATUS})) {
            c.menu = QStringLiteral("popAdmin");
            adminEntries(s, f, false);
        }
    } else if (v == QLatin1String("administrator_groups")) {
        if (s.any({RIGHT_ADMIN_GROUPS_CREATE, RIGHT_ADMIN_GROUPS_EDIT, RIGHT_ADMIN_GROUPS_DELETE})) {
            c.menu = QStringLiteral("popAdmin");
            adminEntries(s, f, false);
        }
    } else if (v == QLatin1String("group_subnets") || v == QLatin1String("groups_subnet")) {
        if (f.hasSelection)
            c.menu = QStringLiteral("popSubnet");
    }
    c.entries = s.out;
    return c;
}

// Understands three forms of key: "root", a server key that starts with "IP-", and a word followed
// by a colon and a server key. Any other key gives a choice without a menu.
PopupChoice treePopup(const QString& nodeKey, const QString& serverIP, const ListFacts& f)
{
    States s(f);
    PopupChoice c;
    if (nodeKey == QLatin1String("root")) {
        c.menu = QStringLiteral("mnuServers");
        serverEntries(s, false);
        c.entries = s.out;
        return c;
    }
    if (nodeKey.startsWith(QLatin1String("IP-"))) {
        c.menu = QStringLiteral("mnuServers");
        serverEntries(s, true);
        c.entries = s.out;
        return c;
    }
    const int colon = nodeKey.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return c;
    const QString word = nodeKey.left(colon);
    // For a key that starts with "alerts:", the colon is at index 6, so the word is the first six
    // characters and the address part starts at index 7. The "IP-" prefix is then cut off to
    // compare the rest with serverIP.
    QString address = nodeKey.mid(colon + 1);
    if (!address.startsWith(QLatin1String("IP-")))
        return c;
    address = address.mid(3);
    // The facts describe the current server only, so nodes of other servers get no popup.
    if (address != serverIP)
        return c;

    // Ties a node's key word to the views in which its popup may open. With another view on
    // display, the selection in the facts would belong to a different list.
    struct Row {
        const char* word;
        QStringList views;
    };
    static const QList<Row> rows = {
        {"alerts", {QStringLiteral("alerts")}},
        {"telnet_hosts", {QStringLiteral("hosts")}},
        {"device_groups", {QStringLiteral("devices")}},
        {"keyboard_maps", {QStringLiteral("keyboards")}},
        {"tap_spots", {QStringLiteral("tapspots")}},
        {"device_settings", {QStringLiteral("device_settings")}},
        {"software_deployment", {QStringLiteral("deployment")}},
        {"session_partners", {QStringLiteral("session_partners")}},
        {"marrowcall", {QStringLiteral("marrowcall")}},
        {"marrowset", {QStringLiteral("marrowset")}},
        {"connections",
         {QStringLiteral("connections"), QStringLiteral("groups"), QStringLiteral("groups_subnet"),
          QStringLiteral("groups_devicetype"), QStringLiteral("groups_devicegroup")}},
        {"list_users", {QStringLiteral("administrator_users")}},
        {"list_groups", {QStringLiteral("administrator_groups")}},
    };
    const Row* row = nullptr;
    for (const Row& r : rows)
        if (word == QLatin1String(r.word)) {
            row = &r;
            break;
        }
    // An unknown word and a known word with the wrong view end the same way, without a menu.
    if (!row || !row->views.contains(f.view))
        return c;

    if (word == QLatin1String("alerts")) {
        c.menu = QStringLiteral("popAlerts");
        alertsEntries(s, f);
    } else if (word == QLatin1String("telnet_hosts")) {
        // Unlike the list, the node gives no popup without one of these rights, even from build
        // 140 on.
        if (s.any({RIGHT_HOSTS_ADD, RIGHT_HOSTS_EDIT, RIGHT_HOSTS_DELETE})) {
            c.menu = QStringLiteral("popHosts");
            hostsEntries(s, f);
            // Adds a second record for this separator. One of the three rights is certain at this
            // point, so the value equals the one hostsEntries has just put in.
            s.show("popHostSep1", f.build >= 140);
        }
    } else if (word == QLatin1String("tap_spots")) {
        // The node uses the popHosts menu while the tap spot list uses popDevices. The entries are
        // written out here because hostsEntries cannot take this view: popHostsRights has no
        // rights for it.
        if (f.build >= 149 && s.any({RIGHT_TAPSPOTS_ADD, RIGHT_TAPSPOTS_EDIT, RIGHT_TAPSPOTS_DELETE})) {
            c.menu = QStringLiteral("popHosts");
            const bool add = s.may(RIGHT_TAPSPOTS_ADD);
            const bool edit = s.may(RIGHT_TAPSPOTS_EDIT);
            const bool del = s.may(RIGHT_TAPSPOTS_DELETE);
            s.put("popHostGroupAdd", add, {}, QStringLiteral("&Add"))
                .showEnable("popHostGroupEdit", edit, f.hasSelection)
                .show("popHostSep", del && (add || edit))
                .showEnable("popHostGroupDelete", del, f.hasSelection && !kDefaultTapSpots.contains(f.selectedText))
                .show("popHostManageScreenRecognition", false)
                .show("popHostManageScreenMaps", false)
                .show("popHostSep1", false);
        }
    } else if (word == QLatin1String("connections")) {
        c.menu = QStringLiteral("popConnections");
        // The node also opens over the grouped views, where Print and Export are shown but
        // disabled.
        connectionsEntries(s, f.view == QLatin1String("connections"));
    } else if (word == QLatin1String("list_users")) {
        if (s.any({RIGHT_ADMIN_USERS_CREATE, RIGHT_ADMIN_USERS_EDIT, RIGHT_ADMIN_USERS_DELETE, RIGHT_ADMIN_USERS_STATUS})) {
            c.menu = QStringLiteral("popAdmin");
            adminEntries(s, f, true);
        }
    } else {
        // The other key words take the list's own menu with its rules.
        PopupChoice asList = listPopup(f);
        // Returned whole, without the entries of the local builder. The view was matched to the
        // key word above, so listPopup reaches the branch for the same kind of item.
        return asList;
    }
    c.entries = s.out;
    return c;
}

// Gives states for two entries only. Visibility is left empty in each record, so an entry hidden
// elsewhere stays hidden.
QList<EntryState> serversMenuOpening(int build, bool loggedOn, const std::function<bool(int)>& allowed)
{
    const auto may = [&allowed](int r) { return allowed && allowed(r); };
    QList<EntryState> out;
    // Below build 128 both entries are disabled, and the caption reads Log On whatever the log-on
    // state is.
    if (build < 128) {
        out.append({QStringLiteral("mnuServerLogOff"), {}, false, QStringLiteral("&Log On"), {}});
        out.append({QStringLiteral("mnuServerFiles"), {}, false, {}, {}});
        return out;
    }
    out.append({QStringLiteral("mnuServerLogOff"), {}, true,
                loggedOn ? QStringLiteral("&Log Off") : QStringLiteral("&Log On"), {}});
    // Needs a log-on and both rights; one of the two is not enough.
    out.append({QStringLiteral("mnuServerFiles"), {},
                loggedOn && may(RIGHT_SERVER_SETTINGS_EDIT) && may(RIGHT_SERVER_IMPORT_EXPORT), {}, {}});
    return out;
}

QList<EntryState> logsMenuOpening(int build, bool loggedOn)
{
    QList<EntryState> out;
    // Logged off, every entry is disabled. Logged on, the later logs also need a minimum build: at
    // build 140 the DMDB and AdminDB entries are enabled, while UsageDB, which needs 143, is not.
    const auto set = [&out](const char* name, bool on) {
        out.append({QString::fromLatin1(name), {}, on, {}, {}});
    };
    set("mnuLogsViewManager", loggedOn);
    set("mnuLogsViewAuthentication", loggedOn);
    set("mnuLogsViewStatistics", loggedOn);
    set("mnuLogsViewStdOut", loggedOn);
    set("mnuLogsViewStdErr", loggedOn);
    set("mnuLogsViewDMDB", loggedOn && build >= 136);
    set("mnuLogsViewAdminDB", loggedOn && build >= 138);
    set("mnuLogsViewUsageDB", loggedOn && build >= 143);
    set("mnuLogsViewTamsel", loggedOn && build >= 149);
    set("mnuLogsViewTamselAgent", loggedOn && build >= 207);
    return out;
}

// Reads only the first five characters, so "10.02.3" is cut to "10.02" and gives 10.02.
double clientVersionNumber(const QString& clientVersion)
{
    return Val(clientVersion.left(5));
}

QList<EntryState> sessionMenuOpening(const SessionFacts& f)
{
    QList<EntryState> out;
    const auto en = [&out](const char* name, bool on) { out.append({QString::fromLatin1(name), {}, on, {}, {}}); };
    // With several rows only the entries in the second loop stay enabled, and the facts about a
    // single session are not read. A count of zero goes on below and is treated like one row.
    if (f.selectedCount >= 2) {
        for (const char* n : {"popConnectionDetails", "popConnectionFile", "popConnectionView",
                              "popConnectionViewTamselAgent", "popConnectionMonitor", "popConnectionShare",
                              "popConnectionControl", "popConnectionTransfer", "popConnectionFileSend",
                              "popConnectionFileReceive"})
            en(n, false);
        for (const char* n : {"popConnectionDisconnect", "popConnectionTerminate", "popConnectionCommand",
                              "popConnectionDiagnostics"})
            en(n, true);
        return out;
    }
    for (const char* n : {"popConnectionDetails", "popConnectionFile", "popConnectionDisconnect",
                          "popConnectionTerminate", "popConnectionView", "popConnectionCommand",
                          "popConnectionDiagnostics", "popConnectionMonitor"})
        en(n, true);
    // Each of these has its own minimum build. At build 130, Share and Control are enabled, while
    // Transfer, which needs 131, and ExportMap, which needs 140, are not.
    en("popConnectionViewTamselAgent", f.build >= 207);
    en("popConnectionViewFile", f.build >= 128);
    en("popConnectionShare", f.build >= 128);
    en("popConnectionFileSend", f.build >= 128);
    en("popConnectionFileReceive", f.build >= 128);
    en("popConnectionControl", f.build >= 127);
    en("popConnectionTransfer", f.build >= 131);
    en("popConnectionExportMap", f.build >= 140);
    en("popConnectionViewCapture", false);
    // The session's own facts are used only when it was found. The records added here repeat names
    // from above and refine them, so they must come later: sending a file then also depends on the
    // client version.
    if (f.found) {
        // This record leaves the enabled state empty, so the earlier one for the same entry still
        // matters. Applied in order, the two together give an enabled entry with a caption and a
        // check mark.
        out.append({QStringLiteral("popConnectionMonitor"), {}, {}, QStringLiteral("&Monitor Session"),
                    f.isMonitored == QLatin1String("Y")});
        // Six-hundredths compared in whole numbers: 6.02 read from text is not exact.
        en("popConnectionFileSend", f.build >= 128 && qRound(clientVersionNumber(f.clientVersion) * 100) >= 602);
        // Disabled by default above. The first status must match exactly, while for the second the
        // beginning of the text is enough.
        en("popConnectionViewCapture", f.sessionStatus == QLatin1String("TE-ZARN")
                                           || f.sessionStatus.startsWith(QLatin1String("TE-VT-VELMORA")));
    }
    return out;
}

// Sets the values for several rows first and replaces two of them when exactly one row is
// selected. At build 130, one row has Execute enabled and Mnemonic disabled; two rows have it the
// other way round.
QList<EntryState> commandsMenuOpening(int build, int selectedCount)
{
    QList<EntryState> out;
    const auto en = [&out](const char* name, bool on) { out.append({QString::fromLatin1(name), {}, on, {}, {}}); };
    en("popConnectionCommandReboot", true);
    en("popConnectionCommandRestart", true);
    en("popConnectionCommandMnemonic", true);
    en("popConnectionCommandExecute", false);
    en("popConnectionCommandResendSettings", build >= 129);
    if (selectedCount == 1) {
        en("popConnectionCommandExecute", build >= 128);
        en("popConnectionCommandMnemonic", build >= 143);
    }
    return out;
}

// Plans the sort for a header click without doing it. k counts columns from 1, while the column in
// SortState counts from 0, hence the k - 1 in the new states. A view that no branch knows returns
// the plan as it was created.
ColumnClickPlan columnClick(const QString& view, int k, const SortState& cur, int build)
{
    using How = ColumnClickPlan::How;
    ColumnClickPlan p;
    const auto flip = [](int order) { return order == 0 ? 1 : 0; };
    // With the current column at 2, a click with k = 3 hits the same column.
    const bool same = k == cur.column + 1;
    // Sorts as text. A click on the current column flips its order and keeps the column; a click
    // on another column begins with the given order, which is 1 for connections and 0 for the
    // other callers.
    const auto stepA = [&](int start) {
        p.how = How::Text;
        p.next = same ? SortState{cur.column, flip(cur.order)} : SortState{k - 1, start};
    };
    // Has to be called after p.next is set, because the stored text is built from it. A first
    // click with k = 3 and start order 0 stores "2~0".
    const auto store = [&p](const char* section) {
        p.section = QString::fromLatin1(section);
        p.stored = QStringLiteral("%1~%2").arg(p.next.column).arg(p.next.order);
    };

    if (view == QLatin1String("servers")) {
        stepA(0);
        p.mirrorServerSort = true;
        store("SERVERS");
    } else if (view.startsWith(QLatin1String("groups_"))) {
        // The clicked column is ignored: the current order is just reversed, and nothing is set
        // for storing.
        p.how = How::Reverse;
        p.next = {cur.column, flip(cur.order)};
    } else if (view == QLatin1String("connections")) {
        stepA(1);
        store("CONNECTIONS");
    } else if (view == QLatin1String("keyboards")) {
        stepA(0);
        store("KEYBOARDS");
    } else if (view == QLatin1String("briopanels")) {
        // Steps like stepA(0), but asks for a typed comparison instead of a text one.
        p.how = How::Typed;
        p.next = {k - 1, same ? flip(cur.order) : 0};
        store("BRIOPANELS");
    } else if (kUsageDeviceLists.contains(view) && view != QLatin1String("by_uniqueid")) {
        stepA(0);
        store("View_UsageDevice");
    } else if (view == QLatin1String("session")) {
        stepA(0);
        store("View_UsageSession");
    } else if (view == QLatin1String("activity")) {
        stepA(0);
        store("View_UsageActivity");
    } else if (view == QLatin1String("userid")) {
        stepA(0);
        store("View_UsageUserID");
    } else if (view == QLatin1String("statistics")) {
        p.how = How::TypedToggle;
        p.next = {k - 1, flip(cur.order)};
        p.section = QStringLiteral("View_UsageStats");
        p.stored = QStringLiteral("%1~%2").arg(k).arg(cur.order);
    } else if (view == QLatin1String("device_settings")) {
        // Columns 3 and 4 both lead to column index 2. Once that state is current, another click
        // on column 3 counts as the same column and flips the order, while one on column 4 asks
        // for ThenBy again. Nothing is set for storing in this view.
        if (same) {
            if (k != 4) {
                p.how = How::Text;
                p.next = {cur.column, flip(cur.order)};
            }
        } else if (k == 3 || k == 4) {
            p.how = How::ThenBy;
            p.next = {2, 0};
        } else if (k == 1 || k == 2 || (k >= 5 && k <= 7)) {
            p.how = How::Text;
            p.next = {k - 1, 0};
        }
    } else if (view == QLatin1String("devices")) {
        // A click on one of these columns gives order 0 every time, so a second click does not
        // reverse it. Column 5 joins them from build 209; other columns leave the plan untouched.
        if (k == 1 || k == 2 || k == 4 || k == 11 || (k == 5 && build >= 209)) {
            p.how = How::Text;
            p.next = {k - 1, 0};
        }
    }
    return p;
}

} // namespace qv::admin
