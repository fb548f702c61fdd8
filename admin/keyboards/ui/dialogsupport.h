#pragma once
// What the windows of this folder share: their stored placement, the
// "Changes Pending" question and the colour text of six hexadecimal digits.

#include "admin/core/ui/errorbox.h"
#include "platform/ui/prompt.h"

#include <QColor>
#include <QDialog>
#include <QString>


class QWidget;

namespace qv::admin {

// Restores the window's stored placement (by its object name); gives the placement's extra text.
QString placeWindow(QWidget* window);
// Saves it, with a new extra text when given.
void saveWindow(QWidget* window, const QString* extra = nullptr);
// "Do you want to save your changes?" titled "Changes Pending", Yes/No/Cancel, no icon.
qv::ui::Answer askSaveChanges();
// "RRGGBB" (red first) as a colour; black for a text that is not one.
QColor rgbColour(const QString& rrggbb);

// A modal window whose close box and Escape run its own Cancel or Exit command instead of closing,
// and which closes only from code once that command decided.
class CommandDialog : public QDialog {
public:
    explicit CommandDialog(QWidget* parent = nullptr) : QDialog(parent) {}

protected:
    // The command the close box and Escape run.
    virtual void closeRequested() = 0;
    // Ends the window (and its modal loop) from code.
    void closeByCode(bool accepted);
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    bool closingByCode_ = false;
};

} // namespace qv::admin
