/*
 * Shows a handler's exception in a message box and builds a warning label that starts hidden and
 * is switched on later by its dialog.
 */
#include "admin/admins/ui/dialogparts.h"

#include "admin/core/startup.h"
#include "platform/ui/prompt.h"

#include <QLabel>
#include <QStyle>

namespace qv::admin {

void handlerError(const char* handler, const std::exception& e)
{
    // The exception text is read as UTF-8, and the handler's name becomes the box title.
    qv::ui::MsgBox(errorText(0, QString::fromUtf8(e.what())), qv::ui::Buttons::OK, qv::ui::Icon::None,
                   QString::fromLatin1(handler));
}

// The parent owns the label, so callers must not delete it.
QLabel* capsLockSign(QWidget* parent, int size)
{
    auto* sign = new QLabel(parent);
    sign->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
    sign->setToolTip(QStringLiteral("Caps Lock is on"));
    sign->hide();
    return sign;
}

} // namespace qv::admin
