#pragma once
// Twips (1/1440 inch) are the unit every stored size and position uses. At 96 dpi 15 twips make
// one pixel; the conversion uses the logical dpi of the widget's screen (of the primary screen
// when there is no widget, 96 when there is no screen at all).

#include <QRect>

class QWidget;

namespace qv::ui {

struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool operator==(const TwipsRect&) const = default;
};

double logicalDpiX(const QWidget* w = nullptr);
double logicalDpiY(const QWidget* w = nullptr);
double twipsPerPixelX(const QWidget* w = nullptr);   // 1440 / dpi
double twipsPerPixelY(const QWidget* w = nullptr);

// Rounded to the nearest pixel.
int twipsToPixelsX(double twips, const QWidget* w = nullptr);
int twipsToPixelsY(double twips, const QWidget* w = nullptr);
double pixelsToTwipsX(int pixels, const QWidget* w = nullptr);
double pixelsToTwipsY(int pixels, const QWidget* w = nullptr);

QRect twipsToPixels(const TwipsRect& r, const QWidget* w = nullptr);
TwipsRect pixelsToTwips(const QRect& r, const QWidget* w = nullptr);

// Geometry of a child widget in its parent (or of a window's client area) in twips.
void setGeometryTwips(QWidget* w, const TwipsRect& r);
void setGeometryTwips(QWidget* w, double left, double top, double width, double height);
TwipsRect geometryTwips(const QWidget* w);
void moveTwips(QWidget* w, double left, double top);
void resizeTwips(QWidget* w, double width, double height);
double widthTwips(const QWidget* w);
double heightTwips(const QWidget* w);

// A top-level window's outer rectangle (frame included) in twips; setting it places the frame
// at left/top and sizes the client area so that the outer size matches.
TwipsRect frameGeometryTwips(const QWidget* window);
void setFrameGeometryTwips(QWidget* window, const TwipsRect& r);

}  // namespace qv::ui
