#pragma once
// "Manage Screen Recognition": the recognition screens of one host entry in a list with the File
// and Screens menus, right-click menu, moves, drag and drop inside the list and the deferred
// commands. The rules live in ScreenRecoList; this window shows its rows and calls it.

#include "admin/hostmodel/hostmodel.h"
#include "admin/recognition/recoexport.h"
#include "admin/recognition/screenlist.h"
#include "admin/recognition/ui/recognitiondialogs.h"

#include "admin/recognition/ui/exitdialog.h"
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QTimer;

namespace qv::ui {
class ListView;
}

namespace qv::admin {

class ServerLink;

// Fills the list from the entry (a clone of its screens, its flag and image paths) and loads the rows.
void ScreenReco_OpenList(const ScreenRecoHostEntry& host, ScreenRecoList& list);
// After a save: the screens, the flag (asking when screens wait while recognition is off), the
// paths, ChangesMade and SaveAllChanges go back to the entry.
void ScreenReco_CloseList(const ScreenRecoList& list, ScreenRecoHostEntry& host);

// The preview of an import (the list editor in mode "reco_import"); replaceable for tests.
RecoImportPreviewWindow& screenRecoImportPreviewWindow();

class FrmScreenReco : public ExitOnCloseDialog {
public:
    FrmScreenReco(ScreenRecoList& list, ServerLink& link, QWidget* parent = nullptr);
    ~FrmScreenReco() override;

    ui::ListView* lvScreens() const { return lvScreens_; }
    QMenu* screensMenu() const { return mnuScreens_; }
    QAction* action(const QString& objectName) const;
    // Redraws the rows and caption from the list.
    void refresh();
    // Drops the row at sourcePosition (1-based) on the row under viewport point pos.
    void dropRow(int sourcePosition, const QPoint& pos);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void exitClicked() override;

private:
    void build();
    void applyRight();
    void deferred(const QString& verb);
    void updateScreensMenu();
    void finishWith(bool close);

    ScreenRecoList& list_;
    ServerLink& link_;
    ui::ListView* lvScreens_ = nullptr;
    QMenu* mnuFile_ = nullptr;
    QMenu* mnuScreens_ = nullptr;
    QTimer* tmrPopup_ = nullptr;
};

// The drag data of a row moved inside the list: its 1-based position.
inline constexpr const char* kScreenRowMime = "application/x-quorvantis-screen-row";

} // namespace qv::admin
