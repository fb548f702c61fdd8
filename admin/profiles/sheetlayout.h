#pragma once
// Where the symbols of a profile sheet go: one below the other, each given room of 1.2 times its
// size, a new page when the next would cross the bottom edge, and the profile's line spacing
// between them; each picture centred on the printable width. Twips throughout.

#include <QList>
#include <QtGlobal>

namespace qv::admin {

struct SheetArea {
    qint64 left = 0;
    qint64 top = 0;
    qint64 width = 0;
    qint64 bottom = 0;
};
struct SymbolSize {
    double width = 0;
    double height = 0;
};
struct Placement {
    int page = 0;   // 0-based
    qint64 x = 0;   // the left edge of the room (1.2 times the width) centred on the page
    qint64 y = 0;
    qint64 left = 0;   // the picture's own left edge: its middle on the page's middle
};

// The place of each symbol, the first at startY on page 0.
QList<Placement> Sheet_Place(const SheetArea& area, qint64 startY, const QList<SymbolSize>& symbols, qint16 lineSpacing);

} // namespace qv::admin
