#pragma once
// What a feature uses of the main window: the main list, the server tree, the header captions,
// the status bar with its transfer progress, the menus' access, the parent of its dialogs, and
// the view the main list shows. The main window implements it and registers itself; features
// never include the window's class, so the window sits above them all and calls them directly.
//
// The hourglass pointer is process-wide: ui::setHourglass (platform/ui); the layers without
// widgets reach it through the window.

#include <QString>
#include <QtGlobal>

class QWidget;

namespace qv::ui {
class ListView;
class TreeView;
} // namespace qv::ui

namespace qv::admin {

class clsServer;

// What the main list shows now ("servers", "manage", "connections", ...).
extern QString currentView;

class MainWindow {
public:
    virtual ~MainWindow() = default;

    // The one list on the right and the server tree on the left.
    virtual ui::ListView* mainList() = 0;
    virtual ui::TreeView* serverTree() = 0;

    // The current server's caption and the manage header's caption.
    virtual void setCurrentServerCaption(const QString& text) = 0;
    virtual void setManageCaption(const QString& text) = 0;
    // The header panels that fit currentView (Admin_ShowViewHeader).
    virtual void showViewHeader() = 0;
    // The connections header: the row count label and the caption of what the list shows (a
    // window without that header ignores them).
    virtual void setConnectionsCount(const QString& text) { Q_UNUSED(text); }
    virtual void setConnectionsType(const QString& text) { Q_UNUSED(text); }

    // Status bar panels 1..6; repaintStatusBar shows the texts at once, inside a blocking wait.
    virtual void setStatusText(int panel1, const QString& text) = 0;
    virtual QString statusText(int panel1) const = 0;
    virtual void repaintStatusBar() = 0;
    // The transfer progress bar over status panel 4; value and maximum may exceed an int.
    virtual void showTransferProgress(bool visible) = 0;
    virtual void setTransferProgress(qint64 value, qint64 maximum) = 0;

    // Shows and enables the Manage and Logs entries for currentServer and its administrator.
    virtual void setMenuAccess() = 0;

    // Parent of a feature's dialogs, and owner of what lives as long as the window.
    virtual QWidget* dialogParent() = 0;

    // What the server link reports; a window that shows none of it keeps these empty.
    // A request or transfer began (true) or ended: the tree and the list take no clicks meanwhile.
    virtual void commsBusyChanged(bool busy) { Q_UNUSED(busy); }
    // Servers_MarkNoResponse reset the entry: its tree nodes, the server list and the menus anew.
    virtual void serverMarkedNoResponse(clsServer& server) { Q_UNUSED(server); }
    // The status-query timer refreshed the entry: its row of the server list.
    virtual void serverStatusUpdated(clsServer& server) { Q_UNUSED(server); }
    // The hourglass pointer on or off (requesters restore the normal pointer on every way out).
    virtual void setHourglass(bool on) { Q_UNUSED(on); }
    // The Back button of the usage-tracking lists (showViewHeader hides it).
    virtual void showBackButton(bool shown) { Q_UNUSED(shown); }
    // The main list shows the current server's manage view (after a configuration import).
    virtual void showManageView() {}
    // A declined upload of "screenmaps.xml" drops the screen designer's pending-changes mark.
    virtual void screenMapsChangesDropped() {}

    // True while Ctrl alone is held in the main list; the session commands with a Ctrl variant
    // read it and clear it.
    bool ctlDown = false;

protected:
    MainWindow() = default;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
};

// The main window while one exists, else nullptr. The window registers itself on creation and
// unregisters (only itself) when it goes.
MainWindow* mainWindow();
void registerMainWindow(MainWindow* window);
void unregisterMainWindow(MainWindow* window);

// Re-evaluates the menus' access; nothing without a main window.
void Admin_SetMenuAccess();

} // namespace qv::admin
