// The main list as the connection groups, the subnets of a group and the connection list, and
// their refresh.

#include "admin/sessions/ui/sessionviews.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/logon/authenticate.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/serverlink/ui/uierrors.h"
#include "admin/sessions/sessionlist.h"
#include "platform/ini/profile.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QColor>
#include <QSaveFile>

#include <exception>

namespace qv::admin {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The session selected when the connection list was set up again: changing the columns loses the
// selection, and the load that follows selects it again.
QString g_selectedBeforeSetup;

// Without a current server the build is 0, which counts as older than 129 wherever the two ways of
// listing are told apart.
int build()
{
    return currentServer ? currentServer->serverBuild : 0;
}


// Turns the list's painting on again at the end of the scope, whether by return or by exception.
// It sets true rather than the former state, so it also ends a switch-off made earlier by
// Connections_ListSetup.
struct UpdatesResumed {
    ui::ListView* list;
    ~UpdatesResumed() { list->setUpdatesEnabled(true); }
};

// The default yields an invalid QColor, meaning no colour of its own. addConnectionRows doesn't
// ask for StatusColour::List, so such rows keep the colour of the list.
QColor statusColour(StatusColour c)
{
    switch (c) {
    case StatusColour::Red:
        return QColor(Qt::red);
    case StatusColour::Black:
        return QColor(Qt::black);
    case StatusColour::Blue:
        return QColor(Qt::blue);
    default:
        return {};
    }
}

// The sessions the administrator may see, one row each, entering the list in one insertion
// (also when a row fails half-way).
void addConnectionRows(ui::ListView* list, int build)
{
    // Pairs endRows with beginRows. The guard is created right after beginRows, and the access
    // check before it, so a failure while building the check can't end a batch that was never
    // begun.
    struct Batch {
        ui::ListView* list;
        ~Batch() { list->endRows(); }
    };
    const ConnectionCheck check(currentServer.get());
    list->beginRows();
    const Batch batch{list};
    for (const auto& c : serverLink().currentConnections) {
        if (!check.allows(*c, 0))
            continue;
        // The cells depend on the server build just as the headings from connectionColumns do.
        // Setup and load must therefore see the same build, or the values land under the wrong
        // captions.
        const ConnectionRowCells cells = connectionRow(*c, build);
        ui::ListRow* row = list->addRow(cells.key, cells.text, cells.subItems);
        if (!row)
            continue;   // a key already listed
        // Cell 7 is coloured whatever the build, so connectionRow has to keep the status at that
        // index when columns are added or moved.
        if (cells.status != StatusColour::List)
            row->setCellForeColor(7, statusColour(cells.status));
    }
}

// The list's width for the one- and two-column views (before the list is first shown its
// viewport has no size of its own yet).
int fullWidth(const ui::ListView* list)
{
    // The larger of the two widths wins. A list 600 pixels wide with a frame of 2 gives at least
    // 600 - 4 = 596, even while the viewport still reports a smaller width.
    return qMax(list->viewport()->width(), list->width() - 2 * list->frameWidth());
}

// Descriptions live in the console's own ini file, keyed by the subnet's name; the server doesn't
// supply them here. An absent entry gives an empty string, and the caller then adds no second
// cell.
QString subnetDescription(const QString& name)
{
    return ini::getString(iniPath(), QStringLiteral("SUBNETS"), name, QString(), 100);
}

// Shows a group or subnet list: view, caption, columns, tag and one row per name.
void showGroupList(const QString& view, const QString& caption, const QStringList& columnKeys,
                   const QStringList& captions, const QString& tag)
{
    MainWindow* w = mainWindow();
    ui::ListView* list = w->mainList();
    // The main window is used without a check, so callers have to make sure it exists before they
    // come here.
    UpdatesResumed resume{list};
    list->setUpdatesEnabled(false);
    // The widths have to be saved while the old columns and the old currentView are still in
    // place. After clearColumns there is nothing left to measure, and the view name would already
    // be the new one.
    Admin_List_SaveColumnWidths();
    list->clearRows();
    list->clearColumns();
    const double full = ui::pixelsToTwipsX(fullWidth(list));
    // One caption takes the full width and two take half each: 9000 twips become one column of
    // 9000 or two of 4500. A third caption would run past the edge, since the divisor stays 2.
    for (qsizetype i = 0; i < captions.size(); ++i)
        list->addColumn(captions.at(i), captions.size() == 1 ? full : full / 2);
    Q_UNUSED(columnKeys);
    currentView = view;
    w->setManageCaption(caption);
    // The tag keeps what the list was asked for, for example S for the subnet groups, so that
    // later commands can tell which kind of group a row belongs to.
    list->setTag(tag);
    w->showViewHeader();
    for (const QString& name : groupListData) {
        // The row key is the name behind a prefix. A name that occurs twice in groupListData gets
        // no second row: addRow returns null and the loop moves on.
        ui::ListRow* row = list->addRow(QStringLiteral("GROUP:") + name, name);
        if (!row)
            continue;
        const QString description = subnetDescription(name);
        if (!description.isEmpty())
            row->setSubItems({description});
    }
    // Sorted once after filling, by name, in whichever direction the list already had.
    list->sortBy(0, list->sortOrder());
}

// Messages of a session list that did not arrive whole.
void reportSessionList(ListOutcome outcome)
{
    // Handles only Failed and TimedOut; other outcomes pass without a message. A failure without a
    // reason text shows no box of its own, but the server is still reported as not responding.
    const QString title = QStringLiteral("Connections_ByGroupSubnetSessions");
    if (outcome == ListOutcome::Failed) {
        if (!transferFailReason.trimmed().isEmpty())
            ui::MsgBox(QStringLiteral("Connection List ended with error: ") + kCrLf + kCrLf + transferFailReason,
                       ui::Buttons::OK, ui::Icon::Exclamation, title);
        if (currentServer)
            Servers_NotResponding(*currentServer);
    } else if (outcome == ListOutcome::TimedOut) {
        ui::MsgBox(QStringLiteral("Connection List has timed out: ") + kCrLf + kCrLf
                       + QStringLiteral("Last packet was received more than ") + transTimeout
                       + QStringLiteral(" seconds ago."),
                   ui::Buttons::OK, ui::Icon::Exclamation, title);
    }
}

// Unlike reportSessionList this says nothing about a time-out. The callers treat a time-out as
// showable and go on to display groupListData, while their false result tells that the list isn't
// complete.
void reportGroupList(ListOutcome outcome)
{
    if (outcome == ListOutcome::Failed) {
        if (!transferFailReason.trimmed().isEmpty())
            ui::MsgBox(QStringLiteral("Transfer ended with error: ") + kCrLf + kCrLf + transferFailReason,
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Receive File from Device"));
        if (currentServer)
            Servers_NotResponding(*currentServer);
    }
}

} // namespace

// --- connection list ----------------------------------------------------------------------------

void Connections_ListSetup()
{
    MainWindow* w = mainWindow();
    if (!w)
        return;
    ui::ListView* list = w->mainList();
    try {
        // A selection is carried over only when the connection list was already showing. In other
        // views the first cell is a group or server name, which would be useless for finding a
        // session row again.
        const QList<ui::ListRow*> selected = currentView == QLatin1String("connections") ? list->selectedRows()
                                                                                         : QList<ui::ListRow*>();
        g_selectedBeforeSetup = selected.isEmpty() ? QString() : selected.first()->text(0);
        // Has to run before currentView changes and the columns go, so that the widths are stored
        // for the view being left.
        Admin_List_SaveColumnWidths();
        currentView = QStringLiteral("connections");
        w->showViewHeader();
        // Painting stays off when this returns normally. Connections_ListLoad turns it on again,
        // and a caller that doesn't get as far as the load must do so itself, as
        // Connections_DisplayAll does. Only the exception path below switches it on here.
        list->setUpdatesEnabled(false);
        list->clearRows();
        list->clearColumns();
        QString name = QStringLiteral("lvConnections");
        // The width lookup counts columns from 1, while addColumn returns the index used for the
        // column tag.
        int index = 1;
        for (const ConnectionColumn& c : connectionColumns(build())) {
            const int col = list->addColumn(c.caption, Listview_GetColumnWidth(list, index++, c.widthTwips, name));
            if (c.date)
                list->setColumnTag(col, QStringLiteral("DATE"));
        }
        // With no stored setting the list's present sort column is the default, so the sorting
        // survives the rebuilding of the columns.
        const QString setting = ini::getString(iniPath(), QStringLiteral("CONNECTIONS"), QStringLiteral("sort_column"),
                                               QString::number(list->sortKey()), 50);
        ListView_SetSortAndOrder(list, setting);
        list->setMultiSelect(true);
        list->setColumnsReorderable(true);
        const int columns = list->columnCountTotal();
        // Positions are stored from 1 and applied in ascending order, so a later move doesn't
        // disturb places already filled. With stored values 2, 3, 1 for three columns, pass 1 puts
        // the third column first, pass 2 puts the first column second and pass 3 leaves the second
        // column last. A column without an entry defaults to its own number. Text that isn't a
        // number reads as 0, matches no pass and causes no move.
        for (int p = 1; p <= columns + 1; ++p)
            for (int c = 0; c < columns; ++c) {
                const QString stored = ini::getString(iniPath(), QStringLiteral("View_Connections"),
                                                      QStringLiteral("ColumnPosition") + QString::number(c + 1),
                                                      QString::number(c + 1));
                if (stored.toInt() == p && p <= columns)
                    list->setColumnPosition(c, p - 1);
            }
    } catch (const std::exception& e) {
        list->setUpdatesEnabled(true);
        reportUnexpected("Connections_ListSetup", e);
    }
}

void Connections_ListLoad()
{
    MainWindow* w = mainWindow();
    if (!w)
        return;
    ui::ListView* list = w->mainList();
    // Created before anything can fail, it also ends the switch-off that Connections_ListSetup
    // left behind.
    UpdatesResumed resume{list};
    try {
        list->setUpdatesEnabled(false);
        const QList<ui::ListRow*> selected = list->selectedRows();
        // A selection still in the list comes first; the one remembered by the setup serves only
        // when the list was emptied in between. It is cleared after this one use, so that a later
        // load can't jump back to an old session.
        const QString remembered = !selected.isEmpty() ? selected.first()->text(0) : g_selectedBeforeSetup;
        g_selectedBeforeSetup.clear();
        list->clearRows();
        const int b = build();
        // Sorting is off while rows are added, so the list isn't reordered for each one, and then
        // returns to what it was.
        const bool sorted = list->sorted();
        list->setSorted(false);
        addConnectionRows(list, b);
        list->setSorted(sorted);
        list->clearSelectedRows();
        // The key is the session ID from the first cell plus a fixed suffix, and must match the
        // key connectionRow makes. A session that has ended has no row, nothing gets selected, and
        // the next step falls back to the first row.
        if (!remembered.isEmpty())
            if (ui::ListRow* row = list->row(remembered + QStringLiteral("SESSION")))
                list->setCurrentRow(row);
        if (list->rowCount() > 0 && list->selectedCount() == 0)
            list->setCurrentRow(list->rowAt(0));
        w->setConnectionsCount(QStringLiteral(" ") + QString::number(list->rowCount()));
    } catch (const std::exception& e) {
        reportUnexpected("Connections_ListLoad", e);
    }
}

// Works on currentServer and fills the link's current connections, which Connections_ListLoad then
// shows. Only Done gives true. NoReply and Stuck are reported here, while any other outcome
// returns false without a message.
bool Connections_Collect_Reliable()
{
    if (!currentServer)
        return false;
    const ListOutcome r = CollectReliable(serverLink(), *currentServer);
    if (r == ListOutcome::NoReply)
        Servers_NotResponding(*currentServer);
    if (r == ListOutcome::Stuck)
        ui::MsgBox(QStringLiteral("The server keeps sending sessions that are already listed; the list is incomplete."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Connections_Collect_Reliable"));
    return r == ListOutcome::Done;
}

void Connections_DisplayAll()
{
    if (!currentServer || !mainWindow())
        return;
    // Build 129 is the first to answer session queries: 129 asks for kind A with no name and no
    // subnet, which means all sessions, while 128 goes on to the record walk. The query path makes
    // its own busy and log-on checks.
    if (build() >= 129) {
        Connections_ByGroupSubnetSessions(QStringLiteral("A"), {}, {});
        return;
    }
    // The busy flag is tested first, so no log-on is started while another request is running.
    if (commsBusy || !Authenticate(false))
        return;
    ui::setHourglass(true);
    Connections_ListSetup();
    const bool ok = Connections_Collect_Reliable();
    if (ok) {
        // The record walk has no query behind it, so a tag left by an earlier group list is
        // removed. Connections_Refresh doesn't read the tag below build 129.
        MainWindow_List()->setTag(QString());
        mainWindow()->setConnectionsType(sessionListCaption({QStringLiteral("A"), {}, {}}));
        Connections_ListLoad();
    } else {
        // The setup switched painting off and no load follows a failed collection, so without this
        // the list would stay frozen.
        MainWindow_List()->setUpdatesEnabled(true);
    }
    ui::setHourglass(false);
}

// --- groups -------------------------------------------------------------------------------------

void Connections_Group_ListSetup()
{
    MainWindow* w = mainWindow();
    if (!w)
        return;
    ui::ListView* list = w->mainList();
    Admin_List_SaveColumnWidths();
    currentView = QStringLiteral("groups");
    w->setManageCaption(QStringLiteral("Connection Groups"));
    w->showViewHeader();
    list->clearColumns();
    list->addColumn(QStringLiteral("Connection Group"), ui::pixelsToTwipsX(fullWidth(list)));
    // Sorting is turned off so that the fixed entries stay in the order in which
    // Connections_Group_ListLoad adds them.
    list->setSorted(false);
}

void Connections_Group_ListLoad(ui::ListView* list)
{
    if (!list)
        return;
    UpdatesResumed resume{list};
    list->setUpdatesEnabled(false);
    list->clearRows();
    // The rows are already cleared at this point, so a user without the right sees an empty list
    // and not the entries of the previous view.
    if (!UserAdmin_IsAllowed(RIGHT_CONN_ACCESS))
        return;
    static const char* rows[][2] = {{"by_subnet", "by Subnet"},
                                    {"by_devicetype", "by Device Type"},
                                    {"by_devicegroup", "by Device Group"},
                                    {"all_connections", "All Connections"}};
    for (const auto& r : rows)
        if (ui::ListRow* row = list->addRow(QLatin1String(r[0]), QLatin1String(r[1])))
            row->setForeColor(QColor(0, 98, 200));
    list->setTag(QString());
}

// Any kind other than S or T is shown as device groups. After a time-out the list is still
// displayed but the result is false, so false doesn't mean that the view is unchanged.
bool Connections_ByGroup(const QString& kind)
{
    if (!currentServer || !mainWindow() || commsBusy || !Authenticate(false))
        return false;
    const ListOutcome r = RequestGroups(serverLink(), *currentServer, kind);
    reportGroupList(r);
    // Returning before showGroupList leaves the former view, its tag and its rows as they were.
    if (r != ListOutcome::Done && r != ListOutcome::TimedOut)
        return false;
    if (kind == QLatin1String("S"))
        showGroupList(QStringLiteral("groups_subnet"), QStringLiteral("Connection Groups by Subnet"), {},
                      {QStringLiteral("Subnet"), QStringLiteral("Description")}, kind);
    else if (kind == QLatin1String("T"))
        showGroupList(QStringLiteral("groups_devicetype"), QStringLiteral("Connection Groups by Device Type"), {},
                      {QStringLiteral("Device Types")}, kind);
    else
        showGroupList(QStringLiteral("groups_devicegroup"), QStringLiteral("Connection Groups by Device Group"), {},
                      {QStringLiteral("Device Groups")}, kind);
    return r == ListOutcome::Done;
}

bool Connections_ByGroupSubnets(const QString& kind, const QString& name)
{
    if (!currentServer || !mainWindow() || commsBusy || !Authenticate(false))
        return false;
    const ListOutcome r = RequestGroupSubnets(serverLink(), *currentServer, kind, name);
    reportGroupList(r);
    if (r != ListOutcome::Done && r != ListOutcome::TimedOut)
        return false;
    // A single subnet leaves nothing to choose, so its sessions are opened at once. This happens
    // after a time-out too, if just one name arrived.
    if (groupListData.size() == 1)
        return Connections_ByGroupSubnetSessions(kind, name, groupListData.first());
    const bool type = kind == QLatin1String("T");
    // The tag is the kind followed directly by the name: T and Handheld give THandheld. The kind
    // must stay one character long for the name to be found again.
    showGroupList(QStringLiteral("group_subnets"),
                  type ? QStringLiteral("Subnets for Device Type ") + name
                       : QStringLiteral("Subnets for Device Group '") + name + QLatin1Char('\''),
                  {}, {QStringLiteral("Subnet"), QStringLiteral("Description")}, kind + name);
    return r == ListOutcome::Done;
}

bool Connections_ByGroupSubnetSessions(const QString& kind, const QString& name, const QString& subnet)
{
    MainWindow* w = mainWindow();
    if (!currentServer || !w || commsBusy || !Authenticate(false))
        return false;
    // The arguments are taken into q before the request. The subnet can be a reference into
    // groupListData, as in the call from Connections_ByGroupSubnets, and isn't read again
    // afterwards.
    const SessionQuery q{kind, name, sessionSubnet(subnet)};
    const ListOutcome r = RequestSessions(serverLink(), *currentServer, q);
    reportSessionList(r);
    // After a time-out the sessions received so far are kept and shown.
    if (r != ListOutcome::Done && r != ListOutcome::TimedOut)
        return false;
    Connections_ListSetup();
    // The tag stores the query, and Connections_Refresh rebuilds it from there. Without it a
    // refresh would ask for something other than what is on screen.
    w->mainList()->setTag(sessionQueryTag(q));
    Connections_ListLoad();
    w->setConnectionsType(sessionListCaption(q));
    return r == ListOutcome::Done;
}

void Connections_Refresh()
{
    ui::ListView* list = MainWindow_List();
    if (!list || !currentServer)
        return;
    if (build() < 129) {
        if (Connections_Collect_Reliable())
            Connections_ListLoad();
        return;
    }
    // The subnet in the tag has already been through sessionSubnet and goes through it again in
    // the call below, so that function must leave its own result unchanged for a refresh to repeat
    // the same query.
    const SessionQuery q = sessionQueryFromTag(list->tag());
    Connections_ByGroupSubnetSessions(q.kind, q.name, q.subnet);
}

bool Connection_IsAlive(clsServer& server, const clsConnection& session)
{
    // The ID is copied first because the refresh below may replace the connections and with them
    // the session passed in. Nothing may read session after that call.
    const QString id = session.sessionID;
    const QString r = QuerySessionID(serverLink(), server, id);
    if (r == QLatin1String("NOSESSION")) {
        ui::MsgBox(QStringLiteral("The server reports that Session ID ") + id.trimmed()
                       + QStringLiteral(" is no longer connected.") + kCrLf + kCrLf
                       + QStringLiteral("Press OK to refresh the list"),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("The Session is not Connected"));
        Connections_Refresh();
        return false;
    }
    // Any reply apart from NOSESSION and ABORT counts as alive.
    return r != QLatin1String("ABORT");
}

// --- export ---------------------------------------------------------------------------------------

void Connections_ListExport()
{
    ui::ListView* list = MainWindow_List();
    if (!list)
        return;
    if (list->rowCount() == 0) {
        QString text = QStringLiteral("There are no devices being managed at this time.");
        if (currentView == QLatin1String("servers"))
            text = QStringLiteral("There are no servers defined at this time.");
        else if (currentView == QLatin1String("connections"))
            text = QStringLiteral("There are no devices connected at this time.");
        else if (currentView.startsWith(QLatin1String("tracked_")))
            text = QStringLiteral("There are no tracked devices in the list to be exported.");
        ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Nothing to Export"));
        return;
    }
    const QString path = ui::prompter().saveFile(QStringLiteral("Save As"), QStringLiteral("CSV Files (*.csv)"), QString());
    if (path.isEmpty())
        return;
    // The rows are copied into a snapshot so that exportCsv needs no widget. Headers, alignments
    // and cells are gathered in the same column order and have to stay in step by index.
    ListSnapshot snap;
    for (int c = 0; c < list->columnCountTotal(); ++c) {
        snap.headers << list->columnText(c);
        snap.rightAligned << bool(list->columnAlignment(c) & Qt::AlignRight);
    }
    snap.sortColumn = list->sortKey();
    for (ui::ListRow* row : list->rows()) {
        QStringList cells;
        for (int c = 0; c < list->columnCountTotal(); ++c)
            cells << row->text(c);
        snap.rows << cells;
    }
    ui::setHourglass(true);
    QSaveFile file(path);
    const QByteArray bytes = exportCsv(snap);
    // QSaveFile writes to a temporary file, and commit puts it in place of the target. When the
    // opening or a full write fails, commit is skipped and an existing file keeps its old
    // contents.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    ui::setHourglass(false);
    if (!written) {
        ui::MsgBox(QStringLiteral("The list could not be written to '") + path + QStringLiteral("': ") + file.errorString(),
                   ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Connections_ListExport"));
        return;
    }
    QString done = QStringLiteral("The managed devices list has been exported to '");
    if (currentView == QLatin1String("servers"))
        done = QStringLiteral("The server list has been exported to '");
    else if (currentView == QLatin1String("connections"))
        done = QStringLiteral("The connection list has been exported to '");
    else if (currentView == QLatin1String("tracked_devices"))
        done = QStringLiteral("The usage tracking list has been exported to '");
    ui::MsgBox(done + path + QStringLiteral("'."), ui::Buttons::OK, ui::Icon::Information,
               QStringLiteral("Export Completed"));
}

} // namespace qv::admin
