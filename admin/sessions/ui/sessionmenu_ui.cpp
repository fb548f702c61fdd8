// The session pop-up menu: entry visibility from the selected sessions, then the menu.

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/ui/popupmenu.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/sessions/sessionmenu.h"
#include "admin/sessions/ui/sessionviews.h"
#include "platform/ui/listview.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace qv::admin {

// Collects facts about the selected rows, the user's rights and the current server, lets
// sessionMenuChoice decide from them, and applies the result to the given menu. Entries are found
// by object name, and names the menu lacks are skipped. The menu is adjusted even when the choice
// says not to show it.
void Connections_ProcessMenu(QMenu* sessionMenu)
{
    MainWindow* w = mainWindow();
    if (!w || !sessionMenu)
        return;
    SessionMenuFacts f;
    for (ui::ListRow* row : w->mainList()->selectedRows()) {
        ++f.selectedRows;
        // A row whose session is gone still counts: three rows with one gone give selectedRows 3
        // and two sessions.
        if (auto c = serverLink().currentConnections.Item(row->text(0)))
            f.sessions << c;
    }
    f.allowedOn = [](const clsConnection& c, int right) { return UserAdmin_IsAllowedConnection(c, right); };
    f.usageAllowed = UserAdmin_IsAllowed(RIGHT_USAGE_VIEW);
    f.build = currentServer ? currentServer->serverBuild : 0;
    f.mobiOffered = currentServer && !currentServer->mobiServer.trimmed().isEmpty() && currentServer->mobiAlwaysAvailable;
    f.mobiAllowed = UserAdmin_IsAllowed(RIGHT_CONN_LAUNCH_MOBICONTROL);
    const SessionMenuChoice choice = sessionMenuChoice(f);
    for (auto it = choice.visible.cbegin(); it != choice.visible.cend(); ++it) {
        // Submenus are tried first because a submenu's entry is shown or hidden through its
        // menuAction(), not through the QMenu itself.
        if (QMenu* sub = sessionMenu->findChild<QMenu*>(it.key()))
            sub->menuAction()->setVisible(it.value());
        else if (QAction* a = sessionMenu->findChild<QAction*>(it.key()))
            a->setVisible(it.value());
    }
    if (!choice.captureCaption.isEmpty())
        if (QAction* a = sessionMenu->findChild<QAction*>(QStringLiteral("popConnectionViewCapture")))
            a->setText(choice.captureCaption);
    if (choice.show)
        showPopupMenu(sessionMenu, QCursor::pos());
}

} // namespace qv::admin
