#pragma once
// A modal window the user cannot close directly: the close box, Escape and every other attempt
// run its Exit command instead, which asks about pending changes and closes it through
// closeWith(). Its placement is kept under its object name.

#include <QDialog>

class QCloseEvent;

namespace qv::admin {

class ExitOnCloseDialog : public QDialog {
protected:
    using QDialog::QDialog;
    virtual void exitClicked() = 0;
    // Closes for real; accepted unless cancelled.
    void closeWith(bool cancelled);
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    // The stored placement, once the window has its object name and size; kept again when it goes.
    void restorePlacement();
    void savePlacement();

private:
    bool closing_ = false;
};

} // namespace qv::admin
