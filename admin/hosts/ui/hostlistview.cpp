/*
 * Lets the user reorder hosts by dragging within one list. startDrag puts the row's position into
 * the drag, the enter and move handlers admit only a drag that began in this widget and carries
 * that type, and dropEvent works out the target position and hands both numbers to the dropped
 * callback. No row is moved in this class, so the change itself is up to that callback.
 */
#include "admin/hosts/ui/hostlistview.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace qv::admin {

HostListView::HostListView(QWidget* parent) : ui::ListView(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

void HostListView::startDrag(Qt::DropActions)
{
    if (dragAllowed && !dragAllowed())
        return;
    ui::ListRow* row = currentRow();
    if (!row)
        return;
    auto* data = new QMimeData;
    // The first row travels as 1, which leaves 0 for data that toInt cannot read; dropEvent
    // discards it.
    data->setData(QString::fromLatin1(kHostRowMime), QByteArray::number(rowIndex(row) + 1));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

void HostListView::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->source() == this && e->mimeData()->hasFormat(QString::fromLatin1(kHostRowMime)))
        e->acceptProposedAction();
    else
        e->ignore();
}

void HostListView::dragMoveEvent(QDragMoveEvent* e)
{
    if (e->source() == this && e->mimeData()->hasFormat(QString::fromLatin1(kHostRowMime))) {
        e->setDropAction(Qt::MoveAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void HostListView::dropEvent(QDropEvent* e)
{
    e->setDropAction(Qt::IgnoreAction);
    e->accept();   // the list is reordered here, never by the view itself
    if (e->source() != this || !e->mimeData()->hasFormat(QString::fromLatin1(kHostRowMime)))
        return;
    const int from = e->mimeData()->data(QString::fromLatin1(kHostRowMime)).toInt();
    if (from <= 0)
        return;
    auto* under = static_cast<ui::ListRow*>(itemAt(e->position().toPoint()));
    // Dropping the third row on the first calls dropped(3, 1); dropping it where there is no row
    // calls dropped(3, 0).
    const int to = under ? rowIndex(under) + 1 : 0;
    if (dropped)
        dropped(from, to);
}

} // namespace qv::admin
