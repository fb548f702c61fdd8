/*
 * Paints a grid of character cells from three layer strings it does not own, and passes mouse
 * events on to callbacks together with the cell they hit. The setters store state and request a
 * repaint; paintEvent then combines the layers with underlined ranges, marks, backdrop, selection
 * band and drag outline. Only pointers to the layers are kept, so the strings must outlive their
 * use here, and a change to their content shows once the cells are updated. The cell size comes
 * from the font and underlies painting, hit testing and the cached character images.
 */
#include "admin/designer/ui/cellgrid.h"

#include "admin/designer/cells.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

namespace qv::admin {

namespace {

QColor rgb(quint32 v)
{
    return QColor(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
}

} // namespace

CellGrid::CellGrid(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the background with this attribute, so paintEvent has to fill the area
    // it is given.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves are reported without a button held, so onMove also sees plain hovering.
    setMouseTracking(true);
    setCellFont(QFont(QStringLiteral("Courier New"), 12));
}

void CellGrid::setLayers(const QString* text, const QString* colour, const QString* attributes, int rows, int cols)
{
    text_ = text;
    colour_ = colour;
    attributes_ = attributes;
    rows_ = qMax(0, rows);
    cols_ = qMax(0, cols);
    // Marks are keyed by cell number, which means another place once the column count changes. The
    // underlined ranges, band and outline are kept.
    marks_.clear();
    resizeToGrid();
    update();
}

void CellGrid::setCellFont(const QFont& font)
{
    font_ = font;
    font_.setStyleHint(QFont::TypeWriter);
    // The index is a set of bits, 1 bold, 2 italic and 4 underline, so fonts_[5] is bold and
    // underlined. cellOf builds the same index and must stay in step.
    for (int i = 0; i < 8; ++i) {
        QFont f = font_;
        f.setBold(i & 1);
        f.setItalic(i & 2);
        f.setUnderline(i & 4);
        fonts_[i] = f;
    }
    const QFontMetrics fm(font_);
    // Measured on the plain font and used for all eight, so the grid stays regular. The minimum of
    // 1 protects the divisions by cell size.
    cellW_ = qMax(1, fm.horizontalAdvance(QLatin1Char('W')));
    cellH_ = qMax(1, fm.height());
    ascent_ = fm.ascent();
    // Cached images have the old font and cell size and can't be reused.
    glyphs_.clear();
    resizeToGrid();
    update();
}

void CellGrid::resizeToGrid()
{
    setFixedSize(qMax(1, cols_ * cellW_), qMax(1, rows_ * cellH_));
}

QSize CellGrid::sizeHint() const
{
    return {cols_ * cellW_, rows_ * cellH_};
}

QRect CellGrid::cellRect(int cell) const
{
    // Without columns the remainder and division below would divide by zero. Otherwise cell 85 on
    // 80 columns is column 5 of row 1, both counted from 0.
    if (cols_ <= 0)
        return {};
    return {(cell % cols_) * cellW_, (cell / cols_) * cellH_, cellW_, cellH_};
}

int CellGrid::cellAt(QPoint p) const
{
    return Design_CellAt(p.x(), p.y(), cellW_, cellH_, cols_, rows_ * cols_);
}

void CellGrid::setMark(int cell, const Mark& mark)
{
    marks_.insert(cell, mark);
    update(cellRect(cell));
}

void CellGrid::clearMark(int cell)
{
    if (marks_.remove(cell))
        update(cellRect(cell));
}

void CellGrid::clearMarks()
{
    // The repaint is requested before clearing, while the keys still tell which cells were marked.
    for (auto it = marks_.cbegin(); it != marks_.cend(); ++it)
        update(cellRect(it.key()));
    marks_.clear();
}

void CellGrid::setUnderlined(const QList<QPair<int, int>>& ranges)
{
    underlined_ = ranges;
    update();
}

void CellGrid::toggleBlink()
{
    blink_ = !blink_;
    if (!attributes_)
        return;
    // The layer may be shorter than the grid or longer, so the loop stops at the smaller size.
    // Only blinking cells are repainted, which keeps each tick cheap.
    const int n = qMin(int(attributes_->size()), rows_ * cols_);
    for (int i = 0; i < n; ++i)
        if (attributes_->at(i).unicode() & kAttrBlink)
            update(cellRect(i));
}

void CellGrid::updateRect(const QRect& r)
{
    // The margin takes in the outline's pen width; a null rectangle means nothing is shown and
    // needs no repaint.
    if (!r.isNull())
        update(r.adjusted(-1, -1, 2, 2));
}

void CellGrid::setDragOutline(const QRect& r)
{
    if (r == drag_)
        return;
    // Both the old and the new place are repainted, so that the old outline disappears.
    updateRect(drag_);
    drag_ = r;
    updateRect(drag_);
}

void CellGrid::setBand(const QRect& r)
{
    if (r == band_)
        return;
    updateRect(band_);
    band_ = r;
    updateRect(band_);
}

void CellGrid::setBackdrop(const QImage& picture, int style, const QColor& fill)
{
    backdrop_ = picture;
    backdropStyle_ = style;
    backdropFill_ = fill;
    update();
}

void CellGrid::updateCells(const QList<QPair<int, int>>& ranges)
{
    // An empty list stands for the whole grid, not for nothing to do. Range ends are inclusive and
    // are clipped to the grid.
    if (ranges.isEmpty()) {
        update();
        return;
    }
    for (const auto& r : ranges)
        for (int c = qMax(0, r.first); c <= r.second && c < rows_ * cols_; ++c)
            update(cellRect(c));
}

void CellGrid::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const QRect area = e->rect();
    if (rows_ <= 0 || cols_ <= 0 || !text_ || !colour_ || !attributes_) {
        p.fillRect(area, Qt::black);
        return;
    }
    // Limits the work to cells touching the repaint area: with cells 20 pixels high, an area
    // starting at y = 45 begins at row 2.
    const int r0 = qMax(0, area.top() / cellH_), r1 = qMin(rows_ - 1, area.bottom() / cellH_);
    const int c0 = qMax(0, area.left() / cellW_), c1 = qMin(cols_ - 1, area.right() / cellW_);
    const qsizetype n = qsizetype(rows_) * cols_;

