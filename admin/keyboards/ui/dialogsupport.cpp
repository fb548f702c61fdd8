/*
 * Wraps the placement calls so that an error while restoring or saving a window shows a box
 * instead of passing on to the caller, and gives CommandDialog its closing rule. The close box and
 * Escape end in closeRequested(); closeByCode() raises closingByCode_ so that closeEvent() and
 * reject() let the same events through to QDialog.
 */
#include "admin/keyboards/ui/dialogsupport.h"

#include "admin/core/globals.h"
#include "admin/core/runerror.h"
#include "admin/core/startup.h"
#include "common/placement_widget.h"

#include <QCloseEvent>
#include <QWidget>

namespace qv::admin {

QString placeWindow(QWidget* window)
{
    try {
        return common::Form_Setup(window, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
    } catch (const std::exception& e) {
        ShowUnexpectedError(" Form_Load ", e);
        return {};
    }
}

void saveWindow(QWidget* window, const QString* extra)
{
    try {
        common::Form_SaveWindow(window, iniPath(), centerAllPanels, extra);
    } catch (const std::exception& e) {
        ShowUnexpectedError(" Form_Unload ", e);
    }
}

qv::ui::Answer askSaveChanges()
{
    return qv::ui::MsgBox(QStringLiteral("Do you want to save your changes?"), qv::ui::Buttons::YesNoCancel,
                          qv::ui::Icon::None, QStringLiteral("Changes Pending"));
}

QColor rgbColour(const QString& rrggbb)
{
    bool ok = false;
    const uint value = rrggbb.toUInt(&ok, 16);
    // The length is checked as well because "FF" parses too; it gives black. "FF8000" passes and
    // splits into red 255, green 128 and blue 0.
    if (!ok || rrggbb.size() != 6)
        return Qt::black;
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

void CommandDialog::closeByCode(bool accepted)
{
    closingByCode_ = true;
    if (isVisible())
        done(accepted ? QDialog::Accepted : QDialog::Rejected);
    closingByCode_ = false;
}

void CommandDialog::closeEvent(QCloseEvent* e)
{
    if (closingByCode_) {
        QDialog::closeEvent(e);
        return;
    }
    e->ignore();
    closeRequested();
}

void CommandDialog::reject()
{
    if (closingByCode_) {
        QDialog::reject();
        return;
    }
    closeRequested();
}

} // namespace qv::admin
