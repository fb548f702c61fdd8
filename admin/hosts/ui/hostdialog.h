#pragma once
// What the modal windows of the host subsystem share: they close through their own commands only,
// while the close box and Escape run their Cancel (or Exit) command; and the one question asked
// before unsaved changes are dropped.

#include "platform/ui/prompt.h"

#include <QDialog>

#include <functional>

class QCloseEvent;

namespace qv::admin {

class HostDialog : public QDialog {
public:
    using QDialog::QDialog;

    // "Do you want to save your changes?" (Yes, No, Cancel; title "Changes Pending").
    static ui::Answer askToSaveChanges();

protected:
    // What the close box and Escape do: the window's Cancel or Exit command.
    virtual void closeRequested() = 0;
    // Hides the window for good (the command that opened it reads its fields next).
    void closeByCode();
    // Called when the window is shown again, so that the close box asks once more.
    void reopen() { closingByCode_ = false; }

    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    bool closingByCode_ = false;
};

// A window that hands Cancel and ChangesMade back to the command that opened it.
class HostEditDialog : public HostDialog {
public:
    using HostDialog::HostDialog;

    bool ChangesMade = false;
    bool Cancel = true;

protected:
    void finish(bool cancelled)
    {
        Cancel = cancelled;
        closeByCode();
    }
    // The Cancel command: without changes the window closes (Cancel = cancelledWithoutChanges);
    // with changes it asks: Yes runs ok, No closes cancelled, Cancel keeps the window.
    void cancelAsking(bool changes, const std::function<void()>& ok, bool cancelledWithoutChanges = true);
};

} // namespace qv::admin
