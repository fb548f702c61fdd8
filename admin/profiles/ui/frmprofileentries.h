#pragma once
// The two entry dialogs of the profile editor: a client setting with its value (configure
// profiles), and a command (command profiles, and the post-configuration command). The editor's
// entry commands fill them, show them and copy the result into the entries.

#include "admin/core/ui/guardeddialog.h"
#include "admin/devices/settingdefs.h"

#include <QString>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv::admin {

class clsProSetting;

// What an entry's text must not hold, from the editor: a value or command that holds the
// delimiter (or "~" in a configure value of a two-dimensional sheet) is refused at OK.
struct EntryTextRule {
    QString kind;
    QString delimiter;
    bool twoDimensional = false;
};

class FrmProfileConfigMaint : public GuardedDialog {
public:
    explicit FrmProfileConfigMaint(QWidget* parent = nullptr);
    ~FrmProfileConfigMaint() override;

    QString Mode;   // "Add", "Edit" or "SEARCHSETTINGS"
    bool ChangesMade = false;
    bool Cancel = true;
    std::shared_ptr<clsSettingDef> currentDef;
    QString originalKey;
    static QString lastGroup;
    EntryTextRule rule;

    QLabel* lblGroup = nullptr;
    QComboBox* lbGroup = nullptr;
    QLabel* lblSettingCaption = nullptr;
    std::array<QComboBox*, 2> lbSetting{};
    QLabel* lblSetting = nullptr;
    QLabel* lblDescription = nullptr;
    QCheckBox* ckSorted = nullptr;
    QCheckBox* ckPrintID = nullptr;
    QLineEdit* tValue = nullptr;
    QComboBox* cmbValue = nullptr;
    QLineEdit* tCaption = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void setupAdd(const QString& mode);
    // False (after the unknown-setting message) when the definitions do not hold the entry's.
    bool setupEdit(const clsProSetting& entry);

    void groupClick();
    void settingClick(int list);
    void sortedClick();
    bool settingTyped(int list, QChar ch);
    void settingFocusLost(int list);
    bool Marrowset_Config_Validate();
    void okClick();
    void cancelClick();
    void Marrowset_Config_Search();
    void activated();
    QComboBox* settingList() const;
    // The value to store: a selection's data, else the trimmed text.
    QString value() const;

protected:
    void cancelCommand() override { cancelClick(); }
    void showEvent(QShowEvent* e) override;

private:
    void valueTyped(const QString& value);
    int lastTypedIndex_ = -1;
    bool centred_ = false;
    bool unloaded_ = false;
    void unload();
};

class FrmProfileCommandMaint : public GuardedDialog {
public:
    explicit FrmProfileCommandMaint(QWidget* parent = nullptr);

    QString Mode;   // "Add", "Edit" or "AddPostConfigCommand"
    bool ChangesMade = false;
    bool Cancel = true;
    EntryTextRule rule;

    QComboBox* cmbCommand = nullptr;
    QLineEdit* tCaption = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Fills the command list (host mnemonics without "[null]" and "[soft_trigger]" when adding,
    // then the client commands); Edit shows command locked.
    void setupCommands(bool adding, const QString& command = {});
    void commandChosen();
    bool Marrowset_Command_Validate();
    void okClick();
    void cancelClick();

protected:
    void cancelCommand() override { cancelClick(); }
    void showEvent(QShowEvent* e) override;

private:
    bool centred_ = false;
};

} // namespace qv::admin
