#pragma once
// The recognition screen editor: the screen's criteria and options above, its elements below on
// six tabs (five for a Zarn host entry) over one list, the File menu and the element pop-up menu.
// The controls mirror a ScreenEditHandOff; the elements live in a ScreenEditState that the element
// operations take. The rules are ScreenRecoMaint_Validate, _TabChange, the element rows and the
// page commands; this window shows them.

#include "admin/hostmodel/editstate.h"
#include "admin/recognition/screenlist.h"

#include "admin/recognition/ui/exitdialog.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabBar;
class QTimer;

namespace qv::ui {
class ListView;
class ListRow;
}

namespace qv::admin {

// Shows the editor modally on the hand-off and writes the controls and collections back. list:
// the screen list that opened it (a tab change may apply the screen there); nullptr from the
// quick-access view.
void ScreenReco_RunEditor(ScreenEditHandOff& edit, ScreenRecoList* list);

class FrmScreenRecoMaint : public ExitOnCloseDialog {
public:
    FrmScreenRecoMaint(ScreenEditHandOff& edit, ScreenRecoList* list, QWidget* parent = nullptr);
    ~FrmScreenRecoMaint() override;

    ScreenEditState state;

    QAction* action(const QString& objectName) const;
    ui::ListView* lvElements() const { return lvElements_; }
    QTabBar* tabElements() const { return tabs_; }
    QMenu* popEditor() const { return popEditor_; }
    QWidget* control(const QString& objectName) const;
    // The selected row's element menu, as a right-click opens it.
    void preparePopup();
    // Writes the controls and collections into the hand-off.
    void takeBack();
    void ListLoad();

protected:
    void exitClicked() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The state's selected key and cells follow the list's selected row (none: empty).
    void selectRow(ui::ListRow* row);
    void build();
    void fill();
    void applyLayout();
    void changed();
    void tabChanged(int index);
    void deferred(const QString& verb);
    void runDeferred();
    void editRow();
    bool save(bool all);
    void finish();
    void syncToHandOff();

    ScreenEditHandOff& edit_;
    ScreenRecoList* list_;
    QString mapFile_;
    QString verb_;
    bool loading_ = true;
    int currentTab_ = 0;
    QLineEdit* txtScreenID_ = nullptr;
    QCheckBox* ckEnabled_ = nullptr;
    QLineEdit* txtCursorRow_ = nullptr;
    QLineEdit* txtCursorCol_ = nullptr;
    QLineEdit* txtEventStartPos_ = nullptr;
    QLabel* lblEventStartPos_ = nullptr;
    QCheckBox* ckShow_ = nullptr;
    QComboBox* cmbShowScreenInstance_ = nullptr;
    QCheckBox* ckAllowDups_ = nullptr;
    QCheckBox* ckViewPortLocked_ = nullptr;
    QLineEdit* tViewPortRow_ = nullptr;
    QLabel* lblViewPortRow_ = nullptr;
    QLabel* lblViewPortCol_ = nullptr;
    QLineEdit* tViewPortCol_ = nullptr;
    QCheckBox* ckUpscaleAllowed_ = nullptr;
    QCheckBox* ckUpscaleFullscreen_ = nullptr;
    QLineEdit* tInactivityTimeout_ = nullptr;
    QLabel* lblInactivity_ = nullptr;
    QWidget* frScreenOptions_ = nullptr;
    QTabBar* tabs_ = nullptr;
    ui::ListView* lvElements_ = nullptr;
    QMenu* popEditor_ = nullptr;
    QTimer* tmrPopup_ = nullptr;
};

} // namespace qv::admin
