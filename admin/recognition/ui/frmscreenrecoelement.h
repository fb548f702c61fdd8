#pragma once
// The element dialog: one frame per element kind, stacked; the caller (through the element
// operations' runner) hands it a form, it shows the frame of the form, lets the user edit and
// checks on OK; the form comes back with the values, Cancel and ChangesMade.

#include "admin/hostmodel/editstate.h"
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
class QRadioButton;
class QMenu;
class QAction;

namespace qv::admin {

class RegExListEditor;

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
    RegExListEditor* lvRegEx = nullptr;  // the expression pairs with their commands
    QMenu* popEditor = nullptr;        // the "&Regular Expression" commands of lvRegEx
    // Frames 4-7: reformatting constant, variable, copy block, input field (index = frame - 4).
    QLineEdit* txtConstantRow = nullptr;
    QLineEdit* txtConstantCol = nullptr;
    QLineEdit* txtConstantValue = nullptr;
    QLineEdit* txtConstantTapScript = nullptr;
    QLineEdit* txtReformatVariableRow = nullptr;
    QLineEdit* txtReformatVariableCol = nullptr;
    QComboBox* lbReformatVariable = nullptr;
    QLineEdit* txtVariableTapScript = nullptr;
    QLineEdit* txtCopyRow = nullptr;
    QLineEdit* txtCopyCol = nullptr;
    QLineEdit* txtCopyHeight = nullptr;
    QLineEdit* txtCopyWidth = nullptr;
    QLineEdit* txtCopyHostRow = nullptr;
    QLineEdit* txtCopyHostCol = nullptr;
    QLineEdit* txtCopyTapScript = nullptr;
    QCheckBox* ckApplyTapSpots = nullptr;
    QLineEdit* txtInputRow = nullptr;
    QLineEdit* txtInputCol = nullptr;
    QLineEdit* txtInputHostRow = nullptr;
    QLineEdit* txtInputHostCol = nullptr;
    QLineEdit* txtInputHostLength = nullptr;
    QComboBox* lbInputAllowed = nullptr;
    QCheckBox* ckGUIField = nullptr;
    QLabel* lblFieldHeight = nullptr;
    QComboBox* lbFieldHeight = nullptr;
    QCheckBox* ckInputAutoEnter = nullptr;
    QLabel* lblGhostText = nullptr;
    QLineEdit* txtGhostText = nullptr;
    // Colour lists and attribute boxes by index: 0-3 frames 4-7, 4 frame 10.
    QComboBox* lbForeColor[5] = {};
    QComboBox* lbBackColor[5] = {};
    QCheckBox* ckAttHost[4] = {};   // 2 and 3 only
    QCheckBox* ckAttBold[4] = {};
    QCheckBox* ckAttUnderline[4] = {};
    QCheckBox* ckAttBlink[4] = {};
    QCheckBox* ckAttItalic[4] = {};
    // Frame 9: background image.
    QLineEdit* txtGUIBGImageFile = nullptr;
    QCheckBox* ckGUIBGPersistent = nullptr;
    QComboBox* lbGUIBGStyle = nullptr;
    QLineEdit* txtGUIBGImageOpacity = nullptr;
    // Frame 10: label (and image).
    QLineEdit* txtGUIRow = nullptr;
    QLineEdit* txtGUICol = nullptr;
    QLineEdit* txtGUIHeight = nullptr;
    QLineEdit* txtGUIWidth = nullptr;
    QRadioButton* optGUILabelStyle[3] = {};
    QRadioButton* optGUILabelAlign[5] = {};   // 0, 2, 4
    QLabel* lblGUILabelCaption = nullptr;
    QLineEdit* txtGUILabelCaption = nullptr;
    QLineEdit* txtGUITapScript = nullptr;
    QLineEdit* txtGUIImageOpacity = nullptr;
    QLabel* pbAlignHorizontal = nullptr;
    QLabel* pbAlignVertical = nullptr;
    // Frame 11: button.
    QLineEdit* txtButtonRow = nullptr;
    QLineEdit* txtButtonCol = nullptr;
    QLineEdit* txtButtonHeight = nullptr;
    QLineEdit* txtButtonWidth = nullptr;
    QLineEdit* txtButtonCaption = nullptr;
    QLineEdit* txtButtonRegex = nullptr;
    QLineEdit* txtButtonHostRow = nullptr;
    QLineEdit* txtButtonHostCol = nullptr;
    QLineEdit* txtButtonScript = nullptr;
    // Frame 12: tile button.
    QLineEdit* txtTileButtonRow = nullptr;
    QLineEdit* txtTileButtonCol = nullptr;
    QLineEdit* txtTileButtonHeight = nullptr;
    QLineEdit* txtTileButtonWidth = nullptr;
    QLineEdit* txtTileButtonCaption = nullptr;
    QLineEdit* txtTileButtonScript = nullptr;
    QLineEdit* txtTileButtonTransparency = nullptr;
    QCheckBox* ckTileButtonKeyboard = nullptr;
    QCheckBox* ckTileButtonBrioMenu = nullptr;
    // The colour sample with its pop-up menu, and the font choice.
    QLabel* picButtonSample = nullptr;
    QPushButton* cmdFonts = nullptr;
    QMenu* popColors = nullptr;
    QAction* popBackColor = nullptr;
    QAction* popCaptionColor = nullptr;
    QAction* popBorderColor = nullptr;
    QMenu* popAlignment = nullptr;
    QAction* popAlignFill = nullptr;
    QAction* popAlignCenter = nullptr;
    QAction* popAlignLeft = nullptr;
    QAction* popAlignRight = nullptr;
    QAction* popRestoreDefaults = nullptr;

    // Public fields of the page-element and tile frames (the designers set and read them).
    bool originalInitialCursorPos = false;
    QString guiLabelFonts;
    QString buttonBackgroundColor = QStringLiteral("888888");
    QString buttonCaptionColor = QStringLiteral("FFFFFF");
    QString buttonBorderColor = QStringLiteral("FFFFFF");
    QString buttonCaptionAlignment = QStringLiteral("C");
    QString imageAlignHorizontal = QStringLiteral("0");
    QString imageAlignVertical = QStringLiteral("0");

    // Shows one of the page-element or tile frames (4-7, 9-12) for a designer, captioned.
    void showGraphicalFrame(int frame, const QString& caption, int serverBuild);
    void lbForeColor_Click(int index);
    void lbBackColor_Click(int index);
    void ckAttHost_Click(int index);
    void ckGUIField_Click();
    void picButtonSample_Click();
    void colourCommand(const QString& which);
    void alignmentCommand(const QString& code);
    void popRestoreDefaults_Click();
    void pbAlign_Click(const QString& target);
    void cmdFonts_Click();
    int shownFrame() const;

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
    void showEvent(QShowEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void changed();
    void applyRewrites(const ElementForm& form);
    void setHeightTwips(int twips);
    void apiDataChanged();
    void apiArgumentChosen(int index);
    QWidget* control(const QString& name) const;
    void buildGraphicalFrames();
    void drawSample();
    void drawAlignment(QLabel* picture, const QString& value, bool vertical);
    void applyGhostLimit();
    QString alignTarget_ = QStringLiteral("H");
    QLabel* lblForeColor4_ = nullptr;
    QLabel* lblBackColor4_ = nullptr;
    QLabel* lblGUIImageOpacity_ = nullptr;
    int graphicalBuild_ = 0;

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
