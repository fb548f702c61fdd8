// The main list as the server list: its columns, its rows and the refresh of one row.

#include "admin/serverlink/ui/serverviews.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/core/ui/shellroutines.h"
#include "admin/serverlink/ui/serverrules.h"
#include "admin/serverlink/ui/uierrors.h"
#include "platform/ini/profile.h"
#include "platform/print/printroad.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QDate>
#include <QFontMetricsF>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QTime>
#include <QTimer>

#include <exception>
#include <stdexcept>

namespace qv::admin {

// Zero-based column and direction of the current sort, 1 meaning descending and 0 ascending.
// Servers_ListSetup fills both from the list, Servers_ListViewUpdate sorts by them again after a
// refresh, and Servers_ListPrint passes the column to the printout.
int serverSortColumn = 0;
int serverSortOrder = 0;

namespace {


// The build is held as text; toInt gives 0 when it is not a number, and every server with a
// positive build then counts as newer.
int ownBuild()
{
    return adminBuild.toInt();
}

// Resumes the list's window updates on every way out.
struct UpdatesResumed {
    ui::ListView* list;
    ~UpdatesResumed() { list->setUpdatesEnabled(true); }
};

// Scrolls the row into view once pending events have run (the list may still be sorting).
void ensureVisibleLater(ui::ListView* list, const QString& key)
{
    // The key is captured instead of the row, because the list may be cleared or reloaded before
    // the timer fires; a key that is gone then simply finds no row.
    QPointer<ui::ListView> guard(list);
    QTimer::singleShot(0, list, [guard, key] {
        if (guard) {
            if (ui::ListRow* row = guard->row(key))
                guard->scrollToItem(row);
        }
    });
}

} // namespace

QString supportTelephone()
{
    return ini::getString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("SupportTelephone"), QString(), 50);
}

// Turns the shared main list into an empty server list. On success it leaves window updates off,
// and the guard in Servers_ListLoad turns them on again, so a load has to follow; only the failure
// path resumes them here.
void Servers_ListSetup()
{
    MainWindow* w = mainWindow();
    if (!w)
        return;
    ui::ListView* list = w->mainList();
    try {
        // The outgoing view's widths have to be saved first, while its columns still exist;
        // clearColumns below removes them.
        Admin_List_SaveColumnWidths();
        currentView = QStringLiteral("servers");
        w->setManageCaption(QStringLiteral("Server List"));
        w->showViewHeader();
        list->setUpdatesEnabled(false);
        list->clearRows();
        list->clearColumns();
        QString name = QStringLiteral("lvServers");
        // The width lookup counts columns from 1, while cells and sort keys count from 0: "Server
        // IP" is looked up as 2 but is column 1 elsewhere.
        int index = 1;
        for (const ServerListColumn& c : serverListColumns()) {
            list->addColumn(QString::fromLatin1(c.header), Listview_GetColumnWidth(list, index++, c.widthTwips, name),
                            c.rightAligned ? Qt::AlignRight : Qt::AlignLeft);
        }
        const QString setting = ini::getString(iniPath(), QStringLiteral("SERVERS"), QStringLiteral("sort_column"),
                                               QString::number(list->sortKey()));
        ListView_SetSortAndOrder(list, setting);
        // Read back from the list, not parsed from the setting, so that the two globals match the
        // sort the list really has.
        serverSortColumn = list->sortKey();
        serverSortOrder = list->sortOrder() == Qt::DescendingOrder ? 1 : 0;
        list->setMultiSelect(false);
    } catch (const std::exception& e) {
        list->setUpdatesEnabled(true);
        reportUnexpected("Servers_ListSetup", e);
    }
}

