/*
 * Shows the recognition screens of one host group in the main window's list and carries the edit
 * of a selected row through to the saved group. Opening the view sets up the columns, loads the
 * group into hostEntries and turns those entries into rows. An edit finds its host again through
 * the texts of the row, works on a clone of the host's screens, and on a stored result puts the
 * clone back, saves the group and rebuilds the rows. The marker is set before that rebuild, so the
 * saved screen's row can be selected again.
 */
#include "admin/recognition/ui/quickaccess.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/rights.h"
#include "admin/core/runerror.h"
#include "admin/core/servers.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/hostmodel/halcyradefs.h"
#include "admin/hostmodel/hostfile.h"
#include "admin/recognition/screenlist.h"
#include "admin/recognition/screenmaps.h"
#include "admin/recognition/ui/editorlinks.h"
#include "admin/recognition/ui/frmscreenrecomaint.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

namespace qv::admin {

std::shared_ptr<clsHosts> recoHost;
colRecoScreens recoHostScreens;

namespace {

const QString kView = QStringLiteral("manage_screenreco");
// Serves both as the text of a placeholder row and as the value the update compares with, so the
// two must go on sharing this constant.
const QString kNoScreens = QStringLiteral("[no screens]");

// The comparisons are case-sensitive: "VT220" passes through the prefix test, "vt220" does not.
bool shownEmulation(const QString& emulation)
{
    return emulation == QLatin1String("5250") || emulation == QLatin1String("3270") || emulation == QLatin1String("ZARN")
           || emulation.startsWith(QLatin1String("VT"));
}

ui::ListView* mainList()
{
    return mainWindow() ? mainWindow()->mainList() : nullptr;
}

bool isDefault()
{
    return editGroupName == QLatin1String("Default");
}

} // namespace

QString& ScreenReco_QuickAccessMarker()
{
    static QString marker;
    return marker;
}

void ScreenReco_ManageScreenReco(ServerLink& link)
{
    ui::ListView* list = mainList();
    if (!list || !list->currentRow())
        return;
    ui::HourglassGuard hourglass;
    ScreenReco_ScreenMaps_Load(link);
    HalcyraApiDefs_Load();
    if (!UserAdmin_IsAllowed(RIGHT_HOSTS_EDIT) || !currentServer || !currentServer->serverAuthenticated)
        return;
    // The group name has to be taken before the list set-up, which clears the rows and the
    // selection with them.
    editGroupName = list->currentRow()->text(0);
    ScreenReco_ManageScreenReco_ListSetup(editGroupName);
    if (isDefault())
        HostGroups_LoadDefault(link);
    else
        HostGroups_LoadHosts(link, editGroupName, groupUseName, groupShowQuit);
    ScreenReco_ManageScreenReco_ListLoad();
}

void ScreenReco_ManageScreenReco_ListSetup(const QString& groupName)
{
    ui::ListView* list = mainList();
    if (!list)
        return;
    // The widths are saved while the previous view's columns are still there and currentView still
    // names that view; both change just below.
    Admin_List_SaveColumnWidths();
    currentView = kView;
    mainWindow()->setManageCaption(QStringLiteral("Screen Recognition Quick Access for '") + groupName
                                   + QLatin1Char('\''));
    mainWindow()->showViewHeader();
    list->clearRows();
    list->clearColumns();
    QString name = QStringLiteral("lvScreenRecoQuickAccess");
    // A list width of 800 gives 800 * 15 / 2 = 6000 for each of the two wide columns.
    const double half = list->width() * 15.0 / 2;
    list->addColumn(QStringLiteral("Host Entry"), Listview_GetColumnWidth(list, 1, half, name), Qt::AlignLeft,
                    QStringLiteral("host_entry"));
    list->addColumn(QStringLiteral("Emulation"), Listview_GetColumnWidth(list, 2, 1200, name), Qt::AlignLeft,
                    QStringLiteral("emulation"));
    list->addColumn(QStringLiteral("Screen Name"), Listview_GetColumnWidth(list, 3, half, name), Qt::AlignLeft,
                    QStringLiteral("screen_name"));
    // Unsorted, the list keeps the order in which the rows are added: hosts by index, and within a
    // host the screens by index.
    list->setSorted(false);
    list->setToolTip(QStringLiteral("Double-click to edit a recognition screen."));
}

void ScreenReco_ManageScreenReco_ListLoad()
{
    ui::ListView* list = mainList();
    if (!list)
        return;
    list->clearRows();
    const QString& marker = ScreenReco_QuickAccessMarker();
    ui::ListRow* edited = nullptr;
    for (const auto& host : hostEntries.byIndex()) {
        if (!shownEmulation(host->hostEmulation))
            continue;
        const QString prefix = QStringLiteral("HOST-") + host->hostname + QLatin1Char('~');
        const auto screens = ItemsByIndex(host->hostRecoScreens, &clsRecoScreen::screenIndex);
        // A host without screens still gets one row, so the whole group stays visible.
        if (screens.isEmpty()) {
            list->addRow(prefix + kNoScreens, host->hostname, {host->hostEmulation, kNoScreens});
            continue;
        }
        for (const auto& s : screens) {
            ui::ListRow* row = list->addRow(prefix + s->id, host->hostname, {host->hostEmulation, s->id});
            // The first row that matches the marker wins: host "A", emulation "5250" and screen
            // "Logon" match "A5250Logon". With no match, or an empty marker, the first row of the
            // list is selected instead.
            if (!edited && row && !marker.isEmpty() && host->hostname + host->hostEmulation + s->id == marker)
                edited = row;
        }
    }
    if (edited) {
        list->setCurrentRow(edited);
        list->scrollToItem(edited);
    } else if (list->rowCount() > 0) {
        list->setCurrentRow(list->rowAt(0));
    }
}

void ScreenReco_ManageScreenReco_Update(ServerLink& link)
{
    ui::ListView* list = mainList();
    if (!list || !list->currentRow())
        return;
    const ui::ListRow* row = list->currentRow();
    if (row->text(2) == kNoScreens) {
        ui::MsgBox(QStringLiteral("Selected host entry has no recognitions screens."), ui::Buttons::OK,
                   ui::Icon::Exclamation, QStringLiteral("No Recognition Screens"));
        return;
    }
    // Key and screen id are copied out of the row, because the reload after a stored edit clears
    // the rows while the key is still in use.
    const QString hostKey = Hosts_Key(row->text(0));
    const QString screenId = row->text(2);
    recoHost = hostEntries.Item(hostKey);
    if (!recoHost) {
        ui::MsgBox(QStringLiteral("Could not access host."), ui::Buttons::OK, ui::Icon::Exclamation,
                   QStringLiteral("Selection Error"));
        return;
    }
    bool stored = false;
    {
        ui::HourglassGuard hourglass;
        // The editor works on a clone, so an edit that is not stored leaves the host's own screens
        // as they were.
        recoHostScreens = recoHost->hostRecoScreens.Clone();
        Spots_Load(link, recoHost->tapSpotCollection);
    }
    QString storedId;
    // The default editor is installed only when none is set, so one that was installed earlier
    // stays in use.
    if (!screenRecoEditor())
        screenRecoEditor() = [](ScreenEditHandOff& e) { ScreenReco_RunEditor(e, nullptr); };
    // If two properties carry the same constant, the later one replaces the earlier in the hash.
    QHash<QString, QString> settings;
    for (const auto& p : recoHost->guiSettings)
        settings.insert(p->propertyConstant, p->propertyValue);
    stored = ScreenReco_UpdateScreen(recoHostScreens, screenId, recoHost->hostEmulation,
                                     currentServer ? currentServer->serverBuild : 0,
                                     UserAdmin_IsAllowed(RIGHT_HOSTS_EDIT), storedId, settings);
    if (stored) {
        // Uses the id handed back by the editor rather than the one selected, so a screen stored
        // under another id is still found by the reload.
        ScreenReco_QuickAccessMarker() = recoHost->hostname + recoHost->hostEmulation + storedId;
        ui::HourglassGuard hourglass;
        // The entry is looked up again by key, so the screens go into whatever object the
        // collection holds after the edit.
        if (const auto host = hostEntries.Item(hostKey))
            host->hostRecoScreens = recoHostScreens.Clone();
        if (isDefault())
            HostGroups_SaveDefault(link);
        else
            HostGroups_SaveGroup(link, editGroupName, groupUseName, groupShowQuit);
        ScreenReco_ManageScreenReco_ListLoad();
    }
    recoHost.reset();
}

} // namespace qv::admin
