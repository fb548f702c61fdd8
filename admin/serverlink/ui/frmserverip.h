#pragma once
// The server dialog and the operations that drive it: add, edit and delete a managed server.

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace qv::admin {

class clsServer;

class FrmServerIP : public QDialog {
    Q_OBJECT
public:
    explicit FrmServerIP(QWidget* parent = nullptr);
    ~FrmServerIP() override;

    QGroupBox* frServer = nullptr;
    QLineEdit* tServerName = nullptr;
    QComboBox* tServerIP = nullptr;     // editable; the recently used addresses
    QLineEdit* tServerPort = nullptr;
    QCheckBox* ckQuery = nullptr;       // "Do Not Query This Server"
    QCheckBox* ckExpand = nullptr;      // "Auto-Expand Server Tree"
    QGroupBox* frMobi = nullptr;
    QLineEdit* tMobiServer = nullptr;
    QCheckBox* ckMobiAlwaysAvailable = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // Set by any change of the name, address or port text.
    bool ChangesMade = false;
    // True when the dialog was closed without accepting.
    bool Cancel = true;

    void OKButton_Click();
    void CancelButton_Click();

    // Shows the dialog modally (or hands it to the installed driver) until OK or Cancel hide it.
    void showModal();
    // Saves the placement and closes the window for good.
    void unload();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void finish(bool cancelled);
    bool closingByCode_ = false;
};

// Checks the dialog's fields; a failure is shown, focus goes to the field and the answer is false.
// A valid address is written back in its cleaned form.
bool Servers_Validate(FrmServerIP& dialog);

// Tests answer the dialog through this hook instead of a modal loop: it is called with the loaded
// dialog and acts as the user would (fills fields, clicks OK or Cancel). An empty hook restores
// the modal loop.
using ServerDialogDriver = std::function<void(FrmServerIP&)>;
void setServerDialogDriver(ServerDialogDriver driver);

void Servers_Add();
// Adds a server for this run only (not saved) and makes it current; its address goes to the
// front of the recently used list.
void Servers_QuickConnect();
// Edits currentServer: address and port stay as they are.
void Servers_Edit();
void Servers_Delete(const std::shared_ptr<clsServer>& server);

} // namespace qv::admin