// Rebuilds all rows from serverList. With checking set, as Servers_QueryAll calls it just before
// the queries start, the rows show address, port and a waiting or skipped text in place of old
// results.
void Servers_ListLoad(bool checking)
{
    MainWindow* w = mainWindow();
    if (!w)
        return;
    ui::ListView* list = w->mainList();
    UpdatesResumed resume{list};
    try {
        list->setUpdatesEnabled(false);
        list->clearRows();
        QString currentKey;
        if (serverList) {
            for (const auto& s : *serverList) {
                // Servers_ListViewUpdate looks the row up by this same key, so both have to build
                // it with serverNodeKey.
                const QString key = serverNodeKey(s->key());
                ui::ListRow* row = list->addRow(key, s->serverName);
                if (!row)
                    continue;
                row->setBold(s->serverAuthenticated);
                const ServerRowCells r = serverRowCells(*s, checking, ownBuild());
                // The cells start at sub-item 1, so r.cells[2], the version, lands in column 3,
                // which is the one coloured below.
                row->setSubItems(r.cells);
                if (r.newerBuild)
                    row->setCellForeColor(3, newerBuildColor());
                // A current server with an empty address stands for "none chosen" and selects
                // nothing. Entries are matched by key, not by pointer.
                if (currentServer && !currentServer->serverIP.isEmpty() && currentServer->key() == s->key())
                    currentKey = key;
            }
        }
        if (!currentKey.isEmpty()) {
            list->setCurrentRow(list->row(currentKey));
            ensureVisibleLater(list, currentKey);
        }
    } catch (const std::exception& e) {
        reportUnexpected("Servers_ListLoad", e);
    }
}

// Refreshes one row in place after a status change. It does nothing when another view occupies the
// main list or the server's row is no longer there.
void Servers_ListViewUpdate(clsServer& server)
{
    MainWindow* w = mainWindow();
    if (!w || currentView != QLatin1String("servers"))
        return;
    ui::ListView* list = w->mainList();
    UpdatesResumed resume{list};
    try {
        list->setUpdatesEnabled(false);
        ui::ListRow* row = list->row(serverNodeKey(server.key()));
        if (!row)
            return;
        const StatusCells c = serverStatusCells(server, ownBuild());
        row->setText(3, c.version);
        // The colour is set in both cases: an invalid QColor clears the red left by an earlier
        // refresh when the build is no longer newer.
        row->setCellForeColor(3, c.newerBuild ? newerBuildColor() : QColor());
        // The first server that answers becomes current when none is. The queries' waits nest, so
        // a silent server's row may be refreshed before an earlier answer: only an answer counts.
        if (server.serverBuild != 0 && currentServer && currentServer->serverIP.isEmpty() && serverList) {
            // Only a reference came in, so the shared entry is fetched from the collection before
            // it is made current.
            if (auto entry = serverList->Item(server.key()))
                Servers_SetCurrentServer(entry);
        }
        row->setText(4, c.serial);
        row->setText(5, c.system);
        row->setText(6, c.java);
        row->setText(7, c.upTime);
        row->setText(8, c.connections);
        Servers_ShowCurrentServer();
        if (c.unsupportedJava) {
            row->setCellForeColor(5, unsupportedJavaColor());
            row->setCellForeColor(6, unsupportedJavaColor());
            ui::MsgBox(unsupportedJavaMessage(server, supportTelephone()), ui::Buttons::OK, ui::Icon::Critical,
                       QStringLiteral("Unsupported Java Version 1.4.2"));
        } else {
            row->setCellForeColor(5, QColor());
            row->setCellForeColor(6, QColor());
        }
        // The new texts may belong to the sorted column, so the row's place is worked out again
        // with the remembered column and direction.
        list->sortBy(serverSortColumn, serverSortOrder == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    } catch (const std::exception& e) {
        reportUnexpected("Servers_ListViewUpdate", e);
    }
}

// Copies headers and cells as text in display order, so the layout needs no access to the list
// afterwards. Date, time, text widths and page measures stay unset, because Print_Layout takes
// them from the printer.
PrintInput Print_ListInput(ui::ListView* list, int sortColumn)
{
    PrintInput in;
    for (int c = 0; c < list->columnCount(); ++c)
        in.headers << list->columnText(c);
    for (ui::ListRow* row : list->rows()) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << row->text(c);
        in.rows << cells;
    }
    in.sortColumn = sortColumn;
    return in;
}

