#pragma once
// The modal RGB colour picker. Callers use ColorPicker_Pick: a caption naming the colour's
// purpose and the current colour (six hex digits, red first) in, the chosen colour out, nothing
// when the user cancelled. The picker remembers the last accepted colour and the number base
// between uses (in its saved window settings); a cancelled pick is never remembered.

#include <QDialog>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace qv::admin {

std::optional<QString> ColorPicker_Pick(const QString& caption, const QString& initial, QWidget* parent = nullptr);

class frmColorPicker : public QDialog {
    Q_OBJECT
public:
    explicit frmColorPicker(QWidget* parent = nullptr);
    ~frmColorPicker() override;

    bool Cancel = true;
    quint8 Selected_R = 255, Selected_G = 255, Selected_B = 255;
    quint32 Selected_Col = 0xFFFFFF;
    quint8 LastSelected_R = 255, LastSelected_G = 255, LastSelected_B = 255;

    QString getRGBValue() const;
    void setRGBValue(const QString& value);
    void Convert_To_RGB(quint32 colVal);

    QLabel* Col_Palette[2] = {};
    QGroupBox* frSelected = nullptr;
    QLabel* Show_Selected = nullptr;
    QLabel* R_In_Colour = nullptr;
    QLabel* G_In_Colour = nullptr;
    QLabel* B_In_Colour = nullptr;
    QLineEdit* R_Value = nullptr;
    QLineEdit* G_Value = nullptr;
    QLineEdit* B_Value = nullptr;
    QSlider* Adjust_R = nullptr;
    QSlider* Adjust_G = nullptr;
    QSlider* Adjust_B = nullptr;
    QRadioButton* optBase[2] = {};    // "Dec", "Hex"
    QPushButton* cmdUseLast = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* Simplified_UI = nullptr;
    QLabel* Tip = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdUseLast_Click();
    void Simplified_UI_Click();
    // Takes the pixel at pos of palette index (a press or a drag with the left button).
    void pickFromPalette(int index, const QPoint& pos);

    // Shows the picker modally (or hands it to the installed driver) until OK or Cancel hide it.
    void showModal();
    // Saves the placement, and the accepted colour with the base unless cancelled; closes for good.
    void unload();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool hexBase() const;
    QLineEdit* box(int component) const;
    QSlider* slider(int component) const;
    QLabel* sample(int component) const;
    quint8& selected(int component);
    void showComponentTexts();
    void updateSamples();
    void textChanged(int component);
    void sliderChanged(int component, int value);
    void finish(bool cancelled);

    bool movingSlider_ = false;
    bool closingByCode_ = false;
};

// Tests answer the picker through this hook instead of a modal loop: it is called with the loaded
// and preset picker and acts as the user would. An empty hook restores the modal loop.
using ColorPickerDriver = std::function<void(frmColorPicker&)>;
void setColorPickerDriver(ColorPickerDriver driver);

} // namespace qv::admin
