#include "admin/app/neighbours.h"

#include "admin/serverlink/servers.h"
#include "admin/shell/globals.h"
#include "admin/shell/mainframe.h"
#include "admin/shell/startup.h"
#include "admin/shell/ui/adminviews.h"
#include "admin/shell/ui/frmadmin.h"
#include "admin/shell/ui/listhelpers.h"
#include "common/serverversions.h"
#include "platform/ini/profile.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/ui/treeview.h"

#include <QFont>
#include <QLabel>

namespace qv::admin {

QStringList mruServers;
QStringList halcyraCompanies;
QStringList halcyraSystems;
QStringList halcyraEvents;
int serverSortColumn = 0;
int serverSortOrder = 0;

namespace {

// Reads prefix1, prefix2, ... until the first missing or empty key; equal texts (any case) once.
QStringList readNumberedKeys(const QString& section, const QString& prefix, int last)
{
    QStringList out;
    for (int n = 1; n <= last; ++n) {
        const QString value = ini::getString(iniPath(), section, prefix + QString::number(n), QString(), 100);
        if (value.isEmpty())
            break;
        if (!out.contains(value, Qt::CaseInsensitive))
            out << value;
    }
    return out;
}

const QColor kNewerBuild(255, 0, 0);

} // namespace

void mruLoad()
{
    mruServers = readNumberedKeys(QStringLiteral("SERVERS"), QStringLiteral("mru"), 100);
}

void mHalcyraApi_mruLoad()
{
    halcyraCompanies = readNumberedKeys(QStringLiteral("HALCYRA_COMPANIES"), QStringLiteral("companies"), 100);
    halcyraSystems = readNumberedKeys(QStringLiteral("HALCYRA_SYSTEMS"), QStringLiteral("systems"), 100);
    halcyraEvents = readNumberedKeys(QStringLiteral("HALCYRA_EVENTS"), QStringLiteral("events"), 100);
}

void Servers_ShowCurrentServer()
{
    FrmAdmin* w = frmAdmin();
    if (!w)
        return;
    const clsServer empty;
    const clsServer& s = currentServer ? *currentServer : empty;
    if (!s.serverName.isEmpty()) {
        const QString sn = s.serverSN.trimmed();
        w->lbCurrentServer->setText(sn.isEmpty() ? s.serverName : s.serverName + QStringLiteral(" (") + sn + QLatin1Char(')'));
        w->setStatusText(1, QStringLiteral("Current Server: ") + s.serverName.trimmed() + QLatin1Char(' '));
        if (!sn.isEmpty() && s.serverBuild != 0) {
            w->setStatusText(2, QStringLiteral("S/N: ") + sn + QLatin1Char(' '));
            w->setStatusText(3, common::Servers_VersionGet(int(s.serverBuild)).trimmed() + QLatin1Char(' '));
        } else {
            w->setStatusText(2, QStringLiteral("S/N: "));
            w->setStatusText(3, QStringLiteral(" "));
        }
    } else {
        w->lbCurrentServer->setText(QStringLiteral("n/a"));
        w->setStatusText(1, QStringLiteral("Current Server: n/a "));
        w->setStatusText(2, QStringLiteral("S/N: "));
        w->setStatusText(3, QStringLiteral(" "));
    }
}

void Servers_SetCurrentServer(const std::shared_ptr<clsServer>& server)
{
    if (!serverList || serverList->Count() == 0) {
        currentServer = std::make_shared<clsServer>();
        Servers_ShowCurrentServer();
    }
    if (!server)
        return;
    if (currentServer && currentServer->serverIP == server->serverIP)
        return;   // the menus are refreshed here once they exist
    currentServer = server;
    Servers_ShowCurrentServer();
    if (FrmAdmin* w = frmAdmin(); w && currentView == QLatin1String("servers")) {
        if (!server->serverName.isEmpty()) {
            if (ui::ListRow* row = w->lvAdmin->row(QStringLiteral("IP-") + server->serverIP))
                w->lvAdmin->setCurrentRow(row);
        } else {
            w->lvAdmin->clearSelectedRows();
        }
    }
    ini::writeString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("current_server"),
                     currentServer->serverIP.trimmed());
}

void Servers_TreeLoad()
{
    FrmAdmin* w = frmAdmin();
    if (!w)
        return;
    ui::TreeView* tree = w->tvAdmin;
    tree->setUpdatesEnabled(false);
    tree->clearNodes();
    ui::TreeNode* root = tree->addRoot(QStringLiteral("root"), QStringLiteral("Server List"));
    if (serverList) {
        for (const auto& s : *serverList)
            tree->addChild(QStringLiteral("root"), QStringLiteral("IP-") + s->serverIP, s->serverName);
    }
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
    root->sortChildren(0, Qt::AscendingOrder);
    root->setExpanded(true);
    tree->setUpdatesEnabled(true);
}

