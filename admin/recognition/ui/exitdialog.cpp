#include "admin/recognition/ui/exitdialog.h"

#include <QCloseEvent>

namespace qv::admin {

void ExitOnCloseDialog::closeWith(bool cancelled)
{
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
