#pragma once
// The one road of every printout (lists, sessions, keyboard maps, profile sheets). With a printer
// installed, the print dialog chooses it; on a desktop without printers, the print preview shows
// the pages and its print button writes them to a PDF file. A printout never ends in "the
// printer could not be opened" only because the desktop has no printer.

#include <QString>

#include <functional>
#include <optional>

class QIcon;
class QPrinter;
class QWidget;

namespace qv::print {

// Paints every page on the printer it is given.
using Paint = std::function<void(QPrinter* printer)>;

// Shows the road's dialog for printer (titled title, over parent) and paints when the user
// prints. True when pages went to a printer or a PDF file; false when the user cancelled. An
// exception the paint throws comes out of this call, after the dialog has closed.
bool printDocument(QPrinter& printer, const Paint& paint, QWidget* parent, const QString& title);

// The print preview over printer, whatever printers the system has; its print button prints (to a
// PDF file when the output is one). True when pages went out. Tests' drivers see previewRoad true.
bool previewDocument(QPrinter& printer, const Paint& paint, QWidget* parent, const QString& title,
                     const QIcon& icon = QIcon());

// Where a printout went: the PDF file, else the printer's name.
QString printedTo(const QPrinter& printer);

// Whether the system has a printer; tests may decide it (nullopt: ask the system again).
bool hasPrinter();
void setHasPrinter(std::optional<bool> answer);

// Tests take the dialog's place: the driver gets the printer as the road set it up (PDF output
// when there is no printer; previewRoad tells which dialog would have shown) and the paint, and
// answers whether it printed.
using Driver = std::function<bool(QPrinter& printer, const Paint& paint, bool previewRoad)>;
void setPrintDriver(Driver driver);

} // namespace qv::print
