/*
 * Shows the exception's text, worded by errorText, in a critical box under the given title, then
 * switches the hourglass off.
 */
#include "admin/serverlink/ui/uierrors.h"

#include "admin/core/startup.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"

namespace qv::admin {

void reportUnexpected(const char* title, const std::exception& e)
{
    ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical,
               QString::fromLatin1(title));
    ui::setHourglass(false);
}

} // namespace qv::admin
