#pragma once
// The keyboard map editor: the keys of leftMap (and rightMap in a comparison), the key commands,
// Load Defaults, print, export, and the saves that upload keyboards.xml.

#include "admin/core/scripttext.h"

#include "admin/keyboards/ui/dialogsupport.h"

#include <QDialog>
#include <QSet>
#include <QString>

#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QTimer;

namespace qv::ui {
class ListView;
class ListRow;
}

namespace qv::admin {

class colKeymaps;

class FrmKeyboardMaint : public CommandDialog {
    Q_OBJECT
public:
    explicit FrmKeyboardMaint(QWidget* parent = nullptr);
    ~FrmKeyboardMaint() override;

    bool ChangesMade = false;
    bool ChangesMadeRight = false;
    bool Cancel = false;
    // After a successful save in "Edit": the main list's row takes the map's name.
    std::function<void(const QString& name)> renameListRow;

    QGroupBox* frKeyboards[2] = {};
    QLabel* lDeviceName[2] = {};
    QLabel* lDeviceType[2] = {};
    QLabel* lEmulation[2] = {};
    QLabel* lBasedOn[2] = {};
    ui::ListView* lvKeys[2] = {};
    QMenu* mnuFile = nullptr;
    QAction* popSave = nullptr;
    QAction* popSep = nullptr;
    QAction* popDefaults = nullptr;
    QAction* popPrint = nullptr;
    QAction* popExport = nullptr;
    QAction* popSep3 = nullptr;
    QAction* popExit = nullptr;
    QMenu* popEditor = nullptr;
    QAction* popAdd = nullptr;
    QAction* popEdit = nullptr;
    QAction* popClear = nullptr;
    QMenu* popCompare = nullptr;
    QAction* popCopyLeft = nullptr;
    QAction* popClearRight = nullptr;
    QAction* popCopyRight = nullptr;
    QAction* popClearLeft = nullptr;
    QTimer* tmrPopup = nullptr;

    bool comparison() const;
    void Keyboard_ListSetup(bool compare);
    void Keyboard_ListLoad(bool compare);
    // The header labels of one side from leftMap (0) or rightMap (1).
    void fillLabels(int side);
    // Shows or hides what the edit right and the comparison decide.
    void setEditable(bool editable);

    void KeyMaint_Add();
    void KeyMaint_Update();
    void KeyMaint_Remove(int side);
    // The comparison's copies: from the other side's selected row to side.
    void copyMnemonic(int toSide);
    void copyKey(int toSide);
    void popEditor_Show();
    // The comparison pop-up for a right click on side's row; false when nothing is shown.
    bool prepareComparePopup(int side, ui::ListRow* row);
    // Selects the row with the same key in the other list (or none).
    void syncSelection(int fromSide);
    void popDefaults_Click();
    void popPrint_Click();
    void popExport_Click();
    void popSave_Click();
    void popExit_Click();
    void showModal();
    void unload();

protected:
    void closeRequested() override { popExit_Click(); }
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish();
    void saveOne();
    void saveBoth();
    void addRow(int side, const class clsKeymap& key);
    QSet<QString> leftCodes() const;
    QString pendingVerb_;
    bool saving_ = false;
    ScriptSecrets secrets_;
};

void setKeyboardMaintDriver(std::function<void(FrmKeyboardMaint&)> driver);

} // namespace qv::admin
