/*
 * Shows dialogs through a table of drivers keyed by object name: a driver registered there runs in
 * place of the dialog's own modal loop.
 */
#include "admin/core/ui/modal.h"

#include <QDialog>
#include <QHash>

namespace qv::admin {

namespace {

QHash<QString, ModalDriver>& drivers()
{
    static QHash<QString, ModalDriver> d;
    return d;
}

} // namespace

void setModalDriver(const QString& objectName, ModalDriver driver)
{
    if (driver)
        drivers().insert(objectName, std::move(driver));
    else
        drivers().remove(objectName);
}

void showModal(QDialog& dialog)
{
    const auto it = drivers().constFind(dialog.objectName());
    if (it != drivers().constEnd()) {
        const ModalDriver run = *it;   // the driver may replace itself
        run(dialog);
        // Hides the window even if the driver left it open.
        dialog.hide();
        return;
    }
    dialog.exec();
}

} // namespace qv::admin