// Completes the input with the printer's measures, lets serverListPrintLayout place the texts in
// inches, then draws them. The input is taken by value, so one snapshot can be laid out again for
// another printer. Throws when painting cannot start.
void Print_Layout(QPrinter& printer, PrintInput in)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("The printer could not be opened.");
    SetPrinterOrigin(printer, painter, 0.75, 0.75);

    QFont plain = painter.font();
    QFont underlined = plain;
    underlined.setUnderline(true);
    // Metrics made for the printer measure in its pixels, and dividing by its dpi gives inches:
    // 1200 pixels at 600 dpi are 2.0 inches.
    const QFontMetricsF plainMetrics(plain, &printer);
    const QFontMetricsF underlinedMetrics(underlined, &printer);
    const double dpiX = printer.logicalDpiX();
    const double dpiY = printer.logicalDpiY();

    in.dateText = QLocale().toString(QDate::currentDate(), QLocale::LongFormat);
    in.timeText = QTime::currentTime().toString(QStringLiteral("hh:mm AP"));
    // Captures the metrics and dpi by reference, so the callback may only be used while this
    // function runs.
    in.width = [&](const QString& text, bool underline) {
        return (underline ? underlinedMetrics : plainMetrics).horizontalAdvance(text) / dpiX;
    };
    in.lineHeight = plainMetrics.height() / dpiY;
    in.printableHeight = printer.pageRect(QPrinter::Inch).height();

    for (const PrintItem& item : serverListPrintLayout(in)) {
        if (item.newPage) {
            // Positions after a page break start again at y 0, so the origin is set anew for each
            // page before more text is drawn.
            printer.newPage();
            SetPrinterOrigin(printer, painter, 0.75, 0.75);
            continue;
        }
        // Text is drawn in device pixels: fonts scaled along with the inch transform would
        // come out at the printer's resolution times their size.
        const QPointF at = painter.transform().map(QPointF(item.x, item.y));
        // The inch transform is kept and put back after each text; without it the next item's
        // position would be read as pixels.
        const QTransform inches = painter.transform();
        painter.resetTransform();
        painter.setFont(item.underline ? underlined : plain);
        // item.y is the top of the line but drawText expects the baseline, so the ascent is added:
        // a top at 100 pixels with an ascent of 30 draws at 130. Both fonts use the plain ascent
        // and so share a baseline.
        painter.drawText(QPointF(at.x(), at.y() + plainMetrics.ascent()), item.text);
        painter.setTransform(inches);
    }
    painter.end();
}

// A given target is printed to directly, without a dialog; with null a printer is made here and
// the user is asked. Both ways print in landscape and end with the same message.
void Servers_ListPrint(QPrinter* target)
{
    MainWindow* w = mainWindow();
    if (!w)
        return;
    ui::ListView* list = w->mainList();
    try {
        if (list->rowCount() == 0) {
            ui::MsgBox(QStringLiteral("There are no servers defined at this time."), ui::Buttons::OK,
                       ui::Icon::Exclamation, QStringLiteral("Nothing to Print"));
            return;
        }
        // Taken before any dialog opens, so the printout shows the list as it stood when printing
        // was requested.
        const PrintInput in = Print_ListInput(list, serverSortColumn);
        // Declared outside the branch because the closing message still reads the printer's name.
        std::unique_ptr<QPrinter> own;
        QPrinter* printer = target;
        if (printer) {
            printer->setPageOrientation(QPageLayout::Landscape);
            Print_Layout(*printer, in);
        } else {
            // The print road: the print dialog, or on a desktop without printers the preview.
            own = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer = own.get();
            printer->setPageOrientation(QPageLayout::Landscape);
            // A false result leaves without the completion message.
            if (!print::printDocument(*printer, [&in](QPrinter* p) { Print_Layout(*p, in); }, w->dialogParent(),
                                      QStringLiteral("Print List")))
                return;
        }
        ui::MsgBox(QStringLiteral("The servers list has been printed to ") + (target ? printer->printerName() : print::printedTo(*printer))
                       + QLatin1Char('.'),
                   ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Printing Completed"));
    } catch (const std::exception& e) {
        reportUnexpected("Servers_ListPrint", e);
    }
}

} // namespace qv::admin
