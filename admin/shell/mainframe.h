#pragma once
// The main window's rules that need no widget: which header panels a view shows, the splitter
// arithmetic and its stored form, the close refusals and the rows of the four administration
// views.

#include "admin/usage/backstate.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>

namespace qv::admin {

class clsServer;

// --- header panels ---------------------------------------------------------------------------
bool viewShowsConnectionsPanel(const QString& view);
bool viewShowsManagePanel(const QString& view);

// --- first start -----------------------------------------------------------------------------
// The size the window opens at while no size is stored: most of the screen's free area (a tenth
// of it left each way), never below the designed size unless the area is smaller still.
QSize firstWindowSize(QSize designed, QSize available);

// --- splitter --------------------------------------------------------------------------------
inline constexpr int kBarMargin = 500;        // twips the bar keeps from either inner edge
inline constexpr int kDefaultBarLeft = 3500;  // bar position of a window without stored placement

struct PaneLayout {
    int barLeft = 0;
    int treeWidth = 0;
    int listLeft = 0;
    int listWidth = 0;
};
// Moves the bar by offset (twips) and lays tree and list out around it. With the bar hidden the
// list takes the whole inner width.
PaneLayout grabberLayout(int barLeft, int offset, int barWidth, int innerWidth, bool barVisible);

// The extra placement text of the main window: six digits of bar position, then "Y"/"N" for the
// tree's visibility.
QString splitterExtra(int barLeft, bool treeShown);
struct SplitterState {
    int barLeft = kDefaultBarLeft;   // 0 in the field keeps the design-time position
    bool treeShown = true;
};
SplitterState parseSplitterExtra(const QString& extra, int designBarLeft);

// --- Back button of the usage-tracking drill-down ------------------------------------------------
// What the lists remember for it and the list it shows: admin/usage/backstate.h.

// --- closing ---------------------------------------------------------------------------------
struct CloseRequest {
    bool fromCode = false;        // the program closes the window itself
    int visibleWindows = 1;       // visible top-level windows, the main window included
    bool queryRunning = false;    // a status query of the servers is running
    bool commsBusy = false;       // a request or transfer is running
};
struct Refusal {
    QString text;
    QString title;
};
// The messages a close shows; the close is refused when the list is not empty.
QList<Refusal> closeRefusals(const CloseRequest& request);

// --- administration views -------------------------------------------------------------------
struct ViewRow {
    QString key;
    QString text;
};
struct AdminView {
    QString view;          // currentView
    QString caption;       // manage header label
    QString columnKey;
    QString columnText;
    bool groupRows = false;   // rows drawn in the group colour
};
AdminView manageView();
AdminView serverConfigurationView();
AdminView emulationSettingsView();
AdminView clientConfigurationView();

using RightsCheck = std::function<bool(int right)>;
QList<ViewRow> manageRows(const clsServer& server, const RightsCheck& allowed);
QList<ViewRow> serverConfigurationRows(const clsServer& server, const RightsCheck& allowed);
QList<ViewRow> emulationSettingsRows(const clsServer& server, const RightsCheck& allowed);
QList<ViewRow> clientConfigurationRows(const clsServer& server, const RightsCheck& allowed);

} // namespace qv::admin
