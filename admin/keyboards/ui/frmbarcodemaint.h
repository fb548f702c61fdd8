#pragma once
// The barcode rule editor window: one rule's fields for adding, copying, updating or deleting it.

#include "admin/keyboards/barcodemaint.h"

#include "admin/keyboards/ui/dialogsupport.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace qv::admin {

class RegExListEditor;

class FrmBarcodeMaint : public CommandDialog {
    Q_OBJECT
public:
    // rules: the working collection a new rule must not duplicate.
    FrmBarcodeMaint(const colBarcodes& rules, int serverBuild, QWidget* parent = nullptr);
    ~FrmBarcodeMaint() override;

    BarcodeMaintMode Mode = BarcodeMaintMode::Add;
    bool ChangesMade = false;
    bool Cancel = true;

    QComboBox* cbTypes = nullptr;
    QCheckBox* ckDecode = nullptr;
    QCheckBox* ckExpand = nullptr;
    QLineEdit* tMinLength = nullptr;
    QLineEdit* tMaxLength = nullptr;
    QComboBox* lbTrimSpaces = nullptr;
    QComboBox* lbSubstFrom = nullptr;
    QLineEdit* tSubFrom = nullptr;
    QComboBox* lbSubstTo = nullptr;
    QLineEdit* tSubTo = nullptr;
    QLineEdit* tCtlTo = nullptr;
    QComboBox* lbTrimBegin = nullptr;
    QComboBox* lbTrimEnd = nullptr;
    QLineEdit* tUseFirst = nullptr;
    RegExListEditor* lvRegEx = nullptr;
    QComboBox* cmbPrefix = nullptr;
    QComboBox* cmbSuffix = nullptr;
    QPlainTextEdit* txtNotes = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QMenu* mnuRegEx = nullptr;

    // Set-up: mode, the fields, whether the type is open to change and whether anything may be
    // edited; ChangesMade as given.
    void load(BarcodeMaintMode mode, const BarcodeMaintFields& fields, bool typeOpen, bool editable, bool changesMade);
    BarcodeMaintFields fields() const;

    void OKButton_Click();
    void CancelButton_Click();
    void showModal();
    void unload();

protected:
    void closeRequested() override { CancelButton_Click(); }

private:
    void finish(bool cancelled);
    void typeChosen();
    void substKindChosen(bool target);
    void putFields(const BarcodeMaintFields& f);
    const colBarcodes& rules_;
    int build_;
    bool loading_ = false;
};

void setBarcodeMaintDriver(std::function<void(FrmBarcodeMaint&)> driver);

} // namespace qv::admin
