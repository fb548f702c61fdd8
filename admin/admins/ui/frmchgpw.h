#pragma once
// The password dialog: a new password typed twice, checked against the server's password policy
// before it may go.

#include "admin/admins/passwordchange.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qv::admin {

class FrmChgPW : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidthTwips = 6030;
    static constexpr int kHeightTwips = 1110;

    explicit FrmChgPW(QWidget* parent = nullptr);
    ~FrmChgPW() override;

    QLineEdit* txtNewPW1 = nullptr;
    QLineEdit* txtNewPW2 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QLabel* imgCapsLock = nullptr;
    QTimer* tmrCapsLock = nullptr;

    QString thisUserID;
    bool Cancel = true;
    // The rules OK applies (server kind, the logged-on administrator, the policy).
    PasswordCheckContext context;

    void OKButton_Click();
    void CancelButton_Click();
    void checkCapsLock();
    // A typed character as the password boxes take it: true when it was let through.
    bool typeKey(QLineEdit* box, QChar typed);

    void showModal();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    void finish(bool cancelled);
};

// Tests answer the dialog through this hook instead of a modal loop (fill the boxes, click OK or
// Cancel). An empty hook restores the modal loop.
using PasswordDialogDriver = std::function<void(FrmChgPW&)>;
void setPasswordDialogDriver(PasswordDialogDriver driver);

// The dialog as the change procedures call it: the new password, or nullopt on Cancel.
std::optional<QString> ShowPasswordDialog(const PasswordDialogPrompt& prompt);

} // namespace qv::admin
