#pragma once
// The host entry dialog: one telnet host entry of the group open in the host group dialog, edited
// on copies; the command that opened it stores a new entry from it after OK.

#include "admin/core/scripttext.h"
#include "admin/hostmodel/hostmodel.h"

#include "admin/hosts/ui/hostdialog.h"

#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace qv::ui {
class ListView;
}

namespace qv::admin {

class FrmHosts;

class FrmHostMaint : public HostEditDialog {
    Q_OBJECT
public:
    explicit FrmHostMaint(QWidget* parent = nullptr);
    ~FrmHostMaint() override;

    QString Mode;
    bool SaveAllChanges = false;
    QString OriginalDescription;
    qint16 hostIndex = 0;
    colProperties hostProperties;
    colAltKeybrds altKeyboards;
    bool scanUndefinedBarcodes = false;
    bool fillShortScan = false;
    bool lastFieldEnter = false;
    QString barcodePrefix;
    QString barcodeSuffix;
    colBarcodes barCodes;
    bool recoEnabled = false;
    colRecoScreens recoScreens;
    colProperties guiSettings;
    QString oldPortNumber;

    // The secrets behind the masked values of the two script boxes.
    ScriptSecrets startSecrets;
    ScriptSecrets reconnectSecrets;

    QMenuBar* menuBar = nullptr;
    QMenu* mnuManage = nullptr;
    QAction* mnuKeyboards = nullptr;
    QAction* mnuBarcodes = nullptr;
    QAction* mnuScreenReco = nullptr;
    QAction* mnuGUITelnet = nullptr;
    QMenu* popEditor = nullptr;
    QAction* popAdd = nullptr;
    QAction* popEdit = nullptr;
    QAction* popDelete = nullptr;
    QTimer* tmrPopup = nullptr;

    QGroupBox* fraHost = nullptr;
    QGroupBox* fraViewPort = nullptr;
    QGroupBox* fraOptions = nullptr;
    QGroupBox* fraHostAPI = nullptr;
    QGroupBox* fraScript = nullptr;
    QGroupBox* fraReconnect = nullptr;
    QGroupBox* fraProperties = nullptr;

    QLineEdit* txtHostName = nullptr;
    QLabel* lblAddress = nullptr;
    QLineEdit* txtAddress = nullptr;
    QLabel* lblPort = nullptr;
    QLineEdit* txtHostPort = nullptr;
    QComboBox* cmbEmulation = nullptr;
    QLabel* lblSize = nullptr;
    QComboBox* cmbSize = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QCheckBox* ckViewPortLocked = nullptr;
    QLineEdit* tViewPortRow = nullptr;
    QLineEdit* tViewPortCol = nullptr;
    QCheckBox* ckViewPortFollowCursor = nullptr;
    QCheckBox* ckCapsLock = nullptr;
    QCheckBox* ckClearField = nullptr;
    QComboBox* lbKeyboardOnly = nullptr;
    QComboBox* lbScanOnly = nullptr;
    QComboBox* lbTapSpotsCollection = nullptr;
    QLineEdit* tHostAPISeparator = nullptr;
    QLineEdit* tHostAPIRow = nullptr;
    QLineEdit* tHostAPICol = nullptr;
    QCheckBox* ckHostAPIAlwaysDisplay = nullptr;
    QPlainTextEdit* tHostScript = nullptr;
    QPlainTextEdit* tReconnectAction = nullptr;
    QComboBox* cmbMnemonic = nullptr;
    ui::ListView* lvProperties = nullptr;

    // The script box that last had the focus (the Insert Mnemonic target).
    QPlainTextEdit* focusScript = nullptr;

    // Whether the Properties pop-up is offered: the entry is editable and its emulation has
    // property definitions.
    bool popupVisible() const { return popupVisible_; }
    // The entry may be edited (false: opened read-only).
    bool editable = true;

    // The emulation list trimmed to the server's build, the menus gated; run once before a
    // command fills the dialog.
    void prepare();
    void selectEmulation(const QString& emulation);
    void emulationChanged();
    void HostMaint_SetupShare();
    void Hosts_TapSpotCollectionsLoad(const QString& name);
    void setTapSpotsUnavailable();
    // Shows or hides the Properties frame for the loaded definitions.
    void showProperties(bool entryEditable);
    void Hosts_PropListSetup();
    void Hosts_PropListLoad();
    void PropMaint_Remove();
    void insertMnemonic(int index);
    void viewPortLockedClicked();
    void followCursorClicked();

    bool HostMaint_Validate();
    void cmdOK_Click();
    void cmdCancel_Click();
    // A new entry from the controls and working copies (storing step; name and scripts final).
    clsHosts entry() const;

    void showModal();

protected:
    void closeRequested() override { cmdCancel_Click(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void markChanged();
    void runPopup();
    void unload();

    bool popupVisible_ = false;
    bool unloaded_ = false;
    bool filling_ = false;
    QString pendingCommand;
};

// Tests act on the dialog through this hook instead of a modal loop. Empty: the modal loop.
using HostMaintDriver = std::function<void(FrmHostMaint&)>;
void setHostMaintDriver(HostMaintDriver driver);

} // namespace qv::admin
