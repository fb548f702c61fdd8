#pragma once
// A modal window that only its own commands close: its close box and Esc run its cancel command
// instead, and "Do you want to save your changes?" is asked the same way everywhere.

#include <QDialog>

namespace qv::admin {

class GuardedDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    // What the close box and Esc run (Exit, Cancel).
    virtual void cancelCommand() = 0;
    // The window's own close: hidden, the modal loop ends.
    void hideWindow(bool accepted);

    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    bool closingByProgram_ = false;
};

enum class PendingChoice { Save, Discard, Stay };
// "Do you want to save your changes?" (Yes, No, Cancel; title "Changes Pending").
PendingChoice askChangesPending();

} // namespace qv::admin
