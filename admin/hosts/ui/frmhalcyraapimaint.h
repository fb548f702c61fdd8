#pragma once
// The web-service Host API dialog of the recognition screen editor: when the element applies
// (instance, full screen, transition screen, host cursor), which API of the definitions it calls,
// and that API's required, optional and user parameters.

#include "admin/hosts/ui/hostdialog.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qv::ui {
class ListRow;
class ListView;
}

namespace qv::admin {

struct ScreenEditState;

class FrmHalcyraApiMaint : public HostEditDialog {
    Q_OBJECT
public:
    explicit FrmHalcyraApiMaint(ScreenEditState& editor, QWidget* parent = nullptr);
    ~FrmHalcyraApiMaint() override;

    QString editMode = QStringLiteral("add");
    QString lastAPIType;

    QComboBox* cmbHostAPIInstance = nullptr;
    QCheckBox* ckAPIOnlyFullScreen = nullptr;
    QLabel* lblTransition = nullptr;
    QComboBox* lbTransitionScreenID = nullptr;
    QLineEdit* txtHostCursorRow = nullptr;
    QLineEdit* txtHostCursorCol = nullptr;
    QListWidget* lbAPICategory = nullptr;
    QListWidget* lbHalcyraAPI = nullptr;
    QGroupBox* fraRequired = nullptr;
    QGroupBox* fraOptional = nullptr;
    QGroupBox* fraUser = nullptr;
    ui::ListView* lvRequiredExtras = nullptr;
    ui::ListView* lvOptionalExtras = nullptr;
    ui::ListView* lvUserExtras = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // The transition choices of the host's screens with selected chosen ("*ANY" when none).
    void loadTransitions(const QString& selected);
    // Every distinct category once; the one equal to lastAPIType (any case) is chosen.
    void loadCategories();
    void chooseCategory();
    void chooseApi();
    void chooseInstance();
    // The three parameter lists from the working state.
    void loadExtras();
    void optionalChecked(ui::ListRow* row, bool checked);
    void removeUserExtra();
    // Locks the two API lists (update and paste: the API of a stored element cannot change).
    void lockApi();

    // The recognition screen editor the dialog works for (its variables and screens).
    ScreenEditState& screenEditor() { return editor_; }

    bool mHalcyraApi_Validate();
    void OKButton_Click();
    void CancelButton_Click();

    void showModal();

protected:
    void closeRequested() override { CancelButton_Click(); }

private:
    void markChanged();
    void setTransitionShown(bool shown);

    ScreenEditState& editor_;
    bool filling_ = false;
};

// Tests act on the dialog through this hook instead of a modal loop. Empty: the modal loop.
using HalcyraApiDriver = std::function<void(FrmHalcyraApiMaint&)>;
void setHalcyraApiDriver(HalcyraApiDriver driver);

// Makes the screen editor's web-service host API commands open this dialog (the program does it
// at start-up; the editor sits below the dialog and only holds the commands).
void HalcyraApi_InstallCommands();

// The recognition editor's Add, Update (its selected host API) and Paste (copiedHostAPI), with the
// dialog's parent (the editor's own one-argument entry points call these once installed).
void mHalcyraApi_Add(ScreenEditState& editor, QWidget* parent);
void mHalcyraApi_Update(ScreenEditState& editor, QWidget* parent);
void mHalcyraApi_Paste(ScreenEditState& editor, QWidget* parent);

} // namespace qv::admin
