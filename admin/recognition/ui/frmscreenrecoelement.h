#pragma once
// The element dialog: one frame per element kind, stacked; the caller (through the element
// operations' runner) hands it a form, it shows the frame of the form, lets the user edit and
// checks on OK; the form comes back with the values, Cancel and ChangesMade.

#include "admin/recognition/editstate.h"
#include "admin/recognition/elementform.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace qv::admin {

class frmScreenRecoElement : public QDialog {
    Q_OBJECT
public:
    explicit frmScreenRecoElement(QWidget* parent = nullptr);
    ~frmScreenRecoElement() override;

    QGroupBox* frElement[13] = {};

    // Frame 0.
    QLineEdit* txtStringRow = nullptr;
    QLineEdit* txtStringCol = nullptr;
    QLineEdit* txtStringData = nullptr;
    QCheckBox* ckCaseSensitive = nullptr;
    QCheckBox* ckNotMatch = nullptr;
    // Frame 1.
    QLineEdit* txtVariableID = nullptr;
    QLineEdit* txtVariableRow = nullptr;
    QLineEdit* txtVariableCol = nullptr;
    QLineEdit* txtVariableLength = nullptr;
    QLineEdit* txtVariableValue = nullptr;
    // Frame 2.
    QComboBox* cmbResponseInstance = nullptr;
    QCheckBox* ckResonseOnlyFullScreen = nullptr;
    QPlainTextEdit* txtResponseScript = nullptr;
    QComboBox* lbTransitionScreenID2 = nullptr;
    // Frame 3.
    QComboBox* cmbHostAPIInstance = nullptr;
    QCheckBox* ckAPIOnlyFullScreen = nullptr;
    QComboBox* cmbHostAPI = nullptr;
    QLabel* lblAPIArguments = nullptr;
    QComboBox* cmbHostAPIArguments = nullptr;
    QPlainTextEdit* txtAPIData = nullptr;
    QLabel* lblTransition3 = nullptr;
    QComboBox* lbTransitionScreenID3 = nullptr;
    QLabel* lblTamselActivity = nullptr;
    QComboBox* lbTamselActivityStream = nullptr;
    // Frame 8.
    QLabel* lblModifierTypeCaption = nullptr;
    QComboBox* lbModifierType = nullptr;
    QLabel* lblModifierType = nullptr;
    QLabel* lblFromModifier = nullptr;
    QComboBox* cmbFromModifier = nullptr;
    QLabel* lblToModifier = nullptr;
    QComboBox* cmbToModifier = nullptr;
    QComboBox* lbModifierSelection = nullptr;
    QTreeWidget* lvRegEx = nullptr;
    QPushButton* cmdRegEx = nullptr;   // opens the "&Regular Expression" menu
    // Outside the frames.
    QLabel* lblHostCursorRow = nullptr;
    QLineEdit* txtHostCursorRow = nullptr;
    QLabel* lblHostCursorCol = nullptr;
    QLineEdit* txtHostCursorCol = nullptr;
    QLabel* lblVariable = nullptr;
    QComboBox* cmbVariable = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    bool ChangesMade = false;
    bool Cancel = false;
    QWidget* focusTextbox = nullptr;

    // Shows the form's frame with its values; ChangesMade becomes the form's.
    void loadForm(const ElementForm& form, const ScreenEditState& state);
    // The form as loaded with the controls' values read back.
    ElementForm readForm() const;

    void OKButton_Click();
    void CancelButton_Click();
    void cmbHostAPI_Click();
    void cmbHostAPIInstance_Click();
    void cmbVariable_Click(int index);
    void lbModifierType_Click();

    void showModal();
    void unload();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void changed();
    void applyRewrites(const ElementForm& form);
    void setHeightTwips(int twips);
    void regExCommand(const QString& command);
    void fillRegEx(const QList<RegExPair>& rows);
    QList<RegExPair> regExRows() const;
    void apiDataChanged();
    void apiArgumentChosen(int index);
    QWidget* control(const QString& name) const;

    ElementForm form_;
    const ScreenEditState* state_ = nullptr;
    bool loading_ = false;
    bool closingByCode_ = false;
};

// Makes this dialog the one the element operations show.
void installElementDialog();

// Tests answer the dialog through this hook instead of a modal loop.
using ElementDialogDriver = std::function<void(frmScreenRecoElement&)>;
void setElementDialogDriver(ElementDialogDriver driver);

} // namespace qv::admin
