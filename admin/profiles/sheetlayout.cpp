#include "admin/profiles/sheetlayout.h"

#include <cmath>

namespace qv::admin {

QList<Placement> Sheet_Place(const SheetArea& area, qint64 startY, const QList<SymbolSize>& symbols, qint16 lineSpacing)
{
    QList<Placement> out;
    qint64 y = startY;
    int page = 0;
    for (const SymbolSize& s : symbols) {
        const double w = 1.2 * s.width;
        const double h = 1.2 * s.height;
        qint64 x = area.left + area.width / 2 - qint64(w / 2);
        if (x < area.left)
            x = area.left;
        if (double(y) + h > double(area.bottom)) {
            ++page;
            y = area.top;
        }
        // The room is wider than the picture: drawn from the room's left edge, the picture would
        // sit a tenth of its width left of the middle.
        const qint64 left = qMax(area.left, area.left + area.width / 2 - qint64(std::llround(s.width / 2)));
        out.append({page, x, y, left});
        y = qint64(std::llround(double(y) + h + lineSpacing));
    }
    return out;
}

} // namespace qv::admin
