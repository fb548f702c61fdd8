/*
 * Lists the current server's Telnet host groups in the main window and runs Add, Edit and Delete
 * on them. State passes through globals: hostGroupNames holds the names last listed, against which
 * a group is validated, while editGroupName and hostEntries describe the group being worked on and
 * must be set before the dialog opens or a save runs. selectedGroupName lets the list find its row
 * again after a reload. Add reloads the list in any case, Edit only when the dialog reports
 * changes.
 */
#include "admin/hosts/ui/hostgroupsview.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/devices/keyboardfetch.h"
#include "admin/hostmodel/hostfile.h"
#include "admin/hosts/ui/frmhosts.h"
#include "admin/hosts/ui/hostlistview.h"
#include "admin/logon/authenticate.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/serverlink/ui/uierrors.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <optional>

namespace qv::admin {

namespace {

ui::ListView* mainList()
{
    MainWindow* w = mainWindow();
    return w ? w->mainList() : nullptr;
}

QWidget* dialogParent()
{
    MainWindow* w = mainWindow();
    return w ? w->dialogParent() : nullptr;
}

// Null without a main window or a selection. The list is set to single selection by
// HostGroups_ListSetup, so the first selected row is the only one.
ui::ListRow* selectedGroupRow()
{
    ui::ListView* list = mainList();
    if (!list)
        return nullptr;
    const QList<ui::ListRow*> rows = list->selectedRows();
    return rows.isEmpty() ? nullptr : rows.first();
}

// Fetches hosts.xml and reads one group (Default when name is empty) into hostEntries. False,
// with hostEntries empty, when the file could not be fetched or read: the dialog then never shows
// entries of another group.
bool loadGroup(const QString& name, bool isDefault, bool& useName, bool& showQuit)
{
    hostEntries = colHosts{};
    if (!currentServer || !ConfigFileGet(serverLink(), *currentServer, QString::fromLatin1(kHostsFile)))
        return false;
    // useName and showQuit are filled for a named group only; for Default they keep the caller's
    // values.
    const bool read = isDefault ? HostGroups_ReadDefault(Hosts_LocalPath())
                                : HostGroups_ReadGroup(Hosts_LocalPath(), name, useName, showQuit);
    // A read that fails partway may already have added entries, so they are dropped again.
    if (!read)
        hostEntries = colHosts{};
    return read;
}

} // namespace

void HostGroups_Configure()
{
    // While the link is busy the command does nothing, and the view stays as it is.
    if (commsBusy)
        return;
    if (!Authenticate())
        return;
    ui::ListView* list = mainList();
    try {
        ui::HourglassGuard busy;
        HostGroups_ListSetup();
        if (list)
            list->setUpdatesEnabled(false);
        HostGroups_ListLoad();
        if (list)
            list->setUpdatesEnabled(true);
    } catch (const std::exception& e) {
        // Without this a failed load would leave the list unpainted, since updates were switched
        // off above.
        if (list)
            list->setUpdatesEnabled(true);
        reportUnexpected("HostGroups_Configure", e);
    }
}

void HostGroups_ListSetup()
{
    try {
        // Comes first, while currentView and the list's columns are still those of the view being
        // left.
        Admin_List_SaveColumnWidths();
        currentView = QStringLiteral("hosts");
        MainWindow* w = mainWindow();
        if (!w)
            return;
        w->setManageCaption(QStringLiteral("Manage Telnet Host Groups"));
        w->showViewHeader();
        ui::ListView* list = w->mainList();
        list->clearRows();
        list->clearColumns();
        // As wide as the list (its inner width, also before the list was first shown).
        const int inner = list->width() - 2 * list->frameWidth();
        // With a width of 604 pixels and a frame of 2, inner is 600; addColumn is given it in
        // twips.
        list->addColumn(QStringLiteral("Telnet Host Group"), ui::pixelsToTwipsX(inner, list), Qt::AlignLeft,
                        QStringLiteral("name"));
        list->setMultiSelect(false);
        list->sortBy(0, Qt::AscendingOrder);
    } catch (const std::exception& e) {
        reportUnexpected("HostGroups_ListSetup", e);
    }
}

void HostGroups_ListLoad()
{
    try {
        QStringList names;
        // A failed load leaves the rows and hostGroupNames as they were.
        if (!HostGroups_LoadGroups(serverLink(), names))
            return;
        hostGroupNames = QStringList{QStringLiteral("Default")} + names;
        ui::ListView* list = mainList();
        if (!list)
            return;
        list->setUpdatesEnabled(false);
        list->setSortOrder(Qt::AscendingOrder);
        list->clearRows();
        // Keys are "GROUP-" plus the name, so "Sales" gets "GROUP-Sales"; Default has its own
        // fixed key in lower case.
        ui::ListRow* first = list->addRow(QStringLiteral("GROUP-default"), QStringLiteral("Default"));
        ui::ListRow* wanted = nullptr;
        for (const QString& name : names) {
            ui::ListRow* row = list->addRow(QStringLiteral("GROUP-") + name, name);
            // HostGroups_Edit keeps selectedGroupName in lower case, so the name is lowered here
            // too: "Sales" is found as "sales".
            if (row && !wanted && name.toLower() == selectedGroupName)
                wanted = row;
        }
        // When there are named groups, the remembered row becomes current, or Default if that
        // group is gone. Without named groups no row is made current.
        if (!names.isEmpty()) {
            if (!wanted && selectedGroupName == QLatin1String("default"))
                wanted = first;
            ui::ListRow* chosen = wanted ? wanted : first;
            list->setCurrentRow(chosen);
            // Scrolling waits for the event loop. The key is captured instead of the row, because
            // another reload may have replaced the rows by then, and with list as context the call
            // is dropped if the list is destroyed.
            QTimer::singleShot(0, list, [list, key = chosen->key()] {
                if (ui::ListRow* row = list->row(key))
                    list->scrollToItem(row);
            });
        }
        list->setUpdatesEnabled(true);
    } catch (const std::exception& e) {
        if (ui::ListView* list = mainList())
            list->setUpdatesEnabled(true);
        reportUnexpected("HostGroups_ListLoad", e);
    }
}

void HostGroups_Add()
{
    try {
        FrmHosts dialog(dialogParent());
        dialog.setWindowTitle(QStringLiteral("Add Host Group"));
        dialog.txtGroupName->clear();
        dialog.ckGroupMenuTitle->setChecked(false);
        dialog.ckGroupShowQuit->setChecked(false);
        // These globals may still describe the group edited last; without the reset its entries
        // would turn up in the new group.
        hostEntries = colHosts{};
        editGroupName.clear();
        dialog.Hosts_ListSetup();
        // A new group holds nothing of the user's until a name or an entry is given: Exit asks
        // only then (the list is reloaded whatever the answer).
        dialog.ChangesMade = false;
        dialog.showModal();
        HostGroups_ListLoad();
    } catch (const std::exception& e) {
        reportUnexpected("HostGroups_Add", e);
    }
}

void HostGroups_Edit()
{
    try {
        ui::ListRow* row = selectedGroupRow();
        if (!row)
            return;
        FrmHosts dialog(dialogParent());
        // Optional so that the hourglass can end before the modal dialog starts; on an early
        // return its destructor ends it.
        std::optional<ui::HourglassGuard> busy(std::in_place);
        const bool allowed = UserAdmin_IsAllowed(RIGHT_HOSTS_EDIT);
        editGroupName = row->text(0);
        // Remembered in lower case for HostGroups_ListLoad, which selects this group again.
        selectedGroupName = editGroupName.toLower();
        const bool isDefault = editGroupName == QLatin1String("Default");
        bool useName = false;
        bool showQuit = false;
        if (!isDefault) {
            dialog.txtGroupName->setEnabled(allowed);
            dialog.ckGroupMenuTitle->setEnabled(allowed);
            dialog.ckGroupShowQuit->setEnabled(allowed);
        } else {
            // The name and flags of Default are fixed, whatever the user's rights.
            dialog.txtGroupName->setEnabled(false);
            dialog.ckGroupMenuTitle->setEnabled(false);
            dialog.ckGroupShowQuit->setEnabled(false);
        }
        // A group that could not be fetched or read opens nothing.
        if (!loadGroup(editGroupName, isDefault, useName, showQuit))
            return;
        dialog.ckGroupMenuTitle->setChecked(!isDefault && useName);
        dialog.ckGroupShowQuit->setChecked(!isDefault && showQuit);
        // Tested after the fetch, so it sees the state the server was left in by it.
        if (!currentServer || !currentServer->serverAuthenticated)
            return;
        dialog.txtGroupName->setText(editGroupName);
        Devices_KeyboardLoadAlternates(serverLink());
        dialog.Hosts_ListSetup();
        dialog.Hosts_ListLoad();
        dialog.setPopupVisible(allowed);
        // Filling the fields must not count as a change: after the dialog closes, this flag
        // decides whether the list is reloaded.
        dialog.ChangesMade = false;
        busy.reset();
        dialog.showModal();
        if (dialog.ChangesMade)
            HostGroups_ListLoad();
    } catch (const std::exception& e) {
        reportUnexpected("HostGroups_Edit", e);
    }
}

// The delete is carried out as a save: hostEntries is emptied and HostGroups_SaveGroup is called
// for the group with both menu flags off.
void HostGroups_Delete()
{
    try {
        ui::ListRow* row = selectedGroupRow();
        if (!row)
            return;
        const QString name = row->text(0);
        if (ui::MsgBox(QStringLiteral("Are you sure that you want to delete the '") + name +
                           QStringLiteral("' Host Group?"),
                       ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Delete Host Group")) != ui::Answer::Yes)
            return;
        // Done only after the Yes, so that declining leaves the globals untouched.
        hostEntries = colHosts{};
        editGroupName = name;
        // Read, not only fetched: a file not read completely is not written back.
        QStringList names;
        if (HostGroups_LoadGroups(serverLink(), names))
            HostGroups_SaveGroup(serverLink(), editGroupName, false, false);
        // Runs after a failed save as well, so the list is read from the server again instead of
        // assuming that the group is gone.
        HostGroups_ListLoad();
    } catch (const std::exception& e) {
        reportUnexpected("HostGroups_Delete", e);
    }
}

bool HostGroups_Validate(FrmHosts& dialog)
{
    try {
        bool nameIsNew = false;
        // Whether the name field is enabled is passed along, as it is locked for Default and for
        // users without the edit right.
        const auto fault = HostGroups_Check(dialog.txtGroupName->text(), dialog.txtGroupName->isEnabled(), editGroupName,
                                            hostGroupNames, dialog.lvHosts->rowCount(), nameIsNew);
        // A new name marks the dialog changed even when the check finds a fault, so a later Exit
        // still knows of it.
        if (nameIsNew)
            dialog.ChangesMade = true;
        if (!fault)
            return true;
        ui::MsgBox(fault->message, ui::Buttons::OK, ui::Icon::Exclamation, fault->title);
        if (fault->focusName)
            dialog.txtGroupName->setFocus();
        return false;
    } catch (const std::exception& e) {
        reportUnexpected("HostGroups_Validate", e);
        // An exception counts as a failed check, so the group is not saved.
        return false;
    }
}

void Hosts_GroupListSetup(QListWidget* list, const QString& hostGroup)
{
    if (!list || list->count() == 0)
        return;
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->item(i)->text();
    // entries was gathered in row order, so an index into it is also a row of the list.
    list->setCurrentRow(Hosts_GroupListIndex(entries, hostGroup));
}

// Nothing is read back after showModal; the result reaches the caller through chosen alone, so
// whatever chosen refers to must live until this function returns.
void Hosts_SearchSettingsDialog(const QString& mode, const QList<SettingDef>& defs,
                                const std::function<void(const SettingHit&)>& chosen)
{
    FrmHosts dialog(dialogParent());
    dialog.setupSearch(mode);
    dialog.settingDefs = defs;
    dialog.settingChosen = chosen;
    dialog.showModal();
}

} // namespace qv::admin
