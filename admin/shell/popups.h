#pragma once
// The main window's context menus without widgets: which menu a right-click on the list or the
// tree opens, and the states of its entries; the opening rules of the Servers, Logs, session and
// Commands menus; and the sort rules of a click on a column header of the main list. The window
// builds the menus (entries named as below) and applies the states; each state left unset keeps
// what the entry had, as the menus keep their states between showings.

#include "admin/shell/menuaccess.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace qv::admin {

// One entry's new states (name, visible, enabled, caption, checked); an empty optional leaves
// that state as it is. applyMenuAccess sets them.
using EntryState = MenuItemAccess;

// Looks an entry up by name (the last state given for it wins); nullptr when absent.
const EntryState* findEntry(const QList<EntryState>& entries, const QString& name);

// What a right-click reads of the main list, the current server and the administrator.
struct ListFacts {
    QString view;                      // currentView
    int build = 0;                     // the current server's build
    bool loggedOn = false;             // the current server is logged on
    std::function<bool(int right)> allowed;   // unset refuses every right
    int rowCount = 0;
    bool hasSelection = false;         // the list has a selected item
    int selectedCount = 0;             // selected rows
    QString selectedText;              // the selected row's own text
    QString selectedKey;               // its key
    QString selectedType;              // the user list's "User Type" column
    QString selectedStatus;            // the user list's "User Status" column
    bool accountActive = false;        // the user row's account-active flag is "1"
    bool deviceGroupCopied = false;    // paste buffers of device groups, tap spots, tiles
    bool tapSpotsCopied = false;
    bool tilesCopied = false;
    QString lastListType;              // the usage list last shown
};

struct PopupChoice {
    QString menu;                 // object name of the menu to show; empty: none
    QList<EntryState> entries;    // states set before it shows
};

// The menu of a right-click on the main list (after the click's selection rule ran).
// "connections" with a selected row answers "popConnection": the live-sessions feature prepares
// and shows that menu.
PopupChoice listPopup(const ListFacts& facts);

// The menu of a right-click on a tree node; nodeKey is the clicked node's key. serverIP is the
// current server's address (after a server node made its server current).
PopupChoice treePopup(const QString& nodeKey, const QString& serverIP, const ListFacts& facts);

// Opening rule of the Servers menu (menu bar and pop-up): Log On/Log Off and Configuration.
// Configuration needs the settings-edit and the import/export right.
QList<EntryState> serversMenuOpening(int build, bool loggedOn, const std::function<bool(int)>& allowed);

// Opening rule of the Logs menu.
QList<EntryState> logsMenuOpening(int build, bool loggedOn);

// What the session menu's opening rule reads of the selected session.
struct SessionFacts {
    int build = 0;
    int selectedCount = 0;
    bool found = false;           // the selected row's session is in the session list
    QString isMonitored;
    QString clientVersion;
    QString sessionStatus;
};
QList<EntryState> sessionMenuOpening(const SessionFacts& facts);
QList<EntryState> commandsMenuOpening(int build, int selectedCount);
// The leading number of a client version (its first five characters); 0 when unreadable.
double clientVersionNumber(const QString& clientVersion);

// --- column click ------------------------------------------------------------------------------
struct SortState {
    int column = 0;      // 0-based sort key
    int order = 0;       // 0 ascending, 1 descending
};

struct ColumnClickPlan {
    enum class How {
        Nothing,     // the view does not sort on this click
        Text,        // the list's text sort with the new state, sorting on, the column marked
        Reverse,     // reverse the order of the unchanged sort column (group lists)
        Typed,       // the typed sort of column k with the new order, toggle off (tile list)
        TypedToggle, // the typed sort of column k, reversing the order (statistics list)
        ThenBy       // sort by column 4, then by column 3, both ascending (client settings)
    };
    How how = How::Nothing;
    SortState next;                 // state after the click (Text, Typed, Reverse)
    QString section;                // where the choice is stored; empty: not stored
    QString stored;                 // the stored text
    bool mirrorServerSort = false;  // copy into serverSortColumn/serverSortOrder
};
// k: the clicked header's 1-based position.
ColumnClickPlan columnClick(const QString& view, int k, const SortState& current, int build);

} // namespace qv::admin
