#pragma once
// The device-group dialog: one group added, edited, pasted or shown for deletion. The commands of
// the Device Groups view fill it and read it back; the four sub-editors (barcodes, program calls,
// printing, start-up scripts) and the alternate-keyboard editor read and replace its public
// members named like the group's fields.

#include "admin/core/ui/guardeddialog.h"
#include "admin/devices/devicegroups.h"
#include "admin/devices/devicevalidate.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv::admin {

class FrmDeviceMaint : public GuardedDialog {
public:
    explicit FrmDeviceMaint(QWidget* parent = nullptr);
    ~FrmDeviceMaint() override;

    // --- public members ---
    bool ChangesMade = false;
    QString Mode;                 // "Add" (add and paste), "Update" or "Delete"
    QString OriginalDescription;
    bool Cancel = true;
    bool scanUndefinedBarcodes = true;
    bool fillShortScan = true;
    bool lastFieldEnter = false;
    QString barcodePrefix;
    QString barcodeSuffix;
    colBarcodes barCodes;
    QString alarmHandler, messageMethod, messageLocation, messageAudible;
    QString callDescription1, callFileName1, callProgram1;
    QString callDescription2, callFileName2, callProgram2;
    QString callDescription3, callFileName3, callProgram3;
    bool printEnabled = false, printDisplayScreen = false, printThrottle = false;
    QString printStartId;
    qint16 printStartCol = 0, printStartRow = 0;
    QString printContinueId, printEndId, printCRLFId, printCompletionAction, printContinueAction, printCancelAction,
        printDevice;
    qint32 printBaudRate = 0;
    qint16 printDataBits = 0;
    QString printParity;
    qint16 printStopBits = 0;
    QString printFlowControl;
    qint16 printTimeout = 0;
    QString script5250, script3270, scriptVT;
    colAltKeybrds altKeyboards;

    // The server's form of the file: build gates and server-IP filters (set by the command).
    DevicesFormat format;

    // --- controls ---
    QLineEdit* tDescription = nullptr;
    QLineEdit* tLowRange = nullptr;
    QLineEdit* tHighRange = nullptr;
    QLineEdit* tDeviceType = nullptr;
    QLineEdit* tMaxConnections = nullptr;
    QLineEdit* tServerIP = nullptr;
    QLabel* lLabel17 = nullptr;   // "Maximum Connections:"
    QLabel* lLabel18 = nullptr;   // "Quorvantis Server IP:"
    QComboBox* lbHostGroup = nullptr;
    QLineEdit* tKeyTimeout = nullptr;
    QLineEdit* tBacklight = nullptr;
    QCheckBox* ckAllowConnections = nullptr;
    QCheckBox* ckAllowDual = nullptr;
    QCheckBox* ckDisplayOIA = nullptr;
    QCheckBox* ckDebugOIA = nullptr;
    QCheckBox* ckAllowColor = nullptr;
    QLineEdit* tPrefix = nullptr;
    QComboBox* lbSuffixOctets = nullptr;
    QCheckBox* ckUseDec = nullptr;
    QLineEdit* tVTAlarmCol = nullptr;
    QLineEdit* tVTAlarmRow = nullptr;
    QLineEdit* tVTAlarmChar = nullptr;
    QCheckBox* ckVTAlarmHideID = nullptr;
    QComboBox* lbAlarm = nullptr;
    QComboBox* lbMessageMethod = nullptr;
    QComboBox* lbMessageLocation = nullptr;
    QComboBox* lbMessageAudible = nullptr;
    QPushButton* cBarcodes = nullptr;
    QPushButton* cPrograms = nullptr;
    QPushButton* cPrinting = nullptr;
    QPushButton* cScripts = nullptr;
    QPushButton* cKeyboards = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // Fills the host-group choice: "Default", the named groups and "Device Management Only",
    // sorted.
    void setHostGroups(const QStringList& names);
    // Selects the entry standing for a stored host group. keepUnknown: a name not in the list is
    // added and selected (shown and kept unless the user picks another); otherwise nothing is
    // selected for it.
    void selectHostGroup(const QString& stored, bool keepUnknown);
    // The stored form of the chosen entry ("[DMONLY]" for "Device Management Only").
    QString hostGroupValue() const;
    // Selects the row of a choice whose code equals code (List_Setup); none: left as it was.
    static void listSetup(QComboBox* list, const QString& code);
    // The decimal-suffix rule after the octets choice changed.
    void applyDecimalRule();
    // Locks a box: read-only, out of the tab order, on the given background.
    static void lockBox(QLineEdit* box, const QColor& background);
    // The dialog is editable exactly while the host-group choice is enabled.
    bool editable() const;

    // The dialog's check of its boxes (may rewrite them); false after its message.
    bool DeviceMaint_Validate();
    void okClick();
    void cancelClick();
    void showModal();

protected:
    void cancelCommand() override { cancelClick(); }

private:
    void changed() { ChangesMade = true; }
};

// The choice tables of the dialog (caption, code).
struct ChoiceRow {
    const char* caption;
    const char* code;
};
const QList<ChoiceRow>& Devices_BeepTable();
const QList<ChoiceRow>& Devices_MessageMethodTable();
const QList<ChoiceRow>& Devices_MessageLocationTable();

} // namespace qv::admin
