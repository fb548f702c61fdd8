#pragma once
// frmTamselMessageMaint: the analytics message host API (number 29) of the recognition screen
// editor: when it applies (instance, full screen, transition screen, host cursor), its message id
// (customer, system, event) and its name and value items. The editor sits below this dialog and
// only holds its three commands; TamselMessage_InstallCommands puts them there.

#include "admin/analytics/messagetext.h"
#include "admin/hosts/ui/hostdialog.h"

#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv::ui {
class ListView;
}

namespace qv::admin {

struct ScreenEditState;

class FrmTamselMessageMaint : public HostEditDialog {
public:
    explicit FrmTamselMessageMaint(ScreenEditState& editor, QWidget* parent = nullptr);
    ~FrmTamselMessageMaint() override;

    QComboBox* cmbHostAPIInstance = nullptr;
    QCheckBox* ckAPIOnlyFullScreen = nullptr;
    QLabel* lblTransition = nullptr;
    QComboBox* lbTransitionScreenID = nullptr;
    QLineEdit* txtHostCursorRow = nullptr;
    QLineEdit* txtHostCursorCol = nullptr;
    QComboBox* cmbMessageCustomer = nullptr;
    QComboBox* cmbMessageSystem = nullptr;
    QComboBox* cmbMessageEvent = nullptr;
    ui::ListView* lvMessageItems = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // The message's items while the dialog is open, in their order.
    QList<TamselMessageItem> items;

    void loadTransitions(const QString& selected);
    // Shows what an instance choice allows: the screen options go for "*API" + n.
    void chooseInstance();
    void mTamselMessage_Items_ListSetup();
    void mTamselMessage_Items_ListLoad();
    void mTamselMessage_Item_Add();
    void mTamselMessage_Item_Edit();
    void removeItem();
    // Ctrl+D in an id box: its chosen entry leaves the box and its recently-used list.
    void removeChosen(QComboBox* box);

    bool mTamselMessage_Validate();
    // The stored text from the id boxes and the items.
    QString mTamselMessage_BuildJSONString() const;
    void OKButton_Click();
    void CancelButton_Click();
    void showModal();

    // The recognition editor the dialog works for (its cursor, variables and screens).
    ScreenEditState& screenEditor() { return editor_; }

protected:
    void closeRequested() override { CancelButton_Click(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void markChanged();
    void setScreenOptionsShown(bool shown);
    ScreenEditState& editor_;
    bool filling_ = false;
};

// Tests act on the dialog through this hook instead of a modal loop. Empty: the modal loop.
void setTamselMessageDriver(std::function<void(FrmTamselMessageMaint&)> driver);

// Makes the screen editor's analytics message commands open this dialog (at start-up).
void TamselMessage_InstallCommands();

// The editor's Add, Update (its selected host API) and Paste (copiedHostAPI).
void mTamselMessage_Add(ScreenEditState& editor, QWidget* parent);
void mTamselMessage_Update(ScreenEditState& editor, QWidget* parent);
void mTamselMessage_Paste(ScreenEditState& editor, QWidget* parent);

} // namespace qv::admin
