#pragma once
// The host list of the host group dialog: reordered by dragging a row onto another. The drag
// carries the row's 1-based position under a type of our own, so nothing from outside is taken.

#include "platform/ui/listview.h"

#include <functional>

namespace qv::admin {

inline constexpr const char* kHostRowMime = "application/x-quorvantis-host-row";

class HostListView : public ui::ListView {
public:
    explicit HostListView(QWidget* parent = nullptr);

    std::function<bool()> dragAllowed;
    // from: the dragged row's position; to: the row under the pointer, 0 for none.
    std::function<void(int from, int to)> dropped;

protected:
    void startDrag(Qt::DropActions supported) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
};

} // namespace qv::admin
