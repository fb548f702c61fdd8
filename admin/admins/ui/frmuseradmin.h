#pragma once
// The user and group editor (frmUserAdmin) and the connection-filter window (frmUserFilter). Both
// work on the editor's working values (userEdit); the rules they apply live in useredit.h.

#include "admin/admins/useredit.h"
#include "admin/core/ui/guardeddialog.h"

#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace qv::ui {
class ListRow;
class ListView;
} // namespace qv::ui

namespace qv::admin {

class FrmUserAdmin : public GuardedDialog {
public:
    static constexpr int kWidthTwips = 7665;
    static constexpr int kHeightTwips = 5190;

    explicit FrmUserAdmin(QWidget* parent = nullptr);
    ~FrmUserAdmin() override;

    QString adminMode;   // "user_information", "group_information", "origin_ips", "connection_filters"
    bool ChangesMade = false;
    bool Cancel = true;

    QGroupBox* frUserInfo = nullptr;
    QLabel* lblUserID = nullptr;
    QLineEdit* txtUserDescription = nullptr;
    QComboBox* cmbUserGroup = nullptr;
    QLabel* lblUserDescription = nullptr;
    QLabel* lblUserGroup = nullptr;
    QLabel* lblUserEnabled = nullptr;
    QLabel* lblExpireDate = nullptr;
    ui::ListView* lvSecData = nullptr;
    QMenuBar* menuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuFileSave = nullptr;
    QAction* mnuFileSaveSep = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuViewUserInformation = nullptr;
    QAction* mnuViewOriginIPs = nullptr;
    QAction* mnuViewConnectionRanges = nullptr;
    QMenu* popEdit = nullptr;
    QAction* popGroup = nullptr;
    QAction* popYes = nullptr;
    QAction* popNo = nullptr;
    QAction* popSelectAll = nullptr;
    QMenu* popOrigin = nullptr;
    QAction* popOriginAdd = nullptr;
    QAction* popOriginDelete = nullptr;
    QMenu* popConnections = nullptr;
    QAction* popConnectionsAdd = nullptr;
    QAction* popConnectionsEdit = nullptr;
    QAction* popConnectionsDelete = nullptr;
    QTimer* tmrPopup = nullptr;

    // Prepares the window for the user in userEdit (the information view) or for a group.
    void setupUser(const QString& serverName, int serverBuild, int expireDays);
    void setupGroup(const QString& groupName, const QString& serverName);

    // The grid of the current view.
    void UserAdmin_SecFlags_ListLoad();
    void UserAdmin_SecFlags_SetSelected(QChar value);
    QString UserAdmin_SecFlags_Collect() const;
    // View menu.
    void viewUserInformation();
    void viewOriginIPs();
    void viewConnectionFilters();
    // The user's actions (also for tests).
    void chooseGroup(int index);   // cmbUserGroup click
    void rightClick(ui::ListRow* row);
    void doubleClick();
    void save();
    void exit();
    void originAdd();
    void originDelete();
    void connectionsNew();
    void connectionsEdit();
    void connectionsDelete();
    QMenu* lastPopup() const { return lastPopup_; }
    bool groupNone() const;

    void showModal();

protected:
    void cancelCommand() override { exit(); }

private:
    GridKind gridKind() const;
    bool mayEdit() const;
    void showLabels(bool labels);
    // Leaves the current view for the address or filter list (the rights read back first when
    // leaving the user information); false when that view is shown already.
    bool leaveForListView(const char* mode, const char* title);
    void listOrigins();
    void listFilters();
    void popupVerb(const QString& verb);

    QString verb_;
    QMenu* lastPopup_ = nullptr;
    bool inGroupChange_ = false;
};

class FrmUserFilter : public GuardedDialog {
public:
    static constexpr int kWidthTwips = 6225;
    static constexpr int kHeightTwips = 4425;

    explicit FrmUserFilter(QWidget* parent = nullptr);

    bool ChangesMade = false;
    bool Cancel = true;

    QGroupBox* frFilter = nullptr;
    QRadioButton* obFilterType[2] = {nullptr, nullptr};
    QLabel* lblDeviceGroup = nullptr;
    QComboBox* lbDeviceGroup = nullptr;
    QLabel* lblLowRange = nullptr;
    QLabel* lblHighRange = nullptr;
    QLineEdit* tLowRange = nullptr;
    QLineEdit* tHighRange = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    ui::ListView* lvSecData = nullptr;
    QMenu* popEdit = nullptr;
    QAction* popYes = nullptr;
    QAction* popNo = nullptr;

    bool isAdd() const;
    void UserAdmin_SecFlags_ListLoad();
    void UserAdmin_SecFlags_SetSelected(QChar value);
    void chooseType(int index);
    void lockType();
    FilterEntry entry() const;
    void ok();
    void cancel();
    void rightClick(ui::ListRow* row);
    void doubleClick();
    QMenu* lastPopup() const { return lastPopup_; }
    void showModal();

protected:
    void cancelCommand() override { cancel(); }

private:
    bool mayEdit() const;
    QMenu* lastPopup_ = nullptr;
};

// Tests and scripted runs act on the windows instead of a modal loop; the driver must leave the
// window hidden (Save, Exit, OK or Cancel). Unset: a real modal loop.
void setUserAdminDriver(std::function<void(FrmUserAdmin&)> driver);
void setUserFilterDriver(std::function<void(FrmUserFilter&)> driver);

} // namespace qv::admin
