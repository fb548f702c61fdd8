/*
 * Fills the main list for four administration views, each through a setup and a load step. Setup
 * goes through setupView, which switches the shared currentView and rebuilds the single column;
 * load computes the rows from the current server and the installed rights check, then passes them
 * to loadRows. Setup has to come first, because loading replaces rows but leaves view, header and
 * column alone. Exceptions derived from std::exception end in a message box titled with the
 * routine's name.
 */
#include "admin/shell/ui/adminviews.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/shell/ui/frmadmin.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QLabel>

#include <exception>

namespace qv::admin {

namespace {

// A function-local static is built on first use, so a check can be installed or asked for even
// while other globals are still being initialised.
RightsCheck& rightsCheck()
{
    static RightsCheck check;
    return check;
}

const QColor kGroupRowColor(0x00, 0x62, 0xC8);

void reportError(const QString& title, const std::exception& e)
{
    ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical, title);
}

// Setup shared by the four views: keep the columns of the view being left, switch the view,
// show its header and give the list one full-width column.
void setupView(const AdminView& v, bool lockUpdates)
{
    // Without the main form nothing changes, not even currentView.
    FrmAdmin* w = frmAdmin();
    if (!w)
        return;
    // Must run before currentView changes and the columns are cleared, since the widths to keep
    // belong to the view being left.
    Admin_List_SaveColumnWidths();
    currentView = v.view;
    w->lblManage->setText(v.caption);
    w->Admin_ShowViewHeader();
    ui::ListView* list = w->lvAdmin;
    if (lockUpdates)
        list->setUpdatesEnabled(false);
    list->clearRows();
    list->clearColumns();
    // The viewport width leaves out frame and scroll bars; it is converted from pixels because
    // addColumn is given twips here.
    const double width = ui::pixelsToTwipsX(list->viewport()->width(), list);
    list->addColumn(v.columnText, width, Qt::AlignLeft);
    list->setSorted(false);
    if (v.groupRows)
        w->listTag.clear();
}

void loadRows(const QList<ViewRow>& rows, bool groupRows)
{
    FrmAdmin* w = frmAdmin();
    if (!w)
        return;
    ui::ListView* list = w->lvAdmin;
    // Painting is held back while rows are replaced. The closing call also ends the pause that
    // Admin_Manage_ListSetup leaves on, so that view first repaints once its rows are in.
    list->setUpdatesEnabled(false);
    list->clearRows();
    for (const ViewRow& r : rows) {
        ui::ListRow* row = list->addRow(r.key, r.text);
        // addRow's result is tested before use, so a row that yields no pointer just goes
        // uncoloured.
        if (row && groupRows)
            row->setForeColor(kGroupRowColor);
    }
    list->setUpdatesEnabled(true);
}

const clsServer& serverOrEmpty()
{
    // With no current server the row builders receive a default-built one, so they need no null
    // case; being static, it can be returned by reference.
    static const clsServer empty;
    return currentServer ? *currentServer : empty;
}

} // namespace

void setRightsCheck(RightsCheck check)
{
    rightsCheck() = std::move(check);
}

bool rightAllowed(int right)
{
    // An empty check, whether never set or installed later, answers false instead of being called.
    return rightsCheck() ? rightsCheck()(right) : false;
}

void Admin_Manage_ListSetup()
{
    try {
        setupView(manageView(), true);
    } catch (const std::exception& e) {
        // This setup is the one that pauses painting, so a failure has to switch it back on or the
        // list would stay frozen behind the message box.
        if (frmAdmin())
            frmAdmin()->lvAdmin->setUpdatesEnabled(true);
        reportError(QStringLiteral("Admin_Manage_ListSetup"), e);
    }
}

void Admin_Manage_ListLoad()
{
    try {
        loadRows(manageRows(serverOrEmpty(), rightAllowed), false);
    } catch (const std::exception& e) {
        reportError(QStringLiteral("Admin_Manage_ListLoad"), e);
    }
}

void Admin_ServerConfiguration_ListSetup()
{
    try {
        setupView(serverConfigurationView(), false);
    } catch (const std::exception& e) {
        reportError(QStringLiteral("Admin_ServerConfiguration_ListSetup"), e);
    }
}

void Admin_ServerConfiguration_ListLoad()
{
    try {
        loadRows(serverConfigurationRows(serverOrEmpty(), rightAllowed), true);
    } catch (const std::exception& e) {
        reportError(QStringLiteral("Admin_ServerConfiguration_ListLoad"), e);
    }
}

void Admin_EmulationSettings_ListSetup()
{
    try {
        setupView(emulationSettingsView(), false);
    } catch (const std::exception& e) {
        reportError(QStringLiteral("Admin_EmulationSettings_ListSetup"), e);
    }
}

void Admin_EmulationSettings_ListLoad()
{
    try {
        loadRows(emulationSettingsRows(serverOrEmpty(), rightAllowed), true);
    } catch (const std::exception& e) {
        reportError(QStringLiteral("Admin_EmulationSettings_ListLoad"), e);
    }
}

void Admin_ClientConfiguration_ListSetup()
{
    try {
        setupView(clientConfigurationView(), false);
    } catch (const std::exception& e) {
        reportError(QStringLiteral("Admin_ClientConfiguration_ListSetup"), e);
    }
}

void Admin_ClientConfiguration_ListLoad()
{
    try {
        loadRows(clientConfigurationRows(serverOrEmpty(), rightAllowed), true);
    } catch (const std::exception& e) {
        reportError(QStringLiteral("Admin_ClientConfiguration_ListLoad"), e);
    }
}

} // namespace qv::admin
