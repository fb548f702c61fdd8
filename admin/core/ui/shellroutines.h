#pragma once
// Handing work to the desktop: opening documents and web addresses, the help, and the printer
// origin of the list printouts.

#include <QString>

class QPainter;
class QPrinter;
class QWidget;

namespace qv::admin {

// Performs the verb on the file through the desktop (os::shellExecute: "open" starts a program
// with the parameters or opens a document, "explore" and "edit" hand it to the desktop), with
// folder as the working folder; the outcome is not examined.
void RunShellExecute(const QString& verb, const QString& file, const QString& parameters = {},
                     const QString& folder = {}, int showCommand = 1);
// Opens the page or document in the desktop's program for it; when no program can open it, a
// box under the title says so and names what is missing.
void SendUserToPage(const QString& addressOrDocument, const QString& title = QStringLiteral("Quorvantis Administrator"));
// The same for any file, folder or address the desktop is to open.
void OpenWithDesktop(const QString& target, const QString& title);

// Item 3 closes the help windows, item 6 opens the product's help page; other items do nothing.
inline constexpr int kHelpCloseAll = 3;
inline constexpr int kHelpWebSite = 6;
int Get_Help(QWidget* window, int item);
// The page item 6 opens: help/index.html in the program folder.
QString helpPage();

// Switches the painter to inches with (0, 0) at the given margins from the paper's top-left
// corner.
void SetPrinterOrigin(QPrinter& printer, QPainter& painter, double leftInches, double topInches);

} // namespace qv::admin
