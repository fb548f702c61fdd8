#pragma once
// The create and copy window: description, device type (typed in upper case) and emulation.

#include "admin/keyboards/ui/dialogsupport.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv::admin {

class FrmKeyboardCreate : public CommandDialog {
    Q_OBJECT
public:
    explicit FrmKeyboardCreate(QWidget* parent = nullptr);
    ~FrmKeyboardCreate() override;

    bool Cancel = true;
    QLineEdit* txtKeyboardName = nullptr;
    QLineEdit* txtDeviceType = nullptr;
    QComboBox* lbEmulation = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The chosen emulation, "" when none.
    QString emulation() const;
    void cmdOK_Click();
    void cmdCancel_Click();
    void showModal();
    void unload();

protected:
    void closeRequested() override { cmdCancel_Click(); }

private:
    void finish(bool cancelled);
};

using KeyboardCreateDriver = std::function<void(FrmKeyboardCreate&)>;
void setKeyboardCreateDriver(KeyboardCreateDriver driver);

} // namespace qv::admin
