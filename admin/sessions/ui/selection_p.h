#pragma once
// The selected rows of the connection list and their sessions, shared by the session commands.

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/sessionmodel.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/ui/listview.h"

#include <QList>

#include <memory>

namespace qv::admin {

struct Selection {
    QList<std::shared_ptr<clsConnection>> sessions;   // rows whose session is gone are left out
    int selectedRows = 0;
};

// The selection of the main list, in list order; false (nothing to act on) without a main window,
// a current server, rows or a selected row.
inline bool currentSelection(Selection& s)
{
    MainWindow* w = mainWindow();
    if (!w || !currentServer || w->mainList()->rowCount() == 0)
        return false;
    for (ui::ListRow* row : w->mainList()->selectedRows()) {
        ++s.selectedRows;
        if (auto c = serverLink().currentConnections.Item(row->text(0)))
            s.sessions << c;
    }
    return s.selectedRows > 0;
}

} // namespace qv::admin
