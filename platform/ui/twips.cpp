/*
 * Converts lengths between twips and pixels, separately for the two axes, and applies the results
 * to widgets. The conversions rest on logicalDpiX() and logicalDpiY(), which ask the screen and
 * have a fixed fallback. Pixel results are rounded and twips results are not, so a round trip can
 * shift a value: at 96 dpi 100 twips become 7 pixels, and those give 105 twips. The widget may be
 * null for pure conversions, but the geometry functions dereference it.
 */
#include "platform/ui/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace qv::ui {

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kFallbackDpi = 96.0;

// Null without a QGuiApplication, for instance under a plain QCoreApplication, because screens
// belong to the GUI application.
const QScreen* screenOf(const QWidget* w)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    if (w) {
        if (QScreen* s = w->screen())
            return s;
    }
    return QGuiApplication::primaryScreen();
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundToInt(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

double logicalDpiX(const QWidget* w)
{
    const QScreen* s = screenOf(w);
    const double dpi = s ? s->logicalDotsPerInchX() : 0.0;
    // A missing screen or a dpi of 0 ends up at the fallback, so code dividing by this value does
    // not divide by zero.
    return dpi > 0 ? dpi : kFallbackDpi;
}

double logicalDpiY(const QWidget* w)
{
    const QScreen* s = screenOf(w);
    const double dpi = s ? s->logicalDotsPerInchY() : 0.0;
    return dpi > 0 ? dpi : kFallbackDpi;
}

double twipsPerPixelX(const QWidget* w) { return kTwipsPerInch / logicalDpiX(w); }
double twipsPerPixelY(const QWidget* w) { return kTwipsPerInch / logicalDpiY(w); }

int twipsToPixelsX(double twips, const QWidget* w) { return roundToInt(twips * logicalDpiX(w) / kTwipsPerInch); }
int twipsToPixelsY(double twips, const QWidget* w) { return roundToInt(twips * logicalDpiY(w) / kTwipsPerInch); }
double pixelsToTwipsX(int pixels, const QWidget* w) { return pixels * kTwipsPerInch / logicalDpiX(w); }
double pixelsToTwipsY(int pixels, const QWidget* w) { return pixels * kTwipsPerInch / logicalDpiY(w); }

QRect twipsToPixels(const TwipsRect& r, const QWidget* w)
{
    // Position and size are rounded on their own, so the right edge can differ by a pixel from a
    // rounded left + width: at 96 dpi a left and a width of 7 twips give 0 each, though 14 twips
    // give 1.
    return QRect(twipsToPixelsX(r.left, w), twipsToPixelsY(r.top, w), twipsToPixelsX(r.width, w),
                 twipsToPixelsY(r.height, w));
}

TwipsRect pixelsToTwips(const QRect& r, const QWidget* w)
{
    return {pixelsToTwipsX(r.x(), w), pixelsToTwipsY(r.y(), w), pixelsToTwipsX(r.width(), w),
            pixelsToTwipsY(r.height(), w)};
}

void setGeometryTwips(QWidget* w, const TwipsRect& r) { w->setGeometry(twipsToPixels(r, w)); }

void setGeometryTwips(QWidget* w, double left, double top, double width, double height)
{
    setGeometryTwips(w, TwipsRect{left, top, width, height});
}

TwipsRect geometryTwips(const QWidget* w) { return pixelsToTwips(w->geometry(), w); }

void moveTwips(QWidget* w, double left, double top) { w->move(twipsToPixelsX(left, w), twipsToPixelsY(top, w)); }

void resizeTwips(QWidget* w, double width, double height)
{
    w->resize(twipsToPixelsX(width, w), twipsToPixelsY(height, w));
}

double widthTwips(const QWidget* w) { return pixelsToTwipsX(w->width(), w); }
double heightTwips(const QWidget* w) { return pixelsToTwipsY(w->height(), w); }

TwipsRect frameGeometryTwips(const QWidget* window) { return pixelsToTwips(window->frameGeometry(), window); }

void setFrameGeometryTwips(QWidget* window, const TwipsRect& r)
{
    const QRect outer = twipsToPixels(r, window);
    // The frame's thickness is known only once the window has one; before that it counts as 0.
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    // What the frame adds around the client area. A frame of 816x639 around a client of 800x600
    // gives 16 and 39, so an outer size of 600x500 resizes the client to 584x461.
    const int extraW = frame.width() - inner.width();
    const int extraH = frame.height() - inner.height();
    // For a window, move() places the frame while resize() sets the client area, so the size alone
    // needs the correction. It stops at 0 when the outer size is smaller than the frame.
    window->move(outer.topLeft());
    window->resize(qMax(0, outer.width() - extraW), qMax(0, outer.height() - extraH));
}

}  // namespace qv::ui
