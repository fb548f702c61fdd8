#pragma once
// The log-on dialog: user id and password for a server with user administration, a password alone
// for an older server, with a Caps Lock warning and, for the automatic log-on, a first showing
// that confirms itself.

#include "admin/admins/logon.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qv::admin {

class FrmLogin : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidthTwips = 3750;
    static constexpr int kHeightTwips = 3045;

    explicit FrmLogin(QWidget* parent = nullptr);
    ~FrmLogin() override;

    QLabel* lblHeading = nullptr;
    QLabel* lblServerName = nullptr;
    QLabel* lblServerIP = nullptr;
    QLabel* lblServerSN = nullptr;
    QLabel* lblServerVersion = nullptr;
    QLabel* imgCapsLock = nullptr;
    QLabel* lblUserID = nullptr;
    QLineEdit* txtUserID = nullptr;
    QLineEdit* txtPassword = nullptr;
    QCheckBox* ckRememberMe = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QTimer* tmrCapsLock = nullptr;

    // Read by the caller once the dialog has hidden.
    QString userID;
    QString userPassword;
    bool userCancel = true;

    // Fills the dialog as the log-on road prepared it.
    void prepare(const LogOnPrompt& prompt);
    LogOnAnswer answer() const;

    void cmdOK_Click();
    void cmdCancel_Click();
    void checkCapsLock();
    void tmrCapsLock_Timer();

    // Shows the dialog modally (or hands it to the installed driver) until OK or Cancel hide it.
    void showModal();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    void finish(bool cancelled);
    bool adminAvailable_ = true;
    bool autoConfirm_ = false;
    bool hidden_ = false;
};

// Tests answer the dialog through this hook instead of a modal loop: called with the prepared
// dialog, it acts as the user would (fills the boxes, clicks OK or Cancel). A dialog that confirms
// itself does so before the driver is asked. An empty hook restores the modal loop.
using LogOnDialogDriver = std::function<void(FrmLogin&)>;
void setLogOnDialogDriver(LogOnDialogDriver driver);

// The log-on dialog as the log-on road calls it.
LogOnAnswer ShowLogOnDialog(const LogOnPrompt& prompt);

} // namespace qv::admin
