#pragma once
// The host group dialog: one host group's name, its two menu flags and the ordered list of its
// host entries, edited through the entry commands and saved back as a whole. The same window
// searches the client-setting definitions for the setting dialogs.

#include "admin/hosts/hostgroups.h"

#include "admin/hosts/ui/hostdialog.h"

#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QTimer;

namespace qv::admin {

class HostListView;

class FrmHosts : public HostDialog {
    Q_OBJECT
public:
    explicit FrmHosts(QWidget* parent = nullptr);
    ~FrmHosts() override;

    QLabel* lblGroupName = nullptr;
    QLineEdit* txtGroupName = nullptr;
    QCheckBox* ckGroupMenuTitle = nullptr;
    QCheckBox* ckGroupShowQuit = nullptr;
    HostListView* lvHosts = nullptr;
    QMenuBar* menuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSep = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* popEditor = nullptr;
    QAction* popAdd = nullptr;
    QAction* popEdit = nullptr;
    QAction* popCopy = nullptr;
    QAction* popPaste = nullptr;
    QAction* popDelete = nullptr;
    QAction* popMoveUp = nullptr;
    QAction* popMoveDown = nullptr;
    QTimer* tmrPopup = nullptr;

    QString popMode;
    bool ChangesMade = false;
    bool SaveAllChanges = false;

    // Without the edit right the caller hides the pop-up and Save; the entry dialogs opened from
    // here are then read-only.
    bool popupVisible() const { return popupVisible_; }
    void setPopupVisible(bool visible);

    // Search mode: the definitions to search and where a chosen row goes.
    QList<SettingDef> settingDefs;
    std::function<void(const SettingHit&)> settingChosen;
    bool searchMode() const { return popMode.startsWith(QLatin1String("Search")); }
    // Labels the window for a search ("SearchClientSettings" or "SearchConfigureSettings").
    void setupSearch(const QString& mode);

    void Hosts_ListSetup();
    void Hosts_ListLoad();
    // Writes the group (Default or named) and uploads it; false when it was not stored.
    bool Hosts_Save();

    // The pop-up menu's items for the current selection.
    void updatePopupState();
    // A pop-up item: stores the verb and starts the timer; runPopup is what the timer runs.
    void choose(const QString& verb);
    void runPopup();
    void moveUp();
    void moveDown();
    // A drop of the row at 1-based position from onto the row at to (0: empty space).
    void dropRow(int from, int to);
    void rowDoubleClicked();
    void runSearch();

    void mnuSave_Click();
    void mnuExit_Click();

    // The 1-based position of the selected row, 0 for none.
    int selectedPosition() const;
    QStringList rowKeys() const;

    void showModal();

protected:
    void closeRequested() override { mnuExit_Click(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void markChanged();
    bool saveAndClose();
    void applyOrder(const QStringList& keys, int selected);
    void unload();

    bool popupVisible_ = true;
    bool unloaded_ = false;
};

// Tests act on the dialog through this hook instead of a modal loop. Empty: the modal loop.
using HostsDialogDriver = std::function<void(FrmHosts&)>;
void setHostsDialogDriver(HostsDialogDriver driver);

} // namespace qv::admin
