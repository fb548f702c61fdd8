#pragma once
// The barcode rules dialog: a host entry's or device group's rules, the flag for symbologies
// without a rule, the two scan options and the scan prefix and suffix.

#include "admin/keyboards/barcodemaint.h"

#include "admin/keyboards/ui/dialogsupport.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QTimer;

namespace qv::ui {
class ListView;
}

namespace qv::admin {

class FrmBarcodes : public CommandDialog {
    Q_OBJECT
public:
    FrmBarcodes(BarcodeOwner& owner, bool editable, QWidget* parent = nullptr);
    ~FrmBarcodes() override;

    BarcodeOwner& barcodeForm;
    colBarcodes theseBarcodes;
    bool ChangesMade = false;

    QCheckBox* ckEnableUndefined = nullptr;
    QCheckBox* ckFillShortScan = nullptr;
    QCheckBox* ckLastFieldEnter = nullptr;
    QComboBox* cmbPrefix = nullptr;
    QComboBox* cmbSuffix = nullptr;
    ui::ListView* lvBarcodes = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* popSave = nullptr;
    QAction* popSep = nullptr;
    QAction* popExit = nullptr;
    QMenu* popEditor = nullptr;
    QAction* popAdd = nullptr;
    QAction* popEdit = nullptr;
    QAction* popDelete = nullptr;
    QAction* popCopy = nullptr;
    QTimer* tmrPopup = nullptr;

    void Barcodes_ListSetup();
    void Barcodes_ListLoad();
    // The rule commands ("Add", "Edit", "Delete", "Copy").
    void runCommand(const QString& verb);
    void BarcodeMaint_Add();
    void BarcodeMaint_Update();
    void BarcodeMaint_Copy();
    void BarcodeMaint_Delete();
    // Enables the rule menu's items as opening it does.
    void popEditor_Show();
    void popSave_Click();
    void popExit_Click();
    void showModal();
    void unload();

protected:
    void closeRequested() override { popExit_Click(); }

private:
    void finish();
    int serverBuild() const;
    // Add and Copy: the editor in mode "Add" on fields; a new rule joins under its key.
    // copied: the editor opens on a copy (Cancel asks at once), else on a new rule.
    void addThroughEditor(const QString& caption, const BarcodeMaintFields& fields, bool copied);
    QString pendingVerb_;
};

void setBarcodesDriver(std::function<void(FrmBarcodes&)> driver);

} // namespace qv::admin
