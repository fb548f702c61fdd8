#pragma once
// Which entries of the main window's Manage and Logs menus the current server and the logged-on
// administrator get: shown by the server's build and by whether it has user administration,
// enabled by its log-on state and by the rights check. Entries not listed keep their state.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace qv::admin {

class clsServer;

struct MenuAccessInput {
    int build = 0;             // the current server's build
    bool loggedOn = false;     // the current server is logged on
    bool userAdmin = false;    // the current server has user administration
    std::function<bool(int right)> allowed;   // the rights check; unset refuses every right
};
MenuAccessInput menuAccessInput(const clsServer& server, std::function<bool(int right)> allowed);

// One entry's new states; an empty optional leaves that state as it is.
struct MenuItemAccess {
    QString name;
    std::optional<bool> visible;
    std::optional<bool> enabled;
    std::optional<QString> caption;
    std::optional<bool> checked;
};

// The entries in the order they are set.
QList<MenuItemAccess> menuAccess(const MenuAccessInput& input);

// Sets the states on the actions below root whose object names are the entries' names (a menu's
// own action carries the menu's name). Entries without an action are passed over. A checked
// state makes the entry checkable.
void applyMenuAccess(QObject* root, const QList<MenuItemAccess>& items);

} // namespace qv::admin
