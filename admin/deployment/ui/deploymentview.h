#pragma once
// The deployment view of the main window: the current server's packages with Import, Edit,
// Remove and Set Max Transfers, the package dialog frmDeployMaint (an editor with right 45, a
// viewer without) and the import dialog frmDeployImport.

#include "admin/core/ui/guardeddialog.h"
#include "admin/serverlink/transfer.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;

namespace qv::admin {

class FrmDeployMaint : public GuardedDialog {
public:
    explicit FrmDeployMaint(QWidget* parent = nullptr);
    ~FrmDeployMaint() override;

    QLabel* lPackageName = nullptr;
    QLabel* lPackageBuild = nullptr;
    QLabel* lPackageDate = nullptr;
    QLabel* lClientFile = nullptr;
    QLabel* lDeployCRC = nullptr;
    QLabel* lDeployFile = nullptr;
    QCheckBox* ckEnabled = nullptr;
    QCheckBox* ckMandatory = nullptr;
    QCheckBox* ckDMEnabled = nullptr;
    QLineEdit* tLowRange = nullptr;
    QLineEdit* tHighRange = nullptr;
    QListWidget* lbDeviceTypes = nullptr;
    QPushButton* popSave = nullptr;   // "&Save Changes"
    QPushButton* popExit = nullptr;   // "E&xit"
    bool ChangesMade = false;
    bool editRight = false;

    void popSave_Click();
    void popExit_Click();
    void popAddDevice_Click();
    void popDeleteDevice_Click();
    // The device-type pop-up's items as the right button would offer them now.
    bool deleteOffered() const;

protected:
    void cancelCommand() override { popExit_Click(); }
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class FrmDeployImport : public QDialog, public TransferWindow {
public:
    explicit FrmDeployImport(QWidget* parent = nullptr);
    ~FrmDeployImport() override;

    QLineEdit* txtLocalFileName = nullptr;
    QPushButton* cBrowse = nullptr;
    QLabel* lblPackageName = nullptr;
    QLabel* lblPackageBuild = nullptr;
    QLabel* lblPackageDate = nullptr;
    QLabel* lblImportStatus = nullptr;
    QProgressBar* pbTransfer = nullptr;
    QPushButton* cImport = nullptr;
    QPushButton* cExit = nullptr;
    bool Cancel = true;
    bool CancelTransfer = false;

    void cImport_Click();
    void cExit_Click();

    // TransferWindow: the dialog's own bar and Cancel during the upload.
    QString caption() const override { return windowTitle(); }
    QString label() const override;
    void setLabel(const QString& text) override;
    void setProgress(qint64 value, qint64 maximum) override;
    bool cancelTransfer() const override { return CancelTransfer; }
    void clearCancelTransfer() override { CancelTransfer = false; }

protected:
    void reject() override;
};

void Deployment_Configure();
void Deployment_ListSetup();
void Deployment_ListLoad();
void Deployment_Update();
void Deployment_Remove();
void Deployment_Import();
// Writes deploy.xml with deploymentMaxTransfers and the packages and puts it on the server;
// refused while the server's file was not read whole.
bool Deployment_Save();
// Whether deploy.xml may be written now (says why not).
bool Deployment_MayWrite();

} // namespace qv::admin
