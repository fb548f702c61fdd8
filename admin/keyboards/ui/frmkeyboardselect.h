#pragma once
// The keyboard selection window: a manufacturer and one of its device-emulation entries, with
// completion while typing; in the alternate-keyboard mode the caller fills and checks both lists.

#include "admin/keyboards/ui/dialogsupport.h"

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace qv::admin {

class FrmKeyboardSelect : public CommandDialog {
    Q_OBJECT
public:
    explicit FrmKeyboardSelect(QWidget* parent = nullptr);
    ~FrmKeyboardSelect() override;

    bool Cancel = true;
    QString lastMfg;
    QString lastDevice;
    QString fromDevice, fromEmulation, toDevice, toEmulation;

    QLabel* lblManufacturer = nullptr;
    QLabel* lblKeyboard = nullptr;
    QComboBox* cmbManufacturer = nullptr;
    QComboBox* cmbKeyboard = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The alternate-keyboard mode: labels "Device Type:" and "Keyboard Map:", lists filled by the
    // caller, OK checked by check.
    void setAlternateMode(const QStringList& deviceTypes, const QStringList& keyboardMaps,
                          std::function<bool(FrmKeyboardSelect&)> check);
    bool alternateMode() const;

    // Fills the manufacturers (manufacturerNames, item data = 1-based position) and restores the
    // last choice.
    void loadManufacturers();
    void cmbManufacturer_Click();
    void cmbKeyboard_Click();
    // A printable character typed into the keyboard list; always consumed.
    void typeCharacter(QChar c);
    // The chosen entry's position in keyboardTypes (1-based), 0 when none; likewise the
    // manufacturer's position in manufacturerFiles.
    int chosenType() const;
    int chosenManufacturer() const;

    void cmdOK_Click();
    void cmdCancel_Click();
    void showModal();
    void unload();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeRequested() override { cmdCancel_Click(); }

private:
    void finish(bool cancelled);
    std::function<bool(FrmKeyboardSelect&)> alternateCheck_;
    int rememberedIndex_ = -1;
};

using KeyboardSelectDriver = std::function<void(FrmKeyboardSelect&)>;
// Tests act on the loaded window here instead of a modal loop; empty = the modal loop.
void setKeyboardSelectDriver(KeyboardSelectDriver driver);

} // namespace qv::admin
