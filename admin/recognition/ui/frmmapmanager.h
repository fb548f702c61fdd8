#pragma once
// The screen-map manager ("mapmanage": new names, deletes, export and import) and selector
// ("mapselect": the map of the recognition screen being edited): the list of maps on the left,
// the chosen map's host screen on the right.

#include "admin/recognition/mapmanager.h"
#include "admin/recognition/ui/exitdialog.h"

#include <QString>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;

namespace qv::ui {
class ListView;
}

namespace qv::admin {

class ServerLink;

// Opens the window modally; in select mode answers the map the user took (checked against the
// screen of the recognition editor that screenMapsContext names), else "".
QString ScreenReco_ScreenMaps_Browse(ServerLink& link, bool manage, const QString& mapName, bool notice,
                                     bool editable, QWidget* parent = nullptr);

// A map's host screen: one cell a character, in the map's colours.
class HostScreenView : public QWidget {
public:
    explicit HostScreenView(QWidget* parent = nullptr);
    // Shows map (nothing for nullptr); the cells shrink so that the widest map fits a small screen.
    void setMap(const std::shared_ptr<clsScreenMap>& map);
    QSize sizeHint() const override;
    static QColor cellColour(int value);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::shared_ptr<clsScreenMap> map_;
    int cellW_ = 9;
    int cellH_ = 16;
};

class FrmMapManager : public ExitOnCloseDialog {
    Q_OBJECT
public:
    // recoListOpen: the recognition list window is open (no "&Rename").
    FrmMapManager(ScreenMapManager& manager, bool manage, bool editable, bool recoListOpen, QWidget* parent = nullptr);

    bool Cancel = true;
    ui::ListView* lvElements = nullptr;
    HostScreenView* canvas = nullptr;
    QMenu* popEditor = nullptr;

    // Fills the list from the manager's rows and shows its selected map.
    void refill();
    // The selected row's map on the canvas (the list's click).
    void showSelected();
    // Runs one of the list's commands as its menu does: "Rename", "Delete", "Export", "Import".
    void command(const QString& word);

protected:
    void exitClicked() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    ScreenMapManager& manager_;
    bool manage_;
    bool editable_;
    QAction* popRename_ = nullptr;
    QAction* popDelete_ = nullptr;
    void popup(const QPoint& at);
    void fitToMap();
};

} // namespace qv::admin
