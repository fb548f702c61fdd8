/*
 * Runs a caller's paint function against a QPrinter through a print dialog, a print preview or an
 * installed driver. In printDocument the answer of hasPrinter picks the road; previewDocument goes
 * to the preview whatever that answer is. Both wrap the paint so that an exception is held while
 * the dialog runs and thrown again once it is gone. The driver and the printer answer are
 * process-wide and read at each call, so they must be set before the printout starts.
 */
#include "platform/print/printroad.h"

#include <QIcon>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <exception>

namespace qv::print {

namespace {

// Constructed on first use, so a call from another file's static initialiser finds it ready. An
// empty driver means the real dialogs are shown.
Driver& driver()
{
    static Driver d;
    return d;
}

std::optional<bool>& printerAnswer()
{
    static std::optional<bool> a;
    return a;
}

} // namespace

bool hasPrinter()
{
    // Tests whether an answer is set, not what it says: a stored false returns false here without
    // asking the system.
    if (printerAnswer())
        return *printerAnswer();
    // Not cached, so a printer added while the program runs counts at the next printout.
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void setHasPrinter(std::optional<bool> answer) { printerAnswer() = answer; }

void setPrintDriver(Driver d) { driver() = std::move(d); }

QString printedTo(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty() ? printer.outputFileName()
                                                                                             : printer.printerName();
}

bool printDocument(QPrinter& printer, const Paint& paint, QWidget* parent, const QString& title)
{
    const bool previewRoad = !hasPrinter();
    if (previewRoad) {
        // The preview's print button asks for a PDF file name when the output is not a printer.
        printer.setOutputFormat(QPrinter::PdfFormat);
        // A name left from an earlier use of this printer would pass the check after the preview
        // as if it had been chosen now.
        printer.setOutputFileName(QString());
    }
    // The paint runs inside the dialog's event handling: a fault is carried out past it.
    std::exception_ptr fault;
    // Captures by reference, so it must not outlive this call. The preview may run it more than
    // once: the last fault caught is kept, and a later successful run does not clear it.
    const Paint guarded = [&](QPrinter* target) {
        try {
            paint(target);
        } catch (...) {
            fault = std::current_exception();
        }
    };
    bool printed = false;
    if (driver()) {
        printed = driver()(printer, guarded, previewRoad);
    } else if (previewRoad) {
        QPrintPreviewDialog preview(&printer, parent);
        preview.setWindowTitle(title);
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, guarded);
        // Closed without a file name chosen, nothing was written.
        printed = preview.exec() == QDialog::Accepted && !printer.outputFileName().isEmpty();
    } else {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(title);
        if (dialog.exec() == QDialog::Accepted) {
            guarded(&printer);
            printed = true;
        }
    }
    // The dialogs are out of scope by now. A fault wins over the result, even when the user
    // accepted.
    if (fault)
        std::rethrow_exception(fault);
    return printed;
}

bool previewDocument(QPrinter& printer, const Paint& paint, QWidget* parent, const QString& title, const QIcon& icon)
{
    std::exception_ptr fault;
    const Paint guarded = [&](QPrinter* target) {
        try {
            paint(target);
        } catch (...) {
            fault = std::current_exception();
        }
    };
    bool printed = false;
    if (driver()) {
        // The output format stays as the caller set it; only printDocument switches it to PDF.
        printed = driver()(printer, guarded, true);
    } else {
        QPrintPreviewDialog preview(&printer, parent);
        preview.setWindowTitle(title);
        if (!icon.isNull())
            preview.setWindowIcon(icon);
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, guarded);
        // Acceptance alone counts here. The file name is not consulted, since the output may be a
        // real printer.
        printed = preview.exec() == QDialog::Accepted;
    }
    if (fault)
        std::rethrow_exception(fault);
    return printed;
}

} // namespace qv::print
