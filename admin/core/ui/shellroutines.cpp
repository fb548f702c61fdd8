/*
 * Hands files, pages and the help to the desktop and sets up the painter for printouts.
 * RunShellExecute, SendUserToPage and Get_Help turn exceptions into a message box and switch the
 * hourglass off, so their callers see no std::exception from the desktop call; OpenWithDesktop
 * lets them through. Get_Help goes through SendUserToPage, which in turn uses OpenWithDesktop.
 */
#include "admin/core/ui/shellroutines.h"

#include "admin/core/startup.h"
#include "platform/os/shell.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"

#include <QPainter>
#include <QPrinter>

#include <exception>

namespace qv::admin {

void RunShellExecute(const QString& verb, const QString& file, const QString& parameters,
                     const QString& folder, int showCommand)
{
    try {
        Q_UNUSED(showCommand);   // the desktop places the windows it opens
        os::shellExecute(verb, file, parameters, folder);
    } catch (const std::exception& e) {
        ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::None,
                   QStringLiteral("RunShellExecute"));
        // A caller may have set the hourglass before the call, so it must not stay on after a
        // failure.
        ui::setHourglass(false);
    }
}

void OpenWithDesktop(const QString& target, const QString& title)
{
    // The callback runs when nothing can open the target; it captures copies of both texts, so it
    // does not depend on the caller's variables.
    os::desktopOpen(target, [target, title](const QString& missing) {
        ui::MsgBox(QStringLiteral("No program could open ") + target + QStringLiteral(".\r\n\r\n") + missing,
                   ui::Buttons::OK, ui::Icon::Exclamation, title);
    });
}

void SendUserToPage(const QString& addressOrDocument, const QString& title)
{
    try {
        OpenWithDesktop(addressOrDocument, title);
    } catch (const std::exception& e) {
        ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral(" SendUserToPage "));
        ui::setHourglass(false);
    }
}

QString helpPage()
{
    return programFolder() + QStringLiteral("/help/index.html");
}

int Get_Help(QWidget* window, int item)
{
    try {
        switch (item) {
        case kHelpCloseAll:
            // The help opens in the desktop's browser, which owns its windows: nothing to close.
            return 0;
        case kHelpWebSite:
            SendUserToPage(helpPage(), QStringLiteral("Help"));
            // 1 means that the request was handled, not that a page opened: SendUserToPage reports
            // its own failures.
            return 1;
        default:
            return 0;
        }
    } catch (const std::exception& e) {
        ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral(" Get_Help "));
        ui::setHourglass(false);
        return 0;
    }
}

void SetPrinterOrigin(QPrinter& printer, QPainter& painter, double leftInches, double topInches)
{
    // The painter starts at the printable area; the physical offset is where that area begins
    // on the paper (taken in device pixels: the inch figures Qt gives are rounded).
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    // Pixels over dots per inch give inches: a printable area starting 150 pixels in at 600 dpi
    // gives 0.25.
    const double offsetX = (printable.left() - paper.left()) / printer.logicalDpiX();
    const double offsetY = (printable.top() - paper.top()) / printer.logicalDpiY();
    painter.resetTransform();
    // The scale must come before the translation, so that the translation is counted in inches.
    // With a left margin of 1 and an offset of 0.25 the origin moves 0.75 inch, or 450 pixels at
    // 600 dpi.
    painter.scale(printer.logicalDpiX(), printer.logicalDpiY());
    painter.translate(leftInches - offsetX, topInches - offsetY);
}

} // namespace qv::admin
