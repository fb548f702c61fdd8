/*
 * Fills the main window's list with usage tracking data and settings, and carries out the actions
 * on their rows. A list request runs through UsageTracking_ListProcess, which works out kind and
 * filter, sets up the columns, sends the request, gathers the reply and fills the rows, while a
 * shared Back state remembers where the user came from. Deleting and editing device properties use
 * the same exchange and collect steps, so a request must be finished, and the busy flag released,
 * before a list can be loaded again. The settings part changes the shared serverSettings in
 * memory, uploads them and redraws the list from memory. Exceptions caught in the entry points end
 * in a message box there.
 */
#include "admin/usage/ui/usageviews.h"

#include "admin/admins/serversettings.h"
#include "admin/admins/settingstransfer.h"
#include "admin/admins/settingswriters.h"
#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/listsettings.h"
#include "admin/core/mainwindow.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/ui/ansifields.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/devices/clientui/settingsview.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/usage/backstate.h"
#include "admin/usage/ui/frmusageproperties.h"
#include "admin/usage/usagelists.h"
#include "admin/usage/usagesettings.h"
#include "platform/ini/profile.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QColor>
#include <QHeaderView>

#include <exception>

namespace qv::admin {

namespace {

const QColor kEntryColor(0, 98, 200);
const QString kCrLf = QStringLiteral("\r\n");
const QString kSeparator = QString(49, QLatin1Char('-'));

// Held in a function-local static, so it exists from its first use on. setUsageLogLinks replaces
// it as a whole and UsageTracking_ViewLog reads it.
UsageLogLinks& logLinks()
{
    static UsageLogLinks links;
    return links;
}

// The manage header's caption as the usage lists set it (the Back button and the session list's
// drill-down read the unique id and session id out of it).
QString& manageCaption()
{
    static QString caption;
    return caption;
}

// Keeps the stored caption and the window's header in step; the copy is updated even when there is
// no main window. A header changed around this function would leave UsageTracking_ListProcess
// cutting the unique id out of an old text.
void setManage(const QString& caption)
{
    manageCaption() = caption;
    if (MainWindow* w = mainWindow())
        w->setManageCaption(caption);
}

// Without a server the build counts as 0, so the comparisons with 145 take the branch for older
// servers.
int build()
{
    return currentServer ? currentServer->serverBuild : 0;
}

// The viewport's width in twips, the unit the column widths are given in here.
double fullWidth(ui::ListView* list)
{
    return ui::pixelsToTwipsX(list->viewport()->width(), list);
}

// The current row counts only while it is selected, as a row can keep the focus without being
// selected. Otherwise the first selected row is taken; the result is null when there is no list or
// no selection, and callers have to test for that or know the selection count.
ui::ListRow* selectedRow()
{
    ui::ListView* list = MainWindow_List();
    if (!list)
        return nullptr;
    ui::ListRow* row = list->currentRow();
    if (row && row->isSelected())
        return row;
    const QList<ui::ListRow*> rows = list->selectedRows();
    return rows.isEmpty() ? nullptr : rows.first();
}

// The cell under the column of that caption.
QString cell(const ui::ListRow* row, const QString& caption)
{
    // The sort mark is stripped from the headers before comparing, so the lookup also works on the
    // sorted column. The result is empty for a null row, a row outside a list and a column that
    // this list does not show.
    ui::ListView* list = row ? row->listView() : nullptr;
    if (!list)
        return {};
    for (int c = 0; c < list->columnCount(); ++c)
        if (headerWithoutMark(list->columnText(c)) == caption)
            return row->text(c);
    return {};
}

// Column 0 is the row's own text and no sub-item, so the search starts at 1 and column c lives at
// index c - 1. Short rows are padded first: for column 3 of a row with one sub-item, two blanks
// are added and index 2 is written. A caption that is not shown changes nothing.
void setCell(ui::ListRow* row, const QString& caption, const QString& value)
{
    ui::ListView* list = row->listView();
    for (int c = 1; c < list->columnCount(); ++c)
        if (headerWithoutMark(list->columnText(c)) == caption) {
            QStringList sub = row->subItems();
            while (sub.size() < c)
                sub << QString();
            sub[c - 1] = value;
            row->setSubItems(sub);
        }
}

// The hourglass goes first so that the message box does not appear under a wait cursor. Exceptions
// reported through here carry the number 5; the settings editor reports a non-numeric entry
// itself, with 13.
void errorBox(const char* name, const std::exception& e)
{
    ui::setHourglass(false);
    ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical,
               QString::fromLatin1(name));
}

// Sends a usage request up to four times; false (after the not-responding report) without reply.
bool exchange(const QString& text)
{
    ServerLink& link = serverLink();
    // A failed bind still closes the request socket and ends without a message of its own.
    if (!currentServer || !link.udp_Bind(*currentServer)) {
        link.closeRequestSocket();
        return false;
    }
    const bool answered = link.sendAndWait(text, 4, link.timings.ordinaryWaitMs);
    link.closeRequestSocket();
    // currentServer is tested again after the wait instead of relying on the check made before it.
    if (!answered && currentServer)
        Servers_NotResponding(*currentServer);
    return answered;
}

// Gathers the reply's messages into usageResponseText when a port was announced; false after the
// failure or time-out message (failed: the first words of the failure message, timedOut those of
// the time-out message).
bool collect(const QString& failed, const QString& timedOut, const QString& title, bool dump)
{
    // No announced port means there is nothing further to gather, which counts as success. Callers
    // therefore set transferPort to 0 before they send, or an older port would be waited on here.
    if (transferPort <= 0 || !currentServer)
        return true;
    ServerLink& link = serverLink();
    // Dumping is switched on just around the receive. Should ReceiveAnswer throw, the flag is
    // still cleared by the finish step of UsageTracking_ListProcess, the one caller that asks for
    // the dump.
    if (dump)
        auditLog_DumpData = true;
    const DownloadResult r = link.ReceiveAnswer(*currentServer);
    auditLog_DumpData = false;
    switch (r) {
    case DownloadResult::Done:
        return true;
    // A transfer that stalls is reported with the configured number of seconds, but the server is
    // not marked as not responding.
    case DownloadResult::TimedOut:
        transferFailed = true;
        ui::MsgBox(timedOut + kCrLf + kCrLf + QStringLiteral("Last packet was received more than ") + transTimeout
                       + QStringLiteral(" seconds ago."),
                   ui::Buttons::OK, ui::Icon::Exclamation, title);
        return false;
    case DownloadResult::TooLarge:
    case DownloadResult::Cancelled:
    case DownloadResult::ServerError:
        // Stopped here, or the server's own answer: it is not silent.
        transferFailed = true;
        ui::MsgBox(failed + kCrLf + kCrLf + transferFailReason, ui::Buttons::OK, ui::Icon::Exclamation, title);
        return false;
    // Other failures show a box only when there is a reason to print, and the server is then
    // reported as not responding.
    default:
        transferFailed = true;
        if (!transferFailReason.trimmed().isEmpty())
            ui::MsgBox(failed + kCrLf + kCrLf + transferFailReason, ui::Buttons::OK, ui::Icon::Exclamation, title);
        if (currentServer)
            Servers_NotResponding(*currentServer);
        return false;
    }
}

bool isTopLevel(const QString& kind)
{
    return !UsageTracking_IsDrillDown(kind);
}

// The filter's fields as the request takes them: statistics, activity and user-ID lists of a
// device carry the unique id and the session id.
QStringList filterParts(const QString& kind, const QString& filter)
{
    // Needed when a list is repeated, because the remembered filter is the joined form: "A1|00012"
    // becomes the two fields "A1" and "00012". Other kinds keep their filter whole, so a "|" in it
    // would not split it.
    if (filter.isEmpty())
        return {};
    if (kind == QLatin1String("statistics") || kind == QLatin1String("activity") || kind == QLatin1String("userid"))
        return filter.split(QLatin1Char('|'));
    return {filter};
}

// Appends the reply's rows and picks the row to select again after going back. The remembered
// selection is compared with the row's match text, for device and name lists from one field of the
// Back state and for session lists from another or from selectSession. chosen must come in as
// null, since a row already chosen stops the matching.
void addRows(ui::ListView* list, const QString& kind, const UsageReply& reply, const QString& selectSession,
             bool& scroll, ui::ListRow*& chosen)
{
    UsageBackState& b = usageBackState();
    // Depends on usageLastList, which UsageTracking_ListSetup has to have set for this list
    // beforehand.
    const UsageRecordType type = UsageTracking_RecordType(kind, usageLastList().filter);
    list->beginRows();
    for (const UsageRow& r : reply.rows) {
        ui::ListRow* row = list->addRow(r.key, r.text, r.cells);
        if (!row)
            continue;
        row->setTag(r.tag);
        if (r.totals)
            row->setCellForeColor(1, Qt::white);
        // The first match wins; later rows are still added but no longer compared.
        if (chosen)
            continue;
        if ((type == UsageRecordType::Device || type == UsageRecordType::Name) && !b.selection.isEmpty()
            && r.match == b.selection) {
            // The memory is emptied once it has served, so a later load of the list does not jump
            // back to the same row.
            chosen = row;
            b.selection.clear();
            scroll = true;
        } else if (type == UsageRecordType::Session
                   && ((!b.sessionSelection.isEmpty() && r.match == b.sessionSelection)
                       || (!selectSession.isEmpty() && r.match == selectSession))) {
            chosen = row;
            b.sessionSelection.clear();
            scroll = true;
        }
    }
    list->endRows();
}

} // namespace

