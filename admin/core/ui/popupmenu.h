#pragma once
// Context menus open through one seam: a test records which menu would open instead of showing
// it, so no test waits on a pop-up.

#include <QPoint>

#include <functional>

class QMenu;

namespace qv::admin {

// Opens menu at the global position, without waiting (the menu's aboutToShow runs first).
void showPopupMenu(QMenu* menu, const QPoint& globalPos);
// Replaces the opening; unset restores it.
void setPopupMenuShower(std::function<void(QMenu*, const QPoint&)> shower);

} // namespace qv::admin
