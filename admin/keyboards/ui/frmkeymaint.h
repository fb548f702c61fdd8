#pragma once
// The key editor window: one mapping in one of six modes, set up from a KeyMaintSetup.

#include "admin/keyboards/keymaint.h"

#include "admin/keyboards/ui/dialogsupport.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace qv::admin {

// The graphical tap spot's sample button: background, border (pen width 2) and "Sample" in the
// caption colour, aligned as set.
class SpotSample : public QWidget {
public:
    explicit SpotSample(QWidget* parent = nullptr);
    QString background = QStringLiteral("888888");
    QString caption = QStringLiteral("FFFFFF");
    QString border = QStringLiteral("FFFFFF");
    QString alignment = QStringLiteral("C");
    std::function<void()> pressed;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
};

class FrmKeyMaint : public CommandDialog {
    Q_OBJECT
public:
    explicit FrmKeyMaint(const KeyMaintSetup& setup, QWidget* parent = nullptr);
    ~FrmKeyMaint() override;

    KeyMaintMode Mode;
    bool Cancel = true;
    bool ChangesMade = false;

    QGroupBox* frame = nullptr;
    QLabel* lblKeyLabel = nullptr;
    QLabel* lblKeyCombo = nullptr;
    QLineEdit* tTapText = nullptr;
    QComboBox* cmbProp = nullptr;
    QLabel* lblMapLabel = nullptr;
    QComboBox* cmbMapping = nullptr;
    QLineEdit* tAlpha = nullptr;
    QLabel* lLabel[4] = {};
    QComboBox* cmbModifier = nullptr;
    QLineEdit* tKey = nullptr;
    SpotSample* picButtonSample = nullptr;
    QLineEdit* tFromRow = nullptr;
    QLineEdit* tToRow = nullptr;
    QGroupBox* frNotes = nullptr;
    QPlainTextEdit* txtNotes = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QMenu* popColors = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmbProp_Click();
    // The boxes as the checks read them.
    KeyMaintFields fields() const;
    KeyMaintResult result() const;
    // The colour items of the sample's menu: 0 background, 1 caption, 2 border.
    void pickColour(int which);
    void setAlignment(const QString& alignment);
    void restoreDefaults();

protected:
    void closeRequested() override { cmdCancel_Click(); }

private:
    void finish(bool cancelled);
    void changed();
    void samplePressed();
    void focusOn(KeyMaintFocus focus);

    KeyMaintSetup setup_;
};

} // namespace qv::admin
