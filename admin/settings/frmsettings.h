#pragma once
// The server settings dialog (frmSettings), the host one-to-one NAT entry dialog (frmNATMaint)
// and the NAT list procedures the list editor calls in its "nat" mode.

#include "admin/admins/settingsform.h"
#include "admin/core/ui/guardeddialog.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv::ui {
class ListView;
}

namespace qv::admin {

class colNATs;

class FrmSettings : public GuardedDialog {
public:
    static constexpr int kWidthTwips = 6030;
    static constexpr int kHeightTwips = 6435;
    static constexpr int kBlowfishHeightTwips = 8700;

    explicit FrmSettings(int serverBuild, QWidget* parent = nullptr);
    ~FrmSettings() override;

    short BFKeyChangesMade = 0;
    short LogSizeChangesMade = 0;
    short ChangesMade = 0;
    short Cancel = -1;

    QRadioButton* obLogging[4] = {};
    QLineEdit* tLogSize = nullptr;
    QLabel* lblLowRange = nullptr;
    QLabel* lblHighRange = nullptr;
    QLineEdit* tLowRange = nullptr;
    QLineEdit* tHighRange = nullptr;
    QCheckBox* ckLogStdOutErr = nullptr;
    QLabel* lblPurgeDays = nullptr;
    QComboBox* lbPurgeDays = nullptr;
    QGroupBox* frStatistics = nullptr;
    QLabel* lblUsageTracking = nullptr;
    QLineEdit* tStatsInterval = nullptr;
    QLineEdit* tStatsSize = nullptr;
    QCheckBox* ckStatsCountsOnly = nullptr;
    QCheckBox* ckHostPortRange = nullptr;
    QLineEdit* tHostPortLow = nullptr;
    QLineEdit* tHostPortHigh = nullptr;
    QPushButton* cNAT = nullptr;
    QCheckBox* ckNATServerSupport = nullptr;
    QCheckBox* ckNATUsePublicIP = nullptr;
    QCheckBox* ckOneSessionPerIP = nullptr;
    QCheckBox* ckOrphanDetection = nullptr;
    QCheckBox* ckDeviceID = nullptr;
    QLineEdit* tAuthenticationTimeout = nullptr;
    QComboBox* lbMaxSessions = nullptr;
    QComboBox* cmbJREEncoding = nullptr;
    QComboBox* lbEncryptLevel = nullptr;
    QGroupBox* frBlowfish = nullptr;
    std::array<QLineEdit*, 4> tBFKey = {};
    QLineEdit* tBFInterval = nullptr;
    QCheckBox* ckAllowUnencrypted = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // Fills the dialog (Settings_Setup) and clears the change flags.
    void setup(const SettingsForm& form);
    // What the dialog holds now.
    SettingsForm form() const;
    // The NAT entries the dialog edits (the settings' list, replaced when the list editor keeps
    // its changes).
    colNATs* natEntries = nullptr;

    void OKButton_Click();
    void CancelButton_Click();
    void cNAT_Click();
    void encryptLevelChanged();
    void portRangeClicked();
    void natSupportClicked();
    // A key typed into a key box (a box still holding the stored key is emptied first).
    void typeKey(int box, QChar typed);
    void showModal();

protected:
    void cancelCommand() override { CancelButton_Click(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hideWith(bool cancelled);
    void focusBox(const QString& name);
    void changed(bool logSize = false, bool keys = false);

    int build_ = 0;
    bool editable_ = false;
    bool loading_ = false;
    std::array<bool, 4> keyStored_ = {};
};

class FrmNATMaint : public GuardedDialog {
public:
    explicit FrmNATMaint(const colNATs& entries, QWidget* parent = nullptr);

    bool ChangesMade = false;
    bool Cancel = true;
    bool listChanged = false;   // the list editor's ChangesMade, set by an accepted entry
    QLineEdit* txtPublicAddress = nullptr;
    QLineEdit* txtPrivateAddress = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();
    void showModal();

protected:
    void cancelCommand() override { cmdCancel_Click(); }

private:
    const colNATs& entries_;
};

// The NAT list of the list editor ("nat" mode): columns, rows, adding through frmNATMaint and
// removing the current row. Each true when the working copy changed.
void NAT_ListSetup(ui::ListView* list);
void NAT_ListLoad(ui::ListView* list, const colNATs& tempNAT);
bool NATMaint_Add(ui::ListView* list, colNATs& tempNAT, QWidget* parent = nullptr);
bool NATMaint_Remove(ui::ListView* list, colNATs& tempNAT);

// Tests act on the dialogs instead of a modal loop (they must leave them hidden).
void setSettingsDialogDriver(std::function<void(FrmSettings&)> driver);
void setNATMaintDriver(std::function<void(FrmNATMaint&)> driver);

// The entry point: logs on if needed, fetches kvradmin.xml, shows the dialog and, unless it was
// cancelled, writes and uploads the sections (the dialog comes back, as left, when the upload
// fails).
void Settings_Configure();

} // namespace qv::admin
