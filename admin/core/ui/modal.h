#pragma once
// Modal windows show through one seam: a test (or a scripted run) installs a driver for a
// window's object name, which gets the set-up window in place of the modal loop and must leave it
// hidden.

#include <QString>

#include <functional>

class QDialog;

namespace qv::admin {

using ModalDriver = std::function<void(QDialog&)>;
// Unset removes the driver of that name.
void setModalDriver(const QString& objectName, ModalDriver driver);
// Runs the driver of the dialog's object name, else the dialog's own modal loop.
void showModal(QDialog& dialog);

} // namespace qv::admin
