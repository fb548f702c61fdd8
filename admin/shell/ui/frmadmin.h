#pragma once
// The main window: logo and header panels on top, the server tree on the left, the one main list
// on the right with a splitter bar between them, and the six-panel status bar.

#include "admin/core/mainwindow.h"

#include <QMainWindow>
#include <QString>

#include <functional>

class QAction;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;

namespace qv::ui {
class ListView;
class TreeView;
} // namespace qv::ui

namespace qv::admin {

class FrmAdmin;

// The splitter bar between tree and list.
class Grabber : public QWidget {
    Q_OBJECT
public:
    explicit Grabber(FrmAdmin* owner, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    FrmAdmin* owner_;
};

class FrmAdmin : public QMainWindow, public MainWindow {
    Q_OBJECT
public:
    // Design size of the window and places of its controls, in twips.
    static constexpr int kDesignWidth = 9330;
    static constexpr int kDesignHeight = 4560;
    static constexpr int kPaneTop = 1020;
    static constexpr int kListLeft = 4380;
    static constexpr int kBarWidth = 30;
    static constexpr int kLogoFrameWidth = 4335;
    static constexpr int kLogoFrameHeight = 915;
    static constexpr int kStatusBarHeight = 315;
    static constexpr int kBackWidth = 615;

    explicit FrmAdmin(QWidget* parent = nullptr);
    ~FrmAdmin() override;

    // Moves the splitter bar by offset twips and lays tree and list out around it.
    void grabber_move(double offsetTwips);
    // Header panels for currentView; resets the list's per-view options and status panel 4.
    void Admin_ShowViewHeader();
    // Shows or hides the server tree (and the bar with it).
    void setTreeShown(bool shown);
    bool treeShown() const;
    int barLeftTwips() const;

    // Closes the window as the program itself does (no open-forms check).
    bool closeByCode();

    // Controls other parts of the administrator fill.
    ui::TreeView* tvAdmin = nullptr;
    ui::ListView* lvAdmin = nullptr;
    QWidget* pbGrabber = nullptr;
    QFrame* frAdmin = nullptr;
    QWidget* pbCurrentServer = nullptr;
    QLabel* lbCurrentServer = nullptr;
    QWidget* pbManage = nullptr;
    QLabel* lblManage = nullptr;
    QWidget* pbConnections = nullptr;
    QLabel* lbConnections = nullptr;
    QLabel* lblConnectionsType = nullptr;
    QPushButton* cBack = nullptr;
    QStatusBar* sbAdmin = nullptr;
    QProgressBar* pbTransferProgress = nullptr;
    QAction* mnuServerShowTree = nullptr;
    // The main list's Tag: what a session view shows.
    QString listTag;

    // Deferred commands: a menu entry stores its verb in popMode and starts tmrPopup (10 ms, one
    // shot); the timer runs the verb for currentView after the menu has closed.
    QString popMode;
    QTimer* tmrPopup = nullptr;
    void popupCommand(const QString& verb);
    void tmrPopup_Timer();

    // Shows and enables the Manage and Logs entries for the current server and its administrator.
    void setMenuAccess() override;

    QLabel* statusPanel(int panel1) const;   // 1..6

    // What features use of the window.
    ui::ListView* mainList() override { return lvAdmin; }
    ui::TreeView* serverTree() override { return tvAdmin; }
    void setCurrentServerCaption(const QString& text) override;
    void setManageCaption(const QString& text) override;
    void showViewHeader() override { Admin_ShowViewHeader(); }
    void setConnectionsCount(const QString& text) override { lbConnections->setText(text); }
    void setConnectionsType(const QString& text) override { lblConnectionsType->setText(text); }
    void showBackButton(bool shown) override;
    void setStatusText(int panel1, const QString& text) override;
    QString statusText(int panel1) const override;
    void repaintStatusBar() override;
    void showTransferProgress(bool visible) override;
    void setTransferProgress(qint64 value, qint64 maximum) override;
    QWidget* dialogParent() override { return this; }
    // What the server link reports.
    void commsBusyChanged(bool busy) override;
    void serverMarkedNoResponse(clsServer& server) override;
    void serverStatusUpdated(clsServer& server) override;
    void setHourglass(bool on) override;
    void showManageView() override;

    // What closing asks: a status query of the servers is running / a request or transfer is
    // running. The server link's answers unless a test gives others; unset means no.
    std::function<bool()> queryRunning;
    std::function<bool()> commsBusy;
    // The Back button of the usage-tracking drill-down: shows the list Admin_BackTarget names
    // (a remembered session list is forgotten once shown).
    void cBack_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    friend class Grabber;
    void formLoad();
    void formUnload();
    void layoutFrame();
    void refreshClock();
    void createMenus();
    int innerWidthTwips() const;
    int innerHeightTwips() const;

    QWidget* central_ = nullptr;
    QLabel* statusPanels_[6] = {};
    bool dragging_ = false;
    bool inResize_ = false;
    bool closingByCode_ = false;
    double barLeft_ = 4260;
};

// The main window while it exists, else nullptr.
FrmAdmin* frmAdmin();

// The last step of closing the main window: closes the transfer and request sockets, writes the
// audit log's end banner and unloads every other window, the last one first.
void Terminate();

// Number of visible top-level windows (dialogs included; menus and tips not).
int visibleWindowCount();

} // namespace qv::admin
