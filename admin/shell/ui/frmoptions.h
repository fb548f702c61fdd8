#pragma once
// The options dialog of the File menu: transaction time-out, Java console client and the session
// monitor's local port range.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qv::admin {

class FrmOptions : public QDialog {
public:
    explicit FrmOptions(QWidget* parent = nullptr);
    ~FrmOptions() override;

    QCheckBox* ckUseJavaConsole = nullptr;
    QLineEdit* tTimeout = nullptr;
    QLineEdit* tMonitorPortLow = nullptr;
    QLineEdit* tMonitorPortHigh = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    bool Cancel = true;
    bool ChangesMade = false;

    void OKButton_Click();
    void CancelButton_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
};

// Fills the dialog from the globals.
void Options_Setup(FrmOptions& d);
// Checks the dialog; a refusal is shown with the focus on its field.
bool Options_Validate(FrmOptions& d);
void Options_Save(FrmOptions& d);
// Opens the dialog and saves on OK.
void Options_Configure();

} // namespace qv::admin
