/*
 * Turns a profile's input into paper, either directly or through the preview. The sheet is built
 * once up front so that a refusal reaches the user before printing or previewing starts. After
 * that only its title is used: the paint callback builds and paints a fresh sheet on whichever
 * printer it is handed. A run error caught here is shown and counts as nothing printed.
 */
#include "admin/profiles/ui/profileprint.h"

#include "admin/core/mainwindow.h"
#include "admin/core/runerror.h"
#include "platform/print/printroad.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

namespace qv::admin {

bool Marrowset_Profile_PrintPreview(const SheetInput& in, bool printDirectly, QWidget* parent)
{
    // ProfileSheet_Build throws on code 0, so a name without a code is turned away here with a
    // message the user can act on.
    if (Profile_SymbologyCode(in.symbology) == 0) {
        ui::MsgBox(QStringLiteral("Choose one of the symbologies before the profile is printed."), ui::Buttons::OK,
                   ui::Icon::Exclamation, QStringLiteral("Print Profile"));
        return false;
    }
    try {
        // Held in an optional so that the hourglass can end early, before a message box or the
        // print and preview calls take over.
        std::optional<ui::HourglassGuard> busy(std::in_place);
        QPrinter printer(QPrinter::HighResolution);
        const QString system = QPrinterInfo::defaultPrinterName();
        if (!system.isEmpty())
            printer.setPrinterName(system);
        QString problem;
        Sheet sheet = ProfileSheet_Build(in, printer, problem);
        if (!problem.isEmpty()) {
            busy.reset();
            ui::MsgBox(problem, ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Print Profile"));
            return false;
        }
        printer.setDocName(sheet.title);
        // The page may change in the dialog: the sheet is laid out again on the printer it paints.
        const print::Paint paint = [&](QPrinter* target) {
            QString again;
            // The callback returns nothing, so a problem that appears only on the changed page has
            // to leave as a run error.
            const Sheet s = ProfileSheet_Build(in, *target, again);
            if (!again.isEmpty())
                throw RunError{5, again};
            ProfileSheet_Paint(s, *target);
        };
        busy.reset();
        QWidget* owner = parent;
        QIcon icon;
        if (MainWindow* w = mainWindow(); w && w->dialogParent())
            icon = w->dialogParent()->windowIcon();
        const bool printed = printDirectly ? print::printDocument(printer, paint, owner, sheet.title)
                                           : print::previewDocument(printer, paint, owner, sheet.title, icon);
        // A sheet written to a file is found only if the user is told where it went.
        if (printed && printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            ui::MsgBox(QStringLiteral("The profile sheet has been printed to ") + print::printedTo(printer) + QLatin1Char('.'),
                       ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Printing Completed"));
        return printed;
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("Marrowset_Profile_PrintPreview"));
        return false;
    }
}

} // namespace qv::admin