    struct Cell {
        quint32 fore, back;
        QChar ch;
        int font;
    };
    auto cellOf = [&](int i) {
        Cell c{0xFFFFFF, 0, QLatin1Char(' '), 0};
        // A layer shorter than the grid is allowed: missing cells get colour code 7, no attributes
        // and a blank.
        const int code = i < colour_->size() ? colour_->at(i).unicode() : 7;
        const CellColours cc = ScreenReco_Design_Label_Colours(code);
        c.fore = cc.fore;
        c.back = cc.back;
        const int attr = i < attributes_->size() ? attributes_->at(i).unicode() : 0;
        c.font = ((attr & kAttrBold) ? 1 : 0) | ((attr & kAttrItalic) ? 2 : 0) | ((attr & kAttrUnderline) ? 4 : 0);
        // Blinking swaps the colours before marks are applied, so a marked cell keeps its mark's
        // colours in both phases.
        if (blink_ && (attr & kAttrBlink))
            std::swap(c.fore, c.back);
        if (i < text_->size())
            c.ch = text_->at(i);
        if (!(c.font & 4))
            for (const auto& u : underlined_)
                if (u.first <= i && i <= u.second) {
                    c.font |= 4;
                    break;
                }
        const auto m = marks_.constFind(i);
        if (m != marks_.cend()) {
            c.fore = m->fore;
            c.back = m->back;
            // A mark without a character of its own recolours the cell and leaves the layer's
            // character showing.
            if (!m->text.isNull())
                c.ch = m->text;
        }
        // Control codes, including the null character, are shown as blanks.
        if (c.ch.unicode() < 32)
            c.ch = QLatin1Char(' ');
        return c;
    };

