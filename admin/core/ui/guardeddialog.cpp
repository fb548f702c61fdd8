/*
 * Sends the close box and Esc to cancelCommand(), and lets a close through only while hideWindow()
 * has closingByProgram_ set. The save question stands apart from the class: a cancel command calls
 * closeWithoutSaving() and goes on to close only when that returns true.
 */
#include "admin/core/ui/guardeddialog.h"

#include "common/placement_widget.h"
#include "platform/ui/prompt.h"

#include <QCloseEvent>

namespace qv::admin {

void GuardedDialog::hideWindow(bool accepted)
{
    closingByProgram_ = true;
    // done() on a window already hidden would announce its end again, so a second call has no
    // effect.
    if (isVisible())
        done(accepted ? QDialog::Accepted : QDialog::Rejected);
    closingByProgram_ = false;
}

void GuardedDialog::closeEvent(QCloseEvent* e)
{
    if (closingByProgram_) {
        e->accept();
        return;
    }
    e->ignore();
    cancelCommand();
}

void GuardedDialog::reject()
{
    if (closingByProgram_)
        QDialog::reject();
    else
        cancelCommand();
}

void GuardedDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    common::Form_KeepOnScreen(this);
}

PendingChoice askChangesPending()
{
    switch (ui::MsgBox(QStringLiteral("Do you want to save your changes?"), ui::Buttons::YesNoCancel, ui::Icon::None,
                       QStringLiteral("Changes Pending"))) {
    case ui::Answer::Yes: return PendingChoice::Save;
    case ui::Answer::No: return PendingChoice::Discard;
    // Any answer but Yes or No keeps the window open.
    default: return PendingChoice::Stay;
    }
}

bool closeWithoutSaving(bool changesPending, const std::function<void()>& save)
{
    if (!changesPending)
        return true;
    switch (askChangesPending()) {
    case PendingChoice::Save: save(); return false;
    case PendingChoice::Stay: return false;
    case PendingChoice::Discard: return true;
    }
    return false;
}

} // namespace qv::admin
