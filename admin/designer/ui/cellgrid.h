#pragma once
// One grid of character cells painted as a whole (a 27 x 132 host screen is 3,564 cells): text,
// colour and attribute layers read from the model, highlights and marks laid over them, the cell
// under the pointer found by arithmetic. The window feeds it and listens to its mouse callbacks.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>

namespace qv::admin {

class CellGrid : public QWidget {
public:
    explicit CellGrid(QWidget* parent = nullptr);

    // The layers (one character per cell, row after row); the grid keeps pointers, the owner
    // keeps them alive and calls updateCells after changing them.
    void setLayers(const QString* text, const QString* colour, const QString* attributes, int rows, int cols);
    void setCellFont(const QFont& font);
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    int cellWidth() const { return cellW_; }
    int cellHeight() const { return cellH_; }
    QRect cellRect(int cell) const;
    // The cell under a point of the widget (edges are borders; off the grid: its edge cells).
    int cellAt(QPoint p) const;

    // Highlight: fore and back colours (0xRRGGBB) and optionally another character, per cell.
    struct Mark {
        quint32 fore = 0;
        quint32 back = 0xFFFFFF;
        QChar text;   // null: the layer's character
    };
    void setMark(int cell, const Mark& mark);
    void clearMark(int cell);
    void clearMarks();
    bool hasMark(int cell) const { return marks_.contains(cell); }
    // Cells underlined whatever their attribute (the host's input fields when asked for).
    void setUnderlined(const QList<QPair<int, int>>& ranges);

    // Swaps fore and back of the cells whose attribute has the blink bit.
    void toggleBlink();
    bool blinkPhase() const { return blink_; }

    // Outline of a dragged element and the selection band (widget pixels, empty: none). Only
    // what changed is repainted.
    void setDragOutline(const QRect& r);
    QRect dragOutline() const { return drag_; }
    void setBand(const QRect& r);
    QRect band() const { return band_; }

    // A graphical background behind the cells: a picture (style 0 centred, 1 stretched, 2 tiled)
    // or a plain colour; the cells then have transparent backs (marked cells keep theirs). A null
    // image and an invalid colour remove it.
    void setBackdrop(const QImage& picture, int style, const QColor& fill);
    bool hasBackdrop() const { return !backdrop_.isNull() || backdropFill_.isValid(); }

    // Repaints the given cells (all when the list is empty).
    void updateCells(const QList<QPair<int, int>>& ranges = {});

    std::function<void(int cell, QMouseEvent* e)> onPress, onMove, onRelease;
    std::function<void(int cell)> onDoubleClick;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    QSize sizeHint() const override;

private:
    struct GlyphKey {
        quint32 charAndFont;
        quint32 fore;
        quint32 back;
        bool operator==(const GlyphKey&) const = default;
    };
    friend size_t qHash(const GlyphKey& k, size_t seed = 0) { return qHashMulti(seed, k.charAndFont, k.fore, k.back); }
    const QImage& glyph(QChar ch, int font, quint32 fore, quint32 back) const;
    void resizeToGrid();
    void updateRect(const QRect& r);

    const QString* text_ = nullptr;
    const QString* colour_ = nullptr;
    const QString* attributes_ = nullptr;
    int rows_ = 0;
    int cols_ = 0;
    QFont font_;
    QFont fonts_[8];   // by bold, italic, underline bits
    int cellW_ = 8;
    int cellH_ = 16;
    int ascent_ = 12;
    QHash<int, Mark> marks_;
    mutable QHash<GlyphKey, QImage> glyphs_;
    QList<QPair<int, int>> underlined_;
    bool blink_ = false;
    QRect drag_;
    QRect band_;
    QImage backdrop_;
    QColor backdropFill_;
    int backdropStyle_ = 1;
};

} // namespace qv::admin