// Replaces both functions at once. Either may be empty: without fetch the log view does nothing,
// and without show the log is fetched but not displayed.
void setUsageLogLinks(UsageLogLinks links)
{
    logLinks() = std::move(links);
}

// --- lists ---------------------------------------------------------------------------------------

void UsageTracking_ListSetup(const QString& kind, const QString& filter)
{
    // Prepares header, columns, sort order and column positions for a kind of list and leaves it
    // without rows. It also records kind and filter in usageLastList, which a later refresh
    // repeats and addRows consults.
    try {
        MainWindow* w = mainWindow();
        ui::ListView* list = MainWindow_List();
        if (!w || !list)
            return;
        // Has to run while the outgoing list's columns still stand, before currentView changes and
        // the columns are cleared.
        Admin_List_SaveColumnWidths();
        currentView = kind;
        w->showViewHeader();
        // Both options are switched off first and granted again further down, so nothing is
        // inherited from the previous list.
        list->setMultiSelect(false);
        list->setColumnsReorderable(false);
        const UsageHeader h = UsageTracking_Header(kind, filter, usageBackState().lastListKind);
        // A header with a count goes to the connections label and leaves the stored manage caption
        // as it was; the other headers go through setManage so that the unique id can be read back
        // from them.
        if (h.countHeader)
            w->setConnectionsType(h.caption);
        else
            setManage(h.caption);
        w->showBackButton(h.backShown);
        list->setMultiSelect(h.multiSelect);
        usageLastList() = {kind, filter};
        list->clearRows();
        list->clearColumns();
        const UsageLayout layout = UsageTracking_Layout(kind, filter, h.caption);
        QString listName = layout.listName;
        for (int i = 0; i < layout.columns.size(); ++i) {
            const UsageColumn& c = layout.columns.at(i);
            // A column without a positive width takes the full width of the list. The width
            // settings count columns from 1, while addColumn returns an index from 0.
            const double width = c.width > 0 ? Listview_GetColumnWidth(list, i + 1, c.width, listName) : fullWidth(list);
            const int column = list->addColumn(c.caption, width, c.right ? Qt::AlignRight : Qt::AlignLeft);
            if (!c.tag.isEmpty())
                list->setColumnTag(column, c.tag);
        }
        // A layout without a name has no settings section: it stays unsorted, keeps its columns
        // fixed and skips the stored sort and positions below.
        if (layout.listName.isEmpty()) {
            list->setSorted(false);
            return;
        }
        const QString section = listSection(layout.listName);
        // Without a stored entry the list keeps the sort key it has at this moment, which may stem
        // from the list shown before.
        const QString sort = ini::getString(iniPath(), section, QStringLiteral("sort_column"),
                                            QString::number(list->sortKey()), 50);
        ListView_SetSortAndOrder(list, sort);
        // A key carried over from a wider list would name no column of this one.
        if (list->sortKey() >= list->columnCount()) {
            list->setSortKey(0);
            ListView_IndicateSortColumn(list);
        }
        list->setColumnsReorderable(true);
        // Positions are filled from left to right, so each move lands beside columns already
        // placed. With stored positions 2, 1, 3, the first pass moves column 2 to the front, the
        // second puts column 1 behind it and the third leaves column 3 last. A column without an
        // entry defaults to its own number.
        const int n = list->columnCount();
        for (int p = 1; p <= n; ++p)
            for (int c = 1; c <= n; ++c) {
                const int stored = int(leadingNumber(
                    ini::getString(iniPath(), section, columnPositionKey(c), QString::number(c), 20)));
                // A position beyond the last column is left alone.
                if (stored == p)
                    list->setColumnPosition(c - 1, p - 1);
            }
    } catch (const std::exception& e) {
        errorBox("UsageTracking_ListSetup", e);
    }
}

void UsageTracking_Groupings_ListSetup()
{
    // Sets up the single full-width column of the groupings. Rows are not cleared here;
    // UsageTracking_Groupings_ListLoad does that before it adds its entries.
    try {
        MainWindow* w = mainWindow();
        ui::ListView* list = MainWindow_List();
        if (!w || !list)
            return;
        Admin_List_SaveColumnWidths();
        currentView = QStringLiteral("tracked_groupings");
        setManage(QStringLiteral("Usage Tracking Groupings"));
        w->showViewHeader();
        list->clearColumns();
        list->addColumn(QStringLiteral("Tracking Group"), fullWidth(list));
        list->setColumnTag(0, QStringLiteral("groups"));
        list->setSorted(false);
    } catch (const std::exception& e) {
        errorBox("UsageTracking_Groupings_ListSetup", e);
    }
}

void UsageTracking_Groupings_ListLoad()
{
    try {
        ui::ListView* list = MainWindow_List();
        if (!list)
            return;
        list->setUpdatesEnabled(false);
        list->clearRows();
        // Without the view right the list stays empty. The settings entry is nested inside and so
        // needs the view right and the settings right together.
        if (UserAdmin_IsAllowed(RIGHT_USAGE_VIEW)) {
            auto add = [list](const char* key, const char* text) {
                list->addRow(QString::fromLatin1(key), QString::fromLatin1(text))->setForeColor(kEntryColor);
            };
            add("tracked_country", "by Country");
            add("tracked_division", "by Division");
            add("tracked_location", "by Location");
            // Servers up to build 145 do not get this entry, and neither does a window without a
            // server, whose build reads as 0.
            if (build() > 145)
                add("tracked_userid", "by UserID");
            add("tracked_devices", "All Devices");
            if (UserAdmin_IsAllowed(RIGHT_USAGE_SETTINGS))
                add("usage_settings", "Change Settings");
        }
        list->setTag(QString());
        list->setUpdatesEnabled(true);
    } catch (const std::exception& e) {
        errorBox("UsageTracking_Groupings_ListLoad", e);
    }
}

