/*
 * Provides the window that edits the rights of one user or group, and the smaller window that
 * edits one connection filter. Both work on the shared userEdit record: edits go into it and the
 * lists are then rebuilt from it. One list control serves as rights grid, origin list or filter
 * list, and adminMode says which, so menus and double clicks depend on it. setupUser or setupGroup
 * must run before showModal, because they set the mode and fill the grid. Saving only ends the
 * window with Cancel false; passing the record on is left to the caller.
 */
#include "admin/admins/ui/frmuseradmin.h"

#include "admin/admins/useradmin.h"
#include "admin/core/globals.h"
#include "admin/core/rights.h"
#include "admin/core/addresses.h"
#include "admin/core/runerror.h"
#include "admin/core/startup.h"
#include "admin/core/ui/ansifields.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/devices/devicegroups.h"
#include "admin/serverlink/ui/serverviews.h"
#include "common/placement_widget.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::admin {

namespace {

// When set, each replaces its window's modal loop. openPopup also keeps menus closed while either
// one is set.
std::function<void(FrmUserAdmin&)> g_editorDriver;
std::function<void(FrmUserFilter&)> g_filterDriver;

// The first entry of the group box. groupNone compares the box text with it, so the two must stay
// identical.
const QString kNone = QStringLiteral("*NONE");

QLabel* boldLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QLabel* caption(const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The rights grid's columns: Module, Function, (Setting,) Value.
void secFlagsListSetup(ui::ListView* list, bool userView)
{
    // Column 2 is "Setting" in the user view and "Value" in the others, so text(2) gives the
    // choice being edited in both layouts. The menu and double-click code relies on that.
    list->clearColumns();
    list->addColumn(QStringLiteral("Module"), 3200);
    list->addColumn(QStringLiteral("Function"), 2200);
    if (userView)
        list->addColumn(QStringLiteral("Setting"), 1020);
    list->addColumn(QStringLiteral("Value"), 900);
    // Rows stay in the order they were built, and multiple selection lets one menu command change
    // several rights.
    list->setSorted(false);
    list->setMultiSelect(true);
}

// Rebuilds the whole list and finds the current row again by its key. The key is copied first
// because the old rows are gone after clearRows; a key missing from the new rows just leaves the
// restore out.
void fillGrid(ui::ListView* list, const QList<GridRow>& rows, bool userView)
{
    const QString remembered = list->currentRow() ? list->currentRow()->key() : QString();
    secFlagsListSetup(list, userView);
    list->clearRows();
    for (const GridRow& r : rows) {
        // A user row fills category, name, setting and value. Group and filter rows stop at the
        // setting, which then stands under the "Value" heading.
        QStringList sub{r.name, r.setting};
        if (userView)
            sub << r.value;
        list->addRow(r.key, r.category, sub);
    }
    list->clearSelectedRows();
    if (ui::ListRow* row = remembered.isEmpty() ? nullptr : list->row(remembered)) {
        list->setCurrentRow(row);
        list->scrollToItem(row);
    }
}

// Keys rather than row pointers are handed on, because the rebuild that follows an edit throws the
// rows away.
QStringList selectedKeys(ui::ListView* list)
{
    QStringList keys;
    for (ui::ListRow* r : list->selectedRows())
        keys << r->key();
    return keys;
}

void openPopup(QMenu* menu, QWidget* owner, QMenu*& last)
{
    // Recorded even when the menu is not opened, so the choice of menu can be seen without a
    // visible window. popup returns at once and doesn't wait for a choice.
    last = menu;
    if (owner->isVisible() && !g_editorDriver && !g_filterDriver)
        menu->popup(QCursor::pos());
}

} // namespace

void setUserAdminDriver(std::function<void(FrmUserAdmin&)> driver)
{
    g_editorDriver = std::move(driver);
}

void setUserFilterDriver(std::function<void(FrmUserFilter&)> driver)
{
    g_filterDriver = std::move(driver);
}

// --- the editor -------------------------------------------------------------------------------

FrmUserAdmin::FrmUserAdmin(QWidget* parent) : GuardedDialog(parent)
{
    setObjectName(QStringLiteral("frmUserAdmin"));
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    resize(ui::twipsToPixelsX(kWidthTwips), ui::twipsToPixelsY(kHeightTwips));

    menuBar = new QMenuBar(this);
    mnuFile = menuBar->addMenu(QStringLiteral("&File"));
    mnuFileSave = mnuFile->addAction(QStringLiteral("&Save Changes"), this, [this] { save(); });
    mnuFileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFileSaveSep = mnuFile->addSeparator();
    mnuFileExit = mnuFile->addAction(QStringLiteral("E&xit"), this, [this] { exit(); });
    mnuView = menuBar->addMenu(QStringLiteral("&View"));
    mnuViewUserInformation = mnuView->addAction(QStringLiteral("User &Information"), this, [this] { viewUserInformation(); });
    mnuViewOriginIPs = mnuView->addAction(QStringLiteral("Allowed &Origin IPs"), this, [this] { viewOriginIPs(); });
    mnuViewConnectionRanges =
        mnuView->addAction(QStringLiteral("&Connection Filters"), this, [this] { viewConnectionFilters(); });

    // The three value commands act on the whole selection. rightClick decides before each opening
    // which of them are shown.
    popEdit = new QMenu(this);
    popGroup = popEdit->addAction(QStringLiteral("*&GROUP"), this, [this] { UserAdmin_SecFlags_SetSelected(u'G'); });
    popYes = popEdit->addAction(QStringLiteral("*&YES"), this, [this] { UserAdmin_SecFlags_SetSelected(u'Y'); });
    popNo = popEdit->addAction(QStringLiteral("*&NO"), this, [this] { UserAdmin_SecFlags_SetSelected(u'N'); });
    popEdit->addSeparator();
    popSelectAll = popEdit->addAction(QStringLiteral("Select &All"), this, [this] {
        for (ui::ListRow* r : lvSecData->rows())
            lvSecData->setRowSelected(r, true);
    });
    popOrigin = new QMenu(this);
    popOriginAdd = popOrigin->addAction(QStringLiteral("&Add"), this, [this] { originAdd(); });
    popOrigin->addSeparator();
    popOriginDelete = popOrigin->addAction(QStringLiteral("&Delete"), this, [this] { originDelete(); });
    popConnections = new QMenu(this);
    popConnectionsAdd = popConnections->addAction(QStringLiteral("&Add"), this, [this] { popupVerb(QStringLiteral("Add")); });
    popConnectionsEdit = popConnections->addAction(QStringLiteral("&Edit"), this, [this] { popupVerb(QStringLiteral("Edit")); });
    popConnections->addSeparator();
    popConnectionsDelete = popConnections->addAction(QStringLiteral("&Delete"), this, [this] { connectionsDelete(); });
    tmrPopup = new QTimer(this);
    // Add and Edit open another modal window. Starting them from this short timer lets the menu's
    // own handler return first; verb_ remembers which one was asked for.
    tmrPopup->setInterval(10);
    tmrPopup->setSingleShot(true);
    connect(tmrPopup, &QTimer::timeout, this, [this] {
        if (verb_ == QLatin1String("Add"))
            connectionsNew();
        else if (verb_ == QLatin1String("Edit"))
            connectionsEdit();
    });

    frUserInfo = new QGroupBox(QStringLiteral("User Information"), this);
    auto* grid = new QGridLayout(frUserInfo);
    lblUserID = boldLabel(frUserInfo);
    txtUserDescription = new QLineEdit(frUserInfo);
    txtUserDescription->setMaxLength(50);
    cmbUserGroup = new QComboBox(frUserInfo);
    lblUserDescription = boldLabel(frUserInfo);
    lblUserGroup = boldLabel(frUserInfo);
    lblUserEnabled = boldLabel(frUserInfo);
    lblExpireDate = boldLabel(frUserInfo);
    grid->addWidget(caption("User ID:", frUserInfo), 0, 0);
    grid->addWidget(lblUserID, 0, 1);
    grid->addWidget(caption("Description:", frUserInfo), 1, 0);
    // The edit field and its bold label share one grid cell, as do the group box and its label
    // below. showLabels shows one of each pair at a time.
    grid->addWidget(txtUserDescription, 1, 1);
    grid->addWidget(lblUserDescription, 1, 1);
    grid->addWidget(caption("User Group:", frUserInfo), 2, 0);
    grid->addWidget(cmbUserGroup, 2, 1);
    grid->addWidget(lblUserGroup, 2, 1);
    grid->addWidget(caption("User Status:", frUserInfo), 0, 2);
    grid->addWidget(lblUserEnabled, 0, 3);
    grid->addWidget(caption("Expire Date:", frUserInfo), 1, 2);
    grid->addWidget(lblExpireDate, 1, 3);
    grid->setColumnStretch(1, 1);
    lblUserDescription->hide();
    lblUserGroup->hide();
    // activated is sent for a user's choice but not for setCurrentIndex, so setupUser can fill and
    // position the box without raising the question in chooseGroup.
    connect(cmbUserGroup, &QComboBox::activated, this, [this](int index) { chooseGroup(index); });

    lvSecData = new ui::ListView(this);
    lvSecData->setObjectName(QStringLiteral("lvSecData"));
    lvSecData->setToolTip(QStringLiteral("Right-click on row for options"));
    lvSecData->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvSecData, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        ListView_ProcessRightClick(lvSecData, pos);
        // itemAt gives null when no row lies under the pointer, and rightClick accepts that: the
        // menu still opens, for instance to add an entry to an empty list.
        rightClick(static_cast<ui::ListRow*>(lvSecData->itemAt(pos)));
    });
    connect(lvSecData, &ui::ListView::rowDoubleClicked, this, [this](ui::ListRow*) { doubleClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(frUserInfo);
    layout->addWidget(lvSecData, 1);
    common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
    // What is typed here goes to the server, which keeps text in Windows-1252.
    refuseNonAnsiIn(this);
}

FrmUserAdmin::~FrmUserAdmin()
{
    // Uses the same ini path and centering flag as Form_Setup in the constructor; the two calls
    // must stay in step.
    common::Form_SaveWindow(this, iniPath(), centerAllPanels);
}

// An index below 0 also counts as no group. That is the state in group mode, where setupGroup
// never fills the box.
bool FrmUserAdmin::groupNone() const
{
    return cmbUserGroup->currentText() == kNone || cmbUserGroup->currentIndex() < 0;
}

// The origin and filter views belong to a user as well, so each mode other than group_information
// gives User.
GridKind FrmUserAdmin::gridKind() const
{
    return adminMode == QLatin1String("group_information") ? GridKind::Group : GridKind::User;
}

// Groups and users have separate edit rights, and the kind of window decides which one is asked
// for.
bool FrmUserAdmin::mayEdit() const
{
    return UserAdmin_IsAllowed(gridKind() == GridKind::Group ? RIGHT_ADMIN_GROUPS_EDIT : RIGHT_ADMIN_USERS_EDIT);
}

void FrmUserAdmin::setupUser(const QString& serverName, int serverBuild, int expireDays)
{
    UserEditState& s = userEdit;
    adminMode = QStringLiteral("user_information");
    setWindowTitle(QStringLiteral("Edit User ID '") + s.editUserName + QStringLiteral("' on ") + serverName);
    showLabels(false);
    lblUserID->setText(s.editUserName);
    const bool mayEditUsers = UserAdmin_IsAllowed(RIGHT_ADMIN_USERS_EDIT);
    // Below build 140 the description is a fixed text that can't be edited or focused, whatever
    // the administrator's rights. From 140 on it follows the right to edit users.
    if (serverBuild < 140) {
        txtUserDescription->setText(QStringLiteral("n/a"));
        txtUserDescription->setReadOnly(true);
        txtUserDescription->setFocusPolicy(Qt::NoFocus);
    } else {
        txtUserDescription->setText(s.editUserDescription);
        txtUserDescription->setReadOnly(!mayEditUsers);
    }
    const UserExpiry e = UserAdmin_Expiry(s.editUserPasswordDate, s.editUserEnabled, expireDays, QDate::currentDate());
    lblUserEnabled->setText(e.status);
    lblExpireDate->setText(e.expireDate);
    cmbUserGroup->clear();
    cmbUserGroup->addItem(kNone);
    cmbUserGroup->addItems(s.groupNames);
    const qsizetype at = s.groupNames.indexOf(s.editUserGroup);
    // *NONE holds index 0, so the group at position 2 of groupNames is entry 3 of the box. A group
    // that is not in the list falls back to *NONE.
    cmbUserGroup->setCurrentIndex(at < 0 ? 0 : int(at) + 1);
    // The flags are looked up by the group's position, so groupFlagsList must keep the same order
    // as groupNames. This comes before the grid load, which reads userEdit.
    if (at >= 0)
        s.editUserGroupFlags = s.groupFlagsList.value(at);
    cmbUserGroup->setEnabled(mayEditUsers);
    mnuFileSave->setVisible(mayEditUsers);
    mnuFileSaveSep->setVisible(mayEditUsers);
    // Comes last because the rows depend on adminMode, on the group box and on the group flags set
    // above.
    UserAdmin_SecFlags_ListLoad();
}

void FrmUserAdmin::setupGroup(const QString& groupName, const QString& serverName)
{
    setWindowTitle(QStringLiteral("Edit Group '") + groupName + QStringLiteral("' on ") + serverName);
    // Must be set before the grid loads: gridKind reads it, and another mode would produce the
    // user layout.
    adminMode = QStringLiteral("group_information");
    frUserInfo->hide();
    // The View menu leads to a user's views and would switch adminMode away from the group, so it
    // is taken out here.
    mnuView->menuAction()->setVisible(false);
    const bool may = UserAdmin_IsAllowed(RIGHT_ADMIN_GROUPS_EDIT);
    mnuFileSave->setVisible(may);
    mnuFileSaveSep->setVisible(may);
    UserAdmin_SecFlags_ListLoad();
}

void FrmUserAdmin::showLabels(bool labels)
{
    txtUserDescription->setVisible(!labels);
    cmbUserGroup->setVisible(!labels);
    lblUserDescription->setVisible(labels);
    lblUserGroup->setVisible(labels);
}

void FrmUserAdmin::UserAdmin_SecFlags_ListLoad()
{
    fillGrid(lvSecData, UserAdmin_SecFlags_Rows(gridKind(), userEdit, groupNone()), gridKind() == GridKind::User);
}

void FrmUserAdmin::UserAdmin_SecFlags_SetSelected(QChar value)
{
    // The record is changed, not the cells, and the grid is then rebuilt from it. The selected
    // keys have to be read before that rebuild, which clears the selection.
    UserAdmin_SecFlags_Set(gridKind(), userEdit, selectedKeys(lvSecData), value);
    ChangesMade = true;
    UserAdmin_SecFlags_ListLoad();
}

// Reads the grid back into rows of key, category, name and setting, leaving the value empty. This
// makes sense only while the list shows the rights, so the callers test for user_information
// first; in the other views the cells hold addresses or filters.
QString FrmUserAdmin::UserAdmin_SecFlags_Collect() const
{
    QList<GridRow> rows;
    for (ui::ListRow* r : lvSecData->rows())
        rows << GridRow{r->key(), r->text(0), r->text(1), r->text(2), {}};
    return UserAdmin_SecFlags_CollectRows(rows);
}

void FrmUserAdmin::viewUserInformation()
{
    // Already in this view, so the grid keeps its rows and selection.
    if (adminMode == QLatin1String("user_information"))
        return;
    frUserInfo->setTitle(QStringLiteral("User Information"));
    adminMode = QStringLiteral("user_information");
    showLabels(false);
    lvSecData->clearRows();
    // The settings come back from userEdit.editUserFlags, which leaveForListView stored when the
    // grid was left.
    UserAdmin_SecFlags_ListLoad();
}

// Prepares the header for a list view. False means that view is already open, and the caller then
// leaves the list alone.
bool FrmUserAdmin::leaveForListView(const char* mode, const char* title)
{
    if (adminMode == QLatin1String(mode))
        return false;
    // The flags must be collected before the list is reused. Going from one list view to the other
    // skips this, since the cells then hold no rights.
    if (adminMode == QLatin1String("user_information"))
        userEdit.editUserFlags = UserAdmin_SecFlags_Collect();
    frUserInfo->setTitle(QString::fromLatin1(title));
    adminMode = QString::fromLatin1(mode);
    // The labels copy the edit fields, so the user's data stays readable but can't be edited
    // outside the user view. The description is taken from the box because userEdit gets it only
    // on save.
    lblUserGroup->setText(userEdit.editUserGroup);
    lblUserDescription->setText(txtUserDescription->text());
    showLabels(true);
    return true;
}

void FrmUserAdmin::viewOriginIPs()
{
    if (leaveForListView("origin_ips", "Allowed Origin IPs"))
        listOrigins();
}

void FrmUserAdmin::viewConnectionFilters()
{
    if (leaveForListView("connection_filters", "Connection Filters"))
        listFilters();
}

void FrmUserAdmin::listOrigins()
{
    ui::HourglassGuard wait;
    lvSecData->clearRows();
    lvSecData->clearColumns();
    // Column widths are given in twips, so the viewport's pixel width is converted to let the one
    // column fill the list.
    lvSecData->addColumn(QStringLiteral("Allowed Origin IPs"), ui::pixelsToTwipsX(lvSecData->viewport()->width(), lvSecData));
    lvSecData->setSorted(false);
    // Deleting works on the current row alone, so this list allows a single selection.
    lvSecData->setMultiSelect(false);
    for (const QString& address : UserAdmin_OriginRows(userEdit.editOriginIPs))
        lvSecData->addRow(QStringLiteral("IP-") + address, address);
}

void FrmUserAdmin::listFilters()
{
    ui::HourglassGuard wait;
    lvSecData->clearRows();
    lvSecData->clearColumns();
    const double half = ui::pixelsToTwipsX(lvSecData->viewport()->width(), lvSecData) / 2;
    lvSecData->addColumn(QStringLiteral("Filter Type"), half);
    lvSecData->addColumn(QStringLiteral("Filter Value"), half);
    lvSecData->setSorted(false);
    lvSecData->setMultiSelect(false);
    // connectionsEdit and connectionsDelete rebuild a filter's key from these two texts, so the
    // columns must keep this order and content.
    for (const FilterRow& r : UserAdmin_FilterRows(userEdit.editFilters))
        lvSecData->addRow(r.key, r.text, {r.filter});
}

// Asks before a new group takes effect. Yes updates the record and the grid; No puts the box back
// on the stored group.
void FrmUserAdmin::chooseGroup(int index)
{
    // A hidden window takes no choice unless a driver is working it.
    if (!isVisible() && !g_editorDriver)
        return;
    if (inGroupChange_ || index < 0 || index >= cmbUserGroup->count())
        return;
    // The message box runs its own event loop, so another choice could arrive while the question
    // is open. The flag drops it, and has to be cleared at the end for the next choice to work.
    inGroupChange_ = true;
    cmbUserGroup->setCurrentIndex(index);   // as the click left it
    UserEditState& s = userEdit;
    const QString chosen = cmbUserGroup->itemText(index);
    // Choosing the group the user already has asks nothing and changes nothing.
    if (chosen != s.editUserGroup) {
        const QString text = chosen == kNone
            ? QStringLiteral("Changing the user group to *NONE will require you to manage all settings for this user.")
            : QStringLiteral("Changing the user group to '") + chosen
                + QStringLiteral("' will cause all settings for this user to adopt the group values.");
        const ui::Answer a = ui::MsgBox(text + QStringLiteral("\r\n\r\nDo you want to continue?"), ui::Buttons::YesNo,
                                        ui::Icon::Question, QStringLiteral("Change User Group"));
        if (a == ui::Answer::Yes) {
            UserAdmin_ChooseGroup(s, chosen);
            UserAdmin_SecFlags_ListLoad();
            ChangesMade = true;
        } else {
            // The same shift by one as in setupUser: the second group, at position 1, is entry 2,
            // and a group not found gives entry 0.
            const qsizetype at = s.groupNames.indexOf(s.editUserGroup);
            cmbUserGroup->setCurrentIndex(at < 0 ? 0 : int(at) + 1);
        }
    }
    inGroupChange_ = false;
}

void FrmUserAdmin::rightClick(ui::ListRow* row)
{
    // Stays null when no menu is offered, for example without the right to edit.
    lastPopup_ = nullptr;
    // A click on a selected row keeps the selection, so the menu can act on several rows. A click
    // on an unselected row makes that one current first.
    if (row && !row->isSelected()) {
        lvSecData->setCurrentRow(row);
    }
    if (!mayEdit())
        return;
    const int selected = mListview_CountSelections(lvSecData);
    if (adminMode == QLatin1String("user_information") || adminMode == QLatin1String("group_information")) {
        const bool user = adminMode == QLatin1String("user_information");
        // *GROUP is offered only when the user has a group to take the value from. All three are
        // set anew each time because an earlier click may have hidden one.
        popGroup->setVisible(user && !groupNone());
        popYes->setVisible(true);
        popNo->setVisible(true);
        // With a single row, the choice it already has is left out: a *YES row of a user with a
        // group offers *GROUP and *NO. With several rows nothing is left out, as their settings
        // may differ.
        if (selected == 1) {
            // Column 2 holds the choice: "Setting" in the user view, "Value" in the group view.
            const QString setting = lvSecData->selectedRows().constFirst()->text(2);
            if (user && setting == QLatin1String("*GROUP"))
                popGroup->setVisible(false);
            else if (setting == QLatin1String("*YES"))
                popYes->setVisible(false);
            else
                popNo->setVisible(false);
        }
        openPopup(popEdit, this, lastPopup_);
    } else if (adminMode == QLatin1String("connection_filters")) {
        // Add stays enabled with nothing selected, while Edit and Delete need a row.
        popConnectionsEdit->setEnabled(selected > 0);
        popConnectionsDelete->setEnabled(selected > 0);
        openPopup(popConnections, this, lastPopup_);
    } else if (adminMode == QLatin1String("origin_ips")) {
        popOriginDelete->setEnabled(selected > 0);
        openPopup(popOrigin, this, lastPopup_);
    }
}

void FrmUserAdmin::doubleClick()
{
    if (lvSecData->selectedCount() == 0)
        return;
    // In the filter list a double click opens the filter; in the rights grid it steps the setting,
    // and in the origin list it does nothing.
    if (adminMode == QLatin1String("connection_filters")) {
        connectionsEdit();
        return;
    }
    if (adminMode == QLatin1String("origin_ips") || !mayEdit())
        return;
    // There may be a selection without a current row; the first selected row then stands in.
    ui::ListRow* row = lvSecData->currentRow() ? lvSecData->currentRow() : lvSecData->selectedRows().constFirst();
    // The next value is worked out from this one row but applied to the whole selection.
    UserAdmin_SecFlags_SetSelected(UserAdmin_SecFlags_Toggle(gridKind(), row->text(2), groupNone()));
}

void FrmUserAdmin::save()
{
    if (!isEnabled())
        return;
    if (!mayEdit()) {
        ui::MsgBox(QStringLiteral("You are not authorized to save changes."), ui::Buttons::OK, ui::Icon::Exclamation,
                   QStringLiteral("Not Authorized"));
        return;
    }
    // In the list views the flags were already collected on leaving the grid. Group rights need no
    // collecting, since the grid's edits go into userEdit through UserAdmin_SecFlags_Set.
    if (adminMode == QLatin1String("user_information"))
        userEdit.editUserFlags = UserAdmin_SecFlags_Collect();
    userEdit.editUserDescription = txtUserDescription->text().trimmed();
    // Set before the window hides, so the caller finds the result as soon as showModal returns.
    Cancel = false;
    hideWindow(true);
}

void FrmUserAdmin::exit()
{
    // save is handed over as the way to keep the changes. On false the method stops here, so the
    // Cancel value set by such a save is not overwritten.
    if (!closeWithoutSaving(ChangesMade, [this] { save(); }))
        return;
    Cancel = true;
    hideWindow(false);
}

void FrmUserAdmin::popupVerb(const QString& verb)
{
    // The timer handler reads the verb when it fires, so it must be stored before the start.
    verb_ = verb;
    tmrPopup->start();
}

void FrmUserAdmin::originAdd()
{
    const std::optional<QString> typed =
        ui::prompter().input(QStringLiteral("Enter allowed origin IP?"), QStringLiteral("Add Allowed Origin IP"), QString());
    // No value means the prompt was cancelled, and an empty entry is treated the same way.
    if (!typed || typed->isEmpty())
        return;
    if (UserAdmin_OriginAdd(userEdit.editOriginIPs, *typed)) {
        // originIPsChanged marks this list in the record, while ChangesMade makes exit ask before
        // closing. Both are set only if the address was really added.
        userEdit.originIPsChanged = true;
        ChangesMade = true;
        listOrigins();
    }
}

void FrmUserAdmin::originDelete()
{
    ui::ListRow* row = lvSecData->currentRow();
    if (!row)
        return;
    // Copied before the question is shown, so the later steps don't depend on the row.
    const QString address = row->text(0);
    if (ui::MsgBox(QStringLiteral("Do you want to delete allowed origin IP ") + address + u'?', ui::Buttons::YesNo,
                   ui::Icon::Question, QStringLiteral("Delete Allowed Origin IP"))
        != ui::Answer::Yes)
        return;
    if (UserAdmin_OriginDelete(userEdit.editOriginIPs, address)) {
        userEdit.originIPsChanged = true;
        ChangesMade = true;
        listOrigins();
    }
}

void FrmUserAdmin::connectionsNew()
{
    ui::HourglassGuard wait;
    if (!Devices_Load(serverLink()))
        return;
    FrmUserFilter w(this);
    // The title is more than text: the filter window's isAdd looks for "Add" at its start to
    // choose the right that mayEdit checks. Changing the wording changes that check.
    w.setWindowTitle(QStringLiteral("Add Connection Filter for '") + userEdit.editUserName + u'\'');
    for (const auto& d : deviceGroups)
        w.lbDeviceGroup->addItem(d->Description);
    // After sorting, box positions no longer match those in deviceGroups, so the chosen group is
    // read back by its text. Index -1 leaves nothing chosen.
    w.lbDeviceGroup->model()->sort(0);
    w.lbDeviceGroup->setCurrentIndex(-1);
    // A new filter starts with each right at N, in a string of full length. It must be set before
    // the grid loads, which shows these flags.
    userEdit.editFlags = QString(kRightsStringLength, u'N');
    w.UserAdmin_SecFlags_ListLoad();
    // Device groups are loaded, so the busy cursor is switched off before the window waits for the
    // user.
    ui::setHourglass(false);
    w.showModal();
    if (w.Cancel)
        return;
    // The window on the stack still holds the entry after closing; the rights come from
    // userEdit.editFlags, where its grid has been changing them.
    const clsFilter f = UserAdmin_FilterFromEntry(w.entry(), userEdit.editFlags);
    // A refused add is reported as a duplicate key. The list and ChangesMade are then left as they
    // were.
    if (!userEdit.editFilters.Add(f.filterType, f.filterFilter, f.filterFlags)) {
        ShowRunError(duplicateKeyError(), QStringLiteral("UserAdmin_Connections_New"));
        return;
    }
    listFilters();
    ChangesMade = true;
}

void FrmUserAdmin::connectionsEdit()
{
    ui::HourglassGuard wait;
    ui::ListRow* row = lvSecData->currentRow();
    if (!row || !Devices_Load(serverLink()))
        return;
    // The old key is kept from here on, because the replacement at the end needs it to find the
    // filter.
    const QString key = UserAdmin_FilterKey(row->text(0), row->text(1));
    const std::shared_ptr<clsFilter> filter = userEdit.editFilters.Item(key);
    if (!filter) {
        ui::MsgBox(QStringLiteral("Could not load Connection Filter"), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("Error Loading Filter"));
        return;
    }
    FrmUserFilter w(this);
    w.setWindowTitle(QStringLiteral("Edit Connection Filter for '") + userEdit.editUserName + u'\'');
    // Type "I" holds an address range, which is split into the two boxes. Other filters name a
    // device group.
    if (filter->filterType == QLatin1String("I")) {
        QString low, high;
        UserAdmin_SplitRange(filter->filterFilter, low, high);
        w.tLowRange->setText(low);
        w.tHighRange->setText(high);
        w.chooseType(1);
    } else {
        for (const auto& d : deviceGroups)
            w.lbDeviceGroup->addItem(d->Description);
        const int at = w.lbDeviceGroup->findText(filter->filterFilter, Qt::MatchExactly);
        // Without this test the box would have no selection, and the filter would be rebuilt with
        // an empty group name.
        if (at < 0) {
            ui::MsgBox(QStringLiteral("This Connection Filter refers to a Device Group that no longer exists.\r\n\r\nThis "
                                      "Connection Filter is invalid and should be deleted."),
                       ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Connection Filter Error"));
            return;
        }
        w.lbDeviceGroup->setCurrentIndex(at);
        w.chooseType(0);
    }
    w.lockType();
    userEdit.editFlags = filter->filterFlags;
    w.UserAdmin_SecFlags_ListLoad();
    // chooseType has just set the flag while filling the window. Without this reset, looking at a
    // filter would count as changing it.
    w.ChangesMade = false;
    ui::setHourglass(false);
    w.showModal();
    // Pressing OK without a change leaves the record untouched, just as Cancel does.
    if (!w.ChangesMade || w.Cancel)
        return;
    FilterEntry e = w.entry();
    if (!e.byGroup) {
        // The rebuilt key uses the cleaned addresses, as the add does.
        e.low = CleanIP(e.low, false);
        e.high = CleanIP(e.high, false);
    }
    if (UserAdmin_Filter_Replace(userEdit.editFilters, key, UserAdmin_FilterFromEntry(e, userEdit.editFlags))) {
        listFilters();
        ChangesMade = true;
    }
}

void FrmUserAdmin::connectionsDelete()
{
    ui::ListRow* row = lvSecData->currentRow();
    if (!row)
        return;
    const QString key = UserAdmin_FilterKey(row->text(0), row->text(1));
    const QString title = QStringLiteral("Delete Connection Filter");
    // Tested before the question, so the user is not asked to confirm deleting a filter that the
    // record doesn't hold.
    if (!userEdit.editFilters.Exists(key)) {
        ui::MsgBox(QStringLiteral("Could not access selected filter."), ui::Buttons::OK, ui::Icon::Exclamation, title);
        return;
    }
    if (ui::MsgBox(QStringLiteral("Do you want to delete this connection filter?"), ui::Buttons::YesNo, ui::Icon::Question,
                   title)
        != ui::Answer::Yes)
        return;
    userEdit.editFilters.Remove(key);
    ChangesMade = true;
    listFilters();
}

void FrmUserAdmin::showModal()
{
    // The default holds until save runs, so a driver that just returns leaves a cancelled window.
    Cancel = true;
    if (g_editorDriver) {
        g_editorDriver(*this);
        return;
    }
    exec();
}

// --- the filter window ------------------------------------------------------------------------

FrmUserFilter::FrmUserFilter(QWidget* parent) : GuardedDialog(parent)
{
    setObjectName(QStringLiteral("frmUserFilter"));
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    resize(ui::twipsToPixelsX(kWidthTwips), ui::twipsToPixelsY(kHeightTwips));
    frFilter = new QGroupBox(QStringLiteral("Connection Filter"), this);
    auto* grid = new QGridLayout(frFilter);
    obFilterType[0] = new QRadioButton(QStringLiteral("by Device Group"), frFilter);
    obFilterType[1] = new QRadioButton(QStringLiteral("by IP Range"), frFilter);
    lblDeviceGroup = caption("Device Group:", frFilter);
    lbDeviceGroup = new QComboBox(frFilter);
    lblLowRange = caption("Low IP:", frFilter);
    lblHighRange = caption("High IP:", frFilter);
    tLowRange = new QLineEdit(frFilter);
    tHighRange = new QLineEdit(frFilter);
    // Fifteen characters fit the longest dotted IPv4 address: four numbers of three digits and
    // three dots.
    tLowRange->setMaxLength(15);
    tHighRange->setMaxLength(15);
    tLowRange->setToolTip(QStringLiteral("Enter the IP address that defines the start of this group."));
    tHighRange->setToolTip(QStringLiteral("Enter the IP address that defines the end of this group."));
    cmdOK = new QPushButton(QStringLiteral("&OK"), frFilter);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), frFilter);
    cmdOK->setDefault(true);
    grid->addWidget(caption("Filter Type:", frFilter), 0, 0);
    grid->addWidget(obFilterType[0], 0, 1);
    grid->addWidget(obFilterType[1], 0, 2);
    grid->addWidget(cmdOK, 0, 3);
    grid->addWidget(lblDeviceGroup, 1, 0);
    grid->addWidget(lbDeviceGroup, 1, 1, 1, 2);
    grid->addWidget(lblLowRange, 2, 0);
    grid->addWidget(tLowRange, 2, 1);
    grid->addWidget(lblHighRange, 3, 0);
    grid->addWidget(tHighRange, 3, 1);
    grid->addWidget(cmdCancel, 1, 3);
    // Both types' fields start hidden and neither button is checked; chooseType then shows the
    // fields that belong to one type.
    for (QWidget* w : {static_cast<QWidget*>(lblDeviceGroup), static_cast<QWidget*>(lbDeviceGroup),
                       static_cast<QWidget*>(lblLowRange), static_cast<QWidget*>(lblHighRange),
                       static_cast<QWidget*>(tLowRange), static_cast<QWidget*>(tHighRange)})
        w->hide();
    // clicked is sent for a user's click but not for setChecked, so chooseType can check the
    // button without being called again.
    connect(obFilterType[0], &QRadioButton::clicked, this, [this] { chooseType(0); });
    connect(obFilterType[1], &QRadioButton::clicked, this, [this] { chooseType(1); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { ok(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cancel(); });

    popEdit = new QMenu(this);
    popYes = popEdit->addAction(QStringLiteral("*&YES"), this, [this] {
        UserAdmin_SecFlags_SetSelected(u'Y');
        // Set here because this window's UserAdmin_SecFlags_SetSelected, unlike the editor's,
        // doesn't mark the change itself.
        ChangesMade = true;
    });
    popNo = popEdit->addAction(QStringLiteral("*&NO"), this, [this] {
        UserAdmin_SecFlags_SetSelected(u'N');
        ChangesMade = true;
    });

    lvSecData = new ui::ListView(this);
    lvSecData->setObjectName(QStringLiteral("lvSecData"));
    lvSecData->setToolTip(QStringLiteral("Right-click on row for options"));
    lvSecData->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvSecData, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        ListView_ProcessRightClick(lvSecData, pos);
        rightClick(static_cast<ui::ListRow*>(lvSecData->itemAt(pos)));
    });
    connect(lvSecData, &ui::ListView::rowDoubleClicked, this, [this](ui::ListRow*) { doubleClick(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frFilter);
    layout->addWidget(lvSecData, 1);
    common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
    // What is typed here goes to the server, which keeps text in Windows-1252.
    refuseNonAnsiIn(this);
}

// Decided by the title that connectionsNew or connectionsEdit sets, so the title must be in place
// before rights are checked.
bool FrmUserFilter::isAdd() const
{
    return windowTitle().startsWith(QLatin1String("Add"));
}

bool FrmUserFilter::mayEdit() const
{
    return UserAdmin_IsAllowed(isAdd() ? RIGHT_ADMIN_USERS_CREATE : RIGHT_ADMIN_USERS_EDIT);
}

void FrmUserFilter::UserAdmin_SecFlags_ListLoad()
{
    // A filter has no group to take values from, so it is always loaded as "no group" and in the
    // layout without the "Setting" column.
    fillGrid(lvSecData, UserAdmin_SecFlags_Rows(GridKind::Filter, userEdit, true), false);
}

void FrmUserFilter::UserAdmin_SecFlags_SetSelected(QChar value)
{
    UserAdmin_SecFlags_Set(GridKind::Filter, userEdit, selectedKeys(lvSecData), value);
    UserAdmin_SecFlags_ListLoad();
}

void FrmUserFilter::chooseType(int index)
{
    obFilterType[index]->setChecked(true);
    const bool group = index == 0;
    lblDeviceGroup->setVisible(group);
    lbDeviceGroup->setVisible(group);
    for (QWidget* w : {static_cast<QWidget*>(lblLowRange), static_cast<QWidget*>(lblHighRange),
                       static_cast<QWidget*>(tLowRange), static_cast<QWidget*>(tHighRange)})
        w->setVisible(!group);
    // Also set when code presets the type, so a caller that does this must clear the flag
    // afterwards, as connectionsEdit does.
    ChangesMade = true;
}

// When an existing filter is edited, its type, group and range stay fixed and only its rights can
// change.
void FrmUserFilter::lockType()
{
    obFilterType[0]->setEnabled(false);
    obFilterType[1]->setEnabled(false);
    tLowRange->setReadOnly(true);
    tHighRange->setReadOnly(true);
    lbDeviceGroup->setEnabled(false);
}

// Gives the boxes as they stand. While no type is chosen, byGroup is false, so the entry counts as
// a range.
FilterEntry FrmUserFilter::entry() const
{
    return FilterEntry{obFilterType[0]->isChecked(), lbDeviceGroup->currentText(), tLowRange->text(), tHighRange->text()};
}

void FrmUserFilter::ok()
{
    if (!UserAdmin_IsAllowed(RIGHT_ADMIN_USERS_EDIT)) {
        // Without the right to edit users, OK closes the window as a cancelled one and the entry
        // is not checked.
        Cancel = true;
    } else {
        FilterEntry e = entry();
        QString focus;
        // On a refusal the window stays open and focus names the field to correct. A name that
        // matches neither test below leads to the low address.
        if (!UserAdmin_Connections_Add(e, &focus)) {
            if (focus == QLatin1String("lbDeviceGroup"))
                lbDeviceGroup->setFocus();
            else
                (focus == QLatin1String("tHighRange") ? tHighRange : tLowRange)->setFocus();
            return;
        }
        if (!e.byGroup) {
            // The addresses as the check left them go back into the boxes, because the editor
            // calls entry again after the window has closed.
            tLowRange->setText(e.low);
            tHighRange->setText(e.high);
        }
        Cancel = false;
    }
    hideWindow(!Cancel);
}

void FrmUserFilter::cancel()
{
    // ok is handed over as the way to keep the changes. On false this method stops, so the result
    // that ok may have set remains.
    if (!closeWithoutSaving(ChangesMade, [this] { ok(); }))
        return;
    Cancel = true;
    hideWindow(false);
}

void FrmUserFilter::rightClick(ui::ListRow* row)
{
    lastPopup_ = nullptr;
    if (row && !row->isSelected())
        lvSecData->setCurrentRow(row);
    if (!mayEdit())
        return;
    // Both are shown again first, since the previous right click may have hidden one.
    popYes->setVisible(true);
    popNo->setVisible(true);
    // A single row is not offered the value it already has: a *YES row gets only *NO. Several rows
    // get both.
    if (mListview_CountSelections(lvSecData) == 1)
        (lvSecData->selectedRows().constFirst()->text(2) == QLatin1String("*YES") ? popYes : popNo)->setVisible(false);
    openPopup(popEdit, this, lastPopup_);
}

void FrmUserFilter::doubleClick()
{
    if (lvSecData->selectedCount() == 0 || !mayEdit())
        return;
    ui::ListRow* row = lvSecData->currentRow() ? lvSecData->currentRow() : lvSecData->selectedRows().constFirst();
    // The new value follows from one row and is given to all selected rows, as in the editor's
    // grid.
    UserAdmin_SecFlags_SetSelected(UserAdmin_SecFlags_Toggle(GridKind::Filter, row->text(2), true));
    ChangesMade = true;
}

void FrmUserFilter::showModal()
{
    // Only a successful OK clears this, so closing the window in another way or a driver that does
    // nothing adds or changes no filter.
    Cancel = true;
    if (g_filterDriver) {
        g_filterDriver(*this);
        return;
    }
    exec();
}

} // namespace qv::admin
