#pragma once
// The Host API parameter editors: text, selection, event identifier, group and nested list. Each
// is a small modal window the Host API dialog opens for one parameter; the operations that open
// them (halcyraextras_ui.h) read the current value and store the new one.

#include "admin/hostmodel/halcyradefs.h"
#include "admin/hostmodel/hostmodel.h"
#include "admin/hosts/ui/hostdialog.h"

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace qv::ui {
class ListView;
}

namespace qv::admin {

// What every editor shares: the hand-off flags, OK and Cancel, the close box acting as Cancel.
class ExtraEditor : public HostEditDialog {
public:
    explicit ExtraEditor(const QString& frameCaption, QWidget* parent);

    QString extraType;

    QGroupBox* frame = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // OK: without changes cancelled; with changes the editor's check decides.
    virtual void OKButton_Click();
    // Cancel with changes asks whether to save them.
    void CancelButton_Click();
    void showModal();

protected:
    virtual bool check() { return true; }
    void markChanged() { ChangesMade = true; }
    void closeRequested() override { CancelButton_Click(); }
};

class FrmExtraMaintText : public ExtraEditor {
public:
    explicit FrmExtraMaintText(QWidget* parent = nullptr);
    QLineEdit* txtExtraName = nullptr;
    QPlainTextEdit* txtExtraValue = nullptr;
    QComboBox* cmbVariable = nullptr;
    QWidget* focusTextbox = nullptr;
    // The nested list a new nested entry must not repeat ("lvExtraUserExtrasAdd").
    colValues nested;
    // Another owner's check in place of the parameter check (subsystem 11's message items).
    std::function<bool()> itemValidator;

    void lockName();
    void loadVariables(const QStringList& ids);
    void insertVariable(int index);

protected:
    bool check() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class FrmExtraMaintMulti : public ExtraEditor {
public:
    explicit FrmExtraMaintMulti(bool multi, QWidget* parent = nullptr);
    QString selectionMode;
    QLabel* lblExtraName = nullptr;
    ui::ListView* lvExtraValues = nullptr;
    void toggleSelected();

protected:
    bool check() override;
};

class FrmExtraMaintEventID : public ExtraEditor {
public:
    explicit FrmExtraMaintEventID(QWidget* parent = nullptr);
    ~FrmExtraMaintEventID() override;
    QLabel* lblExtraName = nullptr;
    QComboBox* cmbCompany = nullptr;
    QComboBox* cmbSystem = nullptr;
    QComboBox* cmbEvent = nullptr;
    // Ctrl+D: the chosen item leaves its recently-used list and the box.
    void removeChosen(QComboBox* box);

protected:
    bool check() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class FrmExtraMaintGroup : public ExtraEditor {
public:
    explicit FrmExtraMaintGroup(QWidget* parent = nullptr);
    std::shared_ptr<clsExtraGroup> thisExtraGroup;
    QLabel* lblExtraGroupName = nullptr;
    ui::ListView* lvGroupExtras = nullptr;
    QPushButton* ClearButton = nullptr;
    std::function<void()> cleared;
    void OKButton_Click() override;
    void ClearButton_Click();
};

class FrmExtraMaintUserExtras : public ExtraEditor {
public:
    explicit FrmExtraMaintUserExtras(QWidget* parent = nullptr);
    QLabel* lblUserExtrasName = nullptr;
    ui::ListView* lvUserExtras = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    colValues userExtras;
    // The screen variables a nested value may insert.
    QStringList variables;
    void loadRows();
    void addEntry();
    void editEntry();
    void removeEntry();
    void OKButton_Click() override;
};

// Removes the pair named by the selected row of a name and value list (rows keyed "KEY:" +
// name) from values and the list; false without a selected row.
bool removeSelectedPair(ui::ListView* list, colValues& values);

// Tests act on an editor through this hook instead of a modal loop. Empty: the modal loop.
using ExtraEditorDriver = std::function<void(ExtraEditor&)>;
void setExtraEditorDriver(ExtraEditorDriver driver);

} // namespace qv::admin
