#pragma once
// frmAdminMsg: the one-line text dialog of the session commands, in three modes: the
// administrator message (with reboot / restart after it), the mnemonic command and the remote
// program or command. Callers go through AdminMsg_Show so that tests answer it.

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qv::admin {

enum class AdminMsgMode { Message, Mnemonic, RemoteProgram };

struct AdminMsgPrompt {
    AdminMsgMode mode = AdminMsgMode::Message;
    QString text;     // shown at start (mnemonic and remote modes; the message mode keeps its own)
    bool reboot = false;    // the check boxes at start (remote mode: press any key, clear screen)
    bool restart = false;
};
struct AdminMsgAnswer {
    bool cancel = true;
    QString text;     // trimmed
    bool reboot = false;    // remote mode: show "Press any key" afterwards
    bool restart = false;   // remote mode: clear the device screen first
};

// Shows the dialog (the one set here, else frmAdminMsg) modally.
AdminMsgAnswer AdminMsg_Show(const AdminMsgPrompt& prompt);
void setAdminMsgDialog(std::function<AdminMsgAnswer(const AdminMsgPrompt&)> dialog);

class FrmAdminMsg : public QDialog {
public:
    explicit FrmAdminMsg(AdminMsgMode mode, QWidget* parent = nullptr);
    ~FrmAdminMsg() override;

    bool Cancel = true;
    QCheckBox* ckRebootDevice = nullptr;
    QCheckBox* ckRestartClient = nullptr;
    QPlainTextEdit* txtMessage = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QLabel* lblMnemonic = nullptr;

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void okClicked();
    AdminMsgMode mode_;
    int maxLength_ = 255;
};

} // namespace qv::admin
