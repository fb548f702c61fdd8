/*
 * Holds the dialog open until closeWith() sets closing_: before that, closeEvent() and reject()
 * hand over to the derived class's exitClicked(), and afterwards they let the close through.
 */
#include "admin/recognition/ui/exitdialog.h"

#include "admin/core/globals.h"
#include "admin/core/startup.h"
#include "common/placement_widget.h"

#include <QCloseEvent>

namespace qv::admin {

void ExitOnCloseDialog::restorePlacement()
{
    common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
}

void ExitOnCloseDialog::savePlacement()
{
    try {
        common::Form_SaveWindow(this, iniPath(), centerAllPanels, nullptr);
    } catch (...) {
        // Placement is a courtesy; the caller has read what it needs.
    }
}

void ExitOnCloseDialog::closeWith(bool cancelled)
{
    // Set before done(), so that a close event or reject() arriving while the dialog goes down
    // does not run the Exit command again.
    closing_ = true;
    QDialog::done(cancelled ? QDialog::Rejected : QDialog::Accepted);
}

void ExitOnCloseDialog::closeEvent(QCloseEvent* e)
{
    if (closing_) {
        e->accept();
        return;
    }
    e->ignore();
    exitClicked();
}

void ExitOnCloseDialog::reject()
{
    if (closing_)
        QDialog::reject();
    else
        exitClicked();
}

} // namespace qv::admin
