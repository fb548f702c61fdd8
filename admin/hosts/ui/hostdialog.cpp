/*
 * Sends the close box and Escape to the window's own Cancel or Exit command until closeByCode has
 * set closingByCode_; from then on a close or reject goes through.
 */
#include "admin/hosts/ui/hostdialog.h"

#include <QCloseEvent>

namespace qv::admin {

ui::Answer HostDialog::askToSaveChanges()
{
    return ui::MsgBox(QStringLiteral("Do you want to save your changes?"), ui::Buttons::YesNoCancel, ui::Icon::Question,
                      QStringLiteral("Changes Pending"));
}

void HostDialog::closeByCode()
{
    closingByCode_ = true;
    hide();
}

void HostDialog::closeEvent(QCloseEvent* e)
{
    if (closingByCode_) {
        e->accept();
        return;
    }
    e->ignore();
    closeRequested();
}

void HostEditDialog::cancelAsking(bool changes, const std::function<void()>& ok, bool cancelledWithoutChanges)
{
    if (!changes) {
        finish(cancelledWithoutChanges);
        return;
    }
    // An answer of Cancel matches neither branch, so the window stays open with its edits intact.
    const ui::Answer a = askToSaveChanges();
    if (a == ui::Answer::Yes)
        ok();
    else if (a == ui::Answer::No)
        finish(true);
}

void HostDialog::reject()
{
    if (closingByCode_) {
        QDialog::reject();
        return;
    }
    closeRequested();
}

} // namespace qv::admin
