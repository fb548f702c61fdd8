#pragma once
// frmTamselAgent: the analytics agent's settings and its live status. The dialog only edits its
// boxes and asks the agent's status; TamselAgent_Configure (analyticsviews.h) fills it, shows it
// and stores what it gives back.

#include "admin/core/ui/guardeddialog.h"

#include <QElapsedTimer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv::admin {

class FrmTamselAgent : public GuardedDialog {
public:
    explicit FrmTamselAgent(QWidget* parent = nullptr);
    ~FrmTamselAgent() override;

    bool Cancel = true;
    bool ChangesMade = false;

    QCheckBox* ckAgentEnabled = nullptr;
    QLineEdit* tTamselServerIP = nullptr;
    QLineEdit* tTamselServerPort = nullptr;
    QCheckBox* ckUseSSL = nullptr;
    QLineEdit* tHTTPTimeout = nullptr;
    QCheckBox* ckLogEnabled = nullptr;
    QLineEdit* tLogSize = nullptr;
    QCheckBox* ckBackupLogs = nullptr;
    QLineEdit* tBackupsToKeep = nullptr;
    QLabel* lblAgentStatus = nullptr;
    QLabel* lblAgentQueueSize = nullptr;
    QLabel* lblAgentLastSync = nullptr;
    QLabel* lblAgentFailureReason = nullptr;
    QLabel* lblAgentRejectSkip = nullptr;
    QPushButton* cRefresh = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void OKButton_Click();
    void CancelButton_Click();
    void cRefresh_Click();
    // Asks the agent's status and fills the five lines; true when the server answered.
    bool TamselAgent_QueryStats();
    // Checks the boxes (the first fault is shown and gets the focus); rewrites them when they pass.
    bool TamselAgent_ValidateSettings();

protected:
    void cancelCommand() override { CancelButton_Click(); }
    bool event(QEvent* e) override;

private:
    void markChanged() { ChangesMade = true; }
    bool refuseWhileBusy();
    QElapsedTimer lastQueryEnd_;
    bool querying_ = false;
};

} // namespace qv::admin
