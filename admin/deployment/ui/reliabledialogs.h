#pragma once
// Sending a file to the device behind a live session and fetching one from it: the dialog
// frmReliableTransfer, its retry loop, and the entry points the session list, a file dropped on
// a session and the log file editor call.

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv::admin {

class clsServer;

class FrmReliableTransfer : public QDialog {
public:
    explicit FrmReliableTransfer(QWidget* parent = nullptr);
    ~FrmReliableTransfer() override;

    QLabel* lblSessionID = nullptr;
    QLabel* lblDeviceType = nullptr;
    QLabel* lblDeviceIP = nullptr;
    QLabel* lblDeviceMAC = nullptr;
    QLineEdit* txtLocalFileName = nullptr;
    QLineEdit* txtRemoteFileName = nullptr;
    QPushButton* cBrowse = nullptr;
    QPushButton* cSend = nullptr;   // "&Send File", or "&Receive" in receive mode
    QPushButton* cExit = nullptr;
    bool Cancel = true;

    bool sendMode() const;
    void cSend_Click();
    void cBrowse_Click();

protected:
    void reject() override;   // "&Close", Esc and the close box
};

// Puts a local file on a session's device; true only when the transfer completed (a cancel or a
// connection closed before "XFER COMPLETE:" is false).
bool Reliable_Send(const std::shared_ptr<clsServer>& server, const QString& sessionId, const QString& localPath,
                   const QString& remoteName);
// Fetches a file from a session's device into localFile; true when it arrived whole and in place.
bool Reliable_Receive(const std::shared_ptr<clsServer>& server, const QString& sessionId, const QString& localFile,
                      const QString& remotePath);

// The dialogs with their retry loop: shown again after a failed attempt, unless the server
// stopped answering.
void Reliable_SendDialog(const std::shared_ptr<clsServer>& server, const QString& sessionId,
                         const QString& deviceType, const QString& ipAddress, const QString& macAddress,
                         const QString& filePath);
void Reliable_ReceiveDialog(const std::shared_ptr<clsServer>& server, const QString& sessionId,
                            const QString& deviceType, const QString& ipAddress, const QString& macAddress);
// The session list's "&Send to Device" and "&Receive from Device" on the selected session.
void Reliable_SendFile();
void Reliable_ReceiveFile();

} // namespace qv::admin
