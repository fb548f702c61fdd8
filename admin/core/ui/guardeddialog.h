#pragma once
// A modal window that only its own commands close: its close box and Esc run its cancel command
// instead, and "Do you want to save your changes?" is asked the same way everywhere.

#include <QDialog>

#include <functional>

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
    // A window that grows while shown (its layout uncovers more) stays on the screen.
    void resizeEvent(QResizeEvent* e) override;

private:
    bool closingByProgram_ = false;
};

enum class PendingChoice { Save, Discard, Stay };
// "Do you want to save your changes?" (Yes, No, Cancel; title "Changes Pending").
PendingChoice askChangesPending();
// The cancel of a window: with changes pending asks; Yes runs save (which closes or not), Cancel
// keeps the window. True when the window is to close without saving.
bool closeWithoutSaving(bool changesPending, const std::function<void()>& save);

} // namespace qv::admin
