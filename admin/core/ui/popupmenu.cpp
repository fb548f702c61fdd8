/*
 * Opens context menus, passing each non-null one to a replaceable function if one is set and to
 * Qt's own non-blocking pop-up otherwise.
 */
#include "admin/core/ui/popupmenu.h"

#include <QMenu>

namespace qv::admin {

namespace {

std::function<void(QMenu*, const QPoint&)>& shower()
{
    static std::function<void(QMenu*, const QPoint&)> s;
    return s;
}

} // namespace

void showPopupMenu(QMenu* menu, const QPoint& globalPos)
{
    if (!menu)
        return;
    if (shower())
        shower()(menu, globalPos);
    else
        menu->popup(globalPos);
}

void setPopupMenuShower(std::function<void(QMenu*, const QPoint&)> s)
{
    shower() = std::move(s);
}

} // namespace qv::admin