void UsageTracking_ListProcess(const QString& kindIn, const QString& from, const QString& to)
{
    // A busy line makes the call return silently. Callers that hold the busy flag, such as the
    // delete and properties actions, must release it first or their list is not loaded.
    if (!currentServer || !currentServer->serverAuthenticated || commsBusy)
        return;
    MainWindow* w = mainWindow();
    ui::ListView* list = MainWindow_List();
    if (!w || !list)
        return;
    // Undoes the busy state, the dump flag, the frozen list and the hourglass. It is declared
    // outside the try block so that the handler can use it too; any new early return after the
    // busy flag is set has to call it.
    auto finish = [list] {
        auditLog_DumpData = false;
        list->setUpdatesEnabled(true);
        SetCommsBusy(false);
        ui::setHourglass(false);
    };
    try {
        ui::setHourglass(true);
        list->setUpdatesEnabled(false);
        SetCommsBusy(true);
        // Remains of an earlier exchange are dropped here, so that the reply parsed below and the
        // port that collect tests belong to this request.
        usageResponseText.clear();
        transferPort = 0;
        QString kind = kindIn;
        QString selectSession;
        UsageBackState& b = usageBackState();
        // The row pointer may be used only until UsageTracking_ListSetup clears the list; the text
        // is copied for that reason. Filter and Back state therefore have to be worked out before
        // the setup, while currentView still names the list the user is leaving.
        ui::ListRow* row = selectedRow();
        const QString rowText = row ? row->text(0) : QString();

        // The Back state.
        if (isTopLevel(kind)) {
            // A top-level list ends any drill-down. An empty kind coming through here is a refresh
            // of the shown list, so the remembered origin and the Back button stay.
            b.sessionListRemembered = false;
            if (!kind.isEmpty()) {
                b.lastListKind.clear();
                w->showBackButton(false);
            }
        } else {
            // Going from a list to a device's sessions stores that list's kind, filter and
            // selected row. Going on from there to statistics, activity or user IDs finds an
            // origin already stored, so it sets the mark and keeps the unique id instead of
            // overwriting the origin. While the mark is set, further calls leave all of this
            // alone.
            if (!b.sessionListRemembered) {
                b.sessionListRemembered = !b.lastListKind.isEmpty()
                                          && (kind == QLatin1String("statistics") || kind == QLatin1String("activity")
                                              || kind == QLatin1String("userid"));
                // The caption's fixed words fill positions 0 to 30, so the id starts at 31. A
                // change of that wording in the header must be matched here.
                if (b.sessionListRemembered) {
                    // "Tracked Sessions for Unique ID " + the id: 12 characters, whatever follows.
                    b.sessionListKey = manageCaption().mid(31, 12);
                } else {
                    b.lastListKind = usageLastList().kind;
                    b.listFilter = usageLastList().filter;
                    b.selection = rowText;
                }
            }
            // Kept apart from the list selection, so that addRows can select the session again
            // when its list comes back.
            if (kind == QLatin1String("statistics") || kind == QLatin1String("activity")
                || kind == QLatin1String("userid") || kind == QLatin1String("logons"))
                b.sessionSelection = rowText;
        }

        // The filter.
        QString filter;
        QStringList parts;
        // An empty kind repeats the last list with its filter, which is why filterParts has to
        // split the joined form again.
        if (kind.isEmpty()) {
            kind = usageLastList().kind;
            filter = usageLastList().filter;
            parts = filterParts(kind, filter);
        } else if (kind == QLatin1String("by_uniqueid")) {
            // A filter remembered on the way down takes precedence over the selected row and is
            // used once. Without one, the row's text is looked up among the current connections to
            // find the client's unique id.
            if (!b.listFilter.isEmpty()) {
                filter = b.listFilter;
                b.listFilter.clear();
            } else {
                const auto session = serverLink().currentConnections.Item(rowText);
                if (!session) {
                    ui::MsgBox(QStringLiteral("Usage Tracking request could not acquire Client Unique ID."),
                               ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("UsageTracking_ListProcess"));
                    finish();
                    return;
                }
                filter = session->clientUID.trimmed();
            }
            parts = {filter};
        } else if (kind.endsWith(QLatin1String("_by"))) {
            // Same order of precedence as above, but here the row's text itself is the name to
            // filter by.
            if (!b.listFilter.isEmpty()) {
                filter = b.listFilter;
                b.listFilter.clear();
            } else {
                filter = rowText.trimmed();
            }
            parts = {filter};
        } else if (kind == QLatin1String("session")) {
            // When the user returns from a session's details, the unique id saved from the caption
            // is used, because the selected row then belongs to the details list and not to a
            // device.
            if (!b.sessionListKey.isEmpty()) {
                filter = b.sessionListKey;
                b.sessionListKey.clear();
            } else {
                filter = rowText.trimmed();
            }
            parts = {filter};
        } else if (kind == QLatin1String("sessionback")) {
            // Turns into an ordinary session list: from supplies the unique id, and to the session
            // that addRows selects.
            kind = QStringLiteral("session");
            filter = from;
            selectSession = to;
            parts = {filter};
        } else if (kind == QLatin1String("statistics") || kind == QLatin1String("activity")
                   || kind == QLatin1String("userid")) {
            const QString text = rowText.trimmed();
            // In a session list the row's tag comes first and the row's text second: tag "A1" and
            // text "00012" give the filter "A1|00012". From another list the row's text is the
            // first field and a fixed "00000" fills the second, except when the user came from the
            // user ID list, where the text goes alone. That test relies on lastListKind as updated
            // earlier in this call.
            if (currentView == QLatin1String("session"))
                parts = {row ? row->tag() : QString(), text};
            else if (b.lastListKind != QLatin1String("tracked_userid"))
                parts = {text, QStringLiteral("00000")};
            else
                parts = {text};
            filter = parts.join(QLatin1Char('|'));
        } else if (kind == QLatin1String("user_devices") || kind == QLatin1String("logons")) {
            filter = rowText.trimmed();
            parts = {filter};
        }

        // Kinds that match no branch above go on with an empty filter; just an empty kind stops
        // here.
        if (kind.isEmpty()) {
            // Nothing was listed yet: nothing to repeat.
            finish();
            return;
        }
        WriteAuditLog(kSeparator);
        WriteAuditLog(QStringLiteral("UsageTracking_ListProcess: Listing usage tracking."));
        // Name lists feed the open properties dialog. They leave columns, rows, counts and
        // selection of the main list alone, which UsageTracking_EditProperties relies on while it
        // holds a row of it.
        const bool names = kind.startsWith(QLatin1String("list_"));
        if (!names)
            UsageTracking_ListSetup(kind, filter);

        // A name listed as "[unassigned]" is asked for as one blank.
        if (parts.size() == 1 && parts.first() == QLatin1String("[unassigned]"))
            parts = {QStringLiteral(" ")};
        // At this point parts may hold a single blank while filter still reads "[unassigned]", the
        // text that the header and the parser receive. No request comes back when a name cannot be
        // encoded, and then nothing is sent.
        const std::optional<QString> request =
            UsageTracking_ListRequest(kind, parts, b.lastListKind == QLatin1String("tracked_userid"));
        bool answered = false;
        if (!request) {
            ui::MsgBox(QStringLiteral("The list for '") + filter
                           + QStringLiteral("' cannot be requested: the name holds a character that a request cannot carry."),
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("UsageTracking_ListProcess"));
        } else {
            // collect sets this flag but does not clear it, so it has to be reset before sending.
            transferFailed = false;
            answered = exchange(*request);
            if (answered)
                answered = collect(QStringLiteral("List Usage Tracking request ended with error: "),
                                   QStringLiteral("List Usage Tracking request has timed out: "),
                                   QStringLiteral("UsageTracking_ListProcess"), true);
        }

        bool scroll = false;
        ui::ListRow* chosen = nullptr;
        // A reply is parsed only when the exchange succeeded, no transfer failed and something did
        // arrive. Otherwise a main list stays as empty as the setup left it.
        if (answered && !transferFailed && replyArrived) {
            if (!names)
                list->clearRows();
            const UsageReply reply = UsageTracking_ParseReply(kind, filter, usageResponseText, from, to, build());
            if (reply.kind == UsageReplyKind::Error) {
                ui::MsgBox(reply.errorText, ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Usage Tracking List"));
            } else if (names) {
                // The dialog is looked up at this moment rather than passed in; the names are
                // dropped when there is none.
                if (FrmUsageProperties* dialog = FrmUsageProperties::current())
                    dialog->addNames(kind, reply.names);
            } else {
                addRows(list, kind, reply, selectSession, scroll, chosen);
                // Statistics are sorted again after filling, by the column already in force. The
                // sort routine numbers columns from 1 and sortKey from 0, hence the added 1.
                if (kind == QLatin1String("statistics")) {
                    ListView_SuperSort(list, list->sortKey() + 1, false);
                    ListView_IndicateSortColumn(list);
                }
            }
        }

        // Counts, whether or not the request succeeded.
        if (!names) {
            // After a failed request the setup has already emptied the list, so the label shows
            // the count of no rows instead of the previous list's figure.
            const int rows = list->rowCount();
            const QString label = UsageTracking_CountLabel(kind, rows);
            if (!label.isEmpty())
                w->setConnectionsCount(label);
            // The count is appended to the stored caption as well. It follows the unique id, so
            // the position at which the id is cut out does not move.
            const QString more = UsageTracking_CaptionCount(kind, rows);
            if (!more.isEmpty())
                setManage(manageCaption() + more);
        }

        // Selection and scrolling come after the list has been released for updates. With nothing
        // to select again, the selection is cleared, except after a name request, which keeps the
        // user's row.
        finish();
        list->setFocus();
        if (chosen) {
            list->setCurrentRow(chosen);
            if (scroll)
                list->scrollToItem(chosen);
        } else if (!names) {
            list->clearSelectedRows();
        }
    } catch (const std::exception& e) {
        // The busy state is released before the error box opens, so the window is usable again
        // once the box is closed.
        finish();
        WriteAuditLog(QStringLiteral("UsageTracking_ListProcess(): Error No. 5 Occurred - ") + QString::fromLocal8Bit(e.what()));
        errorBox("UsageTracking_ListProcess", e);
    }
}

void UsageTracking_Back(const QString& caption)
{
    // Asks Admin_BackTarget where to go and loads that list, passing its two keys on as from and
    // to; an empty target loads nothing. From statistics reached through sessions reached through
    // a device list, the first Back shows the sessions and the second the device list.
    UsageBackState& state = usageBackState();
    const BackTarget target = Admin_BackTarget(currentView, caption, state);
    // The session list is shown while the mark is still set: it keeps the list the sessions came
    // from as the next Back's target.
    if (!target.kind.isEmpty())
        UsageTracking_ListProcess(target.kind, target.firstKey, target.secondKey);
    // Cleared after the load on purpose: clearing the mark earlier would let
    // UsageTracking_ListProcess overwrite the origin list with the details list. The key goes too,
    // so that a later session list is filtered by its own row.
    if (state.sessionListRemembered) {
        state.sessionListRemembered = false;
        state.sessionListKey.clear();
    }
}

// --- device actions --------------------------------------------------------------------------------

bool UsageTracking_EditProperties()
{
    // Returns true only when the server confirmed the change. A cancelled dialog, an unchanged one
    // and a failed request all give false.
    if (commsBusy || !currentServer)
        return false;
    ui::ListRow* row = selectedRow();
    if (!row)
        return false;
    ui::ListView* list = row->listView();
    SetCommsBusy(true);
    ui::setHourglass(true);
    // Declared outside the try block so that the handler can destroy the dialog before it shows
    // its error box.
    std::unique_ptr<FrmUsageProperties> dialog;
    try {
        // Key, unique id and tag are copied because the row may no longer exist after the dialog
        // has run; the result is written to a row looked up again by this key.
        const QString key = row->key();
        const QString uid = row->text(0);
        const QString tag = row->tag();
        // Must exist before the name requests, since UsageTracking_ListProcess hands their names
        // to the current dialog.
        dialog = std::make_unique<FrmUsageProperties>(uid, MainWindow_DialogParent());
        // The name lists come from the server while the dialog waits, hidden.
        SetCommsBusy(false);
        // The busy flag was released just above because the call would otherwise return at once.
        // Its finish step also leaves the flag cleared, so the three requests can follow one
        // another.
        UsageTracking_ListProcess(QStringLiteral("list_country"), {}, {});
        dialog->setCountry(cell(row, QStringLiteral("Country")).trimmed());
        UsageTracking_ListProcess(QStringLiteral("list_division"), {}, {});
        dialog->setDivision(cell(row, QStringLiteral("Division")).trimmed());
        UsageTracking_ListProcess(QStringLiteral("list_location"), {}, {});
        dialog->setLocation(cell(row, QStringLiteral("Location")).trimmed());
        // Taken again, as the last name request released it; while the dialog is open no other
        // list request gets through.
        SetCommsBusy(true);
        dialog->setAssetTag(cell(row, QStringLiteral("Asset Tag")).trimmed());
        // Discards whatever filling the fields did to the flag, so that it reflects what happens
        // from here on.
        dialog->ChangesMade = false;
        ui::setHourglass(false);
        dialog->run();
        if (dialog->Cancel || !dialog->ChangesMade) {
            SetCommsBusy(false);
            return false;
        }
        // The values have to be read before the dialog is destroyed below. The same prepared texts
        // are sent to the server and later written into the list.
        const QString country = UsageTracking_PropertyValue(dialog->country());
        const QString division = UsageTracking_PropertyValue(dialog->division());
        const QString location = UsageTracking_PropertyValue(dialog->location());
        const QString asset = UsageTracking_PropertyValue(dialog->assetTag());
        dialog.reset();
        ui::setHourglass(true);
        // Clears text, port and failure state together, so that collect and the reply test below
        // do not see the outcome of the name requests.
        usageResponseText.clear();
        transferPort = 0;
        transferFailed = false;
        transferFailReason.clear();
        bool ok = false;
        if (exchange(UsageTracking_PropertiesRequest(uid, tag, country, division, location, asset))
            && collect(QStringLiteral("Edit Usage Tracking Properties request ended with error: "),
                       QStringLiteral("Edit Usage Tracking Properties request has timed out: "),
                       QStringLiteral("Edit Usage Tracking Properties"), false)) {
            // The "~" characters are taken out first, as the tests look at the very beginning of
            // the text.
            const QString text = QString(usageResponseText).remove(QLatin1Char('~'));
            if (text.startsWith(QLatin1String("Error"))) {
                ui::setHourglass(false);
                // Cuts "Error" and the three characters after it: "Error - Busy" is shown as
                // "Busy".
                ui::MsgBox(text.mid(8), ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Edit Usage Tracking Properties"));
            } else if (text.startsWith(QLatin1String("Success"))) {
                // The row is found by key and updated in place, without loading the list again. If
                // it is gone the edit still counts as done, and properties the list has no column
                // for are skipped by setCell.
                ui::ListRow* target = list->row(key);
                if (target && !selectedRow())
                    list->setCurrentRow(target);
                if (target) {
                    setCell(target, QStringLiteral("Country"), country);
                    setCell(target, QStringLiteral("Division"), division);
                    setCell(target, QStringLiteral("Location"), location);
                    setCell(target, QStringLiteral("Asset Tag"), asset);
                }
                ok = true;
            }
        }
        ui::setHourglass(false);
        SetCommsBusy(false);
        return ok;
    } catch (const std::exception& e) {
        dialog.reset();
        SetCommsBusy(false);
        errorBox("UsageTracking_EditProperties", e);
        return false;
    }
}

bool UsageTracking_DeleteProcess(const QString& uniqueId)
{
    // Deletes one record and reports a failure itself, so callers need to announce no more than
    // the success. It does not touch the busy flag; UsageTracking_Delete holds that around the
    // call.
    try {
        transferPort = 0;
        WriteAuditLog(kSeparator);
        WriteAuditLog(QStringLiteral("UsageTracking_DeleteProcess: Deleting Unique ID '") + uniqueId + QStringLiteral("'."));
        const std::optional<QString> request = UsageTracking_DeleteRequest(uniqueId);
        // Without a request nothing is sent: an id over the 12 character limit is refused here,
        // before the server is asked.
        if (!request) {
            ui::MsgBox(QStringLiteral("The Unique ID '") + uniqueId.trimmed()
                           + QStringLiteral("' is longer than 12 characters and cannot be deleted."),
                       ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Delete Usage Tracking Record"));
            return false;
        }
        transferFailed = false;
        transferFailReason.clear();
        if (!exchange(*request))
            return false;
        usageResponseText.clear();
        if (!collect(QStringLiteral("Delete Usage Record Request Ended with an Error: "),
                     QStringLiteral("Delete Usage Record Request has timed out: "),
                     QStringLiteral("UsageTracking_DeleteProcess"), false))
            return false;
        const QString title = QStringLiteral("Delete Usage Tracking Record");
        QString reason;
        // The outcome decides which message appears; reason is shown for a server error. Deleted
        // alone gives true.
        switch (UsageTracking_DeleteOutcome(usageResponseText, &reason)) {
        case UsageDeleteOutcome::Deleted:
            return true;
        case UsageDeleteOutcome::Unexpected:
            ui::MsgBox(QStringLiteral("The Delete Usage Tracking Record could not be deleted due to an unexpected error."),
                       ui::Buttons::OK, ui::Icon::Critical, title);
            return false;
        case UsageDeleteOutcome::HasChildren:
            ui::MsgBox(QStringLiteral("The device with ID ") + uniqueId + QStringLiteral(" has existing usage tracking child records.")
                           + kCrLf + kCrLf
                           + QStringLiteral("You can only delete this Usage Tracking Record after all of the child records "
                                            "have been purged by the Database Cleanup process."),
                       ui::Buttons::OK, ui::Icon::Critical, title);
            return false;
        case UsageDeleteOutcome::ServerError:
            ui::MsgBox(reason, ui::Buttons::OK, ui::Icon::Critical, title);
            return false;
        }
        return false;
    } catch (const std::exception& e) {
        WriteAuditLog(QStringLiteral("UsageTracking_DeleteProcess(): Error No. 5 Occurred - ") + QString::fromLocal8Bit(e.what()));
        errorBox("UsageTracking_DeleteProcess", e);
        return false;
    }
}

void UsageTracking_Delete()
{
    // Also keeps a second delete from starting while the loop below lets events through.
    if (commsBusy)
        return;
    ui::ListView* list = MainWindow_List();
    if (!list)
        return;
    try {
        // One row gets a question that names the device, several get one question for the lot.
        // With nothing selected no branch applies.
        const int n = mListview_CountSelections(list);
        if (n == 1) {
            ui::ListRow* row = selectedRow();
            const QString uid = row->text(0);
            QString text = QStringLiteral("You have selected to delete the following record:") + kCrLf + kCrLf
                           + QStringLiteral("Unique ID: ") + uid + kCrLf + QStringLiteral("Device Type: ")
                           + cell(row, QStringLiteral("Device Type"));
            // Device ID and asset tag are mentioned only when they hold something; a column
            // missing from the list reads as empty and is left out as well.
            const QString id = cell(row, QStringLiteral("Device ID"));
            if (!id.trimmed().isEmpty())
                text += kCrLf + QStringLiteral("Device ID: ") + id;
            const QString asset = cell(row, QStringLiteral("Asset Tag"));
            if (!asset.trimmed().isEmpty())
                text += kCrLf + QStringLiteral("Asset Tag: ") + asset;
            text += kCrLf + kCrLf + QStringLiteral("Do you wish to delete this record from Usage Tracking?");
            if (ui::MsgBox(text, ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Delete Record from Usage Tracking"))
                == ui::Answer::Yes) {
                ui::setHourglass(true);
                SetCommsBusy(true);
                if (UsageTracking_DeleteProcess(uid)) {
                    ui::setHourglass(false);
                    ui::MsgBox(QStringLiteral("The Usage Tracking Record for  '") + uid + QStringLiteral("' has been deleted."),
                               ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Delete Usage Tracking Record"));
                    // Released before the reload, which would return at once on a busy line. The
                    // second release below serves the case in which the deletion failed.
                    SetCommsBusy(false);
                    UsageTracking_ListProcess(QString(), {}, {});
                }
                SetCommsBusy(false);
            }
        } else if (n > 1) {
            const QString title = QStringLiteral("Delete Records from Usage Tracking");
            if (ui::MsgBox(QStringLiteral("You have selected %1 devices to be deleted from the Usage Tracking database.").arg(n)
                               + kCrLf + kCrLf
                               + QStringLiteral("Are you sure that you wish to delete these devices from Usage Tracking?"),
                           ui::Buttons::YesNo, ui::Icon::Question, title)
                == ui::Answer::Yes) {
                ui::setHourglass(true);
                SetCommsBusy(true);
                int deleted = 0;
                QStringList ids;
                // The ids are copied as text before the loop, so it does not depend on row
                // pointers while events are handled. Rows with a blank id are left out.
                for (ui::ListRow* row : list->selectedRows())
                    if (!row->text(0).trimmed().isEmpty())
                        ids << row->text(0);
                std::unique_ptr<TransferWindow> progress = serverLink().openTransferWindow(QStringLiteral("Deleting Usage Tracking"));
                // Its bar counts devices: the replies' transfers leave it alone.
                serverLink().setTransferWindow(nullptr);
                for (const QString& uid : ids) {
                    if (progress) {
                        progress->setLabel(QStringLiteral("Deleting Unique ID ") + uid + QStringLiteral("..."));
                        // The position follows the successful deletions: after 2 of 5 it shows 3
                        // of 5, and a refused device leaves it where it was.
                        progress->setProgress(deleted + 1, n);
                    }
                    // Lets a click on Cancel reach the progress window before its state is read on
                    // the next line. The busy flag stays set meanwhile and turns away new list and
                    // delete requests.
                    serverLink().pumpEvents();
                    if (progress && progress->cancelTransfer()) {
                        ui::MsgBox(QStringLiteral("The delete processing has been cancelled."), ui::Buttons::OK,
                                   ui::Icon::Information, title);
                        // Cancelling stops the devices still to come. Those already deleted stay
                        // deleted, and the count and the reload below still follow.
                        break;
                    }
                    // A failure shows its own message and the loop goes on with the next id.
                    if (UsageTracking_DeleteProcess(uid))
                        ++deleted;
                }
                // The flag is released and the progress window closed before the result box and
                // the reload, which needs a free line.
                SetCommsBusy(false);
                progress.reset();
                ui::setHourglass(false);
                ui::MsgBox(QStringLiteral("There were %1 devices successfully deleted from the Usage Tracking database.").arg(deleted),
                           ui::Buttons::OK, ui::Icon::Information, title);
                UsageTracking_ListProcess(QString(), {}, {});
            }
        }
        ui::setHourglass(false);
    } catch (const std::exception& e) {
        SetCommsBusy(false);
        errorBox("UsageTracking_Delete", e);
    }
}

void UsageTracking_ViewLog(const QString& logKind, const QString& title)
{
    try {
        logZipRunning = false;
        ui::ListView* list = MainWindow_List();
        // Exactly one row is required, which is what allows selectedRow to be used without a null
        // test below.
        if (!list || mListview_CountSelections(list) != 1) {
            ui::MsgBox(QStringLiteral("You must select a specific device."), ui::Buttons::OK, ui::Icon::Exclamation, title);
            return;
        }
        ui::ListRow* row = selectedRow();
        // Ends with the scope, so the hourglass is taken back on an early return and on an
        // exception alike.
        ui::HourglassGuard hourglass;
        QString address;
        if (currentView == QLatin1String("session")) {
            address = cell(row, QStringLiteral("Client IP:Port")).trimmed();
            address = address.left(address.indexOf(QLatin1Char(':')) < 0 ? address.size() : address.indexOf(QLatin1Char(':')));
        } else {
            // A device seen at a range of addresses ("first-last") keeps its log under the first.
            address = cell(row, QStringLiteral("Device IP Address")).trimmed();
            address = address.section(QLatin1Char('-'), 0, 0);
        }
        QString name = logKind + QLatin1Char('.') + address + QStringLiteral(".log");
        // A missing fetch function or a failed fetch ends here without a message from this
        // function.
        if (!logLinks().fetch || !logLinks().fetch(name))
            return;
        if (logLinks().show)
            logLinks().show(name, title + QStringLiteral(" (") + address + QLatin1Char(')'));
    } catch (const std::exception& e) {
        errorBox("UsageTracking_ViewLog", e);
    }
}

void UsageTracking_ClientSetting(const QString& macAddress)
{
    // The device is added only when DeviceSettings_Configure returned true; a false result leaves
    // everything as it is.
    if (!DeviceSettings_Configure())
        return;
    DeviceSettings_Add(macAddress);
}

// --- settings --------------------------------------------------------------------------------------

namespace {

// Key of the setting saved last. UsageTracking_Settings_ListLoad selects its row after redrawing
// and forgets it when the settings are fetched anew.
QString& rememberedSetting()
{
    static QString key;
    return key;
}

ui::Answer question(const QString& text, const QString& title)
{
    return ui::MsgBox(text, ui::Buttons::YesNoCancel, ui::Icon::Question, title);
}

// The key has to be stored first, because the redraw at the end looks for it. Passing false
// redraws from serverSettings in memory instead of fetching the settings again.
void usageSaved(const QString& key)
{
    rememberedSetting() = key;
    UsageTracking_SaveAndUpload(serverLink());
    UsageTracking_Settings_ListLoad(false);
}

// Counterpart for the values saved through Statistics_SaveAndUpload: interval, maximum log size
// and counts only. The statistics mode itself goes through usageSaved.
void statisticsSaved(const QString& key)
{
    rememberedSetting() = key;
    Statistics_SaveAndUpload(serverLink());
    UsageTracking_Settings_ListLoad(false);
}

// An input box asked again until the entry passes; nothing when cancelled. check: true with the
// value to store, else it showed its warning.
std::optional<QString> askUntil(const QString& prompt, const QString& title, const QString& shown,
                                const std::function<std::optional<QString>(const QString&)>& check)
{
    // Holds the text the box opens with. After a rejected entry that is what was typed, so the
    // user can correct it instead of starting from the stored value again.
    QString next = shown;
    for (;;) {
        const std::optional<QString> typed = ui::prompter().input(prompt, title, next);
        if (!typed)
            return std::nullopt;
        next = *typed;
        if (!ansiInputOk(title, *typed))
            continue;
        if (const std::optional<QString> value = check(*typed))
            return value;
    }
}

// Leaves the asking loop as an exception and is caught in UsageTracking_Setting_Edit, where it
// becomes error 13. A value merely out of range stays inside the loop.
struct NotANumber : std::exception {
    const char* what() const noexcept override { return "Type mismatch"; }
};

// A whole number in lo..hi; an entry that is no number at all ends the edit with the error box.
std::optional<QString> wholeNumber(const QString& typed, qint64 lo, qint64 hi, const QString& invalid, const QString& range)
{
    // Two failures are kept apart. With limits 1 to 30, an entry of 45 shows the warning and
    // returns nothing, so askUntil asks again, while an entry that is no number throws and ends
    // the edit with nothing stored.
    const UsageWholeNumber n = UsageTracking_WholeNumber(typed, lo, hi);
    if (!n.number)
        throw NotANumber();
    if (!n.ok) {
        ui::MsgBox(invalid + kCrLf + range, ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Invalid Value"));
        return std::nullopt;
    }
    return QString::number(n.value);
}

// flag refers directly to a field of serverSettings. No is an answer that stores false; Cancel
// alone leaves the setting as it was. Either answer is saved, even when it repeats the current
// value.
void editFlag(bool& flag, const QString& key, const QString& text, const QString& title)
{
    const ui::Answer a = question(text, title);
    if (a == ui::Answer::Cancel)
        return;
    flag = a == ui::Answer::Yes;
    usageSaved(key);
}

void editAge(QString& value, const QString& key, const QString& x, const QString& invalidA, const QString& invalidB)
{
    const QString title = x + QStringLiteral(" Tracking Data Age before Export/Cleanup");
    std::optional<QString> v;
    // Up to build 145 the age is a plain number of days; later builds use a duration text ending
    // in "m". value is a reference into serverSettings and is written once an entry has passed.
    if (build() <= 145) {
        v = askUntil(QStringLiteral("How many days of ") + x
                         + QStringLiteral(" tracking data do you wish to keep in the Usage Tracking database?") + kCrLf
                         + kCrLf + QStringLiteral("(1 to 30 days)"),
                     title, value, [&](const QString& t) {
                         return wholeNumber(t, 1, 30, invalidA, QStringLiteral("Valid values are 1 to 30 days."));
                     });
    } else {
        // A value still in the older form is completed for display: "7" is offered as "7d0h0m".
        const QString shown = value.endsWith(QLatin1Char('m')) ? value : value + QStringLiteral("d0h0m");
        v = askUntil(QStringLiteral("At what age do you wish to export/cleanup the ") + x
                         + QStringLiteral(" tracking data?     (0 minutes to 30 days)") + kCrLf + kCrLf
                         + QStringLiteral("Formats:") + kCrLf + QStringLiteral("  ##d##h##m") + kCrLf
                         + QStringLiteral("  ##h##m") + kCrLf + QStringLiteral("  ##m"),
                     title, shown, [&](const QString& t) -> std::optional<QString> {
                         // The limits are in minutes: 30 days of 24 hours of 60 minutes make
                         // 43200.
                         const UsageEntryCheck c = UsageTracking_CheckDuration(
                             t, 0, 43200, invalidB, QStringLiteral("Valid values are 0 minutes to 30 days."),
                             QStringLiteral("Invalid Minutes Value"));
                         if (c.ok)
                             return c.value;
                         ui::MsgBox(c.message, ui::Buttons::OK, ui::Icon::Exclamation, c.title);
                         return std::nullopt;
                     });
    }
    // Cancelling returns before anything is written or uploaded.
    if (!v)
        return;
    value = *v;
    usageSaved(key);
}

void editInterval()
{
    ServerSettings& s = serverSettings;
    const QString title = QStringLiteral("Usage Tracking Database Export/Cleanup Interval");
    const QString invalid = QStringLiteral("Invalid Usage Tracking Database Export/Cleanup Interval.");
    const QString prompt = QStringLiteral("How often do you want the Usage Tracking database export/cleanup routine to run?");
    std::optional<QString> v;
    // Same split by build as for the ages, except that the older form counts hours here and not
    // days.
    if (build() <= 145) {
        // Stored as the validated number, not as typed.
        v = askUntil(prompt + kCrLf + kCrLf + QStringLiteral("(1 to 72 hours)"), title, s.usagePurgeInterval,
                     [&](const QString& t) { return wholeNumber(t, 1, 72, invalid, QStringLiteral("Valid values are 1 to 72 hours.")); });
    } else {
        // A plain number is taken as hours: "24" is offered as "24h0m".
        const QString shown = s.usagePurgeInterval.endsWith(QLatin1Char('m')) ? s.usagePurgeInterval
                                                                               : s.usagePurgeInterval + QStringLiteral("h0m");
        v = askUntil(prompt + QStringLiteral("     (15 minutes to 3 days)") + kCrLf + kCrLf + QStringLiteral("Formats:")
                         + kCrLf + QStringLiteral("  ##d##h##m") + kCrLf + QStringLiteral("  ##h##m") + kCrLf
                         + QStringLiteral("  ##m"),
                     title, shown, [&](const QString& t) -> std::optional<QString> {
                         // Minutes again: the upper limit of 4320 is 3 days of 1440 minutes.
                         const UsageEntryCheck c = UsageTracking_CheckDuration(
                             t, 15, 4320, invalid, QStringLiteral("Valid values are 15 minutes to 3 days."),
                             QStringLiteral("Invalid Minutess Value"));
                         if (c.ok)
                             return c.value;
                         ui::MsgBox(c.message, ui::Buttons::OK, ui::Icon::Exclamation, c.title);
                         return std::nullopt;
                     });
    }
    if (!v)
        return;
    s.usagePurgeInterval = *v;
    usageSaved(QStringLiteral("usagePurgeInterval"));
}

// The statistics interval's box; titled "Statistics Interval" after a mode was chosen.
bool editStatisticsInterval(const QString& title)
{
    ServerSettings& s = serverSettings;
    const auto v = askUntil(QStringLiteral("Enter the Statistics recording interval in minutes.") + kCrLf
                                + QStringLiteral("(1 to 120 minutes)") + kCrLf + kCrLf
                                + QStringLiteral("Specifies the number of minutes between each recording of Statistics "
                                                 "into the log and/or database."),
                            title, QString::number(s.usageStatisticsInterval), [](const QString& t) {
                                return wholeNumber(t, 1, 120, QStringLiteral("Invalid Statistics Interval."),
                                                   QStringLiteral("Valid values are 1 to 120 minutes."));
                            });
    if (!v)
        return false;
    // The narrowing is harmless within the checked limit of 120. The result tells the caller
    // whether a new interval was stored.
    s.usageStatisticsInterval = qint16(v->toInt());
    statisticsSaved(QStringLiteral("usageStatisticsInterval"));
    return true;
}

void editStatisticsMode()
{
    ServerSettings& s = serverSettings;
    const QString title = QStringLiteral("Statistics Tracking Feature");
    const QString key = QStringLiteral("usageStatisticsEnabled");
    // With usage tracking off, the database modes are not offered, and one question decides
    // between "log" and "none".
    if (!s.usageTrackingEnabled) {
        const ui::Answer a = question(QStringLiteral("Do you wish to log Statistics for the devices?"), title);
        if (a == ui::Answer::Cancel)
            return;
        s.usageStatisticsEnabled = a == ui::Answer::Yes ? QStringLiteral("log") : QStringLiteral("none");
        usageSaved(key);
        return;
    }
    const QString logOnly = QStringLiteral("Do you wish to record statistics to the log file only?");
    const QString dbOnly = QStringLiteral("Do you wish to record statistics to the database only?");
    const QString both = QStringLiteral("Do you wish to record statistics to the log file and database?");
    const QString cur = QStringLiteral("CURRENT: "), pend = QStringLiteral("PENDING: ");
    // The questions are asked in this order, each text naming the current one and those still to
    // come. Yes takes that mode, No moves on and Cancel leaves the old mode: No followed by Yes
    // stores "database".
    const struct {
        QString text;
        const char* mode;
    } steps[] = {{cur + logOnly + kCrLf + kCrLf + pend + dbOnly + kCrLf + pend + both, "log"},
                 {cur + dbOnly + kCrLf + kCrLf + pend + both, "database"},
                 {cur + both, "both"}};
    for (const auto& step : steps) {
        const ui::Answer a = question(step.text, title);
        if (a == ui::Answer::Cancel)
            return;
        if (a == ui::Answer::Yes) {
            s.usageStatisticsEnabled = QString::fromLatin1(step.mode);
            // The mode is saved before the interval is asked for, so cancelling the second box
            // does not undo it.
            usageSaved(key);
            editStatisticsInterval(QStringLiteral("Statistics Interval"));
            return;
        }
    }
    // Reached after three times No, which switches the recording off.
    s.usageStatisticsEnabled = QStringLiteral("none");
    usageSaved(key);
}

} // namespace

void UsageTracking_Settings_ListSetup()
{
    // Rebuilds the two columns, sharing the width equally, and empties the list. Sorting is off,
    // so the settings appear in the order UsageTracking_SettingRows gives them.
    try {
        MainWindow* w = mainWindow();
        ui::ListView* list = MainWindow_List();
        if (!w || !list)
            return;
        Admin_List_SaveColumnWidths();
        currentView = QStringLiteral("usage_settings");
        setManage(QStringLiteral("Manage Usage Tracking Settings"));
        w->showViewHeader();
        list->clearColumns();
        list->clearRows();
        const double half = fullWidth(list) / 2;
        list->setColumnTag(list->addColumn(QStringLiteral("Setting"), half), QStringLiteral("setting"));
        list->setColumnTag(list->addColumn(QStringLiteral("Value"), half), QStringLiteral("value"));
        list->setSorted(false);
    } catch (const std::exception& e) {
        errorBox("UsageTracking_Settings_ListSetup", e);
    }
}

void UsageTracking_Settings_ListLoad(bool reload)
{
    try {
        if (!currentServer)
            return;
        // A reload fetches the settings from the server and forgets the last edited one. If that
        // fails the function returns before the setup, and the list on screen stays. Without a
        // reload the values in memory are shown, which is how a saved change appears at once.
        if (reload) {
            rememberedSetting().clear();
            if (!Settings_Load(serverLink()))
                return;
        }
        UsageTracking_Settings_ListSetup();
        ui::ListView* list = MainWindow_List();
        if (!list)
            return;
        list->setUpdatesEnabled(false);
        ui::ListRow* chosen = nullptr;
        // The rows depend on the server's build, and their keys are what
        // UsageTracking_Setting_Edit compares to pick the editor.
        for (const UsageSettingRow& r : UsageTracking_SettingRows(serverSettings, build())) {
            ui::ListRow* row = list->addRow(r.key, r.label, {r.value});
            if (r.bold)
                row->setBold(true);
            if (r.key == rememberedSetting())
                chosen = row;
        }
        list->setUpdatesEnabled(true);
        if (chosen)
            list->setCurrentRow(chosen);
        else
            list->clearSelectedRows();
    } catch (const std::exception& e) {
        errorBox("UsageTracking_Settings_ListLoad", e);
    }
}

void UsageTracking_Setting_Edit()
{
    try {
        ui::ListRow* row = selectedRow();
        if (!row || !currentServer)
            return;
        ServerSettings& s = serverSettings;
        // Copied, because saving redraws the list and the row is gone before the key has served
        // its last use. A key without an editor below changes nothing.
        const QString key = row->key();
        if (key == QLatin1String("usageTrackingEnabled"))
            editFlag(s.usageTrackingEnabled, key, QStringLiteral("Do you wish to enable Usage Tracking for the devices?"),
                     QStringLiteral("Usage Tracking Feature"));
        else if (key == QLatin1String("usageTrackingLogging"))
            editFlag(s.usageTrackingLogging, key,
                     QStringLiteral("Do you wish to enable Verbose Logging for Usage Tracking Database activity?"),
                     QStringLiteral("Usage Tracking Verbose Logging"));
        else if (key == QLatin1String("usageSessionEnabled"))
            editFlag(s.usageSessionEnabled, key, QStringLiteral("Do you wish to enable Session Tracking for the devices?"),
                     QStringLiteral("Session Tracking Feature"));
        else if (key == QLatin1String("usageActivityEnabled"))
            editFlag(s.usageActivityEnabled, key, QStringLiteral("Do you wish to enable Activity Tracking for the devices?"),
                     QStringLiteral("Activity Tracking Feature"));
        else if (key == QLatin1String("usageUserIDEnabled"))
            editFlag(s.usageUserIDEnabled, key, QStringLiteral("Do you wish to enable UserID Tracking for the devices?"),
                     QStringLiteral("UserID Tracking Feature"));
        else if (key == QLatin1String("usagePurgeExport"))
            editFlag(s.usagePurgeExport, key,
                     QStringLiteral("Do you wish to export Usage Tracking data to a CSV file before they are purged?") + kCrLf
                         + kCrLf + QStringLiteral("Purged records will be written to a date-stamped CSV file in the logs folder."),
                     QStringLiteral("Usage Tracking Database Export Records before Cleanup"));
        else if (key == QLatin1String("usageSessionDays"))
            editAge(s.usageSessionDays, key, QStringLiteral("Session"), QStringLiteral("Invalid Session Days to Keep."),
                    QStringLiteral("Invalid Session Tracking Data Age before Export/Cleanup."));
        else if (key == QLatin1String("usageActivityDays"))
            editAge(s.usageActivityDays, key, QStringLiteral("Activity"),
                    QStringLiteral("Invalid Activity Tracking Data Days to Keep."),
                    QStringLiteral("Invalid Activity Tracking Data Age before Export/Cleanup."));
        else if (key == QLatin1String("usageStatisticsDays"))
            editAge(s.usageStatisticsDays, key, QStringLiteral("Statistics"),
                    QStringLiteral("Invalid Statistics Tracking Data Days to Keep."),
                    QStringLiteral("Invalid Statistics Tracking Data Age before Export/Cleanup."));
        else if (key == QLatin1String("usageUserIDDays"))
            editAge(s.usageUserIDDays, key, QStringLiteral("UserID"), QStringLiteral("Invalid UserID Tracking Data Days to Keep."),
                    QStringLiteral("Invalid UserID Tracking Data Age before Export/Cleanup."));
        else if (key == QLatin1String("usagePurgeInterval"))
            editInterval();
        else if (key == QLatin1String("usagePurgeBatchSize")) {
            const auto v = askUntil(
                QStringLiteral("How many records do you want the Usage Tracking database cleanup routine to delete per batch?")
                    + kCrLf + kCrLf + QStringLiteral("(1000 to 10000 records, 2000 is recommended)"),
                QStringLiteral("Usage Tracking Database Cleanup Batch Size"), QString::number(s.usagePurgeBatchSize),
                [](const QString& t) {
                    return wholeNumber(t, 1000, 10000, QStringLiteral("Invalid Usage Tracking Database Cleanup Batch Size."),
                                       QStringLiteral("Valid values are 1000 to 10000 records."));
                });
            if (v) {
                // The checked limit of 10000 fits into 16 bits, whose largest signed value is
                // 32767; a higher limit than that would need a wider field.
                s.usagePurgeBatchSize = qint16(v->toInt());
                usageSaved(key);
            }
        } else if (key == QLatin1String("usageStatisticsEnabled"))
            editStatisticsMode();
        else if (key == QLatin1String("usageStatisticsInterval"))
            editStatisticsInterval(QStringLiteral("Statistics Reporting Interval"));
        else if (key == QLatin1String("usageStatisticsMaxLogSize")) {
            const auto v = askUntil(QStringLiteral("Enter the maximum size of the Statistics Log File in KB") + kCrLf
                                        + QStringLiteral("(16 to 10240 KB)") + kCrLf + kCrLf
                                        + QStringLiteral("Specifies the maximum size of the Statistics Log File in KB. When "
                                                         "reached, the Statistics Log File will be erased and a new log started."),
                                    QStringLiteral("Statistics Log File Maximum Size"),
                                    QString::number(s.usageStatisticsMaxLogSize), [](const QString& t) {
                                        return wholeNumber(t, 16, 10240, QStringLiteral("Invalid Maximum Log Size."),
                                                           QStringLiteral("Valid values are 16 to 10240 KB."));
                                    });
            if (v) {
                // 10240 likewise fits the 16-bit field. This value is uploaded with the statistics
                // settings, unlike the batch size above.
                s.usageStatisticsMaxLogSize = qint16(v->toInt());
                statisticsSaved(key);
            }
        } else if (key == QLatin1String("usageStatisticsCountsOnly")) {
            const ui::Answer a = question(QStringLiteral("Do you wish to log only session counts?") + kCrLf + kCrLf
                                              + QStringLiteral("With Statistics Logging enabled, you can track all details "
                                                               "or session counts only."),
                                          QStringLiteral("Statistics Log File Session Counts Only"));
            // No stores false, and just Cancel skips the upload.
            if (a != ui::Answer::Cancel) {
                s.usageStatisticsCountsOnly = a == ui::Answer::Yes;
                statisticsSaved(key);
            }
        }
    } catch (const NotANumber& e) {
        // This handler has to stand before the general one, since NotANumber derives from
        // std::exception and would otherwise be reported with number 5.
        ui::setHourglass(false);
        ui::MsgBox(errorText(13, QString::fromLatin1(e.what())), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("UsageTracking_Setting_Edit"));
    } catch (const std::exception& e) {
        errorBox("UsageTracking_Setting_Edit", e);
    }
}

} // namespace qv::admin
