/*
 * Draws the logo into a transparent pixmap of the asked size: three nested open arcs with a dot on
 * the left, the word to their right. Measures derive from the height; the width only limits the
 * word.
 */
#include "admin/shell/ui/logo.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

namespace qv::admin {

QPixmap quorvantisLogo(const QSize& size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // A green emblem of three arcs, then the word mark.
    const int h = size.height();
    const QRectF emblem(h * 0.08, h * 0.1, h * 0.8, h * 0.8);
    const QColor green(56, 177, 81);
    for (int i = 0; i < 3; ++i) {
        QPen pen(green.darker(100 + i * 25), h * 0.07, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        const QRectF r = emblem.adjusted(i * h * 0.12, i * h * 0.12, -i * h * 0.12, -i * h * 0.12);
        // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock: the arc
        // runs from 30 to 330 degrees and leaves a 60 degree gap on the right.
        p.drawArc(r, 30 * 16, 300 * 16);
    }
    p.setBrush(green);
    p.setPen(Qt::NoPen);
    p.drawEllipse(emblem.center(), h * 0.07, h * 0.07);

    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(qMax(8, int(h * 0.5)));
    f.setLetterSpacing(QFont::PercentageSpacing, 108);
    // The word mark fits the room beside the emblem whatever the font's width: smaller, never cut.
    const QString word = QStringLiteral("QUORVANTIS");
    const qreal room = size.width() - h * 1.0 - 2;
    // At height 40 and width 200 the font starts at 20 pixels and shrinks until the word takes at
    // most 158; 8 pixels is the floor.
    while (f.pixelSize() > 8 && QFontMetricsF(f).horizontalAdvance(word) > room)
        f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(40, 60, 90));
    g.setColorAt(1, QColor(20, 30, 50));
    p.setPen(QPen(QBrush(g), 1));
    const QRectF textRect(h * 1.0, 0, size.width() - h * 1.0, h);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, word);
    return pm;
}

} // namespace qv::admin
