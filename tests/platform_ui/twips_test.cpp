/*
 * Checks the conversion between twips, 1440 to the inch, and pixels. Single values come first,
 * then whole widget geometries that are set in twips and read back both in pixels and in twips.
 * The expected numbers hold only at 96 DPI, where a pixel is 1440 / 96 = 15 twips.
 */
#include "platform/ui/twips.h"
#include "qtapp.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace qv::ui;

TEST(Twips, FifteenTwipsMakeAPixelAt96Dpi)
{
    QWidget w;
    // Asserted, not just expected, since at any other resolution the figures below would fail
    // without saying why.
    ASSERT_DOUBLE_EQ(logicalDpiX(&w), 96.0);
    ASSERT_DOUBLE_EQ(logicalDpiY(&w), 96.0);
    EXPECT_DOUBLE_EQ(twipsPerPixelX(&w), 15.0);
    // Results go to the nearest pixel: 7 / 15 is 0.47 and gives 0, 8 / 15 is 0.53 and gives 1, and
    // 1000 / 15 is 66.67 and gives 67.
    const struct { double twips; int pixels; } cases[] = {
        {0, 0}, {15, 1}, {1440, 96}, {4935, 329}, {7, 0}, {8, 1}, {1000, 67}, {-30, -2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(twipsToPixelsX(c.twips, &w), c.pixels) << c.twips;
        EXPECT_EQ(twipsToPixelsY(c.twips, &w), c.pixels) << c.twips;
    }
    EXPECT_DOUBLE_EQ(pixelsToTwipsX(329, &w), 4935);
    EXPECT_DOUBLE_EQ(pixelsToTwipsY(21, &w), 315);
    // Without a widget the primary screen counts.
    EXPECT_EQ(twipsToPixelsX(1440), 96);
}

TEST(Twips, WidgetGeometryRoundTrip)
{
    QWidget parent;
    parent.resize(800, 600);
    QWidget child(&parent);
    // All four values are multiples of 15 (4380 / 15 = 292, 3195 / 15 = 213), so the way back to
    // twips loses nothing.
    setGeometryTwips(&child, 4380, 1020, 4935, 3195);
    EXPECT_EQ(child.geometry(), QRect(292, 68, 329, 213));
    EXPECT_EQ(geometryTwips(&child), (TwipsRect{4380, 1020, 4935, 3195}));

    moveTwips(&child, 60, 1080);
    resizeTwips(&child, 855, 375);
    EXPECT_EQ(child.geometry(), QRect(4, 72, 57, 25));
    EXPECT_DOUBLE_EQ(widthTwips(&child), 855);
    EXPECT_DOUBLE_EQ(heightTwips(&child), 375);

    QWidget window;
    setFrameGeometryTwips(&window, TwipsRect{1500, 750, 9330, 4560});
    const TwipsRect frame = frameGeometryTwips(&window);
    EXPECT_DOUBLE_EQ(frame.left, 1500);
    EXPECT_DOUBLE_EQ(frame.top, 750);
    EXPECT_DOUBLE_EQ(frame.width, 9330);
    EXPECT_DOUBLE_EQ(frame.height, 4560);
}
