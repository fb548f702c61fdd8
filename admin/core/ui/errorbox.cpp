/*
 * Turns a caught exception into a message box, clearing the hourglass first because the box waits
 * for the user's answer.
 */
#include "admin/core/ui/errorbox.h"

#include "admin/core/startup.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"

namespace qv::admin {

void ShowUnexpectedError(const char* title, const std::exception& e)
{
    ui::setHourglass(false);
    ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical,
               QString::fromLatin1(title));
}

} // namespace qv::admin