    const bool transparent = hasBackdrop();
    if (transparent) {
        // The picture is laid out on the whole grid and clipped to the area, so a partial repaint
        // lines up with what is already on screen.
        const QRect grid(0, 0, cols_ * cellW_, rows_ * cellH_);
        p.save();
        p.setClipRect(area);
        p.fillRect(grid, backdropFill_.isValid() ? backdropFill_ : QColor(Qt::black));
        if (!backdrop_.isNull()) {
            // Style 2 tiles the picture, 0 centres it at its own size, and other values stretch it
            // over the grid.
            if (backdropStyle_ == 2)
                p.drawTiledPixmap(grid, QPixmap::fromImage(backdrop_));
            else if (backdropStyle_ == 0)
                p.drawImage((grid.width() - backdrop_.width()) / 2, (grid.height() - backdrop_.height()) / 2, backdrop_);
            else
                p.drawImage(grid, backdrop_);
        }
        p.restore();
    }
    QList<Cell> row(c1 - c0 + 1);
    for (int r = r0; r <= r1; ++r) {
        const int y = r * cellH_;
        for (int c = c0; c <= c1; ++c) {
            const int i = r * cols_ + c;
            row[c - c0] = i < n ? cellOf(i) : Cell{0xFFFFFF, 0, QLatin1Char(' '), 0};
        }
        if (transparent) {
            // Over a graphical background only marked cells keep a back colour; the text is drawn
            // straight onto the picture.
            for (int k = 0; k < row.size(); ++k) {
                const int i = r * cols_ + c0 + k;
                const Cell& cell = row[k];
                if (marks_.contains(i))
                    p.fillRect((c0 + k) * cellW_, y, cellW_, cellH_, rgb(cell.back));
                // An underlined blank still has a line to draw, so only plain blanks are skipped.
                if (cell.ch == QLatin1Char(' ') && !(cell.font & 4))
                    continue;
                p.setFont(fonts_[cell.font]);
                p.setPen(rgb(cell.fore));
                p.drawText((c0 + k) * cellW_, y + ascent_, QString(cell.ch));
            }
            continue;
        }
        // Backgrounds in runs of one colour.
        for (int a = 0; a < row.size();) {
            // Back colours A A A B take two fills, the first three cells wide. These fills also
            // cover blanks, which is why the character loop can pass over them.
            int b = a + 1;
            while (b < row.size() && row[b].back == row[a].back)
                ++b;
            p.fillRect((c0 + a) * cellW_, y, (b - a) * cellW_, cellH_, rgb(row[a].back));
            a = b;
        }
        // Each character cell from a cache of painted cells: a grid repeats few distinct cells,
        // and copying one costs about what filling it does, where laying out text does not.
        for (int k = 0; k < row.size(); ++k) {
            const Cell& cell = row[k];
            if (cell.ch == QLatin1Char(' ') && !(cell.font & 4))
                continue;
            p.drawImage((c0 + k) * cellW_, y, glyph(cell.ch, cell.font, cell.fore, cell.back));
        }
    }
    if (!band_.isNull()) {
        QPen pen(QColor(255, 0, 0), 1, Qt::DashDotDotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A band dragged up or left has a negative size, hence normalized. drawRect with a
        // one-pixel pen reaches one pixel beyond the rectangle, hence the -1.
        p.drawRect(band_.normalized().adjusted(0, 0, -1, -1));
    }
    if (!drag_.isNull()) {
        p.setPen(QPen(QColor(255, 0, 0), 2));
        p.setBrush(Qt::NoBrush);
        // Moving in by one pixel keeps the two-pixel pen inside the outlined cells.
        p.drawRect(drag_.adjusted(1, 1, -1, -1));
    }
}

const QImage& CellGrid::glyph(QChar ch, int font, quint32 fore, quint32 back) const
{
    // Character and font share one number: "A" (65) in font 5 gives 65 + 5 * 65536 = 327745.
    const GlyphKey key{ch.unicode() | (quint32(font) << 16), fore, back};
    auto it = glyphs_.constFind(key);
    if (it != glyphs_.cend())
        return *it;
    // The cache is emptied as a whole once it holds more than 8192 images. A returned reference
    // can therefore become invalid at the next call, so use it at once, as paintEvent does.
    if (glyphs_.size() > 8192)
        glyphs_.clear();
    QImage image(cellW_, cellH_, QImage::Format_RGB32);
    image.fill(rgb(back));
    QPainter p(&image);
    p.setFont(fonts_[font]);
    p.setPen(rgb(fore));
    p.drawText(0, ascent_, QString(ch));
    // Painting has to be finished before the image is copied into the cache.
    p.end();
    return *glyphs_.insert(key, image);
}

void CellGrid::mousePressEvent(QMouseEvent* e)
{
    // Callbacks are optional; without one the event has no effect here.
    if (onPress)
        onPress(cellAt(e->position().toPoint()), e);
}

void CellGrid::mouseMoveEvent(QMouseEvent* e)
{
    if (onMove)
        onMove(cellAt(e->position().toPoint()), e);
}

void CellGrid::mouseReleaseEvent(QMouseEvent* e)
{
    if (onRelease)
        onRelease(cellAt(e->position().toPoint()), e);
}

// Qt sends this in place of the second press, so onPress has run for the first click only.
void CellGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (onDoubleClick)
        onDoubleClick(cellAt(e->position().toPoint()));
}

} // namespace qv::admin
