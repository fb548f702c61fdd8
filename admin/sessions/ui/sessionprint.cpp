// The connection list on paper: six of its columns, laid out as the server list's printout.

#include "admin/core/mainwindow.h"
#include "admin/serverlink/ui/serverrules.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/serverlink/ui/uierrors.h"
#include "admin/sessions/ui/sessionviews.h"
#include "platform/print/printroad.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QPrinter>

#include <exception>

namespace qv::admin {

namespace {

// Builds the print input from the list as it stands, sorted by its current column. The numbers in
// printed pick columns by position, so they must be revised together with the column set of the
// connection list.
PrintInput connectionPrintInput(ui::ListView* list)
{
    PrintInput in = Print_ListInput(list, list->sortKey());
    in.title = QStringLiteral("Quorvantis Connection List");
    // Device Type, Device Name, MAC Address, IP Address, Client Version and User ID.
    in.printed = {1, 2, 3, 4, 8, 9};
    in.gapAfterHeadings = false;
    return in;
}

void printed(const QPrinter& printer)
{
    ui::MsgBox(QStringLiteral("The connection list has been printed to ") + print::printedTo(printer) + QLatin1Char('.'), ui::Buttons::OK,
               ui::Icon::Information, QStringLiteral("Printing Completed"));
}

} // namespace

void Connections_ListPrint(QPrinter* target)
{
    MainWindow* w = mainWindow();
    if (!w)
        return;
    ui::ListView* list = w->mainList();
    try {
        // Checked before any input is built, so neither the direct print nor the preview can start
        // on an empty list.
        if (list->rowCount() == 0) {
            ui::MsgBox(QStringLiteral("There are no devices connected at this time."), ui::Buttons::OK,
                       ui::Icon::Exclamation, QStringLiteral("Nothing to Print"));
            return;
        }
        const PrintInput in = connectionPrintInput(list);
        if (target) {
            target->setPageOrientation(QPageLayout::Portrait);
            ui::setHourglass(true);
            Print_Layout(*target, in);
            ui::setHourglass(false);
            printed(*target);
            return;
        }
        // Both printer and in are locals that the layout callback borrows, so the laying out must
        // be over when printDocument returns. Only a true result leads to the completion message.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageOrientation(QPageLayout::Portrait);
        if (print::printDocument(printer, [&in](QPrinter* p) { Print_Layout(*p, in); }, w->dialogParent(),
                                 QStringLiteral("Print List")))
            printed(printer);
    } catch (const std::exception& e) {
        // An exception from Print_Layout skips the reset on the direct path, so the pointer is put
        // back here before the error is shown.
        ui::setHourglass(false);
        reportUnexpected("Connections_ListPrint", e);
    }
}

} // namespace qv::admin