void Servers_ListSetup()
{
    FrmAdmin* w = frmAdmin();
    if (!w)
        return;
    ui::ListView* list = w->lvAdmin;
    Admin_List_SaveColumnWidths();
    currentView = QStringLiteral("servers");
    w->lblManage->setText(QStringLiteral("Server List"));
    w->Admin_ShowViewHeader();
    list->setUpdatesEnabled(false);
    list->clearRows();
    list->clearColumns();
    struct Column { const char* header; double width; Qt::Alignment align; };
    static const Column columns[] = {
        {"Server Name", 2500, Qt::AlignLeft}, {"Server IP", 2500, Qt::AlignLeft},
        {"Port", 1000, Qt::AlignRight},       {"Version (Build)", 1000, Qt::AlignLeft},
        {"Serial No.", 2500, Qt::AlignLeft},  {"OS (Version)", 2500, Qt::AlignLeft},
        {"Java Version", 2500, Qt::AlignLeft}, {"Up Time", 2500, Qt::AlignLeft},
        {"Connections", 1000, Qt::AlignRight}};
    QString name = QStringLiteral("lvServers");
    int index = 1;
    for (const Column& c : columns)
        list->addColumn(QString::fromLatin1(c.header), Listview_GetColumnWidth(list, index++, c.width, name), c.align);
    const QString setting = ini::getString(iniPath(), QStringLiteral("SERVERS"), QStringLiteral("sort_column"),
                                           QString::number(list->sortKey()));
    ListView_SetSortAndOrder(list, setting);
    serverSortColumn = list->sortKey();
    serverSortOrder = list->sortOrder() == Qt::DescendingOrder ? 1 : 0;
    list->setMultiSelect(false);
}

void Servers_ListLoad(bool checking)
{
    FrmAdmin* w = frmAdmin();
    if (!w)
        return;
    ui::ListView* list = w->lvAdmin;
    list->setUpdatesEnabled(false);
    list->clearRows();
    const qint16 ownBuild = qint16(adminBuild.toInt());
    if (serverList) {
        for (const auto& s : *serverList) {
            ui::ListRow* row = list->addRow(QStringLiteral("IP-") + s->serverIP, s->serverName);
            if (!row)
                continue;
            row->setBold(s->serverAuthenticated);
            QStringList cells(8);
            cells[0] = s->serverIP;
            cells[1] = s->serverPort;
            const QString sn = s->serverSN.trimmed();
            const bool answered = !sn.isEmpty() && sn != QLatin1String("Skipped") && sn != QLatin1String("[No response]");
            if (checking) {
                cells[3] = (!s->serverSkip || answered) ? QStringLiteral("Checking...") : QStringLiteral("Skipped");
            } else {
                if (s->serverBuild != 0)
                    cells[2] = common::Servers_VersionGet(int(s->serverBuild));
                cells[3] = (s->serverSkip && !answered) ? QStringLiteral("Skipped") : sn;
                if (!s->osPlatform.isEmpty())
                    cells[4] = s->osPlatform + QStringLiteral(" (") + s->osVersion + QLatin1Char(')');
                cells[5] = s->javaVersion;
                if (s->serverBuild != 0) {
                    cells[6] = s->serverUpDays + QLatin1Char(':') + s->serverUpHours + QLatin1Char(':')
                               + s->serverUpMinutes + QLatin1Char(':') + s->serverUpSeconds;
                    cells[7] = QString::number(s->serverConnections);
                }
            }
            row->setSubItems(cells);
            if (!checking && s->serverBuild > ownBuild)
                row->setCellForeColor(3, kNewerBuild);
        }
    }
    if (currentServer && !currentServer->serverIP.isEmpty()) {
        if (ui::ListRow* row = list->row(QStringLiteral("IP-") + currentServer->serverIP)) {
            list->setCurrentRow(row);
            list->scrollToItem(row);
        }
    }
    list->setUpdatesEnabled(true);
}

void Servers_QueryAll()
{
    // The status query needs the datagram exchange with the servers, which is not here yet; the
    // rows keep the status they show.
}

void Servers_Add()
{
    const QString title = QStringLiteral("Add New Quorvantis Server");
    const std::optional<QString> name = ui::prompter().input(QStringLiteral("Server Name:"), title, QString());
    if (!name || name->trimmed().isEmpty())
        return;
    const std::optional<QString> address = ui::prompter().input(QStringLiteral("Server IP:"), title, QString());
    if (!address || address->trimmed().isEmpty())
        return;
    if (!serverList)
        serverList = std::make_unique<colServers>();
    const QString ip = address->trimmed();
    if (serverList->Exists(ip)) {
        ui::MsgBox(QStringLiteral("This Server is already in the list."), ui::Buttons::OK,
                   ui::Icon::Exclamation, QStringLiteral("Duplicate Server"));
        return;
    }
    serverList->Add(name->trimmed(), ip, QStringLiteral("3006"), 0, QString(), QString(), QString(), QString(),
                    QString(), 0, false, QString(), QString(), QString(), -1, false, false, ip);
    Servers_Save();
    Servers_ListSetup();
    Servers_ListLoad(true);
    Servers_QueryAll();
    Servers_TreeLoad();
}

} // namespace qv::admin
