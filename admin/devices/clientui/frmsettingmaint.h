#pragma once
// The client-setting dialog: one setting added or changed. The commands of the Client Settings
// view fill it, show it and read it back; its rules live in admin/devices/settingcheck.h.

#include "admin/core/ui/guardeddialog.h"
#include "admin/devices/settingcheck.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace qv::admin {

class FrmSettingMaint : public GuardedDialog {
public:
    explicit FrmSettingMaint(QWidget* parent = nullptr);
    ~FrmSettingMaint() override;

    // --- public members ---
    QString Mode;                 // "Add", "Edit" or "SEARCHSETTINGS"
    bool ChangesMade = false;
    bool Cancel = true;
    std::shared_ptr<clsSettingDef> currentDef;
    QString originalKey;
    bool CancelTransfer = false;
    // The settings group last chosen and whether "Show Advanced" was on; kept between openings
    // and, through the placement record, between runs.
    static QString lastGroup;
    int build = 0;                // the current server's build (set by the command)

    // Runs the upload of a file setting (set by the command): true when the file reached the
    // server. The dialog shows the progress and lends its Cancel while it runs.
    std::function<bool(FrmSettingMaint&)> uploadFile;

    // --- controls ---
    QGroupBox* frSetting = nullptr;
    QLabel* lblGroup = nullptr;
    QComboBox* lbGroup = nullptr;
    QLabel* lblSettingCaption = nullptr;
    std::array<QComboBox*, 2> lbSetting{};
    QLabel* lblSetting = nullptr;
    QLabel* lblDescription = nullptr;
    QCheckBox* ckSorted = nullptr;
    QCheckBox* ckEnabled = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QGroupBox* frLevel = nullptr;
    QComboBox* lbLevel = nullptr;
    QLabel* lblLevelValue = nullptr;
    QComboBox* cmbDeviceType = nullptr;
    QLineEdit* tMACAddress = nullptr;
    QLabel* lblLowRange = nullptr;
    QLineEdit* tLowRange = nullptr;
    QLabel* lblHighRange = nullptr;
    QLineEdit* tHighRange = nullptr;
    QGroupBox* frValue = nullptr;
    QLineEdit* tValue = nullptr;
    QComboBox* cmbValue = nullptr;
    QGroupBox* frNotes = nullptr;
    QPlainTextEdit* txtNotes = nullptr;
    QGroupBox* frTransfer = nullptr;
    QLineEdit* tImportFileName = nullptr;
    QPushButton* cBrowse = nullptr;
    QLineEdit* tServerFileName = nullptr;
    QLineEdit* tDeviceFileName = nullptr;
    QProgressBar* pbTransfer = nullptr;

    // --- set-up by the commands ---
    // Add: the group list ("** Search Settings **" and every group once), lastGroup selected,
    // nothing chosen yet. macAddress: an add for that address (the level fixed at "MAC Address").
    void setupAdd(const QString& mode);
    // Edit: every definition by its full name, the setting's chosen, its level, value, flag and
    // notes shown. False when settingdefs.xml lacks its definition (nothing chosen).
    bool setupEdit(const clsSetting& setting);

    // --- the dialog's handlers (public so that tests drive them as the user would) ---
    void groupClick();
    void settingClick(int list);
    void sortedClick();
    void levelClick();
    void valueChanged();
    void browseClick();
    // A character typed into a setting list; true when it was taken (every printable one is).
    bool settingTyped(int list, QChar ch);
    void settingFocusLost(int list);
    bool DeviceSettings_Validate();
    void okClick();
    void cancelClick();
    // The search window over the dialog.
    void DeviceSettings_Search();
    // The dialog's activation: an add that began with "SEARCHSETTINGS" opens the search once.
    void activated();

    // The boxes as the rules take them.
    SettingDialogValues values() const;
    // The visible setting list.
    QComboBox* settingList() const;
    bool fileSetting() const;

    void showModal();

protected:
    void cancelCommand() override { cancelClick(); }
    void showEvent(QShowEvent* e) override;

private:
    void changed() { ChangesMade = true; }
    void chooseDefinition(const std::shared_ptr<clsSettingDef>& def);
    void layoutFor(bool file, bool editing);
    void setValueTooltips(const QString& value);
    void focusField(SettingField field);
    void unload();

    int lastTypeAhead_ = -1;
    bool centred_ = false;
    bool unloaded_ = false;
};

} // namespace qv::admin
